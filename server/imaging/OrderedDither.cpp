// Ordered dithering (see OrderedDither.h).
#include "server/imaging/OrderedDither.h"

#include <algorithm>
#include <cstring>

namespace {

// Thresholds run from 0 to 255 and the test is >=, so 255 comes out white everywhere, while 0 is
// white only at the cell whose threshold is 0.
struct Bayer1 {
  static uint8_t dither(uint8_t v, int32_t row, int32_t column) {
    return v >= kBayerMatrix16[row & 15][column & 15] ? 255 : 0;
  }
};

struct Bayer4 {
  static uint8_t dither(uint8_t v, int32_t row, int32_t column) {
    // For v = 87 (0x57), a starts at 80; a threshold below 7 raises it to 96 and the result is
    // 102, otherwise it is 85.
    int a = v & 0xF0;
    // Without the v < 240 guard, 250 could step up to 256, which the cast below would cut down to
    // 16, a near-black dot in a white area.
    if (v < 240 && kBayerMatrix4[row & 3][column & 3] < (v & 15)) a += 16;
    // Copying the high four bits into the low ones spreads the 16 levels evenly over 0 to 255 in
    // steps of 17.
    return static_cast<uint8_t>(a | (a >> 4));
  }
};

// Dithers width pixels of a row; column counts the matrix column of the
// first of them.
template <class Matrix>
inline void ditherSpan(uint8_t* p, int64_t width, int32_t row, int32_t column,
                       const uint8_t* table) {
  // The tone curve is applied before the threshold test, so the matrix sees the mapped grey.
  if (table) {
    for (int64_t i = 0; i < width; ++i)
      p[i] = Matrix::dither(table[p[i]], row, column + static_cast<int32_t>(i));
  } else {
    for (int64_t i = 0; i < width; ++i)
      p[i] = Matrix::dither(p[i], row, column + static_cast<int32_t>(i));
  }
}

template <class Matrix>
void ditherWhole(uint8_t* pixels, int32_t length, int32_t rows, const uint8_t* table) {
  for (int32_t y = 0; y < rows; ++y)
    ditherSpan<Matrix>(pixels + static_cast<int64_t>(y) * length, length, y, 0, table);
}

// A count of zero or less writes nothing; ditherRect relies on this when its right-hand remainder
// goes negative.
inline void whiten(uint8_t* p, int64_t count) {
  if (count > 0) std::memset(p, 255, static_cast<size_t>(count));
}

template <class Matrix>
void ditherRect(uint8_t* pixels, int32_t length, int32_t rows, GdkRectangle rect,
                const uint8_t* table, bool bottom_band, bool right_band) {
  // This path ignores both band flags.
  if (rect.width < 0 || rect.height < 0) {
    ditherWhole<Matrix>(pixels, length, rows, table);
    return;
  }
  // The part of the rectangle inside the image; the matrix stays anchored
  // at the corner as given.
  const int64_t x = std::clamp<int64_t>(rect.x, 0, length);
  const int64_t y = std::clamp<int64_t>(rect.y, 0, rows);
  // The 64-bit sum cannot overflow, and x as the lower bound keeps w from going negative. With
  // rect.x = -5, width 20 and length 100, x is 0 and w is 15.
  const int64_t w = std::clamp<int64_t>(int64_t{rect.x} + rect.width, x, length) - x;
  const int64_t h = std::clamp<int64_t>(int64_t{rect.y} + rect.height, y, rows) - y;
  const int64_t band = bottom_band ? 12 : 0;
  const int64_t right = right_band ? 12 : 0;
  // Rows shorter than the right band give 0 here, not a negative width.
  const int64_t white_row = std::max<int64_t>(length - right, 0);

  // The three loops share r, each starting at the row where the one before stopped.
  int64_t r = 0;
  for (; r < y; ++r) whiten(pixels + r * length, white_row);
  for (const int64_t end = y + std::max<int64_t>(h - band, 0); r < end; ++r) {
    uint8_t* row = pixels + r * length;
    whiten(row, x);
    // Subtracting the unclipped corner keeps the pattern in place when the rectangle is cut off:
    // with rect.x = -5 the first visible pixel uses matrix column 5.
    ditherSpan<Matrix>(row + x, w, static_cast<int32_t>(r - rect.y),
                       static_cast<int32_t>(x - rect.x), table);
    whiten(row + x + w, length - x - w - right);
  }
  // With a bottom band, r starts here above the rectangle's lower edge, because the dithering loop
  // stopped early.
  for (const int64_t end = r + std::max<int64_t>(rows - y - h - band, 0); r < end; ++r)
    whiten(pixels + r * length, white_row);
}

// Positive sizes also keep the clamp bounds in ditherRect in order; std::clamp is undefined when
// the upper bound is below the lower.
bool valid(const uint8_t* pixels, int32_t length, int32_t rows) {
  return pixels && length > 0 && rows > 0;
}

}  // namespace

void folioLensImageUtility_ditherBayer(uint8_t* pixels, int32_t row_length, int32_t rows) {
  if (valid(pixels, row_length, rows)) ditherWhole<Bayer1>(pixels, row_length, rows, nullptr);
}

void folioLensImageUtility_ditherBayerWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                      int32_t rows, GRAYSCALE_LUT lut) {
  if (valid(pixels, row_length, rows)) ditherWhole<Bayer1>(pixels, row_length, rows, getLUT(lut));
}

void folioLensImageUtility_ditherBayerEx(uint8_t* pixels, int32_t row_length, int32_t rows,
                                         GdkRectangle rect, bool bottom_band, bool right_band) {
  if (valid(pixels, row_length, rows))
    ditherRect<Bayer1>(pixels, row_length, rows, rect, nullptr, bottom_band, right_band);
}

void folioLensImageUtility_ditherBayerWithEinkMappingEx(uint8_t* pixels, int32_t row_length,
                                                        int32_t rows, GRAYSCALE_LUT lut,
                                                        GdkRectangle rect) {
  // With both bands off, every pixel outside the rectangle turns white.
  if (valid(pixels, row_length, rows))
    ditherRect<Bayer1>(pixels, row_length, rows, rect, getLUT(lut), false, false);
}

void folioLensImageUtility_ditherBayer4bit(uint8_t* pixels, int32_t row_length, int32_t rows) {
  // The output still takes one byte per pixel; nothing is packed here.
  if (valid(pixels, row_length, rows)) ditherWhole<Bayer4>(pixels, row_length, rows, nullptr);
}

void folioLensImageUtility_ditherBayer4bitWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                          int32_t rows, GRAYSCALE_LUT lut) {
  if (valid(pixels, row_length, rows)) ditherWhole<Bayer4>(pixels, row_length, rows, getLUT(lut));
}

void folioLensImageUtility_ditherBayer4bitEx(uint8_t* pixels, int32_t row_length, int32_t rows,
                                             GdkRectangle rect) {
  if (valid(pixels, row_length, rows))
    ditherRect<Bayer4>(pixels, row_length, rows, rect, nullptr, false, false);
}

void folioLensImageUtility_ditherBayer4bitWithEinkMappingEx(uint8_t* pixels, int32_t row_length,
                                                            int32_t rows, GRAYSCALE_LUT lut,
                                                            GdkRectangle rect, bool bottom_band,
                                                            bool right_band) {
  if (valid(pixels, row_length, rows))
    ditherRect<Bayer4>(pixels, row_length, rows, rect, getLUT(lut), bottom_band, right_band);
}
