// Settings changes on a reader view paginated over a corpus book: which
// changes rebuild the body's inline style, which reach only the engine, and
// which paginate again; page turns with two columns a page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Tavo8SDK/books/SdkBooks.h"
#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/SdkFragmentLoader.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/Settings.h"

namespace sdk_settings_test {
namespace {

using vistrel_test::SdkFragmentLoader;

char* copy(const char* text) {
  char* out = new char[std::strlen(text) + 1];
  std::strcpy(out, text);
  return out;
}

// A view (400 x 500 unless given, in `columns` columns 30 px apart) on the
// first page of a corpus book.
struct PaginatedBook {
  ReaderView view;
  bool ready = false;
  explicit PaginatedBook(const char* name, int width = 400, int height = 500, int columns = 1) {
    WebCoreRenderingSettings s;
    s.width = width;
    s.height = height;
    s.columnCount = columns;
    s.spaceBetweenColumns = 30;
    view.init(s, false, "en");
    Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
    std::string error;
    if (!SdkFragmentLoader::openBook((sdkbooks::books_dir() + "/" + name + ".tavo").c_str(),
                                     content, error))
      return;
    view.setFragmentLoader(new SdkFragmentLoader(view.createDOMUpdater(), content));
    ready = view.gotoFirstPage() && view.isPaginated();
  }
  std::string bodyStyle() {
    return WebCore::toUTF8(view.document()->body()->getAttribute(u"style"));
  }
  size_t styleElements() { return view.document()->getElementsByTagName(u"style").size(); }
  int pageCount() {
    WebCore::DocumentHelperImplVLX* helper = view.getDocumentHelperImpl();
    return helper ? helper->pageListSize() - 1 : 0;
  }
  WebCore::Frame* frame() { return view.getReaderFrame()->frame(); }
};

TEST(SdkReaderViewSettings, FontSizeAloneZoomsAndPaginatesAgainWithTheSameBody) {
  PaginatedBook b("hefty-water");
  ASSERT_TRUE(b.ready);
  const std::string style = b.bodyStyle();
  const size_t styles = b.styleElements();
  const int pages = b.pageCount();
  const int paginated = b.view.getPaginatedByteLocation();
  WebCoreRenderingSettings s = *b.view.getSettings();
  s.fontSize = 32;
  ASSERT_TRUE(b.view.applySettings(s, false));
  EXPECT_FLOAT_EQ(b.frame()->textZoomFactor(), 2.0f);
  EXPECT_EQ(b.bodyStyle(), style);
  EXPECT_EQ(b.styleElements(), styles) << "no rebuild ran the link-style script";
  EXPECT_NE(b.pageCount(), pages) << "twice the text size needs other pages";
  EXPECT_EQ(b.view.getPaginatedByteLocation(), b.view.getAnchorByteLocation());
  EXPECT_EQ(paginated, b.view.getAnchorByteLocation()) << "around the same place";
  EXPECT_EQ(b.view.getSettings()->fontSize, 32);
}

TEST(SdkReaderViewSettings, SansSerifFaceAloneRebuildsTheBodyAndItsFamily) {
  PaginatedBook b("hefty-water");
  ASSERT_TRUE(b.ready);
  const size_t styles = b.styleElements();
  const std::string standard = b.frame()->settings()->standardFontFamily();
  WebCoreRenderingSettings s = *b.view.getSettings();
  s.defaultSansSerifFontFace = copy("DejaVu Sans");
  ASSERT_TRUE(b.view.applySettings(s, false));
  EXPECT_EQ(b.styleElements(), styles + 1) << "the rebuild appended one more link style";
  EXPECT_EQ(b.frame()->settings()->sansSerifFontFamily(), "DejaVu Sans");
  EXPECT_EQ(b.frame()->settings()->standardFontFamily(), standard);
  EXPECT_EQ(b.bodyStyle().find("font-family"), std::string::npos);
  // A standard face comes into the body; removing it takes it out again.
  s.defaultFontFace = copy("DejaVu Serif");
  ASSERT_TRUE(b.view.applySettings(s, false));
  EXPECT_NE(b.bodyStyle().find("font-family: \"DejaVu Serif\", serif;"), std::string::npos)
      << b.bodyStyle();
  EXPECT_EQ(b.frame()->settings()->standardFontFamily(), "DejaVu Serif");
  delete[] s.defaultFontFace;
  s.defaultFontFace = nullptr;
  ASSERT_TRUE(b.view.applySettings(s, false));
  EXPECT_EQ(b.bodyStyle().find("font-family"), std::string::npos);
  EXPECT_EQ(b.frame()->settings()->standardFontFamily(), "Georgia");
}

TEST(SdkReaderViewSettings, ColourModeZeroLeavesTheBookColours) {
  PaginatedBook b("trees");
  ASSERT_TRUE(b.ready);
  WebCoreRenderingSettings s = *b.view.getSettings();
  s.colorMode = 0;
  ASSERT_TRUE(b.view.applySettings(s, false));
  EXPECT_EQ(b.bodyStyle().find("color"), std::string::npos) << b.bodyStyle();
  s.colorMode = 1;
  ASSERT_TRUE(b.view.applySettings(s, false));
  EXPECT_NE(b.bodyStyle().find(" color: rgb(48, 48, 48);"), std::string::npos) << b.bodyStyle();
}

// Two columns a page over a book whose chapters break pages (forced breaks
// that start a page's second column, from the fourth page on): each page
// a turn reaches meets the one it left, forwards (it begins where that one
// ended) and back (it ends where that one began). A turn that paginated
// again from the column after such a break made it start a page, and the
// pages on either side showed that column twice.
TEST(SdkReaderViewSettings, TwoColumnPagesShowEachColumnOnce) {
  PaginatedBook b("childrens-literature", 600, 800, 2);
  ASSERT_TRUE(b.ready);
  bool flag = false;
  for (int turn = 1; turn <= 12; ++turn) {
    const int next = b.view.getNextPageTopByteLocation();
    ASSERT_TRUE(b.view.nextPage(flag));
    if (b.view.getPageNumber() > 1) {
      EXPECT_EQ(b.view.getPageTopByteLocation(), next) << turn;
    }
  }
  for (int turn = 1; turn <= 12; ++turn) {
    const int top = b.view.getPageTopByteLocation();
    const bool sameSkeleton = b.view.getPageNumber() > 1;
    ASSERT_TRUE(b.view.previousPage(flag));
    if (sameSkeleton) {
      EXPECT_EQ(b.view.getNextPageTopByteLocation(), top) << "back " << turn;
    }
  }
}

}  // namespace
}  // namespace sdk_settings_test
