#include "TavoFormat/EBookSearcher.h"

#include "Unicode/QLVUnicode.h"

EBookSearching::~EBookSearching() = default;

EBookSearcher::~EBookSearcher() {
  empty_buffer(0);
  empty_buffer(1);
}

void EBookSearcher::attach(EBookBase* book) {
  empty_buffer(0);
  empty_buffer(1);
  book_ = book;
}

bool EBookSearcher::go_on(uint32_t distance) {
  if (progress_ && !progress_->searching(distance)) {
    progress_stopped_ = true;
    return false;
  }
  return true;
}

void EBookSearcher::empty_buffer(int slot) {
  if (cached_[slot] && book_) book_->free_buffer(cache_[slot].id);
  cached_[slot] = false;
  cache_[slot] = EBookBase::SBuffer();
}

void EBookSearcher::move_buffer() {
  empty_buffer(0);
  cache_[0] = cache_[1];
  cached_[0] = cached_[1];
  cached_[1] = false;
  cache_[1] = EBookBase::SBuffer();
}

uint32_t f_lower_search_character(uint32_t code, uint8_t* out) {
  const uint32_t lower = code < 0x10000 ? QLVUnicode::lower_case(code) : code;
  return QLVUnicode::write_char_utf8(lower, out);
}

bool EBookSearcher::full_search(const StrDescriptor& pattern, uint32_t& a, uint32_t& b,
                                uint32_t& start, bool whole_words, bool ignore_case,
                                int32_t& kind) {
  begin_search();
  if (!book_) return false;
  bool stopped = false;
  if (is_forward(kind)) {
    const uint32_t from = kind == SEARCH_FIRST ? 0 : a;
    const uint32_t to = kind == SEARCH_FIRST ? kEnd : b;
    uint32_t s = 0, e = 0;
    if (!search(pattern, from, to, s, e, whole_words, ignore_case, stopped)) return false;
    start = s;
    a = e;
    kind = SEARCH_NEXT;
    return true;
  }
  const int32_t size = book_->size();
  uint32_t p = kind == SEARCH_LAST ? static_cast<uint32_t>(size > 0 ? size : 0) : b;
  const uint32_t length = pattern.get_length();
  while (p > 0) {
    empty_buffer(1);
    if (!book_->get_buffer(static_cast<int32_t>(p - 1), cache_[1], 0, false)) return false;
    cached_[1] = true;
    const int64_t first = cache_[1].position;
    if (first < 0 || first >= int64_t{p}) return false;  // a buffer must move the window back
    // The window starts a buffer earlier, so that it never begins inside a
    // tag or a word; matches before this buffer belong to the next window.
    uint32_t window = 0;
    if (first > 0) {
      EBookBase::SBuffer before;
      if (book_->get_buffer(static_cast<int32_t>(first - 1), before, 0, false)) {
        window = before.position > 0 ? static_cast<uint32_t>(before.position) : 0;
        book_->free_buffer(before.id);
      }
    }
    const uint64_t to64 = uint64_t{p} + length;
    const uint32_t to = to64 > kEnd ? kEnd : static_cast<uint32_t>(to64);
    bool found = false;
    uint32_t last = 0;
    for (uint32_t from = window;;) {
      uint32_t s = 0, e = 0;
      if (!search(pattern, from, to, s, e, whole_words, ignore_case, stopped)) break;
      if (s >= p) break;
      if (s >= first) {
        found = true;
        last = s;
      }
      if (e <= from) break;
      from = e;
    }
    if (found) {
      start = last;
      b = last;
      kind = SEARCH_PREVIOUS;
      return true;
    }
    if (progress_stopped_) return false;
    p = static_cast<uint32_t>(first);
    move_buffer();
  }
  return false;
}
