// The message texts of the XML parser and the XSLT processor, one set per
// text language, generated from the libraries' English lists and our
// translations; each language's texts live in XmlLibraryTexts<Language>.cpp.
// Used only by XmlParserMessages.cpp and XsltMessages.cpp.
#pragma once

#include "messages/XmlMessageLanguages.h"
#include "messages/XmlParserMessages.h"
#include "messages/XsltMessages.h"

namespace xml_library_texts {

// Every entry of every array is set; a text a language keeps in English is
// stored as English.
struct LanguageTexts {
  // parser[domain][id - 1], sized as xml_domain_size(domain).
  const char* const* parser[kXmlDomainCount];
  // xslt[code], kXsltMessageCount entries.
  const char* const* xslt;
};

extern const LanguageTexts kEnglish;
extern const LanguageTexts kGerman;
extern const LanguageTexts kFrench;
extern const LanguageTexts kItalian;
extern const LanguageTexts kSpanish;
extern const LanguageTexts kChinese;
extern const LanguageTexts kJapanese;
extern const LanguageTexts kPortuguese;
extern const LanguageTexts kRussian;

// The texts of a language, in XmlTextLanguage order.
extern const LanguageTexts* const kLanguages[kXmlTextLanguageCount];

}  // namespace xml_library_texts
