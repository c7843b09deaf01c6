// Background images, box and text shadows and SVG pictures as image
// sources, painted through FrameView::paint and checked by their pixels.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/BackgroundStyle.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/SVGPainter.h"
#include "support/ScratchFolder.h"

namespace box_paint_test {
namespace {

using namespace paint_test;
using namespace paint_test::colors;

constexpr int kSize = 200;

const char kRedSVG[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
    "<rect width='30' height='20' fill='#f00'/></svg>";

std::unique_ptr<ImageBuffer> paintPage(const std::string& markup,
                                       const std::string& sheet = std::string()) {
  ImageHost host({{"brevel:/book/images/red.png", solidPNG(10, 10, 0xFF0000), "image/png"},
                  {"brevel:/book/images/red.svg", kRedSVG, "image/svg+xml"},
                  {"brevel:/book/css/book.css", sheet, "text/css"}});
  PicturePage page(
      "<!DOCTYPE html><html><head><style>body{margin:0;font:16px 'DejaVu Sans'}</style>"
      "<link rel=stylesheet href='../css/book.css'></head><body>" +
          markup + "</body></html>",
      "text/html", kSize, kSize, "brevel:/book/text/page.html");
  return page.paintView(kSize, kSize);
}

struct Rect {
  int x, y, w, h;
};

// The smallest rectangle holding every pixel of the colour.
Rect boundsOf(ImageBuffer& bitmap, uint32_t argb) {
  int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x)
      if (bitmap.pixelAt(x, y) == argb)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  return x1 < 0 ? Rect{0, 0, 0, 0} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(BackgroundImages, SizedPositionedAndRepeatedInThePaddingBox) {
  const struct {
    const char* what;
    const char* style;
    int red;
    Rect bounds;
  } cases[] = {
      {"no-repeat at a position",
       "background:url(../images/red.png) no-repeat 20px 10px",
       100,
       {20, 10, 10, 10}},
      {"repeat-x",
       "background-image:url(../images/red.png);background-repeat:repeat-x",
       1000,
       {0, 0, 100, 10}},
      {"tiles over the whole box",
       "background-image:url(../images/red.png)",
       100 * 50,
       {0, 0, 100, 50}},
      {"sized",
       "background:url(../images/red.png) no-repeat;background-size:20px 30px",
       600,
       {0, 0, 20, 30}},
      {"keywords and percentages",
       "background:url(../images/red.png) no-repeat;background-position:right bottom",
       100,
       {90, 40, 10, 10}},
      {"centred", "background:url(../images/red.png) no-repeat center", 100, {45, 20, 10, 10}},
      {"positioned from the padding box, painted under the border",
       "border:5px solid #00f;padding:5px;background:url(../images/red.png) no-repeat",
       100,
       {5, 5, 10, 10}},
      {"an SVG picture at its own size",
       "background:url(../images/red.svg) no-repeat 5px 5px",
       600,
       {5, 5, 30, 20}},
      {"a picture that does not load", "background:url(../images/missing.png)", 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bitmap =
        paintPage(std::string("<div style='width:100px;height:50px;") + c.style + "'></div>");
    EXPECT_EQ(countPixels(*bitmap, kRed), c.red);
    const Rect r = boundsOf(*bitmap, kRed);
    EXPECT_EQ(r.x, c.bounds.x);
    EXPECT_EQ(r.y, c.bounds.y);
    EXPECT_EQ(r.w, c.bounds.w);
    EXPECT_EQ(r.h, c.bounds.h);
  }
}

// Gradients fill their tile, stops placed along the line or ray, colours
// mixed premultiplied, hints bending the mix; layers of a background
// shorthand stack. The pixels are Chromium's, within 2 per channel.
TEST(BackgroundImages, GradientsPaintAsBrowsersDo) {
  const struct {
    const char* background;
    int x, y;
    uint32_t rgb;
  } cases[] = {
      {"linear-gradient(to right, #000, #fff)", 0, 20, 0x010101},
      {"linear-gradient(to right, #000, #fff)", 50, 20, 0x818181},
      {"linear-gradient(to right, #000, #fff)", 99, 20, 0xfefefe},
      {"linear-gradient(45deg, red, blue)", 0, 39, 0xfd0002},
      {"linear-gradient(45deg, red, blue)", 50, 20, 0x7f007f},
      {"linear-gradient(45deg, red, blue)", 99, 0, 0x0200fe},
      {"repeating-linear-gradient(90deg, #000 0 10px, #fff 10px 20px)", 5, 20, 0x000000},
      {"repeating-linear-gradient(90deg, #000 0 10px, #fff 10px 20px)", 15, 20, 0xffffff},
      {"repeating-linear-gradient(90deg, #000 0 10px, #fff 10px 20px)", 25, 20, 0x000000},
      {"radial-gradient(circle, #000, #fff)", 50, 20, 0x030303},
      {"radial-gradient(circle, #000, #fff)", 0, 0, 0xfbfbfb},
      {"radial-gradient(circle, #000, #fff)", 75, 20, 0x797979},
      {"radial-gradient(ellipse closest-side at 25% 50%, #000, #fff)", 25, 20, 0x080808},
      {"radial-gradient(ellipse closest-side at 25% 50%, #000, #fff)", 0, 20, 0xfafafa},
      {"radial-gradient(ellipse closest-side at 25% 50%, #000, #fff)", 50, 20, 0xffffff},
      {"radial-gradient(ellipse closest-side at 25% 50%, #000, #fff)", 25, 0, 0xf9f9f9},
      {"linear-gradient(to right, red 20%, blue 20% 60%, green 60%)", 10, 20, 0xff0000},
      {"linear-gradient(to right, red 20%, blue 20% 60%, green 60%)", 40, 20, 0x0000ff},
      {"linear-gradient(to right, red 20%, blue 20% 60%, green 60%)", 80, 20, 0x008000},
      {"#ccc linear-gradient(transparent, #000) no-repeat center / 50% 20px", 10, 20, 0xcccccc},
      {"#ccc linear-gradient(transparent, #000) no-repeat center / 50% 20px", 50, 11, 0xbdbdbd},
      {"#ccc linear-gradient(transparent, #000) no-repeat center / 50% 20px", 50, 28, 0x0f0f0f},
      {"linear-gradient(to right, transparent, #00f)", 50, 20, 0x7e7eff},
      {"linear-gradient(to right, transparent, #00f)", 5, 20, 0xf1f1ff},
      {"linear-gradient(to right, #000, 25%, #fff)", 25, 20, 0x818181},
      {"linear-gradient(to right, #000, 25%, #fff)", 10, 20, 0x515151},
      {"linear-gradient(to right, #000, 25%, #fff)", 60, 20, 0xc6c6c6},
      {"linear-gradient(red, red) no-repeat 0 0 / 10px 10px, linear-gradient(blue, blue)", 5, 5,
       0xff0000},
      {"linear-gradient(red, red) no-repeat 0 0 / 10px 10px, linear-gradient(blue, blue)", 50, 20,
       0x0000ff},
      {"-webkit-linear-gradient(left, #000, #fff)", 50, 20, 0x818181},
      {"-webkit-linear-gradient(left, #000, #fff)", 99, 20, 0xfefefe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.background) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    const auto bitmap = paintPage(std::string("<div style='width:100px;height:40px;background:") +
                                  c.background + "'></div>");
    ASSERT_TRUE(bitmap);
    const uint32_t got = bitmap->pixelAt(c.x, c.y);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.rgb >> shift) & 0xFF), 2) << std::hex << got;
  }
}

TEST(BackgroundImages, ASheetsImagesAreRelativeToTheSheet) {
  auto bitmap = paintPage("<div class=b style='width:40px;height:40px'></div>",
                          ".b{background:url(../images/red.png) no-repeat}");
  EXPECT_EQ(countPixels(*bitmap, kRed), 100);
  const auto& seen = ImageHost::seen();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "brevel:/book/images/red.png"), seen.end());
}

// The backgrounds of column groups, columns, row groups and rows show in
// the cells they hold, beneath the cells' own, and not in the spacing
// between the cells (they were not painted, so a row's white text on its
// dark background was white on white).
TEST(TableBackgrounds, ThePartsOfATablePaintUnderItsCells) {
  auto bitmap = paintPage(
      "<table style='border-spacing:10px;background:#00f'>"
      "<colgroup style='background:#0f0'><col><col style='background:#ff0'></colgroup>"
      "<thead style='background:#f00'><tr><td></td><td></td></tr></thead>"
      "<tbody><tr style='background:#0ff'><td></td><td style='background:#f0f'></td></tr>"
      "<tr><td></td><td></td></tr>"
      "<tr class=pictured><td></td><td></td></tr></tbody></table>",
      "td{width:40px;height:20px;padding:0}"
      ".pictured{background:url(../images/red.png) repeat-x}");
  ASSERT_TRUE(bitmap);
  // Cell (row, column) stands at 10 + 50 column, 10 + 30 row.
  const struct {
    const char* what;
    int row, column;
    uint32_t argb;
  } cases[] = {
      {"the row group over the column group", 0, 0, kRed},
      {"the row group over the column", 0, 1, kRed},
      {"the row over the column group", 1, 0, 0xFF00FFFF},
      {"the cell over its row", 1, 1, 0xFFFF00FF},
      {"the column group alone", 2, 0, kGreen},
      {"the column over its group", 2, 1, 0xFFFFFF00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const IntRect cell{10 + 50 * c.column, 10 + 30 * c.row, 40, 20};
    EXPECT_EQ(countPixels(*bitmap, c.argb, cell), 40 * 20);
  }
  // The spacing shows the table's own background.
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{0, 0, 110, 10}), 110 * 10);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{50, 10, 10, 110}), 10 * 110);
  // The row's picture tiles along its top in its cells only: the top 10
  // pixel rows of both cells, over the columns' colours.
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 100, 110, 20}), 2 * 40 * 10);
  EXPECT_EQ(countPixels(*bitmap, kGreen, IntRect{10, 110, 40, 10}), 40 * 10);
}

// Whether the parts' backgrounds show under a cell is the cell's visibility
// alone, as browsers paint them: under a hidden cell only the table's shows
// (the row's showed), under a visible cell of a hidden row, group or
// column theirs do (they were left out).
TEST(TableBackgrounds, ACellsVisibilityDecidesWhetherThePartsShowUnderIt) {
  const struct {
    const char* what;
    const char* table;  // two cells of 40 x 20; the second is measured
    uint32_t argb;
  } cases[] = {
      {"a hidden cell of a row", "<tr style='background:#0f0'><td></td><td class=h></td>", kBlue},
      {"a hidden cell of a group",
       "<tbody style='background:#f00'><tr><td></td><td class=h></td></tbody>", kBlue},
      {"a hidden cell of a column", "<col><col style='background:#f00'><tr><td></td><td class=h>",
       kBlue},
      {"a visible cell of a hidden row",
       "<tr class=h style='background:#0f0'><td></td><td class=v></td>", kGreen},
      {"a cell of a hidden column", "<col><col class=h style='background:#0f0'><tr><td></td><td>",
       kGreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bitmap = paintPage(
        std::string("<table style='border-spacing:0;background:#00f'>") + c.table + "</table>",
        "td{width:40px;height:20px;padding:0} .h{visibility:hidden} "
        ".v{visibility:visible}");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, c.argb, IntRect{40, 0, 40, 20}), 40 * 20);
  }
}

// A table whose borders collapse draws its own border along slots that a
// row leaves without a cell, as browsers draw it whole (it was missing
// there: the top border over them and the side beside them).
TEST(TableBorders, ACollapsedTablesBorderRunsPastRowsWithFewerCells) {
  auto bitmap = paintPage(
      "<table style='border-collapse:collapse;border:4px solid #000'>"
      "<tr><td></td></tr><tr><td></td><td></td></tr><tr><td></td></tr></table>",
      "td{width:50px;height:30px;padding:0}");
  ASSERT_TRUE(bitmap);
  // Columns of 52 px from x 2, rows from y 2 to 34, 64 and 96 (half the
  // border outside the grid): the table's box is 108 x 98.
  const struct {
    const char* what;
    IntRect band;
  } cases[] = {
      {"the top over the second column", {56, 0, 48, 4}},
      {"the right beside the first row", {104, 4, 4, 28}},
      {"the right beside the last row", {104, 66, 4, 26}},
      {"the bottom under the second column", {56, 94, 48, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(countPixels(*bitmap, kBlack, c.band), c.band.width * c.band.height);
  }
}

// The collapsed borders around a hidden cell are the table's grid's: they
// show (the table's own where it wins, the cell's where its border does),
// as browsers draw them; nothing shows of a hidden table (they were left
// out around a hidden cell).
TEST(TableBorders, CollapsedBordersShowAroundAHiddenCell) {
  const struct {
    const char* what;
    const char* table;  // the first cell's style
    const char* cell;
    uint32_t argb;  // at the middle of the first cell's left border
  } cases[] = {
      {"the table's wider border", "border:6px solid #000",
       "visibility:hidden;border:2px solid #f00", kBlack},
      {"the hidden cell's wider border", "border:2px solid #000",
       "visibility:hidden;border:6px solid #00f", kBlue},
      {"a hidden table", "border:6px solid #000;visibility:hidden", "visibility:visible", kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bitmap = paintPage(std::string("<table style='border-collapse:collapse;") + c.table +
                            "'><tr><td style='width:50px;height:30px;" + c.cell +
                            "'></td><td style='width:50px'></td></tr></table>");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixelAt(1, 18), c.argb);
  }
}

// A shaded border (inset, outset, groove, ridge) whose colour is left at
// currentcolor paints from light grey, as in browsers: a default rule is
// two grey lines whatever the text colour. A colour given is shaded itself.
TEST(BorderColors, AShadedBorderLeftAtCurrentColorShadesLightGrey) {
  auto bitmap = paintPage(
      "<hr style='margin:10px 0 0;color:red'>"
      "<div style='margin-top:10px;height:4px;border:1px inset;color:#00f'></div>"
      "<div style='margin-top:10px;height:4px;border:1px inset gray'></div>"
      "<div style='margin-top:10px;height:4px;border:1px outset currentcolor'></div>"
      "<div style='margin-top:10px;height:4px;border:1px solid;color:#00f'></div>"
      "<table border=1 style='margin-top:10px;color:#00f;border-spacing:2px'>"
      "<tr><td style='width:150px;height:6px;padding:0'></td></tr></table>");
  ASSERT_TRUE(bitmap);
  const struct {
    const char* what;
    int top, bottom;
    uint32_t topColor, bottomColor;
  } cases[] = {
      {"a rule", 10, 11, 0xFF9A9A9A, 0xFFEEEEEE},
      {"inset without a colour", 22, 27, 0xFF9A9A9A, 0xFFEEEEEE},
      {"inset gray", 38, 43, 0xFF2C2C2C, 0xFFD4D4D4},
      {"outset currentcolor", 54, 59, 0xFFEEEEEE, 0xFF9A9A9A},
      {"solid takes the text colour", 70, 75, kBlue, kBlue},
      // Tables and cells shade the text colour (blue stays blue on the
      // light side and darkens by a third).
      {"a table's outset", 86, 99, kBlue, 0xFF0000AB},
      {"a cell's inset", 89, 96, 0xFF0000AB, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bitmap->pixelAt(100, c.top), c.topColor);
    EXPECT_EQ(bitmap->pixelAt(100, c.bottom), c.bottomColor);
  }
}

// A table's background and borders go around its own box, not its
// captions, which stand outside them above or below (they were painted
// over the captions too).
TEST(TableBackgrounds, CaptionsStandOutsideTheTablesBackgroundAndBorders) {
  auto bitmap = paintPage(
      "<table style='border-spacing:0;background:#f00'><caption style='height:20px'></caption>"
      "<tr><td style='padding:0;width:50px;height:30px'></td></tr>"
      "<caption style='caption-side:bottom;height:10px'></caption></table>"
      "<table style='border-spacing:0;border:4px solid #00f;border-collapse:collapse'>"
      "<caption style='height:10px'></caption><tr><td style='padding:0;width:40px;height:12px'>"
      "</td></tr></table>");
  ASSERT_TRUE(bitmap);
  const Rect red = boundsOf(*bitmap, kRed);
  EXPECT_EQ((std::vector<int>{red.x, red.y, red.w, red.h}), (std::vector<int>{0, 20, 50, 30}));
  // The collapsed table's border starts below its caption (at 60 + 10).
  const Rect blue = boundsOf(*bitmap, kBlue);
  EXPECT_EQ(blue.y, 70);
}

// Collapsed, inset paints and ranks as ridge, outset as groove: a table's
// inset edge wins over a cell's outset one as wide, and a one-pixel border
// of either is solid.
TEST(BorderColors, CollapsedInsetAndOutsetAreRidgeAndGroove) {
  auto bitmap = paintPage(
      "<table style='border-collapse:collapse;border:4px inset #888;margin:10px'>"
      "<tr><td style='border:4px outset #888;width:100px;height:20px;padding:0'></td></tr></table>"
      "<table border=1 style='border-collapse:collapse;margin:10px'>"
      "<tr><td style='width:100px;height:20px;padding:0'></td></tr></table>");
  ASSERT_TRUE(bitmap);
  // The first table's top edge, from y = 10: ridge, light then dark.
  const uint32_t light = 0xFFDDDDDD, dark = 0xFF343434;
  const uint32_t top[] = {light, light, dark, dark};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bitmap->pixelAt(50, 10 + i), top[i]) << i;
  // Its bottom edge ends at 10 + 4 + 20 + 4: dark then light from outside.
  EXPECT_EQ(bitmap->pixelAt(50, 37), dark);
  EXPECT_EQ(bitmap->pixelAt(50, 34), light);
  // The second table's one-pixel cell edges are solid black, at its top
  // (from 48) and on the cell's left.
  EXPECT_EQ(bitmap->pixelAt(50, 48), kBlack);
  EXPECT_EQ(bitmap->pixelAt(10, 60), kBlack);
}

// Boxes and pictures at fractions of a pixel are painted on whole pixels,
// their edges rounded, as Chromium paints them: a bordered box 22.4 px down
// and 3.3 px in, and a picture 7.4 px in and 40.2 px down, have solid edges
// (they were blended into the pixels beside them).
TEST(PixelSnapping, BoxesAndPicturesAtFractionsOfAPixelLieOnWholePixels) {
  auto bitmap = paintPage(
      "<div style='height:22.4px'></div><div style='margin-left:3.3px;width:50.6px;"
      "height:10.3px;border:1px solid #00f;background:#0f0'></div><div style='height:5.5px'>"
      "</div><img src='../images/red.png' style='display:block;margin-left:7.4px;"
      "width:20.6px;height:20.6px'>");
  ASSERT_TRUE(bitmap);
  auto column = [&](int x, int from, int to) {
    std::vector<uint32_t> out;
    for (int y = from; y <= to; ++y) out.push_back(bitmap->pixelAt(x, y));
    return out;
  };
  auto row = [&](int y, int from, int to) {
    std::vector<uint32_t> out;
    for (int x = from; x <= to; ++x) out.push_back(bitmap->pixelAt(x, y));
    return out;
  };
  using V = std::vector<uint32_t>;
  EXPECT_EQ(column(20, 21, 23), (V{kWhite, kBlue, kGreen}));  // the box from 22
  EXPECT_EQ(column(20, 33, 35), (V{kGreen, kBlue, kWhite}));  // to 34.7
  EXPECT_EQ(row(28, 2, 4), (V{kWhite, kBlue, kGreen}));       // from 3.3
  EXPECT_EQ(row(28, 54, 56), (V{kGreen, kBlue, kWhite}));     // to 55.9
  EXPECT_EQ(column(15, 39, 40), (V{kWhite, kRed}));           // the picture from 40.2
  EXPECT_EQ(column(15, 60, 61), (V{kRed, kWhite}));           // to 60.8
  EXPECT_EQ(row(50, 6, 7), (V{kWhite, kRed}));                // from 7.4
  EXPECT_EQ(row(50, 27, 28), (V{kRed, kWhite}));              // to 28
}

// Collapsed borders of cells at fractions of a pixel land on whole pixels,
// as Chromium paints them: a 5 px edge after a cell 40.5 px wide, a row's
// 1 px edge and the table's bottom edge below cells 20.5 px high are solid
// (they lay across half pixels, blurred over one pixel more).
TEST(TableBorders, CollapsedBordersLieOnWholePixels) {
  auto bitmap = paintPage(
      "<table style='border-collapse:collapse;border:3px solid #000'><tr>"
      "<td style='width:40.5px;height:20.5px;padding:0;border-right:5px solid #00f'></td>"
      "<td style='width:40px;padding:0'></td></tr><tr style='border-top:1px solid #f00'>"
      "<td style='height:20px;padding:0'></td><td style='padding:0'></td></tr></table>");
  ASSERT_TRUE(bitmap);
  std::vector<uint32_t> across, down;
  for (int x = 43; x <= 49; ++x) across.push_back(bitmap->pixelAt(x, 10));
  for (int y = 23; y <= 25; ++y) down.push_back(bitmap->pixelAt(70, y));
  for (int y = 44; y <= 48; ++y) down.push_back(bitmap->pixelAt(70, y));
  EXPECT_EQ(across, (std::vector<uint32_t>{kWhite, kBlue, kBlue, kBlue, kBlue, kBlue, kWhite}));
  EXPECT_EQ(down,
            (std::vector<uint32_t>{kWhite, kRed, kWhite, kWhite, kBlack, kBlack, kBlack, kWhite}));
}

// An inline with a layer of its own paints its background and text in
// that layer: a translucent one fades them (they painted opaque with the
// block's lines), a positioned one moves them, one inside another fades
// with it.
TEST(InlineLayers, ATranslucentInlineFadesItsBackgroundAndText) {
  // The darkest pixel of a region, as its green value (the text is black
  // or blue on white).
  auto darkest = [](ImageBuffer& bitmap, const IntRect& r) {
    int least = 255;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        least = std::min<int>(least, (bitmap.pixelAt(x, y) >> 8) & 0xFF);
    return least;
  };
  const struct {
    const char* what;
    const char* markup;
    int least, most;  // the darkest pixel's green lies in [least, most]
  } cases[] = {
      {"opaque text", "<span>MMMM</span>", 0, 10},
      {"a translucent inline", "<span style='opacity:0.5'>MMMM</span>", 120, 135},
      {"a positioned inline in a translucent one",
       "<span style='opacity:0.5'><span style='position:relative;left:0'>MMMM</span></span>", 120,
       135},
      {"a positioned inline", "<span style='position:relative;top:0'>MMMM</span>", 0, 10},
      {"a translucent inline in a positioned one",
       "<span style='position:relative'><b style='opacity:0.25'>MMMM</b></span>", 185, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bitmap = paintPage(std::string("<p style='margin:0;font-size:40px'>") + c.markup + "</p>");
    ASSERT_TRUE(bitmap);
    const int least = darkest(*bitmap, IntRect{0, 0, kSize, 60});
    EXPECT_GE(least, c.least);
    EXPECT_LE(least, c.most);
  }
  // The background fades as the text does: blue at half opacity on white.
  auto bitmap = paintPage(
      "<p style='margin:0'><span style='opacity:0.5;background:#00f;color:#00f'>x</span></p>");
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(countPixels(*bitmap, kBlue), 0);
  EXPECT_GT(countPixels(*bitmap, 0xFF7F7FFF) + countPixels(*bitmap, 0xFF8080FF), 50);
}

// The background of an inline inside a positioned inline moves with it,
// as its text does, whether it is positioned itself or not. (It stood
// where the inline would be without the offsets around it.)
TEST(InlineLayers, AnInlinesBackgroundMovesWithThePositionedInlinesAroundIt) {
  for (const char* inner : {"", "position:relative"}) {
    SCOPED_TRACE(inner);
    auto bitmap = paintPage(
        std::string("<p style='margin:0;font:20px/30px serif'>x <span style='position:relative;"
                    "top:40px;left:30px'>a <b style='background:#00f;") +
        inner + "'>MM</b></span></p>");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{0, 0, kSize, 35}), 0);
    EXPECT_GT(countPixels(*bitmap, kBlue, IntRect{0, 40, kSize, 30}), 200);
  }
}

TEST(Shadows, BoxShadowsFallOutsideTheBoxAndTextShadowsUnderTheText) {
  auto box = paintPage(
      "<div style='margin:20px;width:40px;height:40px;box-shadow:10px 10px 0 #00f'></div>");
  EXPECT_EQ(countPixels(*box, kBlue), 40 * 40 - 30 * 30);
  const Rect shadow = boundsOf(*box, kBlue);
  EXPECT_EQ(shadow.x, 30);
  EXPECT_EQ(shadow.y, 30);
  EXPECT_EQ(shadow.w, 40);
  // A blurred one spreads past its offset box with partly covered pixels.
  auto blurred = paintPage(
      "<div style='margin:40px;width:40px;height:40px;box-shadow:0 0 10px 5px #00f'></div>");
  EXPECT_EQ(blurred->pixelAt(60, 60), kWhite);  // the box itself
  EXPECT_NE(blurred->pixelAt(36, 60), kWhite);  // inside the spread
  EXPECT_NE(blurred->pixelAt(30, 60), kWhite);  // blurred beyond it
  EXPECT_EQ(blurred->pixelAt(5, 60), kWhite);
  // Inset: inside the box, along the edges the offset moves away from.
  auto inset = paintPage(
      "<div style='margin:20px;width:40px;height:40px;background:#0f0;"
      "box-shadow:inset 5px 8px 0 #00f'></div>");
  EXPECT_EQ(countPixels(*inset, kBlue), 40 * 40 - 35 * 32);
  EXPECT_EQ(countPixels(*inset, kBlue, {20, 20, 40, 8}), 40 * 8);  // the top band
  EXPECT_EQ(countPixels(*inset, kBlue, {0, 0, 20, kSize}), 0);     // nothing outside
  EXPECT_EQ(countPixels(*inset, kGreen), 35 * 32);
  auto spread = paintPage(
      "<div style='margin:20px;width:40px;height:40px;box-shadow:inset 0 0 0 4px #00f'></div>");
  EXPECT_EQ(countPixels(*spread, kBlue), 40 * 40 - 32 * 32);
  // Text: the glyphs' shape again, offset, in the shadow's colour.
  auto text =
      paintPage("<p style='margin:0;font-size:40px;color:#000;text-shadow:30px 50px 0 #f00'>I</p>");
  const Rect ink = boundsOf(*text, kBlack), red = boundsOf(*text, kRed);
  ASSERT_GT(ink.h, 10);
  EXPECT_NEAR(red.x, ink.x + 30, 1);
  EXPECT_NEAR(red.y, ink.y + 50, 1);
  EXPECT_NEAR(red.h, ink.h, 1);
}

// A wide blur is made at a coarser grid and only where it can reach the
// painted area: painted in a small view it is the corner of the same
// shadow painted in a large one, and it fades evenly on both sides of its
// box. (A blur of 256 pixels around every line of a page blurred masks of
// a million pixels each: 0.77 s for a page of 400 words, 0.19 s now.)
TEST(Shadows, AWideBlurIsTheSameWhereverItIsPainted) {
  const std::string markup =
      "<!DOCTYPE html><html><body style='margin:0'><div style='margin:60px 0 0 150px;width:300px;"
      "height:300px;box-shadow:0 0 256px #00f'></div></body></html>";
  PicturePage small(markup, "text/html", kSize, kSize, "brevel:/book/text/page.html");
  PicturePage large(markup, "text/html", 600, 600, "brevel:/book/text/page.html");
  const auto part = small.paintView(kSize, kSize), whole = large.paintView(600, 600);
  int worst = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32_t a = part->pixelAt(x, y), b = whole->pixelAt(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
  EXPECT_LE(worst, 4);
  // Left of the box as far as right of it, the same blue.
  auto blueAt = [&](int x) { return 255 - int((whole->pixelAt(x, 200) >> 16) & 0xFF); };
  EXPECT_GT(blueAt(140), 60);
  EXPECT_NEAR(blueAt(140), blueAt(460), 4);
  EXPECT_NEAR(blueAt(60), blueAt(540), 4);
  EXPECT_LT(blueAt(60), blueAt(140));
}

TEST(ShadowStyles, ReadFromTheStyle) {
  PicturePage page(
      "<!DOCTYPE html><p id=p style='color:#0f0;box-shadow:1px 2px, inset 3px 4px 5px 6px #f00;"
      "font-size:10px;text-shadow:1em 0 red'>x</p>",
      "text/html", kSize, kSize, "brevel:/book/p.html");
  page.frame()->view()->layout();
  const RenderObject* p = nullptr;
  for (RenderObject* o = page.frame()->view()->renderView(); o; o = o->nextInPreOrder())
    if (o->node() && o->node()->isElementNode() &&
        static_cast<const Element*>(o->node())->getAttribute(u"id") == u"p")
      p = o;
  ASSERT_TRUE(p);
  const std::vector<ShadowStyle> box = shadowsOf(p->style(), CSSPropertyBoxShadow);
  ASSERT_EQ(box.size(), 2u);
  EXPECT_EQ(box[0].shadow.offsetX, 1);
  EXPECT_EQ(box[0].shadow.offsetY, 2);
  EXPECT_EQ(box[0].shadow.color.rgb(), 0xFF00FF00u);  // the text's colour
  EXPECT_FALSE(box[0].inset);
  EXPECT_TRUE(box[1].inset);
  EXPECT_EQ(box[1].shadow.blur, 5);
  EXPECT_EQ(box[1].shadow.spread, 6);
  const std::vector<ShadowStyle> text = shadowsOf(p->style(), CSSPropertyTextShadow);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].shadow.offsetX, 10);
  EXPECT_TRUE(shadowsOf(page.frame()->view()->renderView()->style(), CSSPropertyBoxShadow).empty());
}

TEST(SVGImages, AnImgShowsAnSVGPictureScaledToItsBox) {
  auto natural = paintPage("<img src='../images/red.svg'>");
  EXPECT_EQ(countPixels(*natural, kRed), 600);
  auto scaled = paintPage("<img src='../images/red.svg' width=60 height=40>");
  EXPECT_EQ(countPixels(*scaled, kRed), 2400);
  // Not a picture, too big or empty: nothing.
  for (const char* bytes :
       {"", "<svg", "<html/>", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='5'/>",
        "<svg xmlns='http://www.w3.org/2000/svg' width='100000' "
        "height='100000'/>"})
    EXPECT_EQ(renderSVGImage(bytes, 10, 10), nullptr) << bytes;
}

// The page's body painted with the picture served as pic.svg: its red is
// the rectangle red, whole.
void expectRedOf(const std::string& svg, const std::string& body, const Rect& red) {
  ImageHost host({{"brevel:/book/images/pic.svg", svg, "image/svg+xml"}});
  PicturePage page("<!DOCTYPE html><body style='margin:0'>" + body, "text/html", kSize, kSize,
                   "brevel:/book/text/page.html");
  auto bitmap = page.paintView(kSize, kSize);
  const Rect seen = boundsOf(*bitmap, kRed);
  EXPECT_EQ(seen.x, red.x);
  EXPECT_EQ(seen.y, red.y);
  EXPECT_EQ(seen.w, red.w);
  EXPECT_EQ(seen.h, red.h);
  EXPECT_EQ(countPixels(*bitmap, kRed), red.w * red.h);
}

// An img's box is the picture's viewport: the viewBox maps into it as
// preserveAspectRatio says (centred and whole by default); without a
// viewBox the picture's width and height, a percentage of the box, are
// stretched to it; nothing outside the content box.
TEST(SVGImages, AnImgsBoxIsThePicturesViewport) {
  auto picture = [](const std::string& attributes) {
    return "<svg xmlns='http://www.w3.org/2000/svg' " + attributes +
           "><rect width='10' height='10' fill='#f00'/></svg>";
  };
  struct Case {
    const char* what;
    std::string svg;
    const char* style;
    Rect red;
  } cases[] = {
      {"centred and whole",
       picture("width='100%' height='100%' viewBox='0 0 10 10'"),
       "",
       {20, 0, 20, 20}},
      {"inside the padding",
       picture("width='100%' height='100%' viewBox='0 0 10 10'"),
       "padding:5px",
       {25, 5, 20, 20}},
      {"at the start",
       picture("viewBox='0 0 10 10' preserveAspectRatio='xMinYMin'"),
       "",
       {0, 0, 20, 20}},
      {"sliced to the box",
       picture("viewBox='0 0 10 10' preserveAspectRatio='xMidYMid slice'"),
       "",
       {0, 0, 60, 20}},
      {"sliced to the content box",
       picture("viewBox='0 0 10 10' preserveAspectRatio='xMidYMid slice'"),
       "padding:5px",
       {5, 5, 60, 20}},
      {"stretched", picture("viewBox='0 0 10 10' preserveAspectRatio='none'"), "", {0, 0, 60, 20}},
      {"a size and no viewBox: stretched", picture("width='10' height='10'"), "", {0, 0, 60, 20}},
      {"percentages and no viewBox: one to one",
       picture("width='100%' height='100%'"),
       "",
       {0, 0, 10, 10}},
      {"half the box and no viewBox: twice as large",
       picture("width='50%' height='50%'"),
       "",
       {0, 0, 20, 20}},
      {"a width and a percentage height", picture("width='30' height='100%'"), "", {0, 0, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRedOf(c.svg,
                "<img src='../images/pic.svg' width=60 height=20 style='display:block;" +
                    std::string(c.style) + "'>",
                c.red);
  }
}

// An svg element in the page shows its picture inside its content box
// only: a sliced viewBox does not reach past it.
TEST(SVGImages, AnInlineSvgClipsItsPictureToItsViewport) {
  struct Case {
    const char* what;
    const char* style;
    Rect red;
  } cases[] = {
      {"its box", "", {0, 0, 60, 20}},
      {"its content box", "padding:5px;border:2px solid #000", {7, 7, 60, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bitmap =
        paintPage(std::string("<svg xmlns='http://www.w3.org/2000/svg' width='60' height='20' "
                              "viewBox='0 0 10 10' preserveAspectRatio='xMidYMid slice' "
                              "style='display:block;") +
                  c.style + "'><rect width='10' height='10' fill='#f00'/></svg>");
    const Rect red = boundsOf(*bitmap, kRed);
    EXPECT_EQ(red.x, c.red.x);
    EXPECT_EQ(red.y, c.red.y);
    EXPECT_EQ(red.w, c.red.w);
    EXPECT_EQ(red.h, c.red.h);
  }
}

// An SVG picture as a background is drawn at the size of its tile, as an
// img of that size shows it: without a size of its own it is contained in
// the area by its viewBox's ratio, and a picture drawn larger than its own
// size stays sharp (a red left half of a 10 x 10 picture at 60 x 60 is 30
// columns of pure red).
TEST(SVGImages, ABackgroundPictureIsDrawnAtItsTilesSize) {
  auto picture = [](const std::string& attributes) {
    return "<svg xmlns='http://www.w3.org/2000/svg' " + attributes +
           "><rect width='5' height='10' fill='#f00'/></svg>";
  };
  struct Case {
    const char* what;
    std::string svg;
    const char* size;
    Rect red;
  } cases[] = {
      {"scaled up", picture("width='10' height='10'"), "60px 60px", {0, 0, 30, 60}},
      {"contained by its ratio",
       picture("height='50%' viewBox='0 0 10 20'"),
       "auto",
       {0, 0, 15, 30}},
      {"its own height, the area's width", picture("height='20'"), "auto", {0, 0, 5, 10}},
      {"stretched without a viewBox",
       picture("width='100%' height='30'"),
       "100% 100%",
       {0, 0, 5, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRedOf(c.svg,
                "<div style='width:60px;height:60px;background:url(../images/pic.svg) "
                "no-repeat;background-size:" +
                    std::string(c.size) + "'></div>",
                c.red);
  }
}

// An svg element's viewport is its content box, whatever its own width
// and height say: a percentage width does not shrink the picture into the
// middle of the box, nor a size in its style attribute (which the sheet
// overrides) move it.
TEST(SVGImages, AnInlineSvgsViewportIsItsContentBox) {
  for (const char* attributes :
       {"width='50%'", "width='60' height='100'", "style='width:30px;height:100px;fill:#0f0'"}) {
    SCOPED_TRACE(attributes);
    auto bitmap = paintPage(std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + attributes +
                                "><rect y='-5' width='10' height='10' fill='#f00'/></svg>",
                            "svg{display:block;width:60px!important;height:20px!important}");
    const Rect red = boundsOf(*bitmap, kRed);
    EXPECT_EQ(red.x, 0);
    EXPECT_EQ(red.y, 0);
    EXPECT_EQ(red.w, 10);
    EXPECT_EQ(red.h, 5);
  }
}

// Pictures no element names: generated content sizes its SVG picture as
// an img does (a picture with only a viewBox fills the width, at its
// ratio); a list marker's picture without a size of its own takes a
// square of half the font's ascent (the ratio fitted in it), one with its
// own lengths keeps them. An object or embed shows its picture as a
// document: without a viewBox, a user unit per pixel, not stretched.
TEST(SVGImages, GeneratedMarkersObjectsAndEmbedsSizeAndDrawTheirPictures) {
  const std::string viewBoxOnly =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 1'>"
      "<rect width='2' height='1' fill='#f00'/></svg>";
  const std::string ownSize =
      "<svg xmlns='http://www.w3.org/2000/svg' width='12' height='30'>"
      "<rect width='6' height='10' fill='#f00'/></svg>";
  struct Case {
    const char* what;
    const char* markup;
    const char* sheet;
    int minWidth, maxWidth, minHeight, maxHeight;  // of the red
  } cases[] = {
      {"generated content fills its block", "<div style='width:60px'><p></p></div>",
       "p{margin:0}p::before{content:url(../images/ratio.svg)}", 60, 60, 30, 30},
      {"a marker: half the ascent, at the ratio", "<ul><li>x</li></ul>",
       "li{list-style-image:url(../images/ratio.svg)}", 7, 8, 2, 4},
      {"a marker of its own size", "<ul><li>x</li></ul>",
       "li{list-style-image:url(../images/own.svg)}", 6, 6, 10, 10},
      {"an object's document is not stretched",
       "<object data='../images/own.svg' style='display:block;width:120px;height:60px'></object>",
       "", 6, 6, 10, 10},
      {"nor an embed's", "<embed src='../images/own.svg' style='display:block;width:120px'>", "", 6,
       6, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageHost host({{"brevel:/book/images/ratio.svg", viewBoxOnly, "image/svg+xml"},
                    {"brevel:/book/images/own.svg", ownSize, "image/svg+xml"},
                    {"brevel:/book/css/book.css", c.sheet, "text/css"}});
    PicturePage page(
        "<!DOCTYPE html><html><head><style>body{margin:0;font:16px 'DejaVu Sans'}</style>"
        "<link rel=stylesheet href='../css/book.css'></head><body>" +
            std::string(c.markup) + "</body></html>",
        "text/html", kSize, kSize, "brevel:/book/text/page.html");
    page.frame()->view()->layout();
    auto bitmap = page.paintView(kSize, kSize);
    const Rect red = boundsOf(*bitmap, kRed);
    EXPECT_GE(red.w, c.minWidth);
    EXPECT_LE(red.w, c.maxWidth);
    EXPECT_GE(red.h, c.minHeight);
    EXPECT_LE(red.h, c.maxHeight);
  }
}

// An svg element's content inherits the page's colour and font: a
// currentColor fill is the page's colour, a text without a size of its own
// takes the page's (librsvg's default is 12 px).
TEST(SVGImages, AnInlineSvgInheritsThePagesColourAndFont) {
  auto bitmap = paintPage(
      "<div style='color:#f00;font-size:40px'><svg xmlns='http://www.w3.org/2000/svg' "
      "width='100' height='100' style='display:block'>"
      "<rect width='10' height='10' fill='currentColor'/>"
      "<text x='20' y='60' fill='#00f'>H</text></svg></div>");
  EXPECT_EQ(countPixels(*bitmap, kRed), 100);
  const Rect blue = boundsOf(*bitmap, kBlue);
  EXPECT_GE(blue.h, 25);  // the capital's height at 40 px
  EXPECT_LE(blue.h, 32);
}

std::string base64(const std::string& bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

// A picture shown by an img or a background names its images relative to
// itself, and they come through the page's own loads: the host's answers
// (a PNG the host calls "image/jpg" included) and data: URIs; nothing for
// a missing or undecodable image, and never a file the host does not serve.
TEST(SVGImages, APictureShownAsAnImageLoadsItsImagesAsThePageDoes) {
  testsupport::ScratchFolder folder("webpaint-svgimage");
  const std::string green = folder.file("green.png");
  std::ofstream(green, std::ios::binary) << solidPNG(10, 10, 0x00FF00);
  const std::string picture =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "width='70' height='10'>"
      "<image xlink:href='red.png' width='10' height='10'/>"
      "<image href='../art/blue.png' x='10' width='10' height='10'/>"
      "<image href='missing.png' x='20' width='10' height='10'/>"
      "<image href='broken.png' x='30' width='10' height='10'/>"
      "<image href='file://" +
      green +
      "' x='40' width='10' height='10'/>"
      "<image href='" +
      green +
      "' x='50' width='10' height='10'/>"
      "<image href='data:image/png;base64," +
      base64(solidPNG(10, 10, 0x000000)) + "' x='60' width='10' height='10'/></svg>";
  const struct {
    const char* what;
    const char* markup;
  } cases[] = {
      {"an img", "<img src='../images/photo.svg' style='display:block'>"},
      {"a background",
       "<div style='width:70px;height:10px;background:url(../images/photo.svg) no-repeat'></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImageHost host({{"brevel:/book/images/photo.svg", picture, "image/svg+xml"},
                    {"brevel:/book/images/red.png", solidPNG(10, 10, 0xFF0000), ""},
                    {"brevel:/book/art/blue.png", solidPNG(10, 10, 0x0000FF), "image/jpg"},
                    {"brevel:/book/images/broken.png", "\x89PNG\r\n\x1a\nbroken", "image/png"}});
    PicturePage page("<!DOCTYPE html><body style='margin:0'>" + std::string(c.markup), "text/html",
                     kSize, kSize, "brevel:/book/text/page.html");
    auto bitmap = page.paintView(kSize, kSize);
    EXPECT_EQ(countPixels(*bitmap, kRed, {0, 0, 10, 10}), 100);
    EXPECT_EQ(countPixels(*bitmap, kBlue, {10, 0, 10, 10}), 100);
    EXPECT_EQ(countPixels(*bitmap, kWhite, {20, 0, 40, 10}), 400);  // nothing else
    EXPECT_EQ(countPixels(*bitmap, kBlack, {60, 0, 10, 10}), 100);
    const std::vector<std::string>& seen = ImageHost::seen();
    EXPECT_EQ(std::find(seen.begin(), seen.end(), "brevel:/book/text/red.png"), seen.end())
        << "resolved against the page, not the picture";
  }
}

// Without a page to load through, a picture loads nothing.
TEST(SVGImages, APictureWithoutAHostLoadsNothing) {
  ImageHost host({{"brevel:/book/images/red.png", solidPNG(10, 10, 0xFF0000), ""}});
  cairo_surface_t* surface = renderSVGImage(
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<image href='brevel:/book/images/red.png' width='10' height='10'/></svg>",
      10, 10);
  ASSERT_TRUE(surface);
  cairo_surface_destroy(surface);
  EXPECT_TRUE(ImageHost::seen().empty());
}

// Pixels that are not white inside [x0, x1) x [y0, y1).
int inked(ImageBuffer& bitmap, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += bitmap.pixelAt(x, y) != kWhite;
  return n;
}

// As Chromium shows them: the icon alone in the box it gives, framed where
// the style sizes the box (nothing in a box too small for both), a frame
// alone for an img without a source, an empty source failing to load.
// (An img without a source, or with an empty one, showed nothing; a sized
// box of the icon's size showed the icon.)
TEST(BrokenImages, TheIconShowsFramedInALargerBoxAndNotForDecoration) {
  struct Case {
    const char* what;
    const char* markup;
    int icon;   // inked pixels inside the icon, alone or framed
    int frame;  // inked pixels on the box's left edge, below the icon
  } cases[] = {
      {"the icon alone", "<img src='../images/none.png' style='display:block'>", 1, 0},
      {"framed in a sized box",
       "<img src='../images/none.png' width=60 height=40 "
       "style='display:block'>",
       1, 1},
      // An empty alt is decoration, but a box of its own shows the framed
      // icon as in Chromium; without its lengths it shows nothing.
      {"decoration in a sized box",
       "<img src='../images/none.png' alt='' width=60 height=40 "
       "style='display:block'>",
       1, 1},
      {"decoration: nothing", "<img src='../images/none.png' alt='' style='display:block'>", 0, 0},
      {"too small for the frame and the icon: nothing",
       "<img src='../images/none.png' width=17 height=40 style='display:block'>", 0, 0},
      {"sized as the icon: nothing",
       "<img src='../images/none.png' width=16 height=16 style='display:block'>", 0, 0},
      {"no source: the frame alone", "<img width=60 height=40 style='display:block'>", 0, 1},
      {"no source, too small for the icon: the frame",
       "<img width=4 height=30 style='display:block'>", 0, 1},
      {"no source, unsized: nothing", "<img style='display:block;height:40px'>", 0, 0},
      {"an empty source: framed", "<img src='' width=60 height=40 style='display:block'>", 1, 1},
      {"an empty source, unsized: nothing", "<img src='' style='display:block'>", 0, 0},
      {"hidden: nothing", "<img width=60 height=40 style='display:block;visibility:hidden'>", 0, 0},
      {"a loaded picture: no icon",
       "<img src='../images/red.png' width=60 height=40 "
       "style='display:block'>",
       1, 1},
  };
  for (const Case& c : cases) {
    auto bitmap = paintPage(c.markup);
    EXPECT_EQ(inked(*bitmap, 5, 5, 13, 13) > 0, c.icon > 0) << c.what;
    EXPECT_EQ(inked(*bitmap, 0, 24, 1, 38) > 0, c.frame > 0) << c.what;
    EXPECT_EQ(inked(*bitmap, 70, 0, kSize, kSize), 0) << c.what;  // nothing past the box
  }
  // The frame is grey, the icon's page pale, the box inside white.
  for (const char* markup : {"<img src='../images/none.png' width=60 height=40 "
                             "style='display:block'>",
                             "<img width=60 height=40 style='display:block'>"}) {
    auto framed = paintPage(markup);
    EXPECT_EQ(framed->pixelAt(0, 30), framed->pixelAt(59, 30)) << markup;
    EXPECT_EQ(framed->pixelAt(30, 0), framed->pixelAt(30, 39)) << markup;
    EXPECT_NE(framed->pixelAt(0, 30), kWhite) << markup;
    EXPECT_EQ(framed->pixelAt(30, 30), kWhite) << markup;
  }
}

// The icon of a sized broken picture stands at the corner where its block
// starts and its lines start, as in Chromium (it stood at the top left).
TEST(BrokenImages, TheIconStandsWhereTheLinesStart) {
  enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
  const struct {
    const char* style;
    Corner corner;
  } cases[] = {
      {"", TopLeft},
      {"direction:rtl", TopRight},
      {"writing-mode:vertical-rl", TopRight},
      {"writing-mode:vertical-rl;direction:rtl", BottomRight},
      {"writing-mode:vertical-lr", TopLeft},
      {"writing-mode:vertical-lr;direction:rtl", BottomLeft},
  };
  for (const auto& c : cases) {
    auto bitmap =
        paintPage(std::string("<div style='position:absolute;top:0;left:0;") + c.style +
                  "'><img src='../images/none.png' style='display:block;width:60px;height:40px'>"
                  "</div>");
    const int corners[] = {inked(*bitmap, 5, 5, 13, 13), inked(*bitmap, 47, 5, 55, 13),
                           inked(*bitmap, 5, 27, 13, 35), inked(*bitmap, 47, 27, 55, 35)};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(corners[k] > 0, k == c.corner) << c.style << " " << k;
  }
}

}  // namespace
}  // namespace box_paint_test
