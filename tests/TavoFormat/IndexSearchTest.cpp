// Index key search: comparison of keys under the index's sort parameters,
// the search key's conversion into the key form (code pages, LIGT, Unicode
// index codes), the two-level search with its walk over sort-equal entries,
// wildcard matching of entries, significant lengths, long keys and damaged
// records. Indexes are written by the test writer (support/IndexWriter.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexGlob.h"
#include "TavoFormat/IndexSortOrder.h"
#include "support/IndexWriter.h"

using namespace indextest;

namespace {

constexpr uint32_t kWestern = 1252;
constexpr uint32_t kUtf8 = 65001;
constexpr uint32_t kUtf16 = 65002;

const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
uint32_t size(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

// Letters weigh as their lower case, "-" and " " are ignorable, every other
// byte weighs itself.
std::string folding_ordt() {
  std::string table(256, '\0');
  for (int b = 0; b < 256; ++b) table[b] = static_cast<char>(b);
  for (int b = 'A'; b <= 'Z'; ++b) table[b] = static_cast<char>(b - 'A' + 'a');
  table['-'] = 0;
  table[' '] = 0;
  return table;
}

// The key's weights without the ignorable ones, as the model orders keys.
std::string weights_of(const std::string& key, const std::string& ordt) {
  std::string out;
  for (char c : key) {
    const char w = ordt[static_cast<uint8_t>(c)];
    if (w != 0) out.push_back(w);
  }
  return out;
}

IndexLayout layout_of(const std::vector<std::string>& keys, uint32_t per_record) {
  IndexLayout layout;
  for (const std::string& key : keys) layout.entries.push_back(Entry{key, {}, std::nullopt});
  layout.entries_per_record = per_record;
  return layout;
}

// Gives tests the sort parameters of the header (the tie-break flag is set
// by the callers of a search).
class TestIndex : public Index {
 public:
  void set_tie_break(bool on) { header_.get_sort_params().tie_break = on; }
};

// An index written by the test writer into a memory database and opened.
struct OpenIndex {
  explicit OpenIndex(const IndexLayout& layout) : OpenIndex(build_index(layout)) {}
  explicit OpenIndex(const std::vector<std::string>& records) {
    db = scratch_db({"filler"});
    if (db) header = append_records(*db, records);
    opened = db && header != 0xFFFF && index.open(db.get(), header).ok();
  }

  std::unique_ptr<PalmDatabase> db;  // outlives the index
  uint16_t header = 0xFFFF;
  TestIndex index;
  bool opened = false;
};

std::string key_at(Index& index, const IndexState& state) {
  uint32_t length = 0;
  const uint8_t* key = index.get_entry_string(state, length);
  return key ? std::string(reinterpret_cast<const char*>(key), length) : std::string("<none>");
}

::testing::AssertionResult lands(bool result, const IndexState& state, bool expected_result,
                                 IndexState expected) {
  if (result == expected_result && state == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << result << " at (" << state.record << ", " << state.entry << "), expected "
         << expected_result << " at (" << expected.record << ", " << expected.entry << ")";
}

SSortorderParams ordt_params(const std::string& ordt) {
  SSortorderParams params;
  params.ordt = bytes(ordt);
  return params;
}

}  // namespace

// ---- Comparison under the sort parameters ------------------------------------

TEST(IndexCompare, BranchesOfTheSortParameters) {
  const std::string ordt = folding_ordt();
  const SSortorderParams with_ordt = ordt_params(ordt);
  SSortorderParams tie_break = with_ordt;
  tie_break.tie_break = true;
  const SSortorderParams bytewise;
  SSortorderParams bytewise_tie;
  bytewise_tie.tie_break = true;
  struct Case {
    const char* name;
    const SSortorderParams* params;
    const char* a;
    const char* b;
    uint32_t limit;
    int expected;
  };
  const Case cases[] = {
      {"ordt", &with_ordt, "ab-c", "a bc", 0, 0},
      {"ordt", &with_ordt, "Apple", "apple", 0, 0},
      {"ordt", &with_ordt, "- -", "", 0, 0},
      {"ordt", &with_ordt, "abc", "abd", 2, 1},
      {"ordt", &with_ordt, "ab", "abd", 2, 0},
      {"tie", &tie_break, "Apple", "apple", 0, -1},
      {"tie", &tie_break, "apple", "Apple", 0, 1},
      {"tie", &tie_break, "apple", "apple", 0, 0},
      {"tie", &tie_break, "ab-c", "a bc", 0, 1},  // '-' after ' ' bytewise
      {"tie", &tie_break, "", "", 0, 0},
      {"tie", &tie_break, "Ab", "abd", 2, -1},  // equal to the limit, then "Ab" < "ab"
      {"tie", &tie_break, "Abx", "abd", 2, 1},  // lhs left at the limit: no tie
      {"bytes", &bytewise, "abc", "abd", 0, -1},
      {"bytes", &bytewise, "Apple", "apple", 0, -1},
      {"bytes", &bytewise, "abc", "abd", 2, 1},  // rhs cut to "ab"
      {"bytes", &bytewise, "ab", "abd", 2, 0},
      {"bytes", &bytewise, "", "a", 0, -1},
      {"bytes", &bytewise, "a", "", 0, 1},
      {"bytes", &bytewise, "ab", "ab", 0, 0},
      {"bytes", &bytewise_tie, "ab", "ab", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Index::s_string_compare(reinterpret_cast<const uint8_t*>(c.a),
                                      static_cast<uint32_t>(strlen(c.a)),
                                      reinterpret_cast<const uint8_t*>(c.b),
                                      static_cast<uint32_t>(strlen(c.b)), *c.params, c.limit),
              c.expected)
        << c.name << ": '" << c.a << "' vs '" << c.b << "' limit " << c.limit;
  }
}

TEST(IndexCompare, UnicodeKeys) {
  // Codes 0-3: ignorable, then weights 5, 6, 7.
  const std::string weights1("\x00\x05\x06\x07", 4);
  const std::string weights2 = codes_key({0, 5, 6, 7}, false);
  SSortorderParams one_byte;
  one_byte.unicode_keys = true;
  one_byte.byte_weights = true;
  one_byte.unicode_count = 4;
  one_byte.ordt1 = bytes(weights1);
  SSortorderParams two_byte = one_byte;
  two_byte.byte_weights = false;
  two_byte.ordt1 = bytes(weights2);

  const std::string a1 = codes_key({1, 0, 2, 3}, true), b1 = codes_key({1, 2, 1}, true);
  EXPECT_EQ(Index::s_string_compare(bytes(a1), 4, bytes(b1), 3, one_byte, 0), 1);
  EXPECT_EQ(Index::s_string_compare(bytes(a1), 4, bytes(b1), 3, one_byte, 2), 1);
  EXPECT_EQ(Index::s_string_compare(bytes(b1), 2, bytes(a1), 4, one_byte, 2), 0);

  const std::string a2 = codes_key({1, 0, 2, 3}, false), b2 = codes_key({1, 2, 1}, false);
  EXPECT_EQ(Index::s_string_compare(bytes(a2), 8, bytes(b2), 6, two_byte, 0), 1);
  // The limit counts bytes: 4 bytes are two codes.
  EXPECT_EQ(Index::s_string_compare(bytes(b2), 4, bytes(a2), 8, two_byte, 4), 0);
  EXPECT_EQ(Index::s_string_compare(bytes(b2), 4, bytes(a2), 8, two_byte, 0), -1);
  // An odd last byte is no code.
  EXPECT_EQ(Index::s_string_compare(bytes(b2), 5, bytes(b2), 4, two_byte, 0), 0);
  // A one-byte limit still limits to one code.
  EXPECT_EQ(Index::s_string_compare(bytes(b2), 6, bytes(a2), 8, two_byte, 1), 1);
  // A code beyond the table (0x4E00: neither in it nor ordered) sorts after
  // every code of the table.
  const std::string beyond = codes_key({0x4E00}, false), last = codes_key({3}, false);
  EXPECT_EQ(Index::s_string_compare(bytes(beyond), 2, bytes(last), 2, two_byte, 0), 1);
}

TEST(IndexCompare, SortEncodingAndSignificantPart) {
  const std::string ordt = folding_ordt();
  uint8_t out[8];
  uint32_t length = sizeof(out);
  Index::s_convert_to_sort_enc(bytes("a-B c"), 5, out, length, bytes(ordt));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), "abc");
  length = 2;
  Index::s_convert_to_sort_enc(bytes("a-B c"), 5, out, length, bytes(ordt));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), "ab");
  length = sizeof(out);
  Index::s_convert_to_sort_enc(nullptr, 5, out, length, bytes(ordt));
  EXPECT_EQ(length, 0u);

  EXPECT_EQ(Index::s_signi_subpart_length(bytes("--ab-c- "), 8, bytes(ordt)), 4u);
  EXPECT_EQ(Index::s_signi_subpart_length(bytes("- -"), 3, bytes(ordt)), 0u);
  EXPECT_EQ(Index::s_signi_subpart_length(bytes("- -"), 3, nullptr), 3u);
  EXPECT_EQ(Index::s_signi_subpart_length(bytes("abc"), 3, bytes(ordt)), 3u);
}

// ---- Search in a single-byte index ---------------------------------------

namespace {

// Keys in sort order (ties in bytewise order), two per data record:
//   record 1: ant, Apple   record 2: ap-ple, apple   record 3: bee, cat
//   record 4: dog, eel     record 5: fox
IndexLayout fruit_layout() {
  IndexLayout layout =
      layout_of({"ant", "Apple", "ap-ple", "apple", "bee", "cat", "dog", "eel", "fox"}, 2);
  layout.ordt = folding_ordt();
  return layout;
}

struct SearchCase {
  const char* key;
  bool exact;
  bool first;
  bool no_walk;
  uint32_t limit;
  bool expected;
  IndexState state;
};

void run_cases(TestIndex& index, const std::vector<SearchCase>& cases, uint32_t code_page) {
  for (const SearchCase& c : cases) {
    IndexState state{7, 7};
    const bool result =
        index.search(reinterpret_cast<const uint8_t*>(c.key), static_cast<uint32_t>(strlen(c.key)),
                     state, c.exact, code_page, c.first, false, c.no_walk, c.limit);
    EXPECT_TRUE(lands(result, state, c.expected, c.state))
        << "key '" << c.key << "' exact " << c.exact << " first " << c.first;
  }
}

}  // namespace

TEST(IndexSearch, SingleByteIndexWithOrdt) {
  OpenIndex fixture(fruit_layout());
  ASSERT_TRUE(fixture.opened);
  run_cases(fixture.index,
            {
                {"apple", true, true, false, 0, true, {2, 1}},  // the bytewise identical one
                {"ap-ple", true, true, false, 0, true, {2, 0}},
                {"Apple", true, true, false, 0, true, {1, 1}},
                {"APPLE", true, true, false, 0, true, {1, 1}},  // none identical: the first
                {"apple", false, true, false, 0, true, {1, 1}},
                {"apple", false, false, false, 0, true, {2, 1}},  // the last equal one
                {"apple", true, false, false, 0, true, {2, 1}},
                {"apple", true, true, true, 0, true, {2, 0}},  // no walk: where the search hit
                {"a-n-t", true, true, false, 0, true, {1, 0}},
                {"ant", true, true, false, 0, true, {1, 0}},
                {"bee", true, true, false, 0, true, {3, 0}},
                {"cat", true, true, false, 0, true, {3, 1}},
                {"fox", true, true, false, 0, true, {5, 0}},
                {"app", false, true, false, 3, true, {1, 1}},  // prefix of three characters
                {"aardvark", true, true, false, 0, false, {1, 0}},
                {"apricot", true, true, false, 0, false, {3, 0}},
                {"bat", true, true, false, 0, false, {3, 0}},
                {"zebra", true, true, false, 0, false, {5, 1}},  // after the last key: E
                {"", true, true, false, 0, false, {1, 0}},
                {"- -", true, true, false, 0, false, {1, 0}},
            },
            kWestern);
}

TEST(IndexSearch, TieBreakMakesCaseVariantsUnequal) {
  OpenIndex fixture(fruit_layout());
  ASSERT_TRUE(fixture.opened);
  fixture.index.set_tie_break(true);
  run_cases(fixture.index,
            {
                {"apple", true, true, false, 0, true, {2, 1}},
                {"apple", false, false, false, 0, true, {2, 1}},
                {"Apple", false, true, false, 0, true, {1, 1}},
                {"ap-ple", false, true, false, 0, true, {2, 0}},
                {"APPLE", true, true, false, 0, false, {1, 1}},  // bytewise before "Apple"
                {"apples", true, true, false, 0, false, {3, 0}},
            },
            kWestern);
}

TEST(IndexSearch, ClosedIndexAndOverloads) {
  TestIndex closed;
  IndexState state{3, 3};
  EXPECT_FALSE(closed.search(StrDescriptor("ant", 3), state, true));
  EXPECT_TRUE(state == (IndexState{-1, -1}));

  OpenIndex fixture(fruit_layout());
  ASSERT_TRUE(fixture.opened);
  EXPECT_TRUE(fixture.index.search(StrDescriptor("apple", 5), state, true));
  EXPECT_TRUE(state == (IndexState{2, 1}));
  EXPECT_TRUE(fixture.index.search(StrDescriptor("APPLE", 5), state, false));
  EXPECT_TRUE(state == (IndexState{1, 1}));  // the StrDescriptor form walks to the first
  const uint16_t units[] = {'e', 'e', 'l'};
  EXPECT_TRUE(fixture.index.search(units, 3, state, true));
  EXPECT_TRUE(state == (IndexState{4, 1}));
  EXPECT_FALSE(fixture.index.search(StrDescriptor(), state, true));
  EXPECT_TRUE(state == (IndexState{1, 0}));
}

TEST(IndexSearch, CodePagesOfTheSearchKey) {
  // 1252 keys: café, naïve, €uro (0x80 sorts after the letters).
  IndexLayout western = layout_of({"caf\xE9", "na\xEFve", "\x80uro"}, 2);
  western.ordt = folding_ordt();
  OpenIndex w(western);
  ASSERT_TRUE(w.opened);
  IndexState state;
  EXPECT_TRUE(w.index.search(StrDescriptor("caf\xC3\xA9", 5), state, true));
  EXPECT_TRUE(state == (IndexState{1, 0}));
  const uint16_t naive[] = {'n', 'a', 0xEF, 'v', 'e'};
  EXPECT_TRUE(w.index.search(naive, 5, state, true));
  EXPECT_TRUE(state == (IndexState{1, 1}));
  const uint16_t euro[] = {0x20AC, 'u', 'r', 'o'};
  EXPECT_TRUE(w.index.search(euro, 4, state, true));
  EXPECT_TRUE(state == (IndexState{2, 0}));
  EXPECT_TRUE(w.index.search(bytes("caf\xE9"), 4, state, true, kWestern, true, false, false, 0));
  EXPECT_TRUE(state == (IndexState{1, 0}));
  // No 1252 byte for the character: the conversion fails, so the search.
  const uint16_t ideograph[] = {'c', 0x4E00};
  state = IndexState{5, 5};
  EXPECT_FALSE(w.index.search(ideograph, 2, state, true));
  EXPECT_TRUE(state == (IndexState{-1, -1}));
  // A key of a code page the search does not convert from.
  EXPECT_FALSE(w.index.search(bytes("cafe"), 4, state, true, 932, true, false, false, 0));
  EXPECT_TRUE(state == (IndexState{-1, -1}));
  // raw: the bytes as given, whatever the code page says.
  EXPECT_TRUE(w.index.search(bytes("na\xEFve"), 5, state, true, 932, true, true, false, 0));
  EXPECT_TRUE(state == (IndexState{1, 1}));
}

TEST(IndexSearch, Utf8IndexConvertsWesternAndUtf16Keys) {
  IndexLayout layout = layout_of({"caf\xC3\xA9", "na\xC3\xAFve", "\xE4\xB8\x80"}, 2);
  layout.code_page = kUtf8;
  OpenIndex u(layout);
  ASSERT_TRUE(u.opened);
  IndexState state;
  EXPECT_TRUE(u.index.search(bytes("caf\xE9"), 4, state, true, kWestern, true, false, false, 0));
  EXPECT_TRUE(state == (IndexState{1, 0}));
  const uint16_t ideograph[] = {0x4E00};
  EXPECT_TRUE(u.index.search(ideograph, 1, state, true));
  EXPECT_TRUE(state == (IndexState{2, 0}));
  EXPECT_FALSE(u.index.search(StrDescriptor("Caf\xC3\xA9", 6), state, true));  // bytewise
  EXPECT_TRUE(state == (IndexState{1, 0}));
}

// ---- LIGT index form -------------------------------------------------------

namespace {

// Œ œ Æ æ ß become a marker 1-5 that weighs as the first letter, then the
// second letter.
IndexLayout ligature_layout() {
  std::string ordt = folding_ordt();
  ordt[1] = 'o';
  ordt[2] = 'o';
  ordt[3] = 'a';
  ordt[4] = 'a';
  ordt[5] = 's';
  // Index form, in sort order: aeon, C(ae)sar, caesura, (OE)uvre, Stra(ss)e.
  IndexLayout layout = layout_of({"aeon",
                                  "C\x04"
                                  "esar",
                                  "caesura",
                                  "\x01"
                                  "Euvre",
                                  "Stra\x05"
                                  "se"},
                                 2);
  layout.ordt = ordt;
  layout.ligt = {{0x8C, 0, 1, 'E'},
                 {0x9C, 0, 2, 'e'},
                 {0xC6, 0, 3, 'E'},
                 {0xE6, 0, 4, 'e'},
                 {0xDF, 0, 5, 's'}};
  return layout;
}

}  // namespace

TEST(IndexSearch, LigatureIndexFormRoundTrip) {
  OpenIndex fixture(ligature_layout());
  ASSERT_TRUE(fixture.opened);
  Index& index = fixture.index;
  // Every entry: its text form, searched again, lands on the same entry.
  for (int32_t record = 1; record <= 3; ++record) {
    for (int32_t entry = 0; entry < (record == 3 ? 1 : 2); ++entry) {
      const IndexState at{record, entry};
      uint32_t length = 0;
      const uint8_t* text = index.get_entry_text(at, length);
      ASSERT_NE(text, nullptr);
      IndexState state;
      // The text lies in the scratch buffer that the search converts into.
      EXPECT_TRUE(index.search(text, length, state, true, kWestern, true, false, false, 0));
      EXPECT_TRUE(state == at) << key_at(index, at);
    }
  }
  IndexState state;
  EXPECT_TRUE(index.search(StrDescriptor("C\xC3\xA6sar", 6), state, true));  // UTF-8 "Cæsar"
  EXPECT_TRUE(state == (IndexState{1, 1}));
  const uint16_t oeuvre[] = {0x0152, 'u', 'v', 'r', 'e'};  // "Œuvre"
  EXPECT_TRUE(index.search(oeuvre, 5, state, true));
  EXPECT_TRUE(state == (IndexState{2, 1}));
  // The ligature sorts as its letters: "Caesar" is sort-equal to "Cæsar".
  EXPECT_TRUE(index.search(bytes("Caesar"), 6, state, true, kWestern, true, false, false, 0));
  EXPECT_TRUE(state == (IndexState{1, 1}));
  uint32_t length = 0;
  const uint8_t* text = index.get_entry_text(IndexState{3, 0}, length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length),
            "Stra\xDF"
            "e");
}

// ---- Unicode indexes ----------------------------------------------------

namespace {

// The Unicode sort tables: ORDT2 characters and their ORDT1 weights.
//   0 U+0000 (0)   1 ' ' (0)     2 'a' (10)   3 'b' (11)   4 'c' (12)
//   5 'e' (14)     6 internal first letter of æ (10)        7 カ (30)
//   8 あ (31)      9 internal long 'a' vowel after a kana (31)   10 'A' (10)
const std::vector<uint16_t> kOrdt2 = {0, ' ', 'a', 'b', 'c', 'e', 4, 0x30AB, 0x3042, 0x3095, 'A'};
const std::vector<uint16_t> kOrdt1 = {0, 0, 10, 11, 12, 14, 10, 30, 31, 31, 10};

IndexLayout unicode_layout(bool one_byte, int32_t index_type = 0) {
  // Sort order: ab, abc, ae = æ, b, カあ = カー.
  const std::vector<std::vector<uint16_t>> keys = {{2, 3}, {2, 3, 4}, {2, 5}, {6, 5},
                                                   {3},    {7, 8},    {7, 9}};
  IndexLayout layout;
  for (const auto& codes : keys)
    layout.entries.push_back(Entry{codes_key(codes, one_byte), {}, {}});
  layout.entries_per_record = 3;
  layout.code_page = kUtf16;
  layout.byte_weights = one_byte;
  layout.ordt1 = kOrdt1;
  layout.ordt2 = kOrdt2;
  layout.index_type = index_type;
  return layout;
}

}  // namespace

class UnicodeIndexSearch : public ::testing::TestWithParam<bool> {};

TEST_P(UnicodeIndexSearch, FindsKeysThroughIndexCodes) {
  OpenIndex fixture(unicode_layout(GetParam()));
  ASSERT_TRUE(fixture.opened);
  ASSERT_TRUE(fixture.index.get_header().get_sort_params().unicode_keys);
  struct Case {
    const char* utf8;
    bool expected;
    IndexState state;
  };
  const Case cases[] = {
      {"ab", true, {1, 0}},
      {"a b", true, {1, 0}},  // the space weighs 0
      {"Ab", true, {1, 0}},
      {"abc", true, {1, 1}},
      {"ae", true, {1, 2}},
      {"\xC3\xA6", true, {2, 0}},  // æ: split into its letters, identical to the second
      {"b", true, {2, 1}},
      {"\xE3\x82\xAB\xE3\x81\x82", true, {2, 2}},  // カあ
      {"\xE3\x82\xAB\xE3\x83\xBC", true, {3, 0}},  // カー: the mark becomes the vowel
      {"abz", false, {1, 0}},                      // 'z' has no index code: found, but lossy
      {"ca", false, {2, 2}},
      {"\xE3\x81\x82", false, {3, 1}},  // あ alone: after every key
  };
  for (const Case& c : cases) {
    IndexState state;
    const bool result = fixture.index.search(
        StrDescriptor(c.utf8, static_cast<uint32_t>(strlen(c.utf8))), state, true);
    EXPECT_TRUE(lands(result, state, c.expected, c.state)) << c.utf8;
  }
  // A UTF-16 key whose 'z' is missing from ORDT2, as is its sort weight:
  // the entry is found, the search answers false.
  const uint16_t abz[] = {'a', 'b', 'z'};
  IndexState state;
  EXPECT_FALSE(fixture.index.search(abz, 3, state, true));
  EXPECT_TRUE(state == (IndexState{1, 0}));
}

TEST_P(UnicodeIndexSearch, EntryTextRoundTrip) {
  OpenIndex fixture(unicode_layout(GetParam()));
  ASSERT_TRUE(fixture.opened);
  Index& index = fixture.index;
  const std::vector<std::u16string> texts = {u"ab", u"abc",          u"ae",          u"\u00E6",
                                             u"b",  u"\u30AB\u3042", u"\u30AB\u30FC"};
  for (size_t i = 0; i < texts.size(); ++i) {
    const IndexState at{static_cast<int32_t>(i / 3 + 1), static_cast<int32_t>(i % 3)};
    uint32_t length = 0;
    const uint8_t* text = index.get_entry_text(at, length);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(length, 2 * texts[i].size()) << i;
    std::u16string units(length / 2, u'\0');
    std::memcpy(units.data(), text, length);
    EXPECT_EQ(units, texts[i]) << i;
    // Searched again from the scratch buffer, the text lands on its entry.
    IndexState state;
    EXPECT_TRUE(index.search(reinterpret_cast<const uint16_t*>(text), length / 2, state, true));
    EXPECT_TRUE(state == at) << i;
  }
}

TEST_P(UnicodeIndexSearch, TwoByteKeyLengths) {
  OpenIndex fixture(unicode_layout(GetParam(), 3));
  ASSERT_TRUE(fixture.opened);
  IndexState state;
  EXPECT_TRUE(fixture.index.search(StrDescriptor("\xC3\xA6", 2), state, true));
  EXPECT_TRUE(state == (IndexState{2, 0}));
}

INSTANTIATE_TEST_SUITE_P(Weights, UnicodeIndexSearch, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("OneByte") : std::string("TwoByte");
                         });

TEST(IndexKeyForm, UnicodeIndexCodes) {
  const std::string ordt1_one = codes_key(kOrdt1, true);
  const std::string ordt1_two = codes_key(kOrdt1, false);
  const std::string ordt2 = codes_key(kOrdt2, false);
  SSortorderParams params;
  params.unicode_keys = true;
  params.unicode_count = static_cast<uint32_t>(kOrdt2.size());
  params.ordt2 = bytes(ordt2);
  struct Case {
    const char* name;
    std::string text;
    uint32_t code_page;
    bool one_byte;
    std::vector<uint16_t> codes;
    bool lossy;
    uint32_t significant;
  };
  const Case cases[] = {
      {"1252", "ab ", kWestern, true, {2, 3, 1}, false, 2},
      {"1252 ae", "\xE6", kWestern, true, {6, 5}, false, 1},
      {"1252 euro", "\x80", kWestern, false, {0x20AC}, false, 1},  // not ordered: its value
      {"1252 euro 1-byte", "\x80", kWestern, true, {0}, true, 1},
      {"utf8", "A\xC3\xA6 ", kUtf8, false, {10, 6, 5, 1}, false, 3},
      {"utf8 nul", std::string("a\0b", 3), kUtf8, true, {2, 3}, false, 3},
      {"utf8 bad lead",
       "\xFF"
       "a",
       kUtf8,
       true,
       {2},
       false,
       2},
      {"utf8 kana", "\xE3\x82\xAB\xE3\x83\xBC", kUtf8, false, {7, 9}, false, 6},
      {"lossy", "az b ", kWestern, true, {2, 0, 1, 3, 1}, true, 5},  // from 'z' on
      {"hangul 2-byte", "\xEA\xB0\x80", kUtf8, false, {0xAC00}, false, 3},
      {"hangul 1-byte", "\xEA\xB0\x80", kUtf8, true, {0}, true, 3},
      {"ideograph", "\xE4\xB8\x80", kUtf8, false, {0x4E00}, false, 3},
      {"other code page", "ab", 932, true, {2, 3}, false, 2},
  };
  for (const Case& c : cases) {
    params.byte_weights = c.one_byte;
    params.ordt1 = bytes(c.one_byte ? ordt1_one : ordt1_two);
    uint8_t out[64];
    uint32_t length = sizeof(out);
    uint32_t significant = 99;
    const bool lossy = Index::s_convert_to_unicode_index_enc_internal(
        bytes(c.text), size(c.text), c.code_page, out, length, params, &significant);
    EXPECT_EQ(lossy, c.lossy) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), codes_key(c.codes, c.one_byte))
        << c.name;
    EXPECT_EQ(significant, c.significant) << c.name;
  }
}

TEST(IndexKeyForm, UnicodeConversionCountsBeyondTheRoom) {
  const std::string ordt1 = codes_key(kOrdt1, false);
  const std::string ordt2 = codes_key(kOrdt2, false);
  SSortorderParams params;
  params.unicode_keys = true;
  params.unicode_count = static_cast<uint32_t>(kOrdt2.size());
  params.ordt1 = bytes(ordt1);
  params.ordt2 = bytes(ordt2);
  uint8_t out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  uint32_t length = 5;  // two codes fit, not the half of a third
  EXPECT_FALSE(Index::s_convert_to_unicode_index_enc_internal(bytes("abce"), 4, kWestern, out,
                                                              length, params, nullptr));
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6),
            std::string("\x00\x02\x00\x03\xEE\xEE", 6));
  length = 0;
  EXPECT_FALSE(Index::s_convert_to_unicode_index_enc_internal(bytes("ab"), 2, kWestern, nullptr,
                                                              length, params, nullptr));
  EXPECT_EQ(length, 4u);
  // UTF-16 text: native units; an odd last byte is dropped.
  const std::u16string text = u"ab";
  std::string units(reinterpret_cast<const char*>(text.data()), 4);
  units.push_back('x');
  uint8_t codes[8];
  length = sizeof(codes);
  EXPECT_FALSE(Index::s_convert_to_unicode_index_enc_internal(bytes(units), 5, kUtf16, codes,
                                                              length, params, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(codes), length), codes_key({2, 3}, false));
}

TEST(IndexKeyForm, IndexCodesBackToText) {
  OpenIndex fixture(unicode_layout(false));
  ASSERT_TRUE(fixture.opened);
  // æ, カー, a code beyond the table (kept as it is), then 'b'.
  const std::string codes = codes_key({6, 5, 7, 9, 0x4E00, 3}, false);
  uint16_t out[8];
  uint32_t count = 8;
  fixture.index.convert_from_unicode_index_enc(bytes(codes), size(codes), out, count);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out), count), u"\u00E6\u30AB\u30FC\u4E00b");
  // count is the room plus one: two characters, joined into one.
  count = 3;
  fixture.index.convert_from_unicode_index_enc(bytes(codes), size(codes), out, count);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out), count), u"\u00E6");
  count = 2;
  fixture.index.convert_from_unicode_index_enc(bytes(codes), size(codes), out, count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(out[0], 4);  // the internal first letter alone
  count = 8;
  fixture.index.convert_from_unicode_index_enc(bytes(codes), 0, out, count);
  EXPECT_EQ(count, 0u);

  OpenIndex western(fruit_layout());  // no ORDT2: nothing
  ASSERT_TRUE(western.opened);
  count = 8;
  western.index.convert_from_unicode_index_enc(bytes(codes), size(codes), out, count);
  EXPECT_EQ(count, 0u);
}

// ---- Walking, comparing entries ---------------------------------------------

TEST(IndexSearch, EqualNeighboursAcrossRecords) {
  OpenIndex fixture(fruit_layout());
  ASSERT_TRUE(fixture.opened);
  TestIndex& index = fixture.index;
  IndexState state{1, 1};  // Apple
  EXPECT_TRUE(index.next_prev_equal_entry(state, true).ok());
  EXPECT_TRUE(state == (IndexState{2, 0}));  // ap-ple, in the next record
  EXPECT_TRUE(index.next_prev_equal_entry(state, true).ok());
  EXPECT_TRUE(state == (IndexState{2, 1}));
  EXPECT_TRUE(index.next_prev_equal_entry(state, true).failed());  // bee differs
  EXPECT_TRUE(state == (IndexState{2, 1}));
  state = IndexState{2, 0};
  EXPECT_TRUE(index.next_prev_equal_entry(state, false).ok());
  EXPECT_TRUE(state == (IndexState{1, 1}));
  EXPECT_TRUE(index.next_prev_equal_entry(state, false).failed());
  state = IndexState{1, 0};
  EXPECT_TRUE(index.next_prev_equal_entry(state, false).failed());  // before the first entry
  state = IndexState{5, 0};
  EXPECT_TRUE(index.next_prev_equal_entry(state, true).failed());  // after the last
  state = IndexState{-1, -1};
  EXPECT_TRUE(index.next_prev_equal_entry(state, true).failed());
  EXPECT_TRUE(state == (IndexState{-1, -1}));

  EXPECT_EQ(index.compare_entries({1, 1}, {2, 1}), 0);
  EXPECT_EQ(index.compare_entries({1, 0}, {5, 0}), -1);
  EXPECT_EQ(index.compare_entries({4, 1}, {4, 0}), 1);
  EXPECT_EQ(index.compare_entries({3, 0}, {3, 0}), 0);
  index.set_tie_break(true);
  EXPECT_EQ(index.compare_entries({1, 1}, {2, 1}), -1);
  EXPECT_TRUE(index.next_prev_equal_entry(state = IndexState{1, 1}, true).failed());
}

// ---- Wildcards ---------------------------------------------------------------

namespace {

// A glob as the pattern compiler makes it, over single-byte codes.
struct TestGlob {
  std::string prefix;
  std::string pattern;
  std::vector<uint32_t> segments;
  std::vector<uint32_t> counts;
  IndexGlob glob;

  TestGlob(std::string p, std::string pat, std::vector<uint32_t> segs, uint16_t any_one,
           uint32_t width = 1)
      : prefix(std::move(p)), pattern(std::move(pat)), segments(std::move(segs)) {
    for (uint32_t s : segments) counts.push_back(s / width);
    glob.assign(bytes(prefix), size(prefix), bytes(pattern), size(pattern), segments.data(),
                static_cast<uint32_t>(segments.size()), any_one, width);
  }
};

}  // namespace

TEST(IndexGlobMatch, SingleByteIndex) {
  IndexLayout layout = layout_of({"aa", "ab", "abc", "ab-x", "ac", "b"}, 4);
  layout.ordt = folding_ordt();
  OpenIndex fixture(layout);
  ASSERT_TRUE(fixture.opened);
  const TestGlob starts_ab("ab", "ab", {2, 0}, '?');  // "ab*"
  const TestGlob a_any_c("a", "a?c", {3}, '?');       // "a?c"
  const TestGlob holds_b("", "b", {0, 1, 0}, '?');    // "*b*"
  const TestGlob everything("", "", {0, 0}, '?');     // "*"
  struct Case {
    const TestGlob* glob;
    const char* name;
    int expected[6];  // per entry, in key order
  };
  const Case cases[] = {
      {&starts_ab, "ab*", {2, 0, 0, 0, -1, -1}},
      {&a_any_c, "a?c", {1, 1, 0, 1, 1, -1}},
      {&holds_b, "*b*", {1, 0, 0, 0, 1, 0}},
      {&everything, "*", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int32_t i = 0; i < 6; ++i) {
      IndexState state{i / 4 + 1, i % 4};
      EXPECT_EQ(fixture.index.glob_match(c.glob->glob, state), c.expected[i])
          << c.name << " on " << key_at(fixture.index, state);
    }
  }
  // A missing entry reads as the empty key.
  IndexState missing{9, 0};
  EXPECT_EQ(fixture.index.glob_match(everything.glob, missing), 0);
  EXPECT_EQ(fixture.index.glob_match(starts_ab.glob, missing), 2);
}

TEST(IndexGlobMatch, UnicodeIndexTwoByteCodes) {
  OpenIndex fixture(unicode_layout(false));
  ASSERT_TRUE(fixture.opened);
  const uint16_t any_one = 0xFFFF;
  // "a*": prefix code 'a' (2); "?b": any-one then 'b'; "*e": ends with 'e'.
  const TestGlob starts_a(codes_key({2}, false), codes_key({2}, false), {2, 0}, any_one, 2);
  const TestGlob any_b("", codes_key({any_one, 3}, false), {4}, any_one, 2);
  const TestGlob ends_e("", codes_key({5}, false), {0, 2}, any_one, 2);
  struct Case {
    const TestGlob* glob;
    const char* name;
    int expected[7];  // ab abc ae æ b カあ カー
  };
  const Case cases[] = {
      {&starts_a, "a*", {0, 0, 0, 0, -1, -1, -1}},
      {&any_b, "?b", {0, 1, 1, 1, 1, 1, 1}},
      {&ends_e, "*e", {1, 1, 0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    for (int32_t i = 0; i < 7; ++i) {
      IndexState state{i / 3 + 1, i % 3};
      EXPECT_EQ(fixture.index.glob_match(c.glob->glob, state), c.expected[i]) << c.name << " " << i;
    }
  }
}

// ---- Significant length -------------------------------------------------

TEST(IndexSearch, SignificantLength) {
  OpenIndex fixture(fruit_layout());
  ASSERT_TRUE(fixture.opened);
  Index& index = fixture.index;
  EXPECT_EQ(index.significative_len(bytes("ab--"), 4, kWestern), 2u);
  EXPECT_EQ(index.significative_len(bytes("- -"), 3, kWestern), 0u);
  EXPECT_EQ(index.significative_len(bytes("\xE9-"), 2, kUtf8), 0u);  // not UTF-8: nothing left
  EXPECT_EQ(index.significative_len(bytes("\xC3\xA9-x "), 5, kUtf8), 3u);  // counts 1252 bytes
  const std::u16string utf16 = u"ab-\u20AC-\u0085";
  EXPECT_EQ(index.significative_len(reinterpret_cast<const uint8_t*>(utf16.data()),
                                    2 * static_cast<uint32_t>(utf16.size()), kUtf16),
            4u);  // € is byte 0x80; U+0085 becomes a space
  EXPECT_EQ(index.significative_len(nullptr, 4, kWestern), 0u);

  OpenIndex plain(layout_of({"a"}, 0));  // no ORDT
  ASSERT_TRUE(plain.opened);
  EXPECT_EQ(plain.index.significative_len(bytes("ab"), 2, kWestern), 0u);

  OpenIndex unicode(unicode_layout(true));
  ASSERT_TRUE(unicode.opened);
  EXPECT_EQ(unicode.index.significative_len(bytes("ab  "), 4, kUtf8), 2u);
  EXPECT_EQ(unicode.index.significative_len(bytes("azb "), 4, kUtf8), 4u);  // lossy from 'z'
}

// ---- A larger index against a sorted model -----------------------------------

TEST(IndexSearch, EveryKeyOfALargeIndexIsFound) {
  const std::string ordt = folding_ordt();
  std::mt19937 random(20240611);
  const std::string alphabet = "abcdeABCDE-";
  std::map<std::string, int> seen;
  std::vector<std::string> keys;
  while (keys.size() < 3000) {
    std::string key;
    const int length = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) key.push_back(alphabet[random() % alphabet.size()]);
    if (seen.emplace(key, 0).second) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
    return weights_of(a, ordt) < weights_of(b, ordt);
  });
  IndexLayout layout = layout_of(keys, 97);
  layout.ordt = ordt;
  OpenIndex fixture(layout);
  ASSERT_TRUE(fixture.opened);
  ASSERT_EQ(fixture.index.get_nb_records(), (3000 + 96) / 97);
  Index& index = fixture.index;
  int misses = 0;
  for (const std::string& key : keys) {
    IndexState state;
    const bool found =
        index.search(bytes(key), size(key), state, true, kWestern, true, false, false, 0);
    if (!found || key_at(index, state) != key) {
      if (++misses < 5)
        ADD_FAILURE() << "key '" << key << "' landed on '" << key_at(index, state) << "'";
    }
  }
  EXPECT_EQ(misses, 0);
  // Keys that are not there land on the first entry after them.
  for (size_t i = 0; i < keys.size(); i += 7) {
    const std::string probe = keys[i] + "f";  // 'f' is in no key
    IndexState state;
    EXPECT_FALSE(
        index.search(bytes(probe), size(probe), state, true, kWestern, true, false, false, 0));
    const std::string model = weights_of(probe, ordt);
    const std::string after = key_at(index, state);
    if (after != "<none>") {
      EXPECT_LT(model, weights_of(after, ordt)) << probe;
    }
    IndexState before = state;
    if (index.canonize(before, -1) == 0) {
      EXPECT_LT(weights_of(key_at(index, before), ordt), model) << probe;
    } else {
      EXPECT_TRUE(state == (IndexState{1, 0}));
    }
  }
}

TEST(IndexSearch, EveryKeyOfALargeUnicodeIndexIsFound) {
  // 40 characters; every second one weighs as the one before it.
  std::vector<uint16_t> ordt2, ordt1;
  for (uint16_t i = 0; i < 40; ++i) {
    ordt2.push_back(static_cast<uint16_t>(0x3041 + i));
    ordt1.push_back(static_cast<uint16_t>(0x100 + i / 2));
  }
  std::mt19937 random(7);
  std::map<std::vector<uint16_t>, int> seen;
  std::vector<std::vector<uint16_t>> keys;
  while (keys.size() < 2000) {
    std::vector<uint16_t> codes;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) codes.push_back(static_cast<uint16_t>(random() % 40));
    if (seen.emplace(codes, 0).second) keys.push_back(codes);
  }
  auto weights = [&](const std::vector<uint16_t>& codes) {
    std::vector<uint16_t> out;
    for (uint16_t c : codes) out.push_back(ordt1[c]);
    return out;
  };
  std::sort(keys.begin(), keys.end(),
            [&](const auto& a, const auto& b) { return weights(a) < weights(b); });
  IndexLayout layout;
  for (const auto& codes : keys) layout.entries.push_back(Entry{codes_key(codes, false), {}, {}});
  layout.entries_per_record = 150;
  layout.index_type = 3;
  layout.code_page = kUtf16;
  layout.ordt1 = ordt1;
  layout.ordt2 = ordt2;
  OpenIndex fixture(layout);
  ASSERT_TRUE(fixture.opened);
  int misses = 0;
  for (const auto& codes : keys) {
    std::vector<uint16_t> text;
    for (uint16_t c : codes) text.push_back(ordt2[c]);
    IndexState state;
    const bool found =
        fixture.index.search(text.data(), static_cast<uint32_t>(text.size()), state, true);
    if (!found || key_at(fixture.index, state) != codes_key(codes, false)) ++misses;
  }
  EXPECT_EQ(misses, 0);
}

// ---- Long keys ----------------------------------------------------------------

TEST(IndexSearch, KeysLongerThanTheScratchBuffer) {
  const std::string a_long = std::string(300, 'a') + "x";
  const std::string b_long(600, 'b');
  const std::string B_long(600, 'B');
  IndexLayout layout = layout_of({a_long, B_long, b_long, "c"}, 1);
  layout.index_type = 3;
  layout.ordt = folding_ordt();
  OpenIndex fixture(layout);
  ASSERT_TRUE(fixture.opened);
  TestIndex& index = fixture.index;
  IndexState state;
  // Used in place (too long to copy), found and walked to the identical one.
  EXPECT_TRUE(
      index.search(bytes(b_long), size(b_long), state, true, kWestern, true, false, false, 0));
  EXPECT_TRUE(state == (IndexState{3, 0}));
  EXPECT_TRUE(
      index.search(bytes(a_long), size(a_long), state, true, kWestern, true, true, false, 0));
  EXPECT_TRUE(state == (IndexState{1, 0}));
  // Converted keys are cut to the scratch buffer: 256 'b' sort before the key.
  EXPECT_FALSE(index.search(StrDescriptor(b_long), state, true));
  EXPECT_TRUE(state == (IndexState{2, 0}));
  const std::u16string units(600, u'b');
  EXPECT_FALSE(index.search(reinterpret_cast<const uint16_t*>(units.data()), 600, state, true));
  EXPECT_TRUE(state == (IndexState{2, 0}));
  // Comparing and walking long keys across records.
  EXPECT_EQ(index.compare_entries({1, 0}, {2, 0}), -1);
  EXPECT_EQ(index.compare_entries({3, 0}, {1, 0}), 1);
  EXPECT_EQ(index.compare_entries({2, 0}, {3, 0}), 0);
  state = IndexState{2, 0};
  EXPECT_TRUE(index.next_prev_equal_entry(state, true).ok());
  EXPECT_TRUE(state == (IndexState{3, 0}));
  EXPECT_EQ(index.significative_len(bytes(b_long), size(b_long), kUtf8), 256u);
  index.set_tie_break(true);
  EXPECT_EQ(index.compare_entries({2, 0}, {3, 0}), -1);
}

TEST(IndexSearch, LongKeysWithoutMemory) {
  const std::string b_long(600, 'b');
  IndexLayout layout = layout_of({std::string(600, 'B'), b_long}, 1);
  layout.index_type = 3;
  layout.ordt = folding_ordt();
  OpenIndex fixture(layout);
  ASSERT_TRUE(fixture.opened);
  TestIndex& index = fixture.index;
  {
    AllocationFailureScope fail(0);
    IndexState state{1, 0};
    EXPECT_TRUE(index.next_prev_equal_entry(state, true).failed());  // no copy: no move
    EXPECT_TRUE(state == (IndexState{1, 0}));
  }
  {
    // compare_entries falls back to the first 256 bytes of the first key.
    AllocationFailureScope fail(0);
    EXPECT_EQ(index.compare_entries({1, 0}, {2, 0}), -1);
  }
  {
    // A UTF-8 key for a 1252 index, longer than the scratch buffer, needs
    // a temporary buffer: without it the search fails.
    const StrDescriptor key(std::string(300, 'b'));
    AllocationFailureScope fail(0);
    IndexState state;
    EXPECT_FALSE(index.search(key, state, true));
    EXPECT_TRUE(state == (IndexState{-1, -1}));
  }
}

TEST(IndexSearch, LongConvertedKeyIsCutAtACharacterBoundary) {
  // 100 × "€" in 1252 is 300 bytes of UTF-8 (3 each): the key keeps the 85
  // whole characters that fit in 256 bytes.
  std::string cut;
  for (int i = 0; i < 85; ++i) cut += "\xE2\x82\xAC";
  IndexLayout layout = layout_of({"a", cut}, 0);
  layout.code_page = kUtf8;
  layout.index_type = 3;
  OpenIndex fixture(layout);
  ASSERT_TRUE(fixture.opened);
  const std::string euros(100, '\x80');
  IndexState state;
  EXPECT_TRUE(fixture.index.search(bytes(euros), size(euros), state, true, kWestern, true, false,
                                   false, 0));
  EXPECT_TRUE(state == (IndexState{1, 1}));
}

// ---- Damaged records ---------------------------------------------------------

TEST(IndexSearchCorrupt, KeyRunningPastTheRecord) {
  IndexLayout layout = layout_of({"ant", "bee", "cat", "dog", "eel"}, 3);
  layout.ordt = folding_ordt();
  std::vector<std::string> records = build_index(layout);
  // Entry 1 of data record 1 (the first one a search compares) claims 255
  // key bytes.
  records[1][entry_offset(records[1], 1)] = static_cast<char>(0xFF);
  OpenIndex fixture(records);
  ASSERT_TRUE(fixture.opened);
  TestIndex& index = fixture.index;
  IndexState state;
  EXPECT_FALSE(index.search(StrDescriptor("ant", 3), state, true));
  EXPECT_TRUE(state == (IndexState{-1, -1}));
  EXPECT_TRUE(index.search(StrDescriptor("dog", 3), state, true));  // the other record is sound
  EXPECT_TRUE(state == (IndexState{2, 0}));
  state = IndexState{1, 0};
  EXPECT_TRUE(index.next_prev_equal_entry(state, true).failed());
  state = IndexState{1, 1};
  EXPECT_TRUE(index.next_prev_equal_entry(state, false).failed());
  EXPECT_EQ(index.compare_entries({1, 1}, {1, 0}), -1);  // read as the empty key
  const TestGlob everything("", "", {0, 0}, '?');
  EXPECT_EQ(index.glob_match(everything.glob, state), 0);
}

TEST(IndexSearchCorrupt, EntryOffsetPastTheRecordAndEmptyRecords) {
  IndexLayout layout = layout_of({"ant", "bee", "cat"}, 3);
  std::vector<std::string> records = build_index(layout);
  set_be16(records[1], idxt_offset(records[1]) + 4 + 2 * 1, 0xFFF0);
  OpenIndex fixture(records);
  ASSERT_TRUE(fixture.opened);
  IndexState state;
  EXPECT_FALSE(fixture.index.search(StrDescriptor("bee", 3), state, true));
  EXPECT_TRUE(state == (IndexState{-1, -1}));

  // A second data record without entries: a key after "bee" goes there.
  IndexLayout empty = layout_of({"ant", "bee"}, 0);
  empty.record_sizes = {2, 0};
  OpenIndex with_empty(empty);
  ASSERT_TRUE(with_empty.opened);
  EXPECT_FALSE(with_empty.index.search(StrDescriptor("cat", 3), state, true));
  EXPECT_TRUE(state == (IndexState{-1, -1}));
  EXPECT_TRUE(with_empty.index.search(StrDescriptor("bee", 3), state, true));
  EXPECT_TRUE(state == (IndexState{1, 1}));

  // An index without keys finds nothing.
  IndexLayout none = layout_of({}, 0);
  OpenIndex no_entries(none);
  ASSERT_TRUE(no_entries.opened);
  EXPECT_FALSE(no_entries.index.search(StrDescriptor("a", 1), state, true));
  EXPECT_TRUE(state == (IndexState{-1, -1}));
}

TEST(IndexSearchCorrupt, DataRecordThatCannotBeRead) {
  IndexLayout layout = layout_of({"ant", "bee", "cat", "dog"}, 2);
  std::vector<std::string> records = build_index(layout);
  records[2].resize(12);  // data record 2 cut short: no longer an index record
  OpenIndex fixture(records);
  ASSERT_TRUE(fixture.opened);
  IndexState state;
  EXPECT_FALSE(fixture.index.search(StrDescriptor("cat", 3), state, true));
  EXPECT_TRUE(state == (IndexState{-1, -1}));
  EXPECT_TRUE(fixture.index.search(StrDescriptor("ant", 3), state, true));
  // Walking from the last entry of record 1 into the broken record stops.
  state = IndexState{1, 1};
  EXPECT_TRUE(fixture.index.next_prev_equal_entry(state, true).failed());
  EXPECT_TRUE(state == (IndexState{1, 1}));
}
