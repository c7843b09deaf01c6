// The Huffdic code table and bit writer, checked against the framework's
// Huffdic decoder; the penalty and the code-length limits of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/HuffdicDecoder.h"
#include "converter/generator/BitWriter.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/HuffCodeTable.h"
#include "converter/generator/HuffdicCompressor.h"

namespace {

// The tests here pass the weights in ascending order, so entry 0 is the least used and the last
// entry the most used. Codes exist only after assign_codes, which has to follow the last add.
void make_table(HuffCodeTable& table, const std::vector<uint32_t>& frequencies) {
  for (size_t i = 0; i < frequencies.size(); ++i)
    EXPECT_TRUE(table.add(frequencies[i], static_cast<uint32_t>(i + 1)));
  EXPECT_TRUE(table.assign_codes());
}

// Fibonacci weights make the longest codes: n weights, lengths 1 to n - 1.
std::vector<uint32_t> fibonacci(uint32_t n) {
  // The two starting weights are there even for n below 2. Up to 47 terms fit in 32 bits; the
  // 48th, 4807526976, would wrap and break the ascending order.
  std::vector<uint32_t> f = {1, 1};
  while (f.size() < n) f.push_back(f[f.size() - 1] + f[f.size() - 2]);
  return f;
}

// Ties among these weights allow two optimal sets of lengths, 4 4 3 2 2 2 and 5 5 4 3 2 1, both
// costing 46 bits. The checks therefore test properties of the codes and not fixed lengths.
TEST(HuffCodeTableTest, CanonicalCodesAlongTheTable) {
  HuffCodeTable table;
  make_table(table, {1, 1, 2, 4, 4, 8});
  ASSERT_EQ(table.size(), 6u);
  // The least used entry has the all-zero code of the longest length.
  EXPECT_EQ(table[0].code, 0u);
  EXPECT_EQ(table[0].length, table.longest());
  for (uint32_t j = 1; j < table.size(); ++j) {
    EXPECT_LE(table[j].length, table[j - 1].length) << j;
    // Left-aligned, the codes ascend along the table.
    const uint64_t previous = uint64_t{table[j - 1].code} << (32 - table[j - 1].length);
    const uint64_t current = uint64_t{table[j].code} << (32 - table[j].length);
    EXPECT_LT(previous, current) << j;
  }
  // A complete code: the Kraft sum is 1.
  double kraft = 0;
  // Each term is a power of two, so the sum carries no rounding error.
  for (uint32_t j = 0; j < table.size(); ++j) kraft += 1.0 / (1ull << table[j].length);
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  uint64_t frequency = 0;
  uint64_t bytes = 0;
  table.totals(frequency, bytes);
  EXPECT_EQ(frequency, 20u);
}

TEST(HuffCodeTableTest, OneEntryHasNoCode) {
  HuffCodeTable table;
  make_table(table, {7});
  // A lone entry has nothing to be told apart from, so its code has length 0 and no lookup tables
  // can be built from it.
  EXPECT_EQ(table.longest(), 0u);
  uint32_t lookup[256];
  uint32_t limits[64];
  EXPECT_FALSE(table.build_huff_tables(lookup, limits));
}

TEST(HuffCodeTableTest, ASharedEightBitPrefixGivesANonTerminalValue) {
  // Lengths 10, 10, 9, 8, 7, ..., 1: prefix 0x00 holds the codes of 10
  // and 9 bits, prefix 0x01 the 8-bit code alone.
  HuffCodeTable table;
  make_table(table, fibonacci(11));
  ASSERT_EQ(table.longest(), 10u);
  uint32_t lookup[256];
  uint32_t limits[64];
  ASSERT_TRUE(table.build_huff_tables(lookup, limits));
  EXPECT_EQ(lookup[0x00], 9u);                    // shortest length, not terminal
  EXPECT_EQ(lookup[0x01] & 0xFF, 8u | 0x80);      // terminal
  // Entry 3 has code 1, which makes the base 8. Base minus code is 7, or E - 1 - j, the symbol
  // number that round_trip pairs with this entry.
  EXPECT_EQ(lookup[0x01] >> 8, 1u + 11 - 1 - 3);  // base = code + E - 1 - j
  // The one-bit code 1 covers the prefixes 0x80 to 0xFF.
  EXPECT_EQ(lookup[0x80] & 0xFF, 1u | 0x80);
  EXPECT_EQ(lookup[0xFF], lookup[0x80]);
  // Limits of length 9 and 10; lengths past the longest stay (0, 0).
  EXPECT_EQ(limits[2 * 8], table[2].code);
  // Length L has its pair at 2 * (L - 1), and the first value is the lowest code of that length.
  // The two 10-bit codes are 0 and 1, so this 0 is a real limit, unlike the zeros of length 11
  // below.
  EXPECT_EQ(limits[2 * 9], 0u);
  EXPECT_EQ(limits[2 * 10], 0u);
  EXPECT_EQ(limits[2 * 10 + 1], 0u);
}

// Encodes symbols with the table and decodes them with the framework's
// decoder over literal one-byte entries (symbol s is the byte s).
std::string round_trip(const HuffCodeTable& table, const std::vector<uint32_t>& symbols) {
  const uint32_t e = table.size();
  // The 256 lookup words at 1304 end at 2328, and the 64 limit words from there end at 2584. The
  // decoder is handed these two tables alone, so the bytes before 1304 stay zero.
  uint8_t huff[2584] = {};
  uint32_t lookup[256];
  uint32_t limits[64];
  // ASSERT macros need a function returning void, so this helper uses EXPECT and carries on after
  // a failure.
  EXPECT_TRUE(table.build_huff_tables(lookup, limits));
  auto le32 = [](uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  for (uint32_t c = 0; c < 256; ++c) le32(huff + 1304 + 4 * c, lookup[c]);
  for (uint32_t i = 0; i < 64; ++i) le32(huff + 2328 + 4 * i, limits[i]);
  // One dictionary of e entries: offsets, then length word and byte.
  std::vector<uint8_t> dictionary(2 * e + 4 * e);
  // Offsets are big-endian, 16 bits wide and counted from the start of the dictionary: with 33
  // entries, symbol 0 lies at 66 and symbol 1 at 70. An entry takes 4 bytes, the last one unused.
  // The letters repeat after 26 symbols, so symbols 0 and 26 both decode to 'A'.
  for (uint32_t s = 0; s < e; ++s) {
    const uint32_t offset = 2 * e + 4 * s;
    dictionary[2 * s] = static_cast<uint8_t>(offset >> 8);
    dictionary[2 * s + 1] = static_cast<uint8_t>(offset);
    dictionary[offset] = 0x80;
    dictionary[offset + 1] = 1;
    dictionary[offset + 2] = static_cast<uint8_t>('A' + s % 26);
  }
  const uint8_t* dictionaries[1] = {dictionary.data()};
  const uint32_t sizes[1] = {static_cast<uint32_t>(dictionary.size())};
  // The smallest width whose power of two covers the entries: 6 for 33 entries, 9 for 300.
  uint32_t bits = 0;
  while ((1u << bits) < e) ++bits;
  HuffDicDecoder decoder;
  decoder.set_decode_data(dictionaries, sizes, bits, 2, huff + 1304, huff + 2328);
  // A code has at most 32 bits, so 4 bytes per symbol are enough; 4 more are kept as slack.
  std::vector<uint8_t> stream(4 * symbols.size() + 4);
  BitWriter writer;
  writer.start(stream.data());
  for (uint32_t s : symbols) {
    // Symbols run against the table: symbol 0 is the last entry, which has the shortest code.
    const HuffCode& code = table[e - 1 - s];
    writer.put(code.code, code.length);
  }
  const uint32_t length = writer.flush();
  std::vector<uint8_t> out(65536);
  decoder.set_output(out.data(), static_cast<uint32_t>(out.size()));
  const uint32_t n = decoder.buffer_decode(stream.data(), length);
  EXPECT_EQ(decoder.get_status(), HUFFDIC_OK);
  return std::string(out.begin(), out.begin() + n);
}

TEST(HuffCodeTableTest, CodesUpTo32BitsDecode) {
  HuffCodeTable table;
  make_table(table, fibonacci(33));
  ASSERT_EQ(table.longest(), 32u);
  std::vector<uint32_t> symbols;
  std::string expected;
  for (uint32_t round = 0; round < 3; ++round)
    for (uint32_t s = 0; s < 33; ++s) {
      // 7 and 33 share no factor, so each round visits every symbol once and even the two 32-bit
      // codes are used three times.
      symbols.push_back((s * 7 + round) % 33);
      expected += static_cast<char>('A' + symbols.back() % 26);
    }
  EXPECT_EQ(round_trip(table, symbols), expected);
}

TEST(HuffCodeTableTest, MixedFrequenciesDecode) {
  std::vector<uint32_t> frequencies;
  for (uint32_t i = 0; i < 300; ++i) frequencies.push_back(1 + (i * i) % 97);
  // The formula gives weights from 1 to 97 in no order, so they are sorted before the table is
  // built.
  std::sort(frequencies.begin(), frequencies.end());
  HuffCodeTable table;
  make_table(table, frequencies);
  std::vector<uint32_t> symbols;
  std::string expected;
  for (uint32_t s = 0; s < 300; ++s) {
    symbols.push_back((s * 31) % 300);
    expected += static_cast<char>('A' + symbols.back() % 26);
  }
  EXPECT_EQ(round_trip(table, symbols), expected);
}

// The fourth case crosses a 32-bit boundary: after 33 bits, 0x12345678 lands one bit to the right
// as 09 1A 2B 3C, and its last bit, a 0, opens a ninth byte.
TEST(BitWriterTest, PacksMostSignificantFirstAndPadsWithZeros) {
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> puts;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {{{1, 1}}, {0x80}},
      {{{0x5, 3}, {0x1F, 5}}, {0xBF}},
      {{{0xABCD, 16}, {1, 1}}, {0xAB, 0xCD, 0x80}},
      {{{0xFFFFFFFF, 32}, {0, 1}, {0x12345678, 32}},
       {0xFF, 0xFF, 0xFF, 0xFF, 0x09, 0x1A, 0x2B, 0x3C, 0x00}},
      {{{0x3, 2}, {0xFFFFFFFF, 32}}, {0xFF, 0xFF, 0xFF, 0xFF, 0xC0}},
      {{{0, 0}}, {}},
  };
  for (const Case& c : cases) {
    uint8_t buffer[16] = {};
    BitWriter w;
    w.start(buffer);
    for (const auto& [value, n] : c.puts) w.put(value, n);
    // flush returns the bytes used, with a partial byte counted as whole, and gives 0 when no bits
    // were put.
    const uint32_t n = w.flush();
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + n), c.bytes);
  }
}

// Up to 2 MiB the values match 20 plus 90 per MiB, rounded down. The last case lies just past that
// point and uses another formula: 3891300 >> 10 is 3800, and 3800 / 19 is again 200, so there is
// no jump.
TEST(HuffdicRunTest, PenaltyFromTheTextLength) {
  struct Case {
    uint32_t n;
    int32_t penalty;
  };
  const Case cases[] = {{0, 20},
                        {1024, 20},
                        {1u << 20, 110},
                        {2u << 20, 200},
                        {(2u << 20) + 1024, ((100 * 2049 + 3686400) >> 10) / 19}};
  for (const Case& c : cases) EXPECT_EQ(f_huffdic_penalty(c.n), c.penalty) << c.n;
}

// Longest codes of 8 to 32 bits are usable. Above that an error is set, while below it there is
// just an information code and the error stays 0.
TEST(HuffdicRunTest, CodeLengthLimits) {
  struct Case {
    uint32_t longest;
    bool usable;
    int32_t error;
    int32_t info;
  };
  const Case cases[] = {{33, false, kErrHuffmanCodeTooLong, 0},
                        {32, true, 0, 0},
                        {8, true, 0, 0},
                        {7, false, 0, kInfoHuffdicTooSmall},
                        {0, false, 0, kInfoHuffdicTooSmall}};
  for (const Case& c : cases) {
    // A new reporter for each case keeps the codes of one case from showing up in the next.
    Error reporter;
    EXPECT_EQ(f_huffdic_codes_usable(c.longest, reporter), c.usable) << c.longest;
    EXPECT_EQ(reporter.get_error(), c.error);
    EXPECT_EQ(reporter.get_info(), c.info);
  }
}

}  // namespace
