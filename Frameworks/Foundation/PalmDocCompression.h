// PalmDOC record compression: the compressor of book text records and a
// bounded decoder of the same format.
//
// Compressed record, a sequence of tokens; each begins with one byte b:
//   b          token size  meaning
//   00         1           the literal byte 00
//   01..08     1 + b       b literal bytes follow (any values)
//   09..7F     1           the literal byte b
//   80..BF     2           back-reference: with the next byte, the 16-bit
//                          big-endian value v; distance (v >> 3) & 0x7FF
//                          (1 to 2047), length (v & 7) + 3 (3 to 10). The
//                          length bytes are copied one at a time from
//                          distance bytes before the end of the output, so
//                          a copy may overlap what it produces.
//   C0..FF     1           a space (20) and the byte b ^ 0x80 (40..7F)
//
// compress writes this format; f_palmdoc_decompress reads it. Neither
// allocates beyond its arguments except compress, which uses a small
// search index when it can get one (and the plain window search when not:
// the output is the same either way).
//
// Thread safety: all functions are reentrant; they share no state.
#pragma once

#include <cstdint>

// Largest output one decoding produces: twice the largest text record
// size a book may declare. Longer output is refused as a format error.
constexpr uint32_t kPalmDocMaxDecodedSize = 65536;

// Compresses n bytes of in into out and returns the compressed length;
// n = 0 returns 0. out must have room for 2n bytes and must not overlap in.
// Greedy: at each position the longest match (3 to 10 bytes) that starts
// within the last 2047 bytes and does not take in the last input byte is
// used, from the leftmost position among equally long ones; everything
// else is written as literals, a space followed by a byte 40..7F as one
// byte, runs of escaped bytes as one token of up to 8.
uint32_t compress(const unsigned char* in, unsigned char* out, uint32_t n);

// The same output as compress, found by the plain window search (for
// each length, the first occurrence in the window). Slow; kept as the
// reference that the fast search is tested against.
uint32_t compress_reference(const unsigned char* in, unsigned char* out, uint32_t n);

// Appends the literal encoding of byte c to out at length, advancing
// length. pending_space is the caller's state between calls: a space is
// held back (pending_space set) to be merged with a following byte
// 40..7F; any other following byte writes it out as 20. A space still
// pending at the end of the input is the caller's to write. Bytes 01..08
// and 80..FF are written as 01 c.
void issue(unsigned char* out, uint32_t& length, unsigned char c, int& pending_space);

// Address of the first occurrence of needle (needle_length bytes) in
// haystack (haystack_length bytes), or null. An empty needle is found at
// the haystack's start.
const unsigned char* memfind(const unsigned char* haystack, uint32_t haystack_length,
                             const unsigned char* needle, uint32_t needle_length);

// Outcome of f_palmdoc_decompress.
enum EPalmDocStatus {
  PALMDOC_OK = 0,
  // A token runs past the end of the input.
  PALMDOC_TRUNCATED = 1,
  // A back-reference with distance 0 or reaching before the output start.
  PALMDOC_BAD_DISTANCE = 2,
  // The output does not fit the capacity the caller gave.
  PALMDOC_OUTPUT_FULL = 3,
  // The output would pass kPalmDocMaxDecodedSize.
  PALMDOC_TOO_LARGE = 4,
};

// Decodes n bytes of PalmDOC tokens into out, which has room for capacity
// bytes. out_length receives the bytes written: the whole output on
// PALMDOC_OK, the output of the tokens before the faulty one otherwise.
// Never reads past in + n, never writes past out + capacity, and never
// produces more than kPalmDocMaxDecodedSize bytes. in and out must not
// overlap.
[[nodiscard]] EPalmDocStatus f_palmdoc_decompress(const unsigned char* in, uint32_t n,
                                                  unsigned char* out, uint32_t capacity,
                                                  uint32_t& out_length);
