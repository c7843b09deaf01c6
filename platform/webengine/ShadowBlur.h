// Shadows: a shape drawn into an 8-bit alpha mask, blurred by three box
// blurs per direction (which approach a Gaussian of standard deviation
// blur / 2, as CSS asks), and painted in the shadow's colour.
#pragma once

#include <cairo.h>

#include <functional>

#include "platform/webengine/GraphicsContext.h"

namespace WebCore {

struct ShadowData {
  double offsetX = 0, offsetY = 0;
  double blur = 0;    // the CSS blur radius, pixels (negative reads as 0)
  double spread = 0;  // grows (or shrinks) a box's shadow
  Color color;
};

// Blurs an 8-bit alpha image in place: three box blurs horizontally, then
// three vertically, with box sizes taken from blurRadius (pixels outside
// read as transparent). A radius below 1 leaves the image as it is.
void boxBlurAlpha(unsigned char* pixels, int width, int height, int stride, double blurRadius);

// The box size of each pass for a blur radius (0 for no blur).
int shadowBlurKernelSize(double blurRadius);

// Paints the shadow of what draw paints (in any opaque colour) into a
// mask; bounds holds everything draw paints. Nothing is painted for an
// invisible colour or when the mask cannot be made.
void paintShadow(GraphicsContext& context, const RectD& bounds, const ShadowData& shadow,
                 const std::function<void(cairo_t*)>& draw);

// The outer shadow of a box with rounded corners: spread grows the box
// and its radii, and the box itself is cut out of the shadow (it shows
// only around the box, as a box-shadow does under a transparent box).
void paintBoxShadow(GraphicsContext& context, const RectD& box, const BorderRadii& radii,
                    const ShadowData& shadow);

// The inner shadow of a box (box-shadow inset) whose padding box is box:
// the shadow falls from the box's edge inward, offset, its hole shrunk by
// spread, and shows only inside the box.
void paintInsetBoxShadow(GraphicsContext& context, const RectD& box, const BorderRadii& radii,
                         const ShadowData& shadow);

}  // namespace WebCore
