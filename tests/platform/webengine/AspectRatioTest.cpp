// aspect-ratio on boxes that are not pictures: an auto height from the
// width, an auto width from a fixed height, the content's least size as the
// automatic minimum, min and max sizes, box-sizing, shrink-to-fit boxes and
// tables. The boxes are Chromium's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/FrameView.h"

namespace aspect_ratio_test {
namespace {

using namespace WebCore;

// x, y, width and height of the box of the element "t".
std::vector<int> boxOf(const std::string& body) {
  RefPtr<Document> document =
      webengine_test::parse("<!DOCTYPE html><body style='margin:0'>" + body);
  FrameView view(600, 800);
  view.setDocument(document.get());
  view.layout();
  Element* element = webengine_test::byId(*document, "t");
  for (RenderObject* o = view.renderView(); o; o = o->nextInPreOrder())
    if (element && o->node() == element) {
      const IntRect r = o->absoluteBoundingBoxRect();
      return {r.x, r.y, r.width, r.height};
    }
  return {};
}

std::vector<int> sizeOf(const std::string& body) {
  const std::vector<int> box = boxOf(body);
  return box.size() == 4 ? std::vector<int>{box[2], box[3]} : box;
}

// Content 60 px tall, 62 px at its narrowest.
const std::string kTall = "<div style='width:62px;height:60px'></div>";

TEST(AspectRatio, SizesFollowTheRatio) {
  const struct {
    std::string markup;
    std::vector<int> size;
  } cases[] = {
      {"<div id=t style='aspect-ratio:2'></div>", {600, 300}},
      {"<div id=t style='aspect-ratio:2;height:100px'></div>", {200, 100}},
      {"<div id=t style='aspect-ratio:2;width:100px'></div>", {100, 50}},
      {"<div id=t style='aspect-ratio:16 / 9;width:160px'></div>", {160, 90}},
      // The content's height is the least (min-height auto, overflow
      // visible); not with a min-height of 0, a clip or a percentage height.
      {"<div id=t style='aspect-ratio:4;width:100px'>" + kTall + "</div>", {100, 60}},
      {"<div id=t style='aspect-ratio:4;width:100px;min-height:0'>" + kTall + "</div>", {100, 25}},
      {"<div id=t style='aspect-ratio:4;width:100px;overflow:hidden'>" + kTall + "</div>",
       {100, 25}},
      {"<div id=t style='aspect-ratio:4;width:100px;height:50%'>" + kTall + "</div>", {100, 25}},
      // The ratio is the content box's, the border box's under border-box.
      {"<div id=t style='aspect-ratio:2;width:100px;padding:10px;border:5px solid'></div>",
       {130, 80}},
      {"<div id=t style='aspect-ratio:2;width:100px;padding:10px;border:5px solid;"
       "box-sizing:border-box'></div>",
       {100, 50}},
      // Min and max heights bound the height the ratio gives.
      {"<div id=t style='aspect-ratio:2;width:50%;max-height:100px'></div>", {300, 100}},
      {"<div id=t style='aspect-ratio:2;width:200px;min-height:150px'></div>", {200, 150}},
      {"<div id=t style='aspect-ratio:2;width:200px;max-height:50px'></div>", {200, 50}},
      // Shrink-to-fit boxes: the content's width, or the height's through
      // the ratio, never narrower than the content's narrowest.
      {"<div id=t style='float:left;aspect-ratio:2'>"
       "<div style='display:inline-block;width:40px;height:10px'></div></div>",
       {40, 20}},
      {"<div id=t style='float:left;aspect-ratio:2;height:40px'></div>", {80, 40}},
      {"<span id=t style='display:inline-block;aspect-ratio:3;height:20px'></span>", {60, 20}},
      {"<div id=t style='float:left;aspect-ratio:1 / 2;height:100px;padding:10px'>" + kTall +
           "</div>",
       {82, 120}},
      {"<div id=t style='position:absolute;aspect-ratio:2;height:30px'></div>", {60, 30}},
      // A max-width of min-content is the ratio's width.
      {"<div id=t style='aspect-ratio:3;height:100px;box-sizing:border-box;padding:10px;"
       "max-width:min-content'></div>",
       {300, 100}},
      {"<div id=t style='width:max-content;height:100px;aspect-ratio:3'>" + kTall + "</div>",
       {300, 100}},
      // Tables: the border box's.
      {"<div id=t style='display:table;aspect-ratio:2;width:100px'></div>", {100, 50}},
      {"<div id=t style='display:table;aspect-ratio:2;height:50px'></div>", {100, 50}},
      {"<table id=t style='aspect-ratio:2;width:100px'><tr><td></td></tr></table>", {100, 50}},
      // The height it gives is definite: percentages inside take it.
      {"<div style='width:100px;aspect-ratio:1'><div id=t style='height:50%'></div></div>",
       {100, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(sizeOf(c.markup), c.size) << c.markup;
  // The last child's end margin neither collapses through a box sized by
  // the ratio nor counts in the content's height (the next box stands
  // right below the child).
  EXPECT_EQ(boxOf("<div style='width:100px;aspect-ratio:4'><div style='margin:16px 0;"
                  "height:50px'></div></div><div style='height:10px'></div><div id=t></div>"),
            (std::vector<int>{0, 16 + 50 + 10, 600, 0}));
  // Inline boxes take none.
  const std::string inlineBlock =
      "<span style='display:inline-block;width:40px;height:10px'></span>";
  EXPECT_EQ(sizeOf("<span id=t style='aspect-ratio:2'>" + inlineBlock + "</span>"),
            sizeOf("<span id=t>" + inlineBlock + "</span>"));
}

// The fixed limits of the height carry over through the ratio to an auto
// width (the width's own limits winning over them), and the ratio sizes
// boxes and tables of vertical text too, from their inline size down the
// page. The boxes are Chromium's. (The width ignored the height's limits,
// and a vertical box took no ratio: none wide.)
TEST(AspectRatio, HeightLimitsCarryOverAndVerticalBoxesTakeTheRatio) {
  const std::string vertical = "<style>html{writing-mode:vertical-rl}</style>";
  const struct {
    std::string markup;
    std::vector<int> box;
  } cases[] = {
      {"<div id=t style='max-height:200px;aspect-ratio:2 / 1'></div>", {0, 0, 400, 200}},
      {"<div id=t style='min-height:400px;aspect-ratio:2 / 1'></div>", {0, 0, 800, 400}},
      {"<div id=t style='max-height:200px;aspect-ratio:2 / 1;padding:10px;border:5px solid;"
       "box-sizing:border-box'></div>",
       {0, 0, 400, 200}},
      {"<div id=t style='min-height:100px;max-width:150px;aspect-ratio:2 / 1'></div>",
       {0, 0, 150, 100}},
      {"<div id=t style='float:left;min-height:50px;aspect-ratio:1'></div>", {0, 0, 50, 50}},
      {vertical + "<div id=t style='aspect-ratio:1 / 2'></div>", {200, 0, 400, 800}},
      {vertical + "<div id=t style='max-width:200px;aspect-ratio:1 / 2'></div>",
       {400, 0, 200, 400}},
      {"<style>html{writing-mode:vertical-lr}</style><div id=t style='aspect-ratio:2;"
       "width:100px'></div>",
       {0, 0, 100, 50}},
      // Tables alike.
      {"<table id=t style='aspect-ratio:1;min-height:100px'><tr><td>x</td></tr></table>",
       {0, 0, 100, 100}},
      {vertical + "<table id=t style='aspect-ratio:1;min-width:100px'><tr><td>x</td></tr></table>",
       {500, 0, 100, 100}},
      {vertical + "<div id=t style='display:table;aspect-ratio:1 / 2;height:300px'></div>",
       {450, 0, 150, 300}},
  };
  for (const auto& c : cases) EXPECT_EQ(boxOf(c.markup), c.box) << c.markup;
}

// Ratios far from one give sizes within the layout's bounds (a float took
// a width of a billion pixels).
TEST(AspectRatio, HugeRatiosStayBounded) {
  const std::string cases[] = {
      "<div id=t style='float:left;height:99999999px;aspect-ratio:10000'></div>",
      "<div id=t style='width:1000px;aspect-ratio:1e-9'></div>",
      "<div id=t style='display:inline-block;height:4000000px;aspect-ratio:1e9 / 1'></div>",
      "<table id=t style='aspect-ratio:1e9;height:9999999px'><tr><td></td></tr></table>",
  };
  for (const std::string& markup : cases) {
    const std::vector<int> size = sizeOf(markup);
    ASSERT_EQ(size.size(), 2u) << markup;
    EXPECT_LE(size[0], 4194304) << markup;
    EXPECT_LE(size[1], 4194304) << markup;
  }
}

}  // namespace
}  // namespace aspect_ratio_test
