#include "converter/generator/DatabaseName.h"

#include <cstring>

#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"

namespace {

constexpr uint32_t kShortLimit = 28;
constexpr uint32_t kHead = 12;
constexpr uint32_t kTail = 14;
constexpr uint32_t kOldNameLength = kDatabaseNameSize - 1;
// Generic classes of the characters kept.
constexpr uint32_t kCapitalLetter = 0;
constexpr uint32_t kSmallLetter = 1;
constexpr uint32_t kDigit = 6;

// The byte that stands for a kept character in the name.
char name_byte(uint32_t c) {
  const uint32_t base = QLVUnicode::root(c);
  if (base <= 0xFF) return static_cast<char>(base);
  return static_cast<char>(f_u2w_approx(base, '_'));
}

}  // namespace

bool f_make_database_name(const String& source, uint32_t version, char* name) {
  std::memset(name, 0, kDatabaseNameSize);
  const uint8_t* bytes = source.to_bytes();
  const uint32_t length = bytes ? source.nb_bytes() : 0;
  if (version <= 2) {
    const uint32_t n = length < kOldNameLength ? length : kOldNameLength;
    if (n) std::memcpy(name, bytes, n);
    return n != length || (n && std::memchr(bytes, 0, n) != nullptr);
  }
  // The characters of the source, decoded through UTF-8.
  String text(source);
  text.select_all();
  const bool decoded = text.get_encoding() == String::ENC_UTF8 || text.convert(String::ENC_UTF8);
  const uint8_t* p = decoded ? text.to_bytes() : bytes;
  const uint32_t n = decoded ? (p ? text.nb_bytes() : 0) : length;

  // Keeps the first characters (all of a short name) and the last kTail
  // ones in a ring.
  char head[kShortLimit - 1];
  char tail[kTail];
  uint32_t kept = 0;
  for (uint32_t i = 0; i < n;) {
    uint32_t c = p[i];
    uint32_t used = 1;
    if (decoded && c >= 0x80) {
      used = static_cast<uint32_t>(QLVUnicode::read_char_utf8(p + i, n - i, c));
      if (used == 0) used = 1;
    }
    i += used;
    if (c == ' ') c = '_';
    if (c > 256) c = 'A' + c % 26;
    const uint32_t generic = QLVUnicode::get_generic_class(c);
    const bool keep = generic == kCapitalLetter || generic == kSmallLetter || generic == kDigit ||
                      c == '-' || c == '.' || c == '_';
    if (!keep || c == 0) continue;
    const char byte = name_byte(c);
    if (kept < kShortLimit - 1) head[kept] = byte;
    tail[kept % kTail] = byte;
    ++kept;
  }
  uint32_t out = 0;
  if (kept < kShortLimit) {
    for (uint32_t k = 0; k < kept; ++k) name[out++] = head[k];
  } else {
    for (uint32_t k = 0; k < kHead; ++k) name[out++] = head[k];
    name[out++] = '-';
    for (uint32_t k = kept - kTail; k < kept; ++k) name[out++] = tail[k % kTail];
  }
  return out != length || (out && std::memcmp(name, bytes, out) != 0);
}
