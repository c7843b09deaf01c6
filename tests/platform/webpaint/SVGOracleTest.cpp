// SVG pictures as pages against headless Chromium (tests/oracles/
// chromium_page.py shot and compare): each picture painted by the engine
// into a 600 x 800 page and shot by Chromium in an iframe of that size,
// both with the pinned test fonts, must agree within the oracle's pixel
// tolerance. The pictures: the shapes fixture and the svg-in-spine pages
// (the cover, and a photograph page whose image comes through the host).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/SVGPainter.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using namespace WebCore;
using testsupport::quoted;
using testsupport::run_command;

constexpr int kPageWidth = 600, kPageHeight = 800;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string oracle() {
  return quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/chromium_page.py");
}

// Paints the picture at path (its folder's files served by the host) as a
// page, shoots it in Chromium and compares the two.
void expectSameAsChromium(const std::string& path, const testsupport::ScratchFolder& scratch) {
  SCOPED_TRACE(path);
  const std::string dir = path.substr(0, path.rfind('/'));
  std::vector<paint_test::ImageHost::File> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file())
      files.push_back(
          {"brevel:/book/images/" + entry.path().filename().string(), readFile(entry.path()), ""});
  paint_test::ImageHost host(std::move(files));
  paint_test::PicturePage page(readFile(path), "image/svg+xml", kPageWidth, kPageHeight);
  ASSERT_TRUE(page.document()->documentElement());
  auto bitmap = paint_test::whiteBitmap(kPageWidth, kPageHeight);
  ASSERT_TRUE(paintSVGDocument(*bitmap->context(), *page.document()->documentElement(), 1));
  const std::string ours = scratch.file("ours.png"), theirs = scratch.file("chromium.png");
  std::ofstream(ours, std::ios::binary) << bitmap->toPNG();
  const testsupport::CommandRun shot =
      run_command(oracle() + " shot " + quoted(path) + " " + std::to_string(kPageWidth) + " " +
                  std::to_string(kPageHeight) + " " + quoted(theirs));
  ASSERT_EQ(shot.status, 0);
  const testsupport::CommandRun same =
      run_command(oracle() + " compare " + quoted(ours) + " " + quoted(theirs));
  EXPECT_EQ(same.status, 0) << same.out;
  std::printf("%s: %s", path.c_str(), same.out.c_str());
}

TEST(SVGOracle, ShapesFixtureMatchesChromium) {
  testsupport::ScratchFolder scratch("webpaint-oracle");
  const std::string fixture = scratch.file("shapes.svg");
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/webpaint/shapes.svg", fixture);
  expectSameAsChromium(fixture, scratch);
}

TEST(SVGOracle, SvgInSpinePagesMatchChromium) {
  testsupport::ScratchFolder scratch("webpaint-oracle");
  const std::string book = testsupport::book_corpus_dir() + "/svg-in-spine.epub";
  ASSERT_TRUE(std::filesystem::exists(book)) << "missing " << book;
  const testsupport::CommandRun unpack = run_command(
      quoted(PYTHON3_EXECUTABLE) + " -c " +
      quoted("import sys, zipfile\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "for n in (\"cover.svg\", \"p005.svg\", \"crane1.jpg\"):\n"
             "    open(sys.argv[2] + \"/\" + n, \"wb\").write(z.read(\"OPS/Images/\" + n))\n") +
      " " + quoted(book) + " " + quoted(scratch.path()));
  ASSERT_EQ(unpack.status, 0);
  testsupport::ScratchFolder work("webpaint-oracle-out");
  for (const char* page : {"cover.svg", "p005.svg"}) expectSameAsChromium(scratch.file(page), work);
}

}  // namespace
