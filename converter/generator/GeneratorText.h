// Small text and path helpers of the generator's entry functions: UTF-8
// copies of Strings, ASCII folding and absolute canonical paths.
//
// Internal to converter/generator. Thread safety: no state.
#pragma once

#include <string>
#include <string_view>

#include "Unicode/String.h"

namespace gen_text {

// The whole text of s in UTF-8; empty when it cannot be converted.
std::string utf8(const String& s);
// A String in UTF-8 holding bytes, selected whole.
String from_utf8(std::string_view bytes);
bool equals_nocase(std::string_view a, std::string_view b);
// The part of the last path component after its last "." (empty when it
// has none).
std::string extension_of(std::string_view path);
// path made absolute against the file base_file (the current folder when
// base_file is relative too), with "." and ".." removed.
std::string absolute_path(std::string_view path, std::string_view base_file);

}  // namespace gen_text
