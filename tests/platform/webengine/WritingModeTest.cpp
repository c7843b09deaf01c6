// Writing modes: logical boxes turned physical in vertical-rl and
// vertical-lr, the root taking the body's mode, orthogonal flows, the old
// names of the modes, and upright characters' advances. Fonts are pinned
// by tests/data/webengine/fonts.conf (the environment of LayoutTest.cpp).
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderCombineText.h"
#include "platform/webengine/RenderText.h"

namespace writing_mode_test {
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
  // Where each box stands across the lines and how wide it is.
  struct Across {
    const char* id;
    int x, width;
  };
  void expectAcross(std::initializer_list<Across> cases) const {
    for (const Across& c : cases) {
      const IntRect r = box(c.id);
      EXPECT_EQ((std::vector<int>{r.x, r.width}), (std::vector<int>{c.x, c.width})) << c.id;
    }
  }
};

Laid layOut(const std::string& markup, int width = 600, int height = 800) {
  Laid laid{webengine_test::parse(markup), std::make_unique<FrameView>(width, height)};
  laid.view->setDocument(laid.document.get());
  laid.view->layout();
  return laid;
}

// Twenty columns of 20 px: the fifteenth block starts on the second page
// (past 600 px of columns).
std::string columns(const char* mode, const char* where) {
  std::string markup = std::string("<!DOCTYPE html><html style='") + where +
                       "'><body style='margin:0;font:20px/20px serif;" + mode + "'>";
  for (int i = 0; i < 40; ++i)
    markup += "<div id=c" + std::to_string(i) + " style='width:20px;height:100px'></div>";
  return markup + "</body></html>";
}

TEST(WritingModes, BlocksStackFromTheEdgeTheModeStartsAt) {
  struct Case {
    const char* what;
    const char* mode;
    const char* where;  // on the root (the body's mode is taken when empty)
    const char* id;
    IntRect expected;
  } cases[] = {
      {"horizontal: down the page", "", "", "c3", {0, 60, 600, 20}},
      {"vertical-rl: first column at the right edge",
       "writing-mode:vertical-rl",
       "",
       "c0",
       {580, 0, 20, 100}},
      {"vertical-rl: a second-page column at negative x",
       "writing-mode:vertical-rl",
       "",
       "c34",
       {600 - 35 * 20, 0, 20, 100}},
      {"vertical-rl on the root", "", "writing-mode:vertical-rl", "c39", {-200, 0, 20, 100}},
      {"vertical-lr: from the left edge",
       "writing-mode:vertical-lr",
       "",
       "c34",
       {34 * 20, 0, 20, 100}},
      {"an old name: tb-rl", "writing-mode:tb-rl", "", "c1", {560, 0, 20, 100}},
      {"a prefixed name", "-epub-writing-mode:vertical-rl", "", "c2", {540, 0, 20, 100}},
  };
  for (const Case& c : cases) {
    // In vertical text the divs' width and height are physical: each is a
    // 20 px column 100 px tall.
    std::string markup = columns(c.mode, c.where);
    if (!*c.mode && !*c.where)
      for (size_t at = markup.find("width:20px;height:100px"); at != std::string::npos;
           at = markup.find("width:20px;height:100px", at))
        markup.replace(at, 23, "height:20px");
    const Laid laid = layOut(markup);
    const IntRect r = laid.box(c.id);
    EXPECT_EQ(r.x, c.expected.x) << c.what;
    EXPECT_EQ(r.y, c.expected.y) << c.what;
    EXPECT_EQ(r.width, c.expected.width) << c.what;
    EXPECT_EQ(r.height, c.expected.height) << c.what;
  }
}

TEST(WritingModes, PicturesKeepTheirOwnShapeInVerticalLines) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:20px/20px IPAMincho'>"
      "<p style='margin:0'>漢<img id=i width=60 height=30>字</p>"
      "<p style='margin:0'><img id=j width=60 height=30 style='height:90px'></p>");
  const IntRect i = laid.box("i"), j = laid.box("j");
  EXPECT_EQ(i.width, 60);
  EXPECT_EQ(i.height, 30);
  EXPECT_EQ(i.y, 20);      // after the first ideograph down the line
  EXPECT_EQ(j.width, 60);  // its own width; the style gives the height
  EXPECT_EQ(j.height, 90);
}

TEST(WritingModes, ContentsExtentIsPhysical) {
  const Laid vertical = layOut(columns("writing-mode:vertical-rl", ""));
  EXPECT_EQ(vertical.view->contentsWidth(), 40 * 20);
  EXPECT_EQ(vertical.view->contentsHeight(), 800);
  const Laid horizontal =
      layOut("<!DOCTYPE html><body style='margin:0'><div style='height:900px'>");
  EXPECT_EQ(horizontal.view->contentsWidth(), 600);
  EXPECT_EQ(horizontal.view->contentsHeight(), 900);
}

TEST(WritingModes, LogicalSidesOfMarginsPaddingAndBorders) {
  // In vertical-rl the right side is the block start: the first block's
  // right margin keeps it off the edge, and its left margin collapses
  // with the next block's right margin.
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:20px/20px serif'>"
      "<div id=a style='margin:0 30px 0 10px;width:20px;height:50px'></div>"
      "<div id=b style='margin-right:25px;width:20px;padding-top:7px;border-right:3px solid;"
      "height:40px'></div>");
  const IntRect a = laid.box("a"), b = laid.box("b");
  EXPECT_EQ(a.x, 600 - 30 - 20);
  EXPECT_EQ(a.height, 50);
  EXPECT_EQ(b.x, a.x - 25 - 23);  // the larger of 10 and 25, then its border
  EXPECT_EQ(b.width, 23);
  EXPECT_EQ(b.height, 47);
}

TEST(WritingModes, LinesRunDownAndStackLeftwards) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:20px/30px IPAMincho'>"
      "<p id=p style='margin:0;height:200px'>吾輩は猫である。名前はまだ無い。</p>");
  auto* text = static_cast<RenderText*>(laid.rendererOf("p")->firstChild());
  ASSERT_TRUE(text && text->isText());
  std::vector<IntRect> lines;
  for (InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox()) {
    const LogicalRect r =
        text->absoluteRectOfLineRect({b->x(), b->y(), b->logicalWidth(), b->logicalHeight()});
    lines.push_back(roundedIntRect(r.x, r.y, r.width, r.height));
  }
  ASSERT_EQ(lines.size(), 2u);  // ten ideographs of 20 px to a 200 px line
  EXPECT_EQ(lines[0].x, 600 - 30 + (30 - 20) / 2);
  EXPECT_EQ(lines[0].height, 200);
  EXPECT_EQ(lines[1].x, lines[0].x - 30);
  EXPECT_EQ(lines[1].y, 0);
  EXPECT_EQ(laid.box("p").width, 60);
}

TEST(WritingModes, HorizontalFigureInVerticalTextKeepsItsOwnExtent) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:20px/20px serif'>"
      "<div id=before style='width:20px'></div>"
      "<div id=fig style='writing-mode:horizontal-tb;width:200px;margin-right:10px'>"
      "<div id=inner style='height:30px'></div><div style='height:50px'></div></div>"
      "<div id=after style='width:20px'></div>");
  const IntRect fig = laid.box("fig");
  EXPECT_EQ(fig.width, 200);
  EXPECT_EQ(fig.height, 80);  // its content, not the page's height
  EXPECT_EQ(fig.x, 600 - 20 - 10 - 200);
  EXPECT_EQ(fig.y, 0);
  EXPECT_EQ(laid.box("inner").x, fig.x);
  EXPECT_EQ(laid.box("inner").width, 200);
  EXPECT_EQ(laid.box("after").x, fig.x - 20);
}

// A box whose lines run across its holder's, laid out in its own mode: an
// inline of another mode is an inline-block (it stayed an inline), which,
// as a float (laid out across the holder's lines), sits in its line on its
// bottom edge; its lines are as long as a definite holder is high (a
// max-height bounds the page's height), its own block size and the
// percentages of its margins and padding are of the holder's width, and a
// shrink-to-fit holder is as wide as it is laid out (not as its text is
// long). Boxes as Chromium lays them out.
TEST(WritingModes, BoxesOfAnOrthogonalModeAreLaidOutInTheirOwn) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px serif'>"
      "<div>ab<span id=a style='writing-mode:vertical-rl'>\u6240\u3067\u30CB\u30E3\u30FC</span>"
      "cd<span id=b style='display:inline-block;writing-mode:vertical-rl'>"
      "\u6240\u3067\u30CB\u30E3\u30FC</span><span id=after>x</span></div>"
      "<div>lazy<div id=c style='writing-mode:vertical-rl;float:right'>"
      "\u30CB\u30E3\u30FC\u30CB\u30E3\u30FC\u6CE3\u3044\u3066\u3044\u305F</div></div>"
      "<div id=d style='writing-mode:vertical-lr;width:50%;padding:5%;clear:both'>"
      "\u308B\u3002\u540D</div>"
      "<div style='height:300px'><div id=e style='writing-mode:vertical-lr;height:50%'>"
      "\u308B\u3002\u540D</div></div>"
      "<div style='max-height:100px'><div id=f style='writing-mode:vertical-rl'>"
      "\u898B\u5F53\u304C\u3064\u304B\u306C\u3002\u4F55\u3067\u3082\u8584\u6697\u3044"
      "</div></div>"
      "<div style='display:inline-block' id=g><div style='writing-mode:vertical-rl'>fox while "
      "brown</div>\u3044\u3002</div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 19.78f, 0, 20, 80},
                                            {"b", 58.98f, 0, 20, 80},
                                            {"after", 78.98f, 65, 9.03f, 19},
                                            {"c", 580, 85, 20, 176},
                                            {"d", 0, 261, 360, 108},
                                            {"e", 0, 369, 20, 150},
                                            {"f", 0, 669, 60, 100},
                                            {"g", 0, 769, 32, 150},
                                        });
  // Beside a float the percentages are still of the holder's whole width;
  // measured for a shrink-to-fit holder, a percentage block size is of
  // nothing known (it was of none: the holder took no width); a
  // percentage max size beside a float is of the page.
  const Laid beside = layOut(
      "<!DOCTYPE html><html style='writing-mode:vertical-rl'><body style='margin:0;"
      "font:16px/20px serif'><div style='height:8em;float:right'>jumps</div>"
      "<div id=a style='writing-mode:horizontal-tb;padding:2%'>fox</div>"
      "<div style='writing-mode:horizontal-tb' id=b><div id=c style='writing-mode:vertical-lr;"
      "width:50%'>\u3093\u3068\u898B\u5F53\u304C\u3064\u304B\u306C\u3002</div></div>"
      "</body></html>");
  const Laid pageBound = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px serif'>"
      "<div style='float:left;width:100px;height:30px'></div>"
      "<div id=d style='writing-mode:vertical-lr;max-height:40%'>\u3082\u8584\u6697\u3044"
      "\u3058\u3081\u3058\u3081\u3057\u305F\u6240\u3067\u30CB\u30E3\u30FC\u30CB"
      "\u30E3</div>");
  webengine_test::expectBoxesNear(
      beside,
      {{"a", 543.42f, 0, 56.58f, 52}, {"b", 523.42f, 0, 20, 144}, {"c", 523.42f, 0, 10, 144}});
  webengine_test::expectBoxesNear(pageBound, {{"d", 100, 0, 20, 272}});
  // Auto margins along the holder's lines centre a block there.
  const Laid centred = layOut(
      "<!DOCTYPE html><html style='writing-mode:vertical-lr'><body style='margin:0;"
      "font:16px/20px serif'><div id=h style='writing-mode:horizontal-tb;margin:auto'>"
      "\u3051\u306F\u8A18\u61B6</div></body></html>");
  EXPECT_NEAR(centred.box("h").y, (800 - 20) / 2, 1);
  EXPECT_EQ(centred.box("h").width, 64);
}

// A height of the content's is the inline size of vertical text (it was
// not read: the column filled the page), and auto in horizontal text.
// Boxes as Chromium lays them out.
// A vertical block in a right-to-left horizontal one stands at its right
// (its margins over-constrained, the left one gives), as in Chromium; auto
// margins still share the room. (It stood at the left.)
TEST(WritingModes, AnOrthogonalBlockInARightToLeftBlockStandsAtItsRight) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html dir=rtl><head><meta charset='utf-8'></head><body>"
      "<p id=a style='writing-mode:vertical-rl;height:100px'>\u8ED2\u4E0B</p>"
      "<p id=b style='writing-mode:vertical-lr;height:100px;margin-right:auto'>\u8ED2\u4E0B</p>"
      "</body></html>");
  const IntRect a = laid.box("a"), b = laid.box("b");
  EXPECT_EQ(a.x + a.width, 600 - 8 - 16);  // the body's margin, then the p's
  EXPECT_EQ(b.x, 8 + 16);
}

// In a vertical right-to-left block the lines start at the bottom: blocks
// narrower than it stand there, their end margin (the top one) giving, as
// does a horizontal block; an absolute box's static position ends there.
// A relative box whose opposite offsets are both given takes the ones on
// the start sides of its containing block. A block wider than a
// right-to-left holder overflows to its left. Boxes as Chromium lays them
// out. (They stood at the top, and the left offset won.)
TEST(WritingModes, BoxesOfRightToLeftBlocksStandAtTheirLinesStart) {
  const Laid vertical = layOut(
      "<!DOCTYPE html><html><body style='margin:8px;font:16px/20px serif;"
      "writing-mode:vertical-rl;direction:rtl'>"
      "<div id=a style='height:300px'>x</div>"
      "<p id=b style='height:200px;margin-top:10px;margin-bottom:30px'>x</p>"
      "<div id=c style='writing-mode:horizontal-tb;width:50px;height:100px'></div>"
      "<div id=d style='position:absolute;width:20px;height:30px'></div>"
      "<div id=e style='height:200px;margin-top:auto'>y</div></body></html>");
  const Laid horizontal = layOut(
      "<!DOCTYPE html><html dir=rtl><body style='margin:8px;font:16px/20px serif'>"
      "<div id=f style='position:relative;left:10px;right:20px'>x</div>"
      "<div id=g style='writing-mode:vertical-lr;width:700px;height:50px'></div>"
      "<div style='writing-mode:vertical-rl;height:300px'>"
      "<div id=h style='position:relative;top:5px;bottom:7px;left:3px;right:4px;height:100px'>x"
      "</div></div></body></html>");
  struct Expected {
    const Laid* laid;
    const char* id;
    IntRect box;
  };
  const Expected cases[] = {
      {&vertical, "a", {572, 492, 20, 300}},   {&vertical, "b", {536, 562, 20, 200}},
      {&vertical, "c", {470, 692, 50, 100}},   {&vertical, "d", {450, 762, 20, 30}},
      {&vertical, "e", {450, 592, 20, 200}},   {&horizontal, "f", {-12, 8, 584, 20}},
      {&horizontal, "g", {-108, 28, 700, 50}}, {&horizontal, "h", {568, 271, 20, 100}},
  };
  for (const Expected& e : cases) {
    const IntRect r = e.laid->box(e.id);
    SCOPED_TRACE(e.id);
    EXPECT_EQ(r.x, e.box.x);
    EXPECT_EQ(r.y, e.box.y);
    EXPECT_EQ(r.width, e.box.width);
    EXPECT_EQ(r.height, e.box.height);
  }
}

// A positioned box whose lines run across its containing block's takes
// its offsets, and its room, in the containing block's terms: its lines as
// long as the containing block is high (less its offsets, or from its
// static position down), percentages of its margins of the containing
// block's inline size. Boxes as Chromium lays them out. (Its own logical
// sides were taken for the containing block's: left for top, width for
// height.)
TEST(WritingModes, APositionedBoxOfAnOrthogonalModeIsPlacedInItsContainingBlocksTerms) {
  const Laid horizontal = layOut(
      "<!DOCTYPE html><html><body style='margin:0;font:16px/20px serif'>"
      "<div id=a style='position:absolute;left:100px;top:150px;writing-mode:vertical-rl'>abc</div>"
      "<div id=b style='position:absolute;left:200px;top:150px;writing-mode:vertical-rl;"
      "height:60px'>abc def ghi</div>"
      "<div id=c style='position:absolute;right:50px;bottom:400px;writing-mode:vertical-lr'>xyz"
      "</div><div id=d style='position:absolute;left:100px;top:300px;width:50px;height:80px;"
      "writing-mode:vertical-rl'>abc</div>"
      "<div id=e style='position:absolute;left:10px;right:10px;top:500px;"
      "writing-mode:vertical-rl;margin:0 5% 0 auto'>abc</div>"
      "<p style='margin:0'>x</p><div style='position:relative;height:100px'>"
      "<div id=f style='position:absolute;writing-mode:vertical-lr;direction:rtl'>lazy dog</div>"
      "</div></body></html>");
  webengine_test::expectBoxesNear(horizontal, {
                                                  {"a", 100, 150, 20, 28.75f},
                                                  {"b", 200, 150, 40, 60},
                                                  {"c", 530, 373.5f, 20, 26.5f},
                                                  {"d", 100, 300, 50, 80},
                                                  {"e", 10, 500, 550, 28.75f},
                                                  {"f", 0, 20, 20, 67.33f},
                                              });
  const Laid vertical = layOut(
      "<!DOCTYPE html><html style='writing-mode:vertical-rl'><body style='margin:0;"
      "font:16px/20px serif'>"
      "<div id=g style='position:absolute;left:40px;top:30px;writing-mode:horizontal-tb'>abc def"
      "</div><div id=h style='position:absolute;top:30px;bottom:30px;right:10px;"
      "writing-mode:horizontal-tb;margin-top:10%'>abc def</div></body></html>");
  webengine_test::expectBoxesNear(vertical,
                                  {{"g", 40, 30, 59.47f, 20}, {"h", 530.53f, 110, 59.47f, 660}});
}

// Where the box holding a positioned box, or the box itself, runs another
// mode than the containing block's, the static position is where the holder
// would place it, turned into the containing block's terms (a horizontal
// box after a vertical-rl line ends at that line's left, shrinking to the
// room left of it), and the offsets are the containing block's sides. A
// relative box of another mode than its holder's moves in the holder's
// terms; a block of another vertical mode has its percentage width of the
// holder's. Boxes as Chromium lays them out. (The holder's logical
// coordinates were taken for the containing block's; a vertical-rl box in
// vertical-lr text took its percentage width as auto.)
TEST(WritingModes, BoxesOfAnotherModeThanTheirHolderArePlacedInItsTerms) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html><body style='margin:0;font:16px/20px serif'>"
      "<div style='position:relative;width:400px;height:300px'>"
      "<div style='writing-mode:vertical-rl;height:200px;padding:10px'>ab "
      "<div id=a style='position:absolute;writing-mode:horizontal-tb'>cd ef</div> gh"
      "<div id=b style='position:absolute;top:40px;left:30px;writing-mode:vertical-lr'>ij</div>"
      "<div id=c style='position:absolute;right:20px;bottom:10px;margin:5%'>kl</div></div>"
      "</div><div style='writing-mode:vertical-lr;height:200px'>"
      "<div style='writing-mode:vertical-rl;width:50px'>x "
      "<div id=d style='position:relative;left:10px;top:20px'>mn</div></div>"
      "<div id=e style='position:relative;writing-mode:horizontal-tb;left:7px;top:9px;"
      "width:100px'>op</div></div>"
      "<div style='writing-mode:vertical-lr;width:131px;height:100px'>"
      "<div id=f style='writing-mode:vertical-rl;width:47%'>qr</div></div></body></html>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", -9.2f, 10, 19.2f, 40},
                                            {"b", 30, 40, 20, 10.08f},
                                            {"c", 340, 255.19f, 20, 14.81f},
                                            {"d", 20, 320, 20, 200},
                                            {"e", 57, 309, 100, 20},
                                            {"f", 0, 500, 61.56f, 100},
                                        });
}

// An inline-block whose blocks stack the other way than its line's has no
// baseline there: it stands on its middle, as Chromium shows it (it stood
// on its last line's, measured from the wrong side).
TEST(WritingModes, AnInlineBlockOfTheOtherVerticalModeStandsOnItsMiddle) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html><body style='margin:0;font:16px/20px serif'>"
      "<div style='writing-mode:vertical-rl;height:200px'><span id=a>ab</span> "
      "<span id=b style='display:inline-block;writing-mode:vertical-lr'>cd<br>gh</span></div>"
      "<div style='writing-mode:vertical-lr;height:200px'><span id=c>ab</span> "
      "<span id=d style='display:inline-block;writing-mode:vertical-rl'>cd<br>gh</span></div>"
      "<div style='writing-mode:vertical-rl;height:200px'><div id=e "
      "style='writing-mode:vertical-lr;"
      "display:inline-block;width:117px'><div style='width:125px'></div>jumps</div></div>"
      "</body></html>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 11, 0, 19, 19.78f},
                                            {"b", 0, 24.88f, 40, 20.55f},
                                            {"c", 11, 200, 19, 19.78f},
                                            {"d", 0, 224.88f, 40, 20.55f},
                                            {"e", 0, 400, 117, 48.89f},
                                        });
}

// An inline-block of another mode aligned to the line's top or bottom
// stands at that side of its line, as its line's mode says (its own mode
// was read: a vertical-lr box aligned to the bottom stood at the top).
// Boxes as Chromium lays them out.
TEST(WritingModes, ABoxOfAnotherModeAlignsToItsLinesTopOrBottom) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'><div style='line-height:20px;font:16px serif'>ab "
      "<span id=a style='display:inline-block;writing-mode:vertical-lr;vertical-align:bottom'>"
      "jumps</span> <span id=b style='display:inline-block;writing-mode:vertical-rl;"
      "vertical-align:top'>fox</span> <span style='display:inline-block;height:100px;"
      "width:20px'></span></div><div style='writing-mode:vertical-lr;line-height:20px;"
      "font:16px serif;height:200px'>ab <span id=c style='display:inline-block;"
      "writing-mode:horizontal-tb;vertical-align:top'>jumps</span> <span style='display:"
      "inline-block;height:20px;width:100px'></span></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 24.88f, 55.11f, 19, 48.89f},
                                            {"b", 48.97f, 0, 19, 24.58f},
                                            {"c", 51.11f, 128.88f, 48.89f, 19},
                                        });
}

// Measured for its holder's width, a block whose lines run across the
// holder's has lines as long as the holder's height of a percentage, or
// the height of the block around an anonymous holder (they were as long
// as the page: one line where two stand).
TEST(WritingModes, LinesAcrossAHolderAreMeasuredAsLongAsItIsHigh) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html style='writing-mode:vertical-rl'><body style='margin:0;"
      "font:16px/20px serif'><div id=a style='writing-mode:horizontal-tb;height:40%'>"
      "<div style='writing-mode:vertical-rl'>abcdefghijklmnopqrstuvwxyz abcdefghijklmnop</div>"
      "</div><div id=b style='writing-mode:horizontal-tb;height:200px'><div></div>"
      "<div style='writing-mode:vertical-lr;display:inline-block'>abcdefghijklmnopqrstuvwxyz abc"
      "</div></div></body></html>");
  webengine_test::expectBoxesNear(laid, {{"a", 560, 0, 40, 320}, {"b", 520, 0, 40, 200}});
}

TEST(WritingModes, ContentSizedHeightsSizeVerticalLines) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html style='writing-mode:vertical-rl'><body style='margin:0;"
      "font:16px/20px serif'><div id=a style='height:fit-content'>"
      "\u543E\u8F29\u306F\u732B\u3067\u3042\u308B\u3002</div>"
      "<div id=b style='height:min-content'>\u543E\u8F29\u306F "
      "\u732B\u3067\u3042\u308B\u3002</div>"
      "<div id=c style='writing-mode:horizontal-tb;height:max-content'>x</div></body></html>");
  EXPECT_EQ(laid.box("a").height, 128);
  EXPECT_EQ(laid.box("b").height, 32);
  EXPECT_EQ(laid.box("b").width, 100);
  EXPECT_EQ(laid.box("c").height, 20);
}

TEST(WritingModes, UprightCharactersTakeTheirVerticalAdvance) {
  // DejaVu has no vertical metrics: an upright Latin letter advances by
  // its whole-pixel ascent and descent (19 + 5 at 20 px); on its side it
  // advances by its width.
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;"
      "font:20px \"DejaVu Sans\"'><span id=up style='text-orientation:upright'>AAA</span><br>"
      "<span id=side>AAA</span>");
  EXPECT_EQ(laid.box("up").height, 72);
  const IntRect side = laid.box("side");
  EXPECT_GT(side.height, 30);
  EXPECT_LT(side.height, 50);
}

// Text set upright throughout gives its spaces their vertical advance too
// (1 em in a face with vertical metrics, the ascent and descent in one
// without); in mixed orientation they keep their width. The lengths are
// Chromium's. (Upright spaces kept their width: 5 px for 19.)
TEST(WritingModes, UprightSpacesTakeTheirVerticalAdvance) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:16px IPAMincho'>"
      "<p style='text-orientation:upright'><span id=a style='white-space:pre'>a b</span></p>"
      "<p style='text-orientation:upright;font-family:\"DejaVu Serif\", IPAMincho'>"
      "<span id=b style='white-space:pre'>a b</span></p><p style='font-family:\"DejaVu "
      "Serif\"'><span id=c style='white-space:pre'>2 4</span></p>");
  EXPECT_EQ(laid.box("a").height, 48);
  EXPECT_EQ(laid.box("b").height, 57);
  EXPECT_NEAR(laid.box("c").height, 25.45, 1);
}

// Text of an inline set sideways in vertical text on central baselines
// stands its alphabetic baseline on the inline's central one: a line of
// normal height grows by what the glyphs reach over it, one of a given
// height holds them; the inline's box stays where an upright one stands; a
// paragraph set sideways throughout aligns on alphabetic baselines. Boxes
// are Chromium's. (The text stood on the inline's alphabetic baseline.)
TEST(WritingModes, SidewaysTextInAnInlineStandsOnTheCentralBaseline) {
  const std::string text = "\u6642\u9ce5\u590f";
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:16px IPAMincho'>"
      "<p id=a style='margin:0'>" +
      text +
      "<span id=s style='text-orientation:sideways'>AB12</span></p><p id=b "
      "style='margin:0;line-height:2'>" +
      text +
      "<span id=t style='text-orientation:sideways'>AB12</span></p><p id=c "
      "style='margin:0;text-orientation:sideways'>" +
      text + "AB12</p><p id=d style='margin:0;line-height:1'>" + text +
      "<span style='text-orientation:sideways'>AB12</span></p>");
  const struct {
    const char* id;
    std::vector<int> rect;
  } cases[] = {{"a", {578, 0, 22, 800}}, {"s", {578, 48, 16, 32}}, {"b", {546, 0, 32, 800}},
               {"t", {554, 48, 16, 32}}, {"c", {530, 0, 16, 800}}, {"d", {514, 0, 16, 800}}};
  for (const auto& c : cases) {
    const IntRect r = laid.box(c.id);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), c.rect) << c.id;
  }
}

// An inline-block of another font in vertical text meets the line on the
// central baseline of its own lines, as an inline of that font would: a
// smaller one stands in the middle of its line, within a line height that
// holds it; one that sits on a clipping child's edge stands that edge on
// the line's central baseline. Boxes are Chromium's. (It stood on its
// alphabetic baseline, 14 pixels off the middle, and grew the line; the
// edge stood 5 pixels under the middle.)
TEST(WritingModes, AnInlineBlockMeetsVerticalLinesOnItsCentralBaseline) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font-family:serif'>"
      "<p id=a style='margin:0;font-size:22px'>the his <span id=s "
      "style='display:inline-block;font-size:8px'>is</span></p>"
      "<p id=b style='margin:0;font-size:22px;line-height:20px'>the his <span id=t "
      "style='display:inline-block;font-size:8px;border:1px solid'>is</span></p>"
      "<p id=c style='margin:0'>x<span id=u style='display:inline-block;margin-left:12px'>"
      "<b style='display:block;overflow:hidden;width:10px'></b></span></p>"
      "<p id=d style='margin:0'>x<span id=v style='display:inline-block'>"
      "<b style='display:block;overflow:hidden;width:30px'></b></span></p>");
  laid.expectAcross({{"a", 575, 25},
                     {"s", 583, 9},
                     {"b", 553, 22},
                     {"t", 553, 22},
                     {"c", 531, 22},
                     {"u", 543, 10},
                     {"d", 492, 39},
                     {"v", 501, 30}});
}

// Vertical-lr lines stack left to right, their over side at their right:
// the larger part of the half-leading a line height adds goes on their
// left, under the text, as Chromium places it (it went on the right: the
// text stood 2 px left of Chromium's).
TEST(WritingModes, VerticalLrLinesTakeTheirLeadingOnTheUnderSide) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-lr;font:16px/1.3 serif'>"
      "<p id=a style='margin:0'>abc <span id=s>def</span></p>"
      "<p id=b style='margin:0;line-height:25px'>abc <span id=t style='font-size:30px'>def</span>"
      "</p>");
  laid.expectAcross({{"a", 0, 21}, {"s", 2, 19}, {"b", 21, 25}, {"t", 16, 35}});
}

// In vertical-lr lines, whose over side is their logical bottom, the
// central baseline of a font of an odd height stands on the ascent's side
// of its middle pixel, mirrored: an inline of a smaller font and a picture
// centred on the line stand where Chromium has them, and the line is no
// wider than its height (an inline grew it by a pixel, a picture stood a
// pixel right).
TEST(WritingModes, VerticalLrLinesMirrorTheCentralBaseline) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-lr;font:14px/20px sans-serif'>"
      "<p id=a style='margin:0'>x<span id=s style='font-size:0.7em'>1.</span></p>"
      "<p id=b style='margin:0;font:16px serif'>x<img id=i width=8 height=18>x<span id=t "
      "style='font-size:12px'>x</span></p>"
      "<ol id=c style='margin:0'><li style='font-size:15px'>x</li></ol>");
  laid.expectAcross(
      {{"a", 0, 20}, {"s", 5, 11}, {"b", 20, 19}, {"i", 25, 8}, {"t", 22, 14}, {"c", 39, 20}});
}

// Vertical lines of an odd height keep their central baseline on the
// under side of the middle pixel; an inline of another font and the
// fallback fonts of a text meet the line on their own central baselines,
// and that moves nothing aligned to the line's top or bottom inside the
// inline. Boxes are Chromium's. (Pictures stood a pixel over the middle,
// top- and bottom-aligned ones in a smaller or larger inline up to 4 pixels
// past the line, and a fallback font grew the line by a pixel.)
TEST(WritingModes, VerticalLinesMeetOnTheCentralBaselinesOfTheirFonts) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:16px serif'>"
      "<p id=a style='margin:0'>x<img id=i width=8 height=18>x<span id=s "
      "style='font-size:12px'>x</span></p>"
      "<p id=b style='margin:0'><span style='font-size:12px'><img id=j width=8 height=18 "
      "style='vertical-align:top'></span> <span style='font-size:28px'><img id=k width=39 "
      "height=46 style='vertical-align:bottom'></span></p>"
      "<p id=c style='margin:0;font-size:22px'>x<img id=l width=8 height=18 "
      "style='vertical-align:middle'></p>"
      "<p id=d style='margin:0'><code id=m style='font-family:IPAMincho'>\u6f22\u5b57 "
      "\u0645\u0631\u062d\u0628\u0627</code></p>");
  laid.expectAcross({{"a", 581, 19},
                     {"i", 586, 8},
                     {"s", 583, 14},
                     {"b", 542, 39},
                     {"j", 573, 8},
                     {"k", 542, 39},
                     {"c", 517, 25},
                     {"l", 531, 8},
                     {"d", 498, 19},
                     {"m", 499, 16}});
}

// The curly quotation marks stand upright in a vertical line of mixed
// orientation, advancing by the face's ascent and descent, as Chromium sets
// them; straight quotes and guillemets lie on their side. The lengths are
// Chromium's. (The curly ones lay on their side, 10 pixels shorter a pair.)
TEST(WritingModes, CurlyQuotationMarksStandUpright) {
  const Laid laid = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style=\"writing-mode:vertical-rl;"
      "font-family:'DejaVu Serif'\"><p><q id=a>abc</q></p><p><span id=b>\u201Cabc\u201D</span>"
      "</p><p><span id=c>\u2018abc\u2019</span></p><p><span id=d>\"abc\"</span></p>"
      "<p><span id=e>\u00ABabc\u00BB</span></p>");
  for (const auto& [id, length] :
       {std::pair{"a", 66.75f}, std::pair{"b", 66.75f}, std::pair{"c", 66.75f},
        std::pair{"d", 43.47f}, std::pair{"e", 48.33f}})
    EXPECT_NEAR(laid.box(id).height, length, 1) << id;
}

// A first line of its own style advances its upright characters as other
// lines do (they took their advances on their side there, a curly quote 8
// px short). The lengths are Chromium's.
TEST(WritingModes, AFirstLineOfItsOwnStyleKeepsItsUprightAdvances) {
  for (const auto& [line, length] :
       {std::pair{"color:red", 71.0f}, std::pair{"font-size:20px", 89.0f},
        std::pair{"letter-spacing:3px", 86.0f}}) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><meta charset=utf-8><style>body{margin:8px;"
                           "font-family:'DejaVu Sans'} p{margin:0} html{writing-mode:vertical-rl} "
                           "p::first-line{") +
               line + "}</style><p>\u201C\u6F22\u5B57ab<span id=s>x</span></p>");
    EXPECT_NEAR(laid.box("s").y - 8, length, 1) << line;
  }
}

// An upright ideograph advances down its line by its vertical metrics at
// the font size cut to hundredths of a pixel (its face is loaded at the
// size cut to 64ths, which its horizontal advances keep), and a ruby base
// measures its width the same way: at 20.8 px a justified column of 28
// em holds 27 ideographs, its first ruby spread by the justification. The
// lengths are Chromium's. (Upright advances were those of the cut size,
// 20.797 px; a ruby base measured before its line layout took them on
// their side, so the column held 28 and was not spread.)
TEST(WritingModes, UprightIdeographsAdvanceByTheSizeCutToHundredths) {
  const struct {
    const char* size;
    float height;  // of eleven ideographs
  } cases[] = {
      {"20.8px", 228.81f}, {"14pt", 205.27f},  {"18.65px", 205.16f},
      {"13.3px", 146.31f}, {"15.5px", 170.5f},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><html><head><meta charset='utf-8'></head><body "
                    "style='writing-mode:vertical-rl;font-family:IPAMincho;font-size:") +
        c.size +
        "'><span id=s>\u8ED2\u4E0B\u304B\u3089\u5965\u3092\u8997\u304F\u3068\u7164\u3051</span>"
        "</body></html>");
    float height = 0;
    const RenderObject* span = laid.rendererOf("s");
    for (const RenderObject* o = span; o; o = o->nextInPreOrder(span))
      if (o->isText())
        for (const InlineTextBox* b = static_cast<const RenderText*>(o)->firstTextBox(); b;
             b = b->nextTextBox())
          height += b->logicalWidth();
    EXPECT_NEAR(height, c.height, 0.02) << c.size;
  }
  const Laid column = layOut(
      "<!DOCTYPE html><html style='writing-mode:vertical-rl;font-family:IPAMincho;"
      "font-size:20.8px'><head><meta charset='utf-8'></head><body style='margin:0;height:28em'>"
      "<p style='text-align:justify;line-height:1.75;margin:0'><span id=s><ruby id=r>"
      "\u8ED2\u4E0B<rt>\u306E\u304D\u3057\u305F</rt></ruby>\u304B\u3089\u5965\u3092<ruby>"
      "\u8997<rt>\u306E\u305E</rt></ruby>\u304F\u3068<ruby>\u7164<rt>\u3059\u3059</rt></ruby>"
      "\u3051\u305F<ruby>\u969C\u5B50<rt>\u3057\u3087\u3046\u3058</rt></ruby>"
      "\u304C\u7ACB\u3066\u5207\u3063\u3066\u3042\u308B\u3002</span><span>"
      "\u5411\u3046\u5074\u306F\u898B\u3048\u306A\u3044\u3002</span></p></body></html>");
  // Chromium: 496.8 and 43.2 (they were 478 and 41).
  EXPECT_NEAR(column.box("s").height, 497, 1);
  EXPECT_NEAR(column.box("r").height, 43, 1);
}

// Letter spacing adds to the vertical advance of upright characters as to
// the advance of those on their side. The heights are Chromium's. (Upright
// ones took their vertical advance alone, so spaced kana stood as close as
// unspaced ones.)
TEST(WritingModes, LetterSpacingWidensUprightCharactersToo) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html lang=ja><body style='margin:8px;writing-mode:vertical-rl;"
      "font:16px/1.6 IPAMincho'><span id=em style='letter-spacing:0.1em'>もほら上あときを</span>"
      "<br><span id=px style='letter-spacing:2px'>もほら上あときを</span><br>"
      "<span id=up style='letter-spacing:2px;text-orientation:upright'>ABCD</span>");
  EXPECT_EQ(laid.box("em").height, 141);
  EXPECT_EQ(laid.box("px").height, 144);
  EXPECT_EQ(laid.box("up").height, 72);
}

TEST(WritingModes, CombinedTextTakesOneEmAndKeepsItsText) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:20px/20px IPAMincho'>"
      "<p style='margin:0'>平<span id=two style='text-combine-upright:all'> 20 </span>年"
      "<span id=three style='text-combine-upright:all'>123</span>月</p>"
      "<p id=h style='writing-mode:horizontal-tb;text-combine-upright:all'>20</p>");
  struct Case {
    const char* id;
    const char* text;
    int y;
  } cases[] = {{"two", "20", 20}, {"three", "123", 60}};
  for (const Case& c : cases) {
    RenderObject* span = laid.rendererOf(c.id);
    ASSERT_TRUE(span && span->firstChild() && span->firstChild()->isCombineText()) << c.id;
    auto* combined = static_cast<RenderCombineText*>(span->firstChild());
    EXPECT_TRUE(combined->isCombined()) << c.id;
    EXPECT_EQ(webengine_test::utf8(combined->text()), "\xEF\xBF\xBC") << c.id;  // one unit
    EXPECT_EQ(webengine_test::utf8(combined->combinedText()), c.text) << c.id;
    EXPECT_GT(combined->combinedWidth(), 15) << c.id;
    const IntRect box = laid.box(c.id);
    EXPECT_EQ(box.height, 20) << c.id;  // one em down the line
    EXPECT_EQ(box.y, c.y) << c.id;
  }
  // Horizontal text is never combined.
  RenderObject* h = laid.rendererOf("h");
  ASSERT_TRUE(h && h->firstChild());
  EXPECT_FALSE(h->firstChild()->isCombineText());
}

// text-combine-upright inherits: the texts of the elements inside a
// combined span are combined each on its own, as in Chromium, a quotation's
// text between its marks too. (They stood upright, one em a character.)
TEST(WritingModes, TheTextsInsideACombinedElementAreCombinedEach) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:16px IPAMincho'>"
      "<p>あ<span id=s style='text-combine-upright:all'><q id=q>12345</q><b id=b>678</b>"
      "</span>い</p>");
  EXPECT_EQ(laid.box("q").height, 48);  // its marks and its text, one em each
  EXPECT_EQ(laid.box("b").height, 16);
  EXPECT_EQ(laid.box("s").height, 64);
}

// Emphasis marks on combined text overflow its line, which keeps its
// height, as in browsers; marks on other text grow it. The widths are
// Chromium's. (The line grew by the mark.)
TEST(WritingModes, MarksOnCombinedTextDoNotGrowTheLine) {
  // Three lines of 16 px: ten characters, the marked one, five more.
  const std::string before = "\u304b\u6642\u5206\u6708\u5ddd\u308f\u3046\u304b\u304b\u6708";
  const std::string after = "\u5c71\u590f\u3068\u5b57\u6642";
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='writing-mode:vertical-rl;font-family:IPAMincho'>"
      "<p id=a style='inline-size:100px'>" +
      before + "<span style='text-combine-upright:all;text-emphasis:filled sesame'>20</span>" +
      after + "</p><p id=b style='inline-size:100px'>" + before +
      "<span style='text-emphasis:filled sesame'>\u5c71</span>" + after + "</p>");
  EXPECT_EQ(laid.box("a").width, 48);
  EXPECT_EQ(laid.box("b").width, 56);
}

// In a justified line combined text stands as one ideograph: the space
// after it takes the share each ideograph's does, as in Chromium (it took
// none).
TEST(WritingModes, CombinedTextTakesAShareOfAJustifiedLine) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px IPAMincho'><p style='writing-mode:"
      "vertical-rl;height:100px;text-align:justify;margin:0'>\u6F22\u5B57<span id=c "
      "style='text-combine-upright:all'>12</span><span id=i>\u6F22\u5B57\u6F22</span>"
      "\u5B57\u6F22\u5B57\u6F22\u5B57</p>");
  auto firstBox = [&](const char* id) -> const InlineTextBox* {
    RenderObject* span = laid.rendererOf(id);
    return span && span->firstChild() && span->firstChild()->isText()
               ? static_cast<RenderText*>(span->firstChild())->firstTextBox()
               : nullptr;
  };
  const InlineTextBox* combined = firstBox("c");
  const InlineTextBox* ideographs = firstBox("i");
  ASSERT_TRUE(combined && ideographs);
  // (The line's last ideograph, the span's, takes none.)
  const float share = (ideographs->logicalWidth() - 48) / 2;
  EXPECT_GT(share, 0.5f);  // the line is justified
  EXPECT_NEAR(combined->logicalWidth() - 16, share, 0.01);
}

// Combined texts break as their own characters do, as browsers break
// them: numbers set side by side down a column do not part (they move to
// the next column together), a number and the kana after it, or letters
// and kana, may. Columns of 100 px hold five characters, the first at the
// right; the places are Chromium's.
TEST(WritingModes, CombinedTextsBreakAsTheirOwnCharacters) {
  const struct {
    const char* paragraph;
    std::vector<std::pair<const char*, IntPoint>> places;
  } cases[] = {
      {"あいうえ<span id=a>28</span><span id=b>99</span>か", {{"a", {560, 0}}, {"b", {560, 20}}}},
      {"あいう<span id=a>28</span>か<span id=b>99</span>き", {{"a", {580, 60}}, {"b", {560, 0}}}},
      {"あいうえ<span id=a>ab</span><span id=b>cd</span>か", {{"a", {560, 0}}, {"b", {560, 20}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;"
                    "font:20px/20px IPAMincho;height:100px'><style>span{text-combine-upright:"
                    "all}</style><p style='margin:0'>") +
        c.paragraph + "</p>");
    for (const auto& [id, place] : c.places) {
      EXPECT_EQ(laid.box(id).x, place.x) << id;
      EXPECT_EQ(laid.box(id).y, place.y) << id;
    }
  }
}

TEST(WritingModes, ComputedModeOfTheOldNames) {
  const char* names[][2] = {{"tb-rl", "vertical-rl"},
                            {"tb", "vertical-rl"},
                            {"lr-tb", "horizontal-tb"},
                            {"vertical-lr", "vertical-lr"}};
  for (const auto& [given, computed] : names) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><p id=p style='writing-mode:") + given + "'>x</p>");
    EXPECT_EQ(laid.rendererOf("p")->writingMode(),
              std::string(computed) == "vertical-rl"   ? EWritingMode::VerticalRl
              : std::string(computed) == "vertical-lr" ? EWritingMode::VerticalLr
                                                       : EWritingMode::HorizontalTb)
        << given;
  }
}

}  // namespace
}  // namespace writing_mode_test
