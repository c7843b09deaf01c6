// The XML parser's messages in the converter's language: four process-wide
// tables, one per message domain of the parser library, whose entry i holds
// the UTF-8 text of message id i + 1 (ids count from 1; the domains' marker
// rows such as "W_Start" have ids of their own). Ids and English texts are
// those of the installed library's lists; English keeps its wording with
// leading blanks dropped and runs of blanks reduced to one.
//
// The tables hold nothing until the first fill; every fill stores, for every
// id of every domain, the text of one language, so no entry keeps a text of
// another language.
//
// Thread safety: each entry is one atomic pointer to a constant text. A fill
// may run while other threads look texts up; a reader always sees a
// complete text. Every fill after start-up stores the same pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "messages/XmlMessageLanguages.h"

enum class XmlMessageDomain : int32_t {
  kErrors = 0,  // "XMLErrors": parser warnings, errors and fatal errors
  kExceptions,  // "XML4CErrors": exceptions
  kValidity,    // "XMLValidity": validation errors
  kDom,         // "XMLDOMMsg": DOM errors
};
inline constexpr int32_t kXmlDomainCount = 4;

// Entries of each domain's table (the largest id it serves).
inline constexpr uint32_t kXmlErrorMessageCount = 287;
inline constexpr uint32_t kXmlExceptionMessageCount = 368;
inline constexpr uint32_t kXmlValidityMessageCount = 83;
inline constexpr uint32_t kXmlDomMessageCount = 40;

uint32_t xml_domain_size(XmlMessageDomain domain);

// The domain whose name is `name` ("XMLErrors", "XML4CErrors",
// "XMLValidity", "XMLDOMMsg"), compared in that order, code unit by code
// unit; false for any other name. Takes the last segment of the library's
// domain names (after the last '/').
bool xml_domain_from_name(std::u16string_view name, XmlMessageDomain* domain);

// Stores every entry of the four tables with the texts of the language of
// `language_index` (XmlMessageLanguages.h). Returns 1.
int32_t fill_xml_parser_messages(int32_t language_index);

// For an id from 1 to the domain's size stores the entry of id - 1 (null
// before the first fill) and returns true; for any other id returns false
// and stores nothing.
bool find_xml_error_message(uint32_t id, const char** text);
bool find_xml_exception_message(uint32_t id, const char** text);
bool find_xml_validity_message(uint32_t id, const char** text);
bool find_xml_dom_message(uint32_t id, const char** text);
bool find_xml_message(XmlMessageDomain domain, uint32_t id, const char** text);

// The text of an id in one language straight from the constant tables,
// whatever the process tables hold; null for an id outside the domain.
const char* xml_parser_text(XmlMessageDomain domain, uint32_t id, XmlTextLanguage language);

// Writes the process table's text of `id` into `buffer` as UTF-16 with a
// zero unit behind it and returns true, when the text's length in UTF-16
// units is below `capacity`. Returns false, leaving the buffer unchanged,
// for an id outside the domain, an entry not filled yet or a text that does
// not fit.
[[nodiscard]] bool load_xml_parser_message(XmlMessageDomain domain, uint32_t id, char16_t* buffer,
                                           std::size_t capacity);
