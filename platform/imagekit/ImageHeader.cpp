// The size of a GIF, PNG or JPEG image read from its header alone, for
// callers that need only the size of bytes they know to be whole (see
// f_read_image_size in Image.h). Each reader gives the size its decoder
// gives: a header that the reader accepts yields the size Decode reports
// whenever Decode succeeds on the same bytes.
//
// GIF (little-endian):
//   offset  size  meaning
//   0       6     "GIF87a" or "GIF89a"
//   6       2     logical screen width
//   8       2     logical screen height
//   10      1     flags: 0x80 global colour table, 0x07 its size (2 << n entries)
//   11      2     background index, aspect ratio
//   13            global colour table (3 bytes per entry), then blocks:
//                 0x21 LABEL, sub-blocks (a length byte, then that many
//                 bytes; length 0 ends them): an extension, skipped;
//                 0x2C: an image descriptor, below; 0x3B: the end.
// Image descriptor, after its 0x2C:
//   0       2     left      2  2  top      4  2  width      6  2  height
//   8       1     flags: 0x80 local colour table
// The decoded size is the screen widened to hold the first frame; a frame
// without a colour table (local or global) does not decode.
//
// PNG (big-endian):
//   0       8     signature
//   8       4     length of the first chunk (13)
//   12      4     "IHDR"
//   16      4     width      20  4  height
//
// JPEG (big-endian): 0xFF 0xD8, then markers: 0xFF (fill 0xFF bytes), a
// code; codes 0x01 and 0xD0-0xD8 stand alone, the others carry a 2-byte
// length that counts itself. The first frame header (0xC0-0xCF except
// 0xC4, 0xC8 and 0xCC) holds at 2 the precision (1 byte), at 3 the height
// and at 5 the width (2 bytes each). A scan or the end before it: no size.
#include <algorithm>
#include <cstring>

#include "platform/imagekit/Image.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform {

namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Fields of the bytes that exist; a field past the end is absent (has()
// false), never read.
class HeaderBytes {
 public:
  HeaderBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool has(uint64_t offset, uint64_t n) const { return n <= size_ && offset <= size_ - n; }
  uint8_t u8(uint64_t offset) const { return data_[offset]; }
  uint32_t le16(uint64_t offset) const { return data_[offset] | uint32_t{data_[offset + 1]} << 8; }
  uint32_t be16(uint64_t offset) const { return uint32_t{data_[offset]} << 8 | data_[offset + 1]; }
  uint32_t be32(uint64_t offset) const { return be16(offset) << 16 | be16(offset + 2); }
  bool equals(uint64_t offset, const void* text, size_t n) const {
    return has(offset, n) && std::memcmp(data_ + offset, text, n) == 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

constexpr uint64_t kGifScreenEnd = 13;
constexpr uint8_t kGifExtension = 0x21;
constexpr uint8_t kGifImage = 0x2C;
constexpr uint8_t kGifColourTable = 0x80;

// The offset past the colour table whose flags byte is at flags.
uint64_t past_colour_table(const HeaderBytes& in, uint64_t flags, uint64_t after) {
  const uint8_t f = in.u8(flags);
  return (f & kGifColourTable) ? after + 3 * (uint64_t{2} << (f & 7)) : after;
}

bool gif_size(const HeaderBytes& in, uint64_t& width, uint64_t& height) {
  if (!in.has(0, kGifScreenEnd)) return false;
  const bool global_table = (in.u8(10) & kGifColourTable) != 0;
  uint64_t at = past_colour_table(in, 10, kGifScreenEnd);
  for (;;) {
    if (!in.has(at, 1)) return false;
    const uint8_t block = in.u8(at);
    if (block == kGifExtension) {
      at += 2;  // the introducer and the label
      for (;;) {
        if (!in.has(at, 1)) return false;
        const uint8_t length = in.u8(at);
        at += 1 + uint64_t{length};
        if (length == 0) break;
      }
      continue;
    }
    if (block != kGifImage || !in.has(at + 1, 9)) return false;
    const uint64_t d = at + 1;
    const uint32_t frame_width = in.le16(d + 4);
    const uint32_t frame_height = in.le16(d + 6);
    if (frame_width == 0 || frame_height == 0) return false;
    if (!global_table && !(in.u8(d + 8) & kGifColourTable)) return false;
    width = std::max<uint64_t>(in.le16(6), uint64_t{in.le16(d)} + frame_width);
    height = std::max<uint64_t>(in.le16(8), uint64_t{in.le16(d + 2)} + frame_height);
    return true;
  }
}

bool png_size(const HeaderBytes& in, uint64_t& width, uint64_t& height) {
  if (!in.has(0, 24) || in.be32(8) != 13 || !in.equals(12, "IHDR", 4)) return false;
  width = in.be32(16);
  height = in.be32(20);
  return true;
}

bool is_jpeg_frame(uint8_t code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool jpeg_size(const HeaderBytes& in, uint64_t& width, uint64_t& height) {
  uint64_t at = 2;
  for (;;) {
    if (!in.has(at, 1) || in.u8(at) != 0xFF) return false;
    while (in.has(at, 1) && in.u8(at) == 0xFF) ++at;
    if (!in.has(at, 1)) return false;
    const uint8_t code = in.u8(at++);
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;
    if (code == 0xD9 || code == 0xDA || code == 0x00 || !in.has(at, 2)) return false;
    const uint32_t length = in.be16(at);
    if (length < 2) return false;
    if (is_jpeg_frame(code)) {
      if (length < 7 || !in.has(at, 7)) return false;
      height = in.be16(at + 3);
      width = in.be16(at + 5);
      return true;
    }
    at += length;
  }
}

}  // namespace

bool f_read_image_size(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
  if (!bytes) return false;
  const HeaderBytes in(bytes, size);
  uint64_t w = 0;
  uint64_t h = 0;
  bool ok = false;
  if (in.equals(0, "GIF87a", 6) || in.equals(0, "GIF89a", 6))
    ok = gif_size(in, w, h);
  else if (in.equals(0, kPngSignature, sizeof kPngSignature))
    ok = png_size(in, w, h);
  else if (in.has(0, 3) && in.u8(0) == 0xFF && in.u8(1) == 0xD8 && in.u8(2) == 0xFF)
    ok = jpeg_size(in, w, h);
  if (!ok || !ImageLimits::fits(w, h)) return false;
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h);
  return true;
}

}  // namespace platform
