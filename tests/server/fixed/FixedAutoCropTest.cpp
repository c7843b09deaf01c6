// The auto crop of a page that is one picture, without a display: where
// the picture goes in the view, where the uniform margins of a rendered
// page end, and the enlarged paint on a cairo surface with the filter its
// render hint asks for.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "server/engine/FolioAutoCrop.h"
#include "server/engine/FolioRenderHints.h"

namespace {

TEST(FixedAutoCropFit, PictureFillsTheViewWithinTheStretchLimit) {
  struct Case {
    const char* what;
    int viewWidth, viewHeight;
    FolioCropBox picture;
    int maxStretched;
    bool crop;
    FolioCropBox dest;
  } cases[] = {
      {"no margins", 600, 800, {0, 0, 600, 800}, 1000, false, {}},
      {"wide margins, limit far", 600, 800, {150, 200, 300, 300}, 1000, true, {0, 100, 600, 600}},
      {"limit reached", 600, 800, {150, 200, 300, 300}, 150, true, {75, 175, 450, 450}},
      {"tall picture fills the height",
       600,
       800,
       {250, 100, 100, 600},
       1000,
       true,
       {233, 0, 133, 800}},
      {"limit of 100 % lets nothing grow", 600, 800, {150, 200, 300, 300}, 100, false, {}},
      {"negative limit", 600, 800, {150, 200, 300, 300}, -50, false, {}},
      {"growth below a pixel", 600, 800, {0, 0, 599, 800}, 1000, false, {}},
      {"box beyond the view is clipped first",
       600,
       800,
       {-50, 0, 350, 400},
       1000,
       true,
       {0, 0, 600, 800}},
      {"zero-size picture", 600, 800, {10, 10, 0, 50}, 1000, false, {}},
      {"picture outside the view", 600, 800, {700, 10, 50, 50}, 1000, false, {}},
      {"zero-size view", 0, 800, {10, 10, 50, 50}, 1000, false, {}},
  };
  for (const Case& c : cases) {
    const FolioCropFit fit = folioAutoCropFit(c.viewWidth, c.viewHeight, c.picture, c.maxStretched);
    EXPECT_EQ(fit.crop, c.crop) << c.what;
    if (!c.crop) continue;
    EXPECT_EQ(fit.dest, c.dest) << c.what << ": " << fit.dest.x << "," << fit.dest.y << " "
                                << fit.dest.width << "x" << fit.dest.height;
    EXPECT_LE(fit.scale, c.maxStretched / 100.0) << c.what;
  }
}

// A small 32-bit image: background everywhere, then rectangles painted in
// order.
struct Fill {
  FolioCropBox box;
  uint32_t colour;
};
std::vector<uint32_t> image(int width, int height, uint32_t background,
                            std::initializer_list<Fill> fills) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, background);
  for (const Fill& f : fills)
    for (int y = f.box.y; y < f.box.y + f.box.height; ++y)
      for (int x = f.box.x; x < f.box.x + f.box.width; ++x) pixels[y * width + x] = f.colour;
  return pixels;
}

constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080, kDark = 0x202020;

TEST(FixedAutoCropMargins, BoxEndsWhereTheUniformMarginsEnd) {
  // A picture with a dark frame of its own around a grey inside.
  const Fill picture = {{4, 5, 8, 6}, kDark};
  const Fill inside = {{6, 7, 3, 2}, kGrey};
  struct Case {
    const char* what;
    std::vector<uint32_t> pixels;
    FolioCropBox box;
    uint32_t margin;
  } cases[] = {
      {"no margins",
       image(16, 16, kDark, {{{0, 2, 16, 3}, kWhite}, {{2, 0, 3, 16}, kGrey}}),
       {0, 0, 16, 16},
       kDark},
      {"white margins", image(16, 16, kWhite, {picture, inside}), {4, 5, 8, 6}, kWhite},
      {"noise within tolerance is margin",
       image(16, 16, kWhite, {picture, inside, {{1, 1, 1, 1}, 0xF2F4FF}}),
       {4, 5, 8, 6},
       kWhite},
      {"a mark in the margin is content",
       image(16, 16, kWhite, {picture, inside, {{1, 1, 1, 1}, 0xC0C0C0}}),
       {1, 1, 11, 10},
       kWhite},
      // A page on a grey background: only the grey goes; the page's white
      // and the picture's dark frame stay.
      {"page inside the view's margin",
       image(16, 16, kGrey, {{{2, 2, 12, 12}, kWhite}, picture, inside}),
       {2, 2, 12, 12},
       kGrey},
      {"a uniform band of the picture is kept",
       image(16, 16, kWhite, {picture, {{4, 7, 8, 4}, kGrey}}),
       {4, 5, 8, 6},
       kWhite},
      {"picture touching the left edge",
       image(16, 16, kWhite, {{{0, 3, 6, 4}, kDark}, {{1, 4, 2, 2}, kGrey}}),
       {0, 3, 6, 4},
       kWhite},
      {"one colour: no picture", image(16, 16, kWhite, {}), {0, 0, 0, 0}, kWhite},
  };
  for (Case& c : cases) {
    uint32_t margin = 0;
    const FolioCropBox box =
        folioUniformMarginBox(reinterpret_cast<uint8_t*>(c.pixels.data()), 16 * 4, 16, 16, &margin);
    if (c.box.empty()) {
      EXPECT_TRUE(box.empty()) << c.what;
    } else {
      EXPECT_EQ(box, c.box) << c.what << ": " << box.x << "," << box.y << " " << box.width << "x"
                            << box.height;
    }
    EXPECT_EQ(margin & 0xFFFFFF, c.margin) << c.what;
  }
  // Bad buffers give no box and read nothing.
  std::vector<uint32_t> small(4, kWhite);
  EXPECT_TRUE(folioUniformMarginBox(nullptr, 64, 16, 16, nullptr).empty());
  EXPECT_TRUE(
      folioUniformMarginBox(reinterpret_cast<uint8_t*>(small.data()), 4, 2, 2, nullptr).empty());
  EXPECT_TRUE(
      folioUniformMarginBox(reinterpret_cast<uint8_t*>(small.data()), 8, 0, 2, nullptr).empty());
}

// A 60 x 80 surface: white, with a 20 x 20 checkerboard picture of 2-pixel
// squares at (20, 30), tagged with the hints given.
cairo_surface_t* checkerPage(intptr_t quality) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 60, 80);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool inPicture = x >= 20 && x < 40 && y >= 30 && y < 50;
      const uint32_t value = !inPicture ? kWhite : ((x / 2 + y / 2) % 2 ? kDark : kGrey);
      std::memcpy(data + y * stride + x * 4, &value, 4);
    }
  cairo_surface_mark_dirty(surface);
  if (quality) folioSetRenderHint(surface, kFolioHintRenderQuality, quality);
  return surface;
}

uint32_t pixelAt(cairo_surface_t* surface, int x, int y) {
  uint32_t value;
  std::memcpy(
      &value,
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4,
      4);
  return value & 0xFFFFFF;
}

FolioCropBox darkBox(cairo_surface_t* surface) {
  int left = 60, top = 80, right = 0, bottom = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x)
      if (pixelAt(surface, x, y) != kWhite) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
      }
  return {left, top, right - left, bottom - top};
}

TEST(FixedAutoCropPaint, PictureIsEnlargedWithTheFilterOfItsHint) {
  // The picture grows to the limit, centred; the margin stays white.
  cairo_surface_t* best = checkerPage(kFolioRenderFull);
  ASSERT_TRUE(folioApplyAutoCrop(best, 200));
  EXPECT_EQ(darkBox(best), (FolioCropBox{10, 20, 40, 40}));
  cairo_surface_t* untagged = checkerPage(0);
  ASSERT_TRUE(folioApplyAutoCrop(untagged, 200));
  // Fast scaling keeps only the picture's own colours; the full-quality filter
  // blends across the squares' edges. Untagged is full quality.
  cairo_surface_t* fast = checkerPage(kFolioRenderFast);
  ASSERT_TRUE(folioApplyAutoCrop(fast, 300));
  std::set<uint32_t> fastColours, bestColours;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) {
      fastColours.insert(pixelAt(fast, x, y));
      bestColours.insert(pixelAt(best, x, y));
      EXPECT_EQ(pixelAt(untagged, x, y), pixelAt(best, x, y));
    }
  EXPECT_EQ(fastColours, (std::set<uint32_t>{kWhite, kGrey, kDark}));
  EXPECT_GT(bestColours.size(), 3u);
  // No crop is due: the surface is left byte for byte.
  cairo_surface_t* page = checkerPage(kFolioRenderFull);
  cairo_surface_t* same = checkerPage(kFolioRenderFull);
  EXPECT_FALSE(folioApplyAutoCrop(page, 100));
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(page), cairo_image_surface_get_data(same),
                        80 * cairo_image_surface_get_stride(page)),
            0);
  cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, 60, 80);
  EXPECT_FALSE(folioApplyAutoCrop(alpha, 200));
  for (cairo_surface_t* s : {best, untagged, fast, page, same, alpha}) cairo_surface_destroy(s);
}

}  // namespace
