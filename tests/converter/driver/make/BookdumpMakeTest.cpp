// bookdump make over the TOC fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "MakeTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

using namespace maketest;

TEST(BookdumpMakeTest, ListsEntriesOrderAndBuiltSteps) {
  ScratchFolder folder;
  for (const char* name : {"book.opf", "c1.html", "c2.html"}) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/make/toc/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    folder.write(name, text.str());
  }
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump make ";
  const std::string base = folder.path() + "/";
  const std::string entries =
      "entry\t0\ttoc\t0\ttoc\t" + base + "book_opfcache/toc-toc.xml\ttext/xml\n"
      "entry\t2\ttoc\t0\t\t" + base + "book.opf\t\n"
      "entry\t2\ttoc\t0\tc1\t\t\n"
      "entry\t2\ttoc\t0\tc2\t\t\n"
      "entry\t1\tc1\t-1\tc1\tc1.html\ttext/x-oeb1-document\n"
      "entry\t1\tc2\t-1\tc2\tc2.html\ttext/x-oeb1-document\n"
      "order\ttoc\t0\n";
  const testsupport::CommandRun listed = testsupport::run_command(tool + base + "book.opf");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, entries);
  const testsupport::CommandRun run =
      testsupport::run_command(tool + base + "book.opf --execute");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, entries + "built\ttoc\t0\nresult\tok\n");
  const testsupport::CommandRun bad = testsupport::run_command(tool + base + "missing.opf 2>/dev/null");
  EXPECT_EQ(bad.status, 1);
}
