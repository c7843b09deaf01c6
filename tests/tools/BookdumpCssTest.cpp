// bookdump css over a small book (tests/data/converter/css/book): its
// output and the edited text, byte for byte, for version 8, version 8 of a
// fixed-layout book, version 7 and without a build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

// Binary mode keeps line ends as they are for the byte comparison. A file that cannot be opened
// reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string golden(const std::string& name) {
  return read_file(std::string(TEST_DATA_DIR) + "/converter/css/golden/" + name);
}

struct CssRun {
  std::string output;
  std::string edited;
  int status;
};

// Runs the tool from inside the book, so the sheet is named by the same relative path wherever the
// test data lies. The edited text goes to a temporary file, read back before it is deleted.
CssRun bookdump(const std::string& flags) {
  // A writable array, because mkstemp puts the chosen name over the X's.
  char edited[] = "/tmp/bookdump-css-edited-XXXXXX";
  const int fd = ::mkstemp(edited);
  // Only the name is needed; the tool is given the path and not the descriptor.
  if (fd >= 0) ::close(fd);
  const std::string book = std::string(TEST_DATA_DIR) + "/converter/css/book";
  const testsupport::CommandRun run = run_command(
      "cd " + quoted(book) + " && " + quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
      " css " + flags + " -edited " + quoted(edited) + " OEBPS/css/main.css");
  CssRun result{run.out, read_file(edited), run.status};
  ::unlink(edited);
  return result;
}

TEST(BookdumpCss, Version8) {
  const CssRun run = bookdump("-v8");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, golden("main_v8.txt"));
  EXPECT_EQ(run.edited, golden("main_v8.css"));
}

TEST(BookdumpCss, Version8FixedLayoutKeepsAbsoluteLineHeights) {
  const CssRun run = bookdump("-v8 -fixed");
  EXPECT_EQ(run.output, golden("main_v8_fixed.txt"));
  // Of the edited text only the line height in points is checked here, not the whole sheet.
  EXPECT_NE(run.edited.find("line-height: 12pt"), std::string::npos);
}

TEST(BookdumpCss, Version7) {
  const CssRun run = bookdump("-v7");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, golden("main_v7.txt"));
  EXPECT_EQ(run.edited, golden("main_v7.css"));
}

// No version flag and no -edited, so there is just the report to compare.
TEST(BookdumpCss, WithoutABuild) {
  const std::string book = std::string(TEST_DATA_DIR) + "/converter/css/book";
  const testsupport::CommandRun run = run_command(
      "cd " + quoted(book) + " && " + quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
      " css OEBPS/css/main.css");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, golden("main_none.txt"));
}

// A sheet that cannot be found is a reported result, with status 0 and a message line on standard
// output; -v9 or a missing file argument is a usage error with status 2.
TEST(BookdumpCss, MissingFileAndBadUsage) {
  const std::string tool = quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump");
  const testsupport::CommandRun missing = run_command(tool + " css -v8 /no/such/sheet.css");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "message\tinfo\t10005\t/no/such/sheet.css\nresult\t0\n");
  EXPECT_EQ(run_command(tool + " css -v9 x.css 2>/dev/null").status, 2);
  EXPECT_EQ(run_command(tool + " css 2>/dev/null").status, 2);
}

}  // namespace

namespace {

// Hands back standard output alone, so the styles tests judge a run by its text and not by its
// exit status.
std::string styles(const std::string& flags) {
  const std::string book = std::string(TEST_DATA_DIR) + "/converter/css/book";
  return run_command("cd " + quoted(book) + " && " +
                     quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " styles " +
                     flags + " OEBPS/text/chapter.xhtml")
      .out;
}

TEST(BookdumpStyles, Version7WithMarkup) {
  EXPECT_EQ(styles("-v7 -markup"), golden("chapter_v7_markup.txt"));
}

TEST(BookdumpStyles, Version8) {
  EXPECT_EQ(styles("-v8"), golden("chapter_v8.txt"));
}

}  // namespace
