// PNG and JPEG encoding of grey (or, for JPEG, RGB) pixels into memory the
// caller owns, over libpng and libjpeg. Neither keeps state between calls;
// any thread may encode distinct images at once.
#pragma once

#include <cstddef>
#include <cstdint>

// The PNG encoder's output area. The encoder moves cursor (the next free
// byte) and remaining (the bytes still free) as it writes; buffer and
// capacity are the caller's own record of the area and are not touched.
struct PNG_OUT_BUF {
  uint8_t* buffer;
  uint8_t* cursor;
  size_t capacity;
  size_t remaining;
};

// Encodes height rows of width grey pixels of bit_depth bits (1, 2, 4, 8
// or 16), rows stride bytes apart from pixels, as a PNG written at
// out->cursor; invert writes the grey values inverted. 1 on success; 0 when
// the output does not fit (the cursor stays after the last chunk that
// fitted) or the image is refused, after one of the messages "malloc()
// failed", "png_create_write_struct() failed", "png_create_info_struct()
// failed" or "setjmp() failed" on standard error.
int folioLensImageUtility_rawToPNG(const uint8_t* pixels, int32_t width, int32_t height,
                                   int32_t bit_depth, int32_t stride, int invert, PNG_OUT_BUF* out);

// Encodes height rows of width pixels (grey, or red, green, blue with
// colour set), row k at pixels + k x width x components, as a baseline
// JPEG of the quality (0 to 100) into out, whose capacity is *size. 1 with
// *size set to the bytes written; 0 (no message) when the output does not
// fit or the library refuses the image.
int folioLensImageUtility_rawToJPEG(const uint8_t* pixels, int32_t width, int32_t height,
                                    uint8_t* out, size_t* size, int colour, int quality);
