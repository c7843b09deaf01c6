// The JPEG fit's encodes started ahead, and the JPEG clean-up kept and
// started beside the decode: whatever a run ahead or a kept result hands
// back is what encoding or cleaning afresh gives, and the cleaner's error
// messages appear exactly where a plain clean-up would print them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "converter/importers/SourceCleaning.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "converter/pipeline/JpegCleanKept.h"
#include "converter/pipeline/JpegFitAhead.h"
#include "support/ImageSamples.h"

namespace {

using platform::Image;

std::vector<uint8_t> fresh_encode(const Image& image, const FitStep& at,
                                  const platform::ImageColor* onto = nullptr) {
  if (onto) {
    Image stripped;
    image.AlphaStrippedCopy(*onto, stripped);
    stripped.SetTransIndex(stripped.GetNearestIndex(*onto));
    return fresh_encode(stripped, at);
  }
  Image scaled = image;
  if (at.scale < 1.0) {
    const auto side = [&](uint32_t n) { return std::max(1u, static_cast<uint32_t>(at.scale * n)); };
    EXPECT_TRUE(image.ResampledCopy(side(image.GetWidth()), side(image.GetHeight()), 0, scaled));
  }
  scaled.SetJpegQuality(at.quality);
  std::vector<uint8_t> out;
  EXPECT_TRUE(scaled.Encode(out, platform::kImageJpeg));
  return out;
}

// Also for an image with alpha whose encodes are those of its copy set on
// a colour.
TEST(JpegFitAhead, EveryPairGivesWhatEncodingItGives) {
  const platform::ImageColor white{255, 255, 255, 255};
  const Image opaque = imagetest::to_image(imagetest::photo(240, 180, 5));
  const Image clear =
      imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(240, 180, 6)), true);
  const ImageQualities q{40, 80};
  for (const platform::ImageColor* onto :
       {static_cast<const platform::ImageColor*>(nullptr), &white}) {
    const Image& image = onto ? clear : opaque;
    std::vector<uint8_t> full;
    ASSERT_TRUE(image.EncodeJpeg(full, q.starting));
    // Limits met at the starting quality, by lowering it, and only by
    // scaling down at the lowest quality.
    for (const uint32_t limit :
         {static_cast<uint32_t>(full.size()) + 1000, static_cast<uint32_t>(full.size() * 3 / 4),
          static_cast<uint32_t>(full.size() / 6)}) {
      SCOPED_TRACE(testing::Message() << limit << (onto ? " onto white" : ""));
      JpegFitAhead ahead(image, limit, q, true, onto);
      ahead.run_from(FitStep{q.starting, 1.0}, kMaxFitEncodes);
      ahead.run_from(FitStep{q.lowest, 1.0}, kMaxFitEncodes);
      // The fit's own path, then a pair that no run reaches, then one asked
      // for twice.
      FitStep at{q.starting, 1.0};
      std::vector<uint8_t> out;
      for (int step = 0; step < 6; ++step) {
        ASSERT_TRUE(ahead.encode(at, out));
        EXPECT_EQ(out, fresh_encode(image, at, onto)) << at.quality << " " << at.scale;
        if (f_fit_accepts(limit, q, at, out.size())) break;
        at = f_next_fit_step(limit, q, at, out.size());
      }
      const FitStep aside{63, 0.71};
      ASSERT_TRUE(ahead.encode(aside, out));
      EXPECT_EQ(out, fresh_encode(image, aside, onto));
      ASSERT_TRUE(ahead.encode(aside, out));
      EXPECT_EQ(out, fresh_encode(image, aside, onto));
    }
  }
}

TEST(JpegFitAhead, RefusedScalesAndRunsStoppedEarly) {
  const Image image = imagetest::to_image(imagetest::photo(200, 150, 9));
  const ImageQualities q{40, 80};
  {
    JpegFitAhead ahead(image, 500, q, false);
    ahead.run_from(FitStep{q.lowest, 1.0}, kMaxFitEncodes);
    std::vector<uint8_t> out = {1, 2, 3};
    // Without scaling a reduced pair is no encode at all.
    EXPECT_FALSE(ahead.encode(FitStep{q.lowest, 0.5}, out));
    EXPECT_TRUE(out.empty());
  }
  // Gone while its runs are under way: it waits for them and nothing leaks.
  for (int i = 0; i < 3; ++i) {
    JpegFitAhead ahead(image, 300, q, true);
    ahead.run_from(FitStep{q.starting, 1.0}, kMaxFitEncodes);
    ahead.run_from(FitStep{q.lowest, 1.0}, kMaxFitEncodes);
  }
}

// A JPEG with an application block that cleaning drops, and the same cut
// inside its scan, which the cleaner reports as damaged.
struct CleanInputs {
  std::vector<uint8_t> marked;
  std::vector<uint8_t> cut;
  explicit CleanInputs(uint32_t seed = 4) {
    Image image = imagetest::to_image(imagetest::photo(120, 90, seed));
    image.SetJpegQuality(95);
    std::vector<uint8_t> plain;
    EXPECT_TRUE(image.Encode(plain, platform::kImageJpeg));
    marked.assign(plain.begin(), plain.begin() + 2);
    const uint8_t block[] = {0xFF, 0xE1, 0x03, 0xEA};
    marked.insert(marked.end(), block, block + 4);
    marked.insert(marked.end(), 1000, 'E');
    marked.insert(marked.end(), plain.begin() + 2, plain.end());
    cut.assign(marked.begin(), marked.end() - 300);
  }
};

std::vector<uint8_t> cleaned_afresh(std::vector<uint8_t> bytes) {
  const uint32_t n = f_clean_jpeg(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (n != 0) bytes.resize(n);
  return bytes;
}

TEST(JpegCleanKept, KeptAndAheadResultsEqualACleanUp) {
  const CleanInputs in;
  const std::vector<uint8_t> want = cleaned_afresh(in.marked);
  ASSERT_LT(want.size(), in.marked.size());
  // Cleaned output gains nothing from a second clean-up: kept as it is.
  const std::vector<uint8_t> optimal = cleaned_afresh(want);
  ASSERT_EQ(optimal, want);
  for (const auto* input : {&in.marked, &want}) {
    for (int round = 0; round < 2; ++round) {
      std::vector<uint8_t> bytes = *input;
      JpegCleanAhead ahead;
      if (round == 1) ahead.start(bytes);
      f_clean_jpeg_kept(bytes, &ahead);
      EXPECT_EQ(bytes, want);
    }
  }
  // A clean-up started for other bytes is not taken.
  JpegCleanAhead other;
  other.start(want);
  uint32_t length = 0;
  std::vector<uint8_t> cleaned;
  std::string message;
  EXPECT_FALSE(other.take(in.cut, length, cleaned, message));
}

TEST(JpegCleanKept, DamageIsReportedEachTimeAndOnlyWhereACleanUpRuns) {
  const CleanInputs in;
  testing::internal::CaptureStderr();
  {
    std::vector<uint8_t> plain_copy = in.cut;
    (void)f_clean_jpeg(plain_copy.data(), static_cast<uint32_t>(plain_copy.size()));
  }
  const std::string one = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(one.empty());
  for (int round = 0; round < 2; ++round) {
    testing::internal::CaptureStderr();
    std::vector<uint8_t> bytes = in.cut;
    JpegCleanAhead ahead;
    ahead.start(bytes);
    f_clean_jpeg_kept(bytes, &ahead);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), one) << round;
    EXPECT_EQ(bytes, in.cut);
  }
  // A conversion whose decode fails never reaches the clean-up: the one
  // started beside the decode says nothing.
  f_finish_image_conversions();
  ImageConvertSettings settings;
  settings.limit = kImageNoLimit;
  settings.jpeg = true;
  ImageConvertResult result;
  testing::internal::CaptureStderr();
  f_convert_image_now(in.cut, settings, result);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(result.ok);
}

// Conversions of one image under several settings start their clean-ups
// at once: each hands back what a clean-up of its own gives, and each
// prints the damage report once, whether it joined another's clean-up or
// ran its own.
TEST(JpegCleanKeptThreads, CleanUpsOfEqualBytesAtOnceGiveWhatEachWouldGive) {
  constexpr int kThreads = 4;
  for (uint32_t seed = 21; seed < 24; ++seed) {
    const CleanInputs in(seed);
    const std::vector<uint8_t> want = cleaned_afresh(in.marked);
    testing::internal::CaptureStderr();
    {
      std::vector<uint8_t> plain_copy = in.cut;
      (void)f_clean_jpeg(plain_copy.data(), static_cast<uint32_t>(plain_copy.size()));
    }
    const std::string one = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(one.empty());
    for (const auto* input : {&in.marked, &in.cut}) {
      std::vector<std::vector<uint8_t>> got(kThreads, *input);
      testing::internal::CaptureStderr();
      std::vector<std::thread> threads;
      for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&got, i] {
          JpegCleanAhead ahead;
          ahead.start(got[i]);
          f_clean_jpeg_kept(got[i], &ahead);
        });
      for (std::thread& t : threads) t.join();
      const std::string printed = testing::internal::GetCapturedStderr();
      const bool damaged = input == &in.cut;
      for (int i = 0; i < kThreads; ++i) EXPECT_EQ(got[i], damaged ? in.cut : want) << seed << i;
      std::string expected;
      if (damaged)
        for (int i = 0; i < kThreads; ++i) expected += one;
      EXPECT_EQ(printed, expected) << seed;
    }
  }
}

}  // namespace

namespace {

// Runs started on the rows of a decode under way (a decode on a thread of
// its own, followed through the decode memo) give, pair after pair of the
// fit, what encoding the decoded image gives: for a colour JPEG as it is,
// and for a PNG with alpha set on white.
TEST(JpegFitAhead, RunsOnTheRowsOfADecodeUnderWayGiveWhatEncodingGives) {
  const platform::ImageColor white{255, 255, 255, 255};
  const ImageQualities q{40, 80};
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(imagetest::to_image(imagetest::photo(500, 640, 3)).EncodeJpeg(jpeg, 90));
  const std::vector<uint8_t> png =
      imagetest::png_bytes(imagetest::with_alpha_ramp(imagetest::photo(500, 640, 4)), true);
  for (const bool onto : {false, true}) {
    const std::vector<uint8_t>& bytes = onto ? png : jpeg;
    Image plain;
    ASSERT_TRUE(plain.Decode(bytes.data(), bytes.size(), 0));
    std::vector<uint8_t> full;
    ASSERT_TRUE(plain.EncodeJpeg(full, q.starting));
    const auto limit = static_cast<uint32_t>(full.size() / 6);
    SCOPED_TRACE(onto ? "PNG onto white" : "JPEG");
    f_forget_decoded_images();
    FollowedDecode decode;
    EXPECT_FALSE(f_follow_decode(bytes.data(), bytes.size(), true, decode));
    ASSERT_NE(decode.rows, nullptr);
    JpegFitAhead ahead(*decode.image, limit, q, true, onto ? &white : nullptr, decode.rows);
    ahead.run_from(FitStep{q.starting, 1.0}, kMaxFitEncodes);
    ahead.run_from(FitStep{q.lowest, 1.0}, kMaxFitEncodes);
    FitStep at{q.starting, 1.0};
    std::vector<uint8_t> out;
    bool accepted = false;
    for (int step = 0; step < 6 && !accepted; ++step) {
      ASSERT_TRUE(ahead.encode(at, out));
      EXPECT_EQ(out, fresh_encode(plain, at, onto ? &white : nullptr))
          << at.quality << " " << at.scale;
      accepted = f_fit_accepts(limit, q, at, out.size());
      at = f_next_fit_step(limit, q, at, out.size());
    }
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(decode.rows->wait_end());
  }
}

}  // namespace
