// The engine's text type: UTF-16, as the DOM counts characters, with the
// conversions to and from UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace WebCore {

using UChar = char16_t;
using String = std::u16string;

// UTF-8 to UTF-16; a byte sequence that is not UTF-8 becomes U+FFFD.
String fromUTF8(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUTF8(std::u16string_view text);

// ASCII-only case operations: the DOM lower-cases HTML names, never other text.
String asciiLower(std::u16string_view text);
String asciiUpper(std::u16string_view text);
bool equalIgnoringASCIICase(std::u16string_view a, std::u16string_view b);
// Whether a language tag is of the language of a two-letter code ("ja" for
// "ja", "JA-jp" or "ja_JP"), its primary subtag compared without case.
bool isLanguage(std::u16string_view tag, const char* code);

}  // namespace WebCore
