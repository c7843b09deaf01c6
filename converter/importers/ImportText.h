// Text helpers of the importers: UTF-8 copies of Strings and back, and
// ASCII comparisons that ignore case.
//
// Internal to converter/importers. Thread safety: no state.
#pragma once

#include <string>
#include <string_view>

#include "Unicode/String.h"
#include "Unicode/Utf8Text.h"

namespace import_text {

// The selected text of s in UTF-8; empty when it cannot be converted.
inline std::string utf8(const String& s) {
  return f_utf8_selection(s);
}
// A String labelled UTF-8 holding the bytes, wholly selected.
inline String from_utf8(std::string_view bytes) {
  return f_string_from_utf8(bytes);
}
bool equals_nocase(std::string_view a, std::string_view b);
// The text after the last "." of the last "/" component; empty without.
std::string_view suffix_of(std::string_view path);
// The last "/" component.
std::string_view file_name_of(std::string_view path);
std::string_view trim_blanks(std::string_view text);

}  // namespace import_text
