// HuffDicDecoder: decodes Huffdic-compressed book text, a Huffman-coded bit
// stream whose symbols are entries of a dictionary; an entry is either
// literal text or itself Huffdic-coded text (decoded with the same tables,
// nested up to kHuffDicMaxDepth - 1 levels).
//
// The tables live in records that the caller keeps locked (HUFF and CDIC
// records); the decoder only points into them.
//
// Code table (HUFF record): 256 entries of u32 little-endian, selected by
// the top 8 bits of the 32-bit bit window:
//   bits   meaning
//   0-4    code length L (shortest possible when bit 7 is clear)
//   7      set: L is final and bits 8-31 hold the maximum code of length L
//   8-31   maximum code (only when bit 7 is set)
// Limit table (HUFF record): 32 pairs of u32 little-endian (minimum code,
// maximum code); pair k for code length k + 1. Codes are plain L-bit
// values; longer codes have smaller L-bit prefixes than the minimum code of
// length L, so the length is found by growing L while the minimum code of
// length L is above the window's first L bits.
//
// Symbol of a code c of length L with maximum code M: index = M - c; the
// dictionary index >> B, the entry index & (2^B - 1) within it.
//
// Dictionary data (each CDIC record from its header length on):
//   offset      size  type    meaning
//   2e          2     u16 BE  offset of entry e, from the dictionary data start
//   at offset   2     u16 BE  bit 15: literal text; bits 0-14: length n
//   offset + 2  n     bytes   the entry's text (literal or coded)
//
// Bit stream: most significant bit first; input is taken 4 bytes at a time
// (the last 1 to 3 together, left-aligned). A code is decoded from a full
// 32-bit window, or from what is left once the input has ended; bits left
// over at the end that do not make a whole code are padding.
//
// Limits: nesting depth kHuffDicMaxDepth, output kHuffDicMaxDecodedSize
// (and the output capacity given), kHuffDicMaxCodes codes per decoding.
// Going past one stops decoding with a status; nothing outside the tables,
// the input or the output is ever read or written.
//
// Thread safety: a decoder is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"

// Frames of the decoder: the top-level stream and at most 31 nested entries.
constexpr uint32_t kHuffDicMaxDepth = 32;
// Largest output of one decoding: twice the largest text record size.
constexpr uint32_t kHuffDicMaxDecodedSize = 65536;
// Largest number of codes (nested ones included) one decoding may read:
// dictionary entries that expand to nothing must not spin for ever.
constexpr uint32_t kHuffDicMaxCodes = 1u << 20;

// Bits carried between two calls of decode: a left-aligned window and the
// number of valid bits in it (below 32).
struct HuffDecodeState {
  uint32_t window = 0;
  uint8_t bits = 0;
};

enum EHuffDicStatus {
  HUFFDIC_OK = 0,
  HUFFDIC_NO_TABLES = 1,      // set_decode_data was not given usable tables
  HUFFDIC_BAD_CODE = 2,       // a code length of 0, or no length up to 32 fits
  HUFFDIC_BAD_ENTRY = 3,      // dictionary or entry outside what was loaded
  HUFFDIC_TOO_DEEP = 4,       // nesting deeper than kHuffDicMaxDepth - 1 entries
  HUFFDIC_OUTPUT_FULL = 5,    // output capacity or kHuffDicMaxDecodedSize reached
  HUFFDIC_TOO_MANY_CODES = 6  // kHuffDicMaxCodes codes read
};

class HuffDicDecoder : public FAllocated {
 public:
  static constexpr uint32_t kCodeTableSize = 256 * 4;
  static constexpr uint32_t kLimitTableSize = 32 * 8;

  HuffDicDecoder() = default;
  HuffDicDecoder(const HuffDicDecoder&) = delete;
  HuffDicDecoder& operator=(const HuffDicDecoder&) = delete;

  // Installs the tables; none is copied, all must stay valid while the
  // decoder is used. dictionaries[i] points at the dictionary data of CDIC
  // record i and dictionary_sizes[i] is the number of bytes from there to
  // the end of that record; there are record_count - 1 of each (record
  // count counts the HUFF record too). code_table holds kCodeTableSize and
  // limit_table kLimitTableSize bytes. index_bits above 31, a record count
  // below 2 or a null table leave the decoder without tables.
  void set_decode_data(const uint8_t* const* dictionaries, const uint32_t* dictionary_sizes,
                       uint32_t index_bits, uint32_t record_count, const uint8_t* code_table,
                       const uint8_t* limit_table);
  bool has_tables() const { return code_table_ != nullptr; }

  // Points the output at capacity bytes (at most kHuffDicMaxDecodedSize are
  // used) and sets the output length to 0.
  void set_output(uint8_t* output, uint32_t capacity);
  uint32_t get_output_length() const { return output_length_; }
  // Outcome of the last decode or buffer_decode.
  EHuffDicStatus get_status() const { return status_; }

  // Decodes bit_count incoming bits (left-aligned in bits, at most 32),
  // then length input bytes, appending to the output. Without end of input
  // the bits that do not make a full window stay in state for the next
  // call. True when everything given was decoded; false with the status
  // set (the output keeps what was produced, state is left as it was).
  // Nesting too deep is also reported as an error through a temporary
  // Error.
  [[nodiscard]] bool decode(HuffDecodeState& state, uint32_t bits, uint32_t bit_count,
                            bool end_of_input, const uint8_t* input, uint32_t length);

  // Decodes a whole buffer from an empty state and returns the output
  // length. An input at an odd address has its first byte fed as 8
  // incoming bits first; the result is the same.
  uint32_t buffer_decode(const uint8_t* input, uint32_t length);

 private:
  struct SFrame;

  // Length, code and maximum of the code at the top of window; false when
  // the tables name no valid length.
  bool read_code(uint32_t window, uint32_t& length, uint32_t& code, uint32_t& maximum) const;
  // Text of dictionary symbol index; false when outside the tables.
  bool find_entry(uint32_t index, const uint8_t*& text, uint32_t& length, bool& literal) const;
  [[nodiscard]] bool append(const uint8_t* text, uint32_t length);
  bool fail(EHuffDicStatus status);

  const uint8_t* const* dictionaries_ = nullptr;
  const uint32_t* dictionary_sizes_ = nullptr;
  uint32_t dictionary_count_ = 0;
  uint32_t index_bits_ = 0;
  const uint8_t* code_table_ = nullptr;
  const uint8_t* limit_table_ = nullptr;

  uint8_t* output_ = nullptr;
  uint32_t output_capacity_ = 0;
  uint32_t output_length_ = 0;
  EHuffDicStatus status_ = HUFFDIC_OK;
};
