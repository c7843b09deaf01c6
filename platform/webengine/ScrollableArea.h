// Boxes that scroll their overflow: a box whose overflow on an axis is
// hidden, scroll or auto keeps a scroll offset on that axis, from 0 to
// its scroll size less its client size. Painting shifts the box's content
// by the offset inside its padding-box clip; the offsets and sizes scripts
// read come from here.
//
// The offset is stored on the box's element (it survives the render tree's
// rebuilds) and is clamped again after every layout. Boxes whose overflow
// belongs to the viewport, and the view itself, are no scroll containers:
// the frame view scrolls them. Threads: the engine's thread.
#pragma once

#include <memory>

#include "platform/webengine/IntPoint.h"
#include "platform/webengine/IntRect.h"
#include "platform/webengine/IntSize.h"

namespace WebCore {

class RenderBox;
class RenderObject;
class RenderStyle;

// A length rounded to whole pixels, held within +-1e9 (NaN is 0), for the
// sizes and offsets scripts see.
int clampedPixels(double value);

// Whether the renderer is a box that scrolls its content on either axis.
bool isScrollContainer(const RenderObject& renderer);

// The room a scroll container's bars take inside its padding box, as its
// styles ask (layout keeps it in RenderBox::scrollbarGutter()): the
// vertical bar's width at the right, the horizontal bar's height at the
// bottom. A bar takes room only when its axis is overflow: scroll and the
// element's ::-webkit-scrollbar rule gives the size; other bars overlay the
// content and take none.
IntSize scrollbarGutterFor(const RenderBox& box);

// Where a scroll container paints each bar's track and thumb, relative to
// its border box (empty rectangles for a bar that takes no room), and the
// styles of the parts (null without a rule).
struct ScrollbarParts {
  IntRect verticalTrack, verticalThumb, horizontalTrack, horizontalThumb;
  std::shared_ptr<const RenderStyle> verticalTrackStyle, verticalThumbStyle;
  std::shared_ptr<const RenderStyle> horizontalTrackStyle, horizontalThumbStyle;
};
ScrollbarParts scrollbarPartsOf(const RenderBox& box);

// The padding box's size (the border box less its borders and the bars'
// room).
IntSize scrollClientSize(const RenderBox& box);
// The client size, or as far as the content reaches beyond it from the
// padding box's origin, with the box's right and bottom padding after it.
// The content of nested scroll containers counts with their border boxes
// only.
IntSize scrollContentSize(const RenderBox& box);
// The largest offset on each axis (0 on an axis that does not scroll).
IntPoint maxScrollOffset(const RenderBox& box);

// The offset painting applies to the renderer's content: its element's
// offset for a scroll container, else (0, 0).
IntPoint scrollOffsetOf(const RenderObject& renderer);
// Stores offset clamped to 0 .. maxScrollOffset; true when it changed.
// A renderer that is no scroll container keeps (0, 0) and returns false.
bool setScrollOffsetOf(RenderBox& box, IntPoint offset);

// Clamps the stored offset of every scroll container under root again
// (after a layout that may have shrunk their content).
void clampScrollOffsets(RenderObject& root);

}  // namespace WebCore
