// Dictionary search over fixture dictionaries: inflection rules (both
// directions, with and without the match test), inflected forms through
// version-2 and version-1 inflection indexes, elision, compound splitting,
// CJK readings, cross-link columns, and the dictionary functions of the
// lookup index.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DictionaryFixture.h"
#include "Foundation/Language.h"
#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/Inflex.h"

namespace {

using namespace dictionarytest;

// Borrows the string's buffer. Given a literal, it points into a temporary std::string that lives
// until the end of the full expression, so the pointer may be used inside the same call but must
// not be stored.
const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// Control bytes as the cases use them: 2 removes and 3 adds at the end, 1 removes and 4 adds at
// the start, and 0x0a + n skips n characters at the end first. Characters at the end are listed
// last one first, so "\x02sei\x03y" takes s, e and i off "ponies" and appends y. Read in reverse,
// the same rule takes y off "pony" and appends "ies".
TEST(Inflex, RulesInBothDirections) {
  struct Case {
    std::string rule;
    std::string word;
    bool reverse;
    bool check;
    const char* result;  // null: the rule fails
  } cases[] = {
      {"\x02sei\x03y", "ponies", false, true, "pony"},
      {"\x02sei\x03y", "ponds", false, true, nullptr},  // the second removed character differs
      {"\x0c\x02"
       "a",
       "xaby", false, true, "xby"},  // keep 2, then remove an a
      {"\x0c\x02"
       "a",
       "xyby", false, true, nullptr},
      {"\x01ge\x02t", "gemacht", false, true, "mach"},
      {"\x01ge\x02t", "xemacht", false, true, nullptr},  // the start must match too
      {"\x02sei\x03y", "pony", true, true, "ponies"},    // reverse: 3 removes, 2 adds
      {"\x01ge\x02t", "mach", true, true, "gemacht"},
      {"\x04un", "do", false, true, "undo"},
      {"\x03s", "cat", false, true, "cats"},
      {"\x0a", "word", false, true, "word"},  // keep nothing, change nothing
      {"", "same", false, true, "same"},      // no rule: the word itself
      // Without the match test a rule longer than the word removes the
      // whole word and no more.
      {"\x02"
       "abcdefgh\x03z",
       "ab", false, false, "z"},
      {"\x01"
       "abcdef",
       "ab", false, false, ""},
  };
  // One object serves all cases, so each result is compared before the next apply call and no case
  // relies on an earlier pointer staying valid.
  Inflex<unsigned char> inflex;
  for (const Case& c : cases) {
    uint32_t length = 0;
    // An empty rule is passed as a null pointer with length 0, so that case covers the absent
    // rule.
    const uint8_t* out =
        inflex.apply(c.reverse, bytes(c.word), static_cast<uint32_t>(c.word.size()),
                     c.rule.empty() ? nullptr : bytes(c.rule), static_cast<uint32_t>(c.rule.size()),
                     length, c.check);
    // Failure is a null pointer, not an empty word: the last case strips "ab" completely and must
    // still return a non-null pointer with length 0.
    if (c.result == nullptr) {
      EXPECT_EQ(out, nullptr) << c.word;
    } else {
      ASSERT_NE(out, nullptr) << c.word;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), length), c.result) << c.word;
    }
  }
  // Starts at a nonzero value so that the zero below proves apply resets the length when it
  // refuses a null word.
  uint32_t length = 7;
  EXPECT_EQ(inflex.apply(false, nullptr, 3, bytes("\x02s"), 2, length, true), nullptr);
  EXPECT_EQ(length, 0u);
}

// A western dictionary book opened, with its indexes.
struct OpenWestern {
  // Test cases must assert opened before they use the indexes. The loads are chained with &&, so
  // after one failure the later indexes stay unopened.
  WesternBook fixture;
  EBookPDB book;
  Index main, inflex, naming;
  bool opened = false;

  OpenWestern() {
    uint16_t record = 0;
    // release() gives up the smart pointer's ownership and passes the raw database to the book.
    opened = book.open(fixture.builder.database().release(), true, 1252) == OPEN_OK &&
             book.load_default_index(EBookPDB::DEFAULT_INDEX_MAIN, record, main) &&
             book.load_default_index(EBookPDB::DEFAULT_INDEX_INFLECTIONS, record, inflex) &&
             book.load_default_index(EBookPDB::DEFAULT_INDEX_NAMING, record, naming);
  }

  // The keys of the results as UTF-8.
  std::vector<std::string> keys(const CombStorage<DictionarySearchResult>& results) {
    // Keeps the order of the results, so comparisons with this list also check the ranking. The
    // states are read through main, which suits results whose state belongs to the main index.
    std::vector<std::string> out;
    for (uint32_t i = 0; i < results.get_count(); ++i) {
      StrDescriptor text;
      EXPECT_TRUE(main.get_entry_text(results[i].state, text, false).ok());
      std::string key = text.cpp_str();
      // The two "bank" entries are told apart by their number.
      if (key == "bank") key += std::to_string(main.make_xlink(results[i].state));
      out.push_back(key);
    }
    return out;
  }
};

TEST(DictionarySearch, HeadwordsOfInflectedCompoundAndElidedWords) {
  OpenWestern w;
  ASSERT_TRUE(w.opened);
  const uint16_t en = f_find_lid("en", 2), fr = f_find_lid("fr", 2), de = f_find_lid("de", 2);
  // number() returns the first match. The fixture's stable sort keeps the two equal keys side by
  // side, so the second is one higher: "arbeit" is 0, "argent" 1, and the banks are 2 and 3.
  const std::string bank0 = "bank" + std::to_string(w.fixture.number("bank"));
  const std::string bank1 = "bank" + std::to_string(w.fixture.number("bank") + 1);
  // An inflected form counts only if the rule's number is among the headword's tag 42 values.
  // "ponies" becomes "pony" by rule 1, and pony lists 1. "dogs" becomes "dog" by rule 0, but dog
  // lists 5, so nothing is found.
  struct Case {
    uint16_t language;
    // Where a hex escape is followed by a letter from a to f, the literal is cut in two, since the
    // compiler would otherwise read that letter as part of the escape.
    std::string text;  // Windows-1252
    std::vector<std::string> found;
  } cases[] = {
      {en, "ponies", {"pony"}},      // rule "\x02sei\x03y", grammar identifier 1
      {en, "cats", {"cat"}},         // rule "\x02s"
      {en, "dogs", {}},              // the rule's identifier is not the headword's
      {en, "mice", {"mouse"}},       // an entry that links to its base form
      {en, "BANK", {bank0, bank1}},  // every sort-equal entry
      {fr, "d'argent", {"argent"}},  // elision
      {fr,
       "d\x92"
       "argent",
       {"argent"}},
      {en, "d'argent", {}},                     // not in English
      {de, "haust\xfcr", {"tür", "haus"}},      // the second part first
      {de, "arbeitszeit", {"zeit", "arbeit"}},  // a linking s
      {de, "schiffahrt", {"fahrt", "schiff"}},  // a doubled letter serves both parts
      {de, "hazt", {}},                         // four characters are never split
      {en, "haust\xfcr", {}},                   // English does not split unless asked
  };
  for (const Case& c : cases) {
    // The language is fixed at construction, so each case needs its own search object.
    DictionarySearch search(&w.main, &w.naming, nullptr, &w.inflex, c.language, &w.book);
    CombStorage<DictionarySearchResult> results;
    // The first two flags ask for splitting, the third for inflected forms, and the last argument
    // is the code page of the text. German words are split even with both split flags off.
    const bool found = search.searchAlpha(bytes(c.text), static_cast<uint32_t>(c.text.size()),
                                          results, false, false, true, 1252);
    // The return value must agree with the list: true exactly when something was found.
    EXPECT_EQ(found, !c.found.empty()) << c.text;
    EXPECT_EQ(w.keys(results), c.found) << c.text;
    for (uint32_t i = 0; i < results.get_count(); ++i) {
      EXPECT_EQ(results[i].index, &w.main);
      EXPECT_EQ(results[i].prefix, 0u);
    }
  }
  // English splits when both split flags are set.
  DictionarySearch english(&w.main, &w.naming, nullptr, &w.inflex, en, &w.book);
  CombStorage<DictionarySearchResult> results;
  // The length 7 counts bytes: the u with umlaut is one byte in Windows-1252.
  EXPECT_TRUE(english.searchAlpha(bytes("haust\xfcr"), 7, results, true, true, true, 1252));
  EXPECT_EQ(w.keys(results), (std::vector<std::string>{"tür", "haus"}));
  // Without inflections asked for, ponies is not found.
  results.empty();
  // The same object found compounds just before, so the miss comes from the flags and not from its
  // setup.
  EXPECT_FALSE(english.searchAlpha(bytes("ponies"), 6, results, false, false, false, 1252));
}

TEST(DictionarySearch, TextsOfOtherCodePagesAreFitted) {
  OpenWestern w;
  ASSERT_TRUE(w.opened);
  DictionarySearch search(&w.main, &w.naming, nullptr, &w.inflex, f_find_lid("de", 2), &w.book);
  CombStorage<DictionarySearchResult> results;
  // No code page is passed here; the descriptor's UTF-8 text still has to reach the Windows-1252
  // keys.
  EXPECT_TRUE(search.searchAlpha(sd("t\xc3\xbcr"), results, false, false, true));  // UTF-8
  const std::u16string units = u"haust\u00fcr";
  // The length is in bytes even for UTF-16 text: 7 units make 14 bytes.
  EXPECT_TRUE(search.searchAlpha(reinterpret_cast<const uint8_t*>(units.data()),
                                 static_cast<uint32_t>(2 * units.size()), results, false, false,
                                 true, 65002));
  // Searches append to the storage. The first "tür" is from the UTF-8 call, the other two entries
  // are from the UTF-16 call.
  EXPECT_EQ(w.keys(results), (std::vector<std::string>{"tür", "tür", "haus"}));
}

TEST(DictionarySearch, InflectionVersionsAndLongWords) {
  OpenWestern w;
  ASSERT_TRUE(w.opened);
  // The version follows from the tags of the inflection index's first entry; the fixture's rules
  // carry tag 27, which gives 2.
  DictionarySearch v2(&w.main, nullptr, nullptr, &w.inflex, 9, &w.book);
  EXPECT_EQ(v2.getInflectionVersion(), 2u);
  DictionarySearch none(&w.main, nullptr, nullptr, nullptr, 9, &w.book);
  EXPECT_EQ(none.getInflectionVersion(), 0u);
  // An inflection index whose first entry has neither tag 7, 11 nor 27.
  IndexLayout empty_rules;
  empty_rules.tagx = {TagDef{1, 1, 0x01, 0}, indextest::separator()};
  empty_rules.entries = {Entry{"x", {{1, {3}}}, {}}};
  uint16_t header = 0;
  // db keeps ownership while the index receives a raw pointer, so db is declared first and
  // outlives the index.
  auto db = indextest::index_db(empty_rules, header);
  Index other;
  ASSERT_TRUE(other.open(db.get(), header).ok());
  DictionarySearch version0(&w.main, nullptr, nullptr, &other, 9, &w.book);
  EXPECT_EQ(version0.getInflectionVersion(), 0u);
  CombStorage<IndexState> forms;
  // Without a known version no rule is tried, even for a word that the version-2 index resolves.
  EXPECT_FALSE(version0.searchAlphaInternal(bytes("ponies"), 6, forms, 1252));

  // The version-2 prefixes use the first 29 bytes of a word.
  uint8_t prefix[40];
  uint32_t used = 0, minimum = 0;
  // The first argument is how many characters at the end are skipped. With 2, "ef" is left out and
  // the rest is written backwards as "dcba" behind the bytes 0x0c (0x0a + 2) and 0x02, which is
  // the start of a matching rule key.
  EXPECT_TRUE(
      DictionarySearch::setup_infl_prefix(2, prefix, 40, bytes("abcdef"), 6, used, minimum).ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(prefix), used),
            "\x0c\x02"
            "dcba");
  EXPECT_EQ(minimum, 3u);
  // Skipping all six characters leaves nothing to remove, so no prefix can be built.
  EXPECT_TRUE(DictionarySearch::setup_infl_prefix(6, prefix, 40, bytes("abcdef"), 6, used, minimum)
                  .failed());
  // 29 + 6 = 35 bytes. The ending "ies" starts at byte 33, beyond the part the prefixes cover.
  const std::string long_word = std::string(29, 'x') + "ponies";
  forms.empty();
  EXPECT_FALSE(v2.search_inflected_v2(bytes(long_word), 35, forms, 1252));
}

TEST(DictionarySearch, VersionOneEndings) {
  OpenWestern w;
  ASSERT_TRUE(w.opened);
  // Endings: "s" -> "" (tag 7, unconditional); "ies" -> "y" bound to group
  // 5 (tag 11, groups in tag 24); "es" -> "e" bound to group 9 without
  // tag 24 (never applies).
  IndexLayout layout;
  // Tags 7 and 11 take three values per entry; the middle one is the pool offset of the
  // replacement ending.
  layout.tagx = {TagDef{7, 3, 0x03, 0}, TagDef{11, 3, 0x0C, 0}, TagDef{24, 1, 0x30, 0},
                 indextest::separator()};
  PoolBuilder pool;
  const uint32_t empty = pool.add(""), y = pool.add("y"), e = pool.add("e");
  // The key is the ending to remove. The entries are written in byte order by hand, as resolve()
  // is not used here.
  layout.entries = {Entry{"es", {{11, {1, e, 1}}}, {}},
                    Entry{"ies", {{11, {1, y, 1}}, {24, {5}}}, {}},
                    Entry{"s", {{7, {0, empty, 0}}}, {}}};
  layout.pool_records = pool.records();
  uint16_t header = 0;
  auto db = indextest::index_db(layout, header);
  Index endings;
  ASSERT_TRUE(endings.open(db.get(), header).ok());
  DictionarySearch search(&w.main, nullptr, nullptr, &endings, 9, &w.book);
  // The first entry, "es", has tag 11, which is enough for version 1.
  EXPECT_EQ(search.getInflectionVersion(), 1u);
  // "cats" loses s and gives "cat". "ponies" could give "pony" through "ies", but that ending is
  // bound to group 5, and taking off s leaves "ponie", which is no entry. "mices" gives "mice",
  // which carries a tag 25 link.
  struct Case {
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      {"cats", {"cat"}},
      {"ponies", {}},  // pony lists no tag-40 group 5
      {"mices", {}},   // mice links to a base form: not a headword
      {"ca", {}},      // two characters are too short
  };
  for (const Case& c : cases) {
    CombStorage<DictionarySearchResult> results;
    // The return value is not checked here; the key list below decides.
    search.searchAlpha(bytes(c.text), static_cast<uint32_t>(std::string(c.text).size()), results,
                       false, false, true, 1252);
    EXPECT_EQ(w.keys(results), c.found) << c.text;
  }
}

TEST(DictionarySearch, CjkReadings) {
  JapaneseBook fixture;
  EBookPDB book;
  ASSERT_EQ(book.open(fixture.builder.database().release(), true, 65001), OPEN_OK);
  Index main, reading, naming;
  uint16_t record = 0;
  ASSERT_TRUE(book.load_default_index(EBookPDB::DEFAULT_INDEX_MAIN, record, main));
  ASSERT_TRUE(book.load_default_index(EBookPDB::DEFAULT_INDEX_LOOKUP_KEYS, record, reading));
  ASSERT_TRUE(book.load_default_index(EBookPDB::DEFAULT_INDEX_NAMING, record, naming));
  // The reading index goes in third and there is no inflection index, so hits come from headwords
  // or readings alone.
  DictionarySearch search(&main, &naming, &reading, nullptr, f_find_lid("ja", 2), &book);
  struct Case {
    const char* text;
    bool allow_prefix;
    std::vector<std::string> found;
    // For 食べた the value is 1, although 食 takes three bytes in UTF-8.
    uint32_t prefix;
    // The index where the match was made, which differs from main for readings.
    Index* index;
  } cases[] = {
      {"日本", false, {"日本"}, 0, &main},       // the headword itself
      {"にほん", false, {"日本"}, 0, &reading},  // a kana reading
      {"にほんご", false, {"日本語"}, 0, &reading},
      {"食べた", true, {"食べる"}, 1, &reading},  // readings after the ideographic part
      {"食べた", false, {}, 0, nullptr},
      {"ひらがな", true, {}, 0, nullptr},  // nothing ideographic to start from
  };
  for (const Case& c : cases) {
    CombStorage<DictionarySearchResult> results;
    bool found = false;
    search.searchCJK(sd(c.text), results, found, c.allow_prefix);
    EXPECT_EQ(found, !c.found.empty()) << c.text;
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < results.get_count(); ++i) {
      StrDescriptor text;
      // States are read through main even when the hit came from the reading index: the tag 30
      // link has already been followed to the headword.
      EXPECT_TRUE(main.get_entry_text(results[i].state, text, false).ok());
      keys.push_back(text.cpp_str());
      EXPECT_EQ(results[i].prefix, c.prefix) << c.text;
      EXPECT_EQ(results[i].index, c.index) << c.text;
    }
    EXPECT_EQ(keys, c.found) << c.text;
  }
  // The naming entry stores record numbers relative to the record base, so the base is subtracted
  // before the pair (main, 30) can match. 255 means that no tag was found.
  EXPECT_EQ(search.getLinkTag(sd("kana"), fixture.main - kBase, false), 30);
  EXPECT_EQ(search.getLinkTag(sd("kana"), fixture.main - kBase, true), 255);
  EXPECT_EQ(search.getLinkTag(sd("absent"), 0, false), 255);
}

TEST(DictionarySearch, CrossLinkIndexesAreOpenedOnce) {
  OpenWestern w;
  ASSERT_TRUE(w.opened);
  DictionarySearch search(&w.main, &w.naming, nullptr, &w.inflex, 9, &w.book);
  Index* first = nullptr;
  Index* second = nullptr;
  // The naming entry "main" pairs syn with tag 13, so 13 is the column of main whose values are
  // entry numbers in syn. The call also opens syn and returns it through the reference.
  EXPECT_EQ(search.getXlinkColumnId(sd("syn"), first), 13);
  ASSERT_NE(first, nullptr);
  // The object id is the absolute record number, unlike the relative one in the naming index.
  EXPECT_EQ(first->get_object_id(), w.fixture.syn);
  EXPECT_EQ(search.getXlinkColumnId(sd("syn"), second), 13);
  // The search object keeps the opened index, so a second request returns the same pointer.
  // Callers here do not release it.
  EXPECT_EQ(first, second);
  EXPECT_EQ(search.getXlinkColumnId(sd("absent"), second), -1);
  // The naming index is present, but without a book the linked index cannot be opened.
  DictionarySearch bookless(&w.main, &w.naming, nullptr, nullptr, 9, nullptr);
  EXPECT_EQ(bookless.getXlinkColumnId(sd("syn"), second), -1);
}

// ---- The lookup index's dictionary functions ----------------------------------------

struct WesternDocument {
  WesternBook fixture;
  EBookPDBDocument* document = nullptr;
  EmbeddedIndex* main = nullptr;

  explicit WesternDocument(const char* input_language = "en") {
    // Must come before the database is handed over. The language set here decides whether the
    // document's searches split compounds.
    fixture.builder.set_field(96, f_find_lid(input_language, 2));
    // Google Test's fatal assertions cannot be used in a constructor, so failures leave document
    // or main null and each test case asserts main.
    EXPECT_EQ(EBookPDBDocument::open_document(fixture.builder.database().release(), document, 1252),
              OPEN_OK);
    if (document) main = get("special_table=default");
  }
  // Gives back the references in reverse order, the index before its document.
  ~WesternDocument() {
    if (main) main->release();
    if (document) document->release();
  }
  // The returned index carries its own reference, which outlasts the release of object here. The
  // caller must release it.
  EmbeddedIndex* get(const std::string& name) {
    EmbeddedObject* object = document->get_object(sd(name), nullptr);
    EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
    if (object) object->release();
    return index;
  }
};

TEST(EmbeddedIndexDictionary, CombinedSearchOnlyOnTheLookupIndex) {
  WesternDocument d("de");
  ASSERT_NE(d.main, nullptr);
  CombStorage<IndexState> results;
  EXPECT_TRUE(d.main->search_combo(sd("haust\xc3\xbcr"), results, false, false, true));
  ASSERT_EQ(results.get_count(), 2u);
  // Results are compared by entry number: "tür" is 15 and "haus" 9, so the second part of the
  // compound still comes first.
  EXPECT_EQ(d.main->make_xlink(results[0]), d.fixture.number("t\xfcr"));
  EXPECT_EQ(d.main->make_xlink(results[1]), d.fixture.number("haus"));
  const std::u16string units = u"ponies";
  // Clears the storage, unlike empty() of the standard containers. Without it the two German
  // results would add to the count below.
  results.empty();
  // The length counts UTF-16 units here, not bytes.
  EXPECT_TRUE(d.main->search_combo(reinterpret_cast<const uint16_t*>(units.data()), 6, results,
                                   false, false, true));
  ASSERT_EQ(results.get_count(), 1u);
  EXPECT_EQ(d.main->make_xlink(results[0]), d.fixture.number("pony"));

  // "big" is a key of this table, so the refusals below are due to the kind of index and not to a
  // missing word.
  EmbeddedIndex* syn = d.get("key_table=syn");
  ASSERT_NE(syn, nullptr);
  results.empty();
  EXPECT_FALSE(syn->search_combo(sd("big"), results, false, false, true));
  EXPECT_EQ(results.get_count(), 0u);
  // Starts as true so that the check below proves search_cjk resets it.
  bool found = true;
  CombStorage<SDictionaryResult> cjk;
  EXPECT_FALSE(syn->search_cjk(sd("big"), cjk, nullptr, nullptr, 65001, found, false));
  EXPECT_FALSE(found);
  syn->release();
}

TEST(EmbeddedIndexDictionary, NamedInflectionsAndInflectedForms) {
  WesternDocument d;
  ASSERT_NE(d.main, nullptr);
  // The number and the whole name must both fit: rule 1 is "y-plural", while the same name under
  // 0, a shortened name or the number 9 gives 0xFFFFFFFF.
  EXPECT_EQ(d.main->find_inflection(1, bytes("y-plural"), 8), 1u);
  EXPECT_EQ(d.main->find_inflection(0, bytes("s-plural"), 8), 0u);
  EXPECT_EQ(d.main->find_inflection(0, bytes("y-plural"), 8), 0xFFFFFFFFu);
  EXPECT_EQ(d.main->find_inflection(0, bytes("s-plura"), 7), 0xFFFFFFFFu);
  EXPECT_EQ(d.main->find_inflection(9, bytes("s-plural"), 8), 0xFFFFFFFFu);
  const std::u16string name = u"y-plural";
  EXPECT_EQ(d.main->find_inflection(1, reinterpret_cast<const uint16_t*>(name.data()), 8), 1u);
  // U+4E00 has no place in Windows-1252, so this name cannot equal any rule name of the book.
  const std::u16string unmappable = u"y-\u4e00";
  EXPECT_EQ(d.main->find_inflection(1, reinterpret_cast<const uint16_t*>(unmappable.data()), 3),
            0xFFFFFFFFu);

  StrDescriptor out;
  // Applies the rule in reverse: rule 1 takes y off "pony" and appends "ies".
  d.main->inflect(d.main->follow_xlink(d.fixture.number("pony")), 1, out);
  EXPECT_EQ(out.cpp_str(), "ponies");
  d.main->inflect(d.main->follow_xlink(d.fixture.number("cat")), 0, out);
  EXPECT_EQ(out.cpp_str(), "cats");
  // There are just rules 0 and 1. out still holds "cats" from the call before, so an empty result
  // proves it is cleared.
  d.main->inflect(d.main->follow_xlink(d.fixture.number("cat")), 7, out);
  EXPECT_TRUE(out.is_empty());
  // Returns the raw rule, control bytes included, not its name.
  d.main->get_gramgrp_text(1, out);
  EXPECT_EQ(out.cpp_str(), "\x02sei\x03y");
  d.main->get_gramgrp_text(2, out);
  EXPECT_TRUE(out.is_empty());
}

}  // namespace
