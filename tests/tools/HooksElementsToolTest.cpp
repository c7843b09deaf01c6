// bookview hooks-elements and hooks-lines: the record and region lines of a
// small page, the debug field, the line count, and bad usage.
#include <gtest/gtest.h>

#include <string>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

// Fontconfig and Pango keep their caches for the life of the process.
testsupport::CommandRun bookview(const std::string& args) {
  // The assignments before the program's path are environment settings for this one command. The
  // fixed font configuration matters because the tests compare exact pixel positions, which would
  // move with other fonts.
  return testsupport::run_command(
      "LSAN_OPTIONS=suppressions=" +
      testsupport::quoted(std::string(TEST_DATA_DIR) + "/../hooks/lsan.supp") +
      " FONTCONFIG_FILE=" +
      testsupport::quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " " +
      testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " " + args);
}

const std::string kPage = std::string(TEST_DATA_DIR) + "/hooks/elements/region.html";

TEST(HooksElementsTool, RecordsThenRegions) {
  const testsupport::CommandRun run = bookview("hooks-elements " + testsupport::quoted(kPage));
  ASSERT_EQ(run.status, 0) << run.out;
  // Empty fields keep their tabs, so each of the three records has 13 fields whether or not it has
  // a link, an id or a picture; the region line follows the last record.
  EXPECT_EQ(run.out,
            "0\t8\t10\t32\t17\t117\t120\t0\t0\tText\t\t\t\n"
            "0\t8\t45\t33\t17\t271\t275\t0\t0\tlink:\tnext.html#a\tx1\t\n"
            "1\t8\t62\t30\t20\t280\t280\t0\t0\t--IMAGE--\tnext.html#a\t\tpic.png\n"
            "region\tpanel\ttrigger\t2\t121\t230\n");
  const testsupport::CommandRun debug =
      bookview("hooks-elements " + testsupport::quoted(kPage) + " -debug -behaviour 1");
  ASSERT_EQ(debug.status, 0) << debug.out;
  // With -debug a fourteenth field follows the three empty ones after the text. Just the end of
  // this one record is searched for, so the other lines of the debug output are not checked here.
  EXPECT_NE(debug.out.find("\tText\t\t\t\t2:0,0:16,1:3\n"), std::string::npos) << debug.out;
  const testsupport::CommandRun lines = bookview("hooks-lines " + testsupport::quoted(kPage));
  ASSERT_EQ(lines.status, 0) << lines.out;
  EXPECT_EQ(lines.out, "lines\t2\n");
}

TEST(HooksElementsTool, BadUsageAndMissingFiles) {
  // In turn: no page, a zero width, an option hooks-lines does not take, a behaviour out of range,
  // and a second page. The status must be 2 although a.html is not created here, so usage errors
  // come before any complaint about the file.
  for (const char* args :
       {"hooks-elements", "hooks-elements a.html -w 0", "hooks-lines a.html -debug",
        "hooks-elements a.html -behaviour 9", "hooks-elements a.html b.html"}) {
    const testsupport::CommandRun run = bookview(std::string(args) + " 2>&1");
    EXPECT_EQ(run.status, 2) << args;
    // The searched text stops at "hooks-" so that it fits the usage line of both commands.
    EXPECT_NE(run.out.find("usage: bookview hooks-"), std::string::npos) << args;
  }
  // Well-formed arguments with an absent page give 1 instead of 2, and the message has to name the
  // path.
  const testsupport::CommandRun missing = bookview("hooks-elements /nonexistent/page.html 2>&1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("/nonexistent/page.html"), std::string::npos) << missing.out;
}

}  // namespace
