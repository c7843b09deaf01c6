/*
 * Lays a frame out and walks its render layers, appending records of text, images, tables and
 * rules, and the regions of magnify anchors, to the caller's lists. belementRepresentation first
 * sets the state the walk reads (options, word breakers, the body's writing mode), then
 * writeLayers recurses over the layers and hands each shown one to writeObject. The anchor last
 * met stays in anchor_, link_ and id_ for the text after it, so the result depends on the order of
 * the walk. countLines goes over the same layer lists but only counts line boxes.
 */
#include "hooks/RenderTreeAsBElementImpl.h"

#include <unicode/locid.h>

#include <cstdio>

#include "hooks/BoundingBoxIterator.h"
#include "hooks/ContentTransform.h"
#include "hooks/DocumentHelperImpl.h"
#include "hooks/LanguageOptions.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderLayer.h"
#include "platform/webengine/RenderTable.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

bool RenderTreeAsBElementImpl::debug_ = false;

namespace {

bool hasName(const Node* node, std::u16string_view name) {
  return node && node->nodeName() == name;
}

// A ruby run of the engine's ruby layout (the base and its annotation).
bool isRubyRun(const RenderObject& object) {
  return std::u16string_view(fromUTF8(object.renderName())).starts_with(u"RenderRubyRun");
}

void printListHeading(const char* name, size_t size) {
  std::printf(" %s(%zu)\n", name, size);
}

}  // namespace

// Both are defined here, not in the header, because neutral_ is a unique_ptr to LanguageOptions,
// which the header only forward-declares; destroying it needs the full type.
RenderTreeAsBElementImpl::RenderTreeAsBElementImpl() = default;
RenderTreeAsBElementImpl::~RenderTreeAsBElementImpl() = default;

void RenderTreeAsBElementImpl::belementRepresentation(Frame* frame, std::vector<BElement>& elements,
                                                      LanguageOptions* options, bool debug,
                                                      unsigned behaviour) {
  std::vector<ActiveRegion> regions;
  belementRepresentation(frame, elements, regions, options, debug, behaviour);
}

void RenderTreeAsBElementImpl::belementRepresentation(Frame* frame, std::vector<BElement>& elements,
                                                      std::vector<ActiveRegion>& regions,
                                                      LanguageOptions* options, bool debug,
                                                      unsigned behaviour) {
  if (!frame || !frame->view()) return;
  frame->view()->layout();
  debug_ = debug;
  RenderView* content = frame->view()->renderView();
  if (!content) return;
  if (!options) {
    // Owned by the walker, so that options_ stays valid for the writers and iterators used during
    // the walk.
    neutral_ = std::make_unique<LanguageOptions>("");
    options = neutral_.get();
  }
  options_ = options;
  if (!options_->characterElements()) {
    const icu::Locale locale(options_->getLanguage());
    UErrorCode status = U_ZERO_ERROR;
    wordBreaker_.reset(icu::BreakIterator::createWordInstance(locale, status));
    // ICU returns at once when handed a failed status, so it is reset to give the second breaker
    // its own chance. A second one is needed because isContinuation sets a new text while
    // writeText's iterator is still being stepped over the first.
    status = U_ZERO_ERROR;
    continuationBreaker_.reset(icu::BreakIterator::createWordInstance(locale, status));
  }
  // Must be known before the walk: boxRecord, logicalLeft, logicalRight and concatenate choose
  // their handling of x by it.
  bodyWritingMode_ = bodyWritingModeOf(*content);
  if (RenderLayer* layer = content->layer())
    writeLayers(layer, layer, layer->boundingBox(), behaviour, elements, regions);
  wordBreaker_.reset();
  continuationBreaker_.reset();
}

void RenderTreeAsBElementImpl::writeLayers(RenderLayer* rootLayer, RenderLayer* layer,
                                           const IntRect& paintRect, unsigned behaviour,
                                           std::vector<BElement>& elements,
                                           std::vector<ActiveRegion>& regions) {
  IntRect bounds, damage, clip, outline;
  layer->calculateRects(rootLayer, paintRect, bounds, damage, clip, outline);
  layer->updateZOrderLists();
  layer->updateNormalFlowList();
  const bool visible =
      (behaviour & kAllLayersVisible) || layer->intersectsDamageRect(bounds, damage, rootLayer);
  // A missing list is passed over without a heading. The lists are visited even when this layer
  // itself is not shown, because a child may lie inside the paint rectangle when its parent does
  // not.
  auto visit = [&](const std::vector<RenderLayer*>* list, const char* heading) {
    if (!list) return;
    if (behaviour & kPrintLayers) printListHeading(heading, list->size());
    for (RenderLayer* child : *list)
      writeLayers(rootLayer, child, paintRect, behaviour, elements, regions);
  };
  visit(layer->negZOrderList(), "negative z-order list");
  if (visible) write(layer, elements, regions);
  visit(layer->normalFlowList(), "normal flow list");
  visit(layer->posZOrderList(), "positive z-order list");
}

void RenderTreeAsBElementImpl::write(RenderLayer* layer, std::vector<BElement>& elements,
                                     std::vector<ActiveRegion>& regions) {
  if (layer->renderer()) writeObject(*layer->renderer(), elements, regions);
}

void RenderTreeAsBElementImpl::writeObject(const RenderObject& object,
                                           std::vector<BElement>& elements,
                                           std::vector<ActiveRegion>& regions) {
  const bool anonymousBlock =
      object.isRenderBlock() && static_cast<const RenderBlock&>(object).isAnonymousBlock();
  // Drops a renderer with neither node nor children unless it is a ruby run or an anonymous block.
  // One without a node but with children goes on, so that its children are reached below.
  if (!isRubyRun(object) && !object.node() && !anonymousBlock && !object.firstChild()) return;
  Node* node = object.node();
  if (hasName(node, u"DIV")) checkForActiveRegion(object, regions);
  if (object.isText() && !object.isBR()) {
    // A text parted across lines (a long ruby's base or annotation) lists
    // its parts together, in the order of its characters.
    if (!object.isLaterPart())
      for (const RenderObject* part = &object; part; part = part->nextPart())
        writeText(static_cast<const RenderText&>(*part), elements);
  } else if (object.isReplaced()) {
    writeImage(object, elements);
  } else if (node && std::string_view(object.renderName()) == "RenderTable" &&
             hasName(node, u"TABLE")) {
    writeTable(object, elements);
  } else if (hasName(node, u"A")) {
    // An anchor writes no record itself. Its link and id are held until createTextElement meets a
    // text outside it, or until a later anchor replaces them.
    auto* anchor = static_cast<Element*>(node);
    anchor_ = anchor;
    link_ = anchor->getAttribute(u"href");
    id_ = anchor->getAttribute(u"id");
  } else if (hasName(node, u"HR")) {
    writeHR(object, elements);
  }
  // A child with a layer of its own is left to writeLayers, which finds it in a layer list;
  // descending here too would write it twice.
  for (const RenderObject* child = object.firstChild(); child; child = child->nextSibling())
    if (!child->layer()) writeObject(*child, elements, regions);
  // The engine makes no widgets for child frames: there is no sub-frame
  // view to visit here.
}

void RenderTreeAsBElementImpl::flipForWritingMode(const RenderObject& object, int& x,
                                                  int width) const {
  // Only mode 1 mirrors x across the page: with a page width of 600, x 100 and width 50 become x =
  // 600 - (50 + 100) = 450.
  if (bodyWritingMode_ != 1) return;
  const RenderView* view = object.view();
  const int pageWidth = view && view->frameView() ? view->frameView()->pageWidth() : 0;
  x = pageWidth - (width + x);
}

int RenderTreeAsBElementImpl::byteLocationOf(const Node* node, int offset, bool toLastByte) {
  if (!node) return 0;
  const int start = node->location().x;
  // The document hook's byte-map rule, applied to the node itself: the
  // hook's own conversion answers 0 for a text its renderer index does not
  // show laid out (one shown only as its first-letter fragment), which
  // would cut a multi-byte character's range short.
  if (!node->isTextNode()) return start + offset;
  return start + DocumentHelperImpl::findByteOffsetFromByteMap(offset, start, node->getByteMap(),
                                                               toLastByte);
}

BElement RenderTreeAsBElementImpl::boxRecord(const RenderObject& object, BElement::Type type,
                                             const char16_t* text) const {
  // A box has no text range, so the node's first byte serves as both start and end; without a node
  // both are 0.
  const int location = byteLocationOf(object.node(), 0, false);
  const FloatPoint origin = object.localToAbsolute();
  int width = 0, height = 0;
  if (object.isBox()) {
    const auto& box = static_cast<const RenderBox&>(object);
    width = static_cast<int>(box.physicalWidth());
    height = static_cast<int>(box.physicalHeight());
  }
  int x = static_cast<int>(origin.x);
  int y = static_cast<int>(origin.y);
  if (bodyWritingMode_ == 0) {
    // Where the content's transforms show it.
    const IntRect shown = ContentTransform(object).shown({x, y, width, height});
    x = shown.x, y = shown.y, width = shown.width, height = shown.height;
  }
  // Does nothing in mode 0, so a record is either placed by the transforms above or mirrored here,
  // never both.
  flipForWritingMode(object, x, width);
  return BElement(x, y, width, height, type, location, location, text, String(), String(),
                  static_cast<WritingMode>(object.style().writingMode()));
}

void RenderTreeAsBElementImpl::writeImage(const RenderObject& object,
                                          std::vector<BElement>& elements) {
  BElement record = boxRecord(object, BElement::kImage, u"--IMAGE--");
  const Element* element = toElement(object.node());
  if (element && element->hasAttribute(u"src")) record.setSrc(element->getAttribute(u"src"));
  // The link is looked up among the node's ancestors instead of taken from link_, which can still
  // hold an earlier anchor until the next text record clears it. The nearest anchor wins, and the
  // search ends at the HTML element.
  for (const Node* up = element ? element->parentNode() : nullptr; up; up = up->parentNode()) {
    if (hasName(up, u"HTML")) break;
    if (hasName(up, u"A")) {
      record.setLink(static_cast<const Element*>(up)->getAttribute(u"href"));
      break;
    }
  }
  elements.push_back(std::move(record));
}

void RenderTreeAsBElementImpl::writeTable(const RenderObject& object,
                                          std::vector<BElement>& elements) {
  elements.push_back(boxRecord(object, BElement::kTable, u"--TABLE--"));
}

void RenderTreeAsBElementImpl::writeHR(const RenderObject& object,
                                       std::vector<BElement>& elements) {
  elements.push_back(boxRecord(object, BElement::kOther, u"--OTHER--"));
}

void RenderTreeAsBElementImpl::checkForActiveRegion(const RenderObject& object,
                                                    std::vector<ActiveRegion>& regions) {
  const Node* div = object.node();
  if (!div) return;
  const Element* anchor = nullptr;
  // Text before the first element child is skipped, but a first element that is not the anchor
  // ends the check: an anchor in second place gives no region.
  for (const Node* child = div->firstChild(); child; child = child->nextSibling())
    if (child->isElementNode()) {
      anchor = static_cast<const Element*>(child);
      break;
    }
  if (!anchor || anchor->nodeName() != u"A") return;
  if (anchor->getAttribute(u"class") != u"app-nrvn-magnify") return;
  if (!anchor->hasAttribute(u"data-app-nrvn-magnify")) return;
  String targetId, sourceId;
  int ordinal = -1;
  parseAttributes(anchor->getAttribute(u"data-app-nrvn-magnify"), targetId, sourceId, ordinal);
  regions.emplace_back(std::move(targetId), std::move(sourceId), ordinal, anchor->location().x,
                       anchor->location().y);
}

// Recurses like writeObject and also leaves children with a layer to the layer walk, so that their
// line boxes are not counted twice. Boxes of a BR are left out.
int countLines(const RenderObject& object) {
  int count = 0;
  if (object.isText() && !object.isBR())
    for (const InlineTextBox* box = static_cast<const RenderText&>(object).firstTextBox(); box;
         box = box->nextTextBox())
      ++count;
  for (const RenderObject* child = object.firstChild(); child; child = child->nextSibling())
    if (!child->layer()) count += countLines(*child);
  return count;
}

// Counts a layer whether or not it would be shown: there is no rectangle test as in writeLayers.
int countLinesInLayers(RenderLayer* layer) {
  layer->updateZOrderLists();
  layer->updateNormalFlowList();
  int count = 0;
  auto visit = [&count](const std::vector<RenderLayer*>* list) {
    if (list)
      for (RenderLayer* child : *list) count += countLinesInLayers(child);
  };
  visit(layer->negZOrderList());
  if (layer->renderer()) count += countLines(*layer->renderer());
  visit(layer->normalFlowList());
  visit(layer->posZOrderList());
  return count;
}

int RenderTreeAsBElementImpl::countLines(Frame* frame) {
  if (!frame || !frame->view()) return 0;
  frame->view()->layout();
  RenderView* content = frame->view()->renderView();
  if (!content || !content->layer()) return 0;
  return countLinesInLayers(content->layer());
}

// Top is measured across the lines: y for a horizontal record (mode 0), x for the others. With x
// 300, y 40, width 20 and height 90, a vertical record has top 300, height 20, left 40 and right
// 130.
int RenderTreeAsBElementImpl::logicalTop(const BElement& e) const {
  return e.writingMode() == 0 ? e.y() : e.x();
}
int RenderTreeAsBElementImpl::logicalHeight(const BElement& e) const {
  return e.writingMode() == 0 ? e.height() : e.width();
}
int RenderTreeAsBElementImpl::logicalBottom(const BElement& e) const {
  return logicalTop(e) + logicalHeight(e);
}
int RenderTreeAsBElementImpl::logicalWidth(const BElement& e) const {
  return e.writingMode() == 0 ? e.width() : e.height();
}
// A horizontal record in a body of another mode has its ends swapped: x 300 with width 40 gives
// left 340 and right 300. A piece that follows it at x 260 with the same width has left 300, so
// isContinuation sees the two edges meet.
int RenderTreeAsBElementImpl::logicalLeft(const BElement& e) const {
  if (e.writingMode() != 0) return e.y();
  return bodyWritingMode_ == 0 ? e.x() : e.x() + e.width();
}
int RenderTreeAsBElementImpl::logicalRight(const BElement& e) const {
  if (e.writingMode() != 0) return e.y() + e.height();
  return bodyWritingMode_ == 0 ? e.x() + e.width() : e.x();
}
void RenderTreeAsBElementImpl::setLogicalTop(BElement& e, int value) const {
  e.writingMode() == 0 ? e.setY(value) : e.setX(value);
}
void RenderTreeAsBElementImpl::setLogicalWidth(BElement& e, int value) const {
  e.writingMode() == 0 ? e.setWidth(value) : e.setHeight(value);
}
void RenderTreeAsBElementImpl::setLogicalHeight(BElement& e, int value) const {
  e.writingMode() == 0 ? e.setHeight(value) : e.setWidth(value);
}

}  // namespace WebCore
