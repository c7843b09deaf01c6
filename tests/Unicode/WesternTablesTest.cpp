/*
 * Exercises the tables that turn Unicode code points into bytes of the western Windows code page,
 * and the lookups that read them. The order of the rows is tested by itself, because bisection
 * gives wrong answers on an unsorted table. The exact table is then held against the decoding
 * table and iconv. The remaining tests cover the lookup layers: an exact byte comes before an
 * approximation, an approximation before the caller's default, and ligatures are spelled out as
 * text through a separate table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Unicode/CodePages.h"
#include "Unicode/IconvTool.h"

namespace {

// Comparing neighbours with >= rejects duplicates as well as descents. A table of zero or one row
// passes, since the loop starts at 1.
template <typename Row>
bool sorted_and_unique(const Row* rows, uint32_t count) {
  for (uint32_t i = 1; i < count; ++i)
    if (rows[i - 1].code_point >= rows[i].code_point) return false;
  return true;
}

TEST(WesternTablesTest, TablesAreSortedForBisection) {
  EXPECT_TRUE(sorted_and_unique(kgUni2Win1252, kUni2Win1252Rows));
  EXPECT_TRUE(sorted_and_unique(kgUni2WinApprox, kUni2WinApproxRows));
  EXPECT_TRUE(sorted_and_unique(kgUni2WinLigatures, kUni2WinLigatureRows));
  EXPECT_EQ(kgUni2WinApprox[0].code_point, 0x0100);
  EXPECT_EQ(kgUni2WinApprox[kUni2WinApproxRows - 1].code_point, 0x226F);
}

// The encoding table is the decoding table turned round (plus U+2011), and
// both agree with iconv on every byte that the code page assigns.
TEST(WesternTablesTest, Win1252TablesAgreeWithEachOtherAndIconv) {
  std::vector<std::string> reference;
  ASSERT_TRUE(iconv_each_byte("CP1252", "UTF-16LE", 2, reference));
  for (unsigned b = 0x80; b <= 0x9F; ++b) {
    const uint16_t code_point = kgWin1252ToUni[b - 0x80];
    // The default 0 lies outside the tested range, so a missing row cannot pass for a match.
    EXPECT_EQ(f_find_u2s(code_point, kgUni2Win1252, kUni2Win1252Rows, 0), b) << b;
    const std::string& expected = reference[b];
    if (expected.empty()) {
      EXPECT_EQ(code_point, b);  // unassigned: the same code point
      continue;
    }
    ASSERT_EQ(expected.size(), 2u);
    // UTF-16LE puts the low byte first: 0x20AC arrives as AC 20. The casts stop a signed char from
    // spreading its sign bit into the high byte.
    EXPECT_EQ(static_cast<uint8_t>(expected[0]) | static_cast<uint8_t>(expected[1]) << 8,
              code_point)
        << b;
  }
  EXPECT_EQ(f_find_u2s(0x2011, kgUni2Win1252, kUni2Win1252Rows, 0), '-');
}

// The default 0x95 is the result of no successful row, so a fallback shows. U+0080 gets it because
// byte 0x80 belongs to U+20AC, while U+0081 keeps its own value. U+10101 guards against cutting to
// 16 bits, which would give U+0101 and 'a'.
TEST(WesternTablesTest, ApproximationExamples) {
  const struct {
    uint32_t code_point;
    uint8_t byte;
  } cases[] = {
      {0x0000, 0x00},
      {0x0041, 'A'},
      {0x007F, 0x7F},
      {0x00E9, 0xE9},
      {0x00A0, 0xA0},
      {0x0101, 'a'},
      {0x0100, 'A'},
      {0x0130, 'I'},
      {0x2122, 0x99},
      {0x20AC, 0x80},
      {0x2011, '-'},
      {0x0160, 0x8A},
      {0x0161, 0x9A},
      {0x01D7, 0xDC},
      {0x1E08, 0xC7},
      {0x212B, 0xC5},
      {0x0385, 0xA8},
      {0x037E, ';'},
      {0x1FEF, '`'},
      {0x226F, '>'},
      {0x1E9A, 'a'},
      {0x0081, 0x81},
      {0x009D, 0x9D},
      // Not found: the default.
      {0x4E00, 0x95},
      {0x0080, 0x95},
      {0x0131, 0x95},
      {0x10101, 0x95},
      {0x1F600, 0x95},
  };
  for (const auto& c : cases)
    EXPECT_EQ(f_u2w_approx(c.code_point, 0x95), c.byte) << std::hex << c.code_point;
  EXPECT_EQ(f_u2w_approx(0x4E00, '?'), '?');
}

TEST(WesternTablesTest, EveryApproximationRowIsReachable) {
  for (uint32_t i = 0; i < kUni2WinApproxRows; ++i) {
    const SUni2AsciiEntry& row = kgUni2WinApprox[i];
    const uint8_t own = f_find_u2s(row.code_point, kgUni2Win1252, kUni2Win1252Rows, 0);
    // Characters with a byte of their own keep it (Š is 0x8A, not "S").
    EXPECT_EQ(f_u2w_approx(row.code_point, 0), own ? own : row.byte) << std::hex << row.code_point;
  }
}

// The argument is both input and output: replaced on success, untouched on failure. U+0000
// converts to 0, so success has to be read from the return value.
TEST(WesternTablesTest, ApproximationWithoutDefault) {
  uint32_t c = 0;
  EXPECT_TRUE(f_u2w_approx_no_default(c));
  EXPECT_EQ(c, 0u);
  c = 0x0101;
  EXPECT_TRUE(f_u2w_approx_no_default(c));
  EXPECT_EQ(c, uint32_t{'a'});
  c = 0x201C;
  EXPECT_TRUE(f_u2w_approx_no_default(c));
  EXPECT_EQ(c, 0x93u);
  c = 0x4E00;
  EXPECT_FALSE(f_u2w_approx_no_default(c));
  EXPECT_EQ(c, 0x4E00u);
}

// The count bounds the search: 0x20 is missed with a count of 1 and found with 2. 0x10050 would
// match the last row if cut to 16 bits. A null table gives the default whatever the count.
TEST(WesternTablesTest, FindInSortedTable) {
  const SUni2AsciiEntry rows[] = {{0x10, 1}, {0x20, 2}, {0x30, 3}, {0x40, 4}, {0x50, 5}};
  const struct {
    uint32_t code_point;
    uint32_t count;
    uint8_t byte;
  } cases[] = {{0x10, 5, 1}, {0x50, 5, 5}, {0x30, 5, 3},   {0x20, 5, 2}, {0x40, 5, 4},
               {0x05, 5, 9}, {0x55, 5, 9}, {0x25, 5, 9},   {0x10, 0, 9}, {0x10, 1, 1},
               {0x20, 1, 9}, {0x20, 2, 2}, {0x10050, 5, 9}};
  for (const auto& c : cases)
    EXPECT_EQ(f_find_u2s(c.code_point, rows, c.count, 9), c.byte) << c.code_point << "/" << c.count;
  EXPECT_EQ(f_find_u2s(0x10, nullptr, 5, 9), 9);
}

TEST(WesternTablesTest, LigaturesAreSpelledOut) {
  const struct {
    uint32_t code_point;
    const char* text;
  } cases[] = {{0x0132, "IJ"}, {0x01C8, "Lj"}, {0x02A3, "dz"}, {0xFB03, "ffi"},
               {0xFB06, "st"}, {0xF240, "db"}, {0x1D6B, "ue"}};
  for (const auto& c : cases) {
    const char* text = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(f_get_u2w_unligatured(c.code_point, text, length)) << c.code_point;
    EXPECT_EQ(std::string(text, length), c.text);
  }
  for (uint32_t i = 0; i < kUni2WinLigatureRows; ++i) {
    const char* text = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(f_get_u2w_unligatured(kgUni2WinLigatures[i].code_point, text, length));
    // This compares addresses, not characters: the lookup must hand out the table's own string.
    EXPECT_EQ(text, kgUni2WinLigatures[i].text);
  }
  // Both outputs start with other values, so the checks show that a failed lookup resets them.
  const char* text = "x";
  uint32_t length = 7;
  EXPECT_FALSE(f_get_u2w_unligatured(0x00C6, text, length));  // Æ is a letter of 1252
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(f_get_u2w_unligatured(0x1FB00, text, length));
}

}  // namespace
