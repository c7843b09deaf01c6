// The XML parser's text tables by language and domain, generated from the
// library's English lists and our translations. Used only by
// XmlParserMessages.cpp.
#pragma once

#include "messages/XmlMessageLanguages.h"
#include "messages/XmlParserMessages.h"

namespace xml_parser_tables {

// kTexts[language][domain][id - 1]: every entry of every table is set.
extern const char* const* const kTexts[kXmlTextLanguageCount][kXmlDomainCount];

}  // namespace xml_parser_tables
