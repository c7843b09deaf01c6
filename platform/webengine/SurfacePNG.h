// Page images as PNG: a cairo image surface encoded for speed rather than
// the last byte of size (pages are mostly flat colour: rows filtered by
// their difference to the row above, light zlib compression).
//
// ARGB32 surfaces become 8-bit RGBA (unpremultiplied, rounding to nearest),
// RGB24 ones 8-bit RGB. Failure (no image surface, another format, a
// surface in error, an empty size): an empty result.
#pragma once

#include <cairo.h>

#include <string>

namespace WebCore {

std::string encodeSurfacePNG(cairo_surface_t* surface);

}  // namespace WebCore
