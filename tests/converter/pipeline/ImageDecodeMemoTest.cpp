// f_decode_image: what decoding gives, from the memo or not, for images
// that decode, images that do not, and images alike but for a few bytes.
#include <gtest/gtest.h>

#include <vector>

#include "converter/pipeline/ImageDecodeMemo.h"
#include "support/ImageSamples.h"

namespace {

using imagetest::from_image;
using platform::Image;

struct Decoded {
  bool valid = false;
  int32_t type = 0;
  imagetest::Rgba pixels;
};

Decoded plain(const std::vector<uint8_t>& bytes) {
  Image image;
  Decoded d;
  d.valid = image.Decode(bytes.data(), bytes.size(), 0);
  d.type = image.GetType();
  if (d.valid) d.pixels = from_image(image);
  return d;
}

Decoded memo(const std::vector<uint8_t>& bytes) {
  Image image;
  Decoded d;
  d.valid = f_decode_image(bytes.data(), bytes.size(), image);
  d.type = image.GetType();
  if (d.valid) d.pixels = from_image(image);
  return d;
}

TEST(ImageDecodeMemo, EveryCallGivesWhatDecodingGives) {
  f_forget_decoded_images();
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::drawing(40, 30, 12), false);
  // The same size and kind of image with other pixels.
  const std::vector<uint8_t> other =
      imagetest::png_bytes(imagetest::drawing(40, 30, 12, 99), false);
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> damaged = png;
  damaged[damaged.size() / 2] ^= 0x55;
  const std::vector<uint8_t> cases[] = {png, other, cut, damaged, {}, {0x89, 'P', 'N', 'G'}};
  for (int round = 0; round < 3; ++round) {
    for (const std::vector<uint8_t>& bytes : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << bytes.size() << " bytes");
      const Decoded want = plain(bytes);
      const Decoded got = memo(bytes);
      EXPECT_EQ(got.valid, want.valid);
      EXPECT_EQ(got.type, want.type);
      EXPECT_TRUE(got.pixels == want.pixels);
    }
  }
  EXPECT_FALSE(plain(png).pixels == plain(other).pixels);
}

TEST(ImageDecodeMemo, ACopyHandedOutIsTheCallersOwn) {
  f_forget_decoded_images();
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::photo(24, 16), false);
  Image first;
  ASSERT_TRUE(f_decode_image(png.data(), png.size(), first));
  ASSERT_TRUE(first.Resample(6, 4, 0));
  Image second;
  ASSERT_TRUE(f_decode_image(png.data(), png.size(), second));
  EXPECT_EQ(second.GetWidth(), 24u);
  EXPECT_TRUE(from_image(second) == plain(png).pixels);
}

}  // namespace
