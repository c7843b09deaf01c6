// The grey BMP page image: its headers and padding, the one-run and
// row-by-row conversions, the in-place reductions (read back by the image
// kit), what they refuse, and the random squares.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Noise.h"
#include "platform/imagekit/Image.h"
#include "server/imaging/GreyBmp.h"
#include "server/imaging/GreyTables.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t u32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct GFree {
  void operator()(uint8_t* p) const { g_free(p); }
};
using Bmp = std::unique_ptr<uint8_t, GFree>;

// A w x h surface of 32-bit pixels whose grey values are known: blue =
// green = red = the noise byte, so grey equals it.
Bytes grey_surface(int w, int h, int stride, uint32_t seed, Bytes* greys) {
  Bytes surface(size_t(h) * stride, 0xEE);
  const Bytes v = imagingtest::noise(seed, size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &surface[size_t(y) * stride + 4 * x];
      p[0] = p[1] = p[2] = v[y * w + x];
      p[3] = 0;
    }
  if (greys) *greys = v;
  return surface;
}

Bmp make_bmp(int w, int h, int stride, uint32_t seed, Bytes* greys, int32_t& length) {
  const Bytes surface = grey_surface(w, h, stride, seed, greys);
  uint8_t* out = nullptr;
  EXPECT_EQ(folioLensImageUtility_raw32bitToBMPGray(surface.data(), w, h, stride, &out, &length),
            1);
  return Bmp(out);
}

TEST(GreyBmp, HeadersPaletteAndPadding) {
  const struct {
    int width, height, stride, row;
  } cases[] = {{3, 2, 12, 4}, {4, 3, 16, 4}, {5, 1, 20, 8}, {4, 2, 24, 4}, {8, 2, 40, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Bytes greys;
    int32_t length = 0;
    const Bmp bmp = make_bmp(c.width, c.height, c.stride, c.width, &greys, length);
    const uint8_t* b = bmp.get();
    ASSERT_EQ(length, 1078 + c.height * c.row);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 2), "BM");
    EXPECT_EQ(u32(b + 2), uint32_t(length));
    EXPECT_EQ(u32(b + 6), 0u);
    EXPECT_EQ(u32(b + 10), 1078u);
    EXPECT_EQ(u32(b + 14), 40u);
    EXPECT_EQ(int32_t(u32(b + 18)), c.width);
    EXPECT_EQ(int32_t(u32(b + 22)), -c.height);
    EXPECT_EQ(u16(b + 26), 1);
    EXPECT_EQ(u16(b + 28), 8);
    for (int off = 30; off < 54; ++off) EXPECT_EQ(b[off], 0) << off;
    for (int i = 0; i < 256; ++i)
      EXPECT_EQ(u32(b + 54 + 4 * i), uint32_t(i | i << 8 | i << 16)) << i;
    // Pixels row by row (whatever the source stride), padding 0.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.row; ++x)
        EXPECT_EQ(b[1078 + y * c.row + x], x < c.width ? greys[y * c.width + x] : 0)
            << x << "," << y;
  }
}

TEST(GreyBmp, CreateAndRefusedInput) {
  uint8_t* bmp = nullptr;
  uint8_t* pixels = nullptr;
  int32_t length = 0, stride = 0;
  ASSERT_EQ(folioLensImageUtility_createBMPGray(3, 5, &bmp, &length, &pixels, &stride), 1);
  const Bmp owned(bmp);
  EXPECT_EQ(length, 1078 + 5 * 4);
  EXPECT_EQ(stride, 4);
  EXPECT_EQ(pixels, bmp + 1078);
  EXPECT_EQ(int32_t(u32(bmp + 22)), -5);
  EXPECT_EQ(u32(bmp + 54 + 4 * 200), 0xC8C8C8u);
  ASSERT_EQ(folioLensImageUtility_createBMPGray(1, 1, &bmp, &length, nullptr, nullptr), 1);
  g_free(bmp);

  const Bytes surface(64, 0);
  const struct {
    int w, h;
    bool null_pixels, null_out;
  } invalid[] = {
      {0, 1, false, false}, {1, -1, false, false}, {2, 2, true, false}, {2, 2, false, true}};
  for (const auto& c : invalid) {
    testing::internal::CaptureStderr();
    uint8_t* out = nullptr;
    EXPECT_EQ(folioLensImageUtility_raw32bitToBMPGray(c.null_pixels ? nullptr : surface.data(), c.w,
                                                      c.h, 8, c.null_out ? nullptr : &out, &length),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid Input for bmp generation");
    testing::internal::CaptureStderr();
    EXPECT_EQ(folioLensImageUtility_createBMPGray(c.w, c.h, c.null_out ? nullptr : &out, &length,
                                                  nullptr, nullptr),
              c.null_pixels && c.w > 0 ? 1 : 0);
    if (c.null_pixels && c.w > 0) g_free(out);
    testing::internal::GetCapturedStderr();
  }
  // A size whose file length passes 2 GB cannot be allocated.
  testing::internal::CaptureStderr();
  EXPECT_EQ(folioLensImageUtility_createBMPGray(65536, 65536, &bmp, &length, nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't allocate memory");
}

// Reduces a copy of an 8-bit image and returns the new length.
int32_t reduce(Bytes& image, int bits) {
  return bits == 4
             ? folioLensImageUtility_BMPInPlace8BitTo4Bit(image.data(), int32_t(image.size()))
             : folioLensImageUtility_BMPInPlace8BitTo1Bit(image.data(), int32_t(image.size()));
}

// The reductions read back by the image kit give each pixel's high nibble
// (as 17 x nibble) or top bit (as 255 x bit).
TEST(GreyBmp, ReductionsReadBackAsNibblesAndTopBits) {
  for (int w : {1, 3, 4, 5, 17, 33}) {
    for (int bits : {4, 1}) {
      SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(bits) + " bits");
      Bytes greys;
      int32_t length = 0;
      const Bmp bmp = make_bmp(w, 3, 4 * w, w + bits, &greys, length);
      Bytes image(bmp.get(), bmp.get() + length);
      const int32_t reduced = reduce(image, bits);
      const int32_t stride = bits == 4 ? ((w + 7) >> 3) * 4 : ((w + 31) >> 5) * 4;
      ASSERT_EQ(reduced, (bits == 4 ? 118 : 62) + 3 * stride);
      EXPECT_EQ(u32(image.data() + 2), uint32_t(reduced));
      EXPECT_EQ(u16(image.data() + 28), bits);
      EXPECT_EQ(int32_t(u32(image.data() + 22)), -3);
      platform::Image back;
      ASSERT_TRUE(back.Decode(image.data(), size_t(reduced), platform::kImageBmp));
      ASSERT_EQ(back.GetWidth(), uint32_t(w));
      EXPECT_EQ(back.GetBpp(), uint32_t(bits));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t g = greys[y * w + x];
          const uint8_t expected = bits == 4 ? (g >> 4) * 17 : (g >> 7) * 255;
          EXPECT_EQ(back.GetPixelColor(x, y).r, expected) << x << "," << y;
        }
    }
  }
}

// A 5-pixel row becomes 4 bytes of which 3 are written: the third holds the
// fifth pixel and the high nibble of the old row's first padding byte (0).
TEST(GreyBmp, FivePixelRowInFourBits) {
  Bytes greys;
  int32_t length = 0;
  const Bmp bmp = make_bmp(5, 2, 20, 3, &greys, length);
  Bytes image(bmp.get(), bmp.get() + length);
  // Mark the bytes after the packed pixels: they keep whatever was there.
  const Bytes before = image;
  ASSERT_EQ(reduce(image, 4), 118 + 2 * 4);
  for (int r = 0; r < 2; ++r) {
    const uint8_t* row = image.data() + 118 + r * 4;
    const uint8_t* g = greys.data() + r * 5;
    EXPECT_EQ(row[0], (g[0] & 0xF0) | g[1] >> 4);
    EXPECT_EQ(row[1], (g[2] & 0xF0) | g[3] >> 4);
    EXPECT_EQ(row[2], g[4] & 0xF0);
    EXPECT_EQ(row[3], before[118 + r * 4 + 3]) << "not written";
  }
  for (int k = 0; k < 16; ++k) EXPECT_EQ(u32(image.data() + 54 + 4 * k), 0x111111u * k) << k;
}

// Input the reductions refuse: another depth (a 4-bit image), and buffers
// shorter than their headers, palette and declared rows. Each prints the
// message and returns the given length with the buffer unchanged.
TEST(GreyBmp, ReductionsRefuseWhatTheyCannotRead) {
  int32_t length = 0;
  const Bmp bmp = make_bmp(9, 4, 36, 1, nullptr, length);
  const Bytes good(bmp.get(), bmp.get() + length);
  Bytes four = good;
  const int32_t four_length = reduce(four, 4);
  four.resize(four_length);

  struct Case {
    const char* what;
    Bytes image;
  };
  std::vector<Case> cases = {{"4-bit input", four},
                             {"header only", Bytes(good.begin(), good.begin() + 40)},
                             {"no palette", Bytes(good.begin(), good.begin() + 1000)},
                             {"a row short", Bytes(good.begin(), good.end() - 12)},
                             {"empty", {}}};
  Bytes tall = good;
  tall[22] = 0x00;  // height -256: more rows than the buffer holds
  tall[23] = 0xFF;
  cases.push_back({"more rows declared", tall});
  Bytes early = good;
  early[10] = 54;  // pixels inside the palette: the packing would overtake them
  early[11] = 0;
  cases.push_back({"pixels before the palette's end", early});
  Bytes zero = good;
  std::memset(&zero[18], 0, 4);
  cases.push_back({"zero width", zero});
  for (Case& c : cases) {
    for (int bits : {4, 1}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(bits) + " bits");
      Bytes image = c.image;
      testing::internal::CaptureStderr();
      EXPECT_EQ(reduce(image, bits), int32_t(image.size()));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid input image. Conversion skipped");
      EXPECT_EQ(image, c.image);
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(folioLensImageUtility_BMPInPlace8BitTo4Bit(nullptr, 100), 100);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid input image. Conversion skipped");
  // A bottom-up image (positive height) reduces as well.
  Bytes up = good;
  up[22] = 4;
  std::memset(&up[23], 0, 3);
  EXPECT_EQ(reduce(up, 1), 62 + 4 * 4);
}

// With a width that is a multiple of 4, a padded source (stride above
// 4 x width) is still read row by row.
TEST(GreyBmp, OneRunOnlyForPackedSources) {
  Bytes greys;
  int32_t length = 0;
  const Bmp bmp = make_bmp(4, 3, 4 * 4 + 12, 5, &greys, length);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bmp.get()[1078 + i], greys[i]) << i;
}

TEST(GreyBmp, RandomSquaresStayInside) {
  const int stride = 64, rows = 64, size = 16;
  Bytes page(stride * rows, 0);
  folioLensImageUtility_drawRandomSquareInRawBuffer(page.data(), stride, rows, size, 2);
  int white = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < stride; ++x) {
      if (!page[y * stride + x]) continue;
      ++white;
      EXPECT_TRUE(x >= size && x < stride - size && y >= size && y < rows - size) << x << "," << y;
    }
  EXPECT_GE(white, size * size);
  EXPECT_LE(white, 2 * size * size);
  // No position fits: nothing is drawn.
  Bytes small(40 * 40, 0);
  folioLensImageUtility_drawRandomSquareInRawBuffer(small.data(), 40, 40, 16, 3);
  EXPECT_EQ(small, Bytes(40 * 40, 0));
}

}  // namespace
