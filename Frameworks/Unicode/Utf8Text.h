// UTF-8 copies between String and std::string, for the code that works on
// standard strings (paths, names, messages) beside the framework's texts.
//
// Thread safety: no state.
#pragma once

#include <string>
#include <string_view>

#include "Unicode/String.h"

// The whole text of s (whatever its selection) in UTF-8. Bytes without an
// encoding, ASCII and UTF-8 are taken as they are; other encodings are
// converted. Empty when s is empty or cannot be converted.
std::string f_utf8_text(const String& s);

// The selected text of s in UTF-8, with the same rules as f_utf8_text (a
// selection past the end of the text stops there). Empty when nothing is
// selected or the selection cannot be converted.
std::string f_utf8_selection(const String& s);

// A String in UTF-8 holding bytes, selected whole.
String f_string_from_utf8(std::string_view bytes);
