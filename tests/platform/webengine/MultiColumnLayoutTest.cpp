// Multi-column containers: the used count and width of the columns, the
// balanced height, where the flow breaks (between lines as orphans and
// widows allow, between blocks, inside empty room, never inside a box that
// does not break or one that asks to avoid it while the columns can grow),
// columns filled one after the other, and the boxes of content that runs
// across columns. Lines are 20 px high whatever the font; the expected
// boxes are Chromium's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/MultiColumnLayout.h"

namespace multi_column_layout_test {
namespace {

using webengine_test::byId;
using webengine_test::LaidOut;
using webengine_test::layOut;
using webengine_test::linesPage;
using webengine_test::RectOf;

// n one-word lines, each 20 px high.
std::string lines(int n) {
  // lines(3) gives l0, l1 and l2 with a line break between neighbours and none at the end, so the
  // text is n * 20 px high when unbroken. Zero gives an empty string.
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "<br>l" : "l") + std::to_string(i);
  return out;
}

// A page body and the boxes its elements take.
struct BoxCase {
  const char* what;
  std::string body;
  // Each rect is x, y, width and height on a page whose content is 600 wide. A box that runs
  // across columns is expected as the union of its pieces, and elements not listed go unchecked.
  std::vector<RectOf> boxes;
};

// Lays out each case as a page of its own, so ids such as m and a can repeat from case to case. A
// mismatch does not stop the boxes and cases after it.
void expectBoxes(const std::vector<BoxCase>& cases) {
  for (const BoxCase& c : cases) {
    const LaidOut laid = layOut(linesPage(c.body));
    for (const RectOf& box : c.boxes)
      EXPECT_EQ(laid.rect(box.id), box.rect) << c.what << ": " << box.id;
  }
}

// Two columns with the default gap are (600 - 10) / 2 = 295 wide and start at 0 and 305. Content
// beyond the count overflows sideways: ten lines at three to a 60 px column take four columns, so
// a is 4 * 295 + 3 * 10 = 1210 wide while m stays 600. In the right-to-left case the second column
// is the left one, so b, which follows two lines there, has x 0 and y 40.
TEST(MultiColumnLayout, BoxesOfTheColumnsAndOfWhatRunsAcrossThem) {
  // The balanced heights start from an even share and grow until the content fits. Seven lines and
  // a 38 px block make 178, or 89 a column; four lines go in the first, and the second needs 60 +
  // 38 = 98. That is 9 short, less than the 11 a fifth line would want in the first, so the height
  // becomes 98. Where margins vanish at the break, 60 + 30 + 60 = 150 gives 75, and it stays 75
  // although each column shows only 60.
  expectBoxes({
      {"three balanced columns",
       "<div id=m style='column-count:3;column-gap:30px'><p id=a>" + lines(9) +
           "</p></div><div id=after style='height:5px'></div>",
       {{"m", {0, 0, 600, 60}}, {"a", {0, 0, 600, 60}}, {"after", {0, 60, 600, 5}}}},
      {"as many as fit a column width",
       "<div id=m style='column-width:100px'><p id=a>" + lines(10) + "</p></div>",
       {{"m", {0, 0, 600, 40}}, {"a", {0, 0, 600, 40}}}},
      {"a count within what fits the width",
       "<div id=m style='columns:2 100px;column-gap:0'><p id=a>" + lines(5) + "</p></div>",
       {{"m", {0, 0, 600, 60}}}},
      {"right to left, widows kept",
       "<div id=m style='column-count:2;column-gap:20px;direction:rtl'><p id=a>" + lines(4) +
           "</p><p id=b>x</p></div>",
       {{"m", {0, 0, 600, 60}}, {"a", {0, 0, 600, 60}}, {"b", {0, 40, 290, 20}}}},
      {"widows move lines on",
       "<div id=m style='column-count:2'><p id=a style='widows:3'>" + lines(5) + "</p></div>",
       {{"m", {0, 0, 600, 60}}}},
      {"widows give way where orphans keep the first lines",
       "<div id=m style='column-count:4'><p id=a style='margin-top:16px'>" + lines(3) +
           "</p><div id=b style='height:21px'></div></div>",
       {{"m", {0, 0, 600, 56}}, {"a", {0, 0, 295, 56}}, {"b", {153, 20, 142, 21}}}},
      {"widows that cannot be kept do not move the break earlier",
       "<div id=m style='column-count:3'><div id=u style='border:4px solid'><p>" + lines(2) +
           "</p><p id=b>" + lines(3) + "</p></div><p style='margin-top:13px'>" + lines(6) +
           "</p></div>",
       {{"m", {0, 0, 600, 84}}, {"u", {0, 0, 397, 84}}, {"b", {4, 0, 389, 84}}}},
      {"orphans grow the columns",
       "<div id=m style='column-count:2'><p id=a style='orphans:4;widows:1'>" + lines(6) +
           "</p></div>",
       {{"m", {0, 0, 600, 80}}}},
      {"a block that avoids breaking goes on whole",
       "<div id=m style='column-count:2'><p id=a>" + lines(2) +
           "</p><div id=b style='page-break-inside:avoid'>" + lines(6) + "</div></div>",
       {{"m", {0, 0, 600, 120}}, {"a", {0, 0, 295, 40}}, {"b", {305, 0, 295, 120}}}},
      {"inside a box that avoids breaks, a break before a box that avoids them too",
       "<div id=m style='column-count:2;height:100px;column-fill:auto'>"
       "<div style='page-break-inside:avoid'><p>" +
           lines(3) + "</p><p id=b style='page-break-inside:avoid'>" + lines(3) +
           "</p></div></div>",
       {{"m", {0, 0, 600, 100}}, {"b", {305, 0, 295, 60}}}},
      {"margins at a break vanish",
       "<div id=m style='column-count:2'><p id=a style='margin:0 0 30px'>" + lines(3) +
           "</p><p id=b style='margin:30px 0 0'>" + lines(3) + "</p></div>",
       {{"m", {0, 0, 600, 75}}, {"a", {0, 0, 295, 60}}, {"b", {305, 0, 295, 60}}}},
      {"empty room breaks anywhere",
       "<div id=m style='column-count:4;border:2px solid'>"
       "<div id=a style='height:158px;margin:4px 0'></div></div>",
       {{"m", {0, 0, 600, 46}}, {"a", {2, 2, 596, 42}}}},
      {"the balance grows by the least shortage, room cut anywhere counted",
       "<div id=m style='column-count:2'><p id=a>" + lines(7) +
           "</p><div id=b style='height:38px'></div></div>",
       {{"m", {0, 0, 600, 98}}, {"b", {305, 60, 295, 38}}}},
      {"filled one after the other, more columns than asked",
       "<div id=m style='column-count:2;column-fill:auto;height:60px'><p id=a>" + lines(10) +
           "</p></div>",
       {{"m", {0, 0, 600, 60}}, {"a", {0, 0, 1210, 60}}}},
      {"filled one after the other without a height: one column",
       "<div id=m style='column-count:3;column-fill:auto'><p id=a>" + lines(6) + "</p></div>",
       {{"m", {0, 0, 600, 120}}, {"a", {0, 0, 193, 120}}}},
      {"filled one after the other without a height, parted by forced breaks: the tallest part",
       "<div id=m style='column-count:3;column-fill:auto'><p style='margin:10px 0 30px'>" +
           lines(7) + "</p><p id=b style='break-before:column;margin:15px 0 25px'>" + lines(1) +
           "</p></div>",
       {{"m", {0, 0, 600, 180}}, {"b", {203, 15, 194, 20}}}},
      {"within the max-height",
       "<div id=m style='column-count:2;max-height:40px'><p id=a>" + lines(8) + "</p></div>",
       {{"m", {0, 0, 600, 40}}, {"a", {0, 0, 1210, 40}}}},
      {"balanced in a given height",
       "<div id=m style='column-count:2;height:100px'><p id=a>" + lines(6) + "</p></div>",
       {{"m", {0, 0, 600, 100}}, {"a", {0, 0, 600, 60}}}},
      {"boxes that do not break",
       "<div id=m style='column-count:2'><div id=a style='height:30px;overflow:hidden'></div>"
       "<div id=b style='height:100px;overflow:hidden'></div>"
       "<div id=c style='height:30px;overflow:hidden'></div></div>",
       {{"m", {0, 0, 600, 130}}, {"b", {0, 30, 295, 100}}, {"c", {305, 0, 295, 30}}}},
      {"inside padding and borders",
       "<div id=m style='column-count:2;padding:10px 20px;border:5px solid;column-gap:10px'>"
       "<p id=a>" +
           lines(4) + "</p></div>",
       {{"m", {0, 0, 600, 70}}, {"a", {25, 15, 550, 40}}}},
      {"an empty block at the end: its column reaches where its margin puts it",
       "<div id=m style='column-count:2;column-gap:0'><p>" + lines(4) +
           "</p><div id=e style='margin:30px 0'></div></div>",
       {{"m", {0, 0, 600, 70}}, {"e", {300, 70, 300, 0}}}},
      {"no break before the first block after floats alone (an empty block lets one)",
       "<div id=m style='column-count:2'><div style='float:right;width:50px;height:13px'></div>"
       "<p id=a style='margin-top:16px'>" +
           lines(2) +
           "</p></div><div id=n style='column-count:2'><div style='height:1px'></div>"
           "<p id=b style='margin-top:16px'>" +
           lines(2) + "</p></div>",
       {{"m", {0, 0, 600, 56}},
        {"a", {0, 16, 295, 40}},
        {"n", {0, 56, 600, 40}},
        {"b", {305, 56, 295, 40}}}},
      {"columns grow rather than break where orphans or a break avoided ask for none",
       "<div id=m style='column-count:2'><div style='height:1px;break-after:avoid'></div>"
       "<p id=a>" +
           lines(2) + "</p></div>",
       {{"m", {0, 0, 600, 41}}, {"a", {0, 1, 295, 40}}}},
      {"within a height, a break that leaves too few lines before one avoided",
       "<div id=m style='column-count:2;height:60px'><div style='height:30px'></div>"
       "<p id=a style='break-before:avoid'>" +
           lines(2) + "</p></div>",
       {{"m", {0, 0, 600, 60}}, {"a", {0, 0, 600, 60}}}},
      {"inside a box that avoids breaks, a break that leaves lines enough for widows",
       "<div id=m style='column-count:2;height:100px;column-fill:auto'>"
       "<p style='break-inside:avoid'>" +
           lines(6) + "</p><div id=b style='height:5px'></div></div>",
       {{"b", {305, 40, 295, 5}}}},
      {"an inline across columns: the union of its lines as they show",
       "<div id=m style='column-count:2'><p>x <b id=s>" + lines(4) + "</b></p></div>",
       {{"m", {0, 0, 600, 40}}, {"s", {0, 4, 315, 31}}}},
      {"a padded block across a break",
       "<div id=m style='column-count:2'><div id=a style='padding:5px'><p id=b>" + lines(3) +
           "</p></div><p id=c>" + lines(3) + "</p></div>",
       {{"m", {0, 0, 600, 70}}, {"a", {0, 0, 295, 70}}, {"c", {305, 0, 295, 60}}}},
  });
}

// n one-line rows, of ids r1 to rn.
std::string rows(int n) {
  // Ids count from 1 and match the text, so row r4 holds l4. A one-line row is 22 high: the line's
  // 20 and 1 px of cell padding above and below.
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += "<tr id=r" + std::to_string(i) + "><td>l" + std::to_string(i) + "</td></tr>";
  return out;
}

// A table breaks between its rows and inside a row where each of its cells
// may (its cells then unaligned), the next column starting at the top of
// what it shows; its row groups end below their last row in a column.
TEST(MultiColumnLayout, TablesBreakBetweenAndInsideTheirRows) {
  // The columns are (600 - 20) / 2 = 290 wide and the second starts at 310; the default 2 px
  // border spacing then puts a table's rows at 312.
  const std::string columns = "<div id=m style='column-count:2;column-gap:20px'>";
  // Six rows of 22 with seven gaps of 2 are 146 high, 73 a column. The first three start at 2, 26
  // and 50, and the third ends at 72; r4 opens the next column at 0, without the gap above it, and
  // r6 lies at 48. Where a cell spans r1 and r2 the two stay together, so the column grows to 2 +
  // 22 + 2 + 22 = 48, more than half of the table's 74. The table that avoids breaks sets the
  // height to its own 170 and leaves the second column to p.
  expectBoxes({
      {"between rows",
       columns + "<table id=t>" + rows(6) + "</table></div>",
       {{"m", {0, 0, 600, 73}},
        {"t", {0, 0, 325, 73}},
        {"r3", {2, 50, 11, 22}},
        {"r4", {312, 0, 11, 22}},
        {"r6", {312, 48, 11, 22}}}},
      {"a row group ends below its last row, with the spacing after it",
       columns + "<table style='border-spacing:4px'><tbody id=g>" + rows(6) +
           "</tbody></table></div>",
       {{"m", {0, 0, 600, 80}}, {"g", {4, 0, 321, 80}}, {"r4", {314, 0, 11, 22}}}},
      {"collapsed borders and a caption",
       columns +
           "<table id=t style='border-collapse:collapse;border:4px solid'><caption>cap</caption>" +
           rows(6) + "</table></div>",
       {{"m", {0, 0, 600, 90}},
        {"t", {0, 0, 329, 90}},
        {"r3", {2, 68, 15, 22}},
        {"r4", {312, 0, 15, 22}}}},
      {"inside a row, at the lines of both cells, the shorter one no longer in the middle",
       columns + "<table><tr id=r><td id=a>" + lines(8) + "</td><td id=b><span id=s>" + lines(3) +
           "</span></td></tr></table></div>",
       {{"m", {0, 0, 600, 83}},
        {"r", {2, 0, 334, 83}},
        {"b", {15, 0, 321, 83}},
        {"s", {16, 7, 9, 51}}}},
      {"rows that a cell spans go on together",
       columns + "<table><tr id=r1><td rowspan=2>l0</td><td>l1</td></tr><tr id=r2><td>l2</td></tr>"
                 "<tr id=r3><td>l3</td></tr></table></div>",
       {{"m", {0, 0, 600, 48}},
        {"r1", {2, 2, 24, 22}},
        {"r2", {2, 26, 24, 22}},
        {"r3", {312, 0, 24, 22}}}},
      {"a table that avoids breaks goes on whole",
       columns + "<table id=t style='break-inside:avoid'><tr><td>" + lines(2) +
           "</td></tr><tr><td>" + lines(6) + "</td></tr></table><p id=p>x</p></div>",
       {{"m", {0, 0, 600, 170}}, {"t", {0, 0, 15, 170}}, {"p", {310, 0, 290, 20}}}},
  });
}

// A cell that spans rows breaks between its lines where the rows beside it
// break: its next lines and the next row start the next column (Chromium
// starts that row a pixel higher, below the spacing the break cut).
TEST(MultiColumnLayout, ACellSpanningRowsBreaksWithThem) {
  // The left cell holds four lines and the rows beside it two each, so a break between the rows
  // falls before the left cell's third line, where the span s begins.
  const LaidOut laid = layOut(linesPage(
      "<div id=m style='column-count:2;column-gap:20px'><table><tr><td rowspan=2>l0<br>l1<br>"
      "<span id=s>l2<br>l3</span></td><td>" +
      lines(2) + "</td></tr><tr id=r2><td>" + lines(2) + "</td></tr></table></div>"));
  const std::vector<int> s = laid.rect("s"), r2 = laid.rect("r2");
  // Index 3 is the height. Unbroken, the table would be 2 + 42 + 2 + 42 + 2 = 90 high, so 47 shows
  // that it was parted.
  EXPECT_EQ(laid.rect("m")[3], 47);
  // The second column starts at 310, the border spacing adds 2 and the cell's padding 1; the row
  // itself, checked below, has no padding and starts at 312.
  EXPECT_EQ(s[0], 313);
  // The vertical checks are bounds and not exact places: they ask only that both pieces stand at
  // the top of the column.
  EXPECT_LT(s[1], 10);
  EXPECT_EQ(r2[0], 312);
  EXPECT_LT(r2[1], 5);
}

// A spanner ends the row of columns before it, and what follows is balanced as a new row. In the
// first case six lines give a row of 60, the margin puts the spanner at 70, it ends at 100, and
// the next row starts at 110 and adds 40, which makes 150.
TEST(MultiColumnLayout, SpannersPartTheColumnsIntoRows) {
  // Between two spanners the larger margin counts: s ends at 56, max(8, 12) puts t at 68, and its
  // own 4 px put b at 82. A paragraph's margin before a spanner belongs to its row: 60 + 25 = 85
  // halves to 43, and 5 more put s at 48. In the container 60 high, eight lines take three columns
  // of 300, and what follows the spanner runs out below the container. Inside the flow-root box
  // the property has no effect, so s is one column wide.
  expectBoxes({
      {"a spanner between two rows, its margins kept",
       "<div id=m style='column-count:2'><p id=a>" + lines(6) +
           "</p><h2 id=s style='column-span:all;margin:10px 0;height:30px'>x</h2><p id=b>" +
           lines(4) + "</p></div>",
       {{"m", {0, 0, 600, 150}},
        {"a", {0, 0, 600, 60}},
        {"s", {0, 70, 600, 30}},
        {"b", {0, 110, 600, 40}}}},
      {"first and last, inside padding and borders",
       "<div id=m style='column-count:3;border:2px solid;padding:5px'>"
       "<h2 id=s style='column-span:all;margin:0'>x</h2><p id=b style='margin:15px 0'>" +
           lines(5) + "</p><div id=t style='column-span:all;height:20px;margin:8px 0'></div></div>",
       {{"m", {0, 0, 600, 125}}, {"b", {7, 27, 586, 55}}, {"t", {7, 90, 586, 20}}}},
      {"the margin before a spanner ends its row",
       "<div id=m style='column-count:2'><p id=a style='margin-bottom:25px'>" + lines(3) +
           "</p><div id=s style='column-span:all;height:10px;margin-top:5px'></div>"
           "<p id=b style='margin-top:7px'>" +
           lines(3) + "</p></div>",
       {{"m", {0, 0, 600, 105}},
        {"a", {0, 0, 600, 43}},
        {"s", {0, 48, 600, 10}},
        {"b", {0, 58, 600, 47}}}},
      {"a spanner inside a block of the flow",
       "<div id=m style='column-count:2'><div id=w><p id=a>" + lines(4) +
           "</p><div id=s style='column-span:all;height:10px'></div><p id=b>" + lines(2) +
           "</p></div></div>",
       {{"m", {0, 0, 600, 90}},
        {"w", {0, 0, 600, 90}},
        {"s", {0, 40, 600, 10}},
        {"b", {0, 50, 295, 40}}}},
      {"a block's box leaves out the spanner inside it",
       "<div id=m style='column-count:2'><div id=w><div id=s "
       "style='column-span:all;margin:10px 0;height:20px'></div><p>" +
           lines(4) + "</p></div></div>",
       {{"m", {0, 0, 600, 80}}, {"w", {0, 40, 600, 40}}, {"s", {0, 10, 600, 20}}}},
      {"the margins of two spanners collapse",
       "<div id=m style='column-count:2;column-gap:0'><p id=a>" + lines(2) +
           "</p><div id=s style='column-span:all;height:10px;margin:6px 0 8px'></div>"
           "<div id=t style='column-span:all;height:10px;margin:12px 0 4px'></div><p id=b>" +
           lines(2) + "</p></div>",
       {{"m", {0, 0, 600, 122}},
        {"s", {0, 46, 600, 10}},
        {"t", {0, 68, 600, 10}},
        {"b", {0, 82, 300, 40}}}},
      {"a row before a spanner no higher than the container",
       "<div id=m style='column-count:2;column-gap:0;height:60px'><p id=a>" + lines(8) +
           "</p><div id=s style='column-span:all;height:10px'></div><p id=b>" + lines(1) +
           "</p></div>",
       {{"m", {0, 0, 600, 60}},
        {"a", {0, 0, 900, 60}},
        {"s", {0, 60, 600, 10}},
        {"b", {0, 70, 300, 20}}}},
      {"no spanner inside a formatting context of its own",
       "<div id=m style='column-count:2'><div style='display:flow-root'><p>" + lines(4) +
           "</p><div id=s style='column-span:all;height:20px'></div></div></div>",
       {{"m", {0, 0, 600, 60}}, {"s", {305, 40, 295, 20}}}},
  });
}

// A forced break cuts the flow into pieces that share no column. In the first case two pieces, 20
// and 7 + 40 + 20 = 67 high, have three columns; the second piece gets the spare one, and the
// height is 7 + 40 = 47. With three pieces for two columns, the third stands in an extra column at
// x 600, outside the container.
TEST(MultiColumnLayout, ForcedBreaksStartColumns) {
  // A gap of 0 keeps the positions plain: columns start 300 apart here and 200 apart in m3.
  const std::string m2 = "<div id=m style='column-count:2;column-gap:0'>";
  const std::string m3 = "<div id=m style='column-count:3;column-gap:0'>";
  // A break on a first or last child acts on the block around it, so w moves as a whole. The
  // margin after the break is kept, hence y 12 for w and 12 + 3 + 5 = 20 for b; a margin ahead of
  // a break counts as well, 20 + 40 + 9 = 69. Page values neither force nor forbid a column break:
  // with avoid-page the blocks part at 40, with avoid-column all four lines stay in one column of
  // 80.
  expectBoxes({
      {"the margin after a forced break stays, the taller piece takes the column left",
       m3 + "<p id=a>" + lines(1) + "</p><p id=b style='break-before:column;margin-top:7px'>" +
           lines(2) + "</p><p id=c>" + lines(1) + "</p></div>",
       {{"m", {0, 0, 600, 47}}, {"b", {200, 7, 200, 40}}, {"c", {400, 0, 200, 20}}}},
      {"more pieces than the count: a column each, as high as the tallest",
       m2 + "<p id=a>" + lines(1) + "</p><p id=b style='break-before:column'>" + lines(3) +
           "</p><p id=c style='break-before:column'>" + lines(2) + "</p></div><p id=after>x</p>",
       {{"m", {0, 0, 600, 60}},
        {"b", {300, 0, 300, 60}},
        {"c", {600, 0, 300, 40}},
        {"after", {0, 60, 600, 20}}}},
      {"a break before a first child breaks before its block",
       m2 + "<p id=a>" + lines(3) +
           "</p><div id=w style='margin-top:12px;border-top:3px solid'>"
           "<p id=b style='break-before:column;margin-top:5px'>" +
           lines(2) + "</p></div></div>",
       {{"m", {0, 0, 600, 60}}, {"w", {300, 12, 300, 48}}, {"b", {300, 20, 300, 40}}}},
      {"a break after a last child breaks after its block, the margins before it counted",
       m2 + "<p id=a>" + lines(1) +
           "</p><div id=w><p id=b style='break-after:column;margin-bottom:9px'>" + lines(2) +
           "</p></div><p id=c>" + lines(1) + "</p></div>",
       {{"m", {0, 0, 600, 69}}, {"w", {0, 20, 300, 40}}, {"c", {300, 0, 300, 20}}}},
      {"no break before the first piece",
       m2 + "<p id=a style='break-before:column'>" + lines(2) + "</p><p id=b>" + lines(2) +
           "</p></div>",
       {{"m", {0, 0, 600, 40}}, {"a", {0, 0, 300, 40}}, {"b", {300, 0, 300, 40}}}},
      {"the older column break properties",
       m3 + "<p id=a>" + lines(1) + "</p><p id=b style='-webkit-column-break-before:always'>" +
           lines(1) + "</p><p id=c style='-webkit-column-break-after:always'>" + lines(1) +
           "</p><p id=d>" + lines(1) + "</p></div>",
       {{"m", {0, 0, 600, 40}},
        {"b", {200, 0, 200, 20}},
        {"c", {200, 20, 200, 20}},
        {"d", {400, 0, 200, 20}}}},
      {"page breaks do not break columns",
       m2 + "<p id=a>" + lines(2) + "</p><p id=b style='page-break-before:always'>" + lines(1) +
           "</p><p id=c style='break-before:page'>" + lines(1) + "</p></div>",
       {{"m", {0, 0, 600, 40}}, {"b", {300, 0, 300, 20}}, {"c", {300, 20, 300, 20}}}},
      {"avoiding a column break keeps the blocks together",
       m2 + "<p id=a>" + lines(2) + "</p><p id=b style='break-before:avoid-column'>" + lines(2) +
           "</p></div>",
       {{"m", {0, 0, 600, 80}}, {"b", {0, 40, 300, 40}}}},
      {"avoiding a page break does not",
       m2 + "<p id=a>" + lines(2) + "</p><p id=b style='break-before:avoid-page'>" + lines(2) +
           "</p></div>",
       {{"m", {0, 0, 600, 40}}, {"b", {300, 0, 300, 40}}}},
      {"columns filled one after the other",
       "<div id=m style='column-count:3;column-gap:0;column-fill:auto;height:60px'><p id=a>" +
           lines(1) + "</p><p id=b style='break-before:column'>" + lines(4) + "</p><p id=c>" +
           lines(1) + "</p></div>",
       {{"m", {0, 0, 600, 60}}, {"b", {200, 0, 400, 60}}, {"c", {400, 40, 200, 20}}}},
  });
}

// Orphans and widows count the lines of the columns a break parts: the
// second break of five lines in three columns leaves one line to the last.
TEST(MultiColumnLayout, OrphansAndWidowsCountTheLinesOfEachColumn) {
  const LaidOut laid = layOut(linesPage("<div style='column-count:3'><p id=a>" + lines(5) +
                                        "</p><div style='height:1px'></div></div>"));
  std::vector<int> xs;
  // Line breaks have renderers of their own and would add entries, so only the text ones are read,
  // which gives one x for each line.
  for (const WebCore::RenderObject* o = laid.rendererOf("a")->firstChild(); o; o = o->nextSibling())
    if (o->isText() && !o->isBR()) xs.push_back(o->absoluteBoundingBoxRect().x);
  // The columns are 193.33 wide with a gap of 10, so they start at 0, 203.33 and 406.67, rounded
  // here to 0, 203 and 407.
  EXPECT_EQ(xs, (std::vector<int>{0, 0, 203, 203, 407}));
}

// Each line lies where its column shows it: the text of every column.
TEST(MultiColumnLayout, LinesShowInTheirColumns) {
  const LaidOut laid =
      layOut(linesPage("<div style='column-count:3;column-gap:30px'><p>" + lines(3) +
                       "</p><p id=b>" + lines(3) + "</p><p id=c>" + lines(3) + "</p></div>"));
  EXPECT_EQ(laid.rect("b"), (std::vector<int>{210, 0, 180, 60}));
  EXPECT_EQ(laid.rect("c"), (std::vector<int>{420, 0, 180, 60}));
  // The text of the last paragraph, mapped point by point.
  const WebCore::RenderObject* text = laid.rendererOf("c")->firstChild();
  ASSERT_TRUE(text);
  const WebCore::IntRect r = text->absoluteBoundingBoxRect();
  EXPECT_EQ(r.x, 420);
  // In the unbroken flow this line would lie at 120, below two paragraphs of 60, so the bound
  // shows that the text was moved up as well as to the right.
  EXPECT_LT(r.y, 20);  // on the column's first line
  // An inline's boxes (what links and selections are drawn from) likewise.
  const LaidOut inlines = layOut(linesPage("<div style='column-count:2'><p>" + lines(3) +
                                           "<br><span id=s>l3<br>l4</span></p></div>"));
  // Of the five lines three fill the first column, and the span's two open the second at 295 + 10
  // = 305. One rect is expected for each line, from the top down.
  std::vector<WebCore::IntRect> rects;
  static_cast<const WebCore::RenderInline*>(inlines.rendererOf("s"))->absoluteRects(rects);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].x, 305);
  EXPECT_EQ(rects[1].x, 305);
  EXPECT_LT(rects[0].y, rects[1].y);
  // Left where the unbroken flow has them, the span's lines would lie at 60 and 80.
  EXPECT_LT(rects[1].y, 40);
}

// A multi-column container in a box that shrinks to fit: its content's
// narrowest and widest (60 and 120 here) bounded by the column width, then
// times the count with the gaps, as Chromium sizes it.
TEST(MultiColumnLayout, PreferredWidthsOfTheColumns) {
  // Two boxes of 60 take 120 side by side and 60 one below the other, so both preferred widths are
  // free of any font's metrics.
  const std::string pieces =
      "<span style='display:inline-block;width:60px;height:10px'></span>"
      "<span style='display:inline-block;width:60px;height:10px'></span>";
  // With a count the bounded width is multiplied: 3 * 120 + 2 * 10 = 380; the column width of 200
  // exceeds 120, so 2 * 200 + 10 = 410; at min-content 2 * 60 + 10 = 130. Without a count there is
  // a single column: its widest stays 120 over a column width of 50, while its narrowest comes
  // down from 60 to 50.
  struct Case {
    const char* outer;
    const char* columns;
    int width;
  } cases[] = {
      {"float:left", "column-count:3;column-gap:10px", 380},
      {"float:left", "columns:2 200px;column-gap:10px", 410},
      {"float:left;width:min-content", "column-count:2;column-gap:10px", 130},
      {"float:left", "column-width:50px", 120},
      {"float:left;width:min-content", "column-width:50px", 50},
  };
  for (const Case& c : cases) {
    const LaidOut laid =
        layOut(linesPage(std::string("<div id=f style='") + c.outer + "'><div style='" + c.columns +
                         "'>" + pieces + "</div></div>"));
    EXPECT_EQ(laid.rect("f")[2], c.width) << c.outer << " " << c.columns;
  }
}

TEST(MultiColumnLayout, UsedCountAndWidth) {
  // A width of 100 with a gap of 10 fits (600 + 10) / (100 + 10) = 5.5 times, so there are 5
  // columns of (600 - 40) / 5 = 112. A count of 8 is cut to the 6 that fit. A gap of 10% is 60,
  // which leaves 540 / 2 = 270 a column. At 1000 columns the gaps alone would take 9990, so the
  // width is held at 0 and does not go negative.
  struct Case {
    const char* style;
    int count;
    float width, gap;
  } cases[] = {
      {"column-count:3;column-gap:30px", 3, 180, 30},
      {"column-width:100px", 5, 112, 10},  // gap normal: 1em
      {"column-width:700px", 1, 600, 10},  // wider than the box: one column
      {"columns:8 100px;column-gap:0", 6, 100, 0},
      {"column-count:2;column-gap:10%", 2, 270, 60},
      {"column-count:1000000", 1000, 0, 10},  // at most the limit, columns of nothing
  };
  for (const Case& c : cases) {
    const LaidOut laid =
        layOut(linesPage(std::string("<div id=m style='") + c.style + "'>x</div>"));
    const WebCore::RenderObject* m = laid.rendererOf("m");
    ASSERT_TRUE(m) << c.style;
    int count = 0;
    float width = 0, gap = 0;
    // Called directly with the 600 px available, as a laid out box would show only the effect of
    // the count and the gap.
    ASSERT_TRUE(WebCore::usedColumns(m->style(), 600, count, width, gap)) << c.style;
    EXPECT_EQ(count, c.count) << c.style;
    EXPECT_NEAR(width, c.width, 0.02) << c.style;
    EXPECT_NEAR(gap, c.gap, 0.02) << c.style;
  }
}

// Reads the computed value from the element with the id m, which each page given to it has to
// contain.
std::string computed(const LaidOut& laid, const char* property) {
  WebCore::CSSComputedStyleDeclaration style(byId(*laid.document, "m"), WebCore::PseudoId::None);
  return webengine_test::utf8(style.getPropertyValue(WebCore::fromUTF8(property)));
}

TEST(MultiColumnLayout, DeclarationsOfTheColumns) {
  // In the shorthand a number is the count and a length the width, in either order, with auto for
  // the one left out. The rule's width reads 0px as long as its style is none, whatever width was
  // set. An invalid declaration drops as a whole: columns:2 3 has two counts, and the 2 is not
  // kept.
  struct Case {
    const char* declarations;
    const char* count;
    const char* width;
    const char* ruleWidth;
  } cases[] = {
      {"columns:3", "3", "auto", "0px"},
      {"columns:10px auto", "auto", "10px", "0px"},
      {"columns:auto 4", "4", "auto", "0px"},
      {"-webkit-columns:2 100px", "2", "100px", "0px"},
      {"-webkit-column-count:5;-webkit-column-width:20px", "5", "20px", "0px"},
      {"column-rule:thick dotted red", "auto", "auto", "5px"},
      {"-webkit-column-rule:2px solid", "auto", "auto", "2px"},
      {"column-rule-width:4px", "auto", "auto", "0px"},  // no style: no rule
      // Not valid: each left at its initial value.
      {"column-count:0;column-width:10%;columns:2 3;column-rule:solid solid", "auto", "auto",
       "0px"},
      {"column-count:-2;column-width:-5px;columns:auto auto auto", "auto", "auto", "0px"},
  };
  for (const Case& c : cases) {
    const LaidOut laid =
        layOut(linesPage(std::string("<div id=m style='") + c.declarations + "'>x</div>"));
    EXPECT_EQ(computed(laid, "column-count"), c.count) << c.declarations;
    EXPECT_EQ(computed(laid, "column-width"), c.width) << c.declarations;
    EXPECT_EQ(computed(laid, "column-rule-width"), c.ruleWidth) << c.declarations;
  }
}

// Hostile values lay out in bounded time and keep every box finite.
TEST(MultiColumnLayout, HostileColumnsStayBounded) {
  // These lines are 8000 px high and the block after them 5000, so a column height of 1 px, cut at
  // every chance, would ask for thousands of columns.
  const std::string many = lines(400);
  // The first count is the largest 32-bit signed int, which overflows as soon as an int sum or
  // product goes past it. Orphans and widows of 1000 cannot be met by 400 lines, so no break
  // inside the paragraph satisfies them.
  const char* styles[] = {
      "column-count:2147483647",
      "column-width:0.01px",
      "column-count:3;column-gap:100000000px",
      "column-count:2;column-fill:auto;height:1px",
      "column-count:2;height:0",
      "column-width:1px;column-fill:auto;height:0.5px",
      "column-count:5;orphans:1000;widows:1000",
  };
  for (const char* style : styles) {
    const LaidOut laid =
        layOut(linesPage(std::string("<div id=m style='") + style + "'><p id=a>" + many +
                         "</p><div style='height:5000px'></div></div><p id=after>x</p>"));
    const std::vector<int> m = laid.rect("m"), after = laid.rect("after");
    ASSERT_EQ(m.size(), 4u) << style;
    EXPECT_GE(m[3], 0) << style;
    // However far the content spills over, the next paragraph has to start at or below the
    // container's lower edge, which catches a height that was lost or wrapped round.
    EXPECT_GE(after[1], m[1] + m[3]) << style;
  }
}

}  // namespace
}  // namespace multi_column_layout_test
