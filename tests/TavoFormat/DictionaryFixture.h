// Dictionary books for tests, written with the test-side index writer.
//
// Western dictionary (record base 1):
//   main (default 0, Windows-1252, case-folding ORDT, '-' and ' '
//     ignorable): headwords with tags 25 (base entry), 40 (grammar groups),
//     42 (grammar identifiers = inflection-table entry numbers), 5 (label
//     template), 3 (indent), 4 (style: homograph mark in bits 5-8), 10 (pos:
//     pool strings), 12 (numbers), 13 (synonyms: entries of key table syn)
//   inflex (default 6): version-2 rules "\x02s" (entry 0) and
//     "\x02sei\x03y" (entry 1), each with tag 27 = its own number, tag 5 the
//     rule name ("s-plural", "y-plural") and tag 26 its number
//   naming (default 7): "main" (tag 1 its table, tag 7 a link to syn by
//     tag 13), "num" (column, tag 12, type 3), "pos" (column, tag 10, type
//     0), "syn" (tag 2: key table)
//   syn: key table "big", "huge", "large"
// Japanese dictionary: main (UTF-8) 日本, 日本語, 漢字, 食べる, 食事;
//   readings (default 9, UTF-8) linking through tag 30 (found through the
//   naming entry "kana": tag 6 pair (main, 30)).
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "IndexedBookSupport.h"
#include "TavoFormat/EBookPDB.h"

namespace dictionarytest {

using indexedbook::BookBuilder;
using indextest::Entry;
using indextest::IndexLayout;
using indextest::PoolBuilder;
using indextest::TagDef;
using indextest::TagValues;

constexpr uint16_t kBase = 1;

inline uint32_t rel(uint16_t record) {
  return record - kBase;
}

// A case-folding weight table; '-' and ' ' are ignorable.
inline std::string folding_ordt() {
  std::string t(256, '\0');
  for (int c = 0; c < 256; ++c) t[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  t['-'] = 0;
  t[' '] = 0;
  return t;
}

// Entries sorted bytewise; links (tag 25 to another key) resolved to
// absolute numbers. links: key -> the key it links to.
inline std::vector<Entry> resolve(std::vector<Entry> entries,
                                  const std::map<std::string, std::string>& links = {}) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (Entry& e : entries) {
    auto link = links.find(e.key);
    if (link == links.end()) continue;
    for (uint32_t i = 0; i < entries.size(); ++i) {
      if (entries[i].key == link->second) e.tags.push_back(TagValues{25, {i}});
    }
  }
  return entries;
}

inline uint32_t number_of(const std::vector<Entry>& entries, const std::string& key) {
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].key == key) return i;
  return 0xFFFFFFFF;
}

struct WesternBook {
  BookBuilder builder{"<html><body>dictionary</body></html>"};
  uint16_t main = 0, inflex = 0, naming = 0, syn = 0;
  std::vector<Entry> main_entries;
  std::vector<Entry> rules;

  WesternBook() {
    // Records: main, inflex, syn, naming; the record numbers are known up
    // front (one data record, one pool record where there is a pool).
    const uint16_t first = builder.record_count();
    main = first;                              // header, data, pool
    inflex = static_cast<uint16_t>(main + 3);  // header, data, pool
    syn = static_cast<uint16_t>(inflex + 3);   // header, data
    naming = static_cast<uint16_t>(syn + 2);

    PoolBuilder rule_pool;
    const uint32_t s_plural = rule_pool.add("s-plural");
    const uint32_t y_plural = rule_pool.add("y-plural");
    rules =
        resolve({Entry{"\x02s", {{27, {0}}, {5, {s_plural}}, {26, {0}}}, {}},
                 Entry{std::string("\x02sei\x03y"), {{27, {1}}, {5, {y_plural}}, {26, {1}}}, {}}});
    IndexLayout inflex_layout;
    inflex_layout.tagx = {TagDef{27, 1, 0x03, 0}, TagDef{5, 1, 0x0C, 0}, TagDef{26, 1, 0x30, 0},
                          indextest::separator()};
    inflex_layout.entries = rules;
    inflex_layout.pool_records = rule_pool.records();
    inflex_layout.name = "inflex";

    PoolBuilder pool;
    const uint32_t verb = pool.add("verb"), noun = pool.add("noun");
    const uint32_t paren = pool.add("orth (pos)");
    const uint32_t all = pool.add("orth': 'pos|, |");
    const uint32_t synonyms = pool.add("orth'='syn|; |");
    const uint32_t bad = pool.add("orth colour");
    main_entries = resolve(
        {Entry{"argent", {}, {}}, Entry{"arbeit", {}, {}}, Entry{"haus", {}, {}},
         Entry{"t\xfcr", {}, {}}, Entry{"zeit", {}, {}}, Entry{"schiff", {}, {}},
         Entry{"fahrt", {}, {}}, Entry{"cat", {{42, {0}}}, {}}, Entry{"pony", {{42, {1}}}, {}},
         Entry{"dog", {{42, {5}}}, {}}, Entry{"mouse", {}, {}}, Entry{"mice", {}, {}},
         Entry{"bank", {{4, {0x20}}}, {}}, Entry{"bank", {{4, {0x40}}}, {}},
         Entry{"xxindented", {{3, {2}}, {4, {0x100}}}, {}},
         Entry{"run", {{5, {paren}}, {10, {verb, noun}}, {12, {7, 8, 9}}}, {}},
         Entry{"walk", {{5, {all}}, {10, {verb, noun}}}, {}},
         Entry{"great", {{5, {synonyms}}, {13, {0, 2}}}, {}}, Entry{"broken", {{5, {bad}}}, {}}},
        {{"mice", "mouse"}});
    IndexLayout main_layout;
    main_layout.tagx = {TagDef{25, 1, 0x01, 0}, TagDef{40, 1, 0x06, 0}, TagDef{42, 1, 0x18, 0},
                        TagDef{5, 1, 0x20, 0},  TagDef{3, 1, 0x40, 0},  TagDef{4, 1, 0x80, 0},
                        indextest::separator(), TagDef{10, 1, 0x03, 0}, TagDef{12, 1, 0x0C, 0},
                        TagDef{13, 1, 0x30, 0}, indextest::separator()};
    main_layout.ordt = folding_ordt();
    main_layout.language = 0xFFFF;
    main_layout.entries = main_entries;
    main_layout.pool_records = pool.records();
    main_layout.name = "main";

    IndexLayout syn_layout = indexedbook::index_layout(
        {TagDef{1, 1, 0x01, 0}},
        {Entry{"big", {}, {}}, Entry{"huge", {}, {}}, Entry{"large", {}, {}}});
    syn_layout.name = "syn";

    IndexLayout naming_layout = indexedbook::index_layout(
        {TagDef{1, 1, 0x01, 0}, TagDef{2, 1, 0x02, 0}, TagDef{6, 2, 0x0C, 0}, TagDef{7, 2, 0x30, 0},
         indextest::separator(), TagDef{11, 3, 0x03, 0}},
        {Entry{"main", {{1, {rel(main)}}, {7, {rel(syn), 13}}}, {}},
         Entry{"num", {{11, {3, rel(main), 12}}}, {}}, Entry{"pos", {{11, {0, rel(main), 10}}}, {}},
         Entry{"syn", {{2, {rel(syn)}}}, {}}});
    naming_layout.code_page = 1252;

    EXPECT_EQ(builder.add_index(main_layout, EBookPDB::DEFAULT_INDEX_MAIN), main);
    EXPECT_EQ(builder.add_index(inflex_layout, EBookPDB::DEFAULT_INDEX_INFLECTIONS), inflex);
    EXPECT_EQ(builder.add_index(syn_layout), syn);
    EXPECT_EQ(builder.add_index(naming_layout, EBookPDB::DEFAULT_INDEX_NAMING), naming);
    builder.set_record_base(kBase);
  }

  uint32_t number(const std::string& key) const { return number_of(main_entries, key); }
};

struct JapaneseBook {
  BookBuilder builder{"<html><body>jisho</body></html>"};
  uint16_t main = 0, reading = 0, naming = 0;
  std::vector<Entry> main_entries;

  JapaneseBook() {
    main_entries = resolve({Entry{"日本", {}, {}}, Entry{"日本語", {}, {}}, Entry{"漢字", {}, {}},
                            Entry{"食べる", {}, {}}, Entry{"食事", {}, {}}});
    auto n = [&](const char* key) { return number_of(main_entries, key); };
    IndexLayout main_layout = indexedbook::index_layout({TagDef{1, 1, 0x01, 0}}, main_entries);
    main_layout.name = "main";
    IndexLayout reading_layout = indexedbook::index_layout(
        {TagDef{30, 1, 0x03, 0}},
        {Entry{"かんじ", {{30, {n("漢字")}}}, {}}, Entry{"にほん", {{30, {n("日本")}}}, {}},
         Entry{"にほんご", {{30, {n("日本語")}}}, {}}, Entry{"しょくじ", {{30, {n("食事")}}}, {}},
         Entry{"食べる", {{30, {n("食べる")}}}, {}}, Entry{"食事", {{30, {n("食事")}}}, {}}});
    reading_layout.name = "kana";
    main = builder.add_index(main_layout, EBookPDB::DEFAULT_INDEX_MAIN);
    reading = builder.add_index(reading_layout, EBookPDB::DEFAULT_INDEX_LOOKUP_KEYS);
    naming =
        builder.add_index(indexedbook::index_layout({TagDef{6, 2, 0x03, 0}},
                                                    {Entry{"kana", {{6, {rel(main), 30}}}, {}}}),
                          EBookPDB::DEFAULT_INDEX_NAMING);
    builder.set_record_base(kBase);
  }

  uint32_t number(const std::string& key) const { return number_of(main_entries, key); }
};

}  // namespace dictionarytest
