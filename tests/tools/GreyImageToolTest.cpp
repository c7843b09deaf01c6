// bookdump greyimage on pictures the test writes: the printed line, the
// BMP files read by ImageMagick at their size and depth, and the reduced
// forms' pixels against the 8-bit form's high nibble or top bit (compare
// -metric AE gives 0 differing pixels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ImageSamples.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";

class GreyImageTool : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test meets a missing or
  // half-written input picture. The odd width of 61 matters: it fills no whole 4-byte BMP row at
  // 8, 4 or 1 bits, so row padding is exercised at each depth.
  void SetUp() override {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(imagetest::to_image(imagetest::photo(61, 37)).Encode(bytes, platform::kImagePng));
    ASSERT_TRUE(imagetest::write_file(input_, bytes));
  }
  // The options go into the command unquoted, so the shell splits them into words and a caller can
  // append a redirection to them. The two paths are quoted.
  testsupport::CommandRun grey(const std::string& out, const std::string& options) {
    return run_command(kBookdump + " greyimage " + quoted(input_) + " " + quoted(dir_.file(out)) +
                       " " + options);
  }
  std::string file(const std::string& name) { return quoted(dir_.file(name)); }

  // Must stay declared before input_, whose initialiser calls dir_.file(); members are initialised
  // in declaration order.
  imagetest::ScratchDir dir_;
  const std::string input_ = dir_.file("page.png");
};

TEST_F(GreyImageTool, PrintsTheFormItWrote) {
  // The numbers after the size are depth, bytes per row and file length. At 4 bits, 61 pixels need
  // 31 bytes, padded to 32; 32 * 37 rows + 54 header bytes + 16 * 4 palette bytes = 1302. At 8
  // bits it is 64 * 37 + 54 + 1024 = 3446, at 1 bit 8 * 37 + 54 + 8 = 358. A -rect leaves the size
  // alone, since the whole page is still written.
  const struct {
    const char* options;
    const char* line;
  } cases[] = {
      {"", "bmp 61 37 8 64 3446\n"},
      {"-bits 4", "bmp 61 37 4 32 1302\n"},
      {"-bits 1 -dither bayer", "bmp 61 37 1 8 358\n"},
      {"-dither bayer4 -lut 1 -rect 3,4,40,20 -bands 1,1 -bits 4", "bmp 61 37 4 32 1302\n"},
      {"-sharpen 1,1.5,4 -dither sierra4 -rect 0,0,30,30", "bmp 61 37 8 64 3446\n"},
      {"-lut 2", "bmp 61 37 8 64 3446\n"},
  };
  for (const auto& c : cases) {
    const testsupport::CommandRun run = grey("out.bmp", c.options);
    EXPECT_EQ(run.status, 0) << c.options;
    EXPECT_EQ(run.out, c.line) << c.options;
  }
  // Combinations without a function, and bad values, are usage errors.
  for (const char* bad : {"-dither floyd -lut 1", "-bands 1,0", "-dither floyd -rect 0,0,1,1",
                          "-dither bayer -lut 0 -rect 0,0,5,5 -bands 0,1", "-bits 2",
                          "-dither fancy", "-rect 1,2,3", "-sharpen 1,x,4", "-lut"}) {
    EXPECT_EQ(grey("bad.bmp", std::string(bad) + " 2>/dev/null").status, 2) << bad;
  }
  // An input that cannot be read gives status 1, kept apart from the 2 of a usage error.
  EXPECT_EQ(run_command(kBookdump + " greyimage " + file("missing.png") + " " + file("x.bmp") +
                        " 2>/dev/null")
                .status,
            1);
}

TEST_F(GreyImageTool, MagickReadsEveryDepthWithTheReducedPixels) {
  if (!imagetest::magick_available()) GTEST_SKIP() << "ImageMagick is not installed";
  // For 4 bits the high nibble is spread back over 0..255: grey 200 gives floor(200/16) = 12, and
  // 12 * 17 = 204. For 1 bit, 127 turns black and 128 white.
  const struct {
    const char* steps;  // the same steps for the 8-bit and the reduced file
    const char* bits;
    const char* fx;  // the reduced pixel from the 8-bit one (u in 0..1)
  } cases[] = {
      {"", "4", "floor(u*255/16)*17/255"},
      {"-dither bayer4 -lut 1", "4", "floor(u*255/16)*17/255"},
      {"", "1", "u*255>127.5?1:0"},
      {"-dither sierra", "1", "u*255>127.5?1:0"},
      {"-dither bayer -rect 5,5,30,20 -bands 0,1", "1", "u*255>127.5?1:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.steps) + " -bits " + c.bits);
    ASSERT_EQ(grey("eight.bmp", c.steps).status, 0);
    ASSERT_EQ(grey("reduced.bmp", std::string(c.steps) + " -bits " + c.bits).status, 0);
    // The doubled backslash leaves a backslash and n inside the shell's single quotes, which
    // identify itself turns into the line end.
    const std::string identify = std::string(imagetest::kIdentify) + " -format '%w %h %z\\n' ";
    EXPECT_EQ(run_command(identify + file("eight.bmp")).out, "61 37 8\n");
    EXPECT_EQ(run_command(identify + file("reduced.bmp")).out,
              std::string("61 37 ") + c.bits + "\n");
    // The single quotes around the expression keep the shell from taking its > as a redirection
    // and its * and ? as patterns.
    ASSERT_EQ(run_command(std::string(imagetest::kConvert) + " " + file("eight.bmp") + " -fx '" +
                          c.fx + "' " + file("expected.png"))
                  .status,
              0);
    // compare prints the metric on stderr, hence 2>&1; null: discards the difference picture.
    const testsupport::CommandRun compare =
        run_command("/usr/bin/compare -metric AE " + file("reduced.bmp") + " " +
                    file("expected.png") + " null: 2>&1");
    EXPECT_EQ(compare.out, "0");
    EXPECT_EQ(compare.status, 0);
  }
}

}  // namespace
