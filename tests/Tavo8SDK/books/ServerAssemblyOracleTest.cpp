// The server's assembly of whole skeletons (bookdump srvassemble) against
// an independent reassembly of the same books
// (tests/oracles/v8_skeleton_assembly.py over v8book.py and
// v8_reassemble.py), and its insertion list on a book's first skeleton.
#include <gtest/gtest.h>

#include <string>

#include "SdkBooks.h"

namespace {

using testsupport::quoted;

TEST(ServerAssembly, WholeSkeletonsEqualTheIndependentReassembly) {
  const std::vector<std::string> books = sdkbooks::books(".qxj3");
  ASSERT_FALSE(books.empty()) << "no books in " << sdkbooks::books_dir();
  const std::string bookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  for (const std::string& book : books) {
    const testsupport::CommandRun run =
        testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                 quoted(std::string(ORACLES_DIR) + "/v8_skeleton_assembly.py") +
                                 " " + quoted(bookdump) + " " + quoted(book));
    EXPECT_EQ(run.status, 0) << book << "\n" << run.out;
    EXPECT_EQ(run.out.compare(0, 3, "ok "), 0) << book << "\n" << run.out;
  }
}

// Each fragment of a skeleton is placed once, at increasing indexes, and
// its final index is its index moved on by the fragments placed before it.
TEST(ServerAssembly, ListsEveryPlacedFragmentWithItsIndexes) {
  const std::vector<std::string> books = sdkbooks::books(".qxj3");
  ASSERT_FALSE(books.empty());
  for (const std::string& book : books) {
    const std::string list = sdkbooks::bookdump("srvassemble " + quoted(book) + " 0 0 -list");
    ASSERT_NE(list.find("errors 0\n"), std::string::npos) << book << "\n" << list;
    long shift = 0, lastIndex = -1;
    size_t at = 0;
    while (list.compare(at, 7, "insert ") == 0) {
      unsigned id = 0, position = 0;
      long index = 0, final = 0, length = 0;
      ASSERT_EQ(std::sscanf(list.c_str() + at, "insert %u %u %ld %ld %ld", &id, &position, &index,
                            &final, &length),
                5);
      EXPECT_GE(index, lastIndex) << book;
      EXPECT_EQ(final, index + shift) << book << " fragment " << id;
      shift += length;
      lastIndex = index;
      at = list.find('\n', at) + 1;
    }
    EXPECT_GT(shift, 0) << book;
  }
}

}  // namespace
