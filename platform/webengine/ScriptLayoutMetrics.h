// The layout metrics scripts read from elements (offset, client and scroll
// sizes), taken from the render tree of the document's frame view after a
// layout. Without a frame view, or for an element without a renderer,
// every metric is 0.
#pragma once

namespace WebCore {

class Element;

enum class LayoutMetric {
  OffsetWidth,
  OffsetHeight,
  OffsetTop,
  OffsetLeft,
  ClientWidth,
  ClientHeight,
  ScrollWidth,
  ScrollHeight,
  ScrollTop,
  ScrollLeft
};

int layoutMetricOf(Element* element, LayoutMetric metric);

// A script's write of scrollLeft or scrollTop (other metrics are read-only):
// the element's scroll offset, or the viewport's for the root and the body,
// rounded and clamped to what the content allows. An element that is no
// scroll container ignores it.
void setScrollMetricOf(Element* element, LayoutMetric metric, double value);

// The width (or height) of the element's content box in pixels before its
// zoom, rounded; false, out untouched, for an element without a box.
bool contentBoxSizeOf(Element* element, bool width, int& out);

// The used width (or height) of the element's box as computed styles give
// it: the content box, or the border box under box-sizing: border-box, as laid out
// (before any zoom is applied). False, out untouched, for an element without a box
// (not rendered, or an inline).
bool usedBoxSizeOf(Element* element, bool width, float& out);

// The used margin (or padding) of the element's box on one side (0 top, 1
// right, 2 bottom, 3 left), as laid out: a percentage or an auto margin
// resolved. False, out untouched, for an element without a box, and for a
// margin of a box laid out in vertical lines.
bool usedEdgeOf(Element* element, bool margin, int side, float& out);

}  // namespace WebCore
