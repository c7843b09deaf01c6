// The reader window's life cycle, settings, queries, image search and
// page files over the fixture document kind.
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ReaderWindowFixture.h"

namespace previewer_test {
namespace {

using previewer::ReaderWindow;

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

long long le(const std::vector<unsigned char>& b, size_t at, size_t n) {
  unsigned long long v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<unsigned long long>(b.at(at + i)) << (8 * i);
  if (n == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
  return static_cast<long long>(v);
}

// Every query before a book is open, and after a failed open, gives its
// default; nothing crashes on hostile arguments.
void expectNoBookDefaults(ReaderWindow& w, const std::string& bmp) {
  EXPECT_EQ(w.getReaderFormat(), -1);
  EXPECT_EQ(w.getMaxLocation(), -1);
  EXPECT_EQ(w.getLocationFromPosition(INT_MAX), -1);
  EXPECT_EQ(w.getCurStartPosition(), -1);
  EXPECT_EQ(w.getCurEndPosition(), -1);
  EXPECT_EQ(w.getCurrentPageType(), 0);
  EXPECT_FALSE(w.hasTOCPage());
  EXPECT_FALSE(w.hasBigCover());
  EXPECT_FALSE(w.isFixedLayout());
  EXPECT_EQ(w.getBookTitle(), nullptr);
  EXPECT_EQ(w.getBaseLanguage(), nullptr);
  EXPECT_EQ(w.getPrimaryWritingMode(), nullptr);
  EXPECT_EQ(w.getXHMetadataAsString(-1), nullptr);
  EXPECT_FALSE(w.isNextPagePossible());
  EXPECT_FALSE(w.isPreviousPagePossible());
  EXPECT_EQ(w.mouseUp(-1, INT_MAX, true), -1);
  EXPECT_EQ(w.getHighLightRectanglesCount(INT_MIN, INT_MAX), 0);
  EXPECT_EQ(w.getTableMoveRectCount(), 0);
  EXPECT_EQ(w.getNextImagePosition(-1), -1);
  EXPECT_EQ(w.getPreviousImagePosition(INT_MAX), -1);
  EXPECT_EQ(w.getImageDataLength(), -1);
  EXPECT_EQ(w.getImageData(), nullptr);
  EXPECT_TRUE(w.isWordIteratorNull());
  EXPECT_EQ(w.getWordIteratorItem(), nullptr);
  EXPECT_EQ(w.getWordIteratorItemPosition(), -1);
  EXPECT_FALSE(w.isNextTogglablePossible());
  EXPECT_FALSE(w.isPreviousTogglablePossible());
  EXPECT_FALSE(w.isTogglableOnPageTurn());
  std::vector<previewer::PreviewActiveArea> areas;
  w.getActiveAreas(areas);
  EXPECT_TRUE(areas.empty());
  int x = 7, y = 7, width = 7, height = 7;
  for (int index : {-1, 0, INT_MAX}) {
    w.getHighLightRectangle(index, x, y, width, height);
    EXPECT_EQ(x | y | width | height, 0);
    w.getTableMoveRect(index, x, y, width, height);
    EXPECT_EQ(x | y | width | height, 0);
  }
  for (int move = 0; move < 9; ++move) {
    // Navigation without a viewer does nothing.
    w.nextPage();
    w.previousPage();
    w.gotoFirstPage();
    w.gotoCover();
    w.gotoTOC();
    w.gotoStartReadingLocation();
    w.gotoLocation(INT_MIN);
    w.gotoPosition(-1);
    w.tableMove(move - 4);
    w.wordIteratorFirst();
    w.wordIteratorNext();
    w.wordIteratorPrevious();
    w.wordIteratorGotoPosition(INT_MAX);
  }
  EXPECT_EQ(w.drawPage(bmp.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(bmp));
}

TEST_F(ReaderWindowTest, DefaultsWithoutABook) {
  const auto& s = window->getSettings();
  EXPECT_EQ(s.getHorizontalMargin(), 37);
  EXPECT_EQ(s.getVerticalMargin(), 17);
  EXPECT_EQ(s.getAdditionalLineSpacing(), 5);
  EXPECT_EQ(s.getLinkColor().getRed(), 0);
  EXPECT_EQ(s.getLinkColor().getGreen(), 0);
  EXPECT_EQ(s.getLinkColor().getBlue(), 255);
  EXPECT_EQ(s.getFontSize(), 20.0f);
  expectNoBookDefaults(*window, scratch.file("none.bmp"));
  EXPECT_FALSE(window->openBook(nullptr));
  EXPECT_FALSE(window->openBook(""));
  EXPECT_FALSE(window->openBook(scratch.file("missing.fix").c_str()));
  expectNoBookDefaults(*window, scratch.file("none.bmp"));
}

TEST_F(ReaderWindowTest, OpenQueriesAndClose) {
  ASSERT_TRUE(openTaps());
  // The fixture kind's file type is none of the three readers.
  EXPECT_EQ(window->getReaderFormat(), -1);
  std::unique_ptr<char[]> title(window->getBookTitle());
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title.get(), "Taps");
  std::unique_ptr<char[]> language(window->getBaseLanguage());
  ASSERT_NE(language, nullptr);
  EXPECT_STREQ(language.get(), "");
  EXPECT_EQ(window->getCurStartPosition(), 0);
  EXPECT_EQ(window->getCurEndPosition(), 99);
  EXPECT_EQ(window->getCurrentPageType(), 1);
  EXPECT_TRUE(window->isNextPagePossible());
  EXPECT_FALSE(window->isPreviousPagePossible());
  window->nextPage();
  EXPECT_EQ(window->getCurStartPosition(), 100);
  window->gotoPosition(260);
  EXPECT_EQ(window->getCurStartPosition(), 200);
  window->gotoFirstPage();
  EXPECT_EQ(window->getCurStartPosition(), 0);
  window->gotoStartReadingLocation();
  EXPECT_EQ(window->getCurStartPosition(), 100);

  // A null path keeps the open book; a failed open closes it.
  EXPECT_FALSE(window->openBook(nullptr));
  EXPECT_EQ(window->getCurStartPosition(), 100);
  EXPECT_FALSE(window->openBook(scratch.file("missing.fix").c_str()));
  expectNoBookDefaults(*window, scratch.file("closed.bmp"));
  ASSERT_TRUE(openTaps());
  window->cleanup();
  expectNoBookDefaults(*window, scratch.file("closed.bmp"));
}

TEST_F(ReaderWindowTest, SettingsReachTheViewerAndOpenResetsMargins) {
  window->setMargin(3, 4);
  window->setLineSpacing(9);
  ASSERT_TRUE(openTaps());
  // A reflowable book starts with the reader's own margins and spacing.
  const auto& viewer = window->getViewer()->getSettings();
  EXPECT_EQ(viewer.getHorizontalMargin(), 37);
  EXPECT_EQ(viewer.getVerticalMargin(), 17);
  EXPECT_EQ(viewer.getAdditionalLineSpacing(), 5);
  window->setSize(600, 800);
  window->setFontSize(31);
  window->setColumnCount(2);
  window->setColumnSpacing(12);
  const auto& now = window->getViewer()->getSettings();
  EXPECT_EQ(now.getWidth(), 600);
  EXPECT_EQ(now.getHeight(), 800);
  EXPECT_EQ(now.getFontSize(), 31.0f);
  EXPECT_EQ(now.getColumnCount(), 2);
  EXPECT_EQ(now.getSpaceBetweenColumns(), 12);
}

TEST_F(ReaderWindowTest, FixedLayoutBooksHaveNoMargins) {
  window->setLineSpacing(9);
  ASSERT_TRUE(window->openBook(dataFile("previewer/fixed.fix").c_str()));
  const auto& viewer = window->getViewer()->getSettings();
  EXPECT_EQ(viewer.getHorizontalMargin(), 0);
  EXPECT_EQ(viewer.getVerticalMargin(), 0);
  EXPECT_EQ(viewer.getAdditionalLineSpacing(), 9);
  window->setMargin(4, 6);
  EXPECT_TRUE(window->isFixedLayout());
  EXPECT_EQ(window->getViewer()->getSettings().getHorizontalMargin(), 0);
  EXPECT_EQ(window->getViewer()->getSettings().getVerticalMargin(), 0);
  // A reflowable book after it gets the reader's margins and spacing again.
  ASSERT_TRUE(openTaps());
  EXPECT_FALSE(window->isFixedLayout());
  const auto& next = window->getViewer()->getSettings();
  EXPECT_EQ(next.getHorizontalMargin(), 37);
  EXPECT_EQ(next.getVerticalMargin(), 17);
  EXPECT_EQ(next.getAdditionalLineSpacing(), 5);
}

TEST_F(ReaderWindowTest, ColourComponentsKeepTheirLowEightBits) {
  struct Case {
    int in;
    int out;
  } cases[] = {{300, 44}, {256, 0}, {255, 255}, {-1, 255}, {INT_MIN, 0}, {INT_MAX, 255}};
  for (const Case& c : cases) {
    window->setLinkColor(c.in, 1, 2);
    window->setTextColor(3, c.in, 4);
    window->setBgColor(5, 6, c.in);
    const auto& s = window->getSettings();
    EXPECT_EQ(s.getLinkColor().getRed(), c.out) << c.in;
    EXPECT_EQ(s.getTextColor().getGreen(), c.out) << c.in;
    EXPECT_EQ(s.getBackgroundColor().getBlue(), c.out) << c.in;
    EXPECT_EQ(s.getLinkColor().getGreen(), 1);
  }
}

TEST_F(ReaderWindowTest, FontsRefuseBadInputAndKeepSettings) {
  window->setDefaultFont("");
  const std::string before = window->getSettings().getDefaultFontFace();
  EXPECT_FALSE(window->setDefaultFont("No Such Face 7f3a"));
  EXPECT_FALSE(window->setDefaultSansSerifFont("No Such Face 7f3a"));
  EXPECT_EQ(window->getSettings().getDefaultFontFace(), before);
  EXPECT_FALSE(window->isValidFont("No Such Face 7f3a"));
  EXPECT_FALSE(window->loadCustomFont(nullptr, "No Such Face 7f3a"));
  EXPECT_FALSE(window->loadCustomFont(scratch.file("missing.ttf").c_str(), "No Such Face 7f3a"));
  const unsigned char junk[16] = {1, 2, 3};
  struct Case {
    const void* bytes;
    long long length;
  } cases[] = {{nullptr, 16}, {junk, -1}, {junk, 0}, {junk, LLONG_MIN}, {junk, sizeof junk}};
  for (const Case& c : cases)
    EXPECT_FALSE(window->loadCustomFontFromByteArray(c.bytes, c.length, "No Such Face 7f3a"))
        << c.length;
  // No face is the default face, valid without loading anything.
  EXPECT_TRUE(window->loadCustomFontFromByteArray(nullptr, -1, nullptr));
}

TEST_F(ReaderWindowTest, ImageSearchMovesToTheImageOrBack) {
  ASSERT_TRUE(openTaps());
  EXPECT_EQ(window->getNextImagePosition(0), 40);
  EXPECT_EQ(window->getCurStartPosition(), 0);
  // None after 40: the search runs to the end and comes back.
  EXPECT_EQ(window->getNextImagePosition(40), -1);
  EXPECT_EQ(window->getCurStartPosition(), 0);
  window->gotoPosition(200);
  EXPECT_EQ(window->getPreviousImagePosition(300), 40);
  EXPECT_EQ(window->getCurStartPosition(), 0);
  window->gotoPosition(200);
  EXPECT_EQ(window->getPreviousImagePosition(10), -1);
  EXPECT_EQ(window->getCurStartPosition(), 200);
  // The page current at the start is not searched backward.
  window->gotoFirstPage();
  EXPECT_EQ(window->getPreviousImagePosition(300), -1);
}

TEST_F(ReaderWindowTest, DrawPageWritesTheBmpLayout) {
  ASSERT_TRUE(openTaps());
  window->setSize(600, 800);
  const std::string path = scratch.file("page.bmp");
  EXPECT_EQ(window->drawPage(path.c_str()), 1);
  const std::vector<unsigned char> b = readFile(path);
  ASSERT_EQ(b.size(), 1920054u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  struct Field {
    size_t at, size;
    long long value;
  } fields[] = {{2, 4, 1920054}, {6, 2, 0},     {8, 2, 0},  {10, 4, 54}, {14, 4, 40},
                {18, 4, 600},    {22, 4, -800}, {26, 2, 1}, {28, 2, 32}, {30, 4, 0},
                {34, 4, 0},      {38, 4, 0},    {42, 4, 0}, {46, 4, 0},  {50, 4, 0}};
  for (const Field& f : fields) EXPECT_EQ(le(b, f.at, f.size), f.value) << "offset " << f.at;

  // A smaller page truncates the file it overwrites.
  window->setSize(3, 2);
  EXPECT_EQ(window->drawPage(path.c_str()), 1);
  EXPECT_EQ(readFile(path).size(), 54u + 24u);
}

TEST_F(ReaderWindowTest, DrawPageWritesNothingWhenItCannot) {
  ASSERT_TRUE(openTaps());
  const std::string path = scratch.file("page.bmp");
  // No path: rendered and discarded.
  EXPECT_EQ(window->drawPage(nullptr), 1);
  struct Size {
    int width, height;
  } sizes[] = {{0, 800}, {600, -1}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {1 << 20, 1 << 20}};
  for (const Size& s : sizes) {
    window->setSize(s.width, s.height);
    EXPECT_EQ(window->drawPage(path.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(path)) << s.width << " x " << s.height;
  }
  window->setSize(4, 4);
  EXPECT_EQ(window->drawPage(scratch.file("no/such/folder/page.bmp").c_str()), 1);
}

}  // namespace
}  // namespace previewer_test
