// Images scaled into bounds (the cover thumbnail and media with bounds).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "converter/pipeline/ImageUtils.h"
#include "support/ImageSamples.h"

namespace {

using platform::Image;

// Loads a picture file through f_load_image_scaled and checks the size, type and bytes that come
// out. One 1000 x 1500 JPEG is written for the whole suite and shared by the tests, which only
// read it. The first tests decode the result and look at its measurements; the later ones compare
// encoded bytes, setting kept, started-ahead and concurrent scalings against ones made afresh.
// Those later tests call f_finish_scaled_images between phases, so that what one phase kept does
// not stand in for the work of the next.
class ImageScaled : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. A failed ASSERT only leaves this function, and
  // the tests then fail when they load the file.
  static void SetUpTestSuite() {
    dir_ = new imagetest::ScratchDir;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(
        imagetest::to_image(imagetest::photo(1000, 1500)).Encode(bytes, platform::kImageJpeg));
    ASSERT_TRUE(imagetest::write_file(dir_->file("tall.jpg"), bytes));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static String tall() { return String(dir_->file("tall.jpg").c_str(), String::ENC_UTF8); }

  // The default limit, 1 << 24 or 16777216 bytes, is far above what these pictures need, so only
  // the bounds shape the result. The checks are EXPECT because ASSERT needs a function returning
  // void; after a failure the caller still gets an image, and its own checks run on that.
  static Image scaled(int32_t type, uint32_t width, uint32_t height, uint32_t limit = 1u << 24) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(f_load_image_scaled(tall(), bytes, type, limit, width, height));
    Image image;
    EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), 0));
    EXPECT_EQ(image.GetType(), type);
    return image;
  }

  static imagetest::ScratchDir* dir_;
};

imagetest::ScratchDir* ImageScaled::dir_ = nullptr;

TEST_F(ImageScaled, OneBoundKeepsTheProportions) {
  // A bound of 0 leaves that side free. 240 / 1500 = 0.16, and 0.16 * 1000 gives the width 160;
  // below, 300 / 1000 = 0.3 gives the height 450.
  const Image by_height = scaled(platform::kImageJpeg, 0, 240);
  EXPECT_EQ(by_height.GetWidth(), 160u);
  EXPECT_EQ(by_height.GetHeight(), 240u);
  const Image by_width = scaled(platform::kImageGif, 300, 0);
  EXPECT_EQ(by_width.GetWidth(), 300u);
  EXPECT_EQ(by_width.GetHeight(), 450u);
  EXPECT_EQ(by_width.GetBpp(), 8u);
}

TEST_F(ImageScaled, BothBoundsCentreTheImageOnACanvasWhenOneSideFallsShort) {
  // 1000 x 1500 into 200 x 240: the height limits (240 / 1500 < 200 /
  // 1000), the image becomes 160 x 240 and sits in the middle of 200 x 240.
  for (int32_t type : {platform::kImageGif, platform::kImageJpeg}) {
    SCOPED_TRACE(type);
    const Image image = scaled(type, 200, 240);
    EXPECT_EQ(image.GetWidth(), 200u);
    EXPECT_EQ(image.GetHeight(), 240u);
    const imagetest::Rgba pixels = imagetest::from_image(image);
    // The 160 wide picture leaves (200 - 160) / 2 = 20 columns on either side, so x = 5 and x =
    // 195 both lie on the canvas. Were the picture off centre by enough, one of them would hit the
    // photo. The tolerance of 8 allows for JPEG loss.
    const uint8_t* left = pixels.at(5, 120);
    const uint8_t* right = pixels.at(195, 120);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(left[c], right[c], 8);  // the same canvas colour
  }
  // A GIF keeps the reduced palette's last entry as its transparent one.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(f_load_image_scaled(tall(), bytes, platform::kImageGif, 1u << 24, 200, 240));
  Image gif;
  ASSERT_TRUE(gif.Decode(bytes.data(), bytes.size(), 0));
  // Works on a copy raised from palette to 24 bits; the transparency has to survive that step as
  // an alpha channel.
  Image opened = gif;
  ASSERT_TRUE(opened.IncreaseBpp(24));
  EXPECT_TRUE(opened.AlphaIsValid());
}

TEST_F(ImageScaled, ExactFitAndNoScalingNeeded) {
  // 100 / 1000 and 150 / 1500 are both 0.1, so the picture fills the bounds with no canvas left
  // over.
  const Image exact = scaled(platform::kImageGif, 100, 150);
  EXPECT_EQ(exact.GetWidth(), 100u);
  EXPECT_EQ(exact.GetHeight(), 150u);
  // The width limits and already matches: the image keeps its size.
  const Image same = scaled(platform::kImageJpeg, 1000, 2000);
  // 1000 / 1000 = 1 is below 2000 / 1500, so the scale is 1. Unlike in the canvas test, the height
  // is not filled up to 2000.
  EXPECT_EQ(same.GetWidth(), 1000u);
  EXPECT_EQ(same.GetHeight(), 1500u);
}

TEST_F(ImageScaled, FailuresLeaveNothing) {
  // Starts with a byte in it, so the check for emptiness shows that a failed call clears the
  // output.
  std::vector<uint8_t> bytes = {1};
  EXPECT_FALSE(f_load_image_scaled(tall(), bytes, platform::kImageJpeg, 100, 0, 240));
  EXPECT_TRUE(bytes.empty());
  // PNG is not a type this function writes, and two bounds of 0 give nothing to scale to; both are
  // refused even with ample room.
  EXPECT_FALSE(f_load_image_scaled(tall(), bytes, platform::kImagePng, 1u << 24, 0, 240));
  EXPECT_FALSE(f_load_image_scaled(tall(), bytes, platform::kImageJpeg, 1u << 24, 0, 0));
  const String missing(dir_->file("missing.jpg").c_str(), String::ENC_UTF8);
  EXPECT_FALSE(f_load_image_scaled(missing, bytes, platform::kImageJpeg, 1u << 24, 0, 240));
  EXPECT_TRUE(bytes.empty());
}

// Kept and started-ahead scalings give what scaling afresh gives, each for
// its own arguments and the file's bytes of the moment.
TEST_F(ImageScaled, KeptScalingsAreThoseOfTheirArguments) {
  struct Ask {
    int32_t type;
    uint32_t limit, width, height;
  };
  // Each later entry differs from the first in type, bounds or limit, so a result kept under too
  // few of its arguments would show up as wrong bytes. The last one cannot fit 100 bytes: it
  // fails, and its expected output is empty.
  const Ask asks[] = {{platform::kImageJpeg, 1u << 24, 0, 240},
                      {platform::kImageJpeg, 1u << 24, 0, 120},
                      {platform::kImageGif, 1u << 24, 0, 240},
                      {platform::kImageJpeg, 1u << 24, 200, 200},
                      {platform::kImageJpeg, 100, 0, 240}};
  const auto fresh = [&](const Ask& a, std::vector<uint8_t>& out) {
    f_finish_scaled_images();
    const bool ok = f_load_image_scaled(tall(), out, a.type, a.limit, a.width, a.height);
    f_finish_scaled_images();
    return ok;
  };
  std::vector<std::vector<uint8_t>> want(std::size(asks));
  std::vector<bool> ok(std::size(asks));
  for (size_t i = 0; i < std::size(asks); ++i) ok[i] = fresh(asks[i], want[i]);
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "started ahead" : "kept");
    // All are started before the first is asked for, so a load may meet its scaling still running
    // as well as finished.
    for (const Ask& a : asks)
      if (ahead) f_load_image_scaled_ahead(tall(), a.type, a.limit, a.width, a.height);
    // The second round asks again for what the first has just produced, so kept results, failures
    // among them, are compared too.
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < std::size(asks); ++i) {
        // A leftover byte that the failing entry must clear to match its empty expectation.
        std::vector<uint8_t> got = {7};
        EXPECT_EQ(f_load_image_scaled(tall(), got, asks[i].type, asks[i].limit, asks[i].width,
                                      asks[i].height),
                  ok[i])
            << i;
        EXPECT_EQ(got, want[i]) << i;
      }
    }
    f_finish_scaled_images();
  }
  // More scalings than are kept: the oldest are made again, alike.
  std::vector<std::vector<uint8_t>> tall_ones(kScaledImagesKept + 3);
  // Heights 60, 61, 62 and so on make each scaling a different one, three more than are kept.
  for (size_t i = 0; i < tall_ones.size(); ++i)
    ASSERT_TRUE(f_load_image_scaled(tall(), tall_ones[i], platform::kImageJpeg, 1u << 24, 0,
                                    static_cast<uint32_t>(60 + i)));
  for (size_t i = 0; i < tall_ones.size(); ++i) {
    std::vector<uint8_t> again;
    ASSERT_TRUE(f_load_image_scaled(tall(), again, platform::kImageJpeg, 1u << 24, 0,
                                    static_cast<uint32_t>(60 + i)));
    EXPECT_EQ(again, tall_ones[i]) << i;
  }
  f_finish_scaled_images();
  // The same name with other bytes is another file.
  imagetest::ScratchDir other;
  const std::string path = other.file("cover.jpg");
  const String name(path.c_str(), String::ENC_UTF8);
  std::vector<uint8_t> first, second, bytes;
  // Both pictures are 300 x 400 and differ only in the seed of their pixels, so neither the name
  // nor the dimensions can tell them apart.
  ASSERT_TRUE(
      imagetest::to_image(imagetest::photo(300, 400, 1)).Encode(bytes, platform::kImageJpeg));
  ASSERT_TRUE(imagetest::write_file(path, bytes));
  ASSERT_TRUE(f_load_image_scaled(name, first, platform::kImageJpeg, 1u << 24, 0, 240));
  ASSERT_TRUE(
      imagetest::to_image(imagetest::photo(300, 400, 2)).Encode(bytes, platform::kImageJpeg));
  ASSERT_TRUE(imagetest::write_file(path, bytes));
  ASSERT_TRUE(f_load_image_scaled(name, second, platform::kImageJpeg, 1u << 24, 0, 240));
  EXPECT_NE(first, second);
  f_finish_scaled_images();
  std::vector<uint8_t> again;
  ASSERT_TRUE(f_load_image_scaled(name, again, platform::kImageJpeg, 1u << 24, 0, 240));
  EXPECT_EQ(again, second);
  f_finish_scaled_images();
}

// Threads asking for one scaling at once, one started ahead among them,
// all take what scaling afresh gives.
TEST_F(ImageScaled, ThreadsAskingAtOnceShareOneScaling) {
  std::vector<uint8_t> want;
  ASSERT_TRUE(f_load_image_scaled(tall(), want, platform::kImageJpeg, 1u << 24, 0, 240));
  f_finish_scaled_images();
  f_load_image_scaled_ahead(tall(), platform::kImageJpeg, 1u << 24, 0, 240);
  // Sized before the threads start and never resized, so each thread's reference to its own
  // element stays valid.
  std::vector<std::vector<uint8_t>> got(4);
  std::vector<std::thread> threads;
  for (auto& out : got)
    threads.emplace_back([&out] {
      EXPECT_TRUE(f_load_image_scaled(tall(), out, platform::kImageJpeg, 1u << 24, 0, 240));
    });
  for (std::thread& t : threads) t.join();
  f_finish_scaled_images();
  for (const auto& out : got) EXPECT_EQ(out, want);
}

}  // namespace
