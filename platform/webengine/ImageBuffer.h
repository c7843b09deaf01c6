// An off-screen bitmap: a cairo ARGB32 image surface (premultiplied, 4
// bytes per pixel, native-endian 0xAARRGGBB words) with a drawing context
// over it.
//
// Failure: create returns null for sizes that are not positive, pass
// kMaxBitmapPixels or that cairo cannot allocate. Nothing throws.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/webengine/GraphicsContext.h"

namespace WebCore {

class ImageBuffer {
 public:
  // A transparent bitmap of width x height pixels.
  static std::unique_ptr<ImageBuffer> create(int width, int height);
  ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_surface_t* surface() const { return surface_; }
  GraphicsContext* context() { return context_.get(); }
  // The pixels after what was drawn is flushed; rows stride() bytes apart.
  unsigned char* data();
  int stride() const;
  // The pixel at (x, y) as unpremultiplied 0xAARRGGBB; 0 outside.
  uint32_t pixelAt(int x, int y);
  // Fills every pixel with the opaque colour.
  void clear(Color color);
  // The bitmap as PNG bytes (empty on failure).
  std::string toPNG();

 private:
  ImageBuffer(cairo_surface_t* surface, cairo_t* cr, int width, int height);
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::unique_ptr<GraphicsContext> context_;
  int width_, height_;
};

}  // namespace WebCore
