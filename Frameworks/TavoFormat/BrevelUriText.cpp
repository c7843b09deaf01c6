/*
 * Turns Strings into plain bytes, takes those bytes apart and puts results back into Strings.
 * SystemText supplies a converted copy, and the splitting helpers return views into the text they
 * are given without allocating, so that text must outlive the pieces. TextBuilder goes the other
 * way, collecting system-encoded bytes and converting them once, in store().
 */
#include "TavoFormat/BrevelUriText.h"

namespace brevel_text {

SystemText::SystemText(const String& text) : copy_(text) {
  if (copy_.get_error() != 0) return;
  if (copy_.get_encoding() == String::ENC_NONE || copy_.get_encoding() == String::ENC_SYSTEM) {
    copy_.set_system_encoding();  // bytes of unknown encoding are taken as they are
  }
  ok_ = copy_.convert_to_system() && copy_.get_error() == 0;
}

std::string_view SystemText::view() const {
  // The view points into copy_ and ends with this object.
  if (!ok_ || !copy_.get_buffer()) return {};
  return {copy_.to_charnz(), copy_.nb_bytes()};
}

std::string_view piece(std::string_view text, char sep, size_t i) {
  size_t start = 0;
  for (; i > 0; --i) {
    const size_t at = text.find(sep, start);
    // Missing and empty pieces look the same to the caller: in "a::b" piece 1 is empty because
    // nothing stands there, piece 3 because it does not exist. piece_count tells them apart.
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  const size_t end = text.find(sep, start);
  return text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
}

size_t piece_count(std::string_view text, char sep) {
  // An empty text therefore counts as one piece.
  size_t n = 1;
  for (char c : text) n += c == sep;
  return n;
}

std::string_view before(std::string_view text, char c) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

namespace {
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
}  // namespace

bool equal_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_ci(text.substr(0, prefix.size()), prefix);
}

size_t char_count(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

size_t base32(uint64_t value, uint32_t width, char* buffer) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  char reversed[16];
  size_t n = 0;
  // Runs at least once so that 0 gives a digit. Digits come out lowest first: 1000 yields "8",
  // then "V", and with width 4 the buffer receives "00V8".
  do {
    reversed[n++] = kDigits[value % 32];
    value /= 32;
  } while (value != 0);
  size_t out = 0;
  // The second bound keeps room for the n digits, so padding and digits together stay within 16
  // bytes.
  for (size_t pad = n; pad < width && out < 16 - n; ++pad) buffer[out++] = '0';
  while (n > 0) buffer[out++] = reversed[--n];
  return out;
}

bool parse_base32(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (lower(c) >= 'a' && lower(c) <= 'v') {
      d = static_cast<uint32_t>(lower(c) - 'a' + 10);
    } else {
      return false;
    }
    v = v * 32 + d;
    // Tested after every digit, so v is below 2^32 before the next multiplication and cannot
    // overflow 64 bits. Leading zeros are accepted in any number.
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

TextBuilder& TextBuilder::add(std::string_view text) {
  if (ok_ && !text.empty()) {
    ok_ = text_.concat(text.data(), static_cast<uint32_t>(text.size()), String::ENC_SYSTEM);
  }
  return *this;
}

std::string_view TextBuilder::view() const {
  if (!text_.get_buffer()) return {};
  return {text_.to_charnz(), text_.nb_bytes()};
}

bool TextBuilder::store(String& out, String::EEncoding enc) {
  if (!ok_) return false;
  String result;
  const std::string_view text = view();
  if (!result.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_SYSTEM)) {
    return false;
  }
  if (enc != String::ENC_NONE && enc != String::ENC_SYSTEM && !result.convert(enc)) return false;
  if (result.get_error() != 0) return false;
  // The last step, after everything that can fail, which is what keeps out untouched on failure.
  out.move_from(result);
  return true;
}

bool f_store_text(String& out, std::string_view text, String::EEncoding enc) {
  TextBuilder builder;
  return builder.add(text).store(out, enc);
}

}  // namespace brevel_text
