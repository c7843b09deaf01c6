// Cubic B-spline scaling (Image::Resample, mode 2): flat images stay flat,
// edges repeat, palette images come out 24-bit with their look, alpha is
// scaled alike, and photographs scaled down and up equal the independent
// scaler tests/oracles/bspline_resample.py within one level per channel.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace bspline_resample_test {
namespace {

using platform::Image;
using platform::ImageColor;

// PPM stores three bytes a pixel, so the loop steps over four and writes the first three, leaving
// alpha out.
void writePpm(const std::string& path, const imagetest::Rgba& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (size_t i = 0; i < image.data.size(); i += 4)
    out.write(reinterpret_cast<const char*>(&image.data[i]), 3);
}

// A file that cannot be opened gives an empty string, which the caller's size check then catches.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BSplineResample, FlatImagesStayFlatAndEdgesRepeat) {
  imagetest::Rgba flat(7, 5);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 7; ++x) flat.set(x, y, 10, 200, 77);
  // One size smaller, one larger and a single pixel. Flat output needs weights that add up to one
  // and edge pixels repeated outwards; neighbours counted as black would darken the border.
  for (auto [w, h] : {std::pair{3u, 2u}, std::pair{19u, 11u}, std::pair{1u, 1u}}) {
    // Resample changes the image in place, so each size starts from a fresh one.
    Image image = imagetest::to_image(flat);
    ASSERT_TRUE(image.Resample(w, h, 2));
    ASSERT_EQ(image.GetWidth(), w);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        ASSERT_EQ(image.GetPixelColor(x, y), (ImageColor{10, 200, 77, 255})) << x << "," << y;
  }
  // One pixel: every neighbour is that pixel.
  imagetest::Rgba one(1, 1);
  one.set(0, 0, 90, 4, 250);
  Image dot = imagetest::to_image(one);
  ASSERT_TRUE(dot.Resample(5, 3, 2));
  // The corner farthest from the origin of the 5 by 3 result.
  EXPECT_EQ(dot.GetPixelColor(4, 2), (ImageColor{90, 4, 250, 255}));
}

TEST(BSplineResample, PaletteAndAlphaImages) {
  imagetest::Rgba two(2, 1);
  two.set(0, 0, 255, 0, 0);
  two.set(1, 0, 0, 0, 255);
  Image palette = imagetest::to_image(two);
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  ASSERT_TRUE(palette.Resample(8, 1, 2));
  // Blends of red and blue are not in the palette, so the result has to be true colour.
  EXPECT_EQ(palette.GetBpp(), 24u);
  // The spline smooths: the ends lean towards their own colour, the middle
  // mixes both evenly.
  EXPECT_GT(palette.GetPixelColor(0, 0).r, palette.GetPixelColor(0, 0).b);
  EXPECT_GT(palette.GetPixelColor(7, 0).b, palette.GetPixelColor(7, 0).r);
  // The source is symmetric with red and blue exchanged, and pixels 3 and 4 of 8 mirror each other
  // about the middle, so the red of one equals the blue of the other.
  EXPECT_EQ(palette.GetPixelColor(3, 0).r, palette.GetPixelColor(4, 0).b);

  Image alpha = imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(30, 6)), true);
  ASSERT_TRUE(alpha.Resample(15, 3, 2));
  ASSERT_TRUE(alpha.AlphaIsValid());
  // The ramp must still rise from left to right, here in the middle row of three.
  EXPECT_LT(alpha.AlphaGet(0, 1), alpha.AlphaGet(14, 1));
  // A width of zero is refused, and so is mode 1 on the next line.
  EXPECT_FALSE(alpha.Resample(0, 3, 2));
  EXPECT_FALSE(alpha.Resample(3, 3, 1));
}

TEST(BSplineResample, EqualsTheIndependentScaler) {
  testsupport::ScratchFolder dir("bspline");
  // Smaller both ways, larger both ways, and one that grows across (9 to 25) while it shrinks down
  // (40 to 7), so a mix-up of the axes shows.
  const struct {
    uint32_t sw, sh, dw, dh;
    uint32_t seed;
  } cases[] = {{60, 80, 36, 48, 2}, {30, 20, 47, 33, 5}, {9, 40, 25, 7, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) +
                 "x" + std::to_string(c.dh));
    const imagetest::Rgba source = imagetest::photo(c.sw, c.sh, c.seed);
    const std::string in = dir.path() + "/in.ppm", out = dir.path() + "/out.ppm";
    writePpm(in, source);
    const testsupport::CommandRun run = testsupport::run_command(
        testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
        testsupport::quoted(std::string(ORACLES_DIR) + "/bspline_resample.py") + " " +
        testsupport::quoted(in) + " " + std::to_string(c.dw) + " " + std::to_string(c.dh) + " " +
        testsupport::quoted(out));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string oracle = readFile(out);
    const std::string header =
        "P6\n" + std::to_string(c.dw) + " " + std::to_string(c.dh) + "\n255\n";
    // For 36 by 48 that is a header of 13 bytes and 5184 of pixels. The exact size matters,
    // because the pointer below walks the string without checks of its own.
    ASSERT_EQ(oracle.size(), header.size() + size_t{c.dw} * c.dh * 3);
    Image image = imagetest::to_image(source);
    ASSERT_TRUE(image.Resample(c.dw, c.dh, 2));
    int worst = 0;
    for (uint32_t y = 0; y < c.dh; ++y)
      for (uint32_t x = 0; x < c.dw; ++x) {
        const ImageColor got = image.GetPixelColor(x, y);
        // Rows run from the top without padding: at width 36, pixel (0, 1) starts 108 bytes after
        // the header. The unsigned view keeps levels above 127 from turning negative.
        const unsigned char* want = reinterpret_cast<const unsigned char*>(oracle.data()) +
                                    header.size() + (size_t{y} * c.dw + x) * 3;
        worst = std::max({worst, std::abs(got.r - want[0]), std::abs(got.g - want[1]),
                          std::abs(got.b - want[2])});
      }
    // One level is left for rounding. The largest difference is kept and checked once per case, so
    // a failure gives one number and not thousands of lines.
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
}  // namespace bspline_resample_test
