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

#include "platform/webengine/IntPoint.h"
#include "platform/webengine/IntSize.h"

namespace WebCore {

class RenderBox;
class RenderObject;

// Whether the renderer is a box that scrolls its content on either axis.
bool isScrollContainer(const RenderObject& renderer);

// The padding box's size (the border box less its borders).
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
