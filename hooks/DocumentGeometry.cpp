// Logical positions of nodes, text boxes, ruby and images for the
// pagination, and the conversions between character offsets and byte
// locations inside a text node.
//
// Ruby: until the engine lays ruby out in runs, a RUBY element's renderer
// stands for its one run and RT renderers hold the ruby text; the
// predicates below are the only place that knows it.
#include <algorithm>
#include <cmath>

#include "hooks/BoundingBoxIterator.h"
#include "hooks/ContentTransform.h"
#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/CSSValue.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderTable.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

namespace {

// Accepts null, so renderers without a node can be tested too. The match is exact, hence the
// upper-case names passed in.
bool named(const Node* node, std::u16string_view name) {
  return node && node->nodeName() == name;
}

bool isRubyContainer(const RenderObject* o) {
  return named(o->node(), u"RUBY");
}
bool isRubyRun(const RenderObject* o) {
  return isRubyContainer(o);
}
bool isRubyTextRenderer(const RenderObject* o) {
  return named(o->node(), u"RT");
}

}  // namespace

// Transforms count for horizontal text only. A box they would push out of the document keeps its
// laid-out place: in a document 3000 high, a box shown at 2950 with height 100 would end at 3050,
// so the untransformed box is returned.
IntRect DocumentHelperImpl::shownBox(const RenderObject& renderer, const IntRect& box) const {
  if (vertical_) return box;
  const IntRect shown = ContentTransform(renderer).shown(box);
  return withinDocument(renderer, shown) ? shown : box;
}

bool DocumentHelperImpl::withinDocument(const RenderObject& renderer, const IntRect& box) {
  // A box moved past either end of the document shows on no page; the map
  // of rows pagination draws ends with the document.
  const RenderView* view = renderer.view();
  // Only the vertical extent is tested. Without a view the answer is false, which makes shownBox
  // keep the laid-out box.
  return view && box.y >= 0 && box.y + box.height <= view->physicalHeight();
}

// Leaves x and y alone when the node has no renderer, so callers must initialise them.
void DocumentHelperImpl::updatePosition(Node* node, int& x, int& y) {
  RenderObject* renderer = rendererOf(node);
  if (!renderer) return;
  const IntRect box = shownBox(*renderer, renderer->partsBoundingBoxRect());
  x = box.x;
  y = box.y;
}

bool DocumentHelperImpl::updateLogicalPosition(Node* node, int& top, int& bottom) {
  return logicalSpanOf(rendererOf(node), top, bottom);
}

// Returns false and writes nothing for a null renderer. bottom is written only for boxes and
// inlines; for other renderers, such as text, it keeps the caller's value, so it must be
// initialised.
bool DocumentHelperImpl::logicalSpanOf(const RenderObject* renderer, int& top, int& bottom) const {
  if (!renderer) return false;
  const IntRect box = shownBox(*renderer, renderer->partsBoundingBoxRect());
  top = vertical_ ? box.x : box.y;
  if (renderer->isBox() || renderer->isRenderInline()) {
    // Vertical positions count from the page's right edge: with page width 600, a box at x 500 and
    // 40 wide has top 60 and bottom 100.
    if (vertical_) top = pageWidth_ - box.x - box.width;
    bottom = top + (vertical_ ? box.width : box.height);
  } else if (vertical_) {
    top = pageWidth_ - box.x;
  }
  return true;
}

void DocumentHelperImpl::getInlineTextPosition(const InlineTextBox* box, int& top,
                                               int& bottom) const {
  const IntRect r = shownBox(*box->renderer(), pageRectOfTextBox(*box));
  const int x = r.x, y = r.y, width = r.width, height = r.height;
  if (!vertical_) {
    top = y;
    bottom = y + height;
    return;
  }
  // From the page's right edge, where vertical-rl lines start, whichever
  // way the box's own text runs.
  top = pageWidth_ - (x + width);
  bottom = top + width;
}

// Widens a span that must already hold the text box, and returns the signed mark height, 0 when
// there is none. With marks 8 high, a span of 100 to 120 becomes 92 to 120 and returns -8 for
// marks over the text, or 100 to 128 and returns 8 for marks under it.
int DocumentHelperImpl::checkForEmphasisStyle(const InlineTextBox* box, int& top,
                                              int& bottom) const {
  const RenderStyle& style = box->renderer()->style();
  TextEmphasisPosition position = TextEmphasisPosition::Over;
  if (!box->getEmphasisMarkPosition(style, position)) return 0;
  const int height =
      Font(FontDescription::fromStyle(style)).emphasisMarkHeight(style.textEmphasisMarkString());
  if (height <= 0) return 0;
  // Under the text in horizontal lines, left of it in vertical ones: past
  // the line's logical bottom on the page.
  if (position == TextEmphasisPosition::Under) {
    bottom += height;
    return height;
  }
  top -= height;
  return -height;
}

int DocumentHelperImpl::getAbsoluteYForNode(Node* node, int byteOffset) {
  int imageByte = 0;
  return getAbsoluteYForNode(node, byteOffset, imageByte);
}

// Finds the logical top of the line holding byteOffset, or 0 when there is no node or nothing is
// laid out. imageByteLocation is written only when the position comes from an IMG, so the caller
// must initialise it.
int DocumentHelperImpl::getAbsoluteYForNode(Node* node, int byteOffset, int& imageByteLocation) {
  if (!node) return 0;
  // Ruby is handled first because a run is placed as a whole: text anywhere inside it, base or
  // ruby, reports the top of the run and not of its own line.
  if (RenderObject* renderer = rendererOf(node); renderer && lookForContainingRubyRun(renderer)) {
    int top = 0, height = 0;
    checkForRubyText(renderer, top, height);
    return top;
  }
  // Having a renderer isn't enough: an inline without line boxes, or text without text boxes, has
  // no position to report.
  auto laidOut = [&](Node* n) {
    RenderObject* o = rendererOf(n);
    if (!o) return false;
    if (o->isRenderInline() && static_cast<RenderInline*>(o)->lineBoxes().empty()) return false;
    if (o->isText() && !static_cast<RenderText*>(o)->firstTextBox()) return false;
    return true;
  };
  Node* found = nullptr;
  // Tries the node itself and what follows it in document order. The loop after it searches
  // backwards and runs only when this one found nothing, so later content is preferred.
  for (Node* n = node; n && !found; n = n->traverseNextNode())
    if (laidOut(n)) found = n;
  for (Node* n = node->traversePreviousNode(); n && !found; n = n->traversePreviousNode())
    if (laidOut(n)) found = n;
  if (!found) return 0;
  RenderObject* renderer = rendererOf(found);
  if (!found->isTextNode() || !renderer->isText()) {
    int top = 0, bottom = 0;
    updateLogicalPosition(found, top, bottom);
    if (named(found, u"IMG")) imageByteLocation = found->location().x;
    return top;
  }
  for (InlineTextBox* box = static_cast<RenderText*>(renderer)->firstTextBox(); box;
       box = box->nextTextBox()) {
    // Both ends of the range count and the first matching box wins, so an offset shared by two
    // boxes belongs to the earlier one.
    const int start = textBoxByteOffset(found, box);
    const int end = textBoxByteOffset(found, box, true);
    if (start <= byteOffset && byteOffset <= end) {
      // The line's top as the pagination collects it: emphasis marks above
      // the text belong to the line, so a page that starts with marked text
      // starts at the marks, and paginating at its start byte finds that row.
      int top = 0, bottom = 0;
      getInlineTextPosition(box, top, bottom);
      checkForEmphasisStyle(box, top, bottom);
      return top;
    }
  }
  // Reached when no text box covers the byte; the position then comes from the bounding box of the
  // whole node.
  int x = 0, y = 0;
  updatePosition(found, x, y);
  return vertical_ ? pageWidth_ - x : y;
}

// Gives the logical bottom of an image cut off by its containing block. An image ending at 900 in
// a block ending at 850 gives 850. When the block doesn't hide its overflow, the result is false
// and bottom is untouched.
bool DocumentHelperImpl::checkImageParentOverflow(const RenderObject* image, int& bottom) {
  const RenderBlock* block = image ? image->containingBlock() : nullptr;
  if (!block) return false;
  // Lines advance along x in vertical text, so the overflow that can cut the image there is the
  // horizontal one.
  const EOverflow overflow = vertical_ ? block->style().overflowX() : block->style().overflowY();
  if (overflow != EOverflow::Hidden) return false;
  int top = 0, imageBottom = 0;
  logicalSpanOf(image, top, imageBottom);
  const IntRect box = shownBox(*block, block->absoluteBoundingBoxRect());
  // The block's logical bottom: its far edge in the block direction.
  const int blockBottom = vertical_ ? pageWidth_ - box.x : box.y + box.height;
  bottom = std::min(imageBottom, blockBottom);
  return true;
}

// Starts at the containing block, so a table isn't reported as being in a table unless another one
// encloses it.
bool DocumentHelperImpl::isInTable(Node* node) {
  RenderObject* renderer = rendererOf(node);
  for (RenderBlock* block = renderer ? renderer->containingBlock() : nullptr;
       block && !block->isRenderView(); block = block->containingBlock())
    if (dynamic_cast<RenderTable*>(block)) return true;
  return false;
}

// Walks the node tree, not the renderers, and counts the node itself.
bool DocumentHelperImpl::isInCaption(const Node* node) {
  for (; node; node = node->parentNode())
    if (named(node, u"CAPTION")) return true;
  return false;
}

// A true result guarantees a RenderText with at least one text box; isRenderableNode dereferences
// firstTextBox on the strength of it.
bool DocumentHelperImpl::isValidTextNode(const Node* node) {
  if (!node || !node->isTextNode() || static_cast<const CharacterData*>(node)->data().empty())
    return false;
  RenderObject* renderer = rendererOf(node);
  return renderer && renderer->isText() && static_cast<RenderText*>(renderer)->firstTextBox();
}

bool DocumentHelperImpl::isValidImageNode(const Node* node) {
  return named(node, u"IMG");
}
bool DocumentHelperImpl::isValidFigureNode(const Node* node) {
  return named(node, u"FIGURE");
}
bool DocumentHelperImpl::isValidRubyNode(const Node* node) {
  return named(node, u"RUBY");
}

// Looks at the direct parent only; an image wrapped in another element inside a figure gives null.
Node* DocumentHelperImpl::getContainingFigure(const Node* node) {
  Node* parent = node ? node->parentNode() : nullptr;
  return isValidFigureNode(parent) ? parent : nullptr;
}

// The byte location doubles as the result, 0 meaning not renderable. A text node at byte 500 whose
// first text box starts 3 bytes in gives 503, so leading text that isn't laid out is skipped. Text
// in captions is refused, images there are not.
bool DocumentHelperImpl::isRenderableNode(Node* node, int& byteLocation) {
  byteLocation = 0;
  if (isValidTextNode(node) && !isInCaption(node)) {
    auto* text = static_cast<RenderText*>(rendererOf(node));
    byteLocation = node->location().x + textBoxByteOffset(node, text->firstTextBox());
  } else if (isValidImageNode(node)) {
    byteLocation = node->location().x;
  }
  return byteLocation != 0;
}

// The renderer itself counts, and with nested ruby the innermost run is returned.
RenderObject* DocumentHelperImpl::lookForContainingRubyRun(RenderObject* renderer) {
  for (; renderer; renderer = renderer->parent())
    if (isRubyRun(renderer)) return renderer;
  return nullptr;
}

// Without a previous run the search starts at ruby itself, which may be the run. With one, its
// descendants are skipped, so runs nested in it aren't returned.
RenderObject* DocumentHelperImpl::nextRubyRun(RenderObject* ruby, RenderObject* previousRun) {
  if (!ruby) return nullptr;
  RenderObject* o = previousRun ? previousRun->nextInPreOrderAfterChildren(ruby) : ruby;
  for (; o; o = o->nextInPreOrder(ruby))
    if (isRubyRun(o)) return o;
  return nullptr;
}

// Stops at the nearest RUBY, so the base text of a ruby nested inside an outer RT isn't taken for
// ruby text.
bool DocumentHelperImpl::isWithinRubyText(const RenderObject* renderer) {
  for (; renderer && !isRubyContainer(renderer); renderer = renderer->parent())
    if (isRubyTextRenderer(renderer)) return true;
  return false;
}

// Measures base and ruby text apart, then joins them. baseTop is the top of the base alone, while
// top and bottom span both; all three are 0 when the run holds no laid-out text or image.
void DocumentHelperImpl::getRubyPosition(RenderObject* run, int& top, int& bottom, int& baseTop) {
  top = bottom = baseTop = 0;
  int rubyBottom = 0;
  bool base = false, ruby = false;
  // Sorts one span into ruby or base. A zero top means that none has been recorded yet.
  auto take = [&](const RenderObject* o, int t, int b) {
    if (isWithinRubyText(o)) {
      if (top == 0 || t < top) top = t;
      rubyBottom = b;
      ruby = true;
    } else {
      bottom = std::max(bottom, b);
      if (baseTop == 0 || t < baseTop) baseTop = t;
      base = true;
    }
  };
  for (RenderObject* o = run; o; o = o->nextInPreOrder(run)) {
    // The last test takes a text node only through the renderer that the node itself maps to, so
    // other renderers of the same node add nothing.
    if (o->isText() && isValidTextNode(o->node()) && rendererOf(o->node()) == o) {
      for (InlineTextBox* box = static_cast<RenderText*>(o)->firstTextBox(); box;
           box = box->nextTextBox()) {
        int t = 0, b = 0;
        getInlineTextPosition(box, t, b);
        // Emphasis marks widen the ruby text only; base text is measured without them.
        if (isWithinRubyText(o)) checkForEmphasisStyle(box, t, b);
        take(o, t, b);
      }
    } else if (isValidImageNode(o->node())) {
      int t = 0, b = 0;
      if (updateLogicalPosition(o->node(), t, b)) take(o, t, b);
    }
  }
  // The base sets the top when it rises above the ruby or has none. Ruby at 100 to 108 over a base
  // at 110 to 130 gives top 100, bottom 130 and baseTop 110; a base image starting at 90 would
  // give top 90.
  if (base && (baseTop < top || !ruby)) top = baseTop;
  // Ruby set below the base can reach further down than the base does.
  bottom = std::max(bottom, rubyBottom);
}

// Outside ruby this returns false and leaves top and height untouched. For a run spanning 100 to
// 130 it gives top 100 and height 30.
bool DocumentHelperImpl::checkForRubyText(RenderObject* renderer, int& top, int& height) {
  RenderObject* run = lookForContainingRubyRun(renderer);
  if (!run) return false;
  int bottom = 0, baseTop = 0;
  getRubyPosition(run, top, bottom, baseTop);
  height = bottom - top;
  return true;
}

// Answers only for text nodes and the ruby elements themselves; another element inside a ruby,
// such as a SPAN, gives null. The nearest RUBY decides: if it has no renderer the result is null,
// even when an outer one is rendered.
Node* DocumentHelperImpl::checkForRubyNode(Node* node) {
  if (!node) return nullptr;
  const String name = node->nodeName();
  if (!node->isTextNode() && name != u"RUBY" && name != u"RB" && name != u"RT" && name != u"RP")
    return nullptr;
  for (Node* n = node; n; n = n->parentNode())
    if (named(n, u"RUBY")) return rendererOf(n) ? n : nullptr;
  return nullptr;
}

int DocumentHelperImpl::convertToByteOffsetInsideText(Node* node, int characterOffset,
                                                      bool toLastByte) {
  if (!isValidTextNode(node)) return 0;
  const std::vector<ByteMapEntry>& map = node->getByteMap();
  // An empty map means that characters and bytes correspond one to one, so the offset needs no
  // conversion.
  if (map.empty()) return characterOffset;
  return findByteOffsetFromByteMap(characterOffset, node->location().x, map, toLastByte);
}

int DocumentHelperImpl::convertToCharacterOffsetInsideText(Node* node, int byteOffset) {
  if (!isValidTextNode(node)) return 0;
  const std::vector<ByteMapEntry>& map = node->getByteMap();
  if (map.empty()) return byteOffset;
  return findChacterOffsetFromByteMap(byteOffset, node->location().x, map);
}

// Entries must be sorted by location, since extra sums up those already passed. With nodeStart 100
// and one entry at 102 of length 3, character 2 gives byte 2, or 4 with toLastByte, and character
// 3 gives byte 5.
int DocumentHelperImpl::findByteOffsetFromByteMap(int characterOffset, int nodeStart,
                                                  const std::vector<ByteMapEntry>& map,
                                                  bool toLastByte) {
  // A mapped character's index is its byte offset less the extra bytes of
  // the mapped characters before it.
  int extra = 0;
  for (const ByteMapEntry& entry : map) {
    const int character = entry.location - nodeStart - extra;
    // The wanted character lies before this entry, so only the extra bytes gathered so far apply.
    if (character > characterOffset) break;
    if (character == characterOffset)
      return characterOffset + extra + (toLastByte ? std::max(entry.length - 1, 0) : 0);
    extra += std::max(entry.length - 1, 0);
  }
  return characterOffset + extra;
}

// The inverse, with the same need for sorted entries. For an entry at 102 of length 3 and
// nodeStart 100, bytes 2, 3 and 4 all give character 2, and byte 5 gives character 3.
int DocumentHelperImpl::findChacterOffsetFromByteMap(int byteOffset, int nodeStart,
                                                     const std::vector<ByteMapEntry>& map) {
  int extra = 0;
  for (const ByteMapEntry& entry : map) {
    const int start = entry.location - nodeStart;
    if (start > byteOffset) break;
    // A byte in the middle of a mapped character resolves to that character, not to the next.
    if (byteOffset < start + entry.length) return start - extra;
    extra += std::max(entry.length - 1, 0);
  }
  return byteOffset - extra;
}

}  // namespace WebCore
