// bookview v8page over converted corpus books: the page line of a
// reflowable book and the fixed-layout page types that svg-in-spine's
// spine properties give its pages, and the tool's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SdkBooks.h"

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
  // Skeletons 2 and 3 are a spread's left and right page.
  const struct {
    long long position;
    unsigned type;
  } cases[] = {{331, 384}, {483, 640}};
  for (const auto& c : cases) {
    const testsupport::CommandRun run =
        runPageTool("v8page " + quoted(book) + " " + std::to_string(c.position) + " columnCount=2");
    ASSERT_EQ(run.status, 0) << run.out;
    long long first = 0, last = 0, top = 0;
    unsigned type = 0;
    ASSERT_TRUE(pageLine(run.out, first, last, top, type)) << run.out;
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
