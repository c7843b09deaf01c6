// bookview render against pages that tests/oracles/page_compose.py builds
// pixel by pixel, compared with ImageMagick's compare (AE: the number of
// differing pixels), and the page types it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;

const char* const kCompare = "/usr/bin/compare";

class BookviewRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without the program reports
    // a skip, not a failure. It applies to every test of the fixture, including those that compare
    // no images.
    if (!std::filesystem::exists(kCompare)) GTEST_SKIP() << "ImageMagick is not installed";
  }
  testsupport::CommandRun oracle(const std::string& arguments) {
    return testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                    quoted(std::string(ORACLES_DIR) + "/page_compose.py") + " " +
                                    arguments);
  }
  // Error output is merged into out. An equality check on out therefore also fails on a stray
  // warning, and the refusal tests can search it for the message.
  testsupport::CommandRun bookview(const std::string& arguments) {
    return testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") +
                                    " " + arguments + " 2>&1");
  }
  // The differing pixels between our PNG and the oracle's PPM.
  std::string differing(const std::string& ours, const std::string& theirs) {
    // compare prints its metric on stderr, hence the redirection, and null: as the output image
    // discards the picture of the differences. Equal images give the text "0".
    return testsupport::run_command(std::string(kCompare) + " -metric AE " + quoted(ours) + " " +
                                    quoted(theirs) + " null: 2>&1")
        .out;
  }
  testsupport::ScratchFolder folder{"bookview-render"};
};

TEST_F(BookviewRender, PagesEqualTheOracle) {
  const std::string fixture = folder.file("book.ppm");
  ASSERT_EQ(oracle("fixture " + quoted(fixture) +
                   " 100x50:cover 326x566 326x566:props=facing-page-left,layout-blank 20x30")
                .status,
            0);
  // The margins leave 400 - 2 * 37 = 326 by 600 - 2 * 17 = 566 pixels, exactly the size of pages 2
  // and 3. The oracle's expect call below repeats the size, margins and colour, so both places
  // must change together.
  const std::string settings =
      " width=400 height=600 horizontalMargin=37 verticalMargin=17 backgroundColor=#203040";
  struct Case {
    int page;
    const char* shape;
    const char* type;
  } cases[] = {
      {1, "100x50:cover", "1024"},
      {2, "326x566", "2"},  // a fixed-layout book: no properties is a single page
      {3, "326x566", "76"},
      {4, "20x30", "2"},  // smaller than the content: the rest is background
  };
  for (const Case& c : cases) {
    const std::string ours = folder.file("page" + std::to_string(c.page) + ".png");
    const std::string theirs = folder.file("page" + std::to_string(c.page) + ".ppm");
    const auto rendered = bookview("render " + quoted(fixture) + " " + std::to_string(c.page) +
                                   " " + quoted(ours) + settings);
    ASSERT_EQ(rendered.status, 0) << rendered.out;
    EXPECT_EQ(rendered.out, std::string("render\t400\t600\t") + c.type + "\n") << c.page;
    ASSERT_EQ(oracle("expect " + quoted(theirs) + " 400 600 37 17 203040 " + c.shape).status, 0);
    EXPECT_EQ(differing(ours, theirs), "0") << c.page;
  }
}

TEST_F(BookviewRender, RefusalsAreReported) {
  const std::string fixture = folder.file("wide.ppm");
  ASSERT_EQ(oracle("fixture " + quoted(fixture) + " 500x10").status, 0);
  const std::string out = folder.file("out.png");
  const auto wide = bookview("render " + quoted(fixture) + " 1 " + quoted(out) + " width=400");
  EXPECT_EQ(wide.status, 1);
  EXPECT_NE(wide.out.find("larger than the settings' page"), std::string::npos) << wide.out;
  // Pages count from 1. A page past the end of this one-page file exits with 1, while page 0,
  // which no file can have, exits with 2.
  EXPECT_EQ(bookview("render " + quoted(fixture) + " 2 " + quoted(out)).status, 1);
  EXPECT_EQ(bookview("render " + quoted(fixture) + " 0 " + quoted(out)).status, 2);
  const std::string truncated = folder.file("truncated.ppm");
  // The 5000 pixels of the 500x10 page cannot fit in 20 bytes, so the pixel data is certain to be
  // short.
  ASSERT_EQ(
      testsupport::run_command("head -c 20 " + quoted(fixture) + " > " + quoted(truncated)).status,
      0);
  const auto cut = bookview("render " + quoted(truncated) + " 1 " + quoted(out));
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("truncated"), std::string::npos) << cut.out;
}

}  // namespace
