// ImageMagick as an independent decoder and encoder: files it writes from
// our own pixels decode to the pixels it reads back from them, and files
// the kit writes read back in ImageMagick with the same type, size and
// pixels. Skipped where ImageMagick is not installed.
#include <gtest/gtest.h>

#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"

namespace {

using imagetest::Rgba;
using platform::Image;

// Fixture shared by the tests below. Each one gets a file in dir_, written either by ImageMagick
// or by the kit, has the other side read it, and compares both readings as Rgba samples, four
// bytes to a pixel with alpha last.
class MagickOracle : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps gtest from running the test body, so the tests can call
  // ImageMagick without asking again whether it is there.
  void SetUp() override {
    if (!imagetest::magick_available()) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // gtest builds a new fixture object for each test, so tests that use the same file name, such as
  // rgb.png, each go through their own ScratchDir object.
  imagetest::ScratchDir dir_;
};

// Uses EXPECT_TRUE because the ASSERT macros return without a value and don't compile in a
// function that returns an Image. After a failed decode the caller still gets the image and goes
// on to compare it.
Image decode_path(const std::string& path) {
  const std::vector<uint8_t> bytes = imagetest::read_file(path);
  Image image;
  EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), 0)) << path;
  return image;
}

// Alpha 0 hides the colour: compare such pixels by alpha alone.
Rgba hide_transparent(Rgba image) {
  for (size_t i = 0; i < image.data.size(); i += 4)
    if (image.data[i + 3] == 0) image.data[i] = image.data[i + 1] = image.data[i + 2] = 0;
  return image;
}

// Used where alpha is not part of the comparison: with every fourth byte at 255 on both sides,
// hide_transparent changes nothing and only the colours can differ.
Rgba opaque(Rgba image) {
  for (size_t i = 3; i < image.data.size(); i += 4) image.data[i] = 255;
  return image;
}

// Both decoders read the same file, so what the encoder lost, for example at JPEG quality 90, does
// not count against the kit. Only a difference between the two decoders does.
TEST_F(MagickOracle, DecodedPixelsMatchForEveryCodecAndVariant) {
  const Rgba photo = imagetest::photo(61, 43);
  const Rgba clear = imagetest::with_alpha_ramp(photo);
  const Rgba drawing = imagetest::drawing(61, 43, 40);
  struct Case {
    const char* file;
    // Points at one of the local images above, which outlive the table.
    const Rgba* source;
    const char* options;
    const char* format;
    int32_t type;
    int tolerance;  // largest sample difference allowed
    bool compare_alpha;
  };
  // The JPEG rows allow a difference of one level per sample, the others none. The BMP and JPEG
  // rows leave alpha out.
  const Case cases[] = {
      {"rgb.png", &photo, "", "", platform::kImagePng, 0, true},
      {"rgba.png", &clear, "", "", platform::kImagePng, 0, true},
      {"interlaced.png", &photo, "-interlace PNG", "", platform::kImagePng, 0, true},
      {"deep.png", &photo, "-depth 16", "", platform::kImagePng, 0, true},
      {"palette.png", &drawing, "-type Palette", "PNG8:", platform::kImagePng, 0, true},
      {"grey.png", &photo, "-colorspace Gray -type Grayscale", "", platform::kImagePng, 0, true},
      {"grey-alpha.png", &clear, "-colorspace Gray -type GrayscaleAlpha", "", platform::kImagePng,
       0, true},
      {"drawing.gif", &drawing, "", "", platform::kImageGif, 0, true},
      {"interlaced.gif", &drawing, "-interlace GIF", "", platform::kImageGif, 0, true},
      {"transparent.gif", &clear, "-channel A -threshold 50% +channel -colors 64", "",
       platform::kImageGif, 0, true},
      {"rgb.bmp", &photo, "", "BMP3:", platform::kImageBmp, 0, false},
      {"palette.bmp", &drawing, "-type Palette", "BMP3:", platform::kImageBmp, 0, false},
      {"rle.bmp", &drawing, "-type Palette -compress RLE", "BMP3:", platform::kImageBmp, 0, false},
      {"core.bmp", &photo, "", "BMP2:", platform::kImageBmp, 0, false},
      {"v5.bmp", &photo, "", "BMP:", platform::kImageBmp, 0, false},
      {"photo.jpg", &photo, "-quality 90", "", platform::kImageJpeg, 1, false},
      {"progressive.jpg", &photo, "-quality 85 -interlace JPEG", "", platform::kImageJpeg, 1,
       false},
      {"grey.jpg", &photo, "-colorspace Gray", "", platform::kImageJpeg, 1, false},
      {"rgb.tif", &photo, "-compress LZW", "", platform::kImageTiff, 0, true},
      {"zip.tif", &photo, "-compress Zip", "", platform::kImageTiff, 0, true},
      {"tiled.tif", &photo, "-define tiff:tile-geometry=16x16", "", platform::kImageTiff, 0, true},
      {"grey.tif", &photo, "-colorspace Gray -type Grayscale", "", platform::kImageTiff, 0, true},
      {"deep.tif", &photo, "-depth 16", "", platform::kImageTiff, 0, true},
      {"photo.jp2", &photo, "-quality 100", "", platform::kImageJpeg2000, 0, true},
      {"photo.j2k", &photo, "-quality 100", "", platform::kImageJpeg2000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_.file(c.file);
    // A failed ASSERT ends the whole test, so the rows after it are not tried.
    ASSERT_TRUE(imagetest::magick_encode(*c.source, c.options, path, c.format));
    Rgba expected;
    ASSERT_TRUE(imagetest::magick_decode(path, expected));
    const Image image = decode_path(path);
    EXPECT_EQ(image.GetType(), c.type);
    Rgba got = imagetest::from_image(image);
    // Both sides must be made opaque; changing one alone would turn an alpha difference into a
    // failure.
    if (!c.compare_alpha) {
      got = opaque(got);
      expected = opaque(expected);
    }
    EXPECT_LE(imagetest::max_difference(hide_transparent(got), hide_transparent(expected)),
              c.tolerance);
  }
}

// Held to a closeness in dB rather than to a sample tolerance as in the table above. With the
// usual peak of 255, 40 dB is a mean squared error of about 6.5.
TEST_F(MagickOracle, CmykJpegIsCloseToImageMagicksReading) {
  const std::string path = dir_.file("cmyk.jpg");
  ASSERT_TRUE(
      imagetest::magick_encode(imagetest::photo(40, 30), "-colorspace CMYK -quality 95", path));
  // Makes sure the file really is stored as CMYK; otherwise the test could pass on an ordinary RGB
  // JPEG.
  ASSERT_EQ(imagetest::magick_identify(path, "%[colorspace]"), "CMYK");
  Rgba expected;
  ASSERT_TRUE(imagetest::magick_decode(path, expected));
  EXPECT_GE(imagetest::psnr(imagetest::from_image(decode_path(path)), expected), 40.0);
}

// The reverse direction: the kit encodes, ImageMagick identifies and decodes. The formats here are
// lossless, so the pixels must be equal and no tolerance is given.
TEST_F(MagickOracle, KitEncodingsReadBackInImageMagick) {
  const Rgba photo = imagetest::photo(70, 50);
  struct Case {
    const char* file;
    Image image;
    int32_t type;
    const char* magick_type;
  };
  Image palette = imagetest::to_image(imagetest::drawing(70, 50, 200));
  ASSERT_TRUE(palette.DecreaseBpp(8, true, 0));
  // A copy, so that the transparent entry is set here alone and the palette rows stay opaque.
  Image transparent = palette;
  transparent.SetTransIndex(5);
  std::vector<Case> cases = {
      {"rgb.png", imagetest::to_image(photo), platform::kImagePng, "PNG"},
      {"rgba.png", imagetest::to_image(imagetest::with_alpha_ramp(photo), true),
       platform::kImagePng, "PNG"},
      {"grey.png", imagetest::to_grey_image(photo), platform::kImagePng, "PNG"},
      {"palette.png", palette, platform::kImagePng, "PNG"},
      {"transparent.png", transparent, platform::kImagePng, "PNG"},
      {"rgb.bmp", imagetest::to_image(photo), platform::kImageBmp, "BMP3"},
      {"palette.bmp", palette, platform::kImageBmp, "BMP3"},
      {"palette.gif", palette, platform::kImageGif, "GIF"},
      {"transparent.gif", transparent, platform::kImageGif, "GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(c.image.Encode(bytes, c.type));
    const std::string path = dir_.file(c.file);
    ASSERT_TRUE(imagetest::write_file(path, bytes));
    // Every image is 70 x 50, so a palette BMP must be identified as "BMP3 70 50".
    EXPECT_EQ(imagetest::magick_identify(path, "%m %w %h"), std::string(c.magick_type) + " 70 50");
    Rgba read;
    ASSERT_TRUE(imagetest::magick_decode(path, read));
    Rgba mine = imagetest::from_image(c.image);
    // Only our side is made opaque: ImageMagick must itself read the BMP as opaque for the two to
    // be equal.
    if (c.type == platform::kImageBmp) mine = opaque(mine);
    EXPECT_EQ(hide_transparent(read), hide_transparent(mine));
  }
}

TEST_F(MagickOracle, KitJpegHasTheQualitySetAndStaysClose) {
  const Rgba photo = imagetest::photo(120, 80);
  Image image = imagetest::to_image(photo);
  // The same image is encoded three times, so each SetJpegQuality must replace the value before
  // it.
  for (uint32_t quality : {40u, 80u, 95u}) {
    SCOPED_TRACE(quality);
    image.SetJpegQuality(quality);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image.Encode(bytes, platform::kImageJpeg));
    const std::string path = dir_.file("q.jpg");
    ASSERT_TRUE(imagetest::write_file(path, bytes));
    // %Q is the quality ImageMagick works out from the file, so at 40 the whole answer must be
    // "JPEG 120 80 40".
    EXPECT_EQ(imagetest::magick_identify(path, "%m %w %h %Q"),
              "JPEG 120 80 " + std::to_string(quality));
    Rgba read;
    ASSERT_TRUE(imagetest::magick_decode(path, read));
    // Quality 40 is checked for its header values only; the loss there is not held to 30 dB.
    if (quality >= 80) {
      EXPECT_GE(imagetest::psnr(read, photo), 30.0);
    }
  }
}

// Both reductions are measured against the same original photo. The kit may be at most 1 dB worse:
// if ImageMagick reaches 34 dB, 33 is enough.
TEST_F(MagickOracle, PaletteReductionIsAsGoodAsImageMagicks) {
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    const Rgba photo = imagetest::photo(160, 120, seed);
    Image image = imagetest::to_image(photo);
    ASSERT_TRUE(image.DecreaseBpp(8, true, 0));
    const double mine = imagetest::psnr(imagetest::from_image(image), photo);
    const std::string path = dir_.file("reduced.png");
    ASSERT_TRUE(imagetest::magick_encode(photo, "-colors 256", path));
    Rgba theirs;
    ASSERT_TRUE(imagetest::magick_decode(path, theirs));
    EXPECT_GE(mine, imagetest::psnr(theirs, photo) - 1.0);
  }
}

// Area averaging against ImageMagick's box filter: within 35 dB.
TEST_F(MagickOracle, ResamplingIsCloseToABoxFilter) {
  const Rgba photo = imagetest::photo(300, 200);
  // 120 x 80 shrinks by 2.5 and 150 x 100 by exactly 2, while 97 x 61 has a different ratio for
  // each side.
  for (auto [w, h] : {std::pair{120u, 80u}, std::pair{97u, 61u}, std::pair{150u, 100u}}) {
    SCOPED_TRACE(w * 1000 + h);
    // Made anew for each size because Resample works in place; a second pass would start from the
    // shrunken image.
    Image image = imagetest::to_image(photo);
    ASSERT_TRUE(image.Resample(w, h, 0));
    const std::string path = dir_.file("box.png");
    // The "!" makes ImageMagick take the size as given. Without it the aspect ratio is kept, and
    // 97 x 61 would come out about 92 x 61, which could not be compared.
    ASSERT_TRUE(imagetest::magick_encode(
        photo, "-filter Box -resize " + std::to_string(w) + "x" + std::to_string(h) + "!", path));
    Rgba theirs;
    ASSERT_TRUE(imagetest::magick_decode(path, theirs));
    EXPECT_GE(imagetest::psnr(imagetest::from_image(image), theirs), 35.0);
  }
}

}  // namespace
