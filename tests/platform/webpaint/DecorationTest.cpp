// Text decoration lines in each style, list marker shapes and outlines,
// checked on pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/DecorationPainter.h"

namespace {

using namespace WebCore;
using namespace paint_test::colors;
using paint_test::countPixels;
using paint_test::whiteBitmap;

// The rows of the picture that hold any red.
std::vector<int> redRows(ImageBuffer& bitmap) {
  std::vector<int> rows;
  for (int y = 0; y < bitmap.height(); ++y)
    if (countPixels(bitmap, kRed, IntRect{0, y, bitmap.width(), 1}) > 0 ||
        countPixels(bitmap, kWhite, IntRect{0, y, bitmap.width(), 1}) < bitmap.width())
      rows.push_back(y);
  return rows;
}

TEST(TextDecorations, EachStyleDrawsItsBands) {
  const struct {
    ETextDecorationStyle style;
    std::vector<int> rows;  // rows touched, for a 2-px line at y = 10
    int minRed, maxRed;     // fully red pixels of the 60-px line
  } cases[] = {
      {ETextDecorationStyle::Solid, {10, 11}, 120, 120},
      {ETextDecorationStyle::Double, {10, 11, 13, 14}, 240, 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    auto bitmap = whiteBitmap(60, 24);
    paintTextDecorationLine(*bitmap->context(),
                            {0, 10, 60, 2, 2, DecorationLineKind::Underline, c.style}, Color(kRed));
    EXPECT_EQ(redRows(*bitmap), c.rows);
    const int red = countPixels(*bitmap, kRed);
    EXPECT_GE(red, c.minRed);
    EXPECT_LE(red, c.maxRed);
  }
  // Dashed: whole dashes at both ends, their gaps fitted to the line, as
  // browsers draw them (and borders): dashes three times the thickness with
  // gaps of twice it (two times and once from 3 pixels). Dotted: dots as
  // long as their gaps from the line's start, the last one cut where the
  // line ends, round from 4 pixels. (Dashes and gaps were three times the
  // thickness, dots square, the last piece cut off; then dots fitted.)
  const struct {
    ETextDecorationStyle style;
    double thickness, width;
    int pieces;
    bool lastInked;
  } broken[] = {
      {ETextDecorationStyle::Dashed, 2, 60, 6, true},
      {ETextDecorationStyle::Dashed, 1, 61, 13, true},
      {ETextDecorationStyle::Dashed, 4, 100, 9, true},
      {ETextDecorationStyle::Dotted, 2, 60, 15, false},
      {ETextDecorationStyle::Dotted, 4, 100, 13, true},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.style) << " " << c.thickness);
    auto bitmap = whiteBitmap(static_cast<int>(c.width), 24);
    paintTextDecorationLine(
        *bitmap->context(),
        {0, 10, c.width, c.thickness, c.thickness, DecorationLineKind::Underline, c.style},
        Color(kRed));
    // Ink: more than half covered.
    auto ink = [&](int x, int y) { return (bitmap->pixelAt(x, y) >> 8 & 0xFF) < 0x80; };
    const int y = 10 + static_cast<int>(c.thickness / 2);
    int pieces = 0;
    for (int x = 0; x < bitmap->width(); ++x) pieces += ink(x, y) && (x == 0 || !ink(x - 1, y));
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_TRUE(ink(0, y));
    EXPECT_EQ(ink(bitmap->width() - 1, y), c.lastInked);
    // Round dots leave the corners of their squares blank.
    const bool round = c.style == ETextDecorationStyle::Dotted && c.thickness > 3;
    EXPECT_NE(ink(0, 10), round);
  }
  // Wavy: reaches above and below the band, along its whole length.
  auto wavy = whiteBitmap(60, 24);
  paintTextDecorationLine(
      *wavy->context(),
      {0, 10, 60, 2, 2, DecorationLineKind::LineThrough, ETextDecorationStyle::Wavy}, Color(kRed));
  const std::vector<int> rows = redRows(*wavy);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.front(), 8);
  EXPECT_GE(rows.back(), 13);
  for (int x = 0; x < 60; x += 6)
    EXPECT_LT(countPixels(*wavy, kWhite, IntRect{x, 0, 1, 24}), 24) << x;
  // A wave far longer than what shows is drawn where it shows, in step with
  // its start: 500 wavelengths (11 px at size 2) before the picture it
  // looks as one starting at its edge.
  auto far = whiteBitmap(60, 24), near = whiteBitmap(60, 24);
  paintTextDecorationLine(
      *far->context(),
      {-5500, 10, 11000, 2, 2, DecorationLineKind::LineThrough, ETextDecorationStyle::Wavy},
      Color(kRed));
  paintTextDecorationLine(
      *near->context(),
      {0, 10, 60, 2, 2, DecorationLineKind::LineThrough, ETextDecorationStyle::Wavy}, Color(kRed));
  int differing = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x) differing += far->pixelAt(x, y) != near->pixelAt(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(countPixels(*far, kWhite), 0);
  EXPECT_LT(countPixels(*far, kWhite), 60 * 24);
  // Thinner than a pixel draws one; nothing for no width or no colour.
  auto thin = whiteBitmap(10, 4);
  paintTextDecorationLine(*thin->context(), {0, 1, 10, 0.2}, Color(kRed));
  paintTextDecorationLine(*thin->context(), {0, 3, 0, 2}, Color(kRed));
  paintTextDecorationLine(*thin->context(), {0, 3, 10, 2}, Color());
  EXPECT_EQ(redRows(*thin), std::vector<int>{1});
}

// Decoration lines of text are a tenth of the font size thick (in whole
// pixels); the underline stands half of that below the baseline, the
// overline on the ascent, the line-through centred two thirds of the ascent
// below the text's top, on a whole pixel. The rows are Chromium's for
// DejaVu Sans in lines twice the font size (the underline was a pixel lower
// and thinner above 16 px, the overline its thickness lower, the
// line-through half its thickness lower and off the pixel grid).
TEST(TextDecorations, DecorationLinesStandWhereBrowsersDrawThem) {
  const struct {
    const char* line;
    int size;
    int first, count;  // the rows the line covers
  } cases[] = {
      {"underline", 16, 22, 1},    {"underline", 20, 28, 2},    {"underline", 32, 45, 3},
      {"underline", 64, 90, 6},    {"overline", 16, 5, 1},      {"overline", 20, 6, 2},
      {"overline", 64, 21, 6},     {"line-through", 12, 12, 1}, {"line-through", 16, 15, 1},
      {"line-through", 20, 20, 2}, {"line-through", 32, 31, 3}, {"line-through", 45, 44, 4},
      {"line-through", 64, 63, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.size));
    auto bitmap = paint_test::paintHtml(
        "<!DOCTYPE html><body style='margin:0'><p style='margin:0;font:" + std::to_string(c.size) +
            "px \"DejaVu Sans\";line-height:2;color:#f00'><span style='text-decoration:" + c.line +
            "'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span></p>",
        300, 150);
    ASSERT_TRUE(bitmap);
    std::vector<int> expected;
    for (int k = 0; k < c.count; ++k) expected.push_back(c.first + k);
    EXPECT_EQ(redRows(*bitmap), expected);
  }
}

// text-decoration-thickness gives the lines their thickness in whole
// pixels (a percentage of the decorating element's em); the underline
// then stands half of it below the baseline, or text-underline-offset
// below the baseline, or under the descent with text-underline-position:
// under; a thickness from the font is its underline's, in whole pixels.
// The rows are Chromium's for DejaVu Sans at 20 px in lines of 40 px.
TEST(TextDecorations, ThicknessAndOffsetMoveTheLines) {
  const struct {
    const char* style;
    std::vector<int> rows;
  } cases[] = {
      {"text-decoration:underline", {28, 29}},
      {"text-decoration:underline;text-decoration-thickness:1px", {28}},
      {"text-decoration:underline;text-decoration-thickness:4px", {29, 30, 31, 32}},
      {"text-decoration:underline;text-decoration-thickness:10%", {28, 29}},
      {"text-decoration:underline;text-underline-offset:0", {27, 28}},
      {"text-decoration:underline;text-underline-offset:5px", {32, 33}},
      {"text-decoration:underline;text-underline-offset:.25em;text-decoration-thickness:3px",
       {32, 33, 34}},
      {"text-decoration:underline;text-underline-position:under", {32, 33}},
      {"text-decoration:underline 3px", {29, 30, 31}},
      {"text-decoration:overline;text-decoration-thickness:3px", {5, 6, 7}},
      {"text-decoration:line-through;text-decoration-thickness:5px", {18, 19, 20, 21, 22}},
      {"text-decoration:underline;text-decoration-thickness:from-font", {28}},
      {"text-decoration:underline;text-underline-position:from-font;text-decoration-thickness:3px",
       {27, 28, 29}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    auto bitmap = paint_test::paintHtml(
        "<!DOCTYPE html><body style='margin:0'><p style='margin:0;font:20px \"DejaVu "
        "Sans\";line-height:2;color:#f00'><span style='" +
            std::string(c.style) + "'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span></p>",
        300, 150);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(redRows(*bitmap), c.rows);
  }
}

// Hostile thicknesses and offsets are cut to the layout's bounds: the page
// paints, every style of line, without an overflow (found by hand under
// the sanitizers: an overline 3e38 px thick put its band past any int).
TEST(TextDecorations, HostileThicknessesAndOffsetsStayDrawable) {
  auto bitmap = paint_test::paintHtml(
      "<!DOCTYPE html><body style='margin:0;color:#f00'>"
      "<p style='text-decoration:underline wavy 100000000px'>a</p>"
      "<p style='text-decoration:underline dotted 1e9px;text-underline-offset:-1e9px'>b</p>"
      "<p style='text-decoration:overline double 3e38px'>c</p>"
      "<p style='text-decoration:line-through dashed 99999999px;"
      "text-underline-position:under'>d</p>"
      "<p style='text-decoration:underline;text-underline-offset:1e30px'>e</p>",
      200, 200);
  ASSERT_TRUE(bitmap);
  EXPECT_FALSE(redRows(*bitmap).empty());
}

// Double, wavy and dotted lines are shaped by the decoration's exact
// thickness (a tenth of the font size), as browsers draw them: a double
// line's second band stands that plus one (rounded) below an underline,
// above an overline and below a line-through (cut down); a wave hangs that
// far below an underline and above an overline, a wavelength of
// 1 + 2 round(2 t + 0.5); dots and dashes are the thickness rounded long,
// from the line's start. The rows and periods are Chromium's for DejaVu
// Sans in lines twice the font size. (Doubles stood twice the drawn
// thickness apart, below an overline; waves were half as high, around the
// underline's row and under the glyphs; dots at 16 px were a pixel long.)
TEST(TextDecorations, DoubleWavyAndDottedLinesTakeTheExactThickness) {
  const struct {
    const char* decoration;
    int size;
    std::vector<int> rows;  // the rows holding ink
    int period;             // of the pieces along a row, 0 unchecked
  } cases[] = {
      {"underline double", 16, {22, 25}, 0},
      {"underline double", 20, {28, 29, 31, 32}, 0},
      {"underline double", 32, {45, 46, 47, 49, 50, 51}, 0},
      {"overline double", 16, {2, 5}, 0},
      {"overline double", 32, {6, 7, 8, 10, 11, 12}, 0},
      {"line-through double", 16, {15, 17}, 0},
      {"line-through double", 20, {20, 21, 23, 24}, 0},
      {"line-through double", 48, {48, 49, 50, 51, 53, 54, 55, 56}, 0},
      {"underline wavy", 16, {23, 24, 25, 26, 27}, 9},
      {"underline wavy", 40, {55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67}, 19},
      {"overline wavy", 16, {0, 1, 2, 3, 4}, 9},
      {"overline wavy", 40, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 19},
      {"line-through wavy", 40, {34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46}, 19},
      {"underline dotted", 16, {21, 22}, 4},
      {"underline dotted", 21, {29, 30, 31, 32}, 4},
      {"underline dotted", 25, {35, 36, 37}, 6},
      {"line-through dotted", 16, {15, 16}, 4},
      {"underline dashed", 16, {21, 22}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.decoration) + " " + std::to_string(c.size));
    auto bitmap = paint_test::paintHtml(
        "<!DOCTYPE html><body style='margin:0'><p style='margin:0;font:" + std::to_string(c.size) +
            "px \"DejaVu Sans\";line-height:2;color:#f00'><span style='text-decoration:" +
            c.decoration + "'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span></p>",
        300, 150);
    ASSERT_TRUE(bitmap);
    const std::vector<int> rows = redRows(*bitmap);
    EXPECT_EQ(rows, c.rows);
    if (!c.period || rows.empty()) continue;
    // Where the pieces start along the row: more than half inked.
    std::vector<int> starts;
    // A wave's crest row is faint: the one below it; a dotted line's
    // middle row.
    const int row = rows[rows.size() > 4 ? 1 : rows.size() / 2];
    auto ink = [&](int x) { return (bitmap->pixelAt(x, row) >> 8 & 0xFF) < 0x80; };
    for (int x = 1; x < bitmap->width(); ++x)
      if (ink(x) && !ink(x - 1)) starts.push_back(x);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[2] - starts[1], c.period);
  }
}

// An element's decoration keeps its own style and colour through its
// descendants' text, which may add lines of their own, as browsers draw
// them (the lines took the style and colour of the text they ran under: a
// double red underline of a block was drawn single and in its paragraph's
// blue).
TEST(TextDecorations, DescendantsDrawTheirAncestorsLinesInTheAncestorsStyle) {
  const std::string spaces = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  const std::string font = "font:20px \"DejaVu Sans\";line-height:2;";
  // The rows that hold a colour.
  auto rowsOf = [](ImageBuffer& bitmap, uint32_t argb) {
    std::vector<int> rows;
    for (int y = 0; y < bitmap.height(); ++y)
      if (countPixels(bitmap, argb, IntRect{0, y, bitmap.width(), 1}) > 0) rows.push_back(y);
    return rows;
  };
  const struct {
    std::string body;
    std::vector<int> red, green;  // the rows of each
  } cases[] = {
      {"<div style='" + font + "text-decoration:underline double #f00'><p " +
           "style='margin:0;color:#00f'>" + spaces + "</p></div>",
       {28, 29, 31, 32},
       {}},
      {"<p style='margin:0;" + font + "text-decoration:underline #0f0;color:#00f'><span " +
           "style='text-decoration:overline;color:#f00'>" + spaces + "</span></p>",
       {6, 7},
       {28, 29}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto bitmap =
        paint_test::paintHtml("<!DOCTYPE html><body style='margin:0'>" + c.body, 300, 150);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(rowsOf(*bitmap, kRed), c.red);
    EXPECT_EQ(rowsOf(*bitmap, kGreen), c.green);
    EXPECT_EQ(countPixels(*bitmap, kBlue), 0);
  }
}

// An ancestor's decorations do not reach into floats, positioned boxes
// and atomic inlines, as browsers draw them (their text was underlined).
TEST(TextDecorations, AncestorsLinesStopAtFloatsPositionedBoxesAndAtomicInlines) {
  const struct {
    const char* style;
    bool underlined;
  } cases[] = {
      {"", true},
      {"display:inline-block", false},
      {"display:inline-table", false},
      {"display:inline-flex", false},
      {"float:left", false},
      {"position:absolute;top:0", false},
      {"position:relative", true},
      {"display:block", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    auto bitmap = paint_test::paintHtml(
        std::string("<!DOCTYPE html><body style='margin:0'><div style='font:20px \"DejaVu "
                    "Sans\";line-height:2;text-decoration:underline #f00'><span style='") +
            c.style + "'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span></div>",
        300, 150);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, kRed) > 0, c.underlined);
  }
}

// Underlines and overlines pass by the glyphs' ink, as browsers draw them:
// the line stops short of a descender or a cedilla that crosses it, but not
// for the ink of ideographs and kana, and a line-through goes through
// everything. The underline lies on whole pixel rows whatever the
// baseline's fraction (it was drawn as two grey rows). (Lines were drawn
// through the glyphs.)
TEST(TextDecorations, UnderlinesPassByTheInkOfLettersButNotOfIdeographs) {
  // Runs of red in the row of the line that holds the most red, and
  // whether a row holds red blended with white but no pure red (a line
  // between rows).
  struct Line {
    int runs = 0;
    bool blended = false;
  };
  auto lineOf = [](const char* text, const char* line, const char* font) {
    auto bitmap =
        paint_test::paintHtml(std::string("<!DOCTYPE html><body style='margin:20.4px 0'><p "
                                          "style='margin:0;line-height:1.37;font:") +
                                  font + ";color:#000'><span style='text-decoration:" + line +
                                  " #f00'>" + text + "</span></p>",
                              400, 100);
    Line out;
    if (!bitmap) return out;
    int best = -1, most = 0;
    for (int y = 0; y < 100; ++y) {
      const int red = countPixels(*bitmap, kRed, IntRect{0, y, 400, 1});
      if (red > most) most = red, best = y;
      bool reddish = false;
      for (int x = 0; x < 400; ++x) {
        const uint32_t p = bitmap->pixelAt(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        reddish = reddish || (r == 255 && g == b && g > 0 && g < 255);
      }
      out.blended = out.blended || (reddish && red == 0);
    }
    for (int x = 0; best >= 0 && x < 400; ++x)
      out.runs +=
          bitmap->pixelAt(x, best) == kRed && (x == 0 || bitmap->pixelAt(x - 1, best) != kRed);
    return out;
  };
  const struct {
    const char* what;
    const char* text;
    const char* line;
    const char* font;
    int minRuns, maxRuns;
  } cases[] = {
      {"descenders", "gypsy", "underline", "30px 'DejaVu Serif'", 4, 6},
      {"cedillas", "\u00C7a \u015Ea", "underline", "30px 'DejaVu Sans'", 2, 4},
      {"ideographs and kana", "\u65E5\u672C\u306E\u4E0B\u7DDA", "underline", "30px IPAMincho", 1,
       1},
      {"letters after ideographs", "\u65E5\u672Cgypsy", "underline", "30px 'DejaVu Serif'", 4, 6},
      {"a line-through", "gypsy", "line-through", "30px 'DejaVu Serif'", 1, 1},
      {"a fractional baseline", "&nbsp;&nbsp;&nbsp;&nbsp;", "underline", "14.4px 'DejaVu Sans'", 1,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Line line = lineOf(c.text, c.line, c.font);
    EXPECT_GE(line.runs, c.minRuns);
    EXPECT_LE(line.runs, c.maxRuns);
    EXPECT_FALSE(line.blended);
  }
}

// The gaps a line leaves for ink: each column of ink widened by the
// dilation on both sides, neighbours merged, ink in ignored spans left out.
TEST(TextDecorations, InkGapsAreTheInkWidenedAndMerged) {
  auto rects = [](std::vector<std::pair<double, double>> spans) {
    return [spans](cairo_t* cr) {
      for (const auto& [from, to] : spans) cairo_rectangle(cr, from, 0, to - from, 40);
      cairo_fill(cr);
    };
  };
  using Spans = std::vector<std::pair<double, double>>;
  EXPECT_EQ(inkGapsInBand(0, 10, 100, 2, 1, rects({{10, 12}, {30, 31}})),
            (Spans{{9, 13}, {29, 32}}));
  EXPECT_EQ(inkGapsInBand(0, 10, 100, 2, 2, rects({{10, 12}, {15, 16}})), (Spans{{8, 18}}));
  const Spans ignored{{25, 35}};
  EXPECT_EQ(inkGapsInBand(0, 10, 100, 2, 1, rects({{10, 12}, {30, 31}}), &ignored),
            (Spans{{9, 13}}));
  EXPECT_EQ(inkGapsInBand(0, 10, 100, 2, 1, rects({})), Spans{});
  // Ink that does not reach the band leaves no gap.
  EXPECT_EQ(inkGapsInBand(0, 50, 100, 2, 1, rects({{10, 12}})), Spans{});
}

TEST(ListMarkers, ShapesFillTheirBox) {
  auto disc = whiteBitmap(20, 20);
  paintListMarkerShape(*disc->context(), RectD{0, 0, 20, 20}, MarkerShape::Disc, Color(kBlue));
  EXPECT_EQ(disc->pixelAt(10, 10), kBlue);
  EXPECT_EQ(disc->pixelAt(0, 0), kWhite);
  EXPECT_NEAR(countPixels(*disc, kBlue), 314, 40);  // pi r^2 with r = 10
  auto circle = whiteBitmap(20, 20);
  paintListMarkerShape(*circle->context(), RectD{0, 0, 20, 20}, MarkerShape::Circle, Color(kBlue));
  // A ring along the box's edge, one pixel thick: half of it outside.
  EXPECT_EQ(circle->pixelAt(10, 10), kWhite);
  EXPECT_NE(circle->pixelAt(10, 0), kWhite);
  EXPECT_EQ(circle->pixelAt(10, 2), kWhite);
  EXPECT_EQ(circle->pixelAt(0, 0), kWhite);
  auto square = whiteBitmap(20, 20);
  paintListMarkerShape(*square->context(), RectD{5, 5, 6, 6}, MarkerShape::Square, Color(kBlue));
  EXPECT_EQ(countPixels(*square, kBlue), 36);
}

// Inside bullets stand flush with the start of their line (its right end
// in right-to-left items), and a circle is a ring of one pixel along its
// square's edge at any size, as browsers draw them (inside bullets stood a
// pixel in, four or five out in right-to-left items; rings were a fifth of
// their size thick, inside the square). Columns are Chromium's.
TEST(ListMarkers, InsideBulletsAndRingsStandWhereBrowsersDrawThem) {
  // The columns that hold ink in a band of rows.
  auto inkColumns = [](ImageBuffer& bitmap, int top, int bottom) {
    int first = -1, last = -1;
    for (int x = 0; x < bitmap.width(); ++x)
      for (int y = top; y < bottom; ++y)
        if ((bitmap.pixelAt(x, y) & 0xFF) < 200) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return std::pair{first, last};
  };
  const struct {
    const char* list;
    int first, last;
  } cases[] = {
      {"style='list-style:disc inside;padding-left:40px'", 50, 54},
      {"style='list-style:square inside;padding-left:40px'", 50, 54},
      {"dir=rtl style='list-style:disc inside;padding-right:40px'", 545, 549},
      {"dir=rtl style='list-style:square inside;padding-right:40px'", 545, 549},
      {"dir=rtl style='list-style:disc;padding-right:40px'", 562, 566},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    auto bitmap =
        paint_test::paintHtml(std::string("<!DOCTYPE html><body style='margin:0 10px;font:16px "
                                          "serif'><ul ") +
                                  c.list + " ><li>&nbsp;</li></ul>",
                              600, 40);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(inkColumns(*bitmap, 0, 40), (std::pair{c.first, c.last}));
  }
  // An empty item's small marker stands on the item's baseline (it stood
  // in the middle of a line of its own size, higher).
  auto small = paint_test::paintHtml(
      "<!DOCTYPE html><body style='margin:0 10px;font:16px serif'><style>li::marker{font-size:"
      "8px}</style><ul style='margin:0'><li></li></ul>",
      100, 40);
  ASSERT_TRUE(small);
  int top = -1;
  for (int y = 0; y < 40 && top < 0; ++y)
    for (int x = 0; x < 100; ++x)
      if ((small->pixelAt(x, y) & 0xFF) < 200) top = y;
  EXPECT_EQ(top, 12);
  // A ring of 60 px text: 19 px across, one pixel thick through its middle.
  auto bitmap = paint_test::paintHtml(
      "<!DOCTYPE html><body style='margin:0 10px;font:60px serif'><ul "
      "style='list-style:circle;padding-left:80px;margin:0'><li>&nbsp;</li></ul>",
      200, 100);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(inkColumns(*bitmap, 0, 100), (std::pair{45, 65}));
  int dark = 0;
  for (int x = 0; x < 200; ++x) dark += (bitmap->pixelAt(x, 37) & 0xFF) < 0x80;
  EXPECT_EQ(dark, 2);
}

// Disclosure markers are triangles of 0.66 em standing on the baseline,
// open pointing down, closed to the line's end (left in right-to-left
// items), inside and outside alike. Ink columns and rows are Chromium's.
// (They were the text's triangle glyphs, smaller, a closed one pointing
// right in right-to-left items too.)
TEST(ListMarkers, DisclosureMarkersAreTrianglesPointingAsBrowsersDrawThem) {
  const struct {
    const char* list;
    int first, last, top, bottom;
  } cases[] = {
      {"style='list-style:disclosure-closed inside;padding-left:40px'", 50, 72, 50, 76},
      {"dir=rtl style='list-style:disclosure-closed inside;padding-right:40px'", 527, 549, 50, 76},
      {"style='list-style:disclosure-open;padding-left:80px'", 56, 81, 52, 74},
      {"dir=rtl style='list-style:disclosure-closed;padding-right:80px'", 522, 544, 51, 76},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    auto bitmap = paint_test::paintHtml(
        std::string("<!DOCTYPE html><body style='margin:0 10px;font:40px serif'><ul ") + c.list +
            " ><li>&nbsp;</li></ul>",
        600, 100);
    ASSERT_TRUE(bitmap);
    int first = -1, last = -1, top = -1, bottom = -1;
    for (int y = 0; y < bitmap->height(); ++y)
      for (int x = 0; x < bitmap->width(); ++x)
        if ((bitmap->pixelAt(x, y) & 0xFF) < 200) {
          first = first < 0 ? x : std::min(first, x);
          last = std::max(last, x);
          top = top < 0 ? y : top;
          bottom = y;
        }
    EXPECT_NEAR(first, c.first, 1);
    EXPECT_NEAR(last, c.last, 1);
    EXPECT_NEAR(top, c.top, 1);
    EXPECT_NEAR(bottom, c.bottom, 1);
    // Closed, the point is at the line's end: its middle row reaches
    // farther than its top one.
    if (std::string(c.list).find("closed") == std::string::npos) continue;
    auto reach = [&](int y) {
      int from = -1, to = -1;
      for (int x = 0; x < bitmap->width(); ++x)
        if ((bitmap->pixelAt(x, y) & 0xFF) < 128) from = from < 0 ? x : from, to = x;
      return std::pair{from, to};
    };
    const auto middle = reach((c.top + c.bottom) / 2), edge = reach(c.top + 2);
    if (std::string(c.list).find("rtl") != std::string::npos)
      EXPECT_LT(middle.first, edge.first);
    else
      EXPECT_GT(middle.second, edge.second);
  }
}

// The outline of an inline runs round the boxes of all its lines as one
// line, as browsers draw it (inlines had none): an inline wrapping from the
// end of one line to the start of the next makes a step where the boxes
// meet. Rows are Chromium's.
TEST(Outlines, AnInlineIsOutlinedRoundAllItsLines) {
  auto bitmap = paint_test::paintHtml(
      "<!DOCTYPE html><body style='margin:0;width:200px;font:16px \"DejaVu "
      "Sans\";line-height:20px'><p style='margin:10px'>ab <span style='outline:2px solid "
      "#f00'>outlined text that wraps over</span> cd</p>",
      200, 80);
  ASSERT_TRUE(bitmap);
  // Rows that the outline crosses (more than its two sides' pixels).
  std::vector<int> across;
  for (int y = 0; y < 80; ++y)
    if (countPixels(*bitmap, kRed, IntRect{0, y, 200, 1}) > 8) across.push_back(y);
  EXPECT_EQ(across, (std::vector<int>{8, 9, 28, 29, 30, 49, 50}));
  // Its sides: the first line's box from after "ab ", the second's from the
  // line's start.
  EXPECT_EQ(bitmap->pixelAt(8, 40), kRed);
  EXPECT_EQ(bitmap->pixelAt(8, 20), kWhite);
  // A hidden inline, block or picture has none (blocks and pictures drew
  // theirs); a shown block inside a hidden one does.
  auto hidden = paint_test::paintHtml(
      "<!DOCTYPE html><body style='margin:0'><p style='margin:10px'>ab <span "
      "style='visibility:hidden;outline:2px solid #f00'>hidden</span> cd</p><div "
      "style='visibility:hidden;outline:2px solid #f00;height:10px'><div "
      "style='visibility:visible;outline:2px solid #00f;height:4px'></div></div><img "
      "style='visibility:hidden;outline:2px solid #f00;width:9px;height:9px' src=none.png>",
      200, 120);
  ASSERT_TRUE(hidden);
  EXPECT_EQ(countPixels(*hidden, kRed), 0);
  EXPECT_GT(countPixels(*hidden, kBlue), 0);
}

// An inline over more lines than one contour takes is still outlined:
// each of its boxes alone.
TEST(Outlines, AnInlineOverVeryManyLinesOutlinesEachBox) {
  std::string words;
  for (int k = 0; k < 300; ++k) words += "ab ";
  auto bitmap = paint_test::paintHtml(
      "<!DOCTYPE html><body style='margin:0;font:16px \"DejaVu Sans\";line-height:20px'><p "
      "style='margin:10px;width:30px'><span style='outline:2px solid #f00'>" +
          words + "</span></p>",
      60, 6020);
  ASSERT_TRUE(bitmap);
  // Above its first line, below its last, and between two lines both.
  EXPECT_GT(countPixels(*bitmap, kRed, IntRect{0, 8, 60, 2}), 20);
  EXPECT_GT(countPixels(*bitmap, kRed, IntRect{0, 6008, 60, 4}), 20);
  EXPECT_GT(countPixels(*bitmap, kRed, IntRect{0, 3008, 60, 4}), 40);
}

// The line round rectangles that cover an area together: one path per
// separate area, its corners clockwise, none where the line runs straight.
TEST(Outlines, ContoursOfUnionsOfRectangles) {
  using Corners = std::vector<std::pair<double, double>>;
  const struct {
    const char* what;
    std::vector<RectD> rects;
    std::vector<Corners> contours;
  } cases[] = {
      {"one", {{0, 0, 10, 5}}, {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}},
      {"a step: the end of one line over the start of the next",
       {{20, 0, 30, 10}, {0, 10, 40, 10}},
       {{{20, 0}, {50, 0}, {50, 10}, {40, 10}, {40, 20}, {0, 20}, {0, 10}, {20, 10}}}},
      {"apart",
       {{0, 0, 5, 5}, {10, 0, 5, 5}},
       {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{10, 0}, {15, 0}, {15, 5}, {10, 5}}}},
      {"one inside another",
       {{0, 0, 10, 10}, {2, 2, 3, 3}},
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
      {"side by side", {{0, 0, 5, 5}, {5, 0, 5, 5}}, {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}},
      {"empty", {{0, 0, 0, 5}}, {}},
  };
  for (const auto& c : cases) {
    auto contours = contoursOfUnion(c.rects);
    // Each from its topmost corner (the leftmost of them), for comparing.
    for (Corners& corners : contours)
      std::rotate(
          corners.begin(),
          std::min_element(corners.begin(), corners.end(),
                           [](const auto& a, const auto& b) {
                             return std::pair{a.second, a.first} < std::pair{b.second, b.first};
                           }),
          corners.end());
    std::sort(contours.begin(), contours.end());
    EXPECT_EQ(contours, c.contours) << c.what;
  }
}

TEST(Outlines, DrawOutsideTheBoxAtTheirOffset) {
  // outline-offset moves a box's outline out (or in), as in browsers; it
  // was not read.
  for (const auto& [offset, left] : {std::pair{"3px", 5}, {"0", 8}, {"-4px", 12}}) {
    SCOPED_TRACE(offset);
    auto painted = paint_test::paintHtml(
        std::string("<!DOCTYPE html><body style='margin:0'><div style='margin:10px;width:20px;"
                    "height:20px;outline:2px solid #f00;outline-offset:") +
            offset + "'></div>",
        60, 60);
    ASSERT_TRUE(painted);
    int first = -1;
    for (int x = 0; x < 60 && first < 0; ++x)
      if (painted->pixelAt(x, 20) == kRed) first = x;
    EXPECT_EQ(first, left);
  }
  auto bitmap = whiteBitmap(40, 40);
  paintOutline(*bitmap->context(), RectD{10, 10, 20, 20}, 2, 3, EBorderStyle::Solid, Color(kRed));
  // The ring from 5 to 7 around the box (10 - 3 - 2 = 5).
  EXPECT_EQ(countPixels(*bitmap, kRed), 30 * 30 - 26 * 26);
  EXPECT_EQ(bitmap->pixelAt(5, 20), kRed);
  EXPECT_EQ(bitmap->pixelAt(7, 20), kWhite);
  EXPECT_EQ(countPixels(*bitmap, kWhite, IntRect{7, 7, 26, 26}), 26 * 26);
  auto none = whiteBitmap(40, 40);
  paintOutline(*none->context(), RectD{10, 10, 20, 20}, 2, 0, EBorderStyle::None, Color(kRed));
  paintOutline(*none->context(), RectD{10, 10, 20, 20}, 0, 0, EBorderStyle::Solid, Color(kRed));
  EXPECT_EQ(countPixels(*none, kWhite), 1600);
}

}  // namespace
