// Inflex: the inflection rule applier (rule layout in Inflex.h).
#include "TavoFormat/Inflex.h"

#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"

namespace {

constexpr uint32_t kRemoveStart = 1;
constexpr uint32_t kAddStart = 4;
constexpr uint32_t kRemoveEnd = 2;
constexpr uint32_t kAddEnd = 3;
constexpr uint32_t kKeepBase = 10;

// A start section ends at the first 2, 3 or 10-19, so these values cannot occur in it as
// characters. Both remove and add codes are tested, so the result is the same for either
// direction.
bool starts_end_section(uint32_t c) {
  return c == kRemoveEnd || c == kAddEnd || (c >= kKeepBase && c <= kKeepBase + 9);
}

}  // namespace

template <typename T>
Inflex<T>::~Inflex() {
  f_free(buffer_);
}

template <typename T>
bool Inflex<T>::append(T c) {
  if (used_ == capacity_) {
    // Capacity runs 0, 20, 30, 45 and so on. The sum is made in 64 bits so that it cannot wrap
    // before the limit test.
    const uint64_t grown = std::max<uint64_t>(20, uint64_t{capacity_} + capacity_ / 2);
    if (grown > 0x7FFFFFFFu / sizeof(T)) return false;
    T* bigger = static_cast<T*>(f_alloc(grown * sizeof(T)));
    if (!bigger) return false;
    if (used_ != 0) std::memcpy(bigger, buffer_, used_ * sizeof(T));
    f_free(buffer_);
    buffer_ = bigger;
    capacity_ = static_cast<uint32_t>(grown);
  }
  buffer_[used_++] = c;
  return true;
}

template <typename T>
const T* Inflex<T>::apply(bool reverse, const T* word, uint32_t n, const T* rule, uint32_t m,
                          uint32_t& result_length, bool check) {
  result_length = 0;
  if (!word) return nullptr;
  if (!rule || m == 0) {
    result_length = n;
    return word;
  }
  // Swapping the roles here lets one loop serve both directions: reversed, the characters a rule
  // lists as added are removed, and the removed ones are put back.
  const uint32_t remove_start = reverse ? kAddStart : kRemoveStart;
  const uint32_t add_start = reverse ? kRemoveStart : kAddStart;
  const uint32_t remove_end = reverse ? kAddEnd : kRemoveEnd;
  const uint32_t add_end = reverse ? kRemoveEnd : kAddEnd;
  // The buffer is kept between calls, so output overwrites the previous result; a caller must be
  // done with that result or have copied it.
  used_ = 0;

  // Start section: 1 and 4 switch between the removed and the added run.
  uint32_t at = 0;
  uint32_t removed = 0;
  bool adding = false;
  for (; at < m && !starts_end_section(rule[at]); ++at) {
    const uint32_t c = rule[at];
    if (c == remove_start || c == add_start) {
      adding = c == add_start;
    } else if (!adding) {
      ++removed;
    }
  }
  const uint32_t start_end = at;

  // End section, from the end of the word backwards.
  uint32_t consumed = 0;
  bool end_adding = false;
  for (; at < m; ++at) {
    const uint32_t c = rule[at];
    if (c == remove_end || c == add_end) {
      end_adding = c == add_end;
    } else if (c >= kKeepBase && c <= kKeepBase + 9) {
      // consumed never passes n, so n - consumed cannot wrap, and a keep count larger than what is
      // left of the word is cut to it.
      const uint32_t keep = std::min(c - kKeepBase, n - consumed);
      for (uint32_t k = 0; k < keep; ++k) {
        if (!append(word[n - 1 - consumed])) return nullptr;
        ++consumed;
      }
    } else if (end_adding) {
      if (!append(rule[at])) return nullptr;
    } else {
      // With check off, a character is removed whatever it is, and removals beyond the word's
      // start are ignored.
      if (check && (consumed >= n || word[n - 1 - consumed] != rule[at])) return nullptr;
      if (consumed < n) ++consumed;
    }
  }

  // The middle of the word.
  if (uint64_t{consumed} + removed < n) {
    // The output is built back to front, so the middle is also copied from its end. For "making"
    // and the rule 2 g n i 3 e, three characters are consumed and "e" is appended, then k, a, m
    // follow; the final reversal turns "ekam" into "make".
    for (uint32_t i = n - consumed; i > removed; --i) {
      if (!append(word[i - 1])) return nullptr;
    }
  }
  // Start additions, last first (the whole output is reversed below).
  for (uint32_t i = start_end; i > 0; --i) {
    // The mode of byte i - 1 is that of the last switch before it.
    const uint32_t c = rule[i - 1];
    if (c == remove_start || c == add_start) continue;
    // False matches the counting loop above: bytes ahead of any switch count as removed.
    bool in_add = false;
    for (uint32_t k = 0; k < i - 1; ++k) {
      if (rule[k] == remove_start || rule[k] == add_start) in_add = rule[k] == add_start;
    }
    if (in_add && !append(rule[i - 1])) return nullptr;
  }
  if (check && removed > 0) {
    // k stays below removed in the loop below, so this test keeps word[k++] inside the word.
    if (removed > n) return nullptr;
    uint32_t k = 0;
    bool in_remove = true;
    for (uint32_t i = 0; i < start_end; ++i) {
      const uint32_t c = rule[i];
      if (c == remove_start || c == add_start) {
        in_remove = c == remove_start;
      } else if (in_remove && word[k++] != rule[i]) {
        return nullptr;
      }
    }
  }
  // An empty result still answers a valid pointer.
  if (!buffer_) {
    // The appended zero only forces the first allocation; the length goes back to 0 right after.
    if (!append(0)) return nullptr;
    used_ = 0;
  }
  std::reverse(buffer_, buffer_ + used_);
  result_length = used_;
  return buffer_;
}

template class Inflex<unsigned char>;
