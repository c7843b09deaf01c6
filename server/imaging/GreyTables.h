// Grey tone tables and the grey conversion of rendered pages.
//
// A grey buffer holds one byte per pixel, 0 black to 255 white, rows one
// after another from the top. Every function here works in place on memory
// the caller owns, allocates nothing and keeps no state: any thread may
// call them on distinct buffers. Invalid arguments (null buffers, counts
// that are not positive) make a function return without touching memory.
#pragma once

#include <cstdint>

// The e-ink tone curves (index: input grey, entry: output grey).
enum GRAYSCALE_LUT : int32_t {
  GRAYSCALE_LUT_CONTRAST = 0,
  GRAYSCALE_LUT_DARKER = 1,
  GRAYSCALE_LUT_LINEAR = 2,
};

// The 256-byte table of the curve; any value outside the enumeration gives
// the contrast curve's table.
const uint8_t* getLUT(GRAYSCALE_LUT lut);

// Thresholds of ordered dithering: 1-bit (16 x 16, a permutation of
// 0..255) and 16-level (4 x 4, compared with the low four bits).
extern const uint8_t kBayerMatrix16[16][16];
extern const uint8_t kBayerMatrix4[4][4];

// Writes count grey bytes to gray from count colour pixels of
// bytes_per_pixel bytes each (blue, green, red, then ignored bytes):
// grey = (58 B + 300 G + 153 R + 255) >> 9.
void folioLensImageUtility_rgb2Grayscale(uint8_t* gray, const uint8_t* rgb, int32_t count,
                                         int32_t bytes_per_pixel);

// Replaces each of the count bytes by its entry in the table of lut.
void folioLensImageUtility_EinkMapping(uint8_t* pixels, int32_t count, GRAYSCALE_LUT lut);
