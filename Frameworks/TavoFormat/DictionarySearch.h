// DictionarySearch: looks a word up in a dictionary book: alphabetic words
// through the main (headword) index, their inflected forms through the
// inflection rules of the inflection index, compound words by splitting
// them, and CJK words through a reading (kana) index. It also resolves the
// cross-link columns that label formats name.
//
// Tags read (IndexEntryControl):
//   main entries       25 link to the base entry (absolute entry number),
//                      40 grammar groups (version-1 inflections),
//                      42 grammar identifiers (version-2 inflections, ascending)
//   naming entries     6 and 7: pairs (table number relative to the column
//                      base, link tag)
//   reading entries    the link tag found through the naming index: absolute
//                      entry numbers of main entries, one value per element
//   inflection index   version 2: key = rule (Inflex.h), 27 grammar
//                      identifiers (ascending); version 1: key = word ending,
//                      7 and 11 triples (ending length, pool reference of the
//                      replacement ending, grammar group count), 24 the
//                      grammar groups of the tag-11 triples in turn
//
// Failure: operations answer false, 255 or -1 and keep the results gathered
// so far; nothing is reported.
//
// Ownership: the indexes given to the constructor and the book are
// borrowed and must outlive the search; indexes it opens by name are its
// own. Thread safety: one thread at a time; searches move the current
// records of the indexes they use.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/Outcome.h"
#include "Foundation/Storage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/Inflex.h"

class EBookPDB;
class IndexEntryControl;

// One hit of a dictionary search.
struct DictionarySearchResult {
  IndexState state;        // the hit in the main index
  Index* index = nullptr;  // the index whose key matched the text
  uint32_t prefix = 0;     // 1 when a reading matched only a prefix of the text
  uint32_t length = 0;     // length of the text that matched
};

class DictionarySearch {
 public:
  static constexpr uint8_t kNoTag = 255;
  // Longest words the inflection searches handle (bytes).
  static constexpr uint32_t kMaxV2Prefix = 29;

  DictionarySearch(Index* main, Index* naming, Index* reading, Index* inflection, uint16_t language,
                   EBookPDB* book);
  ~DictionarySearch();
  DictionarySearch(const DictionarySearch&) = delete;
  DictionarySearch& operator=(const DictionarySearch&) = delete;

  // Looks text (of code_page: 1252, 65001 or 65002) up; appends one result
  // per base form found. True when something was found.
  bool searchAlpha(const uint8_t* text, uint32_t length,
                   CombStorage<DictionarySearchResult>& results, bool split_chosen,
                   bool split_allowed, bool inflections, uint32_t code_page);
  bool searchAlpha(const StrDescriptor& text, CombStorage<DictionarySearchResult>& results,
                   bool split_chosen, bool split_allowed, bool inflections);
  // Exact search plus the inflection search; base forms appended.
  bool searchAlphaInternal(const uint8_t* text, uint32_t length,
                           CombStorage<IndexState>& base_forms, uint32_t code_page);
  // Compound splitting; true when base forms were added.
  bool searchParts(const uint8_t* text, uint32_t length, CombStorage<IndexState>& base_forms,
                   uint32_t code_page);
  // CJK lookup (UTF-8 text) through the main index, then the reading index.
  bool searchCJK(const StrDescriptor& text, CombStorage<DictionarySearchResult>& results,
                 bool& found, bool allow_prefix);

  // Appends the main positions a reading entry links to under tag; false
  // when the tag is absent or not one value per element.
  bool getEntriesInKana(CombStorage<IndexState>& list, int32_t record, int32_t entry, uint8_t tag);
  // Link tag of the pair whose first value is number in the naming entry of
  // name (tag 7 when second, else tag 6); 255 when none.
  uint8_t getLinkTag(const StrDescriptor& name, uint32_t number, bool second);
  // Opens (once) the index named name and answers the link tag from the
  // main index to it; index receives it. -1 when it cannot be had.
  int32_t getXlinkColumnId(const StrDescriptor& name, Index*& index);

  // The base form of the entry at position and of each sort-equal entry
  // after it (tag 25 followed, else the entry itself), appended unless
  // already listed.
  bool store_all_base_equal(const IndexState& position, CombStorage<IndexState>& list);
  bool store_base_form(const IndexState& position, CombStorage<IndexState>& list);

  // ---- Inflection rules ------------------------------------------------------
  // 0 none, 1 word endings, 2 edit rules (from the first inflection entry).
  uint32_t getInflectionVersion();
  bool search_inflected_v1(const uint8_t* text, uint32_t length,
                           CombStorage<IndexState>& base_forms, uint32_t code_page);
  bool search_inflected_v2(const uint8_t* text, uint32_t length,
                           CombStorage<IndexState>& base_forms, uint32_t code_page);
  bool try_use_inflection_rule_v2(const uint8_t* text, uint32_t length,
                                  CombStorage<IndexState>& base_forms, const IndexState& rule_entry,
                                  uint32_t code_page);
  // One of the main entry's tag-40 groups is in groups[0..count).
  bool checkGrammarGroup(const IndexState& main_entry, const uint32_t* groups, uint32_t count);
  // Writes 10 + k, 2, then text[0..length - k) reversed (as much as fits);
  // fails when k is not below length or the output has no room for the
  // two leading bytes.
  static Outcome setup_infl_prefix(uint32_t k, uint8_t* out, uint32_t capacity, const uint8_t* text,
                                   uint32_t length, uint32_t& used, uint32_t& minimum);
  static void revmemcopy(const uint8_t* source, uint8_t* target, uint32_t length);
  static bool isInflectionCtrlChar(uint32_t c) { return Inflex<unsigned char>::is_control(c); }

  Index* get_main_index() const { return main_; }

 private:
  bool search_prefix_rules(const uint8_t* text, uint32_t length, const uint8_t* prefix,
                           uint32_t longest, uint32_t shortest, CombStorage<IndexState>& base_forms,
                           uint32_t code_page);
  bool retry_rest(const uint8_t* rest, uint32_t length, CombStorage<IndexState>& list,
                  uint32_t code_page);
  bool add_kana_results(const IndexState& reading_entry, uint8_t tag,
                        CombStorage<DictionarySearchResult>& results, uint32_t prefix,
                        uint32_t length);

  Index* main_;
  Index* naming_;
  Index* reading_;
  Index* inflection_;
  uint16_t language_;
  std::unique_ptr<IndexEntryControl> main_control_;
  std::unique_ptr<IndexEntryControl> naming_control_;
  std::unique_ptr<IndexEntryControl> reading_control_;
  std::unique_ptr<IndexEntryControl> inflection_control_;
  std::unique_ptr<IndexEntryControl> inflection_control2_;
  EBookPDB* book_;
  OwnedList<Index> opened_;
  Inflex<unsigned char> rules_;
};

// Appends state to list unless an equal position is there; false when out
// of memory.
bool f_add_unique_state(CombStorage<IndexState>& list, const IndexState& state);
