// The spell and wildcard sub-index of MemBuildIndex, read back through the
// framework's index reader, and the built-in phonetic tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Foundation/Phonetizer.h"
#include "IndexBuildTestSupport.h"
#include "converter/generator/PhoneticTables.h"

namespace {

using indexbuild::add;
using indexbuild::in_code_page;
using indexbuild::read_entries;
using indexbuild::ReadEntry;
using indexbuild::record_u32;
using indexbuild::scratch_db;

// The sub-index of the index written at header 0: its header record.
uint16_t sub_index_header(PalmDatabase* db) {
  // The sub-index lies behind the main index: one header record, the data records counted at 24
  // and the string records counted at 52 come first. With one data record and no strings its
  // header is record 2. The sum holds for a main index that starts at record 0.
  return static_cast<uint16_t>(1 + record_u32(db, 0, 24) + record_u32(db, 0, 52));
}

// Key bytes -> tags of the sub-index.
std::map<std::string, indexbuild::Tags> sub_keys(PalmDatabase* db) {
  std::vector<ReadEntry> read;
  // ASSERT cannot be used in a function that returns a value, so a failed read is recorded and the
  // caller goes on with the keys that were read.
  EXPECT_TRUE(read_entries(db, sub_index_header(db), read, true));
  std::map<std::string, indexbuild::Tags> keys;
  for (const ReadEntry& e : read) keys[e.text] = e.tags;
  return keys;
}

// A position key has five bytes, which sets it apart from the keys of one or two letters. Filler
// 'a' stands for counting from the start, 'b' for counting from the end, both beginning at 1. The
// f of "cafe", third from the start, gives f, a, a, a and the byte 103.
std::string position_key(char letter, char filler, int position) {
  return std::string{letter, filler, filler, filler, static_cast<char>(100 + position)};
}

TEST(MemBuildIndexSpellTest, CafeGivesItsLetterPairAndPositionKeys) {
  MemBuildIndex index(1252, 1033);
  // The first argument asks for wildcard keys, the second for spelling keys, and true is returned
  // on failure. The call belongs before the first label: turning on a kind of key later can be
  // refused.
  ASSERT_FALSE(index.set_spell_and_wild(true, false, 0, 0));
  add(index, in_code_page("Café", 1252));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  EXPECT_GT(record_u32(db.get(), 0, 56), 0u);
  EXPECT_EQ(db->RecordsCount(), 2 + record_u32(db.get(), 0, 56));
  const auto keys = sub_keys(db.get());
  std::set<std::string> label_keys = {"c", "a", "f", "e", "ca", "af", "fe"};
  // From the start p begins at 2, since there is no such key for the first place: "cafe"[p - 1]
  // gives a, f, e. From the end p = 1 is the e and p = 4 the c. The label is Café, so the keys
  // hold letters without case or accent.
  for (int p = 2; p <= 4; ++p) label_keys.insert(position_key("cafe"[p - 1], 'a', p));
  for (int p = 1; p <= 4; ++p) label_keys.insert(position_key("cafe"[4 - p], 'b', p));
  std::set<std::string> found;
  for (const auto& [key, tags] : keys) {
    const bool position = key.size() == 5;
    // Letters and pairs link their labels with tag 37, position keys with tag 39. The one label
    // has rank 0, so a linked key must hold exactly {0}.
    const uint8_t link = position ? 39 : 37;
    if (tags.count(link)) {
      EXPECT_EQ(tags.at(link), std::vector<uint32_t>{0}) << key;
      found.insert(key);
    } else {
      // The rest of the alphabet: marked, not linked.
      EXPECT_EQ(tags.at(position ? 2 : 1), std::vector<uint32_t>{1}) << key;
    }
  }
  EXPECT_EQ(found, label_keys);
  // The alphabet: every weight, every pair, positions 1-5 from the end and
  // 2-5 from the start.
  EXPECT_TRUE(keys.count("zz"));
  EXPECT_TRUE(keys.count(position_key('q', 'b', 5)));
  EXPECT_FALSE(keys.count(position_key('q', 'a', 1)));
  EXPECT_FALSE(keys.count("A"));
}

TEST(MemBuildIndexSpellTest, OneLetterLabelGivesOneLetterAndOneEndKey) {
  MemBuildIndex index(1252, 1033);
  ASSERT_FALSE(index.set_spell_and_wild(true, false, 0, 0));
  add(index, "x");
  add(index, "-");  // no letters at all
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  std::set<std::string> linked;
  for (const auto& [key, tags] : sub_keys(db.get()))
    if (tags.count(37) || tags.count(39)) linked.insert(key);
  // A single letter has no pair, and keys from the start begin at the second place, so the letter
  // and its place from the end are what is left. The hyphen adds no link.
  EXPECT_EQ(linked, (std::set<std::string>{"x", position_key('x', 'b', 1)}));
}

TEST(MemBuildIndexSpellTest, KeysSharedByTooManyLabelsKeepNoLinks) {
  MemBuildIndex index(1252, 1033);
  ASSERT_FALSE(index.set_spell_and_wild(true, false, 0, 0));
  // 300 labels: more than max(5, 7) of them share "a"; only two have "q".
  for (int i = 0; i < 300; ++i) add(index, "a" + std::to_string(1000 + i));
  add(index, "aq");
  add(index, "aqq");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  const auto keys = sub_keys(db.get());
  // The key itself stays in the table and loses its tag 37. There are 302 labels, and 302 / 40
  // rounds down to 7, the same proportion that lets 25 of 1000 pass in
  // FrequencyCutDropsKeysSharedByTooManyLabels. The label aqq has q twice but counts once, which
  // gives q two links.
  EXPECT_FALSE(keys.at("a").count(37));
  EXPECT_EQ(keys.at("q").at(37).size(), 2u);
}

TEST(MemBuildIndexSpellTest, UnicodeIndexKeysAreRanksInOneByteMode) {
  MemBuildIndex index(65001, 1033);
  ASSERT_FALSE(index.set_spell_and_wild(true, false, 0, 0));
  add(index, "ab");
  add(index, "b");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  ASSERT_TRUE(index.is_one_byte());
  EXPECT_TRUE(index.get_spell_index()->is_one_byte());
  uint32_t rank_a = 0, rank_b = 0;
  // A key byte is the rank of a character, not its code, so the expected keys are made from the
  // ranks as they stand after writing. A rank of 0 can serve as "not found", since letters get
  // other ranks.
  for (uint32_t i = 0; i < index.get_ordinal_count(); ++i) {
    if (index.get_ordinal_char(i) == 'a') rank_a = index.get_ordinal_rank(i);
    if (index.get_ordinal_char(i) == 'b') rank_b = index.get_ordinal_rank(i);
  }
  ASSERT_NE(rank_a, 0u);
  const auto keys = sub_keys(db.get());
  // One char per rank is enough because the index is in one-byte mode. The pair occurs in "ab"
  // alone, which has rank 0; the letter b occurs in both labels.
  const std::string pair{static_cast<char>(rank_a), static_cast<char>(rank_b)};
  ASSERT_TRUE(keys.count(pair));
  EXPECT_EQ(keys.at(pair).at(37), std::vector<uint32_t>{0});
  EXPECT_EQ(keys.at(std::string(1, static_cast<char>(rank_b))).at(37),
            (std::vector<uint32_t>{0, 1}));
}

TEST(MemBuildIndexSpellTest, ChangingSpellOrWildAfterTheFirstEntryIs22008) {
  struct Case {
    bool first_wild, first_spell, wild, spell;
    bool fails;
  };
  // Asking again for the same setting is accepted. Turning on spelling keys late is refused, in
  // the third case even though wildcard keys were on. Wildcard keys are refused for an index that
  // had neither kind, but accepted in the sixth case, where spelling keys were already on.
  const Case cases[] = {
      {false, false, true, false, true},   {false, false, false, true, true},
      {true, false, false, true, true},    {true, false, true, false, false},
      {false, true, false, true, false},   {false, true, true, true, false},
      {false, false, false, false, false},
  };
  for (const Case& c : cases) {
    MemBuildIndex index(1252, 1033);
    ASSERT_FALSE(index.set_spell_and_wild(c.first_wild, c.first_spell, 0, 0));
    add(index, "word");
    EXPECT_EQ(index.set_spell_and_wild(c.wild, c.spell, 0, 0), c.fails);
    EXPECT_EQ(index.get_error(), c.fails ? kErrIndexSpellWildInconsistent : 0);
  }
  MemBuildStringIdx strings(65001, 1033);
  // A string index refuses the sub-index even before it has an entry.
  EXPECT_TRUE(strings.set_spell_and_wild(true, false, 0, 0));
}

TEST(MemBuildIndexSpellTest, LanguagesChooseTheirTables) {
  struct Case {
    uint32_t language;
    uint32_t rule_bytes;
    int32_t warning;
  };
  // The low ten bits of the language choose the rules: 1031 gives 7, 1033 gives 9, 3082 gives 10.
  // 1043 gives 19, for which there is no table; it warns and writes the same 2317 bytes as 1033.
  for (const Case& c :
       {Case{1031, 1076, 0}, Case{1033, 2317, 0}, Case{3082, 893, 0}, Case{1036, 1781, 0},
        Case{1040, 987, 0}, Case{1043, 2317, kWarnIndexSpellLanguage}}) {
    MemBuildIndex index(1252, c.language);
    ASSERT_FALSE(index.set_spell_and_wild(false, true, 0, 0));
    EXPECT_EQ(index.get_warning(), c.warning) << c.language;
    add(index, "word");
    std::unique_ptr<PalmDatabase> db = scratch_db();
    ASSERT_EQ(index.write_index(db.get()), 0);
    EXPECT_EQ(record_u32(db.get(), 0, 84), c.rule_bytes) << c.language;
    // Parameters 1 to 4 and 5.
    EXPECT_EQ(record_u32(db.get(), 0, 88), 65u);
    EXPECT_EQ(record_u32(db.get(), 0, 92), 90u);
    EXPECT_EQ(record_u32(db.get(), 0, 96), 36u);
    EXPECT_EQ(record_u32(db.get(), 0, 144), 4u);
    EXPECT_EQ(record_u32(db.get(), 0, 100), 130u);
    EXPECT_EQ(static_cast<int32_t>(record_u32(db.get(), 0, 120)), -90);
    EXPECT_EQ(record_u32(db.get(), 0, 140), 50u);
  }
}

// The phonetizer of the written header, its first-rule offsets of 0xFFFF
// ("no rule") given the first rule as the builder's own phonetizer does.
struct HeaderPhonetizer {
  // The tables passed to the phonetizer point into head and spl6. As members declared before it,
  // both are destroyed after it.
  std::vector<uint8_t> head;
  uint8_t spl6[512];
  Phonetizer phonetizer;

  bool load(PalmDatabase* db) {
    head = indexbuild::record_bytes(db, 0);
    const auto table = [&](uint32_t field) { return head.data() + record_u32(db, 0, field) + 4; };
    // The table is 256 offsets of two bytes, high byte first, one for each character. Both bytes
    // must be FF to mean "no rule": FF FF becomes 00 00, while 01 FF is a real offset and is
    // copied.
    for (uint32_t i = 0; i < 512; i += 2) {
      const uint8_t* at = table(80) + i;
      const bool none = at[0] == 0xFF && at[1] == 0xFF;
      spl6[i] = none ? 0 : at[0];
      spl6[i + 1] = none ? 0 : at[1];
    }
    Phonetizer::SParameters p;
    p.lowest_class = record_u32(db, 0, 88);
    p.highest_class = record_u32(db, 0, 92);
    p.boundary = record_u32(db, 0, 96);
    p.max_level2_length = record_u32(db, 0, 144);
    return phonetizer.load(table(60), table(64), table(68), table(72), table(76),
                           record_u32(db, 0, 84), spl6, p);
  }
};

TEST(MemBuildIndexSpellTest, EveryPhoneticKeyLeadsBackToItsLabels) {
  const std::vector<std::string> words = {"knight", "night",  "phone", "fone",
                                          "thomas", "tomas",  "shoe",  "ab",
                                          "Straße", "church", "quick", "xylophone-extraordinary"};
  MemBuildIndex index(1252, 1033);
  ASSERT_FALSE(index.set_spell_and_wild(false, true, 0, 0));
  for (const std::string& w : words) add(index, in_code_page(w, 1252));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  HeaderPhonetizer header;
  ASSERT_TRUE(header.load(db.get()));

  std::vector<ReadEntry> labels;
  // The labels are read as bytes of the code page, the form in which the phonetizer takes them.
  // Their place in this list is the rank that tag 38 links to.
  ASSERT_TRUE(read_entries(db.get(), 0, labels, true));
  // Expected: key -> ranks of the labels whose phonetic keys start with it.
  std::map<std::string, std::set<uint32_t>> expected;
  for (uint32_t rank = 0; rank < labels.size(); ++rank) {
    const std::string& word = labels[rank].text;
    uint32_t letters = 0;
    for (unsigned char c : word) letters += header.head.empty() ? 0 : kgPhoneticLetters[c] != 0;
    // Labels of one or two letters get no spelling keys; "ab" is among the words for this rule.
    if (letters <= 2) continue;
    uint8_t out[2040];
    bool overflow = false;
    // The limits of the written keys are repeated here: the first 15 bytes of a label and, below,
    // the first 4 bytes of a key. "xylophone-extraordinary" is taken as "xylophone-extra".
    const uint32_t n = header.phonetizer.phonetize(
        reinterpret_cast<const uint8_t*>(word.data()),
        std::min<uint32_t>(static_cast<uint32_t>(word.size()), 15), out, sizeof out, 3, &overflow);
    ASSERT_FALSE(overflow) << word;
    ASSERT_GT(n, 0u) << word;
    // out is a run of keys, each a length byte followed by that many bytes. The step uses the full
    // length although the map takes at most 4 bytes; stepping by the cut length would land inside
    // a key.
    for (uint32_t k = 0, at = 0; k < n; ++k) {
      const uint32_t length = out[at];
      expected[std::string(reinterpret_cast<const char*>(out + at + 1), std::min(length, 4u))]
          .insert(rank);
      at += 1 + length;
    }
  }
  std::map<std::string, std::set<uint32_t>> written;
  // Sets drop order and repeats, so this checks which labels a key leads to and not how the links
  // are stored.
  for (const auto& [key, tags] : sub_keys(db.get()))
    if (tags.count(38)) written[key] = std::set<uint32_t>(tags.at(38).begin(), tags.at(38).end());
  EXPECT_EQ(written, expected);
  EXPECT_FALSE(written.empty());
}

// ---- Built-in phonetic tables ----------------------------------------------------------------

struct Rule {
  // A rule is a digit for the total length, then four fields, each a digit and that many bytes.
  // 201a1y0 reads as total 2, nothing before, pattern a, after y, no output. It takes 7 bytes, so
  // the next rule, 302aA1y0, has offset 7.
  std::string fields[4];  // before, pattern, after, output
  uint32_t offset;
};

// The rules of a text; false when it does not parse.
bool parse_rules(const uint8_t* text, uint32_t length, std::vector<Rule>& rules) {
  uint32_t at = 0;
  while (at < length) {
    Rule r;
    r.offset = at;
    // The result is unsigned: a byte below '0' wraps to a huge number, so the one test against 9
    // rejects bytes on either side of the digits.
    const uint32_t total = text[at] - '0';
    if (total > 9) return false;
    uint32_t p = at + 1, sum = 0;
    for (std::string& field : r.fields) {
      if (p >= length) return false;
      const uint32_t n = text[p] - '0';
      // p + 1 + n is one past the field, so a field may end exactly at the end of the text but not
      // beyond it.
      if (n > 9 || p + 1 + n > length) return false;
      field.assign(reinterpret_cast<const char*>(text + p + 1), n);
      p += 1 + n;
      sum += n;
    }
    // The total is a check on the four lengths. When it fails, the rules found before this one
    // stay in the vector.
    if (sum != total) return false;
    rules.push_back(r);
    at = p;
  }
  return at == length;
}

TEST(MemBuildIndexSpellTest, RuleTextsHaveTheirSizesCountsAndProperties) {
  const std::map<uint32_t, std::pair<uint32_t, uint32_t>> sizes = {
      {9, {2317, 265}}, {7, {1076, 128}}, {10, {893, 110}}, {12, {1781, 208}}, {16, {987, 120}}};
  std::set<uint8_t> letters;
  // The table takes the 256 byte values to 26 different letters, with 0 for bytes that are no
  // letter.
  for (uint32_t b = 0; b < 256; ++b)
    if (kgPhoneticLetters[b]) letters.insert(kgPhoneticLetters[b]);
  EXPECT_EQ(letters.size(), 26u);
  for (const SPhoneticLanguage& l : kgPhoneticLanguages) {
    SCOPED_TRACE(l.primary);
    EXPECT_EQ(l.rule_bytes, sizes.at(l.primary).first);
    std::vector<Rule> rules;
    ASSERT_TRUE(parse_rules(l.rules, l.rule_bytes, rules));
    EXPECT_EQ(rules.size(), sizes.at(l.primary).second);
    EXPECT_EQ(rules.size(), l.rule_count);
    std::set<uint8_t> plain;
    for (const Rule& r : rules) {
      for (const std::string& f : r.fields)
        for (char c : f) EXPECT_FALSE(c >= '1' && c <= '8') << f;
      const std::string& pattern = r.fields[1];
      if (!pattern.empty()) {
        EXPECT_FALSE((pattern[0] >= 'A' && pattern[0] <= 'Z') || pattern[0] == '$');
      }
      uint32_t mapped = 0;
      // An output is covered by level3 either wholly or not at all; an empty output passes with 0
      // of 0.
      for (char c : r.fields[3]) mapped += l.level3[static_cast<uint8_t>(c)] != 0;
      EXPECT_TRUE(mapped == 0 || mapped == r.fields[3].size()) << r.fields[3];
      // A one-character pattern without context applies to its letter wherever it stands. The
      // comparison below shows that no letter is without such a rule and that no other character
      // has one.
      if (r.fields[0].empty() && r.fields[2].empty() && pattern.size() == 1)
        plain.insert(static_cast<uint8_t>(pattern[0]));
    }
    EXPECT_EQ(plain, letters);
  }
  const SPhoneticLanguage& english = kgPhoneticLanguages[1];
  ASSERT_EQ(english.primary, 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(english.rules), 23),
            "201a1y0302aA1y0301a2iA0");
}

TEST(MemBuildIndexSpellTest, FirstRuleTableGivesEachLettersFirstRule) {
  MemBuildIndex index(1252, 1031);
  ASSERT_FALSE(index.set_spell_and_wild(false, true, 0, 0));
  add(index, "wort");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  const std::vector<uint8_t> head = indexbuild::record_bytes(db.get(), 0);
  const uint8_t* spl3 = head.data() + record_u32(db.get(), 0, 76) + 4;
  const uint8_t* spl6 = head.data() + record_u32(db.get(), 0, 80) + 4;
  std::vector<Rule> rules;
  ASSERT_TRUE(parse_rules(spl3, record_u32(db.get(), 0, 84), rules));
  std::map<uint8_t, uint32_t> first;
  // emplace leaves an entry that is there alone, so the map keeps the offset of the first rule for
  // a starting byte.
  for (const Rule& r : rules)
    if (!r.fields[1].empty()) first.emplace(static_cast<uint8_t>(r.fields[1][0]), r.offset);
  for (uint32_t c = 0; c < 256; ++c) {
    const uint32_t offset = (spl6[2 * c] << 8) | spl6[2 * c + 1];
    EXPECT_EQ(offset, first.count(c) ? first[c] : 0xFFFFu) << c;
  }
  // SPL1 and SPL2 as written.
  const uint8_t* spl1 = head.data() + record_u32(db.get(), 0, 60) + 4;
  const uint8_t* spl2 = head.data() + record_u32(db.get(), 0, 64) + 4;
  EXPECT_EQ(spl1['E'], 'e');
  EXPECT_EQ(spl1[' '], 0);
  EXPECT_EQ(spl1['7'], 0);
  // SPL2 gives a class letter for a character: in code page 1252 0xC6 is Æ and shares the class of
  // e, and 0xDF is ß and shares that of k.
  EXPECT_EQ(spl2['e'], 'A');
  EXPECT_EQ(spl2['k'], 'C');
  EXPECT_EQ(spl2[0xC6], 'A');
  EXPECT_EQ(spl2[0xDF], 'C');
  EXPECT_EQ(spl2['-'], 0);
}

}  // namespace
