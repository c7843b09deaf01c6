#include "VLX/Graphics/Bitmap.h"

#include <cstddef>
#include <new>

namespace VLX {
namespace Graphics {

Bitmap::Bitmap(int width, int height)
    : width_(width),
      height_(height),
      pixels_(nullptr),
      capacity_(0),
      colorByteOrder_(eColorByteOrderRGBX) {
  allocate(pixelCount(width, height));
}

Bitmap::~Bitmap() {
  delete[] pixels_;
}

int64_t Bitmap::pixelCount(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return int64_t{width} * int64_t{height};
}

void Bitmap::allocate(int64_t pixels) {
  delete[] pixels_;
  pixels_ = nullptr;
  capacity_ = 0;
  if (pixels <= 0 || pixels > kMaxBitmapPixels) return;
  pixels_ = new (std::nothrow) unsigned char[static_cast<size_t>(pixels) * 4];
  if (pixels_) capacity_ = pixels;
}

void Bitmap::resize(int width, int height) {
  const int64_t pixels = pixelCount(width, height);
  if (pixels > capacity_) allocate(pixels);
  width_ = width;
  height_ = height;
}

}  // namespace Graphics
}  // namespace VLX
