// The grey page image: an 8-bit top-down BMP file image with a grey
// palette, written from a 32-bit surface or blank, and reduced in place to
// 4 or 1 bits per pixel.
//
// Layout of the 8-bit file image (integers little-endian):
//
//   offset  size  field                  value
//   0       2     signature              "BM"
//   2       4     file size              1078 + rows x row stride
//   6       4     reserved               0
//   10      4     pixel data offset      1078
//   14      4     info header size       40
//   18      4     width                  pixels per row
//   22      4     height                 minus the row count (rows from the top)
//   26      2     planes                 1
//   28      2     bits per pixel         8
//   30      24    compression, image size, resolutions, colour counts: 0
//   54      1024  palette                entry i = (i, i, i, 0) (blue, green, red, 0)
//   1078    ...   pixels                 one grey byte each; rows padded to a multiple of 4
//
// Buffers are allocated with the GLib allocator and freed by the caller
// with g_free. Messages go to standard error without a line end. The
// functions keep no state; any thread may call them on distinct buffers.
#pragma once

#include <cstdint>

// Offset of the 8-bit form's pixels: 54 bytes of headers, 1024 of palette.
inline constexpr int32_t kGreyBmpPixelOffset = 1078;

// A new 8-bit grey file image of a width x height surface of 32-bit pixels
// (blue, green, red, ignored), rows stride bytes apart: 1 with *bmp and
// *length set, or 0 with "Invalid Input for bmp generation" (null pointers,
// width or height not positive) or "Can't allocate memory".
int folioLensImageUtility_raw32bitToBMPGray(const uint8_t* pixels, int32_t width, int32_t height,
                                            int32_t stride, uint8_t** bmp, int32_t* length);

// A new 8-bit grey file image whose pixels are zero and for the caller to
// fill: 1 with *bmp, *length and, when asked for, the first pixel and the
// row stride; 0 with the messages of raw32bitToBMPGray.
int folioLensImageUtility_createBMPGray(int32_t width, int32_t height, uint8_t** bmp,
                                        int32_t* length, uint8_t** pixels, int32_t* stride);

// Rewrite an 8-bit file image of length bytes in place as 4 or 1 bits per
// pixel and return the new length (the buffer keeps its size). Anything
// else (another depth, a buffer shorter than its headers, palette and
// rows) prints "Invalid input image. Conversion skipped" and returns
// length with the buffer unchanged.
int32_t folioLensImageUtility_BMPInPlace8BitTo4Bit(uint8_t* bmp, int32_t length);
int32_t folioLensImageUtility_BMPInPlace8BitTo1Bit(uint8_t* bmp, int32_t length);

// Paints count white squares of size x size pixels into an 8-bit buffer of
// rows rows stride bytes apart, each at a random position at least size
// pixels from the edges (x in [size, stride - 2 size), y in
// [size, rows - 2 size)). Nothing when no position fits.
void folioLensImageUtility_drawRandomSquareInRawBuffer(uint8_t* pixels, int32_t stride,
                                                       int32_t rows, int32_t size, int32_t count);
