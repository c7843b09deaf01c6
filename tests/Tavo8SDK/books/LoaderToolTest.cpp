// bookview v8load's lines over a converted corpus book: the DOM calls and
// the loaded range of each operation (a contiguous add, an add the
// skeleton's start refuses, a jump that clears the loaded fragments
// around their skeleton, trims outside the range and a reload), and its
// answers to bad usage and to a file that is not a book.
#include <gtest/gtest.h>

#include <string>

#include "SdkBooks.h"

namespace {

using testsupport::quoted;

testsupport::CommandRun bookview(const std::string& args) {
  return testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " " +
                                  args + " 2>&1");
}

TEST(LoaderTool, PrintsTheDomCallsAndTheRangeOfEachOperation) {
  const std::string book = sdkbooks::books_dir() + "/childrens-literature.qxj3";
  const testsupport::CommandRun run =
      bookview("v8load " + quoted(book) +
               " load:2000 back front load:16000 trimfront:2000 trimback:1000 reload");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "insert 392 0 / 493\n"
            "insert 392 0 //*[@aid='0'] 5575\n"
            "op load:2000 1 2 392 5966\n"
            "insert 6030 0 //*[@aid='2K'] 65\n"
            "op back 1 1 392 6094\n"
            "op front 0 0 392 6094\n"
            "remove 392\n"
            "remove 6030\n"
            "insert 14364 0 //*[@aid='2M'] 2595\n"
            "op load:16000 1 1 14364 16958\n"
            "op trimfront:2000 0 0 14364 16958\n"
            "op trimback:1000 0 0 14364 16958\n"
            "remove 392\n"
            "insert 14364 0 / 493\n"
            "insert 14364 0 //*[@aid='2M'] 2595\n"
            "op reload 1 0 14364 16958\n"
            // The skeleton and the one fragment after the jump: 493 + 2595.
            "text 3088 f8c937c7150696b0e464e72e34e45796\n");
}

TEST(LoaderTool, RefusesBadUsageAndFilesThatAreNotBooks) {
  EXPECT_EQ(bookview("v8load").status, 2);
  const std::string book = sdkbooks::books_dir() + "/trees.qxj3";
  EXPECT_EQ(bookview("v8load " + quoted(book) + " load:x").status, 2);
  EXPECT_EQ(bookview("v8load " + quoted(book) + " sideways").status, 2);
  const testsupport::CommandRun notBook = bookview("v8load /dev/null load:0");
  EXPECT_EQ(notBook.status, 1);
  EXPECT_NE(notBook.out.find("not a readable version-8 book"), std::string::npos) << notBook.out;
}

}  // namespace
