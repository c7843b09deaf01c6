// Coded attribute values (TagStack::get_encoded_attr_value) and the tag
// classification tables.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Language.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/TagStack.h"

namespace {

// One attribute text with its expected coding. The value counts only when codes is true; otherwise
// the test expects the output to stay as it was.
struct Case {
  uint32_t code;
  std::string text;
  bool codes;
  uint32_t value;
};

// Signs are coded differently by kind. For a length, -5 is the top bit plus the magnitude,
// 0x80000005. For filepos, -5 is plain two's complement and +5 sets the top bit. For size, +2 sets
// 0x40000000, while -2 is 0xFFFFFFFE with bits 28 and 29 cleared, 0xCFFFFFFE.
TEST(TagStackCoding, CodesEachKindOfAttribute) {
  // Colours are stored with red in the lowest byte, so #FF8000 becomes 0x0080FF, and a short form
  // doubles each digit. Lengths carry their unit in high bits: 0x10000000 for em and 0x20000000
  // for percent, so 10% is 0x2000000A. That is why a plain length has to stay below 268435456,
  // which is 0x10000000.
  const Case cases[] = {
      // Colours: "#" and 3 or 6 hexadecimal digits, or one of 16 keywords.
      {HT_COLOR, "#888", true, 0x888888},
      {HT_COLOR, "gray", true, 0x808080},
      {HT_BGCOLOR, " #FF8000 ", true, 0x0080FF},
      {HT_BORDERCOLOR, "Navy", true, 0x800000},
      {HT_COLOR, "#12345", false, 0},
      {HT_COLOR, "#12345g", false, 0},
      {HT_COLOR, "orange", false, 0},
      // Lengths.
      {HT_WIDTH, "12px", true, 12},
      {HT_WIDTH, "12PT", true, 12},
      {HT_WIDTH, "2em", true, 0x10000002},
      {HT_WIDTH, "10%", true, 0x2000000A},
      {HT_HEIGHT, "-5", true, 0x80000005},
      {HT_HEIGHT, "+5", true, 5},
      {HT_TOPMARGIN, "3 em", true, 0x10000003},
      {HT_WIDTH, "", false, 0},
      {HT_WIDTH, "%", false, 0},
      {HT_WIDTH, "1.5em", false, 0},
      {HT_WIDTH, "268435456", false, 0},  // would read as a flag
      {HT_WIDTH, "268435455", true, 0x0FFFFFFF},
      // Plain numbers.
      {HT_BORDER, "42", true, 42},
      {HT_COLSPAN, "4294967295", true, 0xFFFFFFFF},
      {HT_COLSPAN, "4294967296", false, 0},  // beyond 32 bits: no wrap
      {HT_ROWSPAN, "-1", false, 0},
      {HT_RECINDEX, "", false, 0},
      {HT_SPAN, "3", true, 3},
      // Keywords.
      {HT_ALIGN, "CENTER", true, 3},
      {HT_ALIGN, "poetry", true, 5},
      {HT_ALIGN, "char", false, 0},
      {HT_VALIGN, "absbottom", true, 10},
      {HT_VALIGN, "texttop", true, 4},
      {HT_ENCTYPE, "application/x-www-form-urlencoded", true, 1},
      {HT_ENCODING, "multipart/form-data", true, 2},
      {HT_QLV_PAGE_ROLE, "bottom", true, 2},
      {HT_QLV_PAGE_ROLE, "middle", false, 0},
      {HT_SHAPE, "poly", true, 0},
      {HT_SHAPE, "oval", false, 0},
      {HT_METHOD, "GET", true, 1},
      {HT_METHOD, "post", true, 0},
      {HT_QLV_AUTO_SUBMIT, "yes", true, 1},
      {HT_QLV_PERSISTENT, "no", false, 0},
      {HT_INPUT_RESTRICT, "kata", true, 53},
      // Flags whatever the text.
      {HT_CHECKED, "", true, 1},
      {HT_INLINE, "whatever", true, 1},
      // filepos.
      {HT_FILEPOS, "0000001234", true, 1234},
      {HT_FILEPOS, "XXXX", true, 0xFFFFFFFF},
      {HT_FILEPOS, "", true, 0xFFFFFFFF},
      {HT_FILEPOS, "+5", true, 0x80000005},
      {HT_FILEPOS, "-5", true, 0xFFFFFFFB},
      {HT_FILEPOS, "12X", false, 0},
      // Relative numbers.
      {HT_SIZE, "7", true, 7},
      {HT_SIZE, "+2", true, 0x40000002},
      {HT_SIZE, "-2", true, 0xCFFFFFFE},
      {HT_TABINDEX, "+", false, 0},
      // One byte.
      {HT_ACCESSKEY, "k", true, 'k'},
      {HT_ACCESSKEY, "ke", false, 0},
      // Not coded.
      {HT_HREF, "x", false, 0},
      {HT_CLASS, "x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " '" + c.text + "'");
    // A marker value: a text that cannot be coded must leave the output unchanged, so a caller may
    // preset a default.
    uint32_t value = 0xDEAD;
    EXPECT_EQ(TagStack::get_encoded_attr_value(c.code, StrDescriptor(c.text), value), c.codes);
    EXPECT_EQ(value, c.codes ? c.value : 0xDEADu);
  }
  // Languages: lower-cased, 0 when unknown, never failing.
  uint32_t value = 1;
  EXPECT_TRUE(TagStack::get_encoded_attr_value(HT_LANG, StrDescriptor(std::string("EN")), value));
  EXPECT_EQ(value, f_find_lid("en", 2));
  // Without this check the comparison above would also pass if both lookups gave 0 for an unknown
  // language.
  EXPECT_NE(value, 0u);
  // An unknown language still returns true, so the caller has to look at the value, not the
  // result, to tell it from a known one.
  EXPECT_TRUE(TagStack::get_encoded_attr_value(HT_LANG, StrDescriptor(std::string("zz-q")), value));
  EXPECT_EQ(value, 0u);
}

TEST(TagStackCoding, ColourAndNumberHelpers) {
  EXPECT_EQ(f_get_basic_html_color(0), 0u);
  EXPECT_EQ(f_get_basic_html_color(5), 0x0000FFu);  // red
  // An index past the 16 colours gives 0, the same as index 0, so the result does not tell a bad
  // index from black.
  EXPECT_EQ(f_get_basic_html_color(16), 0u);
  // Going from index to colour and back also proves that the 16 colours differ, since a repeated
  // one would return the earlier index.
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f_match_html_color(f_get_basic_html_color(i)), i);
  EXPECT_EQ(f_match_html_color(0x123456), -1);
  EXPECT_EQ(f_char_to_hex('f'), 15);
  EXPECT_EQ(f_char_to_hex('G'), -1);
  uint32_t n = 0;
  EXPECT_TRUE(f_str_to_number(reinterpret_cast<const unsigned char*>("0012"), 4, n));
  EXPECT_EQ(n, 12u);
  // The length passed covers the blank, and a blank between digits makes the whole text fail
  // instead of ending the number at 1.
  EXPECT_FALSE(f_str_to_number(reinterpret_cast<const unsigned char*>("1 2"), 3, n));
  const unsigned char text[] = " \tab \r\n";
  const unsigned char* b = text;
  uint32_t length = 7;
  // Pointer and length are both updated: two leading blanks go, the pointer moves to "a" and 7
  // becomes 5.
  f_strip_blanks(b, length, true, false);
  EXPECT_EQ(length, 5u);
  // The three trailing blanks, CR and LF among them, shorten the length to 2; the text itself is
  // not written to.
  f_strip_blanks(b, length, false, true);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), length), "ab");
}

TEST(HTMLTagInfo, FlagsAndClasses) {
  // Tags and attributes.
  EXPECT_TRUE(f_is_html_tag(HT_P));
  EXPECT_FALSE(f_is_html_att(HT_P));
  EXPECT_TRUE(f_is_html_att(HT_HREF));
  EXPECT_TRUE(f_is_attr_string_coded(HT_HREF));
  EXPECT_FALSE(f_is_attr_string_coded(HT_ALIGN));
  // These codes name both a tag and an attribute, so the two tests do not exclude each other and
  // the context has to decide.
  for (uint32_t code : {HT_WIDTH, HT_HEIGHT, HT_URL, HT_CONTENT}) {
    EXPECT_TRUE(f_is_html_tag(code)) << code;
    EXPECT_TRUE(f_is_html_att(code)) << code;
  }
  // This attribute has no flags in the table, yet its values can be coded: the coding test turns
  // "kata" into 53.
  EXPECT_EQ(f_get_tag_info(HT_INPUT_RESTRICT), 0u);
  EXPECT_TRUE(f_is_html_tag_empty(HT_BR));
  EXPECT_TRUE(f_is_html_tag_empty(HT_IMG));
  EXPECT_FALSE(f_is_html_tag_empty(HT_P));
  EXPECT_TRUE((f_get_tag_info(HT_LI) & HTML_FLAG_AUTO_CLOSE) != 0);
  EXPECT_TRUE(f_is_attr_string_coded(HT_TITLE));
  EXPECT_TRUE(f_is_attr_string_coded(HT_RSS));
  // Classes and their tests.
  EXPECT_TRUE(f_is_tag_inline(HT_SPAN));
  EXPECT_TRUE(f_is_tag_block(HT_P));
  EXPECT_TRUE(f_is_tag_block(HT_LI));
  EXPECT_TRUE(f_is_tag_object(HT_SCRIPT));
  EXPECT_TRUE(f_is_tag_object(HT_FORM));
  EXPECT_TRUE(f_is_tag_table_component(HT_TBODY));
  EXPECT_FALSE(f_is_tag_table_component(HT_DIV));
  EXPECT_EQ(f_get_tag_class(HT_HTML), 8u);
  EXPECT_EQ(f_get_tag_class(HT_DIV), 16u);
  EXPECT_EQ(f_get_tag_class(HT_DC_TITLE), 17u);
  EXPECT_FALSE(f_is_tag_inline(HT_HREF));  // an attribute is no tag
  // A code far beyond the table reads as no flags instead of indexing past the end.
  EXPECT_EQ(f_get_tag_info(5000), 0u);
  // Class tables.
  EXPECT_TRUE(f_dtd_may_close(12, 12));
  EXPECT_FALSE(f_dtd_may_close(12, 11));
  EXPECT_FALSE(f_dtd_may_close(8, 0));
  EXPECT_TRUE(f_dtd_may_close(3, 17));
  // Class 3 may not close itself although class 12 may, so equal classes are no shortcut for the
  // table.
  EXPECT_FALSE(f_dtd_may_close(3, 3));
  EXPECT_TRUE(f_dtd_may_contain(7, 5));
  EXPECT_FALSE(f_dtd_may_contain(7, 4));
  EXPECT_TRUE(f_dtd_may_contain(11, 12));
  EXPECT_FALSE(f_dtd_may_contain(16, 12));
  EXPECT_FALSE(f_dtd_may_contain(17, 0));
  EXPECT_FALSE(f_dtd_may_contain(18, 0));
}

#ifdef FRAMEWORK_CONVERTER
// Turns the build macro into a constant, so one test body states the expectations of both builds.
constexpr bool kConverter = true;
#else
constexpr bool kConverter = false;
#endif

TEST(HTMLTagInfo, ConverterCodes) {
  // The converter build has four more entries. Codes 210 and 211 are past the end of the smaller
  // table, where they must read as neither attribute nor inline tag.
  EXPECT_EQ(kgHTMLTagInfoCount, kConverter ? 214u : 210u);
  EXPECT_EQ(f_is_html_att(210), kConverter);
  EXPECT_EQ(f_is_tag_inline(211), kConverter);
}

}  // namespace
