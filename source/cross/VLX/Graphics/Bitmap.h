// The owning bitmap behind IBitmap.
//
// The pixel array holds width × height × 4 bytes, uninitialised, allocated
// only when both sizes are positive. Sizes are multiplied in 64 bits; a
// bitmap of more than kMaxBitmapPixels pixels, or one whose array cannot be
// allocated, keeps its sizes but has no pixels (getPixels() null). The
// byte order is eColorByteOrderRGBX after construction.
//
// Used by one thread at a time.
#pragma once

#include <cstdint>

#include "VLX/Graphics/IBitmap.h"

namespace VLX {
namespace Graphics {

class Bitmap : public virtual IBitmap {
 public:
  // The largest pixel count a bitmap allocates (1 GiB of pixels).
  static constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;

  Bitmap(int width, int height);
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() override;

  // Takes the new sizes. The array is kept (with its contents) when it has
  // room for the new pixel count; otherwise it is freed and a new,
  // uninitialised one allocated under the same limits as the constructor.
  void resize(int width, int height);

  unsigned char* getPixels() override { return pixels_; }
  const unsigned char* getPixels() const override { return pixels_; }
  int getWidth() const override { return width_; }
  int getHeight() const override { return height_; }
  void setColorByteOrder(EColorByteOrder order) override { colorByteOrder_ = order; }
  EColorByteOrder getColorByteOrder() const override { return colorByteOrder_; }

 private:
  // Pixel count of the sizes: 0 unless both are positive.
  static int64_t pixelCount(int width, int height);
  void allocate(int64_t pixels);

  int width_;
  int height_;
  unsigned char* pixels_;
  int64_t capacity_;  // pixels the array holds; 0 without an array
  EColorByteOrder colorByteOrder_;
};

}  // namespace Graphics
}  // namespace VLX
