// Inlines that hold blocks: the inline's content before the first block
// ends the line before it, its content after the last begins the line
// after it, its edges stand at its start and end only, and its box is the
// union of its parts. Boxes as Chromium lays them out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/RenderText.h"

namespace block_in_inline_test {
namespace {

using namespace WebCore;
using webengine_test::layOut;

// The lines a block holds: the text of each, in order.
std::vector<std::string> lineTexts(const webengine_test::LaidOut& laid, const char* id) {
  std::vector<std::pair<int, std::string>> pieces;
  RenderObject* root = laid.rendererOf(id);
  for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
    if (!o->isText() || o->isBR()) continue;
    const auto* text = static_cast<const RenderText*>(o);
    for (const InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox()) {
      const std::string s = toUTF8(text->text().substr(b->start(), b->len()));
      const int y = static_cast<int>(
          text->absoluteRectOfLineRect({b->x(), b->y(), b->logicalWidth(), b->logicalHeight()}).y);
      if (!pieces.empty() && pieces.back().first == y)
        pieces.back().second += s;
      else
        pieces.push_back({y, s});
    }
  }
  std::vector<std::string> lines;
  for (auto& [y, s] : pieces) {
    const size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    lines.push_back(first == std::string::npos ? "" : s.substr(first, last + 1 - first));
  }
  return lines;
}

TEST(BlockInInline, TheLinesAroundTheBlocksStayWholeAndTheInlinesBoxJoinsItsParts) {
  const auto laid = layOut(
      "<!DOCTYPE html><style>body{margin:0;font:16px/20px 'DejaVu Serif'}"
      ".e{border:2px solid;padding:0 10px} div{width:300px}</style>"
      "<div id=p1>before <span id=a class=e>lazy<div id=b style='width:120px'>block</div>after"
      "</span> tail</div>"
      "<div><span id=c class=e><div id=d style='width:120px'>block</div></span></div>"
      "<div>x <span id=e style='position:relative;left:30px;top:5px'>rel"
      "<div id=f style='width:120px'>block</div></span> y</div>"
      "<div id=p4>one <b id=g>two <i id=h>three<div id=i>four</div>five</i> six</b> seven</div>"
      "<div id=p5>x <span id=j><div>a</div>mid<div>b</div></span> y</div>"
      "<div>text <span id=k><p id=l style='margin:0'>para</p></span></div>"
      "<div style='direction:rtl'>before <span id=m class=e>lazy"
      "<div id=n style='width:120px'>block</div>after</span> tail</div>"
      "<div><span id=o><div></div></span></div><div>x <span id=q><div></div></span></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 0, -2, 300, 63},
                                            {"b", 0, 20, 120, 20},
                                            // Its edges keep lines of their own.
                                            {"c", 0, 58, 300, 63},
                                            {"d", 0, 80, 120, 20},
                                            // The blocks move with it.
                                            {"e", 30, 125, 300, 40},
                                            {"f", 30, 145, 120, 20},
                                            {"g", 0, 180, 300, 59},
                                            {"h", 0, 180, 300, 59},
                                            {"i", 0, 200, 300, 20},
                                            // An empty part ending a line counts for nothing.
                                            {"j", 0, 260, 300, 60},
                                            {"k", 0, 360, 300, 20},
                                            {"l", 0, 360, 300, 20},
                                            {"m", 0, 378, 300, 63},
                                            {"n", 180, 400, 120, 20},
                                            // With no part that takes room, it
                                            // is empty where its last part is.
                                            {"o", 0, 440, 0, 0},
                                            {"q", 0, 460, 0, 0},
                                        });
  EXPECT_EQ(lineTexts(laid, "p1"),
            (std::vector<std::string>{"before lazy", "block", "after tail"}));
  EXPECT_EQ(lineTexts(laid, "p4"),
            (std::vector<std::string>{"one two three", "four", "five six seven"}));
  EXPECT_EQ(lineTexts(laid, "p5"), (std::vector<std::string>{"x", "a", "mid", "b", "y"}));
}

// An inline that ends with a block still ends on the line where the next
// such inline's content before its first block stands, and one that starts
// with a block starts on the line where the one before ends, each with its
// line height there, as Chromium lays them out (the line went without the
// inline part and its height: 6 pixels higher).
TEST(BlockInInline, NeighbouringInlinesOfBlocksShareTheLineBetweenThem) {
  const auto laid = layOut(
      "<!DOCTYPE html><style>body{margin:0;font:16px 'DejaVu Serif'}.t{line-height:32px}"
      "</style><div id=p1><span class=t><div>t</div></span><span id=a>q<div>d</div></span></div>"
      "<div id=p2><span id=b>e<div>d</div>f</span><span id=c class=t><div>x</div></span></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"p1", 0, 0, 600, 83},
                                            {"a", 0, 38, 600, 45},
                                            {"p2", 0, 83, 600, 102},
                                            {"b", 0, 83, 600, 63},
                                            {"c", 0, 153, 600, 32},
                                        });
}

// The start edges of an inline that holds a block, where they do not fit
// after the content before it, make a line of their own (where the block
// would have been): the text keeps its line and its alignment, as Chromium
// breaks before the block (the edges overflowed the text's line, which then
// stood at its start). Edges that fit stay on the text's line.
TEST(BlockInInline, StartEdgesThatDoNotFitBeforeTheBlockTakeALineOfTheirOwn) {
  const auto laid = layOut(
      "<!DOCTYPE html><style>body{margin:0;font:16px 'DejaVu Sans'}"
      ".p{width:300px;text-align:center}</style>"
      "<div id=p1 class=p><span id=t1>a by</span><b style='margin-left:280px'><div id=d1>z</div>"
      "</b></div>"
      "<div id=p2 class=p><span id=t2>a by</span><b style='margin-left:100px'><div id=d2>z</div>"
      "</b></div>"
      "<div id=p3 class=p>a by <b style='padding-left:50%;border-left:4px solid'><div id=d3>z"
      "</div>w</b></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"p1", 0, 0, 300, 57},
                                            {"t1", 133, 0, 35, 19},
                                            {"d1", 0, 38, 300, 19},
                                            {"p2", 0, 57, 300, 38},
                                            {"t2", 83, 57, 35, 19},
                                            {"d2", 0, 76, 300, 19},
                                            {"p3", 0, 95, 300, 57},
                                            {"d3", 0, 114, 300, 19},
                                        });
}

}  // namespace
}  // namespace block_in_inline_test
