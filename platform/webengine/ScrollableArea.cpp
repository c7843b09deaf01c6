#include "platform/webengine/ScrollableArea.h"

#include <algorithm>
#include <cmath>

#include "platform/webengine/Element.h"
#include "platform/webengine/RenderObject.h"

namespace WebCore {

namespace {

bool scrollsOnAxis(EOverflow overflow) {
  return overflow == EOverflow::Hidden || overflow == EOverflow::Scroll ||
         overflow == EOverflow::Auto;
}

Element* scrollElementOf(const RenderObject& renderer) {
  Node* node = renderer.node();
  return node && node->isElementNode() ? static_cast<Element*>(node) : nullptr;
}

}  // namespace

bool isScrollContainer(const RenderObject& renderer) {
  if (!renderer.isBox() || renderer.isRenderView() || renderer.isRenderInline() ||
      renderer.isReplaced() || renderer.overflowPropagatesToViewport() ||
      !scrollElementOf(renderer))
    return false;
  const RenderStyle& s = renderer.physicalStyle();
  return scrollsOnAxis(s.overflowX()) || scrollsOnAxis(s.overflowY());
}

IntSize scrollClientSize(const RenderBox& box) {
  const BoxEdges b = box.physicalBorders();
  const IntRect border = box.absoluteBoundingBoxRect();
  return {std::max(0, border.width - static_cast<int>(b.left + b.right)),
          std::max(0, border.height - static_cast<int>(b.top + b.bottom))};
}

IntSize scrollContentSize(const RenderBox& box) {
  const BoxEdges b = box.physicalBorders();
  const IntRect border = box.absoluteBoundingBoxRect();
  const int originX = border.x + static_cast<int>(b.left);
  const int originY = border.y + static_cast<int>(b.top);
  // The content's far edges keep the box's end padding beyond them.
  const BoxEdges p = box.physicalPadding();
  const int endX = static_cast<int>(std::lround(p.right));
  const int endY = static_cast<int>(std::lround(p.bottom));
  IntSize extent = scrollClientSize(box);
  for (RenderObject* o = box.firstChild(); o;) {
    const IntRect r = o->absoluteBoundingBoxRect();
    if (r.width > 0 || r.height > 0) {
      extent.width = std::max(extent.width, r.x + r.width - originX + endX);
      extent.height = std::max(extent.height, r.y + r.height - originY + endY);
    }
    // What a nested scroll container holds stays inside it.
    o = isScrollContainer(*o) ? o->nextInPreOrderAfterChildren(&box) : o->nextInPreOrder(&box);
  }
  return extent;
}

IntPoint maxScrollOffset(const RenderBox& box) {
  if (!isScrollContainer(box)) return {};
  const IntSize client = scrollClientSize(box), content = scrollContentSize(box);
  const RenderStyle& s = box.physicalStyle();
  return {scrollsOnAxis(s.overflowX()) ? std::max(0, content.width - client.width) : 0,
          scrollsOnAxis(s.overflowY()) ? std::max(0, content.height - client.height) : 0};
}

IntPoint scrollOffsetOf(const RenderObject& renderer) {
  if (!isScrollContainer(renderer)) return {};
  const Element* element = scrollElementOf(renderer);
  return {element->scrollOffsetX(), element->scrollOffsetY()};
}

bool setScrollOffsetOf(RenderBox& box, IntPoint offset) {
  if (!isScrollContainer(box)) return false;
  Element* element = scrollElementOf(box);
  const IntPoint max = maxScrollOffset(box);
  const IntPoint clamped{std::clamp(offset.x, 0, max.x), std::clamp(offset.y, 0, max.y)};
  if (clamped.x == element->scrollOffsetX() && clamped.y == element->scrollOffsetY()) return false;
  element->setScrollOffset(clamped.x, clamped.y);
  return true;
}

void clampScrollOffsets(RenderObject& root) {
  for (RenderObject* o = &root; o; o = o->nextInPreOrder(&root)) {
    if (!isScrollContainer(*o)) continue;
    const Element* element = scrollElementOf(*o);
    if (element->scrollOffsetX() == 0 && element->scrollOffsetY() == 0) continue;
    auto& box = static_cast<RenderBox&>(*o);
    setScrollOffsetOf(box, {element->scrollOffsetX(), element->scrollOffsetY()});
  }
}

}  // namespace WebCore
