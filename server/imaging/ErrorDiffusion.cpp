// Error-diffusion dithering (see ErrorDiffusion.h).
#include "server/imaging/ErrorDiffusion.h"

#include <algorithm>

namespace {

// Quantisers: 1 bit (128 itself is black) and 16 levels by truncation, so
// that the top four bits of a result are its level.
struct OneBit {
  static int quantise(int v) { return v > 128 ? 255 : 0; }
};
struct FourBit {
  static int quantise(int v) { return (v >> 4) * 17; }
};

// Adds a share of the error to a pixel not yet reached, clamped at once.
inline void push(uint8_t& pixel, int share) {
  pixel = static_cast<uint8_t>(std::clamp(pixel + share, 0, 255));
}

// Quantises the pixel the scan has reached and returns its error; the table
// maps the value first (the value includes the error pushed into it).
template <class Levels>
inline int settle(uint8_t& pixel, const uint8_t* table) {
  const int v = table ? table[pixel] : pixel;
  const int q = Levels::quantise(v);
  pixel = static_cast<uint8_t>(q);
  return v - q;
}

void ditherFloyd_C(uint8_t* pixels, int32_t length, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = pixels + static_cast<int64_t>(y) * length;
    uint8_t* below = y + 1 < rows ? row + length : nullptr;
    for (int32_t x = 0; x < length; ++x) {
      const int e = settle<OneBit>(row[x], nullptr);
      if (x + 1 < length) push(row[x + 1], e * 7 / 16);
      if (!below) continue;
      if (x > 0) push(below[x - 1], e * 3 / 16);
      push(below[x], e * 5 / 16);
      if (x + 1 < length) push(below[x + 1], e * 1 / 16);
    }
  }
}

// Sierra Lite over a width x height area whose rows are stride bytes apart.
// The area's own edges bound the kernel: the first pixel of a row sends
// nothing below-left, the last nothing right, the last row nothing below.
template <class Levels>
void sierraLite(uint8_t* area, int64_t stride, int32_t width, int32_t height,
                const uint8_t* table) {
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = area + y * stride;
    uint8_t* below = y + 1 < height ? row + stride : nullptr;
    for (int32_t x = 0; x < width; ++x) {
      const int e = settle<Levels>(row[x], table);
      if (x + 1 < width) push(row[x + 1], e / 2);
      if (!below) continue;
      if (x > 0) push(below[x - 1], e / 4);
      push(below[x], e / 4);
    }
  }
}

void ditherSierraLite_C(uint8_t* pixels, int32_t length, int32_t rows, const uint8_t* table) {
  sierraLite<OneBit>(pixels, length, length, rows, table);
}

void ditherSierraLite4bit_C(uint8_t* pixels, int32_t length, int32_t rows, const uint8_t* table) {
  sierraLite<FourBit>(pixels, length, length, rows, table);
}

void ditherSimplest_C(uint8_t* pixels, int32_t length, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = pixels + static_cast<int64_t>(y) * length;
    for (int32_t x = 0; x < length; ++x) {
      const int e = settle<OneBit>(row[x], nullptr);
      if (x + 1 < length) push(row[x + 1], e);
    }
  }
}

void ditherSubImageSierraLite4bit_C(uint8_t* pixels, int32_t length, int32_t rows, int32_t x,
                                    int32_t y, int32_t width, int32_t height,
                                    const uint8_t* table) {
  // Only the part of the rectangle that lies in the image is dithered.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, length);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, rows);
  if (right <= left || bottom <= top) return;
  sierraLite<FourBit>(pixels + top * length + left, length, static_cast<int32_t>(right - left),
                      static_cast<int32_t>(bottom - top), table);
}

}  // namespace

void folioLensImageUtility_ditherFloyd(uint8_t* pixels, int32_t row_length, int32_t rows) {
  if (!pixels || row_length <= 0 || rows <= 0) return;
  ditherFloyd_C(pixels, row_length, rows);
}

void folioLensImageUtility_ditherSierraLite(uint8_t* pixels, int32_t row_length, int32_t rows) {
  if (!pixels || row_length < 2 || rows < 2) return;
  ditherSierraLite_C(pixels, row_length, rows, nullptr);
}

void folioLensImageUtility_ditherSierraLiteWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                           int32_t rows, GRAYSCALE_LUT lut) {
  if (!pixels || row_length < 2 || rows < 2) return;
  ditherSierraLite_C(pixels, row_length, rows, getLUT(lut));
}

void folioLensImageUtility_ditherSimplest(uint8_t* pixels, int32_t row_length, int32_t rows) {
  if (!pixels || row_length <= 0 || rows <= 0) return;
  ditherSimplest_C(pixels, row_length, rows);
}

void folioLensImageUtility_ditherSierraLite4bit(uint8_t* pixels, int32_t row_length, int32_t rows) {
  if (!pixels || row_length < 2 || rows < 2) return;
  ditherSierraLite4bit_C(pixels, row_length, rows, nullptr);
}

void folioLensImageUtility_ditherSierraLite4bitWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                               int32_t rows, GRAYSCALE_LUT lut) {
  if (!pixels || row_length < 2 || rows < 2) return;
  ditherSierraLite4bit_C(pixels, row_length, rows, getLUT(lut));
}

void folioLensImageUtility_ditherSubImageSierraLite4bit(uint8_t* pixels, int32_t row_length,
                                                        int32_t rows, int32_t x, int32_t y,
                                                        int32_t width, int32_t height) {
  if (!pixels || row_length < 2 || rows < 2) return;
  ditherSubImageSierraLite4bit_C(pixels, row_length, rows, x, y, width, height, nullptr);
}

void folioLensImageUtility_ditherSubImageSierraLite4bitWithEinkMapping(
    uint8_t* pixels, int32_t row_length, int32_t rows, int32_t x, int32_t y, int32_t width,
    int32_t height, GRAYSCALE_LUT lut) {
  if (!pixels || row_length < 2 || rows < 2) return;
  ditherSubImageSierraLite4bit_C(pixels, row_length, rows, x, y, width, height, getLUT(lut));
}
