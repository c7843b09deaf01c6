// Ruby: the annotation over its base in horizontal text, right of it in
// vertical-rl, under it when asked, the runs' widths and the lines grown
// for annotations, and emphasis marks, that the leading cannot hold. Fonts are pinned by
// tests/data/webengine/fonts.conf (the environment of LayoutTest.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderRuby.h"
#include "platform/webengine/RenderText.h"

namespace ruby_layout_test {
namespace {

using namespace WebCore;

struct Laid {
  RefPtr<Document> document;
  std::unique_ptr<FrameView> view;
  RenderObject* rendererOf(const char* id) const {
    Element* element = webengine_test::byId(*document, id);
    for (RenderObject* o = view->renderView(); o; o = o->nextInPreOrder())
      if (element && o->node() == element) return o;
    return nullptr;
  }
  IntRect box(const char* id) const {
    RenderObject* o = rendererOf(id);
    return o ? o->absoluteBoundingBoxRect() : IntRect{-1, -1, -1, -1};
  }
};

Laid layOut(const std::string& body, const char* bodyStyle) {
  Laid laid{webengine_test::parse(std::string("<!DOCTYPE html><style>body{margin:0;font:20px/") +
                                  "40px IPAMincho;" + bodyStyle +
                                  "} p{margin:0} rt{font-size:50%}</style><body>" + body),
            std::make_unique<FrameView>(600, 800)};
  laid.view->setDocument(laid.document.get());
  laid.view->layout();
  return laid;
}

TEST(RubyLayout, AnnotationSitsAgainstItsBaseOnTheOverOrUnderSide) {
  // Base 山路 (two ideographs of 20 px) after one ideograph; the
  // annotation is four kana of 10 px, as wide as the base.
  const char* markup = "<p id=p>漢<ruby id=r>山路<rt id=t>やまみち</rt></ruby>を</p>";
  struct Case {
    const char* what;
    const char* style;
    int dx, dy;  // the annotation's offset from the base's text box
  } cases[] = {
      {"horizontal: over, above the base", "", 0, -10},
      {"horizontal: under, below the base", "ruby-position:under", 0, 20},
      {"vertical-rl: over, right of the base", "writing-mode:vertical-rl", 20, 0},
      {"vertical-rl: under, left of the base", "writing-mode:vertical-rl;ruby-position:under", -10,
       0},
      {"vertical-lr: over, right of the base", "writing-mode:vertical-lr", 20, 0},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(markup, c.style);
    const IntRect base = laid.box("r"), text = laid.box("t");
    const bool vertical = std::string(c.style).find("vertical") != std::string::npos;
    EXPECT_EQ(vertical ? base.height : base.width, 40) << c.what;
    EXPECT_EQ(vertical ? text.height : text.width, 40) << c.what;
    EXPECT_EQ(vertical ? text.width : text.height, 10) << c.what;
    EXPECT_EQ(text.x - base.x, c.dx) << c.what;
    EXPECT_EQ(text.y - base.y, c.dy) << c.what;
    // The base follows the first ideograph along the line.
    EXPECT_EQ(vertical ? base.y : base.x, 20) << c.what;
  }
}

TEST(RubyLayout, WideAnnotationsHangOverTheNeighboursAndNarrowOnesSpread) {
  struct Case {
    const char* what;
    const char* markup;
    int runWidth, textLeft, textWidth;  // the text's left from the run's
  } cases[] = {
      {"one base character: half the annotation font on each side",
       "あ<ruby id=r>智<rt id=t>ちちち</rt></ruby>あ", 20, -5, 30},
      {"two base characters: each end takes half a share",
       "あ<ruby id=r>窮屈<rt id=t>きゅうくつ</rt></ruby>だ", 45, -3, 50},
      {"a narrow annotation spans its base", "あ<ruby id=r>漢字<rt id=t>かん</rt></ruby>あ", 40, 0,
       40},
      // Letters are no expansion opportunities: the ends take all the extra
      // space, spaces between words a share each (each letter took a share,
      // the run 5 px too wide).
      {"a word: its ends take the extra space", "あ<ruby id=r>ab<rt id=t>abcdef</rt></ruby>あ", 20,
       -5, 30},
      {"two words: a share between them, one for the ends",
       "あ<ruby id=r>a b<rt id=t>abcdefghijkl</rt></ruby>あ", 50, -5, 60},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(std::string("<p>") + c.markup + "</p>", "");
    const IntRect run = laid.box("r"), text = laid.box("t");
    EXPECT_EQ(run.width, c.runWidth) << c.what;
    EXPECT_NEAR(text.x - run.x, c.textLeft, 1) << c.what;
    EXPECT_EQ(text.width, c.textWidth) << c.what;
  }
}

// Half the annotation's font size, the most it hangs, is taken of its size
// rounded to whole pixels, as browsers take it. Chromium's boxes. (It was
// cut down: 7.5 px annotations hung 3 px where browsers hang 4.)
TEST(RubyLayout, TheMostAnAnnotationHangsIsHalfItsSizeInWholePixels) {
  const struct {
    const char* size;
    int hang;
  } cases[] = {{"13px", 3}, {"15px", 4}, {"17px", 4}, {"14pt", 4}, {"19px", 5}, {"11px", 3}};
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<p>ひ<ruby id=r>浄<rt id=t>さわたさ</rt>"
        "</ruby>す</p>",
        (std::string("font-size:") + c.size).c_str());
    EXPECT_NEAR(laid.box("r").x - laid.box("t").x, c.hang, 0.5) << c.size;
  }
}

// A full-size annotation (its font as high as the base's) hangs over the
// text beside its run too: the next text starts where the run's base
// width and hang end, as in Chromium (whose box of such a run is the
// annotation's whole width, the text after standing inside it).
TEST(RubyLayout, AFullSizeAnnotationHangsOverTheTextAfterIt) {
  const Laid laid = layOut(
      "<p><ruby id=r>the<rt style='font-size:20px'>Thexx</rt></ruby><span id=s>and</span></p>",
      "font-family:'DejaVu Sans'");
  EXPECT_NEAR(laid.box("s").x, 50.52, 1);
}

// An annotation hangs over a text beside its run by half that text's
// width at most, as browsers let it (Chromium's boxes: it hung 5 px over a
// lone i or space, hiding half of it).
TEST(RubyLayout, AnAnnotationHangsOverAtMostHalfTheTextBesideIt) {
  struct Case {
    const char* what;
    const char* neighbour;
    float runWidth, textLeft;  // the annotation's left from the run's
  } cases[] = {
      {"a lone i: half its 6.4 px", "i", 84.34f, -3.21f},
      {"a lone space", " ", 84.39f, -3.17f},
      {"three i: half the annotation's font size", "iii", 80.73f, -5},
      {"one text of a W and an i", "Wi", 80.73f, -5},
  };
  for (const Case& c : cases) {
    const std::string n = c.neighbour;
    const Laid laid =
        layOut("<p><span>W</span>" + n + "<ruby id=r>ab<rt id=t>abcdefghijklmnop</rt></ruby>" + n +
                   "<span>W</span></p>",
               "font-family:'DejaVu Serif'");
    const IntRect run = laid.box("r"), text = laid.box("t");
    EXPECT_NEAR(run.width, c.runWidth, 1) << c.what;
    EXPECT_NEAR(text.x - run.x, c.textLeft, 1) << c.what;
  }
}

TEST(RubyLayout, NarrowAnnotationsAreSpreadWithSpaceAroundTheirCharacters) {
  // Ideographs of 20 px, kana of 10 px. Each end is inset by half of the
  // free room over (opportunities between + 1), at most the annotation's
  // font size; the rest goes between the characters. The annotation's text
  // box starts at the first character; each kana takes a share after it.
  struct Case {
    const char* what;
    const char* style;  // of the body
    const char* ruby;
    float start, share;  // of the text box, from the annotation's start
  } cases[] = {
      {"one character stands in the middle", "", "漢字<rt id=t>か</rt>", 15, 0},
      {"two characters: ends capped at the font size", "", "東京都庁<rt id=t>とう</rt>", 10, 40},
      {"three characters", "", "東京都庁舎<rt id=t>とうき</rt>", 10, 25},
      {"ends of half a share when it is small", "", "大阪府<rt id=t>おおさか</rt>", 2.5f, 5},
      {"vertical-rl spreads along the column", "writing-mode:vertical-rl",
       "東京都庁舎<rt id=t>とうき</rt>", 10, 25},
      {"an alignment of its own is kept", "", "東京都庁<rt id=t style=text-align:left>とう</rt>", 0,
       0},
      {"as wide as its base: nothing to spread", "", "山路<rt id=t>やまみち</rt>", 0, 0},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(std::string("<p>あ<ruby id=r>") + c.ruby + "</ruby>い</p>", c.style);
    const auto* text = static_cast<const RenderBlock*>(laid.rendererOf("t"));
    ASSERT_TRUE(text && text->firstRootBox()) << c.what;
    const std::vector<InlineBox*>& leaves = text->firstRootBox()->leaves();
    ASSERT_EQ(leaves.size(), 1u) << c.what;
    const unsigned kana = static_cast<const InlineTextBox*>(leaves[0])->len();
    EXPECT_FLOAT_EQ(leaves[0]->x(), c.start) << c.what;
    EXPECT_FLOAT_EQ(leaves[0]->expansion(), c.share * kana) << c.what;
  }
  // Latin without spaces: in the middle, its own width.
  const Laid latin = layOut("<p>あ<ruby id=r>漢字<rt id=t>ab</rt></ruby></p>", "");
  const InlineBox* ab =
      static_cast<const RenderBlock*>(latin.rendererOf("t"))->firstRootBox()->leaves()[0];
  EXPECT_FLOAT_EQ(ab->x() * 2 + ab->logicalWidth(), 40);
  EXPECT_FLOAT_EQ(ab->expansion(), 0);
}

TEST(RubyLayout, AnnotationsStandOnTheEmBoxOfTheFontsThatDrawTheBase) {
  // DejaVu Serif at 20 px reaches 19 px above its baseline, its em box 16;
  // ideographs fall back to IPA Mincho, whose em box reaches 18 (as its
  // ascent). Where the annotation has room above, a line of the normal
  // height keeps it.
  struct Case {
    const char* what;
    const char* font;
    const char* ruby;
    int textTop, lineHeight;  // the annotation's top from the run's
  } cases[] = {
      {"Latin base", "DejaVu Serif", "abcd<rt id=t>xy</rt>", 19 - 16 - 11, 24},
      {"ideographs in a fallback font", "DejaVu Serif", "東京<rt id=t>xy</rt>", 19 - 18 - 11, 24},
      {"kana over Latin", "DejaVu Serif", "abcd<rt id=t>とう</rt>", 19 - 16 - 11, 24},
      {"the primary font draws the ideographs", "IPAMincho", "東京<rt id=t>とう</rt>", -10, 20},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(std::string("<p id=a>x</p><p style='margin:10px 0'>ab<ruby id=r>") +
                                 c.ruby + "</ruby>cd</p><p id=b>x</p>",
                             (std::string("font:20px ") + c.font).c_str());
    const IntRect run = laid.box("r"), text = laid.box("t");
    const IntRect before = laid.box("a"), after = laid.box("b");
    EXPECT_EQ(text.y - run.y, c.textTop) << c.what;
    EXPECT_EQ(after.y - before.y - before.height - 20, c.lineHeight) << c.what;
  }
}

// Over a horizontal base the annotation stands as far into the base's box
// as the base's text box reaches above its em box, in whole pixels, and
// its own box reaches below its em box, in whole pixels, as browsers set it
// (it stood on the em box of the base's faces rounded: a pixel off at sizes
// of a fraction). Chromium's boxes.
TEST(RubyLayout, AnAnnotationOverlapsItsBaseByTheirBoxesBeyondTheirEmBoxes) {
  const struct {
    const char* font;
    const char* ruby;
    int textTop;  // the annotation's top from the run's
  } cases[] = {
      {"22.4px/1 serif", "\u6d44\u901a<rt id=t>\u304d\u305d</rt>", -11},
      {"18.67px/1 serif", "\u6d44\u901a<rt id=t>\u304d\u305d</rt>", -11},
      {"21px/1 serif", "\u6d44\u901a<rt id=t>\u304d\u305d</rt>", -12},
      {"15px/1 serif", "\u6d44\u901a<rt id=t>\u304d\u305d</rt>", -8},
      {"22.4px/1 serif", "ab<rt id=t>\u3055</rt>", -9},
      {"18.67px/1 serif", "ab<rt id=t>\u3055</rt>", -9},
      {"15px/1 serif", "ab<rt id=t>\u3055</rt>", -6},
      {"13px 'DejaVu Sans'", "ab<rt id=t>\u3055</rt>", -5},
      {"15px 'DejaVu Sans'", "ab<rt id=t>\u3055</rt>", -6},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<p style='margin-top:30px'>\u3059<ruby id=r>") + c.ruby + "</ruby></p>",
               (std::string("font:") + c.font).c_str());
    EXPECT_EQ(laid.box("t").y - laid.box("r").y, c.textTop) << c.font << " " << c.ruby;
  }
}

// Across vertical text the annotation's box reaches past its em box towards
// the base by half what it is wider than the em box, less half a pixel
// where its size in whole pixels is odd, and never falls short of it, as
// browsers place it (it stood half a pixel off, and a line below grew by
// it).
// Chromium's boxes: the annotation's left edge from the base's right edge.
TEST(RubyLayout, AVerticalAnnotationStandsOnItsEmBoxAcrossTheLine) {
  const struct {
    const char* font;
    const char* size;
    int left;
  } cases[] = {
      {"16px serif", "6px", -2},       {"16px serif", "8px", -2},
      {"16px serif", "10px", -2},      {"16px serif", "9.33px", -2},
      {"20px serif", "12px", -3},      {"18.67px IPAMincho", "7px", 0},
      {"18.67px IPAMincho", "9px", 0}, {"20px IPAMincho", "11px", 0},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string("<p style='line-height:3'>\u308c<ruby id=r>\u8131<rt id=t "
                                         "style='font-size:") +
                                 c.size + "'>\u305f\u3093</rt></ruby></p>",
                             (std::string("writing-mode:vertical-rl;font:") + c.font).c_str());
    const IntRect run = laid.box("r"), text = laid.box("t");
    EXPECT_EQ(text.x - (run.x + run.width), c.left) << c.font << " " << c.size;
  }
}

// A vertical line grows only by what the annotation's em box needs: its
// box may reach past the line by the half pixel it is wider, as browsers
// grow it. Chromium's widths (37.17 at 1.75, so a haiku in a quotation of
// a vertical book stood 0.83 px wider and every later line moved).
TEST(RubyLayout, AVerticalLineGrowsForTheAnnotationsEmBoxAlone) {
  const struct {
    const char* lineHeight;
    int width;
  } cases[] = {{"1", 30}, {"1.75", 37}, {"2", 39}, {"32px", 36}};
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string("<p id=p style='line-height:") + c.lineHeight +
                                 "'>\u3084<ruby>\u60df\u7136<rt>\u3044\u306d\u3093</rt></ruby>"
                                 "\u304c</p>",
                             "writing-mode:vertical-rl;font:14pt serif");
    EXPECT_EQ(laid.box("p").width, c.width) << c.lineHeight;
  }
}

// A run ending its paragraph fits only with the hang over what would follow
// that it gives up there, as browsers fit it (it was fitted with the hang,
// so its box stood 2 px past the line's end).
TEST(RubyLayout, ARunEndingTheParagraphFitsWithTheHangItGivesUp) {
  const struct { int width, runX, runWidth; } cases[] = {{84, 0, 40}, {86, 48, 38}};
  for (const auto& c : cases) {
    const Laid laid =
        layOut("<p style='width:" + std::to_string(c.width) +
                   "px'>\u3068\u306d\u307b<ruby id=r>\u5730\u610f<rt>\u306e\u3051\u3075"
                   "\u306f\u306f</rt></ruby></p>",
               "font:16px/2 IPAMincho");
    EXPECT_EQ(laid.box("r").x, c.runX) << c.width;
    EXPECT_EQ(laid.box("r").width, c.runWidth) << c.width;
  }
}

// A box as wide as its content holds a run's annotation whole at the
// content's start and end, where it hangs over nothing, and beside another
// run, over which it does not hang, as browsers size it (the box stood as
// narrow as the hangs over nothing left it, and the run wrapped under the
// text before it). Chromium's widths.
TEST(RubyLayout, AContentSizedBoxHoldsTheHangsOverNothing) {
  const struct {
    const char* content;
    int width;
  } cases[] = {
      {"\u3042<ruby>\u5730<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby>\u3042", 64},
      {"<ruby>\u5730<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby>", 40},
      {"\u3042<ruby>\u5730\u610f<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby>", 54},
      {"<ruby>\u5730\u610f<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby>\u3042", 54},
      {"<ruby>\u5730\u610f<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby> ", 40},
      // Nor over another run (the box stood as narrow as hangs over the
      // run beside left it, and the runs wrapped).
      {"<ruby>\u753b<rt>\u304d\u3044\u305b</rt></ruby><ruby>\u8def\u5730<rt>\u3066\u3044</rt>"
       "</ruby>",
       56},
      {"<ruby>\u753b<rt>\u304d\u3044\u305b</rt></ruby><ruby>\u753b<rt>\u304d\u3044\u305b</rt>"
       "</ruby>",
       48},
      {"\u3042<ruby>\u753b<rt>\u304d\u3044\u305b</rt></ruby><ruby>\u753b<rt>\u304d\u3044"
       "\u305b</rt></ruby>\u3042",
       72},
      // But over a space between two runs (it hung over nothing there).
      {"<ruby>ogenalgeloijb<rt>ちるけころらあろ</rt></ruby> "
       "<ruby>egnmfdmb<rt>ゆこらあいるしほみ</rt>"
       "</ruby>",
       180},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string("<p><span id=s style='display:inline-block'>") + c.content + "</span></p>",
        "font:16px IPAMincho");
    EXPECT_EQ(laid.box("s").width, c.width) << c.content;
    EXPECT_EQ(laid.box("s").height, 24) << c.content;  // one line
  }
}

// The narrowest content keeps a ruby run with the text before it (browsers
// measure no break there, though a line breaks there) and breaks after it
// where its base's text breaks with the text after it, its annotation whole
// where nothing is beside it. Chromium's widths.
TEST(RubyLayout, TheNarrowestContentKeepsARunWithTheTextBeforeIt) {
  const struct {
    const char* content;
    int width;
  } cases[] = {
      {"\u3042\u3044<ruby>\u5730<rt>\u306e</rt></ruby>", 32},
      {"<ruby>\u5730<rt>\u306e</rt></ruby>\u3042\u3044", 16},
      {"a b<ruby>\u5730<rt>\u306e</rt></ruby>", 24},
      {"\u3042<ruby>\u5730<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby>\u3042", 52},
      {"<ruby>\u5730\u610f<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby>\u3042", 40},
      {"\u3042 <ruby>\u5730<rt>\u306e\u3051\u3075\u306f\u306f</rt></ruby>", 40},
      // (Not before a full stop or an iteration mark after it.)
      {"<ruby>\u5730<rt>\u306e</rt></ruby>\u3002", 32},
      {"<ruby>\u5730<rt>\u306e</rt></ruby>\u3005", 32},
      {"\u300c<ruby>\u5730<rt>\u306e</rt></ruby>", 32},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<p><span id=s style='display:inline-block;width:min-content'>") +
                   c.content + "</span></p>",
               "font:16px IPAMincho");
    EXPECT_EQ(laid.box("s").width, c.width) << c.content;
  }
}

// Nor inside a word a ruby stands in (the runs of one word and the letters
// after them go together).
TEST(RubyLayout, TheNarrowestContentKeepsTheRubiesOfAWordTogether) {
  const struct {
    const char* content;
    int width;
  } cases[] = {
      {"<ruby>abc<rt>x</rt></ruby>def ab", 68},
      {"ab <ruby>abc<rt>x</rt></ruby><ruby>def<rt>x</rt></ruby> ab", 68},
      {"ab <ruby>abc<rt>x</rt></ruby> def", 36},
      // (Two runs of ideographs part, as their bases' texts do.)
      {"<ruby>\u8a69\u8def<rt>\u304f\u3082</rt></ruby><ruby>\u89e3\u4eba<rt>\u306b</rt></ruby>"
       "\u3059\u307f",
       40},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string("<p><span id=s style='display:inline-block;"
                                         "width:min-content'>") +
                                 c.content + "</span></p>",
                             "font-family:'DejaVu Serif'");
    EXPECT_EQ(laid.box("s").width, c.width) << c.content;
  }
}

// A run that may part across lines counts at its narrowest as its base's
// first piece under its whole annotation (the hangs as over that piece),
// and no line breaks after it but at a space; a run whose base is one
// piece counts whole, as before. Chromium's widths (each run counted whole:
// up to 208 px where Chromium's is 16).
TEST(RubyLayout, TheNarrowestContentCountsARunThatMayPartByItsBasesFirstPiece) {
  const struct {
    const char* style;
    const char* content;
    int width;
  } cases[] = {
      {"", "<ruby>一二三四五<rt>あ</rt></ruby>", 16},
      {"", "<ruby>一二三四五<rt>あいう</rt></ruby>", 24},
      {"", "<ruby>一二三四五六七八<rt>あいうえおか</rt></ruby>", 48},
      {"", "<ruby>一二三四<rt>あいうえおかきくけ</rt></ruby>", 72},
      {"", "<ruby>abcdef ghijkl mnop<rt></rt></ruby>", 48},
      {"", "<ruby>ho egbcbdckdn<rt>lmddie</rt></ruby>", 24},
      {"", "<ruby>一二 abcdefghijkl<rt></rt></ruby>", 16},
      {"", "<ruby>一二三四五<rt>abc def ghi jkl</rt></ruby>", 60},
      // (Runs that do not part, and a base of one piece: whole.)
      {"", "<ruby>一二三四<rt>あいうえおかきく</rt></ruby>", 64},
      {"", "<ruby>abcdefgh<rt>あいうえおかきくけ</rt></ruby>", 72},
      {"", "<ruby>一<rt>あいうえおかきくけ</rt></ruby>字", 72},
      // What stands beside it goes with it; a run after it too.
      {"", "漢<ruby>一二三四五<rt>あ</rt></ruby>字", 48},
      {"", "漢字<ruby>一二三四五<rt>あ</rt></ruby>", 32},
      {"", "<ruby>一二三四五<rt>あ</rt></ruby>、字", 32},
      {"", "<ruby>一二三四五<rt>あ</rt></ruby><ruby>一二三四五<rt>あ</rt></ruby>", 32},
      {"", "<ruby>一二三四五<rt>あ</rt></ruby><ruby>一二<rt>あいう</rt></ruby>", 48},
      {"", "<ruby>一二<rt>あいう</rt></ruby><ruby>一二三四五<rt>あ</rt></ruby>", 32},
      {"", "<ruby>一二三四五<rt>あ</rt></ruby> ab", 16},
      // Its annotation hangs over the text beside it, but in a piece that
      // an element's start ends (a ruby's first run too, not a later one).
      {"", "漢<ruby>一<rt>あいう</rt></ruby>字", 36},
      {"", "漢<ruby>一<rt>あいう</rt></ruby><span>字</span>", 40},
      {"", "漢<ruby>一<rt>あいう</rt></ruby> <b>ab</b>", 40},
      {"", "漢<ruby>一<rt>あいう</rt></ruby><span style='padding-left:1px'>字</span>", 40},
      {"", "漢<ruby>一<rt>あいう</rt></ruby><span></span>字", 36},
      {"", "ab<ruby>abcde<rt>あいうえおか</rt></ruby><ruby>一<rt>あいう</rt></ruby>", 64},
      {"", "漢<ruby>一<rt>あいう</rt>二三<rt></rt></ruby>", 36},
      {"", "漢<ruby>一二三四五六七八<rt>あいうえおか</rt></ruby>", 60},
      {"", "漢<ruby>一二三四五六七八<rt>あいうえおか</rt></ruby>字", 72},
      {"", "<ruby>一二<rt>あいうえおかきくけこさし</rt></ruby>字", 108},
      // keep-all keeps the base whole, and the run with what stands beside
      // it; nowrap keeps the line whole, the hangs at its ends given up.
      {"word-break:keep-all", "<ruby>一二三四五<rt>あ</rt></ruby>", 80},
      {"word-break:keep-all", "漢字<ruby>一二<rt>あ</rt></ruby>漢字", 96},
      {"word-break:keep-all", "<ruby>一二<rt>あ</rt></ruby><ruby>一二<rt>あ</rt></ruby>", 64},
      {"white-space:nowrap", "<ruby>一二<rt>あいうえおかきくけこ</rt></ruby>", 80},
      {"white-space:nowrap",
       "<ruby>一<rt>あいうえおかきくけこさし</rt></ruby>"
       "<ruby>一二三<rt>あいうえおかきく</rt></ruby>",
       160},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string("<div id=d style='width:min-content;") + c.style + "'>" + c.content + "</div>",
        "font:16px/2 IPAMincho");
    EXPECT_EQ(laid.box("d").width, c.width) << c.style << " " << c.content;
  }
}

// Over a base of small capitals alone the annotation stands against their
// smaller em box (Chromium's boxes: it stood 5 px higher, against the em box
// of the full size).
TEST(RubyLayout, AnAnnotationStandsAgainstTheSmallCapitalsOfItsBase) {
  struct Case {
    const char* what;
    const char* p;
    int top;  // the annotation's
  } cases[] = {
      {"small capitals alone", "<p style='font-variant:small-caps'>aaa <ruby>the<rt id=t>but</rt>",
       5},
      {"all small capitals",
       "<p style='font-variant:all-small-caps'>aaa <ruby>THE<rt id=t>but</rt>", 5},
      {"a capital among them", "<p style='font-variant:small-caps'>aaa <ruby>tHe<rt id=t>but</rt>",
       0},
      {"no small capitals", "<p>aaa <ruby>the<rt id=t>but</rt>", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layOut(c.p, "font-family:'DejaVu Sans'").box("t").y, c.top) << c.what;
}

// An annotation over no base (a second rt, an rt after two rb) hangs over
// nothing: its run is as wide as it (Chromium's boxes: the text after it
// stood 5 px into it).
TEST(RubyLayout, AnAnnotationOverNoBaseHangsOverNothing) {
  struct Case {
    const char* what;
    const char* ruby;
    int width;  // the ruby's
  } cases[] = {
      {"a second annotation", "漢字<rt>かんじ</rt><rt>kanji</rt>", 65},
      {"two rb and two rt", "<rb>漢</rb><rb>字</rb><rt>かん</rt><rt>じ</rt>", 50},
      {"an rt alone", "<rt>かんじ</rt>", 30},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<p>漢<ruby id=r>") + c.ruby + "</ruby><span id=s>字</span></p>", "");
    EXPECT_EQ(laid.box("r").width, c.width) << c.what;
    EXPECT_EQ(laid.box("s").x, 20 + c.width) << c.what;
  }
}

// Where a ruby has no base at all, its annotation stands against the room a
// line of the ruby's text takes, leading and all, and the line grows for it
// (Chromium's boxes); a ruby with a base elsewhere keeps its line.
TEST(RubyLayout, AnAnnotationOfARubyWithoutBaseStandsOutsideTheLeading) {
  struct Case {
    const char* what;
    const char* p;
    int height, top;  // the paragraph's height, the annotation's top (left in vertical-rl)
  } cases[] = {
      {"over", "<p id=p>漢<ruby><rt id=t>かんじ</rt></ruby>字", 50, 0},
      {"under", "<p id=p style='ruby-position:under'>漢<ruby><rt id=t>かんじ</rt></ruby>字", 50,
       40},
      {"in a taller line", "<p id=p style='line-height:80px'>漢<ruby><rt id=t>かんじ</rt></ruby>字",
       90, 0},
      {"vertical-rl, right of it",
       "<p id=p style='writing-mode:vertical-rl'>漢<ruby><rt id=t>かんじ</rt></ruby>字", 50, 40},
      {"a base beside it", "<p id=p>漢<ruby><rt id=t>かんじ</rt>漢字<rt>kanji</rt></ruby>字", 40,
       0},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(c.p, "");
    const IntRect p = laid.box("p"), t = laid.box("t");
    const bool vertical = std::string(c.p).find("vertical") != std::string::npos;
    EXPECT_EQ(vertical ? p.width : p.height, c.height) << c.what;
    EXPECT_EQ(vertical ? t.x : t.y, c.top) << c.what;
  }
}

TEST(RubyLayout, AnnotationsHangOnlyOverTextNoLargerThanTheBase) {
  // 年中 (40 px) under ねんじゅう (50 px): 2.5 px may hang on each side.
  struct Case {
    const char* what;
    const char* markup;
    double runWidth, textLeft;
  } cases[] = {
      {"text on both sides", "あ<ruby id=r>年中<rt id=t>ねんじゅう</rt></ruby>だ", 45, -2.5},
      {"another run after it",
       "あ<ruby id=r>年中<rt id=t>ねんじゅう</rt></ruby><ruby>南山<rt>なんざん</rt></ruby>", 47.5,
       -2.5},
      {"another run before it",
       "あ<ruby>南山<rt>なんざん</rt></ruby><ruby id=r>年中<rt id=t>ねんじゅう</rt></ruby>だ", 47.5,
       0},
      {"larger text before it",
       "<span style='font-size:30px'>あ</span><ruby id=r>年中<rt id=t>ねんじゅう</rt></ruby>だ",
       47.5, 0},
      // Emphasis marks on the annotation's side keep it off the text; on
      // the other side they do not (it hung over the marks).
      {"marks over the text before it",
       "<span style='text-emphasis:dot'>あ</span><ruby id=r>年中<rt id=t>ねんじゅう</rt></ruby>だ",
       47.5, 0},
      {"marks under the text before it",
       "<span style='text-emphasis:dot;text-emphasis-position:under'>あ</span><ruby id=r>年中<rt "
       "id=t>ねんじゅう</rt></ruby>だ",
       45, -2.5},
      {"marks over the text after an annotation under it",
       "あ<ruby id=r style='ruby-position:under'>年中<rt id=t>ねんじゅう</rt></ruby><span "
       "style='text-emphasis:dot'>だ</span>",
       45, -2.5},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(std::string("<p>") + c.markup + "</p>", "");
    const IntRect run = laid.box("r"), text = laid.box("t");
    EXPECT_NEAR(run.width, c.runWidth, 1) << c.what;
    EXPECT_NEAR(text.x - run.x, c.textLeft, 1) << c.what;
    EXPECT_EQ(text.width, 50) << c.what;
  }
}

// Combined text in vertical lines stands as a box of its own: an
// annotation does not hang over it, as in browsers (a run before combined
// digits was 4 pixels short and the digits stood over its annotation's
// end). The lengths are Chromium's.
TEST(RubyLayout, AnnotationsDoNotHangOverCombinedText) {
  const struct {
    const char* markup;
    int runHeight;
  } cases[] = {
      {"あい<ruby id=r>た<rt>かでん</rt></ruby>えお", 20},
      {"あい<ruby id=r>た<rt>かでん</rt></ruby><span class=c>98</span>か", 25},
      {"<span class=c>98</span><ruby id=r>た<rt>かでん</rt></ruby>か", 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    const Laid laid =
        layOut(std::string("<style>.c{text-combine-upright:all}</style><p>") + c.markup + "</p>",
               "writing-mode:vertical-rl;height:300px");
    EXPECT_EQ(laid.box("r").height, c.runHeight);
  }
}

TEST(RubyLayout, ARunStartingALineTakesTheRoomOfItsHangWhenTheLineBreaks) {
  // The run is 45 px between text, 47.5 px at a line's start: in 207 px
  // seven ideographs follow it, not eight.
  const Laid laid = layOut(
      "<p style='width:207px'><ruby id=r>窮屈<rt id=t>きゅうくつ</rt></ruby>"
      "一二三四五六七<span id=n>八</span>九</p>",
      "");
  const IntRect run = laid.box("r"), text = laid.box("t"), eighth = laid.box("n");
  EXPECT_NEAR(run.width, 47.5, 1);
  EXPECT_EQ(text.x, run.x);  // kept inside the line
  EXPECT_GT(eighth.y, run.y);
  EXPECT_EQ(eighth.x, 0);
}

TEST(RubyLayout, ABaseNarrowerThanItsAnnotationIsSpreadAcrossIt) {
  // Space around the base's characters over the annotation's width, as
  // browsers spread it: 年中 (40 px) under ねんじゅう (50 px) stand at 2.5
  // and 27.5 px from the annotation's start, 年中行 under nine kana
  // (90 px) at 5, 35 and 65; the first one's box reaches back to the
  // base's start, as Chromium's boxes do.
  struct Case {
    const char* what;
    const char* markup;
    std::vector<int> lefts;  // of the base's characters, from the annotation's
  } cases[] = {
      {"between text",
       "あ<ruby><span id=c0>年</span><span id=c1>中</span><rt id=t>ねんじゅう</rt></ruby>だ",
       {0, 27}},
      {"three under nine",
       "あ<ruby><span id=c0>年</span><span id=c1>中</span><span id=c2>行</span>"
       "<rt id=t>ねんじゅうぎょうじ</rt></ruby>だ",
       {0, 35, 65}},
      {"at the line's start",
       "<ruby><span id=c0>年</span><span id=c1>中</span><rt id=t>ねんじゅう</rt></ruby>だ",
       {0, 27}},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(std::string("<p>") + c.markup + "</p>", "");
    const IntRect text = laid.box("t");
    for (size_t k = 0; k < c.lefts.size(); ++k) {
      const std::string id = "c" + std::to_string(k);
      EXPECT_NEAR(laid.box(id.c_str()).x - text.x, c.lefts[k], 1) << c.what << " " << id;
    }
  }
}

TEST(RubyLayout, ARunEndingALineMustHoldItsAnnotationInsideTheLine) {
  // Seven ideographs (140 px) and the run (45 px between text): at the
  // line's end its annotation cannot hang 2.5 px over what follows, so the
  // run needs 47.5 px there, as browsers break it.
  struct Case {
    int width;
    bool wraps;
  } cases[] = {{186, true}, {188, false}};
  for (const Case& c : cases) {
    const Laid laid =
        layOut("<p style='width:" + std::to_string(c.width) +
                   "px'>一二三四五六七<ruby id=r>年中<rt id=t>ねんじゅう</rt></ruby>だ</p>",
               "");
    const IntRect run = laid.box("r"), text = laid.box("t");
    if (c.wraps) {
      EXPECT_EQ(run.x, 0) << c.width;
      EXPECT_GT(run.y, 0) << c.width;
    } else {
      EXPECT_EQ(run.x, 140) << c.width;
      EXPECT_LE(text.x + text.width, c.width) << c.width;
    }
  }
}

TEST(RubyLayout, ARunEndingALineWidensByTheHangItGivesUpThere) {
  // 火 (20 px) under five kana (50 px) hangs 5 px over each neighbour; at
  // the paragraph's end the run widens by the hang after it, still hanging
  // over the text before, and an aligned line places it so: Chromium's
  // boxes. (The room went after the run as trailing space, with the hang
  // before it too: the run stood 5 px short of the right edge.)
  // Where the line wraps after the run, its box keeps its width and the
  // room stays after it.
  struct Case {
    const char* style;
    const char* after;
    int runLeft, runWidth, textLeft;
  } cases[] = {
      {"text-align:right", "", 555, 45, 550},
      {"text-align:center", "", 298, 45, 293},
      {"text-align:left", "", 40, 45, 35},
      {"text-align:right;width:205px", "<br>えおかきく", 160, 45, 155},
      {"text-align:right;width:85px", "えおかきく", 40, 40, 35},
      {"width:85px", "えおかきく", 40, 40, 35},
      // Before a space where the line may wrap, the run gives up its hang
      // over the space there: without room for it the run starts the next
      // line (it stayed, its annotation past the line's end).
      {"width:84px", " えおかきく", 0, 45, 0},
      {"width:85px", " えおかきく", 40, 40, 35},
      // A run too wide for the line it stands alone on gives up both
      // hangs: its box is its annotation's (it kept the room after it).
      {"width:40px", "えおかきく", 0, 50, 0},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<p style='") + c.style +
                   "'>あい<ruby id=r>火<rt id=t>たをにそけ</rt></ruby>" + c.after + "</p>",
               "");
    const IntRect run = laid.box("r"), text = laid.box("t");
    EXPECT_EQ(run.x, c.runLeft) << c.style;
    EXPECT_EQ(run.width, c.runWidth) << c.style;
    EXPECT_EQ(text.x, c.textLeft) << c.style;
  }
}

TEST(RubyLayout, JustifiedLinesShareSpaceAroundRunsAsTheirBasesAllow) {
  // 一, a run spread by its annotation (30 px, hanging 5 px on each side),
  // 二 to 七: 170 px in a 245 px justified line. The spread run stands as
  // an atomic inline: no share inside or after it, two for the ideograph
  // after it (one before it), none for the line's last ideograph. A line
  // broken inside a text shares all its room; one broken where an element
  // ends keeps the room its annotations hang over. The places are
  // Chromium's.
  const std::string line =
      "一<ruby id=r>智<rt>ちちちち</rt></ruby><span id=a>二</span>三四五六<span id=e>七</span>";
  struct Case {
    const char* what;
    const char* next;
    double share;
    int sharesToSeven;  // up to the end of 七
  } cases[] = {
      {"broken inside a text", "八九十百千万", 15.0 / 10, 8},
      {"broken before an inline-block",
       "<span style='display:inline-block;width:100px'></span>終わり", 65.0 / 7, 7},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut("<p style='width:245px;text-align:justify'>" + line + c.next + "</p>", "");
    const IntRect run = laid.box("r"), after = laid.box("a"), last = laid.box("e");
    EXPECT_NEAR(run.x, 20 + c.share, 1) << c.what;
    EXPECT_NEAR(run.width, 30, 1) << c.what;
    EXPECT_NEAR(after.x + after.width, 70 + 3 * c.share, 1) << c.what;
    EXPECT_NEAR(last.x + last.width, 170 + c.sharesToSeven * c.share, 1) << c.what;
  }
}

TEST(RubyLayout, AJustifiedLineSpreadsTheCharactersOfABaseWiderThanItsAnnotation) {
  // 漢字 (40 px) under かん (20 px), in 245 px lines shared out at 1 px (22
  // shares in the first line, after a run its annotation spreads, which
  // gives its base's first ideograph one before it; 20.45 px in the
  // second, after text). The base's characters take their shares as a
  // line's text does, the inline holding them widens with them and the
  // annotation spans them up to the last one's end. Chromium's boxes.
  const Laid laid = layOut(
      "<p style='width:245px;text-align:justify'>一<ruby>智<rt>ちちちち</rt></ruby>"
      "<ruby id=r><span id=b>漢字</span><rt id=t>かん</rt></ruby><span id=n>三</span>"
      "四五六七八九十百千</p>"
      "<p style='width:245px;text-align:justify'>一二<ruby id=r2><span id=b2>漢字</span>"
      "<rt id=t2>かん</rt></ruby><span id=n2>三</span>四五六七八九十百千</p>",
      "");
  const struct {
    const char* id;
    float x, width;
  } boxes[] = {{"r", 56, 43},          {"b", 56, 43},          {"t", 56, 42},
               {"n", 99, 21},          {"r2", 40.92f, 40.92f}, {"b2", 40.92f, 40.92f},
               {"t2", 40.92f, 40.45f}, {"n2", 81.84f, 20.47f}};
  for (const auto& b : boxes) {
    const IntRect box = laid.box(b.id);
    EXPECT_NEAR(box.x, b.x, 1) << b.id;
    EXPECT_NEAR(box.width, b.width, 1) << b.id;
  }
}

TEST(RubyLayout, ASpreadBaseStartingOrEndingAJustifiedLineStandsFlushWithItsEdge) {
  // 出入 (40 px) under しゅつにゅう (60 px): spread, it keeps 5 px at each
  // end. In a justified line that it starts, its text starts where its
  // annotation and the run do; in one it ends, its text ends where its
  // annotation does (the run stops 5 px before, the annotation hanging past
  // it); elsewhere, and in lines not justified, both ends keep their inset.
  // The boxes of the inlines in it keep the spread's extent. As Chromium
  // draws them.
  struct Case {
    const char* what;
    const char* paragraph;
    float textLeftOfRun;  // the base text's start from the run's
  } cases[] = {
      {"starting a justified line",
       "<p style='width:100px;text-align:justify'>あいうえお<ruby id=r><span id=b>出入</span>"
       "<rt>しゅつにゅう</rt></ruby>あいう</p>",
       0},
      {"starting a line not justified",
       "<p style='width:100px'>あいうえお<ruby id=r><span id=b>出入</span>"
       "<rt>しゅつにゅう</rt></ruby>あいう</p>",
       5},
      {"ending a justified line",
       "<p style='width:140px;text-align:justify'>あいうえ<ruby id=r><span id=b>出入</span>"
       "<rt>しゅつにゅう</rt></ruby>かきくけこさし</p>",
       5},
      {"ending a line not justified",
       "<p style='width:140px'>あいうえ<ruby id=r><span id=b>出入</span>"
       "<rt>しゅつにゅう</rt></ruby>かきくけこさし</p>",
       0},
      {"inside a justified line",
       "<p style='width:200px;text-align:justify'>あ<ruby id=r><span id=b>出入</span>"
       "<rt>しゅつにゅう</rt></ruby>いうえおかきくけこさしすせそ</p>",
       0},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(c.paragraph, "");
    const RenderObject* span = laid.rendererOf("b");
    ASSERT_TRUE(span && span->firstChild() && span->firstChild()->isText()) << c.what;
    const auto* text = static_cast<const RenderText*>(span->firstChild());
    const InlineTextBox* box = text->firstTextBox();
    ASSERT_TRUE(box) << c.what;
    const LogicalRect drawn = text->absoluteRectOfLineRect(
        {box->x(), box->y(), box->logicalWidth(), box->logicalHeight()});
    const IntRect run = laid.box("r"), inline_ = laid.box("b");
    EXPECT_NEAR(drawn.x - run.x, c.textLeftOfRun, 0.5) << c.what;
    EXPECT_EQ(inline_.width, 60) << c.what;
  }
}

TEST(RubyLayout, AForcedBreakInAnAnnotationIsASpaceOnItsOneLine) {
  // Over one 20 px ideograph, three 10 px kana and the break: the
  // annotation is wider than its base, so its width shows the break's room,
  // which must be that of a preserved space.
  struct Case {
    const char* what;
    const char* style;  // of the body
    const char* annotation;
  } cases[] = {
      {"a br", "", "<rt id=t>かん<br>じ</rt>"},
      {"a br in an inline", "", "<rt id=t><span>かん<br></span>じ</rt>"},
      {"a newline kept by pre", "", "<rt id=t style=\"white-space:pre\">かん\nじ</rt>"},
      {"a newline kept by pre-wrap", "", "<rt id=t style=\"white-space:pre-wrap\">かん\nじ</rt>"},
      {"a newline kept by pre-line", "", "<rt id=t style=\"white-space:pre-line\">かん\nじ</rt>"},
      {"a br in vertical-rl", "writing-mode:vertical-rl", "<rt id=t>かん<br>じ</rt>"},
      {"a newline in vertical-rl", "writing-mode:vertical-rl",
       "<rt id=t style=\"white-space:pre-wrap\">かん\nじ</rt>"},
  };
  for (const Case& c : cases) {
    const bool vertical = *c.style != 0;
    const std::string after = "</ruby><span id=a>字</span></p>";
    const Laid laid = layOut(std::string("<p>漢<ruby id=r>漢") + c.annotation + after, c.style);
    const Laid spaced = layOut(
        "<p>漢<ruby id=r>漢<rt id=t style=\"white-space:pre\">かん じ</rt>" + after, c.style);
    const IntRect run = laid.box("r"), text = laid.box("t"), next = laid.box("a");
    const IntRect want = spaced.box("t");
    EXPECT_GT(vertical ? want.height : want.width, 30) << c.what;
    EXPECT_EQ(text.width, want.width) << c.what;
    EXPECT_EQ(text.height, want.height) << c.what;
    EXPECT_EQ(vertical ? text.width : text.height, 10) << c.what;  // one line of kana
    EXPECT_EQ(vertical ? text.x : text.y, vertical ? run.x + 20 : run.y - 10) << c.what;
    // The paragraph goes on along the same line after the run.
    EXPECT_EQ(vertical ? next.x : next.y, vertical ? run.x : run.y) << c.what;
    // The run is measured with the same room before it is laid out.
    const IntRect spacedRun = spaced.box("r");
    EXPECT_EQ(run.width, spacedRun.width) << c.what;
    EXPECT_EQ(run.height, spacedRun.height) << c.what;
  }
}

TEST(RubyLayout, ABreakInABlockOfItsOwnInsideAnAnnotationStillBreaks) {
  // The base of a ruby nested in the annotation is on the annotation's
  // line: its br is a space. An inline-block there has lines of its own.
  struct Case {
    const char* what;
    const char* annotation;
    int lines;  // of the element b
  } cases[] = {
      {"a nested ruby's base", "か<ruby id=b>ん<br>じ<rt>ふ</rt></ruby>ん", 1},
      {"an inline-block", "か<span id=b style=\"display:inline-block\">かん<br>じ</span>", 2},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<p>漢<ruby>漢<rt>") + c.annotation + "</rt></ruby>字</p>", "");
    EXPECT_EQ(laid.box("b").height, 10 * c.lines) << c.what;
  }
}

TEST(RubyLayout, LinesGrowOnlyWhenTheLeadingCannotHoldTheAnnotation) {
  // 40 px lines of 20 px text leave 10 px of leading over each line: a
  // 10 px annotation fits; with 20 px lines the first line grows by the
  // annotation, the next one reaches into the line above's leading.
  const Laid roomy = layOut("<p id=a>漢<ruby>字<rt>じ</rt></ruby></p>", "");
  EXPECT_EQ(roomy.box("a").height, 40);
  const Laid tight = layOut(
      "<p id=a style='line-height:20px'>漢<ruby>字<rt>じ</rt></ruby></p>"
      "<p id=b style='line-height:30px'>漢<ruby>字<rt>じ</rt></ruby></p>",
      "");
  EXPECT_EQ(tight.box("a").height, 30);
  EXPECT_EQ(tight.box("b").height, 30 + 5);  // 5 px of its own leading, none above
  const Laid spaced = layOut(
      "<p id=a style='line-height:20px;margin-top:10px'>漢<ruby>字<rt>じ</rt></ruby></p>", "");
  EXPECT_EQ(spaced.box("a").height, 20);  // the margin above holds it
  // What else holds it, as Chromium lays it out: a margin collapsed from a
  // parent and the leading of the line before in a sibling; not padding,
  // not the root element's margin, not the leading before a parent. (Each
  // held it, so a haiku in a quotation after a paragraph of vertical text
  // had a line 5 pixels too thin and the page's lines all moved.)
  const std::string ruby = "<p id=a style='line-height:20px'>漢<ruby>字<rt>じ</rt></ruby></p>";
  const struct {
    const char* what;
    std::string body;
    int height;
  } around[] = {
      {"a parent's margin", "<div style='margin-top:10px'>" + ruby + "</div>", 20},
      {"a sibling's leading", "<p>漢字</p>" + ruby, 20},
      {"a parent's padding", "<div style='padding-top:10px'>" + ruby + "</div>", 30},
      {"the root's margin", "<style>html{margin-top:10px}</style>" + ruby, 30},
      {"the leading before a parent", "<p>漢字</p><div>" + ruby + "</div>", 30},
      // Margins reach the first line of a block inside a block, collapsed
      // as they stand (a grandparent's margin held nothing, so the haiku
      // of a vertical book's quotations grew their lines).
      {"a grandparent's margin", "<div style='margin-top:10px'><div>" + ruby + "</div></div>", 20},
      {"margins collapsed through parents",
       "<div style='margin-top:4px'><div style='margin-top:6px'><div>" + ruby +
           "</div></div></div>",
       24},
      {"a negative margin collapsed with a parent's",
       "<div style='margin-top:10px'><div style='margin-top:-4px'>" + ruby + "</div></div>", 24},
      {"a sibling's margin before a parent, not its leading",
       "<p style='margin-bottom:7px'>x</p><div style='margin-top:3px'><div>" + ruby +
           "</div></div>",
       23},
      // The leading below the line before reaches on through the padding
      // under it, taking it too, where there is leading; not through a
      // border, nor out of a formatting context of its own (it stopped at
      // padding and passed out of flow roots).
      {"a sibling's leading and the padding under it",
       "<section style='padding-bottom:3px'><p style='line-height:26px'>漢字</p></section>" + ruby,
       24},
      {"a sibling's padding without leading",
       "<section style='padding-bottom:3px'><p style='line-height:20px'>漢字</p></section>" + ruby,
       30},
      {"a sibling's leading under a border",
       "<section style='border-bottom:1px solid'><p>漢字</p></section>" + ruby, 30},
      {"a sibling's leading inside a flow root",
       "<section style='display:flow-root'><p>漢字</p></section>" + ruby, 30},
      {"the leading of a sibling that clips", "<p style='overflow:hidden'>漢字</p>" + ruby, 30},
      {"a grandparent's margin over a parent's padding",
       "<div style='margin-top:10px'><div style='padding-top:1px'>" + ruby + "</div></div>", 30},
      {"the leading before a quotation",
       "<p>漢字</p><blockquote style='margin:0 40px'>" + ruby + "</blockquote>", 30},
      // Nor a margin before a formatting context of its own (it held one
      // in columns, a page's first line of annotations stood above it).
      {"the margin before a flow root",
       "<div style='margin-top:10px;display:flow-root'>" + ruby + "</div>", 30},
      {"the margin before columns",
       "<div style='margin-top:10px;column-count:2'>" + ruby + "</div>", 30},
      {"its own margin outside the box that clips it",
       "<p id=a style='line-height:20px;margin-top:10px;overflow:hidden'>漢<ruby>字<rt>じ</rt>"
       "</ruby></p>",
       30},
  };
  for (const auto& c : around) EXPECT_EQ(layOut(c.body, "").box("a").height, c.height) << c.what;
}

TEST(RubyLayout, EmphasisMarksOnAnAnnotationStandBetweenItAndTheBaseOrReachOut) {
  // Chromium's boxes, 20 px lines: the annotation keeps the height of its
  // text (10 px); marks towards the base push it 5 px away from the base,
  // marks on its far side reach past it; the line grows by both. (Its line
  // grew by the marks, the annotation box 15 px, towards the base when the
  // marks stood away from it.)
  const Laid laid = layOut(
      "<p>漢字</p>"
      "<p id=a><ruby>漢<rt id=ta style='text-emphasis-style:dot'>かん</rt></ruby>字</p>"
      "<p id=b><ruby>漢<rt id=tb style='text-emphasis-style:dot;text-emphasis-position:under'>"
      "かん</rt></ruby>字</p>"
      "<p id=c style='ruby-position:under'><ruby>漢<rt id=tc style='text-emphasis-style:dot;"
      "text-emphasis-position:under'>かん</rt></ruby>字</p>",
      "line-height:20px");
  const struct {
    const char *block, *annotation;
    int top, height, annotationTop;
  } cases[] = {{"a", "ta", 20, 35, 25}, {"b", "tb", 55, 35, 55}, {"c", "tc", 90, 35, 110}};
  for (const auto& c : cases) {
    EXPECT_EQ(laid.box(c.block).y, c.top) << c.block;
    EXPECT_EQ(laid.box(c.block).height, c.height) << c.block;
    EXPECT_EQ(laid.box(c.annotation).y, c.annotationTop) << c.annotation;
    EXPECT_EQ(laid.box(c.annotation).height, 10) << c.annotation;
  }
  // In vertical-lr lines the over side (the annotation's and the marks'
  // right) comes after the base in the block direction (the marks over
  // the annotation stood between it and the base).
  const Laid lr = layOut(
      "<p>漢字</p>"
      "<p id=a><ruby>漢<rt id=ta style='text-emphasis-style:dot'>かん</rt></ruby>字</p>"
      "<p id=b><ruby>漢<rt id=tb style='text-emphasis-style:dot;text-emphasis-position:under "
      "left'>かん</rt></ruby>字</p>",
      "line-height:20px;writing-mode:vertical-lr");
  EXPECT_EQ(lr.box("a").width, 35);
  EXPECT_EQ(lr.box("ta").x, 40);
  EXPECT_EQ(lr.box("b").width, 35);
  EXPECT_EQ(lr.box("tb").x, 80);
}

TEST(RubyLayout, InQuirksModeAQuirkyMarginThatVanishesHoldsNoAnnotation) {
  // Without a doctype a paragraph's own margin vanishes at the top of the
  // body and its first line grows by the annotation; the next paragraph's
  // margin stays and holds it; an author's margin stays at the top too. As
  // Chromium lays them out (the vanished margin held the annotation: the
  // line's annotation stood above the page).
  auto quirks = [](const std::string& body) {
    Laid laid{webengine_test::parse("<style>body{margin:0;font:20px/40px IPAMincho}"
                                    " rt{font-size:50%}</style><body>" +
                                    body),
              std::make_unique<FrameView>(600, 800)};
    laid.view->setDocument(laid.document.get());
    laid.view->layout();
    return laid;
  };
  const std::string ruby = "style='line-height:20px'>漢<ruby>字<rt>じ</rt></ruby></p>";
  const Laid laid = quirks("<p id=a " + ruby + "<p id=b " + ruby);
  EXPECT_EQ(laid.box("a").y, 0);
  EXPECT_EQ(laid.box("a").height, 30);
  EXPECT_EQ(laid.box("b").y, 50);
  EXPECT_EQ(laid.box("b").height, 20);
  const Laid authored =
      quirks("<p id=a style='margin:1em 0;line-height:20px'>漢<ruby>字<rt>じ</rt></ruby></p>");
  EXPECT_EQ(authored.box("a").y, 20);
  EXPECT_EQ(authored.box("a").height, 20);
}

TEST(RubyLayout, AnAnnotationReachesBelowTheTextOfTheLineAbove) {
  // 16 px DejaVu Serif lines of 19 px (descent 4): kana of the fallback
  // face reach 2 px down, Latin text 4 px, so the annotation (9 px,
  // 8 px over the second line's top) grows that line by 6 px under kana
  // and by 8 px under Latin text, and by 3 px rather than 5 in 28 px lines,
  // as browsers lay them out.
  struct Case {
    const char* what;
    const char* style;
    const char* firstLine;
    const char* annotation;
    int height;
  } cases[] = {
      {"under kana", "", "あいうえおかきくけこさしすせそたちつてと", "", 19 * 2 + 6},
      {"under Latin text", "", "abc def ghi jkl mno pqr stu vwx yz abc", "", 19 * 2 + 8},
      {"under kana in 28 px lines", "line-height:28px", "あいうえおかきくけこさしすせそたちつてと",
       " style='font-size:75%'", 28 * 2 + 2},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<p id=a style=\"width:200px;") + c.style + "\">" + c.firstLine +
                   "<ruby>鶏<rt" + c.annotation + ">にわとり</rt></ruby>な</p>",
               "font:16px 'DejaVu Serif'");
    EXPECT_EQ(laid.box("a").height, c.height) << c.what;
  }
}

// Emphasis marks stand on the em box of the faces drawing their text (here
// the fallback face of the kana, inside the primary face's ascent), and
// the line grows by what the room below the line above (below its em
// boxes) leaves of them: Chromium's boxes of lines as tall as their font,
// after a line of kana, in DejaVu Serif, the marks of the fallback face at
// half the size. (The marks stood on the primary face's ascent and the
// room above came from the fallback face's rounded descent, or in vertical
// lines from the half-leading: lines a pixel short or tall.)
TEST(RubyLayout, EmphasisMarksGrowALineByWhatTheLineAboveCannotHold) {
  const struct {
    int size, horizontal, vertical;
  } cases[] = {{10, 16, 16}, {15, 24, 24}, {20, 31, 30}, {30, 46, 46}, {40, 61, 60}};
  for (const auto& c : cases)
    for (const bool vertical : {false, true}) {
      const Laid laid =
          layOut("<p>輩</p><p id=a>輩<em style='text-emphasis:filled sesame'>だ</em></p>",
                 ("font:" + std::to_string(c.size) + "px 'DejaVu Serif';line-height:1" +
                  (vertical ? ";writing-mode:vertical-rl" : ""))
                     .c_str());
      const IntRect box = laid.box("a");
      EXPECT_EQ(vertical ? box.width : box.height, vertical ? c.vertical : c.horizontal)
          << c.size << (vertical ? " px, vertical" : " px");
    }
}

// An annotation takes the room of its text's content area whatever its
// line height, and under its base stands against the em boxes of the faces
// drawing the base's text (a fallback face's reach less far than the
// primary font's descent); the line makes room for the annotation's own
// em boxes, over the page's first line too. Chromium's boxes, in 16 px
// DejaVu Serif lines of 19 px. (The
// annotation was as tall as its line height, and stood under the primary
// font's descent.)
TEST(RubyLayout, AnAnnotationTakesItsContentAreaAndStandsAgainstTheFacesEmBoxes) {
  const struct {
    const char* what;
    const char* p;
    const char* base;
    const char* rt;
    int rtTop, rtHeight, pHeight;  // the annotation's top from the ruby's
  } cases[] = {
      {"line height 1", "", "\u79cb\u5b57", "font-size:8px;line-height:1", -8, 9, 27},
      {"line height 2", "", "\u79cb\u5b57", "font-size:8px;line-height:2", -8, 9, 27},
      {"line height 20px", "", "\u79cb\u5b57", "font-size:8px;line-height:20px", -8, 9, 27},
      {"under ideographs", "ruby-position:under", "\u79cb\u5b57", "font-size:8px", 17, 9, 25},
      {"under ideographs, 12px", "ruby-position:under", "\u79cb\u5b57", "font-size:12px", 17, 14,
       30},
      {"under lines of 16px", "ruby-position:under;line-height:1", "\u79cb\u5b57", "font-size:8px",
       17, 9, 23},
      {"under Latin text", "ruby-position:under", "2H2", "font-size:8px", 19, 9, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Laid laid = layOut(std::string("<p id=p style='") + c.p + "'>x<ruby id=r>" + c.base +
                                 "<rt id=t style='" + c.rt + "'>\u3058</rt></ruby></p>",
                             "font:16px 'DejaVu Serif', IPAMincho");
    EXPECT_EQ(laid.box("t").y - laid.box("r").y, c.rtTop);
    EXPECT_EQ(laid.box("t").height, c.rtHeight);
    EXPECT_EQ(laid.box("p").height, c.pHeight);
  }
}

// The annotations of a line's row stand on one baseline, the deepest
// against the row's edge (in vertical lines on one central baseline), and
// under the base an annotation's em box, not its box, stands against the
// base's text. Chromium's boxes. (Each stood against the edge: a small
// annotation beside a large one stood nearer its base.)
TEST(RubyLayout, TheAnnotationsOfARowStandOnOneBaseline) {
  const Laid laid = layOut(
      "<p>x<ruby>\u79cb\u5b57<rt id=a style='font-size:8px'>ab</rt></ruby><ruby>\u79cb\u5b57"
      "<rt id=b style='font-size:14px'>ab</rt></ruby></p><p style='ruby-position:under'>x<ruby>"
      "\u79cb\u5b57<rt id=c style='font-size:8px'>ab</rt></ruby><ruby>\u79cb\u5b57"
      "<rt id=d style='font-size:14px'>ab</rt></ruby></p><p style='writing-mode:vertical-rl;"
      "height:200px'>x<ruby>\u79cb\u5b57<rt id=e style='font-size:8px'>\u3058</rt></ruby>"
      "<ruby>\u79cb\u5b57<rt id=f style='font-size:14px'>\u3058</rt></ruby></p>",
      "margin:40px;font:16px 'DejaVu Serif', IPAMincho");
  webengine_test::expectBoxesNear(laid, {{"a", 49.03f, 30, 31.98f, 9},
                                         {"b", 81.03f, 24, 32, 16},
                                         {"c", 49.03f, 80, 31.98f, 9},
                                         {"d", 81.03f, 74, 32, 16},
                                         {"e", 60.5f, 99.03f, 9, 32},
                                         {"f", 56.5f, 131.03f, 16, 32}});
}

// An annotation on a line's after side (under it, or over a vertical-lr
// line) reaches past the line into the room above the next line's
// content, which grows by what is left; only the block's last line grows
// for it. Chromium's boxes. (Every line grew: paragraphs were 2 to 3 px
// longer a line of annotations.)
TEST(RubyLayout, AnAnnotationAfterALineReachesIntoTheNextLine) {
  const std::string text =
      "\u308b\u3066\u3044\u3081\u3093\u306b\u3059<ruby>\u89e3<rt>\u3042</rt></ruby>"
      "\u3053\u308f\u308b\u3089\u308c<ruby id=%s>\u8131\u51fa<rt>\u3042\u308f</rt></ruby>"
      "\u3057\u307f\u3051\u3059\u3061\u3042\u3055\u3081\u307b\u3048\u307e\u305f";
  auto with = [&](const char* id) {
    std::string t = text;
    t.replace(t.find("%s"), 2, id);
    return t;
  };
  const Laid laid = layOut(
      "<p id=a style='width:260px;line-height:35px;ruby-position:under'>" + with("ra") +
          "</p><p id=b style='width:100px;line-height:20px;ruby-position:under'>" + with("rb") +
          "</p><p id=c style='writing-mode:vertical-lr;height:260px;line-height:35px'>" +
          with("rc") +
          "</p><p id=d style='writing-mode:vertical-lr;height:260px;line-height:35px'>"
          "\u308b\u3066<ruby>\u89e3<rt>\u3042</rt></ruby></p>",
      "margin:8px");
  webengine_test::expectBoxesNear(laid, {{"a", 8, 8, 260, 105},
                                         {"ra", 8, 50, 40, 20},
                                         {"b", 8, 113, 100, 140},
                                         {"rb", 68, 163, 40, 20},
                                         {"c", 8, 253, 105, 260},
                                         {"rc", 51, 253, 20, 40},
                                         {"d", 8, 513, 38, 260}});
}

// The box of an rb, or of a span that starts or ends it, reaches the
// edges of the base its text is spread across under a wider annotation,
// in vertical lines too. Chromium's boxes. (It was its text's alone.)
TEST(RubyLayout, ABaseElementsBoxSpansItsColumn) {
  const Laid laid = layOut(
      "<p><ruby><rb id=a>\u6708</rb><rt>\u3046\u3046\u3046\u3064\u306a</rt></ruby></p>"
      "<p><ruby><rb id=b><span id=c>\u6708</span>\u82b1</rb><rt>\u3046\u3046\u3046\u3064"
      "\u306a\u308b\u304b</rt></ruby></p><p style='writing-mode:vertical-rl;height:200px'>"
      "<ruby><rb id=d>\u6708</rb><rt>\u3046\u3046\u3046\u3064\u306a</rt></ruby></p>",
      "font:16px IPAMincho;margin:8px");
  webengine_test::expectBoxesNear(
      laid,
      {{"a", 8, 8, 40, 16}, {"b", 8, 32, 56, 16}, {"c", 8, 32, 34, 16}, {"d", 8, 48, 16, 40}});
}

// The block's own padding holds an annotation over its first line or under
// its last, and over the first line its margin does too unless a border
// stands between; an annotation stands against the lowest (highest) of its
// base's texts, the annotations of one side in one row across the line's
// runs; an annotation under a line takes the room below it from the next
// line's. Chromium's boxes, 16 px DejaVu Sans (19 px lines, annotations
// of 9 px). (Padding held nothing, a border kept nothing from the margin
// above, and an annotation under a base with a subscript stood over the
// subscript, higher than its neighbours'.)
TEST(RubyLayout, PaddingSubscriptsAndTheRowOfALinesAnnotations) {
  const std::string over = "<ruby id=r>2H2<rt id=t>hydrogen</rt></ruby> x";
  const std::string under = "<ruby id=r>2H<sub>2</sub><rt id=t>hydrogen</rt></ruby> x";
  const struct {
    const char* what;
    std::string body;
    int height;  // of #p
  } cases[] = {
      {"over, the block's padding", "<p id=p style='padding:3px'>" + over + "</p>", 29},
      {"over, a margin behind a border",
       "<hr style='margin:0'><p id=p style='margin-top:20px;border-top:1px solid'>" + over + "</p>",
       27},
      {"over, padding and a margin",
       "<hr style='margin:0'><p id=p style='margin-top:20px;padding-top:3px'>" + over + "</p>", 22},
      {"under, the block's padding",
       "<p id=p style='ruby-position:under;padding-bottom:3px'>" + over + "</p>", 28},
      {"under, padding holds it all",
       "<p id=p style='ruby-position:under;padding:20px'>" + over + "</p>", 59},
      {"under, a margin below does not",
       "<p id=p style='ruby-position:under;margin-bottom:20px'>" + over + "</p>", 28},
      {"under a subscript", "<p id=p style='ruby-position:under'>" + under + "</p>", 31},
      {"over a line after an annotation under one",
       "<p style='ruby-position:under;line-height:2'>" + over + "</p><p id=p>" +
           "<ruby>2H<sup>2</sup><rt>hydrogen</rt></ruby> x</p>",
       30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(layOut(c.body, "font:16px 'DejaVu Sans'").box("p").height, c.height) << c.what;
  // The annotation under a base without a subscript stands in the row of
  // the one under a subscript.
  const Laid row = layOut(
      "<p id=p style='ruby-position:under'><ruby>cd<rt id=a>two</rt></ruby> x " + under + "</p>",
      "font:16px 'DejaVu Sans'");
  EXPECT_EQ(row.box("a").y, row.box("t").y);
  EXPECT_EQ(row.box("t").y - row.box("p").y, 22);
}

// A line breaks before and after a ruby as its base's text breaks with the
// text around it (Chromium's boxes): not inside a word a ruby stands in, nor
// before a mark that may not start a line; it did at every ruby's edge.
TEST(RubyLayout, ALineBreaksBesideARubyAsItsBaseTextBreaks) {
  const char* serif = "font-family:'DejaVu Serif'";
  struct Case {
    const char* what;
    const char* style;  // of the body
    std::string body;
    std::pair<int, int> a, b;  // where the rubies a and b stand (b -1, -1 when there is none)
  } cases[] = {
      {"two rubies of one word go on together",
       serif,
       "aaaa <ruby id=a>abc<rt>x</rt></ruby><ruby id=b>def<rt>y</rt></ruby> zz",
       {0, 48},
       {36, 48}},
      {"a ruby ending a word goes on with it",
       serif,
       "aaaa abc<ruby id=a>def<rt>y</rt></ruby> zz",
       {36, 48},
       {-1, -1}},
      {"a ruby starting a word goes on with it",
       serif,
       "aaaa <ruby id=a>abc<rt>y</rt></ruby>def zz",
       {0, 48},
       {-1, -1}},
      {"an iteration mark does not start a line",
       "",
       "漢字漢字<ruby id=a>字<rt>じ</rt></ruby>々漢字",
       {0, 50},
       {-1, -1}},
      {"nor does a middle dot",
       "",
       "漢字漢字<ruby id=a>字<rt>じ</rt></ruby>・漢字",
       {0, 50},
       {-1, -1}},
      {"nor a full stop", "", "漢字漢字<ruby id=a>字<rt>じ</rt></ruby>。漢字", {0, 50}, {-1, -1}},
      {"an opening bracket goes on with the ruby after it",
       "",
       "漢字漢字「<ruby id=a>字<rt>じ</rt></ruby>漢字",
       {20, 50},
       {-1, -1}},
      {"between ideographs the line breaks before it",
       "",
       "漢字漢字漢<ruby id=a>字<rt>じ</rt></ruby>漢字",
       {0, 50},
       {-1, -1}},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut("<p style='width:100px'>" + c.body + "</p>", c.style);
    const IntRect a = laid.box("a"), b = laid.box("b");
    EXPECT_EQ(std::make_pair(a.x, a.y), c.a) << c.what;
    if (c.b.first >= 0) {
      EXPECT_EQ(std::make_pair(b.x, b.y), c.b) << c.what;
    }
  }
}

// Rubies ending a line that wraps after them take the line's direction, as
// the spaces there do, not that of the text after the break (Chromium's
// boxes); in a line that goes on after a ruby the text around decides.
TEST(RubyLayout, RubiesEndingAWrappedLineStandInTheLinesDirection) {
  struct Case {
    const char* what;
    std::string p;
    int a, b;  // the rubies' left edges (b -1 when there is none)
  } cases[] = {
      {"left to right, after Arabic: at the line's end",
       "<p style='width:160px'>abc هذا <ruby id=a>تفسّر<rt>x</rt></ruby> نعرفها</p>", 75, -1},
      {"two of them, a space between",
       "<p style='width:220px'>abc هذا <ruby id=a>تفسّر<rt>x</rt>"
       "</ruby> <ruby id=b>تفسّر<rt>x</rt></ruby> نعرفها</p>",
       75, 126},
      {"right to left, after Latin: at the line's end",
       "<p dir=rtl style='width:150px'>كلمة abc <ruby id=a>xyz<rt>x</rt></ruby> def</p>", 30, -1},
      {"not ending its line: within the Arabic around it",
       "<p style='width:400px'>abc هذا <ruby id=a>تفسّر<rt>x</rt></ruby> نعرفها</p>", 100, -1},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(c.p, "font-family:'DejaVu Serif'");
    EXPECT_EQ(laid.box("a").x, c.a) << c.what;
    EXPECT_EQ(laid.box("a").y, 8) << c.what;
    if (c.b >= 0) {
      EXPECT_EQ(laid.box("b").x, c.b) << c.what;
    }
  }
}

TEST(RubyLayout, RunsHoldTheirBaseAndAnnotationAndRpIsHidden) {
  const Laid laid =
      layOut("<p><ruby id=r>漢<rp>(</rp><rt>かん</rt><rp>)</rp>字<rt>じ</rt> </ruby></p>", "");
  RenderObject* ruby = laid.rendererOf("r");
  ASSERT_TRUE(ruby && ruby->isRuby());
  int runs = 0;
  for (RenderObject* c = ruby->firstChild(); c; c = c->nextSibling()) {
    ASSERT_TRUE(c->isRubyRun());
    auto* run = static_cast<RenderRubyRun*>(c);
    EXPECT_TRUE(run->rubyBase());
    EXPECT_TRUE(run->rubyText());
    ++runs;
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(laid.box("r").width, 40);  // the parentheses take no room
}

// A text's characters line by line ("|" between lines; the lines of the
// parts a long ruby's base or annotation is parted in follow its own).
std::string linesOfText(const Laid& laid, const char* id) {
  Element* element = webengine_test::byId(*laid.document, id);
  Node* node = element ? element->firstChild() : nullptr;
  RenderObject* first = nullptr;
  for (RenderObject* o = laid.view->renderView(); o && !first; o = o->nextInPreOrder())
    if (node && o->node() == node) first = o;
  std::string out;
  int line = 0;
  bool any = false;
  for (RenderObject* part = first; part; part = part->nextPart()) {
    const auto* text = static_cast<const RenderText*>(part);
    for (const InlineTextBox* box = text->firstTextBox(); box; box = box->nextTextBox()) {
      const LogicalRect r = text->absoluteRectOfLineRect(
          {box->x(), box->y(), box->logicalWidth(), box->logicalHeight()});
      const int at = static_cast<int>(text->isHorizontalWritingMode() ? r.y : -r.x);
      if (any && at != line) out += "|";
      line = at, any = true;
      out += toUTF8(text->text().substr(box->start(), box->len()));
    }
  }
  return out;
}

// A long ruby parts across lines, as Chromium parts it: the wider of its
// base and annotation takes what fits of the room left, the other the
// same share of its own width; a base of fewer than 5 characters with an
// annotation of fewer than 9 goes to the next line whole (Chromium's
// boxes of these pages at 16 px, in 20 px units here).
TEST(RubyLayout, ALongRubyPartsAcrossLines) {
  struct Case {
    const char* what;
    const char* before;  // what stands before the ruby on its 10 ideographs of room
    const char* base;
    const char* annotation;
    const char* style;  // of the paragraph
    const char* after;  // what follows the ruby
    const char *baseLines, *annotationLines;
  } cases[] = {
      {"the base leads, the annotation takes its share", "漢漢漢漢漢漢漢", "一二三四五",
       "あいうえおかきくけ", "", "漢字", "一二三|四五", "あいうえお|かきくけ"},
      {"the wider annotation leads", "漢漢漢漢漢漢漢漢", "一二三四", "あいうえおかきくけ", "",
       "漢字", "一|二三四", "あいうえ|おかきくけ"},
      {"four and eight characters go on whole", "漢漢漢漢漢漢漢漢", "一二三四", "あいうえおかき",
       "", "漢字", "一二三四", "あいうえおかき"},
      {"a base of five characters with a short annotation", "漢漢漢漢漢漢漢漢", "一二三四五", "あ",
       "", "漢字", "一二|三四五", "あ"},
      {"one that fits, a comma after it not starting a line", "漢漢漢漢漢", "一二三四五", "あ", "",
       "、漢字", "一二三四|五", "あ"},
      {"wider than a line, it parts again", "", "一二三四五六七八九十百千",
       "あいうえおかきくけこさしすせそたちつてと", "", "漢字", "一二三四五六七八九十|百千",
       "あいうえおかきくけこさしすせそた|ちつてと"},
      {"a later part parts again", "漢漢漢漢漢漢漢漢", "一二三四五六七八九十百千万山", "あ", "",
       "漢字", "一二|三四五六七八九十百千|万山", "あ"},
      {"a space in the base is a break", "漢漢漢漢漢漢漢漢漢", "ab cdefgh", "あ", "", "漢字",
       "ab|cdefgh", "あ"},
      {"an annotation whose base would go whole takes the share the base leaves", "漢", "一二三四",
       "あいうえおかきくけこさしすせそたちつ", "", "）漢字", "一二三|四",
       "あいうえおかきくけこさしす|せそたちつ"},
      {"an annotation with no break goes whole with the base's piece before", "漢漢漢漢漢漢漢漢",
       "一二三四五", "abcdefghij", "", "漢字", "一|二三四五", "abcdefghij"},
      {"a leading annotation with no break goes whole with the base's piece before the longest "
       "within its share",
       "漢漢漢漢漢漢", "一二三四五", "abcdefghijklmnopqrstuvwxyzab", "", "漢字", "一|二三四五",
       "abcdefghijklmnopqrstuvwxyzab"},
      {"but not with the only piece the room holds", "漢漢漢漢漢漢漢漢漢", "一二三四五六七",
       "abcdefghij", "", "漢字", "一二三四五六七", "abcdefghij"},
      {"an opening bracket before it stays with its first part", "漢漢漢漢漢漢漢（", "一二三四五",
       "あ", "", "漢字", "一二|三四五", "あ"},
      {"after an opening bracket starting the next line", "漢漢漢漢漢漢漢漢漢（",
       "一二三四五六七八九十", "あ", "", "漢字", "一二三四五六七八九|十", "あ"},
      {"after a run whose base ends in an opening bracket",
       "漢漢漢<ruby>漢<rt>あ</rt>字「<rt>い</rt></ruby>", "一二三四五六七", "あ", "", "漢字",
       "一二三四|五六七", "あ"},
      {"vertical-rl parts down the column", "漢漢漢漢漢漢漢", "一二三四五", "あいうえおかきくけ",
       "writing-mode:vertical-rl;height:200px", "漢字", "一二三|四五", "あいうえお|かきくけ"},
      {"no break: nowrap", "漢漢漢漢漢漢漢漢", "一二三四五", "あ", "white-space:nowrap", "漢字",
       "一二三四五", "あ"},
      {"no break: keep-all", "漢漢漢漢漢漢漢漢", "一二三四五", "あ", "word-break:keep-all", "漢字",
       "一二三四五", "あ"},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<p style='width:200px;") + c.style + "'>" + c.before + "<ruby id=r>" +
                   c.base + "<rt id=t>" + c.annotation + "</rt></ruby>" + c.after + "</p>",
               "");
    EXPECT_EQ(linesOfText(laid, "r"), c.baseLines) << c.what;
    EXPECT_EQ(linesOfText(laid, "t"), c.annotationLines) << c.what;
  }
}

// A run too wide for the line it starts parts there even where no piece
// of it fits: at its wider text's first piece, the other's share with it
// (the annotation at least the share of the base's piece), reaching past
// the line. Chromium's lines (it went on whole past the line).
TEST(RubyLayout, ARunWithNoPieceThatFitsItsLinePartsAtItsFirstPiece) {
  struct Case {
    const char* style;  // of the block
    const char* content;
    const char *baseLines, *annotationLines;
  } cases[] = {
      {"width:16px", "<ruby id=r>ab cdefghij kl<rt id=t></rt></ruby>", "ab|cdefghij|kl", ""},
      {"width:16px", "<ruby id=r>abcd efgh ijkl<rt id=t></rt></ruby>", "abcd|efgh|ijkl", ""},
      {"width:30px", "<ruby id=r>abcdefgh ijkl mn<rt id=t>あい</rt></ruby>", "abcdefgh|ijkl|mn",
       "あ|い"},
      {"width:16px", "<ruby id=r>一二三四五<rt id=t>abcdefghij klmno</rt></ruby>", "一|二三四五",
       "abcdefghij|klmno"},
      {"width:24px", "x<ruby id=r>abcdef ghijkl<rt id=t></rt></ruby>", "abcdef|ghijkl", ""},
      {"width:26px;text-indent:16px",
       "<ruby id=r>目天川名輩六泣薄<rt id=t>とやつにわれくれめねこまねいわとにおもお</rt></ruby>",
       "目|天|川|名|輩|六泣薄", "とや|つにわ|れくれ|めねこ|まねい|わとにおもお"},
      // (After an opening bracket that fills the line; an annotation with no
      // break whole with the base's first piece.)
      {"width:16px", "「<ruby id=r>足所川五七<rt id=t>かなのににせさんやろみきききとい</rt></ruby>",
       "足|所|川|五|七", "かなの|にに|せさ|んや|ろみきききとい"},
      {"width:24px", "<ruby id=r>川当名<rt id=t>mfnnlpfkeopa</rt></ruby>", "川|当名",
       "mfnnlpfkeopa"},
      // (Also where the annotation's pieces fit and the base's first does
      // not.)
      {"width:64px;font-size:18px",
       "<ruby id=r>hgfkbhdd fjek<rt id=t>はりけるせひもむやへねんおよちんをゆねせ</rt></ruby>",
       "hgfkbhdd|fjek", "はりけるせひもむやへねん|およちんをゆねせ"},
      // The end edge of an inline closing where the line starts stays on the
      // line before: the room is the line's.
      {"width:40px;font-size:18px",
       "<span style='padding:0 6px'>六吾口輩</span><ruby id=r>手猫吾所林二吾見<rt "
       "id=t>て</rt></ruby>海",
       "手猫|吾所|林二吾見", "て"},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(std::string("<div style='") + c.style + "'>" + c.content + "</div>",
                             "font:16px/2 IPAMincho");
    EXPECT_EQ(linesOfText(laid, "r"), c.baseLines) << c.style << " " << c.content;
    EXPECT_EQ(linesOfText(laid, "t"), c.annotationLines) << c.style << " " << c.content;
  }
}

// The end edges of the inlines that close right after a ruby run ending a
// line may reach past the line (a space after them breaks as before), as
// Chromium lets them. (The run went to the next line.)
TEST(RubyLayout, EndEdgesRightAfterARunEndingALineMayReachPastIt) {
  const struct {
    const char* content;
    int height;  // of lines of 32 px
  } cases[] = {
      {"<span style='padding-right:20px'>川ね<ruby>頓口<rt>さ</rt></ruby></span>ゆ", 64},
      {"<span style='padding-right:10px'><span style='padding-right:10px'>川ね<ruby>頓口<rt>さ</rt>"
       "</ruby></span></span>ゆ",
       64},
      {"<span style='padding-right:10px'>川ね<ruby>頓口<rt>さ</rt></ruby></span>", 32},
      {"<span style='padding-right:10px'>川ね<ruby>頓口<rt>さ</rt></ruby></span> ゆ", 96},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string("<div id=d style='width:64px'>") + c.content + "</div>",
                             "font:16px/2 IPAMincho");
    EXPECT_EQ(laid.box("d").height, c.height) << c.content;
  }
}

// A parted ruby's first part ends its line: its later part starts the next
// even where it would fit after it (a space ended the first part); the
// ruby and its annotation span their parts.
TEST(RubyLayout, APartedRubysLaterPartStartsTheNextLine) {
  const Laid laid = layOut(
      "<p style='width:200px'>漢漢漢漢漢漢漢漢<ruby id=r>ab cd<rt id=t>あ</rt></ruby>漢字</p>",
      "font-size:20px");
  EXPECT_EQ(linesOfText(laid, "r"), "ab|cd");
  const IntRect ruby = laid.rendererOf("r")->partsBoundingBoxRect();
  // From the later part's start to the first part's end after 8 ideographs.
  EXPECT_EQ(ruby.x, 0);
  EXPECT_EQ(ruby.width, 180);
  EXPECT_GT(ruby.height, 40);
}

// A run starting the line takes the room of the hang it gives up there:
// the ruby after it parts in what is left (four ideographs of 21 px in 100
// px, as in Chromium; five went, too wide for the line, and the part
// went on to the next).
TEST(RubyLayout, ARubyPartsInTheRoomARunStartingTheLineLeaves) {
  const Laid laid = layOut(
      "<p style='width:200px'><ruby>一<rt>あいうえおかきくけこ</rt></ruby><ruby id=r "
      "style='font-size:21px'>一二三四五六<rt>あ</rt></ruby>漢字</p>",
      "");
  EXPECT_EQ(linesOfText(laid, "r"), "一二三四|五六");
}

// A ruby starting a line that what no break parts from it makes too wide
// for the line parts too: here a run after it beginning with a full stop
// (Chromium's boxes).
TEST(RubyLayout, ARubyPartsWhereWhatFollowsItMakesItsLineTooWide) {
  const Laid laid = layOut(
      "<p style='width:150px'><ruby id=r>一二三四五六七<rt></rt>。川<rt>せと</rt></ruby>し</p>",
      "");
  EXPECT_EQ(linesOfText(laid, "r"), "一二三四五六|七");
}

// A justified line that a first part ends shares the room the annotations
// before it hang in (it ends as at a forced break): the ruby before the part
// moves on by the three shares of the ideographs before it (Chromium's
// boxes).
TEST(RubyLayout, AJustifiedLineEndingWithAFirstPartSharesItsRoom) {
  const Laid laid = layOut(
      "<p style='width:150px;text-align:justify'>ゆ足八<ruby id=a>十<rt>くんの</rt></ruby>"
      "<ruby id=r>空前<rt>うのひとかせちもく</rt></ruby>無生七空</p>",
      "");
  EXPECT_EQ(laid.box("a").x, 65);
  const IntRect parted = laid.rendererOf("r")->partsBoundingBoxRect();
  EXPECT_EQ(parted.x + parted.width, 150);
}

// Laid out again, parted runs join first: wider, the ruby stands whole on
// one line; narrow again, it parts as before, and nothing of it is lost.
TEST(RubyLayout, APartedRubyJoinsAgainWhenItsBlockIsLaidOutAgain) {
  Laid laid = layOut(
      "<div id=d style='width:200px'>漢漢漢漢漢漢漢<ruby id=r>一二三四五<rt id=t>あいうえおかきく"
      "け</rt></ruby>漢字</div>",
      "");
  auto runsOf = [&] {
    int runs = 0;
    for (RenderObject* c = laid.rendererOf("r")->firstChild(); c; c = c->nextSibling()) ++runs;
    return runs;
  };
  EXPECT_EQ(runsOf(), 2);
  EXPECT_EQ(linesOfText(laid, "r"), "一二三|四五");
  RenderObject* div = laid.rendererOf("d");
  for (const char* width : {"width:400px", "width:200px", "width:400px"}) {
    static_cast<Element*>(div->node())->setAttribute(u"style", fromUTF8(width));
    laid.view->layout();
    const bool wide = std::string(width) == "width:400px";
    EXPECT_EQ(runsOf(), wide ? 1 : 2) << width;
    EXPECT_EQ(linesOfText(laid, "r"), wide ? "一二三四五" : "一二三|四五") << width;
    EXPECT_EQ(linesOfText(laid, "t"), wide ? "あいうえおかきくけ" : "あいうえお|かきくけ") << width;
    div = laid.rendererOf("d");
  }
}

// Each part takes the paragraph's items anew: past 200 parts a paragraph
// the long rubies go on whole, and every character still has its line.
TEST(RubyLayout, AParagraphPartsAtMost200Rubies) {
  // Each ruby is wider than a line: it parts at least once.
  std::string p = "<p id=p style='width:100px'>";
  for (int i = 0; i < 300; ++i) p += "漢<ruby>一二三四五六七<rt>あいうえおかきくけこ</rt></ruby>";
  const Laid laid = layOut(p + "</p>", "font-size:16px");
  int later = 0, shown = 0;
  for (RenderObject* o = laid.rendererOf("p"); o; o = o->nextInPreOrder(laid.rendererOf("p"))) {
    if (o->isRubyRun() && o->isLaterPart()) ++later;
    if (o->isText())
      for (const InlineTextBox* box = static_cast<RenderText*>(o)->firstTextBox(); box;
           box = box->nextTextBox())
        shown += box->len();
  }
  EXPECT_EQ(later, 200);
  EXPECT_EQ(shown, 300 * (1 + 7 + 10));
}

}  // namespace
}  // namespace ruby_layout_test
