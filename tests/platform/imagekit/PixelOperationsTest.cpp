// The kit's operations on decoded pixels: depth changes, palette
// reduction, resampling, canvas expansion, alpha, palette and pixel
// access.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "CodecWriters.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"

namespace {

using imagetest::Rgba;
using platform::Image;
using platform::ImageColor;

// Builds an image from 0xRRGGBB values listed row by row from the top: 0x102030 becomes the bytes
// 16, 32, 48. Alpha stays as the Rgba constructor set it. The list must not hold more than w x h
// values, since the loop has no bound of its own.
Rgba pixels(uint32_t w, uint32_t h, std::initializer_list<uint32_t> rgb) {
  Rgba image(w, h);
  size_t i = 0;
  for (uint32_t c : rgb) {
    image.data[i] = static_cast<uint8_t>(c >> 16);
    image.data[i + 1] = static_cast<uint8_t>(c >> 8);
    image.data[i + 2] = static_cast<uint8_t>(c);
    i += 4;
  }
  return image;
}

// got is want: depth, alpha, pixels, and the JPEG bytes each encodes to
// (so the quality a copy keeps is the same too).
void expectSameImage(const Image& got, const Image& want) {
  EXPECT_EQ(got.GetBpp(), want.GetBpp());
  EXPECT_EQ(got.AlphaIsValid(), want.AlphaIsValid());
  EXPECT_EQ(imagetest::from_image(got), imagetest::from_image(want));
  std::vector<uint8_t> a, b;
  // An ASSERT here returns from this helper only; the calling test carries on with its next case.
  ASSERT_TRUE(got.Encode(a, platform::kImageJpeg));
  ASSERT_TRUE(want.Encode(b, platform::kImageJpeg));
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files.
  EXPECT_TRUE(a == b) << "the same JPEG quality";
}

// The distinct colours as 0xRRGGBB numbers. Alpha is left out, so two pixels that differ in alpha
// alone count once.
std::set<uint32_t> colours(const Rgba& image) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < image.data.size(); i += 4)
    seen.insert(uint32_t{image.data[i]} << 16 | uint32_t{image.data[i + 1]} << 8 |
                image.data[i + 2]);
  return seen;
}

TEST(PixelOperations, IncreaseBppKeepsTheLookAndTurnsTheTransparentIndexIntoAlpha) {
  Image image = imagetest::to_image(imagetest::drawing(20, 10, 6));
  ASSERT_TRUE(image.DecreaseBpp(8, false, 0));
  image.SetTransIndex(2);
  // Taken after the transparent index is set, so it already shows entry 2 as transparent; the
  // 24-bit image has to reproduce that through its alpha channel.
  const Rgba before = imagetest::from_image(image);
  ASSERT_TRUE(image.IncreaseBpp(24));
  EXPECT_EQ(image.GetBpp(), 24u);
  EXPECT_TRUE(image.AlphaIsValid());
  EXPECT_EQ(image.GetPalette(), nullptr);
  EXPECT_EQ(imagetest::from_image(image), before);
  // Asking for the present depth succeeds, while another target such as 32 and an image without
  // pixels are refused.
  EXPECT_TRUE(image.IncreaseBpp(24));  // already there
  EXPECT_FALSE(image.IncreaseBpp(32));
  EXPECT_FALSE(Image().IncreaseBpp(24));
}

TEST(PixelOperations, FewColoursAreKeptExactly) {
  const Rgba drawing = imagetest::drawing(50, 40, 256);
  // A guard on the sample: the test says something about a full palette only if all 256 colours
  // really occur in it.
  ASSERT_EQ(colours(drawing).size(), 256u);
  Image image = imagetest::to_image(drawing);
  // Dithering is on, yet it must leave no trace when every colour has its own entry.
  ASSERT_TRUE(image.DecreaseBpp(8, true, 0));
  EXPECT_EQ(image.GetBpp(), 8u);
  EXPECT_EQ(image.GetPaletteSize(), 256u);
  EXPECT_EQ(imagetest::from_image(image), drawing);
}

// An exact palette lists the colours in the order the pixels first show
// them (rows from the top); a palette one colour short is not exact.
TEST(PixelOperations, ExactPaletteFollowsTheOrderOfFirstAppearance) {
  const uint32_t a = 0x102030, b = 0xFFFFFF, c = 0x00FF00, d = 0x000001;
  // Read from the top row, the colours first appear as c, a, b, d, which is neither their numeric
  // order nor their order by frequency (c three times, a and d twice, b once).
  const Rgba drawing = pixels(4, 2, {c, c, a, c, b, a, d, d});
  // 0 sets no limit below the full 256 entries, 4 is just enough for the four colours, and 3 is
  // one too few.
  for (const uint32_t important : {0u, 4u, 3u}) {
    SCOPED_TRACE(important);
    Image image = imagetest::to_image(drawing);
    ASSERT_TRUE(image.DecreaseBpp(8, false, important));
    ASSERT_EQ(image.GetPaletteSize(), 256u);
    const ImageColor* palette = image.GetPalette();
    // Four colours cannot all survive in three entries, so some pixel must change. The order of
    // entries is not checked for such a palette.
    if (important == 3) {
      EXPECT_NE(imagetest::from_image(image), drawing);
      continue;
    }
    EXPECT_EQ(imagetest::from_image(image), drawing);
    const uint32_t order[] = {c, a, b, d};
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(palette[i], (ImageColor{static_cast<uint8_t>(order[i] >> 16),
                                        static_cast<uint8_t>(order[i] >> 8),
                                        static_cast<uint8_t>(order[i]), 255}))
          << i;
    // The palette keeps its 256 entries however few are used; the rest are opaque black. Colour d,
    // 0x000001, is only one step from that filler, so a merely near match would show.
    for (uint32_t i = 4; i < 256; ++i) EXPECT_EQ(palette[i], (ImageColor{0, 0, 0, 255})) << i;
  }
}

TEST(PixelOperations, ImportantColoursLeaveTheLastEntriesFree) {
  for (uint32_t important : {255u, 16u}) {
    SCOPED_TRACE(important);
    Image image = imagetest::to_image(imagetest::photo(64, 48));
    ASSERT_TRUE(image.DecreaseBpp(8, true, important));
    // Pixels are turned back into indices by looking up the nearest entry to their colour. The set
    // is ordered, so its last element is the highest index in use: with 16 important colours it
    // must be 15 or less, which leaves entries 16 to 255 free.
    std::set<uint32_t> used;
    for (uint32_t y = 0; y < 48; ++y)
      for (uint32_t x = 0; x < 64; ++x)
        used.insert(image.GetNearestIndex(image.GetPixelColor(x, y)));
    EXPECT_LE(used.size(), important);
    EXPECT_LT(*used.rbegin(), important);
  }
}

TEST(PixelOperations, ReducedPhotographsStayClose) {
  const Rgba photo = imagetest::photo(120, 90);
  // The 30 dB floor, a mean squared error of about 65 with the usual peak of 255, holds with and
  // without dithering.
  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither);
    Image image = imagetest::to_image(photo);
    ASSERT_TRUE(image.DecreaseBpp(8, dither, 0));
    const Rgba reduced = imagetest::from_image(image);
    EXPECT_LE(colours(reduced).size(), 256u);
    EXPECT_GE(imagetest::psnr(reduced, photo), 30.0);
  }
}

TEST(PixelOperations, DecreaseBppKeepsAlphaAndFittingPalettes) {
  Image image = imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(30, 10)), true);
  ASSERT_TRUE(image.DecreaseBpp(8, true, 0));
  EXPECT_TRUE(image.AlphaIsValid());
  // The ramp runs from 0 in the first column to 255 in the last, so both ends show that the alpha
  // channel outlived the change to 8 bits.
  EXPECT_EQ(image.AlphaGet(0, 0), 0);
  EXPECT_EQ(image.AlphaGet(29, 0), 255);

  imagetest::BmpLayout layout;  // a 4-bit image using indices 0 to 3
  layout.width = 4;
  layout.height = 1;
  layout.bits = 4;
  // Entry i is a grey of i x 17, so index 3 is 51, 51, 51.
  for (uint32_t i = 0; i < 16; ++i) layout.palette.push_back(i * 0x111111);
  // Four bits a pixel, high half first: 0x01 and 0x23 are the indices 0, 1, 2, 3. The two zero
  // bytes pad the row to the multiple of four bytes that BMP requires.
  layout.data = {0x01, 0x23, 0, 0};
  const std::vector<uint8_t> file = imagetest::bmp_file(layout);
  Image small;
  ASSERT_TRUE(small.Decode(file.data(), file.size(), 0));
  const Rgba before = imagetest::from_image(small);
  ASSERT_TRUE(small.DecreaseBpp(8, true, 0));
  EXPECT_EQ(small.GetBpp(), 8u);
  EXPECT_EQ(imagetest::from_image(small), before);
  // A reduction to 4 bits is refused, even for this image, whose colours would fit.
  EXPECT_FALSE(small.DecreaseBpp(4, true, 0));
}

TEST(PixelOperations, AreaAverageOfTrueColour) {
  // 4 x 2 to 2 x 1: each output pixel is the mean of a 2 x 2 block.
  Image image = imagetest::to_image(pixels(4, 2,
                                           {0x000000, 0x080808, 0xFF0000, 0xFF0000,  //
                                            0x101010, 0x181818, 0x00FF00, 0x00FF00}));
  ASSERT_TRUE(image.Resample(2, 1, 0));
  EXPECT_EQ(image.GetBpp(), 24u);
  // The grey block holds 0, 8, 16 and 24, whose mean is 48 / 4 = 12.
  EXPECT_EQ(image.GetPixelColor(0, 0), (ImageColor{12, 12, 12, 255}));
  // Two red and two green pixels give 510 / 4 = 127.5 in each of the two channels, which rounds up
  // to 128.
  EXPECT_EQ(image.GetPixelColor(1, 0), (ImageColor{128, 128, 0, 255}));
  // 3 to 2: the middle source pixel is shared half and half.
  Image three = imagetest::to_image(pixels(3, 1, {0x000000, 0x606060, 0xF0F0F0}));
  ASSERT_TRUE(three.Resample(2, 1, 0));
  EXPECT_EQ(three.GetPixelColor(0, 0).r, 32);   // (0 x 1 + 96 x 0.5) / 1.5
  EXPECT_EQ(three.GetPixelColor(1, 0).r, 192);  // (96 x 0.5 + 240 x 1) / 1.5
  // Enlarging repeats pixels.
  ASSERT_TRUE(three.Resample(4, 2, 0));
  // The image is now 2 x 1 with the values 32 and 192. At 4 x 2 each of them covers a 2 x 2 block,
  // so these two places show the same source pixel.
  EXPECT_EQ(three.GetPixelColor(0, 1), three.GetPixelColor(1, 0));
}

// Mode 0 again, but grey and palette images are interpolated between pixel centres where true
// colour repeated its pixels.
TEST(PixelOperations, BilinearForGreyAndPaletteImages) {
  Image grey = imagetest::to_grey_image(pixels(2, 1, {0x000000, 0xFFFFFF}));
  ASSERT_TRUE(grey.IsGrayScale());
  ASSERT_TRUE(grey.Resample(4, 1, 0));
  EXPECT_TRUE(grey.IsGrayScale());
  // Output centre x lies at (x + 0.5) / 2 - 0.5 in the source. x = 1 gives 0.25 and 255 x 0.25 =
  // 63.75, so 64; x = 2 gives 0.75, so 191. The outer two fall beyond the source centres and take
  // the edge pixels.
  const uint8_t expected[] = {0, 64, 191, 255};
  for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(grey.GetPixelColor(x, 0).r, expected[x]) << x;

  Image palette = imagetest::to_image(pixels(2, 1, {0xFF0000, 0x0000FF}));
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  ASSERT_TRUE(palette.Resample(4, 1, 0));
  // Blended colours need not be in the palette, so the result becomes true colour. Pixel 1 is
  // three quarters red and one quarter blue: 191, 0, 64.
  EXPECT_EQ(palette.GetBpp(), 24u);
  EXPECT_EQ(palette.GetPixelColor(1, 0), (ImageColor{191, 0, 64, 255}));
}

TEST(PixelOperations, ResampleScalesAlphaAndRefusesBadSizes) {
  Image image = imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(40, 4)), true);
  ASSERT_TRUE(image.Resample(20, 2, 0));
  EXPECT_TRUE(image.AlphaIsValid());
  // Each output pixel now averages a 2 x 2 block, so the ends of the ramp come close to 0 and 255
  // without having to reach them.
  EXPECT_LT(image.AlphaGet(0, 0), 10);
  EXPECT_GT(image.AlphaGet(19, 1), 245);
  const Rgba before = imagetest::from_image(image);
  EXPECT_FALSE(image.Resample(0, 5, 0));
  EXPECT_FALSE(image.Resample(5, 0, 0));
  // A very long side with few pixels, and on the next line two shorter sides that make 64 million
  // pixels. Mode 1 is refused too, and none of the refused calls may touch the image.
  EXPECT_FALSE(image.Resample(70000, 1, 0));
  EXPECT_FALSE(image.Resample(8000, 8000, 0));
  EXPECT_FALSE(image.Resample(10, 10, 1));
  EXPECT_EQ(imagetest::from_image(image), before);
  EXPECT_FALSE(Image().Resample(10, 10, 0));
}

// Images large enough to be averaged in bands of rows on several threads
// (by their output, halved, or by their source, to a sixteenth), scaled
// by a whole factor: every output pixel is the rounded mean of its source
// block, band edges included (an odd output height makes the bands
// uneven), and the alpha channel of the halved one likewise.
TEST(PixelOperations, LargeAreaAverageIsTheBlockMeanEverywhere) {
  struct Case {
    uint32_t factor, width, height;
    bool with_alpha;  // the alpha channel too
  };
  // Halving gives 768 x 515, the odd height; the sixteenth gives 64 x 44 from a source of 1024 x
  // 704.
  for (const Case& c : {Case{2, 1536, 1030, true}, Case{16, 1024, 704, false}}) {
    const Rgba source = imagetest::noise(c.width, c.height, 5);
    const uint32_t dw = c.width / c.factor, dh = c.height / c.factor, area = c.factor * c.factor;
    for (const bool alpha : {false, true}) {
      if (alpha && !c.with_alpha) continue;
      SCOPED_TRACE(testing::Message() << "factor " << c.factor << (alpha ? ", alpha" : ""));
      Rgba with = source;
      // The alpha byte is taken from the blue one before it, so it is as noisy as the colours,
      // while the XOR keeps the two from being equal.
      if (alpha)
        for (size_t i = 3; i < with.data.size(); i += 4) with.data[i] = with.data[i - 1] ^ 0x5A;
      const Image image = imagetest::to_image(with, alpha);
      Image scaled;
      ASSERT_TRUE(image.ResampledCopy(dw, dh, 0, scaled));
      const Rgba got = imagetest::from_image(scaled);
      int wrong = 0;
      // Stops soon after five wrong samples, so that a broken resampler does not fill the log with
      // one failure for each pixel.
      for (uint32_t y = 0; y < dh && wrong < 5; ++y) {
        for (uint32_t x = 0; x < dw && wrong < 5; ++x) {
          for (uint32_t ch = 0; ch < (alpha ? 4u : 3u); ++ch) {
            uint32_t sum = 0;
            for (uint32_t v = 0; v < c.factor; ++v)
              for (uint32_t u = 0; u < c.factor; ++u)
                sum += with.at(c.factor * x + u, c.factor * y + v)[ch];
            // Adding half the area before the division rounds to nearest: with factor 2, a sum of
            // 510 gives (510 + 2) / 4 = 128. Alpha follows the same formula as the colours, and
            // the colours are a plain mean, not weighted by alpha.
            if (got.at(x, y)[ch] != (sum + area / 2) / area) {
              ADD_FAILURE() << "pixel " << x << "," << y << " channel " << ch;
              ++wrong;
            }
          }
        }
      }
    }
  }
}

TEST(PixelOperations, ResampledCopyIsACopyResampled) {
  Image palette = imagetest::to_image(imagetest::drawing(30, 20, 6));
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  Image jpeg_quality = imagetest::to_image(imagetest::photo(30, 20));
  // A quality set on purpose: if the copy lost it, the JPEG bytes compared in expectSameImage
  // would differ.
  jpeg_quality.SetJpegQuality(33);
  const Image sources[] = {
      imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(37, 23)), true),
      imagetest::to_grey_image(imagetest::photo(37, 23)), palette, jpeg_quality};
  for (const int32_t mode : {0, 2}) {
    for (const Image& source : sources) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", bpp " << source.GetBpp());
      // The expected result takes the long way, a full copy resampled in place, and ResampledCopy
      // must match it in depth, pixels, alpha and quality.
      Image want = source;
      ASSERT_TRUE(want.Resample(11, 7, mode));
      Image got;
      ASSERT_TRUE(source.ResampledCopy(11, 7, mode, got));
      expectSameImage(got, want);
    }
  }
  // A refused size leaves the target as it was.
  Image target = imagetest::to_image(imagetest::photo(5, 5));
  const Rgba before = imagetest::from_image(target);
  // Refusals for a zero side, for the modes 1 and 3, and for a source without pixels. The target
  // already holds an image, so a partial write would show.
  EXPECT_FALSE(sources[0].ResampledCopy(0, 5, 0, target));
  EXPECT_FALSE(sources[0].ResampledCopy(10, 10, 1, target));
  EXPECT_FALSE(sources[0].ResampledCopy(10, 10, 3, target));
  EXPECT_FALSE(Image().ResampledCopy(10, 10, 0, target));
  EXPECT_EQ(imagetest::from_image(target), before);
}

TEST(PixelOperations, ExpandCentresTheImage) {
  Image image = imagetest::to_image(pixels(2, 1, {0x102030, 0x405060}));
  // The margins are 3 columns and 3 rows. Half of each, rounded down, goes to the left and the
  // top, so the old pixel 0,0 lands at 1,1 and the odd column and row fall to the right and the
  // bottom.
  ASSERT_TRUE(image.Expand(5, 4, ImageColor{1, 2, 3, 255}));
  ASSERT_EQ(image.GetWidth(), 5u);
  ASSERT_EQ(image.GetHeight(), 4u);
  EXPECT_EQ(image.GetPixelColor(1, 1), (ImageColor{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(image.GetPixelColor(2, 1), (ImageColor{0x40, 0x50, 0x60, 255}));
  EXPECT_EQ(image.GetPixelColor(0, 0), (ImageColor{1, 2, 3, 255}));
  EXPECT_EQ(image.GetPixelColor(4, 3), (ImageColor{1, 2, 3, 255}));
  // The canvas is 5 wide by now, so a width of 4 would cut the image and is refused.
  EXPECT_FALSE(image.Expand(4, 4, ImageColor{}));

  // A palette image takes the nearest entry for the canvas.
  Image palette = imagetest::to_image(pixels(2, 1, {0xFF0000, 0x00FF00}));
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  // The width stays and one row is added above and one below. The colour 250, 10, 0 is not in the
  // palette; pure red is the nearest entry, so the image can remain at 8 bits.
  ASSERT_TRUE(palette.Expand(2, 3, ImageColor{250, 10, 0, 255}));
  EXPECT_EQ(palette.GetBpp(), 8u);
  EXPECT_EQ(palette.GetPixelColor(0, 0), (ImageColor{255, 0, 0, 255}));
  EXPECT_EQ(palette.GetPixelColor(1, 1), (ImageColor{0, 255, 0, 255}));
}

TEST(PixelOperations, AlphaStripBlendsOntoTheTransparentColour) {
  Rgba half = pixels(2, 1, {0x000000, 0xFF0000});
  half.at(0, 0)[3] = 0;
  half.at(1, 0)[3] = 128;
  Image image = imagetest::to_image(half, true);
  // Copied before the strip, which works in place and discards the alpha the second half of the
  // test needs.
  Image copy = image;
  image.AlphaStrip();
  EXPECT_FALSE(image.AlphaIsValid());
  EXPECT_EQ(image.GetPixelColor(0, 0), (ImageColor{255, 255, 255, 255}));  // white by default
  // Red at alpha 128 over white: green is (0 x 128 + 255 x 127 + 127) / 255, which is 127 in whole
  // numbers, and red stays 255 because both layers have it.
  EXPECT_EQ(image.GetPixelColor(1, 0), (ImageColor{255, 127, 127, 255}));
  copy.SetTransColor(ImageColor{0, 0, 255, 255});
  copy.AlphaStrip();
  EXPECT_EQ(copy.GetPixelColor(0, 0), (ImageColor{0, 0, 255, 255}));
  // Over blue the same pixel gives red (255 x 128 + 127) / 255 = 128 and blue 127.
  EXPECT_EQ(copy.GetPixelColor(1, 0), (ImageColor{128, 0, 127, 255}));
}

// The stripped copy is the copy stripped: true colour (blended as it is
// copied), grey and palette images with alpha, an image without alpha,
// onto two colours; the source keeps its alpha.
TEST(PixelOperations, AlphaStrippedCopyIsACopyStripped) {
  const Rgba ramp = imagetest::with_alpha_ramp(imagetest::photo(29, 13));
  Image grey = imagetest::to_grey_image(imagetest::grey_ramp(29, 13));
  Image palette = imagetest::to_image(imagetest::drawing(29, 13, 9));
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  palette.SetTransIndex(2);
  Image jpeg_quality = imagetest::to_image(ramp, true);
  jpeg_quality.SetJpegQuality(37);
  const Image sources[] = {imagetest::to_image(ramp, true), grey, palette, jpeg_quality,
                           imagetest::to_image(imagetest::photo(29, 13))};
  for (const ImageColor behind : {ImageColor{255, 255, 255, 255}, ImageColor{0, 40, 200, 255}}) {
    for (const Image& source : sources) {
      SCOPED_TRACE(testing::Message() << "bpp " << source.GetBpp() << ", alpha "
                                      << source.AlphaIsValid() << ", behind " << int(behind.b));
      // The reference is made in three steps: copy, set the colour behind, strip in place. The
      // one-step AlphaStrippedCopy has to give the same image and the same type.
      Image want = source;
      want.SetTransColor(behind);
      want.AlphaStrip();
      // Starts as a 3 x 3 photo, so any size, pixel or setting left over from the target would
      // show as a difference.
      Image got = imagetest::to_image(imagetest::photo(3, 3));  // replaced whole
      source.AlphaStrippedCopy(behind, got);
      EXPECT_EQ(got.GetType(), want.GetType());
      expectSameImage(got, want);
    }
  }
  EXPECT_TRUE(sources[0].AlphaIsValid());
}

// Opaque pixels keep their colour, clear ones take the colour behind and
// the rest blend, however the alpha values fall into runs: runs longer and
// shorter than a word, at the ends and in the middle of the image.
TEST(PixelOperations, AlphaStripBlendsEveryPixelWhateverItsRuns) {
  // Each list is the alpha of an image one row high and as wide as the list is long, so a run can
  // begin or end at any column, including the last one.
  const std::vector<std::vector<uint8_t>> runs = {
      {255},
      {0},
      {128},
      {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 3},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 1, 0},
      {7, 255, 255, 255, 255, 255, 255, 255, 255, 254, 0, 0, 255, 0, 200, 255},
  };
  const ImageColor behind{10, 200, 33, 255};
  for (const std::vector<uint8_t>& alpha : runs) {
    SCOPED_TRACE(testing::Message() << "pixels " << alpha.size() << ", first " << int(alpha[0]));
    const auto w = static_cast<uint32_t>(alpha.size());
    Rgba rgba = imagetest::photo(w, 1, 3);
    for (uint32_t x = 0; x < w; ++x) rgba.at(x, 0)[3] = alpha[x];
    const Image source = imagetest::to_image(rgba, true);
    Image in_place = source;
    in_place.SetTransColor(behind);
    in_place.AlphaStrip();
    Image copy;
    source.AlphaStrippedCopy(behind, copy);
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = rgba.at(x, 0);
      // The blend written out for one channel and rounded to nearest. Alpha 255 returns value and
      // alpha 0 returns under exactly; at 254, a value of 10 over 200 gives (2540 + 200 + 127) /
      // 255 = 11.
      const auto mix = [&](uint8_t value, uint8_t under) {
        return static_cast<uint8_t>((value * p[3] + under * (255 - p[3]) + 127) / 255);
      };
      const ImageColor want{mix(p[0], behind.r), mix(p[1], behind.g), mix(p[2], behind.b), 255};
      // The in-place strip and the copying one are each held to the formula, not just to each
      // other, so an error they shared would still be found.
      EXPECT_EQ(in_place.GetPixelColor(x, 0), want) << x;
      EXPECT_EQ(copy.GetPixelColor(x, 0), want) << x;
    }
  }
}

// A JPEG set on a colour as it is written is the JPEG of the stripped
// copy: true colour with runs of every kind of alpha, grey and palette
// images with alpha, an image without alpha.
TEST(PixelOperations, JpegOntoAColourIsTheStrippedCopysJpeg) {
  Rgba runs = imagetest::photo(37, 21, 8);
  for (uint32_t y = 0; y < 21; ++y)
    for (uint32_t x = 0; x < 37; ++x)
      runs.at(x, y)[3] = static_cast<uint8_t>(x < 12 ? 255 : x < 20 ? 0 : (x * 37 + y * 11) % 256);
  Image palette = imagetest::to_image(imagetest::drawing(29, 13, 9));
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  palette.SetTransIndex(2);
  const Image sources[] = {
      imagetest::to_image(runs, true),
      imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(40, 9)), true),
      imagetest::to_grey_image(imagetest::grey_ramp(29, 13)), palette,
      imagetest::to_image(imagetest::photo(29, 13))};
  for (const ImageColor behind : {ImageColor{255, 255, 255, 255}, ImageColor{0, 40, 200, 255}}) {
    for (const Image& source : sources) {
      SCOPED_TRACE(testing::Message() << "bpp " << source.GetBpp() << ", alpha "
                                      << source.AlphaIsValid() << ", behind " << int(behind.b));
      Image stripped;
      source.AlphaStrippedCopy(behind, stripped);
      std::vector<uint8_t> want, got;
      // The quality is passed to both calls, so the files can differ only through the pixels. They
      // must match byte for byte, which means the blend made while writing rounds just as the
      // strip does.
      ASSERT_TRUE(stripped.EncodeJpeg(want, 77));
      ASSERT_TRUE(source.EncodeJpegOnto(got, 77, behind));
      EXPECT_EQ(got, want);
    }
  }
}

TEST(PixelOperations, PaletteAndPixelAccessStayInBounds) {
  Image image = imagetest::to_image(pixels(3, 1, {0x000000, 0x808080, 0xFFFFFF}));
  EXPECT_EQ(image.GetNearestIndex(ImageColor{9, 9, 9, 255}), 0);  // no palette
  ASSERT_TRUE(image.DecreaseBpp(8, false, 0));
  // The palette lists black, grey, white in order of appearance, so the nearest to 250, 250, 240
  // is entry 2.
  EXPECT_EQ(image.GetNearestIndex(ImageColor{250, 250, 240, 255}), 2);
  // Pixels hold an index, so changing an entry recolours the pixels that use it.
  image.SetPaletteColor(2, ImageColor{0, 0, 200, 255});
  EXPECT_EQ(image.GetPixelColor(2, 0), (ImageColor{0, 0, 200, 255}));
  image.SetPixelIndex(0, 0, 1);
  image.SetPixelIndex(3, 0, 2);  // outside: ignored
  EXPECT_EQ(image.GetPixelColor(0, 0), (ImageColor{128, 128, 128, 255}));
  // Reading outside the image gives zero in all four channels, which differs from opaque black.
  EXPECT_EQ(image.GetPixelColor(3, 0), (ImageColor{0, 0, 0, 0}));
  // Inside an image that has no alpha the answer is 255; in row 1, below its only row, it is 0.
  EXPECT_EQ(image.AlphaGet(1, 0), 255);
  EXPECT_EQ(image.AlphaGet(1, 1), 0);
  // The refusal shows only indirectly: had the index been taken, the 24-bit copy below would have
  // gained an alpha channel, as in the IncreaseBpp test.
  image.SetTransIndex(300);  // outside the palette: refused
  Image copy = image;
  ASSERT_TRUE(copy.IncreaseBpp(24));
  EXPECT_FALSE(copy.AlphaIsValid());
  // Copies are deep.
  copy.SetPixelIndex(0, 0, 0);
  EXPECT_EQ(image.GetPixelColor(0, 0), (ImageColor{128, 128, 128, 255}));
}

// Values below 1 act as 1 and values above 100 act as 100, shown by equal bytes. The size check at
// the end proves that the setting has an effect at all; otherwise the two equalities would mean
// nothing.
TEST(PixelOperations, JpegQualityIsClamped) {
  Image image = imagetest::to_image(imagetest::photo(64, 64));
  std::vector<uint8_t> lowest, clamped_low, best, clamped_high;
  image.SetJpegQuality(1);
  ASSERT_TRUE(image.Encode(lowest, platform::kImageJpeg));
  image.SetJpegQuality(0);
  ASSERT_TRUE(image.Encode(clamped_low, platform::kImageJpeg));
  image.SetJpegQuality(100);
  ASSERT_TRUE(image.Encode(best, platform::kImageJpeg));
  image.SetJpegQuality(500);
  ASSERT_TRUE(image.Encode(clamped_high, platform::kImageJpeg));
  EXPECT_EQ(lowest, clamped_low);
  EXPECT_EQ(best, clamped_high);
  EXPECT_LT(lowest.size(), best.size());
}

// The count against a set of every pixel's colour: the whole count up to
// stop, stop + 1 past it; alpha and unused palette entries do not count.
TEST(PixelOperations, CountColorsStopsOnePastTheLimit) {
  Image shared_entries = imagetest::to_image(imagetest::drawing(40, 30, 6));
  ASSERT_TRUE(shared_entries.DecreaseBpp(8, false, 0));
  // Six colours become five, although the image still uses six entries, so a count of used entries
  // would be one too high.
  shared_entries.SetPaletteColor(1, shared_entries.GetPalette()[0]);  // two entries, one colour
  const struct {
    const char* name;
    Image image;
    // Limits around each total. With 256 colours, a limit of 255 gives 255 + 1 = 256 and a limit
    // of 256 gives the true 256, so a result above the limit means there are more colours than
    // asked for.
    std::vector<uint32_t> stops;
  } cases[] = {
      {"true colour, 256 colours",
       imagetest::to_image(imagetest::drawing(50, 40, 256)),
       {0, 1, 255, 256, 1000}},
      {"true colour with alpha",
       imagetest::to_image(imagetest::with_alpha_ramp(imagetest::drawing(30, 20, 9)), true),
       {8, 9, 256}},
      {"noise, colours by the ten thousand",
       imagetest::to_image(imagetest::noise(300, 250)),
       {256, 65535, 65536, 70000, UINT32_MAX}},
      {"palette with unused entries",
       [] {
         Image image = imagetest::to_image(imagetest::drawing(40, 30, 6));
         EXPECT_TRUE(image.DecreaseBpp(8, false, 0));
         return image;
       }(),
       {5, 6, 256}},
      {"palette entries of one colour", shared_entries, {4, 5, 256}},
      {"grey", imagetest::to_grey_image(imagetest::grey_ramp(20, 20)), {100, 256}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.image.IsValid());
    // The expected total comes from the expanded pixels, so neither unused entries nor doubled
    // ones can enter it.
    const uint64_t total = colours(imagetest::from_image(c.image)).size();
    for (const uint32_t stop : c.stops) {
      SCOPED_TRACE(stop);
      // The sum is made in 64 bits because the largest limit, UINT32_MAX, would wrap to 0 when 1
      // is added in 32.
      EXPECT_EQ(c.image.CountColors(stop), std::min<uint64_t>(total, uint64_t{stop} + 1));
    }
  }
  EXPECT_EQ(Image().CountColors(256), 0u);
}

// FNV-1a of an image's pixels, then its alpha.
uint64_t pixel_hash(const Image& image) {
  const Rgba rgba = imagetest::from_image(image);
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : rgba.data) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The area average's results across shapes: down and up by whole and
// awkward ratios, one side kept, single rows and columns, tall sources
// whose output rows take several source rows each. Each hash is the
// result the resampler gave before it kept only the rows in use.
TEST(PixelOperations, AreaAverageKeepsItsResultsAcrossShapes) {
  struct Case {
    uint32_t sw, sh, dw, dh;
    bool alpha;
    uint64_t hash;
  };
  // The hashes are exact: one sample off by one level, as from a different rounding, makes its row
  // fail. They also rest on the sample pictures, so imagetest::photo must keep giving the same
  // pixels for the same size and seed.
  const Case cases[] = {
      {64, 48, 32, 24, false, 832312621650259403ull},
      {97, 61, 41, 29, false, 1305346974085019541ull},
      {50, 40, 50, 17, true, 2051132006362787224ull},
      {13, 300, 7, 11, false, 7185694827661466835ull},
      {9, 7, 31, 23, true, 9836234359559705374ull},
      {120, 1, 37, 1, false, 4347501074268078546ull},
      {1, 90, 1, 29, false, 9416306250217587312ull},
      {40, 30, 40, 30, false, 15467251281524824049ull},
      {33, 200, 20, 199, true, 7029011011328221971ull},
      {21, 17, 1, 1, false, 628066989343288175ull},
  };
  for (const Case& c : cases) {
    // The seed is the sum of the source sides, 64 + 48 = 112 in the first row.
    Image source = imagetest::to_image(
        c.alpha ? imagetest::with_alpha_ramp(imagetest::photo(c.sw, c.sh, c.sw + c.sh))
                : imagetest::photo(c.sw, c.sh, c.sw + c.sh),
        c.alpha);
    Image scaled;
    ASSERT_TRUE(source.ResampledCopy(c.dw, c.dh, 0, scaled));
    ASSERT_EQ(scaled.GetWidth(), c.dw);
    ASSERT_EQ(scaled.GetHeight(), c.dh);
    // A hash does not tell what went wrong, so the failure names the source and target sizes of
    // the row.
    EXPECT_EQ(pixel_hash(scaled), c.hash) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

}  // namespace
