// Small text helpers of the CSS folder: UTF-8 copies of Strings, ASCII
// comparisons that ignore case, byte-range splices, and the book-folder
// test that every path a style sheet names goes through.
//
// Internal to converter/css. Thread safety: no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Unicode/String.h"
#include "Unicode/Utf8Text.h"

namespace css_internal {

// The selected text of s in UTF-8; empty when it cannot be converted.
inline std::string utf8(const String& s) {
  return f_utf8_selection(s);
}
// A String labelled UTF-8 (the system code page) holding bytes, selected
// whole.
inline String from_utf8(std::string_view bytes) {
  return f_string_from_utf8(bytes);
}
// A copy of s in encoding enc (the whole selection); false when the
// conversion fails.
[[nodiscard]] bool to_encoding(const String& s, String::EEncoding enc, String& out);

inline char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
bool equals_nocase(std::string_view a, std::string_view b);
bool starts_with_nocase(std::string_view text, std::string_view prefix);
// Position of the first occurrence of needle at or after from, ASCII case
// ignored; npos when none.
size_t find_nocase(std::string_view text, std::string_view needle, size_t from = 0);
// Non-overlapping occurrences of needle, ASCII case ignored.
uint32_t count_nocase(std::string_view text, std::string_view needle);
inline bool is_blank(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
std::string_view trim_blanks(std::string_view text);

// The code point of the n-byte UTF-8 sequence at b (n from its lead
// byte, bounded by the text); a malformed sequence yields its lead byte.
uint32_t decode_utf8(const unsigned char* b, uint32_t n);

// The character at byte pos of s and its byte length (0 at the end of the
// text); the text is read in its own storage kind, never past its end.
uint32_t char_at(const String& s, uint32_t pos, uint32_t& length);

// text with the marks of its CDATA sections ("<![CDATA[" and "]]>")
// blanked, so that the sections' content is read as the CSS it holds, in
// text's encoding and selected whole; text itself when it has none or
// cannot be converted.
String without_cdata_marks(const String& text);

// Replaces bytes [start, end) of text by with (converted to text's
// encoding); the whole text ends selected. False, text unchanged, when the
// range lies outside the text or with cannot be converted.
bool replace_range(String& text, uint32_t start, uint32_t end, const String& with);

// The book-folder test: true when path, made absolute (from the current
// folder) and canonical, lies below folder (treated the same way); both
// are compared byte for byte in UTF-8, case counting. An empty folder
// contains nothing.
bool path_inside_folder(const String& path, const String& folder);
// The folder part of a path, with its final "/" ("./" when it has none).
String folder_of(const String& path);

}  // namespace css_internal
