// StringChecker: the matcher of the book text search. Bytes of the text go
// in one at a time; it says when the pattern has just been matched and,
// when positions are kept, where the match started.
//
// A ring of pattern length + 2 bytes holds the bytes not yet compared
// (with their positions in a second ring). Substring search (restartable)
// restarts the comparison at the byte after the current candidate's start
// on a mismatch; whole-word search stops on a mismatch until the next
// separator.
//
// Whole words (feed_word): a separator is a character of hyphenation class
// 3 or 4. While no match is pending, separators reset the checker, so a
// match only begins at the start of a word; a completed match is pending
// until the next character: a separator accepts it, anything else drops it
// and matching goes on with that character.
//
// Case: with ignore case the pattern is lower-cased (StrDescriptor's
// lower_case); callers lower the text the same way (per character for
// UTF-8 text, per byte as a Western character otherwise).
//
// Failure: build fails when memory runs out. Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"

class StringChecker {
 public:
  StringChecker() = default;
  ~StringChecker();
  StringChecker(const StringChecker&) = delete;
  StringChecker& operator=(const StringChecker&) = delete;

  // Copies the pattern (lower-cased with ignore_case), allocates the rings
  // and resets. False when memory runs out or the pattern is empty.
  [[nodiscard]] bool build(const StrDescriptor& pattern, bool ignore_case, bool with_positions,
                           bool restartable);
  // Empties the ring and the match state (stopped and pending cleared).
  void reset();
  // Restarts the comparison at the byte after the current candidate.
  void rewind();

  // One byte (lower-cased as a Western character with ignore case): true
  // when it completes a match.
  bool feed(uint8_t byte);
  // The same recording the byte's position; start receives the match's
  // first position.
  bool feed(uint8_t byte, uint32_t position, uint32_t& start);
  // The same for a byte the caller has already lower-cased.
  bool feed_raw(uint8_t byte, uint32_t position, uint32_t& start);
  // One character of whole-word search (its bytes already lower-cased):
  // true when a pending match is accepted (start and end receive it; end
  // is what the caller gave when the match completed).
  bool feed_word(const uint8_t* bytes, uint32_t n, uint32_t position, uint32_t end_of_char,
                 bool separator, uint32_t& start, uint32_t& end);
  // The same for one byte, its class and case as a Western character.
  bool feed_word(uint8_t byte, uint32_t position, uint32_t end_of_byte, uint32_t& start,
                 uint32_t& end);
  // A match completed and waiting for the character after it.
  bool is_pending() const { return pending_; }
  uint32_t pending_start() const { return pending_start_; }
  uint32_t pending_end() const { return pending_end_; }

  bool is_stopped() const { return stopped_; }
  // Substring search with nothing under comparison.
  bool is_idle() const { return restartable_ && !stopped_ && match_ == 0 && read_ == write_; }
  bool ignores_case() const { return ignore_case_; }
  const StrDescriptor& get_pattern() const { return pattern_; }
  uint32_t get_length() const { return length_; }

  // True for characters of hyphenation class 3 or 4.
  static bool is_separator(uint32_t code);

 private:
  // Ring operations: write appends a byte, read takes the next one.
  void write(uint8_t byte, uint32_t position);
  uint8_t read();
  bool step(uint32_t& start);
  void release();

  bool ignore_case_ = false;
  bool restartable_ = true;
  bool stopped_ = false;
  StrDescriptor pattern_;
  uint32_t length_ = 0;
  uint8_t* ring_ = nullptr;
  uint32_t* positions_ = nullptr;
  uint32_t ring_size_ = 0;
  uint32_t read_ = 0;
  uint32_t write_ = 0;
  uint32_t match_ = 0;
  uint32_t candidate_ = 0;
  bool pending_ = false;
  uint32_t pending_start_ = 0;
  uint32_t pending_end_ = 0;
};
