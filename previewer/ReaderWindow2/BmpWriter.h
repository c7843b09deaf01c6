// Writes a 32-bit top-down BMP: the two headers (54 bytes) and the pixels
// as given, blue, green, red, alpha per pixel, rows from the top.
//
//   offset size field                 value
//   0      2    signature             "BM"
//   2      4    file size             54 + image size
//   6      2    reserved              0
//   8      2    reserved              0
//   10     4    pixel data offset     54
//   14     4    info header size      40
//   18     4    width                 width
//   22     4    height                -height (rows run top to bottom)
//   26     2    planes                1
//   28     2    bits per pixel        32
//   30     4    compression           0
//   34     4    image size field      0
//   38     4    horizontal resolution 0
//   42     4    vertical resolution   0
//   46     4    colours used          0
//   50     4    important colours     0
//   54     n    pixels                height × width × 4 bytes
//
// All integers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace previewer {

constexpr size_t kBmpHeaderSize = 54;

// Fills `out` (exactly kBmpHeaderSize bytes) for a width × height page of
// 32-bit pixels; false when the sizes are not positive or the file would
// pass 4 GiB.
bool writeBmpHeader(unsigned char* out, size_t outSize, int width, int height);

// Swaps the first and third byte of every 4-byte pixel in place: red,
// green, blue, alpha becomes blue, green, red, alpha (and back). A partial
// pixel at the end is left alone.
void swapRedAndBlue(unsigned char* pixels, size_t bytes);

// Creates or truncates `path` and writes the headers and `pixels`
// (width × height × 4 bytes, blue, green, red, alpha). False on any
// failure; a partly written file is removed.
bool writeBmpFile(const char* path, int width, int height, const unsigned char* pixels);

}  // namespace previewer
