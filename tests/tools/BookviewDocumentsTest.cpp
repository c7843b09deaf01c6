// bookview open, pages, elements, links and text over the fixture document
// kind: the element and link lists equal the fixture files, and the text
// and covering rectangles of ranges equal tests/oracles/page_text.py.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

std::string bookview() {
  return quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}
std::string fixture(const char* name) {
  return std::string(TEST_DATA_DIR) + "/fixturekind/" + name;
}

// The lines of page n (from 1) of a fixture file that start with one of
// the tags, with their line ends.
std::string fixtureLines(const std::string& path, int n, std::vector<std::string> tags) {
  std::ifstream in(path);
  std::string line, out;
  int page = 0;
  while (std::getline(in, line)) {
    const std::string tag = line.substr(0, line.find('\t'));
    if (tag == "page") ++page;
    if (page != n) continue;
    for (const std::string& t : tags)
      if (tag == t) out += line + "\n";
  }
  return out;
}

}  // namespace

TEST(BookviewDocuments, OpenReportsTheKindTheInformationAndTheStart) {
  const testsupport::CommandRun run =
      run_command(bookview() + " open " + quoted(fixture("mixed.fix")));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "document\t3\t0\n"
            "info\tgetTitle\tMixed Content\n"
            "info\tgetAuthor\tB. Writer\n"
            "info\tgetPublisher\tFixture Press\n"
            "info\tgetPublishingDate\t-\n"
            "info\tgetPrimaryWritingMode\t-\n"
            "info\tgetCtid\t-\n"
            "info\tgetGuid\t-\n"
            "info\tgetBaseLanguage\tja\n"
            "info\tgetMimeType\t-\n"
            "info\tisSample\t0\n"
            "info\tgetClippingLimit\t-1.1\n"
            "info\tgetMaxLocation\t0\n"
            "info\tgetMaxPositionId\t399\n"
            "info\tgetCover\t-\n"
            "info\tgetCoverId\t-\n"
            "info\thasCoverPage\t0\n"
            "info\thasTocPage\t0\n"
            "info\thasDictionaryLookups\t0\n"
            "info\thasAudioMedia\t0\n"
            "info\thasVideoMedia\t0\n"
            "info\tisFixedLayout\t0\n"
            "info\tgetOriginalWidth\t0\n"
            "info\tgetOriginalHeight\t0\n"
            "info\tgetReadingDirection\t1\n"
            "info\tgetChapterMetadatas\t0\n"
            "info\tgetInnerNavigationOrientation\t0,0,0\n"
            "info\tgetBookFileType\t3\n"
            "start\t120\n");
}

// A missing file, a folder, a device that never ends and a FIFO that no one
// writes (neither may block the open or be read without end).
TEST(BookviewDocuments, FilesNoKindOpensGiveCannotOpen) {
  testsupport::ScratchFolder scratch("bookview-open");
  ASSERT_FALSE(scratch.path().empty());
  const std::string fifo = scratch.file("book.fix");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path :
       {fixture("missing.fix"), std::string(TEST_DATA_DIR) + "/fixturekind",
        std::string("/dev/zero"), fifo}) {
    SCOPED_TRACE(path);
    const std::string command = "timeout 10 " + bookview() + " open " + quoted(path);
    const testsupport::CommandRun run = run_command(command + " 2>/dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "document\t-\t2\n");
    const testsupport::CommandRun message = run_command(command + " 2>&1 >/dev/null");
    EXPECT_NE(message.out.find("no document kind opens it"), std::string::npos) << message.out;
  }
}

TEST(BookviewDocuments, PagesWalksEveryPage) {
  const testsupport::CommandRun run =
      run_command(bookview() + " pages " + quoted(fixture("six-pages.fix")) + " fontSize=14");
  EXPECT_EQ(run.status, 0);
  std::string expected;
  for (int i = 0; i < 6; ++i)
    expected += "page\t" + std::to_string(i + 1) + "\t" + std::to_string(i * 100) + "\t" +
                std::to_string(i * 100 + 99) + "\t" + std::to_string(i * 100) + "\t1\n";
  EXPECT_EQ(run.out, expected + "pages\t6\n");
  EXPECT_EQ(run_command(bookview() + " pages " + quoted(fixture("six-pages.fix")) +
                        " noSuchSetting=1 2>/dev/null")
                .status,
            2);
}

TEST(BookviewDocuments, ElementsAndLinksEqualTheFixtureFiles) {
  const struct {
    const char* file;
    int pages;
  } books[] = {{"mixed.fix", 2}, {"six-pages.fix", 6}};
  for (const auto& book : books) {
    for (int n = 1; n <= book.pages; ++n) {
      SCOPED_TRACE(std::string(book.file) + " page " + std::to_string(n));
      const std::string path = fixture(book.file);
      const testsupport::CommandRun elements =
          run_command(bookview() + " elements " + quoted(path) + " " + std::to_string(n));
      EXPECT_EQ(elements.status, 0);
      EXPECT_EQ(elements.out, fixtureLines(path, n, {"element", "char"}));
      const testsupport::CommandRun links =
          run_command(bookview() + " links " + quoted(path) + " " + std::to_string(n));
      EXPECT_EQ(links.status, 0);
      EXPECT_EQ(links.out, fixtureLines(path, n, {"link"}));
    }
  }
}

TEST(BookviewDocuments, PagesThatDoNotExistFailWithAMessage) {
  for (const char* page : {"0", "3", "x"}) {
    SCOPED_TRACE(page);
    const testsupport::CommandRun run = run_command(
        bookview() + " elements " + quoted(fixture("mixed.fix")) + " " + page + " 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("bookview elements: "), std::string::npos) << run.out;
  }
}

TEST(BookviewDocuments, TextEqualsThePageTextOracle) {
  // page A B MAX
  const char* const queries[] = {
      "1 0 17 0",     // Latin words
      "1 21 45 0",    // from inside an ideographic word, over an image
      "1 17 20 0",    // to inside one
      "1 45 21 0",    // reversed
      "1 -10 500 0",  // the whole page
      "1 -10 500 3",  // at most three words
      "1 5 5 0",      // between elements
      "1 300 400 0",  // after the page
      "1 0 100 -1",   // a negative maximum
      "2 200 260 2",  // maximum 2 over a video
      "2 229 245 0",  // ideographic, then Latin
      "2 240 250 0",  // a cut word with no character in the range
      "2 251 251 0",  // one character
  };
  std::string ours, input;
  for (const char* query : queries) {
    const testsupport::CommandRun run =
        run_command(bookview() + " text " + quoted(fixture("mixed.fix")) + " " + query);
    EXPECT_EQ(run.status, 0) << query;
    ours += run.out;
    input += std::string(query) + "\n";
  }
  const testsupport::CommandRun oracle = testsupport::run_with_input(
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/page_text.py") + " " +
          quoted(fixture("mixed.fix")),
      input);
  ASSERT_EQ(oracle.status, 0);
  EXPECT_EQ(ours, oracle.out);
  EXPECT_EQ(ours.substr(0, ours.find('\n')), "text\tHello world again");
}
