// f_decode_image and f_decoded_image: what decoding gives, from the memo or
// not, for images that decode, images that do not, and images alike but for
// a few bytes; the shared image is one object, copies are the callers' own.
#include <gtest/gtest.h>

#include <memory>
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

Decoded shared(const std::vector<uint8_t>& bytes) {
  std::shared_ptr<const Image> image;
  Decoded d;
  d.valid = f_decoded_image(bytes.data(), bytes.size(), image);
  if (image == nullptr) return Decoded{true, -1, {}};  // never equal to a decode
  d.type = image->GetType();
  if (d.valid) d.pixels = from_image(*image);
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
      for (const Decoded& got : {memo(bytes), shared(bytes)}) {
        EXPECT_EQ(got.valid, want.valid);
        EXPECT_EQ(got.type, want.type);
        EXPECT_TRUE(got.pixels == want.pixels);
      }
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

TEST(ImageDecodeMemo, TheSharedImageIsDecodedOnceAndOutlivesTheMemo) {
  f_forget_decoded_images();
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::photo(24, 16), false);
  std::shared_ptr<const Image> first, second;
  ASSERT_TRUE(f_decoded_image(png.data(), png.size(), first));
  ASSERT_TRUE(f_decoded_image(png.data(), png.size(), second));
  EXPECT_EQ(first.get(), second.get());
  // A copy changed leaves the shared image as it was.
  Image copy;
  ASSERT_TRUE(f_decode_image(png.data(), png.size(), copy));
  ASSERT_TRUE(copy.Resample(6, 4, 0));
  EXPECT_EQ(first->GetWidth(), 24u);
  f_forget_decoded_images();
  EXPECT_TRUE(from_image(*first) == plain(png).pixels);
  std::shared_ptr<const Image> third;
  ASSERT_TRUE(f_decoded_image(png.data(), png.size(), third));
  EXPECT_NE(third.get(), first.get());
}

}  // namespace
