// Limits, the quality settings, and recognising and measuring images.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "converter/pipeline/ImageUtils.h"
#include "support/ImageSamples.h"

namespace {

// Checks the helpers that judge images before conversion: byte limits worked out from kilobytes,
// the pair of JPEG quality limits, file name extensions, and the type and size read from the image
// data itself. Most tests run a table of inputs against expected answers. The quality limits are
// state kept between calls, so the test that changes them puts the defaults back at its end.
String utf8(const std::string& text) {
  return String(text.c_str(), String::ENC_UTF8);
}

TEST(ImageFiles, SizeLimitsInKilobytes) {
  // Kilobytes times 1024, with exceptions: 0 gives the largest limit, 64 gives the same 64512 as
  // 63 (63 * 1024) instead of 65536, and 2097152 * 1024 = 2^31 no longer fits a signed 32-bit
  // value, so it is held at 2147483647.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 2147483647},
      {64, 64512},
      {1, 1024},
      {63, 64512},
      {65, 66560},
      {128, 131072},
      {5120, 5242880},
      {2097151, 2147482624},
      {2097152, 2147483647},
      {UINT32_MAX, 2147483647},
  };
  for (const auto& [kb, bytes] : cases) EXPECT_EQ(f_image_size_limit(kb), bytes) << kb;
}

TEST(ImageFiles, QualitiesChangeTogether) {
  // Holds only while nothing run earlier in the process has left other limits set.
  ImageQualities q = f_get_image_quality_limits();
  EXPECT_EQ(q.lowest, 40u);
  EXPECT_EQ(q.starting, 80u);
  f_set_image_quality_limits(75, 100);
  q = f_get_image_quality_limits();
  EXPECT_EQ(q.lowest, 75u);
  EXPECT_EQ(q.starting, 100u);
  f_set_image_quality_limits(kDefaultLowestJpegQuality, kDefaultStartingJpegQuality);
}

TEST(ImageFiles, ImageExtensionsIgnoreCaseAndKeepTheSelection) {
  // Only the last extension counts, and as a whole: "x.jpgx", "x.png.txt" and a dot in a folder
  // name are all refused.
  const std::pair<const char*, bool> cases[] = {
      {"a/b/cover.jpeg", true}, {"cover.JPG", true},     {"x.gif", true},   {"x.Png", true},
      {"x.bmp", true},          {"x.svg", false},        {"x.jpgx", false}, {"x.png.txt", false},
      {"noextension", false},   {"dir.png/file", false}, {"", false},       {"x.tif", false},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    FilenameString name(utf8(path));
    name.select(1, name.nb_bytes() > 3 ? 3 : name.nb_bytes());
    // The selection is read back after select and compared with itself later, so the test does not
    // depend on how select treats its arguments, the empty name included.
    const uint32_t start = name.get_selection_start(), end = name.get_selection_end();
    EXPECT_EQ(f_is_image_extension(name), expected);
    EXPECT_EQ(name.get_selection_start(), start);
    EXPECT_EQ(name.get_selection_end(), end);
  }
}

TEST(ImageFiles, MimeTypesOfTheFourTypes) {
  const platform::Image image = imagetest::to_image(imagetest::photo(9, 7));
  const std::pair<int32_t, const char*> cases[] = {
      {platform::kImageBmp, "image/bmp"},
      {platform::kImageGif, "image/gif"},
      {platform::kImageJpeg, "image/jpg"},
      {platform::kImagePng, "image/png"},
  };
  for (const auto& [type, mime] : cases) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image.Encode(bytes, type));
    String text;
    // Starts at -1, which is no expected answer, so a call that leaves it untouched fails the
    // test. Unrecognised bytes must set it to 0.
    int32_t found = -1;
    EXPECT_TRUE(f_get_image_mime(bytes.data(), static_cast<uint32_t>(bytes.size()), text, found));
    EXPECT_EQ(found, type);
    EXPECT_TRUE(text == mime);
  }
  const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  String text;
  int32_t found = -1;
  EXPECT_FALSE(f_get_image_mime(garbage, sizeof garbage, text, found));
  EXPECT_EQ(found, 0);
}

TEST(ImageFiles, ImageSizeFromFiles) {
  imagetest::ScratchDir dir;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(imagetest::to_image(imagetest::photo(33, 17)).Encode(bytes, platform::kImagePng));
  ASSERT_TRUE(imagetest::write_file(dir.file("a.png"), bytes));
  ASSERT_TRUE(imagetest::write_file(dir.file("empty.png"), {}));
  ASSERT_TRUE(imagetest::write_file(dir.file("text.png"), {'h', 'i'}));
  mkdir(dir.file("folder.png").c_str(), 0700);
  uint32_t width = 0, height = 0;
  EXPECT_TRUE(f_get_image_size(utf8(dir.file("a.png")), width, height));
  EXPECT_EQ(width, 33u);
  EXPECT_EQ(height, 17u);
  for (const char* name : {"missing.png", "empty.png", "text.png", "folder.png"})
    EXPECT_FALSE(f_get_image_size(utf8(dir.file(name)), width, height)) << name;
}

}  // namespace
