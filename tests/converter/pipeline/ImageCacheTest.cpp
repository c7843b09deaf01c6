// The cache of converted images: its private folder, its file names, and
// f_load_image_cached reading it before converting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "converter/pipeline/ImageUtils.h"
#include "support/ImageSamples.h"

namespace {

String utf8(const std::string& text) {
  return String(text.c_str(), String::ENC_UTF8);
}

// Takes the length from the string itself, so the bytes are copied without looking for a
// terminator.
std::string text_of(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

// Each test starts and ends without a cache prefix.
class ImageCache : public ::testing::Test {
 protected:
  // The prefix outlives a single test, so it is cleared here in case something earlier in the
  // process left one set.
  void SetUp() override { f_set_image_temp_dir(String()); }
  void TearDown() override {
    // The folder is removed first, while the prefix that names it is still set.
    f_remove_image_temp_dir();
    f_set_image_temp_dir(String());
  }
};

TEST_F(ImageCache, PrivateFolderAndFileNames) {
  EXPECT_TRUE(f_get_image_cache_path(0).is_empty());
  ASSERT_TRUE(f_make_image_temp_dir());
  const std::string prefix = text_of(f_get_image_temp_dir());
  // The prefix is a folder plus the beginning of a file name, so the folder is everything before
  // the last slash.
  const std::string folder = prefix.substr(0, prefix.rfind('/'));
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask drops the file type bits; 0700 leaves access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Items count from 0 but file names from 1, so item 41 is stored in "_Img42.tmp". A negative
  // item has no file and gives an empty path.
  EXPECT_EQ(text_of(f_get_image_cache_path(0)), prefix + "_Img1.tmp");
  EXPECT_EQ(text_of(f_get_image_cache_path(41)), prefix + "_Img42.tmp");
  EXPECT_TRUE(f_get_image_cache_path(-1).is_empty());
  // A second call keeps the prefix.
  ASSERT_TRUE(f_make_image_temp_dir());
  EXPECT_EQ(text_of(f_get_image_temp_dir()), prefix);
  f_remove_image_temp_dir();
  EXPECT_NE(stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(f_get_image_temp_dir().is_empty());
}

TEST_F(ImageCache, FilesAreCreatedOnceAndReadBeforeConverting) {
  imagetest::ScratchDir dir;
  std::vector<uint8_t> source;
  ASSERT_TRUE(imagetest::to_image(imagetest::photo(64, 48)).Encode(source, platform::kImageBmp));
  const String path = utf8(dir.file("a.bmp"));
  ASSERT_TRUE(imagetest::write_file(dir.file("a.bmp"), source));
  ASSERT_TRUE(f_make_image_temp_dir());

  // These bytes are no image, so getting them back later can only mean that the cache was read and
  // the source was not converted.
  const std::vector<uint8_t> cached = {'c', 'a', 'c', 'h', 'e', 'd'};
  EXPECT_TRUE(f_store_image_cached(4, cached, platform::kImageGif));
  EXPECT_FALSE(f_store_image_cached(4, {9, 9}, platform::kImageJpeg));  // never replaced
  EXPECT_FALSE(f_store_image_cached(-1, cached, platform::kImageGif));
  const std::vector<uint8_t> file = imagetest::read_file(text_of(f_get_image_cache_path(4)));
  // The type is stored as one byte after the image data, so 6 bytes make a file of 7.
  EXPECT_EQ(file.size(), cached.size() + 1);
  EXPECT_EQ(file.back(), platform::kImageGif);

  // Whatever the limit and flags, the cached bytes and type come back.
  std::vector<uint8_t> bytes;
  int32_t type = 0;
  ASSERT_TRUE(f_load_image_cached(path, bytes, type, 10, true, true, 4, false, false, false));
  EXPECT_EQ(bytes, cached);
  EXPECT_EQ(type, platform::kImageGif);

  // No cache file, or item -1: the image is converted.
  for (int32_t item : {5, -1}) {
    ASSERT_TRUE(
        f_load_image_cached(path, bytes, type, 1 << 20, true, true, item, false, false, false));
    EXPECT_EQ(type, platform::kImageJpeg);
    platform::Image image;
    EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), 0));
    EXPECT_EQ(image.GetWidth(), 64u);
  }
  // Item 5 again, now with a missing source. Had the conversions in the loop been written to the
  // cache, this call would find an image and succeed.
  EXPECT_FALSE(f_load_image_cached(utf8(dir.file("missing.bmp")), bytes, type, 1 << 20, true, true,
                                   5, false, false, false));
}

TEST_F(ImageCache, DamagedCacheFilesAreNotUsed) {
  imagetest::ScratchDir dir;
  std::vector<uint8_t> source;
  ASSERT_TRUE(imagetest::to_image(imagetest::photo(20, 20)).Encode(source, platform::kImagePng));
  const String path = utf8(dir.file("a.png"));
  ASSERT_TRUE(imagetest::write_file(dir.file("a.png"), source));
  ASSERT_TRUE(f_make_image_temp_dir());
  // Item 1 gets a file with a type byte but no image data. Item 2 has data, but ends in 9 where
  // the type belongs, a value the loader is expected to refuse.
  ASSERT_TRUE(imagetest::write_file(text_of(f_get_image_cache_path(1)), {platform::kImageGif}));
  ASSERT_TRUE(imagetest::write_file(text_of(f_get_image_cache_path(2)), {1, 2, 3, 9}));
  for (int32_t item : {1, 2}) {
    SCOPED_TRACE(item);
    std::vector<uint8_t> bytes;
    int32_t type = 0;
    ASSERT_TRUE(
        f_load_image_cached(path, bytes, type, 1 << 20, true, true, item, false, true, false));
    // Getting the source bytes back shows that the damaged file was passed over and the original
    // was read.
    EXPECT_EQ(bytes, source);  // a small PNG, kept
    EXPECT_EQ(type, platform::kImagePng);
  }
}

}  // namespace
