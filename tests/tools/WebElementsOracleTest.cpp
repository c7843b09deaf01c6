// bookview hooks-elements against its oracles, on the element fixtures of
// tests/data/hooks/elements and on corpus chapters, fonts pinned by
// tests/data/webengine/fonts.conf:
// - Chromium (tests/oracles/element_rects.py over chromium_page.py chars,
//   one Chromium run): every word record's extent along its line within
//   2 px of the union of its characters' client rectangles, its extent
//   across the line inside it (horizontal and vertical-rl records alike,
//   the latter turned back from the page's right edge), the characters
//   found from the record's bytes through the byte maps that bookview
//   web-dom lists;
// - the markup (tests/oracles/element_bytes.py): the source bytes of every
//   text record spell its text, in English, Japanese and Arabic chapters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webelements_test {
namespace {

using testsupport::run_command;

struct Page {
  std::string file, lang;
  std::string elements, dom;  // the listings written for it
};

std::string env() {
  return "FONTCONFIG_FILE=" +
         testsupport::quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " ";
}

std::string bookview() {
  return env() + testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}

std::string oracle(const char* script) {
  return env() + testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
         testsupport::quoted(std::string(ORACLES_DIR) + "/" + script);
}

// Writes the page's element and DOM listings into folder.
void list(Page& page, const std::string& folder, int number) {
  page.elements = folder + "/" + std::to_string(number) + ".el";
  page.dom = folder + "/" + std::to_string(number) + ".dom";
  const testsupport::CommandRun elements =
      run_command(bookview() + " hooks-elements " + testsupport::quoted(page.file) + " -lang " +
                  page.lang + " > " + testsupport::quoted(page.elements));
  ASSERT_EQ(elements.status, 0) << page.file;
  const testsupport::CommandRun dom =
      run_command(bookview() + " web-dom " + testsupport::quoted(page.file) + " > " +
                  testsupport::quoted(page.dom));
  ASSERT_EQ(dom.status, 0) << page.file;
  EXPECT_GT(std::filesystem::file_size(page.elements), 100u) << page.file;
}

std::vector<Page> fixturePages() {
  std::vector<Page> pages;
  const std::string dir = std::string(TEST_DATA_DIR) + "/hooks/elements";
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".html") pages.push_back({entry.path().string(), "en", {}, {}});
  std::sort(pages.begin(), pages.end(),
            [](const Page& a, const Page& b) { return a.file < b.file; });
  return pages;
}

// The largest markup document of each book named: of its spine in the
// book unpacked whole (its style sheets and images beside it), or of its
// markup documents alone.
std::vector<Page> corpusChapters(const testsupport::ScratchFolder& scratch,
                                 const std::vector<std::pair<const char*, const char*>>& books,
                                 bool whole) {
  std::vector<std::string> documents;
  std::string why;
  if (whole) {
    std::vector<std::vector<std::string>> spines;
    EXPECT_TRUE(testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch.path(),
                                                spines, why))
        << why;
    for (const auto& spine : spines) documents.insert(documents.end(), spine.begin(), spine.end());
  } else {
    EXPECT_TRUE(testsupport::unpack_book_documents(testsupport::book_corpus_dir(), scratch.path(),
                                                   documents, why))
        << why;
  }
  std::vector<Page> pages;
  for (const auto& [book, lang] : books) {
    const std::string root = scratch.path() + "/" + book + "/";
    std::string largest;
    std::uintmax_t size = 0;
    for (const std::string& file : documents)
      if (file.rfind(root, 0) == 0 && std::filesystem::file_size(file) > size)
        largest = file, size = std::filesystem::file_size(file);
    EXPECT_FALSE(largest.empty()) << book;
    if (!largest.empty()) pages.push_back({largest, lang, {}, {}});
  }
  return pages;
}

TEST(WebElementsOracle, WordRectanglesAgreeWithChromiumOnFixturesAndChapters) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  testsupport::ScratchFolder scratch("webelements-rects");
  std::vector<Page> pages = fixturePages();
  ASSERT_GE(pages.size(), 3u);
  const size_t fixtures = pages.size();
  for (Page& page : corpusChapters(
           scratch, {{"wasteland", "en"}, {"childrens-literature", "en"}, {"georgia-cfi", "en"}},
           true))
    pages.push_back(page);
  std::string fixtureArgs, chapterArgs;
  for (size_t i = 0; i < pages.size(); ++i) {
    list(pages[i], scratch.path(), static_cast<int>(i));
    std::string& args = i < fixtures ? fixtureArgs : chapterArgs;
    args += " " + testsupport::quoted(pages[i].file) + " 600 800 " +
            testsupport::quoted(pages[i].elements) + " " + testsupport::quoted(pages[i].dom);
  }
  // The chapters' first ten pages: every record agrees there.
  const testsupport::CommandRun run =
      run_command(oracle("element_rects.py") + " -maxy 8000" + fixtureArgs + chapterArgs);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("checked ", 0), 0u) << run.out;
}

TEST(WebElementsOracle, SourceBytesSpellEveryTextRecord) {
  testsupport::ScratchFolder scratch("webelements-bytes");
  std::vector<Page> pages = fixturePages();
  for (Page& page : corpusChapters(scratch,
                                   {{"wasteland", "en"},
                                    {"childrens-literature", "en"},
                                    {"kusamakura-preview", "ja"},
                                    {"regime-anticancer-arabic", "en"}},
                                   false))
    pages.push_back(page);
  std::string args;
  for (size_t i = 0; i < pages.size(); ++i) {
    list(pages[i], scratch.path(), static_cast<int>(i));
    args += " " + testsupport::quoted(pages[i].file) + " " + testsupport::quoted(pages[i].elements);
  }
  const testsupport::CommandRun run = run_command(oracle("element_bytes.py") + args);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("checked ", 0), 0u) << run.out;
}

}  // namespace
}  // namespace webelements_test
