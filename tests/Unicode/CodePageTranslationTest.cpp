#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Unicode/CodePages.h"

namespace {

// A conversion buffer with room for the converted text and a translation
// table behind it, as the container reader lays them out. The bytes start
// as garbage, so that nothing relies on zeroed memory.
class ConversionBuffer {
 public:
  ConversionBuffer(uint32_t text_room, uint32_t units, bool swap, int shift = -1)
      : room_(text_room) {
    offset_ = (text_room + 3) & ~3u;
    const uint32_t size = offset_ + f_get_code_page_translation_table_size(units);
    words_.assign((size + 3) / 4, 0xABABABABu);
    table_ = new (bytes() + offset_) SCodePageTranslation;
    table_->offset = offset_;
    table_->shift =
        shift >= 0 ? static_cast<uint8_t>(shift) : f_get_code_page_translation_table_shift(units);
    table_->swap = swap;
  }

  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words_.data()); }
  uint32_t room() const { return room_; }
  SCodePageTranslation* table() { return table_; }

 private:
  std::vector<uint32_t> words_;
  uint32_t room_;
  uint32_t offset_;
  SCodePageTranslation* table_;
};

uint32_t translate(const SCodePageTranslation* table, uint32_t position, bool direction) {
  uint32_t out = 0xDEADBEEF;
  EXPECT_FALSE(f_translate_position(position, out, direction, table));
  return out;
}

// Checks every position of both sides against the B lengths of the A
// units: A position p maps to the B start of unit p; B position q maps to
// the first unit whose B start is at or after q.
void expect_translates(const SCodePageTranslation* table, const std::vector<uint32_t>& b_lengths,
                       bool a_to_b, const std::string& what) {
  std::vector<uint32_t> b_start(b_lengths.size() + 1, 0);
  for (std::size_t i = 0; i < b_lengths.size(); ++i) b_start[i + 1] = b_start[i] + b_lengths[i];
  const uint32_t a_units = static_cast<uint32_t>(b_lengths.size());
  const uint32_t b_units = b_start.back();
  for (uint32_t p = 0; p <= a_units + 2; ++p)
    ASSERT_EQ(translate(table, p, a_to_b), b_start[std::min(p, a_units)]) << what << " A " << p;
  for (uint32_t q = 0; q <= b_units + 2; ++q) {
    const uint32_t clamped = std::min(q, b_units);
    const uint32_t expected = static_cast<uint32_t>(
        std::lower_bound(b_start.begin(), b_start.end(), clamped) - b_start.begin());
    ASSERT_EQ(translate(table, q, !a_to_b), expected) << what << " B " << q;
  }
}

// UTF-8 length of each byte of 1252 text (its code points are checked
// against iconv in Utf8ConversionTest).
std::vector<uint32_t> western_lengths(const std::string& text) {
  std::vector<uint32_t> lengths;
  for (unsigned char b : text) {
    const uint32_t code_point = (b >= 0x80 && b <= 0x9F) ? kgWin1252ToUni[b - 0x80] : b;
    lengths.push_back(code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : 3);
  }
  return lengths;
}

// Deterministic text mixing 1, 2 and 3 byte characters.
std::string mixed_text(uint32_t n, uint32_t seed) {
  std::string text;
  uint32_t state = seed;
  for (uint32_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    text.push_back(static_cast<char>((state >> 16) & 0xFF));
  }
  return text;
}

void convert_western(const std::string& text, bool swap, int shift, const std::string& what) {
  const uint32_t n = static_cast<uint32_t>(text.size());
  ConversionBuffer buffer(3 * n, n, swap, shift);
  uint32_t room = buffer.room();
  ASSERT_FALSE(f_convert_to_utf8(text.data(), n, 1252, buffer.bytes(), room, buffer.table()));
  const std::vector<uint32_t> lengths = western_lengths(text);
  uint32_t total = 0;
  for (uint32_t l : lengths) total += l;
  ASSERT_EQ(room, total) << what;
  EXPECT_EQ(f_is_identity_translation(buffer.table()), total == n) << what;
  // Swap set: direction false maps the stored (source) side to the
  // converted one.
  expect_translates(buffer.table(), lengths, !swap, what);
}

TEST(CodePageTranslationTest, ShiftKeepsBlocksWithinTheTable) {
  const struct {
    uint32_t n;
    uint8_t shift;
  } cases[] = {{0, 1},     {1, 1},      {128, 1},         {129, 2},  {512, 2},
               {513, 4},   {2048, 4},   {2049, 6},        {8192, 6}, {8193, 8},
               {32768, 8}, {32769, 10}, {0xFFFFFFFFu, 26}};
  for (const auto& c : cases)
    EXPECT_EQ(f_get_code_page_translation_table_shift(c.n), c.shift) << c.n;
  for (uint32_t n = 129; n < 40000; n += 7) {
    const uint8_t shift = f_get_code_page_translation_table_shift(n);
    ASSERT_LT(n >> shift, SCodePageTranslation::kEntries) << n;
    ASSERT_GE(n >> (shift - 2), SCodePageTranslation::kEntries - 1) << n;  // the smallest such
  }
}

TEST(CodePageTranslationTest, SizeHoldsOneWordPerSixteenUnits) {
  const uint32_t fixed = sizeof(SCodePageTranslation);
  EXPECT_EQ(f_get_code_page_translation_table_size(0), fixed);
  EXPECT_EQ(f_get_code_page_translation_table_size(1), fixed + 4);
  EXPECT_EQ(f_get_code_page_translation_table_size(16), fixed + 4);
  EXPECT_EQ(f_get_code_page_translation_table_size(17), fixed + 8);
  EXPECT_EQ(f_get_code_page_translation_table_size(4096), fixed + 1024);
}

TEST(CodePageTranslationTest, TranslatesTheWesternExample) {
  // 61 E9 converts to 61 C3 A9.
  ConversionBuffer buffer(6, 2, true);
  uint32_t room = buffer.room();
  ASSERT_FALSE(f_convert_to_utf8("a\xE9", 2, 1252, buffer.bytes(), room, buffer.table()));
  ASSERT_EQ(room, 3u);
  EXPECT_EQ(translate(buffer.table(), 2, false), 3u);  // stored 2 -> converted 3
  EXPECT_EQ(translate(buffer.table(), 2, true), 2u);   // inside "é" -> the next unit
  EXPECT_EQ(translate(buffer.table(), 1, true), 1u);   // start of "é" -> that unit
  EXPECT_EQ(translate(buffer.table(), 1, false), 1u);
}

TEST(CodePageTranslationTest, WithoutATablePositionsStay) {
  EXPECT_FALSE(f_is_identity_translation(nullptr));
  EXPECT_EQ(translate(nullptr, 17, true), 17u);
  EXPECT_EQ(translate(nullptr, 17, false), 17u);
}

TEST(CodePageTranslationTest, WesternTextsTranslateEveryPositionBothWays) {
  for (uint32_t n : {0u, 1u, 2u, 15u, 16u, 17u, 127u, 128u, 129u, 300u, 512u, 513u, 2000u, 5000u})
    for (bool swap : {false, true}) {
      convert_western(mixed_text(n, n + 1), swap, -1, "n " + std::to_string(n));
      convert_western(std::string(n, 'a'), swap, -1, "ascii " + std::to_string(n));
    }
}

// A converted text can be three times as long as its source, so its side
// needs more blocks than the table holds; positions there still translate.
TEST(CodePageTranslationTest, LongConvertedSideStillTranslates) {
  for (uint32_t n : {43u, 128u, 200u, 512u, 600u, 2048u})
    convert_western(std::string(n, '\x80'), true, -1, "euros " + std::to_string(n));
  // A caller that chose too small a shift gets slower, still right, answers.
  convert_western(mixed_text(3000, 7), true, 1, "shift 1");
}

TEST(CodePageTranslationTest, Utf16TextsTranslateByUnits) {
  std::string units;
  std::vector<uint32_t> lengths;
  uint32_t state = 99;
  for (int i = 0; i < 700; ++i) {
    state = state * 1103515245u + 12345u;
    const uint32_t pick = (state >> 16) % 4;
    const uint16_t values[][2] = {{'x', 0}, {0x00E9, 0}, {0x4E00, 0}, {0xD83D, 0xDE00}};
    units.append(reinterpret_cast<const char*>(values[pick]), pick == 3 ? 4 : 2);
    if (pick == 3) {
      lengths.push_back(2);
      lengths.push_back(2);
    } else {
      lengths.push_back(pick + 1);
    }
  }
  const uint32_t n = static_cast<uint32_t>(units.size());
  ConversionBuffer buffer(2 * n, n / 2, false);
  uint32_t room = buffer.room();
  ASSERT_FALSE(f_convert_to_utf8(units.data(), n, 65002, buffer.bytes(), room, buffer.table()));
  expect_translates(buffer.table(), lengths, true, "utf16");
}

TEST(CodePageTranslationTest, Utf8CopyMapsSkippedBytesToTheStart) {
  for (uint32_t skipped : {0u, 1u, 3u, 200u})
    for (uint32_t kept : {0u, 5u, 130u, 1000u}) {
      const std::string text = std::string(skipped, '\x80') + std::string(kept, 'k');
      const uint32_t n = static_cast<uint32_t>(text.size());
      ConversionBuffer buffer(n, n, false);
      uint32_t room = buffer.room();
      ASSERT_FALSE(f_convert_utf8_to_utf8(text.data(), n, buffer.bytes(), room, buffer.table()));
      ASSERT_EQ(room, kept);
      const SCodePageTranslation* table = buffer.table();
      EXPECT_EQ(f_is_identity_translation(table), skipped == 0) << skipped << "/" << kept;
      // Direction false: source (stored) position to copy position.
      for (uint32_t q = 0; q <= n + 1; ++q)
        ASSERT_EQ(translate(table, q, false),
                  std::min(q, n) < skipped ? 0 : std::min(q, n) - skipped)
            << skipped << "/" << kept << " B " << q;
      for (uint32_t p = 0; p <= kept + 1; ++p)
        ASSERT_EQ(translate(table, p, true), std::min(p, kept) + skipped)
            << skipped << "/" << kept << " A " << p;
    }
}

}  // namespace
