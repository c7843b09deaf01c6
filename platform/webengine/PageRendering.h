// What the viewer library and the server take from a laid-out view: a
// rectangle of the page painted into a surface of theirs, and the render
// tree as text.
//
// Page coordinates are the document's (the view's at scroll position 0).
// Neither call changes the view's scroll position. Engine thread.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/webengine/IntRect.h"

namespace WebCore {

class FrameView;

enum class SurfaceFit {
  Crop,        // 1:1 from the surface's top left; what does not fit is cut
  ScaleToFit,  // scaled (one factor for both axes) so the whole rectangle fits
};

// Paints the page rectangle into the surface (lays out first when a layout
// is pending). False, with the surface untouched, for a null or failed
// surface or an empty rectangle.
bool paintPageRect(FrameView& view, const IntRect& pageRect, cairo_surface_t* surface,
                   SurfaceFit fit);

// One line per renderer in tree order, indented two spaces a level: its
// kind, its node ({TAG} for an element, {#text} for a text, nothing for an
// anonymous renderer) and its absolute rectangle, as in
//   RenderBlock {P} at (8,16) size 584x18
// Lays out first when a layout is pending; empty without a render tree.
std::string renderTreeAsText(FrameView& view);

}  // namespace WebCore
