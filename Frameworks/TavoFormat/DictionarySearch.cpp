// DictionarySearch: headword lookup with code-page fitting and elision,
// compound splitting, CJK readings and the naming-index link tags (the
// inflection searches are in DictionaryInflection.cpp).
#include "TavoFormat/DictionarySearch.h"

#include <cstring>

#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

// Turns a typed word into entry positions of the main index, going from exact to looser searches.
// Alphabetic text is fitted to the index's code page, loses an elided article, is searched as it
// stands and through the inflection rules, and is split into parts only when nothing was found.
// CJK text goes to the main index, then to the readings, whose links lead back to main entries
// under a tag looked up in the naming index. The steps share the entry controls made by the
// constructor, so a nested search may move a control that an outer one has set.
constexpr uint32_t kCodePageWestern = 1252;
constexpr uint32_t kCodePageUtf8 = 65001;
constexpr uint32_t kCodePageUtf16 = 65002;
constexpr uint8_t kTagBase = 25;
constexpr uint8_t kTagTableLinks = 6;
constexpr uint8_t kTagKeyTableLinks = 7;
constexpr uint32_t kLanguageEnglish = 9;
// Matches the loop bounds in searchParts: a first part of at least 2 characters and a rest of at
// least 3.
constexpr uint32_t kMinCompound = 5;

// The low ten bits hold the primary language and the bits above them the regional variant, so
// 0x0409 and 0x0809 both give 9.
uint32_t primary_language(uint16_t language) {
  return language & 0x3FFu;
}

// Byte offsets of the characters of text (UTF-8 sequences for 65001, bytes
// otherwise), with the end as the last offset.
bool character_offsets(const uint8_t* text, uint32_t length, uint32_t code_page,
                       CombStorage<uint32_t>& offsets) {
  // A list of n characters has n + 1 offsets, so character i spans offsets[i] to offsets[i + 1].
  // Empty text gives the single offset 0, which callers read as no characters.
  const MbcsLeadByte lead(code_page == kCodePageUtf8 ? kCodePageUtf8 : kCodePageWestern);
  for (uint32_t at = 0; at < length;) {
    if (offsets.push(at) == CombTable::kNoIndex) return false;
    const uint32_t step = code_page == kCodePageUtf8 ? 1 + lead.trailing_count(text[at]) : 1;
    // A sequence cut off by the end of the text is clamped to length, which keeps the offsets
    // inside the buffer and ends the loop.
    at = length - at < step ? length : at + step;
  }
  return offsets.push(length) != CombTable::kNoIndex;
}

// Bytes outside A to Z pass unchanged, so this can be applied to single bytes of a UTF-8 sequence
// without altering them.
uint8_t lower_ascii(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

}  // namespace

bool f_add_unique_state(CombStorage<IndexState>& list, const IndexState& state) {
  for (uint32_t i = 0; i < list.get_count(); ++i) {
    // A duplicate also answers true: the answer means that the position is in the list, not that
    // it was added. Callers that need to know about additions compare counts, as searchParts does.
    if (list[i] == state) return true;
  }
  return list.push(state) != CombTable::kNoIndex;
}

// A control is made only for an index that was given, so the methods test the control pointer
// before using it. The inflection index gets two, which can stand on different entries at the same
// time.
DictionarySearch::DictionarySearch(Index* main, Index* naming, Index* reading, Index* inflection,
                                   uint16_t language, EBookPDB* book)
    : main_(main),
      naming_(naming),
      reading_(reading),
      inflection_(inflection),
      language_(language),
      book_(book) {
  if (main_ != nullptr) main_control_ = std::make_unique<IndexEntryControl>(*main_);
  if (naming_ != nullptr) naming_control_ = std::make_unique<IndexEntryControl>(*naming_);
  if (reading_ != nullptr) reading_control_ = std::make_unique<IndexEntryControl>(*reading_);
  if (inflection_ != nullptr) {
    inflection_control_ = std::make_unique<IndexEntryControl>(*inflection_);
    inflection_control2_ = std::make_unique<IndexEntryControl>(*inflection_);
  }
}

// Defined here and not in the header because the unique_ptr members need the complete
// IndexEntryControl type to delete it.
DictionarySearch::~DictionarySearch() = default;

// ---- Base forms ------------------------------------------------------------------

bool DictionarySearch::store_base_form(const IndexState& position, CombStorage<IndexState>& list) {
  if (!main_control_ || !main_control_->is_valid()) return false;
  // A copy is moved along the link, so the caller's position stays where it was and can still be
  // used to step to the next equal entry.
  IndexState base = position;
  main_control_->follow_link(base, kTagBase);
  return f_add_unique_state(list, base);
}

bool DictionarySearch::store_all_base_equal(const IndexState& position,
                                            CombStorage<IndexState>& list) {
  IndexState at = position;
  bool stored = false;
  do {
    // The call stands left of the || so that it runs for each equal entry. The other way round,
    // the first success would stop the later entries from being stored.
    stored = store_base_form(at, list) || stored;
  } while (main_->next_prev_equal_entry(at, true).ok());
  return stored;
}

// ---- Alphabetic search -------------------------------------------------------------

bool DictionarySearch::searchAlpha(const StrDescriptor& text,
                                   CombStorage<DictionarySearchResult>& results, bool split_chosen,
                                   bool split_allowed, bool inflections) {
  // The bytes of the descriptor are taken as UTF-8; the overload below converts them if the main
  // index needs another code page.
  return searchAlpha(text.get_data(), text.get_length(), results, split_chosen, split_allowed,
                     inflections, kCodePageUtf8);
}

// Runs in a fixed order: code-page fitting, elision, exact search, inflections, then compound
// splitting as a last resort. Base forms are gathered in a local list without duplicates and
// copied to results at the end, so results already in the caller's list are kept.
bool DictionarySearch::searchAlpha(const uint8_t* text, uint32_t length,
                                   CombStorage<DictionarySearchResult>& results, bool split_chosen,
                                   bool split_allowed, bool inflections, uint32_t code_page) {
  if (main_ == nullptr || !main_->is_open() || (text == nullptr && length != 0)) return false;
  // Code-page fitting: the text is brought to the main index's family.
  const uint32_t main_code_page = main_->get_code_page();
  const bool unicode = main_code_page == kCodePageUtf8 || main_code_page == kCodePageUtf16;
  // UTF-16 text is converted in any case, the other two only when the index belongs to the other
  // family. An index in 65002 is searched with UTF-8 text.
  if (length != 0 && (code_page == kCodePageUtf16 || (code_page == kCodePageUtf8 && !unicode) ||
                      (code_page == kCodePageWestern && unicode))) {
    const uint32_t target = unicode ? kCodePageUtf8 : kCodePageWestern;
    StrDescriptor converted;
    unsigned char* out = nullptr;
    // Three bytes for each input byte cover the worst case: the 1252 byte 0x80, the euro sign,
    // becomes E2 82 AC in UTF-8. The product is tested in 64 bits because length * 3 could wrap in
    // 32.
    if (uint64_t{length} * 3 > 0xFFFFFFF0u || !converted.get_range(out, 0, length * 3))
      return false;
    uint32_t room = length * 3;
    bool failed = false;
    if (code_page == kCodePageUtf16) {
      bool lost = false;
      failed = f_convert_from_unicode(text, length, static_cast<int32_t>(target), out, room, lost);
    } else if (code_page == kCodePageUtf8) {
      failed = f_convert_from_utf8(text, length, kCodePageWestern, out, room);
    } else {
      failed = f_convert_to_utf8(text, length, kCodePageWestern, out, room);
    }
    if (failed) return false;
    // The recursion is one level deep, since target is in the index's family and meets none of the
    // conversion conditions. The converted descriptor owns the bytes at out and has to stay alive
    // until the call returns.
    return searchAlpha(out, room, results, split_chosen, split_allowed, inflections, target);
  }
  // Elision: a leading article such as l' or d' is dropped.
  if (primary_language(language_) != kLanguageEnglish) {
    // Only a one-letter article is recognised, as the apostrophe must be the second byte: l'ami, 5
    // bytes, becomes ami, 3 bytes. The test for more than 2 bytes keeps the remaining word from
    // being empty.
    if (code_page == kCodePageWestern && length > 2 && (text[1] == 0x92 || text[1] == 0x27)) {
      text += 2;
      length -= 2;
    } else if (code_page == kCodePageUtf8 && length > 2) {
      uint32_t first = 0, second = 0;
      const uint32_t n1 = static_cast<uint32_t>(QLVUnicode::read_char_utf8(text, length, first));
      const uint32_t n2 =
          n1 < length
              ? static_cast<uint32_t>(QLVUnicode::read_char_utf8(text + n1, length - n1, second))
              : 0;
      // Measured in decoded characters, because both the letter and the apostrophe may take
      // several bytes. With U+2019 the article l' has n1 = 1 and n2 = 3, so 4 bytes are dropped.
      // The sum must stay below length to leave a word to search.
      if (n1 != 0 && n2 != 0 && n1 + n2 < length && (second == 0x27 || second == 0x2019)) {
        text += n1 + n2;
        length -= n1 + n2;
      }
    }
  }
  CombStorage<IndexState> base_forms;
  bool found = false;
  IndexState state;
  if (main_->search(text, length, state, false, code_page, true, false, false, 0)) {
    found = true;
    store_all_base_equal(state, base_forms);
  }
  // The inflection rules are tried even after an exact hit, since a word can be a headword and
  // also a form of another one.
  if (inflections) {
    const uint32_t version = getInflectionVersion();
    if (version == 2) {
      found = search_inflected_v2(text, length, base_forms, code_page) || found;
    } else if (version == 1) {
      found = search_inflected_v1(text, length, base_forms, code_page) || found;
    }
  }
  if (!found) {
    const uint32_t primary = primary_language(language_);
    const bool compounding = primary == 6 || primary == 7 || primary == 19;
    // If the caller chose splitting, split_allowed alone decides, whatever the language. If not,
    // only the primary languages listed above are split.
    if ((compounding || (split_chosen && split_allowed)) && (!split_chosen || split_allowed))
      found = searchParts(text, length, base_forms, code_page);
  }
  for (uint32_t i = 0; i < base_forms.get_count(); ++i) {
    DictionarySearchResult result;
    result.state = base_forms[i];
    result.index = main_;
    // This is the length after conversion and elision, so it can differ from the length the caller
    // passed in.
    result.length = length;
    if (results.push(result) == CombTable::kNoIndex) break;
  }
  return found;
}

// The search used for the rest of a compound. Unlike searchAlpha it converts nothing, drops no
// article, has no switch for the inflection rules and does not fall back to searchParts, so
// splitting does not nest through it.
bool DictionarySearch::searchAlphaInternal(const uint8_t* text, uint32_t length,
                                           CombStorage<IndexState>& base_forms,
                                           uint32_t code_page) {
  if (main_ == nullptr || !main_->is_open()) return false;
  bool found = false;
  IndexState state;
  if (main_->search(text, length, state, false, code_page, true, false, false, 0)) {
    found = true;
    store_all_base_equal(state, base_forms);
  }
  const uint32_t version = getInflectionVersion();
  if (version == 2) {
    found = search_inflected_v2(text, length, base_forms, code_page) || found;
  } else if (version == 1) {
    found = search_inflected_v1(text, length, base_forms, code_page) || found;
  }
  return found;
}

bool DictionarySearch::retry_rest(const uint8_t* rest, uint32_t length,
                                  CombStorage<IndexState>& list, uint32_t code_page) {
  // Linking elements between the parts: s, e, n; es, en; ens.
  bool found = false;
  // Missing bytes are read as 0, which matches none of the linking letters. The letters are ASCII,
  // so skipping them by bytes stays on a character boundary in UTF-8 too.
  const uint8_t a = length > 0 ? lower_ascii(rest[0]) : 0;
  const uint8_t b = length > 1 ? lower_ascii(rest[1]) : 0;
  const uint8_t c = length > 2 ? lower_ascii(rest[2]) : 0;
  // The three tests are independent and each match is searched: a rest that starts with ens is
  // tried without e, without en and without ens. For Arbeitszimmer split after 6 letters, the rest
  // szimmer is retried as zimmer. Each length test leaves at least one byte.
  if (length > 1 && (a == 's' || a == 'e' || a == 'n'))
    found = searchAlphaInternal(rest + 1, length - 1, list, code_page) || found;
  if (length > 2 && a == 'e' && (b == 's' || b == 'n'))
    found = searchAlphaInternal(rest + 2, length - 2, list, code_page) || found;
  if (length > 3 && a == 'e' && b == 'n' && c == 's')
    found = searchAlphaInternal(rest + 3, length - 3, list, code_page) || found;
  return found;
}

bool DictionarySearch::searchParts(const uint8_t* text, uint32_t length,
                                   CombStorage<IndexState>& list, uint32_t code_page) {
  if (main_ == nullptr || !main_->is_open() || text == nullptr) return false;
  CombStorage<uint32_t> offsets;
  if (!character_offsets(text, length, code_page, offsets)) return false;
  const uint32_t count = offsets.get_count() - 1;
  if (count < kMinCompound) return false;
  // Remembered because the list may already hold entries, and storing a duplicate reports success
  // without adding one.
  const uint32_t before = list.get_count();
  // Each split point is tried, also after a success, so a word that can be divided in several ways
  // yields the parts of each division. A 5-character word has only the split 2 + 3.
  for (uint32_t split = 2; split + 3 <= count; ++split) {
    const uint32_t at = offsets[split];
    IndexState first;
    // The first part must be a headword as it stands; inflected forms are accepted only in the
    // rest. Testing it first spares the more costly searches of the rest at most split points.
    if (!main_->search(text, at, first, false, code_page, true, false, false, 0)) continue;
    const uint8_t* rest = text + at;
    const uint32_t rest_length = length - at;
    bool found = searchAlphaInternal(rest, rest_length, list, code_page);
    if (!found) found = retry_rest(rest, rest_length, list, code_page);
    if (!found) {
      // A doubled letter at the split may serve both parts.
      const uint32_t p = offsets[split - 2], q = offsets[split - 1];
      // Schiffahrt split after Schiff leaves ahrt, which starts too late. Offsets 4 and 5 both
      // hold f, so the rest is searched again from offset 5 as fahrt. The split starts at 2, so
      // offsets[split - 2] exists.
      if (q - p == at - q && std::memcmp(text + p, text + q, q - p) == 0)
        found = searchAlphaInternal(text + q, length - q, list, code_page);
    }
    // The first part is stored only once the rest is found, so a lone leading headword gives no
    // result. Its base forms therefore come after those of the rest.
    if (found) store_all_base_equal(first, list);
  }
  return list.get_count() > before;
}

// ---- CJK and readings --------------------------------------------------------------

bool DictionarySearch::getEntriesInKana(CombStorage<IndexState>& list, int32_t record,
                                        int32_t entry, uint8_t tag) {
  if (!reading_control_ || !reading_control_->is_valid() || main_ == nullptr) return false;
  if (reading_control_->set_entry(IndexState{record, entry}).failed()) return false;
  uint32_t length = 0, per_element = 0;
  // Links are stored as one value per element; a tag with another layout is refused, since its
  // values would be misread as entry numbers.
  if (reading_control_->get_tagged_subgroup(tag, length, per_element).failed() || length == 0 ||
      per_element != 1)
    return false;
  const uint32_t count = reading_control_->get_current_subgroup_nb_elem(length, 1);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t value = 0;
    if (reading_control_->get_next_sub(&value, 1).failed()) break;
    const IndexState state = main_->follow_xlink(value);
    // A link that leads to no main entry is skipped, while a full list ends the loop with what was
    // gathered. The answer is still true, so add_kana_results checks the count itself.
    if (!state.is_none() && list.push(state) == CombTable::kNoIndex) break;
  }
  return true;
}

bool DictionarySearch::add_kana_results(const IndexState& reading_entry, uint8_t tag,
                                        CombStorage<DictionarySearchResult>& results,
                                        uint32_t prefix, uint32_t length) {
  CombStorage<IndexState> linked;
  if (!getEntriesInKana(linked, reading_entry.record, reading_entry.entry, tag)) return false;
  for (uint32_t i = 0; i < linked.get_count(); ++i) {
    DictionarySearchResult result;
    result.state = linked[i];
    // The position belongs to the main index although index names the reading index: it tells the
    // caller which key matched, not where state points.
    result.index = reading_;
    result.prefix = prefix;
    result.length = length;
    // Out of memory still counts as success if an earlier link of this entry was already appended.
    if (results.push(result) == CombTable::kNoIndex) return i > 0;
  }
  return linked.get_count() > 0;
}

// Works in three stages, each tried only if the earlier ones found nothing: equal main entries,
// equal readings, and, with allow_prefix, readings that share the ideographic start of the text.
// The answer and found agree on each return.
bool DictionarySearch::searchCJK(const StrDescriptor& text,
                                 CombStorage<DictionarySearchResult>& results, bool& found,
                                 bool allow_prefix) {
  found = false;
  if (main_ == nullptr || !main_->is_open()) return false;
  IndexState state;
  if (main_->search(text, state, false)) {
    do {
      DictionarySearchResult result;
      result.state = state;
      result.index = main_;
      result.length = text.get_length();
      if (results.push(result) == CombTable::kNoIndex) break;
    } while (main_->next_prev_equal_entry(state, true).ok());
    found = true;
    return true;
  }
  if (reading_ == nullptr || !reading_->is_open()) return false;
  StrDescriptor reading_name;
  // A name that cannot be read finds no link tag: the readings are then
  // listed without their column.
  static_cast<void>(reading_->get_index_name(reading_name));
  // The naming index numbers tables relative to the column base, so the main index's object id is
  // reduced in the same way before the lookup.
  const uint8_t tag =
      getLinkTag(reading_name, main_->get_object_id() - main_->get_column_base(), false);
  if (reading_->search(text, state, false)) {
    do {
      found = add_kana_results(state, tag, results, 0, text.get_length()) || found;
    } while (reading_->next_prev_equal_entry(state, true).ok());
    if (found) return true;
  }
  if (!allow_prefix) return found;
  // Readings that start with the ideographic part of the text.
  CombStorage<uint32_t> offsets;
  if (!character_offsets(text.get_data(), text.get_length(), kCodePageUtf8, offsets)) return found;
  uint32_t chars = offsets.get_count() - 1;
  // Trailing characters that are not ideographs are cut off. For one ideograph followed by two
  // kana of three bytes each, the offsets are 0, 3, 6, 9; chars falls from 3 to 1 and end becomes
  // 3.
  while (chars > 0) {
    uint32_t c = 0;
    QLVUnicode::read_char_utf8(text.get_data() + offsets[chars - 1],
                               offsets[chars] - offsets[chars - 1], c);
    if (QLVUnicode::is_ideograph(c)) break;
    --chars;
  }
  if (chars == 0) return found;
  const uint32_t end = offsets[chars];
  // The answer is ignored because an inexact position will do as a start: the loop below checks
  // the prefix of each entry itself.
  reading_->search(text.get_data(), end, state, false, kCodePageUtf8, true, false, false, 0);
  if (state.is_none()) return found;
  uint8_t key[Index::kScratchSize];
  uint32_t key_length = sizeof key;
  bool lossy = false;
  if (reading_->to_key_form(text.get_data(), end, kCodePageUtf8, key, key_length, lossy).failed())
    return found;
  const SSortorderParams& params = reading_->get_header().get_sort_params();
  for (;;) {
    uint32_t stored_length = 0;
    const uint8_t* stored = reading_->get_entry_string(state, stored_length);
    // Keys are compared in the index's own key form and only over key_length. Entries with the
    // same prefix stand together in sort order, so the first mismatch ends the walk.
    if (stored == nullptr ||
        Index::s_string_compare(key, key_length, stored, stored_length, params, key_length) != 0)
      break;
    StrDescriptor entry_text;
    if (reading_->get_entry_text(state, entry_text, false).ok()) {
      bool ideograph_after = false;
      uint32_t position = 0, seen = 0;
      while (position < entry_text.get_length()) {
        uint32_t c = 0;
        const uint32_t used = entry_text.read_wwchar(position, c);
        if (used == 0) break;
        // The entry may go on in kana but not with a further ideograph, which would make it a
        // longer compound. With chars = 1, an ideograph plus kana is kept and two ideographs are
        // rejected.
        if (seen++ >= chars && QLVUnicode::is_ideograph(c)) ideograph_after = true;
        position += used;
      }
      if (!ideograph_after)
        found = add_kana_results(state, tag, results, 1, entry_text.get_length()) || found;
    }
    // The step is also taken after a rejected entry, since wanted readings can follow it within
    // the same prefix.
    if (reading_->canonize(state, 1) != 0) break;
  }
  return found;
}

// ---- Naming index -------------------------------------------------------------------

uint8_t DictionarySearch::getLinkTag(const StrDescriptor& name, uint32_t number, bool second) {
  // An empty name ends here, which is how searchCJK goes on without a tag when the name of the
  // reading index could not be read.
  if (naming_ == nullptr || !naming_control_ || name.is_empty()) return kNoTag;
  IndexState state;
  if (!naming_->search(name, state, true) || naming_control_->set_entry(state).failed())
    return kNoTag;
  uint32_t length = 0, per_element = 0;
  if (naming_control_
          ->get_tagged_subgroup(second ? kTagKeyTableLinks : kTagTableLinks, length, per_element)
          .failed())
    return kNoTag;
  const uint32_t pairs = naming_control_->get_current_subgroup_nb_elem(length, 2);
  for (uint32_t i = 0; i < pairs; ++i) {
    uint32_t pair[2] = {};
    if (naming_control_->get_next_sub(pair, 2).failed()) break;
    // The first matching pair wins: with the pairs (3, 30) and (5, 31), number 5 gives 31. The tag
    // is cut to one byte, and 255 cannot be told from no tag.
    if (pair[0] == number) return static_cast<uint8_t>(pair[1]);
  }
  return kNoTag;
}

int32_t DictionarySearch::getXlinkColumnId(const StrDescriptor& name, Index*& index) {
  index = nullptr;
  if (main_ == nullptr) return -1;
  Index* found = nullptr;
  // Indexes opened earlier are searched first, so a name is loaded from the book only once while
  // this object lives.
  for (uint32_t i = 0; i < opened_.nb_elem() && found == nullptr; ++i) {
    StrDescriptor opened_name;
    if (opened_[i]->get_index_name(opened_name).ok() && opened_name.compare(name, false) == 0)
      found = opened_[i];
  }
  if (found == nullptr) {
    if (book_ == nullptr) return -1;
    FOwned<Index> opened = f_make<Index>();
    if (!opened || !book_->load_named_index(name, 2, *opened)) return -1;
    // The list takes ownership before the tag is looked up, so the index stays open for later
    // calls even if no tag is found. The pointer handed out is valid as long as this object.
    found = opened_.adopt(std::move(opened));
    if (found == nullptr) return -1;
  }
  StrDescriptor main_name;
  if (main_->get_index_name(main_name).failed()) return -1;
  const uint8_t tag =
      getLinkTag(main_name, found->get_object_id() - found->get_column_base(), true);
  if (tag == kNoTag) return -1;
  index = found;
  return tag;
}
