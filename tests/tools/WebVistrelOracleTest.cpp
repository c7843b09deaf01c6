// The viewer library against headless Chromium (tests/oracles/chromium_page.py
// shot and compare), fonts pinned by tests/data/webengine/fonts.conf in both,
// Chromium started once for every picture:
// - the corpus SVG images drawn by bookview vistrel-svg at their own size,
//   within the oracle's fixture tolerance (the images they name come to the
//   viewer as "brevel:" resources of their folder);
// - pages of tomeforge books (the sdk_books fixture) painted by bookview
//   vistrel-render at 600 x 800 (one column, no margins, font size 16)
//   against the document bookview vistrel-dom serialises for the same page,
//   its resources written out by bookdump sdkresout
//   (tests/oracles/brevel_page.py), moved up to the page's logical top, the
//   rows below the page's logical bottom left to the background; within the
//   chapter tolerance;
// - a two-column page (columns of 600 px, a 20 px gap) against the shots of
//   its two columns side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webvistrel_test {
namespace {

std::string q(const std::string& text) {
  return testsupport::quoted(text);
}
using testsupport::run_command;

std::string env() {
  return "FONTCONFIG_FILE=" + q(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " ";
}
std::string bookview() {
  return env() + q(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}
std::string python(const char* script) {
  return q(PYTHON3_EXECUTABLE) + " " + q(std::string(ORACLES_DIR) + "/" + script);
}

// A picture of ours and the Chromium shot it is compared with.
struct Picture {
  std::string name;
  std::string ours, chromium;
  bool chapter;
  int keepRows = -1;  // rows of the shot that show the page; -1 all
};

// Where bookview vistrel-render put a page: its logical top and bottom.
bool renderPage(const std::string& book, const std::string& settings, int page,
                const std::string& out, int& top, int& bottom) {
  const testsupport::CommandRun run =
      run_command(bookview() + " vistrel-render " + q(book) + " " + settings + " -page " +
                  std::to_string(page) + " -o " + q(out));
  int number = 0;
  return run.status == 0 &&
         std::sscanf(run.out.c_str(), "page\t%d\t%d\t%d", &number, &top, &bottom) == 3;
}

// The page's document written out with its resources, moved to each top;
// the file of each top is FOLDER/page-TOP.html.
bool writeDocument(const std::string& book, const std::string& settings, int page,
                   const std::string& folder, const std::vector<int>& tops) {
  const std::string dom = folder + ".dom.html";
  if (run_command(bookview() + " vistrel-dom " + q(book) + " " + settings + " -page " +
                  std::to_string(page) + " > " + q(dom))
          .status != 0)
    return false;
  std::string args;
  for (int top : tops) args += " " + std::to_string(top);
  return run_command(python("brevel_page.py") + " " +
                     q(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " " + q(book) + " " +
                     q(dom) + " " + q(folder) + args)
             .status == 0;
}

// A copy of an SVG file whose relative image references name "brevel:/"
// resources of its folder, as a book's images reach the viewer.
std::string brevelCopy(const std::string& svg) {
  std::ifstream in(svg, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  text = std::regex_replace(text, std::regex("href=\"([^\"#:]+\\.(jpg|png))\""),
                            "href=\"brevel:/$1\"");
  const std::string copy = svg + ".brevel.svg";
  std::ofstream(copy, std::ios::binary) << text;
  return copy;
}

TEST(WebVistrelOracle, SvgImagesAndBookPagesPaintAsChromiumPaintsThem) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  const char* books = std::getenv("SDK_BOOKS_DIR");
  ASSERT_TRUE(books && *books) << "SDK_BOOKS_DIR names the converted books";
  testsupport::ScratchFolder scratch("webvistrel");
  std::vector<Picture> pictures;
  std::string shots;

  // The corpus SVG images, each shot at the size the probe reports.
  std::vector<std::vector<std::string>> spines;
  std::string why;
  ASSERT_TRUE(
      testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch.path(), spines, why))
      << why;
  std::vector<std::string> svgs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path()))
    if (entry.path().extension() == ".svg") svgs.push_back(entry.path().string());
  std::sort(svgs.begin(), svgs.end());
  ASSERT_GE(svgs.size(), 4u);
  for (size_t i = 0; i < svgs.size(); ++i) {
    const std::string copy = brevelCopy(svgs[i]);
    const testsupport::CommandRun size = run_command(bookview() + " vistrel-svgsize " + q(copy));
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(size.out.c_str(), "svg\t%d\t%d", &width, &height), 2) << svgs[i];
    Picture p{svgs[i], scratch.file("svg" + std::to_string(i) + "-ours.png"),
              scratch.file("svg" + std::to_string(i) + "-chromium.png"), false};
    ASSERT_EQ(run_command(bookview() + " vistrel-svg " + q(copy) + " -o " + q(p.ours)).status, 0)
        << svgs[i];
    shots += " " + q(svgs[i]) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
             q(p.chromium);
    pictures.push_back(p);
  }

  // Pages of the books, one column at 600 x 800.
  struct BookPage {
    const char* book;
    int page;
  };
  const BookPage pages[] = {
      {"childrens-literature", 1},  // the table of contents
      {"childrens-literature", 3},  // ends at a forced break
      {"childrens-literature", 7},  // after a chapter of em margins
      {"childrens-literature", 12},
      {"childrens-literature", 13},
      {"wasteland", 1},
      {"wasteland", 2},
      {"kusamakura-preview", 1},
      {"regime-anticancer-arabic", 1},
      {"regime-anticancer-arabic", 3},
  };
  const std::string oneColumn = "width=600 height=800 fontSize=16 columnCount=1";
  for (const BookPage& bp : pages) {
    const std::string book = std::string(books) + "/" + bp.book + ".tavo";
    const std::string name = std::string(bp.book) + "-" + std::to_string(bp.page);
    Picture p{name, scratch.file(name + "-ours.png"), scratch.file(name + "-chromium.png"), true};
    int top = 0, bottom = 0;
    ASSERT_TRUE(renderPage(book, oneColumn, bp.page, p.ours, top, bottom)) << name;
    const std::string folder = scratch.file(name);
    ASSERT_TRUE(writeDocument(book, oneColumn, bp.page, folder, {top})) << name;
    p.keepRows = std::min(bottom - top, 800);
    shots += " -root " + q(folder) + " " + q(folder + "/page-" + std::to_string(top) + ".html") +
             " 600 800 " + q(p.chromium);
    pictures.push_back(p);
  }

  // Two columns: the one-column pages 1 and 2 give the columns' tops and
  // bottoms; the two-column view's document is shot at each.
  const std::string wasteland = std::string(books) + "/wasteland.tavo";
  int top1 = 0, bottom1 = 0, top2 = 0, bottom2 = 0, top = 0, bottom = 0;
  ASSERT_TRUE(renderPage(wasteland, oneColumn, 1, scratch.file("c1.png"), top1, bottom1));
  ASSERT_TRUE(renderPage(wasteland, oneColumn, 2, scratch.file("c2.png"), top2, bottom2));
  const std::string twoColumns =
      "width=1220 height=800 fontSize=16 columnCount=2 "
      "spaceBetweenColumns=20";
  const std::string twoOurs = scratch.file("two-ours.png");
  ASSERT_TRUE(renderPage(wasteland, twoColumns, 1, twoOurs, top, bottom));
  EXPECT_EQ(top, top1);
  EXPECT_EQ(bottom, bottom2) << "the page ends where its second column does";
  const std::string twoFolder = scratch.file("two");
  ASSERT_TRUE(writeDocument(wasteland, twoColumns, 1, twoFolder, {top1, top2}));
  const std::string column1 = scratch.file("two-1-chromium.png");
  const std::string column2 = scratch.file("two-2-chromium.png");
  for (auto [columnTop, out] : {std::pair{top1, column1}, std::pair{top2, column2}})
    shots += " -root " + q(twoFolder) + " " +
             q(twoFolder + "/page-" + std::to_string(columnTop) + ".html") + " 600 800 " + q(out);

  ASSERT_EQ(run_command(env() + python("chromium_page.py") + " shot" + shots).status, 0);

  // The rows below a page's end show the background in the reader.
  auto blankBelow = [](const std::string& png, int rows) {
    if (rows < 0 || rows >= 800) return true;
    return run_command("convert " + q(png) + " -fill white -draw " +
                       q("rectangle 0," + std::to_string(rows) + " 599,799") + " " + q(png))
               .status == 0;
  };
  for (const Picture& p : pictures) ASSERT_TRUE(blankBelow(p.chromium, p.keepRows));
  ASSERT_TRUE(blankBelow(column1, bottom1 - top1));
  ASSERT_TRUE(blankBelow(column2, bottom2 - top2));
  const std::string twoChromium = scratch.file("two-chromium.png");
  ASSERT_EQ(run_command("convert " + q(column1) + " -size 20x800 xc:white " + q(column2) +
                        " +append +repage " + q(twoChromium))
                .status,
            0);
  pictures.push_back({"two columns", twoOurs, twoChromium, true});

  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const testsupport::CommandRun compared =
        run_command(python("chromium_page.py") + " compare " + (p.chapter ? "-chapter " : "") +
                    q(p.ours) + " " + q(p.chromium));
    EXPECT_EQ(compared.status, 0) << compared.out;
  }
}

}  // namespace
}  // namespace webvistrel_test
