#include "server/messages/DitherImages.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "server/imaging/ErrorDiffusion.h"

namespace {

// Reads an optionally signed decimal number at text[at], after any spaces;
// advances at past it. False when there is none or it does not fit.
bool readNumber(std::string_view text, size_t& at, int64_t& value) {
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const size_t first = at;
  int64_t v = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    v = v * 10 + (text[at++] - '0');
    if (v > INT32_MAX) return false;
  }
  if (at == first) return false;
  value = negative ? -v : v;
  return true;
}

// The x, y, width and height of the record whose type field ends just
// before end: they follow the fifth space counted back from there.
bool readRectangle(std::string_view text, size_t end, int64_t rect[4]) {
  int spaces = 0;
  size_t at = end;
  while (at > 0) {
    --at;
    if (text[at] == ' ' && ++spaces == 5) break;
  }
  if (spaces < 5) return false;
  ++at;
  for (int i = 0; i < 4; ++i)
    if (!readNumber(text, at, rect[i])) return false;
  return true;
}

}  // namespace

void dither4BitOnImages(uint8_t* bmp, int bmpLength, int width, int height, const char* elements,
                        int elementsLength, bool einkMapping) {
  if (!bmp || bmpLength <= 0 || !elements || elementsLength <= 0 || width <= 0 || height <= 0)
    return;
  // Rows of an 8-bit BMP are padded to a multiple of 4 bytes.
  const int64_t stride = (int64_t{width} + 3) / 4 * 4;
  const int64_t pageBytes = stride * height;
  if (stride > INT32_MAX || pageBytes > bmpLength) return;
  uint8_t* pixels = bmp + (bmpLength - pageBytes);

  const std::string_view text(elements, static_cast<size_t>(elementsLength));
  const std::string_view marker(" --IMAGE--");
  for (size_t found = text.find(marker); found != std::string_view::npos;
       found = text.find(marker, found + marker.size())) {
    int64_t rect[4];
    if (!readRectangle(text, found, rect)) continue;
    const int64_t left = std::max<int64_t>(rect[0], 0);
    const int64_t top = std::max<int64_t>(rect[1], 0);
    const int64_t right = std::min<int64_t>(rect[0] + rect[2], width);
    const int64_t bottom = std::min<int64_t>(rect[1] + rect[3], height);
    if (right <= left || bottom <= top) continue;
    const auto x = static_cast<int32_t>(left), y = static_cast<int32_t>(top);
    const auto w = static_cast<int32_t>(right - left), h = static_cast<int32_t>(bottom - top);
    if (einkMapping)
      folioLensImageUtility_ditherSubImageSierraLite4bitWithEinkMapping(
          pixels, static_cast<int32_t>(stride), height, x, y, w, h, GRAYSCALE_LUT_CONTRAST);
    else
      folioLensImageUtility_ditherSubImageSierraLite4bit(pixels, static_cast<int32_t>(stride),
                                                         height, x, y, w, h);
  }
}
