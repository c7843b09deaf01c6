// Dictionary functions of the default lookup index: headword search with
// inflections and compound splitting, CJK readings, named inflection rules
// and inflected forms.
#include <cstring>

#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"
#include "Unicode/CodePages.h"

namespace {

constexpr uint32_t kCodePageWestern = 1252;
constexpr uint32_t kCodePageUtf8 = 65001;
constexpr uint32_t kCodePageUtf16 = 65002;
constexpr uint8_t kTagRuleNames = 5;
constexpr uint8_t kTagRuleNumbers = 26;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The ith value of tag (one value per element read in turn); false past the end.
bool value_at(IndexEntryControl& control, uint8_t tag, uint32_t i, uint32_t& value) {
  uint32_t length = 0, per_element = 0;
  if (control.get_tagged_subgroup(tag, length, per_element).failed() || length == 0) return false;
  if (i >= control.get_current_subgroup_nb_elem(length, 1)) return false;
  for (uint32_t k = 0; k <= i; ++k) {
    if (control.get_next_sub(&value, 1).failed()) return false;
  }
  return true;
}

}  // namespace

// Brings the text to UTF-8, runs the dictionary search and copies just the position of each hit to
// results. The other two overloads end here, so the test for the default lookup index covers them
// as well.
bool EmbeddedIndex::search_combo(const uint8_t* bytes, uint32_t length,
                                 CombStorage<IndexState>& results, bool split_chosen,
                                 bool split_allowed, bool inflections, uint32_t code_page) {
  if (!is_default_lookup_index() || (bytes == nullptr && length != 0)) return false;
  StrDescriptor utf8;
  if (code_page == kCodePageUtf8) {
    utf8.attach(bytes, length);
  } else if (length != 0) {
    unsigned char* out = nullptr;
    // Three output bytes are reserved per input byte, which is ample for UTF-16, where a two-byte
    // unit needs at most three. The limit is tested in 64 bits because length * 3 could wrap:
    // 0x60000000 * 3 would become 0x20000000.
    if (uint64_t{length} * 3 > 0xFFFFFFF0u || !utf8.get_range(out, 0, length * 3)) return false;
    uint32_t room = length * 3;
    // room goes in as the capacity and comes back as the number of bytes written, to which the
    // text is then cut. A true result means that the conversion failed.
    if (f_convert_to_utf8(bytes, length, static_cast<int32_t>(code_page), out, room)) return false;
    utf8.mid_of(utf8, 0, room);
  }
  // The result is ignored on purpose of the flow below: without an inflection table inflections_
  // is null and the search still runs.
  load_inflections_index();
  DictionarySearch search(this, nullptr, nullptr, inflections_, get_language(), get_pdb_book());
  CombStorage<DictionarySearchResult> hits;
  const bool found = search.searchAlpha(utf8, hits, split_chosen, split_allowed, inflections);
  for (uint32_t i = 0; i < hits.get_count(); ++i) {
    if (results.push(hits[i].state) == CombTable::kNoIndex) break;
  }
  return found;
}

bool EmbeddedIndex::search_combo(const uint16_t* units, uint32_t count,
                                 CombStorage<IndexState>& results, bool split_chosen,
                                 bool split_allowed, bool inflections) {
  // The byte count 2 * count must fit 32 bits: 0x7FFFFFFF units give 0xFFFFFFFE bytes, while
  // 0x80000000 would wrap to 0.
  if (count > 0x7FFFFFFFu) return false;
  return search_combo(reinterpret_cast<const uint8_t*>(units), 2 * count, results, split_chosen,
                      split_allowed, inflections, kCodePageUtf16);
}

bool EmbeddedIndex::search_combo(const StrDescriptor& text, CombStorage<IndexState>& results,
                                 bool split_chosen, bool split_allowed, bool inflections) {
  return search_combo(text.get_data(), text.get_length(), results, split_chosen, split_allowed,
                      inflections, kCodePageUtf8);
}

// Two answers come back: the return value is that of searchCJK, and found is set by the same call.
// The code page does not influence the search; it is only copied into each result.
bool EmbeddedIndex::search_cjk(const StrDescriptor& text, CombStorage<SDictionaryResult>& results,
                               EmbeddedIndex* reading, EmbeddedIndex* naming, uint32_t code_page,
                               bool& found, bool allow_prefix) {
  found = false;
  if (!is_default_lookup_index()) return false;
  load_inflections_index();
  DictionarySearch search(this, naming, reading, inflections_, get_language(), get_pdb_book());
  CombStorage<DictionarySearchResult> hits;
  const bool any = search.searchCJK(text, hits, found, allow_prefix);
  for (uint32_t i = 0; i < hits.get_count(); ++i) {
    SDictionaryResult result;
    result.state = hits[i].state;
    result.length = hits[i].length;
    // An EmbeddedIndex has two base classes, so the cast selects the Index part of this object,
    // the one a hit's index is compared with.
    result.own_key = hits[i].index == static_cast<Index*>(this);
    result.code_page = code_page;
    result.exact = hits[i].prefix == 0;
    result.set = true;
    if (results.push(result) == CombTable::kNoIndex) break;
  }
  return any;
}

// Tags 5 and 26 are parallel lists: the position of the matching name in the first selects the
// number in the second. If the third name matches, i is 2 and the third value of tag 26 is
// returned.
uint32_t EmbeddedIndex::find_inflection(uint32_t inflection_entry, const uint8_t* bytes,
                                        uint32_t length) {
  if (!load_inflections_index() || bytes == nullptr) return kNone;
  Index& table = *inflections_;
  const IndexState entry = table.follow_xlink(inflection_entry);
  if (entry.is_none()) return kNone;
  IndexEntryControl names(table);
  // A second control is used so that reading tag 26 does not disturb the walk through tag 5 in the
  // first.
  IndexEntryControl numbers(table);
  if (!names.is_valid() || names.set_entry(entry).failed()) return kNone;
  uint32_t names_length = 0, per_element = 0;
  if (names.get_tagged_subgroup(kTagRuleNames, names_length, per_element).failed() ||
      names_length == 0)
    return kNone;
  const uint32_t count = names.get_current_subgroup_nb_elem(names_length, 1);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t reference = 0;
    if (names.get_next_sub(&reference, 1).failed()) break;
    uint32_t name_length = 0;
    // Names are stored as references into the table's string pool. Lengths are compared before
    // bytes, so a name that merely begins with the wanted text does not match, and an unresolved
    // reference is passed over.
    const uint8_t* name = table.string_and_length_from_pool(reference, name_length);
    if (name == nullptr || name_length != length ||
        (length != 0 && std::memcmp(name, bytes, length) != 0))
      continue;
    uint32_t number = 0;
    if (numbers.set_entry(entry).failed() || !value_at(numbers, kTagRuleNumbers, i, number))
      return kNone;
    return number;
  }
  return kNone;
}

uint32_t EmbeddedIndex::find_inflection(uint32_t inflection_entry, const uint16_t* units,
                                        uint32_t count) {
  if (units == nullptr || count > kScratchSize) return kNone;
  // The names are compared bytewise, so the text must first be in the encoding they are matched
  // in: UTF-8 when this index has Unicode keys, code page 1252 otherwise.
  const uint32_t target =
      get_header().get_sort_params().unicode_keys ? kCodePageUtf8 : kCodePageWestern;
  uint8_t converted[kScratchSize];
  uint32_t room = sizeof converted;
  bool lost = false;
  // A conversion that lost characters is refused as well, since the altered text could equal the
  // name of a different rule.
  if (f_convert_from_unicode(units, 2 * count, static_cast<int32_t>(target), converted, room,
                             lost) ||
      lost)
    return kNone;
  return find_inflection(inflection_entry, converted, room);
}

// Fetches the rule from the inflection table and the key from this index, applies the one to the
// other and converts the result. out is emptied first, so every early return leaves it empty.
void EmbeddedIndex::inflect(const IndexState& entry, uint32_t inflection, StrDescriptor& out) {
  out.empty();
  if (!load_inflections_index()) return;
  Index& table = *inflections_;
  const IndexState rule_entry = table.follow_xlink(inflection);
  uint32_t rule_length = 0;
  const uint8_t* stored_rule =
      rule_entry.is_none() ? nullptr : table.get_entry_string(rule_entry, rule_length);
  if (stored_rule == nullptr || rule_length > kScratchSize) return;
  uint8_t rule[kScratchSize];
  // The rule gets a local copy before the key is fetched, so that apply works on buffers of this
  // function and not on index memory. The length test above keeps the copy within its buffer.
  std::memcpy(rule, stored_rule, rule_length);
  // The key in text form, in a buffer of its own.
  uint32_t key_length = 0;
  const uint8_t* key = get_entry_text(entry, key_length);
  if (key == nullptr) return;
  uint8_t word[kScratchSize];
  uint32_t word_length = 0;
  uint32_t word_code_page = get_code_page();
  // Unicode keys are turned from UTF-16 into UTF-8, other keys stay in the index's own code page.
  // word_code_page records which case holds, because the result of apply is decoded with it.
  if (get_header().get_sort_params().unicode_keys) {
    uint32_t room = sizeof word;
    // room is checked again after the call because it becomes word_length, which must not exceed
    // the buffer.
    if (f_convert_to_utf8(key, key_length, kCodePageUtf16, word, room) || room > sizeof word)
      return;
    word_length = room;
    word_code_page = kCodePageUtf8;
  } else {
    word_length = key_length < kScratchSize ? key_length : kScratchSize;
    std::memcpy(word, key, word_length);
  }
  uint32_t result_length = 0;
  const uint8_t* result =
      rules_.apply(true, word, word_length, rule, rule_length, result_length, false);
  if (result == nullptr) return;
  if (Index::to_strdescriptor(result, result_length, out, word_code_page, false, true).failed())
    out.empty();
}

void EmbeddedIndex::get_gramgrp_text(uint32_t n, StrDescriptor& out) {
  out.empty();
  if (!load_inflections_index()) return;
  // The walk starts at the first position and canonize moves it on by n entries; a result other
  // than 0 means that the entry was not reached.
  IndexState state{1, 0};
  // n is passed as a signed number, so values above 0x7FFFFFFF are refused first; 0x80000000 would
  // turn negative.
  if (n > 0x7FFFFFFFu || inflections_->canonize(state, static_cast<int32_t>(n)) != 0) return;
  if (inflections_->get_entry_text(state, out, false).failed()) out.empty();
}
