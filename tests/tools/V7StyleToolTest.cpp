// bookdump v7style: every saved tag-stack state it prints decodes, with the
// independent reader tests/oracles/tagstack.py, into the tags, positions,
// coded attributes and strings that the push and attr lines before it
// show; and the computed styles of a small document.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
// Both paths hang on TEST_DATA_DIR being the tests' data directory without a trailing slash:
// parent_path of a path ending in a slash drops just the slash, and kTests / "data" below would
// then look one level too deep.
const fs::path kTests = fs::path(TEST_DATA_DIR).parent_path();
const fs::path kSamples = kTests.parent_path() / "samples" / "lantern-keeper";

using testsupport::quoted;
using testsupport::run_command;

// Gives each test a fresh scratch directory, into which write() and the chapter copies put their
// input; TearDown removes it with all its contents.
class V7StyleTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/v7styleXXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(V7StyleTool, SavedStatesAgreeWithTheIndependentReader) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(kTests / "data" / "v7markup"))
    if (entry.path().extension() == ".html") files.push_back(entry.path().string());
  for (const char* chapter : {"chapter1", "chapter2", "chapter3"}) {
    const std::string copy = dir_ + "/" + chapter + ".html";
    fs::copy_file(kSamples / (std::string(chapter) + ".xhtml"), copy);
    files.push_back(copy);
  }
  // Mixes UTF-8 characters of two, three and four bytes with double-quoted, single-quoted and bare
  // attribute values. The href ends in a backslash and the letter t, not a tab, so the printed
  // escapes must keep the two apart.
  files.push_back(
      write("strings.html",
            "<html><body><p id=\"\xc3\xa9t\xc3\xa9\" class=x>a<a href=\"\xf0\x9f\x98\x80"
            "\\t\" name='n'>b</a><font face=\"\xe6\x97\xa5\" size=+1>c</font>"));
  const std::string oracle =
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/tagstack.py");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // A shell pipeline reports the status of its last command, so the status checked here is the
    // reader's; the search for "ok " also demands that it reached its summary.
    const testsupport::CommandRun run =
        run_command(quoted(kBookdump) + " v7style " + quoted(file) + " | " + oracle);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("ok "), std::string::npos);
  }
}

TEST_F(V7StyleTool, PrintsTheComputedStyles) {
  const std::string file =
      write("small.html", "<html><body><h2 align=right>T</h2><p><a href=\"#x\">l</a></p>");
  const testsupport::CommandRun run = run_command(quoted(kBookdump) + " v7style " + quoted(file));
  ASSERT_EQ(run.status, 0);
  // The first number of a push line is the offset just behind the tag: 6 after html, 6 + 6 = 12
  // after body, 12 + 16 = 28 after the h2 with its attribute.
  const std::string expected =
      "push\t6\t1\t1\t1\t0\t0\t0\t48\t0\t000000\tFFFFFF\t0\t-\t0\t1342177282\t0\t0\t0\t0\t24\t0\t0"
      "\t-\t000000\t-\n"
      "state\t0000000300030001000000060003000100000000000000000000fdea\n"
      "push\t12\t2\t2\t1\t0\t0\t0\t48\t0\t000000\tFFFFFF\t0\t-\t0\t1342177282\t0\t0\t0\t0\t24\t0"
      "\t0\t-\t000000\t-\n"
      "state\t00000006000300010000000600030001000300020000000c0003000200000000000000000000fdea\n"
      "push\t28\t8\t3\t1\t2\t2\t3\t1\t0\t000000\tFFFFFF\t0\t-\t0\t0\t0\t5\t0\t2\t24\t0\t0\t-"
      "\t000000"
      "\t-\n"
      "attr\t51\t2\n";
  // Compares just the beginning of the output; the anchor's style and the order of the pops are
  // looked up separately below.
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
  // The anchor: link 1:#x in blue, underlined.
  EXPECT_NE(run.out.find("\t0\t0\t0\t0\t52\t0\t0000FF\tFFFFFF\t0\t1:#x\t"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("pop\t48\npop\t31\n"), std::string::npos);
  // No pipe here, so these are the tool's own statuses: 2 for a missing argument, 1 for a file
  // that cannot be read.
  EXPECT_EQ(run_command(quoted(kBookdump) + " v7style 2>/dev/null").status, 2);
  EXPECT_EQ(
      run_command(quoted(kBookdump) + " v7style " + quoted(dir_ + "/none.html") + " 2>/dev/null")
          .status,
      1);
}

}  // namespace
