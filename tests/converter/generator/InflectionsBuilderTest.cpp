// InflexRule and InflectionsBuilder: rules checked against the framework's
// Inflex::apply in both directions, the worked cases of the edit patterns,
// old rules and rule groups, read back through the index reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "IndexBuildTestSupport.h"
#include "TavoFormat/Inflex.h"
#include "converter/generator/InflectionsBuilder.h"
#include "support/TestScale.h"

namespace {

using indexbuild::read_entries;
using indexbuild::ReadEntry;
using indexbuild::scratch_db;
using indexbuild::Tags;

// Checks the way from a pair of words to stored inflection data. InflexRule turns a pair into an
// edit pattern and a rule string, which are compared with worked cases, with a plain computation
// over the whole distance table and with what the reader's apply makes of the rule.
// InflectionsBuilder collects old rules as pairs of endings, and new ones as shared rules joined
// into groups; build_old_rules and build_groups both have to run before write_index. The builder's
// bool results mean failure when true, and its numbers use -1 for that. The random tests have
// fixed seeds, so a failing pair comes up again.
const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
uint32_t size(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

// Copies the rule by its length, not up to a zero byte, and so keeps it beyond the computer's next
// call.
std::string rule_of(InflexRule& computer, const std::string& a, const std::string& b) {
  uint32_t length = 0;
  const uint8_t* rule = computer.rule(bytes(a), size(a), bytes(b), size(b), length);
  return std::string(reinterpret_cast<const char*>(rule), length);
}

TEST(InflexRuleTest, WorkedPatternsAndRules) {
  struct Case {
    const char* a;
    const char* b;
    const char* pattern;
    std::string rule;
  };
  // A pattern runs from the end of the words to their start: for walk -> walked the two '+' are d
  // and e, then four letters match. Some literals are split because \x takes in as many hex digits
  // as follow: "\x02de" would be one escape, not byte 2 and "de".
  const Case cases[] = {
      {"walk", "walked", "++....",
       std::string("\x02"
                   "de")},
      {"run", "ran", ".x.", std::string("\x02na\x03nu")},
      {"same", "same", "....", ""},
      {"", "abc", "+++",
       std::string("\x01"
                   "abc")},
      {"abc", "", "---",
       std::string("\x04"
                   "abc")},
  };
  InflexRule computer;
  for (const Case& c : cases) {
    EXPECT_EQ(rule_of(computer, c.a, c.b), c.rule) << c.a << " -> " << c.b;
    computer.distance_and_pattern(bytes(c.a), size(c.a), bytes(c.b), size(c.b));
    EXPECT_EQ(std::string(computer.pattern().begin(), computer.pattern().end()), c.pattern)
        << c.a << " -> " << c.b;
  }
}

// The edit pattern taken from the whole distance table: the computer must
// give the same pattern and distance however it narrows the table down.
uint32_t whole_table_pattern(const std::string& sa, const std::string& sb, std::string& pattern) {
  const auto* a = bytes(sa);
  const auto* b = bytes(sb);
  const uint32_t m = size(sa), n = size(sb);
  pattern.clear();
  // With one word empty there is a single path, all deletions or all insertions. Two empty words
  // give distance 0 and an empty pattern.
  if (n == 0 || m == 0) {
    pattern.assign(n == 0 ? m : n, n == 0 ? '-' : '+');
    return n == 0 ? m : n;
  }
  const uint32_t w = n + 1;
  std::vector<uint32_t> table((m + 1) * w);
  // D(i, j) is the distance between the first i letters of a and the first j of b, stored row by
  // row.
  const auto D = [&](uint32_t i, uint32_t j) -> uint32_t& { return table[i * w + j]; };
  for (uint32_t i = 0; i <= m; ++i) D(i, 0) = i;
  for (uint32_t j = 0; j <= n; ++j) D(0, j) = j;
  for (uint32_t i = 1; i <= m; ++i)
    for (uint32_t j = 1; j <= n; ++j)
      D(i, j) =
          std::min({D(i - 1, j - 1) + (a[i - 1] != b[j - 1]), D(i, j - 1) + 1, D(i - 1, j) + 1});
  // The diagonal with most matches: (0, n - 1) ... (0, 0) taking ties,
  // then (1, 0) ... (m - 1, 0) taking only more.
  uint32_t best = 0;
  int32_t da = 0, db = 0;
  // Counts the letters that match in place for each shift of b. For abc -> xyzabcxyz, shift 3 has
  // 3 matches, so db = 3. Because of >= the smaller shift wins a tie, and words without a match
  // end at shift 0.
  for (uint32_t off = n; off-- > 0;) {
    uint32_t count = 0;
    for (uint32_t k = 0; k < m && off + k < n; ++k) count += a[k] == b[off + k];
    if (count >= best) {
      best = count;
      da = 0;
      db = static_cast<int32_t>(off);
    }
  }
  for (uint32_t off = 1; off < m; ++off) {
    uint32_t count = 0;
    for (uint32_t k = 0; off + k < m && k < n; ++k) count += a[off + k] == b[k];
    // On a tie the result of the first loop stays, so shifting a has to match more letters to win.
    if (count > best) {
      best = count;
      da = static_cast<int32_t>(off);
      db = 0;
    }
  }
  int32_t i = static_cast<int32_t>(m), j = static_cast<int32_t>(n);
  while (i > 0 && j > 0) {
    const uint32_t g = D(i - 1, j) + 1, h = D(i, j - 1) + 1;
    const uint32_t d = D(i - 1, j - 1) + (a[i - 1] != b[j - 1]);
    char step;
    // Equal costs are settled towards the diagonal found above. Take walk -> walked at i = 4, j =
    // 6 with da = db = 0: b has more letters left, and h = 2 against g = 4 and d = 3 gives '+'.
    // The same happens at (4, 5); from (4, 4), on the diagonal, '.' is tried first, which makes
    // "++....". The order of the comparisons in a branch is part of the expected result: another
    // order can give a different pattern of the same length of path.
    if (i - da < j - db)
      step = (h <= g && h <= d) ? '+' : (g < d || h < d) ? '-' : '.';
    else if (j - db < i - da)
      step = (g <= h && g <= d) ? '-' : (d <= g && d <= h) ? '.' : '+';
    else
      step = (d <= g && d <= h) ? '.' : (g <= h && g <= d) ? '-' : '+';
    if (step == '.' && a[i - 1] != b[j - 1]) step = 'x';
    pattern += step;
    // The comparisons count as 0 or 1: '+' uses up a letter of b, '-' a letter of a, '.' and 'x'
    // one of both.
    i -= step != '+';
    j -= step != '-';
  }
  // At least one of i and j is 0 here, so no more than one of the two appends adds anything.
  pattern.append(j, '+');
  pattern.append(i, '-');
  return D(m, n);
}

TEST(InflexRuleTest, PatternsEqualThoseOfTheWholeTable) {
  // Pairs near and far apart, small alphabets for many equal paths, long
  // words and words of very different lengths.
  InflexRule computer;
  std::mt19937 random(7);
  const int rounds = test_scale::kSanitized ? 1000 : 20000;
  std::string expected;
  for (int round = 0; round < rounds; ++round) {
    const uint32_t alphabet = round % 4 == 0 ? 2 : round % 4 == 1 ? 4 : 26;
    const uint32_t longest = round % 20 == 0 ? 255 : round % 5 == 0 ? 40 : 12;
    std::string a, b;
    for (uint32_t k = random() % (longest + 1); k > 0; --k)
      a += static_cast<char>('a' + random() % alphabet);
    if (round % 3 == 0) {
      for (uint32_t k = random() % (longest + 1); k > 0; --k)
        b += static_cast<char>('a' + random() % alphabet);
    } else {
      b = a;
      for (uint32_t e = random() % (round % 3 == 1 ? 4 : 30); e > 0; --e) {
        // at may be one past the last letter, which insert allows but erase and assignment do not,
        // hence their checks. The + 1 also keeps the divisor from being 0 when b is empty.
        const size_t at = random() % (b.size() + 1);
        const char c = static_cast<char>('a' + random() % alphabet);
        switch (random() % 4) {
          case 0:
            b.insert(at, 1, c);
            break;
          case 1:
            if (at < b.size()) b.erase(at, 1);
            break;
          case 2:
            if (at < b.size()) b[at] = c;
            break;
          default:
            b += c;
            break;
        }
      }
      // The edits can lengthen b by up to 29 letters, so it is cut back. a is not cut, so longest
      // itself must not exceed kMaxWord.
      if (b.size() > InflexRule::kMaxWord) b.resize(InflexRule::kMaxWord);
    }
    if (round % 7 == 0) {
      // A suffix: one word starts the other.
      b = a;
      for (uint32_t k = random() % 6; k > 0; --k) b += static_cast<char>('a' + random() % alphabet);
      if (b.size() > InflexRule::kMaxWord) b.resize(InflexRule::kMaxWord);
    }
    // The edits and suffixes above start from a; swapping in odd rounds tests the opposite
    // direction too.
    if (round % 2) std::swap(a, b);
    const uint32_t distance = whole_table_pattern(a, b, expected);
    EXPECT_EQ(computer.distance_and_pattern(bytes(a), size(a), bytes(b), size(b)), distance)
        << a << " -> " << b;
    EXPECT_EQ(std::string(computer.pattern().begin(), computer.pattern().end()), expected)
        << a << " -> " << b;
    if (HasFailure()) break;
  }
}

// Both directions of the reader's apply give the other word back.
void expect_round_trip(InflexRule& computer, Inflex<unsigned char>& reader, const std::string& a,
                       const std::string& b) {
  const std::string rule = rule_of(computer, a, b);
  uint32_t length = 0;
  // false applies the rule backwards, from b to a, and true forwards. A failing ASSERT leaves just
  // this helper, which is why the random test looks at HasFailure after the call.
  const unsigned char* back =
      reader.apply(false, bytes(b), size(b), bytes(rule), size(rule), length, true);
  ASSERT_NE(back, nullptr) << a << " -> " << b;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), length), a) << a << " -> " << b;
  const unsigned char* forth =
      reader.apply(true, bytes(a), size(a), bytes(rule), size(rule), length, true);
  ASSERT_NE(forth, nullptr) << a << " -> " << b;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(forth), length), b) << a << " -> " << b;
}

TEST(InflexRuleTest, ReaderUndoesEveryRule) {
  InflexRule computer;
  Inflex<unsigned char> reader;
  const char* const pairs[][2] = {
      {"walk", "walked"},      {"run", "ran"},
      {"go", "went"},          {"mouse", "mice"},
      {"happy", "unhappier"},  {"sing", "sang"},
      {"child", "children"},   {"be", "been"},
      {"geben", "gegeben"},    {"machen", "gemacht"},
      {"aller", "irons"},      {"a", "b"},
      {"abc", "xyzabcxyz"},    {"international", "internationalisation"},
      {"stand", "understood"}, {"x", "xxxxxxxxxxxxxxxxxxxxxxxxxxxx"}};
  for (const auto& p : pairs) {
    expect_round_trip(computer, reader, p[0], p[1]);
    expect_round_trip(computer, reader, p[1], p[0]);
  }
  std::mt19937 random(99);
  const int rounds = test_scale::kSanitized ? 300 : 3000;
  for (int round = 0; round < rounds; ++round) {
    std::string a, b;
    const uint32_t la = random() % (round % 10 == 0 ? 256 : 12);
    const uint32_t lb = random() % (round % 10 == 0 ? 256 : 12);
    // Letters run from 0x20 to at most 0x20 + 94 = 0x7E, so none can be mistaken for a low control
    // byte of a rule, such as \x02.
    const uint32_t alphabet = round % 3 == 0 ? 3 : 95;
    for (uint32_t i = 0; i < la; ++i) a += static_cast<char>(0x20 + random() % alphabet);
    for (uint32_t i = 0; i < lb; ++i) b += static_cast<char>(0x20 + random() % alphabet);
    // Related words: b made from a by a few edits.
    if (round % 2 == 0 && !a.empty()) {
      b = a;
      for (int e = 0; e < 3; ++e) {
        const size_t at = random() % (b.size() + 1);
        if (random() % 2)
          b.insert(at, 1, static_cast<char>(0x20 + random() % alphabet));
        else if (at < b.size())
          b.erase(at, 1);
      }
    }
    if (b.size() > InflexRule::kMaxWord) b.resize(InflexRule::kMaxWord);
    expect_round_trip(computer, reader, a, b);
    if (HasFailure()) break;
  }
}

TEST(InflectionsBuilderTest, OldRulesKeepTheEndings) {
  struct Case {
    const char* headword;
    const char* form;
    bool stored;
    std::string text;
  };
  // The text is a zero byte, the form's ending, a zero byte and the headword's ending. make and
  // making share "mak", which leaves "ing" and "e". walked contains the whole of walk, so the last
  // shared letter is kept to give the headword an ending: "ked" and "k". bc and bx share one
  // letter and are not stored; equal words count as stored but add no text. The explicit 6 is
  // needed because a zero byte would end the string.
  const Case cases[] = {
      {"walk", "walked", true, std::string("\0ked\0k", 6)},
      {"make", "making", true, std::string("\0ing\0e", 6)},
      {"bc", "bx", false, ""},
      {"same", "same", true, ""},
  };
  for (const Case& c : cases) {
    InflectionsBuilder builder(1252);
    bool stored = false;
    ASSERT_FALSE(builder.add_inflection(bytes(c.headword), size(c.headword), bytes(c.form),
                                        size(c.form), stored, -1));
    EXPECT_EQ(stored, c.stored) << c.form;
    if (c.text.empty()) {
      EXPECT_EQ(builder.get_count(), 0u) << c.form;
      continue;
    }
    ASSERT_EQ(builder.get_count(), 1u);
    uint32_t length = 0;
    const uint8_t* s = builder.get_string(0, length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), length), c.text) << c.form;
  }
  InflectionsBuilder empty(1252);
  bool stored = true;
  EXPECT_TRUE(empty.store_inflection(bytes("a"), 0, bytes("b"), 1, stored, -1));
  EXPECT_FALSE(stored);
}

TEST(InflectionsBuilderTest, SeveralHeadwordsTakeTheLongestPrefix) {
  InflectionsBuilder builder(1252);
  const std::string heads[] = {"bring", "walker", "walk"};
  const uint8_t* words[] = {bytes(heads[0]), bytes(heads[1]), bytes(heads[2])};
  const uint32_t lengths[] = {5, 6, 4};
  bool stored = false;
  // "walker" shares five letters with "walked", "walk" four and "bring" none, so the endings are
  // "d" and "r". The number 3 follows as text after a third zero byte; its literal is split
  // because "\03" would be a single octal escape.
  ASSERT_FALSE(builder.add_inflections(words, lengths, 3, bytes("walked"), 6, stored, 3));
  EXPECT_TRUE(stored);
  uint32_t length = 0;
  const uint8_t* s = builder.get_string(0, length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), length), std::string("\0d\0r\0"
                                                                               "3",
                                                                               6));
}

TEST(InflectionsBuilderTest, OldRulesBecomeEntriesWithTheirEndingsAndNumbers) {
  InflectionsBuilder builder(1252);
  bool stored = false;
  // -1 leaves the rule without a number. walk and talk give the same endings, so the four calls
  // come down to two entries.
  ASSERT_FALSE(builder.add_inflection(bytes("walk"), 4, bytes("walked"), 6, stored, -1));
  ASSERT_FALSE(builder.add_inflection(bytes("talk"), 4, bytes("talked"), 6, stored, 9));
  ASSERT_FALSE(builder.add_inflection(bytes("fetch"), 5, bytes("fetches"), 7, stored, 10));
  ASSERT_FALSE(builder.add_inflection(bytes("fetch"), 5, bytes("fetches"), 7, stored, 9));
  ASSERT_FALSE(builder.build_old_rules());
  EXPECT_TRUE(builder.build_old_rules());  // once only
  EXPECT_EQ(builder.get_info(), kInfoInflectionOldRules);
  // There are no groups here, but the step has to run before write_index all the same.
  ASSERT_FALSE(builder.build_groups(nullptr, 0));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(builder.write_index(db.get()), 0);
  EXPECT_EQ(indexbuild::record_u32(db.get(), 0, 8), 2u);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  ASSERT_EQ(read.size(), 2u);
  // "ked" -> "k": one numbered and one plain rule; the plain one blocks
  // numbers. "hes" -> "h": numbers 10 and 9, in the order of their text.
  EXPECT_EQ(read[0].text, "hes");
  EXPECT_EQ(read[0].tags.at(24), (std::vector<uint32_t>{10, 9}));
  ASSERT_EQ(read[0].tags.at(11).size(), 3u);
  EXPECT_EQ(read[0].tags.at(11)[0], 1u);
  EXPECT_EQ(read[0].tags.at(11)[2], 2u);
  EXPECT_EQ(read[1].text, "ked");
  ASSERT_EQ(read[1].tags.at(7).size(), 2u);
  EXPECT_EQ(read[1].tags.count(24), 0u);
  Index reader;
  ASSERT_TRUE(reader.open(db.get(), 0).ok());
  StrDescriptor ending;
  // The headword's ending is kept in the index's string pool. The two values of tag 7 locate it
  // and are passed in reverse order.
  ASSERT_TRUE(
      reader.get_pool_string(read[1].tags.at(7)[1], read[1].tags.at(7)[0], ending, false).ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ending.get_data()), ending.get_length()),
            "k");
}

TEST(InflectionsBuilderTest, GroupsAreSharedAndLinked) {
  InflectionsBuilder builder(65001);
  MemBuildIndex dictionary(65001, 1033);
  int32_t walk = -1, talk = -1;
  dictionary.add_label(bytes("walk"), 4, walk, false);
  dictionary.add_label(bytes("talk"), 4, talk, false);
  const int32_t past = builder.add_rule(bytes("walk"), 4, bytes("walked"), 6);
  const int32_t third = builder.add_rule(bytes("walk"), 4, bytes("walks"), 5);
  EXPECT_EQ(builder.add_rule(bytes("talk"), 4, bytes("talked"), 6), past);  // same rule
  ASSERT_GE(past, 0);
  ASSERT_GE(third, 0);
  const int32_t name = builder.add_cncx_text(bytes("past"), 4);
  const int32_t other = builder.add_cncx_text(bytes("3rd"), 3);
  const uint32_t rules[] = {static_cast<uint32_t>(past), static_cast<uint32_t>(third)};
  const uint32_t names[] = {static_cast<uint32_t>(name), static_cast<uint32_t>(other)};
  // Rules and names belong together by position; 0 is the dictionary's place in named below, and
  // the last argument is the entry that uses the group. The second call has the same content and
  // gets the first group's number. get_group_count still counts both uses, while the written index
  // holds a single group entry.
  const int32_t g1 = builder.add_group(rules, 2, names, 2, 0, walk);
  const int32_t g2 = builder.add_group(rules, 2, names, 2, 0, talk);
  EXPECT_EQ(g1, g2);
  EXPECT_EQ(builder.get_group_count(), 2u);
  ASSERT_FALSE(builder.build_old_rules());
  MemBuildIndex* named[] = {&dictionary};
  ASSERT_FALSE(builder.build_groups(named, 1));
  EXPECT_EQ(builder.get_info(), kInfoInflectionGroups);
  // Turns the dictionary's links to the group, code 298, into ranks of the rule index. This has to
  // happen before the dictionary is written; read back, the code is tag 298 - 256 = 42.
  ASSERT_FALSE(dictionary.resolve_foreign_links(298, builder.get_index(), false, false, false));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(builder.write_index(db.get()), 0);
  std::vector<ReadEntry> rules_read;
  // The labels are rule bytes, not text in a code page, so they are read as stored.
  ASSERT_TRUE(read_entries(db.get(), 0, rules_read, true));
  // The group (empty label) first, then the two rules.
  ASSERT_EQ(rules_read.size(), 3u);
  EXPECT_EQ(rules_read[0].text, "");
  // The empty label sorts first and has rank 0. The group names its rules by their ranks 1 and 2,
  // and their tag 27 points back at 0.
  EXPECT_EQ(rules_read[0].tags.at(26), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(rules_read[0].tags.at(5),
            (std::vector<uint32_t>{static_cast<uint32_t>(name), static_cast<uint32_t>(other)}));
  EXPECT_EQ(rules_read[1].tags.at(27), std::vector<uint32_t>{0});
  EXPECT_EQ(rules_read[2].tags.at(27), std::vector<uint32_t>{0});
  // Both dictionary entries point at the one group entry.
  const uint16_t dictionary_header = static_cast<uint16_t>(dictionary.write_index(db.get()));
  std::vector<ReadEntry> words;
  ASSERT_TRUE(read_entries(db.get(), dictionary_header, words));
  ASSERT_EQ(words.size(), 2u);
  for (const ReadEntry& w : words) EXPECT_EQ(w.tags.at(42), std::vector<uint32_t>{0}) << w.text;
}

TEST(InflectionsBuilderTest, OverlongRulesAndGroupsAreDiscarded) {
  InflectionsBuilder builder(1252);
  const std::string rule(256, 'r');
  // The limit is 255 bytes: 256 give -1 and a warning, while the first 255 of the same string are
  // taken.
  EXPECT_EQ(builder.add_rule_entry(bytes(rule), size(rule)), -1);
  EXPECT_EQ(builder.get_warning(), kWarnInflectionTooLong);
  EXPECT_GE(builder.add_rule_entry(bytes(rule), 255), 0);
  std::vector<uint32_t> many(300, 0xFFFFFFF);
  EXPECT_EQ(builder.add_group(many.data(), 300, many.data(), 300, 0, 0), -1);
  EXPECT_EQ(builder.get_group_count(), 0u);
  // Writing needs both build steps.
  std::unique_ptr<PalmDatabase> db = scratch_db();
  EXPECT_EQ(builder.write_index(db.get()), -1);
}

}  // namespace
