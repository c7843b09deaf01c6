// Small text helpers of the package reader: Strings seen as UTF-8 bytes,
// ASCII-case-insensitive tests, blank trimming and word lists.
#pragma once

#include <string>
#include <string_view>

#include "Unicode/String.h"
#include "Unicode/Utf8Text.h"

namespace opf_text {

// The selected text of s as UTF-8 bytes (bytes as they are when s has no
// encoding or cannot be converted).
std::string utf8(const String& s);
// A String holding the UTF-8 bytes, wholly selected.
inline String from_utf8(std::string_view bytes) {
  return f_string_from_utf8(bytes);
}
// ASCII letters folded to lower case.
std::string fold(std::string_view text);
bool equals_nocase(std::string_view a, std::string_view b);
bool starts_with_nocase(std::string_view text, std::string_view prefix);
// Without tab, line feed, carriage return and space at either end.
std::string_view trim(std::string_view text);
// True when word is one of the blank-separated words of list (ASCII case
// ignored).
bool has_word(std::string_view list, std::string_view word);

}  // namespace opf_text
