// Shadows (three box blurs against the Gaussian they stand for) and
// borders with radii, checked on pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/BorderPainter.h"
#include "platform/webengine/ShadowBlur.h"

namespace {

using namespace WebCore;
using namespace paint_test::colors;
using paint_test::countPixels;
using paint_test::whiteBitmap;

TEST(ShadowBlur, KernelSizeFollowsTheStandardDeviation) {
  // d = floor(s * 3 * sqrt(2 pi) / 4 + 0.5) with s = blur / 2.
  const struct {
    double blur;
    int size;
  } cases[] = {{0, 0}, {0.5, 0}, {1, 1}, {2, 2}, {4, 4}, {10, 9}, {20, 19}, {1e9, 241}};
  for (const auto& c : cases) EXPECT_EQ(shadowBlurKernelSize(c.blur), c.size) << c.blur;
  EXPECT_EQ(shadowBlurKernelSize(std::nan("")), 0);
}

// A step from opaque to transparent, blurred: the profile across the edge
// follows the normal distribution's tail of standard deviation blur / 2.
TEST(ShadowBlur, ThreeBoxBlursApproachTheGaussian) {
  const int width = 200, height = 120;
  for (double blur : {6.0, 10.0, 20.0, 21.0}) {
    SCOPED_TRACE(blur);
    std::vector<unsigned char> alpha(static_cast<size_t>(width * height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width / 2; ++x) alpha[static_cast<size_t>(y * width + x)] = 255;
    boxBlurAlpha(alpha.data(), width, height, width, blur);
    const double sigma = blur / 2;
    // Rows far from the top and bottom see a constant column.
    const unsigned char* row = alpha.data() + static_cast<size_t>(height / 2) * width;
    for (int x = width / 2 - 2 * static_cast<int>(sigma); x < width / 2 + 2 * sigma; ++x) {
      const double distance = x + 0.5 - width / 2.0;
      const double expected = 255 * 0.5 * std::erfc(distance / (sigma * std::sqrt(2.0)));
      EXPECT_NEAR(row[x], expected, 8) << "at " << x;
      EXPECT_EQ(row[x], row[x + 10 * width]);
    }
  }
}

TEST(ShadowBlur, BlurKeepsThePicturesMassAndSymmetry) {
  const int size = 64;
  std::vector<unsigned char> alpha(size * size, 0);
  for (int y = 28; y < 36; ++y)
    for (int x = 28; x < 36; ++x) alpha[static_cast<size_t>(y * size + x)] = 255;
  boxBlurAlpha(alpha.data(), size, size, size, 8);
  long total = 0;
  for (unsigned char a : alpha) total += a;
  EXPECT_NEAR(total, 64 * 255, 64 * 255 / 20);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      EXPECT_NEAR(alpha[static_cast<size_t>(y * size + x)],
                  alpha[static_cast<size_t>((size - 1 - y) * size + (size - 1 - x))], 1);
  // No blur below a radius of one pixel.
  std::vector<unsigned char> sharp(16, 0);
  sharp[5] = 200;
  boxBlurAlpha(sharp.data(), 4, 4, 4, 0.9);
  EXPECT_EQ(sharp[5], 200);
}

TEST(ShadowBlur, BoxShadowShowsAroundTheBoxAtItsOffset) {
  auto bitmap = whiteBitmap(100, 100);
  GraphicsContext& gc = *bitmap->context();
  ShadowData shadow;
  shadow.offsetX = 10, shadow.offsetY = 10, shadow.color = Color(kBlack);
  paintBoxShadow(gc, RectD{20, 20, 40, 40}, BorderRadii{}, shadow);
  // Sharp shadow: the offset square minus the box.
  EXPECT_EQ(bitmap->pixelAt(65, 65), kBlack);
  EXPECT_EQ(bitmap->pixelAt(30, 30), kWhite);  // under the box: cut out
  EXPECT_EQ(bitmap->pixelAt(25, 65), kWhite);  // left of the shadow
  EXPECT_EQ(countPixels(*bitmap, kBlack), 40 * 40 - 30 * 30);

  auto blurred = whiteBitmap(100, 100);
  shadow.blur = 10, shadow.spread = 2;
  paintBoxShadow(*blurred->context(), RectD{20, 20, 40, 40}, BorderRadii{}, shadow);
  // Grey fades outward from the shadow's edge at 72 (60 + 10 + 2).
  const int inner = blurred->pixelAt(66, 50) & 0xFF, edge = blurred->pixelAt(72, 50) & 0xFF,
            outer = blurred->pixelAt(78, 50) & 0xFF;
  EXPECT_LT(inner, edge);
  EXPECT_LT(edge, outer);
  EXPECT_NEAR(edge, 128, 20);
  EXPECT_EQ(blurred->pixelAt(95, 50), kWhite);
  // An invisible colour paints nothing.
  auto none = whiteBitmap(50, 50);
  shadow.color = Color();
  paintBoxShadow(*none->context(), RectD{10, 10, 20, 20}, BorderRadii{}, shadow);
  EXPECT_EQ(countPixels(*none, kWhite), 2500);
}

BorderEdges uniform(double width, EBorderStyle style, Color color) {
  BorderEdges edges;
  for (BorderEdge& e : edges.side) e = {width, style, color};
  return edges;
}

TEST(Borders, SolidSidesTakeTheirWidthAndColour) {
  auto bitmap = whiteBitmap(50, 50);
  BorderEdges edges = uniform(5, EBorderStyle::Solid, Color(kRed));
  edges.side[BSRight].color = Color(kBlue);
  edges.side[BSBottom] = {10, EBorderStyle::Solid, Color(kGreen)};
  edges.side[BSLeft].style = EBorderStyle::None;  // takes no room
  paintBorder(*bitmap->context(), RectD{0, 0, 50, 50}, edges, BorderRadii{});
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{10, 0, 30, 5}), 150);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{45, 10, 5, 30}), 150);
  EXPECT_EQ(countPixels(*bitmap, kGreen, IntRect{10, 40, 30, 10}), 300);
  EXPECT_EQ(countPixels(*bitmap, kWhite, IntRect{0, 5, 45, 35}), 45 * 35);
  EXPECT_EQ(bitmap->pixelAt(0, 2), kRed);  // the top runs to the box's left edge
}

TEST(Borders, RadiiRoundTheOuterAndInnerEdges) {
  auto bitmap = whiteBitmap(60, 60);
  BorderRadii radii{{20, 20}, {20, 20}, {20, 20}, {20, 20}};
  paintBorder(*bitmap->context(), RectD{0, 0, 60, 60}, uniform(4, EBorderStyle::Solid, Color(kRed)),
              radii);
  EXPECT_EQ(bitmap->pixelAt(1, 1), kWhite);    // outside the outer curve
  EXPECT_EQ(bitmap->pixelAt(30, 1), kRed);     // straight part of the top
  EXPECT_EQ(bitmap->pixelAt(30, 30), kWhite);  // inside
  EXPECT_EQ(bitmap->pixelAt(7, 7), kRed);      // on the ring at 45 degrees
  EXPECT_EQ(bitmap->pixelAt(10, 10), kWhite);  // inside the inner curve
}

TEST(Borders, StylesPaintTheirPatterns) {
  // double: the outer and inner thirds painted, the middle one empty.
  auto twice = whiteBitmap(40, 40);
  paintBorder(*twice->context(), RectD{0, 0, 40, 40}, uniform(9, EBorderStyle::Double, Color(kRed)),
              BorderRadii{});
  EXPECT_EQ(twice->pixelAt(20, 1), kRed);
  EXPECT_EQ(twice->pixelAt(20, 4), kWhite);
  EXPECT_EQ(twice->pixelAt(20, 7), kRed);
  // dashed: runs and gaps along the side.
  auto dashed = whiteBitmap(80, 20);
  BorderEdges edges = uniform(0, EBorderStyle::None, Color());
  edges.side[BSTop] = {4, EBorderStyle::Dashed, Color(kBlue)};
  paintBorder(*dashed->context(), RectD{0, 0, 80, 20}, edges, BorderRadii{});
  const int painted = countPixels(*dashed, kBlue, IntRect{0, 0, 80, 4});
  EXPECT_GT(painted, 80);
  EXPECT_LT(painted, 240);
  EXPECT_EQ(countPixels(*dashed, kWhite, IntRect{0, 5, 80, 15}), 80 * 15);
}

// A dashed or dotted side of a box with square corners is drawn from one
// corner to the other with a whole dash or dot at each end, as Chromium
// draws it (the counts read from its pixels): dashes three times the width
// with gaps of twice it (two times and once from a width of 3), dots as
// long as their gaps, round from a width of 4, the gaps fitted to the side.
// The dashes were as long as their gaps and cut off at a corner.
TEST(Borders, SquareSidesEndInWholeDashesAsBrowsersDrawThem) {
  const struct {
    EBorderStyle style;
    double width;
    int length;             // of the side
    int pieces;             // dashes or dots along it
    int shortest, longest;  // the runs of ink along its middle
  } cases[] = {
      {EBorderStyle::Dashed, 1, 202, 41, 3, 4},
      {EBorderStyle::Dashed, 2, 205, 21, 6, 7},
      {EBorderStyle::Dashed, 3, 156, 18, 6, 6},
      {EBorderStyle::Dashed, 4, 105, 9, 8, 9},
      {EBorderStyle::Dashed, 2, 300, 30, 6, 6},
      {EBorderStyle::Dotted, 2, 205, 52, 2, 2},
      {EBorderStyle::Dotted, 4, 158, 20, 3, 4},
      {EBorderStyle::Dotted, 6, 162, 14, 6, 6},
      {EBorderStyle::Dotted, 8, 166, 11, 7, 8},
      // Too short for two dashes: solid.
      {EBorderStyle::Dashed, 4, 16, 1, 16, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.style == EBorderStyle::Dotted ? "dotted " : "dashed ")
                                    << c.width << " over " << c.length);
    auto bitmap = whiteBitmap(c.length, 20);
    BorderEdges edges = uniform(0, EBorderStyle::None, Color());
    edges.side[BSTop] = {c.width, c.style, Color(kBlue)};
    paintBorder(*bitmap->context(), RectD{0, 0, double(c.length), 20}, edges, BorderRadii{});
    const int y = static_cast<int>(c.width / 2);
    std::vector<std::pair<int, int>> runs;  // start, length
    for (int x = 0; x < c.length; ++x) {
      const bool ink =
          (bitmap->pixelAt(x, y) & 0xFF) > 0x80 && (bitmap->pixelAt(x, y) >> 16 & 0xFF) < 0x80;
      if (ink && (runs.empty() || runs.back().first + runs.back().second != x))
        runs.push_back({x, 1});
      else if (ink)
        ++runs.back().second;
    }
    ASSERT_EQ(static_cast<int>(runs.size()), c.pieces);
    EXPECT_EQ(runs.front().first, 0);
    EXPECT_EQ(runs.back().first + runs.back().second, c.length);
    for (const auto& run : runs) {
      EXPECT_GE(run.second, c.shortest);
      EXPECT_LE(run.second, c.longest);
    }
  }
}

// The shades of inset, outset, groove and ridge, as Chromium paints them
// (read from its pixels): a third of the range down or up, a colour too dark
// to darken lightened once and twice, one too light to lighten kept.
TEST(Borders, ThreeDimensionalStylesShadeAsBrowsersDo) {
  const struct {
    uint32_t color, dark, light;
  } cases[] = {
      {0xFF888888, 0xFF343434, 0xFFDDDDDD}, {0xFF808080, 0xFF2C2C2C, 0xFFD4D4D4},
      {0xFF000000, 0xFF545454, 0xFFA8A8A8}, {0xFFFFFFFF, 0xFFABABAB, 0xFFFFFFFF},
      {0xFF202020, 0xFF747474, 0xFFC8C8C8}, {0xFF212121, 0xFF000000, 0xFF757575},
      {0xFFEBEBEB, 0xFF979797, 0xFFFFFFFF}, {0xFFF8F8F8, 0xFFA4A4A4, 0xFFF8F8F8},
      {0xFF102030, 0xFF2C5884, 0xFF4890D8}, {0xFF2A2A00, 0xFF000000, 0xFF7E7E00},
      {0xFF0000FF, 0xFF0000AB, 0xFF0000FF}, {0xFF204020, 0xFF000000, 0xFF4A944A},
      {0xFF800000, 0xFF2C0000, 0xFFD40000}, {0xFF100020, 0xFF3A0074, 0xFF6400C8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.color);
    EXPECT_EQ(darkBorderShade(Color(c.color)).rgb(), c.dark);
    EXPECT_EQ(lightBorderShade(Color(c.color)).rgb(), c.light);
    auto inset = whiteBitmap(30, 30);
    paintBorder(*inset->context(), RectD{0, 0, 30, 30},
                uniform(3, EBorderStyle::Inset, Color(c.color)), BorderRadii{});
    EXPECT_EQ(inset->pixelAt(15, 1), c.dark);    // top
    EXPECT_EQ(inset->pixelAt(1, 15), c.dark);    // left
    EXPECT_EQ(inset->pixelAt(15, 28), c.light);  // bottom
    EXPECT_EQ(inset->pixelAt(28, 15), c.light);  // right
    auto outset = whiteBitmap(30, 30);
    paintBorder(*outset->context(), RectD{0, 0, 30, 30},
                uniform(3, EBorderStyle::Outset, Color(c.color)), BorderRadii{});
    EXPECT_EQ(outset->pixelAt(15, 1), c.light);
    EXPECT_EQ(outset->pixelAt(15, 28), c.dark);
  }
}

// groove and ridge: both halves shaded, the outer half as inset (groove) or
// outset (ridge); the odd pixel goes to the outer half on the top and left,
// the inner half on the bottom and right; under two pixels, solid.
TEST(Borders, GroovesAndRidgesSplitTheirWidthAsBrowsersDo) {
  const uint32_t dark = 0xFF343434, light = 0xFFDDDDDD, base = 0xFF888888;
  const struct {
    EBorderStyle style;
    int width;
    const char *top, *bottom;  // pixel rows from the outer edge: D dark, L light, B base
  } cases[] = {
      {EBorderStyle::Groove, 4, "DDLL", "LLDD"},  {EBorderStyle::Groove, 3, "DDL", "LDD"},
      {EBorderStyle::Ridge, 5, "LLLDD", "DDLLL"}, {EBorderStyle::Ridge, 2, "LD", "DL"},
      {EBorderStyle::Groove, 1, "B", "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.style) << " " << c.width);
    auto bitmap = whiteBitmap(30, 30);
    paintBorder(*bitmap->context(), RectD{0, 0, 30, 30}, uniform(c.width, c.style, Color(base)),
                BorderRadii{});
    auto shade = [&](char k) { return k == 'D' ? dark : k == 'L' ? light : base; };
    for (int i = 0; i < c.width; ++i) {
      EXPECT_EQ(bitmap->pixelAt(15, i), shade(c.top[i])) << "top " << i;
      EXPECT_EQ(bitmap->pixelAt(i, 15), shade(c.top[i])) << "left " << i;
      EXPECT_EQ(bitmap->pixelAt(15, 29 - i), shade(c.bottom[i])) << "bottom " << i;
      EXPECT_EQ(bitmap->pixelAt(29 - i, 15), shade(c.bottom[i])) << "right " << i;
    }
  }
}

// A double side is two lines of whole pixels, the odd pixels given to the
// lines, as Chromium draws them (its rows): thirds of a pixel were drawn
// as grey lines.
TEST(Borders, DoubleSidesAreTwoLinesOfWholePixels) {
  const struct {
    int width;
    const char* rows;  // from the outer edge: # painted, . the gap
  } cases[] = {{3, "#.#"},     {4, "#..#"},     {5, "##.##"},    {6, "##..##"},
               {7, "##...##"}, {8, "###..###"}, {9, "###...###"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto bitmap = whiteBitmap(30, 30);
    paintBorder(*bitmap->context(), RectD{0, 0, 30, 30},
                uniform(c.width, EBorderStyle::Double, Color(kRed)), BorderRadii{});
    for (int i = 0; i < c.width; ++i) {
      const uint32_t expected = c.rows[i] == '#' ? kRed : kWhite;
      EXPECT_EQ(bitmap->pixelAt(15, i), expected) << "top " << i;
      EXPECT_EQ(bitmap->pixelAt(i, 15), expected) << "left " << i;
      EXPECT_EQ(bitmap->pixelAt(15, 29 - i), expected) << "bottom " << i;
      EXPECT_EQ(bitmap->pixelAt(29 - i, 15), expected) << "right " << i;
    }
  }
}

// Where two sides meet on a diagonal, no background shows between them: a
// corner of one colour is that colour, one of two colours their mean.
TEST(Borders, SidesMeetWithoutASeam) {
  auto bitmap = whiteBitmap(30, 30);
  paintBorder(*bitmap->context(), RectD{0, 0, 30, 30},
              uniform(3, EBorderStyle::Inset, Color(0xFF888888)), BorderRadii{});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bitmap->pixelAt(i, i), 0xFF343434u) << i;  // top and left: dark
    // Bottom and right: light (the rasteriser leaves the outermost corner
    // pixel a few per cent short).
    EXPECT_NEAR(static_cast<int>(bitmap->pixelAt(29 - i, 29 - i) & 0xFF), 0xDD, i == 0 ? 10 : 0)
        << i;
  }
  // Dark and light meet at the other two corners.
  const uint32_t mean = bitmap->pixelAt(0, 29);
  EXPECT_NEAR(static_cast<int>(mean & 0xFF), (0x34 + 0xDD) / 2, 2);
  EXPECT_NEAR(static_cast<int>(bitmap->pixelAt(29, 0) & 0xFF), (0x34 + 0xDD) / 2, 2);
  // Sides of different colours and styles too.
  BorderEdges edges = uniform(4, EBorderStyle::Solid, Color(kRed));
  edges.side[BSLeft] = {4, EBorderStyle::Solid, Color(kBlue)};
  edges.side[BSBottom] = {4, EBorderStyle::Dashed, Color(kRed)};
  auto mixed = whiteBitmap(30, 30);
  paintBorder(*mixed->context(), RectD{0, 0, 30, 30}, edges, BorderRadii{});
  const uint32_t corner = mixed->pixelAt(1, 1);
  EXPECT_EQ(corner >> 24, 0xFFu);
  EXPECT_EQ((corner >> 8) & 0xFF, 0u);  // no white (green) let through
  EXPECT_EQ(mixed->pixelAt(28, 1), kRed);
}

// Round corners, dashes run on along the curves: each side paints its half
// of each corner, dashes twice as long as the gaps, a whole number of them
// round the outline, the first one leaving the top-left curve.
TEST(Borders, DashesAndDotsFollowRoundedCorners) {
  const RectD box{0, 0, 212, 132};
  const BorderRadii radii{{30, 30}, {30, 30}, {30, 30}, {30, 30}};
  auto dashed = whiteBitmap(212, 132);
  paintBorder(*dashed->context(), box, uniform(6, EBorderStyle::Dashed, Color(kBlue)), radii);
  // The middle of the band along the top: runs of 2 : 1, starting at the
  // curve's end (x = 30).
  std::string top;
  for (int x = 30; x < 66; ++x) top += dashed->pixelAt(x, 3) == kBlue ? '#' : '.';
  EXPECT_EQ(top.substr(0, 11), std::string(11, '#')) << top;
  EXPECT_NE(top.find('.'), std::string::npos) << top;
  // Every corner holds ink of the border on its curve.
  int corners = 0;
  for (const auto& [x, y] :
       {std::pair{11, 11}, std::pair{200, 11}, std::pair{11, 120}, std::pair{200, 120}}) {
    int ink = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) ink += dashed->pixelAt(x + dx, y + dy) != kWhite;
    corners += ink > 0;
  }
  EXPECT_EQ(corners, 4);
  // Dots: round, one width apart, into the corners too.
  auto dotted = whiteBitmap(212, 132);
  paintBorder(*dotted->context(), box, uniform(6, EBorderStyle::Dotted, Color(kBlue)), radii);
  int ink = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) ink += dotted->pixelAt(11 + dx, 11 + dy) != kWhite;
  EXPECT_GT(ink, 0);
  EXPECT_EQ(countPixels(*dotted, kWhite, IntRect{20, 20, 172, 92}), 172 * 92);
}

TEST(Borders, WidthsPastTheBoxAreScaledAndHiddenSidesPaintNothing) {
  auto bitmap = whiteBitmap(20, 20);
  paintBorder(*bitmap->context(), RectD{0, 0, 10, 10}, uniform(8, EBorderStyle::Solid, Color(kRed)),
              BorderRadii{});
  EXPECT_EQ(countPixels(*bitmap, kRed), 100);
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{10, 0, 10, 20}), 0);
  auto hidden = whiteBitmap(20, 20);
  paintBorder(*hidden->context(), RectD{0, 0, 20, 20},
              uniform(3, EBorderStyle::Hidden, Color(kRed)), BorderRadii{});
  paintBorder(*hidden->context(), RectD{0, 0, 20, 20}, uniform(3, EBorderStyle::Solid, Color()),
              BorderRadii{});
  EXPECT_EQ(countPixels(*hidden, kWhite), 400);
}

}  // namespace
