// The SVG pictures of the corpus books: the sizes the engine gives their
// roots against ImageMagick's identify, and each one painted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/SVGPainter.h"
#include "platform/webengine/SVGSVGElement.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

namespace {

using namespace WebCore;
using testsupport::quoted;
using testsupport::run_command;

// Unpacks every book (entries that would leave the folder excepted) and
// lists the paths of its .svg entries.
std::vector<std::string> unpackPictures(const std::string& corpus, const std::string& out) {
  static const char kScript[] =
      "import sys, zipfile, glob, os\n"
      "for book in sorted(glob.glob(os.path.join(sys.argv[1], '*.epub'))):\n"
      "    name = os.path.splitext(os.path.basename(book))[0]\n"
      "    with zipfile.ZipFile(book) as z:\n"
      "        for info in z.infolist():\n"
      "            parts = info.filename.split('/')\n"
      "            if '..' in parts or info.filename.endswith('/'):\n"
      "                continue\n"
      "            target = os.path.join(sys.argv[2], name, *parts)\n"
      "            os.makedirs(os.path.dirname(target), exist_ok=True)\n"
      "            with open(target, 'wb') as f:\n"
      "                f.write(z.read(info))\n"
      "            if target.lower().endswith('.svg'):\n"
      "                print(target)\n";
  const std::string script = out + "/pictures.py";
  std::ofstream(script) << kScript;
  const testsupport::CommandRun run = run_command(
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) + " " + quoted(corpus) + " " + quoted(out));
  std::vector<std::string> paths;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

TEST(CorpusSVG, RootSizesEqualIdentifysAndEveryPicturePaints) {
  testsupport::ScratchFolder folder("webpaint-corpus");
  const std::vector<std::string> pictures =
      unpackPictures(testsupport::book_corpus_dir(), folder.path());
  ASSERT_FALSE(pictures.empty()) << "no SVG pictures in the books of "
                                 << testsupport::book_corpus_dir();
  for (const std::string& path : pictures) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The book's files beside the picture come through the host.
    const std::string dir = path.substr(0, path.rfind('/'));
    std::vector<paint_test::ImageHost::File> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream content;
      content << file.rdbuf();
      files.push_back(
          {"brevel:/book/images/" + entry.path().filename().string(), content.str(), ""});
    }
    paint_test::ImageHost host(std::move(files));
    paint_test::PicturePage page(bytes.str());
    const std::optional<SVGSVGElement> root = SVGSVGElement::rootOf(page.document());
    ASSERT_TRUE(root);
    // identify reads the picture from its own folder (its images lie
    // beside it); the links it leaves to the picture go into the scratch
    // folder, not into the system's temporary folder.
    const testsupport::CommandRun identify =
        run_command("cd " + quoted(dir) + " && MAGICK_TEMPORARY_PATH=" + quoted(folder.path()) +
                    " identify -format '%w %h\\n' " + quoted(path) + " 2>/dev/null");
    std::istringstream answer(identify.out);
    int width = 0, height = 0;
    ASSERT_TRUE(answer >> width >> height) << identify.out;
    EXPECT_EQ(root->intrinsicWidth(), width);
    EXPECT_EQ(root->intrinsicHeight(), height);
    // Painted at a tenth of its size, the picture leaves marks.
    auto bitmap = paint_test::whiteBitmap(width / 10 + 1, height / 10 + 1);
    ASSERT_TRUE(paintSVGDocument(*bitmap->context(), *page.document()->documentElement(), 0.1f));
    EXPECT_LT(paint_test::countPixels(*bitmap, paint_test::colors::kWhite),
              bitmap->width() * bitmap->height());
  }
}

}  // namespace
