// The reader's pages under Xvfb with the layout hooks: turning through a
// small book both ways, the page image, the setters and the render
// setting string, tables and the scripts' edge cases.
#include <gtest/gtest.h>

#include <functional>

#include "PageHarness.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "server/reader/RenderElement.h"

namespace {

using namespace pagetest;

TEST(ReaderTurns, ForwardToTheEndAndBack) {
  for (const char* name : {"hefty-water", "trees"}) checkTurningThrough(book(name), 1);
}

// The page image: a 4-bit grey BMP of the view's size whose text boxes
// hold dark pixels and whose side margins are white.
TEST(ReaderImage, FourBitGreyPageOfTheViewSize) {
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  ASSERT_TRUE(waitImage());
  const http_request_info& r = reader->pendingRequest();
  ASSERT_TRUE(r.image);
  ASSERT_GT(r.imageLength, 118);
  const uint8_t* bmp = r.image;
  auto u32 = [&](int at) {
    return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24;
  };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(10), 118u);  // pixel data offset of the 4-bit form
  EXPECT_EQ(static_cast<int>(u32(18)), readertest::kScreenWidth);
  EXPECT_EQ(static_cast<int>(u32(22)), -readertest::kScreenHeight);
  EXPECT_EQ(bmp[28], 4);
  const int stride = ((readertest::kScreenWidth + 1) / 2 + 3) & ~3;
  ASSERT_EQ(r.imageLength, 118 + stride * readertest::kScreenHeight);
  auto grey = [&](int x, int y) {
    const uint8_t b = bmp[118 + y * stride + x / 2];
    return x % 2 ? b & 0x0F : b >> 4;
  };
  const ListedPage page = currentList();
  int checked = 0;
  for (const ListedElement& e : page.elements) {
    if (e.type != 0 || e.width < 4 || e.height < 4) continue;
    int darkest = 15;
    for (int y = e.y; y < e.y + e.height && y < readertest::kScreenHeight; ++y)
      for (int x = e.x; x < e.x + e.width && x < readertest::kScreenWidth; ++x)
        darkest = std::min(darkest, grey(x, y));
    EXPECT_LT(darkest, 8) << e.text;
    ++checked;
  }
  EXPECT_GT(checked, 10);
  // ImageMagick reads it as a grey image of the view's size.
  const std::string path = readertest::writeFile(
      "page.bmp", std::string(reinterpret_cast<const char*>(bmp), r.imageLength));
  EXPECT_EQ(testsupport::run_command("identify -format '%w %h' " + testsupport::quoted(path)).out,
            "600 800");
  for (int y = 0; y < readertest::kScreenHeight; y += 7)
    for (int x : {0, 5, 10, readertest::kScreenWidth - 10, readertest::kScreenWidth - 1})
      ASSERT_EQ(grey(x, y), 15) << x << "," << y;
}

// Every setter re-paginates once and changes the render setting string;
// the same value again changes nothing.
TEST(ReaderSettings, SettersRepaginateOnceAndChangeTheRenderSetting) {
  struct Case {
    const char* name;
    std::function<bool()> set;
  };
  const std::vector<Case> cases = {
      {"font family", [] { return reader->changeWebkitFontFamily("serif"); }},
      {"font size", [] { return reader->changeWebkitFontSize(30); }},
      {"line spacing", [] { return reader->changeWebkitLineSpacing(2); }},
      {"layout", [] { return reader->changeLayout(600, 800, 40, 40); }},
  };
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  for (const Case& c : cases) {
    const std::string before = reader->getRenderSettingStr();
    const int paginations = reader->getPaginationCount();
    newRequest();
    EXPECT_TRUE(c.set()) << c.name;
    EXPECT_EQ(reader->getPaginationCount(), paginations + 1) << c.name;
    EXPECT_NE(reader->getRenderSettingStr(), before) << c.name;
    const std::string after = reader->getRenderSettingStr();
    const int again = reader->getPaginationCount();
    EXPECT_FALSE(c.set()) << c.name;
    EXPECT_EQ(reader->getPaginationCount(), again) << c.name;
    EXPECT_EQ(reader->getRenderSettingStr(), after) << c.name;
  }
}

TEST(ReaderSettings, EdgeCases) {
  reader->closeBook();
  reader->setFontFamily("monospace");
  ASSERT_TRUE(reader->setFontFamily("serif"));
  EXPECT_TRUE(reader->setFontFamily("sansserif"));
  EXPECT_STREQ(reader->getFontFamily(), "sans-serif");
  EXPECT_TRUE(reader->setFontFamily("sansserif"));
  EXPECT_STREQ(reader->getFontFamily(), "sansserif");
  reader->setFontSize(24);
  EXPECT_FALSE(reader->setFontSize(24.1f));
  EXPECT_TRUE(reader->setFontSize(25));
  EXPECT_FLOAT_EQ(reader->getZoomLevel(), 25.0f / 24);
  reader->setFontSize(24);
  const struct {
    int spacing;
    float level;
  } levels[] = {{0, 1.0f}, {1, 1.0f}, {2, 1.2f}, {3, 1.4f}, {4, 1.0f}};
  for (const auto& l : levels) {
    reader->setLineSpacing(l.spacing);
    EXPECT_FLOAT_EQ(reader->getLineHeightLevel(), l.level) << l.spacing;
  }
  reader->setLineSpacing(0);
  char* remove = FolioLens::removeElementScript("nrvnSpace");
  EXPECT_STREQ(remove,
               "var element = document.getElementById(\"nrvnSpace\");if(element)element."
               "parentNode.removeChild(element);");
  g_free(remove);
  // Text arguments go in as script strings.
  char* hostile = FolioLens::removeElementScript("a\");alert(1);//");
  EXPECT_NE(std::string(hostile).find("a\\\");alert(1);//"), std::string::npos) << hostile;
  g_free(hostile);
}

// With fewer than two page boundaries there are no page arrays: the page
// top is 0 and the offset stays.
TEST(ReaderPages, PaginationReadyWithoutPageArrays) {
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  reader->releasePageInfo();
  const long offset = reader->getOffset();
  newRequest();
  WebCore::Document* document = webkit_web_view_get_dom_document(reader->webKitWebView());
  WebCore::ExceptionCode ec = 0;
  document->body()->setInnerHTML(u"", ec);
  reader->handlePaginationReady();
  EXPECT_EQ(reader->getOffset(), offset);
  EXPECT_TRUE(reader->pendingRequest().elementReady);
}

}  // namespace

int main(int argc, char** argv) {
  WebCore::registerLayoutHooks();
  return readertest::runReaderTests(argc, argv);
}
