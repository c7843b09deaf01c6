// The grey page image (see GreyBmp.h).
#include "server/imaging/GreyBmp.h"

#include <glib.h>

#include <cstdio>
#include <cstring>

#include "server/imaging/GreyTables.h"

namespace {

constexpr int32_t kHeaderSize = 54;
constexpr int64_t kMaxFileSize = INT32_MAX;

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}
uint32_t get16(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8;
}
uint32_t get32(const uint8_t* p) {
  return get16(p) | get16(p + 2) << 16;
}

int64_t rowStride8(int64_t width) {
  return (width + 3) & ~int64_t{3};
}

void message(const char* text) {
  std::fputs(text, stderr);
}

// Writes the headers and the 256-entry grey palette (bmpPaletteTable) of a
// width x height 8-bit image; the layout is the table in GreyBmp.h.
void writeHeaders(uint8_t* bmp, int32_t width, int32_t height, uint32_t size) {
  std::memset(bmp, 0, kGreyBmpPixelOffset);
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(bmp + 2, size);
  put32(bmp + 10, kGreyBmpPixelOffset);
  put32(bmp + 14, 40);
  put32(bmp + 18, static_cast<uint32_t>(width));
  put32(bmp + 22, static_cast<uint32_t>(-height));
  put16(bmp + 26, 1);
  put16(bmp + 28, 8);
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t* entry = bmp + kHeaderSize + 4 * i;
    entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
  }
}

// A zeroed file image of a width x height 8-bit image with its headers,
// or null after the message.
uint8_t* newGreyBmp(int32_t width, int32_t height, int32_t& length) {
  const int64_t size = kGreyBmpPixelOffset + int64_t{height} * rowStride8(width);
  uint8_t* bmp = size <= kMaxFileSize
                     ? static_cast<uint8_t*>(g_try_malloc0(static_cast<gsize>(size)))
                     : nullptr;
  if (!bmp) {
    message("Can't allocate memory");
    return nullptr;
  }
  length = static_cast<int32_t>(size);
  writeHeaders(bmp, width, height, static_cast<uint32_t>(size));
  return bmp;
}

// What the reductions read of an 8-bit image, once checked against the
// bytes that exist.
struct Source8 {
  int64_t width = 0;
  int64_t rows = 0;
  int64_t offset = 0;
  int64_t stride = 0;
};

// The header of an 8-bit image whose palette and rows lie inside length
// bytes, with its pixels at or after the 256-entry palette (the packed rows
// are written below them); false otherwise.
bool readSource8(const uint8_t* bmp, int32_t length, Source8& s) {
  if (!bmp || length < kHeaderSize || get16(bmp + 28) != 8) return false;
  s.width = static_cast<int32_t>(get32(bmp + 18));
  const int64_t height = static_cast<int32_t>(get32(bmp + 22));
  s.rows = height < 0 ? -height : height;
  s.offset = get32(bmp + 10);
  s.stride = rowStride8(s.width);
  return s.width > 0 && s.rows > 0 && s.offset >= kGreyBmpPixelOffset &&
         s.offset + s.rows * s.stride <= length;
}

// The old row's byte at i, 0 past its padded end.
inline uint8_t at(const uint8_t* row, int64_t stride, int64_t i) {
  return i < stride ? row[i] : 0;
}

// Rewrites the headers for the reduced form and returns its file size.
int32_t writeReducedHeaders(uint8_t* bmp, const Source8& s, uint32_t offset, int64_t stride,
                            uint16_t bits) {
  const int64_t size = offset + s.rows * stride;
  put32(bmp + 2, static_cast<uint32_t>(size));
  put32(bmp + 10, offset);
  put16(bmp + 28, bits);
  return static_cast<int32_t>(size);
}

}  // namespace

int folioLensImageUtility_raw32bitToBMPGray(const uint8_t* pixels, int32_t width, int32_t height,
                                            int32_t stride, uint8_t** bmp, int32_t* length) {
  if (!pixels || !bmp || !length || width <= 0 || height <= 0) {
    message("Invalid Input for bmp generation");
    return 0;
  }
  int32_t size = 0;
  uint8_t* out = newGreyBmp(width, height, size);
  if (!out) return 0;
  uint8_t* grey = out + kGreyBmpPixelOffset;
  const int64_t out_stride = rowStride8(width);
  if (width % 4 == 0 && int64_t{stride} == 4 * int64_t{width} &&
      int64_t{width} * height <= INT32_MAX) {
    // Packed rows without padding on either side: one run.
    folioLensImageUtility_rgb2Grayscale(grey, pixels, width * height, 4);
  } else {
    // The padding bytes of each row stay 0 (the buffer is zeroed).
    for (int64_t y = 0; y < height; ++y)
      folioLensImageUtility_rgb2Grayscale(grey + y * out_stride, pixels + y * stride, width, 4);
  }
  *bmp = out;
  *length = size;
  return 1;
}

int folioLensImageUtility_createBMPGray(int32_t width, int32_t height, uint8_t** bmp,
                                        int32_t* length, uint8_t** pixels, int32_t* stride) {
  if (!bmp || !length || width <= 0 || height <= 0) {
    message("Invalid Input for bmp generation");
    return 0;
  }
  int32_t size = 0;
  uint8_t* out = newGreyBmp(width, height, size);
  if (!out) return 0;
  *bmp = out;
  *length = size;
  if (pixels) *pixels = out + kGreyBmpPixelOffset;
  if (stride) *stride = static_cast<int32_t>(rowStride8(width));
  return 1;
}

// The 4-bit form over the same buffer (only these fields change; the
// height stays negative, the rest of the 54 bytes as they were):
//
//   offset  size  field               value
//   2       4     file size           118 + rows x ((width + 7) >> 3) x 4
//   10      4     pixel data offset   118
//   28      2     bits per pixel      4
//   54      64    palette             16 entries, entry k = (17k, 17k, 17k, 0)
//   118     ...   pixels              two a byte, the left one in the high nibble:
//                                     (p[2j] & 0xF0) | (p[2j + 1] >> 4)
//
// Each packed row lies at or before its source row and advances half as
// fast, so the packing never overtakes what it has still to read. Bytes
// of a row after its packed pixels keep what the buffer held.
int32_t folioLensImageUtility_BMPInPlace8BitTo4Bit(uint8_t* bmp, int32_t length) {
  Source8 s;
  if (!readSource8(bmp, length, s)) {
    message("Invalid input image. Conversion skipped");
    return length;
  }
  constexpr uint32_t kOffset = kHeaderSize + 16 * 4;
  const int64_t stride = ((s.width + 7) >> 3) * 4;
  const int32_t size = writeReducedHeaders(bmp, s, kOffset, stride, 4);
  for (uint32_t k = 0; k < 16; ++k) {  // bmpPaletteTable4
    uint8_t* entry = bmp + kHeaderSize + 4 * k;
    entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(17 * k);
    entry[3] = 0;
  }
  const int64_t packed = (s.width + 1) / 2;
  for (int64_t r = 0; r < s.rows; ++r) {
    const uint8_t* src = bmp + s.offset + r * s.stride;
    uint8_t* dst = bmp + kOffset + r * stride;
    for (int64_t j = 0; j < packed; ++j)
      dst[j] = static_cast<uint8_t>((at(src, s.stride, 2 * j) & 0xF0) |
                                    (at(src, s.stride, 2 * j + 1) >> 4));
  }
  return size;
}

// The 1-bit form over the same buffer (as the 4-bit form otherwise):
//
//   offset  size  field               value
//   2       4     file size           62 + rows x ((width + 31) >> 5) x 4
//   10      4     pixel data offset   62
//   28      2     bits per pixel      1
//   54      8     palette             black (0, 0, 0, 0), white (255, 255, 255, 0)
//   62      ...   pixels              eight a byte, the leftmost in bit 7; each bit
//                                     the top bit of the 8-bit pixel
int32_t folioLensImageUtility_BMPInPlace8BitTo1Bit(uint8_t* bmp, int32_t length) {
  Source8 s;
  if (!readSource8(bmp, length, s)) {
    message("Invalid input image. Conversion skipped");
    return length;
  }
  constexpr uint32_t kOffset = kHeaderSize + 2 * 4;
  const int64_t stride = ((s.width + 31) >> 5) * 4;
  const int32_t size = writeReducedHeaders(bmp, s, kOffset, stride, 1);
  static const uint8_t kPalette[8] = {0, 0, 0, 0, 255, 255, 255, 0};  // bmpPaletteTable1
  std::memcpy(bmp + kHeaderSize, kPalette, sizeof kPalette);
  const int64_t packed = (s.width + 7) / 8;
  for (int64_t r = 0; r < s.rows; ++r) {
    const uint8_t* src = bmp + s.offset + r * s.stride;
    uint8_t* dst = bmp + kOffset + r * stride;
    for (int64_t j = 0; j < packed; ++j) {
      uint8_t byte = 0;
      for (int64_t b = 0; b < 8; ++b) byte |= (at(src, s.stride, 8 * j + b) >> 7) << (7 - b);
      dst[j] = byte;
    }
  }
  return size;
}

void folioLensImageUtility_drawRandomSquareInRawBuffer(uint8_t* pixels, int32_t stride,
                                                       int32_t rows, int32_t size, int32_t count) {
  if (!pixels || size <= 0) return;
  // Both ranges must be non-empty, or a square would leave the buffer.
  const int64_t x_end = int64_t{stride} - 2 * int64_t{size};
  const int64_t y_end = int64_t{rows} - 2 * int64_t{size};
  if (x_end <= size || y_end <= size) return;
  for (int32_t n = 0; n < count; ++n) {
    const int64_t x = g_random_int_range(size, static_cast<gint32>(x_end));
    const int64_t y = g_random_int_range(size, static_cast<gint32>(y_end));
    for (int64_t r = y; r < y + size; ++r) std::memset(pixels + r * stride + x, 255, size);
  }
}
