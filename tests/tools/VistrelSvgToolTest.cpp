// bookview vistrel-svg, vistrel-svgsize and the book forms' refusals: the
// viewer library's SVG probe and viewer over a small image whose bitmap
// comes as a "brevel:" resource of its folder, and what each subcommand
// answers for input it cannot use.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace vistrel_svg_tool_test {
namespace {

using testsupport::run_command;

// Each path goes through here before it joins a command line, so the shell takes it as one word.
std::string q(const std::string& text) {
  return testsupport::quoted(text);
}

// The assignment in front applies to this one command only. Callers append a subcommand with its
// own leading space.
std::string tool() {
  return "LSAN_OPTIONS=suppressions=" + q(std::string(TEST_DATA_DIR) + "/../hooks/lsan.supp") +
         " " + q(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}

// The width and height in a PNG's header, or 0 x 0.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, which ends as 0 x 0 below.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Eight signature bytes and a four-byte chunk length come before "IHDR" at 12; width and height
  // fill 16 to 23, hence 24 bytes at least. The size is tested first because compare throws when
  // its offset lies past the end.
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  // Reads a big-endian number: bytes 0, 0, 1, 144 give 256 + 144 = 400. Without the uint8_t cast,
  // a byte above 127 could be sign-extended where char is signed and spoil the higher bits.
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {be(16), be(20)};
}

TEST(VistrelSvgTool, ProbesAndDrawsAnImageWithItsBitmap) {
  testsupport::ScratchFolder scratch("vistrel-svg");
  const std::string svg = scratch.file("picture.svg");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool reads it. The width of 40.9 shows that the size is cut to 40, not rounded to 41.
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40.9\" "
                        "height=\"30\"><rect width=\"20\" height=\"30\" fill=\"#f00\"/>"
                        "<image x=\"20\" width=\"20\" height=\"30\" "
                        "xlink:href=\"brevel:/missing.png\"/></svg>";
  std::ofstream(scratch.file("notes.txt")) << "plain text, no markup";
  const testsupport::CommandRun size = run_command(tool() + " vistrel-svgsize " + q(svg));
  EXPECT_EQ(size.status, 0);
  EXPECT_EQ(size.out, "svg\t40\t30\n");
  EXPECT_EQ(run_command(tool() + " vistrel-svgsize " + q(scratch.file("notes.txt"))).out,
            "not-svg\n");

  const std::string natural = scratch.file("natural.png"), scaled = scratch.file("scaled.png");
  ASSERT_EQ(run_command(tool() + " vistrel-svg " + q(svg) + " -o " + q(natural)).status, 0);
  EXPECT_EQ(pngSize(natural), std::make_pair(40u, 30u));
  // 40 x 30 units onto 80 x 60 px doubles the scale, and the source offset of 10 leaves red units
  // 10 to 20, which land on px 0 to 20.
  ASSERT_EQ(run_command(tool() + " vistrel-svg " + q(svg) +
                        " -ref 40,30 -target 80,60 -src 10,0 -o " + q(scaled))
                .status,
            0);
  EXPECT_EQ(pngSize(scaled), std::make_pair(80u, 60u));
  // The red half, from x = 10 units at twice the size: 20 px of red.
  const testsupport::CommandRun red =
      run_command("convert " + q(scaled) + " -format '%[pixel:p{19,10}] %[pixel:p{21,10}]' info:");
  // Columns 19 and 21 lie on either side of the edge at 20, so a wrong offset or scale changes one
  // of them.
  EXPECT_EQ(red.out, "srgb(255,0,0) srgb(255,255,255)") << "white where nothing is drawn";
}

TEST(VistrelSvgTool, RefusalsAndBadUsage) {
  testsupport::ScratchFolder scratch("vistrel-svg-bad");
  std::ofstream(scratch.file("notes.txt")) << "plain text, no markup";
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  // Status 2 is for bad arguments, 1 for input that cannot be used. No a.svg or book.tavo is
  // written here, so their cases also show that arguments are refused before the file is missed.
  const Case cases[] = {
      {" vistrel-svg", 2, "usage: bookview vistrel-svg"},
      {" vistrel-svg a.svg", 2, "usage: bookview vistrel-svg"},
      {" vistrel-svg a.svg -target 0,5 -o x.png", 2, "usage: bookview vistrel-svg"},
      {" vistrel-svg " + q(scratch.file("notes.txt")) + " -o " + q(scratch.file("x.png")), 1,
       "not an SVG image"},
      {" vistrel-svg /nonexistent.svg -o x.png", 1, "cannot be read"},
      {" vistrel-svgsize", 2, "usage: bookview vistrel-svgsize"},
      {" vistrel-render " + q(scratch.file("notes.txt")) + " -o " + q(scratch.file("x.png")), 1,
       "not a readable version-8 book"},
      {" vistrel-render book.tavo", 2, "usage: bookview vistrel-render"},
      {" vistrel-render book.tavo fontSize=x -o x.png", 2, "bad value for fontSize"},
      {" vistrel-render book.tavo width=100000 -o x.png", 2, "within 1 to 8192 px"},
      {" vistrel-dom book.tavo -page 0", 2, "usage: bookview vistrel-dom"},
  };
  for (const Case& c : cases) {
    // Standard error is merged in, so the message is found on whichever stream it was printed.
    const testsupport::CommandRun run = run_command(tool() + c.args + " 2>&1");
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << ": " << run.out;
  }
}

}  // namespace
}  // namespace vistrel_svg_tool_test
