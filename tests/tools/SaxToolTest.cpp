// bookdump sax against Python's xml.sax (tests/oracles/sax_events.py): the
// event lists of the well-formed fixtures in tests/data/sax must be the
// same byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

// Runs bookdump sax as a child process and compares its printed events with those of a Python
// script for each .xml fixture, then checks what is printed for a document that breaks off with an
// error. The first test is skipped where python3 is not installed; the second does not need it.
const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
// TEST_DATA_DIR must not end in a slash, or parent_path would strip only the slash and stay in the
// data folder.
const std::filesystem::path kTests = std::filesystem::path(TEST_DATA_DIR).parent_path();

using RunResult = testsupport::CommandRun;
using testsupport::quoted;

RunResult run(const std::string& command) {
  return testsupport::run_command(command);
}

TEST(SaxTool, MatchesPythonSaxOnFixtures) {
  // The shell prints "yes" only if it finds python3 on the path.
  if (run("command -v python3 >/dev/null 2>&1 && echo yes").out != "yes\n")
    GTEST_SKIP() << "python3 is not installed";
  const std::string oracle = (kTests / "oracles" / "sax_events.py").string();
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kTests / "data" / "sax")) {
    if (entry.path().extension() != ".xml") continue;
    const std::string path = entry.path().string();
    const RunResult reference = run("python3 " + quoted(oracle) + " " + quoted(path));
    ASSERT_EQ(reference.status, 0) << path;
    const RunResult ours = run(quoted(kBookdump) + " sax " + quoted(path));
    EXPECT_EQ(ours.status, 0) << path;
    EXPECT_EQ(ours.out, reference.out) << path;
    ++compared;
  }
  // Keeps the test from passing when the fixture folder is empty or nearly so.
  EXPECT_GE(compared, 5);
}

TEST(SaxTool, ReportsParseErrorAndKeepsEventsSeen) {
  // The process id in the name keeps test processes running at the same time apart.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sax_tool_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bad.xml").string();
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The attribute value has no quotes, so parsing stops inside the tag of b: the start of a and
    // the text x are reported, but no start of b.
    std::fputs("<a>x<b c=d></b></a>", f);
    std::fclose(f);
  }
  // Joins the error message to the events, so one comparison covers both and their order.
  const RunResult out = run(quoted(kBookdump) + " sax " + quoted(path) + " 2>&1");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "start a\ntext x\nbookdump sax: " + path +
                         ": not well-formed: a name where none can stand (parse error 4)\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
