// Text decorations, list markers and outlines as functions of their
// geometry: what the painter draws for a line box's underline, a list
// item's marker and a box's outline once layout has placed them.
#pragma once

#include <cstdint>

#include "platform/webengine/BorderPainter.h"
#include "platform/webengine/GraphicsContext.h"

namespace WebCore {

// text-decoration-style, in the order of its keywords.
enum class ETextDecorationStyle : uint8_t { Solid, Double, Dotted, Dashed, Wavy };

// One decoration line (underline, overline or line-through) whose band
// starts at (x, y) and runs width to the right, thickness high (at least
// one pixel). double adds a second band one thickness below the first;
// wavy waves around the band's middle, a wavelength of six thicknesses
// and an amplitude of one and a half.
void paintTextDecorationLine(GraphicsContext& context, double x, double y, double width,
                             double thickness, ETextDecorationStyle style, Color color);

// The list markers that are shapes, not text.
enum class MarkerShape : uint8_t { Disc, Circle, Square };

// The shape inside box (a square one, as the marker's font size makes it):
// a filled disc, a ring a tenth of its size thick (at least one pixel), a
// filled square.
void paintListMarkerShape(GraphicsContext& context, const RectD& box, MarkerShape shape,
                          Color color);

// An outline: a border of width and style drawn outside the border box,
// offset from it (a negative offset draws inside). style none or hidden
// draws nothing; auto is drawn solid.
void paintOutline(GraphicsContext& context, const RectD& borderBox, double width, double offset,
                  EBorderStyle style, Color color);

}  // namespace WebCore
