// bookview index over fixture books: the steps it prints at once and
// progressively, and the page-index file it writes, read back by
// tests/oracles/page_index.py.
#include <gtest/gtest.h>

#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

// Builds the command line without running it. The arguments go in as they are, so callers quote
// paths themselves.
std::string bookview(const std::string& arguments) {
  return testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " " + arguments;
}

// The result is already quoted for the shell and must not be quoted again.
std::string fixturePath(const char* name) {
  return testsupport::quoted(std::string(TEST_DATA_DIR) + "/fixturekind/" + name);
}

TEST(BookviewIndex, StepsAndThePageIndexFile) {
  testsupport::ScratchFolder folder("bookview-index");
  const std::string out = folder.file("book.idx");
  const auto progressive = testsupport::run_command(
      bookview("index -progressive " + fixturePath("twenty-five-pages.fix") + " " +
               testsupport::quoted(out) + " width=500"));
  ASSERT_EQ(progressive.status, 0);
  // Fields are the step number, its page starts, the position reached and whether the index is
  // complete. Ten pages come per step, so 25 pages need three. Until the book ends the position
  // reached is a page ahead of the starts listed: 1099 after the page at 900.
  EXPECT_EQ(progressive.out,
            "step\t1\t0,100,200,300,400,500,600,700,800,900\t1099\t0\n"
            "step\t2\t1000,1100,1200,1300,1400,1500,1600,1700,1800,1900\t2099\t0\n"
            "step\t3\t2000,2100,2200,2300,2400\t2499\t1\n");
  const auto read =
      testsupport::run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                               testsupport::quoted(std::string(ORACLES_DIR) + "/page_index.py") +
                               " read " + testsupport::quoted(out));
  ASSERT_EQ(read.status, 0);
  // Compares the first line alone; its last field, 2499, is the position reached in the final
  // step.
  EXPECT_EQ(read.out.substr(0, read.out.find('\n')), "index\t1\t1\t0\t2499");
  EXPECT_NE(read.out.find("setting\twidth\t500\n"), std::string::npos);
  EXPECT_NE(read.out.find("page\t25\t2400\n"), std::string::npos);

  // Without -progressive the whole book comes as a single step that is complete at once. It goes
  // to the same output path, so the earlier file has to be read before this.
  const auto whole = testsupport::run_command(
      bookview("index " + fixturePath("six-pages.fix") + " " + testsupport::quoted(out)));
  EXPECT_EQ(whole.out, "step\t1\t0,100,200,300,400,500\t599\t1\n");
  EXPECT_EQ(testsupport::run_command(
                bookview("index /nonexistent.fix " + testsupport::quoted(out) + " 2>/dev/null"))
                .status,
            1);
}

}  // namespace
