// Link objects (from tag attributes, and the kinds set by the reader) and
// the surfaces of table parts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Foundation/Memory.h"
#include "TagTestSupport.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/LinkObj.h"
#include "TavoFormat/SurfaceContext.h"

namespace {

using Attributes = std::vector<std::pair<uint32_t, std::string>>;

// "KIND:TEXT" of the link of a tag with these attributes, "-" for none.
std::string link_of(const Attributes& attributes) {
  FixedTag tag(HT_A, attributes);
  LinkObj* link = nullptr;
  f_compute_new_link_object(tag, link);
  // A tag that makes no link leaves the pointer null. The table below writes that case as "-".
  if (!link) return "-";
  // A file-position link carries its target as a number in position, so "0000000123" comes out as
  // "3:123" without the leading zeros. For the other kinds the target is the text in texts[0].
  std::string s = std::to_string(link->kind) + ":" +
                  (link->kind == LinkObj::KIND_FILEPOS ? std::to_string(link->position)
                                                       : link->texts[0].cpp_str());
  if (!link->texts[2].is_empty()) s += " name=" + link->texts[2].cpp_str();
  // The link is released only after its texts have been copied into s; the early return above has
  // nothing to release.
  link->release();
  return s;
}

// Each row pairs a tag's attributes with the string link_of must give. The kinds are written as
// digits, so the rows also pin the numeric values of the KIND constants, and renumbering them
// breaks this test.
TEST(LinkObj, FromTagAttributes) {
  struct Case {
    Attributes attributes;
    std::string link;
  } cases[] = {
      {{}, "-"},
      {{{HT_NAME, "n"}}, "-"},
      {{{HT_HREF, "a.html"}}, "1:a.html"},
      {{{HT_FILEPOS, "0000000123"}}, "3:123"},
      {{{HT_FILEPOS, "123"}, {HT_HREF, "a.html"}}, "3:123"},
      // A filepos of X characters suppresses the href...
      {{{HT_FILEPOS, "XXXXXXXXXX"}, {HT_HREF, "a.html"}}, "-"},
      // ... but not a script.
      {{{HT_FILEPOS, "XXXX"}, {HT_HREF, "a.html"}, {HT_ONCLICK, "go()"}}, "4:go()"},
      {{{HT_HREF, "a.html"}, {HT_ONCLICK, "go()"}}, "4:go()"},
      {{{HT_HREF, "buy.html"}, {HT_ID, "BUY"}}, "12:buy.html"},
      {{{HT_HREF, "more"}, {HT_ID, "Details"}}, "13:more"},
      {{{HT_HREF, "x"}, {HT_ID, "buyer"}}, "1:x"},
      {{{HT_HREF, "x"}, {HT_NAME, "here"}}, "1:x name=here"},
      // A filepos that does not code is absent.
      {{{HT_FILEPOS, "12Z"}, {HT_HREF, "x"}}, "1:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(link_of(c.attributes), c.link);
}

// One link object goes through all the setters in turn, so each call must replace the kind that
// the call before it left behind.
TEST(LinkObj, KindsSetByTheReader) {
  LinkObj link;
  link.set_function_call(3, 4);
  EXPECT_EQ(link.kind, LinkObj::KIND_CALL);
  EXPECT_EQ(link.index1, 3);
  EXPECT_EQ(link.index2, 4);
  // The unsigned third argument selects the numeric overload, whose value ends up in position; a
  // StrDescriptor in the same place goes to texts[0].
  link.set_function_call(5, 6, 77u);
  EXPECT_EQ(link.kind, LinkObj::KIND_CALL_NUMBER);
  EXPECT_EQ(link.position, 77);
  EXPECT_TRUE(link.set_function_call(1, 2, StrDescriptor(std::string("arg"))));
  EXPECT_EQ(link.kind, LinkObj::KIND_CALL_TEXT);
  EXPECT_EQ(link.texts[0].cpp_str(), "arg");

  SDicEntry entries[3];
  // The values 10, 11 and 12 make the start index visible: from start 1 with count 2 the link
  // holds 11 and 12, so its first entry must read 11.
  for (int i = 0; i < 3; ++i) entries[i].a = 10 + i;
  ASSERT_TRUE(link.set_dic_entries(entries, 1, 2, StrDescriptor(std::string("word")),
                                   StrDescriptor(std::string("label")), false));
  EXPECT_EQ(link.kind, LinkObj::KIND_DICTIONARY);
  EXPECT_EQ(link.position, 2);
  ASSERT_EQ(link.get_dic_entry_count(), 2u);
  EXPECT_EQ(link.get_dic_entries()[0].a, 11);
  // With no source array the link makes the single entry itself and fills in the defaults checked
  // below. The last argument alone turns the kind into the flagged one.
  ASSERT_TRUE(link.set_dic_entries(nullptr, 0, 1, StrDescriptor(), StrDescriptor(), true));
  EXPECT_EQ(link.kind, LinkObj::KIND_DICTIONARY_FLAGGED);
  const SDicEntry& fresh = link.get_dic_entries()[0];
  EXPECT_EQ(
      std::vector<int32_t>({fresh.a, fresh.b, fresh.c, fresh.unfilled, fresh.d, fresh.e, fresh.f}),
      std::vector<int32_t>({-1, -1, 0, 1, -1, 0, 0}));

  // The word is passed before the list, but texts[0] holds them the other way round, joined by a
  // backtick. get_wordlist_book splits them again at that mark.
  ASSERT_TRUE(link.set_wordlist_entry(
      StrDescriptor(std::string("word")), StrDescriptor(std::string("list")),
      StrDescriptor(std::string("l")), StrDescriptor(std::string("n")), 9, 2));
  EXPECT_EQ(link.kind, LinkObj::KIND_WORDLIST);
  EXPECT_EQ(link.texts[0].cpp_str(), "list`word");
  StrDescriptor word, list;
  link.get_wordlist_book(word, list);
  EXPECT_EQ(word.cpp_str(), "word");
  EXPECT_EQ(list.cpp_str(), "list");
  // Without a backtick the whole text is the word. list still holds "list" from the call before,
  // so this also shows that the output is cleared and not left alone.
  link.texts[0] = StrDescriptor(std::string("plain"));
  link.get_wordlist_book(word, list);
  EXPECT_EQ(word.cpp_str(), "plain");
  EXPECT_TRUE(list.is_empty());

  // copy takes every field.
  ASSERT_TRUE(link.set_dic_entries(entries, 0, 3, StrDescriptor(std::string("w")),
                                   StrDescriptor(std::string("l")), false));
  LinkObj other;
  ASSERT_TRUE(other.copy(link));
  EXPECT_EQ(other.kind, link.kind);
  EXPECT_EQ(other.position, link.position);
  EXPECT_EQ(other.texts[1].cpp_str(), "l");
  ASSERT_EQ(other.get_dic_entry_count(), 3u);
  // The copy owns a separate entry array; sharing one would tie the two objects' lifetimes
  // together.
  EXPECT_NE(other.get_dic_entries(), link.get_dic_entries());
  EXPECT_EQ(other.get_dic_entries()[2].a, 12);
  // Out of memory: the entries are not copied and the object keeps its
  // fields.
  LinkObj third;
  // Zero makes the very next allocation fail. The injection is switched off again straight after
  // the copy, so the checks that follow can allocate.
  f_fail_allocation_after(0);
  EXPECT_FALSE(third.copy(link));
  f_fail_allocation_after(-1);
  EXPECT_EQ(third.kind, LinkObj::KIND_NONE);
  EXPECT_EQ(third.get_dic_entry_count(), 0u);
}

TEST(SurfaceContext, SidesInheritWiderOrGreaterBorders) {
  SSurfaceContext row;
  row.set_border(1, 3, 0x0000FF);
  row.background = 0x00FF00;
  row.vertical_alignment = 1;
  SSurfaceContext cell;
  cell.set_border(1, 2, 0xFF0000);
  cell.sides[0].border |= 0xABCD0000;  // the caller's upper half
  // Mask 0x5 is binary 0101 and picks sides 0 and 2. Side 0 therefore takes the parent's width 3
  // over its own 2, while side 1 keeps width 2.
  cell.inherit(row, 0x5);              // top and bottom
  EXPECT_EQ(cell.sides[0].get_width(), 3u);
  EXPECT_EQ(cell.sides[0].color, 0x0000FFu);
  EXPECT_EQ(cell.sides[0].border >> 16, 0xABCDu);
  EXPECT_EQ(cell.sides[1].get_width(), 2u);  // not in the mask
  EXPECT_EQ(cell.sides[1].color, 0xFF0000u);
  // Background and alignment do not depend on the side mask: they pass down because the cell has
  // not set them.
  EXPECT_EQ(cell.background, 0x00FF00u);
  EXPECT_EQ(cell.vertical_alignment, 1u);
  // Equal widths: the greater style wins; a narrower parent loses.
  SSurfaceContext a, b;
  a.set_border(2, 2, 1);
  b.set_border(3, 2, 2);
  a.inherit(b, 0xF);
  EXPECT_EQ(a.sides[3].get_style(), 3u);
  EXPECT_EQ(a.sides[3].color, 2u);
  SSurfaceContext narrow;
  // Style 9 beats style 3, but width 1 loses to width 2, so the width has to be compared before
  // the style.
  narrow.set_border(9, 1, 7);
  a.inherit(narrow, 0xF);
  EXPECT_EQ(a.sides[2].get_style(), 3u);
  // Set values are kept.
  a.background = 5;
  // Zero counts as a set alignment; the unset value is 8, as the next test shows. Code that took
  // zero for unset would pick up the row's 1 here.
  a.vertical_alignment = 0;
  a.inherit(row, 0);
  EXPECT_EQ(a.background, 5u);
  EXPECT_EQ(a.vertical_alignment, 0u);
}

TEST(SurfaceContext, PaddingAndMargins) {
  SSurfaceContext s;
  EXPECT_EQ(s.background, SSurfaceContext::kTransparent);
  EXPECT_EQ(s.vertical_alignment, 8u);
  s.sides[2].padding = 4;
  // The default fills only sides that have no padding yet, so side 2 keeps its 4. set_padding
  // below overwrites every side, that one included.
  s.defaults_padding_to(7);
  EXPECT_EQ(s.sides[0].padding, 7u);
  EXPECT_EQ(s.sides[2].padding, 4u);
  s.set_padding(1);
  s.set_margin(0x10000002);
  for (const SSurfaceSide& side : s.sides) {
    EXPECT_EQ(side.padding, 1u);
    EXPECT_EQ(side.margin, 0x10000002u);
  }
  // 0x1F keeps its low four bits (0xF) and 0x1FFF its low twelve (0xFFF). Together they fill the
  // lower 16 bits of border, so neither can spill into the upper half that inherit must preserve.
  s.sides[0].set_border(0x1F, 0x1FFF, 3);  // style and width cut to their bits
  EXPECT_EQ(s.sides[0].get_style(), 0xFu);
  EXPECT_EQ(s.sides[0].get_width(), 0xFFFu);
}

}  // namespace
