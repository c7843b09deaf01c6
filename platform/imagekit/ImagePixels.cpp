// The in-memory pixel record shared by the image kit's parts.
#include "platform/imagekit/ImagePixels.h"

#include <algorithm>
#include <cstring>

#include "platform/imagekit/ColourSet.h"
#include "platform/imagekit/ImageCodecs.h"

namespace platform {

namespace {

// Answers colour questions about a pixel record, expands palette images to 24-bit and blends
// true-colour rows onto a background. Palettes are subscripted by pixel value with no range check,
// so the code relies on the invariants of ImagePixels. Counting packs a colour into one 24-bit
// key, which leaves alpha out.
uint32_t key_of(const ImageColor& c) {
  return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

}  // namespace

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
  // The channel replaces the palette entry's own alpha, and trans_index is not consulted here.
  c.a = alpha.empty() ? 255 : alpha[i];
  return c;
}

uint32_t ImagePixels::count_colors(uint32_t stop) const {
  if (!valid()) return 0;
  // stop + 1 would wrap to 0 for UINT32_MAX. The cap below is the number of distinct 24-bit keys.
  const uint32_t most = stop == UINT32_MAX ? stop : stop + 1;
  kit::ColourSet seen(std::min<uint32_t>(most, 1u << 24));
  uint32_t count = 0;
  uint32_t number = 0;
  if (paletted()) {
    bool used[256] = {};
    for (const uint8_t index : pixels) used[index] = true;
    for (uint32_t i = 0; i < palette.size(); ++i) {
      // Unused entries do not count, and used entries of equal colour count once. With stop 2, the
      // third colour returns 3 at once.
      if (used[i] && seen.insert(key_of(palette[i]), number) && ++count > stop) return count;
    }
    return count;
  }
  // Runs of one colour are common: a pixel like the one before it is
  // skipped without a look-up.
  uint32_t last = 0xFFFFFFFFu;
  const uint8_t* p = pixels.data();
  const uint8_t* end = p + pixel_count() * 3;
  for (; p != end; p += 3) {
    const uint32_t key = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    if (key == last) continue;
    last = key;
    if (seen.insert(key, number) && ++count > stop) return count;
  }
  return count;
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
  // The fields are replaced only now because the loop still reads the old indices and palette.
  image.pixels = std::move(rgb);
  image.alpha = std::move(alpha);
  image.palette.clear();
  image.bpp = 24;
  image.trans_index = -1;
  return true;
}

}  // namespace kit

void blend_rgb_onto(const uint8_t* rgb, const uint8_t* alpha, uint64_t n, ImageColor behind,
                    uint8_t* out) {
  uint64_t i = 0;
  while (i < n) {
    uint64_t j = i;
    // Skips eight opaque pixels per step; all bits set reads the same in either byte order.
    for (uint64_t word = 0; j + 8 <= n; j += 8) {
      std::memcpy(&word, alpha + j, 8);
      if (word != ~uint64_t{0}) break;
    }
    while (j < n && alpha[j] == 255) ++j;
    if (j > i) {
      // When blending in place the pixels already lie there, and memcpy must not be given
      // overlapping ranges.
      if (out != rgb) std::memcpy(out + 3 * i, rgb + 3 * i, 3 * (j - i));
      i = j;
      continue;
    }
    while (j < n && alpha[j] == 0) ++j;
    for (; i < j; ++i) {
      out[3 * i] = behind.r;
      out[3 * i + 1] = behind.g;
      out[3 * i + 2] = behind.b;
    }
    // Only alphas 1 to 254 get past this line: 200 over 100 at alpha 128 gives (25600 + 12700 +
    // 127) / 255 = 150.
    if (i == n || alpha[i] == 255) continue;
    const uint8_t a = alpha[i];
    out[3 * i] = blend_onto(rgb[3 * i], behind.r, a);
    out[3 * i + 1] = blend_onto(rgb[3 * i + 1], behind.g, a);
    out[3 * i + 2] = blend_onto(rgb[3 * i + 2], behind.b, a);
    ++i;
  }
}

}  // namespace platform
