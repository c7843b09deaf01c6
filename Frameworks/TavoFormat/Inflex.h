// Inflex: applies a dictionary inflection rule to a word, byte by byte.
//
// A rule is an optional start section followed by the end section:
//   byte   start section                        end section
//   1      following bytes: removed at start    ordinary byte
//   4      following bytes: added before        ordinary byte
//   2      starts the end section, removing     switch to removing
//   3      starts the end section, adding       switch to adding
//   10-19  starts the end section, keeping      keep the next (byte - 10) characters
//          the next (byte - 10) characters
// These are the roles of the lookup direction (inflected form to base form);
// the reverse direction swaps 1 and 4, and 2 and 3. The end section reads
// the word from its end backwards: removed characters are listed as met
// from the end, kept characters are counted, added characters are listed
// from the end backwards. The start section lists its characters in reading
// order. The result is: the start additions, the word without its removed
// start and end characters, then the end section's kept and added
// characters.
//
// Bounds: without the match test (check off) removing past the start of
// the word stops there, so no count runs below zero.
//
// Ownership: the result lives in the rule buffer (owned, grown through
// f_alloc) until the next apply. Thread safety: one thread at a time.
#pragma once

#include <cstdint>

template <typename T>
class Inflex {
 public:
  Inflex() = default;
  ~Inflex();
  Inflex(const Inflex&) = delete;
  Inflex& operator=(const Inflex&) = delete;

  // True for the control bytes 1-4 and 10-19.
  static bool is_control(uint32_t c) { return (c >= 1 && c <= 4) || (c >= 10 && c <= 19); }

  // Applies rule[0..rule_length) to word[0..length). Without a word: null.
  // Without a rule (null or empty): the word itself. With check set, the
  // characters a rule removes must be those of the word, else null. Null
  // (result length 0) also when the buffer cannot grow.
  const T* apply(bool reverse, const T* word, uint32_t length, const T* rule, uint32_t rule_length,
                 uint32_t& result_length, bool check);

 private:
  [[nodiscard]] bool append(T c);
  T* buffer_ = nullptr;
  uint32_t used_ = 0;
  uint32_t capacity_ = 0;
};

extern template class Inflex<unsigned char>;
