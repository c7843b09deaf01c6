/*
 * Lets a text language's enum value serve directly as index to its texts.
 */
#include "messages/XmlLibraryTexts.h"

namespace xml_library_texts {

const LanguageTexts* const kLanguages[kXmlTextLanguageCount] = {
    &kEnglish, &kGerman,   &kFrench,     &kItalian, &kSpanish,
    &kChinese, &kJapanese, &kPortuguese, &kRussian,
};

}  // namespace xml_library_texts
