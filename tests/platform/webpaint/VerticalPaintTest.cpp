// Painting vertical text: a vertical-rl page scrolled into negative x, and
// its lines' ink (upright ideographs in their columns, Latin turned on its
// side).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/FrameView.h"

namespace vertical_paint_test {
namespace {

using namespace paint_test;

constexpr int kSize = 200;

std::unique_ptr<ImageBuffer> paintPage(const std::string& markup, IntPoint scroll = {}) {
  PicturePage page(
      "<!DOCTYPE html><html><head><style>body{margin:0;writing-mode:vertical-rl;"
      "font:20px/20px IPAMincho}</style></head><body>" +
          markup + "</body></html>",
      "text/html", kSize, kSize, "brevel:/book/page.html");
  std::unique_ptr<ImageBuffer> bitmap = whiteBitmap(kSize, kSize);
  FrameView* view = page.frame()->view();
  if (!bitmap || !view) return nullptr;
  view->setScrollPosition(scroll);
  view->paint(bitmap->context(), {0, 0, kSize, kSize});
  return bitmap;
}

// The bounding box of the pixels that are not white.
IntRect inkBox(ImageBuffer& bitmap) {
  int left = kSize, top = kSize, right = -1, bottom = -1;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (bitmap.pixelAt(x, y) != colors::kWhite) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < 0 ? IntRect{} : IntRect{left, top, right - left + 1, bottom - top + 1};
}

TEST(VerticalPaint, SecondPageLiesAtNegativeXAndTheScrollShowsIt) {
  const char* markup =
      "<div style='width:300px'></div><div style='width:50px;height:80px;background:#f00'>"
      "</div>";
  std::unique_ptr<ImageBuffer> first = paintPage(markup);
  ASSERT_TRUE(first);
  EXPECT_EQ(countPixels(*first, colors::kRed), 0);
  // The red column spans x -150 to -100; scrolled by -250 it is at 100.
  std::unique_ptr<ImageBuffer> second = paintPage(markup, {-250, 0});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->pixelAt(125, 40), colors::kRed);
  EXPECT_EQ(second->pixelAt(95, 40), colors::kWhite);
  EXPECT_EQ(second->pixelAt(155, 40), colors::kWhite);
  EXPECT_EQ(second->pixelAt(125, 85), colors::kWhite);
}

TEST(VerticalPaint, IdeographsStandInTheirColumnAndLatinLiesOnItsSide) {
  struct Case {
    const char* what;
    const char* markup;
    bool tallerThanWide;
  } cases[] = {
      {"four ideographs down one column", "<p style='margin:0'>山山山山</p>", true},
      {"an upright letter stays narrow",
       "<p style='margin:0;font-family:\"DejaVu Sans\";text-orientation:upright'>l</p>", true},
      {"a sideways letter lies across the column",
       "<p style='margin:0;font-family:\"DejaVu Sans\"'>l</p>", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ImageBuffer> bitmap = paintPage(c.markup);
    ASSERT_TRUE(bitmap);
    const IntRect ink = inkBox(*bitmap);
    ASSERT_GT(ink.width, 0) << c.what;
    // The first column is the rightmost one.
    EXPECT_GE(ink.x, kSize - 30) << c.what;
    EXPECT_EQ(ink.height > ink.width, c.tallerThanWide)
        << c.what << ": ink " << ink.width << "x" << ink.height;
  }
}

// Combined text with emphasis marks has one mark beside it, over the
// middle of its em, as beside one character (it had none). The ink right
// of the column is Chromium's: the sesame mark in columns 185-186 across
// the em's middle rows.
TEST(VerticalPaint, CombinedTextHasOneEmphasisMark) {
  auto markInk = [](const char* style) {
    std::unique_ptr<ImageBuffer> bitmap = paintPage(
        std::string("<p style='margin:0 20px 0 0'><span style='text-combine-upright:all;") + style +
        "'>20</span></p>");
    IntRect ink;
    if (!bitmap) return ink;
    int left = kSize, top = kSize, right = -1, bottom = -1;
    for (int y = 0; y < kSize; ++y)
      for (int x = kSize - 20; x < kSize; ++x)
        if (bitmap->pixelAt(x, y) != colors::kWhite) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return right < 0 ? IntRect{} : IntRect{left, top, right - left + 1, bottom - top + 1};
  };
  EXPECT_EQ(markInk("").width, 0);  // the digits stay in their column
  const IntRect mark = markInk("text-emphasis:filled sesame");
  ASSERT_GT(mark.width, 0);
  EXPECT_NEAR(mark.x, 185, 3);
  EXPECT_NEAR(mark.y + mark.height / 2.0, 10, 2);
}

}  // namespace
}  // namespace vertical_paint_test
