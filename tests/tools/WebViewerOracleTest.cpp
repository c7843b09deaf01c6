// The content viewer as a person sees it (tests/tools/viewer_drive.py, one
// run for every case): bookview viewer under Xvfb shows a team-written
// table ("string"), a corpus picture ("<img>") and a corpus SVG ("frame",
// served over loopback); each window, read back with import, matches
// headless Chromium's shot of the same formatted page (RMSE after a
// 2-pixel blur of both below 8 %); the picture's window, zoomed in by a
// pinch and panned by a finger sent with xdotool, matches Chromium's page
// after the same zoomViewAt and panView calls (the worse of the two shots
// is reported); and a double tap sent with xdotool closes each viewer
// through its close callback.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;

TEST(WebViewerOracle, ViewerWindowsMatchChromiumAndCloseOnADoubleTap) {
  for (const char* tool : {"chromium", "xdotool", "import", "Xvfb"})
    ASSERT_TRUE(testsupport::tool_available(tool)) << tool;
  testsupport::ScratchFolder scratch("webviewer");
  const std::string source = std::string(TEST_DATA_DIR) + "/../..";
  const std::string command =
      "FONTCONFIG_FILE=" + quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " " +
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(source + "/tests/tools/viewer_drive.py") + " " +
      quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " " + quoted(ORACLES_DIR) + " " +
      quoted(source + "/server/viewer/FolioLensViewTemplate.cpp") + " " +
      quoted(testsupport::book_corpus_dir()) + " " + quoted(scratch.path());
  const testsupport::CommandRun run = testsupport::run_command(command);
  ASSERT_EQ(run.status, 0) << run.out;
  std::map<std::string, std::pair<double, int>> cases;
  std::istringstream lines(run.out);
  // One "case NAME rmse R closed C" line per case; the driver's other lines
  // (a display started again) are skipped.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string word, name, rmseWord, closedWord;
    double rmse = 1;
    int closed = 0;
    if (fields >> word >> name >> rmseWord >> rmse >> closedWord >> closed && word == "case" &&
        rmseWord == "rmse")
      cases[name] = {rmse, closed};
  }
  for (const char* expected : {"table", "picture", "svg"}) {
    SCOPED_TRACE(expected);
    ASSERT_EQ(cases.count(expected), 1u) << run.out;
    EXPECT_LT(cases[expected].first, 0.08);
    EXPECT_EQ(cases[expected].second, 1);
  }
}

}  // namespace
