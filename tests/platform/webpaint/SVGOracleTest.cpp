// SVG pictures as pages against headless Chromium (tests/oracles/
// chromium_page.py shot and compare): each picture painted by the engine
// into a 600 x 800 page and shot by Chromium in an iframe of that size,
// both with the pinned test fonts, must agree within the oracle's pixel
// tolerance. The pictures: the shapes fixture and the svg-in-spine pages
// (the cover, and the photograph pages whose images come through the
// host). Chromium runs once for all of them.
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
// page into ours.
void paintAsPage(const std::string& path, const std::string& ours) {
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
  std::ofstream(ours, std::ios::binary) << bitmap->toPNG();
}

// Paints each picture as a page, shoots them all in one Chromium run and
// compares each pair.
void expectSameAsChromium(const std::vector<std::string>& paths,
                          const testsupport::ScratchFolder& scratch) {
  std::string shots;
  for (size_t i = 0; i < paths.size(); ++i) {
    paintAsPage(paths[i], scratch.file(std::to_string(i) + "-ours.png"));
    shots += " " + quoted(paths[i]) + " " + std::to_string(kPageWidth) + " " +
             std::to_string(kPageHeight) + " " +
             quoted(scratch.file(std::to_string(i) + "-chromium.png"));
  }
  ASSERT_EQ(run_command(oracle() + " shot" + shots).status, 0);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const testsupport::CommandRun same =
        run_command(oracle() + " compare " + quoted(scratch.file(std::to_string(i) + "-ours.png")) +
                    " " + quoted(scratch.file(std::to_string(i) + "-chromium.png")));
    EXPECT_EQ(same.status, 0) << same.out;
    std::printf("%s: %s", paths[i].c_str(), same.out.c_str());
  }
}

// The shapes fixture, and the svg-in-spine pages: the cover (drawn shapes)
// and the three photograph pages, whose JPEGs come through the host as
// relative references.
TEST(SVGOracle, FixtureAndSvgInSpinePagesMatchChromium) {
  testsupport::ScratchFolder pictures("webpaint-oracle");
  const std::string fixture = pictures.file("shapes/shapes.svg");
  std::filesystem::create_directories(pictures.file("shapes"));
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/webpaint/shapes.svg", fixture);
  const std::string book = testsupport::book_corpus_dir() + "/svg-in-spine.epub";
  ASSERT_TRUE(std::filesystem::exists(book)) << "missing " << book;
  const std::string images = pictures.file("book");
  std::filesystem::create_directories(images);
  const testsupport::CommandRun unpack = run_command(
      quoted(PYTHON3_EXECUTABLE) + " -c " +
      quoted("import sys, zipfile\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "for n in (\"cover.svg\", \"p002.svg\", \"p005.svg\", \"p006.svg\",\n"
             "          \"crane1.jpg\", \"crane2.jpg\", \"flyer.jpg\"):\n"
             "    open(sys.argv[2] + \"/\" + n, \"wb\").write(z.read(\"OPS/Images/\" + n))\n") +
      " " + quoted(book) + " " + quoted(images));
  ASSERT_EQ(unpack.status, 0);
  testsupport::ScratchFolder work("webpaint-oracle-out");
  expectSameAsChromium({fixture, images + "/cover.svg", images + "/p002.svg", images + "/p005.svg",
                        images + "/p006.svg"},
                       work);
}

}  // namespace
