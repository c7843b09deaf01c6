// The edge cases of the grey conversion, the tone tables and the dithers:
// quantiser boundaries, flat pages, tables inside the diffusion, the
// rectangle rules and the arguments each function refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Noise.h"
#include "server/imaging/ErrorDiffusion.h"
#include "server/imaging/GreyTables.h"
#include "server/imaging/OrderedDither.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Whole = void (*)(uint8_t*, int32_t, int32_t);

TEST(GreyTables, ConversionWeightsAndTables) {
  const struct {
    uint8_t b, g, r, grey;
  } pixels[] = {{0, 0, 0, 0},    {255, 255, 255, 255}, {255, 0, 0, 29},     {0, 255, 0, 149},
                {0, 0, 255, 76}, {1, 1, 1, 1},         {128, 128, 128, 128}};
  for (const auto& p : pixels) {
    const uint8_t rgba[4] = {p.b, p.g, p.r, 99};
    uint8_t grey = 7;
    folioLensImageUtility_rgb2Grayscale(&grey, rgba, 1, 4);
    EXPECT_EQ(grey, p.grey) << int(p.b) << "," << int(p.g) << "," << int(p.r);
  }
  // Three-byte pixels step by three.
  const uint8_t packed[6] = {0, 0, 255, 255, 255, 255};
  uint8_t two[2];
  folioLensImageUtility_rgb2Grayscale(two, packed, 2, 3);
  EXPECT_EQ(two[0], 76);
  EXPECT_EQ(two[1], 255);

  EXPECT_EQ(getLUT(static_cast<GRAYSCALE_LUT>(9)), getLUT(GRAYSCALE_LUT_CONTRAST));
  EXPECT_EQ(getLUT(static_cast<GRAYSCALE_LUT>(-1)), getLUT(GRAYSCALE_LUT_CONTRAST));
  const uint8_t* linear = getLUT(GRAYSCALE_LUT_LINEAR);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(linear[i], i);
  const uint8_t* darker = getLUT(GRAYSCALE_LUT_DARKER);
  const uint8_t* contrast = getLUT(GRAYSCALE_LUT_CONTRAST);
  // Spot values from the written tables: first, last and a middle entry
  // of each, and the 1-bit matrix's lone 0 at row 8, column 8.
  EXPECT_EQ(darker[2], 1);
  EXPECT_EQ(darker[128], 84);
  EXPECT_EQ(darker[255], 255);
  EXPECT_EQ(contrast[4], 1);
  EXPECT_EQ(contrast[127], 107);
  EXPECT_EQ(contrast[255], 255);
  EXPECT_EQ(kBayerMatrix16[8][8], 0);
  EXPECT_EQ(kBayerMatrix16[6][7], 255);
  EXPECT_EQ(kBayerMatrix4[3][0], 15);

  Bytes page = {0, 128, 255, 200};
  folioLensImageUtility_EinkMapping(page.data(), 4, GRAYSCALE_LUT_DARKER);
  EXPECT_EQ(page, (Bytes{0, 84, 255, darker[200]}));
}

// Both 1-bit quantisers put 128 at black and 129 at white, and a flat page
// of either extreme survives every dither (1-bit ordered dithering keeps
// one white pixel per 16 x 16 tile of a black page, at (8, 8)).
TEST(Dithering, QuantiserBoundariesAndFlatPages) {
  const struct {
    const char* name;
    Whole run;
    bool one_bit;
  } dithers[] = {
      {"floyd", folioLensImageUtility_ditherFloyd, true},
      {"sierra", folioLensImageUtility_ditherSierraLite, true},
      {"simplest", folioLensImageUtility_ditherSimplest, true},
      {"sierra4", folioLensImageUtility_ditherSierraLite4bit, false},
      {"bayer4", folioLensImageUtility_ditherBayer4bit, false},
  };
  for (const auto& d : dithers) {
    SCOPED_TRACE(d.name);
    for (uint8_t flat : {0, 255}) {
      Bytes page(32 * 32, flat);
      d.run(page.data(), 32, 32);
      EXPECT_EQ(page, Bytes(32 * 32, flat));
    }
    if (!d.one_bit) continue;
    // A 2 x 2 image: the first pixel is quantised before any error reaches it.
    Bytes black = {128, 255, 255, 255};
    Bytes white = {129, 0, 0, 0};
    d.run(black.data(), 2, 2);
    d.run(white.data(), 2, 2);
    EXPECT_EQ(black[0], 0);
    EXPECT_EQ(white[0], 255);
  }
  Bytes page(32 * 32, 0);
  folioLensImageUtility_ditherBayer(page.data(), 32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(page[y * 32 + x], (y % 16 == 8 && x % 16 == 8) ? 255 : 0) << x << "," << y;
  Bytes edge = {128, 129};
  folioLensImageUtility_ditherBayer(edge.data(), 2, 1);  // thresholds 1 and 235
  EXPECT_EQ(edge, (Bytes{255, 0}));
}

// 16 levels truncate: 15 to 0, 16 and 31 to 17, 240 to 255; the error of
// 31 (14) goes on, half of it to the right neighbour.
TEST(Dithering, SixteenLevelsTruncateAndSpreadTheRest) {
  const struct {
    uint8_t in, out;
  } levels[] = {{15, 0}, {16, 17}, {31, 17}, {240, 255}, {255, 255}, {239, 238}, {0, 0}};
  for (const auto& l : levels) {
    Bytes p = {l.in, 0, 0, 0};
    folioLensImageUtility_ditherSierraLite4bit(p.data(), 2, 2);
    EXPECT_EQ(p[0], l.out) << int(l.in);
  }
  // 31 -> 17, error 14: 7 to the right (0 + 7 -> 0, error 7 lost on the last
  // pixel's own quantisation) and 3 below (3 -> 0).
  Bytes p = {31, 40, 0, 0};
  folioLensImageUtility_ditherSierraLite4bit(p.data(), 2, 2);
  EXPECT_EQ(p[1], 34);  // 40 + 7 = 47 -> 34
  // Ordered 16 levels: 240 and above are white whatever the threshold.
  for (uint8_t v : {240, 250, 255}) {
    Bytes q(16, v);
    folioLensImageUtility_ditherBayer4bit(q.data(), 4, 4);
    EXPECT_EQ(q, Bytes(16, 255)) << int(v);
  }
  // 17 levels: v = 16 * k + 1 gets 16 more only where the threshold is 0.
  Bytes q(16, 33);
  folioLensImageUtility_ditherBayer4bit(q.data(), 4, 4);
  EXPECT_EQ(q[0], 0x33);
  EXPECT_EQ(q[1], 0x22);
}

// Shares are truncated toward zero: 134 becomes white with error -121,
// whose 7/16 is -52 (not -53) and whose half is -60 (not -61), so a right
// neighbour of 181 (Floyd-Steinberg) or 189 (Sierra Lite) lands on 129 and
// turns white.
TEST(Dithering, NegativeErrorSharesTruncateTowardZero) {
  Bytes floyd = {134, 181, 0, 0};
  folioLensImageUtility_ditherFloyd(floyd.data(), 2, 2);
  EXPECT_EQ(floyd[1], 255);
  Bytes sierra = {134, 189, 0, 0};
  folioLensImageUtility_ditherSierraLite(sierra.data(), 2, 2);
  EXPECT_EQ(sierra[1], 255);
  // The simplest dither hands the whole error on: -121 + 250 = 129.
  Bytes simplest = {134, 250, 134, 249};
  folioLensImageUtility_ditherSimplest(simplest.data(), 2, 2);
  EXPECT_EQ(simplest, (Bytes{255, 255, 255, 0}));
}

// The table of a diffusion maps the value after the error came in: 200
// maps to 175, which becomes 170 with error 5; its half reaches 199, making
// 201, which maps to 177 (level 11). Mapping 199 first (173) and then
// adding 2 would give level 10.
TEST(Dithering, TableMapsTheValueWithTheErrorIn) {
  Bytes p = {200, 199, 0, 0};
  folioLensImageUtility_ditherSierraLite4bitWithEinkMapping(p.data(), 2, 2, GRAYSCALE_LUT_DARKER);
  EXPECT_EQ(p[0], 170);
  EXPECT_EQ(p[1], 11 * 17);
}

TEST(Dithering, SubImageKeepsEveryErrorInsideTheRectangle) {
  const struct {
    int x, y, w, h;
  } rects[] = {{2, 1, 1, 4}, {1, 2, 4, 1}, {3, 3, 2, 2}, {-2, -2, 4, 4}, {4, 4, 9, 9}};
  for (const auto& r : rects) {
    Bytes page = imagingtest::noise(r.x * 31 + r.y + 7, 6 * 6);
    Bytes before = page;
    folioLensImageUtility_ditherSubImageSierraLite4bit(page.data(), 6, 6, r.x, r.y, r.w, r.h);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        const uint8_t v = page[y * 6 + x];
        if (inside)
          EXPECT_EQ(v % 17, 0) << x << "," << y;
        else
          EXPECT_EQ(v, before[y * 6 + x]) << x << "," << y;
      }
  }
  // A width-1 rectangle is plain quantisation of each pixel after the error
  // from above: 31 -> 17, 3 below -> 40 + 3 = 43 -> 34.
  Bytes column = {0, 31, 0, 0, 40, 0};
  folioLensImageUtility_ditherSubImageSierraLite4bit(column.data(), 3, 2, 1, 0, 1, 2);
  EXPECT_EQ(column, (Bytes{0, 17, 0, 0, 34, 0}));
}

// The rectangle functions: an empty rectangle whitens all but the bands, a
// negative width dithers the whole image, bands keep their bytes, and a
// rectangle reaching outside the image is clipped.
TEST(Dithering, RectangleFormsWhitenAroundTheRectangle) {
  const int L = 40, R = 30;
  const Bytes grey(L * R, 100);
  auto ex = [&](GdkRectangle r, bool bottom, bool right) {
    Bytes p = grey;
    folioLensImageUtility_ditherBayerEx(p.data(), L, R, r, bottom, right);
    return p;
  };
  EXPECT_EQ(ex({5, 5, 0, 10}, false, false), Bytes(L * R, 255));
  Bytes whole = grey;
  folioLensImageUtility_ditherBayer(whole.data(), L, R);
  EXPECT_EQ(ex({5, 5, -1, 10}, false, false), whole);
  EXPECT_EQ(ex({5, 5, 10, -1}, true, true), whole);

  const Bytes banded = ex({0, 0, L, R}, true, true);
  for (int y = 0; y < R; ++y)
    for (int x = 0; x < L; ++x) {
      const uint8_t v = banded[y * L + x];
      if (y >= R - 12)
        EXPECT_EQ(v, 100) << "bottom band " << x << "," << y;
      else
        EXPECT_EQ(v, whole[y * L + x]) << x << "," << y;  // anchored at (0, 0)
    }
  // Right band outside the dithered span: the last 12 bytes of white rows
  // keep their value.
  const Bytes right = ex({2, 3, 10, 5}, false, true);
  EXPECT_EQ(right[0 * L + L - 1], 100);
  EXPECT_EQ(right[0 * L + L - 13], 255);
  EXPECT_EQ(right[4 * L + 1], 255);
  EXPECT_EQ(right[4 * L + L - 12], 100);

  // The matrix is anchored at the rectangle: a shifted rectangle of a
  // black page keeps its white pixel at (8, 8) of the rectangle.
  Bytes black(L * R, 0);
  folioLensImageUtility_ditherBayerEx(black.data(), L, R, {3, 2, 20, 20}, false, false);
  EXPECT_EQ(black[(2 + 8) * L + 3 + 8], 255);
  EXPECT_EQ(black[(2 + 8) * L + 3 + 7], 0);

  // Reaching past the right and bottom edges, and before the first row: the
  // writes stay inside the buffer (the sanitizer checks) and the part
  // inside is dithered.
  for (GdkRectangle r : {GdkRectangle{30, 25, 40, 40}, GdkRectangle{-10, -10, 25, 25},
                         GdkRectangle{100, 100, 5, 5}}) {
    Bytes p = grey;
    folioLensImageUtility_ditherBayer4bitWithEinkMappingEx(p.data(), L, R, GRAYSCALE_LUT_LINEAR, r,
                                                           true, true);
    folioLensImageUtility_ditherBayer4bitEx(p.data(), L, R, r);
    folioLensImageUtility_ditherBayerWithEinkMappingEx(p.data(), L, R, GRAYSCALE_LUT_DARKER, r);
  }
  Bytes p = grey;
  folioLensImageUtility_ditherBayer4bitEx(p.data(), L, R, {30, 25, 40, 40});
  EXPECT_EQ(p[24 * L + 39], 255);  // above the rectangle
  EXPECT_EQ(p[25 * L + 29], 255);  // left of it
  EXPECT_EQ(p[25 * L + 30] % 17, 0);
}

// Arguments each function refuses leave the buffer untouched.
TEST(Dithering, RefusedArgumentsTouchNothing) {
  Bytes p = {100, 100, 100, 100};
  const Bytes before = p;
  folioLensImageUtility_ditherFloyd(p.data(), 0, 2);
  folioLensImageUtility_ditherFloyd(p.data(), 2, 0);
  folioLensImageUtility_ditherSierraLite(p.data(), 1, 4);
  folioLensImageUtility_ditherSierraLite(p.data(), 4, 1);
  folioLensImageUtility_ditherSierraLite4bit(p.data(), 4, 1);
  folioLensImageUtility_ditherSierraLiteWithEinkMapping(p.data(), 1, 4, GRAYSCALE_LUT_DARKER);
  folioLensImageUtility_ditherSierraLite4bitWithEinkMapping(p.data(), 4, 1, GRAYSCALE_LUT_DARKER);
  folioLensImageUtility_ditherSubImageSierraLite4bit(p.data(), 1, 4, 0, 0, 1, 4);
  folioLensImageUtility_ditherSimplest(p.data(), 0, 1);
  folioLensImageUtility_ditherSimplest(p.data(), 4, -1);
  folioLensImageUtility_ditherBayer(p.data(), 0, 1);
  folioLensImageUtility_ditherBayer4bit(p.data(), 0, 1);
  folioLensImageUtility_ditherBayer4bit(p.data(), 4, 0);
  folioLensImageUtility_ditherBayer4bitWithEinkMapping(p.data(), 0, 1, GRAYSCALE_LUT_DARKER);
  folioLensImageUtility_ditherBayerEx(p.data(), 0, 1, {0, 0, 1, 1}, false, false);
  folioLensImageUtility_EinkMapping(p.data(), 0, GRAYSCALE_LUT_DARKER);
  EXPECT_EQ(p, before);
  folioLensImageUtility_ditherBayer4bit(nullptr, 4, 4);
  folioLensImageUtility_ditherBayer4bitWithEinkMapping(nullptr, 4, 4, GRAYSCALE_LUT_DARKER);
  folioLensImageUtility_ditherFloyd(nullptr, 4, 4);
  folioLensImageUtility_ditherSubImageSierraLite4bit(nullptr, 4, 4, 0, 0, 2, 2);
  folioLensImageUtility_rgb2Grayscale(nullptr, before.data(), 1, 4);
  uint8_t grey = 9;
  folioLensImageUtility_rgb2Grayscale(&grey, before.data(), 0, 4);
  EXPECT_EQ(grey, 9);
}

}  // namespace
