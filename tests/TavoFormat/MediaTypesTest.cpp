/*
 * Checks the lookups that turn a MIME type or file extension into an embedded-object type and
 * back, and the rules for compressible and valid fonts. Most tests call static functions of
 * MediaFileUtils and compare the results with fixed values, so a changed number or a different
 * matching row shows up as a failed case. The font file check needs real files, so its fixture
 * creates a temporary directory for the test and removes it afterwards. Two small helpers convert
 * between String and ordinary C++ text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TavoFormat/MediaTypes.h"

using M = MediaFileUtils;

namespace {

// Works on a copy because the argument is const and the conversion is applied to the object
// itself. A null buffer becomes an empty std::string, since a std::string must not be built from a
// null pointer.
std::string text(const String& s) {
  String copy(s);
  copy.convert_to_system();
  return copy.get_buffer() ? std::string(copy.to_charnz(), copy.nb_bytes()) : std::string();
}

String S(const char* t) {
  return String(t);
}

}  // namespace

// Results are compared as raw numbers, so renumbering an enumerator fails here even if its name
// stays. A recognised MIME type wins over the extension: video/mp4 with m4v gives 41, while
// video/quicktime is not matched and m4v then gives 42. Text that matches nothing gives a number
// that depends on the family, such as 36 for the video pair x and y.
TEST(MediaTypesTest, TypeByText) {
  struct Case {
    EEmbeddedObjectType got;
    uint32_t expected;
  } cases[] = {
      {M::get_image_enum_using_extension(S("JPEG")), 50},
      {M::get_image_enum_using_extension(S("jpg")), 38},
      {M::get_image_enum_using_extension(S("tiff")), 34},
      {M::get_image_enum_using_mime(S("image/jpg")), 38},
      // The standard name of JPEG is supported (first JPEG row wins).
      {M::get_image_enum_using_mime(S("image/jpeg")), 38},
      {M::get_image_enum_using_mime(S("Image/JPEG")), 38},
      {M::get_image_enum_using_mime(S("Image/GIF")), 37},
      {M::get_image_enum_using_mime(S("image/svg+xml")), 34},
      {M::get_video_enum_using_mime(S("video/mpeg")), 43},
      {M::get_video_enum_using_extension(S("MPEG")), 44},
      {M::get_video_enum_using_mime_or_extension(S("video/quicktime"), S("m4v")), 42},
      {M::get_video_enum_using_mime_or_extension(S("video/mp4"), S("m4v")), 41},
      {M::get_video_enum_using_mime_or_extension(S("x"), S("y")), 36},
      {M::get_audio_enum_using_mime(S("audio/mpeg")), 40},
      {M::get_audio_enum_using_extension(S("m4r")), 105},
      {M::get_audio_enum_using_mime_or_extension(S(""), S("aac")), 101},
      {M::get_audio_enum_using_mime_or_extension(S(""), S("wav")), 35},
      {M::get_image_enum_using_mime_or_extension(S("image/x"), S("png")), 51},
      {M::get_enum_in_all_types(S("mp3"), false), 34},
      {M::get_enum_in_all_types(S("bmp"), false), 39},
      {M::get_font_enum_using_extension(S("OTF")), 203},
      {M::get_enum_in_font_types(S("ttf")), 202},
      {M::get_enum_in_font_types(S("pfb")), 200},
      {M::get_enum_in_image_types(S(""), false), 34},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The rows have no names, so the index in the message is what locates a failing one.
    EXPECT_EQ(static_cast<uint32_t>(cases[i].got), cases[i].expected) << "case " << i;
  }
}

// The bool picks the column: true reads the MIME type, false the extension. For the unlisted type
// 999 the fallback differs by family: mp3 for audio, mp4 for video, empty text for images.
TEST(MediaTypesTest, TextByType) {
  struct Case {
    String got;
    const char* expected;
  } cases[] = {
      {M::get_property_in_image_types(EOT_IMAGE_JPEG, true), "image/jpg"},
      {M::get_property_in_image_types(EOT_IMAGE_JPEG, false), "jpeg"},
      {M::get_property_in_video_types(EOT_VIDEO_MPEG, false), "mpeg"},
      {M::get_property_in_audio_types(EOT_AUDIO_M4B, true), "audio/m4b"},
      {M::get_property_in_all_types(EOT_VIDEO_TS, true), "video/mp2t"},
      {M::get_property_in_all_types(EOT_AUDIO_MP3, false), "mp3"},
      {M::get_property_in_all_types(EOT_FONT_WOFF, true), ""},
      {M::get_audio_extension(static_cast<EEmbeddedObjectType>(999)), "mp3"},
      {M::get_video_extension(static_cast<EEmbeddedObjectType>(999)), "mp4"},
      {M::get_video_extension(EOT_VIDEO_PS), "ps"},
      {M::get_image_extension(static_cast<EEmbeddedObjectType>(999)), ""},
      {M::get_image_extension(EOT_IMAGE_PNG), "png"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(text(cases[i].got), cases[i].expected) << "case " << i;
  }
}

TEST(MediaTypesTest, Support) {
  EXPECT_TRUE(M::is_supported_image_mime_type(S("image/jpeg")));
  EXPECT_TRUE(M::is_supported_image_mime_type(S("image/jpg")));
  EXPECT_FALSE(M::is_supported_image_mime_type(S("image/svg+xml")));
  EXPECT_TRUE(M::is_supported_image_extension(S("PNG")));
  // Extensions are matched without the leading dot, so a caller has to strip it first.
  EXPECT_FALSE(M::is_supported_image_extension(S(".png")));
  EXPECT_TRUE(M::is_supported_audio_mime_type(S("audio/m4a")));
  EXPECT_TRUE(M::is_supported_video_extension(S("ts")));
  EXPECT_FALSE(M::is_supported_video_mime_type(S("video/quicktime")));
  EXPECT_FALSE(M::search_property_in_video_types(static_cast<Media_Properties>(2), S("mp4")));
  EXPECT_TRUE(M::search_property_in_all_types(MEDIA_MIME_TYPE, S("video/h264")));
  EXPECT_TRUE(M::search_property_in_all_types(MEDIA_EXTENSION, S("m4p")));
  EXPECT_FALSE(M::search_property_in_all_types(MEDIA_EXTENSION, S("woff")));
  EXPECT_TRUE(M::is_jpeg_image(S("JPG")));
  EXPECT_TRUE(M::is_jpeg_image(S("jpeg")));
  EXPECT_FALSE(M::is_jpeg_image(S("png")));
  // The whole extension has to match; a mere prefix of jpeg is refused.
  EXPECT_FALSE(M::is_jpeg_image(S("jpe")));
  EXPECT_TRUE(M::is_supported_image_type(EOT_IMAGE_BMP));
  EXPECT_FALSE(M::is_supported_image_type(EOT_IMAGE_UNSUPPORTED));
  EXPECT_TRUE(M::is_supported_audio_type(EOT_AUDIO_AAC));
  EXPECT_FALSE(M::is_supported_audio_type(EOT_VIDEO_MP4));
  EXPECT_TRUE(M::is_supported_video_type(EOT_VIDEO_MPEG));
  // Wrapping the constant in std::string makes EXPECT_EQ compare characters rather than pointers.
  EXPECT_EQ(std::string(MimeTypes::IMAGE_JPEG), "image/jpeg");
  EXPECT_EQ(std::string(MimeTypes::IMAGE_JPG), "image/jpg");
}

// An unknown extension such as xyz counts as compressible, but an empty one does not.
TEST(MediaTypesTest, CompressibleFonts) {
  struct Case {
    const char* extension;
    bool compressible;
  } cases[] = {{"woff", false}, {"ttf", true}, {"OTF", true},
               {"eot", false},  {"xyz", true}, {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(M::is_compressable_font_file(S(c.extension)), c.compressible) << c.extension;
  }
  EXPECT_TRUE(M::is_compressable_font_type(EOT_FONT_UNLISTED));
  EXPECT_FALSE(M::is_compressable_font_type(EOT_FONT_WOFF));
}

class MediaFontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mediatest-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so it needs the string's writable buffer, and
    // dir_ can take the path only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  String write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return String(path.c_str());
  }
  std::filesystem::path dir_;
};

// The limit lies between 1040 and 1041 bytes: a woff of 1040 is refused, one of 1041 accepted. For
// a compressible type the compressed size counts, so the same 1041 zeros fail as ttf.
TEST_F(MediaFontFileTest, SizeDecidesValidity) {
  const std::string zeros(1041, '\0');  // compresses far below 1040 bytes
  std::string noise(1100, '\0');
  // Random bytes hardly compress, so the 1100 bytes stay above the limit even for ttf; the fixed
  // seed repeats them on each run.
  std::mt19937 rng(7);
  for (char& c : noise) c = static_cast<char>(rng());
  EXPECT_FALSE(M::is_valid_font_file(write("a.ttf", zeros)));
  EXPECT_TRUE(M::is_valid_font_file(write("a.woff", zeros)));
  EXPECT_TRUE(M::is_valid_font_file(write("b.ttf", noise)));
  EXPECT_FALSE(M::is_valid_font_file(write("c.woff", std::string(1040, 'x'))));
  EXPECT_FALSE(M::is_valid_font_file(write("empty.eot", "")));
  EXPECT_FALSE(M::is_valid_font_file(String((dir_ / "missing.woff").string().c_str())));
}
