// The text languages of the XML parser's and the XSLT processor's message
// tables, and how the converter's language index chooses one: 0 English,
// 1 German, 2 French, 3 Italian, 4 Spanish, 5 and 6 Chinese, 7 and 8
// Japanese, 9 Portuguese, 10 Russian; any other value (11, "no language
// set yet", negative values) English.
#pragma once

#include <cstdint>

enum class XmlTextLanguage : int32_t {
  kEnglish = 0,
  kGerman,
  kFrench,
  kItalian,
  kSpanish,
  kChinese,
  kJapanese,
  kPortuguese,
  kRussian,
};
inline constexpr int32_t kXmlTextLanguageCount = 9;

// The language index the XML libraries see before the converter publishes
// its own.
inline constexpr int32_t kXmlLanguageNotSet = 11;

XmlTextLanguage xml_text_language(int32_t language_index);
