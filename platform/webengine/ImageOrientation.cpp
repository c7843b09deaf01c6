/*
 * Finds which way a JPEG is to be shown and maps stored pixels to shown ones. exifOrientation
 * walks the segments after the start marker until it meets an EXIF block, and hands that block's
 * TIFF data to tiffOrientation. Whatever fails a check on the way yields 1, the picture as stored.
 * orientedPosition takes the resulting number and keeps no state.
 */
#include "platform/webengine/ImageOrientation.h"

namespace WebCore {

namespace {

// Puts size bytes together, most significant first; a little-endian number is read from its last
// byte back. Nothing is checked here, so callers must first make sure that at + size lies within
// b.
uint32_t read(std::string_view b, size_t at, int size, bool little) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) {
    const uint32_t byte = static_cast<unsigned char>(b[at + (little ? size - 1 - i : i)]);
    v = v << 8 | byte;
  }
  return v;
}

// The orientation tag of a TIFF structure's first directory.
int tiffOrientation(std::string_view tiff) {
  if (tiff.size() < 8) return 1;
  const bool little = tiff.substr(0, 2) == "II";
  if (!little && tiff.substr(0, 2) != "MM") return 1;
  if (read(tiff, 2, 2, little) != 42) return 1;
  const uint32_t directory = read(tiff, 4, 4, little);
  if (directory > tiff.size() || tiff.size() - directory < 2) return 1;
  const uint32_t entries = read(tiff, directory, 2, little);
  for (uint32_t k = 0; k < entries; ++k) {
    // Widened to size_t before multiplying, so a huge directory offset cannot wrap round and pass
    // the bounds check below.
    const size_t entry = size_t(directory) + 2 + size_t(k) * 12;
    if (entry + 12 > tiff.size()) return 1;
    if (read(tiff, entry, 2, little) != 0x0112) continue;
    // A SHORT, its value in the entry's first two value bytes.
    if (read(tiff, entry + 2, 2, little) != 3) return 1;
    const uint32_t value = read(tiff, entry + 8, 2, little);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

}  // namespace

int exifOrientation(std::string_view b) {
  if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF ||
      static_cast<unsigned char>(b[1]) != 0xD8)
    return 1;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return 1;
    const unsigned marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The headers end where the picture's data starts.
    if (marker == 0xDA || marker == 0xD9) return 1;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    const size_t length = read(b, at + 2, 2, false);
    // The length counts its own two bytes, so less than 2 is malformed. The loop condition keeps
    // the subtraction from wrapping.
    if (length < 2 || length > b.size() - at - 2) return 1;
    // 8 is the two length bytes plus the six of the EXIF signature; the TIFF data is the rest of
    // the segment.
    if (marker == 0xE1 && length >= 8 && b.substr(at + 4, 6) == std::string_view("Exif\0\0", 6))
      return tiffOrientation(b.substr(at + 10, length - 8));
    at += 2 + length;
  }
  return 1;
}

void orientedPosition(int orientation, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                      uint32_t& shownX, uint32_t& shownY) {
  switch (orientation) {
    case 2:
      shownX = w - 1 - x, shownY = y;
      break;
    case 3:
      shownX = w - 1 - x, shownY = h - 1 - y;
      break;
    case 4:
      shownX = x, shownY = h - 1 - y;
      break;
    case 5:
      shownX = y, shownY = x;
      break;
    case 6:
      // w and h are the stored size. In a 4 x 2 picture, pixel (0, 0) goes to (1, 0), the top
      // right corner of the 2 x 4 picture shown.
      shownX = h - 1 - y, shownY = x;
      break;
    case 7:
      shownX = h - 1 - y, shownY = w - 1 - x;
      break;
    case 8:
      shownX = y, shownY = w - 1 - x;
      break;
    default:
      shownX = x, shownY = y;
  }
}

}  // namespace WebCore
