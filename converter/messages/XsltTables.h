// The XSLT processor's text tables by language, generated from the
// processor's English list and our translations. Used only by
// XsltMessages.cpp.
#pragma once

#include "messages/XmlMessageLanguages.h"
#include "messages/XsltMessages.h"

namespace xslt_tables {

// kTexts[language][code]: every entry of every table is set.
extern const char* const* const kTexts[kXmlTextLanguageCount];

}  // namespace xslt_tables
