// Position translation tables: their size, their block shift, translating
// a position, and filling them during a conversion.
//
// Layout in memory (the caller's buffer, at a 4-byte aligned offset):
//   the SCodePageTranslation fields, then one 32-bit word of extra-unit
//   codes per 16 side-A units: unit i's code (its B length - 1) sits in
//   word i / 16 at bits 2 * (i % 16) and up.

#include <algorithm>
#include <cassert>

#include "Unicode/CodePageTranslationFill.h"

namespace {

constexpr uint32_t kLastEntry = SCodePageTranslation::kEntries - 1;

uint32_t* extra_words(SCodePageTranslation* table) {
  return reinterpret_cast<uint32_t*>(table + 1);
}

const uint32_t* extra_words(const SCodePageTranslation* table) {
  return reinterpret_cast<const uint32_t*>(table + 1);
}

uint32_t extra_units(const uint32_t* words, uint32_t unit) {
  return (words[unit / 16] >> (2 * (unit % 16))) & 3u;
}

// The sum of the 16 2-bit codes of a word, added up in the word itself.
uint32_t code_sum(uint32_t word) {
  uint32_t x = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return (x * 0x01010101u) >> 24;
}

// The B lengths of n units from unit on, all in unit's word.
uint32_t units_b_length(const uint32_t* words, uint32_t unit, uint32_t n) {
  uint32_t codes = words[unit / 16] >> (2 * (unit % 16));
  if (n < 16) codes &= (1u << (2 * n)) - 1;
  return n + code_sum(codes);
}

uint32_t table_shift(const SCodePageTranslation* table) {
  return std::min<uint32_t>(table->shift, 31);
}

}  // namespace

uint32_t f_get_code_page_translation_table_size(uint32_t n) {
  const uint64_t words = (static_cast<uint64_t>(n) + 15) / 16;
  const uint64_t size = sizeof(SCodePageTranslation) + 4 * words;
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

uint8_t f_get_code_page_translation_table_shift(uint32_t n) {
  if (n <= 128) return 1;
  // 2 * ceil(log4(ceil(n / 128))): every factor of 4 in length adds 2.
  const uint64_t blocks = (static_cast<uint64_t>(n) + 127) / 128;
  uint8_t shift = 0;
  uint64_t reach = 1;
  while (reach < blocks) {
    reach *= 4;
    shift += 2;
  }
  return shift;
}

bool f_is_identity_translation(const SCodePageTranslation* table) {
  // Every unit is at least one unit long on side B (the filler and the
  // skip table both count so): as many units on both sides leaves each
  // exactly one long, up to the end of the text.
  return table && table->a_units == table->b_units;
}

bool f_translate_position(uint32_t position, uint32_t& out, bool direction,
                          const SCodePageTranslation* table) {
  if (!table) {
    out = position;
    return false;
  }
  if (f_is_identity_translation(table)) {
    out = std::min(position, table->a_units);
    return false;
  }
  if (table->swap) direction = !direction;
  const uint32_t shift = table_shift(table);
  const uint32_t* words = extra_words(table);
  if (direction) {
    // Side A to side B: the block's B position plus the B lengths of the
    // units from the block start up to the position.
    const uint32_t p = std::min(position, table->a_units);
    const uint32_t k = std::min(p >> shift, kLastEntry);
    uint64_t result = table->a2b[k];
    // The units of one word at a time.
    for (uint32_t unit = k << shift; unit < p;) {
      const uint32_t n = std::min(16 - unit % 16, p - unit);
      result += units_b_length(words, unit, n);
      unit += n;
    }
    out = static_cast<uint32_t>(std::min<uint64_t>(result, UINT32_MAX));
    return false;
  }
  // Side B to side A: walk the A units from the one holding the block
  // start until the B position is reached.
  const uint32_t p = std::min(position, table->b_units);
  const uint32_t k = std::min(p >> shift, kLastEntry);
  const int64_t target = static_cast<int64_t>(p) + table->adj[k];
  if (target < 0) {
    out = 0;
    return false;
  }
  uint32_t unit = table->b2a[k];
  int64_t running = static_cast<int64_t>(k) << shift;
  while (running < target && unit < table->a_units) {
    // A whole word of units that ends at or before the target is passed
    // at once.
    if (unit % 16 == 0 && table->a_units - unit >= 16) {
      const uint32_t length = units_b_length(words, unit, 16);
      if (running + length <= target) {
        running += length;
        unit += 16;
        continue;
      }
    }
    running += extra_units(words, unit) + 1;
    ++unit;
  }
  out = unit;
  return false;
}

TranslationTableFiller::TranslationTableFiller(SCodePageTranslation* table) : table_(table) {
  if (!table_) return;
  assert(reinterpret_cast<uintptr_t>(table_) % alignof(SCodePageTranslation) == 0);
  words_ = extra_words(table_);
  shift_ = table_shift(table_);
  table_->b2a[0] = 0;
  table_->adj[0] = 0;
  table_->a2b[0] = 0;
  table_->a_units = 0;
  table_->b_units = 0;
}

void TranslationTableFiller::add_unit(uint32_t b_length) {
  if (!table_) return;
  assert(b_length >= 1 && b_length <= 4);
  const uint64_t start = b_pos_;
  const uint64_t end = start + b_length;
  word_ |= ((b_length - 1) & 3u) << (2 * (a_pos_ % 16));
  if (a_pos_ % 16 == 15) {
    words_[a_pos_ / 16] = word_;
    word_ = 0;
  }
  // Every B block that starts inside (start, end] begins in this unit, or
  // at the next one when the boundary falls exactly at this unit's end.
  for (uint64_t k = (start >> shift_) + 1; k <= (end >> shift_) && k <= kLastEntry; ++k) {
    const uint64_t block_start = k << shift_;
    if (block_start == end) {
      table_->b2a[k] = a_pos_ + 1;
      table_->adj[k] = 0;
    } else {
      table_->b2a[k] = a_pos_;
      table_->adj[k] = static_cast<int32_t>(block_start - start);
    }
  }
  ++a_pos_;
  if ((a_pos_ & ((1u << shift_) - 1)) == 0) {
    const uint32_t i = a_pos_ >> shift_;
    if (i <= kLastEntry)
      table_->a2b[i] = static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
  }
  b_pos_ = end;
}

void TranslationTableFiller::finish() {
  if (!table_) return;
  if (a_pos_ % 16 != 0) words_[a_pos_ / 16] = word_;
  table_->a_units = a_pos_;
  table_->b_units = static_cast<uint32_t>(std::min<uint64_t>(b_pos_, UINT32_MAX));
}

void f_fill_skip_translation(SCodePageTranslation* table, uint32_t skipped, uint32_t a_units) {
  if (!table) return;
  assert(reinterpret_cast<uintptr_t>(table) % alignof(SCodePageTranslation) == 0);
  const uint32_t shift = table_shift(table);
  const uint64_t b_units = static_cast<uint64_t>(a_units) + skipped;
  for (uint64_t k = 0; k <= kLastEntry && (k << shift) <= b_units; ++k) {
    const uint64_t block_start = k << shift;
    if (block_start < skipped) {
      // Inside the dropped units: they all belong before A unit 0.
      table->b2a[k] = 0;
      table->adj[k] = static_cast<int32_t>(
          std::max<int64_t>(static_cast<int64_t>(block_start) - skipped, INT32_MIN));
    } else {
      table->b2a[k] = static_cast<uint32_t>(block_start - skipped);
      table->adj[k] = 0;
    }
  }
  for (uint64_t k = 0; k <= kLastEntry && (k << shift) <= a_units; ++k)
    table->a2b[k] = static_cast<uint32_t>(std::min<uint64_t>((k << shift) + skipped, UINT32_MAX));
  uint32_t* words = extra_words(table);
  const uint64_t word_count = (static_cast<uint64_t>(a_units) + 15) / 16;
  for (uint64_t w = 0; w < word_count; ++w) words[w] = 0;
  table->a_units = a_units;
  table->b_units = static_cast<uint32_t>(std::min<uint64_t>(b_units, UINT32_MAX));
}
