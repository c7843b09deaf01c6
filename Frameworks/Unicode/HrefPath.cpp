/*
 * Decodes the percent escapes of an href and gives back the path in the href's own encoding. The
 * text passes through three local forms: a UTF-8 copy, the decoded bytes, and a result that is
 * converted back and compared with those bytes. out is written only in the last steps, or emptied
 * by the failure helper, so href can be read throughout even when both are the same String.
 */
#include "Unicode/HrefPath.h"

#include <cstring>
#include <string>

namespace {

// Returns -1 for a byte that is no hexadecimal digit, so both results must be tested before they
// are shifted together.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Well-formed UTF-8 in the strict sense: shortest forms only, no surrogate
// code points, nothing above U+10FFFF, and no zero byte.
bool is_strict_utf8_without_nul(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    uint32_t length = 0;
    uint32_t value = 0;
    // Lowest value that needs this many bytes: E0 80 AF decodes to 0x2F, below 0x800, and is
    // refused as an overlong "/".
    uint32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
      return false;  // a continuation byte first, C0, C1 or F5 and up
    }
    // i is below the size here, so the subtraction cannot wrap, and the loop below reads no byte
    // past the end.
    if (bytes.size() - i < length) return false;
    for (uint32_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = value << 6 | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

bool fail(String& out) {
  out.empty();
  return false;
}

}  // namespace

bool f_href_to_path(const String& href, String& out) {
  const String::EEncoding encoding = href.get_encoding();
  if (href.get_type() == String::ST_NONE) return fail(out);

  String utf8;
  utf8.disable_errors();
  if (href.nb_bytes() != 0) {
    if (!utf8.copy(href.get_buffer(), href.nb_bytes(), href.get_type(), encoding)) {
      return fail(out);
    }
    if (encoding != String::ENC_UTF8 && !utf8.convert(String::ENC_UTF8)) return fail(out);
  }

  std::string decoded;
  const unsigned char* bytes = utf8.get_buffer();
  const uint32_t count = utf8.nb_bytes();
  decoded.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Two bytes must follow the "%": in "a%4" only one does, so the "%" is copied literally.
    if (bytes[i] == '%' && count - i > 2) {
      const int high = hex_value(bytes[i + 1]);
      const int low = hex_value(bytes[i + 2]);
      if (high >= 0 && low >= 0) {
        // Decoded bytes are not scanned again: "%2541" gives "%41", not "A".
        decoded.push_back(static_cast<char>(high << 4 | low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(static_cast<char>(bytes[i]));
  }
  if (!is_strict_utf8_without_nul(decoded)) return fail(out);

  String result;
  result.disable_errors();
  if (!result.copy(decoded.data(), static_cast<uint32_t>(decoded.size()), String::ENC_UTF8)) {
    return fail(out);
  }
  if (encoding != String::ENC_UTF8 && !decoded.empty()) {
    if (!result.convert(href.get_type(), encoding) ||
        result.get_warning() == String::kWarnInexactConversion) {
      return fail(out);
    }
    // The converter's conversion puts a substitute in place of a character
    // the code page lacks: the path must read back as the decoded text.
    String back;
    back.disable_errors();
    if (!back.copy(result.get_buffer(), result.nb_bytes(), result.get_type(), encoding) ||
        !back.convert(String::ENC_UTF8) || back.nb_bytes() != decoded.size() ||
        std::memcmp(back.get_buffer(), decoded.data(), decoded.size()) != 0) {
      return fail(out);
    }
  }
  // An empty path skipped the conversion above, so the label is set here for it too.
  result.set_encoding(encoding);
  result.enable_errors();
  result.select_all();
  out.move_from(result);
  out.select_all();
  return true;
}
