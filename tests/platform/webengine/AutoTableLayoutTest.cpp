// The automatic table layout's column arithmetic on its own: preferred
// widths with percentage columns, and the sharing of a table width among
// percentage, fixed and automatic columns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/webengine/AutoTableLayout.h"

namespace auto_table_layout_test {
namespace {

using WebCore::TableColumn;

TEST(AutoTableLayout, PreferredWidthsMakeRoomForPercentages) {
  // Columns read as minimum, maximum, percentage and fixed width. With scaling, 50 px at 50% asks
  // for a table of 100, and 80 px left with 80% also asks for 100. Where the percentages leave
  // nothing for the others, the maximum is the bound 4194304.
  struct Case {
    const char* what;
    std::vector<TableColumn> columns;
    bool scale;
    float min, max;
  } cases[] = {
      {"plain columns add up", {{10, 50}, {20, 30}}, true, 30, 80},
      {"a half column doubles its content", {{10, 50, 50}, {20, 30}}, true, 30, 100},
      {"the others take the rest", {{10, 10, 20}, {20, 80}}, true, 30, 100},
      {"all the percentages used", {{10, 10, 100}, {20, 80}}, true, 30, 4194304},
      {"inside an automatic cell", {{10, 50, 50}, {20, 30}}, false, 30, 80},
  };
  for (const Case& c : cases) {
    // No case expects a negative width, so an output left unset fails.
    float mn = -1, mx = -1;
    WebCore::autoTablePreferredWidths(c.columns, c.scale, mn, mx);
    EXPECT_FLOAT_EQ(mn, c.min) << c.what;
    EXPECT_FLOAT_EQ(mx, c.max) << c.what;
  }
}

TEST(AutoTableLayout, ColumnWidthsShareTheSpace) {
  struct Case {
    const char* what;
    std::vector<TableColumn> columns;
    // The widths wanted, column by column. For 55 px, the 25 above the minimums is half of the 50
    // up to the maximums, so each column goes half way: 30 and 25. For 492 px, 104 is fixed, 20%
    // is 98.4 and the rest is 289.6.
    float space;
    std::vector<float> widths;
  } cases[] = {
      {"at the minimums", {{10, 50}, {20, 30}}, 30, {10, 20}},
      {"toward the maximums alike", {{10, 50}, {20, 30}}, 55, {30, 25}},
      {"past them in proportion", {{10, 60}, {20, 20}}, 160, {120, 40}},
      {"a percentage, the rest automatic",
       {{10, 20, 25}, {10, 40}, {5, 10, 10}},
       400,
       {100, 260, 40}},
      {"percentages past 100 cut", {{5, 5, 80}, {5, 5, 80}}, 300, {240, 60}},
      {"a fixed column keeps its width",
       {{104, 104, 0, 104}, {28, 28, 20}, {38, 38}},
       492,
       {104, 98.4f, 289.6f}},
      {"only fixed columns grow alike", {{30, 30, 0, 30}, {10, 10, 0, 10}}, 80, {60, 20}},
      {"only percentages", {{0, 0, 20}, {0, 0, 20}}, 100, {50, 50}},
      {"empty columns share equally", {{0, 0}, {0, 0}}, 50, {25, 25}},
      {"too narrow: the minimums", {{10, 50, 50}, {20, 30}}, 20, {10, 20}},
  };
  for (const Case& c : cases) {
    const std::vector<float> widths = WebCore::autoTableColumnWidths(c.columns, c.space);
    // The loop below indexes the expected widths by the count returned, so the counts must agree
    // first.
    ASSERT_EQ(widths.size(), c.widths.size()) << c.what;
    for (size_t i = 0; i < widths.size(); ++i)
      EXPECT_NEAR(widths[i], c.widths[i], 0.01) << c.what << " column " << i;
  }
}

}  // namespace
}  // namespace auto_table_layout_test
