// Boxes under CSS transforms: an element's box as shown is the bounding box
// of its border box as the transforms of it and of the boxes above it show
// it; a text's or an inline's is the union of its lines so shown. The box
// layout put (what the hooks, the viewer and the painter's own coordinates
// take) stays untransformed. The expected boxes are Chromium's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/RenderText.h"

namespace transformed_boxes_test {
namespace {

using webengine_test::LaidOut;
using webengine_test::layOut;
using webengine_test::linesPage;
using webengine_test::RectOf;

std::vector<int> shownRect(const LaidOut& laid, const char* id) {
  const WebCore::RenderObject* o = laid.rendererOf(id);
  if (!o) return {-1};
  const WebCore::IntRect r = o->absoluteBoundingBoxRect(true);
  return {r.x, r.y, r.width, r.height};
}

TEST(TransformedBoxes, BoxesAsTheTransformsShowThem) {
  const struct {
    const char* what;
    std::string body;
    std::vector<RectOf> boxes;
  } cases[] = {
      {"a translation moves the box and what it holds",
       "<div id=a style='width:100px;height:50px;margin:10px;transform:translate(30px,-5px)'>"
       "<p id=b style='margin-left:10px'>one</p></div>",
       {{"a", {40, 5, 100, 50}}, {"b", {50, 5, 90, 20}}}},
      {"a scale around the centre",
       "<div id=a style='width:100px;height:50px;margin:10px;transform:scale(2)'>"
       "<p id=b style='width:50px'>one</p></div>",
       {{"a", {-40, -15, 200, 100}}, {"b", {-40, -15, 100, 40}}}},
      {"a quarter turn swaps the sides",
       "<div id=a style='width:100px;height:40px;margin:20px;transform:rotate(90deg)'>"
       "<p id=b>one two</p></div>",
       {{"a", {50, -10, 40, 100}}, {"b", {70, -10, 20, 100}}}},
      {"an origin at the corner",
       "<div id=a style='width:100px;height:40px;transform:scale(0.5);transform-origin:0 0'>"
       "<p id=b style='padding-left:20px'>one</p></div>",
       {{"a", {0, 0, 50, 20}}, {"b", {0, 0, 50, 10}}}},
      {"transforms inside transforms, percentages of the box",
       "<div id=a style='width:200px;height:100px;transform:translate(50px,20px)'>"
       "<div id=b style='width:100px;height:50px;margin:10px;"
       "transform:scale(0.5) translate(10%,20%)'><p id=c>x</p></div></div>",
       {{"a", {50, 30, 200, 100}}, {"b", {90, 48, 50, 25}}, {"c", {90, 48, 50, 10}}}},
      {"a positioned box whose containing block is turned",
       "<div id=a style='width:200px;height:100px;margin:30px;transform:rotate(45deg)'>"
       "<div id=b style='position:absolute;left:10px;top:10px;width:40px;height:20px'></div>"
       "</div>",
       {{"a", {24, -26, 212, 212}}, {"b", {81, -12, 42, 43}}}},
      {"an inline across lines of a skewed block: the union of its lines as shown",
       "<div style='width:120px;transform:skewX(20deg)'><p>aaa bbb <span id=s>ccc ddd eee fff "
       "ggg hhh</span> iii</p></div>",
       {{"s", {1, 4, 115, 31}}}},
      {"a transformed inline block in a line",
       "<p>aa <span id=i style='display:inline-block;width:30px;height:10px;"
       "transform:scale(2,3)'></span> bb</p>",
       {{"i", {0, -7, 60, 30}}}},
  };
  for (const auto& c : cases) {
    const LaidOut laid = layOut(linesPage(c.body));
    for (const RectOf& box : c.boxes)
      EXPECT_EQ(shownRect(laid, box.id), box.rect) << c.what << ": " << box.id;
  }
}

TEST(TransformedBoxes, TextsAreTheUnionOfTheirLinesAsShown) {
  const LaidOut laid = layOut(linesPage(
      "<div style='width:120px;transform:rotate(30deg)'><p id=p>aaa bbb ccc ddd eee fff ggg "
      "hhh</p></div>"));
  const WebCore::RenderObject* text = laid.rendererOf("p")->firstChild();
  ASSERT_TRUE(text && text->isText());
  const WebCore::IntRect shown = text->absoluteBoundingBoxRect(true);
  // Chromium's paragraph: -1.96, -27.32, 123.92 x 94.64; the text's lines
  // fill it but for the end of the last one.
  EXPECT_NEAR(shown.x, -2, 3);
  EXPECT_NEAR(shown.y, -27, 3);
  EXPECT_LE(shown.width, 124);
  EXPECT_GT(shown.height, 60);
  // Each line rectangle too, when asked to show the transforms.
  const auto* renderText = static_cast<const WebCore::RenderText*>(text);
  const WebCore::InlineTextBox* first = renderText->firstTextBox();
  ASSERT_TRUE(first);
  const WebCore::LogicalRect line = {first->x(), first->y(), first->logicalWidth(),
                                     first->logicalHeight()};
  const WebCore::LogicalRect laidLine = renderText->absoluteRectOfLineRect(line);
  const WebCore::LogicalRect shownLine = renderText->absoluteRectOfLineRect(line, true);
  EXPECT_EQ(laidLine.x, first->x());
  EXPECT_GT(shownLine.height, laidLine.height + 20);  // turned by 30 degrees
}

// Layout's own geometry: the box without the transforms (the metrics
// scripts read are tested with the frame's scripts).
TEST(TransformedBoxes, LayoutGeometryStaysUntransformed) {
  const LaidOut laid =
      layOut(linesPage("<div id=a style='width:100px;height:50px;margin:10px;transform:scale(2) "
                       "rotate(10deg)'><p id=b>one</p></div>"));
  EXPECT_EQ(laid.rect("a"), (std::vector<int>{10, 10, 100, 50}));
  const WebCore::FloatPoint origin = laid.rendererOf("b")->localToAbsolute();
  EXPECT_EQ(origin.x, 10);
  EXPECT_EQ(origin.y, 10);
  EXPECT_NE(shownRect(laid, "a"), (std::vector<int>{10, 10, 100, 50}));
}

}  // namespace
}  // namespace transformed_boxes_test
