// The reader window over a version-8 book laid out by the viewer library:
// the team's book with magnification regions (tests/data/previewer/regions,
// converted by tomeforge into PREVIEWER_REGIONS_BOOK). A toggle lays the
// page out again and replaces its elements while it runs, so these
// sequences catch an element used after its page dropped it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"
#include "previewer/ReaderWindow2/ReaderWindow.h"
#include "support/ScratchFolder.h"

namespace {

class ReaderWindowRegions : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* book = std::getenv("PREVIEWER_REGIONS_BOOK");
    if (!book) GTEST_SKIP() << "PREVIEWER_REGIONS_BOOK names no book";
    VLX::ReaderInternal::BrevelDocumentBuilderWebCore::install();
    VLX::ReaderInternal::PageViewerFactoryVistrel::install();
    window = std::make_unique<previewer::ReaderWindow>(nullptr, nullptr);
    ASSERT_TRUE(window->openBook(book));
    window->setSize(600, 800);
    page = scratch.file("page.bmp");
  }
  // Draws the page (which also refreshes the togglable bounds) and returns
  // the file's bytes.
  std::vector<char> draw() {
    EXPECT_EQ(window->drawPage(page.c_str()), 1);
    std::ifstream in(page, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testsupport::ScratchFolder scratch{"previewer-regions"};
  std::string page;
  std::unique_ptr<previewer::ReaderWindow> window;
};

// Panel 1's anchor lies at 45,105 (75 x 24), panel 2's at 45,204; the
// picture at 45,350 (60 x 40). Each draw costs about a third of a second
// under the sanitizers: the harness compares more pages in the default
// build.
TEST_F(ReaderWindowRegions, StepsMoveBetweenPanelsAndATapOnNothingClosesThem) {
  const std::vector<char> closed = draw();
  ASSERT_EQ(closed.size(), 1920054u);
  EXPECT_EQ(window->mouseUp(60, 115, true), 2);
  const std::vector<char> first = draw();
  EXPECT_NE(first, closed);
  EXPECT_TRUE(window->isNextTogglablePossible());
  const std::vector<char> second = draw();
  EXPECT_NE(second, first);
  EXPECT_NE(second, closed);
  EXPECT_FALSE(window->isNextTogglablePossible()) << "past the page's last ordinal";
  EXPECT_EQ(window->mouseUp(500, 700, true), 3);
  EXPECT_FALSE(window->isNextTogglablePossible()) << "togglable mode ended";
}

// Switching panel 2 off replaces the page's elements before panel 1, found
// before it, is switched on.
TEST_F(ReaderWindowRegions, TapOnAClosedPanelSwitchesTheOpenOneOff) {
  draw();
  EXPECT_EQ(window->mouseUp(60, 115, true), 2);
  const std::vector<char> first = draw();
  EXPECT_TRUE(window->isNextTogglablePossible());
  EXPECT_EQ(window->mouseUp(60, 115, true), 2);
  EXPECT_EQ(draw(), first);
  EXPECT_EQ(window->mouseUp(60, 115, true), 3);
}

TEST_F(ReaderWindowRegions, ImageTapGivesItsBytesUntilTheNextTap) {
  draw();
  EXPECT_EQ(window->mouseUp(75, 370, false), 1);
  EXPECT_GT(window->getImageDataLength(), 0);
  EXPECT_NE(window->getImageData(), nullptr);
  EXPECT_EQ(window->mouseUp(500, 700, false), -1);
  EXPECT_EQ(window->getImageData(), nullptr);
  EXPECT_EQ(window->getImageDataLength(), -1);
  // The book's two pages turn and draw.
  window->nextPage();
  EXPECT_EQ(draw().size(), 1920054u);
  EXPECT_GT(window->getCurStartPosition(), 0);
}

}  // namespace
