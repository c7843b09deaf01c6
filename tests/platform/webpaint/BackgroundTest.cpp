// Backgrounds: the tile geometry of a layer for each size and repeat
// mode, and the pixels of colours and tiled images cut to their areas.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "platform/webengine/BackgroundPainter.h"

namespace {

using namespace WebCore;
using namespace paint_test::colors;
using paint_test::countPixels;
using paint_test::paintHtml;
using paint_test::whiteBitmap;

Length px(float v) {
  return Length::fixed(v);
}
Length pct(float v) {
  return {Length::Percent, v};
}
const Length kAuto{Length::Auto, 0};

TEST(BackgroundGeometry, SizesPositionsAndRepeats) {
  auto image = ImageBuffer::create(40, 20);
  const RectD area{10, 20, 200, 100};
  const struct {
    const char* name;
    EFillSizeType sizeType;
    Length w, h, x, y;
    EFillRepeat rx, ry;
    RectD tile;
    double spaceX, spaceY;
    bool repeatsX, repeatsY;
  } cases[] = {
      {"natural, top left",
       EFillSizeType::Size,
       kAuto,
       kAuto,
       pct(0),
       pct(0),
       EFillRepeat::Repeat,
       EFillRepeat::Repeat,
       {10, 20, 40, 20},
       0,
       0,
       true,
       true},
      {"centred",
       EFillSizeType::Size,
       kAuto,
       kAuto,
       pct(50),
       pct(50),
       EFillRepeat::NoRepeat,
       EFillRepeat::NoRepeat,
       {90, 60, 40, 20},
       0,
       0,
       false,
       false},
      {"bottom right by lengths",
       EFillSizeType::Size,
       kAuto,
       kAuto,
       pct(100),
       px(5),
       EFillRepeat::NoRepeat,
       EFillRepeat::Repeat,
       {170, 25, 40, 20},
       0,
       0,
       false,
       true},
      {"width given, ratio kept",
       EFillSizeType::Size,
       px(80),
       kAuto,
       pct(0),
       pct(0),
       EFillRepeat::Repeat,
       EFillRepeat::Repeat,
       {10, 20, 80, 40},
       0,
       0,
       true,
       true},
      {"percent of the area",
       EFillSizeType::Size,
       pct(50),
       pct(50),
       pct(0),
       pct(0),
       EFillRepeat::Repeat,
       EFillRepeat::Repeat,
       {10, 20, 100, 50},
       0,
       0,
       true,
       true},
      {"contain",
       EFillSizeType::Contain,
       kAuto,
       kAuto,
       pct(0),
       pct(0),
       EFillRepeat::NoRepeat,
       EFillRepeat::NoRepeat,
       {10, 20, 200, 100},
       0,
       0,
       false,
       false},
      {"cover of a tall area",
       EFillSizeType::Cover,
       kAuto,
       kAuto,
       pct(50),
       pct(50),
       EFillRepeat::NoRepeat,
       EFillRepeat::NoRepeat,
       {10, 20, 200, 100},
       0,
       0,
       false,
       false},
      {"round: 5 tiles, ratio kept",
       EFillSizeType::Size,
       px(38),
       kAuto,
       pct(0),
       pct(0),
       EFillRepeat::Round,
       EFillRepeat::Repeat,
       {10, 20, 40, 20},
       0,
       0,
       true,
       true},
      {"space: 5 tiles and 4 gaps",
       EFillSizeType::Size,
       px(36),
       px(20),
       pct(50),
       pct(0),
       EFillRepeat::Space,
       EFillRepeat::NoRepeat,
       {10, 20, 36, 20},
       5,
       0,
       true,
       false},
      {"space with one tile: positioned",
       EFillSizeType::Size,
       px(150),
       px(20),
       pct(50),
       pct(0),
       EFillRepeat::Space,
       EFillRepeat::NoRepeat,
       {35, 20, 150, 20},
       0,
       0,
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillLayer layer;
    layer.image = image->surface();
    layer.sizeType = c.sizeType;
    layer.sizeWidth = c.w, layer.sizeHeight = c.h;
    layer.positionX = c.x, layer.positionY = c.y;
    layer.repeatX = c.rx, layer.repeatY = c.ry;
    const BackgroundGeometry g = backgroundGeometry(layer, area);
    EXPECT_NEAR(g.tile.x, c.tile.x, 1e-9);
    EXPECT_NEAR(g.tile.y, c.tile.y, 1e-9);
    EXPECT_NEAR(g.tile.width, c.tile.width, 1e-9);
    EXPECT_NEAR(g.tile.height, c.tile.height, 1e-9);
    EXPECT_NEAR(g.spaceX, c.spaceX, 1e-9);
    EXPECT_NEAR(g.spaceY, c.spaceY, 1e-9);
    EXPECT_EQ(g.repeatsX, c.repeatsX);
    EXPECT_EQ(g.repeatsY, c.repeatsY);
  }
  // No image, a zero natural size, a zero tile: nothing to tile.
  FillLayer none;
  EXPECT_TRUE(backgroundGeometry(none, area).tile.isEmpty());
  FillLayer zero;
  zero.image = image->surface();
  zero.sizeWidth = px(0);
  EXPECT_TRUE(backgroundGeometry(zero, area).tile.isEmpty());
}

// The size of an image drawn at any size (a vector picture, a gradient)
// in a 200 x 100 area, from its natural size and the layer's size.
// Rounded tiles are placed by their size before rounding, and cover and
// contain keep the ratio when one axis rounds, as browsers draw them
// (Chromium's pixels: the tiles stood at another phase, a covering tile
// kept its height).
TEST(BackgroundGeometry, RoundedTilesArePlacedByTheirSizeBeforeRounding) {
  auto image = ImageBuffer::create(60, 40);
  const RectD area{0, 0, 100, 100};
  const struct {
    const char* name;
    EFillSizeType sizeType;
    EFillRepeat rx, ry;
    Length position;
    RectD tile;
  } cases[] = {
      {"round both, centred",
       EFillSizeType::Size,
       EFillRepeat::Round,
       EFillRepeat::Round,
       pct(50),
       {20, 30, 50, 100.0 / 3}},
      {"round across, covering",
       EFillSizeType::Cover,
       EFillRepeat::Round,
       EFillRepeat::NoRepeat,
       pct(0),
       {0, 0, 100, 200.0 / 3}},
      {"round down, contained",
       EFillSizeType::Contain,
       EFillRepeat::NoRepeat,
       EFillRepeat::Round,
       pct(0),
       {0, 0, 75, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillLayer layer;
    layer.image = image->surface();
    layer.sizeType = c.sizeType;
    layer.positionX = layer.positionY = c.position;
    layer.repeatX = c.rx, layer.repeatY = c.ry;
    const BackgroundGeometry g = backgroundGeometry(layer, area);
    EXPECT_NEAR(g.tile.x, c.tile.x, 1e-9);
    EXPECT_NEAR(g.tile.y, c.tile.y, 1e-9);
    EXPECT_NEAR(g.tile.width, c.tile.width, 1e-9);
    EXPECT_NEAR(g.tile.height, c.tile.height, 1e-9);
  }
}

TEST(BackgroundGeometry, ImagesDrawnAtAnySizeTakeTheirSizeFromTheArea) {
  auto natural = [](float w, float h, float ratio) {
    NaturalSize n;
    n.hasWidth = w > 0, n.hasHeight = h > 0, n.width = w, n.height = h, n.ratio = ratio;
    return n;
  };
  const RectD area{10, 20, 200, 100};
  const struct {
    const char* name;
    NaturalSize natural;
    EFillSizeType sizeType;
    Length w, h;
    double width, height;
  } cases[] = {
      {"its own size", natural(40, 20, 2), EFillSizeType::Size, kAuto, kAuto, 40, 20},
      {"a ratio only: contained", natural(0, 0, 4), EFillSizeType::Size, kAuto, kAuto, 200, 50},
      {"a square ratio: contained", natural(0, 0, 1), EFillSizeType::Size, kAuto, kAuto, 100, 100},
      {"a height and a ratio", natural(0, 50, 2), EFillSizeType::Size, kAuto, kAuto, 100, 50},
      {"a height, no ratio: the area's width", natural(0, 50, 0), EFillSizeType::Size, kAuto, kAuto,
       200, 50},
      {"nothing: the area", natural(0, 0, 0), EFillSizeType::Size, kAuto, kAuto, 200, 100},
      {"nothing, one side given: the area's other", natural(0, 0, 0), EFillSizeType::Size, px(50),
       kAuto, 50, 100},
      {"a ratio, one side given", natural(0, 0, 2), EFillSizeType::Size, px(50), kAuto, 50, 25},
      {"a width, no ratio, the height given", natural(30, 0, 0), EFillSizeType::Size, kAuto, px(60),
       30, 60},
      {"both given", natural(0, 0, 2), EFillSizeType::Size, pct(10), px(7), 20, 7},
      {"contain", natural(0, 0, 1), EFillSizeType::Contain, kAuto, kAuto, 100, 100},
      {"cover", natural(40, 20, 1), EFillSizeType::Cover, kAuto, kAuto, 200, 200},
      {"cover without a ratio: the area", natural(0, 0, 0), EFillSizeType::Cover, kAuto, kAuto, 200,
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillLayer layer;
    layer.sizeType = c.sizeType, layer.sizeWidth = c.w, layer.sizeHeight = c.h;
    double width = -1, height = -1;
    backgroundImageSize(layer, c.natural, area, width, height);
    EXPECT_NEAR(width, c.width, 1e-9);
    EXPECT_NEAR(height, c.height, 1e-9);
  }
  FillLayer layer;
  double width = -1, height = -1;
  backgroundImageSize(layer, natural(0, 0, 2), RectD{0, 0, 0, 100}, width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST(BackgroundPaint, ColourAndTilesStayInThePaintingArea) {
  auto tile = ImageBuffer::create(10, 10);
  tile->clear(Color(kBlue));
  tile->context()->fillRect(IntRect{0, 0, 5, 10}, Color(kRed));
  auto bitmap = whiteBitmap(60, 40);
  paintBackgroundColor(*bitmap->context(), Color(kGreen), RectD{0, 0, 60, 20}, BorderRadii{});
  EXPECT_EQ(countPixels(*bitmap, kGreen), 60 * 20);
  FillLayer layer;
  layer.image = tile->surface();
  layer.repeatY = EFillRepeat::NoRepeat;
  // Repeated across, one row, cut to the painting area.
  paintFillLayer(*bitmap->context(), layer, RectD{0, 20, 60, 20}, RectD{0, 20, 40, 20},
                 BorderRadii{});
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 20, 40, 10}), 4 * 5 * 10);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{0, 20, 40, 10}), 4 * 5 * 10);
  EXPECT_EQ(countPixels(*bitmap, kWhite, IntRect{0, 30, 60, 10}), 60 * 10);   // one row only
  EXPECT_EQ(countPixels(*bitmap, kWhite, IntRect{40, 20, 20, 20}), 20 * 20);  // the cut
  EXPECT_EQ(countPixels(*bitmap, kGreen), 60 * 20);  // the colour above untouched
}

TEST(BackgroundPaint, SpacedTilesLeaveEqualGaps) {
  auto tile = ImageBuffer::create(10, 10);
  tile->clear(Color(kRed));
  auto bitmap = whiteBitmap(50, 10);
  FillLayer layer;
  layer.image = tile->surface();
  layer.repeatX = EFillRepeat::Space;
  layer.repeatY = EFillRepeat::NoRepeat;
  paintFillLayer(*bitmap->context(), layer, RectD{0, 0, 46, 10}, RectD{0, 0, 46, 10},
                 BorderRadii{});
  // Four tiles of 10 in 46: gaps of 2 between them, none after the last.
  for (int x : {0, 9, 12, 21, 24, 33, 36, 45}) EXPECT_EQ(bitmap->pixelAt(x, 5), kRed) << x;
  for (int x : {10, 11, 22, 23, 34, 35, 46, 49}) EXPECT_EQ(bitmap->pixelAt(x, 5), kWhite) << x;
  EXPECT_EQ(countPixels(*bitmap, kRed), 4 * 10 * 10);
}

// background-clip paints the colour and the images in the border, padding
// or content box; background-origin places the images in one of them. The
// box: transparent borders of 10 at 0..60, padding of 10, content 20 x 20 at
// 20..40; a green 10 x 10 tile at the origin's top left corner.
TEST(BackgroundPaint, ClipAndOriginNameTheBoxes) {
  struct Case {
    const char* style;
    int red, green;    // pixels of each
    int tileX, tileY;  // a pixel the tile covers (-1: none shows)
  } cases[] = {
      {"background-clip: border-box", 60 * 60 - 100, 100, 15, 15},
      {"background-clip: padding-box", 40 * 40 - 100, 100, 15, 15},
      {"background-clip: content-box", 20 * 20, 0, -1, -1},  // the tile lies outside
      {"background-clip: content-box; background-origin: content-box", 20 * 20 - 100, 100, 25, 25},
      {"background-clip: padding-box; background-origin: border-box", 40 * 40, 0, -1, -1},
      {"background-origin: border-box", 60 * 60 - 100, 100, 5, 5},
      // The shorthand's one box names both (and takes the image away).
      {"background: red content-box", 20 * 20, 0, -1, -1},
  };
  for (const Case& c : cases) {
    const std::string html =
        std::string(
            "<!DOCTYPE html><body style='margin:0'><div style='width:20px;height:20px;"
            "padding:10px;border:10px solid rgba(0,0,255,0.0);background:red;"
            "background-image:linear-gradient(#0f0,#0f0);background-size:10px 10px;"
            "background-repeat:no-repeat;") +
        c.style + "'></div>";
    auto bitmap = paintHtml(html, 80, 80);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, kRed), c.red) << c.style;
    EXPECT_EQ(countPixels(*bitmap, kGreen), c.green) << c.style;
    if (c.tileX >= 0) {
      EXPECT_EQ(bitmap->pixelAt(c.tileX, c.tileY), kGreen) << c.style;
    }
  }
}

// Offsets from the far edges and calc() positions place the tile (a green
// 10 x 10 tile in a 60 x 40 box): right 5px is 5 px from the right edge.
// (The far edge's length left the tile at the edge; calc() dropped the
// position.)
TEST(BackgroundPaint, PositionsCountFromTheirEdgeWithTheirOffsets) {
  struct Case {
    const char* position;
    int x, y;  // the tile's top left corner
  } cases[] = {
      {"right 5px bottom 3px", 45, 27},
      {"bottom 3px right 5px", 45, 27},
      {"calc(50% + 5px) 0", 30, 0},
      {"right 20% top 2px", 40, 2},
      {"left 4px bottom calc(10% + 1px)", 4, 26},
      {"calc(100% - 12px) calc(1px + 2px)", 38, 3},
  };
  for (const Case& c : cases) {
    const std::string html =
        std::string(
            "<!DOCTYPE html><body style='margin:0'><div style='width:60px;height:40px;"
            "background:linear-gradient(#0f0,#0f0) no-repeat;background-size:10px 10px;"
            "background-position:") +
        c.position + "'></div>";
    auto bitmap = paintHtml(html, 80, 60);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, kGreen), 100) << c.position;
    EXPECT_EQ(countPixels(*bitmap, kGreen, IntRect{c.x, c.y, 10, 10}), 100) << c.position;
  }
}

// A gradient has no size of its own: a side the layer leaves auto is the
// area's (it was the other side's share of the area's ratio).
TEST(BackgroundPaint, AGradientsAutoSideIsTheAreas) {
  for (const char* size : {"10px auto", "auto 40px"}) {
    const std::string html =
        std::string(
            "<!DOCTYPE html><body style='margin:0'><div style='width:60px;height:40px;"
            "background:linear-gradient(#0f0,#0f0) no-repeat;background-size:") +
        size + "'></div>";
    auto bitmap = paintHtml(html, 80, 60);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, kGreen), std::string(size) == "10px auto" ? 400 : 2400) << size;
  }
}

TEST(BackgroundPaint, RoundedPaintingAreaCutsTheCorners) {
  auto tile = ImageBuffer::create(4, 4);
  tile->clear(Color(kRed));
  auto bitmap = whiteBitmap(40, 40);
  FillLayer layer;
  layer.image = tile->surface();
  const BorderRadii radii{{20, 20}, {20, 20}, {20, 20}, {20, 20}};
  paintFillLayer(*bitmap->context(), layer, RectD{0, 0, 40, 40}, RectD{0, 0, 40, 40}, radii);
  EXPECT_EQ(bitmap->pixelAt(0, 0), kWhite);
  EXPECT_EQ(bitmap->pixelAt(20, 20), kRed);
  EXPECT_EQ(bitmap->pixelAt(20, 1), kRed);
}

}  // namespace
