// The Unicode blocks a book's text uses, for EXTH item 300: a 32-byte bit
// set with one bit per block met, followed by a few sample characters of
// every block met.
//
// Output layout (at most kMaxBytes bytes):
//
//   offset  size   meaning
//   0       32     bit set: block bit b is bit (b & 7) of byte b >> 3; bit
//                  127 (0x80 in byte 15) is always set
//   32      rest   the non-zero sample slots, blocks in table order, four
//                  slots each in slot order, every code point as a forward
//                  stop-bit number (most significant 7-bit group first,
//                  high bit on the last byte); a number that would pass
//                  kMaxBytes ends the list
//
// Characters entered: code page 1252 (bytes 0x80-0x9F through the
// Windows-1252 table) and 65001 (UTF-8); a character reference ("&#N;",
// "&#xH;" or a named entity) stands for its character. Other code pages
// enter nothing. Characters 0-32, 160, 173, U+2000-U+200F and U+2028-U+202F
// are ignored, and so is a character outside every block. The first
// character of a block sets its bit and gives info 1046 with the block's
// name and range; each block keeps its last four distinct characters in
// four slots used round-robin.
//
// Messages: info 1045 at the start of every add_text, info 1046 per new
// block, on the collector's own Error state.
// Thread safety: one thread per collector; the block table is constant.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"

class UnicodeRangeCollector : public Error {
 public:
  static constexpr uint32_t kBlockCount = 122;
  static constexpr uint32_t kBitSetBytes = 32;
  static constexpr uint32_t kSlotsPerBlock = 4;
  static constexpr uint32_t kMaxBytes = 520;

  struct SBlock {
    uint16_t bit;
    uint32_t first;
    uint32_t last;
    const char* name;
  };
  // Sorted by code point, without overlaps; bits 0 to 224.
  static const SBlock kBlocks[kBlockCount];

  UnicodeRangeCollector() { reset(); }

  // Forgets every block met (the bit set starts with bit 127 only).
  void reset();
  // Enters the characters of length bytes of text in code_page.
  void add_text(const uint8_t* text, uint32_t length, int32_t code_page);
  // Writes the collected bytes into out (room bytes, kMaxBytes suffice) and
  // returns their number; 0 when room is too small for the bit set.
  uint32_t get_bytes(uint8_t* out, uint32_t room) const;

  // The table index of the block holding c, or -1.
  static int32_t find_block(uint32_t c);
  // Whether c is one of the ignored characters.
  static bool is_ignored(uint32_t c);

 private:
  void enter(uint32_t c);
  // Sets the block's bit; reports the block the first time.
  void mark(uint32_t block);
  // Enters the characters below 0x80 (but "&") from text[i] on; i moves past them.
  void enter_ascii_run(const uint8_t* text, uint32_t length, uint32_t& i);

  uint8_t bits_[kBitSetBytes];
  uint32_t slots_[kBlockCount][kSlotsPerBlock];
  uint8_t next_slot_[kBlockCount];
  int32_t last_block_ = -1;
};
