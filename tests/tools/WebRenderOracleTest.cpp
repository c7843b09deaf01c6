// bookview web-render against headless Chromium (tests/oracles/chromium_page.py
// shot and compare): each paint fixture of tests/data/webengine/paint at
// 600 x 800, fonts pinned by tests/data/webengine/fonts.conf in both, within
// the oracle's pixel tolerance (compare exits 0). Chromium runs once per
// fixture, as the oracle's shot takes one page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webrender_test {
namespace {

using testsupport::run_command;

TEST(WebRenderOracle, ChromiumPaintsTheFixturesAlike) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  const std::string data = std::string(TEST_DATA_DIR) + "/webengine";
  const std::string env = "FONTCONFIG_FILE=" + testsupport::quoted(data + "/fonts.conf") + " ";
  const std::string oracle = testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                             testsupport::quoted(std::string(ORACLES_DIR) + "/chromium_page.py");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/paint"))
    if (entry.path().extension() == ".html") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  EXPECT_GE(files.size(), 4u);
  testsupport::ScratchFolder scratch("webrender");
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const std::string ours = scratch.file(std::to_string(i) + "-ours.png");
    const std::string theirs = scratch.file(std::to_string(i) + "-chromium.png");
    ASSERT_EQ(
        run_command(env + testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") +
                    " web-render " + testsupport::quoted(files[i]) + " -w 600 -h 800 -o " +
                    testsupport::quoted(ours))
            .status,
        0);
    ASSERT_EQ(run_command(env + oracle + " shot " + testsupport::quoted(files[i]) + " 600 800 " +
                          testsupport::quoted(theirs))
                  .status,
              0);
    const testsupport::CommandRun compared = run_command(
        oracle + " compare " + testsupport::quoted(ours) + " " + testsupport::quoted(theirs));
    EXPECT_EQ(compared.status, 0) << compared.out;
  }
}

}  // namespace
}  // namespace webrender_test
