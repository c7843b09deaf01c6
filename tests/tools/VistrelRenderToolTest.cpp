// bookview vistrel-render: a page whose sheet, image and font come as
// "brevel:" URLs from a resource provider, through the viewer library's
// load hook, paints exactly as web-render paints the same files; without
// the files it paints otherwise, so the resources did arrive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace vistrel_render_tool_test {
namespace {

namespace fs = std::filesystem;
using testsupport::quoted;
using testsupport::run_command;

// The absolute error count compare prints, or -1 when it printed none.
long differingPixels(const std::string& a, const std::string& b) {
  const testsupport::CommandRun run =
      run_command("compare -metric AE " + quoted(a) + " " + quoted(b) + " null: 2>&1");
  try {
    return std::stol(run.out);
  } catch (...) {
    return -1;
  }
}

TEST(VistrelRenderTool, ProviderResourcesPaintAsTheFolderServesThem) {
  const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (!fs::exists(font)) GTEST_SKIP() << "no " << font;
  // Fontconfig and Pango keep their caches for the life of the process.
  const std::string tool =
      "LSAN_OPTIONS=suppressions=" + quoted(std::string(TEST_DATA_DIR) + "/../hooks/lsan.supp") +
      " " + quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
  testsupport::ScratchFolder scratch("vistrel-render");
  const fs::path book = scratch.file("book");
  fs::copy(fs::path(TEST_DATA_DIR) / "vistrel/brevel_page", book, fs::copy_options::recursive);
  fs::copy_file(font, book / "face.ttf");
  const std::string page = quoted((book / "page.html").string());
  const std::string web = scratch.file("web.png"), viewer = scratch.file("viewer.png");
  ASSERT_EQ(run_command(tool + " web-render " + page + " -w 400 -h 300 -o " + quoted(web)).status,
            0);
  const testsupport::CommandRun run = run_command(tool + " vistrel-render " + page +
                                                  " -w 400 -h 300 -o " + quoted(viewer) + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(differingPixels(web, viewer), 0);

  // The same page with its resources gone paints otherwise.
  fs::remove_all(book / "styles");
  fs::remove(book / "figure.png");
  fs::remove(book / "face.ttf");
  const std::string bare = scratch.file("bare.png");
  ASSERT_EQ(
      run_command(tool + " vistrel-render " + page + " -w 400 -h 300 -o " + quoted(bare)).status,
      0);
  EXPECT_GT(differingPixels(viewer, bare), 1000);
}

TEST(VistrelRenderTool, BadUsageRepeatsTheUsageLine) {
  const std::string tool = quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
  for (const char* args :
       {" vistrel-render", " vistrel-render x.html", " vistrel-render x.html -w 0 -o o.png"}) {
    const testsupport::CommandRun run = run_command(tool + args + " 2>&1");
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.out.find("usage: bookview vistrel-render"), std::string::npos) << args;
  }
}

}  // namespace
}  // namespace vistrel_render_tool_test
