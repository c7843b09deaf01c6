// bookdump image and imgfit on files the test writes: the probe line of
// each type and the conversion line, output file and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ImageSamples.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

// Runs the built bookdump binary as a child process on pictures made in a scratch directory, and
// compares its exit status and its exact output text. The fixture encodes pictures through
// platform::Image, while grey_tiff lays out a TIFF byte by byte for the decoding test. The imgfit
// test also reads the output file back and decodes it, so the printed type and size are checked
// against the real bytes. Status 1 is expected for input that cannot be used and 2 for bad
// arguments.
const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";

class ImageTool : public ::testing::Test {
 protected:
  // Failures are recorded with EXPECT because the ASSERT macros need a function returning void.
  // The path therefore comes back even after a failed encode or write.
  std::string write(const std::string& name, const platform::Image& image, int32_t type) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(image.Encode(bytes, type));
    const std::string path = dir_.file(name);
    EXPECT_TRUE(imagetest::write_file(path, bytes));
    return path;
  }
  imagetest::ScratchDir dir_;
};

TEST_F(ImageTool, ImagePrintsWhatTheKitDecodes) {
  platform::Image palette = imagetest::to_image(imagetest::drawing(30, 20, 12));
  // One reduced picture feeds both the GIF and the BMP case: the GIF reports 4 bits, as 12 colours
  // fit in 16, while the BMP stays at 8.
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  const struct {
    std::string path;
    const char* line;
  } cases[] = {
      {write("a.png", imagetest::to_image(imagetest::photo(30, 20)), platform::kImagePng),
       "type 4 width 30 height 20 bpp 24 frames 1 grey 0 alpha 0\n"},
      {write("b.png", imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(5, 6)), true),
             platform::kImagePng),
       "type 4 width 5 height 6 bpp 24 frames 1 grey 0 alpha 1\n"},
      {write("c.gif", palette, platform::kImageGif),
       "type 2 width 30 height 20 bpp 4 frames 1 grey 0 alpha 0\n"},  // 12 colours
      {write("d.jpg", imagetest::to_grey_image(imagetest::grey_ramp(8, 9)), platform::kImageJpeg),
       "type 3 width 8 height 9 bpp 8 frames 1 grey 1 alpha 0\n"},
      {write("e.bmp", palette, platform::kImageBmp),
       "type 1 width 30 height 20 bpp 8 frames 1 grey 0 alpha 0\n"},
  };
  for (const auto& c : cases) {
    const testsupport::CommandRun run = run_command(kBookdump + " image " + quoted(c.path));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.line);
  }
  // A file that exists but holds no picture gives 1, whereas leaving out the path gives 2.
  ASSERT_TRUE(imagetest::write_file(dir_.file("text"), {'t', 'e', 'x', 't'}));
  EXPECT_EQ(run_command(kBookdump + " image " + quoted(dir_.file("text")) + " 2>/dev/null").status,
            1);
  EXPECT_EQ(run_command(kBookdump + " image 2>/dev/null").status, 2);
}

// A 2 x 3 grey picture as an uncompressed little-endian TIFF: the header,
// one directory of nine entries (tag, type, count, value), the pixels.
std::vector<uint8_t> grey_tiff() {
  std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Low byte first, to match the "II" byte order mark; put32 builds on it with the low half first,
  // so 122 becomes 7A 00 00 00.
  auto put16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const uint32_t kEntries = 9;
  // Header, entry count, nine 12-byte entries and the closing offset: 8 + 2 + 108 + 4 = 122. The
  // pixels must follow the directory at once, or this offset is wrong.
  const uint32_t pixels_at = 8 + 2 + kEntries * 12 + 4;
  const uint32_t entries[kEntries][2] = {{256, 2},         {257, 3}, {258, 8}, {259, 1}, {262, 1},
                                         {273, pixels_at}, {277, 1}, {278, 3}, {279, 6}};
  put16(kEntries);
  for (const auto& e : entries) {
    put16(e[0]);
    put16(e[0] == 273 || e[0] == 279 ? 4 : 3);  // LONG offsets and counts, SHORT others
    put32(1);
    // The value field is four bytes wide for both types. In little-endian order a SHORT sits in
    // its first two bytes, so writing it as 32 bits suits both.
    put32(e[1]);
  }
  // A next-directory offset of zero ends the chain, hence the single frame expected from the tool.
  put32(0);
  for (uint8_t v : {0, 50, 100, 150, 200, 250}) out.push_back(v);
  return out;
}

// TIFF decodes in a program that does not load the TIFF library at start:
// it comes with the first TIFF.
TEST_F(ImageTool, ImageDecodesTiffThroughTheLibraryLoadedForIt) {
  // With this variable set the dynamic loader lists the libraries and exits without running the
  // program.
  const std::string loaded = run_command("LD_TRACE_LOADED_OBJECTS=1 " + quoted(kBookdump)).out;
  // Shows that the listing worked; with empty output the check for no libtiff would pass without
  // meaning anything.
  ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libtiff"), std::string::npos) << loaded;
  const std::string path = dir_.file("f.tif");
  ASSERT_TRUE(imagetest::write_file(path, grey_tiff()));
  const testsupport::CommandRun run = run_command(kBookdump + " image " + quoted(path));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "type 5 width 2 height 3 bpp 8 frames 1 grey 1 alpha 0\n");
}

TEST_F(ImageTool, ImgfitConvertsUnderTheLimit) {
  const std::string photo =
      write("photo.png", imagetest::to_image(imagetest::photo(400, 300)), platform::kImagePng);
  const std::string out = dir_.file("out");
  struct Case {
    std::string options;
    int32_t type;
    // Largest output size in bytes; 0 skips the size check.
    uint32_t limit;
  };
  // The first limit is 16 * 1024 = 16384, but 64 gives 64512, which is 1024 less than 64 * 1024.
  const Case cases[] = {
      {"16", 3, 16384},
      {"-gif 16", 2, 16384 - 266},
      {"64", 3, 64512},
      {"-keep-png -keep-jpeg -gif-alpha 0", 4, 0},  // kept as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const testsupport::CommandRun run =
        run_command(kBookdump + " imgfit " + c.options + " " + quoted(photo) + " " + quoted(out));
    ASSERT_EQ(run.status, 0);
    // Each case writes to the same output path, so the file is read back before the next run
    // replaces it.
    const std::vector<uint8_t> bytes = imagetest::read_file(out);
    EXPECT_EQ(run.out,
              "type " + std::to_string(c.type) + " bytes " + std::to_string(bytes.size()) + "\n");
    if (c.limit) {
      EXPECT_LE(bytes.size(), c.limit);
    }
    platform::Image image;
    // Decoding the result proves that the bytes really are of the type the tool printed.
    EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), 0));
    EXPECT_EQ(image.GetType(), c.type);
  }
  ASSERT_TRUE(imagetest::write_file(dir_.file("text"), {'t', 'e', 'x', 't'}));
  // "text" was written just above and "missing" never is; both end with 1.
  for (const char* input : {"text", "missing"}) {
    EXPECT_EQ(run_command(kBookdump + " imgfit 16 " + quoted(dir_.file(input)) + " " + quoted(out) +
                          " 2>/dev/null")
                  .status,
              1);
  }
  // The photo is readable here and in the next run, so the status 2 comes from the unknown option
  // and from the size that is not a number.
  EXPECT_EQ(run_command(kBookdump + " imgfit -bad 16 " + quoted(photo) + " " + quoted(out) +
                        " 2>/dev/null")
                .status,
            2);
  EXPECT_EQ(
      run_command(kBookdump + " imgfit x " + quoted(photo) + " " + quoted(out) + " 2>/dev/null")
          .status,
      2);
}

}  // namespace
