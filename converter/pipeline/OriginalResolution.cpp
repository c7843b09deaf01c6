/*
 * Checks that metadata named original-resolution holds two whole numbers parted by an x, and
 * reports a fatal error code otherwise.
 */
#include "converter/pipeline/OriginalResolution.h"

#include <string>

namespace {

// Converts a copy, so the caller's String keeps its encoding; a missing buffer gives empty text,
// which then fails the check.
std::string utf8_of(const String& s) {
  String copy(s);
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_type() != String::ST_NONE)
    copy.convert(String::ENC_UTF8);
  const unsigned char* b = copy.get_buffer();
  return b ? std::string(reinterpret_cast<const char*>(b), copy.nb_bytes()) : std::string();
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A non-empty run of decimal digits with blanks around it.
bool is_number(const std::string& text, size_t from, size_t to) {
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  if (from == to) return false;
  for (size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

bool f_is_valid_resolution(const String& value) {
  const std::string text = utf8_of(value);
  // Splits at the first x: "600 x 800" passes with its blanks trimmed, while "600x800x2" fails
  // because "800x2" is no number.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  return is_number(text, 0, x) && is_number(text, x + 1, text.size());
}

bool f_check_original_resolution(const String& name, const String& value, bool* fatal,
                                 int32_t& code) {
  // Other names pass unchecked, with fatal and code untouched.
  if (!(name == "original-resolution")) return true;
  if (f_is_valid_resolution(value)) return true;
  if (fatal) *fatal = true;
  code = 34002;
  return false;
}
