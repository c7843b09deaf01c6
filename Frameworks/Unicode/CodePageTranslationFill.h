// Filling of position translation tables by the conversions (internal to
// Unicode). See SCodePageTranslation in CodePages.h.
#pragma once

#include <cstdint>

#include "Unicode/CodePages.h"

// Fills a table while a conversion walks its source: side A's units are fed
// in order with the number of side-B units each became. Does nothing when
// given no table. Entries of blocks past the table's last entry are not
// stored (translation walks on from the last one).
class TranslationTableFiller {
 public:
  explicit TranslationTableFiller(SCodePageTranslation* table);

  // The next A unit stands for b_length (1 to 4) B units.
  void add_unit(uint32_t b_length);
  // Stores the last partial word of extra units and the side lengths.
  void finish();

 private:
  SCodePageTranslation* table_;
  uint32_t* words_ = nullptr;
  uint32_t shift_ = 0;
  uint32_t a_pos_ = 0;
  uint64_t b_pos_ = 0;
  uint32_t word_ = 0;
};

// Fills a table for a one-to-one copy whose first `skipped` source units
// were dropped: side A is the copy (a_units units), side B the source
// (a_units + skipped units). Does nothing when given no table.
void f_fill_skip_translation(SCodePageTranslation* table, uint32_t skipped, uint32_t a_units);
