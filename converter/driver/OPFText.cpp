/*
 * Turns Strings into UTF-8 bytes and offers the comparing, trimming and word searching done on
 * those bytes. Every test folds only A to Z, and the blanks are plain ASCII, so the bytes of
 * multi-byte characters are neither changed nor split. Views returned by trim point into the
 * caller's text and are valid only as long as it is.
 */
#include "converter/driver/OPFText.h"

#include <algorithm>

namespace opf_text {

std::string utf8(const String& s) {
  String copy(s);
  // The conversion changes the String it runs on, hence the copy of s.
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_type() != String::ST_NONE)
    copy.convert(String::ENC_UTF8);
  const unsigned char* b = copy.get_buffer();
  if (!b) return std::string();
  return std::string(reinterpret_cast<const char*>(b), copy.nb_bytes());
}

namespace {
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
bool blank(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
}  // namespace

std::string fold(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text) {
  size_t a = 0;
  size_t b = text.size();
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

bool has_word(std::string_view list, std::string_view word) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && blank(list[i])) ++i;
    size_t j = i;
    while (j < list.size() && !blank(list[j])) ++j;
    // Each piece compared has at least one character, so an empty word is never found, not even in
    // an empty list.
    if (j > i && equals_nocase(list.substr(i, j - i), word)) return true;
    i = j;
  }
  return false;
}

}  // namespace opf_text
