/*
 * Decodes image bytes into a new cairo surface, pixel by pixel, applying the process-wide
 * grayscale switch and, on request, the EXIF orientation. The switch is read during decoding, so
 * surfaces made earlier keep their colours.
 */
#include "platform/webengine/ImageDecoder.h"

#include "platform/imagekit/Image.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/ImageOrientation.h"

namespace WebCore {

namespace {
bool grayscale = false;
}

void setImageDecoderGrayscale(bool on) {
  grayscale = on;
}
bool imageDecoderGrayscale() {
  return grayscale;
}

// The caller owns the surface returned and must destroy it. Null means empty or undecodable bytes,
// a zero or too large size, or a surface cairo could not make.
cairo_surface_t* decodeImageSurface(std::string_view bytes, bool oriented) {
  platform::Image image;
  if (bytes.empty() ||
      !image.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0))
    return nullptr;
  const uint32_t width = image.GetWidth(), height = image.GetHeight();
  // The same bound as every other bitmap of the engine.
  if (!width || !height || static_cast<long long>(width) * height > kMaxBitmapPixels)
    return nullptr;
  // Shown as its EXIF orientation says: turned a quarter, the bitmap's
  // width and height swap.
  const int orientation = oriented ? exifOrientation(bytes) : 1;
  // A stored 600 x 400 picture that swaps axes needs a 400 x 600 surface; width and height
  // themselves keep the stored size, which the loops walk.
  const bool swaps = orientationSwapsAxes(orientation);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(swaps ? height : width),
                                 static_cast<int>(swaps ? width : height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const bool alpha = image.AlphaIsValid();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      platform::ImageColor c = image.GetPixelColor(x, y);
      if (grayscale) {
        // Rec. 601 luma weights, rounded.
        const uint32_t luma = (299u * c.r + 587u * c.g + 114u * c.b + 500u) / 1000u;
        // The weights add up to 1000, so white stays 255 and the result fits the channel; pure red
        // gives 76745 / 1000 = 76.
        c.r = c.g = c.b = static_cast<decltype(c.r)>(luma);
      }
      const uint32_t a = alpha ? image.AlphaGet(x, y) : 255;
      uint32_t shownX = x, shownY = y;  // as stored, for nearly every picture
      if (orientation != 1) orientedPosition(orientation, width, height, x, y, shownX, shownY);
      // stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
      // pixels.
      auto* row = reinterpret_cast<uint32_t*>(data + size_t(shownY) * stride);
      // Premultiplied, as cairo keeps its pixels.
      row[shownX] = a << 24 | (c.r * a / 255) << 16 | (c.g * a / 255) << 8 | (c.b * a / 255);
    }
  }
  // Tells cairo the pixels were written behind its back; it pairs with the flush before the loops.
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace WebCore
