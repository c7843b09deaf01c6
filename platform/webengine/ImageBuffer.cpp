/*
 * Ties a cairo image surface, its cairo_t and a GraphicsContext into one object, and reads the
 * drawing back as pixels or PNG. create makes the checks that can fail, so the constructor merely
 * takes over handles that the destructor later releases.
 */
#include "platform/webengine/ImageBuffer.h"

#include <cstring>

#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/SurfacePNG.h"

namespace WebCore {

std::unique_ptr<ImageBuffer> ImageBuffer::create(int width, int height) {
  // Widened before multiplying, so a huge width times height cannot overflow int and slip under
  // the bound.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels)
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // cairo reports failure through an error object, not null, so the status has to be asked; the
  // error object is destroyed like any other.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::unique_ptr<ImageBuffer>(new ImageBuffer(surface, cr, width, height));
}

ImageBuffer::ImageBuffer(cairo_surface_t* surface, cairo_t* cr, int width, int height)
    : surface_(surface),
      cr_(cr),
      context_(std::make_unique<GraphicsContext>(cr)),
      width_(width),
      height_(height) {}

ImageBuffer::~ImageBuffer() {
  // The context draws through cr_, so it goes first; left to member destruction, it would outlive
  // cr_.
  context_.reset();
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

unsigned char* ImageBuffer::data() {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int ImageBuffer::stride() const {
  return cairo_image_surface_get_stride(surface_);
}

uint32_t ImageBuffer::pixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  uint32_t word;
  std::memcpy(&word, data() + static_cast<size_t>(y) * stride() + static_cast<size_t>(x) * 4, 4);
  const uint32_t alpha = word >> 24;
  if (alpha == 0) return 0;
  // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 * 255 +
  // 64) / 128 = 128. Alpha 0 has returned already, so the division is defined.
  auto channel = [&](int shift) { return (((word >> shift) & 0xFF) * 255 + alpha / 2) / alpha; };
  return alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

void ImageBuffer::clear(Color color) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr_, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

std::string ImageBuffer::toPNG() {
  return encodeSurfacePNG(surface_);
}

}  // namespace WebCore
