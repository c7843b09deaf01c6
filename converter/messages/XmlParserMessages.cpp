/*
 * Keeps one process-wide table of text pointers per message domain and serves lookups from it.
 * fill_xml_parser_messages() points every slot at the constant texts of one language;
 * find_xml_message() reads a slot, and load_xml_parser_message() copies its text out as UTF-16.
 * xml_parser_text() goes past these tables to the constant texts, so English templates can be read
 * whatever language was filled last.
 */
#include "messages/XmlParserMessages.h"

#include <array>
#include <atomic>

#include "messages/Utf16Text.h"
#include "messages/XmlLibraryTexts.h"

namespace {

// Indexed by the domain's enum value, like kDomainNames below and the parser arrays of each
// language. All of them must keep the same order.
constexpr uint32_t kSizes[kXmlDomainCount] = {kXmlErrorMessageCount, kXmlExceptionMessageCount,
                                              kXmlValidityMessageCount, kXmlDomMessageCount};

constexpr std::u16string_view kDomainNames[kXmlDomainCount] = {u"XMLErrors", u"XML4CErrors",
                                                               u"XMLValidity", u"XMLDOMMsg"};

// Slots are null until the first fill. Each is atomic by itself, not the table as a whole: a
// reader running alongside a fill may get the old language for one id and the new one for the
// next.
std::array<std::atomic<const char*>, kXmlErrorMessageCount> g_error_messages{};
std::array<std::atomic<const char*>, kXmlExceptionMessageCount> g_exception_messages{};
std::array<std::atomic<const char*>, kXmlValidityMessageCount> g_validity_messages{};
std::array<std::atomic<const char*>, kXmlDomMessageCount> g_dom_messages{};

std::atomic<const char*>* process_table(XmlMessageDomain domain) {
  switch (domain) {
    case XmlMessageDomain::kErrors:
      return g_error_messages.data();
    case XmlMessageDomain::kExceptions:
      return g_exception_messages.data();
    case XmlMessageDomain::kValidity:
      return g_validity_messages.data();
    case XmlMessageDomain::kDom:
      return g_dom_messages.data();
  }
  return nullptr;
}

// An enum variable can hold a number that names no domain, so the value is checked before it is
// used as an index.
bool valid_domain(XmlMessageDomain domain) {
  const auto index = static_cast<int32_t>(domain);
  return index >= 0 && index < kXmlDomainCount;
}

}  // namespace

uint32_t xml_domain_size(XmlMessageDomain domain) {
  return valid_domain(domain) ? kSizes[static_cast<int32_t>(domain)] : 0;
}

bool xml_domain_from_name(std::u16string_view name, XmlMessageDomain* domain) {
  // Only the part behind the last slash counts: "a/b/XMLErrors" is looked up as "XMLErrors". A
  // name without a slash is compared whole.
  const std::size_t slash = name.rfind(u'/');
  if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
  for (int32_t i = 0; i < kXmlDomainCount; ++i) {
    if (name == kDomainNames[i]) {
      if (domain) *domain = static_cast<XmlMessageDomain>(i);
      return true;
    }
  }
  return false;
}

int32_t fill_xml_parser_messages(int32_t language_index) {
  const auto language = static_cast<int32_t>(xml_text_language(language_index));
  for (int32_t d = 0; d < kXmlDomainCount; ++d) {
    std::atomic<const char*>* table = process_table(static_cast<XmlMessageDomain>(d));
    const char* const* texts = xml_library_texts::kLanguages[language]->parser[d];
    // Only pointers are stored, so texts handed out before a refill stay valid.
    for (uint32_t i = 0; i < kSizes[d]; ++i) table[i].store(texts[i], std::memory_order_release);
  }
  return 1;
}

bool find_xml_message(XmlMessageDomain domain, uint32_t id, const char** text) {
  // Ids run from 1 to the domain's size, and id 1 is slot 0. True means only that the id is in
  // range: before the first fill the text handed back is null.
  if (!valid_domain(domain) || id == 0 || id > xml_domain_size(domain)) return false;
  if (text) *text = process_table(domain)[id - 1].load(std::memory_order_acquire);
  return true;
}

bool find_xml_error_message(uint32_t id, const char** text) {
  return find_xml_message(XmlMessageDomain::kErrors, id, text);
}

bool find_xml_exception_message(uint32_t id, const char** text) {
  return find_xml_message(XmlMessageDomain::kExceptions, id, text);
}

bool find_xml_validity_message(uint32_t id, const char** text) {
  return find_xml_message(XmlMessageDomain::kValidity, id, text);
}

bool find_xml_dom_message(uint32_t id, const char** text) {
  return find_xml_message(XmlMessageDomain::kDom, id, text);
}

// Needs no fill and is not changed by one. Returns null for a domain, id or language out of range.
const char* xml_parser_text(XmlMessageDomain domain, uint32_t id, XmlTextLanguage language) {
  const auto lang = static_cast<int32_t>(language);
  if (!valid_domain(domain) || id == 0 || id > xml_domain_size(domain) || lang < 0 ||
      lang >= kXmlTextLanguageCount)
    return nullptr;
  return xml_library_texts::kLanguages[lang]->parser[static_cast<int32_t>(domain)][id - 1];
}

bool load_xml_parser_message(XmlMessageDomain domain, uint32_t id, char16_t* buffer,
                             std::size_t capacity) {
  const char* text = nullptr;
  if (!find_xml_message(domain, id, &text)) return false;
  // A slot still unfilled gives null here, which the copy turns into false.
  return copy_utf16_message(text, buffer, capacity);
}
