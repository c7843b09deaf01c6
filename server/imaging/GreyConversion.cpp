// Grey conversion and tone mapping (see GreyTables.h).
#include <array>

#include "server/imaging/GreyTables.h"

namespace {

// The three products of the conversion, one lookup per channel: the
// weights 58, 300 and 153 sum to 511, and the rounding 255 rides with blue,
// so (blue + green + red) >> 9 never exceeds 255.
constexpr std::array<uint32_t, 256> product_table(uint32_t weight, uint32_t bias) {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) t[i] = weight * i + bias;
  return t;
}
constexpr std::array<uint32_t, 256> kBlue = product_table(58, 255);
constexpr std::array<uint32_t, 256> kGreen = product_table(300, 0);
constexpr std::array<uint32_t, 256> kRed = product_table(153, 0);

void rgb2Grayscale_C(uint8_t* gray, const uint8_t* rgb, int32_t count, int32_t step) {
  for (int32_t i = 0; i < count; ++i, rgb += step)
    gray[i] = static_cast<uint8_t>((kBlue[rgb[0]] + kGreen[rgb[1]] + kRed[rgb[2]]) >> 9);
}

void EinkMapping_C(uint8_t* pixels, int32_t count, const uint8_t* table) {
  for (int32_t i = 0; i < count; ++i) pixels[i] = table[pixels[i]];
}

}  // namespace

void folioLensImageUtility_rgb2Grayscale(uint8_t* gray, const uint8_t* rgb, int32_t count,
                                         int32_t bytes_per_pixel) {
  // Fewer than three bytes a pixel would read the next pixel's bytes.
  if (!gray || !rgb || count <= 0 || bytes_per_pixel < 3) return;
  rgb2Grayscale_C(gray, rgb, count, bytes_per_pixel);
}

void folioLensImageUtility_EinkMapping(uint8_t* pixels, int32_t count, GRAYSCALE_LUT lut) {
  if (!pixels || count <= 0) return;
  EinkMapping_C(pixels, count, getLUT(lut));
}
