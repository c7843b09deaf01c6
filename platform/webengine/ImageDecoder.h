// Decoding an image's bytes (JPEG, PNG, GIF, BMP) into a bitmap to paint.
#pragma once

#include <cairo.h>

#include <string_view>

namespace WebCore {

// A cairo ARGB32 surface of the decoded image (the caller destroys it), or
// null when the bytes are no image the image kit reads; turned as its EXIF
// orientation says unless oriented is false (image-orientation: none).
cairo_surface_t* decodeImageSurface(std::string_view bytes, bool oriented = true);

// Grey mode: decoded pixels carry their luminance in all three channels
// (alpha kept). Off at start.
void setImageDecoderGrayscale(bool on);
bool imageDecoderGrayscale();

}  // namespace WebCore
