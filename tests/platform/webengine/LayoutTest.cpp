// The render tree and its layout: block sizes and margin collapsing, lines,
// white space, the layers, the view, the limits, and the calls of the
// layout hooks (each at its point, and a changed answer changing lines).
// Fonts are pinned by tests/data/webengine/fonts.conf.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/HookPoints.h"
#include "platform/webengine/IntSize.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderLayer.h"
#include "platform/webengine/RenderRuby.h"
#include "platform/webengine/RenderTable.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/TextShaper.h"
#include "platform/webengine/WebKitExtension.h"
#include "platform/webengine/WidthIterator.h"
#include "support/TestPaths.h"

namespace layout_test {
namespace {

using namespace WebCore;

// Fontconfig reads its configuration once: pin it before any font is made,
// and let go of every font at the end (the leak check runs after).
// WEBENGINE_TEST_FONTS names another configuration of the test data.
class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv("WEBENGINE_TEST_FONTS");
    static const std::string conf =
        std::string(TEST_DATA_DIR) + "/webengine/" + (name ? name : "fonts.conf");
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  }
  void TearDown() override { FontCache::release(); }
};
const auto* const kPinnedFonts = ::testing::AddGlobalTestEnvironment(new PinnedFonts);

}  // namespace
}  // namespace layout_test

// Fontconfig's process-wide configuration and caches live until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace layout_test {
namespace {

struct Laid {
  RefPtr<Document> document;
  std::unique_ptr<FrameView> view;
  RenderObject* rendererOf(const char* id) const {
    Element* element = document->getElementById(fromUTF8(id));
    for (RenderObject* o = view->renderView(); o; o = o->nextInPreOrder())
      if (o->node() == element) return o;
    return nullptr;
  }
  IntRect box(const char* id) const {
    RenderObject* o = rendererOf(id);
    return o ? o->partsBoundingBoxRect() : IntRect{-1, -1, -1, -1};
  }
  // The line tops of the text inside the element of that id.
  std::vector<unsigned> lineStarts(const char* id) const {
    std::vector<unsigned> starts;
    RenderObject* o = rendererOf(id);
    for (RenderObject* t = o; t; t = t->nextInPreOrder(o))
      if (t->isText() && !t->isBR())
        for (InlineTextBox* b = static_cast<RenderText*>(t)->firstTextBox(); b;
             b = b->nextTextBox())
          starts.push_back(static_cast<RenderText*>(t)->domOffsets()[b->start()]);
    return starts;
  }
};

Laid layOut(const std::string& markup, int width = 600, int height = 800) {
  Laid laid{webengine_test::parse(markup), std::make_unique<FrameView>(width, height)};
  laid.view->setDocument(laid.document.get());
  laid.view->layout();
  return laid;
}

// The summed widths of the text boxes inside the element of that id.
float textWidth(const Laid& laid, const char* id) {
  float width = 0;
  RenderObject* o = laid.rendererOf(id);
  for (RenderObject* t = o; t; t = t->nextInPreOrder(o))
    if (t->isText())
      for (InlineTextBox* b = static_cast<RenderText*>(t)->firstTextBox(); b; b = b->nextTextBox())
        width += b->logicalWidth();
  return width;
}

TEST(BlockLayout, MarginsCollapseAndWidthsResolve) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:10px'>"
      "<div id=a style='margin:20px 0 30px'><div id=b style='margin-top:40px;height:10px'></div>"
      "</div><div id=e style='margin:25px 0 15px'></div>"
      "<div id=c style='height:5px;margin-top:12px'></div>"
      "<div id=d style='width:50%;margin:0 auto;padding:5px;border:2px solid;height:1px'></div>"
      "<div id=f style='min-width:400px;max-width:300px;height:1px'></div>"
      "<div id=g style='box-sizing:border-box;width:100px;padding:10px;height:1px'></div>");
  // Body and the nested margins collapse to the largest: 40 px.
  EXPECT_EQ(laid.box("a").y, 40);
  EXPECT_EQ(laid.box("b").y, 40);
  EXPECT_EQ(laid.box("a").height, 10);
  // 30 (a's bottom), 25 and 15 (the empty block) and 12 collapse to 30.
  EXPECT_EQ(laid.box("c").y, 40 + 10 + 30);
  const IntRect d = laid.box("d");
  EXPECT_EQ(d.width, 290 + 14);  // 50 % of 580 plus padding and borders
  EXPECT_EQ(d.x, 10 + (580 - 304) / 2);
  EXPECT_EQ(laid.box("f").width, 400);  // min-width wins over max-width
  EXPECT_EQ(laid.box("g").width, 100);
}

// Sizes and margins where the given values do not simply add up, as
// Chromium has them: the min and max sizes of a border box hold its padding,
// a box wider than its room counts its auto margins as zero (over-constrained
// in a right-to-left block, its left margin gives), and a min- or max-height
// that changes a block's height keeps its last child's end margin inside.
// (The limits were content sizes, the auto margin pulled the box out to the
// left, the child's margin pushed the next block down, and a percentage
// height of an auto-height block kept it inside.)
TEST(BlockLayout, LimitsOfBorderBoxesAutoMarginsAndEndMarginsOfLimitedBlocks) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'>"
      "<div id=maxw style='box-sizing:border-box;padding:10px;max-width:100px;height:1px'></div>"
      "<div id=minh style='box-sizing:border-box;padding:10px;min-height:60px'>"
      "<div style='height:10px'></div></div>"
      "<div id=maxh style='box-sizing:border-box;padding:10px;max-height:25px'>"
      "<div style='height:50px'></div></div>"
      "<div style='width:200px'><div id=over style='width:300px;margin-left:auto;height:1px'>"
      "</div></div><div style='width:200px;direction:rtl'>"
      "<div id=overRtl style='width:300px;margin-right:auto;height:1px'></div>"
      "<div id=overBoth style='width:300px;margin:0 auto;height:1px'></div></div>"
      "<div id=clamped style='max-height:10px'><div style='height:20px;margin-bottom:30px'>"
      "</div></div><div id=afterClamped style='height:1px'></div>"
      "<div id=grown style='min-height:40px'><div style='height:20px;margin-bottom:30px'>"
      "</div></div><div id=afterGrown style='height:1px'></div>"
      "<div id=kept style='min-height:10px'><div style='height:20px;margin-bottom:30px'>"
      "</div></div><div id=afterKept style='height:1px'></div>"
      "<div id=percent style='height:50%'><div style='height:20px;margin-bottom:30px'>"
      "</div></div><div id=afterPercent style='height:1px'></div>"
      "<div style='height:200px'><div id=resolved style='height:50%'>"
      "<div style='height:20px;margin-bottom:30px'></div></div>"
      "<div id=afterResolved style='height:1px'></div></div>");
  EXPECT_EQ(laid.box("maxw").width, 100);
  EXPECT_EQ(laid.box("minh").height, 60);
  EXPECT_EQ(laid.box("maxh").height, 25);
  EXPECT_EQ(laid.box("over").x, 0);
  EXPECT_EQ(laid.box("overRtl").x, -100);
  EXPECT_EQ(laid.box("overBoth").x, -100);
  const struct {
    const char *block, *next;
    int gap;
  } ends[] = {
      {"clamped", "afterClamped", 0},  // cut short: the margin stays inside
      {"grown", "afterGrown", 0},      // grown: the margin lies in the room it grew by
      {"kept", "afterKept", 30},       // the limit changed nothing: the margins collapse
      // A percentage of an auto height is auto: the margins collapse (the
      // child's stayed inside); one of a given height is not.
      {"percent", "afterPercent", 30},
      {"resolved", "afterResolved", 0},
  };
  for (const auto& e : ends) {
    const IntRect b = laid.box(e.block);
    EXPECT_EQ(laid.box(e.next).y, b.y + b.height + e.gap) << e.block;
  }
}

// A block of auto width that a min-width, or its padding and margins in a
// room of no width, make wider than its room is over-constrained: in a
// right-to-left block it stands at the right and overflows to the left, as
// in Chromium (it overflowed to the right, from its left margin).
TEST(BlockLayout, AnAutoWidthWiderThanItsRoomIsOverConstrainedToo) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'><div dir=rtl style='width:100px;margin-left:200px'>"
      "<div id=a style='min-width:200px;height:10px'></div>"
      "<div id=b style='margin-left:30px;padding:0 50px;height:10px'></div>"
      "<div style='width:0'><div id=c style='margin-left:30px;padding:0 20px;height:10px'></div>"
      "</div></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 100, 0, 200, 10},
                                            {"b", 200, 10, 100, 10},
                                            {"c", 260, 20, 40, 10},
                                        });
}

// The children of center elements and align attributes (text-align
// -webkit-center, -webkit-right, -webkit-left) are aligned as block boxes
// too, their margin boxes in the room left; a table keeps the alignment
// for itself, and its cells' text starts at the start. A box in a
// right-to-left block stands at the right. The places are Chromium's.
// (Such children stood at the left, and the cells' text was centred.)
TEST(BlockLayout, CenterAndAlignPlaceTheChildBlocks) {
  const struct {
    const char* markup;
    int x;
  } cases[] = {
      {"<center><table id=t style='width:300px'><tr><td>a</td></tr></table></center>", 150},
      {"<div align=center><div id=t style='width:200px'>a</div></div>", 200},
      {"<div align=center><p id=t style='margin:0 10px 0 50px;width:50%'>a</p></div>", 170},
      {"<center><div><table id=t style='width:200px'><tr><td>a</td></tr></table></div></center>",
       200},
      {"<center><img id=t style='display:block;width:100px;height:20px'></center>", 250},
      {"<div align=right><table id=t style='width:200px'><tr><td>a</td></tr></table></div>", 400},
      {"<div dir=rtl align=left><div id=t style='width:100px'>a</div></div>", 0},
      {"<div dir=rtl><table id=t style='width:200px'><tr><td>a</td></tr></table></div>", 400},
      {"<div dir=rtl><img id=t style='display:block;width:100px;height:20px'></div>", 500},
      // Wider than the room, or floating: not moved.
      {"<center><div id=t style='width:800px'>a</div></center>", 0},
      {"<center><div id=t style='float:left;width:100px'>a</div></center>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0'>") + c.markup);
    EXPECT_EQ(laid.box("t").x, c.x);
  }
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'><center><table id=t style='width:300px'><tr>"
      "<td style='padding:0'><span id=s>a</span></td></tr></table></center>");
  EXPECT_EQ(laid.box("s").x, laid.box("t").x + 2);  // the cell's text at its start
}

// Block-direction margins are cut to the 1/64 px grid as the reference
// engine keeps them (towards zero), so that a chapter of em margins ends
// where its pages do there.
TEST(BlockLayout, BlockMarginsLandOnTheLayoutGrid) {
  std::string markup = "<!DOCTYPE html><body style='margin:0'>";
  for (int i = 0; i < 9; ++i)
    markup += "<div style='height:10px;margin-bottom:0.83em;font-size:24px'></div>";
  markup +=
      "<div id=last style='height:10px;margin-top:1.17px'></div>"
      "<div id=after style='height:1px;margin-top:-0.33px'></div>";
  const Laid laid = layOut(markup);
  const auto* last = static_cast<const RenderBox*>(laid.rendererOf("last"));
  const auto* after = static_cast<const RenderBox*>(laid.rendererOf("after"));
  ASSERT_TRUE(last && after);
  // 19.92 px is 1274/64 px; the smaller margin collapses into it.
  EXPECT_FLOAT_EQ(last->y(), 9 * (640 + 1274) / 64.0f);
  // -0.33 px is -21/64 px, not -22/64.
  EXPECT_FLOAT_EQ(after->y(), (9 * (640 + 1274) + 640 - 21) / 64.0f);
}

// Padding takes the whole layout units it covers, as in Chromium: 6.4 px of
// padding each side leaves a border box of 113.640625 px a content box of
// 100.859375 px, which the two pieces fill exactly (with 6.4 px the second
// wrapped).
TEST(BlockLayout, PaddingLandsOnTheLayoutGrid) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font-size:0'>"
      "<div style='box-sizing:border-box;width:113.640625px;padding:0 6.4px'>"
      "<span style='display:inline-block;width:50px;height:10px'></span>"
      "<span id=t style='display:inline-block;width:50.859375px;height:10px'></span></div>");
  const auto* t = static_cast<const RenderBox*>(laid.rendererOf("t"));
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->y(), 0);
  EXPECT_FLOAT_EQ(t->x(), 409 / 64.0f + 50);
}

// Margins along the line are cut to the grid as well: 9.2 px each side of
// 600 leave a content box of 581.625 px, which two pieces of 290.8125 px
// fill (with 581.6 px the second wrapped, and a paragraph of a book at a
// text size of 115% broke a line a word early).
TEST(BlockLayout, InlineMarginsLandOnTheLayoutGrid) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font-size:0'><div style='margin:0 9.2px'>"
      "<span style='display:inline-block;width:290.8125px;height:10px'></span>"
      "<span id=t style='display:inline-block;width:290.8125px;height:10px'></span></div>");
  const auto* t = static_cast<const RenderBox*>(laid.rendererOf("t"));
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->y(), 0);
  EXPECT_FLOAT_EQ(t->x(), 290.8125f);
}

// The body's overflow belongs to the viewport while the root's is visible:
// the body then starts no formatting context, and its margins collapse
// with its first child's as ever.
TEST(BlockLayout, BodyOverflowGoesToTheViewportUnlessTheRootHasOne) {
  struct Case {
    const char* rootStyle;
    const char* bodyStyle;
    int childY;
  };
  const Case cases[] = {
      {"", "margin:10px;overflow:hidden", 40},
      {"", "margin:10px", 40},
      {"overflow:hidden", "margin:10px;overflow:hidden", 50},
      {"overflow:auto", "margin:10px;overflow:auto", 50},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><html style='") + c.rootStyle + "'><body style='" +
        c.bodyStyle + "'><div id=a style='margin-top:40px;height:10px'></div></body></html>");
    EXPECT_EQ(laid.box("a").y, c.childY) << c.rootStyle << " / " << c.bodyStyle;
  }
}

// In quirks mode a heading's or paragraph's user-agent margin vanishes at
// the top of the body unless the author gave that margin: the block-start
// one, which in vertical text is a right (vertical-rl) or left
// (vertical-lr) margin, set physically or flow-relatively, also for a
// heading shown as a table. A standards page keeps it. Each h1 is 38 px
// thick (32 px text), its user-agent margin 21.44 px, the body's 8 px.
TEST(BlockLayout, QuirkyMarginsVanishAtTheTopOfTheBodyOnTheirBlockStartSide) {
  struct Case {
    const char* doctype;
    const char* mode;
    const char* h1;  // an author rule for the heading
    IntRect box;
  };
  const Case cases[] = {
      {"", "horizontal-tb", "", {8, 8, 584, 38}},
      {"", "horizontal-tb", "margin-top:30px", {8, 30, 584, 38}},
      {"", "horizontal-tb", "margin-block-start:30px", {8, 30, 584, 38}},
      {"", "horizontal-tb", "margin:30px 0", {8, 30, 584, 38}},
      {"", "horizontal-tb", "margin-left:30px", {38, 8, 554, 38}},
      {"", "vertical-rl", "", {554, 8, 38, 784}},
      {"", "vertical-rl", "margin-top:30px", {554, 38, 38, 754}},  // the inline side
      {"", "vertical-rl", "margin-right:30px", {532, 8, 38, 784}},
      {"", "vertical-rl", "margin-block-start:30px", {532, 8, 38, 784}},
      {"", "vertical-lr", "margin-top:30px", {8, 38, 38, 754}},
      {"", "vertical-lr", "margin-left:30px", {30, 8, 38, 784}},
      // A heading shown as a table: its margins are the heading's.
      {"", "horizontal-tb", "display:table", {8, 8, 52, 38}},
      {"", "vertical-rl", "display:table", {554, 8, 38, 52}},
      {"<!DOCTYPE html>", "horizontal-tb", "", {8, 21, 584, 38}},
      {"<!DOCTYPE html>", "vertical-rl", "margin-top:30px", {541, 38, 38, 754}},
      {"<!DOCTYPE html>", "horizontal-tb", "display:table", {8, 21, 52, 38}},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(std::string(c.doctype) + "<html style='writing-mode:" + c.mode +
                             "'><head><style>h1{" + c.h1 +
                             "}</style></head><body style='margin:8px;font:16px serif'>"
                             "<h1 id=h>AB</h1></body></html>");
    const IntRect r = laid.box("h");
    SCOPED_TRACE(std::string(c.doctype) + " " + c.mode + " " + c.h1);
    EXPECT_EQ(r.x, c.box.x);
    EXPECT_EQ(r.y, c.box.y);
    EXPECT_EQ(r.width, c.box.width);
    EXPECT_EQ(r.height, c.box.height);
  }
}

// In quirks mode the root and the body of auto height fill the page less
// their margins, as the margins collapse: a paragraph's end margin through
// the body's counts, its quirky start margin at the body's top does not;
// within the body's min- and max-height; not for a given height, a float
// or a document in standards mode. Sizes are Chromium's.
TEST(BlockLayout, InQuirksModeTheRootAndTheBodyFillThePage) {
  struct Case {
    const char* markup;
    int htmlHeight, bodyY, bodyHeight;
  } cases[] = {
      {"<body id=b><p>short</p>", 800, 8, 776},
      {"<body id=b><div>x</div>", 800, 8, 784},
      {"<body id=b style='margin:20px 0 40px'><div>x</div>", 800, 20, 740},
      {"<body id=b style='border:2px solid;padding:5px'><p>short</p>", 800, 8, 784},
      {"<html id=h style='margin:10px;padding:5px'><body id=b><div>x</div>", 780, 23, 754},
      {"<body id=b style='max-height:300px'><div>x</div>", 800, 8, 300},
      {"<body id=b style='min-height:900px'><div>x</div>", 916, 8, 900},
      {"<body id=b><div style='height:1200px'>x</div>", 1216, 8, 1200},
      {"<body id=b style='height:100px'><div>x</div>", 800, 8, 100},
      {"<!DOCTYPE html><body id=b><div>x</div>", 35, 8, 19},
      // Margins of content that collapse through the body's top (the
      // content is empty) lie past what it fills: its own end margin counts
      // (the collapsed one did, the body 22 px short); not past a padding.
      {"<body id=b><div style='margin-top:30px'></div>", 822, 30, 762},
      {"<body id=b><h1></h1><p style='margin-top:30px'></p>", 822, 30, 762},
      {"<body id=b style='padding-top:1px'><div style='margin:30px 0'></div>", 800, 8, 762},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    std::string markup = c.markup;
    if (markup.find("<html") == std::string::npos) {
      const size_t body = markup.find("<body");
      markup.insert(body, "<html id=h>");
    }
    const Laid laid = layOut(markup + "</body></html>");
    EXPECT_EQ(laid.box("h").height, c.htmlHeight);
    EXPECT_EQ(laid.box("b").y, c.bodyY);
    EXPECT_EQ(laid.box("b").height, c.bodyHeight);
  }
  // A floated body keeps its content's height.
  const Laid floated = layOut("<html><body id=b style='float:left'><div>x</div></body></html>");
  EXPECT_LT(floated.box("b").height, 40);
}

// In quirks mode a table cell leaves out the user-agent margins of its
// first and last children at both ends (the bottom one stayed, so every
// paragraph or pre in a cell made its row a line taller); an author's
// margin stays. Only paragraphs and preformatted text have quirky margins
// at their ends; headings, lists and quotations at their starts, figures
// at neither (a list's last margin was dropped too). Heights and tops are
// Chromium's.
TEST(BlockLayout, QuirkyMarginsVanishAtBothEndsOfATableCell) {
  const Laid laid = layOut(
      "<html><body style='margin:0;font:16px \"DejaVu Sans\"'><table><tr>"
      "<td id=a style='padding:0'><p>x</p><p>y</p></td>"
      "<td id=b style='padding:0'><p id=z style='margin-bottom:5px'>z</p></td>"
      "<th id=c style='padding:0'>\n<pre>x</pre></th></tr></table>"
      "<table><tr><td id=d style='padding:0'><p style='margin-bottom:30px'>w</p></td></tr>"
      "</table></body></html>");
  EXPECT_EQ(laid.box("a").height, 54);
  EXPECT_EQ(laid.box("z").y, 17);  // the cell's content is centred in the row
  EXPECT_EQ(laid.box("d").height, 49);
  const Laid standards = layOut(
      "<!DOCTYPE html><html><body style='margin:0;font:16px \"DejaVu Sans\"'><table><tr>"
      "<td id=a style='padding:0'><p>x</p></td></tr></table></body></html>");
  EXPECT_EQ(standards.box("a").height, 51);
  const struct {
    const char* element;
    int above, below;  // the room between the cell's edges and the element
  } ends[] = {
      {"p", 0, 0},   {"pre", 0, 0},      {"xmp", 0, 0},         {"ul", 0, 16},
      {"ol", 0, 16}, {"dl", 0, 16},      {"menu", 0, 16},       {"h1", 0, 21},
      {"h6", 0, 25}, {"figure", 16, 16}, {"blockquote", 0, 16},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.element);
    const std::string tag = e.element;
    const Laid cell = layOut(
        "<html><body style='margin:0;font:16px \"DejaVu Sans\"'><table><tr>"
        "<td id=c style='padding:0'><" +
        tag + " id=e>x</" + tag + "></td></tr></table></body></html>");
    const IntRect c = cell.box("c"), inner = cell.box("e");
    EXPECT_EQ(inner.y - c.y, e.above);
    EXPECT_EQ(c.y + c.height - (inner.y + inner.height), e.below);
  }
}

// In quirks mode an empty block whose start margin is quirky (a paragraph,
// heading, list or quotation) vanishes whole at the top of a table cell or
// of the body, its end margin too, whether the user agent's or an author's;
// one whose start margin is not quirky keeps its margins. Heights and tops
// are Chromium's. (The end margin stayed: an empty quotation before a
// cell's text made the row 16 pixels taller; cells not of td or th
// elements kept both.)
TEST(BlockLayout, AnEmptyBlockWithAQuirkyStartMarginVanishesWholeAtTheTop) {
  const struct {
    const char* content;
    int height;  // of the cell
  } cases[] = {
      {"<p style='margin-bottom:30px'></p>q", 19},
      {"<blockquote style='margin-top:0'></blockquote>q", 35},
      {"<div style='margin-bottom:30px'></div>q", 49},
      {"<blockquote></blockquote><blockquote></blockquote>q", 19},
      {"<p></p><blockquote></blockquote>q", 19},
      {"<blockquote style='margin-bottom:30px'></blockquote>q", 19},
      {"<div style='margin-top:5px'></div><blockquote></blockquote>q", 24},
      {"<div style='margin-bottom:7px'><blockquote></blockquote></div>q", 26},
      {"q<blockquote></blockquote>", 19},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<html><head><style>body{font:16px/20px serif} td{padding:0}</style></head><body>"
        "<table><tr><td id=c>" +
        std::string(c.content) + "</td></tr></table></body></html>");
    EXPECT_EQ(laid.box("c").height, c.height) << c.content;
  }
  const Laid body = layOut(
      "<html><head><style>body{font:16px/20px serif}</style></head><body>"
      "<blockquote></blockquote><p id=p>x</p></body></html>");
  EXPECT_EQ(body.box("p").y, 8);
  // So at the top of any table cell: one of display: table-cell, or an
  // anonymous one (they kept the margins: a row 19 px taller).
  for (const char* markup :
       {"<div id=c style='display:table-cell'><h3></h3>q</div>",
        "<div style='display:table'><span id=c style='display:block'><h3></h3>q</span></div>"}) {
    const Laid cell = layOut("<html><head><style>body{font:16px/20px serif}</style></head><body>" +
                             std::string(markup) + "</body></html>");
    EXPECT_EQ(cell.box("c").height, 20) << markup;
  }
}

// An empty block's edge stands where it would with a bottom border: after
// the margins before it and those at its top (its own start margin and its
// children's), not after its end margin, as browsers place it. The places
// are Chromium's. (It stood after its end margin too: 30 pixels low.)
TEST(BlockLayout, AnEmptyBlocksEdgeStandsBeforeItsEndMargin) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>body{font:16px/20px serif;margin:0}</style><p>a</p>"
      "<div id=a style='margin-bottom:30px'></div><p>b</p>"
      "<div id=b style='margin-top:12px;margin-bottom:30px'></div><p>c</p>"
      "<div id=c style='margin:5px 0 40px'><div id=d style='margin:20px 0 3px'></div></div>"
      "<p>d</p><div style='border-top:1px solid'><div id=e style='margin-bottom:30px'></div>e"
      "</div>");
  for (const auto& [id, y] : std::vector<std::pair<const char*, int>>{
           {"a", 52}, {"b", 102}, {"c", 156}, {"d", 156}, {"e", 213}})
    EXPECT_EQ(laid.box(id).y, y) << id;
}

// A first child that clears a float at the top of its parent has
// clearance: it goes below the float and its margin no longer collapses
// with the parent's, which stays where its own margin puts it (with the
// float inside it).
TEST(BlockLayout, ClearanceKeepsAFirstChildsMarginFromCollapsingWithItsParent) {
  struct Case {
    const char* body;
    int bodyY, floatY, childY;
  };
  const Case cases[] = {
      {"<div id=f></div><p id=c style='clear:both'>x</p>", 8, 8, 72},
      {"<div id=f></div><p id=c style='clear:both;margin-top:100px'>x</p>", 8, 8, 72},
      {"<div id=f style='height:5px'></div><p id=c style='clear:both'>x</p>", 8, 8, 13},
      {"<div id=f></div><section><p id=c style='clear:both'>x</p></section>", 8, 8, 72},
      {"<div id=f></div><section style='margin-top:30px'><p id=c style='clear:both'>x</p>"
       "</section>",
       30, 30, 94},
      {"<p id=c style='clear:both'>no float</p><div id=f></div>", 16, 51, 16},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><head><style>body{margin:8px;font:16px serif}"
                           "#f{float:left;width:100px;height:64px}</style></head><body id=b>") +
               c.body);
    SCOPED_TRACE(c.body);
    EXPECT_EQ(laid.box("b").y, c.bodyY);
    EXPECT_EQ(laid.box("f").y, c.floatY);
    EXPECT_EQ(laid.box("c").y, c.childY);
  }
}

// An empty block that clears a float which ends lower than the margins
// before it reach from the top of their block stands where those margins
// put it, and the next block's margin no longer collapses with them (they
// collapsed through it, so the text after a floated figure and a clearing
// div stood a margin higher than in browsers). Positions are Chromium's.
TEST(BlockLayout, AnEmptyClearingBlockAfterAFloatStopsMarginsCollapsingThroughIt) {
  struct Case {
    int spacer, floatHeight, marginBelow;
    int nextY;  // the paragraph after the clearing div
  } cases[] = {
      {0, 5, 8, 35},    {0, 8, 8, 35},    {0, 10, 8, 43},    {0, 18, 8, 43},
      {0, 40, 8, 56},  // below the paragraph and its margin: clearance
      {0, 4, 4, 35},    {0, 5, 4, 39},    {0, 12, 12, 35},   {0, 13, 12, 47},
      {100, 7, 8, 135}, {100, 9, 8, 143}, {100, 9, 30, 149},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'><div style='height:" +
        std::to_string(c.spacer) + "px'></div><div><div style='float:right;width:10px;height:" +
        std::to_string(c.floatHeight) + "px'></div><p style='margin:0 0 " +
        std::to_string(c.marginBelow) +
        "px'>a</p><div style='clear:both'></div><p id=n style='margin:16px 0 0'>b</p></div>"
        "</body>");
    SCOPED_TRACE(std::to_string(c.spacer) + " " + std::to_string(c.floatHeight) + " " +
                 std::to_string(c.marginBelow));
    EXPECT_EQ(laid.box("n").y, c.nextY);
  }
}

// A rule's align and size attributes place and size it (they were
// ignored: every rule was centred and 2 px thick). Boxes are Chromium's in a
// 400 px page.
TEST(BlockLayout, RuleAttributesPlaceAndSizeTheRule) {
  struct Case {
    const char* attributes;
    IntRect box;
  } cases[] = {
      {"width=50%", {99, 8, 202, 2}},  // the width is its content's, borders beside
      {"width=30% align=left size=4 noshade", {0, 8, 122, 4}},
      {"width=30% align=right size=10", {278, 8, 122, 10}},
      {"width=100 align=center", {149, 8, 102, 2}},
      {"size=1", {0, 8, 400, 1}},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><body style='margin:0'><hr id=h ") + c.attributes + "></body>",
        400);
    SCOPED_TRACE(c.attributes);
    const IntRect r = laid.box("h");
    EXPECT_EQ(r.x, c.box.x);
    EXPECT_EQ(r.y, c.box.y);
    EXPECT_EQ(r.width, c.box.width);
    EXPECT_EQ(r.height, c.box.height);
  }
}

TEST(BlockLayout, AbsoluteBoxesSitInTheirContainingBlock) {
  // Without a positioned ancestor the page box is the containing block:
  // offsets count from 0,0 and bottom from the page's height, whatever the
  // margins of the boxes between. A positioned ancestor, met after those
  // boxes were laid out, takes them over; a table one too.
  const Laid laid = layOut(
      "<!DOCTYPE html><body><div style='margin:30px 50px'><div>"
      "<div id=a style='position:absolute;left:300px;top:20px;width:10px;height:10px'></div>"
      "<div id=b style='position:absolute;right:40px;bottom:30px;width:10px;height:10px'></div>"
      "<div id=c style='position:absolute;width:10px;height:10px'></div>"
      "</div></div>"
      "<div style='position:relative;margin-left:100px;height:50px'><div style='margin:7px'>"
      "<div id=d style='position:absolute;left:5px;top:6px;width:10px;height:10px'></div>"
      "</div></div>"
      "<table style='position:relative;margin-left:20px'><tr><td>x"
      "<div id=e style='position:absolute;left:0;top:0;width:10px;height:10px'></div>"
      "</td></tr></table>",
      600, 400);
  EXPECT_EQ(laid.box("a").x, 300);
  EXPECT_EQ(laid.box("a").y, 20);
  EXPECT_EQ(laid.box("b").x, 600 - 40 - 10);
  EXPECT_EQ(laid.box("b").y, 400 - 30 - 10);
  EXPECT_EQ(laid.box("c").x, 8 + 50);  // auto offsets: the static place
  EXPECT_EQ(laid.box("c").y, 30);      // body and div margins collapse to 30
  EXPECT_EQ(laid.box("d").x, 8 + 100 + 5);
  EXPECT_EQ(laid.box("d").y, 30 + 6);
  EXPECT_EQ(laid.box("e").x, 8 + 20);
}

// Given both offsets and a size, an absolutely positioned box's auto
// margins share the room left: across never below zero at the start side,
// down also below zero; without auto margins a right-to-left containing
// block drops the left offset; given both offsets and no height, the box
// fills the room between them; with neither offset across it shrinks to
// the room after its static place. Chromium's places and sizes (they stood
// at their left and top offsets, their content's height and width).
TEST(BlockLayout, AbsoluteBoxesShareTheRoomTheirOffsetsLeave) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'>"
      "<div style='position:relative;height:200px;width:400px;border:2px solid;padding:5px'>"
      "<div id=fill style='position:absolute;top:10px;bottom:20px;width:10px'></div>"
      "<div id=maxContent style='position:absolute;top:10px;bottom:20px;width:10px;"
      "height:max-content'><div style='height:30px'></div></div>"
      "<div id=fitContent style='position:absolute;top:10px;bottom:20px;width:10px;"
      "height:fit-content'><div style='height:30px'></div></div>"
      "<div id=across style='position:absolute;left:10px;right:20px;top:0;margin:auto;"
      "width:100px;height:1px'></div>"
      "<div id=down style='position:absolute;top:0;bottom:0;margin:auto;height:50px;"
      "width:1px'></div>"
      "<div id=downEnd style='position:absolute;top:0;bottom:0;margin:auto 0 10px;height:50px;"
      "width:1px'></div>"
      "<div id=tall style='position:absolute;top:0;bottom:0;margin:auto 0;height:300px;"
      "width:1px'></div>"
      "<div id=pushed style='position:absolute;left:0;right:0;margin-left:auto;width:100px;"
      "height:1px'></div>"
      "<div id=wide style='position:absolute;left:0;right:0;margin:0 auto;width:500px;"
      "height:1px'></div>"
      "<div style='direction:rtl;position:relative;width:300px'>"
      "<div id=rtl style='position:absolute;left:10px;right:10px;width:100px;height:1px'></div>"
      "<div id=rtlWide style='position:absolute;left:10px;right:10px;width:400px;margin:0 auto;"
      "height:1px'></div></div></div>"
      "<div style='position:relative;width:300px;font-size:0'>"
      "<span style='display:inline-block;width:200px;height:1px'></span>"
      "<div id=static style='position:absolute;display:inline'>"
      "<span style='display:inline-block;width:80px;height:1px'></span> "
      "<span style='display:inline-block;width:80px;height:1px'></span></div></div>");
  const struct {
    const char* id;
    IntRect box;
  } cases[] = {
      {"fill", {7, 12, 10, 180}},      {"maxContent", {7, 12, 10, 30}},
      {"fitContent", {7, 12, 10, 30}}, {"across", {152, 2, 100, 1}},
      {"down", {7, 82, 1, 50}},        {"downEnd", {7, 152, 1, 50}},
      {"tall", {7, -43, 1, 300}},      {"pushed", {312, 7, 100, 1}},
      {"wide", {2, 7, 500, 1}},        {"rtl", {197, 7, 100, 1}},
      {"rtlWide", {-103, 7, 400, 1}},  {"static", {200, 214, 100, 2}},
  };
  for (const auto& c : cases) {
    const IntRect b = laid.box(c.id);
    EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height}),
              std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}))
        << c.id;
  }
}

// A positioned box met among a line's content, its offsets auto, stands
// where it would in the flow: an inline-level one at its place on its line
// (a page number after a paragraph's last word), a block-level one below
// the line, or on it when nothing comes before it there. Boxes as Chromium
// lays them out (16 px serif, lines of 20 px, 300 px wide).
TEST(InlineLayout, APositionedBoxInALineStandsWhereItWasMet) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px serif;width:300px'>"
      "<p style='margin:0;position:relative'>One two three four five six seven eight nine ten "
      "eleven twelve<span id=a style='position:absolute;right:0'>[1]</span> thirteen</p>"
      "<p style='margin:0;position:relative'>Alpha beta <span id=b "
      "style='position:absolute'>[2]</span>gamma</p>"
      "<p style='margin:0;position:relative'>Alpha beta gamma delta epsilon zeta eta theta "
      "iota kappa<div id=c style='position:absolute'>[3]</div> lambda</p>"
      "<p style='margin:0;position:relative;text-align:center'>Centred<span id=d "
      "style='position:absolute'>[4]</span> text</p>"
      "<p style='margin:0;position:relative'>First line of text that wraps onto the second "
      "line here ok<span id=e style='position:absolute;display:block'>[5]</span> after</p>"
      "<p style='margin:0;position:relative'>Last words<span id=f "
      "style='position:absolute'></span></p>",
      600, 400);
  const struct {
    const char* id;
    int x, y;
  } cases[] = {
      {"a", 277, 20},   // right:0 on the line after its own
      {"b", 93, 40},    // after "Alpha beta "
      {"c", 0, 100},    // block-level, first on its line
      {"d", 165, 136},  // after a centred word
      {"e", 0, 196},    // block-level after a line's content: below it
      {"f", 89, 196},   // after the last word
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(laid.box(c.id).x, c.x, 1) << c.id;
    EXPECT_EQ(laid.box(c.id).y, c.y) << c.id;
  }
}

// A positioned box met beside text of the other direction than its
// paragraph's, at a line's start or end or between runs of two directions,
// takes the paragraph's direction there: it stands past the whole run, as
// an empty inline would (it stood at the run's near side: inside the run's
// place, or at the wrong end of the line). Inside a run, or between runs of
// one direction, it takes theirs, and starts that way (it started the way
// of its block). Boxes as Chromium lays them out.
TEST(InlineLayout, APositionedBoxBesideTextOfTheOtherDirectionTakesItsParagraphs) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
      "<body style='margin:0;font:16px/20px serif'>"
      "<div dir=rtl>quick brown <span id=a style='position:absolute'>[1]</span></div>"
      "<div dir=rtl><span id=b style='position:absolute'>[2]</span>dog</div>"
      "<div>\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"
      "<span id=c style='position:absolute'>[3]</span></div>"
      "<div dir=rtl>\u05E9\u05DC\u05D5\u05DD quick<span id=d style='position:absolute'>[4]"
      "</span> \u05E2\u05D5\u05DC\u05DD</div>"
      "<div dir=rtl>\u05E9\u05DC\u05D5\u05DD <span id=e style='position:absolute'>[5]</span>"
      "\u05E2\u05D5\u05DC\u05DD</div>"
      "<div dir=rtl>quick <span id=f style='position:absolute'>[6]</span>quick</div>"
      "<div>\u05E9\u05DC\u05D5\u05DD <span id=g style='position:absolute'>[7]</span>"
      "\u05E2\u05D5\u05DC\u05DD</div></body></html>");
  webengine_test::expectBoxesNear(
      laid, {
                {"a", 476.38f, 0, 22.69f, 20},    // past "quick brown", at its left
                {"b", 577.31f, 20, 22.69f, 20},   // at the line's start, the right
                {"c", 74.58f, 40, 22.67f, 20},    // past the Hebrew words, at their right
                {"d", 492.48f, 60, 22.69f, 20},   // between "quick" and Hebrew: past "quick"
                {"e", 536.81f, 80, 22.69f, 20},   // between Hebrew words: their direction
                {"f", 555.67f, 100, 22.69f, 20},  // inside "quick quick": starts rightwards
                {"g", 11.42f, 120, 22.67f, 20},   // inside Hebrew: starts leftwards
            });
}

// The static position of an absolutely positioned box starts in the
// direction of the block it was met in (a right-to-left one's right), one
// that was inline-level starting beside the floats and after the edges of
// the inlines that close before it, or after a line's last word when the
// line wraps at a space that fits on it; the room a box shrinks to starts
// there; auto margins share what a max-width leaves between both offsets,
// and the room between offsets is never less than none. Boxes as Chromium
// lays them out.
TEST(BlockLayout, AbsoluteBoxesStartAtTheirStaticPlaceAndKeepTheirRoom) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px serif'>"
      "<div id=max style='position:absolute;left:-10px;right:2em;margin:0 auto;max-width:200px;"
      "height:1px'></div>"
      "<div style='position:absolute;top:0'><div id=imcb style='position:absolute;top:30px;"
      "bottom:30px;margin:auto -5px -5px 10%;width:1px'></div></div>"
      "<div style='position:relative;height:300px;margin-left:8px'>Three words here"
      "<div id=fit style='position:absolute;width:fit-content'>fox a lazy quick of reading the "
      "curious a quick quick fox quick a long brown a reading chapters fox a lazy</div></div>"
      "<div style='direction:rtl'>dog<div id=rtl style='position:absolute'>reading</div>"
      "while</div>"
      "<div><p style='float:left;margin:0'>brownbooks</p><div id=float "
      "style='position:absolute;display:inline-block;width:5px;height:5px'></div></div>"
      "<div><span style='border:6px solid'>of</span><div id=border "
      "style='position:absolute;display:inline'>a</div> text</div>"
      "<div style='width:50px'>a brownthe chapters a <span id=keep "
      "style='position:absolute'>lazy</span> curious</div>"
      "<div style='width:63px'>while curious <span id=next "
      "style='position:absolute'>lazy</span> reading</div>"
      "<div style='width:80px;white-space:pre-wrap'>a brownthe   <span id=kept "
      "style='position:absolute'>lazy</span>chapters a</div>");
  webengine_test::expectBoxesNear(
      laid, {
                {"max", 179, 0, 200, 1},            // centred in what the max width leaves
                {"imcb", 0, 30, 1, 5},              // offsets meeting: no room, less the end margin
                {"fit", 8, 20, 592, 40},            // fit-content from its static start
                {"rtl", 537.44f, 320, 62.56f, 20},  // ends at the right-to-left block's start
                {"float", 98.94f, 320, 5, 5},       // inline-level: beside the float
                {"border", 126.5f, 320, 9.55f, 20},  // after the closed inline's border
                {"keep", 9.55f, 400, 32.13f, 20},    // after "a", whose space fits on its line
                {"next", 0, 480, 32.13f, 20},        // "curious " does not fit: the next line
                {"kept", 0, 540, 32.13f, 20},        // kept spaces hang: the next line
            });
}

// A positioned inline holds the absolutely positioned boxes inside it: their
// offsets, percentages and the room they shrink to are of its padding box,
// from its first line box's start to its last one's end in the direction
// of its lines (none when the end comes first), and they move with its
// relative offset. (They were placed in the block holding the inline.)
// Boxes as Chromium lays them out.
TEST(BlockLayout, APositionedInlineHoldsTheAbsoluteBoxesInside) {
  const std::string p = "<p style='margin:0'>Some text <span style='position:relative";
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px serif'>" + p +
      ";padding:0 10px'>dog <span id=a style='position:absolute;left:0;top:0'>A</span> of "
      "fox</span> more</p>" +
      p +
      "'>dog <span id=b style='position:absolute;right:0;bottom:0'>B</span> of fox</span> "
      "more</p>" +
      p + "'>dog <span id=c style='position:absolute'>books over</span> of fox</span> more</p>" +
      p +
      "'>dog <span id=d style='position:absolute;left:10px;width:50%'>w</span> of fox</span> "
      "more</p>"
      "<p style='width:200px;margin:0'>Some text here <span style='position:relative;"
      "border:3px solid;padding:2px'>dog and cat and many more words <span id=e "
      "style='position:absolute;left:0;top:0;width:20px;height:20px'></span> of fox</span> "
      "more</p>"
      "<p dir=rtl style='width:200px;margin:0'>Some text <span style='position:relative'>dog and "
      "cat and many more words <span id=f style='position:absolute;left:0;top:0'>C</span> of "
      "fox</span> more</p>"
      "<div style='position:relative;margin:20px'><p style='margin:10px'>x <span "
      "style='position:relative;left:5px;top:7px'>dog<span id=g "
      "style='position:absolute;left:50%;top:100%'>D</span></span></p></div>");
  webengine_test::expectBoxesNear(
      laid, {
                {"a", 86.77f, 0, 11.56f, 20},    // its padding box's corner
                {"b", 155.42f, 19, 11.77f, 20},  // the far corner
                {"c", 121.97f, 40, 47.42f, 40},  // shrunk to the room left from its static place
                {"d", 96.77f, 60, 40.2f, 20},    // half the inline's width
                {"e", 131.73f, 78, 20, 20},      // the last line ends first: its first line's start
                {"f", 107.77f, 140, 12.25f, 20},  // right to left: from the last line's end
                {"g", 64.17f, 246, 12.83f, 20},   // with the inline's relative offset
            });
}

// calc() sums lengths and percentages scaled by numbers; what is no length
// (a product of lengths, a division by zero, a number added) is invalid and
// the declaration dropped. Boxes as Chromium lays them out, but for the
// division by zero, which it takes as infinite.
TEST(BlockLayout, CalcSumsLengthsAndPercentages) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;width:500px;font:16px serif'>"
      "<div id=a style='width:calc(100% - 4em);height:10px'></div>"
      "<div id=b style='width:calc(50% + 10px);margin-left:calc(2 * 10px);"
      "height:calc(1em + 2px)'></div>"
      "<div id=c style='width:calc((100% - 20px) / 4);height:calc(10px*2 - 5px)'></div>"
      "<div id=d style='width:calc(100px * 100px);height:calc(10px / 0)'></div>"
      "<div id=e style='width:calc(10px + 5);margin-left:calc(-10px + 30px)'></div>"
      "<div id=f style='width:-webkit-calc(25% + 25%);--w:40px;height:calc(var(--w) / 2)'></div>"
      "<div id=g style='line-height:calc(1em + 4px);font-size:calc(10px + 0.5em)'>x</div>"
      "<div id=h style='width:calc(100%);padding:calc(1px + 1px) calc(2%)'></div>",
      600, 400);
  const struct {
    const char* id;
    int x, width, height;
  } cases[] = {
      {"a", 0, 436, 10}, {"b", 20, 260, 18}, {"c", 0, 120, 15}, {"d", 0, 500, 0},
      {"e", 20, 480, 0}, {"f", 0, 250, 20},  {"g", 0, 500, 22}, {"h", 0, 520, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(laid.box(c.id).x, c.x) << c.id;
    EXPECT_EQ(laid.box(c.id).width, c.width) << c.id;
    EXPECT_EQ(laid.box(c.id).height, c.height) << c.id;
  }
}

// min(), max() and clamp() of lengths (calc() sums among them) take the
// least, the greatest, or the middle one bound by the others, the least
// winning (they were dropped). Boxes as Chromium lays them out.
TEST(BlockLayout, MinMaxAndClampOfLengths) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px serif'>"
      "<div id=a style='width:min(10em, 100px);height:max(1em, 10px)'></div>"
      "<div id=b style='width:clamp(50px, 20vw, 100px);height:clamp(1em, 2vh, 300px)'></div>"
      "<div id=c style='width:max(1in, calc(2em + 10px), 3pc);height:5px;"
      "margin-left:min(2rem, 1vmax)'></div>"
      "<div id=d style='width:clamp(200px, 1px, 100px);height:min(3mm,1cm)'></div>"
      "<div id=e style='width:max(1em + 20px)'> </div>");
  const struct {
    const char* id;
    int x, y, width, height;
  } cases[] = {
      {"a", 0, 0, 100, 16},  {"b", 0, 16, 100, 16}, {"c", 8, 32, 96, 5},
      {"d", 0, 37, 200, 11}, {"e", 0, 48, 36, 0},
  };
  for (const auto& c : cases) {
    const IntRect b = laid.box(c.id);
    EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height}),
              std::vector<int>({c.x, c.y, c.width, c.height}))
        << c.id;
  }
}

// A percentage height resolves against a containing block whose height is
// given (a percentage of one that is, down from the page box); against one
// of auto height it is auto. In quirks mode a block of auto height passes
// its own containing block's height on (a table cell does not), the root and
// the body filling it less their margins.
// Heights as Chromium lays them out at 600 x 800.
TEST(BlockLayout, PercentageHeightsResolveAgainstADefiniteContainingBlock) {
  const std::string chain =
      "<html style='height:100%'><body style='margin:0;height:100%'>"
      "<div id=half style='height:50%'><div id=quarter style='height:50%'></div>"
      "<span id=inline style='display:inline-block;height:25%;width:5px'></span>"
      "<div id=floated style='float:left;height:10%;width:5px'></div></div>"
      "<div style='height:auto'><div id=underAuto style='height:50%'></div></div></body></html>";
  const Laid standards = layOut("<!DOCTYPE html>" + chain);
  const struct {
    const char* id;
    int height;
  } strict[] = {
      {"half", 400}, {"quarter", 200}, {"inline", 100}, {"floated", 40}, {"underAuto", 0}};
  for (const auto& c : strict) EXPECT_EQ(standards.box(c.id).height, c.height) << c.id;

  const Laid quirks = layOut(
      "<html><body style='margin:8px'><div id=a style='height:50%'>"
      "<div id=b style='height:50%'></div></div>"
      "<p><span id=c style='display:inline-block;width:5px;height:10%'></span></p>"
      "<div id=d style='height:30px'><div><div id=e style='height:50%'></div></div></div>"
      "<div><div id=f style='height:300px;max-height:10%'></div></div>"
      "<table><tr><td><div id=g style='height:50%'></div></td></tr></table></body></html>");
  const struct {
    const char* id;
    int height;
  } quirky[] = {{"a", 392}, {"b", 196}, {"c", 78}, {"e", 15}, {"f", 78}, {"g", 0}};
  for (const auto& c : quirky) EXPECT_NEAR(quirks.box(c.id).height, c.height, 1) << c.id;
}

TEST(InlineLayout, LinesBreakAtSpacesAndKeepWhiteSpaceRules) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'>"
      "<p id=n style='width:120px'>aaaa bbbb cccc dddd eeee ffff gggg</p>"
      "<p id=pre style='white-space:pre'>one  two\nthree</p>"
      "<p id=nw style='width:50px;white-space:nowrap'>aaaa bbbb cccc</p>"
      "<p id=br>one<br>two</p>");
  const std::vector<unsigned> normal = laid.lineStarts("n");
  ASSERT_GE(normal.size(), 3u);
  for (unsigned start : normal) EXPECT_EQ(start % 5, 0u) << start;  // at a word's start
  EXPECT_EQ(laid.lineStarts("pre"), (std::vector<unsigned>{0, 9}));
  EXPECT_EQ(laid.lineStarts("nw").size(), 1u);
  EXPECT_EQ(laid.lineStarts("br").size(), 2u);
  const IntRect br = laid.box("br");
  EXPECT_GE(br.height, 2 * 17);
}

// Whether a line breaks beside a picture or an inline-block is the white
// space of the inline around it: nowrap keeps pictures and inline-blocks
// together, and with the text beside them, however far they overflow; one
// outside the nowrap inline may go to the next line. Each line here is 300
// px wide, the boxes 200 and 150 px. Chromium's lines. (Every atomic box
// wrapped, so the second one of a nowrap pair went to the next line.)
// Where texts of other white space meet at spaces, as Chromium breaks: a
// space that ends a nowrap span lets the line break when the text after it
// began with white space that collapsed into it; a space that wraps lets it
// break before a kept space that does not, and spaces that wrap before a
// collapsible one that does not let it break after them; a word too wide
// for its line takes a forced break of its own text after its spaces along
// (not one that another inline's text begins with); the spaces ending a
// nowrap span count in its width where the line is fitted at a break
// after them, not where it ends at the paragraph's end or a forced break
// (the span went to a line of its own); between other
// units of two texts the white space of the nearest element holding both
// says whether the line may break (a pre-wrap span in pre text breaks not
// from it, two nowrap spans in text that wraps do: either text's white
// space let it).
TEST(InlineLayout, LinesBreakWhereTextsOfOtherWhiteSpaceMeet) {
  const struct {
    const char* style;
    const char* content;
    int lines;
  } cases[] = {
      {"width:60px", "<span style='white-space:nowrap'>aaaa bbbb </span> cccc", 2},
      {"width:60px", "<span style='white-space:nowrap'>aaaa bbbb </span>cccc", 1},
      {"width:60px;white-space:pre-line", "<span style='white-space:nowrap'>aaaa bbbb </span> cccc",
       2},
      {"width:117px;white-space:pre",
       "<span style='white-space:normal'>a  b   c d e f  </span> tail text a  b", 2},
      {"width:172px;white-space:nowrap",
       "<span style='white-space:pre-wrap'>a  b   c\n d\te\tf  </span> tail text a  b", 3},
      {"width:60px;white-space:nowrap",
       "aaaa bbbb <span style='white-space:normal'> <span "
       "style='white-space:pre'>cccc</span></span>",
       2},
      {"width:60px;white-space:nowrap",
       "aaaa bbbb <span style='white-space:normal'><span "
       "style='white-space:pre'>cccc</span></span>",
       1},
      {"width:88px;font:16px DejaVu Sans Mono",
       "aaaa <span style='white-space:nowrap'>bbbb </span> cccc dddd", 3},
      {"width:88px;font:16px DejaVu Sans Mono",
       "aaaa <span style='white-space:nowrap'>bbbb </span>", 1},
      {"width:88px;font:16px DejaVu Sans Mono",
       "aaaa <span style='white-space:nowrap'>bbbb </span><br>cccc", 2},
      {"width:48px;white-space:pre-wrap", "lazy\nextraordinary  \n \nbrown", 4},
      {"width:60px",
       "<span style='white-space:nowrap'>fox jumps\n</span>   <span "
       "style='white-space:pre-line'>  \nthe</span>",
       3},
      {"width:70px;white-space:pre",
       "\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E<span style='white-space:pre-wrap'>line</span>", 1},
      {"width:70px;white-space:nowrap",
       "\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E<span style='white-space:normal'>line</span>", 1},
      {"width:70px",
       "<span style='white-space:nowrap'>\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E</span><span "
       "style='white-space:nowrap'>line</span>",
       2},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Serif\"'><div id=d style='" +
        std::string(c.style) + "'>" + c.content + "</div>");
    EXPECT_EQ(laid.box("d").height, 19 * c.lines) << c.style << " " << c.content;
  }
}

TEST(InlineLayout, NowrapKeepsPicturesAndInlineBlocksTogether) {
  auto piece = [](const char* id, int width, const char* style = "") {
    return std::string("<span id=") + id +
           " style='display:inline-block;height:10px;width:" + std::to_string(width) + "px;" +
           style + "'></span>";
  };
  const std::string nowrap = "<span style='white-space:nowrap'>";
  const struct {
    std::string markup;
    bool secondLine;  // whether #t went to the second line
  } cases[] = {
      {nowrap + std::string(28, 'x') + piece("t", 100) + "</span>", false},
      {nowrap + piece("a", 200) + piece("t", 150) + "</span>", false},
      {nowrap + piece("a", 200) + piece("t", 150, "white-space:normal") + "</span>", false},
      {nowrap + piece("a", 200) + "<img id=t style='width:150px;height:10px'></span>", false},
      {nowrap + piece("a", 200) + " " + piece("t", 150) + "</span>", false},
      {piece("a", 200) + nowrap + piece("t", 150) + "</span>", true},
      {nowrap + piece("a", 200) + "</span>" + piece("t", 150), true},
      {nowrap + piece("a", 200) + "</span><span>" + piece("t", 150) + "</span>", true},
      {nowrap + std::string(18, 'x') + "</span>" + piece("t", 150), true},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans Mono\"'><div "
        "style='width:300px'>" +
        c.markup + "</div>");
    EXPECT_EQ(laid.box("t").y, c.secondLine ? 24 : 5) << c.markup;
  }
}

// text-wrap: balance keeps the number of lines up to the first forced
// break, of two to six, and breaks them where the room they leave, squared
// and summed, is least; a first-line indent counts in its line's room, the
// lines keep their width for alignment, and nowrap or seven lines leave
// them as they are (as Chromium lays them out), as do more than 200 places
// to break (a bound on the work).
TEST(InlineLayout, BalancedLinesShareTheRoomAsEvenlyAsTheyMay) {
  auto pieces = [](const std::vector<int>& widths) {
    std::string out;
    for (int width : widths)
      out += "<span style='display:inline-block;height:10px;width:" + std::to_string(width) +
             "px'></span> ";
    return out;
  };
  const std::string five = pieces({120, 80, 60, 100, 90});
  const struct {
    const char* style;
    std::string content;
    std::vector<int> perLine;  // pieces on each line
    int firstLeft;             // where the first piece stands
  } cases[] = {
      {"width:300px", five, {2, 3}, 0},
      {"width:300px;text-wrap:wrap", five, {3, 2}, 0},
      {"width:300px;text-wrap:balance nowrap", five, {5}, 0},
      {"width:300px;text-align:right", five, {2, 3}, 100},
      {"width:300px;text-indent:40px", five, {2, 3}, 40},
      {"width:300px", five + "<br>" + five, {2, 3, 3, 2}, 0},
      {"width:350px",
       pieces({100, 110, 90, 100, 120, 80, 100, 95, 105, 100, 90, 110, 100, 100, 85, 115}),
       {3, 2, 3, 3, 2, 3},
       0},
      {"width:350px", pieces(std::vector<int>(19, 100)), {3, 3, 3, 3, 3, 3, 1}, 0},
      // More places to break than the balancing looks at: as they are.
      {"width:580px", pieces(std::vector<int>(250, 10)), {57, 57, 57, 57, 22}, 0},
      {"width:580px", pieces(std::vector<int>(150, 10)), {50, 50, 50}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.content);
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font-size:0'><div id=d style='text-wrap:balance;" +
        std::string(c.style) + "'>" + c.content + "</div>");
    std::vector<int> perLine;
    int lastTop = -1, firstLeft = -1;
    RenderObject* block = laid.rendererOf("d");
    for (RenderObject* o = block; o; o = o->nextInPreOrder(block)) {
      if (!o->isReplaced() && !(o->isRenderBlock() && o != block)) continue;
      const IntRect r = o->absoluteBoundingBoxRect();
      if (firstLeft < 0) firstLeft = r.x;
      if (r.y != lastTop) perLine.push_back(0), lastTop = r.y;
      ++perLine.back();
    }
    EXPECT_EQ(perLine, c.perLine);
    EXPECT_EQ(firstLeft, c.firstLeft);
  }
}

// text-transform takes Unicode's full case mappings for upper and lower
// case, as browsers do: a character may grow ("ß" to "SS", "ﬁ" to "FI"),
// each unit it makes standing for it in the document; a character outside
// the basic plane is mapped whole. Capitalizing takes the simple title
// case, so "ﬁ" and "ß" stay, as in Chromium. (Each unit was mapped alone,
// so "ß" and "ﬁ" stayed in upper case.)
TEST(InlineLayout, TextTransformsTakeFullCaseMappings) {
  const struct {
    const char* style;
    const char* text;
    const char* shown;
    std::vector<unsigned> offsets;
  } cases[] = {
      {"uppercase", "stra\u00DFe \uFB01ne", "STRASSE FINE", {0, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9}},
      {"lowercase", "\u00C9T\u00C9 \U00010400", "\u00E9t\u00E9 \U00010428", {0, 1, 2, 3, 4, 5}},
      {"capitalize",
       "\uFB01ne day \u00DFa",
       "\uFB01ne Day \u00DFa",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"none", "stra\u00DFe \U00010400", "stra\u00DFe \U00010400", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body><p id=p style='text-transform:") +
                             c.style + "'>" + c.text + "</p>");
    const auto* text = static_cast<const RenderText*>(laid.rendererOf("p")->firstChild());
    ASSERT_TRUE(text && text->isText());
    EXPECT_EQ(toUTF8(text->text()), c.shown);
    EXPECT_EQ(text->domOffsets(), c.offsets);
  }
}

// Upper and lower case follow the text's language where it maps cases its
// own way, as Chromium shows them (its innerText of the same texts):
// Turkish and Azerbaijani dotted and dotless i, Greek capitals without
// accents, Lithuanian dotted i before accents; capitalizing takes the
// simple title case in every language. (Every language took the common
// mappings.)
TEST(InlineLayout, CaseMappingsFollowTheLanguage) {
  const struct {
    const char* language;
    const char* style;
    const char* text;
    const char* shown;
  } cases[] = {
      {"tr", "uppercase", "istanbul i\u011Fd\u0131r", "\u0130STANBUL \u0130\u011EDIR"},
      {"en", "uppercase", "istanbul i\u011Fd\u0131r", "ISTANBUL I\u011EDIR"},
      {"tr-TR", "lowercase", "\u0130STANBUL I\u011EDIR", "istanbul \u0131\u011Fd\u0131r"},
      {"az", "uppercase", "istanbul", "\u0130STANBUL"},
      {"el", "uppercase", "\u03AC\u03BB\u03C6\u03B1 \u03AE\u03BB\u03B9\u03BF\u03C2 \u0390",
       "\u0391\u039B\u03A6\u0391 \u0397\u039B\u0399\u039F\u03A3 \u03AA"},
      // ή ρολόι άυλος είναι: a lone ή keeps its accent, ι and υ after an
      // accented vowel take a diaeresis.
      {"el", "uppercase",
       "\u03AE \u03C1\u03BF\u03BB\u03CC\u03B9 \u03AC\u03C5\u03BB\u03BF\u03C2 "
       "\u03B5\u03AF\u03BD\u03B1\u03B9",
       "\u0389 \u03A1\u039F\u039B\u039F\u03AA \u0391\u03AB\u039B\u039F\u03A3 "
       "\u0395\u0399\u039D\u0391\u0399"},
      {"lt", "lowercase", "\u012E\u00CC\u00CD\u0128",
       "\u012Fi\u0307\u0300i\u0307\u0301i\u0307\u0303"},
      {"tr", "capitalize", "istanbul \u0131l\u0131k", "Istanbul Il\u0131k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.style);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><html lang=") + c.language +
               "><body><p id=p style='text-transform:" + c.style + "'>" + c.text + "</p>");
    const auto* text = static_cast<const RenderText*>(laid.rendererOf("p")->firstChild());
    ASSERT_TRUE(text && text->isText());
    EXPECT_EQ(toUTF8(text->text()), c.shown);
  }
}

// Capitalizing starts each word as Chromium finds words (its innerText of
// the same texts): at ICU's word boundaries, and after a full stop or an
// at sign; not after an apostrophe, an underscore or a digit. A word goes
// on across inline edges, whatever transform the inline before has, and
// starts again after an atomic inline. (A word started only after a
// space, a line break or a hyphen, and every text started one: "ab<span>cd"
// showed "AbCd".)
TEST(InlineLayout, CapitalizeStartsWordsAsBrowsersFindThem) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='text-transform:capitalize'>"
      "<p id=a style='white-space:pre'>a\tb c-d e.f g/h i_j k(l) \"m\" o\u2014p s:t y1z 3rd "
      "don't it\u2019s aa&amp;bb e.g. a@b a\u00B7b x\u200By</p>"
      "<p id=b>ab<span id=c>cd</span><span id=d style='text-transform:none'>ef</span>"
      "<span id=e>gh</span></p>"
      "<p><span style='text-transform:none'>x.</span><span id=f>yz</span></p>"
      "<p>ab<img src='none.png' alt='' style='width:4px;height:4px'><span id=g>cd</span></p>");
  const struct {
    const char* id;
    const char* shown;
  } cases[] = {
      {"a",
       "A\tB C-D E.F G/H I_j K(L) \"M\" O\u2014P S:T Y1z 3rd Don't It\u2019s Aa&Bb E.G. A@B "
       "A\u00B7b X\u200BY"},
      {"c", "cd"},
      {"d", "ef"},
      {"e", "gh"},
      {"f", "Yz"},
      {"g", "Cd"},
  };
  for (const auto& c : cases) {
    const auto* text = static_cast<const RenderText*>(laid.rendererOf(c.id)->firstChild());
    ASSERT_TRUE(text && text->isText()) << c.id;
    EXPECT_EQ(toUTF8(text->text()), c.shown) << c.id;
  }
}

// Small capitals show a letter whose capitals are several as those
// capitals, small: "ß" as two small "S", "ﬁ" as "FI", each standing for
// it in the document. The widths are Chromium's. (They stayed one letter
// of the full size.)
TEST(InlineLayout, SmallCapitalsShowEveryCapitalOfALetter) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='font:16px \"DejaVu Sans\"'>"
      "<p><span id=a style='font-variant:small-caps'>\u00DF</span></p>"
      "<p><span id=b style='font-variant:small-caps'>Stra\u00DFe</span></p>"
      "<p><span id=c style='font-variant:all-small-caps'>Stra\u00DFe</span></p>"
      "<p><span id=d style='font-variant:small-caps'>\uFB01</span></p>"
      "<p><span id=e style='font-variant:small-caps;text-transform:capitalize'>\u00DFa</span></p>"
      // Where font-synthesis forbids drawing them from capitals, the face's
      // own small capitals (none here): the letters as they are.
      "<p><span id=f style='font-variant:small-caps;font-synthesis:weight style'>Stra\u00DFe"
      "</span></p>"
      "<p style='font-synthesis:none'><span id=g style='font-variant:all-small-caps'>Stra\u00DFe"
      "</span></p>"
      "<p><span id=h style='font-variant:all-small-caps;font-synthesis:small-caps'>Stra\u00DFe"
      "</span></p>"
      "<p><span id=i>Stra\u00DFe</span></p>");
  const struct {
    const char* id;
    const char* shown;
    float width;
  } cases[] = {
      {"a", "ss", 13.97f},          {"b", "Strasse", 52.52f}, {"c", "Strasse", 49.34f},
      {"d", "fi", 9.58f},           {"e", "ssa", 21.70f},     {"f", "Stra\u00DFe", 52.73f},
      {"g", "Stra\u00DFe", 52.73f}, {"h", "Strasse", 49.34f}, {"i", "Stra\u00DFe", 52.73f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto* text = static_cast<const RenderText*>(laid.rendererOf(c.id)->firstChild());
    ASSERT_TRUE(text && text->isText());
    EXPECT_EQ(toUTF8(text->text()), c.shown);
    EXPECT_NEAR(textWidth(laid, c.id), c.width, 0.5);
  }
  const auto* text = static_cast<const RenderText*>(laid.rendererOf("a")->firstChild());
  EXPECT_EQ(text->domOffsets(), (std::vector<unsigned>{0, 0}));
}

// The caps variants drawn from capitals as browsers draw them: all small
// capitals make digits and signs small too, shaped apart from the letters
// whose case changed; petite capitals are small ones; unicase draws all but
// the lower-case letters small; titling capitals are the letters as they
// are; the font shorthand takes small-caps alone. The widths are Chromium's
// (digits and signs stayed full size, the other variants were dropped).
TEST(InlineLayout, CapsVariantsAreDrawnFromCapitals) {
  const struct {
    const char* style;
    const char* text;
    float width;
  } cases[] = {
      {"font-variant-caps:all-small-caps", "1234567890", 108.17f},
      {"font-variant-caps:all-small-caps", "Wavy x-y_z", 103.09f},
      {"font-variant-caps:petite-caps", "Wavy 12", 94.47f},
      {"font-variant-caps:all-petite-caps", "Wavy 12", 76.41f},
      {"font-variant-caps:unicase", "Wavy 12", 86.97f},
      {"font-variant-caps:titling-caps", "Wavy 12", 103.48f},
      {"font:petite-caps 24px 'DejaVu Sans'", "Wavy 12", 103.48f},
      {"font:all-small-caps 24px 'DejaVu Sans'", "Wavy 12", 103.48f},
      {"font:small-caps 24px 'DejaVu Sans'", "Wavy 12", 94.47f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style + std::string(" ") + c.text);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style=\"font:24px 'DejaVu Sans'\">"
                                         "<p><span id=s style=\"") +
                             c.style + "\">" + c.text + "</span></p>");
    EXPECT_NEAR(textWidth(laid, "s"), c.width, 0.5);
  }
}

// A tab that white space keeps goes to the next stop: tab-size spaces (8
// by default, with the letter spacing) or its length apart, from the
// content edge (before it where a negative indent starts the line), a line
// beginning after each kept break, and a stop less than half a space away
// passed over. The widths of the lines are Chromium's. (A tab was one space
// wide; one before the content edge went to the stop after it.)
TEST(InlineLayout, TabsAdvanceToTheNextTabStop) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans Mono\"'>"
      "<pre id=a>a\tb\n\tc\nabcdefg\th\nabcdefgh\ti</pre>"
      "<pre id=b style='tab-size:4'>a\tb</pre>"
      "<pre id=c style='tab-size:20px'>a\tb</pre>"
      "<pre id=d style='letter-spacing:2px'>a\tb</pre>"
      "<div id=e style='white-space:pre-wrap;font:16px \"DejaVu Serif\"'>x\ty\tz</div>"
      "<pre id=f style='padding-left:10px;text-indent:5px'>a\tb</pre>"
      "<p id=g>a\tb</p>"
      "<pre id=h style='text-indent:-20px;padding-left:40px'>\tb</pre>");
  const struct {
    const char* id;
    std::vector<float> widths;  // of the element's text boxes, line by line
  } cases[] = {
      {"a", {86.70f, 86.70f, 86.70f, 163.77f}},
      {"b", {48.17f}},
      {"c", {29.64f}},
      {"d", {104.70f}},
      {"e", {89.82f}},
      {"f", {81.70f}},
      {"g", {28.90f}},  // collapsed to a space
      {"h", {29.64f}},  // from the negative indent to the content edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<float> widths;
    RenderObject* root = laid.rendererOf(c.id);
    for (RenderObject* t = root; t; t = t->nextInPreOrder(root))
      if (t->isText() && !t->isBR())
        for (InlineTextBox* b = static_cast<RenderText*>(t)->firstTextBox(); b;
             b = b->nextTextBox())
          if (b->logicalWidth() > 0) widths.push_back(b->logicalWidth());
    ASSERT_EQ(widths.size(), c.widths.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 0.5) << i;
  }
}

// Tab stops are spaces of the block holding the line: its font, letter
// and word spacing, whatever the tab's own text has; tab-size is the tab's
// own. The widths are Chromium's. (A tab in code or in a larger span took
// the stops of its own font.)
TEST(InlineLayout, TabStopsAreSpacesOfTheBlock) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'>"
      "<p style='white-space:pre'><code id=a>y\tz</code></p>"
      "<p style='white-space:pre'>x<code id=b>\tz</code></p>"
      "<p style='white-space:pre'><span id=c style='font-size:32px'>\tz</span></p>"
      "<p style='white-space:pre;font-size:32px'><span id=d style='font-size:16px'>\t</span></p>"
      "<p style='white-space:pre'><span id=e style='tab-size:2'>\tz</span></p>"
      "<p style='white-space:pre'><span id=f style='letter-spacing:5px'>\t</span></p>"
      "<p style='white-space:pre;letter-spacing:5px'><span id=g style='letter-spacing:0'>\t</span>"
      "</p><p style='white-space:pre;word-spacing:5px'><span id=h style='word-spacing:0'>\t</span>"
      "</p><p style='white-space:pre;font-family:monospace'>y\tz<span id=i "
      "style='font-family:\"DejaVu Sans\"'>\tq</span></p>"
      "<p style='white-space:pre;word-spacing:4px;font-family:\"DejaVu Serif\"'><span "
      "id=j>xbrown \ty</span></p>");
  // (j: a stop 3 px on, less than half a spaced space but more than half
  // the font's own, is reached: it was passed for the next one.)
  const struct {
    const char* id;
    float width;
  } cases[] = {
      {"a", 50.33f}, {"b", 40.86f}, {"c", 57.48f}, {"d", 81.38f}, {"e", 18.58f},
      {"f", 40.69f}, {"g", 80.69f}, {"h", 80.69f}, {"i", 77.58f}, {"j", 81.73f},
  };
  for (const auto& c : cases) EXPECT_NEAR(textWidth(laid, c.id), c.width, 0.5) << c.id;
}

// A tab after a soft wrap reaches its stops from that line's start (the
// text before it in whole layout units), and break-spaces lets a line
// break after each space or tab it keeps, between two of them too, while
// pre-wrap hangs them. The kept spaces ending a justified line take their
// room; they share the space but for the last one, or but for all where
// they end a text after its words. The breaks and places are Chromium's.
// (Tab stops ran on from the paragraph's start; break-spaces broke only
// after a run of spaces, so they ran out of the line; the spaces ending a
// justified line all took a share.)
// A left-to-right line of kept spaces alone (pre-wrap spaces before a word
// that wraps to the next line) starts at the line's start; a right-to-left
// one hangs them at its end. The places are Chromium's. (The left-to-right
// spaces stood left of the content edge, by their width.)
TEST(InlineLayout, ALineOfKeptSpacesAloneStartsAtItsStart) {
  for (const char* dir : {"ltr", "rtl"}) {
    SCOPED_TRACE(dir);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0;font:16px "
                                         "\"DejaVu Serif\"'><div dir=") +
                             dir +
                             " style='white-space:pre-wrap;width:105px'><span id=s> \n "
                             "internationalization</span></div>");
    const auto* text = static_cast<const RenderText*>(laid.rendererOf("s")->firstChild());
    const InlineTextBox* spaces = text->firstTextBox()->nextTextBox();
    ASSERT_TRUE(spaces);
    EXPECT_NEAR(spaces->x(), std::string(dir) == "ltr" ? 0 : 100, 0.5);
    EXPECT_NEAR(laid.box("s").x, std::string(dir) == "ltr" ? 0 : -54.53, 1);
  }
}

TEST(InlineLayout, BreakSpacesBreaksBetweenSpacesAndTabs) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'>"
      "<p id=a style='width:300px;white-space:break-spaces'>"
      "BOOKS\tAND\t\tBOOKS  THE\t\tSTRASSE WHILE</p>"
      "<p id=b style='width:300px;white-space:pre-wrap'>"
      "BOOKS\tAND\t\tBOOKS  THE\t\tSTRASSE WHILE</p>"
      "<p id=c style='width:100px;white-space:break-spaces'>ABCDEFG     X</p>"
      "<p id=d style='width:100px;white-space:break-spaces;text-align:right'>ABCDEF          </p>"
      "<p id=e style='width:100px;white-space:break-spaces'>AB\t\t\t\tC</p>"
      "<p id=f style='width:100px;white-space:pre-wrap'>AB\t\t\t\tC</p>"
      "<p style='width:240px;font:14px \"DejaVu Serif\";text-align:justify'>fox and fox brown "
      "the <span id=g style='white-space:break-spaces'>brown </span>distant books</p>"
      "<div style='width:200px;white-space:break-spaces;text-align:justify'>"
      "<p>AB CD <span id=h>EF</span>   GHIJKLMNOPQRSTU</p>"
      "<p>AB CD <span id=i>EF   </span>GHIJKLMNOPQRSTU</p>"
      "<p>AB CD <span id=j>EF </span>  GHIJKLMNOPQRSTU</p>"
      "<p>AB CD <span id=k>EF</span><span>   </span>GHIJKLMNOPQRSTU</p></div>"
      "<div style='width:100px;white-space:break-spaces;tab-size:20px'><p>A<span>B</span>C"
      "<span>D</span>E<span>F</span><span id=l>G\t\tX</span></p></div>"
      "<p id=m style='width:85px;white-space:pre-wrap'>internationalization \t </p>"
      "<p id=n style='width:85px;white-space:break-spaces'>internationalization \t </p>");
  const struct {
    const char* id;
    std::vector<unsigned> starts;
  } cases[] = {
      {"a", {0, 22}},
      {"b", {0, 23}},
      {"c", {0, 11}},
      {"d", {0, 12}},
      {"e", {0, 4}},
      {"f", {0, 6}},
      {"l", {0, 3}},  // two tabs reach the edge
      // pre-wrap hangs the spaces and tabs after an overflowing word whole
      // (the tab went to a line of its own), break-spaces breaks after each.
      {"m", {0}},
      {"n", {0, 21}},
  };
  // The offset each line starts at (its first text box's).
  auto lineStarts = [&](const char* id) {
    std::vector<unsigned> starts;
    const RootInlineBox* last = nullptr;
    const auto* text = static_cast<const RenderText*>(laid.rendererOf(id)->firstChild());
    for (InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox())
      if (b->root() != last) last = b->root(), starts.push_back(text->domOffsets()[b->start()]);
    return starts;
  };
  for (const auto& c : cases) EXPECT_EQ(lineStarts(c.id), c.starts) << c.id;
  // The second line of a: a tab from the line's start, then the words.
  const auto* a = static_cast<const RenderText*>(laid.rendererOf("a")->firstChild());
  float second = 0;
  for (InlineTextBox* b = a->firstTextBox(); b; b = b->nextTextBox())
    if (b->root() != a->firstTextBox()->root()) second += b->logicalWidth();
  EXPECT_NEAR(second, 169.14f, 1);
  // d's second line: its four spaces at the right edge.
  EXPECT_EQ(laid.box("d").height, 38);
  const IntRect g = laid.box("g");
  EXPECT_EQ(g.x, 190);
  EXPECT_EQ(g.width, 50);
  const struct {
    const char* id;
    float x, width;
  } justified[] = {
      {"h", 110.5f, 19.31f},
      {"i", 165.42f, 34.58f},
      {"j", 110.5f, 51.86f},
      {"k", 110.5f, 19.31f},
  };
  for (const auto& c : justified) {
    const IntRect box = laid.box(c.id);
    EXPECT_NEAR(box.x, c.x, 1) << c.id;
    EXPECT_NEAR(box.width, c.width, 1) << c.id;
  }
}

// The boxes that take their content's width (floats, table cells) count
// a kept tab to its stop, from where the line stands, as the line layout
// places it; a tab that wraps is a place to break. The widths are
// Chromium's. (A tab counted its glyph's width, so a float of "a<tab>b"
// was 25 pixels wide for a line of 87 and the line ran out of it.)
TEST(InlineLayout, ShrinkToFitWidthsCountTabsToTheirStops) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans Mono\"'>"
      "<div id=a style='float:left;clear:left'><pre style='margin:0'>a\tb\n\tc\nabcdefgh\ti</pre>"
      "</div><div id=b style='float:left;clear:left'>"
      "<pre style='margin:0;tab-size:4'>a\t<b>b</b>\tc</pre></div>"
      "<div id=c style='float:left;clear:left;white-space:pre-wrap'>x\ty\tz</div>"
      "<div id=d style='float:left;clear:left;padding-left:10px'>"
      "<pre style='margin:0;text-indent:5px'>a\tb</pre></div>"
      "<table id=e style='border-spacing:0;clear:left'><tr><td style='padding:0'>"
      "<pre style='margin:0'>int\tf\t(x)</pre></td><td style='padding:0'>y</td></tr></table>"
      "<div id=f style='float:left;width:50px;white-space:pre-wrap'>abc\tdef</div>");
  const struct {
    const char* id;
    int width, height;
  } cases[] = {
      {"a", 164, 57}, {"b", 87, 19},  {"c", 164, 19},
      {"d", 97, 19},  {"e", 193, 19}, {"f", 50, 38},  // broken after the tab
  };
  for (const auto& c : cases) {
    const IntRect box = laid.rendererOf(c.id)->absoluteBoundingBoxRect();
    EXPECT_EQ(box.width, c.width) << c.id;
    EXPECT_EQ(box.height, c.height) << c.id;
  }
}

// A kept line break takes no room in a content-sized width: a float or a
// cell of preformatted lines that end in breaks is as wide as its widest
// line, also where spaces collapse around the breaks (pre-line). (Each break
// counted a glyph's width, so a listing in a table cell was 9 pixels wider
// than in Chromium; pre-line breaks were spaces, so its lines were one.)
TEST(InlineLayout, ShrinkToFitWidthsGiveKeptLineBreaksNoRoom) {
  const struct {
    const char* content;
    const char* widest;  // the same without its breaks
  } cases[] = {
      {"abc\n", "abc"},
      {"abc\nabcd\n", "abcd"},
      {"\nab\n\n", "ab"},
      {"x<b>yz\n</b>\n", "xyz"},
  };
  for (const auto& c : cases) {
    for (const char* box : {"float:left", "display:table-cell"}) {
      const Laid laid = layOut(
          std::string("<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans Mono\"'>"
                      "<div id=a style='") +
          box + "'><pre style='margin:0'>" + c.content + "</pre></div><div style='clear:left'>" +
          "</div><div id=b style='" + box + "'><pre style='margin:0'>" + c.widest + "</pre></div>");
      EXPECT_EQ(laid.box("a").width, laid.box("b").width) << box << " " << c.content;
    }
  }
  const Laid preLine = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans Mono\"'>"
      "<div id=a style='float:left;white-space:pre-line'>ab  \n  abcd \n c</div>"
      "<div style='clear:left'></div><div id=b style='float:left'>abcd</div>");
  EXPECT_EQ(preLine.box("a").width, preLine.box("b").width);
}

// Content-sized widths measure a text as text-transform shows it: a cell of
// upper-case words is as wide as its upper-case line, and "straße" in upper
// case is as wide as "STRASSE". The widths are Chromium's. (They measured
// the text as written: the cell was narrower and its words wrapped.)
TEST(InlineLayout, ShrinkToFitWidthsMeasureTransformedText) {
  const struct {
    const char* content;
    int width;
  } cases[] = {
      {"<table id=t><tr><td><span style='text-transform:uppercase'>eiusmod do ipsum</span>"
       "</td></tr></table>",
       179},
      {"<table id=t><tr><td style='text-transform:uppercase'>eiusmod do ipsum</td></tr></table>",
       179},
      {"<table id=t><tr><td><small style='text-transform:uppercase'><b>eiusmod do ipsum</b>"
       "</small></td></tr></table>",
       160},
      {"<div id=t style='float:left;text-transform:uppercase'>stra\u00dfe</div>", 79},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<html><head><meta charset=utf-8><style>body{margin:8px;font:16px/20px "
                           "serif} td{padding:0} table{border-spacing:0}</style></head><body>") +
               c.content + "</body></html>");
    EXPECT_EQ(laid.box("t").width, c.width) << c.content;
  }
}

// The end edges of an inline that closes right after a br count on the
// br's line in a content-sized width, as they stand there in the layout:
// a cell of a padded inline ending in a br is as wide as the line with its
// padding. The widths are Chromium's. (The padding went to the next, empty
// line: the cell was 3 pixels narrower and the inline ran past it.)
TEST(InlineLayout, ShrinkToFitWidthsKeepEndEdgesAfterABreakOnItsLine) {
  const struct {
    const char* content;
    int width;
  } cases[] = {
      {"<code style='padding:0 3px'>elit I <br></code>", 64},
      {"<code style='padding:0 3px'>elit I<br></code>", 64},
      {"<span style='padding:0 3px'>elit I <br></span>", 44},
      {"<span style='padding:0 3px'>elit I </span>", 44},
      {"elit I <br>x", 38},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><style>body{margin:0;font:16px/20px serif} td{padding:0} "
                    "table{border-spacing:0}</style><table id=t><tr><td>") +
        c.content + "</td></tr></table>");
    EXPECT_EQ(laid.box("t").width, c.width) << c.content;
  }
}

// Floats among inline content widen the line they stand on in a
// content-sized width, beside its text (floats of both sides too); one that
// clears the float before it starts a line of its own. The widths are
// Chromium's. (The floats counted only beside each other, so a float after
// a word took a line of its own below it.)
TEST(InlineLayout, ShrinkToFitWidthsSetFloatsBesideTheirLinesText) {
  const struct {
    const char* content;
    int width, height;
  } cases[] = {
      {"aaa<i></i>", 129, 20},
      {"aaa bbb ccc ddd<br>eee<i></i>", 132, 40},
      {"eee<i></i><br>aaa bbb ccc ddd", 132, 40},
      {"<i></i>aaa bbb ccc ddd", 232, 20},
      {"<i></i><u></u>aaa bbb ccc ddd", 282, 20},
      {"<i></i><i style='clear:left'></i>aaa bbb ccc ddd", 232, 20},
      {"aaa bbb ccc ddd<i></i><br>eee<i></i>", 232, 40},
      {"aaa<br><i></i>", 100, 30},
      {"<p style='margin:0'><i></i>x</p>aaa bbb ccc ddd eee", 166, 40},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><style>body{margin:8px;font:16px/20px serif} "
                    "i{float:left;width:100px;height:10px} u{float:right;width:50px;height:10px}"
                    "</style><div id=t style='display:inline-block'>") +
        c.content + "</div>");
    EXPECT_EQ(laid.box("t").width, c.width) << c.content;
    // The text stands beside the floats: no line of it goes below them.
    EXPECT_EQ(laid.box("t").height, c.height) << c.content;
  }
}

// The boxes that take their content's width count collapsible spaces as
// the lines hold them: none at a line's start or end, one where spaces of
// several texts meet (with inline edges between); kept spaces and
// no-break spaces count. The widths are Chromium's. (Each text's spaces
// counted, so a cell of " <a>link</a> " was two spaces wider than in a
// browser, and a cell of an empty icon element ten pixels wide.)
TEST(InlineLayout, ShrinkToFitWidthsCollapseSpacesAcrossTexts) {
  auto floated = [](const char* id, const char* style, const char* content) {
    return std::string("<div id=") + id + " style='float:left;clear:left;" + style + "'>" +
           content + "</div>";
  };
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'>" +
      floated("a", "", " <i></i> ") + floated("b", "", " <i>y</i> ") +
      floated("c", "", "<i style='padding-left:3px'></i> ") + floated("d", "", "x <i> </i> y") +
      floated("e", "", "x<i> </i> y") + floated("f", "white-space:nowrap", " <i>x y</i> ") +
      floated("g", "", "x <br> y ") + floated("h", "", "<b>x </b><i> y</i>") +
      floated("i", "", "x <span style='display:inline-block;width:10px;height:5px'></span> ") +
      floated("j", "white-space:pre-wrap", "x  ") + floated("k", "", "x&nbsp; ") +
      "<table style='border-spacing:0;clear:left'><tr><td id=l style='padding:0'> <span> </span> "
      "</td></tr></table>");
  const struct {
    const char* id;
    int width;
  } cases[] = {{"a", 0}, {"b", 9},  {"c", 3},  {"d", 24}, {"e", 24}, {"f", 24},
               {"g", 9}, {"h", 25}, {"i", 25}, {"j", 20}, {"k", 15}, {"l", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(laid.rendererOf(c.id)->absoluteBoundingBoxRect().width, c.width) << c.id;
}

// A carriage return, which only a character reference leaves in a
// document, breaks no line: it shows as nothing where spaces are kept and
// is a space where they collapse. The boxes are Chromium's. (It broke the
// line, so a listing that began with one started a line low.)
// A space that white space keeps takes no collapsible space after it away
// (only a collapsible one does); after a kept line break the line's start
// does. The places are Chromium's. (The space after a kept one went, so
// text after a pre-wrap space and a nowrap span's space stood a space
// early.)
TEST(InlineLayout, AKeptSpaceLetsACollapsibleSpaceAfterItStand) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'>"
      "<p style='margin:0;white-space:pre-wrap'>a <span id=s style='white-space:normal'> b</span>"
      "</p><p style='margin:0;white-space:pre'>a <span id=t style='white-space:nowrap'>  b</span>"
      "</p><p style='margin:0'><span style='white-space:pre'>a\n</span><span id=u> b</span></p>");
  const struct {
    const char* id;
    float x, width;
  } cases[] = {{"s", 14.89f, 15.25f}, {"t", 14.89f, 15.25f}, {"u", 0, 10.16f}};
  for (const auto& c : cases) {
    const IntRect box = laid.box(c.id);
    EXPECT_NEAR(box.x, c.x, 1) << c.id;
    EXPECT_NEAR(box.width, c.width, 1) << c.id;
  }
}

// White space that collapses and holds a line feed goes wholly where a zero
// width space stands just before or after it, across inline edges too, or
// where only kept spaces stand before it on its line; a kept line feed
// stays. The widths are Chromium's. (It was a space: 5 px between the
// words.)
TEST(InlineLayout, ASegmentBreakBesideAZeroWidthSpaceGoes) {
  const struct {
    const char* style;
    const char* content;
    float width;
    bool floatToo = false;  // the float's width too
  } cases[] = {
      {"", "a&#x200b; \n b", 19.78f},
      {"", "a \n &#x200b;b", 19.78f},
      {"", "<span>a</span>\n<span>&#x200b;b</span>", 19.78f},
      {"", "<span>a&#x200b; </span><b></b> \n<span>b</span>", 19.78f},
      {"", "a&#x200b; b", 24.88f},
      {"", "a \n b", 24.88f},
      {"white-space:pre-line", "a&#x200b;\nb", 10.25f},
      // After kept spaces alone on a line it goes too (a plain space
      // stays), in the float's width as in its line.
      {"", "<span style='white-space:pre-wrap'>  </span>\nb", 20.33f, true},
      {"", "x<br><span style='white-space:pre-wrap'>  </span>\nb", 20.33f, true},
      {"", "<span style='white-space:pre-wrap'>  </span> b", 25.42f, true},
      {"", "<span style='white-space:pre-wrap'>a </span>\nb", 30.14f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0;font:16px "
                                         "\"DejaVu Sans\"'><div id=f style='float:left;") +
                             c.style + "'><span id=s>" + c.content + "</span></div>");
    EXPECT_NEAR(laid.box("s").width, c.width, 1);
    if (c.floatToo) {
      EXPECT_NEAR(laid.box("f").width, c.width, 1);
    }
  }
}

TEST(InlineLayout, ACarriageReturnIsASpaceOrNothingAndNeverABreak) {
  const struct {
    const char* style;
    const char* text;
    int width, height;
  } cases[] = {
      {"white-space:pre", "a&#13;b", 19, 19},
      {"white-space:pre", "&#13;\nab", 19, 38},
      {"", "a&#13;b", 29, 19},
      {"", "a &#13; b", 29, 19},
      {"white-space:pre-line", "a&#13;b", 29, 19},
      {"white-space:pre-wrap", "a&#13;b", 19, 19},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans Mono\"'>"
                           "<div id=f style='float:left;") +
               c.style + "'>" + c.text + "</div>");
    const IntRect box = laid.rendererOf("f")->absoluteBoundingBoxRect();
    EXPECT_EQ(box.width, c.width) << c.style << " " << c.text;
    EXPECT_EQ(box.height, c.height) << c.style << " " << c.text;
  }
}

// An inline without content keeps its edges where it starts: one that is
// empty or whose spaces all collapsed away gets its box (painted, with its
// padding and borders) before what follows, and one with margins, borders
// or padding along the line makes a line of its own after the last forced
// break or as a block's only content; one that only ends there, or whose
// edges lie across the line, makes none. The boxes are Chromium's. (Such a
// box was lost, or drawn half a box to the right over the next word, and a
// block of one was no line high.)
TEST(InlineLayout, InlinesWithoutContentKeepTheirEdges) {
  constexpr const char* kBox = "style='padding:0 10px;border:1px solid'";
  const struct {
    std::string markup;
    std::vector<int> box;  // x, y, width of the element s's box (none: no size)
    int height;            // the block's
  } cases[] = {
      {std::string("<span id=s ") + kBox + "> </span> any", {0, -1, 22}, 20},
      {std::string("<span id=s ") + kBox + "></span>empty", {0, -1, 22}, 20},
      {std::string("x <span id=s ") + kBox + "> </span> y", {15, -1, 22}, 20},
      {std::string("<span id=s ") + kBox + ">  </span>", {0, -1, 22}, 20},
      {"<span id=s style='padding-left:5px'></span>", {0, 0, 5}, 20},
      {"<span id=s style='margin-left:5px'></span>", {5, 0, 0}, 20},
      {"<span id=s style='margin-left:-5px'></span>", {-5, 0, 0}, 20},
      {"<span id=s style='border-right:1px solid'></span>", {0, 0, 1}, 20},
      {"<span><span id=s style='margin-right:3px'></span></span>", {0, 0, 0}, 20},
      {"<span style='padding-left:4px'></span><span id=s style='padding-left:5px'></span>",
       {4, 0, 5},
       20},
      {"any<br><span id=s style='padding:0 5px'></span>", {0, 20, 10}, 40},
      {"any<br> <span id=s style='padding:0 5px'> </span> ", {0, 20, 10}, 40},
      // Without edges, one after the last forced break makes no line and no
      // box (it went on the br's line and made it taller).
      {"any<br><span id=s style='font-size:40px;line-height:50px'></span>", {}, 20},
      {"any<br> <span id=s style='font-size:40px;line-height:50px'> </span>", {}, 20},
      {"any<br><span id=s style='font-size:40px;line-height:50px'><i style='float:left'></i>"
       "</span>",
       {},
       20},
      {"any<span id=s style='font-size:40px;line-height:50px'></span>", {29, 2, 0}, 50},
      {"<span id=s style='padding:0 5px'>any<br></span>", {0, 0, 39}, 20},
      {"<pre style='margin:0'>aaa\n<span id=s style='padding:0 5px'></span></pre>",
       {0, 20, 10},
       40},
      // Wrapped after its leading space: the start edge stays on the first
      // line; without edges nothing of it stands there.
      {"<div style='width:60px'>aaa<span id=s style='padding:0 5px;border:1px solid'> bbbb"
       "</span></div>",
       {0, -1, 47},
       40},
      {"<div style='width:60px'>aaa<a id=s> bbbb</a></div>", {0, 20, 41}, 40},
      // One that opens and closes where a line wraps trails that line (it
      // stood at the start of the next).
      {"<div style='width:60px'>aaa <span id=s style='padding:0 5px'></span>bbbb</div>",
       {29, 0, 10},
       40},
      {"<span id=s style='padding-top:5px'></span>", {}, 0},
      {"<span id=s style='border-top:1px solid'></span>", {}, 0},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut("<!DOCTYPE html><body style='margin:0;font:16px/20px \"DejaVu Sans\"'><div id=d>" +
               c.markup + "</div>");
    const IntRect box = laid.box("s");
    if (c.box.empty())
      EXPECT_EQ(box.width + box.height, 0) << c.markup;
    else
      EXPECT_EQ((std::vector<int>{box.x, box.y, box.width}), c.box) << c.markup;
    EXPECT_EQ(laid.box("d").height, c.height) << c.markup;
  }
}

// An inline's measured box leaves out the lines where it takes no room (it
// holds only a forced break or an empty inline there), as browsers measure
// it; when it takes room on no line, its last line stands for it. The boxes
// are Chromium's. (The line of a trailing second br, or the empty last line
// of a code listing, widened the box to the line's start and a line lower.)
TEST(InlineLayout, MeasuredBoxLeavesOutLinesWhereItTakesNoRoom) {
  const struct {
    std::string markup;
    std::vector<int> box;  // x, y, width, height of the element s, relative to the block
  } cases[] = {
      {"x<span id=s>a<br><br></span>y", {9, 0, 10, 19}},
      {"x<span id=s>a<br><b></b><br></span>y", {9, 0, 10, 19}},
      {"x<span id=s>a<br><span><br></span></span>y", {9, 0, 10, 19}},
      {"x<span id=s><br>a</span>y", {0, 20, 10, 19}},
      {"x<span id=s><br><br></span>y", {0, 20, 0, 19}},
      // The end padding takes room on the second line.
      {"x<span id=s style='padding:0 5px'>a<br><br></span>y", {0, 0, 24, 39}},
      {"<pre style='margin:0'><code id=s>a\n\nb\n\n</code></pre>", {0, 0, 10, 59}},
      {"<pre style='margin:0'><code id=s>\n\nb</code></pre>", {0, 40, 10, 19}},
      {"<pre style='margin:0'>x<code id=s>\n</code></pre>", {10, 0, 0, 19}},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut("<!DOCTYPE html><body style='margin:0;font:16px/20px \"DejaVu Sans\"'><div id=d>" +
               c.markup + "</div>");
    const IntRect block = laid.box("d");
    const IntRect box = laid.box("s");
    EXPECT_EQ((std::vector<int>{box.x - block.x, box.y - block.y, box.width, box.height}), c.box)
        << c.markup;
  }
}

// The start edges of an inline (margin, border, padding) stand before an
// atomic box it begins with, as before a text, and its box spans them. The
// places are Chromium's. (The atomic box stood at the edges' start and the
// inline's box that much further left, past the line's start at its head.)
TEST(InlineLayout, AnInlinesStartEdgesStandBeforeTheAtomicBoxItBeginsWith) {
  const struct {
    std::string markup;
    std::vector<int> places;  // x and width of the inline s, then of the box i
  } cases[] = {
      {"x<span id=s style='padding-left:10px'><img id=i width=8 height=8></span>y", {9, 18, 19, 8}},
      {"x<span id=s style='padding-left:10px'><span id=i "
       "style='display:inline-block;width:8px;height:8px'></span></span>y",
       {9, 18, 19, 8}},
      {"<span id=s style='margin-left:10px'><img id=i width=8 height=8></span>y", {10, 8, 10, 8}},
      {"<a id=s href='#' style='padding:1px 3px'> <img id=i width=8 height=8></a>", {0, 14, 3, 8}},
      {"<div style='text-align:right'>x<span id=s style='padding:0 6px 0 10px'><img id=i "
       "width=8 height=8></span></div>",
       {576, 24, 586, 8}},
      {"<div dir=rtl>x<span id=s style='padding:0 4px 0 10px'><img id=i width=8 height=8>"
       "</span>y</div>",
       {569, 22, 579, 8}},
      {"x<span id=s style='padding-left:10px'><ruby id=i>漢<rt>kan</rt></ruby></span>y",
       {9, 26, 19, 16}},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut("<!DOCTYPE html><body style='margin:0;font:16px/20px \"DejaVu Sans\"'><div>" +
               c.markup + "</div>");
    const IntRect s = laid.box("s"), i = laid.box("i");
    EXPECT_EQ((std::vector<int>{s.x, s.width, i.x, i.width}), c.places) << c.markup;
  }
}

// An inline's edges stand at the visual ends of its pieces in a line that
// holds right-to-left content: its right margin, border and padding on its
// right, its left ones on its left, around right-to-left text, a picture or
// left-to-right text between Hebrew words; a right-to-left inline that wraps
// starts at its right. The inline has different edges on each side; the
// places are Chromium's. (Its edges stood at the left of each piece, the
// inline's box off by its right margin or past the line's end, and the end
// edges of a right-to-left line were left out of its width.)
TEST(InlineLayout, InlineEdgesInRightToLeftLinesStandAtTheirSides) {
  const struct {
    std::string paragraph;
    std::vector<int> places;  // x, y, width and height of s, then of t if any
  } cases[] = {
      {"<p dir=rtl><span id=s class=a>אבג</span></p>", {537, 0, 43, 19}},
      {"<p dir=rtl>דהו <span id=s class=a>אבג</span> דהו</p>", {509, 0, 43, 19}},
      {"<p dir=rtl>דהו <span id=s class=a><img id=t src=none.png width=20 height=20 alt=''>"
       "</span> דהו</p>",
       {515, 5, 36, 19, 519, 0, 20, 20}},
      {"<p dir=rtl>abc <span id=s class=a>def</span> ghi</p>", {508, 0, 42, 19}},
      {"<p dir=rtl>דהו <span id=s class=a>def</span> דהו</p>", {510, 0, 42, 19}},
      {"<p dir=rtl style='width:120px'>דהו דהו דהו <span id=s class=a>אבג דהו אבג דהו</span> "
       "דהו דהו</p>",
       {1, 20, 119, 39}},
      {"<p dir=rtl><span id=s class=a>אבג <span id=t class=a>דהו</span></span></p>",
       {471, 0, 109, 19, 477, 0, 40, 19}},
      {"<p dir=rtl style='text-align:left'>דהו <span id=s class=a><img id=t src=none.png "
       "width=20 height=20 alt=''></span> דהו</p>",
       {31, 5, 36, 19, 35, 0, 20, 20}},
      // A break after the inline and a space it drops stands past the
      // inline's end edges (it stood inside them, and the line was aligned
      // without them).
      {"<p dir=rtl><span id=s class=a>אבג</span> <br id=t></p>", {537, 0, 43, 19, 535, 0, 0, 19}},
      {"<p dir=rtl style='text-align:center'><span id=s class=a>אבג</span> <br id=t></p>",
       {270, 0, 42, 19, 268, 0, 0, 19}},
      {"<p dir=rtl><span id=s class=a>abc</span> <br id=t></p>", {535, 0, 45, 19, 533, 0, 0, 19}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    const Laid laid = layOut(
        "<!DOCTYPE html><meta charset=utf-8><style>body{margin:0;font:16px/20px serif} p{margin:0}"
        "span.a{margin-left:2px;margin-right:20px;padding-left:1px;padding-right:7px;"
        "border-left:3px solid;border-right:5px solid}</style>" +
        c.paragraph);
    std::vector<int> places;
    for (const char* id : {"s", "t"}) {
      if (!laid.rendererOf(id)) continue;
      const IntRect r = laid.box(id);
      places.insert(places.end(), {r.x, r.y, r.width, r.height});
    }
    ASSERT_EQ(places.size(), c.places.size());
    // Within a pixel: Chromium rounds a text's fractional width otherwise.
    for (size_t k = 0; k < places.size(); ++k) EXPECT_NEAR(places[k], c.places[k], 1) << k;
  }
}

// The end edges of an inline that closes where a line breaks stay on that
// line, as browsers keep them: the line is fitted with them and the next
// line starts without them. (They went to the next line: a picture after
// the inline stood 7 pixels in, and a line that just held the inline's text
// without its end edges ran past its box.) The places are Chromium's.
TEST(InlineLayout, EndEdgesOfAnInlineClosingAtABreakStayOnTheLineBefore) {
  const struct {
    std::string paragraph;
    std::vector<int> places;  // x, y, width and height of s, then of the picture i
  } cases[] = {
      {"<span id=s>aaa bbb ccc ddd</span><img id=i src=none.png width=60 height=12 alt=''>",
       {0, 0, 74, 39, 0, 43, 60, 12}},
      {"<span id=s>aaa<br></span><img id=i src=none.png width=60 height=12 alt=''>",
       {0, 0, 43, 19, 0, 23, 60, 12}},
      {"<span id=s>aaa bbb cc</span><img id=i src=none.png width=60 height=12 alt=''>",
       {0, 0, 74, 39, 25, 23, 60, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    const Laid laid = layOut(
        "<!DOCTYPE html><style>body{margin:0;font:16px/20px serif} p{margin:0;width:100px}"
        "span{padding:0 4px;border-left:6px solid red;margin-right:3px}</style><p>" +
        c.paragraph);
    std::vector<int> places;
    for (const char* id : {"s", "i"}) {
      const IntRect r = laid.box(id);
      places.insert(places.end(), {r.x, r.y, r.width, r.height});
    }
    EXPECT_EQ(places, c.places);
  }
}

// An inline that holds only a break starts after its start edges, as in
// browsers, whichever way its line is aligned or runs; a break after spaces
// that hang stands after the end edges of the inlines closing before them,
// and an empty inline there after the start edges of those opening before
// them. (Each stood before those edges.) The places are Chromium's.
TEST(InlineLayout, AnInlineHoldingOnlyABreakStartsAfterItsStartEdges) {
  const struct {
    std::string paragraph;
    int x;  // of #c
  } cases[] = {
      {"<p>aaa we <code id=c style='margin:0 5px'><br></code></p>", 62},
      {"<p style='text-align:right'>aaa <code id=c style='margin:0 5px'><br></code>bbb</p>", 295},
      {"<p dir=rtl>aaa <code id=c style='margin:0 5px 0 12px'><br></code>bbb</p>", 266},
      {"<p><code id=c style='margin-left:30px'><br></code>bbb</p>", 30},
      {"<p><span style='padding-right:6px'>aaa</span> <br id=c></p>", 35},
      {"<p style='text-align:right'><span style='padding-right:6px'>aaa</span> <br id=c></p>", 300},
      {"<p style='text-align:center'><span style='margin-right:6px'>aaa</span>  <br id=c></p>",
       167},
      {"<p>aaa<span style='margin-left:8px'> <span id=c></span></span></p>", 37},
      {"<p>aaa<span style='margin-left:8px'>  \n  <i id=c></i></span></p>", 37},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><style>body{margin:0;font:16px/20px serif} p{margin:0;width:300px}"
        "</style>" +
        c.paragraph);
    EXPECT_EQ(laid.box("c").x, c.x) << c.paragraph;
  }
}

// A line holds content up to one layout unit (1/64 px) wider than its room,
// as Chromium fits it: boxes and texts (the text's width set by its letter
// spacing) that overrun a 100-pixel line by one unit stay on it, by two go
// to the next. (A paragraph whose line was full to the unit broke a word
// earlier than in browsers, and every line after it differed.)
TEST(InlineLayout, ALineHoldsContentOneLayoutUnitWiderThanItsRoom) {
  const struct {
    std::string second;  // after an inline block of 60 px
    int lines;
  } cases[] = {
      {"<span style='display:inline-block;width:40px;height:5px'></span>", 1},
      {"<span style='display:inline-block;width:40.015625px;height:5px'></span>", 1},
      {"<span style='display:inline-block;width:40.03125px;height:5px'></span>", 2},
      // Six letters of 6.0205 px and their spacing: 40.0156 and 40.0313 px.
      {"<span style='letter-spacing:0.6465px;font:10px \"DejaVu Sans Mono\"'>xxxxxx</span>", 1},
      {"<span style='letter-spacing:0.649px;font:10px \"DejaVu Sans Mono\"'>xxxxxx</span>", 2},
      // An inline's padding counts the whole units it takes: 20.03 px is
      // 20 px and one unit, 20.05 px 20 px and three.
      {"<span style='padding-left:20.03px'><span "
       "style='display:inline-block;width:20px;height:5px'></span></span>",
       1},
      {"<span style='padding-left:20.05px'><span "
       "style='display:inline-block;width:20px;height:5px'></span></span>",
       2},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px/20px \"DejaVu Sans\"'><div id=d "
        "style='width:100px'><span style='display:inline-block;width:60px;height:5px'></span>" +
        c.second + "</div>");
    EXPECT_EQ(laid.box("d").height, 20 * c.lines) << c.second;
  }
}

// A line is fitted by its texts' pieces each rounded up to a layout unit,
// as Chromium fits it: ten texts of 12.041 px (12.047 px rounded) between
// wbr elements fill a line of 120.4375 px and one more unit, where one text
// of their twenty letters fits. The line counts are Chromium's. (The texts
// fitted by their sum, a paragraph's line held one word more than in
// browsers, and every line after it differed.)
TEST(InlineLayout, ALineIsFittedByItsTextsEachRoundedUpToALayoutUnit) {
  std::string pieces;
  for (int k = 0; k < 10; ++k) pieces += std::string(k ? "<wbr>" : "") + "<span>xx</span>";
  const struct {
    const char* width;
    std::string content;
    int lines;
  } cases[] = {
      {"120.4375px", pieces, 2},
      {"120.453125px", pieces, 1},
      {"120.4375px", "xxxxxxxxxxxxxxxxxxxx", 1},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0'><div id=d style='width:") +
               c.width + ";font:10px/10px \"DejaVu Sans Mono\"'>" + c.content + "</div>");
    EXPECT_EQ(laid.box("d").height, 10 * c.lines) << c.width << " " << c.content;
  }
}

// A wbr element lets a line break where it stands, also where white space
// does not wrap (as Chromium breaks), and a table cell's least width is its
// widest piece between them. The heights and the width are Chromium's. (No
// line broke there: a long address overflowed its box.)
TEST(InlineLayout, AWbrElementLetsALineBreakWhereItStands) {
  const std::string text = "abc<wbr>defghijklmnop<wbr>qrstuvwxyz";
  const struct {
    std::string markup;
    int height;  // of the element d
  } cases[] = {
      {"<div id=d style='width:80px'>" + text + "</div>", 60},
      {"<div id=d style='width:80px;white-space:nowrap'>" + text + "</div>", 60},
      {"<div id=d style='width:80px;white-space:pre-wrap'>" + text + "</div>", 60},
      {"<div id=d style='width:80px'>abc<b>def<wbr>ghijkl</b>mnopqrst</div>", 40},
      {"<div id=d style='width:80px'>http://<wbr>example.<wbr>com/<wbr>a/very/<wbr>long/<wbr>path"
       "</div>",
       100},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut("<!DOCTYPE html><body style='margin:0;font:16px/20px \"DejaVu Sans\"'>" + c.markup +
               "</body>");
    EXPECT_EQ(laid.box("d").height, c.height) << c.markup;
  }
  const Laid table = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px \"DejaVu Sans\"'><table id=d "
      "style='width:1px'><tr><td>" +
      text + "</td></tr></table>");
  EXPECT_EQ(table.box("d").width, 120);
}

// The end edges of the inlines that close after a line's last piece take
// room in its alignment: a right-aligned or centred line ending in a padded
// inline ends at the box's edge, not 6 pixels past it, also where a forced
// break ends the line after a space. The offsets are Chromium's.
TEST(InlineLayout, EndEdgesAfterALinesLastPieceTakeRoomInItsAlignment) {
  const struct {
    const char* style;
    const char* markup;
    int x;  // of the first b
  } cases[] = {
      {"width:60px;text-align:right", "aa<b>x</b>", 39},
      {"width:100px;text-align:center", "aa<b>x</b>", 49},
      {"width:100px;text-align:right", "aa <b>x</b> cc<b id=last>y</b> ", 34},
      {"width:100px;text-align:right", "<b>x</b><br>aa", 79},
      {"width:100px;text-align:right", "<b>x </b>", 79},
      // The space a forced break drops after the inline takes its end
      // edges with it no more (it stood 6 pixels further on).
      {"width:100px;text-align:right", "<b>x</b> <br>aa", 79},
      {"width:100px;text-align:center", "<b>x</b> <br>aa", 39},
      {"width:100px;text-align:right", "<b>x</b> <i><br></i>aa", 79},
      {"width:100px;text-align:right", "<b>x </b><br>aa", 79},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px/20px \"DejaVu Sans\"'>"
        "<style>b{font-weight:normal;padding:0 5px;border:1px solid}</style><div style='" +
        std::string(c.style) + "'>" + c.markup + "</div>");
    RenderObject* b = nullptr;
    for (RenderObject* o = laid.view->renderView(); o && !b; o = o->nextInPreOrder())
      if (o->isRenderInline()) b = o;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->absoluteBoundingBoxRect().x, c.x) << c.style << " " << c.markup;
    if (laid.rendererOf("last")) {
      EXPECT_EQ(laid.box("last").x, 79) << c.markup;
    }
  }
}

// A glyph's advance is the font's to a fraction of a layout unit, not cut
// to Pango's 1/1024 px: sixty monospace letters at 13 px are 60 x 1233/2048
// em wide, and a list item whose words just fill its line keeps them there
// as Chromium does. (Each advance was 0.0005 px over, sixty letters 0.03
// px, and the item's last word went to a line of its own.)
TEST(InlineLayout, GlyphAdvancesAreTheFontsToAFractionOfALayoutUnit) {
  const Laid mono = layOut(
      "<!DOCTYPE html><body style='margin:0'><p id=p style='white-space:nowrap;font:13px "
      "\"DejaVu Sans Mono\"'>" +
      std::string(60, 'x') + "</p>");
  EXPECT_NEAR(textWidth(mono, "p"), 60 * 1233 * 13 / 2048.0, 0.002);
  const Laid item = layOut(
      "<!DOCTYPE html><body><ul><li id=li>For <code>cargo update</code>, caught CLI flags "
      "conflict between <code>--aggressive</code> and <code id=last>--precise</code> in "
      "clap.</li></ul>");
  // "and" ends the first line; the last code starts the second.
  EXPECT_EQ(item.box("last").x, item.box("li").x);
  EXPECT_EQ(item.box("li").height, 38);
}

// Texts of one font shape as one run across the inlines between them, so
// that kerning reaches across a link's end: a link's last letter before a
// full stop is kerned as in Chromium. An inline with edges along the line
// or off the baseline, another font, or a wbr ends the run. The widths are
// Chromium's. (Each text was shaped alone: the link was 2 pixels wider and
// its paragraph's line broke a word early.)
TEST(InlineLayout, TextsOfOneFontShapeTogetherAcrossInlines) {
  const struct {
    const char* markup;  // the element s in a block
    int width;
  } cases[] = {
      {"<a id=s href='#x'>runtime integer overflow</a>. When", 201},
      {"<a id=s href='#x'>runtime integer overflow</a> When", 203},
      {"<a id=s href='#x' style='padding-right:1px'>runtime integer overflow</a>. When", 204},
      {"<a id=s href='#x' style='vertical-align:1px'>runtime integer overflow</a>. When", 203},
      {"<a id=s href='#x' style='font-weight:bold'>runtime integer overflow</a>. When", 223},
      {"<span id=s>[expr<wbr>.syntax]</span>", 107},
      {"<span id=s>[expr.syntax]</span>", 105},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0'><div>") + c.markup + "</div>");
    EXPECT_EQ(laid.box("s").width, c.width) << c.markup;
  }
}

// A space between words a fallback face draws is the primary face's, as
// Chromium measures it: in bold 32 px DejaVu Serif, whose Arabic and Hebrew
// come from DejaVu Sans, each space is 713/2048 em (it was DejaVu Sans's
// 651/2048, about a pixel narrower), a no-break space too; words without a
// space keep their width. A heading of an Arabic book so wrapped a word
// less on its first line than Chromium. The widths are Chromium's.
TEST(InlineLayout, SpacesBetweenWordsOfAFallbackFaceAreThePrimaryFaces) {
  const struct {
    const char* text;
    float width;
  } cases[] = {
      {"\u0627\u0644\u0631\u0627\u0628\u0637 \u0628\u064A\u0646", 138.53f},
      {"\u0627\u0644\u0631\u0627\u0628\u0637\u00A0\u0628\u064A\u0646", 138.53f},
      {"\u0627\u0644\u0631\u0627\u0628\u0637\u0628\u064A\u0646", 124.02f},
      {"\u0627\u0644\u0631\u0627\u0628\u0637 123 \u0628\u064A\u0646", 216.47f},
      {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", 150.13f},
      {"abc def", 130.23f},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><html><head><meta charset='utf-8'></head><body "
                           "style='font:bold 32px serif'><span id=s>") +
               c.text + "</span></body></html>");
    EXPECT_NEAR(textWidth(laid, "s"), c.width, 0.02) << c.text;
  }
  // The heading: three lines in 384 px, as in Chromium (two before).
  const Laid heading = layOut(
      "<!DOCTYPE html><html dir=rtl><head><meta charset='utf-8'></head><body "
      "style='margin:0;width:384px'><h1 id=h style='font-size:32px;margin:0'>"
      "\u0627\u0644\u0631\u0627\u0628\u0637 \u0628\u064A\u0646 "
      "\u0627\u0644\u062A\u063A\u0630\u064A\u0629 "
      "\u0648\u0627\u0644\u0633\u0631\u0637\u0627\u0646 \u0623\u0648 \u0639\u0644\u0645 "
      "\u0627\u0644\u0645\u0648\u0631\u062B\u0627\u062A "
      "\u0627\u0644\u063A\u0630\u0627\u0626\u064A\u0651\u0629</h1></body></html>");
  EXPECT_EQ(heading.box("h").height, 114);
}

// A character no family of the list has comes from the system's fallback,
// the sans-serif face, as in Chromium, whether the list names a family or
// a generic one: DejaVu Sans Mono lacks the fraction slash, which DejaVu
// Sans draws 0.168 em wide. The widths are Chromium's. (Through the generic
// monospace the slash came from the Japanese face, 0.47 em wide.)
TEST(InlineLayout, ACharacterTheFamiliesLackComesFromTheSansSerifFace) {
  const struct {
    const char* family;
    const char* size;
    float width;
  } cases[] = {
      {"monospace", "15px", 29.61f},
      {"monospace", "13px", 25.66f},
      {"'DejaVu Sans Mono'", "15px", 29.61f},
      {"serif", "15px", 31.14f},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string(
            "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body style=\"font-family:") +
        c.family + ";font-size:" + c.size + "\"><span id=s>22\u20443</span></body></html>");
    EXPECT_NEAR(textWidth(laid, "s"), c.width, 0.02) << c.family << " " << c.size;
  }
  // The generic family stands for the face the font configuration gives
  // first for it: the faces its alias ranks later (the Japanese face after
  // DejaVu Serif) stand behind the sans-serif face. The reference mark, the
  // black star and the circled one (DejaVu Sans draws them) are Chromium's
  // widths. (They came from the Japanese face, 1 em wide.)
  for (const char* family : {"serif", "'DejaVu Serif'"}) {
    const Laid laid = layOut(
        std::string(
            "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body style=\"font-family:") +
        family +
        ";font-size:16px\"><span id=s>x\u203Bx</span> <span id=t>x\u2605x</span> "
        "<span id=u>x\u2460x</span></body></html>");
    EXPECT_NEAR(textWidth(laid, "s"), 31.45f, 0.02) << family;
    EXPECT_NEAR(textWidth(laid, "t"), 32.39f, 0.02) << family;
    EXPECT_NEAR(textWidth(laid, "u"), 32.39f, 0.02) << family;
  }
}

// Text of normal line height takes the room of every font it is drawn in:
// a character the Japanese face lacks, drawn in a fallback face of larger
// ascent and descent, makes its line as tall (a vertical line as wide) as
// that face needs; a given line height keeps its own. The heights are Chromium's. (The lines kept
// the primary face's height.)
TEST(InlineLayout, LinesOfNormalHeightTakeTheRoomOfTheFallbackFaces) {
  const char* const rows[] = {
      "\u543E\u8F29\u306F\u732B",
      "\u543E\u8F29\u306F\u732B \u2211",
      "<small>\u543E\u8F29\u306F\u732B \u2211</small>",
      "<b style='font-size:1.5em'>\u543E\u8F29\u306F\u732B \u2211</b>",
      "<b style='font-size:1.5em'>\u543E\u8F29\u306F\u732B <small>\u2211</small></b>",
      "\u543E\u8F29\u306F\u732B \u05E9\u05DC\u05D5\u05DD",
      "<span style='line-height:1'>\u543E\u8F29\u306F\u732B \u2211</span>",
  };
  const int heights[] = {16, 19, 17, 28, 26, 19, 16};
  std::string body;
  for (size_t i = 0; i < std::size(rows); ++i)
    body += "<p id=p" + std::to_string(i) + ">" + rows[i] + "</p>";
  const Laid laid = layOut(
      "<!DOCTYPE html><html><head><meta charset='utf-8'><style>body { margin: 0; font: 16px "
      "IPAMincho } p { margin: 0 }</style></head><body>" +
      body + "</body></html>");
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(laid.box(("p" + std::to_string(i)).c_str()).height, heights[i]) << rows[i];
  // The same across vertical lines: the fallback face's sideways sum sign
  // widens its column.
  const Laid vertical = layOut(
      "<!DOCTYPE html><html><head><meta charset='utf-8'><style>html { writing-mode: vertical-rl } "
      "body { margin: 0; font: 16px IPAMincho } p { margin: 0 }</style></head><body>"
      "<p id=v0>" +
      std::string(rows[0]) + "</p><p id=v1>" + rows[1] + "</p></body></html>");
  EXPECT_EQ(vertical.box("v0").width, 16);
  EXPECT_EQ(vertical.box("v1").width, 19);
  // The text's own box keeps the primary face's ascent and descent, in
  // the line the fallback face made taller, as Chromium measures it (the
  // boxes of Hebrew text and of a sum sign took the fallback face's: 19 px).
  const Laid boxes = layOut(
      "<!DOCTYPE html><html><head><meta charset='utf-8'><style>body { margin: 0; font: 16px "
      "IPAMincho } p { margin: 0 }</style></head><body><p id=p><span "
      "id=s>\u05E9\u05DC\u05D5\u05DD</span> <span id=t>abc</span> <span "
      "id=u>\u543E\u2211</span></p></body></html>");
  webengine_test::expectBoxesNear(boxes, {{"p", 0, 0, 600, 19},
                                          {"s", 0, 1, 35.41f, 16},
                                          {"t", 43.41f, 1, 24, 16},
                                          {"u", 75.41f, 1, 27.42f, 16}});
}

// A precomposed letter the primary face lacks but whose decomposition it
// has is measured and drawn decomposed in that face, as Chromium draws it:
// "\u03AC" in IPA Mincho (which has alpha and the combining acute) is as
// wide as alpha and leaves its line of the face's height (it went to a
// fallback face, narrower and taller); a letter without a decomposition
// the face has still falls back.
TEST(InlineLayout, ALetterThePrimaryFaceDrawsDecomposedStaysInIt) {
  const Laid laid = layOut(
      "<!DOCTYPE html><html><head><meta charset='utf-8'><style>body { margin: 0; font: 16px "
      "IPAMincho } p { margin: 0 }</style></head><body>"
      "<p id=a><span id=acute>\u03AC</span></p><p><span id=eta>\u03AE</span></p>"
      "<p><span id=word>\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC</span></p>"
      "<p><span id=sum>\u2211</span> <span id=alpha>\u03B1</span></p></body></html>");
  EXPECT_NEAR(textWidth(laid, "acute"), 16, 0.01);
  EXPECT_NEAR(textWidth(laid, "eta"), 16, 0.01);
  EXPECT_NEAR(textWidth(laid, "word"), 128, 0.01);
  EXPECT_EQ(laid.box("a").height, 16);
  auto faceOf = [&](const char* id) -> const SimpleFontData* {
    const auto* text = static_cast<const RenderText*>(laid.rendererOf(id)->firstChild());
    return text && text->isText() && !text->shaped().fonts.empty() ? text->shaped().fonts[0]
                                                                   : nullptr;
  };
  ASSERT_NE(faceOf("alpha"), nullptr);
  EXPECT_EQ(faceOf("acute"), faceOf("alpha"));
  EXPECT_NE(faceOf("sum"), faceOf("alpha"));
}

// Glyphs are measured at the font size cut to 64ths of a pixel, as
// browsers measure them: the widths are Chromium's, of one line each. At
// 14.4 px (90 % of 16) the text was 0.37 px wider than in a browser, and a
// line that a browser just fills broke a word early; at 17.55 px (a third
// level heading in 15 px text) it was 0.4 px wider.
TEST(InlineLayout, GlyphsAreMeasuredAtTheSizeCutTo64thsOfAPixel) {
  const std::string words =
      "The main abstractions in POSIX pthreads are: a set of threads sharing a common";
  const std::string letters = "Themainabstractionsxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
  const struct {
    const char* size;
    const char* family;
    std::string text;
    float width;
  } cases[] = {
      {"14.4px", "DejaVu Sans", words, 583.73f},
      {"16px", "DejaVu Sans", words, 649.02f},
      {"14.9px", "DejaVu Sans", letters, 535.72f},
      {"14.99px", "DejaVu Sans", letters, 539.09f},
      {"15px", "DejaVu Sans", letters, 539.66f},
      {"90%", "DejaVu Sans", words, 583.73f},
      // Cut to hundredths first: 17.55 px is 1754 hundredths, 1122/64.
      {"17.55px", "DejaVu Sans", words, 711.13f},
      {"17.3px", "DejaVu Sans", words, 700.98f},
      {"1.17em", "DejaVu Sans", words, 758.66f},
      {"14.4px", "IPAMincho", "日本語の文章です日本語の文章です", 230.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + c.family);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0'><p id=p "
                                         "style='white-space:nowrap;font:") +
                             c.size + " \"" + c.family + "\"'>" + c.text + "</p>");
    EXPECT_NEAR(textWidth(laid, "p"), c.width, 0.05);
  }
}

// A font's ascent and descent are those of its size itself, rounded to
// whole pixels, although its glyphs are measured at the size cut to 64ths:
// a line of normal height over a smaller strut is the two together. The
// heights are Chromium's. (At 26.4px the cut size's ascent, 24.496, came
// out a pixel short of the size's 24.505.)
TEST(InlineLayout, AscentAndDescentAreThoseOfTheFontSizeItself) {
  const struct {
    const char* size;
    int height;
  } cases[] = {{"16.7px", 20}, {"26.4px", 31}, {"40.4px", 48}, {"50.1px", 59}, {"16px", 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:8px/1 'DejaVu Serif'\">"
                           "<p id=p style='margin:0'><span style='line-height:normal;font-size:") +
               c.size + "'>x</span></p>");
    EXPECT_EQ(static_cast<const RenderBox*>(laid.rendererOf("p"))->height(), c.height);
  }
}

// A family that is not installed is drawn in the face the font
// configuration gives for it when that face is made to the same metrics,
// as in Chromium: the test fonts give IPAMincho for every name they lack in
// the regular weight and style, and it stands for MS Mincho. Each family below is
// followed by monospace; the width of its text is that of the reference.
TEST(InlineLayout, AMissingFamilyTakesAnInstalledFamilyOfTheSameMetrics) {
  const std::string text = "Readium iiii WWWW mmmm 日本語";
  auto widthIn = [&](const std::string& font) {
    return textWidth(layOut("<!DOCTYPE html><body style='margin:0'><p id=p "
                            "style='white-space:nowrap;font:" +
                            font + "'>" + text + "</p>"),
                     "p");
  };
  const struct {
    const char* font;
    const char* reference;
  } cases[] = {
      {"20px \"MS Mincho\", monospace", "20px IPAMincho"},
      {"20px \"ms mincho\", monospace", "20px IPAMincho"},
      {"20px \"ＭＳ 明朝\", monospace", "20px IPAMincho"},
      // The configuration gives bold and italic text DejaVu, of other
      // metrics.
      {"bold 20px \"ＭＳ 明朝\", monospace", "bold 20px monospace"},
      {"italic 20px \"ＭＳ 明朝\", monospace", "italic 20px monospace"},
      // IPAMincho is not of MS PMincho's metrics (IPAPMincho is).
      {"20px \"MS PMincho\", monospace", "20px monospace"},
      {"20px \"ＭＳ Ｐ明朝\", monospace", "20px monospace"},
      {"20px \"Liberation Serif\", monospace", "20px monospace"},
      {"20px \"Unknown Family\", monospace", "20px monospace"},
      // Families the configuration knows are as they were.
      {"20px \"Times New Roman\", monospace", "20px \"DejaVu Serif\""},
      {"20px IPAPMincho, monospace", "20px IPAPMincho"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    EXPECT_FLOAT_EQ(widthIn(c.font), widthIn(c.reference));
  }
  EXPECT_NE(widthIn("20px IPAMincho"), widthIn("20px monospace"));
}

// ex units take the primary font's x-height: the font's own (its OS/2
// table's, as IPAMincho gives) or else the top of its "x" hinted as the font
// configuration says: unhinted under the tests' fonts, on whole pixels
// under slight hinting, as desktop configurations have it (the ctest entry
// platform_webengine.ExUnitsUnderSlightHinting runs this test under
// fonts-hinted.conf). The widths are Chromium's under each configuration.
TEST(InlineLayout, ExUnitsTakeTheXHeightOfTheConfiguredHinting) {
  const char* fonts = std::getenv("WEBENGINE_TEST_FONTS");
  const bool hinted = fonts && std::string(fonts) == "fonts-hinted.conf";
  const struct {
    const char* style;
    float unhinted, hinted;
  } cases[] = {
      {"font:16px sans-serif", 875, 900},
      {"font:16px serif", 831.25f, 900},
      {"font:24px sans-serif", 1312.5f, 1400},
      {"font:13px sans-serif", 710.9375f, 700},
      {"font:bold 13px sans-serif", 710.9375f, 700},
      {"font:13px monospace", 710.9375f, 700},
      {"font:16px IPAMincho", 838.28125f, 838.28125f},
      {"font:16px sans-serif;zoom:2", 1750, 1800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0'><div id=d "
                                         "style='height:1px;width:100ex;") +
                             c.style + "'></div>");
    const auto* box = static_cast<const RenderBox*>(laid.rendererOf("d"));
    ASSERT_TRUE(box && box->isBox());
    EXPECT_FLOAT_EQ(box->width(), hinted ? c.hinted : c.unhinted);
  }
}

// A character that no font has is measured and drawn as the missing-glyph
// shape of the font that would draw it, with its advance, as in Chromium
// (Pango's box with the character's code is about twice as wide); invisible
// characters keep no width. The widths and the lines are Chromium's.
TEST(InlineLayout, ACharacterNoFontHasTakesTheMissingGlyphShape) {
  const struct {
    const char* style;
    const char* text;
    float width;
  } cases[] = {
      {"font:20px serif", "&#x1F389;", 12.015625f},
      {"font:20px sans-serif", "a&#x1F389;&#x1F389;b", 48.96875f},
      {"font:16px IPAMincho", "&#x1F389;", 16},
      {"font:20px serif", "&#x5D0;&#x1F389;&#x5D1;", 36.9375f},
      {"font:20px serif", "x&#xE000;y", 34.59375f},
      {"font:20px serif", "x&#x200B;&#x2060;y", 22.578125f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0'><span id=s "
                                         "style='white-space:nowrap;") +
                             c.style + "'>" + c.text + "</span>");
    EXPECT_NEAR(textWidth(laid, "s"), c.width, 0.02f);
  }
  const Laid lines = layOut(
      "<!DOCTYPE html><body style='margin:0'><p id=p style='font:20px serif;width:150px'>"
      "Party &#x1F389;&#x1F389;&#x1F389; time &#x1F389; again and &#x1F388;&#x1F388; more words "
      "&#x1F973; here</p>");
  EXPECT_EQ(lines.lineStarts("p"), (std::vector<unsigned>{0, 18, 36, 50}));
}

// font-kerning, font-variant-ligatures, font-variant-numeric,
// font-feature-settings and text-rendering shape the text with their
// OpenType features, the settings over the variants, and spaced-out letters
// take no common ligatures whatever the variant says: the widths are
// Chromium's for one line of DejaVu Serif (which kerns, ligates fi, and has
// no old-style figures or fractions); values the properties do not take
// change nothing.
TEST(InlineLayout, FontFeaturePropertiesShapeTheText) {
  const struct {
    const char* style;
    float width;
  } cases[] = {
      {"", 429.55f},
      {"font-kerning:normal", 429.55f},
      {"font-kerning:none", 437.38f},
      {"font-variant-ligatures:none", 430.61f},
      {"font-variant-ligatures:no-common-ligatures", 430.61f},
      {"font-variant-ligatures:none;font-kerning:none", 438.44f},
      {"font-feature-settings:'kern' 0", 437.38f},
      {"font-feature-settings:'liga' off, 'kern' 0", 438.44f},
      {"font-feature-settings:'liga' 0;font-variant-ligatures:common-ligatures", 430.61f},
      {"font-variant-numeric:tabular-nums diagonal-fractions", 429.55f},
      {"letter-spacing:1px", 470.61f},
      {"letter-spacing:1px;font-variant-ligatures:common-ligatures", 470.61f},
      {"font-feature-settings:'smcp', 'dlig' 1", 429.55f},
      // optimizeSpeed takes no common ligatures unless they are asked for.
      {"text-rendering:optimizeSpeed", 430.61f},
      {"text-rendering:optimizeSpeed;font-variant-ligatures:common-ligatures", 429.55f},
      {"text-rendering:optimizeLegibility", 429.55f},
      {"text-rendering:geometricPrecision", 429.55f},
      // Not taken: the defaults stay.
      {"font-kerning:bogus", 429.55f},
      {"font-variant-ligatures:none common-ligatures", 429.55f},
      {"font-variant-ligatures:common-ligatures no-common-ligatures", 429.55f},
      {"font-variant-numeric:oldstyle-nums lining-nums", 429.55f},
      {"font-feature-settings:'kern' -1", 429.55f},
      {"font-feature-settings:'kernx' 0", 429.55f},
      {"font-feature-settings:kern 0", 429.55f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0'><p id=p "
                                         "style=\"white-space:nowrap;font:20px 'DejaVu Serif';") +
                             c.style + "\">office fifty AVATAR To Wa 0123456789 1/2</p>");
    EXPECT_NEAR(textWidth(laid, "p"), c.width, 0.05);
  }
}

// Letter spacing follows each typographic character, a letter with the
// signs that join it (one space for a Devanagari or Thai letter with its
// vowel sign), and leaves the letters, digits and punctuation of cursive
// scripts (Arabic, Syriac) joined, spacing only their spaces (no-break
// ones too): the counts of spaces are Chromium's. (Each code unit was
// spaced, the joined Arabic letters parted; a no-break space between Arabic
// words was not spaced.)
TEST(InlineLayout, LetterSpacingSpacesTypographicCharactersButNotCursiveLetters) {
  const struct {
    const char* text;
    int spaces;
  } cases[] = {
      {"abcde", 5},
      {"\u05E9\u05DC\u05D5\u05DD", 4},              // Hebrew
      {"\u0645\u0631\u062D\u0628\u0627", 0},        // Arabic
      {"ab \u0645\u0631\u062D\u0628\u0627 cd", 6},  // its spaces only
      {"\u0645\u0631 \u0628\u0643\u0645", 1},       // ...right to left too
      {"\u0645\u0631\u00A0\u0628\u0643\u0645", 1},  // a no-break space is one
      {"\u0661\u0662\u0663", 0},                    // Arabic-Indic digits
      {"\u06451\u0631", 0},                         // a digit among Arabic letters
      {"a\u060Cb", 2},                              // an Arabic comma among Latin
      // Signs of other scripts beside Arabic letters are spaced, common
      // punctuation among them is not (as Chromium runs their scripts).
      {"\u0645\u0631\u062D\u0628\u0627\u3001", 1},
      {"\u0645\u0631\u062D\u0628\u0627\u30FC\u300C", 2},
      {"\u0645\u0631\u062D\u0628\u0627.!", 0},
      {"\u0710\u0712\u0713", 0},              // Syriac
      {"\u092E\u0930\u093E\u0920\u0940", 3},  // Devanagari
      {"\u0E01\u0E34\u0E02", 2},              // Thai
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Laid laid = layOut(std::string("<!DOCTYPE html><meta charset=utf-8><body "
                                         "style=\"margin:0;font:16px 'DejaVu Sans'\"><p><span "
                                         "id=s style='letter-spacing:5px'>") +
                             c.text + "</span><p><span id=u>" + c.text + "</span>");
    EXPECT_NEAR(textWidth(laid, "s") - textWidth(laid, "u"), 5 * c.spaces, 1.5);
  }
  // Word spacing widens a no-break space between Arabic words as well.
  const std::string words = "\u0645\u0631\u00A0\u0628\u0643\u0645";
  const Laid laid = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style=\"margin:0;font:16px 'DejaVu "
      "Sans'\"><p><span "
      "id=s style='word-spacing:5px'>" +
      words + "</span><p><span id=u>" + words + "</span>");
  EXPECT_NEAR(textWidth(laid, "s") - textWidth(laid, "u"), 5, 0.1);
}

// Common characters that start an element's text (dashes, quotation marks,
// brackets) run with the letters before it, as browsers run them, and the
// brackets closing those they open with them: after Arabic letters they
// take no letter spacing, before Arabic letters after Latin ones they do.
// The counts are Chromium's. (They ran with the letters after them: "(" and
// ")" round Latin after Arabic were spaced, those round Arabic after Latin
// not.)
TEST(InlineLayout, CommonCharactersStartingAnElementRunWithTheTextBefore) {
  const struct {
    const char* before;
    const char* text;
    int spaces;
  } cases[] = {
      {"\u0645\u0631\u062D\u0628\u0627", "(abc)", 3},
      {"\u0645\u0631\u062D\u0628\u0627", "\u2013abc", 3},
      {"\u0645\u0631\u062D\u0628\u0627", "\"abc\"", 4},
      {"\u0645\u0631\u062D\u0628\u0627", " abc", 4},
      {"abc", "(\u0645\u0631\u062D\u0628\u0627)", 2},
      {"abc", "\u2013\u0645\u0631\u062D\u0628\u0627", 1},
      {"abc", "\u00AB\u0645\u0631\u062D\u0628\u0627\u00BB", 1},
      {"\u300C\u304B\u304E\u300D", "\u2013 \u0645\u0631\u062D\u0628\u0627", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string page =
        "<!DOCTYPE html><meta charset=utf-8><body style=\"margin:0;font:16px 'DejaVu Sans'\">";
    const Laid spaced = layOut(page + "<p style='letter-spacing:5px'><b>" + c.before +
                               "</b><span id=s>" + c.text + "</span></p>");
    const Laid plain =
        layOut(page + "<p><b>" + c.before + "</b><span id=s>" + c.text + "</span></p>");
    EXPECT_NEAR(textWidth(spaced, "s") - textWidth(plain, "s"), 5 * c.spaces, 1);
  }
}

// Letter and word spacing in percent are of the font size, the percentage
// inherited and taken of each text's own size; calc adds its length. The
// widths are Chromium's. (Percentages were refused.)
TEST(InlineLayout, SpacingInPercentIsOfTheFontSize) {
  const struct {
    const char* paragraph;  // style of the paragraph, then of the span
    const char* span;
    float added;  // to the width of "a b c d" in the span's font without spacing
  } cases[] = {
      {"word-spacing:100%", "", 48},
      {"", "word-spacing:100%;font-size:30px", 90},
      {"word-spacing:100%", "font-size:30px", 90},
      {"", "word-spacing:calc(50% + 2px)", 30},
      {"", "letter-spacing:50%", 56},
      {"", "letter-spacing:-10%;word-spacing:25%", -11.2f + 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.paragraph) + " " + c.span);
    const bool large = strstr(c.span, "30px") != nullptr;
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:16px 'DejaVu "
                                         "Sans'\"><p style='") +
                             c.paragraph + "'><span id=s style='" + c.span +
                             "'>a b c d</span><p><span id=u style='" +
                             (large ? "font-size:30px" : "") + "'>a b c d</span>");
    EXPECT_NEAR(textWidth(laid, "s") - textWidth(laid, "u"), c.added, 0.1);
  }
}

// The left and right edges of the text boxes inside the element of that
// id, leaving out boxes of spaces alone (those that hang at a wrap).
std::vector<std::pair<int, int>> textEdges(const Laid& laid, const char* id) {
  std::vector<std::pair<int, int>> out;
  for (RenderObject* o = laid.rendererOf(id); o; o = o->nextInPreOrder(laid.rendererOf(id)))
    if (o->isText() && !o->isBR())
      for (InlineTextBox* b = static_cast<RenderText*>(o)->firstTextBox(); b;
           b = b->nextTextBox()) {
        const String& text = static_cast<RenderText*>(o)->text();
        bool spaces = b->len() > 0;
        for (unsigned i = b->start(); i < b->start() + b->len() && i < text.size(); ++i)
          spaces = spaces && (text[i] == ' ' || text[i] == '\t');
        if (!spaces)
          out.push_back({static_cast<int>(std::lround(b->x())),
                         static_cast<int>(std::lround(b->x() + b->logicalWidth()))});
      }
  return out;
}

TEST(InlineLayout, TextAlignMovesTheLines) {
  const char* kText = "Short line of text that wraps onto a second line somewhere here.";
  auto lefts = [&](const char* align) {
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0'><p id=p "
                                         "style='width:300px;text-align:") +
                             align + "'>" + kText + "</p>");
    const RenderText* text = static_cast<RenderText*>(laid.rendererOf("p")->firstChild());
    std::vector<int> out;
    for (InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox())
      out.push_back(static_cast<int>(b->x() + b->logicalWidth()));
    return out;
  };
  const std::vector<int> left = lefts("left"), right = lefts("right"), justify = lefts("justify");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_LT(left[0], 300);
  EXPECT_EQ(right[0], 300);
  EXPECT_EQ(justify[0], 300);      // the first line is spread
  EXPECT_EQ(justify[1], left[1]);  // the last line is not
}

// The last line, and a line a br ends, takes text-align-last whatever
// text-align is (auto: start for justified text, text-align otherwise),
// justified when it asks for it, as browsers align it.
TEST(InlineLayout, TextAlignLastPlacesTheLastLineWhateverTextAlignIs) {
  const char* kText = "Short line of text that wraps onto a second line somewhere here.";
  enum Where { kLeft, kCentred, kRight, kFull };
  struct Case {
    const char* style;
    const char* text;
    Where last;
  } cases[] = {
      {"text-align:justify", kText, kLeft},
      {"text-align:center", kText, kCentred},
      {"text-align:justify;text-align-last:justify", kText, kFull},
      {"text-align-last:center", kText, kCentred},
      {"text-align:center;text-align-last:left", kText, kLeft},
      {"text-align:justify;text-align-last:right", kText, kRight},
      {"text-align-last:justify", "Two words<br>end here", kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0'><p id=p style=\"width:300px;"
                           "font:16px 'DejaVu Serif';") +
               c.style + "\">" + c.text + "</p>");
    const auto edges = textEdges(laid, "p");
    ASSERT_GE(edges.size(), 2u);
    // The second line's pieces: from the first that starts it to the end.
    int left = 300, right = 0;
    const int top = static_cast<int>(edges.size()) - 1;
    for (int k = top; k >= 0 && (k == top || edges[k].second <= edges[k + 1].first); --k)
      left = std::min(left, edges[k].first), right = std::max(right, edges[k].second);
    switch (c.last) {
      case kLeft:
        EXPECT_EQ(left, 0);
        EXPECT_LT(right, 280);
        break;
      case kRight:
        EXPECT_EQ(right, 300);
        EXPECT_GT(left, 20);
        break;
      case kCentred:
        EXPECT_NEAR(left, 300 - right, 1);
        EXPECT_GT(left, 10);
        break;
      case kFull:
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, 300);
        break;
    }
  }
}

// An inline box aligned to the line's top or bottom takes its text with
// it, and what it holds makes the line no taller where it first stood, as
// browsers lay it out: 10 px text at the top (0) and the bottom (24) of a
// line that 30 px text makes 35 px tall.
TEST(InlineLayout, TopAndBottomAlignedInlinesTakeTheirTextAlong) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'><p id=p style=\"margin:0;font:18px 'DejaVu Serif'\">"
      "base <span id=t style='vertical-align:top;font-size:10px'>top</span> "
      "<span id=b style='vertical-align:bottom;font-size:10px'>bottom <b id=in>in</b></span> "
      "<span style='vertical-align:middle;font-size:30px'>mid</span></p>");
  struct Case {
    const char* id;
    int y;
  } cases[] = {{"t", 0}, {"b", 24}, {"in", 24}};
  for (const Case& c : cases) {
    const RenderObject* text = laid.rendererOf(c.id)->firstChild();
    ASSERT_TRUE(text && text->isText()) << c.id;
    const InlineTextBox* box = static_cast<const RenderText*>(text)->firstTextBox();
    ASSERT_TRUE(box) << c.id;
    EXPECT_NEAR(box->y(), c.y, 1) << c.id;
  }
  EXPECT_EQ(laid.box("p").height, 35);
}

// The y of the first text box of the element of that id (its first text
// child, or its last child's where that is a text), against its block.
float textTop(const Laid& laid, const char* id, bool last = false) {
  const RenderObject* o = laid.rendererOf(id);
  const RenderObject* text = o ? (last ? o->lastChild() : o->firstChild()) : nullptr;
  if (!text || !text->isText() || !static_cast<const RenderText*>(text)->firstTextBox())
    return -1000;
  return static_cast<const RenderText*>(text)->firstTextBox()->y();
}

// Superscripts and subscripts shift by a third and a fifth of the parent's
// font size, one pixel more, cut down to the layout units they take, as
// browsers shift them (6.333 px was 6.328 in Chromium's boxes, and lines
// after many of them drifted off its by a pixel).
TEST(InlineLayout, SuperAndSubShiftsAreCutToTheLayoutGrid) {
  for (const auto& [size, super, sub] :
       {std::tuple{16, 405 / 64.0f, 268 / 64.0f}, std::tuple{20, 490 / 64.0f, 5.0f}}) {
    const Laid laid = layOut("<!DOCTYPE html><body style='margin:0;font:" + std::to_string(size) +
                             "px serif'><p id=p style='margin:0'><span id=x>x</span><span id=u "
                             "style='vertical-align:super'>y</span><span id=d "
                             "style='vertical-align:sub'>z</span></p>");
    const float base = textTop(laid, "x");
    EXPECT_NEAR(base - textTop(laid, "u"), super, 0.001) << size;
    EXPECT_NEAR(textTop(laid, "d") - base, sub, 0.001) << size;
  }
}

// An inline without a box of its own (no edges or margins on any side,
// background or outline), whose boxes inside share its font's metrics and
// baseline, measures as what it holds on each line: round a bordered inline
// it is as large as that one, an empty one inside counting for nothing. One
// holding an inline of other metrics or another alignment, on any of its
// lines, measures as its own lines. Boxes as Chromium measures them. (An
// inline measured as its own lines only; then an empty inline's padding and
// a margin across the line left it as large as what it holds.)
TEST(InlineLayout, AnInlineWithoutABoxOfItsOwnMeasuresAsWhatItHolds) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>body{font-family:'DejaVu Serif';margin:0}</style>"
      "<div><span id=a style='font-size:12px'><b style='font-size:30px'>x</b></span></div>"
      "<div><small id=b><span style='border:4px solid'> </span></small></div>"
      "<div><span id=c>z<span style='border:4px solid'>y</span></span></div>"
      "<div><span id=d><small style='border:4px solid'>y</small></span></div>"
      "<div><span id=e><b style='font-size:20px'>x</b><i style='border:4px solid'>y</i></span>"
      "</div>"
      "<div><span id=f><span style='line-height:40px'>x</span><i style='border:4px solid'>y</i>"
      "</span></div>"
      "<div><span id=g><span style='vertical-align:super'>x</span><i style='border:4px "
      "solid'>y</i></span></div>"
      "<div><span id=h><em style='border:4px solid'>first</em> line<br>second</span></div>"
      // A relatively positioned inline counts where it is moved to.
      "<div><span id=i>a <b style='position:relative;top:10px;left:5px;border:2px solid'>b</b>"
      " c</span></div>"
      "<div><span id=j>a <b style='position:relative;top:-6px;left:40px'>b</b></span></div>"
      // An empty inline inside counts for nothing; a margin across the line
      // (auto too) gives the inline a box of its own.
      "<div><span id=k><span style='padding-top:10px'></span></span>x</div>"
      "<div><span id=l style='margin-top:8px'><span style='padding:6px 0'>this</span></span></div>"
      "<div><span id=m style='margin:auto'><span style='padding:6px 0'>this</span></span></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 0, 17, 17.89f, 14},
                                            {"b", 0, 34, 8, 23},
                                            {"c", 0, 50, 25.48f, 27},
                                            {"d", 0, 73, 15.53f, 19},
                                            {"e", 0, 96, 28.98f, 19},
                                            {"f", 0, 122, 26.08f, 27},
                                            {"g", 0, 162.33f, 26.08f, 19},
                                            {"h", 0, 177.33f, 76.06f, 42},
                                            {"i", 0, 219.33f, 43.86f, 31},
                                            {"j", 0, 232.33f, 65.81f, 25},
                                            {"k", 0, 257.33f, 0, 19},
                                            {"l", 0, 276.33f, 30.06f, 19},
                                            {"m", 0, 295.33f, 30.06f, 19},
                                        });
}

// An inline with margins on any side gives the inlines round it a box of
// their own, which measure as their own lines, up to the first that has a
// box by its own style: one round that measures as what it holds. Padding
// alone gives none. Boxes as Chromium measures them. (They measured as the
// bordered inline inside, 4 pixels taller.)
TEST(InlineLayout, AnInlineWithMarginsGivesTheInlinesRoundItABox) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>body{font-family:'DejaVu Serif';margin:0}</style>"
      "<div><span id=a>a<span style='margin-left:10px;border:2px solid'>b</span>c</span></div>"
      "<div><span id=b>a<span style='margin-top:10px;border:2px solid'>b</span>c</span></div>"
      "<div><span id=c>a<span id=d><span style='margin-left:10px;border:2px solid'>b</span>"
      "</span>c</span></div>"
      "<div><span id=e>a<span style='margin-left:10px'></span><span style='border:2px "
      "solid'>b</span>c</span></div>"
      "<div><span id=f><span id=g style='border:4px solid'>x<b style='margin:0 4px'>y</b>"
      "</span>z</span></div>"
      "<div><span id=h>a<span style='padding-left:10px;border-top:2px solid'>b</span>c</span>"
      "</div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 0, 0, 42.77f, 19},
                                            {"b", 0, 19, 32.77f, 19},
                                            {"c", 0, 38, 42.77f, 19},
                                            {"d", 9.55f, 38, 24.25f, 19},
                                            {"e", 0, 57, 42.77f, 19},
                                            {"f", 0, 72, 42.77f, 27},
                                            {"g", 0, 72, 34.33f, 27},
                                            {"h", 0, 93, 38.77f, 21},
                                        });
}

// vertical-align: -webkit-baseline-middle (what align=middle and center
// give pictures) puts the middle of a box on its parent's baseline:
// pictures by their margin box, inline boxes by their line height, inline
// blocks by their height. Boxes as Chromium lays them out. (It stood on the
// baseline.)
TEST(InlineLayout, BaselineMiddleCentresABoxOnItsParentsBaseline) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>body{margin:0;font:16px 'DejaVu Serif'}</style>"
      "<div id=p1>x <img id=a align=middle width=30 height=30> mid</div>"
      "<div id=p2>x <img id=b style='vertical-align:-webkit-baseline-middle;width:30px;"
      "height:7px;margin:3px'> mid</div>"
      "<div id=p3>x <span id=c style='vertical-align:-webkit-baseline-middle;font-size:30px'>"
      "big</span> mid</div>"
      "<div id=p4>x <span id=d style='display:inline-block;"
      "vertical-align:-webkit-baseline-middle;height:50px;border:1px solid'>ib</span> mid</div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"p1", 0, 0, 600, 30},
                                            {"a", 14.11f, 0, 30, 30},
                                            {"p2", 0, 30, 600, 21.5f},
                                            {"b", 17.11f, 41.5f, 30, 7},
                                            {"p3", 0, 51.5f, 600, 35},
                                            {"c", 14.11f, 51.5f, 48.02f, 35},
                                            {"p4", 0, 86.5f, 600, 52},
                                            {"d", 14.11f, 86.5f, 17.36f, 52},
                                        });
}

// Top- and bottom-aligned boxes: the tallest makes the line tall enough
// (below when aligned to the top, above when aligned to the bottom) and
// the others stand within it; one inside a superscript moves up with it.
// One inside another aligns within that box. Inlines aligned by their
// own height (middle, text-top, text-bottom) align by all they hold,
// their strut and what stands in them. Places and
// heights are Chromium's. (A shorter bottom-aligned box before a taller
// top-aligned one moved the line's baseline down; a bottom-aligned box in
// a superscript stood 7 pixels low; a middle-aligned inline holding a
// picture aligned by its font, the line 11 pixels too short; a box
// aligned inside another stood against the outer's whole reach, itself
// in it, and the line grew by its text's descent.)
TEST(InlineLayout, AlignedBoxesStandWhereTheTallestAndWhatTheyHoldPutThem) {
  const struct {
    const char* paragraph;
    float height;
    std::vector<std::tuple<const char*, bool, float>> tops;  // id, last child, y
    const char* style = "";
  } cases[] = {
      {"r<big id=a1 style='vertical-align:bottom'>jumps</big> "
       "<span id=a2 style='font-size:22px;vertical-align:top'>and</span>",
       30.8f,
       {{"p", false, 1}, {"a1", false, 4.92f}, {"a2", false, 2}}},
      {"r<big id=b1 style='vertical-align:top'>jumps</big> "
       "<span id=b2 style='font-size:22px;vertical-align:bottom'>and</span>",
       30.8f,
       {{"p", false, 9.4f}, {"b1", false, 1}, {"b2", false, 2}}},
      {"r<span id=c1 style='font-size:24px;vertical-align:bottom'>and</span> "
       "<big id=c2 style='vertical-align:top'>jumps</big>",
       33.59f,
       {{"p", false, 12.21f}, {"c1", false, 2}, {"c2", false, 1}}},
      {"r <sup><span id=d1 style='vertical-align:bottom'>quick</span> while</sup> jumps",
       25.72f,
       {{"p", false, 4.33f}, {"d1", false, 1.73f}}},
      {"r <sup><span id=e1 style='vertical-align:top;font-size:10px'>quick</span> while</sup>",
       25.72f,
       {{"p", false, 4.32f}, {"e1", false, -5.33f}}},
      {"ab <span id=f1 style='vertical-align:middle'><span style='display:inline-block;"
       "width:40px;height:40px'></span> m</span> cd",
       46.39f,
       {{"p", false, 12.35f}, {"f1", true, 25}}},
      {"ab <span id=g1 style='vertical-align:text-top'><span style='display:inline-block;"
       "width:40px;height:40px'></span> m</span> cd",
       47.39f,
       {{"p", false, 1}, {"g1", true, 26}}},
      {"ab <span style='vertical-align:text-bottom'><span id=h1 style='font-size:30px'>big</span>"
       " m</span> cd",
       44.39f,
       {{"p", false, 23}, {"h1", false, 3}}},
      {"ab <span id=i1 style='vertical-align:text-top'><span style='font-size:xx-large'>long"
       "</span> seas</span>",
       28,
       {{"p", false, 2}, {"i1", true, 10}},
       "line-height:20px;font-size:14px"},
      // An inline with edges on the baseline of a bottom-aligned box makes
      // the line as tall as it reaches where it first stands (the line's
      // text 7 pixels higher), one without edges does not, nor one
      // inside an inline aligned by its own height.
      {"x<big style='vertical-align:bottom;line-height:2'><small style='border-right:2px "
       "solid'>over</small> a</big> <span id=j1>long</span>",
       40.81f,
       {{"j1", false, 13.81f}},
       "font-size:17px;line-height:normal"},
      {"x<big style='vertical-align:bottom;line-height:2'><small>over</small> a</big> "
       "<span id=j2>long</span>",
       40.81f,
       {{"j2", false, 20.81f}},
       "font-size:17px;line-height:normal"},
      {"x<b style='vertical-align:top;line-height:24px'><small style='vertical-align:text-top'>"
       "<span style='font-size:22px;line-height:1.5;padding:0 4px'>of long</span></small></b> "
       "<span id=j3>chapters</span>",
       35,
       {{"j3", false, 0}},
       "font-size:17px;line-height:normal"},
      // One aligned inside another aligns within that box, not with the
      // line.
      {"r <b style='vertical-align:bottom'><span id=n1 style='vertical-align:top'>jumps</span>"
       "</b> <sub>dog</sub> reading",
       23.39f,
       {{"n1", false, 3.39f}},
       "font-size:17px;line-height:normal"},
      {"r <strong style='font-size:0.6em;vertical-align:bottom'>x <a id=n2 "
       "style='vertical-align:top'>y</a></strong> z",
       20,
       {{"n2", false, 8}},
       "font-size:17px;line-height:normal"},
      // There it stands against the side of that box's own content and of
      // the aligned boxes in it before it, and the outer one reaches as far
      // as it then does; the inlines between them shift it. (A
      // bottom-aligned inline after a taller top-aligned inline-block stood
      // at the outer inline's bottom, 22 pixels high.)
      {"<b style='vertical-align:bottom'><span style='display:inline-block;vertical-align:top;"
       "width:40px'>Ag quietly</span><span id=q1 style='vertical-align:bottom'>x</span></b> "
       "<span id=q2 style='vertical-align:bottom'>y</span>",
       44.78f,
       {{"q1", false, 23.39f}, {"q2", false, 23.39f}}},
      {"<span id=n3 style='vertical-align:bottom'><span style='display:inline-block;width:20px;"
       "height:120px;vertical-align:bottom'></span>x</span> <span id=n4>y</span>",
       120,
       {{"n3", true, 98.61f}, {"n4", false, 98.61f}}},
      {"<span id=n5 style='vertical-align:top'><span style='display:inline-block;width:20px;"
       "height:120px;vertical-align:bottom'></span>x</span> <span id=n6>y</span>",
       120,
       {{"n5", true, 98.61f}, {"n6", false, 1}}},
      {"<span style='vertical-align:bottom'> <span style='vertical-align:0.5em'> <span "
       "style='display:inline-block;width:16px;height:16px;vertical-align:bottom'></span></span>"
       "</span> <span id=n7>of</span>",
       25.5f,
       {{"n7", false, 7.5f}},
       "font-size:15px;line-height:normal"},
      // An inline holding boxes and no text of its own in an aligned box
      // makes the line as tall as it reaches where it first stands, on
      // the baseline or shifted from it, as one with edges does.
      {"<span style='vertical-align:bottom'> <span style='vertical-align:sub'><span "
       "style='display:inline-block;width:16px;height:16px'></span></span></span> "
       "<span id=o1>books</span>",
       22,
       {{"o1", false, 0}},
       "font-size:15px;line-height:normal"},
      {"<span style='vertical-align:top'><span style='line-height:30px'><span "
       "style='display:inline-block;width:16px;height:16px'></span></span> of</span> "
       "<span id=o2>long</span>",
       30,
       {{"o2", false, 6}},
       "font-size:15px;line-height:normal"},
      {"<span style='vertical-align:bottom'><span style='vertical-align:sub'><sup>of</sup></span>"
       "</span> <span id=o3>jumps</span>",
       19.8f,
       {{"o3", false, 0}},
       "font-size:14px;line-height:normal"},
      {"<span style='vertical-align:bottom'>y<span style='vertical-align:-10px'><span "
       "style='display:inline-block;width:16px;height:16px'></span></span></span> "
       "<span id=o4>books</span>",
       28,
       {{"o4", false, 0}},
       "font-size:15px;line-height:normal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:16px/1.4 'DejaVu Serif'\">"
                           "<p id=p style='margin:0;") +
               c.style + "'>" + c.paragraph + "</p>");
    EXPECT_NEAR(laid.rendererOf("p")->isBox()
                    ? static_cast<const RenderBox*>(laid.rendererOf("p"))->height()
                    : -1,
                c.height, 1);
    for (const auto& [id, last, y] : c.tops) EXPECT_NEAR(textTop(laid, id, last), y, 1) << id;
  }
}

// Of the aligned boxes inside another, the tallest stands against the
// outer box's own side and the others, taller first, within the reach that
// gives it: a top-aligned picture before a taller bottom-aligned inline in
// a bottom-aligned one stands at the line's top (it made the line taller
// below), and one before a taller inline-block at its side of the line.
// Places are Chromium's.
TEST(InlineLayout, AlignedBoxesInsideAnotherAlignTallestFirst) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style=\"margin:0;font:16px/1.4 'DejaVu Serif'\">"
      "<p id=p1 style='margin:0'><span id=a style='vertical-align:bottom'><img id=a1 "
      "style='width:4px;height:29px;vertical-align:top'><span id=a2 style='vertical-align:bottom'>"
      "<img style='width:10px;height:38px'></span></span></p>"
      "<p id=p2 style='margin:0'><span id=b style='vertical-align:top'><img id=b1 "
      "style='width:15px;height:2px;vertical-align:top'><span id=b2 style='display:inline-block;"
      "width:5px;height:49px;vertical-align:bottom'></span></span></p>");
  webengine_test::expectBoxesNear(laid, {
                                            {"p1", 0, 0, 600, 44.39f},
                                            {"a", 0, 23, 14, 19},
                                            {"a1", 0, 0, 4, 29},
                                            {"a2", 4, 23, 10, 19},
                                            {"p2", 0, 44.39f, 600, 49},
                                            {"b", 0, 72, 20, 19},
                                            {"b1", 0, 44.39f, 15, 2},
                                            {"b2", 15, 44.39f, 5, 49},
                                        });
}

// A line too long for its box stands at its start and overflows its end,
// whatever its alignment, as in browsers: a long word in a narrow centred
// heading or a right-aligned line was pushed out past the box's start (off
// the page on its left), and in a right-to-left box aligned left it
// overflowed the wrong side.
TEST(InlineLayout, ALineTooLongForItsBoxStandsAtItsStart) {
  const struct {
    const char* style;
    bool rtl;
  } cases[] = {
      {"text-align:right", false},
      {"text-align:center", false},
      {"text-align:end", false},
      {"text-align:justify", false},
      {"direction:rtl", true},
      {"direction:rtl;text-align:left", true},
      {"direction:rtl;text-align:center", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0'><p id=p style=\"margin:0;"
                           "width:100px;font:16px 'DejaVu Serif';") +
               c.style + "\">Supercalifragilisticexpialidocious</p>");
    const auto edges = textEdges(laid, "p");
    ASSERT_EQ(edges.size(), 1u);
    const auto [left, right] = edges.front();
    ASSERT_GT(right - left, 100);
    // The text's edges within its block.
    if (c.rtl)
      EXPECT_EQ(right, 100);
    else
      EXPECT_EQ(left, 0);
  }
}

// A line that fits in the room its first-line indent leaves takes its
// alignment; the places are Chromium's. (The indent was counted twice in
// telling whether it fits: a right-aligned first line that filled most of
// its room stood at its start, as if it overflowed.)
TEST(InlineLayout, AnIndentedLineThatFitsTakesItsAlignment) {
  const struct {
    const char* align;
    int left, right;
  } cases[] = {{"right", 32, 580}, {"end", 32, 580}, {"center", 27, 574}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:14px/20px "
                                         "'DejaVu Serif'\"><p id=p style='margin:0;width:580px;"
                                         "text-indent:21px;text-align:") +
                             c.align +
                             "'>long of lazy of brown fox times while about long curious of a "
                             "quick while lazy</p>");
    const auto edges = textEdges(laid, "p");
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_NEAR(edges.front().first, c.left, 1);
    EXPECT_NEAR(edges.front().second, c.right, 1);
  }
}

// text-indent's hanging indents every line but the first, each-line the
// lines after a forced break too (a kept newline as a br), and both
// together the lines that wrap; the widths of content sized boxes take the
// indent where it starts a line after a forced break. Places and widths
// are Chromium's. (The declaration with a keyword was dropped: no line was
// indented.)
TEST(InlineLayout, HangingAndEachLineIndentsChooseTheLinesIndented) {
  const struct {
    const char* indent;
    std::vector<int> lefts;
    int maxContent, minContent;
  } cases[] = {
      {"50px", {50, 0, 0, 0}, 117, 89},
      {"50px each-line", {50, 0, 0, 50}, 117, 89},
      {"50px hanging", {0, 50, 50, 50}, 69, 69},
      {"50px hanging each-line", {0, 50, 50, 0}, 67, 39},
      {"each-line -20px hanging", {0, -20, 0}, 67, 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indent);
    for (const char* br : {"<br>", "\n"}) {
      const std::string indent = std::string("text-indent:") + c.indent;
      const Laid laid = layOut(
          "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans Mono\"'><p id=p "
          "style='margin:0;width:100px;white-space:pre-line;" +
          indent + "'>aaaa bb cccc dddd" + br +
          "ff gg</p><div><span id=max style='display:inline-block;" + indent +
          "'>aaaa bb<br>"
          "cc</span></div><div><span id=min style='display:inline-block;width:min-content;" +
          indent + "'>aaaa bb<br>cc</span></div>");
      std::vector<int> lefts;
      for (const auto& [left, right] : textEdges(laid, "p")) lefts.push_back(left);
      EXPECT_EQ(lefts, c.lefts) << br;
      EXPECT_EQ(laid.box("max").width, c.maxContent);
      EXPECT_EQ(laid.box("min").width, c.minContent);
    }
  }
}

// A right-to-left first line's indent stands at its right, also when it
// is negative (the line then starts out in the padding, as browsers set a
// hanging first line); the places are Chromium's. (A negative indent was
// dropped: the first line stood flush with the others.)
TEST(InlineLayout, ARightToLeftFirstLineTakesItsIndentAtTheRight) {
  const struct {
    const char* indent;
    int right;
  } cases[] = {{"20px", 280}, {"-20px", 320}, {"0", 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indent);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:16px "
                                         "'DejaVu Sans'\"><p id=p dir=rtl style='margin:0;"
                                         "width:300px;padding-right:20px;text-indent:") +
                             c.indent + "'>\u0639\u0631\u0628\u064a \u0639\u0631\u0628</p>");
    const auto edges = textEdges(laid, "p");
    ASSERT_FALSE(edges.empty());
    int right = 0;
    for (const auto& e : edges) right = std::max(right, e.second);
    EXPECT_NEAR(right, c.right, 1);
  }
}

// Small capitals of text sized by smaller or larger are those of the size
// the keyword gives, worked out as browsers work it out (18px / 1.2 is 15px
// exactly: in float it fell below, and the capitals, of 70 % in whole
// pixels, came out a pixel smaller). The width is Chromium's.
TEST(InlineLayout, SmallCapitalsOfARelativeSizeAreThoseOfTheSizeItGives) {
  const char* const paragraphs[] = {
      "<p style='font-size:18px'><span id=t style='font-size:smaller'>times the Small</span></p>",
      "<p style='font-size:12.5px'><span id=t style='font-size:larger'>times the Small</span></p>",
      "<p style='font-size:15px'><span id=t>times the Small</span></p>",
  };
  for (const char* paragraph : paragraphs) {
    SCOPED_TRACE(paragraph);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font-family:'DejaVu Serif';"
                           "font-variant:small-caps\">") +
               paragraph);
    EXPECT_NEAR(textWidth(laid, "t"), 117.11, 0.5);
  }
}

// A word too long for its line is cut where the line is full when its
// text may wrap anywhere (overflow-wrap, its older name word-wrap, and
// word-break: break-word), only where no other break fits; word-break:
// break-all breaks between any two letters. Neither splits a
// character from its marks, and neither breaks text that does not wrap.
TEST(InlineLayout, LongWordsBreakWhereTheirStyleLetsThem) {
  const std::string a25(25, 'a');
  std::string marked;
  for (int i = 0; i < 15; ++i) marked += "e\u0301";
  struct Case {
    const char* style;
    std::string text;
    std::vector<unsigned> starts;
  } cases[] = {
      {"", a25, {0}},
      {"overflow-wrap:break-word", a25, {0, 10, 20}},
      {"word-wrap:break-word", a25, {0, 10, 20}},
      {"overflow-wrap:anywhere", a25, {0, 10, 20}},
      {"word-break:break-word", a25, {0, 10, 20}},
      {"overflow-wrap:break-word", "ab " + a25, {0, 3, 13, 23}},
      {"word-break:break-all", "ab " + a25, {0, 10, 20}},
      {"word-break:break-all", "ab cd", {0}},
      {"overflow-wrap:break-word;white-space:nowrap", a25, {0}},
      {"overflow-wrap:break-word", marked, {0, 20}},
      {"word-break:break-all", "ab " + marked, {0, 17}},
      // Its letters break as ideographs: not before closing punctuation or
      // a slash, nor after opening punctuation (as Chromium breaks them).
      {"word-break:break-all", "aaaaaaaaaa/bbbb", {0, 9}},
      {"word-break:break-all", "aaaaaaaaa(bbbbbbb", {0, 9}},
      {"word-break:break-all", "aaaaaaaaa\u201Dbbbbbbb", {0, 8}},
      // A soft hyphen offers a break, with its hyphen shown; hyphens: none
      // takes it away, even where break-all breaks the letters around it.
      {"", "aaaaaaa&shy;bbbbbbb", {0, 8}},
      {"hyphens:none", "aaaaaaa&shy;bbbbbbb", {0}},
      {"hyphens:none;overflow-wrap:break-word", "aaaaaaa&shy;bbbbbbb", {0, 11}},
      {"hyphens:none;word-break:break-all", "aaaaaaaaa&shy;bbbbbbb", {0, 11}},
      // line-break: anywhere breaks at punctuation too, and in a word that
      // keep-all keeps whole.
      {"line-break:anywhere", "aaaa,bbbb,cccc", {0, 10}},
      {"", "aaaa,bbbb,cccc", {0}},
      {"line-break:anywhere;word-break:keep-all", a25, {0, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.text);
    // Ten characters of the monospaced face fit a line.
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0'><p id=p style=\"width:63px;"
        "font:10px 'DejaVu Sans Mono';" +
        std::string(c.style) + "\">" + c.text + "</p>");
    EXPECT_EQ(laid.lineStarts("p"), c.starts);
  }
}

// Between two texts the line may break where the text before wraps, or
// where the nearest element holding both does, as browsers break: a normal
// span breaks from the pre text after it (not pre text from a normal span
// after it), two nowrap spans in a paragraph that wraps break apart; in
// lines and in the narrowest content alike.
TEST(InlineLayout, TextThatWrapsBreaksFromTheTextAfterItWhateverHoldsBoth) {
  const std::string pre = "<em style='white-space:pre'>",
                    normal = "<span style='white-space:normal'>";
  const std::string nowrap = "<span style='white-space:nowrap'>";
  const struct {
    std::string content;
    int height;  // in 60 px: lines of 20 px
    float narrowest;
  } cases[] = {
      {pre + "<span style='white-space:pre-line'>quick</span>\u300c\u5f15\u7528\u300d</em>", 40,
       64},
      {pre + normal + "quick</span>\u300c\u5f15\u7528\u300d</em>", 40, 64},
      {pre + normal + "\u5f15\u7528</span>\u5f15\u7528</em>", 40, 32},
      {pre + "\u5f15\u7528" + normal + "\u5f15\u7528</span></em>", 40, 48},
      {pre + normal + "quick-</span>quick</em>", 40, 49.45f},
      {"<em style='white-space:nowrap'>" + normal + "quick</span>\u300c\u5f15\u7528\u300d</em>", 40,
       64},
      {nowrap + "quick</span>" + nowrap + "\u300c\u5f15\u7528\u300d</span>", 40, 64},
      {"quick" + nowrap + "\u300c\u5f15\u7528\u300d</span>", 40, 64},
  };
  for (const auto& c : cases) {
    const std::string head =
        "<!DOCTYPE html><html><head><meta charset=utf-8></head><body style=\"margin:8px;"
        "font:16px/1.25 'DejaVu Serif'\">";
    const Laid lines = layOut(head + "<p id=p style='width:60px;margin:0'>" + c.content + "</p>");
    EXPECT_NEAR(lines.box("p").height, c.height, 1) << c.content;
    const Laid narrow = layOut(head + "<p id=p style='float:left;width:min-content;margin:0'>" +
                               c.content + "</p>");
    EXPECT_NEAR(narrow.box("p").width, c.narrowest, 1) << c.content;
  }
}

// A run of word-break: break-all breaks after its last letter from the
// text after it, which need not break all (as Chromium breaks it); not
// where the run does not wrap or the next character may not start a line,
// and a run that breaks all does not break from the text before it.
TEST(InlineLayout, BreakAllBreaksAfterItsLastLetter) {
  const struct {
    const char* paragraph;
    int firstLineOfAfter;  // the line the text after the run starts on
    unsigned runLines;     // lines of the run
  } cases[] = {
      {"<span id=a style='word-break:break-all'>aaaaaaa</span><b id=b>bbbbbbb</b>", 1, 1},
      {"<span id=a style='word-break:break-all'>aaaaaaa</span><b id=b>.bbbbbb</b>", 1, 2},
      {"<span id=a style='word-break:break-all;white-space:nowrap'>aaaaaaa</span><b "
       "id=b>bbbbbbb</b>",
       0, 1},
      {"<span id=a>aaaaaaaaaaa</span><b id=b style='word-break:break-all'>bbbb</b>", 0, 1},
      // (After a comma too: the letter after it breaks as the run does.)
      {"<span id=a style='word-break:break-all'>aaaaaa,</span><b id=b>bbbbbbb</b>", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    // Ten characters of the monospaced face fit a line of 16 px lines.
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0'><p id=p style=\"width:63px;margin:0;"
        "font:10px/16px 'DejaVu Sans Mono'\">" +
        std::string(c.paragraph) + "</p>");
    std::vector<float> runTops, afterTops;
    for (const auto& [id, tops] : {std::pair{"a", &runTops}, std::pair{"b", &afterTops}})
      for (const RenderObject* t = laid.rendererOf(id); t;
           t = t->nextInPreOrder(laid.rendererOf(id)))
        if (t->isText())
          for (const InlineTextBox* box = static_cast<const RenderText*>(t)->firstTextBox(); box;
               box = box->nextTextBox())
            tops->push_back(box->y());
    ASSERT_FALSE(afterTops.empty());
    ASSERT_EQ(runTops.size(), c.runLines);
    EXPECT_NEAR(afterTops.front() - runTops.front(), 16.0f * c.firstLineOfAfter, 0.5f);
  }
  // The narrowest content parts there too: a float of that width is as
  // wide as the longer of the two words (it took a letter more).
  const Laid narrow = layOut(
      "<!DOCTYPE html><body style='margin:0;font:10px \"DejaVu Sans Mono\"'><div id=f "
      "style='float:left;width:min-content'><span style='word-break:break-all'>aaaaaaa</span>"
      "bbbbbbb</div><p><span id=w style='white-space:nowrap'>bbbbbbb</span></p>");
  const auto* box = static_cast<const RenderBox*>(narrow.rendererOf("f"));
  ASSERT_TRUE(box && box->isBox());
  EXPECT_NEAR(box->width(), textWidth(narrow, "w"), 0.05);
}

// The hyphen a soft hyphen shows in all-small-caps text is measured as it
// is drawn, in the smaller face: a line it just fits with breaks there, as
// in Chromium (it was measured in the full face: the line took one word
// less, and the paragraph a line more).
TEST(InlineLayout, AHyphenInSmallCapitalsIsMeasuredAsDrawn) {
  const Laid laid = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style=\"margin:0;font-family:'DejaVu Serif'\">"
      "<p id=p style='width:90px'>dog <small id=s style='font-variant:all-small-caps'>"
      "\u0628\u0627\u0644\u0639\u0627\u0644\u0645 anti&shy;dis&shy;establish</small></p>");
  webengine_test::expectBoxesNear(laid, {
                                            {"p", 0, 16, 90, 38},
                                            {"s", 0, 19, 88.86f, 34},
                                        });
}

// The hyphen a soft hyphen shows takes no letter spacing: a line it just
// fits with breaks there, as in Chromium (it was measured with the
// spacing: the line broke at the soft hyphen before).
TEST(InlineLayout, AHyphenTakesNoLetterSpacing) {
  const Laid laid = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style=\"margin:0;font-family:'DejaVu Serif'\">"
      "<p id=p style='width:90px;letter-spacing:0.1em'>a anti&shy;dis&shy;establish</p>");
  EXPECT_EQ(laid.lineStarts("p"), (std::vector<unsigned>{0, 11}));
  webengine_test::expectBoxesNear(laid, {{"p", 0, 16, 90, 38}});
}

// A line that a forced break ends shows no hyphen at a soft hyphen inside
// its last word (a br or a kept newline), as in Chromium: the text and the
// break stand where the word ends. (The hyphen of the soft hyphen before
// was drawn at the line's end, 6 px past the word.)
TEST(InlineLayout, ALineEndedByAForcedBreakShowsNoHyphen) {
  for (const char* end : {"<br>x", "\nx"}) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:16px 'DejaVu Serif'\">"
                           "<p style='margin:0;white-space:pre-line'><span id=s>in&shy;that</span>"
                           "<span id=w>inthat</span>") +
               end + "</p>");
    SCOPED_TRACE(end);
    EXPECT_EQ(laid.box("s").width, laid.box("w").width);
  }
}

// The hyphen a soft hyphen shows is U+2010 where the primary font has it
// (a full em in IPA Mincho), a hyphen-minus only where it has not; a break
// whose hyphen alone does not fit leaves later breaks of text that breaks
// anywhere to fit. The breaks are Chromium's. (It was measured as a
// hyphen-minus, half as wide: "hy-" fitted a line it overflows.)
TEST(InlineLayout, TheHyphenIsTheFontsOwn) {
  const struct {
    const char* style;
    std::vector<unsigned> starts;
  } cases[] = {
      {"width:6em", {0, 6}},
      {"width:8em;line-break:anywhere", {0, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const Laid laid = layOut(std::string("<!DOCTYPE html><meta charset=utf-8><body "
                                         "style='margin:0;font:16px IPAMincho'><p id=p style='") +
                             c.style + "'>\u3041\u3043\u3045 ? hy&shy;phen&shy;ation</p>");
    EXPECT_EQ(laid.lineStarts("p"), c.starts);
  }
}

// A break that cuts a ligature (a soft hyphen inside "ffi" or "ffl", as in
// "of-fice") shapes each side of it alone, as browsers do: each line is as
// wide as its own text with its hyphen, and the next line starts with the
// letters after the break (the ligature's width stayed on the line before
// and its glyph on neither: "of -" then "fce"; a ligature that overflowed
// the line whole took its word to the next line). Letters that break
// anywhere break inside a ligature (it moved whole, a letter earlier). A
// soft hyphen at which a word too long for the line breaks still shows its
// hyphen. The breaks are Chromium's.
TEST(InlineLayout, ABreakThatCutsALigatureShapesEachSideAlone) {
  const struct {
    int width;
    const char* paragraph;
    std::vector<unsigned> starts;
    std::vector<const char*> lines;  // as each stands alone, its hyphen a U+2010
  } cases[] = {
      {90,
       "aaaa of&shy;fice ef&shy;flu&shy;ence",
       {0, 8, 16},
       {"aaaa of\u2010", "fice ef\u2010", "fluence"}},
      {120, "aaaaaa ef&shy;fi&shy;cient of&shy;fi&shy;ces", {0, 13, 25}, {}},
      {60, "waffle&shy;flour", {0, 7}, {"waffle\u2010", "flour"}},
      {60, "baf&shy;fling", {0, 4}, {"baf\u2010", "fling"}},
      // Letters that break anywhere break inside a ligature too.
      {33,
       "<span style='word-break:break-all'>baffling affair</span>",
       {0, 3, 7, 10, 14},
       {"baf", "flin", "g a", "ffai", "r"}},
      {47, "<span style='overflow-wrap:anywhere'>difficultoffice</span>", {0, 5, 9, 14}, {}},
      // The ligature overflows the line whole, its part before the soft
      // hyphen fits.
      {215,
       "chapters stiffness of&shy;fice waffle",
       {0, 22},
       {"chapters stiffness of\u2010", "fice waffle"}},
  };
  const std::string page = "<!DOCTYPE html><body style='margin:0;font:20px \"DejaVu Serif\"'>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    const Laid laid = layOut(page + "<p id=p style='margin:0;width:" + std::to_string(c.width) +
                             "px'>" + c.paragraph + "</p>");
    EXPECT_EQ(laid.lineStarts("p"), c.starts);
    std::vector<float> widths;
    for (const RenderObject* t = laid.rendererOf("p"); t; t = t->nextInPreOrder())
      if (t->isText())
        for (const InlineTextBox* b = static_cast<const RenderText*>(t)->firstTextBox(); b;
             b = b->nextTextBox())
          widths.push_back(b->logicalWidth());
    if (c.lines.empty()) continue;
    ASSERT_EQ(widths.size(), c.lines.size());
    for (size_t k = 0; k < c.lines.size(); ++k) {
      const Laid alone =
          layOut(page + "<p><span id=s style='white-space:nowrap'>" + c.lines[k] + "</span></p>");
      EXPECT_NEAR(widths[k], textWidth(alone, "s"), 0.05) << k;
    }
  }
  // Kerned letters a break parts end their line shaped apart (AV in
  // DejaVu Serif): the eleventh letter fits only kerned with the next, so
  // the lines hold ten, as in Chromium (they held eleven, 0.7 px too wide).
  for (const char* style : {"word-break:break-all", "line-break:anywhere", "overflow-wrap:anywhere",
                            "overflow-wrap:break-word"}) {
    SCOPED_TRACE(style);
    const Laid kerned = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Serif\"'><p id=p "
        "style='margin:0;width:150px;letter-spacing:3px;" +
        std::string(style) + "'>AVAVAVAVAVAVAVAVAVAVAVAV</p>");
    EXPECT_EQ(kerned.lineStarts("p"), (std::vector<unsigned>{0, 10, 20}));
    const Laid alone = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Serif\"'><span id=s "
        "style='letter-spacing:3px'>AVAVAVAVAV</span>");
    const auto* text = static_cast<const RenderText*>(kerned.rendererOf("p")->firstChild());
    EXPECT_NEAR(text->firstTextBox()->logicalWidth(), textWidth(alone, "s"), 0.05);
  }
  // Arabic letters a break parts keep their joining forms, as in Chromium
  // (its box as wide as Chromium's: 44.98 px).
  const Laid joined = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style='margin:0;font:16px \"DejaVu Sans\"'>"
      "<p style='margin:0;width:3em;overflow-wrap:break-word;font-variant:small-caps'><b id=b>"
      "dog\u0639\u0644\u064A\u0643\u0645</b></p>");
  EXPECT_NEAR(joined.box("b").width, 44.98, 1);
  // On a first line of a larger size, its part before the break is
  // measured in that size, with that size's hyphen: the line breaks where
  // Chromium breaks it.
  const Laid first = layOut(
      "<!DOCTYPE html><style>p::first-line{font-size:1.2em}</style>"
      "<body style='margin:0;font:20px \"DejaVu Serif\"'><p id=p style='margin:0;width:145px'>"
      "baf&shy;fling dif&shy;fi&shy;cult</p>");
  EXPECT_EQ(first.lineStarts("p"), (std::vector<unsigned>{0, 14}));
}

// An inline holding text and a forced break measures and paints as its
// text where the break stands apart from it, at the left end of a
// right-to-left line after left-to-right text; one holding only a break
// stands at the break. Boxes as Chromium measures them. (The inline's box
// and background covered the text between them.)
TEST(InlineLayout, AForcedBreakStandingApartDoesNotStretchItsInline) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style=\"margin:0;font-family:'DejaVu Serif'\">"
      "<p style='direction:rtl'>abc <span id=a>xy  <br></span> end</p>"
      "<p><span id=b>xy  <br></span> end</p>"
      "<p style='direction:rtl'>abc <span id=c><br></span> end</p>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 581.94f, 16, 18.06f, 19},
                                            {"b", 0, 70, 18.06f, 19},
                                            {"c", 571.25f, 124, 0, 19},
                                        });
}

// An inline without content stands where its place in the text falls on
// the line: inside or after a right-to-left piece, counted from that
// piece's right (it stood at the piece's left, or at the right end of the
// piece that came last on the line from the left), its edges taking room
// there (the texts on both sides touched, the room taken elsewhere); past
// a line's content, where the paragraph ends or the line wraps, it takes
// the paragraph's direction and stands at the line's end (it stood at the
// far side of text of the other direction before it). The places are
// Chromium's.
TEST(InlineLayout, AnEmptyInlineStandsAtItsPlaceInRightToLeftText) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:20px \"DejaVu Sans\"'>"
      "<p dir=rtl style='margin:0;width:300px'>\u0627\u0644\u062F\u0631<span id=a></span>"
      "\u0633 \u0643\u062A\u0627\u0628</p>"
      "<p dir=rtl style='margin:0;width:300px'>\u0643\u062A\u0627\u0628 "
      "\u0627\u0644\u062F\u0631\u0633<span id=b></span></p>"
      "<p dir=rtl style='margin:0;width:300px'><span id=c></span>\u0643\u062A\u0627\u0628</p>"
      "<p style='margin:0;width:300px'>abc <span id=d></span>def</p>"
      "<p style='margin:0;width:300px'>abc <b>\u0645\u0643\u062A\u0628\u0629<span id=e>"
      "</span>\u0627\u0644\u0639\u0627\u0645\u0629</b> def</p>"
      "<p dir=rtl style='margin:0;width:300px'>\u0627\u0644\u062F\u0631"
      "<span id=f style='padding:0 3px 0 7px'></span>\u0633 \u0643\u062A\u0627\u0628</p>"
      "<p dir=rtl style='margin:0;width:300px'>\u0627\u0644\u062F\u0631"
      "<span id=g style='margin:0 4px'></span>\u0633 \u0643\u062A\u0627\u0628</p>"
      "<p style='margin:0;width:300px'>abc \u0643\u062A\u0627\u0628<span id=h></span></p>"
      "<p style='margin:0;width:60px'>\u0643\u062A\u0627\u0628<span id=i></span> "
      "\u0643\u062A\u0627\u0628</p>"
      "<p dir=rtl style='margin:0;width:300px'>\u0643\u062A\u0627\u0628 abc<span id=j></span>"
      "</p>");
  const struct {
    const char* id;
    int x, y, width;
  } cases[] = {{"a", 268, 0, 0},  {"b", 197, 24, 0},   {"c", 300, 48, 0},  {"d", 42, 72, 0},
               {"e", 100, 96, 0}, {"f", 258, 120, 10}, {"g", 264, 144, 0}, {"h", 83, 168, 0},
               {"i", 40, 192, 0}, {"j", 217, 240, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const IntRect r = laid.box(c.id);
    EXPECT_NEAR(r.x, c.x, 1);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.width, c.width);
  }
  // Standing apart from the text of its parent, it takes no room of the
  // parent's box (the box of an Arabic word reached over the left-to-right
  // text after it to the empty inline's place there).
  const Laid apart = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style='margin:0;font:20px \"DejaVu Sans\"'>"
      "<p dir=rtl style='margin:0;width:300px'><span id=k>\u0643\u062A\u0627\u0628<i "
      "id=l></i></span>abc</p>");
  webengine_test::expectBoxesNear(apart, {{"k", 259.52f, 0, 40.48f, 24}, {"l", 223.56f, 0, 0, 24}});
  // Its margins are room its parent holds (the parent's box ended before
  // them).
  const Laid margins = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style='margin:0;font:20px \"DejaVu Sans\"'>"
      "<p style='margin:0'><span id=m>abc<i style='margin-right:12px'></i></span></p>"
      "<p style='margin:0'><span id=n><i style='margin-left:12px'></i>abc</span></p>");
  webengine_test::expectBoxesNear(margins, {{"m", 0, 0, 47.95f, 24}, {"n", 0, 24, 47.95f, 24}});
  // Its edges take room between the texts on both sides: the text after
  // it stands left of it.
  const RenderObject* after = laid.rendererOf("f")->nextSibling();
  ASSERT_TRUE(after && after->isText());
  const InlineTextBox* box = static_cast<const RenderText*>(after)->firstTextBox();
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x() + box->logicalWidth(), 258, 1);
}

// An inline without content in a block of no line stands at the top of the
// block's content box where its first line, empty, would stand: at its
// start in every writing mode and direction, after the text indent, where
// the alignment puts it; one after the last forced break stands where the
// next line would. The places are Chromium's. (It stood at the block's top
// left border corner.)
TEST(InlineLayout, AnEmptyInlineOnNoLineStandsWhereAnEmptyFirstLineWould) {
  const struct {
    const char* mode;
    const char* dir;
    int x, y;
  } cases[] = {
      {"horizontal-tb", "ltr", 22, 12}, {"horizontal-tb", "rtl", 578, 12},
      {"vertical-rl", "ltr", 578, 12},  {"vertical-rl", "rtl", 578, 788},
      {"vertical-lr", "ltr", 22, 12},   {"vertical-lr", "rtl", 22, 788},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.dir);
    const Laid laid = layOut(std::string("<!DOCTYPE html><html style='writing-mode:") + c.mode +
                             "'><body style='margin:0'><p dir=" + c.dir +
                             " style='margin:0;padding:10px 20px;border:2px solid'>"
                             "<em id=e></em></p>");
    const IntRect r = laid.box("e");
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
  }
  const struct {
    const char* dir;
    const char* style;
    int x;
  } aligned[] = {
      {"ltr", "text-align:center", 300}, {"ltr", "text-indent:10px", 32},
      {"rtl", "text-indent:10px", 568},  {"ltr", "text-align:right;text-indent:10px", 578},
      {"rtl", "text-align:left", 22},    {"rtl", "text-align:end", 22},
  };
  for (const auto& c : aligned) {
    SCOPED_TRACE(std::string(c.dir) + " " + c.style);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style='margin:0'><p dir=") + c.dir +
                             " style='margin:0;padding:10px 20px;border:2px solid;" + c.style +
                             "'><em id=e></em></p>");
    EXPECT_EQ(laid.box("e").x, c.x);
  }
  // After the block's last forced break it stands where the next line
  // would, without the indent (it stood at the block's top).
  for (const auto& [mode, x, y] :
       {std::tuple{"horizontal-tb", 22, 32}, std::tuple{"vertical-rl", 558, 12}}) {
    SCOPED_TRACE(mode);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><html style='writing-mode:") + mode +
               "'><body style='margin:0'><p style='margin:0;padding:10px 20px;border:2px solid;"
               "text-indent:10px;line-height:20px'>x<br><em id=e></em></p>");
    EXPECT_EQ(laid.box("e").x, x);
    EXPECT_EQ(laid.box("e").y, y);
  }
}

// An inline without content before a forced break stands where the break
// is, before it (it stood after its own edges); an inline holding a block
// takes no size and no margins above and below (the block standing for it
// was as high as its height said). Boxes as Chromium lays them out.
TEST(InlineLayout, AnEmptyInlineStandsBeforeABreakAndAnInlineOfBlocksTakesNoSize) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px/20px serif'>"
      "<div>x<span id=a style='border:3px solid'></span><br>y</div>"
      "<div>one <span id=b style='padding:0 5px;margin-left:4px'></span><br></div>"
      "<div id=c style='width:300px'><span id=d style='height:200px;margin:30px 0;"
      "min-height:100px;width:50px;max-width:2px'>a<div id=e>b</div>c</span></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 9.03f, -3, 6, 25},
                                            {"b", 33.41f, 40, 10, 19},
                                            {"c", 0, 60, 300, 60},
                                            {"d", 0, 60, 300, 60},
                                            {"e", 0, 80, 300, 20},
                                        });
}

// An inline whose text on a line is only the spaces the line wraps at
// (they go at its end) still stands on that line with its font and line
// height, unaligned: the line is as tall as it makes it; a space before
// the inline leaves it to the next line. (The line took nothing of it.)
// Heights and places as Chromium lays them out.
TEST(InlineLayout, AnInlineHoldingTheSpacesALineWrapsAtStandsOnThatLine) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>body{margin:0;font-family:'DejaVu Serif'} p{width:200px;margin:0}"
      "</style>"
      "<p id=p1>aaaa bbbb cccc dddd<code id=s1 style='font-size:30px'> eeee</code></p>"
      "<p id=p2>aaaa bbbb cccc dddd<span id=s2 style='line-height:40px'> eeee</span></p>"
      "<p id=p3>aaaa bbbb cccc dddd<span id=s3 style='font-size:30px;vertical-align:super'>"
      " eeee</span></p>"
      "<p id=p4>aaaa bbbb cccc dddd<span id=s4 style='line-height:40px;vertical-align:-10px'>"
      " eeee</span></p>"
      "<p id=p5>aaaa bbbb cccc dddd <span id=s5 style='font-size:30px'>eeee</span></p>"
      // The box of an inline with edges inside keeps the outer one aligned.
      "<p id=p6>aaaa bbbb cccc dddd<i id=s6 style='vertical-align:5px'><a style='margin:0 -3px'>"
      " <b style='font-size:24px'>eeee</b></a></i></p>");
  webengine_test::expectBoxesNear(laid, {
                                            {"p1", 0, 0, 200, 70},
                                            {"s1", 0, 35, 72.25f, 35},
                                            {"p2", 0, 70, 200, 80},
                                            {"s2", 0, 120, 37.88f, 19},
                                            {"p3", 0, 150, 200, 73.33f},
                                            {"s3", 0, 185, 71.02f, 35},
                                            {"p4", 0, 223.33f, 200, 80},
                                            {"s4", 0, 273.33f, 37.88f, 19},
                                            {"p5", 0, 303.33f, 200, 54},
                                            {"s5", 0, 322.33f, 71.02f, 35},
                                            {"p6", 0, 357.33f, 200, 56},
                                            {"s6", 0, 389.33f, 58.08f, 19},
                                        });
}

// Where overflow-wrap lets a word too long for the line break anywhere,
// text whose white space does not wrap still keeps whole: a nowrap inline
// stays on one line, and a long word is cut only after a character of text
// that may wrap anywhere (before the nowrap inline, not inside it; after
// the first letter that follows a text that asks for no wrapping). The
// places and heights are Chromium's. (The nowrap inline was cut across two
// lines.)
TEST(InlineLayout, OverflowWrapLeavesTextThatDoesNotWrapWhole) {
  const struct {
    std::string paragraph;
    std::vector<int> box;  // x, y, width, height of s, then the paragraph's height
  } cases[] = {
      {"aaa <span id=s style='white-space:nowrap'>bbb ccc ddd eee fff ggg hhh iii jjj</span> kkk",
       {0, 20, 267, 19, 60}},
      {"aaa <span id=s style='white-space:nowrap'>bbbcccdddeeefffggghhhiiijjj</span> kkk",
       {0, 20, 226, 19, 60}},
      {"aaaaaaaaaaaaaaaaaaaaa<span id=s style='white-space:nowrap'>bbbbbbbbbbb</span>"
       "ccccccccccccccccccccccc",
       {0, 40, 113, 19, 100}},
      {"<span id=s "
       "style='overflow-wrap:normal'>aaaaaaaaaaaaaaaaaaaaa</span>bbbbbbbbbbbbbbbbbbbbbbb",
       {0, 0, 200, 19, 60}},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><style>body{margin:0;font:16px/20px serif} p{margin:0;width:120px;"
        "overflow-wrap:break-word}</style><p id=p>" +
        c.paragraph + "</p>");
    const IntRect r = laid.box("s");
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height, laid.box("p").height}), c.box)
        << c.paragraph;
  }
}

// A page of 16 px DejaVu Serif in lines 20 px high holding one paragraph,
// p, of that style and content.
Laid layOutParagraph(const std::string& style, const std::string& content) {
  return layOut(
      "<!DOCTYPE html><style>body{margin:0;font:16px/20px 'DejaVu Serif'} p{margin:0}</style>"
      "<p id=p style=\"" +
      style + "\">" + content + "</p>");
}

// A word too long for its line where overflow-wrap cuts words: text that
// may wrap anywhere is cut after its last character that fits whatever
// overflows after it (a nowrap or pre inline, text of overflow-wrap normal:
// they went on the line past its end); text of it that goes on from a
// letter of text that does not wrap starts the next line where the block
// cuts words and the two meet in wrapping content, and keeps its first
// letter on the line otherwise (after a space, text that wraps, inside the
// nowrap inline, in a block that does not cut words); an empty inline at a
// break stays on the line it ends, its edges there (the next line counted
// them: its text was cut short). The places are Chromium's.
TEST(InlineLayout, OverflowWrapCutsWhereTheLineOverflowsAfterIt) {
  const std::string longWord = "theabextraordinarilyantidisestablishment";
  const struct {
    const char* paragraph;  // the p's own style
    std::string content;
    std::vector<int> a;  // x, y, width and height of the element a
  } cases[] = {
      {"width:93px;overflow-wrap:anywhere",
       "<b style='white-space:nowrap'>" + longWord + "</b><i id=a>jumps</i>",
       {0, 20, 49, 19}},
      {"width:93px;overflow-wrap:break-word",
       "<b style='white-space:pre'>" + longWord + "</b><i id=a>jumps</i>",
       {0, 20, 49, 19}},
      {"width:93px;overflow-wrap:anywhere",
       "<b style='white-space:nowrap'>" + longWord + " </b><i id=a>jumps</i>",
       {0, 0, 384, 39}},
      {"width:93px;overflow-wrap:anywhere",
       "<b style='overflow-wrap:normal'>" + longWord + "</b><i id=a>jumps</i>",
       {0, 0, 379, 39}},
      {"width:93px",
       "<b style='white-space:nowrap'>" + longWord +
           "</b><i id=a style='overflow-wrap:anywhere'>jumps</i>",
       {0, 0, 379, 39}},
      {"width:93px;overflow-wrap:anywhere",
       "<b style='white-space:nowrap'>" + longWord +
           "<i id=a style='white-space:normal'>jumps</i></b>",
       {0, 0, 380, 39}},
      {"width:134px;overflow-wrap:anywhere",
       "extraordinarily<b id=a style='white-space:nowrap'>like  jumps</b>",
       {0, 20, 94, 19}},
      {"width:134px;overflow-wrap:break-word",
       "extraordinarily<b id=a style='overflow-wrap:normal'>like jumps</b>",
       {0, 20, 94, 19}},
      {"width:172px;overflow-wrap:anywhere",
       "<img style='width:68px;height:10px'><b style='padding:0 4px'></b>"
       "<i id=a>antidisestablishment</i>",
       {0, 20, 169, 19}},
      {"width:172px;overflow-wrap:anywhere",
       "aaaa bbbb <b style='padding:0 4px'></b><i id=a>antidisestablishment</i>",
       {0, 20, 169, 19}},
      // (End edges after the spaces that end the paragraph go with a piece
      // of the word: a cut before the spaces left them past the line.)
      {"width:126px;overflow-wrap:anywhere",
       "<b id=a style='padding:0 18px'>over extraordinary </b>",
       {0, 0, 113, 59}},
      {"width:140px;overflow-wrap:anywhere",
       "<b id=a style='padding:0 18px'>extraordinary </b>",
       {0, 0, 131, 39}},
  };
  for (const auto& c : cases) {
    const Laid laid = layOutParagraph(c.paragraph, c.content);
    const IntRect r = laid.box("a");
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), c.a)
        << c.paragraph << " " << c.content;
  }
}

// An empty inline where a line breaks stays on the line it ends, past its
// end if need be, and the next line starts without its edges (they counted
// where the line may end, which moved the break a word back, and on the next
// line, which they pushed on); after a forced break, or inside an inline
// that opens there with content, it starts the next line (the line of the
// break made room for it; it stood on the line before its inline). The
// places are Chromium's.
TEST(InlineLayout, AnEmptyInlineAtABreakStaysOnTheLineItEnds) {
  const std::string empty = "<b id=e style='padding:0 30px;border:1px solid'></b>";
  const struct {
    const char* align;
    std::string content;
    std::vector<int> e, a;  // x, y, width and height of the elements e and a
  } cases[] = {
      {"left", "aaa bbb ccc " + empty + "<i id=a>ddd</i> eee", {96, -1, 62, 21}, {0, 20, 31, 19}},
      {"center",
       "aaa bbb ccc " + empty + "<i id=a>ddd</i> eee",
       {96, -1, 62, 21},
       {18, 20, 31, 19}},
      {"left",
       "<img style='width:80px;height:10px'>" + empty + "<i id=a>ddd</i> eee",
       {80, -1, 62, 21},
       {0, 20, 31, 19}},
      {"right", "<i id=a>aaa</i><br>" + empty + "bbb", {7, 19, 62, 21}, {71, 0, 29, 19}},
      {"left", "aaa <em id=a>" + empty + "bbb ccc</em>", {0, 19, 62, 21}, {0, 19, 93, 40}},
  };
  for (const auto& c : cases) {
    const Laid laid = layOutParagraph(std::string("width:100px;text-align:") + c.align, c.content);
    const IntRect e = laid.box("e"), a = laid.box("a");
    EXPECT_EQ((std::vector<int>{e.x, e.y, e.width, e.height}), c.e) << c.align << " " << c.content;
    EXPECT_EQ((std::vector<int>{a.x, a.y, a.width, a.height}), c.a) << c.align << " " << c.content;
  }
}

// Where a line may end: the inline edges before a forced break count there
// as text does (the end of an inline closing before a br went past the
// line's end); an empty inline ending the paragraph does not, going past
// the end instead (it took the word before it to a line of its own); nor
// does the end of an inline after the spaces that hang where the line
// wraps or, kept spaces, before a br, which trails them (it took its last
// word down, or the br), while one before the spaces, after collapsible
// ones before a br (and the start of one there), or after them at the
// paragraph's end, counts; text that
// wraps anywhere is cut for the end edges there (they went past the end).
// The places are Chromium's.
TEST(InlineLayout, InlineEdgesCountWhereALineMayEndAsInChromium) {
  const std::string edges = "style='padding:0 10px;border:3px solid;margin:0 17px'";
  const struct {
    const char* paragraph;  // the p's own style
    std::string content;
    std::vector<int> e;  // x, y, width and height of the element e, then the paragraph's height
  } cases[] = {
      {"width:130px", "lazy dogs<span id=e " + edges + "></span>", {93, -3, 26, 25, 20}},
      {"width:130px", "lazy <span id=e " + edges + ">dogs</span><br>more", {17, 17, 64, 25, 60}},
      {"width:130px", "lazy dogs<span id=e " + edges + "></span><br>more", {55, 17, 26, 25, 60}},
      {"width:130px",
       "lazy <span id=e style='margin-right:60px'>dogs</span><br>more",
       {0, 20, 38, 19, 60}},
      {"width:78px", "<em id=e style='padding:0 17px'>lazy of </em>anlazy", {0, 0, 87, 19, 40}},
      {"width:78px", "<em id=e style='padding:0 17px'>lazy of</em> anlazy", {0, 0, 49, 39, 60}},
      {"width:78px", "<em id=e style='padding:0 17px'>lazy of </em>", {0, 0, 49, 39, 40}},
      {"width:66px", "<b id=e style='margin:0 11px'>lazy quietly  </b><br>", {0, 0, 62, 39, 40}},
      {"width:135px",
       "<em id=e style='margin:0 19px;font-size:11px'><i style='padding:0 11px;margin:0 12px'></i>"
       "jumped x  </em><br>",
       {0, 5, 107, 35, 44}},
      {"width:223px;white-space:pre-wrap",
       "<em id=e style='padding:0 18px'><i style='padding:0 17px'>jumped12dogs </i>"
       "<i style='margin:0 17px'></i></em><br>",
       {0, 0, 228, 19, 20}},
      {"width:126px;overflow-wrap:anywhere",
       "<b id=e style='padding:0 18px'>over extraordinary</b>",
       {0, 0, 113, 59, 60}},
      // (The start of an inline after collapsible spaces before a br, empty
      // or holding it: they trailed past the line's end.)
      {"width:70px", "the a <span id=e style='margin-left:30px'><br></span>", {40, 20, 0, 19, 40}},
      {"width:70px", "the a <span id=e style='margin-left:30px'></span><br>", {40, 20, 0, 19, 40}},
  };
  for (const auto& c : cases) {
    const Laid laid = layOutParagraph(c.paragraph, c.content);
    const IntRect e = laid.box("e");
    EXPECT_EQ((std::vector<int>{e.x, e.y, e.width, e.height, laid.box("p").height}), c.e)
        << c.content;
  }
}

// A br that drops the space before it in an inline keeps a box of no width,
// the inline both its borders, in columns too, as in Chromium (the br's box
// was 4 px less than nothing in columns, the inline's one border short).
TEST(InlineLayout, ABreakDroppingTheSpaceBeforeItKeepsABoxOfNoWidth) {
  const struct {
    const char* paragraph;
    int x;  // where the inline starts
  } cases[] = {
      {"width:290px", 32}, {"width:290px;columns:3", 32}, {"width:290px;text-align:right", 282}};
  for (const auto& c : cases) {
    const Laid laid =
        layOutParagraph(c.paragraph, "lazy<span id=e style='border:4px solid'> <br id=a></span>");
    const IntRect e = laid.box("e"), a = laid.box("a");
    EXPECT_EQ((std::vector<int>{e.x, e.y, e.width, e.height}), (std::vector<int>{c.x, -4, 8, 27}))
        << c.paragraph;
    EXPECT_EQ((std::vector<int>{a.x, a.width}), (std::vector<int>{c.x + 4, 0})) << c.paragraph;
  }
}

// Bidi levels are resolved over the whole paragraph: the spaces between
// English words in elements of their own, within right-to-left text, are
// left-to-right as the words around them, so the words keep their order;
// each element resolved alone reversed them.
TEST(InlineLayout, WordsOfOneDirectionAcrossElementsKeepTheirOrder) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'><p dir=rtl style='width:400px'>"
      "\u0639\u0631\u0628\u064a <span id=m>Mixed</span> <b id=e>English</b> "
      "<span id=i>inside</span> \u0639\u0631\u0628\u064a.</p>");
  EXPECT_LT(laid.box("m").x, laid.box("e").x);
  EXPECT_LT(laid.box("e").x, laid.box("i").x);
}

// An inline's unicode-bidi sets its content apart in the direction it
// gives, as in browsers: the dir attribute isolates (English in a span of
// dir=ltr in Arabic no longer runs on with the English before it), bdo and
// bidi-override set the characters in its direction whatever they are,
// embed and plaintext as the algorithm says. (They were left out: a page
// of Arabic with English phrases marked dir=ltr put them in the wrong
// order, and bdo reversed nothing.)
TEST(InlineLayout, UnicodeBidiEmbedsOverridesAndIsolatesAnInlinesContent) {
  const std::string arabic = "\u0639\u0631\u0628\u064a";
  const struct {
    const char* paragraphStyle;
    std::string content;
    std::vector<std::pair<const char*, const char*>> leftToRight;  // ids, left first
  } cases[] = {
      {"direction:rtl",
       arabic + " <span id=a>omega-3</span> <span id=b dir=ltr>fox quick</span> " + arabic,
       {{"b", "a"}}},
      {"direction:rtl",
       arabic + " <span id=a>omega-3</span> <span id=b>fox quick</span> " + arabic,
       {{"a", "b"}}},
      {"", "x <bdo dir=rtl><span id=a>ab</span> <span id=b>cd</span></bdo> y", {{"b", "a"}}},
      {"",
       "x <span style='unicode-bidi:bidi-override;direction:rtl'><span id=a>ab</span> "
       "<b id=b>cd</b></span> <span id=c>y</span>",
       {{"b", "a"}, {"a", "c"}}},
      {"",
       "<span id=a>abc</span> <span style='unicode-bidi:plaintext'><span id=b>" + arabic +
           "</span> <span id=c>abc</span></span>",
       {{"a", "c"}, {"c", "b"}}},
      {"",
       "<span id=a>abc</span> <bdi><span id=b>" + arabic + "</span> <span id=c>12</span></bdi>",
       {{"a", "c"}, {"c", "b"}}},
      // A block's override, and an inline's on both sides of a forced break
      // (which ends every embedding for the algorithm: they open again after
      // it).
      {"unicode-bidi:bidi-override;direction:rtl",
       "<span id=a>ab</span> <span id=b>cd</span><br><span id=c>ab</span> <span id=d>cd</span>",
       {{"b", "a"}, {"d", "c"}}},
      {"",
       "<bdo dir=rtl><span id=a>ab</span> <span id=b>cd</span><br><span id=c>ab</span> "
       "<span id=d>cd</span></bdo>",
       {{"b", "a"}, {"d", "c"}}},
      {"white-space:pre",
       "<bdo dir=rtl><span id=a>ab</span> <span id=b>cd</span>\n<span id=c>ab</span> "
       "<span id=d>cd</span></bdo>",
       {{"b", "a"}, {"d", "c"}}},
      {"",
       "<span dir=rtl><span id=a>ab</span> <span id=b>" + arabic +
           "</span><br><span id=c>ab</span> "
           "<span id=d>" +
           arabic + "</span></span>",
       {{"b", "a"}, {"d", "c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const Laid laid = layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:16px "
                                         "'DejaVu Sans'\"><p style='width:400px;") +
                             c.paragraphStyle + "'>" + c.content + "</p>");
    for (const auto& [left, right] : c.leftToRight)
      EXPECT_LT(laid.box(left).x, laid.box(right).x) << left << " " << right;
  }
}

// An isolate without content stands where its isolation's controls go
// once the line is reordered, at their level: before right-to-left text that
// follows it in a left-to-right line, not inside that text's run (where an
// empty inline that does not isolate stands). Overridden text is shaped in
// the override's direction: Arabic turned left to right joins as its
// letters now stand. (Chromium's boxes; the isolates stood at the text's
// start and the override's width was the text's own.)
TEST(InlineLayout, BidiControlsPlaceEmptyIsolatesAndShapeOverriddenText) {
  const std::string min = "من";
  const std::string word = "عليكم";
  const std::string reversed = "مكيلع";
  const struct {
    const char* dir;
    std::string content;
    std::vector<int> rect;  // of #e
  } cases[] = {
      {"ltr", "<bdi id=e></bdi>" + min, {0, 0, 0, 19}},
      {"ltr", "abc <bdi id=e></bdi>" + min, {34, 0, 0, 19}},
      {"rtl", min + " <bdi id=e></bdi>abc", {174, 0, 0, 19}},
      {"ltr", "<b><span id=e style='unicode-bidi:isolate'></span>" + min + "</b>", {0, 0, 0, 19}},
      {"ltr", "<span id=e></span>" + min, {21, 0, 0, 19}},
      {"ltr", "<bdo dir=auto id=e></bdo><span style='margin:0 4px'>abc</span>", {0, 0, 0, 19}},
      {"rtl", "<bdo dir=auto id=e></bdo><span style='margin:0 4px'>abc</span>", {200, 0, 0, 19}},
      {"ltr", "<span id=e style='unicode-bidi:bidi-override'>" + word + "</span>", {0, 0, 36, 19}},
      {"ltr", "<span id=e>" + reversed + "</span>", {0, 0, 36, 19}},
      {"ltr",
       "<span id=e style='unicode-bidi:bidi-override'>abc " + word + "</span>",
       {0, 0, 70, 19}},
      {"ltr", "<bdo dir=ltr>x<b id=e dir=rtl>" + word + "</b></bdo>", {9, 0, 46, 19}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><body style=\"margin:0;font:16px 'DejaVu Sans'\"><p dir=") +
        c.dir + " style='margin:0;width:200px'>" + c.content + "</p>");
    const IntRect e = laid.box("e");
    const int rect[] = {e.x, e.y, e.width, e.height};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(rect[i], c.rect[i], 1) << i;
  }
}

// Text is shaped apart on each side of an inline's unicode-bidi, as
// browsers shape it: nothing kerns across (AV), Arabic letters join across
// an embedding but not across an isolate's edge, and the common characters
// there still run with the letters before or after them (letter spacing
// skips digits run with Arabic). (Chromium's widths; the paragraph was
// shaped as one text.)
TEST(InlineLayout, BidiControlsPartTheShapedText) {
  const std::string fi = "في";
  const std::string word = "عليكم";
  const std::string hello = "مرحبا";
  const struct {
    const char* style;  // p's
    std::string content;
    float width;  // of #e
  } cases[] = {
      {"", "<span id=e>" + fi + "<span>" + word + "</span></span>", 49.81f},
      {"", "<span id=e>" + fi + "<span style='unicode-bidi:embed'>" + word + "</span></span>",
       49.81f},
      {"", "<span id=e>" + fi + "<bdi>" + word + "</bdi></span>", 60.14f},
      {"font:32px 'DejaVu Serif'", "<span id=e>AV</span>", 44.63f},
      {"font:32px 'DejaVu Serif'", "<span id=e>A<span style='unicode-bidi:embed'>V</span></span>",
       46.22f},
      {"font:32px 'DejaVu Serif'", "<span id=e>A<bdi>V</bdi></span>", 46.22f},
      {"letter-spacing:2px", "morning<span id=e dir=ltr>-7" + hello + "</span>", 56.95f},
      {"letter-spacing:2px", "<span id=e>2027</span> <bdi>" + hello + "</bdi>", 40.72f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:16px 'DejaVu Sans'\"><p "
                           "style=\"margin:0;width:400px;") +
               c.style + "\">" + c.content + "</p>");
    EXPECT_NEAR(laid.box("e").width, c.width, 1);
  }
}

// Text is shaped in its language, the lang or xml:lang of its element or
// the nearest one above (a value that is no language tag counts as none):
// in Turkish a font's fi is no ligature, as in browsers (Chromium's widths;
// every text was shaped alike, a Turkish word with a ligature drawn as
// another language's).
TEST(InlineLayout, TextIsShapedInItsLanguage) {
  const struct {
    const char* markup;
    float width;  // of #w
  } cases[] = {
      {"<p lang=tr><span id=w>figure</span></p>", 101.98f},
      {"<p lang=en><span id=w>figure</span></p>", 99.5f},
      {"<p lang=tr><span lang=en><span id=w>figure</span></span></p>", 99.5f},
      {"<p lang=en><span lang=TR><span id=w>figure</span></span></p>", 101.98f},
      {"<p lang=tr><span lang=' TR '><span id=w>figure</span></span></p>", 99.5f},
      {"<p lang=en xml:lang=tr><span id=w>figure</span></p>", 101.98f},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0;font:15px/1.3 \"DejaVu Serif\"'>"
                           "<h1 style='margin:0'>") +
               c.markup + "</h1>");
    EXPECT_NEAR(laid.box("w").width, c.width, 1) << c.markup;
  }
}

// A block of unicode-bidi: plaintext runs each of its bidi paragraphs (the
// lines a forced break or a kept newline ends) in the direction of its first
// strong character, left to right without one, whatever its own direction:
// its start, its alignment and its indent follow it (the lines are
// Chromium's; the block's direction ruled them all).
TEST(InlineLayout, PlaintextBlockTakesEachParagraphsDirection) {
  const std::string arabic = "\u0643\u0627\u0646";
  const struct {
    const char* style;
    std::string content;
    std::vector<std::pair<const char*, float>> lefts;  // id, its left
  } cases[] = {
      {"text-indent:30px",
       "<span id=a>" + arabic + "</span> abc<br><span id=b>xyz</span> " + arabic +
           "<br><span id=c>123</span>",
       {{"a", 245.8f}, {"b", 0}, {"c", 0}}},
      {"text-indent:30px;direction:rtl",
       "<span id=a>abc</span> " + arabic + "<br><span id=b>123</span> 45<br><span id=c>(</span>-",
       {{"a", 30}, {"b", 0}, {"c", 0}}},
      {"direction:rtl;text-align:end",
       "<span id=a>abc</span> " + arabic + "<br><span id=b>" + arabic + "</span> 45",
       {{"a", 241.9f}, {"b", 25.5f}}},
      {"direction:rtl;text-align:left",
       "<span id=a>abc</span> " + arabic + "<br><span id=b>" + arabic + "</span> 45",
       {{"a", 0}, {"b", 25.5f}}},
      {"text-indent:30px;direction:rtl;white-space:pre",
       "<span id=a>abc</span> " + arabic + "\n<span id=b>" + arabic + "</span> 45",
       {{"a", 30}, {"b", 275.8f}}},
      {"direction:rtl", "<span id=a>abc</span> def", {{"a", 0}}},
      // The first paragraph's direction leaves out what isolates hold; the
      // lines after a forced break take the first strong character, held
      // by an isolate or an override too (and are laid out in the order of
      // their own paragraph).
      {"",
       "<span style='unicode-bidi:isolate'>שלום</span> <span id=a>hello</span>",
       {{"a", 40.5f}}},
      {"",
       "abc<br><span style='unicode-bidi:isolate'>שלום</span> <span "
       "id=a>hello</span>",
       {{"a", 261.3f}}},
      {"",
       "abc<br><span style='unicode-bidi:isolate-override;direction:ltr'>שלום "
       "<span id=a>hello</span></span>",
       {{"a", 261.3f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font:16px/20px 'DejaVu Sans'\">"
                           "<p style='margin:0;width:300px;unicode-bidi:plaintext;") +
               c.style + "'>" + c.content + "</p>");
    for (const auto& [id, left] : c.lefts) EXPECT_NEAR(laid.box(id).x, left, 1) << id;
  }
}

// Whether a line may break between two pieces of text of different white
// space: after a space, the space's own white space says (a line breaks
// after the space before a nowrap span, not after a space that ends one);
// elsewhere either side may let it (the cases and their lines are those of
// Chromium).
TEST(InlineLayout, TextOfEitherWhiteSpaceBreaksAsBrowsersBreakIt) {
  const std::string nw = "<span style='white-space:nowrap'>";
  const std::string normal = "<span style='white-space:normal'>";
  struct Case {
    const char* what;
    const char* style;  // p's, beside its width and font
    std::string content;
    bool second;  // the marker on the second line
  } cases[] = {
      {"a space before a nowrap span", "", "aaaaaa " + nw + "bbbbbb <i id=t>cccccc</i></span>",
       true},
      {"a space ending a nowrap span", "", nw + "aaaaaa bbbbbb </span><i id=t>cccccc</i>", false},
      {"a space after a nowrap span", "", nw + "aaaaaa bbbbbb</span> <i id=t>cccccc</i>", true},
      {"a space starting a nowrap span", "", "aaaaaa bbbbbb" + nw + " <i id=t>cccccc</i></span>",
       true},  // at the space before bbbbbb
      {"a nowrap space before a normal span", "white-space:nowrap",
       "aaaaaa bbbbbb " + normal + "<i id=t>cccccc</i></span>", false},
      {"a normal space in a nowrap block", "white-space:nowrap",
       "aaaaaa bbbbbb" + normal + " <i id=t>cccccc</i></span>", true},
      {"ideographs before a nowrap span", "font-size:15px",
       "漢漢漢漢<i id=t>漢</i>" + nw + "字字</span>", false},
      {"ideographs ending a nowrap span", "font-size:15px",
       nw + "漢漢漢漢漢漢</span><i id=t>字</i>字", true},
      {"a hyphen ending a nowrap span", "", nw + "aaaaaaaaa-</span><i id=t>bbbbbbbb</i>", true},
      {"a hyphen before a nowrap span", "", "aaaaaaaaa-" + nw + "<i id=t>bbbbbbbb</i></span>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sixteen characters of the monospaced face fit a line, or six
    // ideographs of 15 px.
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0'><p id=p style=\"width:100px;"
        "font:10px 'DejaVu Sans Mono';" +
        std::string(c.style) + "\">" + c.content + "</p>");
    EXPECT_EQ(laid.box("t").y > laid.box("p").y, c.second);
  }
}

// In a block that keeps its text on one line, a line breaks before the
// spaces after a wrapping inline's text (the spaces hang at its end), but
// not where an inline that keeps its text on one line opens right after
// that text, or after the one inline that ends with it (after a second one
// it may). The cases and their lines are Chromium's. (Such lines broke
// inside the wrapping inline, before its last word.)
TEST(InlineLayout, LinesBreakBeforeTheSpacesAfterWrappingTextInANowrapBlock) {
  const std::string normal = "<span style='white-space:normal'>";
  const struct {
    std::string content;
    bool before;  // t starts the second line
  } cases[] = {
      {normal + "aaa bbbbbb</span> <i id=t>cccccc</i> dd", true},
      {normal + "aaa bbbbbb</span>\t<i id=t>cccccc</i> dd", true},
      {"<span style='white-space:pre-wrap'>aaa bbbbbb</span> <i id=t>cccccc</i> dd", true},
      {normal + "aaa bbbbbb</span><b id=t> cccccc dd</b>", false},
      {normal + "aaa <i>bbbbbb</i></span><b id=t> cccccc dd</b>", true},
      {normal + "aaa bbbbbb<b id=t style='white-space:nowrap'> cccccc dd</b></span>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0'><p id=p style=\"width:100px;white-space:nowrap;"
        "font:10px 'DejaVu Sans Mono'\">" +
        c.content + "</p>");
    EXPECT_GT(laid.box("t").y, laid.box("p").y);
    EXPECT_EQ(laid.box("t").x == 0, c.before);
  }
}

// A paragraph's text and style, and the starts of its text boxes.
struct LineCase {
  const char* style;
  const char* text;
  std::vector<unsigned> starts;
};

// Lays each case out as a paragraph of that width in a document of those
// html attributes and that font, and checks its text boxes' starts.
void expectLineStarts(const std::vector<LineCase>& cases, int width, const char* html = "lang=ja",
                      const char* font = "20px serif") {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.text);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><html ") + html + "><body style='margin:0;font:" + font +
               "'><p id=p style=\"width:" + std::to_string(width) + "px;" + c.style + "\">" +
               c.text + "</p>");
    EXPECT_EQ(laid.lineStarts("p"), c.starts);
  }
}

// word-break: keep-all breaks lines only at spaces and punctuation, not
// between ideographs, kana, letters or digits, as browsers break them; a
// word longer than the line overflows it.
TEST(InlineLayout, KeepAllBreaksOnlyAtSpacesAndPunctuation) {
  const char* sentence = "日本語の文章、句読点で区切る。長い文は行を越える。";
  expectLineStarts(
      {
          {"", sentence, {0, 7, 13, 20}},
          {"word-break:keep-all", sentence, {0, 7, 15}},
          {"word-break:keep-all",
           "日本語 の 文章 English words mixed 句読点、。かなカナ「括弧」です。漢字123と456abc",
           {0, 9, 23, 29, 34, 38, 45}},
          {"word-break:keep-all;width:60px", "長い単語は行を越える", {0}},
      },
      150);
}

// The narrowest content keeps keep-all's words whole too, across the
// elements a word runs through, and breaks them at spaces and punctuation
// (Chromium's widths; it broke between ideographs, narrower than the lines
// laid out in it).
TEST(InlineLayout, TheNarrowestContentKeepsTheWordsOfKeepAllWhole) {
  const struct {
    const char* content;
    int width;
  } cases[] = {
      {"漢字漢字 漢字", 64},
      {"漢字<span>漢字</span>漢字", 96},
      {"漢字、漢字漢字", 64},
      {"<span style='word-break:normal'>漢字</span>漢字", 32},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0;font:16px IPAMincho'><div id=d "
                           "style='width:min-content;word-break:keep-all'>") +
               c.content + "</div>");
    EXPECT_EQ(laid.box("d").width, c.width) << c.content;
  }
}

// Each text breaks by its own line-break in its language, in lines and in
// the least width of a cell: strict keeps small kana off a line's start,
// and keep-all keeps iteration marks and the prolonged sound mark with
// their word. The lines and widths are Chromium's. (Every text broke by
// normal's rules; keep-all broke after iteration marks and not after the
// ditto mark.)
TEST(InlineLayout, TextsBreakByTheirLineBreakInTheirLanguage) {
  expectLineStarts(
      {
          {"", "あいうえおかきっくけこさしすせそ", {0, 7, 14}},
          {"line-break:strict", "あいうえおかきっくけこさしすせそ", {0, 6, 13}},
          {"",
           "あいうえおか<span style='line-break:strict'>きっく</span>けこさしすせそ",
           {0, 0, 0, 4}},
          {"word-break:keep-all", "日々の暮らし、ゝゞヽヾと〃の記号が並ぶ", {0, 12}},
          {"word-break:keep-all", "ーーーーー〃あいうえお〃かきくけこさしす", {0, 6, 12}},
      },
      150);
  const Laid cells = layOut(
      "<!DOCTYPE html><body style='margin:0;font:20px serif'><table style='width:0;"
      "border-spacing:0'><tr><td id=s lang=ja style='padding:0;line-break:strict'>あいうっえおっか"
      "</td><td id=q lang=zh style='padding:0'>他说“你好”吧</td></tr></table>");
  EXPECT_EQ(cells.box("s").width, 40);
  EXPECT_EQ(cells.box("q").width, 30);
}

// An ideographic space at the end of a wrapped line hangs past its end, as
// Chromium hangs it, where spaces collapse and under pre-wrap: the line
// holds the characters before it (a piece of its own, past the line's
// width); other wide spaces do not hang. (The line broke a character
// early, before the space's ideograph.)
TEST(InlineLayout, AnIdeographicSpaceHangsAtTheEndOfALine) {
  expectLineStarts(
      {
          {"", "あいうえおかきくけ！　こさしす", {0, 10, 11}},
          {"white-space:pre-wrap", "あいうえおかきくけ！　こさしす", {0, 10, 11}},
          {"text-align:justify", "あいうえおかきく！　けこさしすせそたちつ", {0, 9, 10}},
          {"", "あいうえおかきくけこ\u2003さしすせそ", {0, 9}},
      },
      200);
}

// A line that breaks anywhere breaks between characters, never between a
// base and its signs: the starts are Chromium's. (Thai vowels and
// Devanagari signs went to lines of their own; break-all kept an ASCII
// hyphen, bar or plus sign with the letter before or after it.)
TEST(InlineLayout, BreakingAnywhereKeepsEachCharacterWhole) {
  expectLineStarts(
      {
          {"overflow-wrap:anywhere", "ดีมาก", {0, 2, 3, 4}},
          {"overflow-wrap:break-word", "कीभाषा", {0, 2, 4}},
          {"word-break:break-all", "हिन्दी", {0, 2, 4}},  // inside the conjunct, as Chromium
          {"line-break:anywhere", "ดีมาก", {0, 2, 3, 4}},
          // An ASCII hyphen, bar or plus sign parts from the letters on
          // both sides under break-all (it kept the one before it).
          {"word-break:break-all", "ab-cd+ef|gh", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
          {"", "ab-cd+ef|gh", {0, 3}},
      },
      0, "", "20px sans-serif");
}

// A line that a preserved newline ends is not spread, as one that a br
// ends is not; a line that wraps in pre-wrap text still is.
TEST(InlineLayout, LinesThatANewlineEndsAreNotJustified) {
  auto rights = [](const std::string& style, const char* text) {
    const Laid laid = layOut("<!DOCTYPE html><body style='margin:0'><p id=p style='width:300px;" +
                             style + "'>" + text + "</p>");
    std::vector<int> out;
    for (const auto& [left, right] : textEdges(laid, "p")) out.push_back(right);
    return out;
  };
  const char* kWraps = "Short line of text that wraps onto a second line\nhere.";
  struct Case {
    const char* whiteSpace;
    const char* text;
    std::vector<bool> spread;  // per text box
  } cases[] = {
      {"pre", "a b c\nd e f", {false, false}},      {"pre-wrap", "a b c\nd e f", {false, false}},
      {"pre-line", "a b c\nd e f", {false, false}}, {"normal", "a b c<br>d e f", {false, false}},
      {"pre-wrap", kWraps, {true, false, false}},   {"pre-line", kWraps, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.whiteSpace) + " " + c.text);
    const std::string ws = std::string("white-space:") + c.whiteSpace + ";";
    const std::vector<int> justified = rights(ws + "text-align:justify", c.text);
    const std::vector<int> left = rights(ws, c.text);
    ASSERT_EQ(justified.size(), c.spread.size());
    ASSERT_EQ(left.size(), c.spread.size());
    for (size_t i = 0; i < c.spread.size(); ++i) {
      EXPECT_LT(left[i], 300) << i;
      EXPECT_EQ(justified[i], c.spread[i] ? 300 : left[i]) << i;
    }
  }
}

// text-justify: none keeps the lines of justified text at their start (the
// last line's text-align-last too); the other values justify them, as in
// Chromium (the property was unknown: every line was spread).
TEST(InlineLayout, TextJustifyNoneSpreadsNoLine) {
  auto rights = [](const std::string& style) {
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0'><p id=p style='width:300px;text-align:justify;" +
        style + "'>Short line of text that wraps onto a second line here.</p>");
    std::vector<int> out;
    for (const auto& [left, right] : textEdges(laid, "p")) out.push_back(right);
    return out;
  };
  const std::vector<int> plain = rights("text-align:start");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_LT(plain[0], 300);
  EXPECT_EQ(rights("text-justify:none"), plain);
  EXPECT_EQ(rights("text-justify:none;text-align-last:justify"), plain);
  for (const char* value : {"auto", "inter-word", "inter-character", "distribute"})
    EXPECT_EQ(rights(std::string("text-justify:") + value)[0], 300) << value;
}

// The first text box of each element of an id stands at x in its line and
// is that wide (within 0.05 px).
void expectFirstTextBoxes(const Laid& laid,
                          const std::vector<std::tuple<const char*, float, float>>& boxes,
                          const char* what) {
  for (const auto& [id, x, width] : boxes) {
    const RenderObject* span = laid.rendererOf(id);
    ASSERT_TRUE(span && span->firstChild() && span->firstChild()->isText()) << what << ": " << id;
    const InlineTextBox* box = static_cast<const RenderText*>(span->firstChild())->firstTextBox();
    ASSERT_TRUE(box) << what << ": " << id;
    EXPECT_NEAR(box->x(), x, 0.05) << what << ": " << id;
    EXPECT_NEAR(box->logicalWidth(), width, 0.05) << what << ": " << id;
  }
}

// Justification's opportunities as browsers count them across a line: a
// share after each space and ideograph, one before an ideograph after
// other content (letters, an atomic inline) inside the ideograph's box,
// none at the line's start and none after its last ideograph. The places
// are Chromium's (20 px IPAMincho, Latin letters half as wide). Every
// ideograph took one share after it, the line's last too, and none
// before.
TEST(InlineLayout, IdeographsTakeSharesBeforeThemAfterOtherContent) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<std::tuple<const char*, float, float>> boxes;  // id, x, width
  } cases[] = {
      {"ideographs after letters",
       "<span id=l>abc</span><span id=j>あいう</span><span id=k>xyz</span>"
       "えおかきくけこさしすせそ",
       {{"l", 0, 30}, {"j", 30, 63.64f}, {"k", 93.64f, 30}}},
      {"the line's last ideograph",
       "一二三四五六<span id=e>七</span>八九十一二三四五六七",
       {{"e", 125, 20.83f}}},
      {"after an atomic inline",
       "一二三四五六<span id=e>七</span><span style='display:inline-block;width:100px'>"
       "</span><span id=f>終</span>わり",
       {{"e", 127.5f, 21.25f}, {"f", 248.75f, 21.25f}}},
      {"after a space and after letters",
       "<span id=g>漢字</span> <span id=h>かな</span>abc<span id=i>あいう</span>"
       "うえおかきくけこさしすせそ",
       {{"g", 0, 41.67f}, {"h", 52.52f, 41.67f}, {"i", 124.19f, 63.34f}}},
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0;font:20px/40px IPAMincho'>"
                           "<p style='width:270px;text-align:justify;margin:0'>") +
               c.body + "</p>");
    expectFirstTextBoxes(laid, c.boxes, c.what);
  }
}

// text-justify: inter-word widens the spaces alone (a line of ideographs is
// not justified), inter-character every character (a letter's marks stay
// with it), as in Chromium (both widened spaces and ideographs as auto
// does).
TEST(InlineLayout, TextJustifyChoosesWhatJustificationWidens) {
  struct Case {
    const char* justify;
    std::vector<std::tuple<const char*, float, float>> boxes;  // id, x, width
  } cases[] = {
      {"inter-word", {{"e", 120, 20}, {"w", 0, 40}, {"v", 55, 50}, {"x", 0, 50}, {"y", 62.5f, 50}}},
      {"inter-character",
       {{"e", 125, 20.83f},
        {"w", 0, 43.34f},
        {"v", 54.19f, 54.17f},
        {"x", 0, 52},
        {"y", 62.41f, 52}}},
  };
  for (const Case& c : cases) {
    const std::string p =
        std::string("<p style='width:270px;text-align:justify;margin:0;text-justify:") + c.justify +
        "'>";
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font:20px/40px IPAMincho'>" + p +
        "一二三四五六<span id=e>七</span>八九十一二三四五六七</p>" + p +
        "<span id=w>word</span> <span id=v>wordy</span> words and more words to fill the lines "
        "here</p>" +
        p +
        "<span id=x>cafe\u0301s</span> <span id=y>na\u00efve</span> words and more words to "
        "fill the lines</p>");
    expectFirstTextBoxes(laid, c.boxes, c.justify);
  }
}

// Justified by characters, a character that takes no room (a soft hyphen,
// a zero-width space or joiner, a bidi control) takes no share: the word
// holding it is as wide as without it, as in Chromium (52.81 px). A joiner,
// a variation selector or a mark goes with the character before it.
TEST(InlineLayout, InterCharacterJustificationGivesCharactersWithoutRoomNoShare) {
  for (const char* c : {"\u00ad", "\u200b", "\u200c", "\u200e", "\u2060", "\ufeff", "\u202a",
                        "\u200d", "\ufe0f", "\u0301"})
    for (const std::string& inner : {std::string(c), std::string(c) + c}) {
      const Laid laid = layOut(
          "<!DOCTYPE html><html><head><meta charset=utf-8></head><body style='margin:0;"
          "font:16px DejaVu Serif'><p style='width:300px;margin:0;text-align:justify;"
          "text-justify:inter-character'><b id=b>ab" +
          inner + "cd</b>ghijkl mnop qrstuvwxyz abcdefghijkl</p>");
      EXPECT_NEAR(laid.box("b").width, 52.81, 1) << c;
    }
}

// A text that a negative word-spacing takes below nothing (a space alone
// in its element) takes no room, as Chromium clamps it; a space inside a
// longer text still draws the words after it closer.
TEST(InlineLayout, ASpaceThatSpacingTakesBelowNothingTakesNoRoom) {
  const struct {
    const char* content;
    float x;  // of the element of id q
  } cases[] = {
      {"over lazy.<a style='word-spacing:-8px'> <b id=q>quick</b></a>", 84},
      {"over lazy.<a style='word-spacing:-8px'> </a><b id=q>quick</b>", 84},
      {"over lazy.<a style='word-spacing:-8px'><i> </i><b id=q>quick</b></a>", 84},
      {"over lazy.<a style='word-spacing:-3px'> <b id=q>quick</b></a>", 86.06f},
      {"<span style='word-spacing:-8px'>over lazy <b id=q>quick</b></span>", 70.09f},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:8px;font:16px DejaVu Serif'><p "
                           "style='margin:0'>") +
               c.content + "</p>");
    EXPECT_NEAR(laid.box("q").x, c.x, 1) << c.content;
  }
}

// A word too wide for its line ends it with the spaces after it and a br
// that follows them, as in Chromium (the br made an empty line of its own).
TEST(InlineLayout, AWordTooWideForItsLineEndsItWithTheBreakAfterIt) {
  for (const char* words : {"e.g. sentencesentences <br>x", "e.g. <b>sentencesentences</b> <br>x",
                            "e.g. <b>sentencesentences </b><br>x", "e.g. sentencesentences<br>x"}) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style=\"margin:0;font-family:'DejaVu Serif'\">"
                           "<p id=p style='width:120px'>") +
               words + "</p>");
    EXPECT_EQ(laid.box("p").height, 57) << words;
  }
}

// The spaces that pre-wrap keeps at the end of a wrapped line hang past
// it: the rest of the line is aligned and justified without them, and in
// a right-to-left paragraph they stand at its left, as browsers place them
// (Chromium's edges for 16 px DejaVu Sans Mono in 200 px). Before a forced
// break they stay on the line. They took room from the alignment, and a
// justified line ending in them was not spread.
TEST(InlineLayout, PreservedSpacesAtAWrapHang) {
  struct Case {
    const char* style;
    const char* text;
    std::vector<std::pair<int, int>> edges;  // of the first line's text
  } cases[] = {
      {"text-align:right", "aaa bbb ccc    ddd eee fff", {{27, 200}}},
      {"text-align:center", "aaa bbb ccc    ddd eee fff", {{13, 187}}},
      {"text-align:justify", "aaa bbb ccc ddd    eee fff ggg", {{0, 200}}},
      {"text-align:left", "aaa bbb ccc    ddd eee fff", {{0, 173}}},
      {"direction:rtl", "aaa bbb ccc    ddd eee fff", {{27, 200}}},
      {"text-align:right", "trailing   \nforced", {{94, 200}}},
      // Before a forced break they stay on the line but are no room to
      // spread (Chromium's place).
      {"text-align-last:justify", "aaa bbb  <br>ccc", {{0, 181}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.text);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0'><p id=p style=\"width:200px;"
                           "margin:0;white-space:pre-wrap;font:16px 'DejaVu Sans Mono';") +
               c.style + "\">" + c.text + "</p>");
    const auto edges = textEdges(laid, "p");
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges.front(), c.edges.front());
  }
}

// A kept newline alone on its line stands after the start edges of an
// inline that opens with it, as a br does: the inline's box starts at the
// line's start, its padding on the line. Boxes are Chromium's. (The
// padding was left out of the line: the box stood 10 px before the block.)
TEST(InlineLayout, AnInlineOpeningWithAKeptNewlineStartsWithItsEdges) {
  const struct {
    const char* paragraph;
    int x, width;
  } cases[] = {
      {"<span id=s style='padding-left:10px'>\n</span>", 0, 10},
      {"<span id=s style='padding-left:10px'>  \n  \n</span>", 0, 10},
      {"<span id=s style='border-left:10px solid;padding-right:5px'>\nx</span>", 0, 14},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'><p "
                           "style='margin:0;white-space:pre-line'>") +
               c.paragraph + "</p>");
    EXPECT_EQ(laid.box("s").x, c.x) << c.paragraph;
    EXPECT_EQ(laid.box("s").width, c.width) << c.paragraph;
  }
}

// A newline that white space keeps, alone on its line, still makes a line
// (the blank lines of a code listing were dropped). The tops are
// Chromium's: 19 px lines of 16 px DejaVu Sans.
TEST(InlineLayout, ABlankLineOfPreservedNewlinesKeepsItsHeight) {
  struct Case {
    const char* what;
    const char* markup;
    int height;
    std::vector<int> tops;  // of the text boxes with characters
  } cases[] = {
      {"a blank line in pre", "<pre id=p>a\n\nb</pre>", 57, {0, 38}},
      {"two blank lines", "<pre id=p>a\n\n\nb</pre>", 76, {0, 57}},
      {"a blank line in an inline", "<pre id=p><code>a\n\nb</code></pre>", 57, {0, 38}},
      {"the newline in the next text", "<pre id=p><span>a\n</span>\nb</pre>", 57, {0, 38}},
      {"a trailing newline makes no line", "<pre id=p>a\n</pre>", 19, {0}},
      {"a blank line before the end", "<pre id=p>a\n\n</pre>", 38, {0}},
      {"pre-line", "<p id=p style='white-space:pre-line'>a\n\nb</p>", 57, {0, 38}},
      {"collapsed newlines make none", "<p id=p>a\n\nb</p>", 19, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\"'>"
                           "<style>pre,p{margin:0;font:inherit}</style>") +
               c.markup);
    RenderObject* block = laid.rendererOf("p");
    ASSERT_TRUE(block && block->isBox());
    EXPECT_EQ(static_cast<int>(static_cast<RenderBox*>(block)->height()), c.height);
    std::vector<int> tops;
    for (RenderObject* o = block; o; o = o->nextInPreOrder(block))
      if (o->isText() && !o->isBR())
        for (InlineTextBox* b = static_cast<RenderText*>(o)->firstTextBox(); b;
             b = b->nextTextBox())
          if (b->len() > 0) tops.push_back(static_cast<int>(b->y()));
    EXPECT_EQ(tops, c.tops);
  }
}

// In quirks mode an inline box makes its line taller only when it holds
// text itself, or a break alone on its line (or has borders or padding):
// the block's own strut and an inline that only holds other inlines do not
// count, so a line of small code is as tall as the code (it took the
// block's height, as in standards mode), except on a list item's lines
// that do not go on inside an inline from the line before. Heights are
// Chromium's. (A break of the block's own after small text made its line
// as tall as the block's; a list item's line of code wrapped after its own
// text was as tall as the code.)
TEST(InlineLayout, QuirksModeLinesAreAsTallAsTheBoxesThatHoldTheirText) {
  struct Case {
    const char* what;
    const char* doctype;
    const char* paragraph;  // in a 40 px block
    int height;
    const char* style = "";  // the block's
  } cases[] = {
      {"small text in an inline", "", "<span style='font-size:10px'>x</span>", 11},
      {"in an inline in a large one", "",
       "<span style='font-size:60px'><b style='font-size:10px'>x</b></span>", 11},
      {"text of the block's own beside it", "", "y<code style='font-size:10px'>x</code>", 46},
      {"a space of the block's own between", "",
       "<span style='font-size:10px'>x</span> <span style='font-size:10px'>y</span>", 46},
      {"white space that collapses away", "", "\n<span style='font-size:10px'>x</span>\n", 11},
      {"a break in the inline", "", "<span style='font-size:10px'>x<br>y</span>", 22},
      {"padding", "", "<span style='font-size:10px;padding-top:1px'>x</span>", 11},
      // Borders and padding along the line count on the lines that hold
      // that edge; those above and below, and margins, do not.
      {"padding along the line", "",
       "<span style='font-size:10px;padding:0 5px'><b style='font-size:8px'>aaaa bbbb cccc dddd "
       "eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm</b></span>",
       31, "width:120px"},
      {"a start border", "",
       "<span style='font-size:10px;border-left:2px solid'><b style='font-size:8px'>aaaa bbbb "
       "cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm</b></span>",
       29, "width:120px"},
      {"padding above", "",
       "<span style='font-size:10px;padding-top:1px'><b style='font-size:8px'>aaaa bbbb cccc "
       "dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm</b></span>",
       27, "width:120px"},
      {"margins", "",
       "<span style='font-size:10px;margin:0 5px'><b style='font-size:8px'>aaaa bbbb cccc dddd "
       "eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm</b></span>",
       27, "width:120px"},
      {"a border below", "",
       "<span style='font-size:10px;border-bottom:3px solid'><b style='font-size:8px'>aaaa bbbb "
       "cccc</b></span>",
       9, "width:120px"},
      {"limited-quirks mode",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
       "<span style='font-size:10px'>x</span>", 11},
      {"standards mode", "<!DOCTYPE html>", "<span style='font-size:10px'>x</span>", 46},
      // A break of the block's own counts only alone on its line.
      {"a break of the block's own after an inline", "",
       "<span style='font-size:10px'>x</span><br><span style='font-size:10px'>y</span>", 22},
      {"a blank line between two breaks", "",
       "<span style='font-size:10px'>x</span><br><br><span style='font-size:10px'>y</span>", 68},
      {"a picture and a break", "",
       "<span style='font-size:10px'>x</span><img style='width:5px;height:5px'><br>"
       "<span style='font-size:10px'>y</span>",
       22},
      // A break alone in its inline makes the inline count there.
      {"a large inline holding only a break", "",
       "<span style='font-size:10px'>x</span><span style='font-size:60px'><br></span>"
       "<span style='font-size:10px'>y</span>",
       81},
      {"a large inline holding a picture and a break", "",
       "<span style='font-size:10px'>x</span><span style='font-size:60px'><img "
       "style='width:5px;height:5px'><br></span><span style='font-size:10px'>y</span>",
       22},
      {"a picture and an inline holding only a break", "",
       "<img style='width:5px;height:5px'><span style='font-size:10px'><br></span>"
       "<span style='font-size:10px'>y</span>",
       22},
      // So does a break whose inline holds nothing else that counts (only
      // top-aligned boxes); the block's own break still does not.
      {"an inline holding a top-aligned inline and a break", "",
       "<b style='font-size:20px;line-height:40px'><small style='font-size:10px;line-height:10px;"
       "vertical-align:top'>aaa</small><br></b><small style='font-size:10px;line-height:10px'>"
       "bbb</small>",
       50},
      {"a top-aligned inline and a break of the block's own", "",
       "<small style='font-size:10px;line-height:10px;vertical-align:top'>aaa</small><br><small "
       "style='font-size:10px;line-height:10px'>bbb</small>",
       20},
      // An inline with edges in a top-aligned one counts where it first
      // stands only if the top-aligned one stands in a box that counts.
      {"an inline with edges in a top-aligned one in an inline of no text", "",
       "<b style='font-size:30px;line-height:normal'><i style='vertical-align:top;font-size:17px'>"
       "<a style='line-height:24px;border-right:2px solid'>x<br>y</a></i></b>",
       48},
      // A list item's strut counts on each line that does not go on inside
      // an inline from the line before.
      {"a list item's first line", "", "<span style='font-size:10px'>x<br>y</span>", 57,
       "display:list-item"},
      {"a list item's line after its own break", "",
       "<span style='font-size:10px'>x</span><br><span style='font-size:10px'>y</span>", 92,
       "display:list-item"},
      {"a list item's line wrapped between inlines", "",
       "<span style='font-size:10px'>xxxxx</span> <span style='font-size:10px'>yyyyy</span>", 92,
       "display:list-item;width:40px"},
      {"a list item's line wrapped after an inline's last space", "",
       "<span style='font-size:10px'>xxxxx </span><span style='font-size:10px'>yyyyy</span>", 92,
       "display:list-item;width:40px"},
      {"a list item's line wrapped inside an inline", "",
       "<span style='font-size:10px'>xxxxx <span>yyyyy</span></span>", 57,
       "display:list-item;width:40px"},
      {"a list item's line wrapped after an inline's first space", "",
       "<span style='font-size:10px'>xxxxx</span><span style='font-size:10px'> yyyyy</span>", 57,
       "display:list-item;width:40px"},
      {"a block's line wrapped between inlines", "",
       "<span style='font-size:10px'>xxxxx</span> <span style='font-size:10px'>yyyyy</span>", 22,
       "width:40px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Laid laid = layOut(std::string(c.doctype) +
                             "<html><body style='margin:0;font:16px \"DejaVu Sans\"'>"
                             "<p id=p style='margin:0;font-size:40px;" +
                             c.style + "'>" + c.paragraph + "</p></body></html>");
    EXPECT_EQ(laid.box("p").height, c.height);
  }
}

// In quirks mode a line of boxes whose margins cross (a negative top margin
// over a short box) starts at the highest box's top margin edge, below its
// baseline, and takes no height; a box reaching no lower than its baseline
// keeps the line there. Places are Chromium's. (The line stood on its
// baseline as if a box of no height were on it: the pictures stood 10 px
// low.)
TEST(InlineLayout, QuirksModeALineOfBoxesWhoseMarginsCrossStartsAtTheirTop) {
  const struct {
    const char* paragraph;
    int y, y2;
  } cases[] = {
      {"<img id=a style='margin-top:-15px;width:5px;height:5px'>", -15, 0},
      {"<span id=a style='display:inline-block;margin-top:-15px;height:5px'></span>", -15, 0},
      {"<img id=a style='margin-top:-15px;width:5px;height:5px'><img "
       "style='margin-top:-5px;width:5px;height:5px'>",
       -5, 0},
      {"<img id=a style='margin-top:-15px;width:5px;height:5px;margin-bottom:-5px'>", -15, 0},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string("<html><body style='margin:0'><p id=p style='margin:0'>") +
                             c.paragraph + "</p><p id=q style='margin:0'>x</p></body></html>");
    EXPECT_EQ(laid.box("a").y, c.y) << c.paragraph;
    EXPECT_EQ(laid.box("q").y, c.y2) << c.paragraph;
  }
}

// In quirks mode an inline that counts for nothing in its line's height
// (no text of its own, no edges), aligned by its own height (middle,
// text-top), aligns by the reach of what it holds, as browsers align it: a
// link around a picture, aligned to the middle, leaves the line as tall as
// the picture. The heights are Chromium's. (It aligned by its font: the
// line was 4 or 5 pixels taller.)
TEST(InlineLayout, QuirksModeInlinesAlignedByTheirHeightAlignByWhatTheyHold) {
  const struct {
    const char* paragraph;
    int height;
  } cases[] = {
      {"<a style='vertical-align:middle'><span style='display:inline-block;width:20px;"
       "height:25px'></span></a> a consectetur",
       25},
      {"<span style='vertical-align:middle'><img src=none.png width=20 height=25 alt=''></span> a",
       25},
      {"<span style='vertical-align:text-top'><img src=none.png width=20 height=25 alt=''>"
       "</span> a",
       25},
      {"<span style='vertical-align:sub'><img src=none.png width=20 height=25 alt=''></span> a",
       26},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string("<html><head><style>body{margin:0;font:16px/20px serif} p{margin:0}</style>"
                    "</head><body><p id=p>") +
        c.paragraph + "</p></body></html>");
    EXPECT_EQ(laid.box("p").height, c.height) << c.paragraph;
  }
}

// In quirks mode a top- or bottom-aligned picture inside an inline that
// counts for nothing in the line's height aligns with that inline's reach
// all the same, and the line grows to hold it there; a top-aligned inline
// of no text reaches only as far as what it holds; a line of nothing else
// is as tall as its aligned boxes. Heights are Chromium's (16 px DejaVu
// Sans, 10 px pictures). (The picture stood at the line's top; the inline
// aligned by its own line height, 35 px.)
TEST(InlineLayout, QuirksModeAlignedPicturesAlignWithTheInlinesTheQuirksLeaveOut) {
  const std::string img = "<img src=none.png width=10 height=10 alt='' style='vertical-align:";
  const struct {
    std::string paragraph;
    int height;
  } cases[] = {
      {"x <span style='font-size:30px'>" + img + "top'></span>", 32},
      {"x <span style='font-size:30px'>" + img + "bottom'></span>", 22},
      {"x <span style='font-size:30px;line-height:60px'>" + img + "top'></span>", 44},
      {"x <span style='font-size:30px'><span style='font-size:16px'>" + img + "top'></span></span>",
       32},
      {"<span style='font-size:30px'>" + img + "top'></span>", 10},
      {"x <span style='font-size:30px;vertical-align:top'>" + img + "baseline'></span>", 19},
      {"x <span style='font-size:30px'>" + img + "middle'></span>", 19},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        "<html><head><style>body{margin:0;font:16px 'DejaVu Sans'} p{margin:0}</style></head>"
        "<body><p id=p>" +
        c.paragraph + "</p></body></html>");
    EXPECT_EQ(laid.box("p").height, c.height) << c.paragraph;
  }
}

// In quirks mode an empty inline (nothing in it, or only white space that
// collapses) is no inline for top- or bottom-aligned boxes to align with:
// on a line of nothing else they stand against the baseline, and the empty
// inline on it, as in Chromium; one holding a picture still counts. (The
// aligned box stood within the empty inline's reach: the inline 8 px low.)
TEST(InlineLayout, QuirksModeAnEmptyInlineHoldsNothingToAlignWith) {
  const struct {
    const char* inside;
    const char* align;
    int y;  // the inline's, on its line
    int height;
  } cases[] = {
      {"", "bottom", -18, 19},
      {" ", "top", -37, 19},
      {"<img src=none.png width=10 height=10 alt=''>", "bottom", -27, 19},
      {"<img src=none.png width=10 height=10 alt=''>", "top", 0, 37},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<html><head><style>body{margin:0;font:16px 'DejaVu Sans'} p{margin:0}"
                           "</style></head><body><p id=p><span id=e style='font-size:40px'>") +
               c.inside + "</span><span style='vertical-align:" + c.align +
               "'>x</span></p></body></html>");
    EXPECT_EQ(laid.box("e").y, c.y) << c.inside << " " << c.align;
    EXPECT_EQ(laid.box("p").height, c.height) << c.inside << " " << c.align;
  }
}

// A picture that fails to load and that its style sizes shows a frame of its
// alt text in its content box: it stands on that box's bottom edge, its
// bottom padding, border and margin below the baseline; unsized (the icon's
// box) or without a source it stands on its bottom margin edge. In quirks
// mode a width and a ratio still make a square. Heights and sizes are
// Chromium's (16 px DejaVu Sans). (Each stood on its bottom margin edge, the
// line 4 px taller; the quirks square followed the ratio.)
TEST(InlineLayout, ABrokenPictureItsStyleSizesStandsOnItsContentBox) {
  const struct {
    const char* doctype;
    const char* picture;
    int height;                // the paragraph's
    int width, pictureHeight;  // the picture's
  } cases[] = {
      {"<!DOCTYPE html>", "src=gone.png style='margin:12px 32px;width:73px;height:34px'", 58, 73,
       34},
      {"<!DOCTYPE html>", "src=gone.png alt='' style='margin:12px 0;width:73px;height:34px'", 58,
       73, 34},
      {"<!DOCTYPE html>",
       "src=gone.png style='padding:5px;border:3px solid;width:73px;height:34px'", 50, 89, 50},
      {"<!DOCTYPE html>", "src=gone.png width=73 height=34 style='margin:12px'", 58, 73, 34},
      {"<!DOCTYPE html>", "src=gone.png alt='' style='margin:12px;width:73px;aspect-ratio:2'", 61,
       73, 37},
      {"", "src=gone.png style='margin:12px;width:73px;height:34px'", 58, 73, 34},
      {"", "src=gone.png alt='' style='margin:12px;height:34px'", 58, 34, 34},
      {"", "src=gone.png alt='' style='margin:12px;width:73px;aspect-ratio:2'", 97, 73, 73},
      // The icon's box, and a picture without a source.
      {"<!DOCTYPE html>", "src=gone.png style='margin:12px'", 44, 16, 16},
      {"<!DOCTYPE html>", "style='margin:12px;width:73px;height:34px'", 62, 73, 34},
      {"<!DOCTYPE html>",
       "src=gone.png style='margin:12px;width:73px;height:34px;"
       "vertical-align:top'",
       58, 73, 34},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string(c.doctype) +
                             "<html><head><style>body{margin:0;font:16px 'DejaVu Sans'} p{margin:0}"
                             "</style></head><body><p id=p>ab <img id=i " +
                             c.picture + "> cd</p></body></html>");
    EXPECT_EQ(laid.box("p").height, c.height) << c.doctype << c.picture;
    EXPECT_EQ(laid.box("i").width, c.width) << c.doctype << c.picture;
    EXPECT_EQ(laid.box("i").height, c.pictureHeight) << c.doctype << c.picture;
  }
  // On vertical lines that edge stands on the central baseline, as a
  // clipping inline-block's does (the picture was centred on it): the line
  // is 8 px wider than the picture, on the side of the text's far half.
  for (const char* mode : {"vertical-rl", "vertical-lr"}) {
    const Laid laid = layOut(std::string("<!DOCTYPE html><html style='writing-mode:") + mode +
                             "'><head><style>body{margin:0;font:16px IPAMincho} p{margin:0}"
                             "</style></head><body><p id=p>あい<img id=i src=gone.png "
                             "style='width:43px;height:14px'>う</p></body></html>");
    EXPECT_EQ(laid.box("p").width, 51) << mode;
    EXPECT_EQ(laid.box("i").x - laid.box("p").x, std::string(mode) == "vertical-rl" ? 8 : 0)
        << mode;
  }
}

// A picture that fails to load and is no inline keeps a single length its
// style gives it, and a block-level one fills its containing block, as the
// box of its alt text would; an inline one and one without a source keep
// their own size. Sizes are Chromium's (16 px DejaVu Sans, 584 px wide).
// (The length given alone was dropped; a block-level one took no width;
// the alt text of one that is no inline showed no icon.)
TEST(InlineLayout, ABrokenPictureThatIsNoInlineIsSizedAsABlock) {
  const struct {
    const char* picture;
    int width, height;
  } cases[] = {
      {"src=gone.png alt='' style='display:block'", 584, 0},
      {"src=gone.png style='display:block'", 584, 16},
      {"src=gone.png style='display:block;height:21px'", 584, 21},
      {"src=gone.png alt='' style='display:block;width:50px'", 50, 0},
      {"src=gone.png alt='' style='float:left;height:21px'", 0, 21},
      {"src=gone.png style='float:left;height:21px'", 16, 21},
      {"src=gone.png style='display:inline-block;height:21px'", 16, 21},
      {"src=gone.png style='height:21px'", 16, 16},
      {"src=gone.png alt='' style='height:21px'", 0, 0},
      {"style='display:block;height:21px'", 0, 21},
      // Alt text: the icon floats at its start in a block's box (the text
      // going below it where it does not fit), a float's or a positioned
      // one's box shrinks to them both.
      {"src=gone.png alt='word' style='display:block;width:50px'", 50, 35},
      {"src=gone.png alt='word' style='float:left'", 55, 19},
      {"alt='word' style='position:absolute'", 55, 19},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string("<!DOCTYPE html><html><head><style>body{margin:8px;"
                                         "font:16px 'DejaVu Sans'}</style></head><body><div>"
                                         "<img id=i ") +
                             c.picture + "><b></b>after</div></body></html>");
    EXPECT_EQ(laid.box("i").width, c.width) << c.picture;
    EXPECT_EQ(laid.box("i").height, c.height) << c.picture;
  }
}

// A line may break after an atomic inline whatever follows it (a closing
// mark, a comma, a no-break space) and before one whatever precedes it (an
// opening mark), as Chromium breaks; a word joiner before it keeps it on
// the line. (The picture went to the next line with the mark, or the mark
// with it.)
TEST(InlineLayout, ALineBreaksBeforeAndAfterAnAtomicInlineWhateverStandsBeside) {
  const struct {
    const char* before;
    const char* after;
    int x;  // the picture's
  } cases[] = {
      {"", ")", 239},      {"", "\u201d", 239}, {"", ",", 239},    {"", "\u00a0", 239},
      {"", "\u3002", 239}, {"(", "", 8},        {"\u201c", "", 8}, {"\u300c", "", 8},
      {"\u00a0", "", 8},   {"\u2060", "", 240},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><html><head><meta charset=utf-8><style>body{margin:8px;"
                           "font:32px 'DejaVu Serif';width:392px}</style></head><body><div>"
                           "pleasantwasof") +
               c.before + "<img id=i src=x.png style='width:160px;height:10px'>" + c.after +
               "reading</div></body></html>");
    EXPECT_NEAR(laid.box("i").x, c.x, 1) << c.before << c.after;
  }
}

// The breaks browsers open beside an atomic inline whatever punctuation
// stands there hold only where what stands before the break wraps; the
// narrowest content breaks before one where the white space of the nearest
// element holding both wraps and the line breaking rules allow it (not
// after an opening mark or a no-break space), after one where it wraps.
TEST(InlineLayout, BreaksBesideAnAtomicInlineFollowTheWhiteSpaceBeforeThem) {
  const std::string nowrap = "<span style='white-space:nowrap'>";
  const std::string wide = "<img style='width:96px;height:10px'>";
  const struct {
    std::string content;
    int height;  // of the 100 px paragraph: lines of 21 px
  } lines[] = {
      {"ab" + wide + ",", 63},
      {"ab" + nowrap + wide + "</span>,", 42},
      {"ab" + wide + nowrap + ",</span>", 63},
      {"ab(" + nowrap + wide + "</span>", 42},
      {"ab" + nowrap + "(</span>" + wide, 21},
      {nowrap + "ab\u00a0</span>" + wide, 21},
      {nowrap + wide + "</span>\u00a0x", 21},
  };
  for (const auto& c : lines) {
    const Laid laid = layOut(
        "<!DOCTYPE html><html><head><meta charset=utf-8><style>body{margin:8px;"
        "font:16px/1.3 'DejaVu Serif'}</style></head><body><p id=p "
        "style='width:100px;margin:0'>" +
        c.content + "</p></body></html>");
    EXPECT_NEAR(laid.box("p").height, c.height, 1) << c.content;
  }
  const std::string picture = "<img style='width:40px;height:10px'>";
  const struct {
    std::string content;
    int width;  // of the narrowest content
  } narrowest[] = {
      {"ab" + nowrap + picture + "</span>,", 45},
      {nowrap + "ab(</span>" + picture, 66},
      {"ab(" + picture, 66},
      {"ab\u00a0" + picture, 65},
      {nowrap + "ab</span>" + picture, 40},
      {nowrap + picture + "</span>" + picture, 40},
      {nowrap + "ab </span>" + picture, 65},
      {"ab<span style='padding-left:7px'>" + picture + "</span>", 47},
  };
  for (const auto& c : narrowest) {
    const Laid laid = layOut(
        "<!DOCTYPE html><html><head><meta charset=utf-8><style>body{margin:8px;"
        "font:16px/1.3 'DejaVu Serif'}</style></head><body><div id=d "
        "style='float:left;width:min-content'>" +
        c.content + "</div></body></html>");
    EXPECT_NEAR(laid.box("d").width, c.width, 1) << c.content;
  }
}

// The leading a line height adds goes half above the text in whole
// pixels, an odd pixel below (so a line whose block starts at a fraction
// keeps its text where browsers put it).
TEST(InlineLayout, HalfLeadingAboveTheTextIsWholePixels) {
  for (const int lineHeight : {19, 20, 21, 24, 25, 15}) {
    SCOPED_TRACE(lineHeight);
    const Laid laid = layOut(
        "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Serif\"'>"
        "<div style='height:21.44px'></div><p id=p style='margin:0;line-height:" +
        std::to_string(lineHeight) + "px'>Text</p>");
    const RenderText* text = static_cast<RenderText*>(laid.rendererOf("p")->firstChild());
    ASSERT_TRUE(text && text->firstTextBox());
    const FontMetrics& m = Font(FontDescription::fromStyle(text->style())).fontMetrics();
    const int leading = lineHeight - (m.ascent + m.descent);
    const float expected = std::floor(leading / 2.0f);
    EXPECT_FLOAT_EQ(text->firstTextBox()->y(), expected);
    EXPECT_EQ(laid.box("p").height, lineHeight);
  }
}

TEST(RenderTree, AnonymousBlocksGeneratedContentAndFirstLetter) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>#g::before{content:'Before '} #f::first-letter{font-size:40px}"
      "</style><div id=m>text <p>block</p> tail</div><p id=g>x</p><p id=f>First</p>");
  RenderObject* m = laid.rendererOf("m");
  ASSERT_TRUE(m && m->isRenderBlock());
  EXPECT_FALSE(static_cast<RenderBlock*>(m)->childrenInline());
  int anonymous = 0;
  for (RenderObject* c = m->firstChild(); c; c = c->nextSibling())
    anonymous += c->isAnonymous() && c->isRenderBlock();
  EXPECT_EQ(anonymous, 2);
  RenderObject* g = laid.rendererOf("g");
  ASSERT_TRUE(g->firstChild() && g->firstChild()->isAnonymous());
  EXPECT_EQ(static_cast<RenderText*>(g->firstChild()->firstChild())->text(), u"Before ");
  RenderObject* f = laid.rendererOf("f");
  ASSERT_TRUE(f->firstChild()->isRenderInline());
  auto* letter = static_cast<RenderText*>(f->firstChild()->firstChild());
  EXPECT_TRUE(letter->isFirstLetterFragment());
  EXPECT_EQ(letter->text(), u"F");
  EXPECT_GT(letter->linesBoundingBox().height, 40);
}

// A block's ::first-line style reaches the texts of the inline boxes on
// its first line: each inline is styled again under it, keeping what its
// own rules give (an em's italics, a span's own colour) and inheriting the
// rest from the line. (Only the block's own texts took it.)
TEST(RenderTree, TheFirstLineStyleReachesTheTextsOfInlineBoxes) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>p::first-line { color: rgb(1, 2, 3); font-variant: small-caps }"
      "</style><body style='width:200px'><p id=p>Plain <em id=e>italic <b id=b>bold</b></em> "
      "<span id=s style='color:red'>red</span> and a long tail of words to wrap the line.</p>");
  auto textIn = [&](const char* id) {
    RenderObject* o = laid.rendererOf(id);
    while (o && !o->isText()) o = o->firstChild();
    return o;
  };
  const struct {
    const char* id;
    RGBA32 color;
    bool italic;
    int weight;
  } cases[] = {
      {"p", 0xFF010203, false, 400},
      {"e", 0xFF010203, true, 400},
      {"b", 0xFF010203, true, 700},
      {"s", 0xFFFF0000, false, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    RenderObject* text = textIn(c.id);
    ASSERT_TRUE(text);
    const RenderStyle& first = text->firstLineStyle();
    EXPECT_EQ(first.color(), c.color);
    EXPECT_TRUE(first.smallCaps());
    EXPECT_EQ(first.fontStyle() == EFontStyle::Italic, c.italic);
    EXPECT_EQ(first.fontWeight(), c.weight);
    // The style of the lines after the first is the text's own.
    EXPECT_FALSE(text->style().smallCaps());
  }
}

// A shrink-to-fit block with a ::first-line style measures its content in
// that style, as browsers do, so that its first line fits (the line
// wrapped); where the line's style is the narrower and a forced break puts
// other lines after it, the content's own widths stand, so that those fit
// too (browsers let them overflow: 41 and 57 px). The widths are Chromium's
// but those two.
TEST(RenderTree, AShrinkToFitBlockFitsItsFirstLine) {
  const struct {
    const char* line;  // the ::first-line rule
    const char* display;
    const char* content;
    int width;  // of the paragraph
  } cases[] = {
      {"font-weight:bold", "table-cell", "can can can", 106},
      {"font-size:30px", "inline-block", "can can can", 181},
      {"font-size:30px", "inline-block", "can can<br>can", 118},
      {"font-size:30px", "inline-block", "a<br>bbbbbbbb<span style='font-size:10px'>xx</span>",
       165},
      {"text-transform:uppercase", "inline-block", "can can<br>can", 81},
      {"font-variant:small-caps", "inline-block", "can can can", 88},
      {"font-variant:small-caps", "inline-block", "can can<br>can", 63},
      {"font-size:8px", "inline-block", "a<br>bbbbbbbb", 82},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><style>body{margin:8px;font:16px serif} "
                           "p::first-line{") +
               c.line + "} p{display:" + c.display + "}</style><p id=p>" + c.content + "</p>");
    EXPECT_EQ(laid.box("p").width, c.width) << c.line << " " << c.content;
  }
}

// Generated content on a first line keeps its own rules there, inheriting
// the rest from the line (an em of ::before is the line's em); a floating
// one is not on the line. The heights are Chromium's. (Generated boxes took
// the line's style whole: their own font size was lost.)
TEST(RenderTree, GeneratedContentOnTheFirstLineKeepsItsOwnStyle) {
  const struct {
    const char* rules;
    int height;  // of the paragraph
  } cases[] = {
      {"p::first-line{color:red} p::before{content:'*';font-size:2em}", 38},
      {"p::first-line{font-size:20px} p::before{content:'*';font-size:2em}", 46},
      {"p::first-line{font-size:20px} p::after{content:'*';font-size:2em}", 46},
      {"p::first-line{font-size:20px} p::before{content:'*';font-size:2em;float:left}", 24},
      {"p::first-line{font-size:20px} p::before{content:'*';font-size:2em;display:inline-block}",
       38},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(std::string("<!DOCTYPE html><style>body{margin:8px;font:16px serif}") +
                             c.rules + "</style><p id=p>Hello</p>");
    EXPECT_EQ(laid.box("p").height, c.height) << c.rules;
  }
}

// A block of blocks passes its ::first-line style to its first formatted
// line, in its first in-flow child (an anonymous block of its text too),
// not to later children; a child's own ::first-line style holds in it. The
// text indent of an anonymous block after other boxes is none: its first
// line is not its parent's first. The line's rules stand just inside the
// child: its own font size gives way to the line's, its lengths in em keep
// its own size; a line of a break alone takes the line's size too. The boxes
// are Chromium's. (The first-line style reached no line of a child block,
// and text after a paragraph inside an indented block was indented; the
// child's rules, styled again under the line, kept their font size and
// counted their em in the line's; a break kept its own size.)
TEST(RenderTree, TheFirstLineAndIndentOfABlockOfBlocksAreItsFirstChilds) {
  const struct {
    const char* content;
    int width, height;  // of #t
  } cases[] = {
      {"<div class=f><p><span id=t>first</span></p></div>", 62, 35},
      {"<div class=f><span id=t>aaa</span> bbb<p>first</p></div>", 54, 35},
      {"<div class=f><p>first</p><span id=t>aaa</span> bbb</div>", 29, 19},
      {"<div class=f><div style='float:left'>x</div><p><span id=t>first</span></p></div>", 62, 35},
      {"<div class=f><p class=g><span id=t>first</span></p></div>", 41, 24},
      {"<div class=f><div><div><span id=t>deep</span></div></div></div>", 74, 35},
      {"<div class=f><p style='font-size:12px'><span id=t>first</span></p></div>", 62, 35},
      {"<div class=f><p style='letter-spacing:0.5em'><span id=t>first</span></p></div>", 102, 35},
      {"<div class=f><p style='font-size:12px;letter-spacing:1em'><span "
       "id=t>first</span></p></div>",
       122, 35},
  };
  for (const auto& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><style>body{margin:8px;font:16px serif} .f::first-line{"
                           "font-size:30px} .g::first-line{font-size:20px}</style>") +
               c.content);
    EXPECT_EQ(laid.box("t").width, c.width) << c.content;
    EXPECT_EQ(laid.box("t").height, c.height) << c.content;
  }
  const Laid breakFirst = layOut(
      "<!DOCTYPE html><style>body{margin:8px;font:16px serif} .s::first-line{font-size:8px}"
      "</style><div class=s style='font-size:30px'><br><span id=t>first</span></div>");
  EXPECT_EQ(breakFirst.box("t").y, 17);
  const struct {
    const char* content;
    int left;  // of #t
  } indents[] = {
      {"<span id=t>aaa</span><p>first</p>", 38},
      {"<p>first</p><span id=t>aaa</span>", 8},
      {"<div></div><span id=t>aaa</span>", 8},
      {"<p style='display:none'>x</p><span id=t>aaa</span>", 38},
      {"<p>first</p><span id=t style='display:inline-block;width:10px;height:10px'></span>", 8},
  };
  for (const auto& c : indents) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><style>body{margin:8px;font:16px/20px serif}</style>"
                           "<div style='text-indent:30px'>") +
               c.content + "</div>");
    EXPECT_EQ(laid.box("t").x, c.left) << c.content;
  }
}

// The box of a ::before or ::after that holds lines starts them with the
// text indent it inherits, after text of its element too, as Chromium
// lays them out: an anonymous block after a box is the only one that does
// not. (A block, inline-block or positioned ::after after the element's
// text had none: one of two words fitted a line it wraps in there.)
TEST(RenderTree, AGeneratedBoxTakesTheTextIndent) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>body{font-family:'DejaVu Serif';margin:0;text-indent:48px}"
      "p{margin:0;width:100px}.b::after{content:'aaa bbb';display:block}"
      ".i::after{content:'0';display:inline-block}"
      ".f::after{content:'aaa bbb';float:left;width:100px}</style>"
      "<p id=a class=b>x</p><p><span id=b class=i> </span></p>"
      "<p id=c class=f style='display:flow-root'>x</p>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 0, 0, 100, 57},
                                            {"b", 48, 57, 58.19f, 19},
                                            {"c", 0, 76, 100, 57},
                                        });
}

// ::before and ::after make a box for any content but none and normal,
// an empty string included (a block that clears the floats above it, a
// square drawn by its size); an inline-block one is a block in the line,
// of its own width and height.
TEST(RenderTree, GeneratedBoxesOfEmptyContentAndInlineBlocks) {
  struct Case {
    const char* rule;
    bool generated;
    int width, height;  // of the generated box (-1: not checked)
    int textLeft;       // where the paragraph's text starts
  } cases[] = {
      {"content:''", true, -1, -1, 0},
      {"content:none", false, -1, -1, 0},
      {"content:normal", false, -1, -1, 0},
      {"content:'';display:inline-block;width:10px;height:12px;margin-right:6px", true, 10, 12, 16},
      {"content:'ab';display:inline-block;width:50px", true, 50, -1, 50},
      {"content:'';display:block;height:7px", true, 600, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const Laid laid = layOut(std::string("<!DOCTYPE html><style>#p::before{") + c.rule +
                             "}</style><body style='margin:0'><p id=p style='margin:0'>x</p>");
    RenderObject* p = laid.rendererOf("p");
    ASSERT_TRUE(p && p->firstChild());
    RenderObject* first = p->firstChild();
    const bool generated = first->isAnonymous() && !first->isText();
    EXPECT_EQ(generated, c.generated);
    if (generated && c.width >= 0) {
      const IntRect r = first->absoluteBoundingBoxRect();
      EXPECT_EQ(r.width, c.width);
      if (c.height >= 0) {
        EXPECT_EQ(r.height, c.height);
      }
    }
    RenderText* text = nullptr;
    for (RenderObject* o = p; o; o = o->nextInPreOrder(p))
      if (o->isText() && o->node()) text = static_cast<RenderText*>(o);
    ASSERT_TRUE(text && text->firstTextBox());
    EXPECT_EQ(static_cast<int>(text->firstTextBox()->x()), c.textLeft);
  }
  // A clearing block after a float holds the float inside its parent.
  const Laid cleared = layOut(
      "<!DOCTYPE html><style>#d::after{content:'';display:block;clear:both}</style>"
      "<body style='margin:0'><div id=d><div style='float:left;width:80px;height:30px'></div>"
      "text</div><p id=after style='margin:0'>after</p>");
  EXPECT_EQ(cleared.box("d").height, 30);
  EXPECT_EQ(cleared.box("after").y, 30);
}

// A floating first letter (a drop cap) is a floating block that holds the
// fragment, laid out beside the paragraph's first lines; the lines below it
// take the whole width again. (It was an inline box that floated, which
// nothing laid out: the letter was lost.)
TEST(RenderTree, AFloatingFirstLetterIsAFloatBesideTheFirstLines) {
  const Laid laid = layOut(
      "<!DOCTYPE html><style>#f::first-letter{float:left;font-size:48px;line-height:1}</style>"
      "<p id=f style='width:300px;margin:0;font-size:16px;line-height:20px'>\u201CDrop caps "
      "open the chapters of many books, and the text runs on for more lines than the capital "
      "is tall.</p>");
  RenderObject* f = laid.rendererOf("f");
  ASSERT_TRUE(f && f->firstChild());
  RenderObject* box = f->firstChild();
  ASSERT_TRUE(box->firstChild() && box->firstChild()->isText());
  auto* letter = static_cast<RenderText*>(box->firstChild());
  EXPECT_TRUE(letter->isFirstLetterFragment());
  EXPECT_EQ(letter->text(), u"\u201CD");
  ASSERT_TRUE(letter->firstTextBox()) << "the letter was not laid out";
  EXPECT_GT(letter->linesBoundingBox().height, 40);
  ASSERT_TRUE(box->isRenderBlock() && box->isFloating());
  const float letterRight = static_cast<const RenderBox*>(box)->width();
  auto* rest = static_cast<RenderText*>(box->nextSibling());
  ASSERT_TRUE(rest && rest->isText());
  std::vector<float> lefts;
  for (InlineTextBox* b = rest->firstTextBox(); b; b = b->nextTextBox()) lefts.push_back(b->x());
  ASSERT_GE(lefts.size(), 4u);
  EXPECT_GE(lefts[0], letterRight);
  EXPECT_GE(lefts[1], letterRight);
  EXPECT_EQ(lefts.back(), 0);
}

// Which characters a drop cap takes and what it inherits, as browsers take
// them: punctuation and spaces before the letter (« W, ( ) W); punctuation
// alone when text follows it in the block; nothing after a line break
// between them, nor in a block of punctuation alone, nor where a picture,
// an inline block, a break or a line break follows the punctuation; past
// the spaces that
// collapse before an inline holding the letter, whose style it inherits
// (bold), and past floats and positioned boxes; the size of a ::first-line
// style, a ::first-line rule keeping the letter's own size. The positions of
// what follows are Chromium's. (The letter took only the punctuation; spaces
// before an inline left the block without a drop cap; the letter inherited
// from the block, not from its inline or the first line; with a ::first-line
// rule it lost its size; after an empty inline it lost the paragraph's
// indent; a float's text took it; punctuation before a picture, an inline
// block, a break or a line break was a first letter.)
TEST(RenderTree, AFirstLetterTakesItsPunctuationAndInheritsFromItsInlineAndLine) {
  const struct {
    const char* content;
    int left;    // of #t
    int height;  // of the paragraph (-1: not checked)
  } cases[] = {
      {"<p class=f>W<span id=t>ord</span></p>", 49, -1},
      {"<p class='f g'>W<span id=t>ord</span></p>", 59, -1},
      {"<p class=f><b>W</b><span id=t>ord</span></p>", 54, -1},
      {"<p class=f>\n  <b>W</b><span id=t>ord</span></p>", 54, -1},
      {"<p class=f>\u00ab W<span id=t>ord</span></p>", 94, -1},
      {"<p class=f>( ) W<span id=t>ord</span></p>", 117, -1},
      {"<p class=f>\u201c<i>W</i><span id=t>ord</span></p>", 41, -1},
      {"<p class=f>\u00ab\nW<span id=t>ord</span></p>", 30, -1},
      {"<p class=f id=p>\u201c</p><p><span id=t>x</span></p>", 0, 20},
      {"<p class=h id=p><span id=t>sit</span> dolor</p>", 0, 32},
      {"<p class=h id=p>\u201c<img style='width:20px;height:10px'><span id=t>W</span></p>", 29, 20},
      {"<p class=h id=p>\u201c<em><img style='width:20px;height:10px'></em><span id=t>W</span></p>",
       29, 20},
      {"<p class=h id=p>\u201c<span style='display:inline-block;width:5px;height:5px'></span>"
       "<span id=t>W</span></p>",
       14, 20},
      {"<p class=h id=p>\u201c<br><span id=t>W</span></p>", 0, 40},
      {"<p class=h id=p>\u201c<em>\n <span id=t>W</span></em></p>", 15, 20},
      // The paragraph's indent, within the floating letter, counted in the
      // paragraph's own font size.
      {"<p class=f style='text-indent:2em'><a></a>W<span id=t>ord</span></p>", 113, -1},
      {"<div class='f g'><p style='text-indent:2em'>W<span id=t>ord</span></p></div>", 123, -1},
      // Floats and positioned boxes before it are passed over.
      {"<p class=h><span style='float:right'>gh</span>W<span id=t>ord</span></p>", 54, -1},
      {"<p class=h><span style='position:absolute'>ab</span>W<span id=t>ord</span></p>", 54, -1},
  };
  for (const auto& c : cases) {
    const Laid laid = layOut(
        std::string("<!DOCTYPE html><meta charset=utf-8><style>body{margin:0;font:16px/20px serif} "
                    "p{margin:0} .f::first-letter{float:left;font-size:3em;line-height:1} "
                    ".g::first-line{font-size:1.2em} .h::first-letter{font-size:3em} "
                    ".h::first-line{font-weight:bold}</style>") +
        c.content);
    EXPECT_EQ(laid.box("t").x, c.left) << c.content;
    if (c.height >= 0) {
      EXPECT_EQ(laid.box("p").height, c.height) << c.content;
    }
  }
}

TEST(RenderLayers, ZOrderAndNormalFlowLists) {
  const Laid laid = layOut(
      "<!DOCTYPE html><div id=a style='position:relative;z-index:2'>a</div>"
      "<div id=b style='position:absolute;z-index:-1;top:0'>b</div>"
      "<div id=c style='overflow:hidden;height:10px'>c</div>"
      "<div id=d style='position:relative;z-index:1'>d</div>");
  RenderLayer* root = laid.view->renderView()->layer();
  ASSERT_TRUE(root);
  root->updateZOrderLists();
  ASSERT_TRUE(root->negZOrderList() && root->posZOrderList() && root->normalFlowList());
  EXPECT_EQ((*root->negZOrderList())[0]->renderer(), laid.rendererOf("b"));
  ASSERT_EQ(root->posZOrderList()->size(), 2u);
  EXPECT_EQ((*root->posZOrderList())[0]->renderer(), laid.rendererOf("d"));
  EXPECT_EQ((*root->normalFlowList())[0]->renderer(), laid.rendererOf("c"));
  IntRect bounds, background, foreground, outline;
  RenderLayer* c = laid.rendererOf("c")->layer();
  c->calculateRects(root, {0, 0, 600, 800}, bounds, background, foreground, outline);
  EXPECT_EQ(foreground.height, 10);
  EXPECT_TRUE(c->intersectsDamageRect(bounds, {0, 0, 600, 800}, root));
  EXPECT_FALSE(c->intersectsDamageRect(bounds, {0, 5000, 600, 800}, root));
}

TEST(FrameViewLayout, PendingResizeAndTextZoom) {
  Laid laid = layOut("<!DOCTYPE html><p id=p>Zoomed text</p>");
  EXPECT_FALSE(laid.view->layoutPending());
  const int before = laid.box("p").height;
  laid.view->setTextZoomFactor(2);
  EXPECT_TRUE(laid.view->layoutPending());
  laid.view->layout();
  EXPECT_GE(laid.box("p").height, 2 * before - 2);
  laid.view->resize(300, 400);
  EXPECT_TRUE(laid.view->layoutPending());
  laid.view->layout();
  EXPECT_EQ(laid.box("p").width, 300 - 16);
  EXPECT_EQ(laid.view->renderView()->height(), 400);  // at least the page
}

TEST(LayoutLimits, DeepNestingHugeFontsAndLongTextStayBounded) {
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<div><span>";
  deep += "deep";
  const Laid nested = layOut(deep);
  int depth = 0;
  for (RenderObject* o = nested.view->renderView(); o; o = o->firstChild()) ++depth;
  EXPECT_LE(depth, 300);
  const Laid huge = layOut("<p style='margin:0;font-size:1000000px;letter-spacing:1e9px'>x y</p>");
  EXPECT_LT(huge.view->contentsHeight(), 100000);  // the font size is clamped
  const Laid longText = layOut("<p>" + std::string(200000, 'a') + " b</p>");
  EXPECT_GT(longText.view->contentsHeight(), 0);
  // Border widths are clamped as other lengths are (a huge one made every
  // place after it infinite).
  const Laid bordered = layOut(
      "<p id=p style='margin:0;border:solid;border-width:1e40px 0 0 1e40px'>x</p><p id=q>y</p>");
  EXPECT_GT(bordered.box("q").y, 1000000);
  EXPECT_LT(bordered.box("q").y, 100000000);
  EXPECT_LT(bordered.box("p").width, 100000000);
}

// A scroller far wider and taller than an int can count keeps its bars
// whole: they are cut only to a padding box thinner than they are.
TEST(LayoutLimits, ScrollBarsOfHugeAndThinBoxesKeepTheirThickness) {
  struct Case {
    const char* size;
    int width, height;  // the gutter
  } cases[] = {
      {"width:1e30px;height:1e30px", 12, 12},
      {"width:200px;height:100px", 12, 12},
      {"width:5px;height:3px", 5, 3},
      {"width:0;height:0", 0, 0},
  };
  for (const Case& c : cases) {
    const Laid laid = layOut(
        "<!DOCTYPE html><style>#d::-webkit-scrollbar{width:12px;height:12px}</style>"
        "<div id=d style='overflow:scroll;" +
        std::string(c.size) + "'>x</div>");
    const auto* d = static_cast<const RenderBox*>(laid.rendererOf("d"));
    ASSERT_TRUE(d) << c.size;
    EXPECT_EQ(d->scrollbarGutter().width, c.width) << c.size;
    EXPECT_EQ(d->scrollbarGutter().height, c.height) << c.size;
  }
}

TEST(Fonts, WholePixelMetricsVoicingMarksAndOpportunities) {
  FontDescription d;
  d.families = {{u"serif", true}};
  d.size = 16;
  const Font font(d);
  const FontMetrics& m = font.fontMetrics();
  EXPECT_EQ(m.ascent, 15);  // DejaVu Serif: 14.85 rounded
  EXPECT_EQ(m.descent, 4);
  EXPECT_EQ(m.lineSpacing(), 19);
  const UChar ka[] = {0x304B, 0x3099};
  EXPECT_EQ(WidthIterator::normalizeVoicingMarks(ka, 2, 0), 0x304C);
  const UChar text[] = {'a', ' ', 'b', 0x4EBA, 0x3002};
  EXPECT_EQ(WidthIterator::expansionOpportunityCount(text, 5), 3u);
  // A run measures the same on both paths of Font::width.
  const String word = u"Layout";
  EXPECT_NEAR(font.width(TextRun{word.data(), 6}),
              font.width(TextRun{word.data(), 6}, 0, 3) + font.width(TextRun{word.data(), 6}, 3, 6),
              0.01);
  const String arabic = u"\u0645\u0631\u062D\u0628\u0627";
  const FloatRect r =
      font.selectionRectForComplexText(TextRun{arabic.data(), 5, 0, 0, true}, 0, 0, 19, 0, 2);
  EXPECT_GT(r.width, 0);
  EXPECT_GT(r.x, 0);  // the first characters are on the right
}

// Spaced-out letters take no ligatures, and the spacing follows every
// character, the last one too: "fi" then measures its two letters apart
// plus twice the spacing, where unspaced the font joins them into one
// narrower glyph.
// ex is the primary font's x-height and ch the advance of its "0", each
// font its own (a font size in ex takes the parent's font). Sizes as
// Chromium has them at 200 px, where its hinting leaves them whole.
TEST(Fonts, ExAndChAreTheXHeightAndTheAdvanceOfTheZeroOfTheFaceTheStyleChooses) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='margin:0'>"
      "<div id=sans style=\"font:200px 'DejaVu Sans';height:1ex;width:1ch\"></div>"
      "<div id=serif style=\"font:200px 'DejaVu Serif';height:1ex;width:1ch\"></div>"
      "<div id=mono style='font:200px monospace;height:1ex;width:1ch'></div>"
      "<div style=\"font:200px 'DejaVu Serif'\"><div id=sized style='font-size:1ex;"
      "font-family:monospace;width:1ch;height:1px'></div></div>"
      // The face the weight and font-stretch choose (the nearest narrower
      // width, the normal one when the family has no wider face).
      "<div id=bold style=\"font:bold 200px 'DejaVu Serif';width:1ch\"></div>"
      "<div id=condensed style=\"font:200px 'DejaVu Sans';font-stretch:condensed;width:1ch\"></div>"
      "<div id=semi style=\"font:200px 'DejaVu Sans';font-stretch:semi-condensed;width:1ch\"></div>"
      "<div id=wide style=\"font:200px 'DejaVu Sans';font-stretch:ultra-expanded;width:1ch\"></div>"
      "<div id=both style=\"font:condensed bold 200px 'DejaVu Serif';width:1ch\"></div>"
      // A width as a percentage: the nearest keyword width at or below it
      // under 100%, at or above it over (it was not taken).
      "<div id=p80 style=\"font:200px 'DejaVu Sans';font-stretch:80%;width:1ch\"></div>"
      "<div id=p99 style=\"font:200px 'DejaVu Sans';font-stretch:99.5%;width:1ch\"></div>"
      "<div id=p100 style=\"font:200px 'DejaVu Sans';font-stretch:100%;width:1ch\"></div>"
      "<div id=p130 style=\"font:200px 'DejaVu Sans';font-stretch:130%;width:1ch\"></div>"
      "<div style=\"font:200px 'DejaVu Sans';font-stretch:condensed\">"
      "<div id=negative style='font-stretch:-10%;width:1ch'></div></div>",
      600, 800);
  const struct {
    const char* id;
    float width, height;
  } cases[] = {
      {"sans", 127.23f, 109.36f}, {"serif", 127.23f, 104},    {"mono", 120.41f, 109.36f},
      {"sized", 62.6f, 1},  // 104 px of monospace
      {"bold", 139.16f, -1},      {"condensed", 114.45f, -1}, {"semi", 114.45f, -1},
      {"wide", 127.23f, -1},      {"both", 125.19f, -1},      {"p80", 114.45f, -1},
      {"p99", 114.45f, -1},       {"p100", 127.23f, -1},      {"p130", 127.23f, -1},
      {"negative", 114.45f, -1},  // invalid: the inherited width
  };
  for (const auto& c : cases) {
    const RenderObject* o = laid.rendererOf(c.id);
    ASSERT_TRUE(o && o->isBox()) << c.id;
    const auto* box = static_cast<const RenderBox*>(o);
    EXPECT_NEAR(box->width(), c.width, 1) << c.id;
    if (c.height >= 0) {
      EXPECT_NEAR(box->height(), c.height, 1) << c.id;
    }
  }
}

TEST(Fonts, LetterSpacingTurnsLigaturesOffAndFollowsEveryCharacter) {
  FontDescription plain;
  plain.families = {{u"serif", true}};
  plain.size = 20;
  auto widthOf = [](const FontDescription& d, std::u16string_view text) {
    return shapeText(Font(d), text, false, nullptr).width(0, static_cast<unsigned>(text.size()));
  };
  const float f = widthOf(plain, u"f"), i = widthOf(plain, u"i");
  const ShapedText joined = shapeText(Font(plain), u"fi", false, nullptr);
  ASSERT_EQ(joined.advances[1], 0) << "the serif face's fi ligature is the premise";
  ASSERT_LT(joined.width(0, 2), f + i - 0.1f);
  for (const float spacing : {2.0f, -1.0f, 0.5f}) {
    SCOPED_TRACE(spacing);
    FontDescription spaced = plain;
    spaced.letterSpacing = spacing;
    const ShapedText apart = shapeText(Font(spaced), u"fi", false, nullptr);
    EXPECT_NE(apart.advances[1], 0);
    EXPECT_NEAR(apart.width(0, 2), f + i + 2 * spacing, 0.01);
    // Across words: each of the 19 characters adds the spacing once.
    const std::u16string_view words = u"first office flight";
    float letters = 0;
    for (size_t k = 0; k < words.size(); ++k) letters += widthOf(plain, words.substr(k, 1));
    EXPECT_NEAR(widthOf(spaced, words), letters + 19 * spacing, 0.05);
  }
}

TEST(InlineLayout, LineHeightsScaledFromTheFontSizeAddUpOnTheLayoutGrid) {
  // Ten lines: each line height a number times the font size on the 1/64 px
  // grid before they add up, as the reference engine lays them out (the
  // font size rounded to the grid, the product cut down to it).
  struct Case {
    const char* style;
    float tenLines;
  } cases[] = {
      {"font-size:14pt;line-height:1.75", 10 * 2091 / 64.0f},     // 32.667 -> 32.672
      {"font-size:15px;line-height:1.5", 225},                    // already on the grid
      {"font-size:18.72px;line-height:1.25", 10 * 1497 / 64.0f},  // 23.4 -> 23.391
      {"font-size:13.6px;line-height:1.25", 10 * 1087 / 64.0f},   // 17 -> 16.984
      {"font-size:12pt;line-height:1.15", 10 * 1177 / 64.0f},     // 18.4 -> 18.391
      {"font-size:10px;line-height:0.7", 70},                     // 7, not a unit less
      // A length, or a percentage (a length once computed), rounded to the
      // grid (they were left off it: ten lines of 18.4 px a 16th short).
      {"font-size:16px;line-height:115%", 10 * 1178 / 64.0f},    // 18.4 -> 18.406
      {"font-size:16px;line-height:18.4px", 10 * 1178 / 64.0f},  // 18.4 -> 18.406
      {"font-size:16px;line-height:1.15em", 10 * 1178 / 64.0f},  // 18.4 -> 18.406
      {"font-size:12px;line-height:133%", 10 * 1021 / 64.0f},    // 15.96 -> 15.953
      {"font-size:32px;line-height:120%", 10 * 2458 / 64.0f},    // 38.4 -> 38.406
  };
  for (const Case& c : cases) {
    const Laid laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0'><p id=p style='") + c.style +
               ";margin:0'>1<br>2<br>3<br>4<br>5<br>6<br>7<br>8<br>9<br>0</p>");
    const auto* p = static_cast<const RenderBox*>(laid.rendererOf("p"));
    ASSERT_TRUE(p) << c.style;
    EXPECT_NEAR(p->height(), c.tenLines, 0.001) << c.style;
  }
}

// Pango matches and sorts a new fontset on a thread of its own; a cache
// dropped or invalidated while that work was under way let the thread free
// what the clearing changed under it (a division by zero in a hash table,
// the process killed, within a few hundred rounds). Rounds of fontsets of
// new families, each followed by a clearing, run through.
// Loads a fontset of each of count families that no font has (new ones
// each round), takes a font of it first when asked, and lets it go.
void loadFontsetsOfNewFamilies(const std::string& prefix, int round, int count, bool takeFont) {
  FontCache& cache = FontCache::singleton();
  for (int k = 0; k < count; ++k) {
    const std::string name = prefix + " " + std::to_string(round) + " " + std::to_string(k);
    PangoFontDescription* description = pango_font_description_from_string(name.c_str());
    PangoFontset* set = pango_font_map_load_fontset(cache.fontMap(), cache.context(), description,
                                                    pango_language_get_default());
    pango_font_description_free(description);
    ASSERT_TRUE(set);
    if (PangoFont* font = takeFont ? pango_fontset_get_font(set, 'a') : nullptr)
      g_object_unref(font);
    g_object_unref(set);
  }
}

TEST(Fonts, CachesClearedWhileFontsetsAreSortedLeaveThemWhole) {
  for (int round = 0; round < 300; ++round) {
    loadFontsetsOfNewFamilies("Unknown", round, 16, true);
    if (round % 2)
      FontCache::singleton().invalidate();
    else
      FontCache::release();
  }
}

// Fontsets let go of as soon as they are loaded, before Pango's threads
// have matched or sorted them, while new ones are loaded and the caches
// cleared: the threads' work for them ends on fontsets still whole.
TEST(Fonts, FontsetsLetGoOfAtOnceOutliveTheWorkOnThem) {
  for (int round = 0; round < 200; ++round) {
    loadFontsetsOfNewFamilies("Dropped", round, 32, false);
    FontCache::singleton().invalidate();
  }
}

// Text a face of the style lacks is drawn in the regular face of the font
// chosen for it, also where that font is another face of the same family:
// Arabic in bold oblique DejaVu Sans (which has none) takes the regular
// face's advances, as in Chromium, where plain bold has Arabic of its own.
// (It took the bold face's: 46 px for 39.)
TEST(Fonts, AFallbackFaceOfThePrimaryFamilyIsTakenRegular) {
  const Laid laid = layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style=\"margin:0;font:16px 'DejaVu Sans'\"><p>"
      "<b><i id=a>\u0639\u0644\u064A\u0643\u0645</i></b> <span "
      "id=b>\u0639\u0644\u064A\u0643\u0645</span> <b "
      "id=c>\u0639\u0644\u064A\u0643\u0645</b></p>");
  EXPECT_NEAR(textWidth(laid, "a"), 39.16, 0.5);
  EXPECT_NEAR(textWidth(laid, "b"), 39.16, 0.5);
  EXPECT_NEAR(textWidth(laid, "c"), 45.84, 0.5);
}

TEST(Fonts, AFamilyThatCannotDrawASpaceIsNeverThePrimaryFont) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  FontCache& cache = FontCache::singleton();
  FontFaceTraits digits;
  digits.ranges = {{'0', '9'}};
  ASSERT_TRUE(cache.addCustomFace("book.css#digits", u"Digits Only", bytes, digits));
  FontDescription serif;
  serif.families = {{u"serif", true}};
  const FontMetrics standard = Font(serif).fontMetrics();
  struct Case {
    const char* what;
    std::vector<FontFamilyName> families;
  } cases[] = {
      {"before a generic family", {{u"Digits Only", false}, {u"serif", true}}},
      {"alone: the standard font", {{u"Digits Only", false}}},
  };
  for (const Case& c : cases) {
    FontDescription d;
    d.families = c.families;
    const Font font(d);
    EXPECT_FALSE(font.primaryFont()->isCustomFont()) << c.what;
    EXPECT_EQ(font.fontMetrics().ascent, standard.ascent) << c.what;
    EXPECT_EQ(font.fontMetrics().descent, standard.descent) << c.what;
  }
}

TEST(Fonts, FamiliesThatAreNotInstalledFallToTheStandardFontOrTheirGenericFamily) {
  // The font configuration would answer a name it does not know with a
  // face of its own choosing (here IPA Mincho): the standard font draws
  // the text instead, as in browsers, unless the list names a generic
  // family.
  const std::u16string word = u"Abcdef";
  auto widthOf = [&](std::vector<FontFamilyName> families) {
    FontDescription d;
    d.families = std::move(families);
    d.size = 20;
    return Font(d).width(TextRun{word.data(), static_cast<unsigned>(word.size())});
  };
  const float serif = widthOf({{u"serif", true}});
  const float mono = widthOf({{u"monospace", true}});
  ASSERT_GT(std::fabs(serif - mono), 1);
  struct Case {
    const char* what;
    std::vector<FontFamilyName> families;
    float width;
  } cases[] = {
      {"an unknown name", {{u"No Such Face", false}}, serif},
      {"two unknown names", {{u"No Such Face", false}, {u"Nor This", false}}, serif},
      {"an unknown name before a generic", {{u"No Such Face", false}, {u"monospace", true}}, mono},
  };
  for (const Case& c : cases) EXPECT_NEAR(widthOf(c.families), c.width, 0.01) << c.what;
}

TEST(Fonts, FaceOfAFontFaceRuleAnswersToItsFamilyAsACustomFont) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 1000u);
  FontCache& cache = FontCache::singleton();
  EXPECT_FALSE(cache.addCustomFace("broken", u"Broken Face", std::string(500, 'x'), {}));
  EXPECT_FALSE(cache.addCustomFace("truncated", u"Broken Face", bytes.substr(0, 200), {}));
  ASSERT_TRUE(cache.addCustomFace("book.css#mono", u"Book Face", bytes, {}));
  FontDescription d;
  d.families = {{u"Book Face", false}};
  const Font font(d);
  EXPECT_TRUE(font.primaryFont()->isCustomFont());
  const String narrow = u"iii", wide = u"MMM";
  EXPECT_NEAR(font.width(TextRun{narrow.data(), 3}), font.width(TextRun{wide.data(), 3}), 0.01);
  d.families = {{u"serif", true}};
  EXPECT_FALSE(Font(d).primaryFont()->isCustomFont());
}

// Hooks: every call recorded with what it was given; the answers the test
// sets change the lines.
struct Call {
  int slot;
  int character;
  float width;
};
std::vector<Call> g_calls;
bool g_justify = true;
int g_noStart = -1;        // a character that may not start a line
int g_tableShift = 0;      // added to table row and cell offsets
float g_rubyShift = 0;     // added to a ruby box's mapping
float g_rubyShare = 0;     // given to a ruby run of a justified line
int g_upright = -1;        // a character the font hook sets upright
bool g_lineRects = false;  // the line-box hook answers with its rectangles
bool g_imageRuns = false;  // pictures add a justification opportunity

struct RecordingRenderHelper : RenderHelper {
  void PreProcess() override {}
  void Process() override {}
  void* self() override { return this; }
  void RenderBlockFirstLetterProcess(StringImpl* text, int start, int length,
                                     RenderStyle*) override {
    g_calls.push_back({3, text ? text->string()[start] : 0, float(length)});
  }
  void RenderBlockLineLayoutPreProcess(const RenderBlock*, const BidiRun* run, bool,
                                       float available, float& total,
                                       bool& justify) const override {
    g_calls.push_back({4, run ? int(run->stop - run->start) : -1, available - total});
    justify = g_justify;
  }
  void RenderBlockLineLayoutProcess(const BidiRun* run, ETextAlign align, bool& extraCases,
                                    std::vector<unsigned>& opportunities,
                                    unsigned& total) override {
    // Recorded: 1 for a ruby run, 2 for a picture.
    const bool ruby = run && run->object && run->object->isRubyRun();
    const bool picture = run && run->object && run->object->isReplaced();
    g_calls.push_back({5, align, ruby ? 1.0f : picture ? 2.0f : 0.0f});
    if (g_imageRuns && picture) {
      extraCases = true;
      opportunities.push_back(1);
      ++total;
    }
  }
  bool RenderBlockLineLayoutPostProcess(BidiRun* run, std::vector<unsigned>&, unsigned&,
                                        unsigned long&, const float& available, float&) override {
    const bool ruby = run && run->object && run->object->isRubyRun();
    g_calls.push_back({6, ruby, available});
    if (ruby && run->box) run->box->setLogicalWidth(run->box->logicalWidth() + g_rubyShare);
    // A picture takes 6 px when it has an opportunity of its own.
    const bool picture = run && run->object && run->object->isReplaced();
    if (g_imageRuns && picture && run->box) run->box->setLogicalWidth(run->box->logicalWidth() + 6);
    return true;
  }
  void RenderBlockLineLayoutInlinePreProcess(RootInlineBox*, const bool&, BidiRun*, RenderStyle*,
                                             int&) override {
    g_calls.push_back({7, 0, 0});
  }
  void PreProcessPunctuation(const UChar& current, const UChar&, unsigned, bool&,
                             int&) const override {
    g_calls.push_back({8, current, 0});
  }
  void NextLinePreProcess(float& width, float&, float, bool&, bool&, bool, InlineIterator*,
                          RenderObject*) override {
    g_calls.push_back({9, 0, width});
  }
  void NextLineProcess(UChar c, bool& canStart, bool&, bool&, bool, InlineIterator* lineBreak,
                       RenderObject* object, int, int, float, float available) override {
    g_calls.push_back({10, c, available});
    if (c == g_noStart) canStart = false;
    EXPECT_TRUE(lineBreak && object && object->isText());
  }
  void NextLinePostProcess(float width, bool, InlineIterator*, RenderObject*, int, int) override {
    g_calls.push_back({11, 0, width});
  }
  void NextLineCheck(UChar c, bool& result) override {
    g_calls.push_back({12, c, 0});
    result = c == '.' || c == ',';
  }
  void NextLineTest(RenderObject* object, float& width, float&, InlineIterator*) override {
    g_calls.push_back({13, object && object->isText(), width});
  }
  void InlineTextBoxEmphasisOrigin(const RenderCombineText*, const FloatPoint&, const FloatRect&,
                                   const Font&, const FloatPoint&, FloatPoint&) override {}
  void InlineTextBoxPaint(RenderStyle*, const Font&, FloatPoint&) override {}
  void RenderRubyProcess(const RenderBox* box, RenderBoxModelObject* repaintContainer, bool fixed,
                         bool useTransforms, TransformState& state) override {
    const RenderBlock* block = box ? box->containingBlock() : nullptr;
    g_calls.push_back({16, block && block->writingMode() == EWritingMode::VerticalRl,
                       float(box && box->isRubyText())});
    if (box && box->isRubyText()) state.move(g_rubyShift, 0);
    if (block) block->mapLocalToContainer(repaintContainer, fixed, useTransforms, state);
  }
  bool RenderLineBoxContainerProcess(std::vector<IntRect>& rects, int tx, int ty,
                                     InlineFlowBox* box, RenderStyle* style) override {
    g_calls.push_back({17, tx, float(ty)});
    EXPECT_TRUE(box && style);
    if (!g_lineRects) return false;
    rects.push_back({tx, ty, 1, 1});
    return true;
  }
  void RenderTableRowOffsetFromContainer(const RenderTableRow* row, RenderObject* container,
                                         const IntPoint&, IntSize& offset) const override {
    EXPECT_EQ(container, row ? row->parent() : nullptr);
    g_calls.push_back({18, offset.height, 0});
    offset.height += g_tableShift;
  }
  void RenderTableCellOffsetFromContainer(const RenderTableCell*, IntSize& offset) const override {
    g_calls.push_back({19, offset.width, 0});
    offset.width += g_tableShift;
  }
  bool RenderTextDecorationProcess(const InlineTextBox*, int&, float&, FloatPoint&) override {
    return false;
  }
  bool RenderTextDecorationCheck(const InlineTextBox*) override { return false; }
  void RenderImageDecorationProcess(RenderBox*, GraphicsContext*, const FloatPoint&) override {}
  void RenderAlignedDecoration(const InlineBox*, GraphicsContext*, const FloatPoint&,
                               const FloatSize&, ETextDecoration) override {}
  Document* document() override { return document_; }
  void setDocument(Document* d) override { document_ = d; }
  Color PreprocessTextColor(const Color& c) const override { return c; }
  Color PreprocessBackgroundColor(const Color& c) const override { return c; }
  Document* document_ = nullptr;
};

struct RecordingFontHelper : FontHelper {
  void PreProcess() override {}
  void Process() override {}
  void* self() override { return this; }
  bool CJKPreProcess(int c) const override {
    g_calls.push_back({103, c, 0});
    return Font::isCJKIdeographOrSymbol(c);
  }
  bool FontPreProcess(int) const override { return true; }
  void ProcessExpansion(const UChar*, unsigned, unsigned, float, float&, bool&, float&,
                        GlyphBuffer*) const override {
    g_calls.push_back({105, 0, 0});
  }
  void FontGlyphsProcess(cairo_t*, const SimpleFontData*, cairo_glyph_t*, int) override {}
  bool FontProcess(const SimpleFontData*, unsigned short, float&) override { return true; }
  void SimpleFontDataPreProcess(const FontPlatformData& data, cairo_text_extents_t*,
                                FontMetrics* metrics) override {
    g_calls.push_back({108, 0, data.size()});
    EXPECT_TRUE(metrics && data.scaledFont());
  }
  float SimpleFontDataWidth(const SimpleFontData* font, int c,
                            unsigned short glyph) const override {
    g_calls.push_back({109, c, 0});
    return font->widthForGlyph(glyph);
  }
  void SimpleFontDataProcess(SimpleFontData* font, cairo_font_extents_t*) override {
    g_calls.push_back({110, 0, font->size()});
  }
  void ProcessCollapsing(WidthIterator* it, int c, int, unsigned, GlyphBuffer*,
                         const SimpleFontData*, float& width, float&,
                         const LanguageOptions*) const override {
    g_calls.push_back({111, c, width});
    EXPECT_TRUE(it);
  }
  float PaddingProcess(const SimpleFontData*) const override { return 1; }
  void TextOrientationProcess(int c, TextOrientation& orientation) const override {
    g_calls.push_back({113, c, float(orientation)});
    if (c == g_upright) orientation = TextOrientationUpright;
  }
};

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    WebKitExtensionRegistry::Release();
    auto* registry = WebKitExtensionRegistry::Instance();
    registry->RegisterExtensionProvider(
        WebKitExtensionProvider<RenderHelper, RecordingRenderHelper>::Instance(), "RenderHelper");
    registry->RegisterExtensionProvider(
        WebKitExtensionProvider<FontHelper, RecordingFontHelper>::Instance(), "FontHelper");
    FontCache::singleton().invalidate();  // font set-up runs the hooks again
    g_calls.clear();
    g_justify = true;
    g_noStart = -1;
    g_tableShift = 0;
    g_rubyShift = g_rubyShare = 0;
    g_upright = -1;
    g_lineRects = false;
    g_imageRuns = false;
  }
  void TearDown() override {
    WebKitExtensionRegistry::Release();
    FontCache::singleton().invalidate();
  }
  static int count(int slot) {
    int n = 0;
    for (const Call& c : g_calls) n += c.slot == slot;
    return n;
  }
};

const char kJustified[] =
    "<!DOCTYPE html><body style='margin:0'><p id=p style='width:200px;text-align:justify'>"
    "The quick brown fox jumps over the lazy dog and keeps on running.</p>";

TEST_F(Hooks, EverySlotIsCalledAtItsPointWithItsArguments) {
  const Laid laid = layOut(
      std::string("<style>#f::first-letter{color:red}</style><p id=f>Drop</p>") + kJustified);
  for (int slot : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 103, 105, 108, 109, 110, 111})
    EXPECT_GT(count(slot), 0) << "slot " << slot;
  for (const Call& c : g_calls) {
    if (c.slot == 3) {
      EXPECT_EQ(c.character, 'D');
      EXPECT_EQ(c.width, 1);
    }
    if (c.slot == 4) {
      EXPECT_GE(c.width, 0);  // free space of a full line
    }
    if (c.slot == 6 || (c.slot == 10 && c.width > 0)) {
      EXPECT_EQ(c.width, 200);  // the available width
    }
    if (c.slot == 108 || c.slot == 110) {
      EXPECT_GT(c.width, 0);
    }
    if (c.slot == 13) {
      EXPECT_EQ(c.character, 1);  // at a text object
    }
  }
  // Every character of the simple path went through the width hook.
  int letters = 0;
  for (const Call& c : g_calls) letters += c.slot == 109 && c.character == 'q';
  EXPECT_GE(letters, 1);
}

TEST_F(Hooks, ChangedAnswersChangeTheLines) {
  const Laid justified = layOut(kJustified);
  const auto widths = [](const Laid& laid) {
    std::vector<int> out;
    auto* text = static_cast<RenderText*>(laid.rendererOf("p")->firstChild());
    for (InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox())
      out.push_back(static_cast<int>(b->logicalWidth()));
    return out;
  };
  const std::vector<int> spread = widths(justified);
  g_justify = false;
  const std::vector<int> ragged = widths(layOut(kJustified));
  ASSERT_EQ(spread.size(), ragged.size());
  EXPECT_EQ(spread[0], 200);
  EXPECT_LT(ragged[0], 200);  // justify false: the line keeps its width
  const std::vector<unsigned> before = justified.lineStarts("p");
  ASSERT_GE(before.size(), 2u);
  g_justify = true;
  g_noStart = kJustified[std::string(kJustified).find("The quick") + before[1]];
  const std::vector<unsigned> after = layOut(kJustified).lineStarts("p");
  EXPECT_NE(before, after);  // the second line may not start with that letter
}

TEST_F(Hooks, PicturesAreJustificationRunsWhenTheHookSaysSo) {
  // A justified line of two words around a picture: without its own
  // opportunity the picture keeps its width; with one it takes a share.
  const char markup[] =
      "<!DOCTYPE html><body style='margin:0'><p id=p style='width:300px;text-align:justify'>"
      "aa <img id=i width=20 height=10>bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt "
      "uu vv ww xx yy zz</p>";
  const Laid plain = layOut(markup);
  bool sawPicture = false;
  for (const Call& c : g_calls) sawPicture |= c.slot == 5 && c.width == 2;
  EXPECT_TRUE(sawPicture);  // slot 5 is asked about the picture's run
  auto* picture = static_cast<RenderReplaced*>(plain.rendererOf("i"));
  ASSERT_TRUE(picture && picture->inlineBoxWrapper());
  EXPECT_EQ(picture->inlineBoxWrapper()->logicalWidth(), 20);
  g_imageRuns = true;
  const Laid spread = layOut(markup);
  picture = static_cast<RenderReplaced*>(spread.rendererOf("i"));
  ASSERT_TRUE(picture && picture->inlineBoxWrapper());
  EXPECT_EQ(picture->inlineBoxWrapper()->logicalWidth(), 26);  // the hook's share
  EXPECT_EQ(picture->width(), 20);                             // the picture itself keeps its size
}

const char kTable[] =
    "<!DOCTYPE html><body style='margin:0'><table style='border-spacing:0'>"
    "<tr><td>a</td><td id=c>b</td></tr><tr id=r><td id=d>c</td></tr></table>";

TEST_F(Hooks, TableRowAndCellOffsetsGoThroughTheHook) {
  const Laid plain = layOut(kTable);
  const IntRect cell = plain.box("c"), lower = plain.box("d"), row = plain.box("r");
  ASSERT_GT(count(18), 0);
  ASSERT_GT(count(19), 0);
  for (const Call& c : g_calls) {
    if (c.slot == 19) {
      EXPECT_GE(c.character, 0);  // the cell's x in its row
    }
  }
  g_tableShift = 7;
  const Laid moved = layOut(kTable);
  EXPECT_EQ(moved.box("c").x, cell.x + 7);   // the cell's answer
  EXPECT_EQ(moved.box("d").y, lower.y + 7);  // the row's answer
  EXPECT_EQ(moved.box("r").y, row.y + 7);
}

// Vertical-rl: two justified lines with a ruby run and a span, a Latin
// letter in the second.
const char kVertical[] =
    "<!DOCTYPE html><body style='margin:0;writing-mode:vertical-rl;font:20px/40px IPAMincho'>"
    "<p id=p style='margin:0;height:210px;text-align:justify'>漢字<ruby id=r>漢<rt id=t>かん"
    "</rt></ruby>を書く。<span id=s>縦書きの文章</span>はAで終わる</p>";

TEST_F(Hooks, FlippedBlocksCallTheVerticalSlotsWithTheirArguments) {
  const Laid laid = layOut(kVertical);
  // Every character of the vertical lines went through the font hook, as
  // mixed (vertical-right) text.
  int orientations = 0, latin = 0;
  for (const Call& c : g_calls)
    if (c.slot == 113) {
      ++orientations;
      latin += c.character == 'A';
      EXPECT_EQ(c.width, float(TextOrientationVerticalRight));
    }
  EXPECT_GE(orientations, 20);
  EXPECT_GE(latin, 1);
  // The ruby run is a justification run of its line.
  bool rubyCounted = false, rubyShared = false;
  for (const Call& c : g_calls) {
    rubyCounted |= c.slot == 5 && c.width == 1;
    rubyShared |= c.slot == 6 && c.character == 1;
  }
  EXPECT_TRUE(rubyCounted);
  EXPECT_TRUE(rubyShared);
  // Mapping the annotation goes through the ruby hook, under a vertical-rl
  // containing block.
  g_calls.clear();
  const IntRect text = laid.box("t");
  EXPECT_GT(count(16), 0);
  for (const Call& c : g_calls) {
    if (c.slot != 16) continue;
    EXPECT_EQ(c.character, 1);
  }
  EXPECT_GT(text.x, 600 - 40);  // right of the first column's base
  // The span's line boxes: the hook gets the block's right edge and top.
  g_calls.clear();
  std::vector<IntRect> rects;
  static_cast<RenderInline*>(laid.rendererOf("s"))->absoluteRects(rects);
  ASSERT_EQ(count(17), int(rects.size()));
  for (const Call& c : g_calls) {
    if (c.slot != 17) continue;
    EXPECT_EQ(c.character, 600);
    EXPECT_EQ(c.width, 0);
  }
  ASSERT_GE(rects.size(), 2u);    // the span runs over two lines
  EXPECT_EQ(rects[0].width, 20);  // the engine's own rectangles: a column each
  EXPECT_EQ(rects[0].x - rects[1].x, 40);
}

TEST_F(Hooks, AnswersOfTheVerticalSlotsMoveTheBoxes) {
  const Laid plain = layOut(kVertical);
  const IntRect text = plain.box("t"), run = plain.box("r");
  auto* last = static_cast<RenderText*>(plain.rendererOf("p")->lastChild());
  ASSERT_TRUE(last && last->isText());
  const float sideways = last->firstTextBox()->logicalWidth();
  g_rubyShift = 7;
  g_rubyShare = 5;
  g_upright = 'A';
  g_lineRects = true;
  const Laid moved = layOut(kVertical);
  EXPECT_EQ(moved.box("t").x, text.x + 7);           // the mapping's answer
  EXPECT_EQ(moved.box("r").height, run.height + 5);  // the run's share of the line
  auto* upright = static_cast<RenderText*>(moved.rendererOf("p")->lastChild());
  EXPECT_NE(upright->firstTextBox()->logicalWidth(), sideways);  // 'A' stands upright
  std::vector<IntRect> rects;
  static_cast<RenderInline*>(moved.rendererOf("s"))->absoluteRects(rects);
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(rects[0].width, 1);  // the hook's rectangles
}

// A wbr alone makes a line, as a text would (an empty inline makes none).
// Heights as Chromium lays them out.
TEST(InlineLayout, AWordBreakAloneMakesALine) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body><div id=a><wbr></div><div id=b> <wbr> </div><div id=c>a<br><wbr>"
      "</div><div id=d><span><wbr></span></div><div id=e><wbr><br></div>"
      "<div id=f style='white-space:pre'><wbr></div><div id=g><span></span></div></body>");
  for (const auto& [id, height] : std::vector<std::pair<const char*, int>>{
           {"a", 19}, {"b", 19}, {"c", 38}, {"d", 19}, {"e", 19}, {"f", 19}, {"g", 0}})
    EXPECT_EQ(laid.box(id).height, height) << id;
}

// An inline of direction rtl whose text runs left to right (it embeds
// nothing) puts its start edges (its right ones) on its first piece's
// right and its end edges on its last piece's left. Boxes as Chromium lays
// them out. (The edges stood in logical order: the left padding of a
// one-piece inline on its right, its box over the text before it.)
TEST(InlineLayout, ARightToLeftInlineInLeftToRightTextPutsItsEdgesByItsDirection) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='font:16px serif'><p>aa <span id=one style='direction:rtl;"
      "padding-left:20px;border-left:3px solid red;margin-left:10px'>abc</span> bb</p>"
      "<p>aa <span id=right style='direction:rtl;padding-right:20px;margin-right:7px'>abc def"
      "</span> bb</p><p style='width:120px'>aa <span id=two style='direction:rtl;"
      "padding-left:20px;padding-right:9px'>abc def ghi jkl mno</span> bb</p></body>");
  webengine_test::expectBoxesNear(laid, {
                                            {"one", 42.17f, 16, 51.75f, 19},
                                            {"right", 32.17f, 51, 79.47f, 19},
                                            {"two", 8, 86, 110.72f, 38},
                                        });
  // The first line's text follows "aa " directly; the second starts after
  // the left padding of the last piece.
  EXPECT_EQ(laid.lineStarts("two"), (std::vector<unsigned>{0, 8}));
}

// An isolated inline's content, at a higher level than the text after it,
// is reordered apart from that text: the isolation's end, at the
// paragraph's level, stands between them. Boxes as Chromium lays them out.
// (The isolate's right-to-left word ran on into the left-to-right word after
// it and the two swapped places.)
TEST(InlineLayout, AnIsolatedRunIsReorderedApartFromTheTextAfterIt) {
  const Laid laid = layOut(
      "<!DOCTYPE html><body style='font:16px serif'><p dir=rtl>\u05e1\u05e4\u05e8 <span id=a "
      "style='unicode-bidi:isolate'>\u05dc\u05d9\u05dc\u05d4  </span>   sit</p><p dir=rtl>"
      "\u05e1\u05e4\u05e8 <span id=b style='unicode-bidi:isolate'>\u05dc\u05d9\u05dc\u05d4 "
      "</span>sit</p><p dir=rtl>\u05e1\u05e4\u05e8 <span id=c style='unicode-bidi:isolate'>"
      "\u05dc\u05d9\u05dc\u05d4</span> sit</p></body>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 520.19f, 16, 37.31f, 19},
                                            {"b", 520.19f, 51, 37.31f, 19},
                                            {"c", 525.28f, 86, 32.22f, 19},
                                        });
}

}  // namespace
}  // namespace layout_test
