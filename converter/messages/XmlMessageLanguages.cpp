/*
 * Folds the converter's language indices into the text languages, with two indices each for
 * Chinese and Japanese.
 */
#include "messages/XmlMessageLanguages.h"

XmlTextLanguage xml_text_language(int32_t language_index) {
  switch (language_index) {
    case 1:
      return XmlTextLanguage::kGerman;
    case 2:
      return XmlTextLanguage::kFrench;
    case 3:
      return XmlTextLanguage::kItalian;
    case 4:
      return XmlTextLanguage::kSpanish;
    case 5:
    case 6:
      return XmlTextLanguage::kChinese;
    case 7:
    case 8:
      return XmlTextLanguage::kJapanese;
    case 9:
      return XmlTextLanguage::kPortuguese;
    case 10:
      return XmlTextLanguage::kRussian;
    // Catches unset and unknown indices, so the result can always index the language table.
    default:
      return XmlTextLanguage::kEnglish;
  }
}
