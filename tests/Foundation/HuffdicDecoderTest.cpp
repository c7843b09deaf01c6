// HuffDicDecoder over small hand-made tables: plain decoding, the bit
// stream edges, nested entries, split input, and every kind of damaged or
// hostile table (bad codes and entries, nesting too deep, bombs).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/HuffdicDecoder.h"

#ifndef FRAMEWORK_CONVERTER
#include "Unicode/ErrorHandler.h"
#endif

namespace {

using Bytes = std::vector<uint8_t>;

void put_le32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One dictionary entry: literal text or coded bytes.
struct Entry {
  bool literal = true;
  Bytes bytes;
};

Entry lit(const std::string& s) {
  return {true, Bytes(s.begin(), s.end())};
}
Entry coded(const Bytes& b) {
  return {false, b};
}

// Dictionary data: u16 offsets, then per entry a u16 header and its bytes.
Bytes dictionary(const std::vector<Entry>& entries) {
  Bytes offsets;
  Bytes body;
  const size_t head = 2 * entries.size();
  for (const Entry& e : entries) {
    const size_t at = head + body.size();
    offsets.push_back(static_cast<uint8_t>(at >> 8));
    offsets.push_back(static_cast<uint8_t>(at));
    const uint32_t header = (e.literal ? 0x8000u : 0u) | static_cast<uint32_t>(e.bytes.size());
    body.push_back(static_cast<uint8_t>(header >> 8));
    body.push_back(static_cast<uint8_t>(header));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  offsets.insert(offsets.end(), body.begin(), body.end());
  return offsets;
}

// Tables and dictionaries kept alive for a decoder.
struct Tables {
  Bytes code = Bytes(HuffDicDecoder::kCodeTableSize);
  Bytes limit = Bytes(HuffDicDecoder::kLimitTableSize);
  std::vector<Bytes> dictionaries;
  std::vector<const uint8_t*> pointers;
  std::vector<uint32_t> sizes;
  uint32_t index_bits = 8;

  void install(HuffDicDecoder& decoder) {
    pointers.clear();
    sizes.clear();
    for (const Bytes& d : dictionaries) {
      pointers.push_back(d.data());
      sizes.push_back(static_cast<uint32_t>(d.size()));
    }
    decoder.set_decode_data(pointers.data(), sizes.data(), index_bits,
                            static_cast<uint32_t>(dictionaries.size() + 1), code.data(),
                            limit.data());
  }
};

// Every code 8 bits long: byte b is symbol 255 - b (final entries).
Tables byte_code(const std::vector<Entry>& entries) {
  Tables t;
  for (uint32_t p = 0; p < 256; ++p) put_le32(t.code, 4 * p, 8 | 0x80 | (255u << 8));
  t.dictionaries.push_back(dictionary(entries));
  return t;
}

uint8_t code_of(uint32_t symbol) {
  return static_cast<uint8_t>(255 - symbol);
}

// Lengths 1, 2, 3, 3 for symbols A, B, C, D; longer codes numerically
// smaller: A = 1, B = 01, C = 001, D = 000.
Tables mixed_code() {
  Tables t;
  for (uint32_t p = 0; p < 256; ++p) {
    uint32_t entry;
    if (p & 0x80)
      entry = 1 | 0x80 | (1u << 8);
    else if (p & 0x40)
      entry = 2 | 0x80 | (2u << 8);
    else
      entry = 3 | 0x80 | (3u << 8);
    put_le32(t.code, 4 * p, entry);
  }
  t.dictionaries.push_back(dictionary({lit("A"), lit("B"), lit("C"), lit("D")}));
  return t;
}

// Packs a string of '0' and '1' into bytes, padding with zero bits.
Bytes bits(const std::string& s) {
  Bytes out((s.size() + 7) / 8);
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return out;
}

struct Decoded {
  std::string text;
  EHuffDicStatus status;
};

Decoded run(Tables& t, const Bytes& input, uint32_t capacity = kHuffDicMaxDecodedSize) {
  HuffDicDecoder decoder;
  t.install(decoder);
  std::vector<uint8_t> out(capacity ? capacity : 1);
  decoder.set_output(out.data(), capacity);
  const uint32_t n = decoder.buffer_decode(input.data(), static_cast<uint32_t>(input.size()));
  EXPECT_EQ(n, decoder.get_output_length());
  EXPECT_LE(n, capacity);
  return {std::string(out.begin(), out.begin() + n), decoder.get_status()};
}

TEST(HuffdicDecoderTest, ByteCodesDecodeLiteralEntries) {
  Tables t = byte_code({lit("he"), lit("llo"), lit(" "), lit("world")});
  const Decoded d = run(t, {code_of(0), code_of(1), code_of(2), code_of(3)});
  EXPECT_EQ(d.status, HUFFDIC_OK);
  EXPECT_EQ(d.text, "hello world");
}

TEST(HuffdicDecoderTest, LimitTableFindsTheLengthWhenTheCodeTableDoesNot) {
  Tables t = byte_code({lit("a"), lit("b")});
  // Every entry says "at least 1 bit"; the minimum code of each length
  // below 8 is above any value of that length, so the length grows to 8.
  for (uint32_t p = 0; p < 256; ++p) put_le32(t.code, 4 * p, 1);
  for (uint32_t length = 1; length < 8; ++length) put_le32(t.limit, 8 * (length - 1), 1u << length);
  put_le32(t.limit, 8 * 7, 0);
  put_le32(t.limit, 8 * 7 + 4, 255);
  EXPECT_EQ(run(t, {code_of(1), code_of(0), code_of(1)}).text, "bab");
}

TEST(HuffdicDecoderTest, BitStreamEdges) {
  Tables t = mixed_code();
  struct Case {
    const char* stream;
    const char* text;
  } cases[] = {
      // The last code ends exactly at the last bit.
      {"1010010000010011", "ABCDCCA"},
      // Two zero bits of padding make no whole code.
      {"101001", "ABC"},
      {"", ""},
      // More than 32 bits: the window is refilled between codes.
      {"1111111111111111111111111111111111111111", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
  };
  for (const Case& c : cases) {
    const Decoded d = run(t, bits(c.stream));
    EXPECT_EQ(d.status, HUFFDIC_OK) << c.stream;
    EXPECT_EQ(d.text, c.text) << c.stream;
  }
}

TEST(HuffdicDecoderTest, CodedEntriesNestAndEmptyOnesProduceNothing) {
  // 0 "ab" literal; 1 coded: 0 0; 2 coded: 1 0 1; 3 coded and empty.
  Tables t = byte_code({lit("ab"), coded({code_of(0), code_of(0)}),
                        coded({code_of(1), code_of(0), code_of(1)}), coded({})});
  const Decoded d = run(t, {code_of(2), code_of(3), code_of(0)});
  EXPECT_EQ(d.status, HUFFDIC_OK);
  EXPECT_EQ(d.text,
            "ababababab"
            "ab");
}

TEST(HuffdicDecoderTest, SplitInputDecodesLikeOneCall) {
  Tables t = mixed_code();
  const Bytes input = bits("10100100000100111010010000010011101001");
  HuffDicDecoder decoder;
  t.install(decoder);
  std::vector<uint8_t> out(64);
  // Through an odd address (the first byte goes in as incoming bits).
  Bytes room(input.size() + 2);
  uint8_t* odd = room.data() + ((reinterpret_cast<uintptr_t>(room.data()) & 1) ? 0 : 1);
  std::memcpy(odd, input.data(), input.size());
  decoder.set_output(out.data(), 64);
  const uint32_t n = decoder.buffer_decode(odd, static_cast<uint32_t>(input.size()));
  const std::string once(out.begin(), out.begin() + n);
  EXPECT_EQ(once,
            "ABCDCCA"
            "ABCDCCA"
            "ABC");

  // By hand: incoming bits, then bytes in three calls.
  decoder.set_output(out.data(), 64);
  HuffDecodeState state;
  ASSERT_TRUE(decoder.decode(state, uint32_t{input[0]} << 24 | uint32_t{input[1]} << 16, 13, false,
                             nullptr, 0));
  EXPECT_LT(state.bits, 32);
  // The 3 bits of byte 1 not passed yet, then the rest.
  const uint32_t rest = static_cast<uint32_t>(input[1] & 0x07) << 29;
  ASSERT_TRUE(decoder.decode(state, rest, 3, false, input.data() + 2, 1));
  ASSERT_TRUE(
      decoder.decode(state, 0, 0, true, input.data() + 3, static_cast<uint32_t>(input.size() - 3)));
  EXPECT_EQ(std::string(out.begin(), out.begin() + decoder.get_output_length()), once);
  EXPECT_EQ(state.bits, 0);
}

TEST(HuffdicDecoderTest, DamagedTablesStopWithAStatus) {
  struct Case {
    const char* what;
    void (*spoil)(Tables&);
    Bytes input;
    EHuffDicStatus status;
  } cases[] = {
      {"code length 0",
       [](Tables& t) { put_le32(t.code, 4 * 0xFE, 0x80); },
       {0xFE},
       HUFFDIC_BAD_CODE},
      {"no length fits",
       [](Tables& t) {
         for (uint32_t p = 0; p < 256; ++p) put_le32(t.code, 4 * p, 1);
         for (uint32_t k = 0; k < 32; ++k) put_le32(t.limit, 8 * k, 0xFFFFFFFFu);
       },
       {0x12},
       HUFFDIC_BAD_CODE},
      {"dictionary past the loaded ones",
       [](Tables& t) { t.index_bits = 1; },
       {code_of(2)},
       HUFFDIC_BAD_ENTRY},
      {"entry past the offset table", [](Tables&) {}, {code_of(9)}, HUFFDIC_BAD_ENTRY},
      {"offset past the data",
       [](Tables& t) { t.dictionaries[0][0] = 0x7F; },
       {code_of(0)},
       HUFFDIC_BAD_ENTRY},
      {"length past the data",
       [](Tables& t) { t.dictionaries[0][t.dictionaries[0][1]] = 0x8F; },
       {code_of(0)},
       HUFFDIC_BAD_ENTRY},
  };
  for (const Case& c : cases) {
    Tables t = byte_code({lit("x"), lit("y")});
    c.spoil(t);
    EXPECT_EQ(run(t, c.input).status, c.status) << c.what;
  }
}

TEST(HuffdicDecoderTest, NoTablesAndOutputFull) {
  HuffDicDecoder decoder;
  uint8_t out[4];
  decoder.set_output(out, sizeof out);
  const uint8_t input[] = {0};
  EXPECT_EQ(decoder.buffer_decode(input, 1), 0u);
  EXPECT_EQ(decoder.get_status(), HUFFDIC_NO_TABLES);

  Tables t = byte_code({lit("abc")});
  const Decoded d = run(t, {code_of(0), code_of(0)}, 5);
  EXPECT_EQ(d.status, HUFFDIC_OUTPUT_FULL);
  EXPECT_EQ(d.text, "abc");
  EXPECT_EQ(run(t, {code_of(0), code_of(0)}, 6).status, HUFFDIC_OK);
}

#ifndef FRAMEWORK_CONVERTER
class CodeCatcher : public ErrorHandler {
 public:
  CodeCatcher() : ErrorHandler(false, 0) {}
  void write_error(int32_t code, uint32_t, uint32_t, uint32_t, const String*,
                   const String*) override {
    codes.push_back(code);
  }
  std::vector<int32_t> codes;
};
#endif

TEST(HuffdicDecoderTest, SelfReferenceIsNestedTooDeep) {
  // Entry 0 codes "x" then itself.
  Tables t = byte_code({coded({code_of(1), code_of(0)}), lit("x")});
#ifndef FRAMEWORK_CONVERTER
  CodeCatcher catcher;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&catcher);
#endif
  const Decoded d = run(t, {code_of(0)});
#ifndef FRAMEWORK_CONVERTER
  f_set_error_handler(previous);
  EXPECT_EQ(catcher.codes, std::vector<int32_t>{247});
#endif
  EXPECT_EQ(d.status, HUFFDIC_TOO_DEEP);
  EXPECT_EQ(d.text, std::string(kHuffDicMaxDepth - 1, 'x'));
}

// Entry k (k < depth) codes entry k + 1 twice; the last is leaf: the input
// of one code stands for 2^depth leaves.
Tables doubling_chain(uint32_t depth, const Entry& leaf) {
  std::vector<Entry> entries;
  for (uint32_t k = 0; k < depth; ++k) entries.push_back(coded({code_of(k + 1), code_of(k + 1)}));
  entries.push_back(leaf);
  return byte_code(entries);
}

TEST(HuffdicDecoderTest, BombStopsAtTheOutputLimit) {
  // 2^30 copies of "bomb!" would be 5 GiB.
  Tables t = doubling_chain(30, lit("bomb!"));
  const Decoded d = run(t, {code_of(0)}, 1u << 20);
  EXPECT_EQ(d.status, HUFFDIC_OUTPUT_FULL);
  EXPECT_LE(d.text.size(), kHuffDicMaxDecodedSize);
  EXPECT_EQ(d.text.substr(0, 10), "bomb!bomb!");
}

TEST(HuffdicDecoderTest, BombOfEmptyEntriesStopsAtTheCodeLimit) {
  // 2^30 empty leaves produce nothing but would take minutes to walk.
  Tables t = doubling_chain(30, lit(""));
  const Decoded d = run(t, {code_of(0)});
  EXPECT_EQ(d.status, HUFFDIC_TOO_MANY_CODES);
  EXPECT_EQ(d.text, "");
}

}  // namespace
