/*
 * Wraps caller memory in a cairo surface and context, and draws filled rectangles and scaled
 * images through a context. BitmapContext::over checks the sizes, then gives both cairo objects to
 * one owner, whose destructor flushes and releases them. The drawing functions need just the
 * context and bracket their changes with cairo_save and cairo_restore. drawImage first converts
 * the source part into a temporary surface, which cairo then scales.
 */
#include "platform/graphics/Graphics.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace graphics {

bool surfaceWritesRedFirst() {
  // The surface stores each pixel as a native 32-bit 0x00RRGGBB value.
  const uint32_t probe = 0x00FF0000u;
  return reinterpret_cast<const unsigned char*>(&probe)[0] == 0xFF;
}

BitmapContext::BitmapContext(cairo_surface_t* surface, Context context)
    : surface_(surface), context_(context) {}

std::unique_ptr<BitmapContext> BitmapContext::over(unsigned char* pixels, int width, int height,
                                                   int stride) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  // For width 10 cairo asks for 40 bytes: a stride of 44 passes and leaves a gap after each row,
  // 42 fails the multiple-of-4 test.
  if (stride < cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) || stride % 4 != 0)
    return nullptr;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo returns an error object rather than null, so it is still destroyed.
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* context = cairo_create(surface);
  if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::unique_ptr<BitmapContext>(new BitmapContext(surface, context));
}

BitmapContext::~BitmapContext() {
  flush();
  cairo_destroy(context_);
  cairo_surface_destroy(surface_);
}

void BitmapContext::flush() {
  cairo_surface_flush(surface_);
}

void fillRect(Context context, const Rect& rect, unsigned char red, unsigned char green,
              unsigned char blue) {
  if (!context || rect.width <= 0 || rect.height <= 0) return;
  cairo_save(context);
  cairo_set_source_rgba(context, red / 255.0, green / 255.0, blue / 255.0, 1.0);
  cairo_rectangle(context, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(context);
  cairo_restore(context);
}

void drawImage(Context context, const Rect& dest, const unsigned char* image, int width, int height,
               int bytesPerPixel, const Rect& source) {
  if (!context || !image || dest.width <= 0 || dest.height <= 0 || source.width <= 0 ||
      source.height <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 4))
    return;
  // Subtracting keeps x + width from overflowing int. With width 100 and source.width 30, x may be
  // at most 70.
  if (source.x < 0 || source.y < 0 || source.x > width - source.width ||
      source.y > height - source.height)
    return;
  cairo_surface_t* part =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, source.width, source.height);
  if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(part);
    return;
  }
  cairo_surface_flush(part);
  unsigned char* out = cairo_image_surface_get_data(part);
  const size_t outStride = static_cast<size_t>(cairo_image_surface_get_stride(part));
  const size_t inStride = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
  for (int row = 0; row < source.height; ++row) {
    const unsigned char* in = image + inStride * static_cast<size_t>(source.y + row) +
                              static_cast<size_t>(source.x) * static_cast<size_t>(bytesPerPixel);
    uint32_t* line = reinterpret_cast<uint32_t*>(out + outStride * static_cast<size_t>(row));
    // Composing a 32-bit value keeps this independent of byte order: bytes 0x12, 0x34, 0x56 become
    // 0x00123456. A fourth byte is stepped over.
    for (int column = 0; column < source.width; ++column, in += bytesPerPixel)
      line[column] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
  }
  // cairo must be told that the pixels were written behind its back, or it may use stale contents.
  cairo_surface_mark_dirty(part);

  cairo_save(context);
  // The clip is set before the transform, so it is in the caller's coordinates. Without it the
  // padded source below would paint beyond dest.
  cairo_rectangle(context, dest.x, dest.y, dest.width, dest.height);
  cairo_clip(context);
  cairo_translate(context, dest.x, dest.y);
  // The cast keeps fractions: 20 source pixels across 50 give 2.5, not 2.
  cairo_scale(context, static_cast<double>(dest.width) / source.width,
              static_cast<double>(dest.height) / source.height);
  cairo_set_source_surface(context, part, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(context);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint(context);
  cairo_restore(context);
  cairo_surface_destroy(part);
}

}  // namespace graphics
}  // namespace platform
