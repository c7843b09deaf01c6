// bookview hooks-paginate's usage, failures and output lines: bad arguments
// repeat the usage line, an unreadable file fails with a message, and a
// short document is one page that does not turn forwards.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace hooks_paginate_tool_test {
namespace {

using testsupport::quoted;
using testsupport::run_command;

// Fonts pinned; under the sanitizers the font libraries' process-wide
// caches are not reported as leaks.
std::string tool() {
  const std::string tests = std::string(TEST_DATA_DIR) + "/..";
  return "FONTCONFIG_FILE=" + quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") +
         " LSAN_OPTIONS=suppressions=" + quoted(tests + "/tools/lsan.supp") +
         ":print_suppressions=0 " + quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}

TEST(HooksPaginateTool, BadUsageAndUnreadableFilesFailWithAMessage) {
  testsupport::ScratchFolder scratch("hooks-paginate-usage");
  const char* bad[] = {" hooks-paginate", " hooks-paginate x.html -w 0",
                       " hooks-paginate x.html -turns +x", " hooks-paginate x.html -dweller q",
                       " hooks-paginate x.html -start -4"};
  for (const char* args : bad) {
    const testsupport::CommandRun run = run_command(tool() + args + " 2>&1");
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.out.find("usage: bookview hooks-paginate"), std::string::npos) << args;
  }
  const testsupport::CommandRun missing =
      run_command(tool() + " hooks-paginate " + quoted(scratch.file("none.html")) + " 2>&1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("bookview hooks-paginate"), std::string::npos) << missing.out;
}

TEST(HooksPaginateTool, AShortDocumentIsOnePageThatRefusesToTurnForwards) {
  testsupport::ScratchFolder scratch("hooks-paginate-short");
  const std::string file = scratch.file("short.html");
  std::ofstream(file) << "<html><body style='margin:0;font:20px/30px \"DejaVu Serif\"'>"
                         "<p>One short line.</p></body></html>";
  const testsupport::CommandRun run =
      run_command(tool() + " hooks-paginate " + quoted(file) + " -first -turns +,- 2>&1");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = testsupport::split_lines(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0].rfind("page\t1\t0\t", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("end\t", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "current\t1");
  EXPECT_EQ(lines[3].rfind("turn\t+\t0\t1\t", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("turn\t-\t0\t1\t", 0), 0u) << lines[4];
}

}  // namespace
}  // namespace hooks_paginate_tool_test
