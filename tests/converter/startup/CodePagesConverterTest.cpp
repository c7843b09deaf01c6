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

// ICU's one-shot conversion: a character or sequence the target cannot take
// becomes its substitution character, and the call succeeds.
TEST(CodePagesConverterTest, UnconvertibleCharactersAreSubstituted) {
  const struct {
    std::string in;
    int32_t from, to;
    std::string out;
  } cases[] = {
      // U+4E00 has no 1252 byte, nor one in ISO-8859-5.
      {"A\xE4\xB8\x80", 65001, 1252, "A\x1A"},
      {"A\xE4\xB8\x80", 65001, 28595, "A\x1A"},
      // Not UTF-8, and a character cut off at the end.
      {std::string("a\xFF") + "b", 65001, 1252, std::string("a\x1A") + "b"},
      {"a\xC3", 65001, 1252, "a\x1A"},
      // The Unicode forms take U+FFFD.
      {std::string("a\xFF") + "b", 65001, 65001, std::string("a\xEF\xBF\xBD") + "b"},
      {std::string("\x00\xD8", 2), 65002, 65001, "\xEF\xBF\xBD"},  // a lone surrogate
      // And what converts is converted as it is.
      {"\xE9t\xE9", 1252, 65001, "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& c : cases) {
    char out[32];
    uint32_t room = sizeof out;
    ASSERT_FALSE(f_convert_to_encoding(c.in.data(), static_cast<uint32_t>(c.in.size()), c.from, out,
                                       room, c.to))
        << c.from << " -> " << c.to;
    EXPECT_EQ(std::string(out, room), c.out) << c.from << " -> " << c.to;
  }
}

// 65020 only answers a size, counted in UTF-16 units here.
TEST(CodePagesConverterTest, SizeOnlyCodePageAnswersUnits) {
  const char16_t text[] = u"abcd";
  char out[16];
  bool lost = false;
  uint32_t room = 0;
  EXPECT_TRUE(f_convert_from_unicode(text, 8, 65020, out, room, lost));
  EXPECT_EQ(room, 4u);
  room = 10;
  EXPECT_TRUE(f_convert_from_unicode(text, 8, 65020, out, room, lost));
  EXPECT_EQ(room, 10u);
}

// The markup loader labels ISO-8859-2 text 28592 (its encoding-name list
// has it), so the converter keeps a row for it beyond the 25 of its table:
// without one, such a book source could not be read.
TEST(CodePagesConverterTest, Latin2HasARowForTheMarkupLoader) {
  EXPECT_STREQ(f_get_string_from_enc(28592), "ISO-8859-2");
  const char text[] = "\xB1\xE6";  // a-ogonek, c-acute
  char out[8];
  uint32_t room = sizeof out;
  ASSERT_FALSE(f_convert_to_encoding(text, 2, 28592, out, room, 65001));
  EXPECT_EQ(std::string(out, room), "\xC4\x85\xC4\x87");
  EXPECT_STREQ(f_get_string_from_enc(28593), "NONE");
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
