// bookview web-render against headless Chromium (tests/oracles/chromium_page.py
// shot and compare) at 600 x 800, fonts pinned by
// tests/data/webengine/fonts.conf in both: each paint fixture of
// tests/data/webengine/paint and the svg-in-spine cover (an SVG document)
// within the oracle's fixture tolerance, the first page of corpus chapters
// within its chapter tolerance. The fixtures of tests/data/webengine/scroll
// scroll and zoom boxes from their probe() script, which Chromium runs on
// load and ours through -script. Chromium runs once for all the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webrender_test {
namespace {

using testsupport::run_command;

struct Shot {
  std::string root, file;
  bool chapter;        // a whole corpus chapter (the looser tolerance)
  bool probe = false;  // runs the page's probe() before the paint
};

TEST(WebRenderOracle, ChromiumPaintsTheFixturesAndCorpusChaptersAlike) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  const std::string data = std::string(TEST_DATA_DIR) + "/webengine";
  const std::string env = "FONTCONFIG_FILE=" + testsupport::quoted(data + "/fonts.conf") + " ";
  const std::string oracle = testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                             testsupport::quoted(std::string(ORACLES_DIR) + "/chromium_page.py");
  std::vector<Shot> shots;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/paint"))
    if (entry.path().extension() == ".html")
      shots.push_back({data + "/paint", entry.path().string(), false});
  std::sort(shots.begin(), shots.end(),
            [](const Shot& a, const Shot& b) { return a.file < b.file; });
  EXPECT_GE(shots.size(), 4u);
  for (const char* name : {"scrolled-boxes.html", "zoomed-boxes.html"})
    shots.push_back({data + "/scroll", data + "/scroll/" + name, false, true});
  testsupport::ScratchFolder scratch("webrender");
  std::vector<std::vector<std::string>> books;
  std::string why;
  ASSERT_TRUE(
      testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch.path(), books, why))
      << why;
  const std::string corpus = scratch.path() + "/";
  shots.push_back({corpus + "svg-in-spine", corpus + "svg-in-spine/OPS/Images/cover.svg", false});
  shots.push_back({corpus + "wasteland", corpus + "wasteland/EPUB/wasteland-content.xhtml", true});
  shots.push_back({corpus + "regime-anticancer-arabic",
                   corpus + "regime-anticancer-arabic/EPUB/Content/C_content.xhtml", true});
  shots.push_back({corpus + "figure-gallery-bindings",
                   corpus + "figure-gallery-bindings/EPUB/content/text.xhtml", true});
  shots.push_back({corpus + "kusamakura-preview",
                   corpus + "kusamakura-preview/EPUB/xhtml/\u4e00.xhtml", true});  // 一.xhtml
  std::string args;
  for (size_t i = 0; i < shots.size(); ++i) {
    ASSERT_TRUE(std::filesystem::exists(shots[i].file)) << shots[i].file;
    args += " -root " + testsupport::quoted(shots[i].root) + " " +
            testsupport::quoted(shots[i].file) + " 600 800 " +
            testsupport::quoted(scratch.file(std::to_string(i) + "-chromium.png"));
  }
  ASSERT_EQ(run_command(env + oracle + " shot" + args).status, 0);
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(shots[i].file);
    const std::string ours = scratch.file(std::to_string(i) + "-ours.png");
    ASSERT_EQ(
        run_command(env + testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") +
                    " web-render " + testsupport::quoted(shots[i].file) + " -root " +
                    testsupport::quoted(shots[i].root) + " -w 600 -h 800 -o " +
                    testsupport::quoted(ours) +
                    (shots[i].probe ? " -script \"(0, eval)(document.getElementById('probe')"
                                      ".textContent); probe()\""
                                    : ""))
            .status,
        0);
    const testsupport::CommandRun compared = run_command(
        oracle + " compare " + (shots[i].chapter ? "-chapter " : "") + testsupport::quoted(ours) +
        " " + testsupport::quoted(scratch.file(std::to_string(i) + "-chromium.png")));
    EXPECT_EQ(compared.status, 0) << compared.out;
  }
}

}  // namespace
}  // namespace webrender_test
