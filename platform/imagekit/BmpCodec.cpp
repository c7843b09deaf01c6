// Our own BMP reader and writer: 1-, 4- and 8-bit palette images
// (uncompressed, and RLE8 and RLE4 when reading), 24-bit and 32-bit true
// colour (32-bit read only, with default or explicit channel masks).
// Decodes what encode_bmp writes.
//
// File header (little-endian):
//   offset  size  type  meaning
//   0       2     char  "BM"
//   2       4     u32   file size (not relied upon)
//   6       4     u32   reserved
//   10      4     u32   offset of the pixel data from the start of the file
// Info header, at 14:
//   0       4     u32   header size: 12 (core) or 40 to 124 (info, v4, v5)
//   core:   4 u16 width, 6 u16 height, 8 u16 planes, 10 u16 bits per pixel
//   info:   4 i32 width, 8 i32 height (negative: rows from the top),
//           12 u16 planes, 14 u16 bits per pixel, 16 u32 compression
//           (0 none, 1 RLE8, 2 RLE4, 3 channel masks), 20 u32 image bytes,
//           24 i32 and 28 i32 pixels per metre, 32 u32 colours used,
//           36 u32 important colours, 40 u32 red, 44 green, 48 blue masks
//           (with compression 3; after a 40-byte header they follow it, at
//           the same file offset)
// Palette: after the info header, colours used (all of them when 0)
// entries of blue, green, red and a zero byte (three bytes with the core
// header).
// Pixel rows: from the bottom unless the height is negative, each padded
// to a multiple of 4 bytes.
#include <cstring>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform::kit {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kLargestHeaderBytes = 124;
constexpr uint32_t kMasksOffset = kFileHeaderBytes + kInfoHeaderBytes;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Little-endian fields of the bytes that exist; a field past the end is
// absent (has() false), never read.
class LeBytes {
 public:
  LeBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool has(uint64_t offset, uint64_t n) const { return n <= size_ && offset <= size_ - n; }
  uint8_t u8(uint64_t offset) const { return data_[offset]; }
  uint16_t u16(uint64_t offset) const {
    return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  uint32_t u32(uint64_t offset) const {
    return static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
           static_cast<uint32_t>(data_[offset + 2]) << 16 |
           static_cast<uint32_t>(data_[offset + 3]) << 24;
  }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

struct BmpHeader {
  uint64_t pixel_offset = 0;
  uint32_t header_bytes = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool top_down = false;
  uint32_t bit_count = 0;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
};

bool read_header(const LeBytes& in, BmpHeader& h) {
  if (!in.has(0, kFileHeaderBytes + 4) || in.u8(0) != 'B' || in.u8(1) != 'M') return false;
  h.pixel_offset = in.u32(10);
  h.header_bytes = in.u32(14);
  if (h.header_bytes == kCoreHeaderBytes) {
    if (!in.has(kFileHeaderBytes, kCoreHeaderBytes)) return false;
    h.width = in.u16(18);
    h.height = in.u16(20);
    h.bit_count = in.u16(24);
  } else if (h.header_bytes >= kInfoHeaderBytes && h.header_bytes <= kLargestHeaderBytes) {
    if (!in.has(kFileHeaderBytes, kInfoHeaderBytes)) return false;
    const auto width = static_cast<int32_t>(in.u32(18));
    const auto height = static_cast<int64_t>(static_cast<int32_t>(in.u32(22)));
    if (width <= 0 || height == 0) return false;
    h.width = static_cast<uint32_t>(width);
    h.top_down = height < 0;
    const int64_t rows = height < 0 ? -height : height;
    if (rows > ImageLimits::kMaxSide) return false;
    h.height = static_cast<uint32_t>(rows);
    h.bit_count = in.u16(28);
    h.compression = in.u32(30);
    h.colors_used = in.u32(46);
  } else {
    return false;
  }
  if (!ImageLimits::fits(h.width, h.height)) return false;
  switch (h.compression) {
    case kRgb:
      if (h.bit_count != 1 && h.bit_count != 4 && h.bit_count != 8 && h.bit_count != 24 &&
          h.bit_count != 32)
        return false;
      break;
    case kRle8:
      if (h.bit_count != 8 || h.top_down) return false;
      break;
    case kRle4:
      if (h.bit_count != 4 || h.top_down) return false;
      break;
    case kBitFields:
      if (h.bit_count != 32 || !in.has(kMasksOffset, 12)) return false;
      for (uint32_t i = 0; i < 3; ++i) h.masks[i] = in.u32(kMasksOffset + 4 * i);
      break;
    default:
      return false;
  }
  return h.pixel_offset <= in.size();
}

bool read_palette(const LeBytes& in, const BmpHeader& h, ImagePixels& out) {
  const uint32_t capacity = 1u << h.bit_count;
  uint32_t count = h.colors_used == 0 || h.colors_used > capacity ? capacity : h.colors_used;
  const uint32_t entry = h.header_bytes == kCoreHeaderBytes ? 3 : 4;
  const uint64_t start = uint64_t{kFileHeaderBytes} + h.header_bytes;
  if (!in.has(start, uint64_t{count} * entry)) return false;
  out.palette.assign(capacity, ImageColor{0, 0, 0, 255});
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = start + uint64_t{i} * entry;
    out.palette[i] = ImageColor{in.u8(at + 2), in.u8(at + 1), in.u8(at), 255};
  }
  return true;
}

// The rows of an uncompressed image.
bool read_rows(const LeBytes& in, const BmpHeader& h, ImagePixels& out) {
  const uint64_t row_bytes = (uint64_t{h.width} * h.bit_count + 7) / 8;
  const uint64_t stride = (uint64_t{h.width} * h.bit_count + 31) / 32 * 4;
  if (!in.has(h.pixel_offset, stride * (h.height - 1) + row_bytes)) return false;
  out.pixels.resize(out.pixel_count() * out.bytes_per_pixel());
  uint32_t shift[3] = {0, 0, 0};
  uint32_t top[3] = {0, 0, 0};
  for (uint32_t c = 0; c < 3; ++c) {
    const uint32_t mask = h.masks[c];
    if (mask == 0) continue;
    while (!((mask >> shift[c]) & 1)) ++shift[c];
    top[c] = mask >> shift[c];
  }
  for (uint32_t y = 0; y < h.height; ++y) {
    const uint32_t row = h.top_down ? y : h.height - 1 - y;
    const uint64_t at = h.pixel_offset + uint64_t{y} * stride;
    uint8_t* dst = &out.pixels[uint64_t{row} * h.width * out.bytes_per_pixel()];
    for (uint32_t x = 0; x < h.width; ++x) {
      switch (h.bit_count) {
        case 1:
          dst[x] = (in.u8(at + x / 8) >> (7 - x % 8)) & 1;
          break;
        case 4:
          dst[x] = (in.u8(at + x / 2) >> (x % 2 ? 0 : 4)) & 15;
          break;
        case 8:
          dst[x] = in.u8(at + x);
          break;
        case 24:
          dst[3 * x] = in.u8(at + 3 * x + 2);
          dst[3 * x + 1] = in.u8(at + 3 * x + 1);
          dst[3 * x + 2] = in.u8(at + 3 * x);
          break;
        default: {
          const uint32_t v = in.u32(at + 4 * uint64_t{x});
          for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t level = top[c] == 0 ? 0 : ((v & h.masks[c]) >> shift[c]);
            dst[3 * x + c] =
                top[c] == 0 ? 0
                            : static_cast<uint8_t>((uint64_t{level} * 255 + top[c] / 2) / top[c]);
          }
        }
      }
    }
  }
  return true;
}

// Run-length coded rows (RLE8 or RLE4), from the bottom. Pixels the data
// never sets stay at index 0. The data must end with its end-of-bitmap
// mark or fill every row; data that runs out before is damaged.
bool read_rle(const LeBytes& in, const BmpHeader& h, ImagePixels& out) {
  out.pixels.assign(out.pixel_count(), 0);
  const bool four = h.compression == kRle4;
  uint64_t pos = h.pixel_offset;
  uint64_t x = 0, y = 0;
  auto put = [&](uint8_t index) {
    if (x < h.width && y < h.height) out.pixels[(h.height - 1 - y) * uint64_t{h.width} + x] = index;
    ++x;
  };
  while (y < h.height) {
    if (!in.has(pos, 2)) return false;
    const uint8_t count = in.u8(pos), value = in.u8(pos + 1);
    pos += 2;
    if (count > 0) {
      for (uint32_t i = 0; i < count && x < h.width; ++i)
        put(four ? (i % 2 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (!in.has(pos, 2)) return false;
      x += in.u8(pos);
      y += in.u8(pos + 1);
      pos += 2;
    } else {
      const uint64_t bytes = four ? (value + 1u) / 2 : value;
      const uint64_t padded = bytes + (bytes & 1);
      if (!in.has(pos, padded)) return false;
      for (uint32_t i = 0; i < value; ++i) {
        const uint8_t b = in.u8(pos + (four ? i / 2 : i));
        if (x < h.width) put(four ? (i % 2 ? b & 15 : b >> 4) : b);
      }
      pos += padded;
    }
  }
  return true;
}

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  put16(out, at, v & 0xFFFF);
  put16(out, at + 2, v >> 16);
}

}  // namespace

bool decode_bmp(const uint8_t* bytes, size_t size, ImagePixels& out) {
  out.clear();
  const LeBytes in(bytes, size);
  BmpHeader h;
  if (!read_header(in, h)) return false;
  ImagePixels image;
  image.width = h.width;
  image.height = h.height;
  image.bpp = h.bit_count <= 8 ? h.bit_count : 24;
  image.frames = 1;
  if (image.paletted() && !read_palette(in, h, image)) return false;
  const bool ok = h.compression == kRle8 || h.compression == kRle4 ? read_rle(in, h, image)
                                                                   : read_rows(in, h, image);
  if (!ok) return false;
  out = std::move(image);
  return true;
}

bool encode_bmp(const ImagePixels& image, std::vector<uint8_t>& out) {
  out.clear();
  if (!image.valid()) return false;
  const uint32_t bits = image.bpp;
  const uint32_t colors = image.paletted() ? static_cast<uint32_t>(image.palette.size()) : 0;
  const uint64_t stride = (uint64_t{image.width} * bits + 31) / 32 * 4;
  const uint64_t offset = kFileHeaderBytes + kInfoHeaderBytes + uint64_t{colors} * 4;
  const uint64_t total = offset + stride * image.height;
  if (total > UINT32_MAX) return false;
  out.assign(total, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, static_cast<uint32_t>(total));
  put32(out, 10, static_cast<uint32_t>(offset));
  put32(out, 14, kInfoHeaderBytes);
  put32(out, 18, image.width);
  put32(out, 22, image.height);
  put16(out, 26, 1);
  put16(out, 28, bits);
  put32(out, 34, static_cast<uint32_t>(stride * image.height));
  put32(out, 38, 2835);  // 72 dots per inch
  put32(out, 42, 2835);
  put32(out, 46, colors);
  for (uint32_t i = 0; i < colors; ++i) {
    const size_t at = kFileHeaderBytes + kInfoHeaderBytes + size_t{i} * 4;
    out[at] = image.palette[i].b;
    out[at + 1] = image.palette[i].g;
    out[at + 2] = image.palette[i].r;
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* row = &out[offset + uint64_t{image.height - 1 - y} * stride];
    const uint8_t* src = &image.pixels[uint64_t{y} * image.width * image.bytes_per_pixel()];
    for (uint32_t x = 0; x < image.width; ++x) {
      switch (bits) {
        case 1:
          row[x / 8] |= static_cast<uint8_t>((src[x] & 1) << (7 - x % 8));
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>((src[x] & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = src[x];
          break;
        default:
          row[3 * x] = src[3 * x + 2];
          row[3 * x + 1] = src[3 * x + 1];
          row[3 * x + 2] = src[3 * x];
      }
    }
  }
  return true;
}

}  // namespace platform::kit
