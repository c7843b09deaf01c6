// The computed style record: value conversions and the property handlers.
#include <gtest/gtest.h>

#include "CssTestSupport.h"
#include "converter/css/CSSTagStyle.h"

namespace {

using css_test::u8;
using css_test::utf8;

// Checks how CSS values become the numbers, codes and short strings of a style record. Two tables
// drive the free conversion functions: one reads a length into a number and a unit, the other
// turns a value into markup text according to its kind. The later tests pass declarations to
// CSSTagStyle::apply(), which returns whether it took the declaration and writes the converted
// value into a field. Declarations given to one style build on each other, so their order matters
// wherever a property is repeated.
struct LengthCase {
  const char* value;
  bool ok;
  float number;
  CssUnit unit;
};

class ParseLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ParseLength, ReadsNumberAndUnit) {
  float number = -1;
  CssUnit unit = CssUnit::kNone;
  ASSERT_EQ(f_css_parse_length(u8(GetParam().value), number, unit), GetParam().ok)
      << GetParam().value;
  // Rows that must fail end here, so the number and unit written in those rows are never compared.
  if (!GetParam().ok) return;
  // The comparison has a tolerance because the conversions work in floating point: 2.54cm need not
  // come out as exactly 96.
  EXPECT_NEAR(number, GetParam().number, 1e-3) << GetParam().value;
  EXPECT_EQ(unit, GetParam().unit) << GetParam().value;
}

// Absolute units come out as pixels at 96 to the inch: 12pt is 12 * 96 / 72 = 16, and 25.4MM is
// one inch, so 96. An ex counts as half an em, so 3ex gives 1.5 em. Spaces around the value or
// before the unit are accepted, but a trailing semicolon or an unlisted unit such as vw fails the
// whole value.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseLength,
    ::testing::Values(
        LengthCase{"12px", true, 12, CssUnit::kPixels},
        LengthCase{"12pt", true, 16, CssUnit::kPixels},
        LengthCase{"1pc", true, 16, CssUnit::kPixels},
        LengthCase{"2in", true, 192, CssUnit::kPixels},
        LengthCase{"2.54cm", true, 96, CssUnit::kPixels},
        LengthCase{"25.4MM", true, 96, CssUnit::kPixels},
        LengthCase{"1.5em", true, 1.5f, CssUnit::kEm}, LengthCase{"2m", true, 2, CssUnit::kEm},
        LengthCase{"3ex", true, 1.5f, CssUnit::kEm}, LengthCase{"1rem", true, 1, CssUnit::kRem},
        LengthCase{"-50%", true, -50, CssUnit::kPercent},
        LengthCase{" 7 ", true, 7, CssUnit::kNone}, LengthCase{"12 pt", true, 16, CssUnit::kPixels},
        LengthCase{"1e3px", true, 1000, CssUnit::kPixels},
        // Beyond a 32-bit integer: clamped.
        LengthCase{"1e30px", true, 2147483647.0f, CssUnit::kPixels},
        LengthCase{"-1e30", true, -2147483648.0f, CssUnit::kNone},
        LengthCase{"", false, 0, CssUnit::kNone}, LengthCase{"em", false, 0, CssUnit::kNone},
        LengthCase{"12vw", false, 0, CssUnit::kNone}, LengthCase{"12px;", false, 0, CssUnit::kNone},
        LengthCase{"nan", false, 0, CssUnit::kNone}));

TEST(ParseLength, LongUnitsAreReadWhole) {
  // A unit far longer than any fixed buffer is simply not a unit.
  const std::string value = "1" + std::string(5000, 'x');
  float number = 0;
  CssUnit unit;
  EXPECT_FALSE(f_css_parse_length(u8(value), number, unit));
}

// The kind decides the conversion, so the same value can give different text: 1.5em is "+2" as a
// font size but "150%" as a line height. The flag and the text are separate results, as 1em as a
// font size succeeds with empty text.
struct HtmlCase {
  const char* value;
  CssValueKind kind;
  bool ok;
  const char* out;
};

class ToHtmlValue : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(ToHtmlValue, ConvertsForVersion7Markup) {
  // The output starts filled so that the rows expecting empty text prove that the old content is
  // cleared, on failure ("huge") as well as on success ("1em" as a font size).
  String out("previous");
  EXPECT_EQ(f_css_to_html_value(u8(GetParam().value), out, GetParam().kind), GetParam().ok)
      << GetParam().value;
  EXPECT_EQ(utf8(out), GetParam().out) << GetParam().value;
}

constexpr CssValueKind kLength = CssValueKind::kLength;
constexpr CssValueKind kLine = CssValueKind::kLineHeight;
constexpr CssValueKind kSize = CssValueKind::kFontSize;
constexpr CssValueKind kBorder = CssValueKind::kBorderWidth;

// Absolute font sizes become steps from 1 to 7 (12pt is 16 pixels, step 3), and relative ones
// become signed steps, such as 120% to "+1". Lengths are rounded to whole numbers, halves away
// from zero, so -2.5px gives "-3"; pixels lose their unit while em and % keep theirs. A plain line
// height is a factor: 1.2 gives "120%". Border widths refuse percentages and rem.
INSTANTIATE_TEST_SUITE_P(
    Values, ToHtmlValue,
    ::testing::Values(HtmlCase{"12pt", kSize, true, "3"}, HtmlCase{"10px", kSize, true, "1"},
                      HtmlCase{"11.5px", kSize, true, "2"}, HtmlCase{"18px", kSize, true, "4"},
                      HtmlCase{"40px", kSize, true, "7"}, HtmlCase{"120%", kSize, true, "+1"},
                      HtmlCase{"1em", kSize, true, ""}, HtmlCase{"1rem", kSize, true, "+0"},
                      HtmlCase{"0.5em", kSize, true, "-3"}, HtmlCase{"0.6em", kSize, true, "-2"},
                      HtmlCase{"0.8em", kSize, true, "-1"}, HtmlCase{"1.5em", kSize, true, "+2"},
                      HtmlCase{"2em", kSize, true, "+3"}, HtmlCase{"x-large", kSize, true, "6"},
                      HtmlCase{"SMALLER", kSize, true, "-1"}, HtmlCase{"huge", kSize, false, ""},
                      HtmlCase{"1em 2em", kLength, true, "1em"},
                      HtmlCase{"2em", kLength, true, "2em"},
                      HtmlCase{"-0.4em", kLength, true, "-0em"},
                      HtmlCase{"50%", kLength, true, "50%"}, HtmlCase{"2in", kLength, true, "192"},
                      HtmlCase{"1.6rem", kLength, true, "2"}, HtmlCase{"12", kLength, true, "12"},
                      HtmlCase{"-2.5px", kLength, true, "-3"}, HtmlCase{"1.2", kLine, true, "120%"},
                      HtmlCase{"1.5em", kLine, true, "150%"}, HtmlCase{"18px", kLine, true, "18"},
                      HtmlCase{"110%", kLine, true, "110%"}, HtmlCase{"thin", kBorder, true, "1"},
                      HtmlCase{"3px", kBorder, true, "1"}, HtmlCase{"0", kBorder, true, "0"},
                      HtmlCase{"10%", kBorder, false, ""}, HtmlCase{"1rem", kBorder, false, ""},
                      HtmlCase{"medium", kLength, false, ""},
                      HtmlCase{"1e30px", kLength, true, "2147483647"}));

TEST(Monospace, NamesCourierOrMonospace) {
  EXPECT_TRUE(f_is_monospace_font(String("Courier New")));
  // The match ignores case and need not be on the first family of the list.
  EXPECT_TRUE(f_is_monospace_font(String("'Lucida', MONOSPACE")));
  EXPECT_FALSE(f_is_monospace_font(String("Georgia, serif")));
}

// Sets only the property and the value; any other member keeps what the CSSDeclaration constructor
// gives it.
CSSDeclaration declaration(const char* property, const char* value) {
  CSSDeclaration d;
  d.property = u8(property);
  d.value = u8(value);
  return d;
}

// Applies the declarations in order; gives whether each was taken.
std::vector<bool> apply(CSSTagStyle& style,
                        std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<bool> taken;
  for (const auto& [property, value] : list)
    taken.push_back(style.apply(declaration(property, value)));
  return taken;
}

TEST(TagStyle, StartsWithTheDefaults) {
  CSSTagStyle style(String::ENC_UTF8);
  // The starting codes are mostly not zero, because zero can be a real value: list_style_position
  // starts at 1 and becomes 0 for "inside".
  EXPECT_EQ(style.text_transform, 3);
  EXPECT_EQ(style.float_side, 2);
  EXPECT_EQ(style.clear, 2);
  EXPECT_EQ(style.list_style_position, 1);
  EXPECT_EQ(style.display, CSSTagStyle::kBlock);
  EXPECT_EQ(style.border_sides, 0);
  EXPECT_TRUE(style.font_size.is_empty());
  EXPECT_EQ(style.markup_before_start.get_encoding(), String::ENC_UTF8);
}

TEST(TagStyle, FontHandler) {
  CSSTagStyle style(String::ENC_UTF8);
  // FONT-FAMILY shows that property names match in any case. The refused weight "inherit" comes
  // after 600 and must leave the 1 that 600 set.
  EXPECT_EQ(apply(style, {{"font", "bold 12px serif"},
                          {"FONT-FAMILY", "'Times New Roman', serif"},
                          {"font-style", "Oblique"},
                          {"font-variant", "small-caps"},
                          {"font-variant", "smallcaps"},
                          {"font-weight", "600"},
                          {"font-weight", "inherit"},
                          {"font-size", "12pt"}}),
            (std::vector<bool>{true, true, true, false, true, true, false, true}));
  // A quoted first family is stored alone and without its quotes, whereas the unquoted list
  // "Georgia, serif" further down is stored whole.
  EXPECT_EQ(utf8(style.font_family), "Times New Roman");
  EXPECT_EQ(style.font_style, 1);
  EXPECT_EQ(style.font_variant, 1);
  EXPECT_EQ(style.font_weight, 1);
  EXPECT_EQ(utf8(style.font_size), "3");
  style.apply(declaration("font-family", "Georgia, serif"));
  EXPECT_EQ(utf8(style.font_family), "Georgia, serif");
  // A value that does not convert empties the field and is still taken.
  EXPECT_TRUE(style.apply(declaration("font-size", "huge")));
  EXPECT_TRUE(style.font_size.is_empty());
}

TEST(TagStyle, ColourAndBackgroundHandler) {
  CSSTagStyle style(String::ENC_UTF8);
  // A background value that holds a url goes whole into background_image, and its #fff does not
  // reach background_color. The last entry, white, is taken as well but leaves the colour empty;
  // #eee below is stored.
  EXPECT_EQ(apply(style, {{"color", "#333"},
                          {"background", "#fff url(a.png)"},
                          {"background-repeat", "no-repeat"},
                          {"background-attachment", "fixed"},
                          {"background-attachement", "fixed"},
                          {"background-size", "600px 800px"},
                          {"nrvn-bg-image-abs-path", "/b/a.png"},
                          {"background", "white"}}),
            (std::vector<bool>{true, true, true, false, true, true, true, true}));
  EXPECT_EQ(utf8(style.color), "#333");
  EXPECT_EQ(utf8(style.background_image), "#fff url(a.png)");
  EXPECT_TRUE(style.background_color.is_empty());
  EXPECT_EQ(style.background_repeat, 3);
  EXPECT_EQ(style.background_attachment, 1);
  EXPECT_EQ(utf8(style.background_image_path), "/b/a.png");
  style.apply(declaration("background", "#eee"));
  EXPECT_EQ(utf8(style.background_color), "#eee");
}

TEST(TagStyle, TextHandler) {
  CSSTagStyle style(String::ENC_UTF8);
  EXPECT_EQ(apply(style, {{"text-align", "center"},
                          {"text-decoration", "line-through"},
                          {"text-decoration", "wavy"},
                          {"text-transform", "uppercase"},
                          {"text-indent", "1.5em"},
                          {"line-height", "1.2"},
                          {"vertical-align", "super"},
                          {"letter-spacing", "0.1em"}}),
            (std::vector<bool>{true, true, false, true, true, true, true, true}));
  // Still the 3 of line-through: the refused "wavy" after it changed nothing.
  EXPECT_EQ(style.text_decoration, 3);
  EXPECT_EQ(style.text_transform, 1);
  // Em lengths are rounded to whole numbers here too, so 1.5em becomes 2em.
  EXPECT_EQ(utf8(style.text_indent), "2em");
  EXPECT_EQ(utf8(style.line_height), "120%");
}

TEST(TagStyle, BoxHandler) {
  CSSTagStyle style(String::ENC_UTF8);
  // With two values the first sets top and bottom and the second sets right and left.
  style.apply(declaration("margin", "1em 2em"));
  EXPECT_EQ(utf8(style.margin_top) + " " + utf8(style.margin_right) + " " +
                utf8(style.margin_bottom) + " " + utf8(style.margin_left),
            "1em 2em 1em 2em");
  // With three values the left side copies the right one, hence the final 2. The double space
  // counts as one separator and does not produce an empty value.
  style.apply(declaration("margin", "1px  2px 3px"));
  EXPECT_EQ(utf8(style.margin_top) + " " + utf8(style.margin_right) + " " +
                utf8(style.margin_bottom) + " " + utf8(style.margin_left),
            "1 2 3 2");
  // A part that does not convert empties its own side, so the 2 from the previous shorthand does
  // not survive.
  style.apply(declaration("margin", "1px x 3px 4px"));
  EXPECT_TRUE(style.margin_right.is_empty());
  style.apply(declaration("margin-left", "-0.4em"));
  // The value rounds to zero but keeps its sign and unit.
  EXPECT_EQ(utf8(style.margin_left), "-0em");
  style.apply(declaration("border", "1px solid #000"));
  // The sides are bit flags: border sets 0x10 for the whole box, while border-top sets 1 and
  // border-right sets 8.
  EXPECT_EQ(style.border_sides, 0x10);
  EXPECT_EQ(utf8(style.border_style), "solid");
  EXPECT_EQ(utf8(style.border_width), "1");
  // A new style keeps the 0x10 set above out of the flags checked next.
  CSSTagStyle top(String::ENC_UTF8);
  top.apply(declaration("border-top", "none"));
  EXPECT_EQ(top.border_sides, 1);
  EXPECT_EQ(utf8(top.border_style), "none");
  top.apply(declaration("border-right", "2px dotted"));
  // The second side is added to the first: 1 | 8 = 9.
  EXPECT_EQ(top.border_sides, 9);
  EXPECT_EQ(apply(top, {{"width", "50%"},
                        {"height", "2in"},
                        {"float", "right"},
                        {"float", "up"},
                        {"clear", "both"}}),
            (std::vector<bool>{true, true, true, false, true}));
  EXPECT_EQ(utf8(top.width), "50%");
  EXPECT_EQ(utf8(top.height), "192");
  // Still "right": the refused "up" did not put back the default of 2.
  EXPECT_EQ(top.float_side, 1);
  EXPECT_EQ(top.clear, 3);
}

TEST(TagStyle, DisplayHandler) {
  CSSTagStyle style(String::ENC_UTF8);
  // A property can be taken without a field being checked for it, as with list-style-image; an
  // unknown property is refused. Unlike font-weight, page-break-after accepts "inherit" and has a
  // code for it.
  EXPECT_EQ(apply(style, {{"display", "run-in"},
                          {"display", "none"},
                          {"white-space", "pre"},
                          {"list-style-type", "upper-roman"},
                          {"list-style-position", "inside"},
                          {"page-break-before", "always"},
                          {"page-break-after", "inherit"},
                          {"list-style-image", "url(x.png)"},
                          {"unknown-property", "1"}}),
            (std::vector<bool>{false, true, true, true, true, true, true, true, false}));
  EXPECT_EQ(style.display, CSSTagStyle::kNone);
  EXPECT_EQ(style.white_space, 1);
  EXPECT_EQ(style.list_style_type, 5);
  EXPECT_EQ(style.list_style_position, 0);
  EXPECT_EQ(style.page_break_before, CSSTagStyle::kAlways);
  EXPECT_EQ(style.page_break_after, CSSTagStyle::kInherit);
  // The first style ends with display none, so it cannot show what a refused value leaves behind.
  // A new one does: run-in keeps the default block.
  CSSTagStyle run_in(String::ENC_UTF8);
  run_in.apply(declaration("display", "run-in"));
  EXPECT_EQ(run_in.display, CSSTagStyle::kBlock);
}

}  // namespace
