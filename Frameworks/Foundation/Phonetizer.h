// Phonetizer: turns a word (single-byte characters) into phonetic keys and
// phoneme sequences through a rule set, and scores how alike two phoneme
// sequences sound.
//
// The rule set comes from the phonetic tables of a dictionary index header
// (IndexRecord::load_phonetizer fills a Phonetizer). Table layouts, each
// after its 4-byte magic:
//   SPL1  256 bytes   character -> normalised character
//   SPL2  256 bytes   normalised character -> class code
//   SPL4  256 bytes   rule output character -> level-2 character (0: drop)
//   SPL5  256 bytes   rule output character -> level-3 character (0: drop)
//   SPL3  rule table  rules back to back (below), `rule table length` bytes
//   SPL6  256 u16 BE  normalised character -> offset of its first rule in SPL3
//
// Rule, at an offset of the rule table:
//   offset  size  meaning
//   0       1     length byte: '0' + sum of the four part lengths
//   1       1     '0' + L1, then L1 bytes: left context
//   ...     1     '0' + L2, then L2 bytes: match (the characters consumed)
//   ...     1     '0' + L3, then L3 bytes: right context
//   ...     1     '0' + L4, then L4 bytes: output
// The next rule starts 5 + L1 + L2 + L3 + L4 bytes later. Consecutive rules
// with the same three first parts are alternatives. The rules of one
// normalised first character form a group that starts where SPL6 says and
// ends where the next group (the next larger SPL6 offset) or the table
// begins.
//
// Pattern characters between the lowest and highest class codes match a
// text character t when they equal SPL2[SPL1[t]]; others when they equal
// SPL1[t]. The boundary character as the first character of a left context
// stands for the word start, as the last character of a right context for
// the word end.
//
// Bounds: every rule read is checked against the rule table length, a rule
// search never leaves its group, and the number of keys or sequences one
// word may expand into is bounded (kMaxKeys, the caller's maximum): past
// the bound phonetizing stops and reports overflow.
//
// Thread safety: a loaded phonetizer is read-only; its operations may run
// in any thread. Ownership: the tables point into the index header record,
// which must stay locked while the phonetizer is used.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"

// Which characters a rule writes.
enum EPhoneticLevel : int32_t {
  PHONETIC_MATCH_ONLY = 0,  // nothing
  PHONETIC_RAW = 1,         // the output characters as they are
  PHONETIC_LEVEL2 = 2,      // through SPL4
  PHONETIC_LEVEL3 = 3,      // through SPL5
};

struct PhoneticRule {
  uint8_t left_length = 0;
  uint8_t match_length = 0;
  uint8_t right_length = 0;
  uint8_t output_length = 0;
  const uint8_t* left = nullptr;
  const uint8_t* match = nullptr;
  const uint8_t* right = nullptr;
  const uint8_t* output = nullptr;
};

// One phoneme: the source characters a run of rules consumed and the
// characters it produced (16 bytes).
struct Phoneme {
  static constexpr uint32_t kMaxChars = 7;
  uint8_t source[kMaxChars] = {};
  uint8_t source_count = 0;
  uint8_t output[kMaxChars] = {};
  uint8_t output_count = 0;
};

// Where the phoneme iteration of one word stands.
struct PhonemeIterState {
  uint32_t position = 0;         // text position
  uint32_t output_position = 0;  // inside the current rule's output
  int32_t rule = -1;             // current rule (offset), -1 none
  uint32_t consumed = 0;         // characters the current rule consumes
  bool at_start = true;
  bool empty_pending = false;
  bool output_continues = false;  // the output continues without source
  bool alternative_pending = false;
  bool alternative_seen = false;  // noted during the last call
  int32_t alternative_rule = -1;
  uint32_t alternative_position = 0;
};

class Phonetizer {
 public:
  // Most keys phonetize writes for one word, most sequences full_phonetize
  // makes whatever the caller's maximum.
  static constexpr uint32_t kMaxKeys = 32;
  static constexpr uint32_t kMaxSequences = 16;

  // The header words of the scores and parameters, by their offset.
  struct SParameters {
    uint32_t lowest_class = 0;       // 88
    uint32_t highest_class = 0;      // 92
    uint32_t boundary = 0;           // 96
    int32_t same_source = 0;         // 100
    int32_t normalised_source = 0;   // 104
    int32_t same_output = 0;         // 108
    int32_t level2_output = 0;       // 112
    int32_t level3_output = 0;       // 116
    int32_t gap = 0;                 // 120
    int32_t significant_bonus = 0;   // 124
    int32_t weak_partial = 0;        // 128
    int32_t strong_partial = 0;      // 132
    uint32_t cutoff_first = 0;       // 136 (percentage)
    uint32_t cutoff_perfect = 0;     // 140 (percentage)
    uint32_t max_level2_length = 0;  // 144
  };

  // Sets the tables (pointers into a header record; spl3 holds
  // rule_length bytes, spl6 512 bytes) and computes the group ends. False
  // when a table is missing or a first-rule offset lies outside the rule
  // table (the phonetizer stays unloaded).
  [[nodiscard]] bool load(const uint8_t* spl1, const uint8_t* spl2, const uint8_t* spl4,
                          const uint8_t* spl5, const uint8_t* spl3, uint32_t rule_length,
                          const uint8_t* spl6, const SParameters& parameters);
  bool is_loaded() const { return loaded_; }
  const SParameters& parameters() const { return parameters_; }
  const uint8_t* normalisation_table() const { return spl1_; }
  uint8_t level2(uint8_t c) const { return spl4_[c]; }
  uint8_t level3(uint8_t c) const { return spl5_[c]; }

  // SPL6[SPL1[c]]: offset of the first rule for character c; the table's
  // length (an empty group) when its entry is 0xFFFF, no rule.
  uint32_t first_rule(uint8_t c) const;
  // End of the group that starts at offset (the next group or the table).
  uint32_t group_end(uint32_t offset) const;
  // Decodes the rule at offset; false when it does not lie whole inside the
  // rule table.
  bool get_rule(uint32_t offset, PhoneticRule& rule) const;
  // Offset of the rule after the one at offset (no check).
  uint32_t next_rule(uint32_t offset) const;
  // The length byte equals '0' plus the sum of the part lengths.
  bool check_rule(uint32_t offset) const;
  // The next rule lies inside the table and has the same three first parts.
  bool is_next_rule_an_alternative(uint32_t offset) const;

  // Characters the rule consumes when it matches text at position (0 when
  // not), writing its output at level into out from out_position.
  // first_lower: the first character written goes one level lower.
  uint32_t apply_rule(uint32_t offset, const uint8_t* text, uint32_t length, uint32_t position,
                      int32_t level, uint8_t* out, uint32_t capacity, uint32_t& out_position,
                      bool& overflow, bool first_lower = false) const;

  // Writes the phonetic keys of a word into out: each a length byte and its
  // characters, back to back. Returns the number of keys; overflow is set
  // when out is missing or too small or the word has more than kMaxKeys
  // keys (the keys written before are kept).
  uint32_t phonetize(const uint8_t* text, uint32_t length, uint8_t* out, uint32_t capacity,
                     int32_t level, bool* overflow) const;

  // The next phoneme of a word; false at its end or on overflow (more than
  // 7 source or output characters).
  bool next_phoneme(const uint8_t* text, uint32_t length, PhonemeIterState& state, Phoneme& phoneme,
                    bool& overflow) const;
  // The phoneme sequences of a word (at most min(maximum, kMaxSequences)):
  // phonemes back to back, counts per sequence. True on failure (storage,
  // or a phoneme that overflows).
  bool full_phonetize(const uint8_t* text, uint32_t length, CombStorage<Phoneme>& phonemes,
                      CombStorage<uint32_t>& counts, uint32_t maximum) const;
  // The level-2 key of the sequence phonemes[first, first + count): true
  // when characters had to be left out for lack of capacity.
  bool compute_L2_phonetic(uint8_t* out, uint32_t capacity, uint32_t& length,
                           const CombStorage<Phoneme>& phonemes, uint32_t first,
                           uint32_t count) const;

  int32_t compare_phonemes(const Phoneme& a, const Phoneme& b, bool at_start) const;
  // Likeness of two sequences; never negative.
  int32_t likeness(const CombStorage<Phoneme>& a, uint32_t a_first, uint32_t a_count,
                   const CombStorage<Phoneme>& b, uint32_t b_first, uint32_t b_count) const;

 private:
  struct SKeyRun;
  bool char_matches(uint8_t pattern, uint8_t text) const;
  // First rule of the group of text[position] that matches; -1 when none.
  int32_t find_matching_rule(const uint8_t* text, uint32_t length, uint32_t position,
                             uint32_t& consumed) const;
  uint32_t phonetize_run(SKeyRun& run, uint32_t position, uint32_t& key_start, uint32_t end,
                         bool& first_done) const;
  bool phoneme_step(const uint8_t* text, uint32_t length, PhonemeIterState state,
                    CombStorage<Phoneme>& phonemes, CombStorage<uint32_t>& counts,
                    uint32_t sequence, uint32_t maximum, uint32_t depth) const;
  bool normalised_equal(const Phoneme& a, const Phoneme& b) const;

  const uint8_t* spl1_ = nullptr;
  const uint8_t* spl2_ = nullptr;
  const uint8_t* spl4_ = nullptr;
  const uint8_t* spl5_ = nullptr;
  const uint8_t* spl3_ = nullptr;
  const uint8_t* spl6_ = nullptr;
  uint32_t rule_length_ = 0;
  SParameters parameters_;
  // Distinct first-rule offsets in ascending order: group boundaries.
  uint32_t group_starts_[256] = {};
  uint32_t group_count_ = 0;
  bool loaded_ = false;
};
