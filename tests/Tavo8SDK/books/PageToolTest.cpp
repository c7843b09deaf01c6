// bookview v8page over converted corpus books: the page line of a
// reflowable book and the fixed-layout page types that svg-in-spine's
// spine properties give its pages, a later page's elements and bitmap, and
// the tool's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "SdkBooks.h"
#include "support/ScratchFolder.h"

namespace {

using testsupport::quoted;

testsupport::CommandRun runPageTool(const std::string& args) {
  return testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " " +
                                  args + " 2>&1");
}

// FIRST LAST TOP TYPE of the "page" line; false without one.
bool pageLine(const std::string& out, long long& first, long long& last, long long& top,
              unsigned& type) {
  const size_t at = out.find("page ");
  return at != std::string::npos &&
         std::sscanf(out.c_str() + at, "page %lld %lld %lld %u", &first, &last, &top, &type) == 4;
}

TEST(PageTool, PageTypesComeFromTheSpine) {
  const std::string book = sdkbooks::books_dir() + "/svg-in-spine.qxj3";
  // Skeletons 2 and 3 are a spread's left and right page. The viewer's
  // layout hooks lay a fixed-layout document out as one column, so the page
  // at the left half holds the whole spread (both halves' types); the
  // server's hooks would stop it at the left half (380 380 384).
  const struct {
    long long position, first, last;
    unsigned type;
  } cases[] = {{331, 380, 532, 896}, {483, 532, 532, 640}};
  for (const auto& c : cases) {
    const testsupport::CommandRun run =
        runPageTool("v8page " + quoted(book) + " " + std::to_string(c.position) + " columnCount=2");
    ASSERT_EQ(run.status, 0) << run.out;
    long long first = 0, last = 0, top = 0;
    unsigned type = 0;
    ASSERT_TRUE(pageLine(run.out, first, last, top, type)) << run.out;
    EXPECT_EQ(first, c.first) << run.out;
    EXPECT_EQ(last, c.last) << run.out;
    EXPECT_EQ(type, c.type) << run.out;
    EXPECT_GE(top, c.position);
    EXPECT_EQ(run.out.substr(run.out.find("snapshot ")), "snapshot -\n");
  }
  const testsupport::CommandRun flowing =
      runPageTool("v8page " + quoted(sdkbooks::books_dir() + "/trees.qxj3") + " 500");
  ASSERT_EQ(flowing.status, 0) << flowing.out;
  long long first = 0, last = 0, top = 0;
  unsigned type = 0;
  ASSERT_TRUE(pageLine(flowing.out, first, last, top, type)) << flowing.out;
  EXPECT_EQ(type, 1u);
  EXPECT_LE(first, last);
}

// A later page of a reflowable book: its words come from the viewer at
// their place inside the margins, within the page's positions; -png writes
// the page's size.
TEST(PageTool, ElementsAndBitmapOfALaterPage) {
  testsupport::ScratchFolder scratch("v8page");
  const std::string png = scratch.file("page.png");
  const testsupport::CommandRun run =
      runPageTool("v8page " + quoted(sdkbooks::books_dir() + "/trees.qxj3") +
                  " 500 horizontalMargin=30 verticalMargin=40 -png " + quoted(png));
  ASSERT_EQ(run.status, 0) << run.out;
  long long first = 0, last = 0, top = 0;
  unsigned type = 0;
  ASSERT_TRUE(pageLine(run.out, first, last, top, type)) << run.out;
  std::istringstream lines(run.out);
  int elements = 0;
  for (std::string line; std::getline(lines, line);) {
    unsigned kind = 0;
    long long start = 0, end = 0;
    int x = 0, y = 0, w = 0, h = 0, newline = 0;
    if (std::sscanf(line.c_str(), "element %u %lld %lld %d %d %d %d %d", &kind, &start, &end, &x,
                    &y, &w, &h, &newline) != 8)
      continue;
    ++elements;
    EXPECT_GE(start, top) << line;
    EXPECT_LE(end, last) << line;
    EXPECT_GE(x, 30) << line;
    EXPECT_GE(y, 40) << line;
  }
  EXPECT_GT(elements, 0) << run.out;
  // The PNG header's width and height, big-endian.
  std::ifstream in(png, std::ios::binary);
  unsigned char header[24] = {};
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(header), sizeof header));
  EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 600);
  EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 800);
}

TEST(PageTool, RefusesBadUsageAndFilesThatAreNotBooks) {
  const std::string book = sdkbooks::books_dir() + "/trees.qxj3";
  EXPECT_EQ(runPageTool("v8page " + quoted(book)).status, 2);
  EXPECT_EQ(runPageTool("v8page " + quoted(book) + " -5").status, 2);
  EXPECT_EQ(runPageTool("v8page " + quoted(book) + " 0 noSuchSetting=1").status, 2);
  const testsupport::CommandRun notBook = runPageTool("v8page /dev/null 0");
  EXPECT_EQ(notBook.status, 1);
  EXPECT_NE(notBook.out.find("not a readable version-8 book"), std::string::npos);
}

}  // namespace
