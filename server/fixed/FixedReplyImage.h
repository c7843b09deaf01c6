// The page image of a fixed-layout reply: output dithering of the 8-bit
// grey BMP in place (with the "fixed" settings of the debug key file) and
// the copy of a reply buffer into the render cache record.
#pragma once

#include <cstdint>

// Dithers the pixels of an 8-bit top-down grey BMP of length bytes in
// place. mode 1: 1-bit ordered dithering; mode 4: optional sharpening
// (sharpen), then 16-level dithering with the e-ink "darker" curve when
// the configuration's darker flag is set, else plain 16-level dithering
// when its dither flag is set. Any other mode, a null buffer, a size that
// is not positive or rows (width rounded up to 4, times height) longer
// than the buffer: nothing. The rectangle (x, y, w, h) is clamped to the
// image; a w or h that is not positive means the whole image. The
// rectangle is dithered and the rest whitened (the bands of bottomBand and
// rightBand kept; see OrderedDither.h).
void dither8bitbmpInPlace(uint8_t* bmp, int length, int width, int height, int mode, int x, int y,
                          int w, int h, bool bottomBand, bool rightBand, bool sharpen);

// Copies source (sourceLength bytes) into the g_malloc'd target: the
// target is reallocated when the lengths differ (freed and left empty for
// an empty source) and then holds its own copy of the source's bytes.
void updateCacheBuffer(const void* source, int sourceLength, uint8_t*& target, int& targetLength);
void updateCacheBuffer(const void* source, int sourceLength, char*& target, int& targetLength);
