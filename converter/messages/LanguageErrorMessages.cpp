/*
 * Builds the catalogue of one language and answers lookups by code, category or position.
 * create_catalogue picks the class and calls load(), which fills the tables through install();
 * afterwards lookups only read. Message rows stay where they are and are searched on each lookup,
 * while prefixes, fragments and lines are copied as pointers into fixed arrays and indexed
 * directly.
 */
#include "messages/LanguageErrorMessages.h"

#include <algorithm>
#include <cassert>

#include "messages/TranslatedErrorMessages.h"

namespace {

// The order must follow the LanguageIndex constants, because locale_code uses the index as the
// position: 6 gives "cn" and 8 gives "jp".
constexpr const char* kLocaleCodes[kLanguageCount] = {
    "en", "de", "fr", "it", "es", "zh", "cn", "ja", "jp", "pt", "ru",
};

// The slot at `index`, or null when the index lies outside the table.
template <typename T, std::size_t N>
T slot_at(const std::array<T, N>& table, int32_t index) {
  // With 31 error prefix slots, index 30 is the last one read and 31 gives null, the same answer
  // as an empty slot.
  if (index < 0 || static_cast<std::size_t>(index) >= N) return nullptr;
  return table[static_cast<std::size_t>(index)];
}

template <std::size_t N>
void install_texts(std::array<const char*, N>& table, std::span<const char* const> texts) {
  assert(texts.size() <= N && "more texts than slots");
  // The second condition keeps writes inside the array when the assert is compiled out; surplus
  // texts are dropped. Slots past the given texts keep their value: 30 English error prefixes
  // leave slot 30 null in a new catalogue.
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

// Keeps a view of the rows and settles once which search find() may use. A row with a code outside
// the table stays in the view, but find() refuses such codes before it searches.
void LanguageErrorMessages::RecordRows::install(std::span<const MessageEntry> rows) {
  rows_ = rows;
  ascending_ = true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    [[maybe_unused]] const bool fits = rows[i].code >= 0 && rows[i].code < slots_;
    assert(fits && "message code outside its table");
    // Equal neighbours clear the flag too: a search by halves would return the first of two rows
    // with one code, while the scan from the end returns the later one, which has to win.
    if (i > 0 && rows[i - 1].code >= rows[i].code) ascending_ = false;
  }
}

// Codes outside the table have no record, whatever rows hold them.
const MessageRecord* LanguageErrorMessages::RecordRows::find(int32_t code) const {
  if (code < 0 || code >= slots_) return nullptr;
  if (ascending_) {
    const auto row = std::lower_bound(
        rows_.begin(), rows_.end(), code,
        [](const MessageEntry& entry, int32_t wanted) { return entry.code < wanted; });
    // lower_bound stops at the first code not below the wanted one, so both tests are needed:
    // among 3, 7 and 9, a search for 8 stops at 9 and yields null.
    return row != rows_.end() && row->code == code ? &row->record : nullptr;
  }
  // The test comes before the decrement, so the unsigned index runs from the last row down to 0
  // without wrapping, and an empty table is skipped.
  for (std::size_t i = rows_.size(); i-- > 0;)
    if (rows_[i].code == code) return &rows_[i].record;
  return nullptr;
}

const MessageRecord* LanguageErrorMessages::error_record(int32_t code) const {
  return error_records_.find(code);
}

const MessageRecord* LanguageErrorMessages::warning_record(int32_t code) const {
  return warning_records_.find(code);
}

const MessageRecord* LanguageErrorMessages::info_record(int32_t code) const {
  return info_records_.find(code);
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

// Record tables are replaced as a whole, but text tables are overwritten slot by slot, so a second
// call with fewer texts would leave old ones in the remaining slots.
void LanguageErrorMessages::install(const CatalogueTexts& texts) {
  error_records_.install(texts.errors);
  warning_records_.install(texts.warnings);
  info_records_.install(texts.infos);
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
  // Must come before new_catalogue, whose default case would turn an unknown index into an English
  // catalogue.
  if (language < 0 || language >= kLanguageCount) return nullptr;
  std::unique_ptr<LanguageErrorMessages> catalogue = new_catalogue(language);
  // load() is virtual and so runs here, on the finished object; the base constructor could not
  // reach the language's override.
  if (catalogue) catalogue->load();
  return catalogue;
}
