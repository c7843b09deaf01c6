// The version-8 page over the viewer library's own viewers, on corpus books
// of the sdk_books fixture: two-page views of a fixed-layout book on two
// columns (pairs side by side, the left page by reading direction, the
// page's end from the second viewer), the books and column counts that
// make no second viewer, and a page bitmap that is the viewer's own render
// inside margins of the background colour (ImageMagick frames the render
// and counts the differing pixels).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Tavo8SDK/books/SdkBooks.h"
#include "VLX/Graphics/Bitmap.h"
#include "VLX/Graphics/RGBColor.h"
#include "VLX/GraphicsInternal/BitmapUtils.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/DocumentPageWebCore.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/FragmentLoader.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "platform/webengine/FontCache.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

namespace document_page_vistrel_test {
namespace {

using VLX::Reader::IDocumentPage;
using VLX::ReaderInternal::DocumentPageWebCore;
using VLX::ReaderInternal::IPageViewerWebCore;

// Fontconfig reads its configuration once: pin it before any font is made,
// and let go of every font at the end (the leak check runs after).
class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  }
  void TearDown() override { WebCore::FontCache::release(); }
};
const auto* const kPinnedFonts = ::testing::AddGlobalTestEnvironment(new PinnedFonts);

long long id(const VLX::Reader::Position& p) {
  return p.getData().getInt64();
}

// A corpus book opened as the version-8 viewer opens it, with viewers made
// by the viewer library, each fed by its own fragment loader.
struct RealBook {
  VLX::Reader::RenderingSettings settings;
  std::unique_ptr<VLX::Reader::IBrevelDocument> opened;
  VLX::ReaderInternal::BrevelDocumentWebCore* document = nullptr;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadata;
  WebCoreRenderingSettings webCore;
  VLX::ReaderInternal::PageViewerFactoryVistrel factory;

  explicit RealBook(const std::string& name, int columns = 1) {
    settings.setWidth(600);
    settings.setHeight(800);
    settings.setColumnCount(columns);
    settings.setHorizontalMargin(30);
    settings.setVerticalMargin(40);
    settings.setBackgroundColor(VLX::Graphics::RGBColor(0x20, 0x40, 0x60));
    VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
    VLX::ReaderInternal::BrevelDocumentBuilderWebCore builder;
    const std::string path = sdkbooks::books_dir() + "/" + name + ".qxj3";
    opened.reset(builder.createBrevelDocument(path.c_str(), error));
    document = dynamic_cast<VLX::ReaderInternal::BrevelDocumentWebCore*>(opened.get());
    if (!document || document->getBookManager() == nullptr ||
        document->getBookManager()->getContentProvider(content) != 0) {
      document = nullptr;
      return;
    }
    document->getBookManager()->getMetadataProvider(metadata);
    if (!VLX::ReaderInternal::DocumentViewerWebCore::convertToWebCoreSettings(
            settings, webCore, document->getDocumentInfo()))
      document = nullptr;
  }
  const VLX::Reader::IDocumentInfo& info() const { return document->getDocumentInfo(); }
  // A viewer on the page that holds position; null when it cannot be made.
  std::unique_ptr<IPageViewerWebCore> viewerAt(unsigned int position) {
    std::unique_ptr<IPageViewerWebCore> viewer =
        factory.createViewer(webCore, info().isFixedLayout(), info().getBaseLanguage());
    if (!viewer) return nullptr;
    viewer->setFragmentLoader(new VLX::ReaderInternal::FragmentLoader(
        viewer->createDOMUpdater(), content, document->getResourceSelector()));
    if (!viewer->gotoPosition(position)) return nullptr;
    return viewer;
  }
  std::unique_ptr<DocumentPageWebCore> pageOver(IPageViewerWebCore& viewer) {
    return std::make_unique<DocumentPageWebCore>(&viewer, content, metadata, &settings, nullptr,
                                                 document, &document->getResourceSelector(),
                                                 &factory);
  }
};

constexpr unsigned kSpread = IDocumentPage::kPageTypeFixedLayoutDoublePageSpread;
constexpr unsigned kSpreadFirst = IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst;
constexpr unsigned kSpreadSecond = IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadSecond;

TEST(DocumentPageVistrel, TwoColumnsPairTheSpreadsOfAFixedLayoutBook) {
  const struct {
    const char* why;
    const char* book;
    unsigned position;
    int columns;
    bool pair;  // shown as a two-page view
    unsigned pageType;
  } cases[] = {
      // svg-in-spine's skeletons 2 and 3 are a spread's left and right page.
      {"a spread", "svg-in-spine", 331, 2, true, kSpread | kSpreadFirst | kSpreadSecond},
      // Skeleton 3 is a spread's right page, followed by another left one.
      {"a right page followed by a left one", "svg-in-spine", 483, 2, false,
       kSpread | kSpreadSecond},
      {"one column", "svg-in-spine", 331, 1, false, kSpread | kSpreadFirst},
      {"a reflowable book", "cole-voyage-of-life", 0, 2, false, IDocumentPage::kPageTypeReflowable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RealBook book(c.book, c.columns);
    ASSERT_TRUE(book.document);
    std::unique_ptr<IPageViewerWebCore> primary = book.viewerAt(c.position);
    ASSERT_TRUE(primary);
    std::unique_ptr<DocumentPageWebCore> page = book.pageOver(*primary);
    page->refreshPageElements();
    EXPECT_EQ(page->getPageType(), c.pageType);
    EXPECT_EQ(page->hasSecondViewer(), c.pair || (c.columns == 2 && book.info().isFixedLayout()));
    const auto& elements = page->getElements();
    ASSERT_GT(elements.getCount(), 0u);
    const int top = primary->getPageTopByteLocation();
    const int bottom = primary->getPageBottomByteLocation();
    if (!c.pair) {
      // The primary's page alone, at its own place inside the margins.
      for (unsigned long i = 0; i < elements.getCount(); ++i) {
        EXPECT_GE(id(elements.getItem(i).getId()), top);
        EXPECT_LE(id(elements.getItem(i).getEndId()), bottom);
      }
      EXPECT_EQ(id(page->getLastPositionId()),
                id(elements.getItem(elements.getCount() - 1).getEndId()));
      continue;
    }
    // An independent viewer turned once from the primary's page gives the
    // right page: its end ends the view, its elements lie on the right half.
    ASSERT_TRUE(book.info().getReadingDirection());  // left to right: the primary is left
    std::unique_ptr<IPageViewerWebCore> next = book.viewerAt(static_cast<unsigned>(top));
    ASSERT_TRUE(next);
    bool notFirst = false;
    ASSERT_TRUE(next->nextPage(notFirst));
    ASSERT_GT(next->getPageTopByteLocation(), bottom);
    EXPECT_EQ(id(page->getLastPositionId()), next->getPageBottomByteLocation());
    int left = 0, right = 0;
    for (unsigned long i = 0; i < elements.getCount(); ++i) {
      const auto& element = elements.getItem(i);
      const int x = element.getCoveringRectangles().getItem(0).x;
      if (id(element.getId()) <= bottom) {
        ++left;
        EXPECT_LT(x, 300) << id(element.getId());
      } else {
        ++right;
        EXPECT_GE(id(element.getId()), next->getPageTopByteLocation());
        EXPECT_GE(x, 300) << id(element.getId());
      }
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
  }
}

// Writes w x h 32-bit pixels of that byte order as a PPM file.
void writePPM(const std::string& path, const unsigned char* pixels, int w, int h,
              VLX::Graphics::EColorByteOrder order) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  const bool redFirst = VLX::GraphicsInternal::isRedFirst(order);
  for (int i = 0; i < w * h; ++i, pixels += 4) {
    const char rgb[3] = {static_cast<char>(redFirst ? pixels[0] : pixels[2]),
                         static_cast<char>(pixels[1]),
                         static_cast<char>(redFirst ? pixels[2] : pixels[0])};
    out.write(rgb, 3);
  }
}

// The page's bitmap against the viewer's own render of the same page with
// ImageMagick's border of the background colour around it.
TEST(DocumentPageVistrel, ABitmapIsTheViewersOwnRenderInsideTheMargins) {
  const char* const convert = "/usr/bin/convert";
  const char* const compare = "/usr/bin/compare";
  if (!std::filesystem::exists(compare)) GTEST_SKIP() << "ImageMagick is not installed";
  RealBook book("trees");
  ASSERT_TRUE(book.document);
  std::unique_ptr<IPageViewerWebCore> primary = book.viewerAt(500);
  ASSERT_TRUE(primary);
  std::unique_ptr<DocumentPageWebCore> page = book.pageOver(*primary);
  page->refreshPageElements();
  const int W = 600, H = 800, cw = W - 2 * 30, ch = H - 2 * 40;
  std::unique_ptr<IPageViewerWebCore> own = book.viewerAt(500);
  ASSERT_TRUE(own);
  VLX::Graphics::Bitmap expected(cw, ch);
  VLX::Graphics::EColorByteOrder order = VLX::Graphics::eColorByteOrderBGRX;
  ASSERT_TRUE(own->render(expected.getPixels(), 0, 0, cw, ch, false, order));
  VLX::Graphics::Bitmap bitmap(W, H);
  ASSERT_TRUE(page->render(bitmap, order, 0, 0, 0));
  // The render shows the page's text, not just its background.
  std::set<uint32_t> colours;
  for (int i = 0; i < cw * ch; ++i) {
    uint32_t v;
    std::memcpy(&v, expected.getPixels() + size_t(i) * 4, 4);
    colours.insert(v & 0x00FFFFFF);
  }
  EXPECT_GT(colours.size(), 2u);
  testsupport::ScratchFolder folder("page-vistrel");
  writePPM(folder.file("page.ppm"), bitmap.getPixels(), W, H, order);
  writePPM(folder.file("own.ppm"), expected.getPixels(), cw, ch, order);
  using testsupport::quoted;
  ASSERT_EQ(testsupport::run_command(quoted(convert) + " " + quoted(folder.file("own.ppm")) +
                                     " -bordercolor '#204060' -border 30x40 " +
                                     quoted(folder.file("framed.ppm")))
                .status,
            0);
  const testsupport::CommandRun compared =
      testsupport::run_command(quoted(compare) + " -metric AE " + quoted(folder.file("page.ppm")) +
                               " " + quoted(folder.file("framed.ppm")) + " null: 2>&1");
  long differing = -1;
  ASSERT_EQ(std::sscanf(compared.out.c_str(), "%ld", &differing), 1) << compared.out;
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace document_page_vistrel_test
