// Dithering of the image areas of a rendered page.
#pragma once

#include <cstdint>

// Dithers, in place and to 16 grey levels (Sierra Lite), every area of
// the 8-bit grey page image that an image record of the element list
// covers. bmp holds bmpLength bytes whose last height rows, each the
// width rounded up to a multiple of 4 bytes apart, are the page pixels;
// elements is the element list text (version 1) of elementsLength bytes,
// in which an image element's text is "--IMAGE--". Each record's x, y,
// width and height are clipped to the page; a record whose numbers cannot
// be read, or that lies outside the page, changes nothing. With
// einkMapping the pixels pass the contrast tone table first. Nothing for
// a null or empty buffer or text, a size that is not positive or a buffer
// shorter than the page.
void dither4BitOnImages(uint8_t* bmp, int bmpLength, int width, int height, const char* elements,
                        int elementsLength, bool einkMapping);
