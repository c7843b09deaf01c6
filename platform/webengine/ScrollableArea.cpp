/*
 * Computes scroll geometry on demand from laid-out boxes and keeps only the offset, which lives on
 * the element. isScrollContainer is the gate: gutter, largest offset and stored offset are zero
 * for anything it rejects, and it guarantees the element that the setter writes to. The client
 * size and the content extent give the largest offset, which bounds every write in
 * setScrollOffsetOf. clampScrollOffsets sends the stored offsets through that same setter once
 * layout has finished. scrollbarPartsOf combines all of these into rectangles for painting, using
 * the gutter that layout stored on the box.
 */
#include "platform/webengine/ScrollableArea.h"

#include <algorithm>
#include <cmath>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/RenderObject.h"
#include "platform/webengine/StyleResolver.h"

namespace WebCore {

namespace {

bool scrollsOnAxis(EOverflow overflow) {
  return overflow == EOverflow::Hidden || overflow == EOverflow::Scroll ||
         overflow == EOverflow::Auto;
}

// Null for a renderer without a node and for one whose node is not an element, such as text.
Element* scrollElementOf(const RenderObject& renderer) {
  Node* node = renderer.node();
  return node && node->isElementNode() ? static_cast<Element*>(node) : nullptr;
}

std::shared_ptr<const RenderStyle> partStyle(const RenderObject& renderer, PseudoId part) {
  Element* element = scrollElementOf(renderer);
  Document* document = element ? element->document() : nullptr;
  return document ? document->styleResolver().styleForElement(element, part) : nullptr;
}

int barThickness(const RenderObject& renderer, bool vertical) {
  const std::shared_ptr<const RenderStyle> bar = partStyle(renderer, PseudoId::Scrollbar);
  if (!bar) return 0;
  // A bar's thickness is its width when it is vertical and its height when it is horizontal. Only
  // a fixed length counts; auto or a percentage gives 0, so such a bar takes no room.
  const Length& size = bar->length(vertical ? CSSPropertyWidth : CSSPropertyHeight);
  return size.isFixed() ? std::clamp(clampedPixels(size.value), 0, kMaxScrollbarThickness) : 0;
}

// The thumb's place along a track of length track: as long as the client
// part of the content (at least as thick as the bar), as far along as the
// offset is of its largest.
void placeThumb(int track, int client, int content, int offset, int max, int thickness, int& start,
                int& length) {
  // Computed in double so the product cannot overflow an int. With a track and client of 100,
  // content of 400 and an offset of 150 out of 300, the length is 100 * 100 / 400 = 25 and the
  // start (100 - 25) * 150 / 300 = 37.5, rounded to 38.
  length = content > 0 ? clampedPixels(double(track) * client / content) : track;
  // The lower bound is capped at the track because std::clamp needs its bounds in order: a track
  // of 10 with a bar 15 thick gives a thumb of 10.
  length = std::clamp(length, std::min(track, thickness), track);
  start = max > 0 ? clampedPixels(double(track - length) * offset / max) : 0;
}

}  // namespace

int clampedPixels(double value) {
  // NaN is the only value unequal to itself. It has to be caught here, as std::clamp would let it
  // through to lround, which has no defined result for it.
  if (!(value == value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, -1e9, 1e9)));
}

IntSize scrollbarGutterFor(const RenderBox& box) {
  if (!isScrollContainer(box)) return {};
  const RenderStyle& s = box.physicalStyle();
  return {s.overflowY() == EOverflow::Scroll ? barThickness(box, true) : 0,
          s.overflowX() == EOverflow::Scroll ? barThickness(box, false) : 0};
}

ScrollbarParts scrollbarPartsOf(const RenderBox& box) {
  ScrollbarParts parts;
  const IntSize gutter = box.scrollbarGutter();
  if (gutter.width <= 0 && gutter.height <= 0) return parts;
  const BoxEdges b = box.physicalBorders();
  const IntSize client = scrollClientSize(box), content = scrollContentSize(box);
  const IntPoint offset = scrollOffsetOf(box), max = maxScrollOffset(box);
  const int left = static_cast<int>(b.left), top = static_cast<int>(b.top);
  if (gutter.width > 0) {
    // The track starts where the client area ends. The client size already excludes both gutters,
    // so with two bars the tracks leave the bottom right corner free instead of overlapping. With
    // a left border of 2 and a client width of 183, the track begins at 185.
    parts.verticalTrack = {left + client.width, top, gutter.width, client.height};
    int start = 0, length = 0;
    placeThumb(client.height, client.height, content.height, offset.y, max.y, gutter.width, start,
               length);
    parts.verticalThumb = {parts.verticalTrack.x, top + start, gutter.width, length};
    parts.verticalTrackStyle = partStyle(box, PseudoId::ScrollbarTrackVertical);
    parts.verticalThumbStyle = partStyle(box, PseudoId::ScrollbarThumbVertical);
  }
  if (gutter.height > 0) {
    parts.horizontalTrack = {left, top + client.height, client.width, gutter.height};
    int start = 0, length = 0;
    placeThumb(client.width, client.width, content.width, offset.x, max.x, gutter.height, start,
               length);
    parts.horizontalThumb = {left + start, parts.horizontalTrack.y, length, gutter.height};
    parts.horizontalTrackStyle = partStyle(box, PseudoId::ScrollbarTrackHorizontal);
    parts.horizontalThumbStyle = partStyle(box, PseudoId::ScrollbarThumbHorizontal);
  }
  return parts;
}

bool isScrollContainer(const RenderObject& renderer) {
  // The element is required because the offset is stored on it; callers rely on this and use
  // scrollElementOf without a null check after this test.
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
  const IntSize gutter = box.scrollbarGutter();
  // Held at 0 for a box whose borders and bars are larger than the box itself.
  return {std::max(0, border.width - static_cast<int>(b.left + b.right) - gutter.width),
          std::max(0, border.height - static_cast<int>(b.top + b.bottom) - gutter.height)};
}

IntSize scrollContentSize(const RenderBox& box) {
  const BoxEdges b = box.physicalBorders();
  const IntRect border = box.absoluteBoundingBoxRect();
  const int originX = border.x + static_cast<int>(b.left);
  const int originY = border.y + static_cast<int>(b.top);
  // The content's far edges keep the box's end padding beyond them.
  const BoxEdges p = box.physicalPadding();
  const IntSize gutter = box.scrollbarGutter();
  const int endX = clampedPixels(p.right) - gutter.width;
  const int endY = clampedPixels(p.bottom) - gutter.height;
  // Starting from the client size means the result is never smaller than it, even for a box
  // without children.
  IntSize extent = scrollClientSize(box);
  for (RenderObject* o = box.firstChild(); o;) {
    const IntRect r = o->absoluteBoundingBoxRect();
    if (r.width > 0 || r.height > 0) {
      // The child's far edge is measured from the padding box's origin. With the box at x 10, a
      // left border of 2, a right padding of 5 and no gutter, a child at x 12 that is 300 wide
      // gives 12 + 300 - 12 + 5 = 305.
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
  // Walks the descendants through scrollContentSize, so this costs more than reading a stored
  // value.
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
  // An unchanged offset is neither stored nor reported. A request for 500 where the largest is 300
  // counts as a change only if the offset was not 300 already.
  if (clamped.x == element->scrollOffsetX() && clamped.y == element->scrollOffsetY()) return false;
  element->setScrollOffset(clamped.x, clamped.y);
  return true;
}

void clampScrollOffsets(RenderObject& root) {
  for (RenderObject* o = &root; o; o = o->nextInPreOrder(&root)) {
    if (!isScrollContainer(*o)) continue;
    const Element* element = scrollElementOf(*o);
    // Zero is within every range, so such a box needs no clamping and its content is not measured.
    if (element->scrollOffsetX() == 0 && element->scrollOffsetY() == 0) continue;
    // The cast holds because isScrollContainer accepts boxes only.
    auto& box = static_cast<RenderBox&>(*o);
    setScrollOffsetOf(box, {element->scrollOffsetX(), element->scrollOffsetY()});
  }
}

}  // namespace WebCore
