// bookdump srvcache over render cache files written by
// tests/oracles/zq8cache.py: a hit with its parts, and the misses of a
// wrong render setting string, cut data and a damaged digest.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;

// Has a Python script write a render cache file, then runs bookdump srvcache on it and on altered
// copies, comparing the printed report exactly. The expected text is built from two sources: sizes
// and the settings digest are worked out from the inputs, while the integrity digest and two
// header numbers are copied from the file. Each altered copy makes the tool stop at a different
// stage, which shows in how many lines come before the result.
std::string md5(const std::string& text) {
  const auto run = testsupport::run_with_input(
      quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " md5", text);
  return run.out.substr(0, 32);
}

// A file that cannot be opened gives an empty string, so the comparisons with non-empty content
// fail.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SrvCacheTool, OracleFilesAsTheServerReadsThem) {
  testsupport::ScratchFolder folder("srvcache-tool");
  const std::string settings = "p=10;w=600;h=800;ml=5;mr=5;fs=1.00000;ff=serif;lh=2";
  const std::string element = "Version 1\n0 3 1 2 3 4 0 Word   1|\nPrePage False NextPage True\n";
  std::string image = "BM";
  // The bytes run from 0 to 250 over and over, so zero and high bytes must survive the round trip.
  for (int i = 0; i < 3000; ++i) image += static_cast<char>(i % 251);
  // The unnamed stream is closed at the end of the statement, so the file is complete before a
  // command reads it.
  std::ofstream(folder.file("element"), std::ios::binary) << element;
  std::ofstream(folder.file("image"), std::ios::binary) << image;
  const std::string cache = folder.file("cache");
  const auto wrote = testsupport::run_command(
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/zq8cache.py") +
      " write " + quoted(settings) + " " + quoted(folder.file("element")) + " " +
      quoted(folder.file("image")) + " " + quoted(cache));
  ASSERT_EQ(wrote.status, 0);
  const std::string file = readFile(cache);
  // The test reads header bytes up to 85 and later changes byte 86, so the file must be at least
  // 87 bytes long.
  ASSERT_GT(file.size(), 86u);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    // Little-endian; the cast to uint8_t stops high bytes from being sign-extended. Bytes BA 0B 00
    // 00 give 0x0BBA, which is 3002.
    for (int b = 0; b < 4; ++b) v |= uint32_t{static_cast<uint8_t>(file[at + b])} << (8 * b);
    return std::to_string(v);
  };
  const std::string head =
      "magic ZQ8 \nsettings " + md5(settings) + "\nintegrity " + file.substr(37, 32);
  const std::string sizes = "element " + std::to_string(element.size()) + " " + u32(74) +
                            "\nimage " + std::to_string(image.size()) + " " + u32(82) + "\n";
  const std::string bookdump = quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump");

  auto run = testsupport::run_command(
      bookdump + " srvcache " + quoted(cache) + " -settings " + quoted(settings) + " -element " +
      quoted(folder.file("e.out")) + " -image " + quoted(folder.file("i.out")));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, head + " ok\n" + sizes + "result hit\n");
  EXPECT_EQ(readFile(folder.file("e.out")), element);
  EXPECT_EQ(readFile(folder.file("i.out")), image);
  // Without settings any digest is taken.
  run = testsupport::run_command(bookdump + " srvcache " + quoted(cache));
  EXPECT_EQ(run.out, head + " ok\n" + sizes + "result hit\n");

  // The settings are compared first, so a mismatch leaves the integrity as "-" and prints no
  // sizes.
  run = testsupport::run_command(bookdump + " srvcache " + quoted(cache) + " -settings other");
  EXPECT_EQ(run.out, head + " -\nresult miss Compare Render Setting checksum failed\n");

  // One byte short: the header still gives both sizes, but the integrity is not judged.
  std::ofstream(folder.file("cut"), std::ios::binary) << file.substr(0, file.size() - 1);
  run = testsupport::run_command(bookdump + " srvcache " + quoted(folder.file("cut")));
  EXPECT_EQ(run.out, head + " -\n" + sizes + "result miss Read Data Failed\n");

  std::string damaged = file;
  // Flipping one bit is sure to change the byte and keeps the length, so only the integrity check
  // can notice.
  damaged[86] = static_cast<char>(damaged[86] ^ 1);
  std::ofstream(folder.file("damaged"), std::ios::binary) << damaged;
  run = testsupport::run_command(bookdump + " srvcache " + quoted(folder.file("damaged")));
  EXPECT_EQ(run.out, head + " bad\n" + sizes + "result miss Suspecious Data Read\n");

  // 40 bytes end inside the integrity digest, which starts at 37, so no header line is printed.
  std::ofstream(folder.file("short"), std::ios::binary) << file.substr(0, 40);
  run = testsupport::run_command(bookdump + " srvcache " + quoted(folder.file("short")));
  EXPECT_EQ(run.out, "result miss Can't read header\n");

  // A path that was never written gives 1, and no path at all gives 2.
  run = testsupport::run_command(bookdump + " srvcache " + quoted(folder.file("none")) +
                                 " 2>/dev/null");
  EXPECT_EQ(run.status, 1);
  run = testsupport::run_command(bookdump + " srvcache 2>/dev/null");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
