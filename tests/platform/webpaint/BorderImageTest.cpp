// Border images: the border-image value as the painter reads it, and the
// nine parts of an image painted into a box's border (corners, edges
// stretched, repeated, rounded or spaced, the middle with fill), in place
// of the border's own style.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/BackgroundStyle.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"

namespace border_image_test {
namespace {

using namespace WebCore;
using namespace paint_test;
using namespace paint_test::colors;

constexpr int kSize = 200;
constexpr uint32_t kGreenish = 0xFF008000, kYellow = 0xFFFFFF00;

// A 30 x 30 picture cut by slices of 10: red corners, a blue middle, and
// edges whose first half is green and second half black (along the edge).
const char kNine[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
    "<rect width='30' height='30' fill='#00f'/>"
    "<rect width='10' height='10' fill='#f00'/><rect x='20' width='10' height='10' fill='#f00'/>"
    "<rect y='20' width='10' height='10' fill='#f00'/>"
    "<rect x='20' y='20' width='10' height='10' fill='#f00'/>"
    "<rect x='10' width='5' height='10' fill='#008000'/>"
    "<rect x='15' width='5' height='10' fill='#000'/>"
    "<rect x='10' y='20' width='5' height='10' fill='#008000'/>"
    "<rect x='15' y='20' width='5' height='10' fill='#000'/>"
    "<rect y='10' width='10' height='5' fill='#008000'/>"
    "<rect y='15' width='10' height='5' fill='#000'/>"
    "<rect x='20' y='10' width='10' height='5' fill='#008000'/>"
    "<rect x='20' y='15' width='10' height='5' fill='#000'/></svg>";

std::unique_ptr<ImageBuffer> paintBox(const std::string& style) {
  ImageHost host({{"brevel:/book/images/nine.svg", kNine, "image/svg+xml"}});
  PicturePage page("<!DOCTYPE html><body style='margin:0'><div style='border:20px solid #ff0;" +
                       style + "'></div>",
                   "text/html", kSize, kSize, "brevel:/book/text/page.html");
  page.frame()->view()->layout();
  return page.paintView(kSize, kSize);
}

TEST(BorderImageStyle, ReadFromTheValue) {
  struct Case {
    const char* value;
    double slice[4], width[4], outset[4];
    BorderImageSide::Kind sliceKind, widthKind, outsetKind;
    bool fill;
    EBorderImageRepeat x, y;
  } cases[] = {
      {"url(a.png)",
       {100, 100, 100, 100},
       {1, 1, 1, 1},
       {0, 0, 0, 0},
       BorderImageSide::Percent,
       BorderImageSide::Number,
       BorderImageSide::Number,
       false,
       EBorderImageRepeat::Stretch,
       EBorderImageRepeat::Stretch},
      {"url(a.png) 10 20 fill / 2 / 4px round",
       {10, 20, 10, 20},
       {2, 2, 2, 2},
       {4, 4, 4, 4},
       BorderImageSide::Number,
       BorderImageSide::Number,
       BorderImageSide::Pixels,
       true,
       EBorderImageRepeat::Round,
       EBorderImageRepeat::Round},
      {"repeat space 1 2 3 url(a.png)",
       {1, 2, 3, 2},
       {1, 1, 1, 1},
       {0, 0, 0, 0},
       BorderImageSide::Number,
       BorderImageSide::Number,
       BorderImageSide::Number,
       false,
       EBorderImageRepeat::Repeat,
       EBorderImageRepeat::Space},
      {"linear-gradient(red, blue) 25% / 1em",
       {25, 25, 25, 25},
       {10, 10, 10, 10},
       {0, 0, 0, 0},
       BorderImageSide::Percent,
       BorderImageSide::Pixels,
       BorderImageSide::Number,
       false,
       EBorderImageRepeat::Stretch,
       EBorderImageRepeat::Stretch},
  };
  auto read = [](const std::string& value) -> std::optional<BorderImageStyle> {
    PicturePage page(
        "<!DOCTYPE html><p id=p style='font-size:10px;border-image:" + value + "'>x</p>",
        "text/html", kSize, kSize, "brevel:/book/p.html");
    page.frame()->view()->layout();
    for (RenderObject* o = page.frame()->view()->renderView(); o; o = o->nextInPreOrder())
      if (o->node() && o->node()->isElementNode() &&
          static_cast<const Element*>(o->node())->getAttribute(u"id") == u"p")
        return borderImageOf(o->style());
    ADD_FAILURE() << "no paragraph";
    return std::nullopt;
  };
  for (const char* value :
       {"none", "url(a.png) 1 2 3 4 5",                      // five slices
        "url(a.png) 1 / 2 / 3 / 4",                          // a third slash
        "url(a.png) round round round", "url(a.png) 10px"})  // slices take no lengths
    EXPECT_FALSE(read(value).has_value()) << value;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<BorderImageStyle> image = read(c.value);
    ASSERT_TRUE(image.has_value());
    for (int side = 0; side < 4; ++side) {
      EXPECT_EQ(image->slice[side].kind, c.sliceKind);
      EXPECT_DOUBLE_EQ(image->slice[side].value, c.slice[side]) << side;
      EXPECT_EQ(image->width[side].kind, c.widthKind);
      EXPECT_DOUBLE_EQ(image->width[side].value, c.width[side]) << side;
      EXPECT_EQ(image->outset[side].kind, c.outsetKind);
      EXPECT_DOUBLE_EQ(image->outset[side].value, c.outset[side]) << side;
    }
    EXPECT_EQ(image->fill, c.fill);
    EXPECT_EQ(image->repeatX, c.x);
    EXPECT_EQ(image->repeatY, c.y);
  }
}

// The colours along a row from x0 to x1 as runs of green (g) and black
// (k), each with its length; other pixels (where two colours blend) are
// left out.
std::string runs(ImageBuffer& bitmap, int y, int x0, int x1) {
  std::string out;
  char last = 0;
  int length = 0;
  auto flush = [&] {
    if (last) out += last + std::to_string(length) + ' ';
  };
  for (int x = x0; x < x1; ++x) {
    const uint32_t pixel = bitmap.pixelAt(x, y);
    const char c = pixel == kGreenish ? 'g' : pixel == kBlack ? 'k' : 0;
    if (!c) continue;
    if (c != last) flush(), last = c, length = 0;
    ++length;
  }
  flush();
  return out;
}

// The same runs, each as long within a pixel (where a picture is scaled or
// tiles of fractions of a pixel meet, colours blend).
void expectRuns(const std::string& runs, const std::string& expected) {
  std::istringstream seen(runs), want(expected);
  std::string a, b;
  int n = 0;
  while (want >> b) {
    ASSERT_TRUE(seen >> a) << "run " << n << " of " << runs;
    EXPECT_EQ(a[0], b[0]) << "run " << n << " of " << runs;
    EXPECT_NEAR(std::stoi(a.substr(1)), std::stoi(b.substr(1)), 1) << "run " << n << " of " << runs;
    ++n;
  }
  EXPECT_FALSE(seen >> a) << "more runs than " << n << " in " << runs;
}

// A 100 x 100 box (60 x 60 inside its 20 px borders): each slice of 10
// drawn at 20; the border's own yellow never shows.
TEST(BorderImagePaint, TheNinePartsFillTheBorder) {
  auto bitmap = paintBox("width:60px;height:60px;border-image:url(../images/nine.svg) 10");
  EXPECT_EQ(countPixels(*bitmap, kYellow), 0);
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 20, 20}), 400);
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{80, 80, 20, 20}), 400);
  EXPECT_EQ(countPixels(*bitmap, kBlue), 0);  // no middle without fill
  // Stretched edges: the green half then the black half, 30 px each.
  expectRuns(runs(*bitmap, 10, 20, 80), "g30 k30");
  EXPECT_EQ(runs(*bitmap, 10, 0, 20), "");  // the corner
  auto filled = paintBox("width:60px;height:60px;border-image:url(../images/nine.svg) 10 fill");
  EXPECT_EQ(countPixels(*filled, kBlue, IntRect{20, 20, 60, 60}), 60 * 60);
}

// Along the top edge of 10 px borders the tile is the slice as it is, 10
// px long (5 green, 5 black).
TEST(BorderImagePaint, EdgesRepeatRoundAndSpaceTheirTiles) {
  struct Case {
    const char* repeat;
    int width;  // of the box's inside
    const char* runs;
  } cases[] = {
      // 60 px: a tile centred (at 25), the others cut at both ends.
      {"repeat", 60, "k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 "},
      // 80 px: a tile centred (at 35), the others cut at both ends.
      {"repeat", 80, "k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 "},
      // 84 px: rounded to 8 tiles of 10.5 px.
      {"round", 84, "g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 "},
      // 66 px: 6 tiles, and gaps of 6/7 px before, between and after.
      {"space", 66, "g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 g5 k5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeat + std::string(" ") + std::to_string(c.width));
    auto bitmap = paintBox("border-width:10px;width:" + std::to_string(c.width) +
                           "px;height:60px;border-image:url(../images/nine.svg) 10 " + c.repeat);
    expectRuns(runs(*bitmap, 5, 10, 10 + c.width), c.runs);
  }
}

// A middle of more tiles than are drawn one by one (1 px tiles over 150 x
// 150) is drawn as a pattern, whole.
TEST(BorderImagePaint, APartOfManyTilesIsDrawnWhole) {
  auto bitmap = paintBox(
      "width:150px;height:150px;border-width:1px;"
      "border-image:url(../images/nine.svg) 10 fill / 1px repeat");
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{1, 1, 150, 150}), 150 * 150);
}

// Widths other than the border's, outsets beyond the border box, widths too
// large for the box scaled down together, and a border image that does not
// load, which leaves the border's own style.
TEST(BorderImagePaint, WidthsOutsetsAndAMissingImage) {
  struct Case {
    const char* style;
    IntRect redCorner;  // the top left corner's red
  } cases[] = {
      {"border-image:url(../images/nine.svg) 10 / 5px", {0, 0, 5, 5}},
      {"border-image:url(../images/nine.svg) 10 / 0.5", {0, 0, 10, 10}},
      {"border-image:url(../images/nine.svg) 10 / auto", {0, 0, 10, 10}},
      {"border-image:url(../images/nine.svg) 10 / 20px / 10px;margin:10px", {0, 0, 20, 20}},
      // 100 + 100 in a box of 100: halved.
      {"border-image:url(../images/nine.svg) 10 / 100px", {0, 0, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    auto bitmap = paintBox(std::string("width:60px;height:60px;") + c.style);
    const IntRect& r = c.redCorner;
    EXPECT_EQ(countPixels(*bitmap, kRed, r), r.width * r.height);
    if (r.width < 50) {  // (halved, the corners meet)
      EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{r.x, r.y, r.width + 1, r.height + 1}),
                r.width * r.height);
    }
  }
  auto missing = paintBox("width:60px;height:60px;border-image:url(../images/none.svg) 10");
  EXPECT_EQ(countPixels(*missing, kYellow), 100 * 100 - 60 * 60);
  // A gradient is as large as the image area.
  auto gradient = paintBox("width:60px;height:60px;border-image:linear-gradient(#f00,#f00) 10");
  EXPECT_EQ(countPixels(*gradient, kRed), 100 * 100 - 60 * 60);
}

}  // namespace
}  // namespace border_image_test
