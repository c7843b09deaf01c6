// Multi-column containers painted: the rules in the middle of the gaps as
// high as the columns, the text of each column in its place, a box that runs
// across a break painted in a piece in each column (sliced where the column
// ends), each piece outlined whole.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestSupport.h"

namespace multi_column_paint_test {
namespace {

using paint_test::countPixels;
using paint_test::paintHtml;
using namespace paint_test::colors;
using WebCore::IntRect;

// n one-word lines, each 20 px high; the text is drawn in `color`.
std::string lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "<br>W" : "W") + std::to_string(i);
  return out;
}

std::string page(const std::string& body) {
  return "<!DOCTYPE html><html><head><style>body{margin:0;font:16px/20px DejaVu Sans}"
         "p{margin:0}</style></head><body>" +
         body + "</body></html>";
}

TEST(MultiColumnPaint, RulesStandInTheGapsAsHighAsTheColumns) {
  struct Case {
    const char* what;
    const char* style;
    int ruleX;   // the rule's first column of pixels (-1: no rule)
    int width;   // of the rule
    int height;  // of the columns
  } cases[] = {
      // 3 columns of 60, gaps of 10: rules at 65 and 135.
      {"solid", "column-count:3;column-gap:10px;column-rule:2px solid red", 64, 2, 60},
      {"a wider rule", "column-count:3;column-gap:10px;column-rule:4px solid red", 63, 4, 60},
      {"right to left", "column-count:3;column-gap:10px;column-rule:2px solid red;direction:rtl",
       64, 2, 60},
      {"right to left, uneven",
       "column-count:3;column-gap:20px;column-rule:2px solid red;direction:rtl;"
       "padding-left:10px;width:190px",
       69, 2, 60},
      {"no style, no rule",
       "column-count:3;column-gap:10px;column-rule-width:4px;"
       "column-rule-color:red",
       -1, 0, 60},
      {"hidden", "column-count:3;column-gap:10px;column-rule:4px hidden red", -1, 0, 60},
  };
  for (const Case& c : cases) {
    auto bitmap = paintHtml(
        page(std::string("<div style='width:200px;") + c.style + "'><p>" + lines(9) + "</p></div>"),
        200, 100);
    ASSERT_TRUE(bitmap) << c.what;
    if (c.ruleX < 0) {
      EXPECT_EQ(countPixels(*bitmap, kRed), 0) << c.what;
      continue;
    }
    EXPECT_EQ(countPixels(*bitmap, kRed, {c.ruleX, 0, c.width, c.height}), c.width * c.height)
        << c.what;
    EXPECT_EQ(countPixels(*bitmap, kRed, {c.ruleX + 70, 0, c.width, c.height}), c.width * c.height)
        << c.what;
    EXPECT_EQ(countPixels(*bitmap, kRed), 2 * c.width * c.height) << c.what;
  }
}

TEST(MultiColumnPaint, EachRowHasItsRulesAndASpannerNone) {
  // Rows of 40 around a spanner of 20: rules in the gap of each row only;
  // the spanner's background across the whole width.
  auto bitmap = paintHtml(page("<div style='width:200px;column-count:2;column-gap:10px;"
                               "column-rule:2px solid red'><p>" +
                               lines(4) +
                               "</p><div style='column-span:all;height:20px;background:#0f0'>"
                               "</div><p>" +
                               lines(4) + "</p></div>"),
                          200, 100);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(countPixels(*bitmap, kRed, {99, 0, 2, 40}), 2 * 40);
  EXPECT_EQ(countPixels(*bitmap, kGreen, {0, 40, 200, 20}), 200 * 20);
  EXPECT_EQ(countPixels(*bitmap, kRed, {99, 60, 2, 40}), 2 * 40);
  EXPECT_EQ(countPixels(*bitmap, kRed), 2 * 80);
}

TEST(MultiColumnPaint, EachColumnShowsItsPieceOfTheFlow) {
  // Two columns of 95 and a gap of 10; a red paragraph of 6 lines runs
  // across the break (3 lines in each column), the text in green.
  auto bitmap = paintHtml(page("<div style='width:200px;column-count:2;column-gap:10px'>"
                               "<p style='background:red;color:#0f0'>" +
                               lines(6) + "</p></div>"),
                          200, 100);
  ASSERT_TRUE(bitmap);
  const int left = countPixels(*bitmap, kRed, {0, 0, 95, 60});
  const int right = countPixels(*bitmap, kRed, {105, 0, 95, 60});
  EXPECT_GT(left, 95 * 60 / 2);
  EXPECT_GT(right, 95 * 60 / 2);
  // Nothing in the gap or below the columns.
  EXPECT_EQ(countPixels(*bitmap, kRed, {95, 0, 10, 100}), 0);
  EXPECT_EQ(countPixels(*bitmap, kRed, {0, 60, 200, 40}), 0);
  // Text in both columns.
  EXPECT_GT(countPixels(*bitmap, kGreen, {0, 0, 95, 60}), 20);
  EXPECT_GT(countPixels(*bitmap, kGreen, {105, 0, 95, 60}), 20);
}

TEST(MultiColumnPaint, ABoxAcrossABreakIsSlicedAtTheColumnsEnd) {
  // A box of 4 lines inside a border of 5 (90 high) breaks after two
  // lines: columns of 45, the first piece with the top border, the second
  // with the bottom one, both with the side borders.
  auto bitmap =
      paintHtml(page("<div style='width:200px;column-count:2;column-gap:10px'>"
                     "<div style='border:5px solid red;color:white;outline:2px solid #00f;"
                     "outline-offset:-8px'>" +
                     lines(4) + "</div></div>"),
                200, 100);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(countPixels(*bitmap, kRed, {0, 0, 95, 5}), 95 * 5);
  EXPECT_EQ(countPixels(*bitmap, kRed, {110, 0, 85, 5}), 0);
  EXPECT_EQ(countPixels(*bitmap, kRed, {105, 40, 95, 5}), 95 * 5);
  EXPECT_EQ(countPixels(*bitmap, kRed, {5, 40, 85, 5}), 0);
  EXPECT_EQ(countPixels(*bitmap, kRed, {0, 5, 5, 40}), 5 * 40);
  EXPECT_EQ(countPixels(*bitmap, kRed, {195, 0, 5, 40}), 5 * 40);
  // Nothing below the columns; the outline in pieces as the border.
  EXPECT_EQ(countPixels(*bitmap, kRed, {0, 45, 200, 55}), 0);
  EXPECT_EQ(countPixels(*bitmap, kBlue, {0, 45, 200, 55}), 0);
  EXPECT_GT(countPixels(*bitmap, kBlue, {0, 0, 95, 45}), 0);
  EXPECT_GT(countPixels(*bitmap, kBlue, {105, 0, 95, 45}), 0);
  // (Each piece outlined whole: the first one's outline closes above the
  // columns' end, the second's below their top.)
  EXPECT_GT(countPixels(*bitmap, kBlue, {20, 35, 60, 4}), 100);
  EXPECT_GT(countPixels(*bitmap, kBlue, {125, 6, 60, 4}), 100);
}

}  // namespace
}  // namespace multi_column_paint_test
