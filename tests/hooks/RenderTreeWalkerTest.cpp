// The render-tree walker over small pages laid out by the engine with the
// pinned fonts: golden element lists for words, joined pieces, byte
// ranges, anchors, images, tables, rules, characters, ruby lines, emphasis
// marks, right-to-left and vertical pages; the source bytes of every text
// record spell its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "WalkerSupport.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderText.h"

namespace walker_test {
namespace {

using WebCore::BElement;

constexpr const char* kHead = "<html><body style=\"margin:0;font-family:DejaVu Sans\">";

struct Fixture {
  const char* name;
  const char* locale;
  const char* body;
  std::vector<std::string> expected;
};

const Fixture kFixtures[] = {
    {"CommaJoinedSpaceDroppedAnchorCarriedThenDropped",
     "en",
     "<p>Hello, world <a href=\"#n1\" id=\"x1\">linked text</a> after.</p>",
     {
         "0 0 2 45 17 56 61 0 0 [Hello,]",
         "0 50 2 44 17 63 67 0 0 [world]",
         "0 99 2 47 17 91 96 0 0 [linked] link=#n1 id=x1",
         "0 152 2 31 17 98 101 0 0 [text] link=#n1 id=x1",
         "0 189 2 41 17 107 112 0 0 [after.]",
     }},
    {"BoldFirstLetterJoinedOnePixelGapKeptApart",
     "en",
     "<p><b>B</b>old and <b>B</b>old</p>",
     {
         "0 0 2 36 17 59 66 0 0 [Bold]",
         "0 41 2 30 17 68 70 0 0 [and]",
         "0 76 2 12 17 75 75 0 0 [B]",
         "0 89 2 24 17 80 82 0 0 [old]",
     }},
    {"HyphenatedWordTwoRecordsWithTouchingBytes",
     "en",
     "<p style=\"width:60px\">well-known</p>",
     {
         "0 0 2 36 17 75 84 0 0 [well-]",
         "0 0 21 52 17 75 84 0 0 [known]",
     }},
    {"ImageCarriesItsAnchorsHrefTableBeforeItsCellsRule",
     "en",
     "<p><a href=\"next.html\"><img src=\"pic.png\" width=\"50\" height=\"40\"></a> x</p>"
     "<table><tr><td>cell</td></tr></table><hr>",
     {
         // (A picture has no layer of its own: it comes in the tree's order.)
         "1 0 0 50 40 76 76 0 0 [--IMAGE--] link=next.html src=pic.png",
         "0 55 27 9 17 123 123 0 0 [x]",
         "2 0 60 33 25 128 128 0 0 [--TABLE--]",
         "0 3 65 27 17 143 146 0 0 [cell]",
         "7 0 93 600 2 165 165 0 0 [--OTHER--]",
     }},
    {"JapaneseOneRecordPerCodeUnit",
     "ja",
     "<p>日本 語&amp;</p>",
     {
         "0 0 0 16 19 56 58 0 0 [日]",
         "0 16 0 16 19 59 61 0 0 [本]",
         "0 32 0 5 19 62 62 0 0 [ ]",
         "0 37 0 16 19 63 65 0 0 [語]",
         "0 53 0 12 19 66 70 0 0 [&]",
     }},
    {"ChineseOneRecordPerCodeUnit",
     "zh",
     "<p>中文,字</p>",
     {
         "0 0 0 16 19 56 58 0 0 [中]",
         "0 16 0 16 19 59 61 0 0 [文]",
         "0 32 0 5 19 62 62 0 0 [,]",
         "0 37 0 16 19 63 65 0 0 [字]",
     }},
    {"RubyTextOneRecordPerLine",
     "en",
     "<p><ruby>漢字<rt>かんじ</rt></ruby>です</p>",
     {
         "0 0 10 32 17 62 67 0 0 [漢字]",
         // Spread across its wider base; on the em box of the ideographs'
         // fallback font, a pixel below the line font's ascent.
         "5 1 1 24 8 72 80 0 0 [かんじ]",
         "0 32 10 32 17 93 98 0 0 [です]",
     }},
    {"EmphasisMarksOverAndUnder",
     "en",
     "<p style=\"text-emphasis-style:dot\">over</p>"
     "<p style=\"text-emphasis-style:dot;text-emphasis-position:under right\">under</p>",
     {
         "0 0 9 35 17 88 91 0 0 [over]",
         "6 0 0 35 9 88 91 0 0 [•]",
         "0 0 44 46 17 166 170 0 0 [under]",
         "6 0 61 46 9 166 170 0 0 [•]",
     }},
    {"JapaneseEmphasisMarkAfterEachCodeUnit",
     "ja",
     "<p style=\"text-emphasis-style:sesame\">日本 語</p>"
     "<p><ruby>漢<rt style=\"text-emphasis-style:dot\">かん</rt></ruby></p>",
     {
         "0 0 8 16 19 91 93 0 0 [日]",
         "6 0 -1 16 9 91 93 0 0 [﹅]",
         "0 16 8 16 19 94 96 0 0 [本]",
         "6 16 -1 16 9 94 96 0 0 [﹅]",
         "0 32 8 5 19 97 97 0 0 [ ]",
         "6 32 -1 5 9 97 97 0 0 [﹅]",
         "0 37 8 16 19 98 100 0 0 [語]",
         "6 37 -1 16 9 98 100 0 0 [﹅]",
         "0 0 43 16 19 114 116 0 0 [漢]",
         // Ruby text carries no emphasis marks.
         "5 0 35 16 9 153 158 0 0 [かん]",
     }},
    {"RightToLeftPiecesFromTheRightEdge",
     "en",
     "<p dir=\"rtl\">שלום עולם</p>",
     {
         "0 564 2 35 17 66 73 0 0 [שלום]",
         "0 525 2 34 17 75 82 0 0 [עולם]",
     }},
    {"RubyTextOneRecordPerLineBox",
     "en",
     "<p style=\"width:40px\"><ruby>漢<rt>かんじ</rt></ruby><br><ruby>字<rt>かな</rt></ruby></p>",
     {
         // A run per line, each annotation a record above its base; the
         // first run is as wide as its annotation, its base centred under
         // it.
         "0 4 10 16 17 81 83 0 0 [漢]",
         "5 0 1 24 8 88 96 0 0 [かんじ]",
         "0 0 35 16 17 119 121 0 0 [字]",
         "5 0 26 16 8 126 131 0 0 [かな]",
     }},
    {"VerticalRightToLeftImageAndHorizontalTextMirrored",
     "en",
     "<style>body{writing-mode:vertical-rl}</style><img src=\"p.png\" "
     "style=\"position:absolute;left:10px;top:0;width:100px;height:50px\">"
     "<p style=\"writing-mode:horizontal-tb\">ab cd</p>",
     {
         "0 25 18 19 17 219 220 0 0 [ab]",
         "0 1 18 18 17 222 223 0 0 [cd]",
         "1 490 0 100 50 98 98 1 0 [--IMAGE--] src=p.png",
     }},
    {"VerticalCodeUnitsRubyCombinedAndMarksMirrored",
     "ja",
     "<style>body{writing-mode:vertical-rl;font:20px IPAMincho}</style>"
     "<p>日本<ruby>漢字<rt>かんじ</rt></ruby>で<span style=\"text-combine-upright:all\">12</span>月"
     "</p><p style=\"text-emphasis-style:sesame\">強<span "
     "style=\"text-emphasis-position:under left\">調</span></p><p "
     "style=\"height:60px\">折り返しの行</p>",
     {
         // The first column is the page's rightmost: [568, 600) physically,
         // widened for the annotation's em box at its right edge (no quirky
         // margin holds it at the top of the body), as Chromium widens it.
         // Boxes after the first of a line start down the column.
         "0 8 0 24 20 121 123 1 0 [日]",
         "0 8 20 24 20 124 126 1 0 [本]",
         "0 8 40 24 20 133 135 1 0 [漢]",
         "0 8 60 24 20 136 138 1 0 [字]",
         // The annotation stands right of its base, its em box at the page's
         // edge (its box half a pixel past it).
         "5 -1 41 11 30 143 151 1 0 [かんじ]",
         "0 8 80 24 20 164 166 1 0 [で]",
         // Combined digits side by side across the column, centred in it.
         "0 20 98 10 24 206 206 1 0 [1]",
         "0 10 98 10 24 207 207 1 0 [2]",
         "0 8 120 24 20 215 217 1 0 [月]",
         // Marks over the text stand right of it, marks under left of it.
         "0 52 0 24 20 260 262 1 0 [強]",
         "6 41 0 11 20 260 262 1 0 [﹅]",
         "0 52 20 24 20 311 313 1 0 [調]",
         "6 76 20 11 20 311 313 1 0 [﹅]",
         // A column three characters tall wraps into the next one left.
         "0 104 0 24 20 348 350 1 0 [折]",
         "0 104 20 24 20 351 353 1 0 [り]",
         "0 104 40 24 20 354 356 1 0 [返]",
         "0 128 0 24 20 357 359 1 0 [し]",
         "0 128 20 24 20 360 362 1 0 [の]",
         "0 128 40 24 20 363 365 1 0 [行]",
     }},
    {"VerticalBlockOnAHorizontalPageKeepsPhysicalX",
     "zh",
     "<div style=\"writing-mode:vertical-rl;height:60px;margin-left:100px;font:20px "
     "IPAMincho\">縦書き<span>の</span>行です</div>",
     {
         // Columns [140, 160), [120, 140) and [100, 120), right to left.
         "0 140 0 20 20 141 143 1 0 [縦]",
         "0 140 20 20 20 144 146 1 0 [書]",
         "0 140 40 20 20 147 149 1 0 [き]",
         "0 120 0 20 20 156 158 1 0 [の]",
         "0 120 20 20 20 166 168 1 0 [行]",
         "0 120 40 20 20 169 171 1 0 [で]",
         "0 100 0 20 20 172 174 1 0 [す]",
     }},
    {"VerticalWordsDownTheColumnJoinedAndMarked",
     "en",
     "<style>body{writing-mode:vertical-rl}</style>"
     "<p>Hello, <b>w</b>orld</p><p>over <span style=\"text-emphasis-style:dot\">marked</span></p>",
     {
         // Sideways Latin: the comma joins its word down the column; the
         // bold letter lies a pixel apart after truncation.
         "0 2 0 17 45 101 106 1 0 [Hello,]",
         "0 2 50 17 14 111 111 1 0 [w]",
         "0 2 65 17 30 116 119 1 0 [orld]",
         "0 37 0 17 35 127 130 1 0 [over]",
         "0 37 40 17 60 170 175 1 0 [marked]",
         "6 28 40 9 60 170 175 1 0 [•]",
     }},
    {"FirstLetterKeepsItsMultiByteRange",
     "en",
     "<style>p::first-letter{font-size:30px}</style><p>\u00C9lan</p><p>\u00C9</p>",
     {
         "0 0 3 42 32 102 106 0 0 [\u00C9lan]",
         // A text shown only as its first letter still ends on its last byte.
         "0 0 54 18 32 114 115 0 0 [\u00C9]",
     }},
    {"LayerOutsideThePageIsLeftOut",
     "en",
     "<div style=\"position:absolute;top:-900px\">gone</div><p>kept</p>",
     {
         "0 0 2 34 17 108 111 0 0 [kept]",
     }},
    {"GeneratedTextWithoutNodeGivesNothing",
     "en",
     "<style>p::before{content:'gen '}</style><p>real</p>",
     {
         "0 35 2 30 17 96 99 0 0 [real]",
     }},
};

class Walker : public WithHooks<::testing::TestWithParam<Fixture>> {};

TEST_P(Walker, GoldenElements) {
  const Fixture& f = GetParam();
  const WalkedPage page = walkPage(std::string(kHead) + f.body + "</body></html>", f.locale);
  EXPECT_EQ(lines(page.elements), f.expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Walker, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

// The source bytes of a record with HTML's markup and character
// references taken out (the few references the fixtures use).
std::string sourceText(const std::string& markup, int start, int end) {
  std::string plain;
  bool inTag = false;
  for (int i = start; i <= end && i < static_cast<int>(markup.size()); ++i) {
    const char c = markup[static_cast<size_t>(i)];
    if (c == '<') inTag = true;
    if (!inTag) plain += c;
    if (c == '>') inTag = false;
  }
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}}) {
    for (size_t at = plain.find(from); at != std::string::npos; at = plain.find(from, at + 1))
      plain.replace(at, from.size(), to);
  }
  return plain;
}

TEST_P(Walker, SourceBytesSpellTheText) {
  const Fixture& f = GetParam();
  const std::string markup = std::string(kHead) + f.body + "</body></html>";
  const WalkedPage page = walkPage(markup, f.locale);
  const auto& els = page.elements;
  for (size_t i = 0; i < els.size(); ++i) {
    if (els[i].type() != BElement::kText && els[i].type() != BElement::kRubyText) continue;
    // Records that share the union of touching ranges hold part of it.
    const auto sameRange = [&](size_t k) {
      return k < els.size() && els[k].startPos() == els[i].startPos() &&
             els[k].endPos() == els[i].endPos() && els[k].type() == els[i].type();
    };
    if ((i > 0 && sameRange(i - 1)) || sameRange(i + 1)) continue;
    EXPECT_EQ(sourceText(markup, els[i].startPos(), els[i].endPos()),
              WebCore::toUTF8(els[i].strTxt()))
        << line(els[i]);
  }
}

// On a vertical-rl page a record's x is mirrored from the page's right
// edge. Turned back, every text and ruby record lies inside one of the line
// boxes the engine laid out (the rectangles bookview web-boxes lists), and
// within 2 px (a combined run's characters are centred on the em the line
// gives them).
void expectRecordsInLineBoxes(const Fixture& f) {
  SCOPED_TRACE(f.name);
  const WalkedPage page = walkPage(std::string(kHead) + f.body + "</body></html>", f.locale);
  std::vector<WebCore::LogicalRect> boxes;
  WebCore::RenderObject* root = page.frame->view()->renderView();
  for (WebCore::RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
    if (!o->isText()) continue;
    const auto* text = static_cast<const WebCore::RenderText*>(o);
    for (const WebCore::InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox())
      boxes.push_back(
          text->absoluteRectOfLineRect({b->x(), b->y(), b->logicalWidth(), b->logicalHeight()}));
  }
  int checked = 0;
  for (const BElement& e : page.elements) {
    if (e.type() != BElement::kText && e.type() != BElement::kRubyText) continue;
    const int left = 600 - e.x() - e.width();
    const auto inside = [&](const WebCore::LogicalRect& r) {
      return left >= r.x - 2 && left + e.width() <= r.x + r.width + 2 && e.y() >= r.y - 2 &&
             e.y() + e.height() <= r.y + r.height + 2;
    };
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), inside)) << line(e);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(WalkerVertical, RecordsTurnedBackLieInTheEnginesLineBoxes) {
  installHooks();
  int pages = 0;
  for (const Fixture& f : kFixtures)
    if (std::string_view(f.body).starts_with("<style>body{writing-mode:vertical-rl"))
      expectRecordsInLineBoxes(f), ++pages;
  EXPECT_EQ(pages, 3);
  removeHooks();
}

class WalkerPage : public WithHooks<::testing::Test> {};

TEST_F(WalkerPage, ListsAreAppendedToAndLeftAloneWithoutAPage) {
  std::vector<BElement> elements(1, BElement(1, 2, 3, 4, BElement::kText, 5, 6, u"x", u"", u"", 0));
  std::vector<WebCore::ActiveRegion> regions;
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(nullptr, elements, regions, nullptr,
                                                             false, 0);
  EXPECT_EQ(elements.size(), 1u);
  // A frame without a view has no content renderer.
  WebCore::RefPtr<WebCore::Frame> bare = WebCore::Frame::create(nullptr, nullptr, nullptr);
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(bare.get(), elements, nullptr, false,
                                                             0);
  EXPECT_EQ(elements.size(), 1u);
  EXPECT_EQ(WebCore::RenderTreeAsBElementImpl::countLines(bare.get()), 0);
  WalkedPage page = layOutPage(std::string(kHead) + "<p>one two</p></body></html>", "en");
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(page.frame.get(), elements, nullptr,
                                                             false, 0);
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(line(elements[0]), "0 1 2 3 4 5 6 0 0 [x]");
  EXPECT_EQ(WebCore::toUTF8(elements[2].strTxt()), "two");
}

TEST_F(WalkerPage, AllLayersVisibleTakesTheLayerOutsideThePage) {
  const WalkedPage page =
      walkPage(std::string(kHead) +
                   "<div style=\"position:absolute;top:-900px\">gone</div>"
                   "<p>kept</p></body></html>",
               "en", 600, false, WebCore::RenderTreeAsBElementImpl::kAllLayersVisible);
  std::vector<std::string> texts;
  for (const BElement& e : page.elements) texts.push_back(WebCore::toUTF8(e.strTxt()));
  EXPECT_EQ(texts, (std::vector<std::string>{"kept", "gone"}));
}

TEST_F(WalkerPage, DebugInfoGivesItalicSizeAndWeight) {
  const WalkedPage page =
      walkPage(std::string(kHead) +
                   "<p style=\"font-size:12.5px\">plain <i><b>both</b></i></p></body></html>",
               "en", 600, true);
  ASSERT_EQ(page.elements.size(), 2u);
  EXPECT_EQ(page.elements[0].debugInfo(), "2:0,0:13,1:3");
  EXPECT_EQ(page.elements[1].debugInfo(), "2:1,0:13,1:6");
  // Without debug no info is kept.
  const WalkedPage quiet = walkPage(std::string(kHead) + "<p>plain</p></body></html>", "en");
  ASSERT_EQ(quiet.elements.size(), 1u);
  EXPECT_TRUE(quiet.elements[0].getAdditionalInfo().empty());
}

TEST_F(WalkerPage, CountLinesCountsTextLineBoxes) {
  const WalkedPage page =
      layOutPage(std::string(kHead) +
                     "<p style=\"width:50px\">one two three</p><p>four<br>five</p>"
                     "<div style=\"position:absolute\">six</div></body></html>",
                 "en");
  EXPECT_EQ(WebCore::RenderTreeAsBElementImpl::countLines(page.frame.get()), 6);
}

// Elements stand where the content's CSS transforms paint them (a
// fixed-layout page places its texts with translations, turns and
// scales), but for the body's own transform, which is the viewer's scale
// of a fixed-layout page: the viewer scales the elements itself.
TEST_F(WalkerPage, ElementsStandWhereTheContentsTransformsShowThem) {
  const auto walk = [](const std::string& bodyStyle, const std::string& frameStyle) {
    return walkPage("<html><body style=\"margin:0;font:12px/1.2 DejaVu Sans;" + bodyStyle +
                        "\"><div style=\"position:absolute;left:100px;top:100px;width:200px;" +
                        frameStyle +
                        "\"><p style=\"margin:0\">one two</p><img style=\"width:20px;"
                        "height:10px\" src=\"brevel:none.png\"></div></body></html>",
                    "en");
  };
  const WalkedPage plain = walk("", "");
  ASSERT_EQ(plain.elements.size(), 3u);
  const struct {
    const char* what;
    std::string body, frame;
    // Each record's rectangle from the untransformed one's x, y, w, h.
    int (*x)(const BElement&), (*y)(const BElement&), (*w)(const BElement&), (*h)(const BElement&);
  } cases[] = {
      {"translated", "", "transform:translate(50px,20px)",
       [](const BElement& e) { return e.x() + 50; }, [](const BElement& e) { return e.y() + 20; },
       [](const BElement& e) { return e.width(); }, [](const BElement& e) { return e.height(); }},
      {"scaled from the frame's corner", "", "transform:scale(2);transform-origin:0 0",
       [](const BElement& e) { return 100 + 2 * (e.x() - 100); },
       [](const BElement& e) { return 100 + 2 * (e.y() - 100); },
       [](const BElement& e) { return 2 * e.width(); },
       [](const BElement& e) { return 2 * e.height(); }},
      {"turned a quarter around the frame's corner", "",
       "transform:rotate(90deg);transform-origin:0 0",
       [](const BElement& e) { return 100 - (e.y() - 100) - e.height(); },
       [](const BElement& e) { return 100 + (e.x() - 100); },
       [](const BElement& e) { return e.height(); }, [](const BElement& e) { return e.width(); }},
      {"the body's own scale is the viewer's", "transform:scale(0.5);transform-origin:0 0", "",
       [](const BElement& e) { return e.x(); }, [](const BElement& e) { return e.y(); },
       [](const BElement& e) { return e.width(); }, [](const BElement& e) { return e.height(); }},
  };
  for (const auto& c : cases) {
    const WalkedPage page = walk(c.body, c.frame);
    ASSERT_EQ(page.elements.size(), plain.elements.size()) << c.what;
    for (size_t i = 0; i < page.elements.size(); ++i) {
      const BElement& laid = plain.elements[i];
      const BElement& shown = page.elements[i];
      const std::string what =
          std::string(c.what) + ": " + WebCore::toUTF8(laid.strTxt()) + " " + line(shown);
      EXPECT_NEAR(shown.x(), c.x(laid), 1) << what;
      EXPECT_NEAR(shown.y(), c.y(laid), 1) << what;
      EXPECT_NEAR(shown.width(), c.w(laid), 1) << what;
      EXPECT_NEAR(shown.height(), c.h(laid), 1) << what;
    }
  }
}

}  // namespace
}  // namespace walker_test

namespace walker_test {
namespace {

// Options that segment text across the runs of a render text.
class RunSegmentingOptions : public LanguageOptions {
 public:
  RunSegmentingOptions() : LanguageOptions("en") {}
  bool complexSegmentation() const override { return true; }
};

// "ab" and the Hebrew letters after it are one word in two bidi runs.
TEST_F(WalkerPage, ComplexSegmentationSplitsAWordAcrossRuns) {
  const std::string markup = std::string(kHead) + "<p>ab\u05D0\u05D1 cd</p></body></html>";
  WalkedPage page = layOutPage(markup, "en");
  RunSegmentingOptions options;
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(page.frame.get(), page.elements,
                                                             &options, false, 0);
  EXPECT_EQ(lines(page.elements), (std::vector<std::string>{"0 0 2 19 17 56 57 0 1 [ab]",
                                                            "0 19 2 20 17 58 61 0 0 [\u05D0\u05D1]",
                                                            "0 44 2 18 17 63 64 0 0 [cd]"}));
  // Run by run, the continuation iterator joins the two pieces.
  const WalkedPage plain = walkPage(markup, "en");
  EXPECT_EQ(lines(plain.elements),
            (std::vector<std::string>{"0 0 2 39 17 56 61 0 0 [ab\u05D0\u05D1]",
                                      "0 44 2 18 17 63 64 0 0 [cd]"}));
}

}  // namespace
}  // namespace walker_test
