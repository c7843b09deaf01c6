// Phonetizer: rule matching, phonetic keys, phoneme sequences and their
// likeness (tables and rule layout in Phonetizer.h).
#include "Foundation/Phonetizer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kCountBase = '0';
constexpr uint32_t kRuleHead = 5;  // length byte and the four count characters

// Translates one raw output character to the requested key level. A level outside the three cases
// gives 0, and apply_rule leaves out a character that maps to 0.
uint8_t map_level(uint8_t c, int32_t level, const uint8_t* spl4, const uint8_t* spl5) {
  switch (level) {
    case PHONETIC_RAW:
      return c;
    case PHONETIC_LEVEL2:
      return spl4[c];
    case PHONETIC_LEVEL3:
      return spl5[c];
    default:
      return 0;
  }
}

// The length test comes first, so memcmp runs on equal lengths, and two empty parts count as equal
// without their pointers being looked at.
bool same_part(const uint8_t* a, uint8_t a_length, const uint8_t* b, uint8_t b_length) {
  return a_length == b_length && (a_length == 0 || std::memcmp(a, b, a_length) == 0);
}

}  // namespace

// A first-rule entry for a character no rule starts with.
constexpr uint32_t kNoFirstRule = 0xFFFF;

// Output state of one phonetize call.
struct Phonetizer::SKeyRun {
  const uint8_t* text;
  uint32_t length;
  uint8_t* out;
  uint32_t capacity;
  int32_t level;
  // Counts closed keys, those whose length byte has been written. The key still being built is not
  // included until it is closed.
  uint32_t keys = 0;
  // Once set, it stops phonetize_run at every recursion level; the keys closed before that stay
  // valid and counted.
  bool overflow = false;
};

// Keeps pointers to the tables instead of copying them, so they must outlive this object's use.
// loaded_ is cleared first, so a failed load leaves the object refusing work even if an earlier
// load had succeeded. The rules themselves are not decoded here; check_rule tests them one at a
// time.
bool Phonetizer::load(const uint8_t* spl1, const uint8_t* spl2, const uint8_t* spl4,
                      const uint8_t* spl5, const uint8_t* spl3, uint32_t rule_length,
                      const uint8_t* spl6, const SParameters& parameters) {
  loaded_ = false;
  if (!spl1 || !spl2 || !spl4 || !spl5 || !spl3 || !spl6 || rule_length == 0) return false;
  uint32_t starts[256];
  for (uint32_t c = 0; c < 256; ++c) {
    // The entries of spl6 are two bytes each, high byte first: bytes 1 and 44 give offset 1 * 256
    // + 44 = 300.
    starts[c] = (uint32_t{spl6[2 * c]} << 8) | spl6[2 * c + 1];
    // 0xFFFF: no rule starts with this character; its group is empty.
    if (starts[c] == kNoFirstRule)
      starts[c] = rule_length;
    else if (starts[c] >= rule_length)
      return false;
  }
  // Sorting and removing duplicates turns the start offsets into a list of group borders, in which
  // group_end finds the end of a group by binary search. Empty groups appear in it as one entry
  // equal to rule_length.
  std::sort(starts, starts + 256);
  group_count_ = static_cast<uint32_t>(std::unique(starts, starts + 256) - starts);
  std::copy(starts, starts + group_count_, group_starts_);
  spl1_ = spl1;
  spl2_ = spl2;
  spl4_ = spl4;
  spl5_ = spl5;
  spl3_ = spl3;
  spl6_ = spl6;
  rule_length_ = rule_length;
  parameters_ = parameters;
  loaded_ = true;
  return true;
}

// The character is normalised through spl1 before the lookup, so characters with the same normal
// form share one rule group. An empty group yields rule_length_, for which group_end returns the
// same value, and the loop in find_matching_rule then does not run.
uint32_t Phonetizer::first_rule(uint8_t c) const {
  const uint8_t n = spl1_[c];
  const uint32_t offset = (uint32_t{spl6_[2 * n]} << 8) | spl6_[2 * n + 1];
  return offset == kNoFirstRule ? rule_length_ : offset;
}

// The end of a group is the first border greater than the offset. With borders 0, 40 and 90,
// offsets 40 to 89 end at 90, and offset 90 ends at rule_length_. Any offset inside a group works,
// not just its first rule.
uint32_t Phonetizer::group_end(uint32_t offset) const {
  const uint32_t* end = group_starts_ + group_count_;
  const uint32_t* next = std::upper_bound(group_starts_, end, offset);
  return next == end ? rule_length_ : *next;
}

// Decodes the rule at offset: a length byte, then left context, match, right context and output,
// each as a count character followed by that many bytes. For the bytes 3 0 1 a 0 2 x y, read as
// characters, the match is "a", the output is "xy" and both contexts are empty. The parts point
// into spl3_ and are not terminated. On failure rule is left unchanged.
bool Phonetizer::get_rule(uint32_t offset, PhoneticRule& rule) const {
  if (!loaded_ || offset >= rule_length_) return false;
  // Steps over the length byte without testing it; decoding relies on the four counts alone.
  uint32_t at = offset + 1;
  uint8_t lengths[4];
  const uint8_t* parts[4];
  for (int k = 0; k < 4; ++k) {
    if (at >= rule_length_ || spl3_[at] < kCountBase) return false;
    lengths[k] = static_cast<uint8_t>(spl3_[at] - kCountBase);
    ++at;
    // Widened to 64 bits so that the sum cannot wrap round and pass the test near the top of the
    // 32-bit range.
    if (uint64_t{at} + lengths[k] > rule_length_) return false;
    parts[k] = spl3_ + at;
    at += lengths[k];
  }
  rule.left_length = lengths[0];
  rule.left = parts[0];
  rule.match_length = lengths[1];
  rule.match = parts[1];
  rule.right_length = lengths[2];
  rule.right = parts[2];
  rule.output_length = lengths[3];
  rule.output = parts[3];
  return true;
}

// A rule that cannot be decoded yields rule_length_, which ends a walk over the rules. Otherwise
// the result lies at least kRuleHead bytes further on, so such a walk makes progress. In the
// example at get_rule the size is 5 + 3 = 8.
uint32_t Phonetizer::next_rule(uint32_t offset) const {
  PhoneticRule rule;
  if (!get_rule(offset, rule)) return rule_length_;
  return offset + kRuleHead + rule.left_length + rule.match_length + rule.right_length +
         rule.output_length;
}

bool Phonetizer::check_rule(uint32_t offset) const {
  PhoneticRule rule;
  if (!get_rule(offset, rule)) return false;
  const uint32_t sum =
      rule.left_length + rule.match_length + rule.right_length + rule.output_length;
  // The length byte holds the sum of the four part lengths without the head. The comparison is
  // made in 32 bits, so a sum too large for one byte above '0' is rejected instead of matching
  // after wrapping.
  return spl3_[offset] == kCountBase + sum;
}

// Two neighbouring rules are alternatives when left context, match and right context are equal
// byte for byte; their outputs may differ. Alternatives therefore have to be adjacent in the
// table, and they consume the same number of characters, which phonetize_run relies on.
bool Phonetizer::is_next_rule_an_alternative(uint32_t offset) const {
  PhoneticRule rule, next;
  if (!get_rule(offset, rule)) return false;
  const uint32_t at = next_rule(offset);
  // An alternative belongs to the same group.
  if (at >= group_end(offset) || !get_rule(at, next)) return false;
  return same_part(rule.left, rule.left_length, next.left, next.left_length) &&
         same_part(rule.match, rule.match_length, next.match, next.match_length) &&
         same_part(rule.right, rule.right_length, next.right, next.right_length);
}

// A pattern byte between lowest_class and highest_class stands for a character class and is
// compared with the class of the normalised character. Other pattern bytes are compared with the
// normalised character itself, so a rule has to spell its letters in normalised form.
bool Phonetizer::char_matches(uint8_t pattern, uint8_t text) const {
  const uint8_t normalised = spl1_[text];
  if (pattern >= parameters_.lowest_class && pattern <= parameters_.highest_class)
    return pattern == spl2_[normalised];
  return pattern == normalised;
}

// Tests the rule at position and, unless the level is PHONETIC_MATCH_ONLY, appends its output at
// out_position. The result is the number of characters matched, 0 for no match; a rule with an
// empty match part thus counts as not matching. Running out of room sets overflow but still
// returns the match length, so callers have to look at both. overflow is not cleared here.
uint32_t Phonetizer::apply_rule(uint32_t offset, const uint8_t* text, uint32_t length,
                                uint32_t position, int32_t level, uint8_t* out, uint32_t capacity,
                                uint32_t& out_position, bool& overflow, bool first_lower) const {
  PhoneticRule rule;
  if (!text || position > length || !get_rule(offset, rule)) return 0;
  const uint8_t boundary = static_cast<uint8_t>(parameters_.boundary);
  // Left context.
  const uint32_t l1 = rule.left_length;
  if (l1 > 0) {
    uint32_t from = 0;
    if (rule.left[0] == boundary) {
      // The boundary mark takes a place in the context but none in the text. With a left part of
      // the mark and two letters, l1 is 3 and position must be 2, so the two letters are the whole
      // text before it.
      if (position != l1 - 1) return 0;
      from = 1;
    } else if (position < l1) {
      return 0;
    }
    for (uint32_t i = from; i < l1; ++i) {
      // position - l1 may wrap below zero when the context starts with the boundary mark, but
      // adding i brings it back: position 2, l1 3 and i 1 give index 0.
      if (!char_matches(rule.left[i], text[position - l1 + i])) return 0;
    }
  }
  // Match.
  const uint32_t l2 = rule.match_length;
  if (uint64_t{position} + l2 > length) return 0;
  for (uint32_t i = 0; i < l2; ++i) {
    if (!char_matches(rule.match[i], text[position + i])) return 0;
  }
  // Right context.
  const uint32_t l3 = rule.right_length;
  const uint32_t after = position + l2;
  uint32_t compared = l3;
  if (l3 > 0 && rule.right[l3 - 1] == boundary) {
    // The mark at the end of the right context demands that the text stops right after the other
    // context characters. With a length of 6 and a right part of one letter and the mark, after
    // must be 5, and text[5] is the one character compared.
    if (uint64_t{after} + l3 - 1 != length) return 0;
    compared = l3 - 1;
  } else if (uint64_t{after} + l3 > length) {
    return 0;
  }
  for (uint32_t i = 0; i < compared; ++i) {
    if (!char_matches(rule.right[i], text[after + i])) return 0;
  }
  // Output.
  if (level != PHONETIC_MATCH_ONLY && rule.output_length > 0) {
    // Room is required for the whole output before anything is written, even if some characters
    // will map to 0 and be left out. The output is therefore written completely or not at all.
    if (!out || uint64_t{out_position} + rule.output_length > capacity) {
      overflow = true;
    } else {
      for (uint32_t i = 0; i < rule.output_length; ++i) {
        // The first output character of a key is mapped one level lower than the rest, so it can
        // keep a distinction that the requested level drops.
        const int32_t at_level = (i == 0 && first_lower) ? level - 1 : level;
        const uint8_t c = map_level(rule.output[i], at_level, spl4_, spl5_);
        if (c != 0) out[out_position++] = c;
      }
    }
  }
  return l2;
}

// Tries the rules of the character's group in table order and takes the first that fits, so the
// order of rules is their priority and a specific rule has to stand before a general one. Returns
// the rule's offset, or -1 with consumed at 0.
int32_t Phonetizer::find_matching_rule(const uint8_t* text, uint32_t length, uint32_t position,
                                       uint32_t& consumed) const {
  consumed = 0;
  if (position >= length) return -1;
  const uint32_t start = first_rule(text[position]);
  const uint32_t end = group_end(start);
  for (uint32_t offset = start; offset < end; offset = next_rule(offset)) {
    uint32_t unused = 0;
    bool overflow = false;
    consumed = apply_rule(offset, text, length, position, PHONETIC_MATCH_ONLY, nullptr, 0, unused,
                          overflow);
    if (consumed > 0) return static_cast<int32_t>(offset);
  }
  return -1;
}

// ---- Phonetic keys ------------------------------------------------------------

// Phonetizes text from position into the key that starts at key_start (its
// characters run to end); alternatives close the key and open copies.
// Returns the new end of the open key (key_start then names it).
uint32_t Phonetizer::phonetize_run(SKeyRun& run, uint32_t position, uint32_t& key_start,
                                   uint32_t end, bool& first_done) const {
  while (position < run.length && !run.overflow) {
    uint32_t consumed = 0;
    const int32_t found = find_matching_rule(run.text, run.length, position, consumed);
    if (found < 0) {
      ++position;  // no rule for this character: it writes nothing
      continue;
    }
    // These three values describe the key as it was before this rule wrote anything. The recursion
    // changes key_start, end and first_done, so they are needed to rebuild the prefix for the next
    // alternative.
    const uint32_t origin = key_start;
    const uint32_t before_end = end;
    const bool before_first = first_done;
    uint32_t rule = static_cast<uint32_t>(found);
    PhoneticRule decoded;
    get_rule(rule, decoded);
    apply_rule(rule, run.text, run.length, position, run.level, run.out, run.capacity, end,
               run.overflow, !first_done);
    // Depends on the rule having output, not on a character having been written: a first character
    // that maps to 0 still uses up the lower level.
    if (decoded.output_length > 0) first_done = true;
    while (!run.overflow && is_next_rule_an_alternative(rule)) {
      // Finish the current key with the rest of the word, then open a key
      // that holds what the current one held before this position.
      end = phonetize_run(run, position + consumed, key_start, end, first_done);
      if (run.overflow) return end;
      const uint32_t key_length = end - key_start - 1;
      // The length must fit its single byte. The + 1 keeps a place for the key that is opened
      // next, so closed keys and the open one together stay within kMaxKeys.
      if (key_length > 0xFF || run.keys + 1 >= kMaxKeys) {
        run.overflow = true;
        return end;
      }
      run.out[key_start] = static_cast<uint8_t>(key_length);
      ++run.keys;
      const uint32_t prefix = before_end - origin - 1;
      if (uint64_t{end} + 1 + prefix > run.capacity) {
        run.overflow = true;
        key_start = end;  // the copy that does not fit is the unfinished key
        return end;
      }
      // The prefix is taken from the key that was open before the recursion. Its leading bytes are
      // still intact, because later keys are written behind it.
      std::memmove(run.out + end + 1, run.out + origin + 1, prefix);
      key_start = end;
      end = key_start + 1 + prefix;
      first_done = before_first;
      rule = next_rule(rule);
      get_rule(rule, decoded);
      apply_rule(rule, run.text, run.length, position, run.level, run.out, run.capacity, end,
                 run.overflow, !first_done);
      if (decoded.output_length > 0) first_done = true;
    }
    // Reached once the last alternative has been applied. consumed still holds for it, as
    // alternatives have equal match parts.
    position += consumed;
  }
  return end;
}

// Returns the number of complete keys, stored one after another in out. Text without any matching
// rule still gives one key, of length 0, so a reader should go by the returned count and not stop
// at a zero byte. Empty text gives 0 keys without overflow.
uint32_t Phonetizer::phonetize(const uint8_t* text, uint32_t length, uint8_t* out,
                               uint32_t capacity, int32_t level, bool* overflow) const {
  if (overflow) *overflow = false;
  if (!loaded_ || !text || length == 0) return 0;
  if (!out || capacity == 0) {
    if (overflow) *overflow = true;
    return 0;
  }
  SKeyRun run{text, length, out, capacity, level};
  uint32_t key_start = 0;
  bool first_done = false;
  // Output starts at 1 because byte 0 is kept for the length of the first key.
  const uint32_t end = phonetize_run(run, 0, key_start, 1, first_done);
  if (!run.overflow && end - key_start - 1 <= 0xFF) {
    out[key_start] = static_cast<uint8_t>(end - key_start - 1);
    ++run.keys;
  } else {
    run.overflow = true;
    if (key_start < capacity) out[key_start] = 0;  // the unfinished key is dropped
  }
  if (overflow) *overflow = run.overflow;
  return run.keys;
}

// ---- Phonemes ----------------------------------------------------------------

bool Phonetizer::next_phoneme(const uint8_t* text, uint32_t length, PhonemeIterState& state,
                              Phoneme& phoneme, bool& overflow) const {
  phoneme = Phoneme{};
  state.alternative_seen = false;
  if (!loaded_ || !text) return false;
  if (state.position >= length && !state.empty_pending && state.rule < 0) return false;
  if (state.empty_pending) {
    state.empty_pending = false;
    state.at_start = false;
    return true;
  }
  bool joined = false;
  bool ended = false;
  while (!ended) {
    if (state.position >= length && state.rule < 0) break;
    uint32_t consumed = 0;
    bool fresh = true;
    if (state.alternative_pending && state.alternative_position == state.position &&
        state.rule < 0) {
      state.alternative_pending = false;
      // alternative_rule names the rule that was followed the first time, so the rule to use now
      // is the one after it. The flag is cleared first, so the detour is taken once; a further
      // alternative behind this rule can still be reported below.
      const uint32_t alternative = next_rule(static_cast<uint32_t>(state.alternative_rule));
      uint32_t unused = 0;
      bool ignored = false;
      consumed = apply_rule(alternative, text, length, state.position, PHONETIC_MATCH_ONLY, nullptr,
                            0, unused, ignored);
      if (consumed > 0) state.rule = static_cast<int32_t>(alternative);
    }
    // A rule left over from an earlier call is resumed with its stored match length. It is not
    // fresh, so its output position is kept.
    if (state.rule >= 0 && consumed == 0) {
      consumed = state.consumed;
      fresh = false;
    }
    if (state.rule < 0) {
      const int32_t found = find_matching_rule(text, length, state.position, consumed);
      if (found < 0) {
        // A character no rule covers joins the phoneme as a silent source.
        if (phoneme.source_count >= Phoneme::kMaxChars) {
          overflow = true;
          return false;
        }
        phoneme.source[phoneme.source_count++] = text[state.position++];
        joined = true;
        continue;
      }
      state.rule = found;
    }
    if (fresh) {
      state.consumed = consumed;
      state.output_position = 0;
      state.output_continues = false;
    }
    PhoneticRule rule;
    if (!get_rule(static_cast<uint32_t>(state.rule), rule)) return false;
    const bool significant = state.output_position < rule.output_length &&
                             spl5_[rule.output[state.output_position]] != 0;
    // Returning with state.rule still set leaves this rule for the next call. Its alternatives are
    // not reported yet, so a fork is recorded by the call that uses the rule's output.
    if (significant && (joined || state.at_start)) {
      // Deferred to the next call; a word whose first significant output
      // comes at its start begins with an empty phoneme.
      if (state.at_start) phoneme = Phoneme{};
      state.at_start = false;
      return true;
    }
    joined = true;
    // Records the first rule of this phoneme that has an alternative. phoneme_step reads the three
    // fields after the call to build the state for the other branch.
    if (state.output_position == 0 && !state.output_continues && !state.alternative_seen &&
        is_next_rule_an_alternative(static_cast<uint32_t>(state.rule))) {
      state.alternative_seen = true;
      state.alternative_rule = state.rule;
      state.alternative_position = state.position;
    }
    // The source characters are attached when the rule's output begins. When the output continues
    // in a later phoneme they are not added again.
    if (!state.output_continues && state.output_position == 0) {
      if (phoneme.source_count + consumed > Phoneme::kMaxChars) {
        overflow = true;
        return false;
      }
      std::memcpy(phoneme.source + phoneme.source_count, text + state.position, consumed);
      phoneme.source_count = static_cast<uint8_t>(phoneme.source_count + consumed);
    }
    while (state.output_position < rule.output_length) {
      const uint8_t c = rule.output[state.output_position++];
      if (phoneme.output_count >= Phoneme::kMaxChars) {
        overflow = true;
        return false;
      }
      phoneme.output[phoneme.output_count++] = c;
      if (spl5_[spl4_[c]] != 0) {
        ended = true;
        break;
      }
    }
    if (state.output_position >= rule.output_length) {
      state.rule = -1;
      state.position += state.consumed;
      state.output_position = 0;
      state.output_continues = false;
    } else if (ended) {
      // The rule's output goes on in a later phoneme, after an empty one.
      state.empty_pending = true;
      state.output_continues = true;
    }
  }
  // A word that ends on significant output is closed by one more, empty phoneme, delivered by the
  // next call.
  if (ended && state.position >= length && state.rule < 0) state.empty_pending = true;
  return true;
}

// Appends phonemes to the given sequence and forks at alternatives. All sequences lie one after
// another in phonemes, with their lengths in counts, so just the last one can grow; that is why a
// fork finishes the current sequence before it opens the next. True reports overflow or lack of
// storage.
bool Phonetizer::phoneme_step(const uint8_t* text, uint32_t length, PhonemeIterState state,
                              CombStorage<Phoneme>& phonemes, CombStorage<uint32_t>& counts,
                              uint32_t sequence, uint32_t maximum, uint32_t depth) const {
  // The first branch of a fork recurses before a new sequence is counted, so the depth grows with
  // the alternatives met along the word and needs its own limit.
  if (depth > 2 * kMaxSequences + 2) return true;
  for (;;) {
    // Taken before next_phoneme advances the state, so the other branch can replay this phoneme
    // from its beginning and turn off at the recorded position.
    PhonemeIterState saved = state;
    Phoneme phoneme;
    bool overflow = false;
    if (!next_phoneme(text, length, state, phoneme, overflow)) return overflow;
    const uint32_t before = counts[sequence];
    if (phonemes.push(phoneme) == CombTable::kNoIndex) return true;
    counts[sequence] = before + 1;
    // Once the permitted number of sequences exists, further alternatives are passed over and the
    // first choice is followed; this is not reported as overflow.
    if (!state.alternative_seen || counts.get_count() >= maximum) continue;
    // Fork: finish this sequence, then follow the alternative in a new one
    // that starts with this sequence's phonemes before this one.
    saved.alternative_pending = true;
    saved.alternative_rule = state.alternative_rule;
    saved.alternative_position = state.alternative_position;
    if (phoneme_step(text, length, state, phonemes, counts, sequence, maximum, depth + 1))
      return true;
    // The rest of the word may have used up the sequences meanwhile.
    if (counts.get_count() >= maximum) return false;
    uint32_t start = 0;
    for (uint32_t s = 0; s < sequence; ++s) start += counts[s];
    // The new sequence's count starts at before, and exactly that many phonemes are copied next,
    // which keeps counts and phonemes in step.
    const uint32_t next = counts.push(before);
    if (next == CombTable::kNoIndex) return true;
    for (uint32_t i = 0; i < before; ++i) {
      if (phonemes.push(phonemes[start + i]) == CombTable::kNoIndex) return true;
    }
    return phoneme_step(text, length, saved, phonemes, counts, next, maximum, depth + 1);
  }
}

// False means success; true also covers unloaded tables and null text. Both stores are emptied
// first and may hold partial results after a failure. Empty text succeeds with one sequence of no
// phonemes. maximum is brought into the range 1 to kMaxSequences.
bool Phonetizer::full_phonetize(const uint8_t* text, uint32_t length,
                                CombStorage<Phoneme>& phonemes, CombStorage<uint32_t>& counts,
                                uint32_t maximum) const {
  phonemes.empty();
  counts.empty();
  if (!loaded_ || !text) return true;
  maximum = std::min(std::max(maximum, 1u), kMaxSequences);
  if (counts.push(0) == CombTable::kNoIndex) return true;
  return phoneme_step(text, length, PhonemeIterState{}, phonemes, counts, 0, maximum, 0);
}

// Builds a key from the raw outputs of count phonemes, starting at first. Reaching
// max_level2_length simply cuts the key short, while running out of capacity returns true. The key
// has no length byte and no terminator; its size is in length.
bool Phonetizer::compute_L2_phonetic(uint8_t* out, uint32_t capacity, uint32_t& length,
                                     const CombStorage<Phoneme>& phonemes, uint32_t first,
                                     uint32_t count) const {
  length = 0;
  bool overflow = false;
  bool first_char = true;
  const uint32_t maximum = parameters_.max_level2_length;
  for (uint32_t p = first; p < first + count && p < phonemes.get_count() && length < maximum; ++p) {
    const Phoneme& phoneme = phonemes[p];
    for (uint32_t i = 0; i < phoneme.output_count && length < maximum; ++i) {
      const uint8_t c = phoneme.output[i];
      const uint8_t mapped = first_char ? spl4_[c] : spl5_[c];
      // Cleared even if the character maps to 0, so spl4 applies to the first raw output character
      // and not to the first one written.
      first_char = false;
      if (mapped == 0) continue;
      if (!out || length >= capacity) {
        overflow = true;
        break;
      }
      out[length++] = mapped;
    }
  }
  return overflow;
}

// ---- Scores ----------------------------------------------------------------------

bool Phonetizer::normalised_equal(const Phoneme& a, const Phoneme& b) const {
  // Compares the sources with two independent indexes, because characters whose normal form is 0
  // are skipped on either side. Sources of different lengths can therefore be equal.
  uint32_t i = 0, j = 0;
  for (;;) {
    while (i < a.source_count && spl1_[a.source[i]] == 0) ++i;
    while (j < b.source_count && spl1_[b.source[j]] == 0) ++j;
    if (i >= a.source_count || j >= b.source_count)
      return i >= a.source_count && j >= b.source_count;
    if (spl1_[a.source[i]] != spl1_[b.source[j]]) return false;
    ++i;
    ++j;
  }
}

// Goes from the strongest evidence to the weakest: equal sources, equal normalised sources, then
// equal outputs at raw, second and third level. The first that applies sets the score, so the
// order of the tests matters.
int32_t Phonetizer::compare_phonemes(const Phoneme& a, const Phoneme& b, bool at_start) const {
  const SParameters& p = parameters_;
  int32_t score = 0;
  if (at_start && a.output_count == 0 && b.output_count == 0) {
    score = p.normalised_source;
  } else if ((a.source_count == 0 && b.source_count == 0) ||
             same_part(a.source, a.source_count, b.source, b.source_count)) {
    score = p.same_source;
  } else if (normalised_equal(a, b)) {
    score = p.normalised_source;
  } else {
    // Outputs of different lengths cannot agree at any level, so both flags start from the length
    // comparison.
    bool level2 = a.output_count == b.output_count;
    bool level3 = level2;
    for (uint32_t i = 0; i < a.output_count && (level2 || level3); ++i) {
      level2 = level2 && spl4_[a.output[i]] == spl4_[b.output[i]];
      level3 = level3 && spl5_[a.output[i]] == spl5_[b.output[i]];
    }
    if (same_part(a.output, a.output_count, b.output, b.output_count)) {
      score = p.same_output;
    } else if (level2) {
      score = p.level2_output;
    } else if (level3) {
      score = p.level3_output;
    }
    // Likeness of spelling adds to a score based on sound but does not create one. If the letters
    // keep distinct normal forms, sch and sh share prefix 1 and suffix 1, which gives
    // strong_partial; ck and k share a suffix of 1, but one side is a single character, so it is
    // weak_partial.
    if (score != 0) {
      const uint32_t shorter = std::min(a.source_count, b.source_count);
      uint32_t prefix = 0;
      while (prefix < shorter && spl1_[a.source[prefix]] == spl1_[b.source[prefix]]) ++prefix;
      uint32_t suffix = 0;
      while (suffix < shorter && spl1_[a.source[a.source_count - 1 - suffix]] ==
                                     spl1_[b.source[b.source_count - 1 - suffix]])
        ++suffix;
      if (a.source_count == 1 || b.source_count == 1) {
        if (prefix != 0 || suffix != 0) score += p.weak_partial;
      } else {
        score += prefix + suffix >= 2 ? p.strong_partial : p.weak_partial;
      }
    }
  }
  // Looks at a alone, so swapping the arguments can change the result. It is added to a score of 0
  // as well.
  if (a.output_count > 0 && spl5_[a.output[0]] != 0) score += p.significant_bonus;
  return score;
}

// Aligns the two sequences greedily from the left, without backtracking. A pair scoring above 0 is
// accepted at once; otherwise the neighbouring pairs decide whether to skip a phoneme in a, in b
// or in both.
int32_t Phonetizer::likeness(const CombStorage<Phoneme>& a, uint32_t a_first, uint32_t a_count,
                             const CombStorage<Phoneme>& b, uint32_t b_first,
                             uint32_t b_count) const {
  const int32_t gap = parameters_.gap;
  auto at_a = [&](uint32_t i) -> const Phoneme& { return a[a_first + i]; };
  auto at_b = [&](uint32_t j) -> const Phoneme& { return b[b_first + j]; };
  auto score = [&](uint32_t i, uint32_t j) {
    // Pairs beyond either end score 0, so the look-ahead needs no range checks of its own.
    if (i >= a_count || j >= b_count) return 0;
    return compare_phonemes(at_a(i), at_b(j), i == 0 && j == 0);
  };
  int64_t total = 0;
  uint32_t i = 0, j = 0;
  while (i < a_count && j < b_count) {
    const int32_t c = score(i, j);
    if (c > 0) {
      total += c;
      ++i;
      ++j;
      continue;
    }
    const int32_t g = score(i + 1, j);
    const int32_t h = score(i, j + 1);
    const int32_t l = score(i + 1, j + 1);
    // Ties favour skipping in a, then in b, then in both.
    if (g > 0 && g >= h && g >= l) {
      i += 2;
      j += 1;
    } else if (h > 0 && h >= l) {
      i += 1;
      j += 2;
    } else if (l > 0) {
      i += 2;
      j += 2;
    } else {
      total += c;
      break;
    }
    // The shift rounds a negative odd gap downwards: -5 gives -3, where a division by 2 would give
    // -2.
    total += gap >> 1;
  }
  uint32_t rest_a = 0, rest_b = 0;
  for (uint32_t k = i; k < a_count; ++k) rest_a += at_a(k).output_count > 0 ? 1 : 0;
  for (uint32_t k = j; k < b_count; ++k) rest_b += at_b(k).output_count > 0 ? 1 : 0;
  // Leftover phonemes count if they have output, and the longer remainder alone is charged: 3 left
  // in a and 1 in b cost three gaps, not four.
  total += int64_t{gap} * std::max(rest_a, rest_b);
  if (total < 0) return 0;
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}
