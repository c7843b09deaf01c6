// EXIF orientations of JPEG pictures: read from the picture's first image
// directory (either byte order), nothing from malformed or cut bytes, and
// the picture shown turned or mirrored as they say (a quarter turn swaps
// its width and height), in an img and as a background, unless
// image-orientation is none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/imagekit/Image.h"
#include "platform/webengine/ImageDecoder.h"
#include "platform/webengine/ImageOrientation.h"

namespace image_orientation_test {
namespace {

using namespace WebCore;
using namespace paint_test;

// A 16 x 8 JPEG: its left half red, its right half blue.
std::string twoColourJPEG() {
  auto bitmap = ImageBuffer::create(16, 8);
  bitmap->clear(Color(0xFF0000FF));
  bitmap->context()->fillRect(IntRect{0, 0, 8, 8}, Color(0xFFFF0000));
  const std::string png = bitmap->toPNG();
  platform::Image image;
  EXPECT_TRUE(image.Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 0));
  std::vector<uint8_t> jpeg;
  EXPECT_TRUE(image.EncodeJpeg(jpeg, 95));
  return std::string(jpeg.begin(), jpeg.end());
}

std::string le16(unsigned v) {
  return {char(v & 0xFF), char(v >> 8)};
}
std::string be16(unsigned v) {
  return {char(v >> 8), char(v & 0xFF)};
}

// The picture with an EXIF segment after its start whose directory holds
// the orientation entry (tag, type, count, value), written in either order.
std::string withExif(const std::string& jpeg, unsigned value, bool little = true,
                     unsigned type = 3) {
  auto u16 = [&](unsigned v) { return little ? le16(v) : be16(v); };
  auto u32 = [&](unsigned v) {
    return little ? le16(v & 0xFFFF) + le16(v >> 16) : be16(v >> 16) + be16(v & 0xFFFF);
  };
  const std::string tiff = (little ? "II" : "MM") + u16(42) + u32(8) + u16(1) + u16(0x0112) +
                           u16(type) + u32(1) + u16(value) + u16(0) + u32(0);
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  return jpeg.substr(0, 2) + "\xFF\xE1" + be16(unsigned(payload.size() + 2)) + payload +
         jpeg.substr(2);
}

TEST(ImageOrientation, ReadFromTheFirstDirectory) {
  const std::string jpeg = twoColourJPEG();
  for (unsigned value = 1; value <= 8; ++value) {
    EXPECT_EQ(exifOrientation(withExif(jpeg, value, true)), int(value));
    EXPECT_EQ(exifOrientation(withExif(jpeg, value, false)), int(value));
  }
  const std::string six = withExif(jpeg, 6);
  struct Case {
    const char* what;
    std::string bytes;
  } ones[] = {
      {"no EXIF", jpeg},
      {"no JPEG", "\x89PNG\r\n\x1a\n"},
      {"a value past 8", withExif(jpeg, 9)},
      {"a LONG, not a SHORT", withExif(jpeg, 6, true, 4)},
      {"a segment longer than the bytes", six.substr(0, 2) + "\xFF\xE1\xFF\xFF" + six.substr(6)},
      {"a directory past its segment",
       six.substr(0, 16) + std::string("\x00\x00\x00\x40", 4) + six.substr(20)},
      // After the start of the scan nothing more is read.
      {"behind the picture's data", jpeg.substr(0, 2) + "\xFF\xDA" + withExif(jpeg, 6).substr(2)},
  };
  for (const Case& c : ones) EXPECT_EQ(exifOrientation(c.bytes), 1) << c.what;
  // Cut anywhere: a value, and no read past the bytes (ASan).
  for (size_t cut = 0; cut < 60; ++cut) {
    const int value = exifOrientation(six.substr(0, cut));
    EXPECT_TRUE(value == 1 || value == 6) << cut;
  }
}

// Where the picture's red half is shown, per orientation.
TEST(ImageOrientation, ThePictureIsShownTurnedOrMirrored) {
  const std::string jpeg = twoColourJPEG();
  enum Side { Left, Right, Top, Bottom };
  const Side red[9] = {Left, Left, Right, Right, Left, Top, Top, Bottom, Bottom};
  auto reddish = [](uint32_t p) { return ((p >> 16) & 0xFF) > 180 && (p & 0xFF) < 80; };
  for (int value = 1; value <= 8; ++value) {
    SCOPED_TRACE(value);
    cairo_surface_t* surface = decodeImageSurface(withExif(jpeg, unsigned(value)));
    ASSERT_TRUE(surface);
    const int w = cairo_image_surface_get_width(surface),
              h = cairo_image_surface_get_height(surface);
    EXPECT_EQ(w, value >= 5 ? 8 : 16);
    EXPECT_EQ(h, value >= 5 ? 16 : 8);
    auto at = [&](int x, int y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
      return row[x];
    };
    const bool across = red[value] == Left || red[value] == Right;
    const int nearX = across ? 2 : w / 2, nearY = across ? h / 2 : 2;
    const int farX = across ? w - 3 : w / 2, farY = across ? h / 2 : h - 3;
    const bool nearRed = red[value] == Left || red[value] == Top;
    EXPECT_EQ(reddish(at(nearX, nearY)), nearRed);
    EXPECT_EQ(reddish(at(farX, farY)), !nearRed);
    cairo_surface_destroy(surface);
  }
}

// An img of a picture turned a quarter clockwise is 8 wide and 16 high, its
// red half on top.
TEST(ImageOrientation, AnImgTakesTheTurnedSize) {
  ImageHost host({{"brevel:/book/images/turned.jpg", withExif(twoColourJPEG(), 6), "image/jpeg"}});
  auto bitmap = paintHtml(
      "<!DOCTYPE html><body style='margin:0'><img src='../images/turned.jpg' "
      "style='display:block'>",
      40, 40);
  ASSERT_TRUE(bitmap);
  auto reddish = [](uint32_t p) { return ((p >> 16) & 0xFF) > 180 && (p & 0xFF) < 80; };
  auto bluish = [](uint32_t p) { return (p & 0xFF) > 180 && ((p >> 16) & 0xFF) < 80; };
  EXPECT_TRUE(reddish(bitmap->pixelAt(4, 3)));
  EXPECT_TRUE(bluish(bitmap->pixelAt(4, 12)));
  EXPECT_EQ(bitmap->pixelAt(12, 4), colors::kWhite);  // past its width
  EXPECT_EQ(bitmap->pixelAt(4, 20), colors::kWhite);  // below its height
}

// image-orientation: none shows the picture as stored (16 wide, 8 high,
// red on the left) in an img, as a background and in what inherits it;
// from-image (and a value not taken) turns it.
TEST(ImageOrientation, NoneShowsThePictureAsStored) {
  ImageHost host({{"brevel:/book/images/turned.jpg", withExif(twoColourJPEG(), 6), "image/jpeg"}});
  auto reddish = [](uint32_t p) { return ((p >> 16) & 0xFF) > 180 && (p & 0xFF) < 80; };
  auto bluish = [](uint32_t p) { return (p & 0xFF) > 180 && ((p >> 16) & 0xFF) < 80; };
  const struct {
    const char* what;
    const char* body;
    bool stored;
  } cases[] = {
      {"an img", "<img src='../images/turned.jpg' style='display:block;image-orientation:none'>",
       true},
      {"inherited",
       "<div style='image-orientation:none'><img src='../images/turned.jpg' "
       "style='display:block'></div>",
       true},
      {"a background",
       "<div style='width:20px;height:20px;background:url(../images/turned.jpg) no-repeat;"
       "image-orientation:none'></div>",
       true},
      {"from-image",
       "<img src='../images/turned.jpg' style='display:block;"
       "image-orientation:from-image'>",
       false},
      {"an angle is not taken",
       "<img src='../images/turned.jpg' style='display:block;"
       "image-orientation:90deg'>",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bitmap = paintHtml(std::string("<!DOCTYPE html><body style='margin:0'>") + c.body, 40, 40);
    ASSERT_TRUE(bitmap);
    if (c.stored) {
      EXPECT_TRUE(reddish(bitmap->pixelAt(3, 4)));
      EXPECT_TRUE(bluish(bitmap->pixelAt(12, 4)));
      EXPECT_EQ(bitmap->pixelAt(4, 12), colors::kWhite);  // below its height
    } else {
      EXPECT_TRUE(reddish(bitmap->pixelAt(4, 3)));
      EXPECT_TRUE(bluish(bitmap->pixelAt(4, 12)));
      EXPECT_EQ(bitmap->pixelAt(12, 4), colors::kWhite);  // past its width
    }
  }
}

}  // namespace
}  // namespace image_orientation_test
