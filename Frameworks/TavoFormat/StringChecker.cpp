#include "TavoFormat/StringChecker.h"

#include "Unicode/QLVUnicode.h"

StringChecker::~StringChecker() {
  release();
}

void StringChecker::release() {
  f_free(ring_);
  f_free(positions_);
  ring_ = nullptr;
  positions_ = nullptr;
  ring_size_ = 0;
}

bool StringChecker::is_separator(uint32_t code) {
  const uint32_t c = QLVUnicode::get_hyphenation_class(code);
  return c == 3 || c == 4;
}

bool StringChecker::build(const StrDescriptor& pattern, bool ignore_case, bool with_positions,
                          bool restartable) {
  release();
  pattern_.empty();
  length_ = 0;
  ignore_case_ = ignore_case;
  restartable_ = restartable;
  stopped_ = true;
  if (pattern.is_empty() || pattern.get_length() > 0x10000000u) return false;
  pattern_ = pattern;
  if (ignore_case && !pattern_.lower_case()) return false;
  length_ = pattern_.get_length();
  ring_size_ = length_ + 2;
  ring_ = static_cast<uint8_t*>(f_alloc(ring_size_));
  if (with_positions) positions_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * ring_size_));
  if (!ring_ || (with_positions && !positions_)) {
    release();
    return false;
  }
  reset();
  return true;
}

void StringChecker::reset() {
  read_ = write_ = match_ = candidate_ = 0;
  stopped_ = false;
  pending_ = false;
}

void StringChecker::rewind() {
  read_ = (candidate_ + 1) % ring_size_;
  match_ = 0;
  candidate_ = read_;
}

void StringChecker::write(uint8_t byte, uint32_t position) {
  ring_[write_] = byte;
  if (positions_) positions_[write_] = position;
  write_ = (write_ + 1) % ring_size_;
}

uint8_t StringChecker::read() {
  const uint8_t byte = ring_[read_];
  read_ = (read_ + 1) % ring_size_;
  return byte;
}

bool StringChecker::step(uint32_t& start) {
  const uint8_t* pattern = pattern_.get_data();
  while (read_ != write_) {
    const uint32_t at = read_;
    const uint8_t byte = read();
    if (byte == pattern[match_]) {
      if (match_ == 0) candidate_ = at;
      if (++match_ == length_) {
        start = positions_ ? positions_[candidate_] : 0;
        read_ = write_ = match_ = candidate_ = 0;
        return true;
      }
      continue;
    }
    if (!restartable_) {
      stopped_ = true;
      return false;
    }
    if (match_ > 0) rewind();
  }
  return false;
}

bool StringChecker::feed(uint8_t byte) {
  uint32_t start = 0;
  return feed(byte, 0, start);
}

bool StringChecker::feed(uint8_t byte, uint32_t position, uint32_t& start) {
  if (stopped_ || !ring_) return false;
  if (ignore_case_) byte = static_cast<uint8_t>(QLVUnicode::lower_case(byte) & 0xFF);
  write(byte, position);
  return step(start);
}

bool StringChecker::feed_raw(uint8_t byte, uint32_t position, uint32_t& start) {
  if (stopped_ || !ring_) return false;
  // Nothing under comparison and no match starting here: the byte would be
  // consumed at once.
  if (restartable_ && match_ == 0 && read_ == write_ && byte != pattern_.get_data()[0])
    return false;
  write(byte, position);
  return step(start);
}

bool StringChecker::feed_word(const uint8_t* bytes, uint32_t n, uint32_t position,
                              uint32_t end_of_char, bool separator, uint32_t& start,
                              uint32_t& end) {
  if (!ring_) return false;
  if (pending_) {
    pending_ = false;
    if (separator) {
      start = pending_start_;
      end = pending_end_;
      reset();
      return true;
    }
    reset();  // matching goes on with this character
  }
  if (separator && match_ == 0) {
    reset();
    return false;
  }
  if (stopped_) {
    if (separator) reset();
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    write(bytes[i], position);
    uint32_t s = 0;
    if (step(s)) {
      pending_ = true;
      pending_start_ = s;
      pending_end_ = end_of_char;
    }
    if (stopped_) break;
  }
  // A separator ends the word a mismatch stopped.
  if (separator && stopped_) reset();
  return false;
}

bool StringChecker::feed_word(uint8_t byte, uint32_t position, uint32_t end_of_byte,
                              uint32_t& start, uint32_t& end) {
  const bool separator = is_separator(byte);
  if (ignore_case_) byte = static_cast<uint8_t>(QLVUnicode::lower_case(byte) & 0xFF);
  return feed_word(&byte, 1, position, end_of_byte, separator, start, end);
}
