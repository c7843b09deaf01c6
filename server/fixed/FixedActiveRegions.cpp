/*
 * Turns the regions that the layout walker reports for a frame into TogglableElement records, and
 * switches a region between its small element and its magnified target through their display
 * styles. The byte location of a node is the key throughout: loadActiveRegions finds a region's
 * element by its start byte in order to measure it, and toggle finds the element to hide or show
 * in the same way. The records stay sorted by ordinal, and fixedPanelNumberAt numbers them by that
 * order when it looks for the box under a point.
 */
#include "server/fixed/FixedActiveRegions.h"

#include <algorithm>

#include "hooks/ContentTransform.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "server/messages/FolioLensMessage.h"

using WebCore::Document;
using WebCore::Element;
using WebCore::Node;

namespace {

// The first renderer of node in the laid-out tree of view; null when the
// node is not rendered.
WebCore::RenderObject* regionRendererOf(WebCore::FrameView* view, const Node* node) {
  if (!view || !node) return nullptr;
  // A linear walk of the whole render tree for each call, so loading many regions of a large page
  // costs regions times renderers.
  for (WebCore::RenderObject* o = view->renderView(); o; o = o->nextInPreOrder())
    if (o->node() == node) return o;
  return nullptr;
}

Element* elementById(Document* document, const char* id) {
  if (!document || !id || !id[0]) return nullptr;
  return document->getElementById(WebCore::fromUTF8(id));
}

void setDisplay(Element* element, const char16_t* value) {
  if (!element || !element->style()) return;
  int ec = 0;
  element->style()->setProperty(u"display", value, u"", ec);
}

bool isBlankMarkup(const WebCore::String& markup) {
  // all_of is true for an empty range, so markup of no characters counts as blank too.
  return std::all_of(markup.begin(), markup.end(), [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
  });
}

}  // namespace

bool compareOrdinal(const std::unique_ptr<TogglableElement>& a,
                    const std::unique_ptr<TogglableElement>& b) {
  return a->ordinal < b->ordinal;
}

Node* findElementByPosition(Node* root, int position) {
  if (!root) return nullptr;
  // location().x is a byte offset here, not a screen coordinate. A text node can share the offset
  // of an element, hence the second test; root itself is not examined.
  for (Node* node = root->firstChild(); node; node = node->traverseNextNode(root))
    if (node->location().x == position && node->isElementNode()) return node;
  return nullptr;
}

void loadActiveRegions(WebCore::Frame* frame, std::vector<std::unique_ptr<TogglableElement>>& list,
                       LanguageOptions* options) {
  if (!frame) return;
  Document* document = frame->document();
  std::vector<WebCore::BElement> elements;
  std::vector<WebCore::ActiveRegion> regions;
  {
    WebCore::RenderTreeAsBElementImpl walker;
    // The walker fills both vectors, but only regions is used afterwards.
    walker.belementRepresentation(frame, elements, regions, options, false, 1);
  }
  WebCore::FrameView* view = frame->view();
  for (const WebCore::ActiveRegion& region : regions) {
    if (!document) break;
    Node* at = findElementByPosition(document, region.startByteOffset());
    if (!at) continue;
    const std::string targetId = WebCore::toUTF8(region.targetId());
    // An empty target id also ends here, since elementById returns null for it.
    if (!elementById(document, targetId.c_str())) continue;
    // The box starts as zeros and stays so when the element has no renderer; the record is still
    // listed and keeps its place in the numbering.
    auto element = std::make_unique<TogglableElement>(
        WebCore::toUTF8(region.sourceId()), targetId, region.ordinalId(), 0, 0, 0, 0,
        region.startByteOffset(), region.endByteOffset(), false);
    if (const WebCore::RenderObject* renderer = regionRendererOf(view, at)) {
      const WebCore::IntRect box = renderer->absoluteBoundingBoxRect();
      const WebCore::FloatPoint origin = renderer->localToAbsolute();
      // Where the content's transforms show it (a panel placed by one).
      const WebCore::IntRect shown = WebCore::ContentTransform(*renderer).shown(
          {static_cast<int>(origin.x), static_cast<int>(origin.y), box.width, box.height});
      element->width = shown.width;
      element->height = shown.height;
      element->x = shown.x;
      element->y = shown.y;
    }
    foliolens_message(0, __func__,
                      "source Id is %s, target Id is %s, ordinal is %d, x is %d, y is %d, width is "
                      "%d, height is %d, startPos is %d, endPos is %d, isMagnified is %d",
                      element->sourceId.c_str(), element->targetId.c_str(), element->ordinal,
                      element->x, element->y, element->width, element->height, element->start,
                      element->end, element->magnified ? 1 : 0);
    list.push_back(std::move(element));
  }
  // Sorts the records already in the list together with the new ones, so panel numbers can shift
  // after a further load. Equal ordinals keep their order of arrival: 2, 1, 2 becomes 1, 2, 2 with
  // the earlier 2 still first.
  std::stable_sort(list.begin(), list.end(), compareOrdinal);
}

void toggle(WebCore::Frame* frame, const char* sourceId, const char* targetId, int position,
            bool magnified) {
  Document* document = frame ? frame->document() : nullptr;
  if (!document) return;
  Element* source = elementById(document, sourceId);
  Element* target = elementById(document, targetId);
  if (!target) return;
  Node* at = findElementByPosition(document, position);
  if (!at) return;
  // The cast holds because findElementByPosition returns element nodes only.
  auto* element = static_cast<Element*>(at);
  if (magnified) {
    setDisplay(target, u"none");
    setDisplay(element, u"block");
    return;
  }
  setDisplay(element, u"none");
  setDisplay(target, u"block");
  // Only a blank target is filled, so magnifying again reuses the copy made the first time.
  // Without a source the target is still shown, as it stands.
  if (!source || !isBlankMarkup(target->innerHTML())) return;
  // The copy's nodes take their byte locations from the source's first
  // picture or text, so that the magnified content maps to the same bytes.
  for (Node* node = source->firstChild(); node; node = node->traverseNextNode(source)) {
    const WebCore::String name = node->nodeName();
    if (name == u"IMG" || name == u"#text") {
      // Has to come before setInnerHTML, which creates the copy's nodes.
      document->setStartCount(node->location().x);
      break;
    }
  }
  WebCore::ExceptionCode ec = 0;
  target->setInnerHTML(source->innerHTML(), ec);
}

int fixedPanelNumberAt(const std::vector<std::unique_ptr<TogglableElement>>& list, int x, int y,
                       int ox, int oy) {
  int n = 1;
  for (const auto& e : list) {
    // In 64 bits: a hostile box near INT_MAX must not wrap.
    const long long left = static_cast<long long>(e->x) + ox;
    const long long top = static_cast<long long>(e->y) + oy;
    // Left and top edges belong to the box, right and bottom do not: with x 10, width 5 and ox 100
    // it covers 110 to 114. A box of zero width or height never matches but still uses up a
    // number.
    if (left <= x && x < left + e->width && top <= y && y < top + e->height) return n;
    ++n;
  }
  return 0;
}
