// A page rectangle painted into a caller's surface, cropped or scaled to
// fit, and the render tree as text.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/PageRendering.h"

namespace page_rendering_test {
namespace {

using namespace paint_test;
using namespace paint_test::colors;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface whiteSurface(int width, int height) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                  cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

uint32_t pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

// A tall page: a red band from y = 300 to 350 on white, in a 200 x 200 view.
class TallPage : public ::testing::Test {
 protected:
  TallPage()
      : page_(
            "<!DOCTYPE html><body style='margin:0'><div style='height:300px'></div>"
            "<div style='height:50px;background:#f00'></div><div style='height:1000px'></div>",
            "text/html", 200, 200, "brevel:/book/tall.html") {}
  FrameView& view() { return *page_.frame()->view(); }
  PicturePage page_;
};

TEST_F(TallPage, ARectangleCroppedOrScaledIntoTheSurface) {
  view().setScrollPosition({0, 40});
  Surface cropped = whiteSurface(200, 100);
  ASSERT_TRUE(paintPageRect(view(), {0, 280, 200, 100}, cropped.get(), SurfaceFit::Crop));
  EXPECT_EQ(pixel(cropped.get(), 100, 19), kWhite);
  EXPECT_EQ(pixel(cropped.get(), 100, 20), kRed);
  EXPECT_EQ(pixel(cropped.get(), 100, 69), kRed);
  EXPECT_EQ(pixel(cropped.get(), 100, 70), kWhite);
  EXPECT_EQ(view().scrollPosition().y, 40);  // the view keeps its place
  // Scaled to fit: 200 x 400 of the page into 100 x 100 is a quarter.
  Surface scaled = whiteSurface(100, 100);
  ASSERT_TRUE(paintPageRect(view(), {0, 0, 200, 400}, scaled.get(), SurfaceFit::ScaleToFit));
  EXPECT_EQ(pixel(scaled.get(), 25, 74), kWhite);
  EXPECT_EQ(pixel(scaled.get(), 25, 76), kRed);
  EXPECT_EQ(pixel(scaled.get(), 25, 86), kRed);
  EXPECT_EQ(pixel(scaled.get(), 25, 88), kWhite);
  EXPECT_EQ(pixel(scaled.get(), 60, 80), kWhite);  // right of the scaled page
}

TEST_F(TallPage, NothingToPaintIntoIsRefused) {
  Surface surface = whiteSurface(10, 10);
  EXPECT_FALSE(paintPageRect(view(), {0, 0, 0, 10}, surface.get(), SurfaceFit::Crop));
  EXPECT_FALSE(paintPageRect(view(), {0, 0, 10, 10}, nullptr, SurfaceFit::Crop));
  Surface failed(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1), cairo_surface_destroy);
  EXPECT_FALSE(paintPageRect(view(), {0, 0, 10, 10}, failed.get(), SurfaceFit::ScaleToFit));
  EXPECT_EQ(pixel(surface.get(), 5, 5), kWhite);
}

TEST(RenderTreeAsText, OneLinePerRendererWithKindNodeAndRectangle) {
  PicturePage page(
      "<!DOCTYPE html><html><body style='margin:8px;font:16px \"DejaVu Sans\"'>"
      "<p style='margin:0;height:20px'>Hi</p><div style='width:50px;height:30px'></div>"
      "</body></html>",
      "text/html", 300, 200, "brevel:/book/tree.html");
  const std::string dump = renderTreeAsText(*page.frame()->view());
  const std::string expected =
      "RenderView at (0,0) size 300x200\n"
      "  RenderBlock {HTML} at (0,0) size 300x66\n"
      "    RenderBlock {BODY} at (8,8) size 284x50\n"
      "      RenderBlock {P} at (8,8) size 284x20\n";
  ASSERT_EQ(dump.substr(0, expected.size()), expected) << dump;
  EXPECT_NE(dump.find("        RenderText {#text} at (8,"), std::string::npos) << dump;
  EXPECT_NE(dump.find("      RenderBlock {DIV} at (8,28) size 50x30\n"), std::string::npos) << dump;
  FrameView empty(10, 10);
  EXPECT_EQ(renderTreeAsText(empty), "");
  // A page far taller than an int counts (a broken picture of the largest
  // height in quirks-mode vertical text) is written with the sizes
  // saturated (the conversion was undefined; found by fuzzing).
  PicturePage tall("<div style='writing-mode:vertical-rl'><img alt=n width=9 height=3777777777>",
                   "text/html", 300, 200, "brevel:/book/tall.html");
  const std::string tallDump = renderTreeAsText(*tall.frame()->view());
  EXPECT_EQ(tallDump.substr(0, tallDump.find('\n')), "RenderView at (0,0) size 300x1000000000")
      << tallDump;
}

}  // namespace
}  // namespace page_rendering_test
