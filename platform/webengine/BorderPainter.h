// Borders of a box as a function of its border rectangle, the four edges'
// widths, styles and colours, and its corner radii.
//
// Each side is painted inside its own trapezoid (from the outer corners to
// the inner corners), so sides of different colours or styles meet on the
// diagonal. A side of style none or hidden, of zero width or of an invisible
// colour paints nothing. inset, outset, groove and ridge shade the colour
// (darker on the top and left of inset and ridge's outer half, on the
// bottom and right of outset).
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

// The darker shade of a colour that inset, outset, groove and ridge use.
Color darkenedBorderColor(Color color);

}  // namespace WebCore
