/*
 * Expands Huffman-coded dictionary text into a caller's buffer without recursion. decode keeps a
 * stack of bit streams: each turn refills the innermost one, read_code sizes its next code and
 * find_entry maps that code to an entry, which is either appended to the output or pushed as a new
 * stream. A failing step ends the run through fail, which records the status. Tables must be
 * installed with set_decode_data and a buffer with set_output before text can be produced.
 */
#include "Foundation/HuffdicDecoder.h"

#include <cstring>

#include "Foundation/BookBytes.h"
#include "Foundation/Error.h"

namespace {

// Reported when dictionary entries nest deeper than the frame stack.
constexpr Error::Code kErrHuffDicNesting{247, 26002};

}  // namespace

// One stream being decoded: the top-level input or a nested entry. The
// window holds `bits` valid bits, left-aligned in 64 bits.
struct HuffDicDecoder::SFrame {
  const uint8_t* input = nullptr;
  uint32_t remaining = 0;
  uint64_t window = 0;
  uint32_t bits = 0;

  void refill() {
    // Loads while a whole byte still fits: with 56 bits held it is shifted by 0. Afterwards at
    // least 57 bits are present unless the input ran out, enough for a code of 32 bits.
    while (bits <= 56 && remaining > 0) {
      window |= static_cast<uint64_t>(*input++) << (56 - bits);
      bits += 8;
      --remaining;
    }
  }
};

void HuffDicDecoder::set_decode_data(const uint8_t* const* dictionaries,
                                     const uint32_t* dictionary_sizes, uint32_t index_bits,
                                     uint32_t record_count, const uint8_t* code_table,
                                     const uint8_t* limit_table) {
  const bool usable = dictionaries && dictionary_sizes && code_table && limit_table &&
                      record_count >= 2 && index_bits <= 31;
  dictionaries_ = usable ? dictionaries : nullptr;
  dictionary_sizes_ = usable ? dictionary_sizes : nullptr;
  dictionary_count_ = usable ? record_count - 1 : 0;
  index_bits_ = usable ? index_bits : 0;
  code_table_ = usable ? code_table : nullptr;
  limit_table_ = usable ? limit_table : nullptr;
}

void HuffDicDecoder::set_output(uint8_t* output, uint32_t capacity) {
  output_ = output;
  // A null output gets capacity 0, so append refuses non-empty text before it reaches the copy.
  output_capacity_ =
      output ? (capacity < kHuffDicMaxDecodedSize ? capacity : kHuffDicMaxDecodedSize) : 0;
  output_length_ = 0;
}

bool HuffDicDecoder::fail(EHuffDicStatus status) {
  status_ = status;
  return false;
}

bool HuffDicDecoder::read_code(uint32_t window, uint32_t& length, uint32_t& code,
                               uint32_t& maximum) const {
  const uint32_t entry = BookBytes::get32le(code_table_ + 4 * (window >> 24));
  length = entry & 0x1F;
  if (length == 0) return false;
  // Length is 1 to 31 here, which keeps the shift defined; that is also why length 32 is handled
  // apart below. With window 0xA0000000 and length 3 the code is 5.
  code = window >> (32 - length);
  if (entry & 0x80) {
    maximum = entry >> 8;
    return true;
  }
  // Grow the length while the window's prefix lies below the codes of
  // that length (it is then the prefix of a longer code).
  while (BookBytes::get32le(limit_table_ + 8 * (length - 1)) > code) {
    if (++length > 32) return false;
    code = length == 32 ? window : window >> (32 - length);
  }
  maximum = BookBytes::get32le(limit_table_ + 8 * (length - 1) + 4);
  return true;
}

bool HuffDicDecoder::find_entry(uint32_t index, const uint8_t*& text, uint32_t& length,
                                bool& literal) const {
  const uint32_t dictionary = index >> index_bits_;
  // set_decode_data caps index_bits_ at 31, so both shifts are defined. With 10 index bits, index
  // 2053 is entry 5 of dictionary 2, and its offset is read at byte 10.
  const uint32_t entry = index & ((1u << index_bits_) - 1);
  if (dictionary >= dictionary_count_) return false;
  const BookBytes bytes(dictionaries_[dictionary], dictionary_sizes_[dictionary]);
  if (!bytes.has(uint64_t{entry} * 2, 2)) return false;
  const uint32_t offset = bytes.u16(uint64_t{entry} * 2);
  if (!bytes.has(offset, 2)) return false;
  const uint32_t header = bytes.u16(offset);
  literal = (header & 0x8000) != 0;
  length = header & 0x7FFF;
  text = bytes.at(uint64_t{offset} + 2, length);
  return text != nullptr;
}

bool HuffDicDecoder::append(const uint8_t* text, uint32_t length) {
  // Compares with the room left instead of adding, so the test cannot wrap. An entry that does not
  // fit is refused whole, not cut.
  if (length > output_capacity_ - output_length_) return fail(HUFFDIC_OUTPUT_FULL);
  if (length) std::memcpy(output_ + output_length_, text, length);
  output_length_ += length;
  return true;
}

bool HuffDicDecoder::decode(HuffDecodeState& state, uint32_t bits, uint32_t bit_count,
                            bool end_of_input, const uint8_t* input, uint32_t length) {
  status_ = HUFFDIC_OK;
  if (!code_table_) return fail(HUFFDIC_NO_TABLES);
  if (!input) length = 0;
  if (bit_count > 32) bit_count = 32;

  SFrame stack[kHuffDicMaxDepth];
  uint32_t depth = 1;
  SFrame& top = stack[0];
  // The carried bits (below 32), then the incoming ones: at most 63 bits.
  top.bits = state.bits < 32 ? state.bits : 0;
  top.window = static_cast<uint64_t>(state.window) << 32;
  if (bit_count) {
    // Shifting right and back left clears stray bits below bit_count. With 5 bits carried and 8
    // incoming, the new bits then move down by 5 and 13 are valid. A bit_count of 0 is kept out
    // because a 32-bit shift by 32 is undefined.
    const uint64_t incoming = static_cast<uint64_t>(bits >> (32 - bit_count)) << (64 - bit_count);
    top.window |= incoming >> top.bits;
    top.bits += bit_count;
  }
  top.input = input;
  top.remaining = length;

  uint32_t codes = 0;
  for (;;) {
    SFrame& frame = stack[depth - 1];
    frame.refill();
    // A nested entry's text is complete in memory, so it ends with its last byte even when more
    // top-level input is to follow.
    const bool ended = frame.remaining == 0 && (depth > 1 || end_of_input);
    uint32_t code_length = 0;
    uint32_t code = 0;
    uint32_t maximum = 0;
    bool done = frame.bits == 0 || (frame.bits < 32 && !ended);
    if (!done) {
      if (!read_code(static_cast<uint32_t>(frame.window >> 32), code_length, code, maximum))
        return fail(HUFFDIC_BAD_CODE);
      // Positions past the valid bits read as zeros, so a short tail can look like a longer code.
      done = code_length > frame.bits;  // padding at the end of the input
    }
    if (done) {
      if (depth > 1) {
        --depth;
        continue;
      }
      if (end_of_input) {
        state = HuffDecodeState();
      } else {
        state.window = static_cast<uint32_t>(frame.window >> 32);
        state.bits = static_cast<uint8_t>(frame.bits);
      }
      return true;
    }
    // The code is consumed before its entry is pushed, so the outer stream resumes just behind it.
    frame.window <<= code_length;
    frame.bits -= code_length;
    if (++codes > kHuffDicMaxCodes) return fail(HUFFDIC_TOO_MANY_CODES);

    const uint8_t* text = nullptr;
    uint32_t text_length = 0;
    bool literal = false;
    if (!find_entry(maximum - code, text, text_length, literal)) return fail(HUFFDIC_BAD_ENTRY);
    if (literal) {
      if (!append(text, text_length)) return false;
      continue;
    }
    if (depth == kHuffDicMaxDepth) {
      Error reporter;
      reporter.set_error(kErrHuffDicNesting);
      return fail(HUFFDIC_TOO_DEEP);
    }
    // The slot may hold leftovers of an earlier entry at this depth; refill ORs bytes into the
    // window, so it must start at zero.
    stack[depth] = SFrame();
    stack[depth].input = text;
    stack[depth].remaining = text_length;
    ++depth;
  }
}

uint32_t HuffDicDecoder::buffer_decode(const uint8_t* input, uint32_t length) {
  output_length_ = 0;
  HuffDecodeState state;
  if (input && length > 0 && (reinterpret_cast<uintptr_t>(input) & 1) != 0) {
    // Eight bits are too few to decode before the end of input, so this call just parks them in
    // state for the call below.
    if (!decode(state, static_cast<uint32_t>(input[0]) << 24, 8, false, nullptr, 0))
      return output_length_;
    ++input;
    --length;
  }
  (void)decode(state, 0, 0, true, input, length);  // a failure is in get_status()
  return output_length_;
}
