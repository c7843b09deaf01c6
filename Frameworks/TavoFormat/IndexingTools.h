// IndexingTools: key-form helpers shared by the index reader and the index
// writer: the LIGT conversion between the text form and the index form of a
// key, and the look-up of a character in a Unicode character table.
//
// LIGT entries, as stored after the "LIGT" magic (4 bytes each; a second
// byte of 0 means "none"):
//   offset  size  meaning
//   0       1     text byte 1
//   1       1     text byte 2
//   2       1     index byte 1
//   3       1     index byte 2
//
// Thread safety: every function is pure and may be called from any thread.
#pragma once

#include <cstdint>

class IndexingTools {
 public:
  static constexpr uint32_t kLigatureEntrySize = 4;

  // Converts in[0..length) between text form and index form through count
  // LIGT entries at table (to_index: text to index form; otherwise back).
  // out_length is the room of out on input and the bytes written on output.
  //
  // For each input byte c, followed by d (0 after the last byte), while
  // room remains: when at least 2 bytes of room remain, the entries are
  // tried in order; an entry matches when its source byte 1 is c and its
  // source byte 2 is d or 0. The first match writes the entry's other pair
  // (one byte when its second byte is 0, else two) and consumes d too when
  // d matched a non-zero second byte. Unmatched bytes are copied.
  // Returns the number of input bytes consumed. Nothing is written (0, out
  // length 0) when in or out is null, or the table is null with a non-zero
  // count.
  static uint32_t convert_index_enc(const uint8_t* in, uint32_t length, uint8_t* out,
                                    uint32_t& out_length, const uint8_t* table, uint32_t count,
                                    bool to_index);

  // Position of c in a table of count big-endian 16-bit characters; -1 when
  // it is absent or the table is null.
  static int32_t s_find_unicode_index_char(uint32_t c, const uint8_t* table, uint32_t count);
};
