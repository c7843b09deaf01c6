#include "messages/LanguageErrorMessages.h"

#include <cassert>

#include "messages/TranslatedErrorMessages.h"

namespace {

constexpr const char* kLocaleCodes[kLanguageCount] = {
    "en", "de", "fr", "it", "es", "zh", "cn", "ja", "jp", "pt", "ru",
};

// The slot at `index`, or null when the index lies outside the table.
template <typename T, std::size_t N>
T slot_at(const std::array<T, N>& table, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) return nullptr;
  return table[static_cast<std::size_t>(index)];
}

template <std::size_t N>
void install_records(std::array<const MessageRecord*, N>& table,
                     std::span<const MessageEntry> rows) {
  for (const MessageEntry& row : rows) {
    const bool fits = row.code >= 0 && static_cast<std::size_t>(row.code) < N;
    assert(fits && "message code outside its table");
    if (fits) table[static_cast<std::size_t>(row.code)] = &row.record;
  }
}

template <std::size_t N>
void install_texts(std::array<const char*, N>& table, std::span<const char* const> texts) {
  assert(texts.size() <= N && "more texts than slots");
  for (std::size_t i = 0; i < texts.size() && i < N; ++i) table[i] = texts[i];
}

}  // namespace

const char* locale_code(LanguageIndex language) {
  if (language < 0 || language >= kLanguageCount) return nullptr;
  return kLocaleCodes[language];
}

LanguageErrorMessages::LanguageErrorMessages() = default;

// Records and texts are static data: the catalogue frees nothing but itself.
LanguageErrorMessages::~LanguageErrorMessages() = default;

const MessageRecord* LanguageErrorMessages::error_record(int32_t code) const {
  return slot_at(error_records_, code);
}

const MessageRecord* LanguageErrorMessages::warning_record(int32_t code) const {
  return slot_at(warning_records_, code);
}

const MessageRecord* LanguageErrorMessages::info_record(int32_t code) const {
  return slot_at(info_records_, code);
}

const char* LanguageErrorMessages::error_prefix(int32_t category) const {
  return slot_at(error_prefixes_, category);
}

const char* LanguageErrorMessages::warning_prefix(int32_t category) const {
  return slot_at(warning_prefixes_, category);
}

const char* LanguageErrorMessages::info_prefix(int32_t category) const {
  return slot_at(info_prefixes_, category);
}

const char* LanguageErrorMessages::fragment(int32_t position) const {
  return slot_at(fragments_, position);
}

const char* LanguageErrorMessages::release_notes_line(int32_t line) const {
  return slot_at(release_notes_, line);
}

const char* LanguageErrorMessages::banner_line(int32_t line) const {
  return slot_at(banner_lines_, line);
}

const char* LanguageErrorMessages::usage_line(int32_t line) const {
  return slot_at(usage_lines_, line);
}

void LanguageErrorMessages::install(const CatalogueTexts& texts) {
  install_records(error_records_, texts.errors);
  install_records(warning_records_, texts.warnings);
  install_records(info_records_, texts.infos);
  install_texts(error_prefixes_, texts.error_prefixes);
  install_texts(warning_prefixes_, texts.warning_prefixes);
  install_texts(info_prefixes_, texts.info_prefixes);
  install_texts(fragments_, texts.fragments);
  install_texts(release_notes_, texts.release_notes);
  install_texts(banner_lines_, texts.banner_lines);
  install_texts(usage_lines_, texts.usage_lines);
}

namespace {

// Constructs the catalogue class of a language index, not yet loaded. The
// alternative codes "cn" and "jp" share the Chinese and Japanese classes.
std::unique_ptr<LanguageErrorMessages> new_catalogue(LanguageIndex language) {
  switch (language) {
    case kLanguageGerman:
      return f_make_unique<GermanErrorMessages>();
    case kLanguageFrench:
      return f_make_unique<FrenchErrorMessages>();
    case kLanguageItalian:
      return f_make_unique<ItalianErrorMessages>();
    case kLanguageSpanish:
      return f_make_unique<SpanishErrorMessages>();
    case kLanguageChinese:
    case kLanguageChineseAlt:
      return f_make_unique<ChineseErrorMessages>();
    case kLanguageJapanese:
    case kLanguageJapaneseAlt:
      return f_make_unique<JapaneseErrorMessages>();
    case kLanguagePortuguese:
      return f_make_unique<PortugueseErrorMessages>();
    case kLanguageRussian:
      return f_make_unique<RussianErrorMessages>();
    case kLanguageEnglish:
    default:
      return f_make_unique<EnglishErrorMessages>();
  }
}

}  // namespace

std::unique_ptr<LanguageErrorMessages> create_catalogue(LanguageIndex language) {
  if (language < 0 || language >= kLanguageCount) return nullptr;
  std::unique_ptr<LanguageErrorMessages> catalogue = new_catalogue(language);
  if (catalogue) catalogue->load();
  return catalogue;
}
