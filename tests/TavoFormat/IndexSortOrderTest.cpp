// Sort-order comparison, wildcard matching, wildcard detection and the LIGT
// conversion of index keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavoFormat/IndexSortOrder.h"
#include "TavoFormat/IndexingTools.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"

namespace {

// A case-folding ORDT table: letters weigh as their lower case, "-" and " "
// are ignorable, every other byte weighs itself.
std::vector<uint8_t> folding_ordt() {
  std::vector<uint8_t> table(256);
  for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>(b);
  for (int b = 'A'; b <= 'Z'; ++b) table[b] = static_cast<uint8_t>(b - 'A' + 'a');
  table['-'] = 0;
  table[' '] = 0;
  return table;
}

const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
uint32_t size(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

// Big-endian 16-bit codes.
std::vector<uint8_t> be16(const std::vector<uint32_t>& codes) {
  std::vector<uint8_t> out;
  for (uint32_t c : codes) {
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
  }
  return out;
}

int compare8(const std::string& a, const std::string& b, const std::vector<uint8_t>& table,
             uint32_t limit = 0) {
  return f_sortorder_string_compare_t<uint8_t>(bytes(a), size(a), bytes(b), size(b), table.data(),
                                               256, limit);
}

// A pattern compiled the way the query engine compiles one: "*" separates
// segments, "?" stays as the any-one code, ignorable characters are dropped.
struct Glob {
  std::string pattern;
  std::vector<uint32_t> segments;
};

Glob compile(const std::string& text, const std::vector<uint8_t>& table) {
  Glob glob;
  if (text.empty()) return glob;
  glob.segments.push_back(0);
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c == '*') {
      glob.segments.push_back(0);
    } else if (c == '?' || table[c] != 0) {
      glob.pattern.push_back(ch);
      ++glob.segments.back();
    }
  }
  return glob;
}

bool glob8(const std::string& pattern, const std::string& text, const std::vector<uint8_t>& table) {
  const Glob glob = compile(pattern, table);
  return f_sortorder_glob_internal<uint8_t>(
      bytes(glob.pattern), size(glob.pattern), glob.segments.data(),
      static_cast<uint32_t>(glob.segments.size()), '?', bytes(text), size(text), table.data(), 256);
}

}  // namespace

TEST(IndexSortOrder, WeightOfACode) {
  const uint8_t table8[3] = {7, 0, 9};
  EXPECT_EQ(f_sortorder_weight<uint8_t>(0, table8, 3), 7u);
  EXPECT_EQ(f_sortorder_weight<uint8_t>(1, table8, 3), 0u);
  // Beyond the table: the Unicode weight, cut to 8 bits in the 8-bit form.
  EXPECT_EQ(f_sortorder_weight<uint8_t>('B', table8, 3), QLVUnicode::sortorder('B') & 0xFFu);
  EXPECT_EQ(f_sortorder_weight<uint8_t>('B', nullptr, 0), QLVUnicode::sortorder('B') & 0xFFu);
  const std::vector<uint8_t> table16 = be16({0x1234, 0});
  EXPECT_EQ(f_sortorder_weight<uint16_t>(0, table16.data(), 2), 0x1234u);
  EXPECT_EQ(f_sortorder_weight<uint16_t>(0x30AB, table16.data(), 2), QLVUnicode::sortorder(0x30AB));
  // Neither in the table nor ordered: the code itself.
  ASSERT_FALSE(QLVUnicode::is_ordered(0x4E00));
  EXPECT_EQ(f_sortorder_weight<uint16_t>(0x4E00, table16.data(), 2), 0x4E00u);
}

TEST(IndexSortOrder, CompareWithOrdt) {
  const std::vector<uint8_t> t = folding_ordt();
  struct Case {
    const char* a;
    const char* b;
    uint32_t limit;
    int expected;
  };
  const Case cases[] = {
      {"", "", 0, 0},
      {"ab-c", "a bc", 0, 0},  // ignorable characters anywhere
      {"- -", "", 0, 0},       // only ignorable characters: the empty key
      {"", "--", 0, 0},
      {"Apple", "apple", 0, 0},  // case-folded
      {"abc", "abd", 0, -1},
      {"abd", "abc", 0, 1},
      {"ab", "abc", 0, -1},
      {"abc", "ab", 0, 1},
      {"ab-", "abc", 0, -1},
      {"abc", "abd", 2, 1},  // lhs still has characters when the limit is
                             // reached
      {"ab", "abd", 2, 0},
      {"ab", "ab", 2, 0},
      {"a", "abd", 2, -1},
      {"abd", "abc", 3, 1},
      {"abc", "abd", 3, -1},
      {"x", "", 0, 1},
      {"", "x", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare8(c.a, c.b, t, c.limit), c.expected)
        << "'" << c.a << "' vs '" << c.b << "' limit " << c.limit;
  }
}

TEST(IndexSortOrder, CharactersBeyondTheTableSortAfterTableCharacters) {
  // Code 1 weighs 0xF000, far above the 0x4E00 of the ideograph beyond the
  // table: a character with a table entry still sorts first.
  const std::vector<uint8_t> table = be16({0x0000, 0xF000, 0x0010});
  const std::vector<uint8_t> in_table = be16({1});
  const std::vector<uint8_t> beyond = be16({0x4E00});
  EXPECT_EQ(f_sortorder_string_compare_t<uint16_t>(in_table.data(), 1, beyond.data(), 1,
                                                   table.data(), 3, 0),
            -1);
  EXPECT_EQ(f_sortorder_string_compare_t<uint16_t>(beyond.data(), 1, in_table.data(), 1,
                                                   table.data(), 3, 0),
            1);
  // Both beyond: by weight (the code itself for unordered characters).
  const std::vector<uint8_t> later = be16({0x4E01});
  EXPECT_EQ(
      f_sortorder_string_compare_t<uint16_t>(beyond.data(), 1, later.data(), 1, table.data(), 3, 0),
      -1);
  // Code 0 weighs 0: ignorable.
  const std::vector<uint8_t> padded = be16({0, 2, 0});
  const std::vector<uint8_t> plain = be16({2});
  EXPECT_EQ(
      f_sortorder_string_compare_t<uint16_t>(padded.data(), 3, plain.data(), 1, table.data(), 3, 0),
      0);
  // The 16-bit limit counts codes.
  const std::vector<uint8_t> two = be16({2, 2, 1});
  const std::vector<uint8_t> other = be16({2, 2, 2});
  EXPECT_EQ(
      f_sortorder_string_compare_t<uint16_t>(two.data(), 3, other.data(), 3, table.data(), 3, 2),
      1);
  EXPECT_EQ(
      f_sortorder_string_compare_t<uint16_t>(two.data(), 3, other.data(), 3, table.data(), 3, 0),
      1);  // 0xF000 after 0x0010
}

TEST(IndexSortOrder, NullKeysAreEmpty) {
  const std::vector<uint8_t> t = folding_ordt();
  EXPECT_EQ(f_sortorder_string_compare_t<uint8_t>(nullptr, 5, nullptr, 3, t.data(), 256, 0), 0);
  EXPECT_EQ(f_sortorder_string_compare_t<uint8_t>(nullptr, 0, bytes("a"), 1, t.data(), 256, 0), -1);
  // A null table is the empty table: every weight computed from the code.
  EXPECT_EQ(f_sortorder_string_compare_t<uint8_t>(bytes("a"), 1, bytes("B"), 1, nullptr, 256, 0),
            -1);
}

TEST(IndexSortOrder, WildcardMatch) {
  const std::vector<uint8_t> t = folding_ordt();
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"ab*ba", "aba", false},  // a star never stands for a negative length
      {"ab*ba", "abba", true},
      {"ab*ba", "abca", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "a-b-c", true},  // ignorable hyphens
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "acb", false},
      {"a*b*c*d", "axbcd", true},
      {"a*b*c*d", "axcbd", false},   // middle segments in order
      {"a*bc*bc*d", "abcd", false},  // each middle segment needs its own place
      {"*", "", true},
      {"*", "anything", true},
      {"**", "x", true},
      {"abc", "abc", true},
      {"abc", "A-B C", true},
      {"abc", "abcd", false},  // no wildcard: the whole significant text
      {"abc", "ab", false},
      {"abc", "abc--", true},
      {"a?c", "abc", true},
      {"a?c", "a-b-c", true},
      {"a?c", "ac", false},
      {"?", "", false},
      {"?", "x", true},
      {"a*", "a", true},
      {"a*", "abc", true},
      {"a*", "ba", false},
      {"*a", "ba", true},
      {"*a", "ab", false},
      {"a*bcd", "ab", false},  // the text runs out under the suffix
      {"abc*abc", "abc", false},
      {"abc*abc", "abcabc", true},
      {"", "", true},
      {"", "--", true},
      {"", "a", false},
      {"-", "", true},  // a pattern of ignorable characters only is empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glob8(c.pattern, c.text, t), c.matches)
        << "'" << c.pattern << "' on '" << c.text << "'";
  }
}

TEST(IndexSortOrder, WildcardMatchRefusesSegmentsPastThePattern) {
  const std::vector<uint8_t> t = folding_ordt();
  const uint32_t segments[2] = {2, 5};
  EXPECT_FALSE(f_sortorder_glob_internal<uint8_t>(bytes("abc"), 3, segments, 2, '?',
                                                  bytes("abxxbc"), 6, t.data(), 256));
  EXPECT_FALSE(f_sortorder_glob_internal<uint8_t>(bytes("abc"), 3, nullptr, 2, '?', bytes("abc"), 3,
                                                  t.data(), 256));
  // A non-empty pattern without segments matches nothing.
  EXPECT_FALSE(f_sortorder_glob_internal<uint8_t>(bytes("abc"), 3, segments, 0, '?', bytes("abc"),
                                                  3, t.data(), 256));
}

TEST(IndexSortOrder, WildcardMatch16) {
  // Codes 1-4 weigh 'a' to 'd'; code 5 is ignorable; 0x4E00 lies beyond.
  const std::vector<uint8_t> table = be16({0, 'a', 'b', 'c', 'd', 0});
  const uint32_t any_one = 0xFFFF;
  const std::vector<uint8_t> pattern = be16({1, any_one, 3, 4});  // "a?c*d"
  const uint32_t segments[2] = {3, 1};
  struct Case {
    std::vector<uint32_t> text;
    bool matches;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, true},  {{1, 5, 0x4E00, 3, 2, 5, 4}, true},
      {{1, 2, 3}, false},    {{1, 3, 4}, false},
      {{2, 2, 3, 4}, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> text = be16(c.text);
    EXPECT_EQ(
        f_sortorder_glob_internal<uint16_t>(pattern.data(), 4, segments, 2, any_one, text.data(),
                                            static_cast<uint32_t>(c.text.size()), table.data(), 6),
        c.matches)
        << c.text.size() << " codes";
  }
}

TEST(IndexSortOrder, StringHasWildcards) {
  struct Case {
    const char* text;
    bool has;
    uint32_t count;
  };
  const Case cases[] = {
      {"abc*d", true, 3}, {"ab?", true, 2}, {"abc", false, 3},
      {"*", true, 0},     {"", false, 0},   {"\xC3\xA9t\xC3\xA9?", true, 3},
  };
  for (const Case& c : cases) {
    String text(c.text, String::ENC_UTF8);
    uint32_t count = 99;
    EXPECT_EQ(f_string_has_wildcards(text, count), c.has) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(text.get_cursor(), -1) << "the string's own cursor stays";
  }
  String utf16(u"x?y");
  uint32_t count = 0;
  EXPECT_TRUE(f_string_has_wildcards(utf16, count));
  EXPECT_EQ(count, 1u);
  String none;
  EXPECT_FALSE(f_string_has_wildcards(none, count));
  EXPECT_EQ(count, 0u);
}

namespace {

// The Western ligature table: Œ œ Æ æ ß and a two-byte text pair "ij".
const uint8_t kLigatures[] = {
    0x8C, 0,   1,    'E',  // Œ
    0x9C, 0,   2,    'e',  // œ
    0xC6, 0,   3,    'E',  // Æ
    0xE6, 0,   4,    'e',  // æ
    0xDF, 0,   5,    's',  // ß
    'i',  'j', 0x10, 0,
};
constexpr uint32_t kLigatureCount = sizeof(kLigatures) / 4;

std::string ligt(const std::string& in, bool to_index, uint32_t room = 64,
                 uint32_t* consumed = nullptr) {
  std::string out(room, '\0');
  uint32_t length = room;
  const uint32_t used =
      IndexingTools::convert_index_enc(bytes(in), size(in), reinterpret_cast<uint8_t*>(out.data()),
                                       length, kLigatures, kLigatureCount, to_index);
  if (consumed) *consumed = used;
  out.resize(length);
  return out;
}

}  // namespace

TEST(IndexingTools, LigatureConversionRoundTrip) {
  const std::string texts[] = {"C\xE6sar",
                               "\x8Cuvre",
                               "Stra\xDF"
                               "e",
                               "ijs",
                               "pij",
                               "i",
                               "",
                               "\xE6\xE6\xE6"};
  for (const std::string& text : texts) {
    const std::string index_form = ligt(text, true);
    EXPECT_EQ(ligt(index_form, false), text) << text;
  }
  EXPECT_EQ(ligt("C\xE6sar", true), std::string("C\x04"
                                                "esar"));
  EXPECT_EQ(ligt("ijs", true), std::string("\x10s"));
  EXPECT_EQ(ligt("ix", true), "ix");  // "i" alone is no pair
}

TEST(IndexingTools, LigatureConversionLimits) {
  uint32_t consumed = 0;
  // One byte of room: no pair is tried, the byte is copied.
  EXPECT_EQ(ligt("\xE6x", true, 1, &consumed), "\xE6");
  EXPECT_EQ(consumed, 1u);
  // Two bytes: the pair, then the room is full.
  EXPECT_EQ(ligt("\xE6xy", true, 2, &consumed), std::string("\x04"
                                                            "e"));
  EXPECT_EQ(consumed, 1u);
  EXPECT_EQ(ligt("ijx", true, 2, &consumed), std::string("\x10x"));
  EXPECT_EQ(consumed, 3u);

  uint8_t out[8];
  uint32_t length = sizeof(out);
  EXPECT_EQ(IndexingTools::convert_index_enc(nullptr, 3, out, length, kLigatures, 1, true), 0u);
  EXPECT_EQ(length, 0u);
  length = sizeof(out);
  EXPECT_EQ(IndexingTools::convert_index_enc(bytes("ab"), 2, nullptr, length, kLigatures, 1, true),
            0u);
  EXPECT_EQ(length, 0u);
  length = sizeof(out);
  EXPECT_EQ(IndexingTools::convert_index_enc(bytes("ab"), 2, out, length, nullptr, 2, true), 0u);
  EXPECT_EQ(length, 0u);
  // No table and no entries: a copy.
  length = sizeof(out);
  EXPECT_EQ(IndexingTools::convert_index_enc(bytes("ab"), 2, out, length, nullptr, 0, true), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), "ab");
}

TEST(IndexingTools, FindUnicodeIndexChar) {
  const std::vector<uint8_t> table = be16({'a', 0x3042, 0xFFFF, 'a'});
  EXPECT_EQ(IndexingTools::s_find_unicode_index_char('a', table.data(), 4), 0);
  EXPECT_EQ(IndexingTools::s_find_unicode_index_char(0x3042, table.data(), 4), 1);
  EXPECT_EQ(IndexingTools::s_find_unicode_index_char(0xFFFF, table.data(), 4), 2);
  EXPECT_EQ(IndexingTools::s_find_unicode_index_char(0xFFFF, table.data(), 2), -1);
  EXPECT_EQ(IndexingTools::s_find_unicode_index_char('b', table.data(), 4), -1);
  EXPECT_EQ(IndexingTools::s_find_unicode_index_char(0x10042, table.data(), 4), -1);
  EXPECT_EQ(IndexingTools::s_find_unicode_index_char('a', nullptr, 4), -1);
}
