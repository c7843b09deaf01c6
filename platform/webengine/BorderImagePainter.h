// Border images: an image cut into nine parts by its slices, the corners
// drawn into the corners of the image area (the border box grown by the
// outsets), the edges along its edges (stretched, repeated, rounded to a
// whole number of tiles or spaced out, as the repeat says), the middle
// only with fill. Widths past the area are scaled down together.
#pragma once

#include <cairo.h>

#include "platform/webengine/BackgroundStyle.h"
#include "platform/webengine/GraphicsContext.h"

namespace WebCore {

// The border image area of a box whose border box is rect and whose
// border widths are those (top, right, bottom, left).
RectD borderImageArea(const BorderImageStyle& style, const RectD& borderBox,
                      const double borderWidths[4]);

// Paints the image, imageWidth x imageHeight CSS pixels (its surface may
// hold it at another resolution), as the style says, for a box whose
// border box is rect.
void paintBorderImage(GraphicsContext& context, cairo_surface_t* image, double imageWidth,
                      double imageHeight, const BorderImageStyle& style, const RectD& borderBox,
                      const double borderWidths[4]);

}  // namespace WebCore
