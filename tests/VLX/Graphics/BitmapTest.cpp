// Bitmaps (sizes, the pixel limit, resizing), colours (pixel values, the
// stream form) and the conversion between byte orders.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "VLX/Graphics/Bitmap.h"
#include "VLX/Graphics/RGBColor.h"
#include "VLX/GraphicsInternal/BitmapUtils.h"

namespace {

using namespace VLX::Graphics;
using VLX::GraphicsInternal::convertBitmap;

TEST(Bitmap, SizesAndThePixelLimit) {
  // The limit lies at 16384 x 16384 = 268435456 pixels, and one more column is refused. 70000 x
  // 70000 and 0x7FFFFFFF x 2 do not fit a 32-bit int, so a wrapped product must not pass for a
  // small size. -5 x -5 gives a positive 25, so the sides have to be checked one by one.
  const struct {
    int width, height;
    bool pixels;
  } kCases[] = {
      {10, 10, true},       {0, 10, false},        {10, 0, false},
      {-5, -5, false},      {-5, 5, false},        {70000, 70000, false},
      {16384, 16384, true}, {16385, 16384, false}, {0x7FFFFFFF, 2, false},
  };
  for (const auto& c : kCases) {
    Bitmap b(c.width, c.height);
    // A refused size still reports the width and height asked for, so a null pixel pointer is the
    // sign of failure, not the dimensions.
    EXPECT_EQ(b.getPixels() != nullptr, c.pixels) << c.width << "x" << c.height;
    EXPECT_EQ(b.getWidth(), c.width);
    EXPECT_EQ(b.getHeight(), c.height);
    EXPECT_EQ(b.getColorByteOrder(), eColorByteOrderRGBX);
  }
}

TEST(Bitmap, ResizeKeepsAnArrayWithRoom) {
  Bitmap b(10, 10);
  unsigned char* pixels = b.getPixels();
  ASSERT_TRUE(pixels);
  // The marker shows that shrinking neither replaces the array nor clears its first byte.
  pixels[0] = 42;
  b.resize(5, 5);
  EXPECT_EQ(b.getPixels(), pixels);
  EXPECT_EQ(b.getPixels()[0], 42);
  EXPECT_EQ(b.getWidth(), 5);
  b.resize(10, 10);  // still fits the array
  EXPECT_EQ(b.getPixels(), pixels);
  // 20 x 20 needs 1600 bytes where the array was made for 400. The old pointer is not used from
  // here on, as growing may move the pixels.
  b.resize(20, 20);
  ASSERT_TRUE(b.getPixels());
  b.getPixels()[20 * 20 * 4 - 1] = 1;  // the whole new array is there
  // A refused resize drops the pixels yet records the new size; the 2 x 2 resize after it shows
  // that the bitmap can be used again.
  b.resize(70000, 70000);
  EXPECT_FALSE(b.getPixels());
  EXPECT_EQ(b.getWidth(), 70000);
  b.resize(2, 2);
  ASSERT_TRUE(b.getPixels());
  Bitmap empty(0, 10);
  empty.resize(0, 5);
  EXPECT_FALSE(empty.getPixels());
}

TEST(RGBColor, PixelValues) {
  const RGBColor c(0x33, 0x11, 0x22);
  // The arguments are red, green and blue. In BGRX red is in bits 16 to 23 and blue in the lowest
  // byte, giving 0x00331122; the RGB orders swap these two. Orders with A set the top byte to
  // 0xFF, those with X leave it 0, and a number outside the four orders gives 0.
  const struct {
    int order;
    unsigned int value;
  } kCases[] = {{eColorByteOrderBGRX, 0x00331122},
                {eColorByteOrderRGBX, 0x00221133},
                {eColorByteOrderBGRA, 0xFF331122},
                {eColorByteOrderRGBA, 0xFF221133},
                {4, 0},
                {-1, 0}};
  for (const auto& k : kCases)
    EXPECT_EQ(c.asUint32(static_cast<EColorByteOrder>(k.order)), k.value) << k.order;
  EXPECT_EQ(RGBColor(0x33, 0x11, 0x11).asUint32(eColorByteOrderRGBA), 0xFF111133u);
  EXPECT_EQ(RGBColor(0x33, 0x11, 0x11).asUint32(eColorByteOrderBGRX), 0x00331111u);
  // Stored little-endian, the value lays the bytes out in the order's names.
  const unsigned int v = c.asUint32(eColorByteOrderBGRA);
  unsigned char bytes[4];
  std::memcpy(bytes, &v, 4);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4),
            (std::vector<unsigned char>{0x22, 0x11, 0x33, 0xFF}));
}

TEST(RGBColor, StreamFormAndComparison) {
  std::ostringstream out;
  EXPECT_TRUE(RGBColor(1, 2, 3).serialize(out));
  // The explicit length of 4 is needed because the fourth byte written is zero, where a plain C
  // string would end.
  EXPECT_EQ(out.str(), std::string("\x01\x02\x03\x00", 4));
  // The fourth byte, 6, has no part in the colour: the result equals RGBColor(9, 8, 7).
  std::istringstream in(std::string("\x09\x08\x07\x06", 4));
  RGBColor c(0, 0, 0);
  EXPECT_TRUE(c.deserialize(in));
  EXPECT_TRUE(c == RGBColor(9, 8, 7));
  EXPECT_TRUE(c != RGBColor(9, 8, 6));
  std::istringstream shortIn("\x01");
  EXPECT_TRUE(c.deserialize(shortIn));  // true whatever the stream says
  // The state of the stream is what tells a caller about short input, since the return value does
  // not.
  EXPECT_FALSE(shortIn.good());
}

// A 3 x 2 bitmap whose pixel i holds the bytes 10i, 10i+1, 10i+2, 10i+3.
std::unique_ptr<Bitmap> numbered(EColorByteOrder order) {
  auto b = std::make_unique<Bitmap>(3, 2);
  for (int i = 0; i < 6 * 4; ++i)
    b->getPixels()[i] = static_cast<unsigned char>(i / 4 * 10 + i % 4);
  // Setting the order relabels the bitmap and leaves the bytes as they were filled; the conversion
  // cases rely on that.
  b->setColorByteOrder(order);
  return b;
}

// Pixels are counted row by row with no padding between rows, so in the 3 x 2 bitmap number 5 is x
// = 2, y = 1.
std::vector<unsigned char> pixel(const Bitmap& b, int i) {
  return std::vector<unsigned char>(b.getPixels() + i * 4, b.getPixels() + i * 4 + 4);
}

TEST(BitmapUtils, ConvertBitmap) {
  using V = std::vector<unsigned char>;
  // Going between RGB and BGR swaps bytes 0 and 2, so 50, 51, 52 becomes 52, 51, 50. A target with
  // A sets byte 3 to 255, and one with X keeps it. The rectangle is clipped to the bitmap: 10 x 10
  // from (2, 1) leaves pixel 5, and 2 x 2 from (-1, -1) leaves pixel 0.
  const struct {
    const char* name;
    EColorByteOrder from, to;
    int x, y, w, h;
    V first;  // pixel 0 afterwards
    V last;   // pixel 5 afterwards
    // The order is recorded for the bitmap as a whole, even when the rectangle covered one pixel.
    // If nothing is left after clipping, the old order stays.
    EColorByteOrder recorded;
  } kCases[] = {
      {"RGBX to BGRA",
       eColorByteOrderRGBX,
       eColorByteOrderBGRA,
       0,
       0,
       3,
       2,
       {2, 1, 0, 255},
       {52, 51, 50, 255},
       eColorByteOrderBGRA},
      {"RGBX to RGBA",
       eColorByteOrderRGBX,
       eColorByteOrderRGBA,
       0,
       0,
       3,
       2,
       {0, 1, 2, 255},
       {50, 51, 52, 255},
       eColorByteOrderRGBA},
      {"BGRA to RGBX",
       eColorByteOrderBGRA,
       eColorByteOrderRGBX,
       0,
       0,
       3,
       2,
       {2, 1, 0, 3},
       {52, 51, 50, 53},
       eColorByteOrderRGBX},
      {"BGRX to RGBX",
       eColorByteOrderBGRX,
       eColorByteOrderRGBX,
       0,
       0,
       3,
       2,
       {2, 1, 0, 3},
       {52, 51, 50, 53},
       eColorByteOrderRGBX},
      {"same order",
       eColorByteOrderBGRX,
       eColorByteOrderBGRX,
       0,
       0,
       3,
       2,
       {0, 1, 2, 3},
       {50, 51, 52, 53},
       eColorByteOrderBGRX},
      {"outside",
       eColorByteOrderRGBX,
       eColorByteOrderBGRA,
       5,
       5,
       3,
       3,
       {0, 1, 2, 3},
       {50, 51, 52, 53},
       eColorByteOrderRGBX},
      {"last pixel only, clipped",
       eColorByteOrderRGBX,
       eColorByteOrderBGRX,
       2,
       1,
       10,
       10,
       {0, 1, 2, 3},
       {52, 51, 50, 53},
       eColorByteOrderBGRX},
      {"negative origin",
       eColorByteOrderRGBX,
       eColorByteOrderBGRX,
       -1,
       -1,
       2,
       2,
       {2, 1, 0, 3},
       {50, 51, 52, 53},
       eColorByteOrderBGRX},
  };
  for (const auto& c : kCases) {
    auto owned = numbered(c.from);
    Bitmap& b = *owned;
    convertBitmap(b, c.to, c.x, c.y, c.w, c.h);
    EXPECT_EQ(pixel(b, 0), c.first) << c.name;
    EXPECT_EQ(pixel(b, 5), c.last) << c.name;
    EXPECT_EQ(b.getColorByteOrder(), c.recorded) << c.name;
  }
  // A bitmap without pixels is left alone and keeps its initial order, although another one was
  // asked for.
  Bitmap none(0, 5);
  convertBitmap(none, eColorByteOrderBGRA, 0, 0, 5, 5);
  EXPECT_EQ(none.getColorByteOrder(), eColorByteOrderRGBX);
}

}  // namespace
