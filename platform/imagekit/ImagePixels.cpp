// The in-memory pixel record shared by the image kit's parts.
#include "platform/imagekit/ImagePixels.h"

#include "platform/imagekit/ImageCodecs.h"

namespace platform {

bool ImagePixels::grey() const {
  if (bpp != 8 || palette.size() != 256) return false;
  for (uint32_t i = 0; i < 256; ++i) {
    const ImageColor& c = palette[i];
    if (c.r != i || c.g != i || c.b != i) return false;
  }
  return true;
}

ImageColor ImagePixels::color_at(uint32_t x, uint32_t y) const {
  const uint64_t i = uint64_t{y} * width + x;
  ImageColor c;
  if (paletted()) {
    c = palette[pixels[i]];
  } else {
    c.r = pixels[i * 3];
    c.g = pixels[i * 3 + 1];
    c.b = pixels[i * 3 + 2];
  }
  c.a = alpha.empty() ? 255 : alpha[i];
  return c;
}

void ImagePixels::clear() {
  *this = ImagePixels();
}

void ImagePixels::make_grey_palette() {
  bpp = 8;
  palette.resize(256);
  for (uint32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette[i] = ImageColor{v, v, v, 255};
  }
}

namespace kit {

bool expand_to_rgb(ImagePixels& image) {
  if (!image.paletted()) return true;
  const uint64_t n = image.pixel_count();
  std::vector<uint8_t> rgb(n * 3);
  const bool keyed = image.trans_index >= 0;
  std::vector<uint8_t> alpha = image.alpha;
  if (keyed && alpha.empty()) alpha.assign(n, 255);
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t index = image.pixels[i];
    const ImageColor& c = image.palette[index];
    rgb[i * 3] = c.r;
    rgb[i * 3 + 1] = c.g;
    rgb[i * 3 + 2] = c.b;
    if (keyed && index == image.trans_index) alpha[i] = 0;
  }
  image.pixels = std::move(rgb);
  image.alpha = std::move(alpha);
  image.palette.clear();
  image.bpp = 24;
  image.trans_index = -1;
  return true;
}

}  // namespace kit

}  // namespace platform
