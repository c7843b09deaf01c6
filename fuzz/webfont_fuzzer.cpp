// libFuzzer target for the unpacking of WOFF and WOFF2 faces: any bytes
// give false with nothing, or a plain OpenType file whose table directory
// is well formed (counts and search fields, tables in tag order, 4-byte
// aligned, inside the file, each checksum right); nothing is read past the
// bytes given (they are copied into a buffer of exactly their size).
//
// Run with a memory cap and a time limit, e.g.
//   webfont_fuzzer -malloc_limit_mb=1024 -rss_limit_mb=2048 -timeout=10 fuzz/corpus/webfont
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/WebFont.h"

namespace {

uint32_t be(const std::string& b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

uint32_t checksum(const std::string& b, size_t at, size_t length, bool head) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      const bool adjustment = head && i + k >= 8 && i + k < 12;
      word = word << 8 | (i + k < length && !adjustment ? static_cast<uint8_t>(b[at + i + k]) : 0);
    }
    sum += word;
  }
  return sum;
}

void check(const std::string& font) {
  if (font.size() < 12) std::abort();
  const uint32_t n = be(font, 4, 2);
  uint32_t power = 1;
  while (power * 2 <= n) power *= 2;
  if (n == 0 || be(font, 6, 2) != power * 16 || be(font, 10, 2) != n * 16 - power * 16)
    std::abort();
  if (font.size() < 12 + 16 * size_t{n} || font.size() > platform::kMaxUnpackedFontBytes)
    std::abort();
  for (uint32_t i = 0; i < n; ++i) {
    const size_t record = 12 + 16 * i;
    const uint32_t offset = be(font, record + 8, 4), length = be(font, record + 12, 4);
    if (i > 0 && be(font, record, 4) <= be(font, record - 16, 4)) std::abort();
    if (offset % 4 || uint64_t{offset} + length > font.size()) std::abort();
    const bool head = font.compare(record, 4, "head") == 0 && length >= 12;
    if (checksum(font, offset, length, head) != be(font, record + 4, 4)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  const std::vector<char> bytes(data, data + size);
  std::string font = "left over";
  const bool unpacked =
      platform::unpack_web_font(std::string_view(bytes.data(), bytes.size()), font);
  if (unpacked)
    check(font);
  else if (!font.empty())
    std::abort();
  return 0;
}
