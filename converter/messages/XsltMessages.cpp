/*
 * Fills a process-wide table with one language's text pointers and answers lookups by code from
 * it, while xslt_text reads the constant lists directly and leaves the table alone.
 */
#include "messages/XsltMessages.h"

#include <array>
#include <atomic>

#include "messages/Utf16Text.h"
#include "messages/XmlLibraryTexts.h"

namespace {

std::array<std::atomic<const char*>, kXsltMessageCount> g_xslt_messages{};

}  // namespace

void fill_xslt_messages(int32_t language_index) {
  const char* const* texts =
      xml_library_texts::kLanguages[static_cast<int32_t>(xml_text_language(language_index))]->xslt;
  for (uint32_t i = 0; i < kXsltMessageCount; ++i)
    g_xslt_messages[i].store(texts[i], std::memory_order_release);
}

bool find_xslt_message(uint32_t code, const char** text) {
  if (code >= kXsltMessageCount) return false;
  // A null `text` turns the call into a plain range check: code 199 passes, 200 is refused.
  if (text) *text = g_xslt_messages[code].load(std::memory_order_acquire);
  return true;
}

const char* xslt_text(uint32_t code, XmlTextLanguage language) {
  const auto lang = static_cast<int32_t>(language);
  // The language becomes a signed index here, so both of its ends are checked before it reaches
  // kLanguages.
  if (code >= kXsltMessageCount || lang < 0 || lang >= kXmlTextLanguageCount) return nullptr;
  return xml_library_texts::kLanguages[lang]->xslt[code];
}

bool load_xslt_message(uint32_t code, char16_t* buffer, std::size_t capacity) {
  const char* text = nullptr;
  if (!find_xslt_message(code, &text)) return false;
  return copy_utf16_message(text, buffer, capacity);
}
