// The phonetizer: its tables read from an index header (and refused when
// damaged), rule matching with contexts and classes, phonetic keys at three
// levels with alternatives, phoneme sequences, level-2 keys and likeness
// scores, and the bounds on rule groups and on expansion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/Phonetizer.h"
#include "PhoneticFixture.h"
#include "TavoFormat/Index.h"
#include "support/IndexWriter.h"

namespace {

using namespace indextest;

const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

IndexLayout phonetic_layout(const PhoneticTables& tables) {
  IndexLayout layout;
  layout.tagx = {TagDef{1, 1, 0x01, 0}, separator()};
  layout.entries = {Entry{"a", {}, {}}};
  layout.phonetic = tables;
  return layout;
}

struct Loaded {
  std::unique_ptr<PalmDatabase> db;
  Index index;
  Phonetizer phonetizer;
  bool loaded = false;

  explicit Loaded(const PhoneticTables& tables = phonetictest::rule_set()) {
    uint16_t header = 0;
    db = index_db(phonetic_layout(tables), header);
    loaded = db && index.open(db.get(), header).ok() &&
             index.get_header().load_phonetizer(phonetizer).ok();
  }
};

std::vector<std::string> keys_of(const Phonetizer& p, const std::string& word, int32_t level,
                                 bool* overflow = nullptr, uint32_t capacity = 256) {
  std::vector<uint8_t> out(capacity);
  bool over = false;
  const uint32_t n = p.phonetize(bytes(word), static_cast<uint32_t>(word.size()), out.data(),
                                 capacity, level, &over);
  if (overflow) *overflow = over;
  std::vector<std::string> keys;
  uint32_t at = 0;
  for (uint32_t k = 0; k < n; ++k) {
    keys.emplace_back(reinterpret_cast<const char*>(out.data() + at + 1), out[at]);
    at += 1 + out[at];
  }
  return keys;
}

std::string text_of(const uint8_t* b, uint32_t n) {
  return std::string(reinterpret_cast<const char*>(b), n);
}

// The phonemes of a word as "source/output" pairs.
std::vector<std::string> phonemes_of(const Phonetizer& p, const std::string& word) {
  std::vector<std::string> out;
  PhonemeIterState state;
  Phoneme ph;
  bool overflow = false;
  while (p.next_phoneme(bytes(word), static_cast<uint32_t>(word.size()), state, ph, overflow))
    out.push_back(text_of(ph.source, ph.source_count) + "/" + text_of(ph.output, ph.output_count));
  EXPECT_FALSE(overflow) << word;
  return out;
}

TEST(Phonetizer, KeysAtEachLevel) {
  Loaded f;
  ASSERT_TRUE(f.loaded);
  struct Case {
    const char* word;
    int32_t level;
    std::vector<std::string> keys;
  } cases[] = {
      // Level 1: the first character of a key goes one level lower (none).
      {"cat", 1, {"AT"}},
      {"ycat", 1, {"SAT", "SAT"}},  // c before a vowel (class 1)
      {"ycot", 1, {"SOT", "SOT"}},
      {"ychat", 1, {"XAT", "XAT"}},  // the two-character match first
      {"yact", 1, {"AKT", "AKT"}},   // c before a consonant
      {"xphone", 1, {"FON"}},        // ph; a final e is silent
      {"xphoned", 1, {"FONED"}},     // not at the end: e is written
      {"-phone", 1, {"ON"}},         // '-' writes nothing: F is the key's first
      {"sun", 1, {"UN"}},
      {"bus", 1, {"UZ"}},
      {"xsun", 1, {"ZUN"}},            // s not at the start (left boundary)
      {"Sun-Set", 2, {"SANZAT"}},      // case folded; '-' silent
      {"acity", 1, {"SITI", "SITY"}},  // alternatives give one key each
      {"cat", 2, {"SAT"}},             // first output raw, then through SPL4
      {"city", 2, {"SATA", "SATA"}},
      {"cat", 3, {"ST"}},  // first through SPL4, then SPL5 (vowels dropped)
      {"bus", 3, {"BS"}},
      {"city", 3, {"ST", "ST"}},
      {"qa", 2, {"A"}},  // no rule for q: nothing written, the next group not used
      {"quo", 2, {"KWA"}},
      {"", 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys_of(f.phonetizer, c.word, c.level), c.keys) << c.word << " level " << c.level;
  }
}

TEST(Phonetizer, RuleTableAccess) {
  Loaded f;
  ASSERT_TRUE(f.loaded);
  const Phonetizer& p = f.phonetizer;
  const uint32_t c_rules = p.first_rule('c');
  EXPECT_EQ(p.first_rule('C'), c_rules);
  PhoneticRule rule;
  ASSERT_TRUE(p.get_rule(c_rules, rule));
  EXPECT_EQ(text_of(rule.match, rule.match_length), "ch");
  EXPECT_EQ(text_of(rule.output, rule.output_length), "X");
  EXPECT_TRUE(p.check_rule(c_rules));
  EXPECT_FALSE(p.is_next_rule_an_alternative(c_rules));
  EXPECT_TRUE(p.is_next_rule_an_alternative(p.first_rule('y')));
  EXPECT_EQ(p.group_end(c_rules), p.first_rule('d'));
  EXPECT_FALSE(p.get_rule(0xFFFF, rule));
  // apply_rule: the boundary in the left context needs the word start.
  uint8_t out[8];
  uint32_t at = 0;
  bool overflow = false;
  const uint32_t s_rules = p.first_rule('s');
  EXPECT_EQ(p.apply_rule(s_rules, bytes("sas"), 3, 0, 1, out, 8, at, overflow), 1u);
  EXPECT_EQ(p.apply_rule(s_rules, bytes("sas"), 3, 2, 1, out, 8, at, overflow), 0u);
  // Output that does not fit sets the overflow flag and writes nothing.
  at = 7;
  EXPECT_EQ(p.apply_rule(c_rules, bytes("ch"), 2, 0, 1, out, 7, at, overflow), 2u);
  EXPECT_TRUE(overflow);
  EXPECT_EQ(at, 7u);
}

TEST(Phonetizer, PhonemeSequences) {
  Loaded f;
  ASSERT_TRUE(f.loaded);
  // A word whose first output is significant starts with an empty phoneme;
  // a word that ends on a significant output ends with one.
  EXPECT_EQ(phonemes_of(f.phonetizer, "cat"),
            (std::vector<std::string>{"/", "c/S", "a/A", "t/T", "/"}));
  EXPECT_EQ(phonemes_of(f.phonetizer, "phone"),
            (std::vector<std::string>{"/", "ph/F", "o/O", "n/N", "e/"}));

  CombStorage<Phoneme> phonemes;
  CombStorage<uint32_t> counts;
  ASSERT_FALSE(f.phonetizer.full_phonetize(bytes("city"), 4, phonemes, counts, 4));
  ASSERT_EQ(counts.get_count(), 2u);  // y gives two sequences
  uint32_t keys[2][16];
  std::string l2[2];
  uint32_t first = 0;
  for (uint32_t s = 0; s < 2; ++s) {
    uint32_t length = 0;
    EXPECT_FALSE(f.phonetizer.compute_L2_phonetic(reinterpret_cast<uint8_t*>(keys[s]), 16, length,
                                                  phonemes, first, counts[s]));
    l2[s] = text_of(reinterpret_cast<uint8_t*>(keys[s]), length);
    first += counts[s];
  }
  EXPECT_EQ(l2[0], "ST");
  EXPECT_EQ(l2[1], "ST");
  // With room for one character the level-2 key reports the overflow.
  uint8_t small[1];
  uint32_t length = 0;
  EXPECT_TRUE(f.phonetizer.compute_L2_phonetic(small, 1, length, phonemes, 0, counts[0]));
  EXPECT_EQ(length, 1u);
}

TEST(Phonetizer, LikenessOfASequenceWithItself) {
  Loaded f;
  ASSERT_TRUE(f.loaded);
  const Phonetizer& p = f.phonetizer;
  CombStorage<Phoneme> a;
  CombStorage<uint32_t> counts;
  ASSERT_FALSE(p.full_phonetize(bytes("cat"), 3, a, counts, 4));
  ASSERT_EQ(counts.get_count(), 1u);
  // Empty first pair 8 (offset 104); c/S and t/T 10 + bonus 3; a/A 10 (A
  // is dropped at level 3: no bonus); the final empty pair 10.
  EXPECT_EQ(p.likeness(a, 0, counts[0], a, 0, counts[0]), 8 + 13 + 10 + 13 + 10);

  CombStorage<Phoneme> b;
  CombStorage<uint32_t> b_counts;
  ASSERT_FALSE(p.full_phonetize(bytes("kat"), 3, b, b_counts, 4));
  const int32_t near = p.likeness(a, 0, counts[0], b, 0, b_counts[0]);
  CombStorage<Phoneme> c;
  CombStorage<uint32_t> c_counts;
  ASSERT_FALSE(p.full_phonetize(bytes("doghouse"), 8, c, c_counts, 4));
  const int32_t far = p.likeness(a, 0, counts[0], c, 0, c_counts[0]);
  EXPECT_LT(near, 54);
  EXPECT_GT(near, far);
  EXPECT_GE(far, 0);  // never negative
}

TEST(Phonetizer, ComparePhonemes) {
  Loaded f;
  ASSERT_TRUE(f.loaded);
  auto ph = [](const std::string& source, const std::string& output) {
    Phoneme p;
    p.source_count = static_cast<uint8_t>(source.size());
    std::copy(source.begin(), source.end(), p.source);
    p.output_count = static_cast<uint8_t>(output.size());
    std::copy(output.begin(), output.end(), p.output);
    return p;
  };
  const Phonetizer& p = f.phonetizer;
  struct Case {
    Phoneme a, b;
    bool at_start;
    int32_t score;
  } cases[] = {
      {ph("", ""), ph("", ""), true, 8},                 // both empty at the start
      {ph("", ""), ph("", ""), false, 10},               // no source: same source
      {ph("c", "S"), ph("c", "S"), false, 13},           // same source + bonus
      {ph("C", "S"), ph("c", "S"), false, 8 + 3},        // equal after normalisation
      {ph("k", "K"), ph("c", "K"), false, 6 + 3},        // same output, one character: no partial
      {ph("ka", "K"), ph("ca", "K"), false, 6 + 1 + 3},  // suffix 1: weak partial
      {ph("s", "S"), ph("z", "Z"), false, 2 + 3},        // equal at level 3 only
      {ph("a", "A"), ph("o", "O"), false, 4},            // equal at level 2, no bonus
      {ph("t", "T"), ph("d", "D"), false, 3},            // nothing alike: bonus only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.compare_phonemes(c.a, c.b, c.at_start), c.score)
        << text_of(c.a.source, c.a.source_count) << " vs " << text_of(c.b.source, c.b.source_count);
  }
}

TEST(Phonetizer, ExpansionIsBounded) {
  Loaded f;
  ASSERT_TRUE(f.loaded);
  // Twelve y would give 4096 keys: phonetizing stops at the bound.
  bool overflow = false;
  const std::vector<std::string> keys =
      keys_of(f.phonetizer, std::string(12, 'y'), 2, &overflow, 4096);
  EXPECT_TRUE(overflow);
  EXPECT_LE(keys.size(), Phonetizer::kMaxKeys);
  for (const std::string& key : keys) EXPECT_EQ(key.size(), 12u);
  // Too little room: the keys that fit, overflow reported.
  EXPECT_EQ(keys_of(f.phonetizer, "city", 2, &overflow, 7), (std::vector<std::string>{"SATA"}));
  EXPECT_TRUE(overflow);

  CombStorage<Phoneme> phonemes;
  CombStorage<uint32_t> counts;
  // Six y between consonants: 64 sequences, bounded by the maximum.
  EXPECT_FALSE(f.phonetizer.full_phonetize(bytes("ytytytytytyt"), 12, phonemes, counts, 4));
  EXPECT_EQ(counts.get_count(), 4u);
  EXPECT_FALSE(f.phonetizer.full_phonetize(bytes("ytytytytytyt"), 12, phonemes, counts, 1000));
  EXPECT_EQ(counts.get_count(), Phonetizer::kMaxSequences);
}

// The index builder writes 0xFFFF for a character no rule starts with: the
// table loads, that character matches no rule and the others keep theirs.
TEST(Phonetizer, CharacterWithoutRulesHasAnEmptyGroup) {
  PhoneticTables tables = phonetictest::rule_set();
  tables.first_rule['m'] = 0xFFFF;
  Loaded f(tables);
  ASSERT_TRUE(f.loaded);
  EXPECT_EQ(f.phonetizer.first_rule('m'), f.phonetizer.group_end(f.phonetizer.first_rule('m')));
  EXPECT_EQ(keys_of(f.phonetizer, "cat", 1), (std::vector<std::string>{"AT"}));
  bool overflow = false;
  keys_of(f.phonetizer, "mum", 2, &overflow);
  EXPECT_FALSE(overflow);
}

TEST(Phonetizer, DamagedTablesAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(PhoneticTables&);
  } cases[] = {
      {"first rule past the table", [](PhoneticTables& t) { t.first_rule['m'] = 0x7FFF; }},
      {"first rule at the table end",
       [](PhoneticTables& t) { t.first_rule['-'] = static_cast<uint16_t>(t.rules.size()); }},
  };
  for (const Case& c : cases) {
    PhoneticTables tables = phonetictest::rule_set();
    c.damage(tables);
    Loaded f(tables);
    EXPECT_FALSE(f.loaded) << c.what;
    EXPECT_FALSE(f.phonetizer.is_loaded()) << c.what;
  }
  // A wrong magic, a table offset past the record, no phonetic flag, a
  // short header.
  PhoneticTables tables = phonetictest::rule_set();
  const std::vector<std::string> records = build_index(phonetic_layout(tables));
  struct Patch {
    const char* what;
    uint32_t offset;
    uint32_t value;
  } patches[] = {
      {"no phonetic flag", 16, 0},   {"SPL4 past the record", 68, 0xFFFFFF00u},
      {"SPL3 missing", 76, 0},       {"rule table past the record", 84, 0x100000},
      {"header length 160", 4, 160},
  };
  for (const Patch& patch : patches) {
    std::string header = records[0];
    set_be32(header, patch.offset, patch.value);
    IndexRecord view;
    ASSERT_TRUE(view.attach(bytes(header), static_cast<uint32_t>(header.size())).ok());
    Phonetizer p;
    EXPECT_TRUE(view.load_phonetizer(p).failed()) << patch.what;
  }
  std::string header = records[0];
  header.replace(get_be32(header, 64), 4, "XXXX");
  IndexRecord view;
  ASSERT_TRUE(view.attach(bytes(header), static_cast<uint32_t>(header.size())).ok());
  Phonetizer p;
  EXPECT_TRUE(view.load_phonetizer(p).failed()) << "wrong magic";
  // Every rule of the set is well formed; a corrupted length byte is not.
  Loaded f;
  ASSERT_TRUE(f.loaded);
  for (uint32_t at = 0; at < tables.rules.size(); at = f.phonetizer.next_rule(at))
    EXPECT_TRUE(f.phonetizer.check_rule(at)) << at;
}

}  // namespace
