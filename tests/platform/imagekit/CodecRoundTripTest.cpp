// Encode, decode, compare: every writable type keeps what it can hold.
#include <gtest/gtest.h>

#include "CodecWriters.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"

namespace {

using imagetest::Rgba;
using platform::Image;

// Encodes to the given type but decodes with type 0, so the format has to be recognised from the
// bytes as well. The encoded file is handed out only when bytes is not null. Its checks do not end
// the calling test.
Image round_trip(const Image& image, int32_t type, std::vector<uint8_t>* bytes = nullptr) {
  std::vector<uint8_t> encoded;
  EXPECT_TRUE(image.Encode(encoded, type));
  Image back;
  EXPECT_TRUE(back.Decode(encoded.data(), encoded.size(), 0));
  EXPECT_EQ(back.GetType(), type);
  if (bytes) *bytes = encoded;
  return back;
}

// An 8-bit palette image of a drawing's colours.
Image palette_image(uint32_t colors) {
  Image image = imagetest::to_image(imagetest::drawing(40, 30, colors));
  // Reduced before any round trip, so tests compare the decoded copy with this palette image and
  // not with the drawing.
  EXPECT_TRUE(image.DecreaseBpp(8, false, 0));
  return image;
}

// A 1- or 4-bit image, through a BMP written from the file layout.
Image low_depth_image(uint32_t bits) {
  imagetest::BmpLayout layout;
  layout.width = 13;
  layout.height = 5;
  layout.bits = bits;
  const uint32_t colors = 1u << bits;
  // The three channels differ in every entry but the first, so the image does not count as grey.
  // Even entry 15, 0xE2D3C1, fits in 24 bits, and no two entries are alike.
  for (uint32_t i = 0; i < colors; ++i) layout.palette.push_back(i * 0x0F1F2Fu & 0xFFFFFF);
  // Bytes per row, rounded up to four: 13 pixels of 4 bits are 52 bits and take 8 bytes, 13 of 1
  // bit take 4.
  const size_t stride = (13 * bits + 31) / 32 * 4;
  for (uint32_t y = 0; y < 5; ++y) {
    std::vector<uint8_t> row(stride, 0);
    for (uint32_t x = 0; x < 13; ++x) {
      // Each row is shifted by three pixels against the one before, so rows that are swapped or
      // misplaced do not go unnoticed.
      const uint32_t index = (x + 3 * y) % colors;
      // The leftmost pixel takes the highest bits: x = 0 goes to bit 7 at one bit a pixel and to
      // the upper half of the byte at four.
      if (bits == 1)
        row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8));
      else
        row[x / 2] |= static_cast<uint8_t>(index << (x % 2 ? 0 : 4));
    }
    layout.data.insert(layout.data.end(), row.begin(), row.end());
  }
  const std::vector<uint8_t> file = imagetest::bmp_file(layout);
  Image image;
  EXPECT_TRUE(image.Decode(file.data(), file.size(), platform::kImageBmp));
  EXPECT_EQ(image.GetBpp(), bits);
  return image;
}

// One image, the type it is written as and what the decoded copy must report about itself besides
// its pixels.
struct LosslessCase {
  const char* name;
  // A function and not an image, so that the picture is made inside the running test, where its
  // own checks are reported, and not while globals are set up.
  Image (*make)();
  int32_t type;
  uint32_t bpp;  // of the decoded copy
  bool grey;
  bool alpha;
};

// The case with alpha expects 24 bits and not 32, because an image keeps its alpha apart from the
// colour. JPEG is missing here since it does not keep exact pixels.
const LosslessCase kLossless[] = {
    {"png_rgb", [] { return imagetest::to_image(imagetest::photo(37, 23)); }, platform::kImagePng,
     24, false, false},
    {"png_rgba",
     [] { return imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(37, 23)), true); },
     platform::kImagePng, 24, false, true},
    {"png_grey", [] { return imagetest::to_grey_image(imagetest::grey_ramp(40, 9)); },
     platform::kImagePng, 8, true, false},
    {"png_palette", [] { return palette_image(12); }, platform::kImagePng, 8, false, false},
    {"png_4bit", [] { return low_depth_image(4); }, platform::kImagePng, 4, false, false},
    {"png_1bit", [] { return low_depth_image(1); }, platform::kImagePng, 1, false, false},
    {"bmp_rgb", [] { return imagetest::to_image(imagetest::photo(37, 23)); }, platform::kImageBmp,
     24, false, false},
    {"bmp_palette", [] { return palette_image(200); }, platform::kImageBmp, 8, false, false},
    {"bmp_grey", [] { return imagetest::to_grey_image(imagetest::grey_ramp(31, 7)); },
     platform::kImageBmp, 8, true, false},
    {"bmp_4bit", [] { return low_depth_image(4); }, platform::kImageBmp, 4, false, false},
    {"bmp_1bit", [] { return low_depth_image(1); }, platform::kImageBmp, 1, false, false},
    {"gif_palette", [] { return palette_image(200); }, platform::kImageGif, 8, false, false},
    {"gif_4bit", [] { return low_depth_image(4); }, platform::kImageGif, 4, false, false},
    {"gif_grey", [] { return imagetest::to_grey_image(imagetest::grey_ramp(40, 9)); },
     platform::kImageGif, 8, true, false},
    // A true-colour drawing of few colours is reduced to exactly them.
    {"gif_from_rgb", [] { return imagetest::to_image(imagetest::drawing(64, 48, 256)); },
     platform::kImageGif, 8, false, false},
};

TEST(CodecRoundTrip, LosslessTypesKeepEveryPixel) {
  for (const LosslessCase& c : kLossless) {
    SCOPED_TRACE(c.name);
    const Image image = c.make();
    ASSERT_TRUE(image.IsValid());
    const Image back = round_trip(image, c.type);
    EXPECT_EQ(back.GetBpp(), c.bpp);
    EXPECT_EQ(back.IsGrayScale(), c.grey);
    EXPECT_EQ(back.AlphaIsValid(), c.alpha);
    EXPECT_EQ(back.GetNumFrames(), 1u);
    // Compared as RGBA, so a palette may come back in another order as long as each pixel shows
    // the same colour.
    EXPECT_EQ(imagetest::from_image(back), imagetest::from_image(image));
  }
}

// PNG files written by libpng, of three and four channels, plain and
// interlaced: every pixel and alpha value as written (four channels are
// split into colour and alpha as the rows come, unless interlaced).
// Also one pixel wide and one row high.
TEST(CodecRoundTrip, PngOfEveryLayoutDecodesToItsPixels) {
  // Interlacing spreads the pixels over seven passes. In an image one pixel wide or one row high
  // some of these are empty, and the decoder must cope with that.
  for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{41, 27}, {1, 9}, {13, 1}}) {
    const Rgba photo = imagetest::photo(w, h);
    const Rgba ramp = imagetest::with_alpha_ramp(photo);
    for (const bool alpha : {false, true}) {
      for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << w << "x" << h << ", alpha " << alpha << ", interlaced " << interlaced);
        const Rgba& source = alpha ? ramp : photo;
        const std::vector<uint8_t> png = imagetest::png_bytes(source, alpha, false, interlaced);
        Image image;
        ASSERT_TRUE(image.Decode(png.data(), png.size(), 0));
        EXPECT_EQ(image.GetBpp(), 24u);
        EXPECT_EQ(image.AlphaIsValid(), alpha);
        EXPECT_EQ(imagetest::from_image(image), source);
      }
    }
  }
}

TEST(CodecRoundTrip, TransparentIndexSurvivesGifAndPng) {
  Image image = palette_image(20);
  image.SetTransIndex(3);
  const Rgba expected = imagetest::from_image(image);
  uint32_t transparent = 0;
  // Every fourth byte from index 3 is an alpha value, and zero is fully transparent.
  for (size_t i = 3; i < expected.data.size(); i += 4) transparent += expected.data[i] == 0;
  // If no pixel used index 3, the comparison below would hold even when transparency got lost.
  ASSERT_GT(transparent, 0u);
  for (int32_t type : {platform::kImageGif, platform::kImagePng}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(imagetest::from_image(round_trip(image, type)), expected);
  }
}

TEST(CodecRoundTrip, JpegKeepsTheImageCloseAndFollowsTheQuality) {
  const Rgba photo = imagetest::photo(160, 120);
  Image image = imagetest::to_image(photo);
  // Starts at zero so that the first file passes. The qualities must stay in rising order, because
  // each file has to be larger than the one before.
  size_t previous = 0;
  for (uint32_t quality : {20u, 50u, 80u, 95u}) {
    SCOPED_TRACE(quality);
    image.SetJpegQuality(quality);
    std::vector<uint8_t> bytes;
    const Image back = round_trip(image, platform::kImageJpeg, &bytes);
    EXPECT_EQ(back.GetBpp(), 24u);
    EXPECT_GT(bytes.size(), previous);
    previous = bytes.size();
    // Below 80 only the size is judged; from there on the picture must also stay within 30 dB of
    // the source.
    if (quality >= 80) {
      EXPECT_GE(imagetest::psnr(imagetest::from_image(back), photo), 30.0);
    }
  }
}

TEST(CodecRoundTrip, GreyJpegStaysGrey) {
  const Image image = imagetest::to_grey_image(imagetest::grey_ramp(64, 64));
  const Image back = round_trip(image, platform::kImageJpeg);
  EXPECT_TRUE(back.IsGrayScale());
  // JPEG loses detail, so closeness is measured here and not equality.
  EXPECT_GE(imagetest::psnr(imagetest::from_image(back), imagetest::from_image(image)), 30.0);
}

TEST(CodecRoundTrip, GifFramesAreCountedAndTheFirstIsDecoded) {
  const Image image = palette_image(9);
  std::vector<uint8_t> one;
  ASSERT_TRUE(image.Encode(one, platform::kImageGif));
  for (uint32_t frames : {2u, 7u}) {
    const std::vector<uint8_t> many = imagetest::repeat_gif_frame(one, frames);
    Image back;
    ASSERT_TRUE(back.Decode(many.data(), many.size(), 0));
    // The count must cover all frames in the file, although only one picture is decoded.
    EXPECT_EQ(back.GetNumFrames(), frames);
    EXPECT_EQ(imagetest::from_image(back), imagetest::from_image(image));
  }
}

TEST(CodecRoundTrip, TiffAndJpeg2000AreNotWritten) {
  const Image image = imagetest::to_image(imagetest::photo(8, 8));
  // Holds bytes at first, so the check in the loop shows that a refused type clears the output.
  std::vector<uint8_t> out{1, 2, 3};
  // The casts give the list a single type; the constants and the plain numbers 0 and 99, which
  // name no writable type, could not be mixed otherwise.
  for (int32_t type : {int32_t{platform::kImageTiff}, int32_t{platform::kImageJpeg2000}, 0, 99}) {
    EXPECT_FALSE(image.Encode(out, type));
    EXPECT_TRUE(out.empty());
  }
  // An image that holds no picture cannot be written even as a supported type.
  EXPECT_FALSE(Image().Encode(out, platform::kImagePng));
}

TEST(CodecRoundTrip, TypeIsDetectedFromTheSignature) {
  // A palette image that all four types must accept, JPEG included, although JPEG has no palettes.
  const Image image = palette_image(4);
  for (int32_t type :
       {platform::kImageBmp, platform::kImageGif, platform::kImageJpeg, platform::kImagePng}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image.Encode(bytes, type));
    EXPECT_EQ(platform::f_detect_image_type(bytes.data(), bytes.size()), type);
    // Asked for another type, the decoder refuses the bytes.
    Image other;
    // PNG stands in as the wrong type for the other three, and GIF for PNG, so the two never
    // agree.
    const int32_t wrong = type == platform::kImagePng ? platform::kImageGif : platform::kImagePng;
    // A type other than zero is a demand and not a hint: the bytes are valid, yet the call must
    // fail and leave the image without picture or type.
    EXPECT_FALSE(other.Decode(bytes.data(), bytes.size(), wrong));
    EXPECT_FALSE(other.IsValid());
    EXPECT_EQ(other.GetType(), 0);
  }
  const uint8_t text[] = "plain text, not an image";
  Image none;
  EXPECT_FALSE(none.Decode(text, sizeof text, 0));
  // A null pointer is refused even when the length claims ten bytes.
  EXPECT_FALSE(none.Decode(nullptr, 10, 0));
}

}  // namespace
