// Sort orders of index keys: the sort-order data of an index
// (SSortorderParams), the weight of a key character, the sort-order
// comparison of two keys and the wildcard match of a compiled pattern
// (IndexGlob) against a key.
//
// Weights. A comparison uses a weight table of n entries: the ORDT table of
// a single-byte index (n = 256, one byte per weight) or the Unicode weight
// table ORDT1 of a Unicode index (n = C, one byte or a big-endian 16-bit
// value per weight). The weight of a character code x is table[x] when x is
// below n; otherwise QLVUnicode::sortorder (x) when QLVUnicode::is_ordered
// (x) (cut to 8 bits in the 8-bit forms); otherwise x itself. A character
// of weight 0 is ignorable: comparisons and matches skip it.
//
// Code widths. The templates are instantiated for uint8_t (keys of one byte
// per code, one-byte weights) and uint16_t (keys of big-endian 16-bit codes,
// big-endian 16-bit weights). Keys are passed as bytes and counted in codes;
// codes are read from the bytes, never through a cast, so keys may lie at
// any alignment. A null table counts as an empty one (n = 0).
//
// Thread safety: every function is pure and may be called from any thread.
#pragma once

#include <cstdint>

class String;

struct SSortorderParams {
  const uint8_t* ordt = nullptr;   // 256 one-byte weights (single-byte keys); null: none
  bool unicode_keys = false;       // keys are Unicode index codes (code page 65002)
  bool byte_weights = false;       // ORDT1 holds 1-byte weights (else big-endian 16-bit)
  uint32_t unicode_count = 0;      // C: entries of ORDT1 and ORDT2
  const uint8_t* ordt2 = nullptr;  // C big-endian 16-bit characters; null: none
  const uint8_t* ordt1 = nullptr;  // C weights; null: none
  bool tie_break = false;          // break sort-order ties bytewise
};

// The weight of code x under table (n entries), per the rule above.
template <typename T>
uint32_t f_sortorder_weight(uint32_t x, const uint8_t* table, uint32_t n);
template <>
uint32_t f_sortorder_weight<uint8_t>(uint32_t x, const uint8_t* table, uint32_t n);
template <>
uint32_t f_sortorder_weight<uint16_t>(uint32_t x, const uint8_t* table, uint32_t n);

// Compares lhs (lhs_count codes) with rhs (rhs_count codes) by weight;
// -1, 0 or 1 when lhs sorts before, with or after rhs.
//
// Ignorable characters are skipped; at most limit pairs of significant
// characters are compared (0: no limit). When every compared pair is equal:
// lhs with characters left gives 1 when rhs has none left or the limit was
// reached; an exhausted lhs gives 0 when rhs is exhausted too or the limit
// was reached, else -1. Otherwise the last pair decides: a character below
// n sorts before one that is not, else the smaller weight sorts first.
template <typename T>
int f_sortorder_string_compare_t(const uint8_t* lhs, uint32_t lhs_count, const uint8_t* rhs,
                                 uint32_t rhs_count, const uint8_t* table, uint32_t n,
                                 uint32_t limit);

// True when text (text_count codes) matches a compiled pattern of
// pattern_count codes cut into segment_count segments of segments[i] codes
// (the text between any-sequence wildcards). Codes are compared by weight;
// any_one matches any one significant character; ignorable text characters
// are skipped. The first segment is matched at the start of the text, the
// last one at its end after it (an any-sequence wildcard never stands for a
// negative length, so the two never overlap), the middle ones in order at
// their first occurrence between the two. An empty
// pattern matches when segment_count is above 1 or the text holds nothing
// significant. Segments that run past the pattern never match.
template <typename T>
bool f_sortorder_glob_internal(const uint8_t* pattern, uint32_t pattern_count,
                               const uint32_t* segments, uint32_t segment_count, uint32_t any_one,
                               const uint8_t* text, uint32_t text_count, const uint8_t* table,
                               uint32_t n);

// True when the string holds "*" or "?"; count receives the number of
// characters before the first of them (the string's length when there is
// none). The string's own reading state is left as it was.
bool f_string_has_wildcards(String& text, uint32_t& count);
