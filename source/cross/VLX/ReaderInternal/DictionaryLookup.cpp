/*
 * Opens a dictionary book, searches it for a word and turns the hits into results holding a
 * display word, a grammar suffix and a text range. Opening loads four indexes and builds one
 * search object over them; a lookup then picks the CJK or the alphabetic search by input language
 * and reads the tags of the entries that were hit. The search is given the addresses of the
 * indexes and the book pointer, so it is dropped before they are closed. A lookup without an open
 * book gives null, while a word that is not found gives an empty list.
 */
#include "VLX/ReaderInternal/DictionaryLookup.h"

#include <cstring>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Language.h"
#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/IndexFormat.h"
#include "TavoFormat/IndexSortOrder.h"
#include "Unicode/QLVUnicode.h"
#include "VLX/ReaderInternal/FrameworkStrings.h"
#include "VLX/ReaderInternal/TavoDocumentAccess.h"

namespace VLX {
namespace ReaderInternal {

namespace {

// Default index types of the book (EBookPDB::EDefaultIndexType).
constexpr int32_t kMainIndex = 0;
constexpr int32_t kLabelIndex = 6;
constexpr int32_t kSecondIndex = 7;
constexpr int32_t kReadingIndex = 9;

// Tags of main entries.
constexpr uint8_t kTagTextStart = 1;
constexpr uint8_t kTagTextLength = 2;
constexpr uint8_t kTagGrammarLabels = 40;

constexpr uint32_t kUtf8 = 65001;
constexpr unsigned int kNoPosition = 0xFFFFFFFFu;

// Primary languages searched as CJK.
constexpr uint16_t kChinese = 4;
constexpr uint16_t kJapanese = 17;
constexpr uint16_t kKorean = 18;

// Whether the UTF-8 text holds an ideographic character; the scan stops at
// the first one or at a malformed byte.
bool hasIdeographic(const unsigned char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    const unsigned char lead = text[i];
    // The lead byte fixes the sequence length: 0x41 gives 1 and 0xE6 gives 3, since 0xE6 >> 4 is
    // 14. A stray continuation byte such as 0x80 matches no case and gives 0.
    const size_t n = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
    // A length of 0 would keep the loop on the same byte for ever, and a sequence cut off by the
    // end of the text would be read past its end.
    if (n == 0 || i + n > length) return false;
    // The mask keeps the payload bits of the lead byte. For E6 97 A5 it leaves 6, and the loop
    // then builds 0x197 and 0x65E5.
    uint32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
      c = c << 6 | (text[i + k] & 0x3F);
    }
    if (QLVUnicode::is_ideographic(c)) return true;
    i += n;
  }
  return false;
}

// The first value of a tag of width 1 in the selected entry.
bool firstValue(IndexEntryControl& control, uint8_t tag, uint32_t& value) {
  uint32_t length = 0, perElement = 0;
  // The entry must already be selected in the control. A tag that is absent, has another width or
  // holds no elements is reported as false.
  if (control.get_tagged_subgroup(tag, length, perElement).failed() || perElement != 1 ||
      control.get_current_subgroup_nb_elem(length, 1) == 0)
    return false;
  return control.get_next_sub(&value, 1).ok();
}

// Gives the empty text when the language code has no language string.
ZTM::Foundation::UString languageTag(uint16_t lcid) {
  uint32_t length = 0;
  const char* tag = f_get_iso639_language_string(lcid, length);
  return tag ? ZTM::Foundation::UString(tag, length) : ZTM::Foundation::UString();
}

}  // namespace

DictionaryLookup::DictionaryLookup() = default;

DictionaryLookup::~DictionaryLookup() {
  // Members are destroyed in reverse order, so the indexes would go before the search that was
  // given their addresses; releasing here keeps the order right and closes the book.
  release();
}

bool DictionaryLookup::usesCJKSearch(uint16_t inputLanguage) {
  // The low ten bits are the primary language and the rest is the region: 0x0411 gives 17
  // (Japanese) and 0x0804 gives 4 (Chinese).
  const uint16_t primary = inputLanguage & 0x3FF;
  return primary == kChinese || primary == kJapanese || primary == kKorean;
}

bool DictionaryLookup::open(const char* path) {
  // The previous book is closed first, so it is gone even when the new one fails to open.
  release();
  if (openTavoDocument(path, database_, book_) != kTavoOpenOk) return false;
  uint16_t record = 0;
  // A missing index stays closed: its searches find nothing.
  (void)book_->load_default_index(kMainIndex, record, main_);
  (void)book_->load_default_index(kSecondIndex, record, second_);
  (void)book_->load_default_index(kLabelIndex, record, labels_);
  (void)book_->load_default_index(kReadingIndex, record, readings_);
  book_->get_dictionary_info(inputLanguage_, outputLanguage_);
  sourceLanguage_ = languageTag(inputLanguage_);
  targetLanguage_ = languageTag(outputLanguage_);
  search_ = std::make_unique<DictionarySearch>(&main_, &second_, &readings_, &labels_,
                                               inputLanguage_, book_);
  return search_ != nullptr;
}

void DictionaryLookup::release() {
  search_.reset();
  main_.close();
  labels_.close();
  second_.close();
  readings_.close();
  closeTavoDocument(book_, database_);
  inputLanguage_ = 0;
  outputLanguage_ = 0;
}

// Builds a suffix such as " (n, pl)" from the label numbers stored in the entry. The text stays
// empty when the entry has no such tag or none of its labels can be read.
StrDescriptor DictionaryLookup::featuresOf(const IndexState& entry) const {
  StrDescriptor features;
  IndexEntryControl control(main_);
  uint32_t length = 0, perElement = 0;
  if (!control.is_valid() || control.set_entry(entry).failed() ||
      control.get_tagged_subgroup(kTagGrammarLabels, length, perElement).failed() ||
      perElement != 1)
    return features;
  const uint32_t count = control.get_current_subgroup_nb_elem(length, 1);
  if (count == 0) return features;
  std::vector<uint32_t> values(count);
  if (control.get_next_sub(values.data(), count).failed()) return features;
  bool any = false;
  for (uint32_t v : values) {
    // The v-th entry after the label index's first.
    IndexState label;
    label.record = 1;
    label.entry = 0;
    // Labels that cannot be located, read or that are blank are skipped before a separator is
    // written, so they leave no stray comma.
    if (labels_.canonize(label, static_cast<int32_t>(v)) != 0) continue;
    StrDescriptor text;
    if (labels_.get_entry_text(label, text, false).failed()) continue;
    text.trim(true, true);
    if (text.get_length() == 0) continue;
    // Both separators are two bytes long, which the fixed length in the next call relies on.
    const char* separator = any ? ", " : " (";
    features.concat(reinterpret_cast<const unsigned char*>(separator), 2);
    features.concat(text);
    any = true;
  }
  if (any) features.concat(reinterpret_cast<const unsigned char*>(")"), 1);
  return features;
}

void DictionaryLookup::addResult(const DictionarySearchResult& hit, const StrDescriptor& word,
                                 ResultList& results) const {
  StrDescriptor dictionaryWord;
  StrDescriptor key;
  // A key without significant characters is shown only if it equals the searched word exactly.
  // Otherwise the display word stays empty, but the hit can still give a result.
  if (main_.get_entry_text(hit.state, key, false).ok() &&
      (main_.significative_len(key.get_data(), key.get_length(), kUtf8) != 0 || key == word)) {
    StrDescriptor label;
    if (hit.index == &readings_) (void)readings_.get_index_name(label);
    IndexFormat format(&main_, &second_, search_.get());
    format.get_formatted_entry_text(dictionaryWord, hit.state, label);
  }
  // The labels come from the entry that was hit, whereas the text range below comes from its base
  // entry if there is one.
  const StrDescriptor features = featuresOf(hit.state);

  IndexEntryControl control(main_);
  if (!control.is_valid()) return;
  // Works on a copy, as the hit's own state is the fallback when no base entry can be followed.
  IndexState base = hit.state;
  if (!control.follow_to_base_orth(base) && control.set_entry(hit.state).failed()) return;
  uint32_t start = 0, textLength = 0;
  if (!firstValue(control, kTagTextStart, start)) return;
  // The end is start plus length: 1000 and 250 give 1250. Without a length the end becomes the
  // invalid position in setData.
  const unsigned int end =
      firstValue(control, kTagTextLength, textLength) ? start + textLength : kNoPosition;
  ZTM::Foundation::VectorArray<DictionaryResult>& list = results.getVectorArray();
  const unsigned long count = list.getCount();
  list.setCount(count + 1);
  list.getItem(count).setData(dictionaryWord, features, start, end);
}

// The caller owns the returned list.
ZTM::Foundation::IArray<Reader::IDictionaryResult>* DictionaryLookup::createLookupResults(
    const char* word) const {
  if (!book_ || !search_) return nullptr;
  const char* text = word ? word : "";
  const StrDescriptor bytes(text, static_cast<uint32_t>(std::strlen(text)));
  String wordString = toString(text);
  const bool ideographic =
      hasIdeographic(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
  uint32_t beforeWildcard = 0;
  const bool wildcards = f_string_has_wildcards(wordString, beforeWildcard);

  auto results = std::make_unique<ResultList>();
  CombStorage<DictionarySearchResult> hits;
  bool found = false;
  if (usesCJKSearch(inputLanguage_)) {
    bool prefixOnly = false;
    found = search_->searchCJK(bytes, hits, prefixOnly, true);
  } else {
    // Ideographic text is not looked up in an alphabetic dictionary; the answer is an empty list,
    // not null.
    if (ideographic) return results.release();
    found = search_->searchAlpha(bytes, hits, false, false, !wildcards);
  }
  if (!found) return results.release();
  for (uint32_t i = 0; i < hits.get_count(); ++i) addResult(hits[i], bytes, *results);
  return results.release();
}

}  // namespace ReaderInternal
}  // namespace VLX
