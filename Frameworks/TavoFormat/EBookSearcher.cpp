/*
 * Searches a book's text forwards or backwards through the buffers the book hands out by position.
 * A forward search is one call of search; a backward one searches a window forwards, keeps the
 * last match in it and otherwise moves one buffer towards the start. The two cached buffers belong
 * to the attached book, so they are given back before the book changes or the searcher ends. The
 * progress object can stop the work, which progress_stopped_ records.
 */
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

// Slot 1 is cleared without freeing, because its buffer now belongs to slot 0 and would otherwise
// be freed twice.
void EBookSearcher::move_buffer() {
  empty_buffer(0);
  cache_[0] = cache_[1];
  cached_[0] = cached_[1];
  cached_[1] = false;
  cache_[1] = EBookBase::SBuffer();
}

// Walks back from first, by at most kLookBehind, to a byte that safe accepts and returns the
// position after it: with first 5000 and such a byte at 4990, the answer is 4991.
uint32_t EBookSearcher::window_start(uint32_t first, bool (*safe)(uint8_t)) {
  const uint32_t floor = first > kLookBehind ? first - kLookBehind : 0;
  uint32_t at = first;
  while (at > floor) {
    EBookBase::SBuffer buffer;
    if (!book_->get_buffer(static_cast<int32_t>(at - 1), buffer, 0, false)) return floor;
    const int64_t begin = buffer.position;
    const bool direct = buffer.length == buffer.positions && buffer.data;
    bool found = false;
    uint32_t after = 0;
    if (direct && begin >= 0 && begin < at) {
      for (int64_t p = int64_t{at} - 1; p >= begin && p >= floor; --p) {
        if (safe(buffer.data[p - begin])) {
          found = true;
          after = static_cast<uint32_t>(p + 1);
          break;
        }
      }
    }
    book_->free_buffer(buffer.id);
    if (found) return after;
    // Converted text: buffer boundaries are the safe points known.
    if (!direct || begin < 0 || begin >= at)
      return begin >= 0 && begin < at ? static_cast<uint32_t>(begin) : floor;
    at = static_cast<uint32_t>(begin);
  }
  return floor;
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
    // The match's end becomes the new lower limit, so a repeated call with the same variables
    // continues behind it.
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
    // The window's search begins at a safe point before the buffer;
    // matches before the buffer belong to the next window.
    const uint32_t window = window_start(static_cast<uint32_t>(first), safe_byte());
    // A whole word is accepted by the separator after it, which may lie
    // behind tags: the window reads on as far as it may look behind.
    const uint64_t to64 = uint64_t{p} + length + (whole_words ? kLookBehind : 0);
    const uint32_t to = to64 > kEnd ? kEnd : static_cast<uint32_t>(to64);
    bool found = false;
    uint32_t last = 0;
    for (uint32_t from = window;;) {
      uint32_t s = 0, e = 0;
      if (!search(pattern, from, to, s, e, whole_words, ignore_case, stopped)) break;
      // A match starting at p or later lies outside this window's share; the search reads past p
      // only to complete matches that begin before it.
      if (s >= p) break;
      if (s >= first) {
        found = true;
        last = s;
      }
      // Without progress the same match would be found forever.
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
