// The TIFF and JPEG 2000 readers on files written by libtiff's writer and
// openjpeg's encoder: every layout the kit is asked to read gives back the
// pixels written.
#include <gtest/gtest.h>

#include "CodecWriters.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"

namespace {

using imagetest::Rgba;
using platform::Image;

// A failed decode is recorded but does not stop the test: the image comes back as it is, and the
// caller's own checks run on it too.
Image decode_file(const std::string& path) {
  const std::vector<uint8_t> bytes = imagetest::read_file(path);
  Image image;
  EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), 0)) << path;
  return image;
}

// Grey pixels as the grey layouts store them (the red sample), with the
// alpha kept.
Rgba as_grey(Rgba image) {
  // Four bytes a pixel, alpha last and left alone: (10, 20, 30, 40) becomes (10, 10, 10, 40). The
  // image is taken by value, so the caller's pixels stay as they were.
  for (size_t i = 0; i < image.data.size(); i += 4)
    image.data[i + 1] = image.data[i + 2] = image.data[i];
  return image;
}

TEST(TiffDecode, LayoutsAndCompressions) {
  imagetest::ScratchDir dir;
  const Rgba photo = imagetest::photo(37, 21);
  const Rgba clear = imagetest::with_alpha_ramp(photo);
  struct Case {
    const char* name;
    imagetest::TiffLayout layout;
    const Rgba* pixels;
    // The depth the decoded image reports, not the file's: 16-bit samples come back as 24, and so
    // does rgba, whose alpha shows through AlphaIsValid instead.
    uint32_t bpp;
    bool grey;
    bool alpha;
  };
  const Case cases[] = {
      {"rgb", {3, 8, COMPRESSION_NONE, 0, false, 1}, &photo, 24, false, false},
      {"rgb_lzw", {3, 8, COMPRESSION_LZW, 0, false, 1}, &photo, 24, false, false},
      {"rgb_deflate_tiled",
       {3, 8, COMPRESSION_ADOBE_DEFLATE, 0, true, 1},
       &photo,
       24,
       false,
       false},
      {"rgb_packbits", {3, 8, COMPRESSION_PACKBITS, 0, false, 1}, &photo, 24, false, false},
      {"rgb_16bit", {3, 16, COMPRESSION_NONE, 0, false, 1}, &photo, 24, false, false},
      {"grey", {1, 8, COMPRESSION_LZW, 0, false, 1}, &photo, 8, true, false},
      {"rgba", {4, 8, COMPRESSION_LZW, 0, false, 1}, &clear, 24, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".tif");
    // Without a file there is nothing to decode, so a failed write ends the test, where a wrong
    // property below lets the next layouts run.
    ASSERT_TRUE(imagetest::write_tiff(path, *c.pixels, c.layout));
    const Image image = decode_file(path);
    EXPECT_EQ(image.GetType(), platform::kImageTiff);
    EXPECT_EQ(image.GetBpp(), c.bpp);
    EXPECT_EQ(image.IsGrayScale(), c.grey);
    EXPECT_EQ(image.AlphaIsValid(), c.alpha);
    const Rgba expected = c.grey ? as_grey(*c.pixels) : *c.pixels;
    const Rgba got = imagetest::from_image(image);
    if (c.alpha) {
      // Colour goes through premultiplied alpha: exact where opaque, close
      // elsewhere; alpha itself is exact.
      for (uint32_t y = 0; y < got.height; ++y)
        for (uint32_t x = 0; x < got.width; ++x) {
          const uint8_t* a = got.at(x, y);
          const uint8_t* b = expected.at(x, y);
          ASSERT_EQ(a[3], b[3]);
          // Eight-bit premultiplied colour loses precision as alpha falls: at alpha 32 one stored
          // step is worth 255 / 32, about 8 levels. Below 32 the tolerance of 255 lets any colour
          // pass, and just the alpha is checked.
          const int tolerance = b[3] == 255 ? 0 : b[3] >= 32 ? 8 : 255;
          for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(a[k] - b[k]), tolerance) << x << "," << y;
        }
    } else {
      EXPECT_EQ(got, expected);
    }
  }
}

TEST(TiffDecode, DirectoriesAreFrames) {
  imagetest::ScratchDir dir;
  const std::string path = dir.file("three.tif");
  imagetest::TiffLayout layout;
  layout.directories = 3;
  ASSERT_TRUE(imagetest::write_tiff(path, imagetest::photo(9, 9), layout));
  EXPECT_EQ(decode_file(path).GetNumFrames(), 3u);
}

TEST(Jpeg2000Decode, BoxedAndBareStreams) {
  imagetest::ScratchDir dir;
  const Rgba photo = imagetest::photo(33, 19);
  const Rgba clear = imagetest::with_alpha_ramp(photo);
  struct Case {
    const char* name;
    const Rgba* pixels;
    uint32_t components;
    // Whether the stream is wrapped in the boxed format. The reader has to tell the two apart by
    // content, as decode_file hands it the bytes and not the name.
    bool jp2;
  };
  const Case cases[] = {
      {"rgb.jp2", &photo, 3, true},
      {"rgb.j2k", &photo, 3, false},
      {"grey.jp2", &photo, 1, true},
      {"rgba.jp2", &clear, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    ASSERT_TRUE(imagetest::write_jpeg2000(path, *c.pixels, c.components, c.jp2));
    const Image image = decode_file(path);
    EXPECT_EQ(image.GetType(), platform::kImageJpeg2000);
    EXPECT_EQ(image.IsGrayScale(), c.components == 1);
    EXPECT_EQ(image.AlphaIsValid(), c.components == 4);
    // Compared exactly, the rgba case included, with none of the tolerance the TIFF test gives to
    // colour under partial alpha.
    EXPECT_EQ(imagetest::from_image(image), c.components == 1 ? as_grey(*c.pixels) : *c.pixels);
  }
}

}  // namespace
