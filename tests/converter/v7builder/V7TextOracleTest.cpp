// The stream `bookdump v7build` writes, read back by `bookdump v7parse`,
// shows the body text of its source less hidden, script and dropped
// elements, as the independent oracle tests/oracles/v7text.py computes it
// (fixtures of tests/data/v7builder and the sample book's chapters).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

// Runs the bookdump tool as a separate process and checks what it writes. The first test takes
// each source through v7build and v7parse, then hands the source and the dump to the Python
// oracle, whose exit status is the verdict. The second reads the listing that v7build prints, one
// tab-separated record per line, and checks its order and kinds. Both work in a fresh folder under
// /tmp and delete it at the end.
std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

TEST(V7TextOracle, StreamTextMatchesTheSourceText) {
  const std::string data = std::string(TEST_DATA_DIR) + "/v7builder/";
  const std::string samples = std::string(TEST_DATA_DIR) + "/../../samples/lantern-keeper/";
  const std::vector<std::string> sources = {data + "hidden.html",       data + "dropped.html",
                                            data + "unclosed.html",     samples + "chapter1.xhtml",
                                            samples + "chapter2.xhtml", samples + "chapter3.xhtml"};
  // mkdtemp writes the real name over the X characters, so this has to be a writable array.
  char folder_template[] = "/tmp/v7text-XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template;
  const std::string bookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    // Both names are reused for each source, so a round has to finish with its files before the
    // next begins.
    const std::string out = folder + "/out.html";
    const std::string dump = folder + "/out.dump";
    const auto build =
        testsupport::run_command(bookdump + " v7build -body " + quoted(out) + " " + quoted(source));
    ASSERT_EQ(build.status, 0) << build.out;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    ASSERT_EQ(build.out.rfind("file\t0\t", 0), 0u) << build.out;
    ASSERT_EQ(testsupport::run_command(bookdump + " v7parse " + quoted(out) + " > " + quoted(dump))
                  .status,
              0);
    const auto oracle =
        testsupport::run_command(std::string(PYTHON3_EXECUTABLE) + " " + ORACLES_DIR +
                                 "/v7text.py " + quoted(source) + " " + quoted(dump));
    EXPECT_EQ(oracle.status, 0) << oracle.out;
  }
  testsupport::run_command("rm -rf " + quoted(folder));
}

TEST(V7TextOracle, ToolListsFilesAndEventsInStreamOrder) {
  const std::string source = std::string(TEST_DATA_DIR) + "/v7builder/dropped.html";
  char folder_template[] = "/tmp/v7text-XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template;
  // The same source is given twice, so the listing should open with two file records.
  const auto run = testsupport::run_command(
      std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump v7build " + quoted(folder + "/out.html") +
      " " + quoted(source) + " " + quoted(source));
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> kinds;
  uint32_t last = 0;
  bool ordered = true;
  size_t at = 0;
  while (at < run.out.size()) {
    const size_t end = run.out.find('\n', at);
    const std::string line = run.out.substr(at, end - at);
    // A last line without a newline still counts: end is npos, substr takes the rest, and at moves
    // to the size to stop the loop.
    at = end == std::string::npos ? run.out.size() : end + 1;
    const std::string kind = line.substr(0, line.find('\t'));
    kinds.push_back(kind);
    if (kind == "file") continue;
    // The offset is the second field: for "anchor" it starts at index 7, and stoul stops at the
    // next tab.
    const uint32_t offset = static_cast<uint32_t>(std::stoul(line.substr(kind.size() + 1)));
    // Equal neighbours pass, as several events may share one offset.
    ordered = ordered && offset >= last;
    last = offset;
  }
  EXPECT_TRUE(ordered) << run.out;
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], "file");
  EXPECT_EQ(kinds[1], "file");
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "anchor"), kinds.end());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "binding"), kinds.end());
  testsupport::run_command("rm -rf " + quoted(folder));
}

}  // namespace
