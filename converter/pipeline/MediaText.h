// Small text helpers of the media code of the version-8 pipeline: UTF-8
// copies of Strings, ASCII folding, file suffixes, and the book-folder test
// that every media path a book names goes through.
//
// Internal to converter/pipeline. Thread safety: no state.
#pragma once

#include <string>
#include <string_view>

#include "Unicode/String.h"
#include "Unicode/Utf8Text.h"

namespace media_internal {

// The whole text of s (whatever is selected) in UTF-8; empty when it
// cannot be converted.
inline std::string utf8(const String& s) {
  return f_utf8_text(s);
}
// A String in UTF-8 (the system code page) holding bytes, selected whole.
inline String from_utf8(std::string_view bytes) {
  return f_string_from_utf8(bytes);
}
// ASCII letters lowered.
std::string fold(std::string_view text);
bool equals_nocase(std::string_view a, std::string_view b);
bool starts_with_nocase(std::string_view text, std::string_view prefix);
// The part of the last path component after its last "." (empty when it
// has none).
std::string suffix_of(std::string_view path);
// True when path, made absolute and canonical, lies below folder (treated
// the same way); byte comparison in UTF-8. An empty folder accepts every
// path.
bool inside_folder(std::string_view path, std::string_view folder);

}  // namespace media_internal
