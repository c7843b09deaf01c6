// Stand-in for the image size of the version-8 pipeline's image utilities
// while that library is not linked (converter/css/CMakeLists.txt): the
// size of a PNG, GIF or JPEG file read from its header.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "converter/pipeline/ImageUtils.h"

namespace {

// Text marked ASCII7 or NONE passes through byte for byte, like UTF-8; other encodings are
// converted first.
std::string utf8_path(const String& path) {
  String copy(path);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() != String::ENC_ASCII7 &&
      copy.get_encoding() != String::ENC_NONE)
    copy.convert(String::ENC_UTF8);
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

// Does no bounds check: the caller ensures that at + 1 is inside b. Bytes 01 2C give 300.
uint32_t be16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
}

}  // namespace

bool f_get_image_size(const String& path, uint32_t& width, uint32_t& height) {
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
    width = be16(b, 16) << 16 | be16(b, 18);
    height = be16(b, 20) << 16 | be16(b, 22);
    return true;
  }
  if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
    // GIF stores its sizes low byte first, so 2C 01 is 300 here.
    width = static_cast<uint32_t>(b[6] | b[7] << 8);
    height = static_cast<uint32_t>(b[8] | b[9] << 8);
    return true;
  }
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    size_t at = 2;
    // The furthest byte read below is at + 8, which this bound keeps inside the buffer.
    while (at + 9 < b.size() && b[at] == 0xFF) {
      const uint8_t marker = b[at + 1];
      const uint32_t length = be16(b, at + 2);
      if (marker >= 0xC0 && marker <= 0xC3) {
        // In a frame header the height comes before the width, after marker, length and a
        // precision byte.
        height = be16(b, at + 5);
        width = be16(b, at + 7);
        return true;
      }
      // The length counts its own two bytes but not the marker's two: from 2, a length of 16 leads
      // to 20.
      at += 2 + length;
    }
  }
  return false;
}
