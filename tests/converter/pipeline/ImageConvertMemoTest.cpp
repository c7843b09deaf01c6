// Converted images kept and converted ahead: whatever path a result takes
// (kept, converted by a worker, waited for, converted by the caller), it is
// what converting the bytes afresh gives, for the same bytes and settings
// only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "support/ImageSamples.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// A quality of 0 means that none is set and the encoder keeps its own default.
std::vector<uint8_t> encoded(const imagetest::Rgba& pixels, int32_t type, uint32_t quality = 0) {
  platform::Image image = imagetest::to_image(pixels);
  if (quality) image.SetJpegQuality(quality);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(image.Encode(bytes, type));
  return bytes;
}

// What f_convert_image_data leaves, as one value, with the process-wide
// qualities set to those of s meanwhile.
ImageConvertResult through_entry(std::vector<uint8_t> bytes, const ImageConvertSettings& s) {
  // The entry function has no parameter for the qualities and uses the process-wide ones, so they
  // are saved here and put back after the call; otherwise later conversions would run under the
  // settings of this one.
  const ImageQualities kept = f_get_image_quality_limits();
  f_set_image_quality_limits(s.qualities.lowest, s.qualities.starting);
  ImageConvertResult r;
  // The conversion replaces the contents of bytes, which is this function's own copy, so the
  // caller's image is untouched. Height is passed before width.
  r.ok = f_convert_image_data(bytes, r.type, s.limit, s.jpeg, s.scale, &r.height, &r.width,
                              s.keep_transparent_gif, s.keep_small_png, s.keep_fitting_jpeg);
  r.bytes = std::move(bytes);
  f_set_image_quality_limits(kept.lowest, kept.starting);
  return r;
}

// Converts directly from the given settings, without the memo. Its result is the reference that
// every other path is compared with.
ImageConvertResult fresh(const std::vector<uint8_t>& bytes, const ImageConvertSettings& s) {
  ImageConvertResult r;
  f_convert_image_now(bytes, s, r);
  return r;
}

void expect_same(const ImageConvertResult& got, const ImageConvertResult& want) {
  EXPECT_EQ(got.ok, want.ok);
  EXPECT_EQ(got.type, want.type);
  EXPECT_EQ(got.height, want.height);
  EXPECT_EQ(got.width, want.width);
  // On failure this prints the two sizes instead of the full contents of both images.
  EXPECT_TRUE(got.bytes == want.bytes) << got.bytes.size() << " vs " << want.bytes.size();
}

struct Inputs {
  std::vector<uint8_t> jpeg = encoded(imagetest::photo(160, 120), platform::kImageJpeg, 97);
  std::vector<uint8_t> png = encoded(imagetest::drawing(90, 60, 12), platform::kImagePng);
  // Members are initialised in the order they are declared, so jpeg has to stay above this one.
  // The first 40 bytes make a cut-off image, for which the memo must report the same outcome as a
  // fresh conversion.
  std::vector<uint8_t> cut = std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 40);
};

// The tests pick entries by index, so the order matters: 0 is the plain case, 4 keeps a JPEG that
// fits and 6 changes only the qualities. With a JPEG of 30000 bytes the base limit is 10000, which
// forces a smaller encoding.
std::vector<ImageConvertSettings> settings_table(uint32_t jpeg_size) {
  ImageConvertSettings base;
  base.limit = jpeg_size / 3;  // the JPEG must be fitted
  base.jpeg = true;
  base.scale = true;
  std::vector<ImageConvertSettings> table(7, base);
  table[1].limit = 1u << 20;  // fits as it is
  table[2].jpeg = false;
  table[3].scale = false;
  table[4].keep_fitting_jpeg = true;
  table[4].limit = 1u << 20;
  table[5].keep_small_png = true;
  table[6].qualities = ImageQualities{20, 60};
  return table;
}

TEST(ImageConvertMemo, EveryWayToAResultGivesAFreshConversion) {
  f_finish_image_conversions();
  const Inputs in;
  const std::vector<ImageConvertSettings> table = settings_table(in.jpeg.size());
  const std::vector<uint8_t>* images[] = {&in.jpeg, &in.png, &in.cut};
  for (const std::vector<uint8_t>* image : images) {
    for (size_t i = 0; i < table.size(); ++i) {
      SCOPED_TRACE(testing::Message() << image->size() << " bytes, settings " << i);
      // The reference is made separately for each pair of image and settings, so a result kept for
      // another pair would show up as a mismatch.
      const ImageConvertResult want = fresh(*image, table[i]);
      ImageConvertResult kept;
      f_convert_image_memo(*image, table[i], kept);  // converted by the caller
      expect_same(kept, want);
      f_convert_image_memo(*image, table[i], kept);  // kept
      expect_same(kept, want);
    }
  }
  // Results differ by settings, so a kept one never stands in for another.
  EXPECT_FALSE(fresh(in.jpeg, table[0]).bytes == fresh(in.jpeg, table[1]).bytes);
  EXPECT_FALSE(fresh(in.jpeg, table[0]).bytes == fresh(in.jpeg, table[6]).bytes);
  f_finish_image_conversions();
}

TEST(ImageConvertMemo, ConversionsQueuedAheadServeTheCallersThatAskForThem) {
  f_finish_image_conversions();
  f_forget_decoded_images();
  const Inputs in;
  const std::vector<ImageConvertSettings> table = settings_table(in.jpeg.size());
  std::vector<std::vector<uint8_t>> images;
  // Each seed gives a different picture, so a result handed out for the wrong image would be
  // noticed.
  for (uint32_t seed = 1; seed <= 6; ++seed)
    images.push_back(encoded(imagetest::photo(140, 100, seed), platform::kImageJpeg, 95));
  // Everything is queued before the first asker starts, so a thread may find an image finished, in
  // progress or still waiting.
  for (const auto& image : images) f_queue_image_conversion(image, table[0]);
  // Several threads ask for every image at once while the workers run.
  std::vector<std::vector<ImageConvertResult>> got(4);
  // Each thread appends only to its own vector, and the outer vector has its final size before any
  // thread starts. The references therefore stay valid and no lock is needed.
  std::vector<std::thread> askers;
  for (auto& mine : got)
    askers.emplace_back([&images, &table, &mine] {
      for (const auto& image : images) mine.push_back(through_entry(image, table[0]));
    });
  // The results are read only after every thread has been joined.
  for (std::thread& t : askers) t.join();
  for (size_t i = 0; i < images.size(); ++i) {
    const ImageConvertResult want = fresh(images[i], table[0]);
    for (const auto& mine : got) expect_same(mine[i], want);
  }
  // Queued under other settings: the caller's own settings decide.
  f_queue_image_conversion(in.jpeg, table[6]);
  // The same bytes are queued with qualities 20 and 60 but asked for with the base ones, so
  // matching on the bytes alone would return the wrong image.
  expect_same(through_entry(in.jpeg, table[0]), fresh(in.jpeg, table[0]));
  f_finish_image_conversions();
  // Asked for after the finish call, the result must be right whether or not the queued conversion
  // is still there to be used.
  expect_same(through_entry(in.jpeg, table[6]), fresh(in.jpeg, table[6]));
}

TEST(ImageConvertMemo, PrefetchReadsOnlyFilesItCanRead) {
  f_finish_image_conversions();
  const testsupport::ScratchFolder scratch("image-convert-memo");
  const fs::path dir = scratch.path();
  const Inputs in;
  ASSERT_TRUE(imagetest::write_file((dir / "a.jpg").string(), in.jpeg));
  ASSERT_TRUE(imagetest::write_file((dir / "empty.png").string(), {}));
  // A folder with an image's name does exist, so checking for existence alone would let it
  // through.
  fs::create_directories(dir / "folder.png");
  const std::vector<String> paths = {
      String((dir / "a.jpg").string().c_str()), String((dir / "missing.jpg").string().c_str()),
      String((dir / "empty.png").string().c_str()), String((dir / "folder.png").string().c_str())};
  const ImageConvertSettings s = settings_table(in.jpeg.size())[0];
  // The prefetch returns nothing to check. What counts is that the three unusable paths do no harm
  // and the one good file still converts correctly.
  f_prefetch_image_files(paths, s);
  expect_same(through_entry(in.jpeg, s), fresh(in.jpeg, s));
  f_finish_image_conversions();
}

// The second conversion a later step asks for: only files over its size,
// judged by their image's sides; either settings' results are fresh ones.
TEST(ImageConvertMemo, PrefetchAlsoQueuesTheFilesALaterStepTakes) {
  f_finish_image_conversions();
  const testsupport::ScratchFolder scratch("image-convert-also");
  const fs::path dir = scratch.path();
  const std::vector<uint8_t> small = encoded(imagetest::photo(40, 30, 2), platform::kImageJpeg, 60);
  const std::vector<uint8_t> wide = encoded(imagetest::photo(160, 90, 3), platform::kImageJpeg, 95);
  const std::vector<uint8_t> tall = encoded(imagetest::photo(90, 160, 4), platform::kImageJpeg, 95);
  // The encoded sizes depend on the JPEG encoder, so the test first makes sure that the threshold
  // of 2000 really separates the small file from the other two.
  ASSERT_LT(small.size(), 2000u);
  ASSERT_GT(std::min(wide.size(), tall.size()), 2000u);
  const std::vector<std::pair<std::string, const std::vector<uint8_t>*>> files = {
      {"small.jpg", &small}, {"wide.jpg", &wide}, {"tall.jpg", &tall}};
  std::vector<String> paths;
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(imagetest::write_file((dir / name).string(), *bytes));
    paths.emplace_back((dir / name).string().c_str());
  }
  const ImageConvertSettings s = settings_table(wide.size())[0];
  // The extra conversion uses entry 4, whose larger limit and kept JPEG differ from entry 0, so
  // the two results for one file must not be mixed up.
  ImagePrefetchAlso also;
  also.settings = settings_table(wide.size())[4];
  also.larger_than = 2000;
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  also.takes = [&asked](uint32_t width, uint32_t height) {
    asked.emplace_back(width, height);
    // Accepts wide images only: 160 by 90 is taken, 90 by 160 is declined.
    return width > height;
  };
  f_prefetch_image_files(paths, s, &also);
  // Sorted so that the check does not depend on the order in which the files were looked at.
  std::sort(asked.begin(), asked.end());
  // The small file is missing because its size rules it out before its sides are asked for. The
  // tall one is listed although the callback declines it.
  const std::vector<std::pair<uint32_t, uint32_t>> want = {{90, 160}, {160, 90}};
  EXPECT_EQ(asked, want);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    expect_same(through_entry(*bytes, s), fresh(*bytes, s));
    // Checked for all three files, including the two whose second conversion was not requested
    // ahead: those must still be converted correctly when asked for.
    expect_same(through_entry(*bytes, also.settings), fresh(*bytes, also.settings));
  }
  f_finish_image_conversions();
}

}  // namespace
