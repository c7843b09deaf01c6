// List items: marker texts of each list-style-type, ordinals (start,
// value, nested lists), and what markers do to the layout (an outside one
// takes no room but keeps a line for an empty item; an inside one opens the
// first line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/RenderListItem.h"

namespace list_layout_test {
namespace {

using namespace WebCore;
using webengine_test::LaidOut;
using webengine_test::layOut;
using webengine_test::utf8;

using namespace list_style_type;

TEST(ListMarker, TextOfEachStyle) {
  struct Case {
    int ordinal, type;
    const char* text;
  } cases[] = {
      {1, kDisc, "\u2022 "},
      {1, kCircle, "\u25E6 "},
      {9, kSquare, "\u25A0 "},
      {2, kDisclosureOpen, "\u25BE "},
      {2, kDisclosureClosed, "\u25B8 "},
      {7, kDecimal, "7. "},
      {-3, kDecimal, "-3. "},
      {5, kDecimalLeadingZero, "05. "},
      {12, kDecimalLeadingZero, "12. "},
      {1994, kLowerRoman, "mcmxciv. "},
      {4, kUpperRoman, "IV. "},
      {4000, kUpperRoman, "4000. "},  // past roman: decimal
      {0, kLowerRoman, "0. "},
      {1, kLowerAlpha, "a. "},
      {26, kLowerLatin, "z. "},
      {27, kUpperAlpha, "AA. "},
      {703, kUpperLatin, "AAA. "},
      {0, kLowerAlpha, "0. "},
      {25, kLowerGreek, "\u03B1\u03B1. "},  // after omega
      // Additive styles (Armenian, Georgian, Hebrew, with fifteen and
      // sixteen as nine and six, nine and seven), the Japanese alphabets and
      // iroha, and the Chinese informal numbers (no one before a ten of ten
      // to nineteen, one zero between digits, none after), with their
      // suffixes: each alike with Chromium's markers.
      {2345, kArmenian, "\u054D\u0545\u053D\u0535. "},
      {5, kUpperArmenian, "\u0535. "},
      {5, kLowerArmenian, "\u0565. "},
      {10000, kArmenian, "10000. "},  // past the style's reach: decimal
      {13, kGeorgian, "\u10D8\u10D2. "},
      {15, kHebrew, "\u05D8\u05D5. "},
      {116, kHebrew, "\u05E7\u05D8\u05D6. "},
      {1, kHiragana, "\u3042\u3001"},
      {49, kHiragana, "\u3042\u3042\u3001"},
      {0, kHiragana, "0\u3001"},  // decimal, the suffix kept
      {2, kKatakanaIroha, "\u30ED\u3001"},
      {3, kKatakana, "\u30A6\u3001"},
      {3, kHiraganaIroha, "\u306F\u3001"},
      {10, kCjkIdeographic, "\u5341\u3001"},
      {11, kCjkIdeographic, "\u5341\u4E00\u3001"},
      {20, kCjkIdeographic, "\u4E8C\u5341\u3001"},
      {101, kCjkIdeographic, "\u4E00\u767E\u96F6\u4E00\u3001"},
      {110, kCjkIdeographic, "\u4E00\u767E\u4E00\u5341\u3001"},
      {1001, kCjkIdeographic, "\u4E00\u5343\u96F6\u4E00\u3001"},
      {0, kCjkIdeographic, "\u96F6\u3001"},
      {-3, kCjkIdeographic, "\u8CA0\u4E09\u3001"},
      // Other scripts' digits; the Chinese, Japanese and Korean numbers of
      // each style (formal ones keep the one before a ten), out of their
      // reach in ideographic digits (those in decimal below zero); the
      // earthly branches and heavenly stems, one symbol each; the Ethiopic
      // numbers by pairs of digits. (Each of these styles was none.)
      {-12, kArabicIndic, "-\u0661\u0662. "},
      {2024, kDevanagari, "\u0968\u0966\u0968\u096A. "},
      {7, kThai, "\u0E57. "},
      {40, kPersian, "\u06F4\u06F0. "},
      {305, kCjkDecimal, "\u4E09\u3007\u4E94\u3001"},
      {-5, kCjkDecimal, "-5\u3001"},
      {12, kTradChineseFormal, "\u58F9\u62FE\u8CB3\u3001"},
      {15, kSimpChineseInformal, "\u5341\u4E94\u3001"},
      {20, kSimpChineseFormal, "\u8D30\u62FE\u3001"},
      {-7, kSimpChineseInformal, "\u8D1F\u4E03\u3001"},
      {1111, kJapaneseInformal, "\u5343\u767E\u5341\u4E00\u3001"},
      {2022, kJapaneseInformal, "\u4E8C\u5343\u4E8C\u5341\u4E8C\u3001"},
      {0, kJapaneseInformal, "\u3007\u3001"},
      {-3, kJapaneseInformal, "\u30DE\u30A4\u30CA\u30B9\u4E09\u3001"},
      {2305, kJapaneseFormal, "\u5F10\u9621\u53C2\u767E\u4F0D\u3001"},
      {12345, kJapaneseFormal, "\u4E00\u4E8C\u4E09\u56DB\u4E94\u3001"},
      {21, kKoreanHangulFormal, "\uC774\uC2ED\uC77C, "},
      {11, kKoreanHanjaInformal, "\u5341\u4E00, "},
      {-12, kKoreanHanjaFormal, "\uB9C8\uC774\uB108\uC2A4 \u58F9\u62FE\u8CB3, "},
      {12, kCjkEarthlyBranch, "\u4EA5\u3001"},
      {13, kCjkEarthlyBranch, "\u4E00\u4E09\u3001"},
      {10, kCjkHeavenlyStem, "\u7678\u3001"},
      {1, kEthiopicNumeric, "\u1369/ "},
      {123, kEthiopicNumeric, "\u137B\u1373\u136B/ "},
      {10000, kEthiopicNumeric, "\u137C/ "},
      {12345, kEthiopicNumeric, "\u137C\u1373\u136B\u137B\u1375\u136D/ "},
      {3, kNone, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8(listMarkerText(c.ordinal, c.type)), c.text) << c.ordinal << " " << c.type;
  MarkerShape shape;
  EXPECT_TRUE(listMarkerShape(kCircle, shape));
  EXPECT_EQ(shape, MarkerShape::Circle);
  EXPECT_FALSE(listMarkerShape(kDecimal, shape));
}

TEST(ListMarker, OrdinalsFollowStartValueAndNesting) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><ol start=7><li id=a>a<li id=b value=20>b<li id=c>c"
      "<ol><li id=n1>n<li id=n2>n<ul><li id=d>d</ul></ol><li id=e>e</ol>"
      "<ol start=x><li id=f>f</ol><ol start=-2><li id=g>g<li id=h>h</ol>"
      "<div><li id=loose1>x<li id=loose2>y</div>"
      "<ul style='list-style-type:lower-roman'><li id=r value=99999999999>r<li id=r2>r</ul>");
  struct Case {
    const char* id;
    int ordinal;
    const char* text;
  } cases[] = {
      {"a", 7, "7. "},
      {"b", 20, "20. "},
      {"c", 21, "21. "},  // value resets the count
      {"n1", 1, "1. "},
      {"n2", 2, "2. "},
      {"d", 1, "\u25A0 "},  // nested lists count apart; squares in a third list
      {"e", 22, "22. "},    // the outer list goes on
      {"f", 1, "1. "},
      {"g", -2, "-2. "},
      {"h", -1, "-1. "},  // a bad start is 1
      {"loose1", 1, "\u2022 "},
      {"loose2", 2, "\u2022 "},  // outside any list
      {"r", 1000000000, "1000000000. "},
      {"r2", 1000000000, "1000000000. "},  // clamped
  };
  for (const Case& c : cases) {
    RenderObject* o = laid.rendererOf(c.id);
    ASSERT_TRUE(o && o->isListItem()) << c.id;
    const auto* item = static_cast<const RenderListItem*>(o);
    EXPECT_EQ(item->ordinal(), c.ordinal) << c.id;
    EXPECT_EQ(utf8(item->markerText()), c.text) << c.id;
  }
}

// A string list-style-type is the marker as it stands, inherited by the
// items, through the shorthand too; a keyword after it takes its place.
// (A string made the declaration invalid: dash lists showed discs.)
TEST(ListMarker, AStringIsTheMarkerAsItStands) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><ul style='list-style-type:\"\\2013  \"'><li id=a>a<li id=b "
      "style='list-style-type:square'>b<li id=c>c</ul>"
      "<ol style='list-style:\"\u2605\" inside'><li id=d>d</ol>"
      "<ul style='list-style-type:\"x\" disc'><li id=e>e</ul>");
  const struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"a", "\u2013 "}, {"b", "\u25A0 "}, {"c", "\u2013 "},
      {"d", "\u2605"},  {"e", "\u2022 "},  // two values: the declaration is invalid
  };
  for (const auto& c : cases) {
    RenderObject* o = laid.rendererOf(c.id);
    ASSERT_TRUE(o && o->isListItem()) << c.id;
    EXPECT_EQ(utf8(static_cast<const RenderListItem*>(o)->markerText()), c.text) << c.id;
  }
}

// A line may break after an inside marker, whose text keeps its spaces:
// a word too wide to follow it goes to the next line, as in Chromium (it
// stayed beside the marker and ran out of the item); as its item wraps,
// so does the marker (within ideographic numbers too), and an item that
// does not wrap breaks after it no more. The heights are Chromium's. (A
// marker never wrapped, and a line broke after it in a nowrap item.)
TEST(ListMarker, ALineMayBreakAfterAnInsideMarker) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'>"
      "<ul style='margin:0;padding:0;list-style-position:inside;width:60px'><li id=a>xxxxxxxxxx"
      "<li id=b>xxxx xxxxxx</ul><ol style='margin:0;padding:0;list-style-position:inside;"
      "width:60px'><li id=c>xxxxxxxxxx</ol><ul style='margin:0;padding:0;"
      "list-style-position:inside;width:200px'><li id=d>xxxxxxxxxx</ul>"
      "<ol reversed start=-3 style='margin:0;padding:0;list-style:cjk-ideographic inside;"
      "width:100px;font-family:IPAMincho'><li id=e><q>verse</q></ol>"
      "<ul style='margin:0;padding:0;list-style-position:inside;width:20px;white-space:nowrap'>"
      "<li id=f>xxxxxxxxxx</ul>");
  const struct {
    const char* id;
    int height;
  } cases[] = {{"a", 38}, {"b", 38}, {"c", 38}, {"d", 19}, {"e", 32}, {"f", 19}};
  for (const auto& c : cases) EXPECT_EQ(laid.rect(c.id)[3], c.height) << c.id;
}

// An inside marker keeps its item's style on a first line of its own
// style, as browsers draw it, the text after it where the item's font puts
// it. (The marker was drawn in the line's size, 30 px, and colour.) The
// places are Chromium's.
TEST(ListMarker, AnInsideMarkerKeepsItsItemsStyleOnAStyledFirstLine) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><style>.x::first-line{font-size:30px;color:red}</style><body "
      "style='margin:0;font:16px \"DejaVu Sans\"'><ol style='margin:0;padding:0;"
      "list-style-position:inside'><li class=x><span id=t>Numbered</span></li></ol><ul "
      "style='margin:0;padding:0;list-style-position:inside'><li class=x id=i><span "
      "id=u>Item</span></li></ul>");
  EXPECT_NEAR(laid.rect("t")[0], 20, 1);
  EXPECT_NEAR(laid.rect("u")[0], 22, 1);
  const RenderObject* item = laid.rendererOf("i");
  ASSERT_TRUE(item);
  const RenderObject* marker = item->firstChild();
  while (marker && !marker->isListMarker()) marker = marker->nextInPreOrder(item);
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->firstLineStyle().color(), marker->style().color());
}

// An inside disclosure marker takes its triangle's 0.66 em and 0.4 em
// after it, at any font size (it took its text's width, "\u25B8 "), in
// either direction. Boxes are Chromium's.
TEST(ListMarker, AnInsideDisclosureMarkerTakesItsTriangleAndAGap) {
  std::string page = "<!DOCTYPE html><body style='font-family:\"DejaVu Serif\"'>";
  for (const char* size : {"8px", "16px", "50px"})
    for (const char* dir : {"ltr", "rtl"})
      page += std::string(
                  "<ul style='margin:0;padding:0;list-style:disclosure-closed inside;"
                  "direction:") +
              dir + ";font-size:" + size + "'><li><span id=" + dir + size +
              " style='display:inline-block;width:50px;height:5px'></span></ul>";
  const LaidOut laid = layOut(page);
  webengine_test::expectBoxesNear(laid, {{"ltr8px", 16.45f, 10, 50, 5},
                                         {"rtl8px", 533.55f, 19, 50, 5},
                                         {"ltr16px", 24.94f, 36, 50, 5},
                                         {"rtl16px", 525.06f, 55, 50, 5},
                                         {"ltr50px", 61, 105, 50, 5},
                                         {"rtl50px", 489, 163, 50, 5}});
}

// An inside marker's text is isolated from the content's directions, as
// browsers set it: in a right-to-left item a picture between it and
// left-to-right text stays beside it at the right, not joined to the text's
// run. Boxes are Chromium's. (The marker, the picture and the text made one
// left-to-right run at the line's end.)
TEST(ListMarker, AnInsideMarkerIsIsolatedFromTheContentsDirections) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><style>body{font-family:'DejaVu Serif';direction:rtl}ol{margin:0;"
      "padding:0;list-style:lower-alpha inside}span{display:inline-block;width:50px;"
      "height:20px}</style><ol><li><span id=a></span>a</li></ol><ol><li><span id=b></span>"
      "</li></ol><ol style='list-style-type:decimal'><li>x<span id=c></span></li></ol>");
  webengine_test::expectBoxesNear(
      laid, {{"a", 522.28f, 8, 50, 20}, {"b", 522.28f, 32, 50, 20}, {"c", 512.61f, 56, 50, 20}});
}

// ::marker styles the marker of the items it matches: its colour and font,
// and its string content replaces the marker's text (none leaves no
// marker). A marker given other text is no bullet shape. (::marker was an
// unknown pseudo-element, so its rules were dropped.)
TEST(ListMarker, TheMarkerPseudoElementStylesAndReplacesTheMarker) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><style>li.m::marker { color: rgb(200, 0, 0); font-size: 24px }"
      "ul.c li::marker { content: '\u2192 ' } li.n::marker { content: none }</style>"
      "<ul><li id=m class=m>m<li id=p>p</ul><ul class=c><li id=c>c</ul>"
      "<ol style='list-style-position:inside'><li id=n class=n>n</ol>");
  auto item = [&](const char* id) {
    RenderObject* o = laid.rendererOf(id);
    EXPECT_TRUE(o && o->isListItem()) << id;
    return static_cast<const RenderListItem*>(o);
  };
  const RenderListItem* m = item("m");
  EXPECT_EQ(m->markerStyle().color(), 0xFFC80000u);
  EXPECT_EQ(m->markerStyle().fontSize(), 24);
  EXPECT_EQ(utf8(m->markerText()), "\u2022 ");
  MarkerShape shape;
  EXPECT_TRUE(markerIsBullet(m->markerStyle(), m->markerText(), shape));
  const RenderListItem* p = item("p");
  EXPECT_EQ(&p->markerStyle(), &p->style());
  const RenderListItem* c = item("c");
  EXPECT_EQ(utf8(c->markerText()), "\u2192 ");
  EXPECT_FALSE(markerIsBullet(c->markerStyle(), c->markerText(), shape));
  EXPECT_EQ(utf8(item("n")->markerText()), "");
}

TEST(ListMarker, ReversedListsCountDownFromTheirItemsOrTheirStart) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><ol reversed><li id=a>a<li id=b>b<li id=c>c"
      "<ol reversed><li id=n1>n<li id=n2>n</ol></ol>"
      "<ol reversed start=10><li id=d>d<li id=e value=3>e<li id=f>f</ol>"
      "<ol reversed><li id=g>g</ol>"
      "<ol reversed start=-999999999999><li id=h>h<li id=i>i</ol>"
      "<ul reversed><li id=u1 style='list-style-type:decimal'>u<li id=u2 "
      "style='list-style-type:decimal'>u</ul>");
  struct Case {
    const char* id;
    int ordinal;
  } cases[] = {
      {"a", 3},  {"b", 2},           {"c", 1},            // three items of its own
      {"n1", 2}, {"n2", 1},                               // the nested list counts its own
      {"d", 10}, {"e", 3},           {"f", 2},            // value moves the count
      {"g", 1},  {"h", -1000000000}, {"i", -1000000000},  // clamped
      {"u1", 1}, {"u2", 2},                               // only ordered lists reverse
  };
  for (const Case& c : cases) {
    RenderObject* o = laid.rendererOf(c.id);
    ASSERT_TRUE(o && o->isListItem()) << c.id;
    EXPECT_EQ(static_cast<const RenderListItem*>(o)->ordinal(), c.ordinal) << c.id;
  }
}

// An item's counter-set of list-item sets its ordinal (before its value
// attribute), its counter-increment of list-item the step from the item
// before (in reversed lists too); the list's counter-reset does not number
// the markers. ::marker content shows the list-item counter. (Both were
// ignored: markers counted by one, ::marker content lost its counters.)
TEST(ListMarker, ItemsCounterPropertiesStepAndSetTheirOrdinals) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><style>.m li::marker { content: '<' counters(list-item, '.') '> ' }</style>"
      "<ol><li id=a style='counter-increment: list-item -1'>a<li id=b>b"
      "<li id=c style='counter-increment: list-item 3'>c<li id=d style='counter-increment: none'>d"
      "<li id=e style='counter-set: list-item 7' value=2>e<li id=f>f</ol>"
      "<ol reversed><li id=g style='counter-increment: list-item 1'>g<li id=h>h</ol>"
      "<ol style='counter-reset: list-item 20'><li id=i>i<li id=j value=9>j</ol>"
      "<ol class=m start=4><li id=k>k<li id=l value=9>l<ol><li id=m>m</ol></ol>"
      "<style>li.a::marker { content: attr(data-n) ') ' }</style>"
      "<ul><li id=n class=a data-n=iv>n</ul>");
  struct Case {
    const char* id;
    int ordinal;
    const char* text;
  } cases[] = {
      {"a", -1, "-1. "}, {"b", 0, "0. "},  {"c", 3, "3. "},    {"d", 4, "4. "},  {"e", 7, "7. "},
      {"f", 8, "8. "},   {"g", 4, "4. "},  {"h", 3, "3. "},    {"i", 1, "1. "},  {"j", 9, "9. "},
      {"k", 4, "<4> "},  {"l", 9, "<5> "}, {"m", 1, "<5.1> "}, {"n", 1, "iv) "},
  };
  for (const Case& c : cases) {
    RenderObject* o = laid.rendererOf(c.id);
    ASSERT_TRUE(o && o->isListItem()) << c.id;
    const auto* item = static_cast<const RenderListItem*>(o);
    EXPECT_EQ(item->ordinal(), c.ordinal) << c.id;
    EXPECT_EQ(utf8(item->markerText()), c.text) << c.id;
  }
}

TEST(ListMarker, OutsideMarkersTakeNoRoomAndInsideOnesOpenTheLine) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px serif'>"
      "<ul style='margin:0;padding-left:40px'><li id=out><span id=outText>x</span>"
      "<li id=empty style='line-height:30px'><li id=none style='list-style-type:none'>"
      "<li id=block><div id=inner style='height:50px'></div></ul>"
      "<ul style='margin:0;padding-left:40px;list-style-position:inside'>"
      "<li><span id=disc>x</span><li style='font-size:32px'><span id=disc32>x</span>"
      "<li style='list-style-type:none'><span id=noneIn>x</span>"
      "<li><div id=afterBlock style='height:10px'></div></ul>");
  struct Case {
    const char* id;
    std::vector<int> rect;
  } cases[] = {
      {"outText", {40, 0, -1, -1}},       // the marker stands outside the content box
      {"empty", {40, 19, 560, 30}},       // one line for the marker alone
      {"none", {40, 49, 560, 0}},         // no marker, no line
      {"inner", {40, 49, 560, 50}},       // the marker beside a block's first line
      {"disc", {62, -1, -1, -1}},         // a bullet: 7 px of shape, an em, a pixel less
      {"disc32", {83, -1, -1, -1}},       // 12 px of shape at 32 px
      {"noneIn", {40, -1, -1, -1}},       // nothing before the text
      {"afterBlock", {40, -1, 560, 10}},  // the marker on its own line above the block
  };
  for (const Case& c : cases) {
    const std::vector<int> r = laid.rect(c.id);
    ASSERT_EQ(r.size(), 4u) << c.id;
    for (size_t k = 0; k < 4; ++k) {
      if (c.rect[k] >= 0) {
        EXPECT_EQ(r[k], c.rect[k]) << c.id << " field " << k;
      }
    }
  }
  // The block after an inside marker's own line starts one line lower.
  EXPECT_GT(laid.rect("afterBlock")[1], laid.rect("noneIn")[1] + 19);
}

// Quirks mode: an item that starts with a ul or ol (white space before it
// aside) has its marker on a line of its own above the list; other first
// blocks, and standards mode, keep the marker beside the list's first line
// (an inside marker has its own line in either mode); an item without a
// marker has no line for it (one of list-style-type none had).
// Tops as Chromium lays them out (16 px serif, lines of 19 px).
TEST(ListMarker, InQuirksModeAMarkerBeforeANestedListTakesALineOfItsOwn) {
  const std::string items =
      "<body style='margin:0;font:16px serif'>"
      "<ul style='margin:0'><li><ul id=ul><li>a</li></ul></li></ul>"
      "<ol style='margin:0'><li> <ol id=ol><li>b</li></ol></li></ol>"
      "<ul style='margin:0'><li><div><ul id=inDiv><li>c</li></ul></div></li></ul>"
      "<ul style='margin:0'><li><p id=p style='margin:0'>d</p></li></ul>"
      "<ul style='margin:0'><li style='list-style-position:inside'><ul id=inside><li>e</li></ul>"
      "</li></ul>"
      "<ul style='margin:0'><li style='list-style-type:none'><ul id=none><li>f</li></ul></li></ul>";
  const struct {
    const char* id;
    int quirksTop, standardsTop;
  } cases[] = {
      {"ul", 19, 0}, {"ol", 57, 19},      {"inDiv", 76, 38},
      {"p", 95, 57}, {"inside", 133, 95}, {"none", 152, 114},
  };
  const LaidOut quirks = layOut(items);
  const LaidOut standards = layOut("<!DOCTYPE html>" + items);
  for (const auto& c : cases) {
    EXPECT_EQ(quirks.rect(c.id)[1], c.quirksTop) << c.id;
    EXPECT_EQ(standards.rect(c.id)[1], c.standardsTop) << c.id;
  }
}

// Quirks mode: an li outside any ul, ol, menu or dir has its marker
// inside, unless a style puts it outside; standards mode keeps every marker
// outside, and a list inside such an item its own items' markers too.
// Starts of the content after the marker are Chromium's. (An item in a
// list takes the list's position, inside ones too.)
TEST(ListMarker, InQuirksModeAnItemOutsideAnyListHasItsMarkerInside) {
  const std::string items =
      "<html><head><meta charset='utf-8'><style>body{font-family:'DejaVu Serif'}"
      "span{display:inline-block;width:50px;height:5px}</style></head><body>"
      "<li><span id=alone></span></li><div><li><span id=inDiv></span></li></div>"
      "<ul><div><li><span id=deepInList></span></li></div></ul>"
      "<menu><li><span id=inMenu></span></li></menu>"
      "<li style='list-style-type:decimal'><span id=decimal></span></li>"
      "<table><tr><td><li><span id=inCell></span></li></td></tr></table>"
      "<li style='list-style-position:outside'><span id=outside></span></li>"
      "<ol style='list-style-position:inside;padding:0'><li><span id=listInside></span></ol>"
      "<li><ol><li><span id=nested></span></ol></li>"
      "<li style='list-style-position:inside'><ol><li><span id=nestedInside></span></ol></li>"
      "</body></html>";
  const LaidOut quirks = layOut(items);
  const LaidOut standards = layOut("<!DOCTYPE html>" + items);
  const struct {
    const char* id;
    float quirksX, standardsX;
  } cases[] = {
      {"alone", 30, 8},
      {"inDiv", 30, 8},
      {"deepInList", 48, 48},
      {"inMenu", 48, 48},
      {"decimal", 28.36f, 8},
      {"inCell", 33, 11},
      {"outside", 8, 8},
      {"listInside", 28.36f, 28.36f},
      // A list inside such an item puts its own items' markers outside
      // again (they took the item's inside position).
      {"nested", 48, 48},
      {"nestedInside", 48, 68.36f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(quirks.rect(c.id)[0], c.quirksX, 1) << c.id;
    EXPECT_NEAR(standards.rect(c.id)[0], c.standardsX, 1) << c.id;
  }
}

// An empty item's outside marker stands on the item's own line, pushed
// down as far as the marker's ascent passes the line's, as a first line of
// content is: the item as tall as one with a line of text. Heights are
// Chromium's. (It took the item's line height whatever the marker's size;
// in vertical lines a large marker pushed by its alphabetic ascent.)
TEST(ListMarker, AnEmptyItemsMarkerLineIsAsTallAsAFirstLineWithIt) {
  const std::string lists =
      ".a li::marker{font-size:20px}.b li::marker{font-size:8px}.c li::marker{font-size:40px}"
      ".d li{line-height:40px}.d li::marker{font-size:30px}</style><ul class=a><li id=a1></li>"
      "<li id=a2>x</li></ul><ul class=b><li id=b1></li><li id=b2>x</li></ul><ul class=c>"
      "<li id=c1></li><li id=c2>x</li></ul><ol class=a><li id=e1></li><li id=e2>x</li></ol>"
      "<ul class=d><li id=d1></li><li id=d2>x</li></ul>";
  const LaidOut horizontal =
      layOut("<!DOCTYPE html><style>body{font-family:'DejaVu Serif'}" + lists);
  // In vertical lines the marker's middle stands on the line's.
  const LaidOut vertical = layOut(
      "<!DOCTYPE html><style>body{font-family:'DejaVu Serif';writing-mode:vertical-rl}" + lists);
  const struct {
    const char* empty;
    const char* full;
    int height, width;
  } cases[] = {{"a1", "a2", 23, 21},
               {"b1", "b2", 19, 19},
               {"c1", "c2", 41, 32},
               {"e1", "e2", 23, 21},
               {"d1", "d2", 45, 40}};
  for (const auto& c : cases) {
    EXPECT_EQ(horizontal.rect(c.empty)[3], c.height) << c.empty;
    EXPECT_EQ(horizontal.rect(c.full)[3], c.height) << c.full;
    EXPECT_EQ(vertical.rect(c.empty)[2], c.width) << c.empty;
    EXPECT_EQ(vertical.rect(c.full)[2], c.width) << c.full;
  }
}

// An item laid out again for a large marker's push flows round the floats
// around it as in its first pass, and floats inside it stay in its
// parent's flow (the second pass held them apart: the text ran under a
// float beside the item, and an empty list holding a float kept its
// margins inside the item). Boxes are Chromium's.
TEST(ListMarker, AnItemPushedByItsMarkerStillFlowsRoundFloats) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><style>.m::marker{font-size:20px}</style>"
      "<div style='float:left;width:100px;height:50px'></div><ul style='margin:0'>"
      "<li class=m id=a><span id=s>here</span></li></ul><div style='clear:both'></div>"
      "<li class=m id=b>text<ul><div style='float:left'></div></ul></li><p id=p>a</p>");
  webengine_test::expectBoxesNear(laid, {{"a", 48, 8, 544, 23},
                                         {"s", 108, 12, 36.06f, 19},
                                         {"b", 8, 58, 584, 23},
                                         {"p", 8, 97, 584, 19}});
}

// A details element is a block whose first summary is an inside list item
// (a disclosure marker); closed, it shows that summary only. Boxes as
// Chromium lays them out.
TEST(ListLayout, DetailsShowTheirSummaryAndWhenOpenTheirContent) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body><details id=open open><summary id=s1>Open one</summary><p id=p1>Shown"
      "</p>text</details><details id=closed><summary id=s2>Closed</summary><p id=p2>Hidden</p>"
      "hidden text</details><details id=late><p id=p3>x</p><summary id=s3>late</summary>"
      "</details><p id=after>after</p></body>");
  const struct {
    const char* id;
    std::vector<int> rect;
  } cases[] = {
      {"open", {8, 8, 584, 89}},    {"s1", {8, 8, 584, 19}},   {"p1", {8, 43, 584, 19}},
      {"closed", {8, 97, 584, 19}}, {"s2", {8, 97, 584, 19}},  {"p2", {-1}},
      {"late", {8, 116, 584, 19}},  {"s3", {8, 116, 584, 19}}, {"p3", {-1}},
      {"after", {8, 151, 584, 19}},
  };
  for (const auto& c : cases) EXPECT_EQ(laid.rect(c.id), c.rect) << c.id;
  // The marker opens the summary's line.
  EXPECT_GT(laid.rect("s1")[2], 0);
  const RenderObject* summary = laid.rendererOf("s1");
  ASSERT_TRUE(summary && summary->isListItem());
}

// A ::before or ::after of display list-item is a list item with its
// marker, as an element of that display: its outside marker keeps a line
// for an empty one. Boxes as Chromium lays them out. (It was a plain block:
// empty, it took no line.)
TEST(ListLayout, AGeneratedListItemHasItsMarker) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body><style>#p::before{content:counter(item, none);display:list-item}"
      "#d::before{content:'';display:list-item}#h::before{content:'';display:block}</style>"
      "<p id=p>sed</p><div id=d>x</div><h1 id=h>y</h1></body>");
  EXPECT_EQ(laid.rect("p"), (std::vector<int>{8, 16, 584, 38}));
  EXPECT_EQ(laid.rect("d"), (std::vector<int>{8, 70, 584, 38}));
  EXPECT_EQ(laid.rect("h")[3], 38);  // an empty generated block takes none
  const RenderObject* p = laid.rendererOf("p");
  ASSERT_TRUE(p && p->firstChild());
  ASSERT_TRUE(p->firstChild()->isListItem());
  EXPECT_EQ(utf8(static_cast<const RenderListItem*>(p->firstChild())->markerText()), "\u2022 ");
}

}  // namespace
// An outside marker whose line reaches above the item's first line (a
// large item beside a small first line of a paragraph, a padded one, a
// taller line height) pushes the item's content down by what it reaches
// above; an inside marker, or none, does not. Positions are Chromium's, in
// both modes. (The marker stood above the item, over the content before.)
TEST(ListLayout, AnOutsideMarkerAboveTheFirstLinePushesTheContentDown) {
  const std::string small = "<span style='font-size:10px'>x</span>";
  const struct {
    const char* doctype;
    std::string item;  // the li's style, then its content
    int top, height;   // of #c below the item's top, of the item
  } cases[] = {
      {"", "'><p id=c style='margin:0'>" + small + "</p>", 28, 39},
      {"", "line-height:60px'><p id=c style='margin:0;line-height:normal'>" + small + "</p>", 35,
       46},
      {"", "'><p id=c style='margin:0;padding-top:10px'>" + small + "</p>", 18, 39},
      {"", "list-style:none'><p id=c style='margin:0'>" + small + "</p>", 0, 11},
      {"", "list-style-position:inside'><p id=c style='margin:0'>" + small + "</p>", 46, 57},
      {"<!DOCTYPE html>", "'><div id=c style='font-size:20px'>x</div>", 18, 42},
      {"<!DOCTYPE html>", "line-height:60px'><p id=c style='margin:0;line-height:normal'>x</p>", 7,
       53},
      {"<!DOCTYPE html>", "'><p id=c style='margin:0'>x</p>", 0, 46},
  };
  for (const auto& c : cases) {
    const std::string markup = std::string(c.doctype) +
                               "<body style='margin:0;font:16px \"DejaVu Sans\"'>"
                               "<ul style='margin:0'><li id=li style='font-size:40px;" +
                               c.item + "</li></ul>";
    const LaidOut laid = layOut(markup);
    const std::vector<int> item = laid.rect("li"), content = laid.rect("c");
    ASSERT_EQ(item.size(), 4u) << markup;
    ASSERT_EQ(content.size(), 4u) << markup;
    EXPECT_EQ(content[1] - item[1], c.top) << markup;
    EXPECT_EQ(item[3], c.height) << markup;
  }
}

// An item of empty blocks, whose only line is its outside marker's, keeps
// that line, but the margins round it pass through it as through an empty
// block and stand again after it (those collapsed with its parent's top
// too): Chromium's places. (The paragraph after it stood right below it.)
TEST(ListLayout, MarginsPassThroughAnItemWhoseOnlyLineIsItsMarker) {
  const struct {
    std::string markup;
    int item, after;  // tops of the item and of b
  } cases[] = {
      {"<p style='margin:0 0 30px'>a</p><li id=i><div></div></li><p id=b style='margin-top:5px'>"
       "b</p>",
       50, 100},
      {"<p style='margin:0 0 30px'>a</p><li id=i style='margin-top:40px'><div style='margin:20px "
       "0'></div></li><p id=b style='margin-top:5px'>b</p>",
       60, 120},
      {"<div style='margin-top:12px'><li id=i><div></div></li><span id=b>its</span></div>", 12, 44},
      // Not where the item holds a line of its own.
      {"<p style='margin:0 0 30px'>a</p><li id=i></li><p id=b style='margin-top:5px'>b</p>", 50,
       75},
  };
  for (const auto& c : cases) {
    const LaidOut laid =
        layOut("<!DOCTYPE html><body style=\"margin:0;font:16px/1.25 'DejaVu Serif'\">" + c.markup);
    EXPECT_EQ(laid.rect("i")[1], c.item) << c.markup;
    EXPECT_EQ(laid.rect("b")[1], c.after) << c.markup;
  }
}

}  // namespace list_layout_test
