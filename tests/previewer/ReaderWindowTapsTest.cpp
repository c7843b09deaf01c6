// Taps and their codes, link areas, rectangles, togglable stepping and the
// URL opener, over the fixture book tests/data/previewer/taps.fix: page 0
// holds an internal link on two lines, two external links and an image;
// pages 1 and 2 hold togglable panels.
#include <climits>
#include <cstring>
#include <vector>

#include "ReaderWindowFixture.h"

namespace previewer_test {
namespace {

constexpr int kInternalLinkX = 15, kInternalLinkY = 15;  // "go", to 150
constexpr int kWebLinkX = 55, kWebLinkY = 15;            // "http://a.test/x;y $(id)"
constexpr int kFileLinkX = 95, kFileLinkY = 15;          // "file:///etc/passwd"
constexpr int kImageX = 20, kImageY = 70;
constexpr int kNothingX = 500, kNothingY = 500;
constexpr int kPanel0X = 20, kPanel0Y = 120;  // page 1, ordinal 0 at 160
constexpr int kPanel1X = 20, kPanel1Y = 220;  // page 1, ordinal 1 at 170

TEST_F(ReaderWindowTest, LinkTapsMoveOnlyWithoutToggleFlag) {
  ASSERT_TRUE(openTaps());
  EXPECT_EQ(window->mouseUp(kInternalLinkX, kInternalLinkY, true), 0);
  EXPECT_EQ(window->getCurStartPosition(), 0);
  EXPECT_EQ(window->mouseUp(kWebLinkX, kWebLinkY, true), 0);
  EXPECT_EQ(openerLog(), "");
  EXPECT_EQ(window->mouseUp(kWebLinkX, kWebLinkY, false), 0);
  EXPECT_EQ(openerLog(), "1\nhttp://a.test/x;y $(id)\n");
  // A book's link to a local file opens nothing.
  EXPECT_EQ(window->mouseUp(kFileLinkX, kFileLinkY, false), 0);
  EXPECT_EQ(openerLog(), "1\nhttp://a.test/x;y $(id)\n");
  EXPECT_EQ(window->mouseUp(kInternalLinkX, kInternalLinkY + 20, false), 0);
  EXPECT_EQ(window->getCurStartPosition(), 100);
}

TEST_F(ReaderWindowTest, ImageAndEmptyTaps) {
  ASSERT_TRUE(openTaps());
  EXPECT_EQ(window->mouseUp(kImageX, kImageY, false), 1);
  // The fixture kind makes no image bytes: the data queries report none.
  EXPECT_EQ(window->getImageDataLength(), -1);
  EXPECT_EQ(window->getImageData(), nullptr);
  EXPECT_EQ(window->mouseUp(kNothingX, kNothingY, false), -1);
  EXPECT_EQ(window->mouseUp(kNothingX, kNothingY, true), -1);
  EXPECT_EQ(window->mouseUp(INT_MIN, INT_MAX, true), -1);
  EXPECT_EQ(window->getImageData(), nullptr);
}

TEST_F(ReaderWindowTest, ActiveAreasListLinkRectanglesWithTargets) {
  ASSERT_TRUE(openTaps());
  std::vector<previewer::PreviewActiveArea> areas;
  window->getActiveAreas(areas);
  struct Want {
    int kind, x, y, width, height, position;
    const char* url;
  } want[] = {{0, 10, 10, 30, 12, 150, nullptr},
              {0, 10, 30, 20, 12, 150, nullptr},
              {1, 50, 10, 30, 12, -1, "http://a.test/x;y $(id)"},
              {1, 90, 10, 30, 12, -1, "file:///etc/passwd"}};
  ASSERT_EQ(areas.size(), std::size(want));
  for (size_t i = 0; i < areas.size(); ++i) {
    const auto& a = areas[i];
    EXPECT_EQ(a.kind, want[i].kind) << i;
    EXPECT_EQ(a.x, want[i].x) << i;
    EXPECT_EQ(a.y, want[i].y) << i;
    EXPECT_EQ(a.width, want[i].width) << i;
    EXPECT_EQ(a.height, want[i].height) << i;
    EXPECT_EQ(a.position, want[i].position) << i;
    if (want[i].url) {
      ASSERT_NE(a.url, nullptr) << i;
      EXPECT_STREQ(a.url.get(), want[i].url) << i;
    } else {
      EXPECT_EQ(a.url, nullptr) << i;
    }
  }
  // Listing follows no link and opens nothing.
  EXPECT_EQ(window->getCurStartPosition(), 0);
  EXPECT_EQ(openerLog(), "");
  // Listing again after the page turns: the page without links lists none.
  window->gotoPosition(200);
  areas.clear();
  window->getActiveAreas(areas);
  EXPECT_TRUE(areas.empty());
  // The tap manager still follows links after the listing.
  window->gotoFirstPage();
  EXPECT_EQ(window->mouseUp(kInternalLinkX, kInternalLinkY, false), 0);
  EXPECT_EQ(window->getCurStartPosition(), 100);
}

TEST_F(ReaderWindowTest, HighlightRectanglesDrainOnTheLastIndex) {
  ASSERT_TRUE(openTaps());
  EXPECT_EQ(window->getHighLightRectanglesCount(10, 24), 3);
  int x = -1, y = -1, width = -1, height = -1;
  for (int index : {5, -1, INT_MAX, 3}) {
    window->getHighLightRectangle(index, x, y, width, height);
    EXPECT_EQ(x | y | width | height, 0) << index;
  }
  // Rectangles left over count again.
  EXPECT_EQ(window->getHighLightRectanglesCount(1, 1), 3);
  window->getHighLightRectangle(0, x, y, width, height);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);  // a word's first covering rectangle only
  window->getHighLightRectangle(2, x, y, width, height);
  EXPECT_EQ(x, 90);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(window->getHighLightRectanglesCount(1, 1), 0);
  EXPECT_EQ(window->getHighLightRectanglesCount(INT_MAX, INT_MIN), 0);
  EXPECT_EQ(window->getTableMoveRectCount(), 0);
  window->tableMove(1);
  window->tableMove(-1);
}

bool panelOn(previewer::ReaderWindow& w, long long at) {
  auto* panel = w.getTogglablePageElementFromPosition(at);
  return panel && panel->isOn();
}

TEST_F(ReaderWindowTest, TogglableTapCodes) {
  ASSERT_TRUE(openTaps());
  window->gotoPosition(100);
  EXPECT_EQ(window->mouseUp(kPanel0X, kPanel0Y, false), 0);
  EXPECT_FALSE(panelOn(*window, 160));
  EXPECT_EQ(window->mouseUp(kPanel0X, kPanel0Y, true), 2);
  EXPECT_TRUE(panelOn(*window, 160));
  EXPECT_EQ(window->mouseUp(kPanel1X, kPanel1Y, true), 2);
  EXPECT_FALSE(panelOn(*window, 160));
  EXPECT_TRUE(panelOn(*window, 170));
  // The panel that is on: mode ends.
  EXPECT_EQ(window->mouseUp(kPanel1X, kPanel1Y, true), 3);
  EXPECT_FALSE(window->isAnyElementToggled());
  // Empty space ends the mode only with the toggle flag.
  EXPECT_EQ(window->mouseUp(kPanel0X, kPanel0Y, true), 2);
  EXPECT_EQ(window->mouseUp(kNothingX, kNothingY, false), -1);
  EXPECT_TRUE(panelOn(*window, 160));
  EXPECT_EQ(window->mouseUp(kNothingX, kNothingY, true), 3);
  EXPECT_FALSE(window->isAnyElementToggled());
  // A comic book ends the mode on any panel tap.
  window->setComicBook(true);
  EXPECT_EQ(window->mouseUp(kPanel0X, kPanel0Y, true), 2);
  EXPECT_EQ(window->mouseUp(kPanel1X, kPanel1Y, true), 3);
  EXPECT_FALSE(window->isAnyElementToggled());
  // Opening a book clears the comic flag.
  ASSERT_TRUE(openTaps());
  window->gotoPosition(100);
  EXPECT_EQ(window->mouseUp(kPanel0X, kPanel0Y, true), 2);
  EXPECT_EQ(window->mouseUp(kPanel1X, kPanel1Y, true), 2);
}

TEST_F(ReaderWindowTest, TogglableSteppingAcrossPages) {
  ASSERT_TRUE(openTaps());
  const std::string bmp = scratch.file("step.bmp");
  window->setSize(8, 8);
  window->gotoPosition(100);
  EXPECT_EQ(window->mouseUp(kPanel0X, kPanel0Y, true), 2);
  window->drawPage(bmp.c_str());
  EXPECT_TRUE(window->isNextTogglablePossible());
  EXPECT_TRUE(panelOn(*window, 170));
  EXPECT_FALSE(window->isNextTogglablePossible());  // the caller turns the page
  EXPECT_FALSE(window->isAnyElementToggled());
  window->nextPage();
  window->drawPage(bmp.c_str());
  EXPECT_TRUE(window->isTogglableOnPageTurn());
  EXPECT_TRUE(panelOn(*window, 260));
  // The book's last panel stays on.
  EXPECT_TRUE(window->isNextTogglablePossible());
  EXPECT_TRUE(panelOn(*window, 260));
  EXPECT_FALSE(window->isPreviousTogglablePossible());
  window->previousPage();
  window->drawPage(bmp.c_str());
  EXPECT_TRUE(window->isTogglableOnPageTurn());  // after a step back: the last panel
  EXPECT_TRUE(panelOn(*window, 170));
  EXPECT_FALSE(panelOn(*window, 160));
  // A goto ends stepping.
  window->gotoPosition(100);
  EXPECT_FALSE(window->isAnyElementToggled());
  EXPECT_FALSE(window->isNextTogglablePossible());
  EXPECT_FALSE(window->isTogglableOnPageTurn());
}

TEST_F(ReaderWindowTest, OpenUrlPassesWebAndMailAddressesAsOneArgument) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {{"http://a.test/x;y $(id)", true},
               {"HTTPS://a.test/'\"`", true},
               {"mailto:someone@a.test", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"-e http://a.test", false},
               {"/etc/passwd", false},
               {"", false},
               {nullptr, false}};
  std::string expected;
  for (const Case& c : cases) {
    window->openUrl(c.url);
    if (c.opened) expected += std::string("1\n") + c.url + "\n";
    EXPECT_EQ(openerLog(), expected) << (c.url ? c.url : "null");
  }
  window->setUrlOpener(scratch.file("no-such-opener").c_str());
  window->openUrl("http://a.test/");
  EXPECT_EQ(openerLog(), expected);
}

}  // namespace
}  // namespace previewer_test
