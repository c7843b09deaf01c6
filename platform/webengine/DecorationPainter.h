// Text decorations, list markers and outlines as functions of their
// geometry: what the painter draws for a line box's underline, a list
// item's marker and a box's outline once layout has placed them.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "platform/webengine/BorderPainter.h"
#include "platform/webengine/GraphicsContext.h"

namespace WebCore {

// text-decoration-style, in the order of its keywords.
enum class ETextDecorationStyle : uint8_t { Solid, Double, Dotted, Dashed, Wavy };

// Which line a decoration is: doubles and waves stand off it to its side.
enum class DecorationLineKind : uint8_t { Underline, Overline, LineThrough };

// One decoration line (underline, overline or line-through) whose band
// starts at (x, y) and runs width to the right, thickness high (at least
// one pixel). size is the decoration's exact thickness (a tenth of the
// font size, at least 1), which spaces doubles and shapes waves, as
// browsers draw them: double adds a second band size + 1 (rounded) below
// an underline, above an overline, below a line-through (cut down); wavy
// waves about an axis half a pixel below the band's top, moved by as much
// below an underline and above an overline, a wavelength of
// 1 + 2 round(2 size + 0.5), stroked size thick. Dotted and dashed lines
// are stroked size thick too, their pieces as long as size rounded makes
// them, along a whole pixel row below exactY (where the band's top falls
// before it is put on a row; y when not given) and half a size, or between
// two rows for an odd rounded size.
struct DecorationLine {
  double x = 0, y = 0, width = 0;
  double thickness = 1, size = 1;
  DecorationLineKind kind = DecorationLineKind::Underline;
  ETextDecorationStyle style = ETextDecorationStyle::Solid;
  double exactY = std::numeric_limits<double>::quiet_NaN();
};

// gaps: spans of x, [begin, end), that the line leaves out (where it
// passes by the glyphs' ink); null for none.
void paintTextDecorationLine(GraphicsContext& context, const DecorationLine& line, Color color,
                             const std::vector<std::pair<double, double>>* gaps = nullptr);

// The band a decoration line covers from top to bottom: for a double line
// both its bands, for a wavy one from a wave's crest to its trough.
struct DecorationBand {
  double top = 0, height = 0;
};
DecorationBand decorationBand(const DecorationLine& line);

// The spans of x, [begin, end), in which draw leaves ink in the band from
// y to y + height between x and x + width, each widened by dilation on
// both sides and merged: where a line through the band must stop to pass
// by the ink. draw paints into an alpha mask in the coordinates of the
// band (device pixels, as the context's paint has them); ink in pixel
// columns whose middle lies in an ignored span counts for nothing. Empty
// when no ink crosses the band or the band is too large to measure.
std::vector<std::pair<double, double>> inkGapsInBand(
    double x, double y, double width, double height, double dilation,
    const std::function<void(cairo_t*)>& draw,
    const std::vector<std::pair<double, double>>* ignored = nullptr);

// The list markers that are shapes, not text.
enum class MarkerShape : uint8_t { Disc, Circle, Square, DisclosureOpen, DisclosureClosed };

// The shape of box (a square one, as the marker's font size makes it): a
// filled disc, a ring of one pixel along its edge (half of it outside), a
// filled square, a filled triangle pointing down (open) or to the line's
// end (closed: right, left when rtl).
void paintListMarkerShape(GraphicsContext& context, const RectD& box, MarkerShape shape,
                          Color color, bool rtl = false);

// An outline: a border of width and style drawn outside the border box,
// offset from it (a negative offset draws inside), its corners rounded
// where the box's are (radii of the border box). style none or hidden
// draws nothing; auto is drawn solid.
void paintOutline(GraphicsContext& context, const RectD& borderBox, double width, double offset,
                  EBorderStyle style, Color color, const BorderRadii& radii = {});

// The outline of an inline's boxes (one per line it spans): a box alone
// as paintOutline draws it; several as one line around the area they
// cover together, each grown by offset and width, as browsers draw it
// (more than kMaxOutlineContourBoxes each alone).
void paintOutlineAround(GraphicsContext& context, const std::vector<RectD>& boxes, double width,
                        double offset, EBorderStyle style, Color color);

// The closed paths around the area rectangles cover together: each a list
// of corners, the area on its right going round (clockwise on the page).
std::vector<std::vector<std::pair<double, double>>> contoursOfUnion(
    const std::vector<RectD>& rects);

}  // namespace WebCore
