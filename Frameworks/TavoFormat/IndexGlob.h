// IndexGlob: a compiled wildcard pattern (LIKE) or the text of an equality
// test (EQU), in the key form of an index. IndexAnagram: the letter set of
// an anagram query.
//
// Codes are one byte for 8-bit keys and two big-endian bytes for 16-bit
// keys (Unicode indexes with 2-byte weights). A character is significant
// when its weight (f_sortorder_weight under the table) is not 0.
//
// Compiled pattern:
//   prefix            the significant codes before the first wildcard, then
//                     one sentinel code (the lowest code of non-zero weight
//                     below the table size; 'a' without one)
//   pattern           the significant codes and any-one wildcards, without
//                     the any-sequence wildcards
//   segment lengths   per segment (text between any-sequence wildcards):
//                     its bytes; segment counts: its codes
// An EQU element uses the pattern alone (the text compared).
//
// Ownership: the glob and the letter set own their buffers (f_alloc).
// Failure: compiling answers a failed Outcome when memory runs out (the
// object is then reset). Thread safety: one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Outcome.h"

class IndexGlob {
 public:
  IndexGlob() = default;
  ~IndexGlob() { reset(); }
  IndexGlob(const IndexGlob&) = delete;
  IndexGlob& operator=(const IndexGlob&) = delete;

  // Frees the buffers; lengths and counts 0 (the wildcard codes stay).
  void reset();
  // The pattern becomes a copy of bytes (an EQU text). Fails when the copy
  // cannot be allocated.
  Outcome set_equals_str(const uint8_t* bytes, uint32_t length);
  // Compiles count codes (8-bit: one byte each; wide: big-endian 16-bit)
  // with the weights of table (table_size entries, 1-byte weights for
  // 8-bit codes, big-endian 16-bit weights for wide codes). Fails when out
  // of memory.
  Outcome set_like_pattern(const uint8_t* codes, uint32_t count, uint16_t any_one,
                           uint16_t any_sequence, const uint8_t* table, uint32_t table_size,
                           bool wide = false);
  // Sets the compiled form directly (copies; width 1 or 2). Fails when out
  // of memory.
  Outcome assign(const uint8_t* prefix, uint32_t prefix_length, const uint8_t* pattern,
                 uint32_t pattern_length, const uint32_t* segment_lengths, uint32_t segment_count,
                 uint16_t any_one, uint32_t width);

  const uint8_t* prefix() const { return prefix_; }
  uint32_t prefix_length() const { return prefix_length_; }
  uint32_t prefix_key_length() const { return prefix_key_length_; }
  const uint8_t* pattern() const { return pattern_; }
  uint32_t pattern_length() const { return pattern_length_; }
  const uint32_t* segment_lengths() const { return segment_lengths_; }
  const uint32_t* segment_counts() const { return segment_counts_; }
  uint32_t segment_count() const { return segment_count_; }
  uint16_t any_one() const { return any_one_; }
  uint16_t any_sequence() const { return any_sequence_; }
  bool long_prefix() const { return long_prefix_; }

 private:
  uint8_t* prefix_ = nullptr;  // prefix_key_length_ bytes (with the sentinel)
  uint8_t* pattern_ = nullptr;
  uint32_t pattern_length_ = 0;
  uint32_t* segment_lengths_ = nullptr;
  uint32_t* segment_counts_ = nullptr;
  uint32_t segment_count_ = 0;
  uint32_t prefix_length_ = 0;
  uint32_t prefix_key_length_ = 0;
  uint16_t any_one_ = 0;
  uint16_t any_sequence_ = 0;
  bool long_prefix_ = false;
};

class IndexAnagram {
 public:
  // One letter: its code and how many times it is available.
  struct SOrder {
    uint16_t code = 0;
    uint8_t count = 0;
    uint8_t spare = 0;
  };

  IndexAnagram() = default;
  ~IndexAnagram() { reset(); }
  IndexAnagram(const IndexAnagram&) = delete;
  IndexAnagram& operator=(const IndexAnagram&) = delete;

  void reset();
  // Builds the letter set of count codes (letters of equal weight share one
  // entry), sorted by weight; max_unused becomes min(letters + jokers,
  // max_unused). Fails when out of memory, or for a letter used more than
  // 255 times.
  Outcome set_anagram_pattern(const uint8_t* codes, uint32_t count, uint32_t max_unused,
                              uint32_t jokers, const uint8_t* table, uint32_t table_size,
                              bool wide = false);
  // True when the text (count codes) is an anagram of the letters: every
  // significant character takes a letter of its weight or a joker, and the
  // letters and jokers left over are at most max_unused. letters is a copy
  // of the set (get_count() entries), consumed by the test; used receives
  // the characters taken before a failure (all on success).
  bool is_anagram_of(SOrder* letters, const uint8_t* codes, uint32_t count, int32_t& used,
                     const uint8_t* table, uint32_t table_size, bool wide = false) const;

  const SOrder* letters() const { return letters_; }
  uint32_t get_count() const { return count_; }
  uint32_t total_elem() const;
  uint32_t max_unused() const { return max_unused_; }
  uint32_t jokers() const { return jokers_; }

 private:
  SOrder* letters_ = nullptr;  // f_alloc, count_ entries
  uint32_t count_ = 0;
  uint32_t max_unused_ = 0;
  uint32_t jokers_ = 0;
};
