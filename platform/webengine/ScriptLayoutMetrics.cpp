/*
 * Answers and sets an element's box and scroll numbers from its renderer. Each entry point goes
 * through laidOutRendererOf, which lays the view out first, so a read reflects the layout as it is
 * now and may cost one. The metrics and the content size are then divided by the element's zoom,
 * while the used sizes and edges keep it. For scrolling, the document element and the body stand
 * for the view; other elements use their own scroll offset. Without a view or renderer, metrics
 * are 0, the setter does nothing and the bool functions return false with out untouched.
 */
#include "platform/webengine/ScriptLayoutMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/ScrollableArea.h"

namespace WebCore {

namespace {

// The element's first renderer after a layout of its frame view; null
// without a view or a renderer.
RenderObject* laidOutRendererOf(Element* element, FrameView*& view) {
  // view is set even when the result is null. The renderer is looked up only after the layout, so
  // callers get the one that layout left.
  Document* document = element ? element->document() : nullptr;
  view = document && document->frame() ? document->frame()->view() : nullptr;
  if (!view) return nullptr;
  view->layout();
  return view->firstRendererOf(element);
}

// Gives the metric in layout pixels, with the zoom still in; layoutMetricOf takes it out. The
// renderer must not be null.
int zoomedMetricOf(Element* element, RenderObject* renderer, FrameView* view, LayoutMetric metric) {
  Document* document = element->document();
  const bool viewport = element == document->documentElement() || element == document->body();
  const IntRect box = renderer->isBoxModelObject()
                          ? static_cast<RenderBoxModelObject*>(renderer)->partsBoundingBoxRect()
                          : renderer->absoluteBoundingBoxRect();
  BoxEdges borders;
  if (renderer->isBoxModelObject())
    borders = static_cast<RenderBoxModelObject*>(renderer)->borders();
  // A box 200 wide with borders of 5 and 5 gives 190. Borders wider than the box give 0, not a
  // negative size.
  const int clientWidth = std::max(0, box.width - static_cast<int>(borders.left + borders.right));
  const int clientHeight = std::max(0, box.height - static_cast<int>(borders.top + borders.bottom));
  switch (metric) {
    case LayoutMetric::OffsetWidth:
      return box.width;
    case LayoutMetric::OffsetHeight:
      return box.height;
    case LayoutMetric::OffsetTop:
      return box.y;
    case LayoutMetric::OffsetLeft:
      return box.x;
    case LayoutMetric::ClientWidth:
    case LayoutMetric::ClientHeight: {
      if (renderer->isRenderInline()) return 0;
      const bool wide = metric == LayoutMetric::ClientWidth;
      if (!viewport && isScrollContainer(*renderer)) {
        // Less the room its scroll bars take.
        const IntSize size = scrollClientSize(*static_cast<RenderBox*>(renderer));
        return wide ? size.width : size.height;
      }
      return wide ? clientWidth : clientHeight;
    }
    case LayoutMetric::ScrollWidth:
    case LayoutMetric::ScrollHeight: {
      const bool wide = metric == LayoutMetric::ScrollWidth;
      if (viewport) {
        // The client extent, or as far as the content reaches beyond it.
        int extent = wide ? clientWidth : clientHeight;
        // Widens the extent to the farthest edge of any descendant, measured from the box's own
        // origin. With the box at x 8 and a client width of 300, a descendant at x 250 that is 100
        // wide reaches 350 - 8 = 342.
        for (RenderObject* o = renderer->firstChild(); o; o = o->nextInPreOrder(renderer)) {
          const IntRect r = o->absoluteBoundingBoxRect();
          // Skips a rectangle only when it is empty both ways; one with no width but some height
          // still counts.
          if (r.width <= 0 && r.height <= 0) continue;
          extent = std::max(extent, wide ? r.x + r.width - box.x : r.y + r.height - box.y);
        }
        // Never less than the view itself: 342 in a view 400 wide gives 400.
        return std::max(extent, wide ? view->width() : view->height());
      }
      if (!renderer->isBox() || renderer->isRenderInline()) return 0;
      const IntSize size = scrollContentSize(*static_cast<RenderBox*>(renderer));
      return wide ? size.width : size.height;
    }
    case LayoutMetric::ScrollTop:
    case LayoutMetric::ScrollLeft: {
      const bool left = metric == LayoutMetric::ScrollLeft;
      if (viewport) return left ? view->scrollPosition().x : view->scrollPosition().y;
      const IntPoint offset = scrollOffsetOf(*renderer);
      return left ? offset.x : offset.y;
    }
  }
  return 0;
}

}  // namespace

int layoutMetricOf(Element* element, LayoutMetric metric) {
  FrameView* view = nullptr;
  RenderObject* renderer = laidOutRendererOf(element, view);
  if (!renderer) return 0;
  // Scripts see lengths before the element's zoom, as its style gives them.
  const float zoom = renderer->style().effectiveZoom();
  const int value = zoomedMetricOf(element, renderer, view, metric);
  // A width of 200 at zoom 2 reads as 100. A zoom of 0 or less is ignored, which also avoids
  // dividing by zero.
  return zoom > 0 && zoom != 1 ? clampedPixels(value / zoom) : value;
}

// Takes a script's length, so the zoom is multiplied in here, the reverse of layoutMetricOf: 50 at
// zoom 2 asks for 100. Metrics other than the two scroll offsets are ignored.
void setScrollMetricOf(Element* element, LayoutMetric metric, double value) {
  if (metric != LayoutMetric::ScrollLeft && metric != LayoutMetric::ScrollTop) return;
  // NaN and infinities become 0 before the value is scaled and turned into an int.
  if (!std::isfinite(value)) value = 0;
  FrameView* view = nullptr;
  RenderObject* renderer = laidOutRendererOf(element, view);
  if (!renderer) return;
  const bool left = metric == LayoutMetric::ScrollLeft;
  const float zoom = renderer->style().effectiveZoom();
  if (zoom > 0) value *= zoom;
  const int wanted = clampedPixels(value);
  Document* document = element->document();
  if (element == document->documentElement() || element == document->body()) {
    // The viewport's offset, within the document's extent.
    IntPoint position = view->scrollPosition();
    const int extent =
        layoutMetricOf(element, left ? LayoutMetric::ScrollWidth : LayoutMetric::ScrollHeight);
    // Without zoom, an extent of 1500 in a view 600 high allows offsets from 0 to 900. The max
    // keeps the upper bound from going below 0, which std::clamp requires.
    const int room = std::max(0, extent - (left ? view->width() : view->height()));
    (left ? position.x : position.y) = std::clamp(wanted, 0, room);
    view->setScrollPosition(position);
    return;
  }
  if (!isScrollContainer(*renderer)) return;
  auto* box = static_cast<RenderBox*>(renderer);
  // Starts from the current offset so that the other axis keeps its value.
  IntPoint offset = scrollOffsetOf(*box);
  (left ? offset.x : offset.y) = wanted;
  if (setScrollOffsetOf(*box, offset))
    view->repaintContentRectangle(box->absoluteBoundingBoxRect(), false);
}

// Gives the content box in whole pixels, before zoom. A box 240 wide with borders of 5 and padding
// of 15 on each side leaves 200, and at zoom 2 out is 100.
bool contentBoxSizeOf(Element* element, bool width, int& out) {
  FrameView* view = nullptr;
  RenderObject* renderer = laidOutRendererOf(element, view);
  if (!renderer || !renderer->isBox() || renderer->isRenderInline()) return false;
  const auto* box = static_cast<const RenderBox*>(renderer);
  const BoxEdges b = box->physicalBorders(), p = box->physicalPadding();
  float size = width ? box->physicalWidth() - b.left - b.right - p.left - p.right
                     : box->physicalHeight() - b.top - b.bottom - p.top - p.bottom;
  const float zoom = box->style().effectiveZoom();
  if (zoom > 0) size /= zoom;
  out = std::max(0, clampedPixels(size));
  return true;
}

// Gives the size that box-sizing makes width or height refer to, with its fraction and zoom kept,
// unlike contentBoxSizeOf.
bool usedBoxSizeOf(Element* element, bool width, float& out) {
  FrameView* view = nullptr;
  RenderObject* renderer = laidOutRendererOf(element, view);
  if (!renderer || !renderer->isBox() || renderer->isRenderInline()) return false;
  const auto* box = static_cast<const RenderBox*>(renderer);
  float size = width ? box->physicalWidth() : box->physicalHeight();
  // With keyword 1 the borders and padding stay in: a box 240 wide with 40 of them gives 240, and
  // 200 for other values.
  if (box->style().keyword(CSSPropertyBoxSizing) != 1) {
    const BoxEdges b = box->physicalBorders(), p = box->physicalPadding();
    size -= width ? b.left + b.right + p.left + p.right : b.top + b.bottom + p.top + p.bottom;
  }
  out = std::max(0.0f, size);
  return true;
}

// side runs from 0 to 3 as top, right, bottom, left. Margins are refused when the holder's writing
// mode is vertical; padding is answered there too.
bool usedEdgeOf(Element* element, bool margin, int side, float& out) {
  FrameView* view = nullptr;
  RenderObject* renderer = laidOutRendererOf(element, view);
  if (!renderer || !renderer->isBox() || renderer->isRenderInline()) return false;
  const auto* box = static_cast<const RenderBox*>(renderer);
  if (margin && isVerticalWritingMode(box->holderWritingMode())) return false;
  // A margin other than auto reads as the length of its containing block's
  // width, before layout cuts it to the grid, as browsers read it.
  static const CSSPropertyID margins[] = {CSSPropertyMarginTop, CSSPropertyMarginRight,
                                          CSSPropertyMarginBottom, CSSPropertyMarginLeft};
  if (margin && !box->style().length(margins[side & 3]).isAuto())
    if (const RenderBlock* holder = box->containingBlock()) {
      // The width is the base for all four sides, so a top margin of 10% in a holder 400 wide
      // gives 40.
      out = valueForLength(box->style().length(margins[side & 3]), holder->contentWidth());
      return true;
    }
  // Padding, auto margins and margins of a box without a containing block come from what layout
  // used.
  const BoxEdges e = margin ? box->margins() : box->physicalPadding();
  out = side == 0 ? e.top : side == 1 ? e.right : side == 2 ? e.bottom : e.left;
  return true;
}

}  // namespace WebCore
