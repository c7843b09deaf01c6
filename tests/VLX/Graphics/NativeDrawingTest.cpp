// Fills and image drawing on cairo surfaces through NativeGCHelper, against
// pictures that tests/oracles/blit_images.py builds pixel by pixel, compared
// with ImageMagick's compare (AE: the number of differing pixels).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VLX/Graphics/Bitmap.h"
#include "VLX/GraphicsInternal/BitmapUtils.h"
#include "VLX/GraphicsInternal/NativeGCHelper.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using namespace VLX::Graphics;
using testsupport::quoted;
using VLX::GraphicsInternal::NativeGCHelper;
using ZTM::Foundation::Rectangle;

// Its presence decides whether the fixture's tests run. The Python oracle is not checked
// beforehand; a failure there shows up as -1 from differingPixels.
const char* const kCompare = "/usr/bin/compare";

// The oracle's test image, `width` x `height`, in the byte order with
// `bpp` bytes per pixel, rows padded to 4 bytes, bottom-up when asked.
std::vector<unsigned char> testImage(int width, int height, EColorByteOrder order, int bpp,
                                     bool bottomUp) {
  // Rounds the row up to a multiple of 4: 13 pixels of 3 bytes are 39 bytes and take 40, 10 pixels
  // take 32 instead of 30.
  const size_t stride = (static_cast<size_t>(width) * bpp + 3) & ~size_t{3};
  // The padding keeps the value 0xEE, so a blit that ignores the padding draws wrong colours
  // instead of passing unnoticed.
  std::vector<unsigned char> pixels(stride * height, 0xEE);
  const bool redFirst = VLX::GraphicsInternal::isRedFirst(order);
  for (int y = 0; y < height; ++y) {
    // Bottom-up puts picture row 0 into the last row in memory; the picture itself stays the same.
    unsigned char* row = pixels.data() + stride * (bottomUp ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      // Must match the formula in the oracle, or no picture agrees. Pixel (1, 0) is r 37, g 5, b
      // 117, so neighbouring pixels and swapped channels are easy to tell apart.
      const unsigned char r = (37 * x + 11 * y) % 256, g = (5 * x + 53 * y) % 256,
                          b = (17 * x + 29 * y + 100) % 256;
      unsigned char* p = row + x * bpp;
      p[0] = redFirst ? r : b;
      p[1] = g;
      p[2] = redFirst ? b : r;
      // Deliberately neither 0 nor 255. The blit tests expect the same picture whether or not the
      // order has alpha, so this byte must not affect the colours.
      if (bpp == 4) p[3] = 0x55;
    }
  }
  return pixels;
}

class NativeDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCompare)) GTEST_SKIP() << "ImageMagick is not installed";
  }

  // Writes the bitmap as PPM, reading its bytes in its recorded order.
  std::string writePPM(const IBitmap& bitmap, const std::string& name) {
    const std::string path = folder.file(name);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << bitmap.getWidth() << " " << bitmap.getHeight() << "\n255\n";
    // Goes by the order recorded in the bitmap, so a wrongly recorded order shows up as swapped
    // red and blue.
    const bool redFirst = VLX::GraphicsInternal::isRedFirst(bitmap.getColorByteOrder());
    const unsigned char* p = bitmap.getPixels();
    // Steps through the pixels without a gap, which relies on rows of exactly width * 4 bytes.
    for (int i = 0; i < bitmap.getWidth() * bitmap.getHeight(); ++i, p += 4) {
      const char rgb[3] = {static_cast<char>(redFirst ? p[0] : p[2]), static_cast<char>(p[1]),
                           static_cast<char>(redFirst ? p[2] : p[0])};
      out.write(rgb, 3);
    }
    return path;
  }

  // The number of pixels in which the bitmap differs from the oracle's
  // picture of the operations on a 100 x 100 canvas; -1 when a tool failed.
  long differingPixels(const IBitmap& bitmap, const std::string& background,
                       const std::string& operations) {
    // Each call writes over the two pictures of the call before, so one test may compare several
    // bitmaps in turn.
    const std::string ours = writePPM(bitmap, "ours.ppm");
    const std::string theirs = folder.file("theirs.ppm");
    const auto built = testsupport::run_command(
        quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/blit_images.py") +
        " " + quoted(theirs) + " 100 100 " + background + " " + operations);
    if (built.status != 0) return -1;
    // compare prints the count on its error stream, hence 2>&1, and null: discards the difference
    // picture. Its exit status is not tested, because it is also non-zero when the pictures merely
    // differ; unreadable output gives -1 instead.
    const auto compared = testsupport::run_command(
        quoted(kCompare) + " -metric AE " + quoted(ours) + " " + quoted(theirs) + " null: 2>&1");
    long count = -1;
    if (std::sscanf(compared.out.c_str(), "%ld", &count) != 1) return -1;
    return count;
  }

  testsupport::ScratchFolder folder{"vlx-drawing"};
};

// A 100 x 100 bitmap with a bitmap context over it, white.
struct Canvas {
  // Declared before the surface, which draws into its pixels, so it is destroyed after it.
  Bitmap bitmap{100, 100};
  std::unique_ptr<platform::graphics::BitmapContext> surface;
  Canvas() {
    // 400 is the row length in bytes, 100 pixels of 4 bytes, the same layout that writePPM walks.
    surface = platform::graphics::BitmapContext::over(bitmap.getPixels(), 100, 100, 400);
    // The byte order depends on the platform's surface, so it is asked for and recorded; writePPM
    // needs it to find red and blue.
    bitmap.setColorByteOrder(platform::graphics::surfaceWritesRedFirst() ? eColorByteOrderRGBX
                                                                         : eColorByteOrderBGRX);
    // The oracle starts from the background ffffff, so pixels that no operation touches must be
    // white here too.
    NativeGCHelper().fillRectangle(surface->context(), Rectangle(0, 0, 100, 100),
                                   Rectangle(0, 0, 100, 100), 255, 255, 255);
  }
  NativeGraphicsContext context() const { return surface->context(); }
  const IBitmap& done() {
    // Drawing may still be pending in the surface, so it is flushed before anyone reads the
    // bitmap's bytes.
    surface->flush();
    return bitmap;
  }
};

TEST_F(NativeDrawingTest, Fills) {
  Canvas canvas;
  const NativeGCHelper gc;
  // Just the overlap of the two rectangles is painted: x from 30 to 60 and y from 40 to 60, which
  // is 30 x 20 pixels.
  gc.fillRectangle(canvas.context(), Rectangle(10, 10, 50, 50), Rectangle(30, 40, 60, 60), 0x12,
                   0x80, 0xFE);
  // Must paint nothing, as the rectangles do not meet. The next call has zero width and the last
  // one a null context; all three are absent from the oracle's operations and black pixels from
  // them would be counted.
  gc.fillRectangle(canvas.context(), Rectangle(0, 0, 20, 20), Rectangle(50, 50, 10, 10), 0, 0, 0);
  gc.fillRectangle(canvas.context(), Rectangle(0, 0, 100, 100), Rectangle(5, 5, 0, 10), 0, 0, 0);
  gc.fillRectangle(canvas.context(), Rectangle(0, 0, 100, 100), Rectangle(70, 0, 30, 5), 1, 2, 3);
  gc.fillRectangle(nullptr, Rectangle(0, 0, 100, 100), Rectangle(0, 0, 100, 100), 0, 0, 0);
  EXPECT_EQ(
      differingPixels(canvas.done(), "ffffff",
                      "fill:10,10,50,50:30,40,60,60:1280fe fill:0,0,100,100:70,0,30,5:010203"),
      0);
}

// All six memory layouts are compared with one and the same oracle picture, since order, pixel
// size and row direction must not change what is seen.
TEST_F(NativeDrawingTest, BlitsInEveryOrderAndRowDirection) {
  const struct {
    EColorByteOrder order;
    int bpp;
    bool bottomUp;
  } kSources[] = {
      {eColorByteOrderRGBX, 4, false}, {eColorByteOrderBGRX, 4, true},
      {eColorByteOrderRGBA, 4, true},  {eColorByteOrderBGRA, 4, false},
      {eColorByteOrderRGBX, 3, true},  {eColorByteOrderBGRX, 3, false},
  };
  for (const auto& s : kSources) {
    // A new white canvas for each layout, so that a correct earlier picture cannot cover up a
    // wrong one.
    Canvas canvas;
    const NativeGCHelper gc;
    const auto small = testImage(10, 10, s.order, s.bpp, s.bottomUp);
    const auto odd = testImage(13, 7, s.order, s.bpp, s.bottomUp);
    // Clipped to its top-left 5 x 5 pixels at (95, 95).
    gc.blitRGBBuffer(canvas.context(), Rectangle(0, 0, 100, 100), small.data(), s.order, 10, 10, 95,
                     95, s.bpp, s.bottomUp);
    // The picture starts at (15, 18) but the clip at (20, 20), so 5 columns and 2 rows are cut off
    // and 8 x 5 pixels remain. The source must be read from that offset, in bottom-up images too.
    gc.blitRGBBuffer(canvas.context(), Rectangle(20, 20, 30, 30), odd.data(), s.order, 13, 7, 15,
                     18, s.bpp, s.bottomUp);
    gc.blitRGBBuffer(canvas.context(), Rectangle(0, 0, 100, 100), odd.data(), s.order, 13, 7, 60,
                     10, s.bpp, s.bottomUp);
    gc.blitRGBBuffer(canvas.context(), Rectangle(0, 0, 50, 50), odd.data(), s.order, 13, 7, 70, 70,
                     s.bpp, s.bottomUp);  // outside the clip
    EXPECT_EQ(differingPixels(canvas.done(), "ffffff",
                              "blit:0,0,100,100:10,10:95,95 blit:20,20,30,30:13,7:15,18 "
                              "blit:0,0,100,100:13,7:60,10"),
              0)
        << s.order << " " << s.bpp << " " << s.bottomUp;
  }
}

TEST_F(NativeDrawingTest, ScaledImagesWithinATolerance) {
  Canvas canvas;
  const NativeGCHelper gc;
  const auto image = testImage(20, 10, eColorByteOrderBGRX, 4, true);
  // Enlarges exactly threefold, from 20 x 10 to 60 x 30.
  gc.stretchBlitRGBBuffer(canvas.context(), Rectangle(0, 0, 60, 30), Rectangle(0, 0, 20, 10),
                          image.data(), eColorByteOrderBGRX, 20, 10, 4, true);
  // The source rectangle reaches past the 20 x 10 image, from 5 to 35 across and from 2 to 32
  // down, and the factors are uneven: 1.5 across and 5/3 down.
  gc.stretchBlitRGBBuffer(canvas.context(), Rectangle(10, 40, 45, 50), Rectangle(5, 2, 30, 30),
                          image.data(), eColorByteOrderBGRX, 20, 10, 4, true);
  // Two bytes per pixel must draw nothing. The oracle has no such operation, so the area has to
  // stay white.
  gc.stretchBlitRGBBuffer(canvas.context(), Rectangle(70, 70, 10, 10), Rectangle(0, 0, 20, 10),
                          image.data(), eColorByteOrderBGRX, 20, 10, 2, true);  // no such size
  const long differing =
      differingPixels(canvas.done(), "ffffff",
                      "stretch:0,0,60,30:0,0,20,10:20,10 stretch:10,40,45,50:5,2,30,30:20,10");
  // A failed tool gives -1, which the upper limit below would let through.
  ASSERT_GE(differing, 0);
  // Only pixel centres that fall on a source pixel's edge may round the
  // other way: at most a row and a column of each picture.
  EXPECT_LE(differing, 30 + 60 + 50 + 45);
}

TEST_F(NativeDrawingTest, IntoABitmapInTheTargetOrder) {
  // Three targets, two of them with alpha, each filled from a source of 3 bytes per pixel that has
  // no alpha of its own.
  for (EColorByteOrder target : {eColorByteOrderRGBX, eColorByteOrderBGRA, eColorByteOrderRGBA}) {
    Bitmap bitmap(100, 100);
    const auto image = testImage(100, 100, eColorByteOrderRGBX, 3, false);
    const NativeGCHelper gc;
    gc.stretchBlitRGBBuffer(bitmap, target, Rectangle(0, 0, 100, 100), Rectangle(0, 0, 100, 100),
                            image.data(), eColorByteOrderRGBX, 100, 100, 3, false);
    EXPECT_EQ(bitmap.getColorByteOrder(), target);
    if (VLX::GraphicsInternal::hasAlpha(target)) {
      // Samples the alpha byte of pixel 57 in the top row, at offset 231. It must be opaque, and
      // the PPM comparison below would miss a wrong value because it leaves the fourth byte out.
      EXPECT_EQ(bitmap.getPixels()[4 * 57 + 3], 0xFF);
    }
    // writePPM follows the recorded order, so the same picture is expected for every target.
    EXPECT_EQ(differingPixels(bitmap, "ffffff", "blit:0,0,100,100:100,100:0,0"), 0) << target;
  }
  // With no pixels the call must return before it touches the null source, and without recording
  // the target order: the bitmap keeps RGBX although RGBA was asked for.
  Bitmap none(0, 0);
  NativeGCHelper().stretchBlitRGBBuffer(none, eColorByteOrderRGBA, Rectangle(0, 0, 1, 1),
                                        Rectangle(0, 0, 1, 1), nullptr, eColorByteOrderRGBX, 1, 1,
                                        4, false);
  EXPECT_EQ(none.getColorByteOrder(), eColorByteOrderRGBX);
}

}  // namespace
