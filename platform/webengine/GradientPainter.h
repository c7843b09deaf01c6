// CSS gradients drawn as images: a gradient has no size of its own, so it
// is drawn for the tile it fills, its line (linear) or ray (radial) found
// from the tile's size, and its stops placed along it. Stops without a
// position share the room between their neighbours; a position before an
// earlier one moves up to it. Colours blend as if premultiplied by their
// alpha, so a transparent stop takes its neighbours' colour.
#pragma once

#include <cairo.h>

#include "platform/webengine/BackgroundStyle.h"

namespace WebCore {

// A surface of the gradient for a width x height tile (in CSS pixels),
// drawn at most some four million pixels large and scaled to the tile
// where it would be larger; null for an empty tile or when the surface
// cannot be made. The caller destroys it.
cairo_surface_t* createGradientImage(const GradientStyle& gradient, double width, double height);

}  // namespace WebCore
