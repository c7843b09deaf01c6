// The converter's answers of the framework's code-page functions: the
// 26-row encoding-name table over ICU and the converter's own rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Unicode/CodePages.h"

namespace {

TEST(CodePagesConverterTest, PlatformAnswers) {
  EXPECT_EQ(f_get_system_encoding(), 65001);
  EXPECT_EQ(f_get_max_char_length(949), 1u);
  EXPECT_EQ(f_get_max_char_length(936), 2u);
  EXPECT_EQ(f_get_max_char_length(65001), 4u);
}

TEST(CodePagesConverterTest, EveryRowOfTheTableConverts) {
  // Rows 1 to 25; "ASCII" stands for both 0 and 20105.
  const int32_t code_pages[] = {0,     936,   949,   950,  1252, 20105, 932,  51932, 52936,
                                65000, 65001, 65002, 1250, 1251, 1253,  1254, 20866, 28594,
                                28595, 28597, 28599, 1256, 874,  1258,  10000};
  for (const int32_t code_page : code_pages) {
    const char text[] = "Plain text 123";
    char out[64];
    uint32_t room = sizeof out;
    EXPECT_FALSE(f_convert_to_encoding(text, sizeof text - 1, 65001, out, room, code_page))
        << code_page;
  }
}

TEST(CodePagesConverterTest, Utf16IsLittleEndianWithoutByteOrderMark) {
  const char text[] = "A\xC3\xA9";  // "Aé"
  unsigned char out[16];
  uint32_t room = sizeof out;
  ASSERT_FALSE(f_convert_to_encoding(text, 3, 65001, out, room, 65002));
  ASSERT_EQ(room, 4u);
  const unsigned char expected[] = {0x41, 0x00, 0xE9, 0x00};
  EXPECT_EQ(std::memcmp(out, expected, 4), 0);
}

TEST(CodePagesConverterTest, UnknownCodePageAndShortBufferFail) {
  const char text[] = "abc";
  char out[8];
  uint32_t room = sizeof out;
  EXPECT_TRUE(f_convert_to_encoding(text, 3, 65001, out, room, 99));  // "NONE"

  room = 3;
  EXPECT_TRUE(f_convert_to_encoding(text, 3, 65001, out, room, 65002));
  EXPECT_EQ(room, 6u);  // the bytes needed
}

TEST(CodePagesConverterTest, SevenBitAsciiKeepsLowBitsAndNotesTheChange) {
  const uint16_t unit = 0x00E9;
  unsigned char out[2];
  uint32_t room = sizeof out;
  bool changed = false;
  ASSERT_FALSE(f_convert_from_unicode(&unit, 2, 20105, out, room, changed));
  EXPECT_EQ(room, 1u);
  EXPECT_EQ(out[0], 0x69);
  EXPECT_TRUE(changed);
}

}  // namespace
