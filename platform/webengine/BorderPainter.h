// Borders of a box as a function of its border rectangle, the four edges'
// widths, styles and colours, and its corner radii.
//
// Each side is painted inside its own trapezoid (from the outer corners to
// the inner corners), so sides of different colours or styles meet on the
// diagonal. A side of style none or hidden, of zero width or of an invisible
// colour paints nothing. inset and outset shade the colour, darker on the
// top and left of inset and on the bottom and right of outset; groove's
// outer half is shaded as inset and its inner half as outset, ridge the
// other way round.
#pragma once

#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/RenderStyle.h"

namespace WebCore {

struct BorderEdge {
  double width = 0;
  EBorderStyle style = EBorderStyle::None;
  Color color;
  bool isVisible() const {
    return width > 0 && style != EBorderStyle::None && style != EBorderStyle::Hidden &&
           color.isVisible();
  }
};

enum BoxSide { BSTop = 0, BSRight, BSBottom, BSLeft };

struct BorderEdges {
  BorderEdge side[4];  // by BoxSide
};

// Paints the borders of the box whose border edge is rect; the radii are
// constrained to the box first.
void paintBorder(GraphicsContext& context, const RectD& rect, const BorderEdges& edges,
                 const BorderRadii& radii);

// The pattern of a dashed or dotted line of that width: dashes three times
// the width with gaps of twice it (two times and once from a width of 3),
// dots as long as their gaps.
struct DashPattern {
  double dash, gap;
};
DashPattern dashPattern(double width, bool dotted);

// A straight line from (x, y) along its middle, length long to the right
// (down when vertical) and width wide, dashed or dotted as browsers draw
// borders and text decorations: whole dashes or dots at both ends, the
// gaps between them fitted to the length; the pieces as dashPattern has
// them, dots square up to a width of 3 and round beyond. Too short
// for two dashes, the line is solid (one dot when round). Without fitGaps
// the pattern runs from the start as it is, the last piece cut where the
// line ends, as browsers draw dotted text decorations. strokeWidth, when
// given, strokes the pieces that wide, not width.
void strokeDashedLine(cairo_t* cr, double x, double y, double length, bool vertical, double width,
                      bool dotted, bool fitGaps = true, double strokeWidth = 0);

// The darker and the lighter shade of a colour that inset, outset, groove
// and ridge paint, as browsers shade them: a third of the range down or up,
// a colour too dark to darken lightened once and twice instead, one too
// light to lighten kept.
Color darkBorderShade(Color color);
Color lightBorderShade(Color color);

// The colour a border side paints in: its colour property, but a shaded
// style left at currentcolor shades light grey, as in browsers (so a default
// rule is light grey whatever the text colour); tables, cells and captions
// shade the text colour.
Color borderPaintColor(const RenderStyle& style, CSSPropertyID colorId, EBorderStyle borderStyle);

}  // namespace WebCore
