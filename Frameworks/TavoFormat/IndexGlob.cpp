// IndexGlob and IndexAnagram: pattern and letter-set compilation and the
// anagram test (layouts in IndexGlob.h).
#include "TavoFormat/IndexGlob.h"

#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"
#include "TavoFormat/IndexSortOrder.h"

namespace {

// The index counts codes, not bytes: wide code 1 is read from bytes 2 and 3, and the bytes 01 42
// give 0x0142.
uint32_t code_at(const uint8_t* codes, uint32_t i, bool wide) {
  return wide ? (uint32_t{codes[2 * i]} << 8) | codes[2 * i + 1] : codes[i];
}

// Moves at past the bytes written, so that successive calls append; the caller must have reserved
// 1 or 2 bytes per code.
void put_code(uint8_t* out, uint32_t& at, uint32_t code, bool wide) {
  if (wide) out[at++] = static_cast<uint8_t>(code >> 8);
  out[at++] = static_cast<uint8_t>(code);
}

// Without a table the size is passed as 0, whatever the caller gave.
uint32_t weight_of(uint32_t code, const uint8_t* table, uint32_t table_size, bool wide) {
  return wide ? f_sortorder_weight<uint16_t>(code, table, table ? table_size : 0)
              : f_sortorder_weight<uint8_t>(code, table, table ? table_size : 0);
}

// Asks for at least one element, so a null result means that memory ran out even when n is 0.
template <typename T>
T* alloc_array(uint32_t n) {
  return static_cast<T*>(f_alloc(sizeof(T) * (n == 0 ? 1 : n)));
}

}  // namespace

void IndexGlob::reset() {
  f_free(prefix_);
  f_free(pattern_);
  f_free(segment_lengths_);
  f_free(segment_counts_);
  prefix_ = pattern_ = nullptr;
  segment_lengths_ = segment_counts_ = nullptr;
  pattern_length_ = segment_count_ = prefix_length_ = prefix_key_length_ = 0;
  long_prefix_ = false;
}

// The old buffers are freed before the copy, so bytes must not point into this glob. Empty or null
// text succeeds and leaves a null pattern of length 0.
Outcome IndexGlob::set_equals_str(const uint8_t* bytes, uint32_t length) {
  reset();
  if (bytes == nullptr || length == 0) return Outcome::success();
  pattern_ = alloc_array<uint8_t>(length);
  if (pattern_ == nullptr) return Outcome::failure();
  std::memcpy(pattern_, bytes, length);
  pattern_length_ = length;
  return Outcome::success();
}

Outcome IndexGlob::assign(const uint8_t* prefix, uint32_t prefix_length, const uint8_t* pattern,
                          uint32_t pattern_length, const uint32_t* segment_lengths,
                          uint32_t segment_count, uint16_t any_one, uint32_t width) {
  reset();
  any_one_ = any_one;
  prefix_ = alloc_array<uint8_t>(prefix_length);
  pattern_ = alloc_array<uint8_t>(pattern_length);
  segment_lengths_ = alloc_array<uint32_t>(segment_count);
  segment_counts_ = alloc_array<uint32_t>(segment_count);
  if (!prefix_ || !pattern_ || !segment_lengths_ || !segment_counts_) {
    reset();
    return Outcome::failure();
  }
  if (prefix_length) std::memcpy(prefix_, prefix, prefix_length);
  if (pattern_length) std::memcpy(pattern_, pattern, pattern_length);
  for (uint32_t k = 0; k < segment_count; ++k) {
    segment_lengths_[k] = segment_lengths[k];
    // Lengths are in bytes and counts in codes: 6 bytes are 3 codes at width 2, and 6 at width 1.
    segment_counts_[k] = segment_lengths[k] / (width == 2 ? 2 : 1);
  }
  prefix_length_ = prefix_length;
  // No sentinel is added here, so both prefix lengths are equal; long_prefix_ stays false after
  // the reset.
  prefix_key_length_ = prefix_length;
  pattern_length_ = pattern_length;
  segment_count_ = segment_count;
  return Outcome::success();
}

// Works in two passes: the first counts what the buffers need, the second fills them. With * for
// any sequence and ? for any one, ab*c? gives the prefix ab plus the sentinel, the pattern abc?
// and two segments of 2 codes each.
Outcome IndexGlob::set_like_pattern(const uint8_t* codes, uint32_t count, uint16_t any_one,
                                    uint16_t any_sequence, const uint8_t* table,
                                    uint32_t table_size, bool wide) {
  reset();
  any_one_ = any_one;
  any_sequence_ = any_sequence;
  if (codes == nullptr) count = 0;
  const uint32_t width = wide ? 2 : 1;
  // The sentinel: the lowest code of non-zero weight.
  uint32_t sentinel = 'a';
  for (uint32_t c = 0; table != nullptr && c < table_size; ++c) {
    if (weight_of(c, table, table_size, wide) != 0) {
      sentinel = c;
      break;
    }
  }
  uint32_t prefix_chars = 0, wildcards = 0, significant = 0;
  bool in_prefix = true;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t c = code_at(codes, i, wide);
    // Wildcards are tested before the weight, so one whose own weight is 0 still ends the prefix.
    if (c == any_one || c == any_sequence) {
      in_prefix = false;
      ++wildcards;
      continue;
    }
    if (weight_of(c, table, table_size, wide) == 0) continue;
    ++significant;
    if (in_prefix) ++prefix_chars;
  }
  // Text that is empty or wholly insignificant leaves the reset state, with null buffers and no
  // segments. A lone any-sequence wildcard goes on and gets two empty segments.
  if (wildcards == 0 && significant == 0) return Outcome::success();
  const uint32_t sequences = [&] {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) n += code_at(codes, i, wide) == any_sequence ? 1 : 0;
    return n;
  }();
  // One code more than the prefix leaves room for the sentinel. The pattern buffer is an upper
  // bound, as dropped codes leave its end unused.
  prefix_ = alloc_array<uint8_t>((prefix_chars + 1) * width);
  pattern_ = alloc_array<uint8_t>(count * width);
  segment_lengths_ = alloc_array<uint32_t>(sequences + 1);
  segment_counts_ = alloc_array<uint32_t>(sequences + 1);
  if (!prefix_ || !pattern_ || !segment_lengths_ || !segment_counts_) {
    reset();
    return Outcome::failure();
  }
  uint32_t at = 0;
  for (uint32_t i = 0, taken = 0; i < count && taken < prefix_chars; ++i) {
    const uint32_t c = code_at(codes, i, wide);
    if (weight_of(c, table, table_size, wide) == 0) continue;
    put_code(prefix_, at, c, wide);
    ++taken;
  }
  // Taken before the sentinel is written, so prefix_length_ covers the real text and
  // prefix_key_length_ also the sentinel: 2 and 3 for ab in 8-bit codes.
  prefix_length_ = at;
  put_code(prefix_, at, sentinel, wide);
  prefix_key_length_ = at;
  long_prefix_ = prefix_chars > 2;
  segment_count_ = sequences + 1;
  // The loop below adds to these lengths, so they must start at 0; segments between adjacent
  // any-sequence wildcards stay 0, as a**b gives 1, 0, 1.
  std::fill(segment_lengths_, segment_lengths_ + segment_count_, 0u);
  uint32_t segment = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t c = code_at(codes, i, wide);
    if (c == any_sequence) {
      ++segment;
      continue;
    }
    // An any-one wildcard is kept whatever its weight, because it stands for a position in the
    // text.
    if (c != any_one && weight_of(c, table, table_size, wide) == 0) continue;
    put_code(pattern_, pattern_length_, c, wide);
    segment_lengths_[segment] += width;
  }
  for (uint32_t k = 0; k < segment_count_; ++k) segment_counts_[k] = segment_lengths_[k] / width;
  return Outcome::success();
}

// ---- Anagrams ---------------------------------------------------------------------

void IndexAnagram::reset() {
  f_free(letters_);
  letters_ = nullptr;
  count_ = 0;
  max_unused_ = 0;
  jokers_ = 0;
}

uint32_t IndexAnagram::total_elem() const {
  uint32_t total = 0;
  for (uint32_t i = 0; i < count_; ++i) total += letters_[i].count;
  return total;
}

// Letters are matched by weight and the first code seen stands for its group. If a and A weigh the
// same, the codes aAb give two entries, a with count 2 and b with count 1.
Outcome IndexAnagram::set_anagram_pattern(const uint8_t* codes, uint32_t count, uint32_t max_unused,
                                          uint32_t jokers, const uint8_t* table,
                                          uint32_t table_size, bool wide) {
  reset();
  if (codes == nullptr) count = 0;
  letters_ = alloc_array<SOrder>(count);
  if (letters_ == nullptr) return Outcome::failure();
  // Without a table the code itself serves as the weight, both for grouping and for sorting.
  auto key = [&](uint32_t code) {
    return table != nullptr ? weight_of(code, table, table_size, wide) : code;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t c = code_at(codes, i, wide);
    // Insignificant characters are no letters.
    if (table != nullptr && weight_of(c, table, table_size, wide) == 0) continue;
    uint32_t k = 0;
    while (k < count_ && key(letters_[k].code) != key(c)) ++k;
    if (k < count_) {
      // The count is one byte, so the 256th use of a letter would wrap to 0; the whole set is
      // dropped instead.
      if (letters_[k].count == 0xFF) {
        reset();
        return Outcome::failure();
      }
      ++letters_[k].count;
    } else {
      letters_[count_++] = SOrder{static_cast<uint16_t>(c), 1, 0};
    }
  }
  std::sort(letters_, letters_ + count_,
            [&](const SOrder& a, const SOrder& b) { return key(a.code) < key(b.code); });
  jokers_ = jokers;
  // Needs the finished counts. With 4 letters and 1 joker at most 5 can be left over, so a limit
  // of 10 becomes 5 and a limit of 2 stays.
  max_unused_ = std::min(total_elem() + jokers, max_unused);
  return Outcome::success();
}

// The caller passes a fresh copy of the set for each test, in the same order, and the table the
// set was built with, because letters are found again by weight.
bool IndexAnagram::is_anagram_of(SOrder* letters, const uint8_t* codes, uint32_t count,
                                 int32_t& used, const uint8_t* table, uint32_t table_size,
                                 bool wide) const {
  used = 0;
  uint32_t jokers = jokers_;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t c = code_at(codes, i, wide);
    const uint32_t weight = table != nullptr ? weight_of(c, table, table_size, wide) : c;
    if (weight == 0) continue;
    uint32_t k = 0;
    while (k < count_ && (table != nullptr ? weight_of(letters[k].code, table, table_size, wide)
                                           : letters[k].code) != weight)
      ++k;
    // Equal weights share one entry, so once its count is 0 no other entry can supply the letter
    // and only a joker helps.
    if (k < count_ && letters[k].count != 0) {
      --letters[k].count;
    } else if (jokers > 0) {
      --jokers;
    } else {
      return false;
    }
    ++used;
  }
  // Unused jokers count as left over too. For the letters a, a, b, c with 1 joker, the text ab
  // leaves a, c and the joker, so it passes only if max_unused_ is at least 3.
  uint32_t left = jokers;
  for (uint32_t k = 0; k < count_; ++k) left += letters[k].count;
  return left <= max_unused_;
}
