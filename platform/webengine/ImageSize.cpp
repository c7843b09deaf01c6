#include "platform/webengine/ImageSize.h"

#include <cstdint>

namespace WebCore {

namespace {

// A bounds-checked view of the bytes: a read past the end fails.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  bool be16(size_t at, uint32_t& v) const {
    if (!has(at, 2)) return false;
    v = (byte(at) << 8) | byte(at + 1);
    return true;
  }
  bool be32(size_t at, uint32_t& v) const {
    if (!has(at, 4)) return false;
    v = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
    return true;
  }
  bool le16(size_t at, uint32_t& v) const {
    if (!has(at, 2)) return false;
    v = byte(at) | (byte(at + 1) << 8);
    return true;
  }
  bool le32(size_t at, uint32_t& v) const {
    if (!has(at, 4)) return false;
    v = byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16) | (byte(at + 3) << 24);
    return true;
  }
  uint32_t byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
  std::string_view prefix(size_t n) const { return bytes_.substr(0, n); }
  size_t size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

bool accept(uint32_t w, uint32_t h, int& width, int& height) {
  if (!w || !h || w > 1000000 || h > 1000000) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// JPEG: markers from offset 2; each segment FF xx, u16 BE length (itself
// included). A start-of-frame (C0-CF but C4, C8, CC) holds: +5 u16 height,
// +7 u16 width.
bool jpegSize(const Reader& r, int& width, int& height) {
  size_t at = 2;
  while (r.has(at, 4)) {
    if (r.byte(at) != 0xFF) return false;
    const uint32_t marker = r.byte(at + 1);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    uint32_t length = 0;
    if (!r.be16(at + 2, length) || length < 2) return false;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      uint32_t h = 0, w = 0;
      return r.be16(at + 5, h) && r.be16(at + 7, w) && accept(w, h, width, height);
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace

// | format | offset | size | meaning                                    |
// |--------|--------|------|--------------------------------------------|
// | PNG    | 0      | 8    | 89 50 4E 47 0D 0A 1A 0A                    |
// |        | 12     | 4    | "IHDR"                                     |
// |        | 16     | 4    | width, u32 big-endian                      |
// |        | 20     | 4    | height, u32 big-endian                     |
// | GIF    | 0      | 6    | "GIF87a" or "GIF89a"                       |
// |        | 6      | 2    | width, u16 little-endian                   |
// |        | 8      | 2    | height, u16 little-endian                  |
// | BMP    | 0      | 2    | "BM"                                       |
// |        | 18     | 4    | width, i32 little-endian                   |
// |        | 22     | 4    | height, i32 little-endian (negative: top-down) |
// | JPEG   | 0      | 2    | FF D8, then the segments (jpegSize)        |
bool imageSizeFromHeader(std::string_view bytes, int& width, int& height) {
  const Reader r(bytes);
  uint32_t w = 0, h = 0;
  if (r.prefix(8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    return r.has(12, 4) && bytes.substr(12, 4) == "IHDR" && r.be32(16, w) && r.be32(20, h) &&
           accept(w, h, width, height);
  }
  if (r.prefix(6) == "GIF87a" || r.prefix(6) == "GIF89a")
    return r.le16(6, w) && r.le16(8, h) && accept(w, h, width, height);
  if (r.prefix(2) == "BM") {
    if (!r.le32(18, w) || !r.le32(22, h)) return false;
    const int32_t signedHeight = static_cast<int32_t>(h);
    return accept(w,
                  static_cast<uint32_t>(signedHeight < 0 ? -int64_t{signedHeight} : signedHeight),
                  width, height);
  }
  if (r.size() >= 2 && r.byte(0) == 0xFF && r.byte(1) == 0xD8) return jpegSize(r, width, height);
  return false;
}

}  // namespace WebCore
