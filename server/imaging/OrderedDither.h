// Ordered (matrix) dithering of grey buffers, in place (see GreyTables.h
// for the buffer form and the thread rules).
//
// 1 bit: out = 255 when v >= kBayerMatrix16[row % 16][column % 16], else 0
// (a black area keeps one white pixel per 16 x 16 tile). 16 levels: a = v
// with its low four bits cleared, plus 16 when v < 240 and
// kBayerMatrix4[row % 4][column % 4] < (v & 15); out = a | (a >> 4). v is
// the pixel, mapped through the table in the table forms.
//
// The whole-image functions take a row length (the distance between rows
// and the pixels processed in each) and a row count; their matrix is
// anchored at the buffer's first pixel. Nothing for a null buffer or a row
// length or row count of 0 or less.
//
// The rectangle functions (Ex) dither the rectangle and whiten the rest:
// - a negative rectangle width or height dithers the whole image instead;
// - the rectangle is clipped to the image, and the matrix is anchored at
//   its corner as given;
// - B = 12 with the bottom-band flag, else 0; a full white row is the row
//   length, less its last 12 bytes with the right-band flag;
// - rows above the rectangle become full white rows; the next h - B rows
//   get 255 left of the rectangle, the dithered pixels, then 255 up to the
//   row end (up to 12 bytes before it with the right-band flag); the next
//   rows - y - h - B rows become full white rows;
// - every other byte (the bands) keeps its value.
// An empty rectangle therefore whitens the image apart from the bands.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "server/imaging/GreyTables.h"

// The rectangle type of the page surfaces: x, y, width, height in pixels
// from the buffer's top-left pixel. Callers without the toolkit's headers
// may name it GdkRectangle; with them (whose GdkRectangle is a struct of
// the same layout) they pass a cairo_rectangle_int_t.
#ifndef __GDK_TYPES_H__
typedef cairo_rectangle_int_t GdkRectangle;
#endif

void folioLensImageUtility_ditherBayer(uint8_t* pixels, int32_t row_length, int32_t rows);
void folioLensImageUtility_ditherBayerWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                      int32_t rows, GRAYSCALE_LUT lut);
void folioLensImageUtility_ditherBayerEx(uint8_t* pixels, int32_t row_length, int32_t rows,
                                         cairo_rectangle_int_t rect, bool bottom_band,
                                         bool right_band);
void folioLensImageUtility_ditherBayerWithEinkMappingEx(uint8_t* pixels, int32_t row_length,
                                                        int32_t rows, GRAYSCALE_LUT lut,
                                                        cairo_rectangle_int_t rect);

void folioLensImageUtility_ditherBayer4bit(uint8_t* pixels, int32_t row_length, int32_t rows);
void folioLensImageUtility_ditherBayer4bitWithEinkMapping(uint8_t* pixels, int32_t row_length,
                                                          int32_t rows, GRAYSCALE_LUT lut);
void folioLensImageUtility_ditherBayer4bitEx(uint8_t* pixels, int32_t row_length, int32_t rows,
                                             cairo_rectangle_int_t rect);
void folioLensImageUtility_ditherBayer4bitWithEinkMappingEx(uint8_t* pixels, int32_t row_length,
                                                            int32_t rows, GRAYSCALE_LUT lut,
                                                            cairo_rectangle_int_t rect,
                                                            bool bottom_band, bool right_band);
