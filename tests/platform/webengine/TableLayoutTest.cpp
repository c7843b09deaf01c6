// Table layout: the grid with its spans and limits, auto and fixed column
// widths, captions and row-group order, anonymous wrappers, border models
// and cell vertical-align. Sizes come from fixed widths and heights so that
// they do not depend on the fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderTable.h"

namespace table_layout_test {
namespace {

using namespace WebCore;

struct Table {
  RefPtr<Document> document;
  std::unique_ptr<FrameView> view;
  RenderObject* rendererOf(const char* id) const {
    Element* element = webengine_test::byId(*document, id);
    for (RenderObject* o = view->renderView(); o; o = o->nextInPreOrder())
      if (o->node() == element) return o;
    return nullptr;
  }
  IntRect box(const char* id) const {
    RenderObject* o = rendererOf(id);
    return o ? o->absoluteBoundingBoxRect() : IntRect{-1, -1, -1, -1};
  }
  // x, y, width and height of the element's box.
  std::vector<int> rect(const char* id) const {
    const IntRect r = box(id);
    return {r.x, r.y, r.width, r.height};
  }
  // The widths (heights) of the boxes below the table #t that pick takes,
  // in tree order: its cells by default.
  std::vector<int> sizesInTable(bool (*pick)(RenderObject*) = isCell, bool heights = false) const {
    std::vector<int> sizes;
    RenderObject* table = rendererOf("t");
    for (RenderObject* o = table; o; o = o->nextInPreOrder(table))
      if (pick(o)) {
        const IntRect r = o->absoluteBoundingBoxRect();
        sizes.push_back(heights ? r.height : r.width);
      }
    return sizes;
  }
  static bool isCell(RenderObject* o) { return o->isTableCell(); }
};

Table layOut(const std::string& body, const char* doctype = "<!DOCTYPE html>") {
  Table t{webengine_test::parse(doctype + std::string("<body style='margin:0'>") + body),
          std::make_unique<FrameView>(600, 800)};
  t.view->setDocument(t.document.get());
  t.view->layout();
  return t;
}

// A cell of a fixed size: 0 padding, no border.
std::string cell(const char* id, int w, int h, const char* extra = "") {
  return std::string("<td id=") + id + " style='padding:0;width:" + std::to_string(w) +
         "px;height:" + std::to_string(h) + "px' " + extra + "></td>";
}

TEST(TableLayout, SpansPlaceCellsInTheGrid) {
  // a spans two rows, so d is pushed into the second column; e spans both
  // columns.
  const Table t =
      layOut("<table id=t style='border-spacing:4px'><tr>" + cell("a", 50, 20, "rowspan=2") +
             cell("b", 80, 20) + "</tr><tr>" + cell("d", 80, 30) + "</tr><tr>" +
             cell("e", 10, 10, "colspan=2") + "</tr></table>");
  struct Case {
    const char* id;
    std::vector<int> box;
  } cases[] = {
      {"a", {4, 4, 50, 54}},    // both rows and the spacing between them
      {"b", {58, 4, 80, 20}},   // second column
      {"d", {58, 28, 80, 30}},  // second column, second row
      {"e", {4, 62, 134, 10}},  // both columns and the spacing between
      {"t", {0, 0, 142, 76}},   // columns, rows and spacing on each side
  };
  for (const Case& c : cases) EXPECT_EQ(t.rect(c.id), c.box) << c.id;
}

// A cell spanning rows that is taller than they are grows them in
// proportion to their heights, the last one when all are empty. Heights
// are Chromium's. (The last row took it all, so a navigation table's rows
// of "Up" and "Home" beside a cell of three lines stood 21 and 31 pixels
// high where a browser makes them 26 and 26.)
TEST(TableLayout, ACellSpanningRowsGrowsThemInProportion) {
  auto block = [](int height) {
    return height ? "<div style='width:10px;height:" + std::to_string(height) + "px'></div>"
                  : std::string();
  };
  const struct {
    std::vector<int> rows;  // the other cells' heights, one per row
    int spanning;
    std::vector<int> heights;
  } cases[] = {
      {{20, 20}, 100, {50, 50}},       {{20, 40}, 100, {33, 67}}, {{0, 40}, 100, {0, 100}},
      {{0, 0}, 100, {0, 100}},         {{20, 0}, 100, {100, 0}},  {{20, 40}, 50, {20, 40}},
      {{20, 0, 20}, 100, {50, 0, 50}},
  };
  for (const auto& c : cases) {
    std::string table = "<table id=t style='border-spacing:0'>";
    for (size_t r = 0; r < c.rows.size(); ++r) {
      table += "<tr>";
      if (r == 0)
        table += "<td rowspan=" + std::to_string(c.rows.size()) + " style='padding:0'>" +
                 block(c.spanning) + "</td>";
      table += "<td style='padding:0'>" + block(c.rows[r]) + "</td></tr>";
    }
    const Table t = layOut(table + "</table>");
    const std::vector<int> heights = t.sizesInTable(
        [](RenderObject* o) { return dynamic_cast<RenderTableRow*>(o) != nullptr; }, true);
    EXPECT_EQ(heights, c.heights) << table;
  }
}

// Which rows a spanning cell grows, as browsers share it: equally those
// after its first where other spanning cells start, whatever their
// heights; else those not given a height while there are such. The heights
// are Chromium's. (They all grew in proportion to their heights, so a row
// given a height grew past it and a row where a spanning cell starts stayed
// as short as its own cells.)
TEST(TableLayout, ASpanningCellGrowsTheRowsWhereOthersStartOrThoseOfFreeHeight) {
  auto d = [](int height) {
    return "<div style='width:10px;height:" + std::to_string(height) + "px'></div>";
  };
  const struct {
    std::string rows;  // after the first cell, which spans three rows
    std::vector<int> heights;
  } cases[] = {
      {"<td>" + d(10) + "</td></tr><tr><td rowspan=2>" + d(5) + "</td><td>" + d(20) +
           "</td></tr><tr><td>" + d(30) + "</td></tr>",
       {10, 80, 30}},
      {"<td>" + d(10) + "</td></tr><tr><td rowspan=2>" + d(5) + "</td><td>" + d(20) +
           "</td></tr><tr><td>" + d(30) + "</td><td rowspan=2>" + d(1) + "</td></tr><tr><td>" +
           d(20) + "</td></tr>",
       {10, 50, 60, 20}},
      {"<td>" + d(10) + "</td></tr><tr><td>" + d(20) + "</td></tr><tr><td style='height:30px'>" +
           d(30) + "</td></tr>",
       {30, 60, 30}},
      {"<td>" + d(10) + "</td></tr><tr><td style='height:20px'>" + d(20) +
           "</td></tr><tr style='height:30px'><td>" + d(30) + "</td></tr>",
       {70, 20, 30}},
  };
  for (const auto& c : cases) {
    const std::string table =
        "<style>td{padding:0}</style><table id=t style='border-spacing:0'><tr><td rowspan=3>" +
        d(120) + "</td>" + c.rows + "</table>";
    const Table t = layOut(table);
    const std::vector<int> heights = t.sizesInTable(
        [](RenderObject* o) { return dynamic_cast<RenderTableRow*>(o) != nullptr; }, true);
    EXPECT_EQ(heights, c.heights) << table;
  }
}

// What a table's taller height adds goes, as browsers share it, to the rows
// of a percentage height up to their share of the table first; then to the
// rows not given a height that are not empty, in proportion to their
// heights; else to the empty ones equally; else to the others, in
// proportion; body row groups take it, in proportion to their heights
// (headers and footers keep theirs). Heights are Chromium's. (Every row took an
// equal part, so a row of one line beside one of three stood as tall.)
TEST(TableLayout, ATallerTableSharesItsHeightAmongItsRows) {
  auto row = [](const char* height, int content) {
    return std::string("<tr") + (*height ? std::string(" style='height:") + height + "'" : "") +
           "><td>" +
           (content ? "<div style='width:10px;height:" + std::to_string(content) + "px'></div>"
                    : "") +
           "</td></tr>";
  };
  const struct {
    std::string rows;
    std::vector<int> heights;
  } cases[] = {
      {row("", 60) + row("", 20), {225, 75}},
      {"<tbody>" + row("", 60) + "</tbody><tbody>" + row("", 20) + "</tbody>", {225, 75}},
      {row("", 60) + row("", 0), {300, 0}},
      {row("50px", 10) + row("", 0), {50, 250}},
      {row("50px", 10) + row("100px", 10), {100, 200}},
      {row("", 0) + row("", 0), {150, 150}},
      // Rows of a percentage height take that much first (percentages
      // past 100 cut from the later rows), each in proportion to what it
      // lacks where there is not enough for all.
      {row("20%", 10) + row("", 10), {60, 240}},
      {row("80%", 10) + row("20%", 10) + row("56px", 10), {194, 50, 56}},
      {row("60%", 10) + row("", 10) + row("60%", 10), {174, 10, 116}},
      {row("70%", 10) + row("50%", 10), {210, 90}},
      {row("70%", 10) + row("10%", 10) + row("", 10), {210, 30, 60}},
      {row("70%", 10) + row("70px", 10), {225, 75}},
      // Body groups take it, in proportion to their heights; a percentage
      // is of the group's height.
      {"<thead>" + row("", 20) + "</thead><tbody>" + row("", 20) + "</tbody><tfoot>" + row("", 20) +
           "</tfoot>",
       {20, 260, 20}},
      {"<thead>" + row("", 20) + "</thead><tbody>" + row("", 20) + "</tbody><tbody>" + row("", 40) +
           "</tbody>",
       {20, 93, 187}},
      {"<thead>" + row("", 20) + "</thead><tbody><tr></tr></tbody>", {20, 280}},
      {"<thead>" + row("", 20) + "</thead>", {300}},
      {"<thead>" + row("", 20) + "</thead><tbody>" + row("70%", 20) + row("", 20) + "</tbody>",
       {20, 196, 84}},
      // On top of what a spanning cell gave its rows (the table stood
      // short by as much).
      {"<tr><td rowspan=2><div style='height:16px'></div></td></tr><tr></tr>", {0, 300}},
  };
  for (const auto& c : cases) {
    const std::string table =
        "<style>td{padding:0}</style><table id=t style='border-spacing:0;height:300px'>" + c.rows +
        "</table>";
    const Table t = layOut(table);
    const std::vector<int> heights = t.sizesInTable(
        [](RenderObject* o) { return dynamic_cast<RenderTableRow*>(o) != nullptr; }, true);
    EXPECT_EQ(heights, c.heights) << table;
  }
}

// In a table of a definite height a cell's content of a percentage height
// takes it of the cell's content box as its row is sized; elsewhere only a
// cell's own height gives one (a row's height or a neighbour's does not).
// Heights are Chromium's. (Without a height of the cell's own, percentages
// came to nothing.)
TEST(TableLayout, PercentageHeightsInCellsOfATableOfDefiniteHeight) {
  const struct {
    std::string table;
    int height;
  } cases[] = {
      {"<table style='height:300px'><tr><td><div id=d style='height:50%'></div></td><td>a</td>"
       "</tr></table>",
       147},
      {"<table style='height:300px'><tr><td>a</td></tr><tr><td><div id=d style='height:100%'>"
       "</div></td></tr></table>",
       24},
      {"<table><tr style='height:200px'><td><div id=d style='height:50%'></div></td></tr></table>",
       0},
      {"<table><tr><td style='height:200px'><div id=d style='height:50%'></div></td></tr></table>",
       100},
      {"<table><tr><td><div id=d style='height:50%'></div></td><td style='height:200px'></td>"
       "</tr></table>",
       0},
  };
  for (const auto& c : cases) {
    const Table t = layOut("<style>td{padding:1px}</style>" + c.table);
    EXPECT_EQ(t.box("d").height, c.height) << c.table;
  }
}

// A cell's height is the least it takes: content taller than it grows the
// cell and its row, also when the cell spans rows; a taller height (of the
// content box, padding added; in quirks mode of the border box) still wins. Heights are Chromium's.
// (The height was the cell's whole height, so a cell of height 5 and a line of text was 15 pixels
// high and its text ran over the next row.)
TEST(TableLayout, ACellsHeightIsTheLeastItTakes) {
  const std::string block = "<div style='width:10px;height:19px'></div>";
  const struct {
    std::string cells;
    std::vector<int> heights;  // of the cells
    const char* doctype = "<!DOCTYPE html>";
  } cases[] = {
      {"<td height=5>" + block + "</td>", {29}},
      {"<td style='height:5px'>" + block + "</td>", {29}},
      {"<td style='height:50px'>" + block + "</td>", {60}},
      // A cell takes no min- and max-height (it stood 67 high).
      {"<td style='min-height:67px'>" + block + "</td>", {29}},
      {"<td style='height:50px;max-height:5px'>" + block + "</td>", {60}},
      {"<td style='height:5px;box-sizing:border-box'>" + block + "</td>", {29}},
      {"<td style='height:5px'>" + block + "</td><td style='height:40px'></td>", {50, 50}},
      {"<td rowspan=2 style='height:5px'>" + block + block + "</td><td></td></tr><tr><td></td>",
       {48, 24, 24}},
      // In quirks mode a fixed height is the border box's.
      {"<td style='height:50px'>" + block + "</td>", {50}, ""},
      {"<td height=50>" + block + "</td>", {50}, ""},
      {"<td style='height:5px'>" + block + "</td>", {29}, ""},
  };
  for (const auto& c : cases) {
    const Table t = layOut(
        "<table id=t cellspacing=0 cellpadding=5><tr>" + c.cells + "</tr></table>", c.doctype);
    EXPECT_EQ(t.sizesInTable(Table::isCell, true), c.heights) << c.cells;
  }
}

TEST(TableLayout, AutoAndFixedColumnWidths) {
  // Auto: a wider table shares the extra width in proportion to the
  // columns' widths; fixed: the first row's widths, the rest shared.
  const Table t = layOut(
      "<table style='border-spacing:0;width:300px'><tr>" + cell("a", 50, 10) + cell("b", 100, 10) +
      "</tr></table><table style='border-spacing:0;width:300px;table-layout:fixed'><tr>" +
      cell("f", 60, 10) + "<td id=g style='padding:0'>x</td><td id=h style='padding:0'></td>" +
      "</tr><tr>" + cell("i", 200, 10) + "</tr></table>");
  EXPECT_EQ(t.box("a").width, 100);
  EXPECT_EQ(t.box("b").width, 200);
  EXPECT_EQ(t.box("f").width, 60);  // the second row's width is not looked at
  EXPECT_EQ(t.box("g").width, 120);
  EXPECT_EQ(t.box("h").width, 120);
  EXPECT_EQ(t.box("i").width, 60);
}

// A cell of a percentage width whose content is w wide.
std::string percentCell(const char* id, const char* percent, int w, const char* extra = "") {
  return std::string("<td id=") + id + " style='padding:0;width:" + percent + "' " + extra +
         "><div style='width:" + std::to_string(w) + "px;height:5px'></div></td>";
}

TEST(TableLayout, PercentageColumnsInAutoLayout) {
  const Table t = layOut(
      "<table style='border-spacing:0;width:400px'><tr>" + percentCell("a", "25%", 10) +
      percentCell("b", "auto", 20) + percentCell("c", "10%", 5) +
      "</tr></table><table id=grown style='border-spacing:0'><tr>" + percentCell("d", "50%", 100) +
      percentCell("e", "auto", 60) +
      "</tr></table><table style='border-spacing:0;width:300px'><tr>" + percentCell("f", "80%", 5) +
      percentCell("g", "80%", 5) + "</tr></table><table style='border-spacing:0;width:400px'><tr>" +
      percentCell("h", "50%", 5, "colspan=2") + percentCell("i", "auto", 5) + "</tr><tr>" +
      percentCell("j", "auto", 5) + percentCell("k", "auto", 5) + percentCell("l", "auto", 5) +
      "</tr></table><table style='border-spacing:0'><col id=m><col id=n><tr>" +
      percentCell("o", "20%", 50, "colspan=3") + percentCell("p", "auto", 5) + "</tr></table>");
  struct Case {
    const char* id;
    int width;
  } cases[] = {
      {"a", 100},
      {"b", 260},
      {"c", 40},       // the percentages of the table, the rest auto
      {"grown", 200},  // wide enough for the half to hold its content
      {"d", 100},
      {"e", 100},
      {"f", 240},
      {"g", 60},  // percentages past 100 cut from the later column
      {"h", 200},
      {"i", 200},  // a spanning percentage shared by its columns
      {"j", 100},
      {"k", 100},
      {"l", 200},
      // Columns only a span reaches take none of its percentage while
      // others do (a col element keeps them; they took half).
      {"m", 50},
      {"n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(t.box(c.id).width, c.width) << c.id;
}

// A spanning cell wider than its columns widens them in proportion to their
// widest content: a narrow column stays narrow (they took equal parts, so
// the narrow one grew and its neighbours' text wrapped); empty columns
// share equally; a percentage column keeps its share of the table. Widths
// are Chromium's.
// A col element's width (its style or width attribute; a group's own when
// it holds no col) counts for its columns as a cell's would in automatic
// layout: a percentage of the table, or a fixed width that content wider
// still passes. A group's width does not pass to its cols. Widths are
// Chromium's. (Col widths were left to fixed layout alone.)
TEST(TableLayout, ColumnElementWidthsCountInAutoLayout) {
  auto content = [](int w) {
    return "<td style='padding:0'><div style='width:" + std::to_string(w) +
           "px;height:10px'></div></td>";
  };
  const std::string three = "<tr>" + content(10) + content(10) + content(10) + "</tr></table>";
  const struct {
    std::string table;
    std::vector<int> widths;
  } cases[] = {
      {"<table id=t style='width:100%;border-spacing:0'><col style='width:30%'><col><col><tr>" +
           content(10) + content(100) + content(20) + "</tr></table>",
       {180, 350, 70}},
      {"<table id=t style='border-spacing:0'><col width=100><col><tr>" + content(10) + content(20) +
           "</tr></table>",
       {100, 20}},
      {"<table id=t style='border-spacing:0'><col style='width:50px'><col><tr>" + content(80) +
           content(20) + "</tr></table>",
       {80, 20}},
      {"<table id=t style='width:100%;border-spacing:0'><colgroup span=2 style='width:20%'>"
       "</colgroup><col>" +
           three,
       {120, 120, 360}},
      {"<table id=t style='width:100%;border-spacing:0'><col span=2 style='width:20%'><col>" +
           three,
       {120, 120, 360}},
      {"<table id=t style='width:100%;border-spacing:0'><colgroup style='width:40%'><col>"
       "<col style='width:10%'></colgroup><col>" +
           three,
       {270, 60, 270}},
      {"<table id=t style='width:100%;border-spacing:0'><col style='width:80px'>"
       "<col style='width:50%'><col>" +
           three,
       {80, 300, 220}},
      // The larger percentage of the col and its cells.
      {"<table id=t style='width:100%;border-spacing:0'><col style='width:30%'><col><tr>"
       "<td style='padding:0;width:10%'></td>" +
           content(10) + "</tr></table>",
       {180, 420}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(layOut(c.table).sizesInTable(), c.widths);
  }
}

// A fixed width (a cell's or a col's) is what its column asks for when
// there is room; a table too narrow for its fixed widths narrows them
// toward their content, in proportion, down to the content itself, and
// keeps within its own width. In quirks mode a nowrap cell keeps its fixed
// width. Widths are Chromium's. (A fixed width was each column's least,
// so a 600-pixel page cut a table of a 400 and a 300 wide column.)
TEST(TableLayout, FixedWidthsGiveWayInATableTooNarrowForThem) {
  auto content = [](const char* attributes, int w) {
    return std::string("<td ") + attributes +
           " style='padding:0'><div style='width:" + std::to_string(w) +
           "px;height:5px'></div></td>";
  };
  const std::string wide = content("", 800);
  const struct {
    const char* doctype;
    std::string table;
    std::vector<int> widths;
  } cases[] = {
      {"<!DOCTYPE html>",
       "<table style='width:100%'><tr>" + content("width=200", 40) + wide,
       {40, 800}},
      {"<!DOCTYPE html>",
       "<table style='width:100%'><col width=200><col><tr>" + content("", 40) + wide,
       {40, 800}},
      {"<!DOCTYPE html>",
       "<table style='width:300px'><tr>" + content("width=200", 40) + content("width=200", 60),
       {147, 153}},
      {"<!DOCTYPE html>",
       "<table style='width:100%'><tr>" + content("width=400", 50) + content("width=300", 50),
       {342, 258}},
      {"<!DOCTYPE html>",
       "<table style='width:300px'><tr>" + content("width=200", 40) + content("width=200", 60) +
           content("", 30),
       {131, 139, 30}},
      {"<!DOCTYPE html>",
       "<table style='width:300px'><tr>" + content("width=200", 40) + content("width=50%", 60),
       {150, 150}},
      // Room enough: the fixed width, the rest to the other column.
      {"<!DOCTYPE html>",
       "<table style='width:100%'><tr>" + content("width=100", 40) + content("", 100),
       {100, 500}},
      {"<!DOCTYPE html>", "<div style='float:left'><table><tr>" + content("width=200", 40), {200}},
      {"<!DOCTYPE html>",
       "<table style='width:100%'><tr>" + content("width=200 nowrap", 40) + wide,
       {40, 800}},
      {"", "<table style='width:100%'><tr>" + content("width=200 nowrap", 40) + wide, {200, 800}},
      {"", "<table style='width:100%'><tr>" + content("width=30% nowrap", 40) + wide, {40, 800}},
      {"", "<table style='width:100%'><tr>" + content("width=200", 40) + wide, {40, 800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.doctype) + c.table);
    std::string table = c.table;
    table.insert(table.find("<table") + 6, " id=t cellspacing=0");
    const std::vector<int> widths = layOut(table + "</table>", c.doctype).sizesInTable();
    ASSERT_EQ(widths.size(), c.widths.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1) << i;
  }
}

// A column that a col element gives a width is the table's even where no
// cell stands in it, also in a table without rows; a column of neither
// cells nor a width takes no room and no spacing. Widths are Chromium's.
// (Only the cells' columns counted, so a reference page's column of
// hidden annotations, 200 pixels wide by its col, went to the text.)
TEST(TableLayout, ColumnElementsWithAWidthMakeColumnsWithoutCells) {
  auto cell = [](int w) {
    return "<td style='padding:0'><div style='width:" + std::to_string(w) +
           "px;height:5px'></div></td>";
  };
  const struct {
    std::string table;
    int width;
  } cases[] = {
      {"<table id=t style='border-spacing:0'><col><col><col style='width:100px'><tr>" + cell(30) +
           cell(40) + "</tr></table>",
       170},
      {"<table id=t style='border-spacing:4px'><col><col><col style='width:100px'><tr>" + cell(30) +
           cell(40) + "</tr></table>",
       186},
      {"<table id=t style='border-spacing:4px'><col><col style='width:100px'><col><tr>" + cell(30) +
           "</tr></table>",
       142},
      {"<table id=t style='border-spacing:0'><col style='width:100px'><col style='width:50px'>"
       "</table>",
       150},
      {"<table id=t style='border-spacing:0'><colgroup span=3 style='width:20px'></colgroup><tr>" +
           cell(30) + "</tr></table>",
       70},
      {"<table id=t style='border-spacing:4px'><col><col><col><tr>" + cell(30) + "</tr></table>",
       38},
  };
  for (const auto& c : cases) EXPECT_EQ(layOut(c.table).box("t").width, c.width) << c.table;
}

TEST(TableLayout, ASpanningCellWidensItsColumnsByTheirContent) {
  auto divCell = [](const char* id, int w, const char* extra = "") {
    return std::string("<td id=") + id + " style='padding:0' " + extra +
           "><div style='width:" + std::to_string(w) + "px;height:5px'></div></td>";
  };
  const Table t =
      layOut("<table style='border-spacing:0'><tr>" + divCell("s", 600, "colspan=3") + "</tr><tr>" +
             divCell("a", 200) + divCell("b", 10) + divCell("c", 190) +
             "</tr></table><table style='border-spacing:0'><tr>" + divCell("t", 300, "colspan=3") +
             "</tr><tr><td id=e style='padding:0'></td><td id=f style='padding:0'></td>"
             "<td id=g style='padding:0'></td></tr></table>"
             "<table style='border-spacing:0;width:400px'><tr>" +
             divCell("u", 300, "colspan=2") + "</tr><tr>" +
             "<td id=h style='padding:0;width:50%'><div style='width:50px;height:5px'></div></td>" +
             divCell("i", 50) + "</tr></table>");
  struct Case {
    const char* id;
    int width;
  } cases[] = {
      {"a", 300}, {"b", 15},  {"c", 285},  // 600 in proportion to 200, 10 and 190
      {"e", 100}, {"f", 100}, {"g", 100}, {"h", 200}, {"i", 200},
  };
  for (const Case& c : cases) EXPECT_EQ(t.box(c.id).width, c.width) << c.id;
  // Columns of pieces that may wrap: the spanning cell's narrowest content
  // is shared as a table of those columns that wide would share it, here
  // past their widest (at their narrowest, in a container of 1 pixel) and
  // between their narrowest and widest (in one of 584). Chromium's widths.
  // (Its share of the cell went to each column at least, the rest to the
  // last, so the last column of a menu table was 5 pixels too wide.)
  auto pieces = [](const std::vector<int>& widths) {
    std::string cell = "<td style='padding:0'>";
    for (int w : widths)
      cell +=
          "<div style='display:inline-block;width:" + std::to_string(w) + "px;height:5px'></div> ";
    return cell + "</td>";
  };
  auto spanned = [](int columns, int width) {
    return "<tr><td colspan=" + std::to_string(columns) +
           " style='padding:0'><div style='width:" + std::to_string(width) +
           "px;height:5px'></div></td></tr>";
  };
  const struct {
    int container;
    std::string rows;
    std::vector<int> widths;
  } shared[] = {
      {1, spanned(2, 200) + "<tr>" + pieces({50, 5}) + pieces({10, 5}) + "</tr>", {157, 43}},
      {1, spanned(2, 200) + "<tr>" + pieces({20, 80}) + pieces({20, 20}) + "</tr>", {143, 57}},
      {584,
       spanned(3, 300) + "<tr>" + pieces({120, 130}) + pieces({10}) + pieces({100, 100, 100, 80}) +
           "</tr>",
       {233, 10, 341}},
      {584,
       spanned(3, 600) + "<tr>" + pieces({120, 130}) + pieces({10}) + pieces({100, 100, 100, 80}) +
           "</tr>",
       {238, 10, 352}},
  };
  for (const auto& c : shared) {
    SCOPED_TRACE(c.rows);
    const Table laid =
        layOut("<div style='font-size:0;width:" + std::to_string(c.container) +
               "px'><table id=t style='border-spacing:0'>" + c.rows + "</table></div>");
    const std::vector<int> widths = laid.sizesInTable([](RenderObject* o) {
      return o->isTableCell() && static_cast<RenderTableCell*>(o)->colSpan() == 1;
    });
    ASSERT_EQ(widths.size(), c.widths.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1) << i;
  }
}

// A column given a width by a cell or its col is no wider for the widest
// content of its other cells, which wraps in that width; spanning cells
// widen only the columns given no width; the room left goes to columns of
// automatic width even when they are empty (not to those only a span
// makes); a cell's given width is its widest, spanning or not; a table of
// fixed layout is as wide as its width or its columns' given widths,
// whatever its content, and its spanning cells share their widths as
// browsers do. Widths are Chromium's.
TEST(TableLayout, ColumnsGivenAWidthKeepItAgainstWiderContent) {
  auto td = [](const std::string& attributes, const std::string& content = "") {
    return "<td " + attributes + " style='padding:0'>" + content + "</td>";
  };
  auto blocks = [](int count, int width) {
    std::string out;
    for (int i = 0; i < count; ++i)
      out += (i ? " " : "") + std::string("<div style='display:inline-block;width:") +
             std::to_string(width) + "px;height:5px'></div>";
    return out;
  };
  const std::string two = blocks(2, 60), pair = blocks(2, 100);
  const struct {
    const char* style;
    std::string rows;
    int width;
    std::vector<int> cells;
  } cases[] = {
      {"", "<tr>" + td("width=80") + "<tr>" + td("", two), 80, {80, 80}},
      {"", "<col width=80><tr>" + td("", two), 80, {80}},
      {"width:300px",
       "<tr>" + td("width=80") + td("") + "<tr>" + td("", two) + td(""),
       300,
       {80, 220, 80, 220}},
      {"",
       "<tr><td style='width:30%;padding:0'>" + two + "</td>" + td("") + "<tr>" + td("width=80") +
           td(""),
       267,
       {80, 187, 80, 187}},
      {"",
       "<tr>" + td("width=80") + td("colspan=2") + "<tr>" + td("colspan=2", blocks(1, 300)) +
           td(""),
       300,
       {80, 220, 300, 0}},
      {"",
       "<tr>" + td("width=80") + td("width=40") + "<tr>" + td("colspan=2", pair),
       120,
       {80, 40, 120}},
      // A column given a width is as wide as a span's narrowest content
      // makes it before the span's widest widens the others: a percentage
      // column beside it asks for no wider a table (the table stood 584
      // wide).
      {"",
       "<tr><td style='width:30%;padding:0'></td>" + td("width=62") + "<tr>" +
           td("colspan=2", blocks(1, 300)),
       300,
       {90, 210, 300}},
      // The column only a span makes takes none of the room left.
      {"",
       "<tr><td style='width:30%;padding:0'>" + blocks(1, 80) + "</td><tr>" +
           td("", blocks(1, 40)) + "<tr>" + td("colspan=2", blocks(1, 10)),
       267,
       {267, 267, 267}},
      // A column only a span makes is merged away: the span's content
      // wraps in the column given a width.
      {"",
       "<tr>" + td("width=50") + td("width=50") + "<tr>" + td("") + td("colspan=2", two),
       110,
       {50, 60, 50, 60}},
      // A spanning cell's width is its widest.
      {"",
       "<col><col style='width:60px'><col width='20%'><tr>" + td("", blocks(1, 50)) +
           td("", blocks(2, 50)) + td("", blocks(1, 20)) + "<tr>" + td("width=200") +
           td("colspan=2 width=40", blocks(2, 70)),
       325,
       {200, 60, 65, 200, 125}},
      {"table-layout:fixed;width:100%",
       "<tr>" + td("", blocks(1, 900)) + td("width=50"),
       600,
       {550, 50}},
      {"table-layout:fixed;width:100%",
       "<tr>" + td("width=400") + td("width=300"),
       700,
       {400, 300}},
      {"table-layout:fixed;width:200px",
       "<tr>" + td("width=150") + td("width=150"),
       300,
       {150, 150}},
      // Fixed layout merges no column: a span of two is two of three.
      {"table-layout:fixed;width:600px", "<tr>" + td("colspan=2") + td(""), 600, {400, 200}},
      // A spanning cell of fixed layout: its width covers the spacing
      // between its columns; its percentage leaves out its padding.
      {"table-layout:fixed;width:500px;border-spacing:4px",
       "<tr><td colspan=2 style='width:200px;padding:10px'></td>" + td("") + "<tr>" + td("") +
           td("") + td(""),
       500,
       {220, 268, 108, 108, 268}},
      {"table-layout:fixed;width:500px;border-spacing:4px",
       "<tr><td colspan=2 style='width:40%;padding:10px'></td>" + td("") + "<tr>" + td("") +
           td("") + td(""),
       500,
       {198, 290, 97, 97, 290}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.rows);
    const Table t = layOut("<table id=t cellspacing=0 style='" + std::string(c.style) + "'>" +
                           c.rows + "</table>");
    EXPECT_EQ(t.rect("t")[2], c.width);
    EXPECT_EQ(t.sizesInTable(), c.cells);
  }
}

// Spanning cells share their widths out narrower spans first, then from
// the first column on, whatever their rows' order: a span meeting a column
// no earlier one widened leaves it as it is. A cell spanning into a
// column only spans reach counts as spanning, and columns a span gives
// its percentage become percentage columns, even at 0%.
TEST(TableLayout, SpanningCellsShareInOrderOfTheirSpan) {
  auto td = [](int width, const std::string& attributes = "") {
    return "<td " + attributes +
           " style='padding:0'><div style='display:inline-block;height:5px;width:" +
           std::to_string(width) + "px'></div></td>";
  };
  const struct {
    std::string rows;
    int width;
    std::vector<int> cells;
  } cases[] = {
      {"<tr>" + td(10) + td(10, "colspan=2") + "<tr>" + td(200, "colspan=2"), 210, {200, 10, 210}},
      {"<tr>" + td(200, "colspan=2") + "<tr>" + td(10) + td(10, "colspan=2"), 210, {210, 200, 10}},
      {"<tr>" + td(200, "colspan=3") + "<tr>" + td(10) + td(10, "colspan=2") + td(10),
       210,
       {200, 100, 100, 10}},
      {"<tr>" + td(10) + td(10) + td(10, "colspan=2") + "<tr>" + td(10) +
           "<td colspan=2 style='padding:0;width:30%'><div "
           "style='display:inline-block;height:5px;width:30px'></div></td>",
       100,
       {60, 30, 10, 60, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const Table t = layOut("<table id=t cellspacing=0>" + c.rows + "</table>");
    EXPECT_EQ(t.rect("t")[2], c.width);
    EXPECT_EQ(t.sizesInTable(), c.cells);
  }
}

TEST(TableLayout, CaptionsAndRowGroupOrder) {
  // The footer comes last and the header first, wherever they stand; the
  // caption sits above the table's border, a bottom caption below it.
  const Table t = layOut(
      "<table id=t style='border-spacing:0;border:2px solid'>"
      "<caption id=cap style='height:15px'></caption>"
      "<tfoot><tr>" +
      cell("foot", 40, 10) + "</tr></tfoot><tbody><tr>" + cell("body", 40, 20) +
      "</tr></tbody><thead><tr>" + cell("head", 40, 5) +
      "</tr></thead><caption id=under style='caption-side:bottom;height:7px'></caption></table>");
  EXPECT_EQ(t.box("cap").y, 0);
  EXPECT_EQ(t.box("head").y, 17);
  EXPECT_EQ(t.box("body").y, 22);
  EXPECT_EQ(t.box("foot").y, 42);
  EXPECT_EQ(t.box("under").y, 54);
  EXPECT_EQ(t.box("t").height, 61);
  // align=bottom (and top) names the caption's side, as in Chromium.
  const Table a = layOut(
      "<table style='border-spacing:0'><caption id=low align=bottom style='height:5px'>"
      "</caption><tr>" +
      cell("c", 40, 10) + "</tr></table>");
  EXPECT_EQ(a.box("c").y, 0);
  EXPECT_EQ(a.box("low").y, 10);
}

// A table is at least as wide as its captions' longest unbreakable pieces
// with their margins (a caption wraps, so its widest line does not widen
// it), even past its own width. Widths are Chromium's. (The table kept its
// cells' width and the caption overflowed it.)
TEST(TableLayout, CaptionsWidenTheTableToTheirUnbreakablePieces) {
  auto piece = [](int w) {
    return "<span style='display:inline-block;width:" + std::to_string(w) +
           "px;height:5px'></span>";
  };
  const std::string cellRow =
      "<tr><td style='padding:0'><div style='width:10px;height:5px'></div></td></tr></table>";
  const Table t = layOut("<table id=a style='border-spacing:0'><caption>" + piece(80) +
                         "</caption>" + cellRow + "<table id=b style='border-spacing:0'><caption>" +
                         piece(50) + " " + piece(50) + "</caption>" + cellRow +
                         "<table id=c style='border-spacing:0;width:30px'>"
                         "<caption style='margin:0 5px'>" +
                         piece(60) + "</caption>" + cellRow);
  EXPECT_EQ(t.box("a").width, 80);
  EXPECT_EQ(t.box("b").width, 50);
  EXPECT_EQ(t.box("c").width, 70);
}

TEST(TableLayout, AnonymousWrappersCompleteTheStructure) {
  const Table t = layOut(
      "<div id=d><span style='display:table-cell' id=c>cell</span></div>"
      "<div style='display:table'><div id=r style='display:table-row'>text<b>in a row</b>"
      "<div style='display:table-cell'>cell</div></div></div>");
  RenderObject* c = t.rendererOf("c");
  ASSERT_TRUE(c);
  EXPECT_STREQ(c->renderName(), "RenderTableCell");
  EXPECT_STREQ(c->parent()->renderName(), "RenderTableRow (anonymous)");
  EXPECT_STREQ(c->parent()->parent()->renderName(), "RenderTableSection (anonymous)");
  EXPECT_STREQ(c->parent()->parent()->parent()->renderName(), "RenderTable (anonymous)");
  // A row straight in a table gets a section; a run of inline content in
  // a row gets one cell.
  RenderObject* r = t.rendererOf("r");
  EXPECT_STREQ(r->parent()->renderName(), "RenderTableSection (anonymous)");
  ASSERT_TRUE(r->firstChild());
  EXPECT_STREQ(r->firstChild()->renderName(), "RenderTableCell (anonymous)");
  EXPECT_STREQ(r->firstChild()->nextSibling()->renderName(), "RenderTableCell");
  EXPECT_GT(t.box("d").height, 0);
}

// The anonymous cell of a table, a row group or a row holding both inline
// content and blocks wraps each inline run in an anonymous block, as any
// block does. (The inline content was left in a cell laid out as blocks:
// text and pictures before a block had no size and were not drawn.)
TEST(TableLayout, AnAnonymousCellWrapsItsInlineContentBesideBlocks) {
  const struct {
    const char* markup;
  } cases[] = {
      {"<div id=w style='display:table'>text <img id=i style='width:20px;height:10px'>"
       "<div id=b style='height:30px'></div></div>"},
      {"<div style='display:table'><div id=w style='display:table-row-group'>"
       "text <span><img id=i style='width:20px;height:10px'></span>"
       "<div id=b style='height:30px'></div></div></div>"},
      {"<div style='display:table'><div id=w style='display:table-row'>"
       "text <img id=i style='width:20px;height:10px'><div id=b style='height:30px'></div>"
       "</div></div>"},
      {"<div id=w><span style='display:table-row'>text <img id=i "
       "style='width:20px;height:10px'><div id=b style='height:30px'></div></span></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    const Table t = layOut(c.markup);
    const IntRect i = t.box("i"), b = t.box("b");
    EXPECT_EQ(i.width, 20);
    EXPECT_EQ(i.height, 10);
    // The picture's line stands above the block.
    EXPECT_GT(b.y, i.y + i.height);
    EXPECT_GE(t.box("w").height, b.y + b.height - t.box("w").y);
    // Between the picture and its cell: the anonymous block of its run.
    bool wrapped = false;
    RenderObject* o = t.rendererOf("i")->parent();
    for (; o && !o->isTableCell(); o = o->parent())
      wrapped |= o->isAnonymous() && o->isRenderBlock();
    ASSERT_TRUE(o);
    EXPECT_TRUE(wrapped);
  }
}

// A caption outside a table goes into an anonymous table as other table
// parts do, as wide as its narrowest content; table parts of another level
// inside an anonymous cell go into a table of their own, as in Chromium.
// (The caption was laid out as a block as wide as its container, and a row
// group inside a row group was left with no size: its picture not drawn.)
TEST(TableLayout, CaptionsAndMisplacedTablePartsGetTablesOfTheirOwn) {
  const std::string box30 = "<div style='width:30px;height:10px;display:inline-block'></div>";
  const Table caption = layOut("<div style='width:300px'><div id=c style='display:table-caption'>" +
                               box30 + " " + box30 + "</div></div>");
  EXPECT_STREQ(caption.rendererOf("c")->parent()->renderName(), "RenderTable (anonymous)");
  EXPECT_EQ(caption.box("c").width, 30);
  const Table nested = layOut(
      "<div id=g style='display:table-footer-group'><div style='display:table-row-group'>"
      "<img id=i style='width:10px;height:20px'></div></div>");
  EXPECT_EQ(nested.rect("i"), (std::vector<int>{0, 0, 10, 20}));
  EXPECT_GE(nested.box("g").height, 20);
}

// Table parts inside an inline go into an inline table of their own: the
// inline stays on its line, as in Chromium. (The inline became a block, so
// the text before it stood on a line of its own.)
TEST(TableLayout, TablePartsInAnInlineMakeAnInlineTable) {
  const Table t = layOut(
      "<p id=p style='margin:0;width:300px'>jumps <span id=s>fox<span id=c "
      "style='display:table-cell'>x</span></span> more</p>");
  RenderObject* s = t.rendererOf("s");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->isRenderInline());
  RenderObject* c = t.rendererOf("c");
  ASSERT_TRUE(c);
  EXPECT_STREQ(c->parent()->parent()->parent()->renderName(), "RenderTable (anonymous)");
  EXPECT_TRUE(c->parent()->parent()->parent()->isInline());
  // One line: the text, the inline table and the text after it.
  EXPECT_EQ(t.box("p").height, t.box("c").height);
  EXPECT_EQ(t.box("s").y, t.box("c").y);
}

// An inline table stands on the baseline of its first row: that of the
// row's baseline-aligned cells with a line, or without any the row's
// bottom, as in Chromium. (A middle- or top-aligned cell's first line gave
// the row its baseline, the table 4 or 5 pixels low.)
TEST(TableLayout, AnInlineTableStandsOnItsBaselineAlignedCells) {
  const Table t = layOut(
      "<body style='font:16px \"DejaVu Sans\"'><p style='margin:0'><span id=x1>x</span> <span "
      "id=t1 style='display:inline-table;border:1px solid'><span style='display:table-row'><span "
      "style='display:table-cell;vertical-align:middle'>reading</span></span></span></p>"
      "<p style='margin:0'><span id=x2>x</span> <span id=t2 style='display:inline-table'><span "
      "style='display:table-row'><span style='display:table-cell;vertical-align:middle;"
      "height:40px'>reading</span><span style='display:table-cell'></span></span></span></p>"
      "<p style='margin:0'><span id=x3>x</span> <span id=t3 style='display:inline-table'><span "
      "style='display:table-row'><span style='display:table-cell;vertical-align:top;"
      "height:40px'>reading</span><span style='display:table-cell'>b</span></span></span></p>");
  const struct {
    const char *text, *table;
    int drop;  // how far the text's box stands below the table's top
  } cases[] = {{"x1", "t1", 5}, {"x2", "t2", 25}, {"x3", "t3", 0}};
  for (const auto& c : cases) EXPECT_EQ(t.box(c.text).y - t.box(c.table).y, c.drop) << c.table;
}

TEST(TableLayout, CollapsedBordersDropSpacingAndPadding) {
  const Table separate = layOut("<table id=t style='border-spacing:10px;padding:5px'><tr>" +
                                cell("a", 20, 20) + "</tr></table>");
  const Table collapsed =
      layOut("<table id=t style='border-spacing:10px;padding:5px;border-collapse:collapse'><tr>" +
             cell("a", 20, 20) + "</tr></table>");
  EXPECT_EQ(separate.rect("a"), (std::vector<int>{15, 15, 20, 20}));
  EXPECT_EQ(separate.rect("t"), (std::vector<int>{0, 0, 50, 50}));
  EXPECT_EQ(collapsed.rect("a"), (std::vector<int>{0, 0, 20, 20}));
  EXPECT_EQ(collapsed.rect("t"), (std::vector<int>{0, 0, 20, 20}));
}

// A table without columns has no border spacing, inline or block; its rows
// keep their heights; one without cells has no borders to collapse.
// Chromium's boxes. (An empty table took 2 x 4 px of spacing, a table of one
// caption 2 px below it; an empty collapsing table half its borders.)
TEST(TableLayout, ATableWithoutColumnsHasNoSpacing) {
  const Table t = layOut(
      "<table id=a><tr style='height:20px'></tr></table>"
      "<table id=b style='border:1px solid;padding:3px'><tr></tr></table>"
      "<table id=c><caption style='height:19px'></caption></table>"
      "<table id=d style='border-collapse:collapse;border:4px solid'></table>"
      "<table id=e style='border-collapse:collapse;border:4px solid'><tr></tr></table>"
      "<table id=f style='border-collapse:collapse;border:4px solid'><col "
      "style='width:100px'></table>");
  EXPECT_EQ(t.rect("a"), (std::vector<int>{0, 0, 0, 20}));
  EXPECT_EQ(t.rect("b"), (std::vector<int>{0, 20, 8, 8}));
  EXPECT_EQ(t.rect("c"), (std::vector<int>{0, 28, 0, 19}));
  EXPECT_EQ(t.rect("d"), (std::vector<int>{0, 47, 0, 0}));
  EXPECT_EQ(t.rect("e"), (std::vector<int>{0, 47, 0, 0}));
  EXPECT_EQ(t.rect("f"), (std::vector<int>{0, 47, 100, 0}));
}

TEST(TableLayout, AGivenSizeHoldsTheBordersAndPaddingOnlyUnderBorderBox) {
  // The table element's own style is border-box; a block displayed as a
  // table is content-box, its borders and padding outside its given size.
  const char* edges = "border:2px solid;padding:3px;";
  const std::string cellOf =
      "<td style='padding:0'><div style='width:10px;height:10px'></div></td>";
  const std::string blockCell = "<div style='width:10px;height:10px'></div>";
  struct Case {
    std::string markup;
    std::vector<int> size;
  } cases[] = {
      {std::string("<table id=t style='") + edges + "width:100px;height:50px'><tr>" + cellOf +
           "</tr></table>",
       {100, 50}},
      {std::string("<table id=t style='") + edges +
           "box-sizing:content-box;width:100px;height:50px'><tr>" + cellOf + "</tr></table>",
       {110, 60}},
      {std::string("<div id=t style='display:table;") + edges + "width:100px;height:50px'>" +
           blockCell + "</div>",
       {110, 60}},
      {std::string("<div id=t style='display:table;table-layout:fixed;") + edges + "width:100px'>" +
           blockCell + "</div>",
       {110, 20}},
      // Without rows the height still grows the table by what it leaves out.
      {std::string("<div id=t style='display:table;") + edges + "height:50px'></div>", {10, 60}},
      {"<div style='float:left'><div id=t style='display:table;" + std::string(edges) +
           "width:100px'>" + blockCell + "</div></div>",
       {110, 20}},
  };
  for (const Case& c : cases) {
    const Table t = layOut(c.markup);
    const std::vector<int> r = t.rect("t");
    EXPECT_EQ((std::vector<int>{r[2], r[3]}), c.size) << c.markup;
  }
}
// min-width and max-width bound a table's width, auto or given, never below
// its columns' least width, max-height lowers the height asked for and
// min-height raises it, as Chromium lays them out (its boxes); a float
// holding the table widens with it. (Tables took no min- and max- sizes,
// then no max-height, then no content keywords.)
TEST(TableLayout, MinAndMaxSizesBoundTheTable) {
  const std::string box10 = "<div style='width:10px;height:10px'></div>";
  const std::string cell10 = "<tr><td style='padding:0'>" + box10 + "</td></tr>";
  const std::string box40 = "<div style='width:40px;height:10px;display:inline-block'></div>";
  const std::string box30 = "<div style='width:30px;height:10px;display:inline-block'></div>";
  const std::string wide =
      "<tr><td style='padding:0'><div style='width:80px;height:10px'></div></td></tr>";
  struct Case {
    std::string markup;
    std::vector<int> size;
  } cases[] = {
      {"<table id=t style='min-width:300px;border-spacing:0'>" + cell10 + "</table>", {300, 10}},
      {"<div id=t style='display:table;min-width:200px;padding:5px'>" + box10 + "</div>",
       {210, 20}},
      {"<table id=t style='width:300px;max-width:100px;border-spacing:0'>" + cell10 + "</table>",
       {100, 10}},
      {"<table id=t style='max-width:50px;border-spacing:0'>" + wide + "</table>", {80, 10}},
      {"<div style='float:left'><table id=t style='min-width:200px;border-spacing:0'>" + cell10 +
           "</table></div>",
       {200, 10}},
      {"<table id=t style='min-height:60px;height:20px;border-spacing:0'>" + cell10 + "</table>",
       {10, 60}},
      {"<div id=t style='display:table;min-height:40px;padding:3px'></div>", {6, 46}},
      {"<div id=t style='display:table;height:48px;max-height:20px'></div>", {0, 20}},
      {"<table id=t style='height:100px;max-height:50px;min-height:70px;border-spacing:0'>" +
           cell10 + "</table>",
       {10, 70}},
      {"<table id=t style='height:100px;max-height:5px;border-spacing:0'>" + cell10 + "</table>",
       {10, 10}},
      // Percentage padding comes on top of the content's widths (it was
      // taken from them), and a width of min-content or max-content is the
      // content's (it was auto: the room).
      {"<div style='width:500px'><div id=t style='padding:0 2%;display:table'>"
       "<div style='width:26px;height:10px'></div></div></div>",
       {46, 10}},
      {"<div style='width:500px'><table id=t style='padding:0 5%;border-spacing:0'><tr>"
       "<td style='padding:0'><div style='width:11px;height:10px'></div></td></tr></table></div>",
       {61, 10}},
      {"<div style='width:50px'><table id=t style='width:max-content;border-spacing:0'><tr>"
       "<td style='padding:0'>" +
           box40 + " " + box40 + "</td></tr></table></div>",
       {85, 19}},
      {"<div style='width:50px'><table id=t style='width:min-content;border-spacing:0'><tr>"
       "<td style='padding:0'>" +
           box30 + " " + box30 + "</td></tr></table></div>",
       {30, 38}},
      // Content keywords bound it too (they were let go: the table took
      // the room).
      {"<table id=t style='width:100%;max-width:min-content;border-spacing:0'><tr>"
       "<td style='padding:0'>" +
           box30 + " " + box30 + "</td></tr></table>",
       {30, 38}},
      {"<table id=t style='max-width:min-content;border-spacing:0'><tr>"
       "<td style='padding:0'>" +
           box30 + " " + box30 + "</td></tr></table>",
       {30, 38}},
      {"<div style='width:50px'><table id=t style='min-width:max-content;border-spacing:0'><tr>"
       "<td style='padding:0'>" +
           box40 + " " + box40 + "</td></tr></table></div>",
       {85, 19}},
  };
  for (const Case& c : cases) {
    const Table t = layOut(c.markup);
    const std::vector<int> r = t.rect("t");
    EXPECT_EQ((std::vector<int>{r[2], r[3]}), c.size) << c.markup;
  }
}

// A cell's fixed max-width lowers its column's widest width, also below a
// fixed width, and its min-width raises both; a wider table still shares
// its room past them in proportion to those widths. (Cells took no min- and
// max- widths.) The max-width lowers a cell's narrowest width too, its
// content overflowing (cells stood as wide as their content), and the
// min-width wins over it. Cells as Chromium lays them out.
TEST(TableLayout, MinAndMaxWidthsBoundTheCells) {
  const Table t = layOut(
      "<div style='font:16px/20px serif'>"
      "<table><tr><td id=a style='max-width:150px'>the quick brown fox jumps over the lazy "
      "dog again and again</td><td>b</td></tr></table>"
      "<table><tr><td id=b style='max-width:150px;width:300px'>the quick brown fox jumps over "
      "the lazy dog again and again</td><td>b</td></tr></table>"
      "<table><tr><td id=c style='min-width:200px'>x</td><td>b</td></tr></table>"
      "<table style='width:100%'><tr><td id=d style='max-width:50px'>the quick brown</td>"
      "<td>b</td></tr></table>"
      "<div id=e style='display:table-cell;max-width:100px'>the quick brown fox jumps over</div>"
      "<table><tr><td id=f style='max-width:51px'><span style='display:inline-block;"
      "width:87px'>x</span></td><td>b</td></tr></table>"
      "<table><tr><td id=g style='max-width:51px;min-width:80px'>x</td><td>b</td></tr></table>"
      "<table><tr><td id=h colspan=2 style='max-width:51px'>extraordinary words</td></tr>"
      "<tr><td>a</td><td>b</td></tr></table>"
      "</div>");
  const struct {
    const char* id;
    int width, height;
  } cases[] = {{"a", 152, 82}, {"b", 152, 82}, {"c", 202, 22}, {"d", 481, 22},
               {"e", 100, 60}, {"f", 53, 22},  {"g", 82, 22},  {"h", 53, 42}};
  // (Within 3 px: the room is shared by text widths that differ a little.)
  for (const auto& c : cases) {
    const std::vector<int> r = t.rect(c.id);
    EXPECT_NEAR(r[2], c.width, 3) << c.id;
    EXPECT_EQ(r[3], c.height) << c.id;
  }
}

// A cell of a 10-pixel square without padding, for the halves of
// collapsed borders.
std::string squareCell(const char* id, const char* style = "", const char* attributes = "") {
  return std::string("<td ") + attributes + " id=" + id + " style='padding:0;" + style +
         "'><div style='width:10px;height:10px'></div></td>";
}

// The halves of collapsed borders each cell keeps, top, right, bottom,
// left.
struct Halves {
  const char* id;
  float top, right, bottom, left;
};
void expectHalves(const Table& t, const std::vector<Halves>& cases) {
  for (const Halves& c : cases) {
    auto* cell = static_cast<RenderTableCell*>(t.rendererOf(c.id));
    ASSERT_TRUE(cell) << c.id;
    const BoxEdges b = cell->borders();
    EXPECT_EQ(std::vector<float>({b.top, b.right, b.bottom, b.left}),
              std::vector<float>({c.top, c.right, c.bottom, c.left}))
        << c.id;
  }
}

TEST(TableLayout, CollapsedBordersOfRowsGroupsColumnsAndNeighbours) {
  // Each cell keeps half of the widest border at each of its edges.
  const Table t = layOut(
      "<table id=t style='border-collapse:collapse;border:2px solid'>"
      "<col style='border:8px solid'><col><col>"
      "<thead><tr style='border:6px solid'>" +
      squareCell("h1") + squareCell("h2") + squareCell("h3") +
      "</tr></thead><tbody style='border:4px solid'><tr>" + squareCell("b1") +
      squareCell("b2", "border-bottom:10px solid") + squareCell("b3", "border:1px solid") +
      "</tr><tr>" + squareCell("c1") + squareCell("c2") + squareCell("c3") + "</tr><tr>" +
      squareCell("d1", "", "colspan=2") + squareCell("d3", "border-left:12px solid") +
      "</tr></tbody></table>");
  expectHalves(t, {
                      {"h1", 4, 4, 3, 4},  // the column's (8) on three sides, the row's below
                      {"h2", 3, 0, 3, 4},  // the row's above and below, the column's on its left
                      {"h3", 3, 3, 3, 0},  // the row's at the table's right edge
                      {"b1", 3, 4, 0, 4},  // the head row's above, the column's beside it
                      {"b2", 3, 0.5f, 5, 4},
                      {"b3", 3, 2, 0.5f, 0.5f},  // the row group's at the table's edge
                      {"c2", 5, 0, 0, 4},        // the cell above's bottom border
                      {"d1", 0, 6, 4, 4},  // spanning two columns: the next cell's left border
                      {"d3", 0, 2, 2, 6},
                  });
  // The table keeps half of the widest border on each of its edges.
  const BoxEdges table = static_cast<RenderTable*>(t.rendererOf("t"))->borders();
  EXPECT_EQ(std::vector<float>({table.top, table.right, table.bottom, table.left}),
            std::vector<float>({4, 3, 4, 4}));
}

// A cell's hidden border hides the table's along it: the table keeps on
// each edge half of what its cells' edges chose there, and its own border
// where slots along the edge hold no cell (Chromium's: the table kept its
// own border's half beside a hidden cell, its content 2 px off).
TEST(TableLayout, HiddenCellBordersHideTheTablesAlongThem) {
  const struct {
    const char* what;
    std::string rows;
    std::vector<float> borders;  // top, right, bottom, left
  } cases[] = {
      {"one row",
       "<tr>" + squareCell("a", "border:12px hidden") + squareCell("b") + "</tr>",
       {2, 2, 2, 0}},
      {"a second row without hidden borders",
       "<tr>" + squareCell("a", "border:12px hidden") + "</tr><tr>" + squareCell("b") + "</tr>",
       {0, 2, 2, 2}},
      {"a slot without a cell along the top",
       "<tr>" + squareCell("a", "border:12px hidden") + "</tr><tr>" + squareCell("b") +
           squareCell("c") + "</tr>",
       {2, 2, 2, 2}},
      {"spanning the rows",
       "<tr>" + squareCell("a", "border:12px hidden", "rowspan=2") + squareCell("b") + "</tr><tr>" +
           squareCell("c") + "</tr>",
       {2, 2, 2, 0}},
  };
  for (const auto& c : cases) {
    const Table t = layOut("<table id=t style='border-collapse:collapse;border:4px solid'>" +
                           c.rows + "</table>");
    const BoxEdges table = static_cast<RenderTable*>(t.rendererOf("t"))->borders();
    EXPECT_EQ(std::vector<float>({table.top, table.right, table.bottom, table.left}), c.borders)
        << c.what;
  }
}

// A side that meets several cells is as wide as the widest border along
// it, and each run of it that one border won is a piece of its own. (A
// spanning cell took its first neighbour's border for the whole side: a
// row stood 2.5 px short.)
// Halves as Chromium keeps them.
TEST(TableLayout, CollapsedSidesAlongSeveralCellsTakeTheWidestBorder) {
  const Table t =
      layOut("<table style='border-collapse:collapse'><tr>" +
             squareCell("s", "border:1px solid", "colspan=2") + squareCell("r", "", "rowspan=2") +
             "</tr><tr>" + squareCell("x", "border:6px solid") +
             squareCell("y", "border-right:4px solid") + "</tr></table>");
  expectHalves(t, {
                      {"s", 0.5f, 0.5f, 3, 0.5f},  // x's border below its first column
                      {"r", 0, 0, 0, 2},           // y's border beside its second row
                      {"x", 3, 3, 3, 3},
                      {"y", 0.5f, 2, 0, 3},
                  });
  // The spanning cell's bottom: x's border and its own, each along its
  // column.
  auto* s = static_cast<RenderTableCell*>(t.rendererOf("s"));
  const std::vector<RenderTableCell::CollapsedEdge>& bottom = s->collapsedEdges()[2];
  ASSERT_EQ(bottom.size(), 2u);
  EXPECT_EQ(bottom[0].source, t.rendererOf("x"));
  EXPECT_EQ(bottom[1].source, s);
  EXPECT_EQ(bottom[0].to, bottom[1].from);
  EXPECT_GT(bottom[1].to, bottom[1].from);
  const auto* y = static_cast<RenderTableCell*>(t.rendererOf("y"));
  ASSERT_EQ(y->collapsedEdges()[0].size(), 1u);
  EXPECT_EQ(y->collapsedEdges()[0][0].source, s);
}

TEST(TableLayout, RightToLeftTablesRunTheirColumnsFromTheRight) {
  // Chromium's boxes: the first column at the right edge, spans and
  // column boxes mirrored; collapsed borders meet the cell on the left of
  // each (the next column's), the table's right edge the first column's.
  const Table t = layOut(
      "<table id=t dir=rtl style='border-spacing:4px;width:400px'>"
      "<colgroup id=g><col id=c0><col id=c1></colgroup><tr>" +
      cell("a", 50, 20, "rowspan=2") + cell("b", 80, 20) + cell("x", 30, 20) + "</tr><tr>" +
      cell("d", 80, 30) + "</tr><tr>" + cell("e", 10, 10, "colspan=2") +
      "</tr></table><table id=u dir=rtl style='border-collapse:collapse'><tr>"
      "<td id=p style='padding:0;width:60px;height:20px;border:2px solid;"
      "border-left:10px solid'></td>"
      "<td id=q style='padding:0;width:60px;height:20px;border:4px solid'></td>"
      "<td id=r style='padding:0;width:60px;height:20px;border:1px solid;"
      "border-right:8px solid'></td></tr></table>"
      "<div style='direction:rtl'><table id=v style='border-spacing:2px'><tr>" +
      cell("m", 40, 10) + cell("n", 70, 10) + "</tr></table></div>");
  struct Case {
    const char* id;
    std::vector<int> box;
  } cases[] = {
      {"a", {276, 4, 120, 54}},   {"b", {80, 4, 192, 20}},   {"x", {4, 4, 72, 20}},
      {"d", {80, 28, 192, 30}},   {"e", {80, 62, 316, 10}},  // both first columns
      {"g", {80, 4, 316, 68}},    {"c0", {276, 4, 120, 68}}, {"c1", {80, 4, 192, 68}},
      {"u", {0, 76, 201, 28}},    {"p", {134, 78, 66, 24}},  {"q", {65, 78, 69, 24}},
      {"v", {484, 104, 116, 14}},  // its direction from its parent
      {"m", {558, 106, 40, 10}},  {"n", {486, 106, 70, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(t.rect(c.id), c.box) << c.id;
  struct Edges {
    const char* id;
    float top, right, bottom, left;
  } edges[] = {{"p", 1, 1, 1, 5}, {"q", 2, 5, 2, 4}, {"r", 0.5f, 4, 0.5f, 0.5f}};
  for (const Edges& e : edges) {
    const BoxEdges b = static_cast<RenderTableCell*>(t.rendererOf(e.id))->borders();
    EXPECT_EQ(std::vector<float>({b.top, b.right, b.bottom, b.left}),
              std::vector<float>({e.top, e.right, e.bottom, e.left}))
        << e.id;
  }
  const BoxEdges table = static_cast<RenderTable*>(t.rendererOf("u"))->borders();
  EXPECT_EQ(std::vector<float>({table.top, table.right, table.bottom, table.left}),
            std::vector<float>({2, 1, 2, 0.5f}));
}

TEST(TableLayout, CollapsedBordersChooseByHiddenWidthStyleBoxAndPosition) {
  // The edge between a (left) and b (right), each 10 px square.
  auto sq = [](const char* id, const std::string& style) {
    return std::string("<td id=") + id + " style='padding:0;" + style +
           "'><div style='width:10px;height:10px'></div></td>";
  };
  struct Case {
    const char* what;
    const char *a, *b, *table;
    const char* winner;  // whose border the edge shows
    float width;
  } cases[] = {
      {"the wider", "border-right:3px dotted", "border-left:1px double", "", "a", 3},
      {"solid over dashed", "border-right:3px dashed", "border-left:3px solid", "", "b", 3},
      {"double over solid", "border-right:3px double", "border-left:3px solid", "", "a", 3},
      {"dotted over ridge", "border-right:3px ridge", "border-left:3px dotted", "", "b", 3},
      // inset ranks as ridge and outset as groove (Chromium's choices).
      {"inset as ridge over groove", "border-right:3px inset", "border-left:3px groove", "", "a",
       3},
      {"groove over outset: alike, the left one", "border-right:3px groove",
       "border-left:3px outset", "", "a", 3},
      {"ridge over inset: alike, the left one", "border-right:3px ridge", "border-left:3px inset",
       "", "a", 3},
      {"ridge over outset as groove", "border-right:3px outset", "border-left:3px ridge", "", "b",
       3},
      {"alike: the left one", "border-right:3px solid red", "border-left:3px solid blue", "", "a",
       3},
      {"hidden suppresses the wider", "border-right:5px solid", "border-left:1px hidden", "", "b",
       0},
  };
  for (const Case& c : cases) {
    const Table t = layOut(std::string("<table style='border-collapse:collapse;") + c.table +
                           "'><tr>" + sq("a", c.a) + sq("b", c.b) + "</tr></table>");
    auto* a = static_cast<RenderTableCell*>(t.rendererOf("a"));
    auto* b = static_cast<RenderTableCell*>(t.rendererOf("b"));
    ASSERT_TRUE(a && b && a->collapsedEdges() && b->collapsedEdges()) << c.what;
    const RenderObject* winner = t.rendererOf(c.winner);
    EXPECT_EQ(a->collapsedEdges()[1].front().source, winner) << c.what;
    EXPECT_EQ(b->collapsedEdges()[3].front().source, winner) << c.what;
    EXPECT_EQ(a->borders().right + b->borders().left, c.width) << c.what;
  }
  // Right to left, a stands on the right: of alike borders at the edge
  // between them, the one on the start side, a's.
  const Table t = layOut("<table style='border-collapse:collapse;direction:rtl'><tr>" +
                         sq("a", "border-left:3px solid red") +
                         sq("b", "border-right:3px solid blue") + "</tr></table>");
  auto* a = static_cast<RenderTableCell*>(t.rendererOf("a"));
  auto* b = static_cast<RenderTableCell*>(t.rendererOf("b"));
  ASSERT_TRUE(a && b && a->collapsedEdges() && b->collapsedEdges());
  EXPECT_EQ(a->collapsedEdges()[3].front().source, a);
  EXPECT_EQ(b->collapsedEdges()[1].front().source, a);
  EXPECT_EQ(a->borders().left + b->borders().right, 3);
}

// A table's cellpadding pads its own cells, through its row groups, not
// those of a table inside, whether or not they have attributes; a cell's
// own padding wins; a value that is no number pads by nothing. Paddings as
// Chromium computes them.
TEST(TableLayout, CellpaddingPadsTheTablesOwnCells) {
  const Table t = layOut(
      "<table cellpadding=6 cellspacing=0><tr><td id=a>x</td><td id=b style='padding:2px'>y</td>"
      "</tr><tr><td id=c><table cellspacing=0><tr><td id=d>z</td></tr></table></td></tr></table>"
      "<table cellpadding=0 cellspacing=0><thead><tr><th id=e>h</th></tr></thead></table>"
      "<table cellpadding=x cellspacing=0><tr><td id=f>q</td></tr></table>");
  const struct {
    const char* id;
    float padding;
  } cases[] = {{"a", 6}, {"b", 2}, {"c", 6}, {"d", 1}, {"e", 0}, {"f", 0}};
  for (const auto& c : cases) {
    const RenderObject* o = t.rendererOf(c.id);
    ASSERT_TRUE(o) << c.id;
    EXPECT_EQ(o->style().length(CSSPropertyPaddingTop).value, c.padding) << c.id;
    EXPECT_EQ(o->style().length(CSSPropertyPaddingLeft).value, c.padding) << c.id;
  }
  // A cell with no attribute of its own is padded too (it was not).
  const Table plain =
      layOut("<table id=g cellpadding=4 cellspacing=0><tr><td>w</td><th>v</th></tr></table>");
  int cells = 0;
  for (RenderObject* o = plain.rendererOf("g"); o; o = o->nextInPreOrder(plain.rendererOf("g")))
    if (o->isTableCell()) {
      ++cells;
      EXPECT_EQ(o->style().length(CSSPropertyPaddingTop).value, 4);
    }
  EXPECT_EQ(cells, 2);
}

TEST(TableLayout, CollapsedBordersOfOneWidthAndStyleGoToTheInnermostBox) {
  // The top edge of the first cell: the cell, its row, row group, column,
  // column group and the table, each with a 3px solid top border or not.
  struct Case {
    const char* what;
    const char *table, *colgroup, *col, *tbody, *tr, *td;
    const char* winner;
  } cases[] = {
      {"the cell over its row", "", "", "", "", "x", "x", "td"},
      {"the row over its group", "", "", "", "x", "x", "", "tr"},
      {"the row group over the column", "", "", "x", "x", "", "", "tbody"},
      {"the column over its group", "", "x", "x", "", "", "", "col"},
      {"the column group over the table", "x", "x", "", "", "", "", "colgroup"},
  };
  auto border = [](const char* on) {
    return std::string(*on ? " style='border-top:3px solid'" : "");
  };
  for (const Case& c : cases) {
    const Table t =
        layOut("<table id=table style='border-collapse:collapse" +
               std::string(*c.table ? ";border-top:3px solid" : "") + "'><colgroup id=colgroup" +
               border(c.colgroup) + "><col id=col" + border(c.col) + "></colgroup><tbody id=tbody" +
               border(c.tbody) + "><tr id=tr" + border(c.tr) + "><td id=td" + border(c.td) +
               "><div style='width:10px;height:10px'></div></td></tr></tbody></table>");
    auto* td = static_cast<RenderTableCell*>(t.rendererOf("td"));
    ASSERT_TRUE(td && td->collapsedEdges()) << c.what;
    EXPECT_EQ(td->collapsedEdges()[0].front().source, t.rendererOf(c.winner)) << c.what;
    EXPECT_EQ(td->borders().top, 1.5f) << c.what;
  }
}

// The content is aligned within the row's height, whether the row's own
// height, the cell's or a taller neighbour makes it; floats move with it,
// also those among inline content, which the lines do not carry (they
// stayed at the top while their lines moved).
TEST(TableLayout, VerticalAlignMovesCellContent) {
  struct Case {
    const char* what;
    const char* row;   // the row's style
    const char* cell;  // the aligned cell's style beside its vertical-align
    const char* next;  // a cell after it
  } cases[] = {
      {"row height", "height:100px", "", ""},
      {"the cell's own height", "", "height:100px", ""},
      {"the cell's own min-height", "", "min-height:100px;height:100px", ""},
      {"a taller neighbour", "", "", "<td style='padding:0'><div style='height:100px'></div></td>"},
  };
  const char* const aligns[] = {"top", "middle", "bottom"};
  const int expected[] = {0, 40, 80};
  const char* const contents[] = {
      "<div id=x style='height:20px;width:5px'></div>",
      "<div id=x style='float:left;height:20px;width:5px'></div><div></div>",
      "<span id=x style='float:left;height:20px;width:5px'></span>",
      "<b><span id=x style='float:right;height:20px;width:5px'></span></b>",
  };
  for (const Case& c : cases) {
    for (const char* content : contents) {
      for (int i = 0; i < 3; ++i) {
        const Table t = layOut(std::string("<table style='border-spacing:0'><tr style='") + c.row +
                               "'><td style='padding:0;vertical-align:" + aligns[i] + ";" + c.cell +
                               "'>" + content + "</td>" + c.next + "</tr></table>");
        EXPECT_EQ(t.box("x").y, expected[i]) << c.what << ", " << aligns[i] << ", " << content;
      }
    }
  }
}

// Auto margins centre a table in the flow only: a floating or positioned
// one (display:table too, an hr among them) counts them as zero (they
// pushed it to the far side, or centred it).
TEST(TableLayout, AutoMarginsOfFloatingAndPositionedTablesAreZero) {
  const Table t = layOut(
      "<div id=a style='float:left;display:table;width:50px;height:10px;margin-left:auto'></div>"
      "<div id=b style='float:right;display:table;width:50px;height:10px;margin:0 auto'></div>"
      "<table id=c style='float:left;width:60px;height:10px;margin:0 auto;clear:both'>"
      "<tr><td></td></tr></table>"
      "<div id=d style='position:absolute;top:100px;display:table;width:50px;height:10px;"
      "margin-left:auto'></div>"
      "<hr id=e style='float:right;display:table;width:50px;clear:both'>"
      "<table id=f style='width:60px;margin:0 auto;clear:both'><tr><td></td></tr></table>");
  const struct {
    const char* id;
    int x, y;
  } expected[] = {{"a", 0, 0},   {"b", 550, 0},  {"c", 0, 10},
                  {"d", 0, 100}, {"e", 548, 28}, {"f", 270, 38}};
  for (const auto& e : expected) {
    EXPECT_EQ(t.box(e.id).x, e.x) << e.id;
    EXPECT_EQ(t.box(e.id).y, e.y) << e.id;
  }
  // Those along the lines of a table whose lines run across its holder's
  // are zero too: the holder's lines share their room, as in Chromium (a
  // vertical table stood in the middle of the page's height).
  const Table across = layOut(
      "<p style='margin:0;font:16px/20px serif'>x</p><table id=g style='writing-mode:vertical-rl;"
      "margin:auto;font:16px/20px serif' border=1><tr><td>ab</td></tr></table>"
      "<div style='writing-mode:vertical-rl;height:200px;font:16px/20px serif'>"
      "<table id=i style='writing-mode:horizontal-tb;margin:auto' border=1><tr><td>ab</td></tr>"
      "</table></div>");
  EXPECT_EQ(across.box("g").x, 285);
  EXPECT_EQ(across.box("g").y, 20);
  EXPECT_EQ(across.box("i").x, 0);
  EXPECT_EQ(across.box("i").y, 135);
}

// A cell's percentage padding is of the table's width inside its edges
// (less the spacing round the columns along the lines), not of the cell's
// own columns, as Chromium resolves it: a 100 px cell of 10% padding in a
// 400 px table has 40 px (it had 10).
TEST(TableLayout, ACellsPercentagePaddingIsOfTheTablesWidth) {
  const Table t = layOut(
      "<table style='width:400px;border-spacing:0;font:16px/20px serif'><tr><td style='padding:0'>"
      "a</td><td style='padding:10%;width:100px'><span id=a>b</span></td></tr></table>"
      "<table style='width:400px;border-spacing:10px;border:10px solid;padding:15px;"
      "font:16px/20px serif'><tr><td style='padding:0'>a</td><td id=b style='padding:10%;"
      "width:100px'><span id=c>b</span></td></tr></table>"
      "<table style='width:400px;border-collapse:collapse;border:10px solid;font:16px/20px serif'>"
      "<tr><td style='padding:0'>a</td><td id=d style='padding:10%;width:100px'><span id=e>b"
      "</span></td></tr></table>");
  const struct {
    const char* id;
    int x, y;
  } expected[] = {
      {"a", 340, 40}, {"b", 265, 135}, {"c", 298, 170}, {"d", 290, 265}, {"e", 329, 309}};
  for (const auto& e : expected) {
    EXPECT_EQ(t.box(e.id).x, e.x) << e.id;
    EXPECT_EQ(t.box(e.id).y, e.y) << e.id;
  }
}

// A caption whose lines run across the table's is as long as its content
// and spans the table's width, as Chromium lays it out (it was laid out in
// the table's mode, its lines as long as the table is wide).
TEST(TableLayout, ACaptionOfAnotherModeSpansTheTable) {
  const Table t = layOut(
      "<table border=1 style='font:16px/20px serif'><caption id=a style='writing-mode:"
      "vertical-rl'>ab cd</caption><tr><td>some cell text</td></tr></table>"
      "<table border=1 style='width:300px;font:16px/20px serif'><caption id=b style='"
      "writing-mode:vertical-lr;caption-side:bottom;margin:5px 10px'>ef gh ij</caption><tr><td>x"
      "</td></tr></table><div style='writing-mode:vertical-rl;height:300px;font:16px/20px serif'>"
      "<table border=1><caption id=c style='writing-mode:horizontal-tb'>kl mn</caption><tr><td>"
      "cell text</td></tr></table></div>");
  webengine_test::expectBoxesNear(t, {
                                         {"a", 0, 0, 122.67f, 44.08f},
                                         {"b", 10, 109.08f, 280, 56.19f},
                                         {"c", 30, 170.27f, 45.38f, 75.11f},
                                     });
}

// A cell whose lines run across the table's is laid out in its own mode,
// as long as its content, its block size its width along the table's
// lines, as Chromium lays it out (it was laid out in the table's mode).
TEST(TableLayout, ACellOfAnotherModeIsLaidOutInItsOwn) {
  const Table t = layOut(
      "<table border=1 style='border-collapse:collapse;font:16px/20px serif'><tr>"
      "<th id=a style='writing-mode:vertical-rl'>ab cd</th><th id=b>Name</th></tr><tr>"
      "<td id=c style='writing-mode:vertical-lr'>ef</td><td id=d>some text here</td></tr></table>"
      "<div style='writing-mode:vertical-rl;height:300px;font:16px/20px serif'><table border=1>"
      "<tr><td id=e style='writing-mode:horizontal-tb'>horizontal cell</td><td id=f>gh ij</td>"
      "</tr></table></div>");
  webengine_test::expectBoxesNear(t, {
                                         {"a", 0.5f, 0.5f, 23, 51.06f},
                                         {"b", 23.5f, 0.5f, 123.91f, 51.06f},
                                         {"c", 0.5f, 51.56f, 23, 23},
                                         {"d", 23.5f, 51.56f, 123.91f, 23},
                                         {"e", 3, 78.06f, 119.91f, 24},
                                         {"f", 3, 104.06f, 119.91f, 39.72f},
                                     });
  // Its height is its width along its own lines, not the table's; its
  // lines are as long as the page, the row growing to them, in a table of
  // a given height too (the height was taken for the column's width, the
  // lines cut at the table's height).
  const Table sized = layOut(
      "<table id=g style='border-spacing:0'><tr><td id=h style='writing-mode:vertical-lr;"
      "height:30px;padding:0'></td></tr></table><table style='height:200px;border-spacing:0;"
      "font:16px/20px serif'><tr><td id=i style='writing-mode:vertical-lr;padding:0'>ab cd ef gh "
      "ij kl mn op qr st uv</td></tr></table>");
  EXPECT_EQ(sized.box("h").width, 0);
  EXPECT_EQ(sized.box("h").height, 30);
  EXPECT_EQ(sized.box("i").width, 20);
  EXPECT_GT(sized.box("i").height, 200);
  // Across a column wider than it, vertical-align moves its content along
  // its own block axis (it stood at its block start).
  const Table aligned = layOut(
      "<table style='border-spacing:0;font:16px/20px serif'><tr><td style='width:100px;"
      "padding:0'>x</td><td style='writing-mode:vertical-rl;width:60px;vertical-align:middle;"
      "padding:0'><span id=j>mn</span></td><td style='writing-mode:vertical-lr;width:60px;"
      "vertical-align:bottom;padding:0'><span id=k>op</span></td><td style='writing-mode:"
      "vertical-rl;width:60px;vertical-align:top;padding:0'><span id=l>qr</span></td></tr>"
      "</table>");
  // Its row is as tall as its lines are long, not as its block is wide (it
  // was 60 px, the block's width, for lines of 40).
  const Table row = layOut(
      "<table style='border-spacing:0;font:16px/20px serif'><tr><td id=m style='writing-mode:"
      "vertical-lr;height:40px;padding:0'>away the seven</td><td id=n>x</td></tr></table>");
  EXPECT_EQ(row.box("m").width, 60);
  EXPECT_EQ(row.box("m").height, 40);
  EXPECT_EQ(row.box("n").height, 40);
  EXPECT_EQ(aligned.box("j").x, 121);
  EXPECT_EQ(aligned.box("k").x, 201);
  EXPECT_EQ(aligned.box("l").x, 261);
}

// A fixed layout has a column for each col element, whether it gives a
// width or not (the second column took no room, the first all of it), and
// what its widths leave goes to the columns of a length, percentages
// keeping theirs (it went to every column in proportion).
TEST(TableLayout, AFixedLayoutKeepsColElementsColumnsAndItsPercentages) {
  const Table t = layOut(
      "<table style='width:80%;table-layout:fixed;border-spacing:0'><col><col><tr><td id=a "
      "style='padding:0'>x</td></tr></table><table style='width:600px;table-layout:fixed;"
      "border-spacing:0'><col style='width:20%'><tr><td id=b style='padding:0'></td><td id=c "
      "style='width:1px;padding:0'></td></tr></table><table style='width:600px;"
      "table-layout:fixed;border-spacing:0'><tr><td id=d style='width:10%;padding:0'></td><td "
      "id=e style='width:20px;padding:0'></td><td id=f style='width:60px;padding:0'></td></tr>"
      "</table>");
  const struct {
    const char* id;
    int x, width;
  } expected[] = {{"a", 0, 240}, {"b", 0, 120},  {"c", 120, 480},
                  {"d", 0, 60},  {"e", 60, 135}, {"f", 195, 405}};
  for (const auto& e : expected) {
    EXPECT_EQ(t.box(e.id).x, e.x) << e.id;
    EXPECT_EQ(t.box(e.id).width, e.width) << e.id;
  }
}

// Spanning cells share out their height in the order their spans end, of
// those ending together the one starting lower first, as browsers take them:
// a cell spanning three empty rows with one spanning the last two inside it
// leaves them all to the last row, and beside a row of content the longer
// one tops up what the shorter one gave (it gave the row the shorter one
// starts in its share first); one ending before another that starts inside
// it gives that row its share. Chromium's rows.
TEST(TableLayout, SpanningCellsShareTheirHeightInTheOrderTheyEnd) {
  auto cell = [](int rows, int height) {
    return "<td rowspan=" + std::to_string(rows) +
           " style='padding:0'><div style='height:" + std::to_string(height) +
           "px;width:5px'></div></td>";
  };
  const Table t = layOut("<table style='border-spacing:0'><tr id=r1>" + cell(3, 30) +
                         "</tr><tr id=r2>" + cell(2, 30) +
                         "</tr><tr id=r3></tr></table><table style='border-spacing:0'><tr id=s1>" +
                         cell(3, 60) + cell(1, 10) + "</tr><tr id=s2>" + cell(2, 30) +
                         "</tr><tr id=s3></tr></table><table style='border-spacing:0'><tr id=u1>" +
                         cell(4, 30) + "</tr><tr id=u2></tr><tr id=u3>" + cell(3, 20) +
                         "</tr><tr id=u4></tr><tr id=u5>" + cell(1, 2) + "</tr></table>");
  const struct {
    const char* id;
    int y, height;
  } expected[] = {{"r1", 0, 0},   {"r2", 0, 0},   {"r3", 0, 30}, {"s1", 30, 10},
                  {"s2", 40, 20}, {"s3", 60, 30}, {"u1", 90, 0}, {"u2", 90, 0},
                  {"u3", 90, 30}, {"u4", 120, 0}, {"u5", 120, 2}};
  for (const auto& e : expected) {
    EXPECT_EQ(t.box(e.id).y, e.y) << e.id;
    EXPECT_EQ(t.box(e.id).height, e.height) << e.id;
  }
}

// A border-box width (a table element's, by the user agent's sheet) holds
// percentage padding too: the table is as wide as it says unless its
// columns need more (it grew by the padding). A content-box width does not.
TEST(TableLayout, ABorderBoxWidthHoldsPercentagePadding) {
  const Table t = layOut(
      "<table id=a style='padding:10%;width:326px'><tr><td>x</td></tr></table>"
      "<div id=b style='padding:13%;width:326px;box-sizing:border-box;display:table'></div>"
      "<div id=c style='padding:13%;width:326px;display:table'></div>"
      "<table id=d style='padding:45%;width:100px'><tr><td>xx</td></tr></table>"
      "<table id=e style='padding:10%;width:326px;table-layout:fixed'><tr><td>x</td></tr></table>"
      // (A fixed layout's columns are of its width, whatever the content.)
      "<table id=f style='width:100px;table-layout:fixed'><tr><td>extraordinarily long words "
      "here</td></tr></table>");
  const struct {
    const char* id;
    int width;
  } expected[] = {{"a", 326}, {"b", 326}, {"c", 482}, {"d", 564}, {"e", 326}, {"f", 100}};
  for (const auto& e : expected) EXPECT_NEAR(t.box(e.id).width, e.width, 1) << e.id;
}

// Cells aligned on the row's baseline move down to the lowest first line's
// baseline among them, and the row grows by as much; a middle-aligned
// cell takes no part in that baseline, nor does an empty one. Sizes are
// Chromium's.
TEST(TableLayout, CellsOnTheBaselineMakeTheirRowTaller) {
  const std::string small = "<div style='display:inline-block;width:10px;height:10px'></div>";
  const std::string big = "<div style='display:inline-block;width:20px;height:20px'></div>";
  const std::string three =
      small + "<br>" + small +
      "<br><div id=l style='display:inline-block;width:10px;height:10px'></div>";
  const struct {
    std::string markup;
    std::vector<int> heights;  // of the table's cells
    int lastTop;               // of the second cell's last box
  } cases[] = {
      {"<table id=t cellspacing=0><tr><td style='padding:0;vertical-align:baseline'>" + big +
           "</td><td style='padding:0;vertical-align:baseline'>" + three +
           "</td><td style='padding:0'>" + small + "</td></tr></table>",
       {40, 40, 40},
       30},
      {"<div id=t style='display:table'><div style='display:table-cell'>" + big +
           "</div><div style='display:table-cell'>" + three + "</div></div>",
       {40, 40},
       30},
      // The middle-aligned cell's taller first line moves nothing.
      {"<table id=t cellspacing=0><tr><td style='padding:0;vertical-align:middle'>" + big +
           "</td><td style='padding:0;vertical-align:baseline'>" + three + "</td></tr></table>",
       {30, 30},
       20},
      // An empty cell (or one of white space or a float alone) has no
      // baseline to share: the others stay where they are (they moved down
      // to its bottom).
      {"<table id=t cellspacing=0><tr><td style='padding:0;vertical-align:baseline;"
       "height:50px'></td><td style='padding:0;vertical-align:baseline'>" +
           three + "</td></tr></table>",
       {50, 50},
       20},
      {"<table id=t cellspacing=0><tr><td style='padding:0;vertical-align:baseline;"
       "height:50px'> <div style='float:left;width:5px;height:5px'></div></td><td "
       "style='padding:0;vertical-align:baseline'>" +
           three + "</td></tr></table>",
       {50, 50},
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    const Table t = layOut("<div style='font-size:0;line-height:0'>" + c.markup + "</div>");
    EXPECT_EQ(t.sizesInTable(Table::isCell, true), c.heights);
    EXPECT_EQ(t.box("l").y, c.lastTop);
  }
}

// A baseline-aligned cell whose first line lies in a block inside it
// aligns that line's baseline with its row's other cells, as in Chromium
// (its content box's bottom stood for it, moving the other cells down); so
// does a cell spanning rows, with its first row's.
TEST(TableLayout, ACellsBaselineIsItsFirstLineInsideItsBlocks) {
  const std::string tall = "<span style='display:inline-block;width:10px;height:30px'></span>";
  const std::string small =
      "<span id=s style='display:inline-block;width:10px;height:10px'></span>";
  const struct {
    std::string markup;
    int y;  // of #s
  } cases[] = {
      {"<table style='border-spacing:0'><tr style='vertical-align:baseline'><td "
       "style='padding:0'><div>" +
           tall + "</div><div style='height:20px'></div></td><td style='padding:0'>" + small +
           "</td></tr></table>",
       20},
      {"<div style='display:table'><div style='display:table-cell'><p style='margin:0'>" + tall +
           "</p><div style='height:20px'></div></div><div style='display:table-cell'>" + small +
           "</div></div>",
       20},
      // A spanning cell aligns on its first row's baseline, which it makes
      // as tall (the row had no height: the span's whole height went to
      // its last row).
      {"<table style='border-spacing:0'><tr style='vertical-align:baseline'><td rowspan=2 "
       "style='padding:0'>" +
           tall + "<div style='height:10px'></div></td></tr><tr><td style='padding:0'>" + small +
           "</td></tr></table>",
       30},
      // A cell given a height keeps it: only its content counts as moved
      // down (the row grew by the shift on top of the height).
      {"<table style='border-spacing:0'><tr style='vertical-align:baseline'><td rowspan=2 "
       "style='padding:0'>" +
           tall + "</td><td id=c style='padding:0;height:40px'>" + small +
           "</td></tr><tr><td></td></tr></table>",
       20},
  };
  for (const auto& c : cases) {
    const Table t = layOut("<div style='font-size:0'>" + c.markup + "</div>");
    EXPECT_EQ(t.box("s").y, c.y) << c.markup;
    if (c.markup.find("id=c") != std::string::npos) {
      EXPECT_EQ(t.box("c").height, 40);
    }
  }
}

// In vertical text set upright the cells of a row align on their lines'
// central baselines, as their lines' text does, not on the alphabetic
// ones: a cell of small text stands in the middle of a larger one's line.
// Boxes are Chromium's. (A 16 px cell beside a 32 px one stood 6 px left.)
TEST(TableLayout, VerticalCellsAlignOnCentralBaselines) {
  const webengine_test::LaidOut laid = webengine_test::layOut(
      "<!DOCTYPE html><style>body{font-family:'DejaVu Serif';writing-mode:vertical-rl}</style>"
      "<table style='border-spacing:0'><tr style='vertical-align:baseline'><td>a</td>"
      "<td style='font-size:32px'>a</td><td><p id=inner style='margin:0;font-size:24px'>a</p>"
      "</td></tr></table><div style='display:table-row'><div id=anon>a</div>"
      "<div id=cell style='display:table-cell;font-size:2em'>a</div></div>");
  webengine_test::expectBoxesNear(laid, {{"inner", 558, 41.63f, 28, 14.31f},
                                         {"anon", 524, 8, 19, 9.55f},
                                         {"cell", 514, 17.55f, 38, 19.08f}});
}

TEST(TableLayout, HugeSpansAndManyCellsStayBounded) {
  // Spans are clamped to the column limit and to the section's rows; the
  // columns only a span makes are merged into one.
  std::string markup = "<table id=t style='border-spacing:0'><tr>" +
                       cell("a", 1, 1, "colspan=99999999 rowspan=99999999") + cell("b", 1, 1) +
                       "</tr><tr>" + cell("c", 1, 1) + "</tr></table>";
  const Table t = layOut(markup);
  auto* a = static_cast<RenderTableCell*>(t.rendererOf("a"));
  EXPECT_EQ(a->usedColSpan, 1u);
  EXPECT_EQ(a->usedRowSpan, 2u);
  // Columns that col elements stand for are not merged.
  const Table described =
      layOut("<table style='border-spacing:0'><colgroup span=1000></colgroup><tr>" +
             cell("a", 1, 1, "colspan=99999999") + cell("b", 1, 1) + "</tr></table>");
  EXPECT_EQ(static_cast<RenderTableCell*>(described.rendererOf("a"))->usedColSpan,
            kMaxTableColumnSpan);
  EXPECT_FALSE(static_cast<RenderTableCell*>(described.rendererOf("b"))->placed);
  // Past the last column nothing is placed and nothing takes space.
  EXPECT_FALSE(static_cast<RenderTableCell*>(t.rendererOf("b"))->placed);
  EXPECT_EQ(t.box("b").width, 0);
  EXPECT_FALSE(static_cast<RenderTableCell*>(t.rendererOf("c"))->placed);
  EXPECT_EQ(t.box("t").height, 1);  // the rows only hold a
}

}  // namespace
}  // namespace table_layout_test
