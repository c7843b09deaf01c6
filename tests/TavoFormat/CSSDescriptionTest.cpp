// Computed styles: the built-in style table, the description of a tag
// under its parent with the tag's presentational attributes, and the
// arithmetic of coded lengths.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TagTestSupport.h"
#include "TavoFormat/CSSDescription.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/TagStack.h"

namespace {

using Attributes = std::vector<std::pair<uint32_t, std::string>>;

struct Step {
  uint32_t tag;
  Attributes attributes;
};

// The description of the last tag of a path of nested tags.
CSSDescription along(const std::vector<Step>& path, const StyleSheet& sheet = StyleSheet()) {
  // The sheet's defaults act as parent of the outermost tag, and each result becomes the parent of
  // the next step, so inheritance builds up as in nested markup. An empty path returns the
  // defaults.
  CSSDescription current = sheet.defaults;
  for (const Step& step : path) {
    FixedTag tag(step.tag, step.attributes);
    CSSDescription next;
    // The call needs these four outputs, but they are dropped here; TablesAndTagsWithoutRow checks
    // them.
    bool breaks = false, character = false, paragraph = false, table = false;
    f_compute_new_css_description(tag, sheet, current, next, breaks, character, paragraph, table);
    current = next;
  }
  return current;
}

TEST(CSSDescription, StyleTableIsSortedAndComplete) {
  // The strict comparison rules out duplicate tags as well as disorder. Starting at 1 keeps i - 1
  // inside the table.
  for (uint32_t i = 1; i < kHTMLBasicCSSRows; ++i)
    EXPECT_LT(kg_HTMLBasicCSS[i - 1].tag, kg_HTMLBasicCSS[i].tag);
  for (const SHTMLBasicCSSRow& row : kg_HTMLBasicCSS) {
    const CSSStaticActionsDescription* actions = nullptr;
    ASSERT_TRUE(f_get_basic_html_description(row.tag, actions)) << row.tag;
    // Comparing addresses shows that the lookup found this very row, not one with equal content.
    EXPECT_EQ(actions, &row.actions);
    EXPECT_TRUE(f_is_html_tag(row.tag)) << row.tag;
  }
  const CSSStaticActionsDescription* actions = nullptr;
  // Real elements such as img can lack a row too, so callers have to handle a false result for
  // known tags.
  for (uint32_t tag : std::vector<uint32_t>{HT_HTML, HT_Q, HT_IMG, HT_INPUT, 0u, 500u})
    EXPECT_FALSE(f_get_basic_html_description(tag, actions)) << tag;
#ifdef FRAMEWORK_CONVERTER
  // The break kind of dt and dd depends on the build, 0 with FRAMEWORK_CONVERTER and 1 without,
  // while li has 1 in both.
  const uint32_t item_break = 0;
#else
  const uint32_t item_break = 1;
#endif
  ASSERT_TRUE(f_get_basic_html_description(HT_DT, actions));
  EXPECT_EQ(actions->break_kind, item_break);
  ASSERT_TRUE(f_get_basic_html_description(HT_DD, actions));
  EXPECT_EQ(actions->break_kind, item_break);
  ASSERT_TRUE(f_get_basic_html_description(HT_LI, actions));
  EXPECT_EQ(actions->break_kind, 1u);
}

TEST(CSSDescription, CharacterFormatting) {
  // A heading inside italics: bold, not italic, its own size.
  const CSSDescription h2 = along({{HT_I, {}}, {HT_H2, {}}});
  // The high four bits of style hold the vertical position, so the mask leaves them out of the
  // comparison.
  EXPECT_EQ(h2.character.style & 0x0F, SCharacterContext::kBold);
  EXPECT_EQ(h2.character.size_step, 3);
  EXPECT_EQ(h2.break_kind, 2u);
  const CSSDescription i = along({{HT_B, {}}, {HT_I, {}}, {HT_U, {}}});
  EXPECT_EQ(i.character.style, SCharacterContext::kBold | SCharacterContext::kItalic |
                                   SCharacterContext::kUnderline |
                                   SCharacterContext::kVerticalNormal);
  EXPECT_EQ(along({{HT_SUB, {}}}).character.style & 0xF0, 0x70);
  // size_step is an unsigned byte, so a step of -1 reads as 255 and -2 as 254.
  EXPECT_EQ(along({{HT_SUP, {}}}).character.size_step, 255);
  EXPECT_EQ(along({{HT_TT, {}}}).character.face, 2);
  EXPECT_EQ(along({{HT_U, {}}, {HT_QLV_NU, {}}}).character.style & SCharacterContext::kUnderline,
            0);
  // font sizes: absolute 1-7 set the step to size - 3, relative add.
  struct Size {
    std::string size;
    uint8_t step;
  } sizes[] = {{"7", 4}, {"1", 254}, {"+2", 3}, {"-2", 255}, {"9", 1}, {"0", 1}};
  // big brings the step to 1. Size 7 then gives 7 - 3 = 4 and size 1 gives -2, stored as 254,
  // whatever was inherited; "+2" gives 1 + 2 = 3 and "-2" gives -1, stored as 255. 9 and 0 lie
  // outside 1-7 and leave the inherited 1.
  for (const Size& s : sizes)
    EXPECT_EQ(along({{HT_BIG, {}}, {HT_FONT, {{HT_SIZE, s.size}}}}).character.size_step, s.step)
        << s.size;
  const CSSDescription font = along({{HT_FONT, {{HT_COLOR, "red"}, {HT_BGCOLOR, "#000080"}}}});
  // Colours keep red in the lowest byte, the reverse of the markup's order: #000080 becomes
  // 0x800000.
  EXPECT_EQ(font.character.text_color, 0x0000FFu);
  EXPECT_EQ(font.character.background_color, 0x800000u);
  // lang sets the language, which the children inherit.
  const CSSDescription french = along({{HT_DIV, {{HT_LANG, "fr"}}}, {HT_P, {}}, {HT_I, {}}});
  // Two zeros would satisfy the next check, so first make sure that a language was set at all. The
  // next check also shows that letter case in lang does not matter.
  EXPECT_NE(french.character.language, 0);
  EXPECT_EQ(french.character.language, along({{HT_SPAN, {{HT_LANG, "FR"}}}}).character.language);
}

TEST(CSSDescription, LinksOfAnchors) {
  StyleSheet sheet;
  sheet.link_color = 0x00FF00;
  // An anchor without a target gets no link, and so keeps the font's navy instead of the sheet's
  // link colour.
  const CSSDescription plain = along({{HT_FONT, {{HT_COLOR, "navy"}}}, {HT_A, {}}}, sheet);
  EXPECT_EQ(plain.get_link(), nullptr);
  EXPECT_EQ(plain.character.text_color, 0x800000u);
  const CSSDescription linked = along({{HT_A, {{HT_HREF, "#x"}}}}, sheet);
  ASSERT_NE(linked.get_link(), nullptr);
  EXPECT_EQ(linked.get_link()->kind, LinkObj::KIND_HREF);
  EXPECT_EQ(linked.character.text_color, 0x00FF00u);
  EXPECT_TRUE(linked.character.style & SCharacterContext::kUnderline);
  // A colour on the anchor itself beats the sheet's link colour, and HT_QLV_NU removes the
  // underline even with an empty value.
  const CSSDescription coloured =
      along({{HT_A, {{HT_FILEPOS, "12"}, {HT_COLOR, "#ff0000"}, {HT_QLV_NU, ""}}}}, sheet);
  EXPECT_EQ(coloured.character.text_color, 0x0000FFu);
  EXPECT_FALSE(coloured.character.style & SCharacterContext::kUnderline);
  sheet.underline_links = false;
  EXPECT_FALSE(along({{HT_A, {{HT_HREF, "#x"}}}}, sheet).character.style &
               SCharacterContext::kUnderline);
  // Descendants share the link; a title gives an element its own copy.
  const CSSDescription b = along({{HT_A, {{HT_HREF, "#x"}}}, {HT_B, {{HT_TITLE, "T"}}}});
  ASSERT_NE(b.get_link(), nullptr);
  EXPECT_EQ(b.get_link()->kind, LinkObj::KIND_HREF);
  EXPECT_EQ(b.get_link()->texts[1].cpp_str(), "T");
  // The descriptions made along the path are gone once along() returns, so only the result may
  // still hold the link; a higher count would mean a reference left behind.
  EXPECT_EQ(b.get_link()->use_count, 1);
  // A title and a name without a target also create a link object, but of KIND_NONE, so a non-null
  // get_link() does not prove that there is something to follow.
  const CSSDescription named = along({{HT_P, {{HT_TITLE, "t"}, {HT_NAME, "n"}}}});
  ASSERT_NE(named.get_link(), nullptr);
  EXPECT_EQ(named.get_link()->kind, LinkObj::KIND_NONE);
  EXPECT_EQ(named.get_link()->texts[2].cpp_str(), "n");
}

TEST(CSSDescription, ParagraphFormatting) {
  const StyleSheet sheet;
  // A p in a center element: indent 0; elsewhere the style sheet's.
  EXPECT_EQ(along({{HT_CENTER, {}}, {HT_P, {}}}).paragraph.indent, 0u);
  EXPECT_EQ(along({{HT_CENTER, {}}, {HT_P, {}}}).paragraph.alignment, 3u);
  EXPECT_EQ(along({{HT_P, {}}}).paragraph.indent, sheet.defaults.paragraph.indent);
  EXPECT_EQ(along({{HT_DIV, {}}}).paragraph.indent, 0u);
  // The width of a p becomes its indent. 3em is coded as 0x10000003, with the unit in the upper
  // bits and the amount in the lower ones.
  EXPECT_EQ(along({{HT_P, {{HT_WIDTH, "3em"}}}}).paragraph.indent, 0x10000003u);
  // Spacing: height sets the space before; a paragraph break gets 5.
  EXPECT_EQ(along({{HT_P, {}}}).paragraph.space_before, 5u);
  EXPECT_EQ(along({{HT_P, {{HT_HEIGHT, "12"}}}}).paragraph.space_before, 12u);
  // A negative height is cut to 0 instead of being stored with a sign.
  EXPECT_EQ(along({{HT_P, {{HT_HEIGHT, "-12"}}}}).paragraph.space_before, 0u);
  const CSSDescription br = along({{HT_BR, {{HT_HEIGHT, "2em"}}}});
  EXPECT_EQ(br.break_kind, 2u);
  EXPECT_EQ(br.paragraph.space_before, 0x10000002u);
  EXPECT_EQ(br.paragraph.space_after, 0u);
  // Margins add up.
  EXPECT_EQ(along({{HT_BLOCKQUOTE, {}}, {HT_BLOCKQUOTE, {}}}).paragraph.left_margin, 0x10000002u);
  // Only one of ul and li brings a margin, so the item ends at 1 em, where the two blockquotes
  // above reach 1 + 1 = 2 em.
  EXPECT_EQ(along({{HT_UL, {}}, {HT_LI, {}}}).paragraph.left_margin, 0x10000001u);
  // Lists.
  const CSSDescription ul = along({{HT_UL, {}}});
  EXPECT_EQ(ul.paragraph.list_style & 0xFF, 0x05);
  EXPECT_EQ(along({{HT_OL, {}}}).paragraph.list_style & 0xFF, 0x02);
  // A value counts only under ol. Under ul, or with no value, the start is -1. A block inside the
  // item reads 0, so it does not inherit the item's start.
  EXPECT_EQ(along({{HT_OL, {}}, {HT_LI, {{HT_VALUE, "7"}}}}).paragraph.list_start, 7);
  EXPECT_EQ(along({{HT_UL, {}}, {HT_LI, {{HT_VALUE, "7"}}}}).paragraph.list_start, -1);
  EXPECT_EQ(along({{HT_OL, {}}, {HT_LI, {}}}).paragraph.list_start, -1);
  EXPECT_EQ(along({{HT_OL, {}}, {HT_LI, {}}, {HT_P, {}}}).paragraph.list_start, 0);
  // Page breaks.
  EXPECT_EQ(along({{HT_H1, {}}}).break_kind, 3u);
  // hr acts as a page break here, with break kind 3 and block kind 0. When the sheet turns forced
  // page breaks off, it gets block kind 1 instead, and h1 drops from break kind 3 to 2.
  const CSSDescription hr = along({{HT_HR, {}}});
  EXPECT_EQ(hr.break_kind, 3u);
  EXPECT_EQ(hr.block_kind, 0u);
  StyleSheet no_breaks;
  no_breaks.no_forced_page_breaks = true;
  EXPECT_EQ(along({{HT_H1, {}}}, no_breaks).break_kind, 2u);
  EXPECT_EQ(along({{HT_HR, {}}}, no_breaks).block_kind, 1u);
}

TEST(CSSDescription, BlockSurfaces) {
  const CSSDescription parent = along({{HT_DIV, {{HT_BGCOLOR, "#112233"}}}});
  EXPECT_TRUE(parent.paragraph.surface_flags & SParagraphContext::kSurfaceOwn);
  // #112233 is stored as 0x332211, and the border check below halves it byte by byte, rounding
  // down: 0x33, 0x22 and 0x11 become 0x19, 0x11 and 0x08.
  EXPECT_EQ(parent.paragraph.block_background, 0x332211u);
  // Without bordercolor the border colour is the background halved.
  EXPECT_EQ(parent.paragraph.border_color, 0x191108u);
  // The same background as the parent's: no own surface; with a border it
  // has one.
  const CSSDescription same =
      along({{HT_DIV, {{HT_BGCOLOR, "#112233"}}}, {HT_DIV, {{HT_BGCOLOR, "#112233"}}}});
  EXPECT_FALSE(same.paragraph.surface_flags & SParagraphContext::kSurfaceOwn);
  const CSSDescription bordered =
      along({{HT_DIV, {{HT_BGCOLOR, "#112233"}}},
             {HT_DIV, {{HT_BGCOLOR, "#112233"}, {HT_BORDER, "1"}, {HT_BORDERCOLOR, "red"}}}});
  EXPECT_EQ(bordered.paragraph.surface_flags,
            SParagraphContext::kSurfaceOwn | SParagraphContext::kSurfaceBorder);
  EXPECT_EQ(bordered.paragraph.border_color, 0x0000FFu);
  // A border width of 0 counts as no border, so no flag is set at all.
  EXPECT_FALSE(along({{HT_DIV, {{HT_BORDER, "0"}}}}).paragraph.surface_flags);
  // A child block does not draw its parent's surface again.
  EXPECT_FALSE(along({{HT_DIV, {{HT_BGCOLOR, "red"}}}, {HT_P, {}}}).paragraph.surface_flags &
               SParagraphContext::kSurfaceOwn);
  // Surfaces compared.
  SParagraphContext a, b;
  // compare_surface returns true for a difference, not for a match.
  EXPECT_FALSE(a.compare_surface(b));
  b.block_background = 1;
  EXPECT_TRUE(a.compare_surface(b));
  b = a;
  b.surface_flags = SParagraphContext::kSurfaceBorder;
  EXPECT_TRUE(a.compare_surface(b));
  a.surface_flags = SParagraphContext::kSurfaceBorder;
  EXPECT_FALSE(a.compare_surface(b));
  // The border colour matters only while a border is set: the same pair of colours differs here
  // and is ignored once both flags are cleared.
  b.border_color = 5;
  EXPECT_TRUE(a.compare_surface(b));
  a.surface_flags = b.surface_flags = 0;
  EXPECT_FALSE(a.compare_surface(b));
}

TEST(CSSDescription, TablesAndTagsWithoutRow) {
  StyleSheet sheet;
  // A step that stands out as the sheet's default: table must return to it, whatever step big
  // handed down.
  sheet.defaults.character.size_step = 9;
  const CSSDescription table = along({{HT_BIG, {}}, {HT_TABLE, {}}}, sheet);
  EXPECT_EQ(table.display, 3u);
  EXPECT_EQ(table.character.size_step, 9);
  const CSSDescription cell =
      along({{HT_TABLE, {}}, {HT_TR, {{HT_BGCOLOR, "red"}}}, {HT_TD, {{HT_ALIGN, "right"}}}});
  EXPECT_EQ(cell.display, 8u);
  EXPECT_EQ(cell.paragraph.alignment, 2u);
  EXPECT_EQ(cell.table_background, 0x0000FFu);  // inherited from the row
  FixedTag td(HT_TD, {{HT_BGCOLOR, "red"}});
  CSSDescription out;
  bool breaks = true, character = true, paragraph = true, background = false;
  EXPECT_TRUE(f_compute_new_css_description(td, sheet, sheet.defaults, out, breaks, character,
                                            paragraph, background));
  EXPECT_TRUE(breaks);
  EXPECT_TRUE(background);
  // A tag without a row copies its parent, flags false.
  const CSSDescription parent = along({{HT_B, {}}, {HT_A, {{HT_HREF, "x"}}}});
  FixedTag img(HT_IMG, {{HT_WIDTH, "10"}, {HT_ALIGN, "left"}});
  EXPECT_FALSE(f_compute_new_css_description(img, sheet, parent, out, breaks, character, paragraph,
                                             background));
  // breaks and background come in as true from the td call, so this also shows that the function
  // clears the flags itself.
  EXPECT_FALSE(breaks || character || paragraph || background);
  EXPECT_EQ(out.character.style, parent.character.style);
  EXPECT_EQ(out.paragraph.indent, parent.paragraph.indent);
  EXPECT_EQ(out.get_link(), parent.get_link());
  // The link is shared by pointer, not copied, and parent and out are its two holders.
  EXPECT_EQ(parent.get_link()->use_count, 2);
}

TEST(CSSDescription, CodedLengthArithmetic) {
  // A coded length has its sign in the top bit, its unit in the next three (1 for em, 2 for
  // percent) and its amount in the low 28. factor multiplies b, so -1 subtracts: 1 em - 3 em = -2
  // em, which is 0x80000000 + 0x10000000 + 2.
  struct Case {
    uint32_t a, b;
    int32_t factor;
    uint32_t sum;
  } sums[] = {
      {0x10000001, 0x10000002, 1, 0x10000003},   // 1 em + 2 em
      {0x10000001, 10, 1, 0x10000001},           // 1 em + 10 pixels: a
      {0, 10, 1, 10},                            // 0 + 10
      {0x10000000, 0x20000005, 1, 0x20000005},   // units differ, a is 0: b
      {0x10000001, 0x10000003, -1, 0x90000002},  // 1 em - 3 em
      {0x0FFFFFFF, 0x0FFFFFFF, 1, 0x0FFFFFFF},   // saturates
      {0x8FFFFFFF, 0x0FFFFFFF, -1, 0x8FFFFFFF},
  };
  // Lengths in different units are not added: a wins unless its amount is 0, and then b is taken.
  // Sums stop at 0x0FFFFFFF, as a larger amount would spill into the unit bits.
  for (const Case& c : sums) EXPECT_EQ(f_cumulate_attr_coded(c.a, c.b, c.factor), c.sum) << c.a;
  // Percentages of the reference, em multiples, plain values.
  EXPECT_EQ(f_absolutize(0x20000032, 12, 300), 150u);
  // 50 percent of 300 is 150, or 0x96, and the sign bit carries over to the result.
  EXPECT_EQ(f_absolutize(0xA0000032, 12, 300), 0x80000096u);  // -50%
  // 3 em at a size of 12 make 36. The reference plays no part, so 0 is fine.
  EXPECT_EQ(f_absolutize(0x10000003, 12, 0), 36u);
  EXPECT_EQ(f_absolutize(0x30000003, 12, 300), 1u);
  EXPECT_EQ(f_absolutize(0x40000007, 12, 300), 7u);
  EXPECT_EQ(f_absolutize(0x80000007, 12, 300), 0x80000007u);
  // A large percentage of a large reference neither overflows nor wraps.
  EXPECT_EQ(f_absolutize(0x20000000 | 5000, 12, 0xFFFFFFFF), 0x0FFFFFFFu);
  // 200 percent of 1000000 lies below the cap of 0x0FFFFFFF, so it must come out exact.
  EXPECT_EQ(f_absolutize(0x20000000 | 200, 12, 1000000), 2000000u);
  // This product needs about 44 bits, so it cannot be formed in a uint32_t before the cap is
  // applied.
  EXPECT_EQ(f_absolutize(0x10000000 | 0x0FFFFFFF, 0xFFFF, 0), 0x0FFFFFFFu);
}

}  // namespace
