// The inflection rules of a dictionary: InflexRule computes the edit rule
// that turns a headword into an inflected form, and InflectionsBuilder
// collects those rules, their groups and the older suffix rules ("old"
// rules) and builds them into the inflections index (kind 2).
//
// Edit rule (a label of the inflections index), read from its first byte,
// in the direction headword -> form (the reader's Inflex::apply reads it
// form -> headword, and with reverse set headword -> form):
//   1        at the start: insert the characters that follow (word order)
//   4        at the start: remove the characters that follow (word order)
//   2        from the end: insert the characters that follow (last first)
//   3        from the end: remove the characters that follow (last first)
//   11-18    keep 1 to 8 characters (moving towards the start)
// A rule is the start part (1 and 4), the end part (2 and 3), then the
// middle part (keep codes and further 2 and 3 groups of at most 8
// characters each); the rest of the word is kept.
//
// Strings of the builder's own tree (bytewise order):
//   0 FORM-ENDING 0 HEADWORD-ENDING [0 NUMBER]   an old rule
//   1 (rule entry, string reference)...          a rule group, each number
//                                                a forward stop-bit integer
//
// Failure: operations answer -1 or true on failure; messages are raised on
// the builder's Error state. Thread safety: one build's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/StrBinTree.h"
#include "converter/generator/MemBuildIndex.h"

inline constexpr Error::EWarningCode kWarnInflectionTooLong = 15001;
inline constexpr Error::EInfoCode kInfoInflectionRules = 3001;
inline constexpr Error::EInfoCode kInfoInflectionRulesRare = 3002;
inline constexpr Error::EInfoCode kInfoInflectionGroups = 3003;
inline constexpr Error::EInfoCode kInfoInflectionOldRules = 3004;

// The rule computer (the writer's side of Inflex<unsigned char>).
class InflexRule {
 public:
  static constexpr uint32_t kMaxWord = 255;

  // The edit rule from first[0..m) to second[0..n) (each at most 255
  // bytes); owned by the computer until the next call.
  const uint8_t* rule(const uint8_t* first, uint32_t m, const uint8_t* second, uint32_t n,
                      uint32_t& length);
  // The edit distance; the pattern ('.', 'x', '-', '+' per step, from the
  // word ends towards the starts) goes to pattern().
  uint32_t distance_and_pattern(const uint8_t* first, uint32_t m, const uint8_t* second,
                                uint32_t n);
  const std::vector<uint8_t>& pattern() const { return pattern_; }

 private:
  static constexpr uint16_t kFar = 0x4000;  // beside the computed band

  // The middle part: pattern steps [from, to].
  void inner_edit_rule(const uint8_t* first, uint32_t m, const uint8_t* second, uint32_t n,
                       int32_t from, int32_t to);
  // The diagonal the walk back leans towards (offsets into first, second).
  static void reference_diagonal(const uint8_t* first, uint32_t m, const uint8_t* second,
                                 uint32_t n, int32_t& da, int32_t& db);
  // Prefix distances within |i - j| <= v into table_ (row i, column j),
  // rows after the words' common prefix of length prefix.
  void fill_band(const uint8_t* first, uint32_t m, const uint8_t* second, uint32_t n, uint32_t v,
                 uint32_t prefix);

  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> pattern_;
  bool suffix_only_ = false;  // the last pattern: one word starts the other
  std::vector<uint16_t> table_;
};

class InflectionsBuilder : public StrBinTree, public Error {
 public:
  explicit InflectionsBuilder(uint32_t code_page);

  // A length-prefixed string of the inflections index; its reference or -1.
  [[nodiscard]] int32_t add_cncx_text(const uint8_t* bytes, uint32_t length);
  // The entry of a label of the inflections index (added when new), or -1.
  [[nodiscard]] int32_t find_label(const uint8_t* bytes, uint32_t length);
  // The entry of the rule from headword to form (added when new), or -1.
  [[nodiscard]] int32_t add_rule(const uint8_t* headword, uint32_t headword_length,
                                 const uint8_t* form, uint32_t form_length);
  // Adds rule bytes as a label and counts its use; -1 (warning 15001) for a
  // rule of 256 bytes or more.
  [[nodiscard]] int32_t add_rule_entry(const uint8_t* rule, uint32_t length);
  // A group of (rule entry, string reference) pairs for entry `entry` of
  // named index `index`; the group's node in the builder's tree, or -1.
  [[nodiscard]] int32_t add_group(const uint32_t* rules, uint32_t rule_count,
                                  const uint32_t* strings, uint32_t string_count, int32_t index,
                                  int32_t entry);
  // Old rules: the form's ending and the headword's ending after their
  // common prefix (kept at two bytes at least); stored tells whether one was
  // kept. True on failure.
  [[nodiscard]] bool store_inflection(const uint8_t* headword, uint32_t headword_length,
                                      const uint8_t* form, uint32_t form_length, bool& stored,
                                      int32_t number);
  [[nodiscard]] bool add_inflection(const uint8_t* headword, uint32_t headword_length,
                                    const uint8_t* form, uint32_t form_length, bool& stored,
                                    int32_t number);
  // The old rule from the headword sharing the longest prefix with form.
  [[nodiscard]] bool add_inflections(const uint8_t* const* headwords, const uint32_t* lengths,
                                     uint32_t count, const uint8_t* form, uint32_t form_length,
                                     bool& stored, int32_t number);
  // Build steps, each once, in this order; true on failure.
  [[nodiscard]] bool build_old_rules();
  [[nodiscard]] bool build_groups(MemBuildIndex* const* named, uint32_t named_count);
  // Writes the inflections index when both steps ran; its header record or
  // -1.
  [[nodiscard]] int32_t write_index(PalmDatabase* db);

  MemBuildIndex& get_index() { return index_; }
  uint32_t get_group_count() const { return groups_.get_count(); }

 private:
  struct SGroup {
    int32_t index;
    int32_t entry;
    uint32_t node;
  };
  // The word in the code page, entities decoded, at most 255 bytes.
  std::vector<uint8_t> convert(const uint8_t* word, uint32_t length);
  void convert(const uint8_t* word, uint32_t length, std::vector<uint8_t>& out);

  bool compiled_ = false;
  bool applied_ = false;
  MemBuildIndex index_;
  uint32_t code_page_;
  CombStorage<SGroup> groups_;
  CombStorage<int32_t> rule_uses_{8};
  InflexRule computer_;
  std::vector<uint8_t> headword_buffer_, form_buffer_;
};
