// bookview web-render's usage and failures: bad arguments repeat the usage
// line, a file that cannot be read fails with a message and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webrender_tool_test {
namespace {

using testsupport::run_command;

TEST(WebRenderTool, BadUsageAndUnreadableFilesFailWithAMessage) {
  const std::string tool = testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
  testsupport::ScratchFolder scratch("webrender-usage");
  const std::string out = testsupport::quoted(scratch.file("o.png"));
  const char* bad[] = {" web-render", " web-render x.html", " web-render x.html -w 0 -o o.png",
                       " web-render x.html -scroll 1 -o o.png",
                       " web-render x.html -zoom q -o o.png"};
  for (const char* args : bad) {
    const testsupport::CommandRun run = run_command(tool + args + " 2>&1");
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.out.find("usage: bookview web-render"), std::string::npos) << args;
  }
  const testsupport::CommandRun missing =
      run_command(tool + " web-render " + testsupport::quoted(scratch.file("none.html")) + " -o " +
                  out + " 2>&1");
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.out.find("bookview web-render"), std::string::npos) << missing.out;
  EXPECT_FALSE(std::filesystem::exists(scratch.file("o.png")));
  // A file outside the root it is served from, and a picture that is no
  // SVG picture.
  std::filesystem::create_directories(scratch.file("book"));
  std::ofstream(scratch.file("page.html")) << "<p>x</p>";
  std::ofstream(scratch.file("broken.svg")) << "<svg";
  for (const auto& [args, message] :
       {std::pair{testsupport::quoted(scratch.file("page.html")) + " -root " +
                      testsupport::quoted(scratch.file("book")),
                  "not inside"},
        std::pair{testsupport::quoted(scratch.file("broken.svg")), "not an SVG picture"}}) {
    const testsupport::CommandRun run =
        run_command(tool + " web-render " + args + " -o " + out + " 2>&1");
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("o.png")));
  }
}

}  // namespace
}  // namespace webrender_tool_test
