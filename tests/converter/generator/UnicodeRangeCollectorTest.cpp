// The Unicode range collector: its block table, what it enters and the
// bytes it gives.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Foundation/QLVStream.h"
#include "converter/generator/UnicodeRangeCollector.h"

namespace {

using Blocks = UnicodeRangeCollector;

TEST(UnicodeRangeCollectorTest, BlockTableIsSortedWithDistinctBits) {
  EXPECT_EQ(Blocks::kBlocks[0].bit, 0);
  EXPECT_EQ(Blocks::kBlocks[0].first, 0x20u);
  EXPECT_EQ(Blocks::kBlocks[0].last, 0x7Eu);
  EXPECT_STREQ(Blocks::kBlocks[0].name, "Basic Latin");
  const Blocks::SBlock& last = Blocks::kBlocks[Blocks::kBlockCount - 1];
  // Bit numbers stay at 224 or below, which fits the 256 bits of the 32-byte set.
  EXPECT_EQ(last.bit, 224);
  EXPECT_EQ(last.first, 0x100000u);
  EXPECT_EQ(last.last, 0x10FFFDu);
  EXPECT_STREQ(last.name, "Suppl. private use area B");
  std::set<uint16_t> bits;
  for (uint32_t i = 0; i < Blocks::kBlockCount; ++i) {
    const Blocks::SBlock& b = Blocks::kBlocks[i];
    EXPECT_LE(b.first, b.last) << b.name;
    // The strict comparison rules out overlap, so a character belongs to one block at most. Gaps
    // are allowed, and a character in one, such as 0x1F, finds no block.
    if (i > 0) {
      EXPECT_GT(b.first, Blocks::kBlocks[i - 1].last) << b.name;
    }
    EXPECT_LE(b.bit, 224) << b.name;
    EXPECT_NE(b.bit, 127) << b.name;  // the set's own marker
    // insert reports false for a value already in the set, which catches two blocks sharing a bit.
    EXPECT_TRUE(bits.insert(b.bit).second) << b.name;
    // Both ends of a block are looked up because first and last are inclusive.
    EXPECT_EQ(Blocks::find_block(b.first), static_cast<int32_t>(i));
    EXPECT_EQ(Blocks::find_block(b.last), static_cast<int32_t>(i));
  }
  EXPECT_EQ(Blocks::find_block(0x1F), -1);
}

// The bit set and the slot values of the collector's bytes.
struct Collected {
  std::vector<uint8_t> bits;
  std::vector<uint32_t> slots;
};

// Runs text through a new collector and splits its bytes: the first 32 are the bit set, and the
// rest are character values in stop-bit coding, read until the reported length is used up.
Collected collect(const std::string& text, int32_t code_page) {
  UnicodeRangeCollector c;
  c.add_text(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
             code_page);
  uint8_t bytes[UnicodeRangeCollector::kMaxBytes];
  const uint32_t n = c.get_bytes(bytes, sizeof bytes);
  Collected out;
  out.bits.assign(bytes, bytes + 32);
  for (uint32_t at = 32; at < n;) {
    uint32_t value = 0;
    const uint32_t used = f_stop_bit_decode(bytes + at, value, n - at);
    // A value that can't be decoded uses 0 bytes. Stopping avoids an endless loop, and the short
    // slot list then fails the comparison.
    if (used == 0) break;
    out.slots.push_back(value);
    at += used;
  }
  return out;
}

bool has_bit(const Collected& c, uint32_t bit) {
  // Bits count from the low end of each byte: bit 127 is in byte 15 under the mask 0x80.
  return c.bits[bit >> 3] & (1u << (bit & 7));
}

TEST(UnicodeRangeCollectorTest, EntersCharactersOfBothCodePages) {
  struct Case {
    const char* what;
    std::string text;
    int32_t code_page;
    std::vector<uint32_t> bits;
    std::vector<uint32_t> slots;
  };
  // Slots come out by block and not in text order, so byte 80, the euro sign, follows E9 although
  // it comes first. A block keeps four different characters: after a, b, c and d, e replaces a and
  // f replaces b. A character already held isn't entered again, as with the second a of "abca".
  const Case cases[] = {
      {"ignored characters only",
       std::string(" \t\n\xC2\xA0\xC2\xAD\xE2\x80\x8B\xE2\x80\xA8"),
       65001,
       {},
       {}},
      {"ASCII", "abca", 65001, {0}, {'a', 'b', 'c'}},
      {"1252 bytes 80 and E9", "\x80\xE9", 1252, {1, 46}, {0xE9, 0x20AC}},
      {"UTF-8 Greek and an ideograph", "\xCE\xB1\xE4\xB8\x80", 65001, {7, 82}, {0x3B1, 0x4E00}},
      {"references", "&#233;&#x3B1;&eacute;", 1252, {1, 7}, {0xE9, 0x3B1}},
      {"a lone ampersand", "&;&x", 1252, {0}, {'&', ';', 'x'}},
      {"round robin keeps the last four", "abcdef", 65001, {0}, {'e', 'f', 'c', 'd'}},
      {"other code pages enter nothing", "abc", 932, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Collected got = collect(c.text, c.code_page);
    std::vector<uint32_t> bits;
    // Bit 127 is left out of the list because it is set in every case, even when no character is
    // entered; it has its own check below.
    for (uint32_t b = 0; b < 256; ++b)
      if (b != 127 && has_bit(got, b)) bits.push_back(b);
    EXPECT_TRUE(has_bit(got, 127));
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(got.slots, c.slots);
  }
}

TEST(UnicodeRangeCollectorTest, BytesStopAtTheirLimit) {
  // Four characters in each of many blocks pass the 520-byte limit.
  std::string text;
  for (uint32_t i = 0; i < Blocks::kBlockCount; ++i) {
    for (uint32_t k = 0; k < 4; ++k) {
      // The first block starts with the space, which the collector ignores, so its characters are
      // shifted by one to begin at 0x21.
      const uint32_t c = Blocks::kBlocks[i].first + k + (i == 0 ? 1 : 0);
      uint8_t utf8[8];
      uint32_t n = 0;
      if (c < 0x80) {
        utf8[n++] = static_cast<uint8_t>(c);
      } else if (c < 0x800) {
        utf8[n++] = static_cast<uint8_t>(0xC0 | c >> 6);
        utf8[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        utf8[n++] = static_cast<uint8_t>(0xE0 | c >> 12);
        utf8[n++] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
        utf8[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      } else {
        // Four-byte form: 0x100000, the start of the last block, gives F4 80 80 80.
        utf8[n++] = static_cast<uint8_t>(0xF0 | c >> 18);
        utf8[n++] = static_cast<uint8_t>(0x80 | (c >> 12 & 0x3F));
        utf8[n++] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
        utf8[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      }
      text.append(reinterpret_cast<const char*>(utf8), n);
    }
  }
  UnicodeRangeCollector c;
  c.add_text(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
             65001);
  // The buffer is larger than kMaxBytes, so what stops the output is the collector's own limit and
  // not the space given.
  uint8_t bytes[600];
  const uint32_t n = c.get_bytes(bytes, sizeof bytes);
  EXPECT_LE(n, UnicodeRangeCollector::kMaxBytes);
  // A character value has at most 21 bits and so takes at most 3 bytes. Stopping at the first one
  // that doesn't fit therefore leaves fewer than 4 bytes unused.
  EXPECT_GT(n, UnicodeRangeCollector::kMaxBytes - 4);
  // 31 bytes can't hold the 32-byte bit set, so the result is 0 and not a cut set.
  EXPECT_EQ(c.get_bytes(bytes, 31), 0u);
}

}  // namespace
