// bookdump make over the TOC fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "MakeTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

using namespace maketest;

namespace {

// Copies the TOC fixture into folder, under prefix ("" or "sub/").
void copy_toc_fixture(const ScratchFolder& folder, const std::string& prefix) {
  for (const char* name : {"book.opf", "c1.html", "c2.html"}) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/make/toc/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    folder.write(prefix + name, text.str());
  }
}

}  // namespace

TEST(BookdumpMakeTest, ListsEntriesOrderAndBuiltSteps) {
  ScratchFolder folder;
  copy_toc_fixture(folder, "");
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump make ";
  const std::string base = folder.path() + "/";
  const std::string entries = "entry\t0\ttoc\t0\ttoc\t" + base +
                              "book_opfcache/toc-toc.xml\ttext/xml\n"
                              "entry\t2\ttoc\t0\t\t" +
                              base +
                              "book.opf\t\n"
                              "entry\t2\ttoc\t0\tc1\t\t\n"
                              "entry\t2\ttoc\t0\tc2\t\t\n"
                              "entry\t1\tc1\t-1\tc1\tc1.html\ttext/x-oeb1-document\n"
                              "entry\t1\tc2\t-1\tc2\tc2.html\ttext/x-oeb1-document\n"
                              "order\ttoc\t0\n";
  const testsupport::CommandRun listed = testsupport::run_command(tool + base + "book.opf");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, entries);
  const testsupport::CommandRun run = testsupport::run_command(tool + base + "book.opf --execute");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, entries + "built\ttoc\t0\nresult\tok\n");
  const testsupport::CommandRun bad =
      testsupport::run_command(tool + base + "missing.opf 2>/dev/null");
  EXPECT_EQ(bad.status, 1);
}

// A package named by a relative path with a folder: its cache folder and the
// TOC product lie beside the package, not one folder deeper.
TEST(BookdumpMakeTest, RelativePackagePathWithAFolder) {
  ScratchFolder folder;
  ASSERT_EQ(std::system(("mkdir '" + folder.path() + "/mk'").c_str()), 0);
  copy_toc_fixture(folder, "mk/");
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump make ";
  const testsupport::CommandRun run =
      testsupport::run_command("cd '" + folder.path() + "' && " + tool + "mk/book.opf --execute");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("entry\t0\ttoc\t0\ttoc\tmk/book_opfcache/toc-toc.xml\t"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("built\ttoc\t0\nresult\tok\n"), std::string::npos) << run.out;
  std::ifstream toc(folder.path() + "/mk/book_opfcache/toc-toc.xml");
  EXPECT_TRUE(toc.good());
}
