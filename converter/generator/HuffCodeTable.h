// The canonical Huffman code over the dictionary entries of a Huffdic run,
// and the HUFF record's lookup and limit tables that HuffDicDecoder reads.
//
// Table order is the order of add: ascending frequency. Code lengths never
// grow along the table, codes ascend within a length, and the entry at
// index j is symbol E - 1 - j (E entries): symbol 0 is the most used one.
// The first entry (least used) has the all-zero code of the longest length.
//
// Lookup value (one per 8-bit prefix of the next 32 bits of input):
//   bits   meaning
//   0-6    code length L (the shortest of the prefix's codes when bit 7 is clear)
//   7      terminal: every code with this prefix has length L
//   8-31   base of length L (terminal values only)
// Limits: 32 pairs (low, base) for lengths 1 to 32: low is the smallest
// code of that length, base - code the symbol of a code; lengths without
// codes between the shortest and the longest hold (0xFFFFFFFF,
// 0xFFFFFFFF), the others (0, 0).
//
// Thread safety: one thread per table.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"

struct HuffCode {
  uint32_t frequency = 0;
  uint32_t node = 0;
  uint32_t code = 0;   // right-aligned
  uint8_t length = 0;  // 0 to 32 bits (more: the code is unusable)
};

class HuffCodeTable {
 public:
  static constexpr uint32_t kLookupEntries = 256;
  static constexpr uint32_t kLimitPairs = 32;

  HuffCodeTable() : codes_(10) {}
  // False when the table cannot grow.
  [[nodiscard]] bool add(uint32_t frequency, uint32_t node);
  uint32_t size() const { return codes_.get_count(); }
  const HuffCode& operator[](uint32_t i) const { return codes_[i]; }

  // Huffman lengths, reassigned along the table, then canonical codes;
  // false when its work memory cannot be had.
  [[nodiscard]] bool assign_codes();
  // The longest length (0 for an empty table).
  uint32_t longest() const;
  // The sum of the frequencies and ceil(sum of frequency x length / 8).
  void totals(uint64_t& frequency, uint64_t& coded_bytes) const;
  // The lookup values and the (low, base) pairs; false when the table is
  // not one of codes (none assigned, or a length above 32).
  [[nodiscard]] bool build_huff_tables(uint32_t* lookup, uint32_t* limits) const;

 private:
  CombStorage<HuffCode> codes_;
  bool ordered_ = false;  // lengths follow the table order
};
