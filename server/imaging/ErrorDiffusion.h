// Error-diffusion dithering of grey buffers, in place (see GreyTables.h for
// the buffer form and the thread rules).
//
// The whole-image functions take a row length in bytes and a row count: the
// row length is both the distance between rows and the number of pixels
// processed in each, so padding bytes of padded rows are dithered like
// pixels. The scan runs over the rows from the top, each from the left.
// Each pixel's value as the scan reaches it (its own value plus the error
// pushed into it; mapped through the table in the table forms) is
// quantised, to 0 or 255 (above 128 is white) or to 17 * (v / 16), and the
// error is spread to the neighbours not yet reached, each share truncated
// toward zero and added with clamping to 0..255 at once. Shares that would
// leave the buffer (or the rectangle) are lost.
//
// Floyd-Steinberg: 7/16 right, 3/16 below-left, 5/16 below, 1/16
// below-right. Sierra Lite: 1/2 right, 1/4 below-left, 1/4 below.
// Simplest: the whole error to the right neighbour, each row on its own.
#pragma once

#include <cstdint>

#include "server/imaging/GreyTables.h"

// 1 bit. Nothing for a null buffer or a row length or row count of 0.
void folioLensImageUtility_ditherFloyd(uint8_t* pixels, int32_t row_length, int32_t rows);
// 1 bit. Nothing for a null buffer or a row length or row count below 2.
void folioLensImageUtility_ditherSierraLite(uint8_t* pixels, int32_t row_length, int32_t rows);
void folioLensImageUtility_ditherSierraLiteWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                           int32_t rows, GRAYSCALE_LUT lut);
// 1 bit. Nothing for a null buffer, a row length of 0 or a row count that
// is not positive.
void folioLensImageUtility_ditherSimplest(uint8_t* pixels, int32_t row_length, int32_t rows);
// 16 levels. Nothing for a null buffer or a row length or row count below 2.
void folioLensImageUtility_ditherSierraLite4bit(uint8_t* pixels, int32_t row_length, int32_t rows);
void folioLensImageUtility_ditherSierraLite4bitWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                               int32_t rows, GRAYSCALE_LUT lut);
// 16 levels inside the rectangle (x, y, width, height) of an image of
// rows rows of row_length bytes; no error leaves the rectangle and nothing
// outside it is touched. Nothing for a null buffer or a row length or row
// count below 2; the rectangle is clipped to the image.
void folioLensImageUtility_ditherSubImageSierraLite4bit(uint8_t* pixels, int32_t row_length,
                                                        int32_t rows, int32_t x, int32_t y,
                                                        int32_t width, int32_t height);
void folioLensImageUtility_ditherSubImageSierraLite4bitWithEinkMapping(
    uint8_t* pixels, int32_t row_length, int32_t rows, int32_t x, int32_t y, int32_t width,
    int32_t height, GRAYSCALE_LUT lut);
