// The reader's panel and pan arithmetic that needs no display: the names
// virtual panels are reported by, and what a pan of the view keeps of the
// last page image and what it must repaint.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// "tl" or "bl"; "tr" or "br" (false for null).
bool isLeftPanel(const char* name);
bool isRightPanel(const char* name);

// The name a virtual panel asked for as name on a page is reported by:
// in a spread, the half of that page ("tl"/"bl" on the left page, "tr"/"br"
// on the right); else in landscape with a lock other than "landscape",
// "top" or "bottom"; else the name itself.
std::string fixedVirtualPanelName(const char* name, bool spreadShown, bool onLeftPage,
                                  bool landscape, const char* lock);

// What must be repainted of a width x height view after its content moved
// by (dx, dy) inside a client area of cw x ch: the rectangles of the view
// the moved old content does not cover, plus the bands the client area
// leaves. Empty means "repaint everything": more than 75 % of the view
// exposed, a move larger than the client area, or an empty view.
std::vector<cairo_rectangle_int_t> fixedPostPanRects(int width, int height, int dx, int dy, int cw,
                                                     int ch);

// Moves the pixels of an 8-bit image (rows rows, stride bytes apart) by
// (dx, dy) inside its top-left cw x ch area, as the content moved on
// screen; the pixels the move exposes keep their old values. Clamps the
// area to the image; nothing when the move leaves nothing to keep.
void fixedMoveKeptPixels(uint8_t* pixels, int stride, int rows, int cw, int ch, int dx, int dy);
