// The version-8 page over stand-in viewers: the word iterator of Japanese
// and Chinese books, the two-page decision with its second viewer, the
// fixed-layout sizes the viewers are told, both render forms (the page is
// the viewer's own render inside margins of the background colour), the
// cover (its B-spline scaling against tests/oracles/bspline_resample.py),
// positions, page type and snapshot.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "LoaderBook.h"
#include "SdkFakes.h"
#include "VLX/Graphics/Bitmap.h"
#include "VLX/Graphics/RGBColor.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/DocumentPageWebCore.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "support/ImageSamples.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"

namespace document_page_webcore_test {
namespace {

using VLX::Reader::IDocumentPage;
using VLX::ReaderInternal::DocumentPageWebCore;
using VLX::ReaderInternal::IPageViewerWebCore;

// Unwraps a position to its plain 64-bit number, so the expectations below can be written as
// integers.
long long id(const VLX::Reader::Position& p) {
  return p.getData().getInt64();
}

// Describes a fixed-layout book with pages of 600 x 800. The tests set fixed and ltr through the
// rig's pointer before make(), because the page reads them while it is being built.
struct Info : fixturekind::FixtureInfo {
  bool fixed = true;
  // 1 reads left to right and 0 right to left; the facing-pages case uses 0 to put the second page
  // on the left.
  int ltr = 1;
  bool isFixedLayout() const override { return fixed; }
  int getOriginalWidth() const override { return 600; }
  int getOriginalHeight() const override { return 800; }
  int getReadingDirection() const override { return ltr; }
};

// Needed because the two types refer to each other: the loader points at its viewer, and the
// viewer holds its loader by value. For the same reason the loader's method is defined after
// Viewer is complete.
struct Viewer;

// A loader whose only answer is the page properties of its viewer's page.
struct PageLoader : VLX::ReaderInternal::IFragmentLoader {
  const Viewer* viewer;
  explicit PageLoader(const Viewer* v) : viewer(v) {}
  VLX::ReaderInternal::SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf()
      const override;
};

// A book of pages, each with its page properties and elements; renders
// fill the buffer with the viewer's colour and log every call.
struct Viewer : IPageViewerWebCore {
  std::string name;
  // Not owned, and shared by the primary viewer, the factory and the second viewer, so one list
  // shows the order of calls across all of them.
  std::vector<std::string>* log;
  // The length of this list is also the book's page count for hasNextPage; elements may be
  // shorter, and a page without an entry there simply has none.
  std::vector<std::vector<std::string>> properties;  // per page
  std::vector<std::vector<WebCorePageElement>> elements;
  size_t page = 0;
  WebCoreRenderingSettings settings;
  // Holds the address of this very object, so a Viewer has to be built in place: a copy's loader
  // would still read the page of the original.
  PageLoader loader{this};
  // The pixel is copied as raw bytes, so on a little-endian machine the lowest byte, blue, comes
  // first in memory.
  uint32_t colour = 0x00FF8000;  // BGRX red 0xFF, green 0x80, blue 0x00
  bool renderOk = true;
  // Runs inside both render forms before the result is returned, which lets a test call back into
  // the page while a render is in progress.
  std::function<void()> duringRender;

  Viewer(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {
    settings.width = 600;
    settings.height = 800;
  }
  // Prefixes the viewer's name, giving lines such as "primary fixed 560 380 500"; the tests
  // compare or search these strings literally.
  void note(const std::string& s) { log->push_back(name + " " + s); }
  bool isHorizontal() const override { return true; }
  void shiftTable(int32_t, int) override {}
  void toggleActiveRegion(const char*, const char*, bool) override {}
  const WebCoreRenderingSettings* getSettings() const override { return &settings; }
  bool applySettings(const WebCoreRenderingSettings&, bool) override { return true; }
  // The scale is logged in whole thousandths, so 0.5 appears as 500 and no floating-point text has
  // to be matched.
  void updateSettingsForFixedLayout(int w, int h, double scale) override {
    note("fixed " + std::to_string(w) + " " + std::to_string(h) + " " +
         std::to_string(static_cast<int>(scale * 1000)));
  }
  // Each page owns one hundred positions: 0 to 99 are page 0, and 100 to 199 are page 1. The
  // target is not checked against the page count.
  bool gotoPosition(unsigned int p) override {
    page = p / 100;
    return true;
  }
  // Adding to page rather than subtracting from size() keeps an empty book right: 1 < 0 is false,
  // while size() - 1 would wrap round to a huge number.
  bool hasNextPage() const override { return page + 1 < properties.size(); }
  // Advances without checking for the end, so hasNextPage has to be asked first. Past the end, the
  // page has no elements and its properties stay unset.
  bool nextPage(bool& notFirst) override {
    notFirst = true;
    ++page;
    return true;
  }
  // Together with the bottom this gives page 3 the range 300 to 399, which is what the page
  // reports when there are no elements to take positions from.
  int getPageTopByteLocation() const override { return static_cast<int>(page * 100); }
  int getPageBottomByteLocation() const override { return static_cast<int>(page * 100 + 99); }
  // Vertical extent of the current page as the viewer reports it. It is independent of page, so a
  // test for a later page sets both values itself.
  int logicalTop = 0, logicalBottom = 800;
  int getLogicalPageTop() const override { return logicalTop; }
  int getLogicalPageBottom() const override { return logicalBottom; }
  // Replaces the caller's list instead of appending, so a repeated refresh does not gather
  // duplicates.
  void getElements(std::vector<WebCorePageElement>& out) override {
    out = page < elements.size() ? elements[page] : std::vector<WebCorePageElement>();
  }
  // Paints nothing on the context; the tests of this form judge it by the logged offsets, sizes
  // and margin flag and by the returned result.
  bool render(VLX::Graphics::NativeGraphicsContext, int left, int top, int x, int y, int w, int h,
              bool margins) override {
    note("draw " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(x) +
         " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
         (margins ? "1" : "0"));
    if (duringRender) duringRender();
    return renderOk;
  }
  // Here w and h are the size of the whole buffer, with four bytes per pixel and no padding
  // between rows, and left and top say where the drawing starts in it. The call is logged before
  // it can fail, so a refused render still shows up in the log.
  bool render(unsigned char* buffer, int left, int top, int w, int h, bool margins,
              VLX::Graphics::EColorByteOrder& order) override {
    note("render " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(w) +
         " " + std::to_string(h) + " " + (margins ? "1" : "0"));
    if (duringRender) duringRender();
    if (!renderOk) return false;
    // A render at the origin fills the full width; one at an offset paints at most 10 columns. For
    // left 300 in a 600-wide buffer that is columns 300 to 309.
    const int width = left == 0 && top == 0 ? w : std::min(w - left, 10);
    // With left 0 the added h lifts the ten-row limit, so rows run to the bottom; with left 300
    // and top 0, rows 0 to 9 are painted.
    for (int y = top; y < h && y < top + 10 + (left == 0 ? h : 0); ++y)
      for (int x = left; x < left + width && x < w; ++x)
        std::memcpy(buffer + (size_t(y) * w + x) * 4, &colour, 4);
    // Tells the caller which order the bytes were really written in, whatever order the caller
    // wanted in the end.
    order = VLX::Graphics::eColorByteOrderBGRX;
    return true;
  }
  // The loader is a member of the viewer, so the caller must not delete what it gets; the cast is
  // there because the method is const but returns a mutable pointer.
  VLX::ReaderInternal::IFragmentLoader* getFragmentLoader() const override {
    return const_cast<PageLoader*>(&loader);
  }
  // Takes ownership and deletes the loader at once. getFragmentLoader goes on returning the
  // member, so page properties still come from the viewer's own list.
  void setFragmentLoader(VLX::ReaderInternal::IFragmentLoader* installed) override {
    note("loader");
    delete installed;
  }
};

// Reads the viewer's page at the moment of the call, so the answer changes after nextPage or
// gotoPosition. Beyond the last page the record keeps its default properties.
VLX::ReaderInternal::SkeletonPageMetadata PageLoader::getMetadataFromParentSkeletonOfFirstLeaf()
    const {
  VLX::ReaderInternal::SkeletonPageMetadata record;
  if (viewer->page < viewer->properties.size())
    record.properties =
        std::make_shared<const std::vector<std::string>>(viewer->properties[viewer->page]);
  return record;
}

// Second viewers are copies of a template book.
struct Factory : VLX::ReaderInternal::IPageViewerFactoryWebCore {
  // Must be set before the first createViewer, which writes to it; the rig's constructor does so.
  std::vector<std::string>* log;
  std::vector<std::vector<std::string>> properties;
  std::vector<std::vector<WebCorePageElement>> elements;
  int made = 0;
  // Ignores the settings and the string and logs only the fixed flag. The new viewer gets its own
  // copy of the lists and starts at page 0, wherever the primary stands, so it has to be moved to
  // the page it should show.
  std::unique_ptr<IPageViewerWebCore> createViewer(const WebCoreRenderingSettings&, bool fixed,
                                                   const char*) override {
    ++made;
    auto second = std::make_unique<Viewer>("second", log);
    second->properties = properties;
    second->elements = elements;
    // Pure blue in BGRX, to differ from the primary's orange.
    second->colour = 0x000000FF;
    log->push_back(std::string("create ") + (fixed ? "fixed" : "flowing"));
    return second;
  }
};

// A word covers four positions, start to start + 3, so word(0, ...) ends at 3 and word(351, ...)
// at 354. Its box is 30 x 12 at the given corner.
WebCorePageElement word(int start, int x, int y) {
  WebCorePageElement e;
  e.type = 0;
  e.startPosition = start;
  e.endPosition = start + 3;
  e.x = x;
  e.y = y;
  e.width = 30;
  e.height = 12;
  e.setUtf8Text(strdup("word"));
  return e;
}

// Member order matters. The log comes before the viewer that takes its address, and page comes
// last, so it is destroyed first, while the viewers, settings, selector and document it was given
// as pointers still exist.
struct PageRig {
  std::vector<std::string> log;
  Info* info = new Info;
  std::unique_ptr<fixturekind::FixtureDocument> document;
  VLX::Reader::RenderingSettings settings;
  VLX::ReaderInternal::TargetedResourceSelector selector;
  Viewer primary{"primary", &log};
  Factory factory;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadata;
  std::unique_ptr<DocumentPageWebCore> page;

  // A 600 x 400 page with margins of 20 and 10 leaves a content area of 560 x 380, the size behind
  // many numbers in the tests. The three background channels differ, so swapped channels would
  // show.
  explicit PageRig(int columns, const char* language = "en") {
    info->setBaseLanguage(language);
    document = std::make_unique<fixturekind::FixtureDocument>(info, "/books/some-book.qxj3",
                                                              fixturekind::FixtureBook());
    settings.setWidth(600);
    settings.setHeight(400);
    settings.setHorizontalMargin(20);
    settings.setVerticalMargin(10);
    settings.setColumnCount(columns);
    // Without a gap, two columns are exactly 300 wide each, and the right page starts at x = 300.
    settings.setSpaceBetweenColumns(0);
    settings.setBackgroundColor(VLX::Graphics::RGBColor(0x10, 0x20, 0x30));
    factory.log = &log;
  }
  // Separate from the constructor because building the page already asks for the word iterator and
  // decides on the second viewer; book, viewer and factory data must be in place by then. The
  // settings go in by address, so a margin changed afterwards still counts at the next render.
  void make() {
    page = std::make_unique<DocumentPageWebCore>(&primary, content, metadata, &settings, nullptr,
                                                 document.get(), &selector, &factory);
  }
};

TEST(DocumentPageWebCore, JapaneseAndChineseBooksGetAWordIterator) {
  // Counts the requests made while the page is built and answers each with failure, so the page
  // must also come up without an iterator.
  struct Counting : loaderbook::Book {
    int asked = 0;
    int getWordIterator(Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator>&, uint32_t, bool) override {
      ++asked;
      return kFailure;
    }
  };
  // The match is case-sensitive and on the language code: "zh-TW" counts as Chinese, "JA" and the
  // country code "jp" do not, and "j" covers a string shorter than the two letters compared.
  const struct {
    const char* language;
    int asked;
  } cases[] = {{"ja", 1}, {"zh", 1}, {"zh-TW", 1}, {"JA", 0}, {"jp", 0}, {"en", 0}, {"j", 0}};
  for (const auto& c : cases) {
    PageRig s(1, c.language);
    // The raw pointer stays usable for reading the counter because the rig's managed pointer holds
    // the book until the end of the loop body.
    auto* book = new Counting;
    s.content = book;
    s.make();
    EXPECT_EQ(book->asked, c.asked) << c.language;
  }
}

// A spread, facing pages, a pair that is neither, and a last page.
TEST(DocumentPageWebCore, TwoColumnsShowPairsSideBySide) {
  // In each row, last is -1 and left is null when the first page is shown alone. A pair ends at
  // 199, the bottom position of page 1.
  const struct {
    const char* why;
    int ltr;
    std::vector<std::vector<std::string>> properties;
    unsigned pageType;
    long long last;    // getLastPositionId
    bool second;       // a second viewer after the decision
    const char* left;  // the viewer drawn at the left offset
  } cases[] = {
      {"a spread",
       1,
       {{"page-spread-left"}, {"page-spread-right"}},
       IDocumentPage::kPageTypeFixedLayoutDoublePageSpread |
           IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst |
           IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadSecond,
       199,
       true,
       "primary"},
      {"facing pages read right to left",
       0,
       {{"facing-page-right"}, {"facing-page-left"}},
       IDocumentPage::kPageTypeFixedLayoutFacingPages |
           IDocumentPage::kPageTypeFixedLayoutFacingPageFirst |
           IDocumentPage::kPageTypeFixedLayoutFacingPageSecond,
       199,
       true,
       "second"},
      // Shown alone: neither the second page's elements nor its end.
      {"neither a spread nor a facing pair",
       1,
       {{"page-spread-left"}, {"facing-page-right"}},
       IDocumentPage::kPageTypeFixedLayoutDoublePageSpread |
           IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst,
       -1,
       true,
       nullptr},
      {"the book's last page",
       1,
       {{"page-spread-left"}},
       IDocumentPage::kPageTypeFixedLayoutDoublePageSpread |
           IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst,
       -1,
       false,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PageRig s(2);
    s.info->ltr = c.ltr;
    s.primary.properties = c.properties;
    // Both words sit at (10, 10) on their own page, so any difference in the resulting x comes
    // from the page's offset alone.
    s.primary.elements = {{word(0, 10, 10)}, {word(100, 10, 10)}};
    s.factory.properties = c.properties;
    // Has to be filled before make(), since the second viewer is created from these lists while
    // the page is being built.
    s.factory.elements = s.primary.elements;
    s.make();
    // The page type is checked before any refresh, so the decision must already be made by the
    // constructor.
    EXPECT_EQ(s.page->getPageType(), c.pageType);
    EXPECT_EQ(s.page->hasSecondViewer(), c.second);
    s.page->refreshPageElements();
    const long long last = id(s.page->getLastPositionId());
    EXPECT_EQ(last, c.last >= 0 ? c.last : 3);  // without a second page: the last element's end
    if (!c.left) {
      EXPECT_EQ(s.page->getElements().getCount(), 1u);
      continue;
    }
    // Both pages' words, each at its page's offset: 600 x 400 holds two
    // 300 x 400 pages of 600 x 800 at scale 0.5 (left offset 0, top 0).
    ASSERT_EQ(s.page->getElements().getCount(), 2u);
    // Elements come left page first, not in reading order. In the right-to-left case item 0 is the
    // second viewer's word 100 at x = 10, and item 1 is the primary's word 0 at 300 + 10 = 310.
    const bool primaryLeft = std::string(c.left) == "primary";
    const auto& first = s.page->getElements().getItem(0);
    EXPECT_EQ(id(first.getId()), primaryLeft ? 0 : 100);
    EXPECT_EQ(first.getCoveringRectangles().getItem(0).x, 10);
    const auto& second = s.page->getElements().getItem(1);
    EXPECT_EQ(second.getCoveringRectangles().getItem(0).x, 310);
  }
}

// The book does have a matching right half, so it is the column count that keeps the page single.
// The page type still says that this is the first half of a spread.
TEST(DocumentPageWebCore, OneColumnMakesNoSecondViewer) {
  PageRig s(1);
  s.primary.properties = {{"page-spread-left"}, {"page-spread-right"}};
  s.make();
  s.page->refreshPageElements();
  EXPECT_EQ(s.page->getPageType(), IDocumentPage::kPageTypeFixedLayoutDoublePageSpread |
                                       IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst);
  EXPECT_EQ(s.factory.made, 0);
  EXPECT_FALSE(s.page->hasSecondViewer());
}

TEST(DocumentPageWebCore, ViewersAreToldTheFixedLayoutSizesOncePerChange) {
  PageRig s(2);
  s.primary.properties = {{"page-spread-left"}, {"page-spread-right"}};
  s.factory.properties = s.primary.properties;
  s.make();
  s.page->refreshPageElements();
  s.page->refreshPageElements();
  // The pair layout (300 x 400 at 0.5) reaches the second viewer first;
  // a second refresh changes nothing.
  std::vector<std::string> fixed;
  // Keeps the layout calls and the creation line and drops the rest of the log; rfind with
  // position 0 is a starts-with test.
  for (const std::string& line : s.log)
    if (line.find(" fixed ") != std::string::npos || line.rfind("create", 0) == 0)
      fixed.push_back(line);
  EXPECT_EQ(fixed, (std::vector<std::string>{"create fixed", "second fixed 300 400 500",
                                             "primary fixed 300 400 500"}));
  // One column: the single layout, the page less its margins.
  PageRig one(1);
  one.make();
  one.page->refreshPageElements();
  one.page->refreshPageElements();
  // The size is 600 - 40 by 400 - 20, but the expected scale of 500 matches the full page height,
  // 400 / 800, and not 380 / 800 = 0.475. The whole log is compared, so no other logged call may
  // happen either.
  EXPECT_EQ(one.log, (std::vector<std::string>{"primary fixed 560 380 500"}));
}

// Assumes rows without padding. The fourth byte of a pixel carries no colour in these formats and
// is masked off before comparing.
uint32_t pixel(const VLX::Graphics::Bitmap& b, int x, int y) {
  uint32_t v;
  std::memcpy(&v, b.getPixels() + (size_t(y) * b.getWidth() + x) * 4, 4);
  return v & 0x00FFFFFF;
}

TEST(DocumentPageWebCore, ABitmapIsTheViewersRenderInsideTheMargins) {
  PageRig s(1);
  s.info->fixed = false;
  s.make();
  VLX::Graphics::Bitmap bitmap(600, 400);
  ASSERT_TRUE(s.page->render(bitmap, VLX::Graphics::eColorByteOrderBGRX, 0, 0, 0));
  // The viewer is asked for the content area alone, at its own origin and without margins; moving
  // the result to (20, 10) and filling the border is the page's work.
  EXPECT_EQ(s.log, (std::vector<std::string>{"primary render 0 0 560 380 0"}));
  const uint32_t background = 0x00102030;  // BGRX of (0x10, 0x20, 0x30)
  // Counting mismatches gives one failure with a total instead of up to 240,000 separate messages.
  int wrong = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) {
      const bool inside = x >= 20 && x < 580 && y >= 10 && y < 390;
      wrong += pixel(bitmap, x, y) != (inside ? s.primary.colour : background);
    }
  EXPECT_EQ(wrong, 0);
  // A render from inside the viewer's render is refused.
  bool nested = true;
  s.primary.duringRender = [&] {
    nested = s.page->render(bitmap, VLX::Graphics::eColorByteOrderBGRX, 0, 0, 0);
  };
  // The refused inner call must not spoil the outer render, which still has to succeed.
  EXPECT_TRUE(s.page->render(bitmap, VLX::Graphics::eColorByteOrderBGRX, 0, 0, 0));
  EXPECT_FALSE(nested);
  s.primary.duringRender = nullptr;
  // No room inside the margins: nothing is drawn.
  s.settings.setHorizontalMargin(300);
  s.log.clear();
  EXPECT_FALSE(s.page->render(bitmap, VLX::Graphics::eColorByteOrderBGRX, 0, 0, 0));
  EXPECT_TRUE(s.log.empty());
}

// The order matters because the left viewer is given the whole 600 x 400 area with the margins
// flag set; drawn second, it could paint over the right page. The right one starts at x = 300 with
// the flag off.
TEST(DocumentPageWebCore, TwoPagesRenderLeftThenRight) {
  for (bool leftFails : {false, true}) {
    PageRig s(2);
    s.primary.properties = {{"facing-page-left"}, {"facing-page-right"}};
    s.factory.properties = s.primary.properties;
    // When the left page fails, the render fails as a whole and the second viewer must not be
    // asked at all.
    s.primary.renderOk = !leftFails;
    s.make();
    VLX::Graphics::Bitmap bitmap(600, 400);
    // Drops what was logged while the page was built, such as the creation of the second viewer.
    s.log.clear();
    EXPECT_EQ(s.page->render(bitmap, VLX::Graphics::eColorByteOrderBGRX, 0, 0, 0), !leftFails);
    std::vector<std::string> renders;
    // Layout calls may be mixed in during this first render, so just the render lines are
    // compared.
    for (const std::string& line : s.log)
      if (line.find(" render ") != std::string::npos) renders.push_back(line);
    if (leftFails)
      EXPECT_EQ(renders, (std::vector<std::string>{"primary render 0 0 600 400 1"}));
    else
      EXPECT_EQ(renders, (std::vector<std::string>{"primary render 0 0 600 400 1",
                                                   "second render 300 0 600 400 0"}));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
    cairo_t* context = cairo_create(surface);
    s.log.clear();
    EXPECT_EQ(s.page->render(context, 0, 0, 600, 400, 0, 0, 0), !leftFails);
    // Here the full log is counted: the bitmap render has already settled the layout, so nothing
    // but the draw calls may appear.
    EXPECT_EQ(s.log.size(), leftFails ? 1u : 2u);
    EXPECT_EQ(s.log.front(), "primary draw 0 0 0 0 600 400 1");
    if (!leftFails) {
      EXPECT_EQ(s.log.back(), "second draw 300 0 0 0 600 400 0");
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
  }
}

TEST(DocumentPageWebCore, ContextRenderIsCutToTheContentArea) {
  PageRig s(1);
  s.info->fixed = false;
  s.make();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
  cairo_t* context = cairo_create(surface);
  // The requested area is 100 x 50 from the page's corner. Cutting off the margins of 20 and 10
  // leaves 80 x 40, drawn at (20, 10).
  EXPECT_TRUE(s.page->render(context, 0, 0, 100, 50, 0, 0, 0));
  EXPECT_EQ(s.log, (std::vector<std::string>{"primary draw 20 10 0 0 80 40 0"}));
  s.log.clear();
  // 15 columns lie wholly inside the left margin of 20, so there is nothing to draw and the result
  // is false.
  EXPECT_FALSE(s.page->render(context, 0, 0, 15, 400, 0, 0, 0));  // only margin
  EXPECT_TRUE(s.log.empty());
  cairo_destroy(context);
  cairo_surface_destroy(surface);
}

// Checks the cover in three stages: its size and place on the page, its pixels against an
// independent resampler, and its position in a rendered bitmap.
TEST(DocumentPageWebCore, CoverIsScaledWithTheSplineAndCentred) {
  PageRig s(1);
  s.settings.setWidth(40);
  s.settings.setHeight(60);
  s.settings.setHorizontalMargin(2);
  s.settings.setVerticalMargin(3);
  const imagetest::Rgba art = imagetest::photo(60, 80, 4);
  const std::vector<uint8_t> png = imagetest::png_bytes(art, false);
  // Kept as a raw pointer to fill in the cover before the managed pointer in the rig takes the
  // provider.
  auto* metadata = new fakes::FakeMetadataProvider;
  metadata->cover.assign(png.begin(), png.end());
  s.metadata = metadata;
  s.make();
  // The cover has to be loaded and scaled first, because the page element built by the next call
  // takes its rectangle from the cover's size.
  ASSERT_TRUE(s.page->reloadCover());
  s.page->refreshCoverPageElements();
  // A box of 36 x 54 holds the 60 x 80 cover at 36 x 48, centred on the page.
  const platform::Image& cover = s.page->getCoverImage();
  ASSERT_EQ(cover.GetWidth(), 36u);
  ASSERT_EQ(cover.GetHeight(), 48u);
  ASSERT_EQ(s.page->getElements().getCount(), 1u);
  // The width limits the scale: 36 / 60 = 0.6 is less than 54 / 80 = 0.675, giving 36 x 48.
  // Centring on 40 x 60 leaves (40 - 36) / 2 = 2 and (60 - 48) / 2 = 6.
  EXPECT_EQ(s.page->getElements().getItem(0).getCoveringRectangles().getItem(0),
            ZTM::Foundation::Rectangle(2, 6, 36, 48));
  EXPECT_STREQ(
      static_cast<const VLX::Reader::IImagePageElement*>(
          s.page->getElements().getItem(0).getUnsafeItem(VLX::Reader::IPageElement::eElementImage))
          ->getImageId(),
      "brevel:embed:0001");
  EXPECT_EQ(id(s.page->getFirstPositionId()), 0);
  EXPECT_EQ(id(s.page->getTopPositionId()), 0);
  std::unique_ptr<VLX::Reader::IPageSnapshotInfo> snapshot(s.page->createPageSnapshotInfo());
  // A cover page has no snapshot data, unlike the text page with tables tested further down.
  EXPECT_EQ(snapshot->getBuffer(), nullptr);

  testsupport::ScratchFolder dir("cover");
  {
    std::ofstream out(dir.path() + "/in.ppm", std::ios::binary);
    out << "P6\n60 80\n255\n";
    // The source has four bytes per pixel and the PPM format three, so each step skips the alpha
    // byte.
    for (size_t i = 0; i < art.data.size(); i += 4)
      out.write(reinterpret_cast<const char*>(&art.data[i]), 3);
  }
  const testsupport::CommandRun run = testsupport::run_command(
      testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
      testsupport::quoted(std::string(ORACLES_DIR) + "/bspline_resample.py") + " " +
      testsupport::quoted(dir.path() + "/in.ppm") + " 36 48 " +
      testsupport::quoted(dir.path() + "/out.ppm"));
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream in(dir.path() + "/out.ppm", std::ios::binary);
  const std::string oracle((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Relies on the script writing its header in exactly this form; the size check that follows
  // guards the pixel reads below against running past the end.
  const size_t header = std::string("P6\n36 48\n255\n").size();
  ASSERT_EQ(oracle.size(), header + 36 * 48 * 3);
  int worst = 0;
  for (uint32_t y = 0; y < 48; ++y)
    for (uint32_t x = 0; x < 36; ++x) {
      const platform::ImageColor c = cover.GetPixelColor(x, y);
      const auto* want =
          reinterpret_cast<const unsigned char*>(oracle.data()) + header + (y * 36 + x) * 3;
      worst = std::max(
          {worst, std::abs(c.r - want[0]), std::abs(c.g - want[1]), std::abs(c.b - want[2])});
    }
  // One level per channel is allowed for rounding differences between the two implementations.
  EXPECT_LE(worst, 1);
  // The cover page renders the cover centred.
  VLX::Graphics::Bitmap bitmap(40, 60);
  ASSERT_TRUE(s.page->render(bitmap, VLX::Graphics::eColorByteOrderRGBX, 0, 0, 0));
  const platform::ImageColor centre = cover.GetPixelColor(18, 24);
  uint32_t v;
  // Cover pixel (18, 24) lands on page pixel (20, 30), as the cover starts at (2, 6). With RGBX,
  // red is the lowest byte, so the expected value is assembled in that order.
  std::memcpy(&v, bitmap.getPixels() + (size_t(6 + 24) * 40 + 2 + 18) * 4, 4);
  EXPECT_EQ(v & 0xFFFFFF, uint32_t(centre.r) | uint32_t(centre.g) << 8 | uint32_t(centre.b) << 16);
}

// A failed load must be visible both in the return value and in the image, which has to report
// itself as invalid.
TEST(DocumentPageWebCore, UnreadableCoversLeaveNoCover) {
  for (const char* bytes : {"", "not an image at all"}) {
    PageRig s(1);
    auto* metadata = new fakes::FakeMetadataProvider;
    metadata->cover = bytes;
    s.metadata = metadata;
    s.make();
    EXPECT_FALSE(s.page->reloadCover());
    EXPECT_FALSE(s.page->getCoverImage().IsValid());
  }
}

// The viewer lends a later page's elements moved up by its page top: they
// keep their place on the page, and what lies above the page is dropped.
TEST(DocumentPageWebCore, ALaterPageKeepsItsElementsWhereTheViewerPutsThem) {
  PageRig s(1);
  s.info->fixed = false;
  // With a content height of 380, the range 760 to 1140 is the third page, 2 x 380 to 3 x 380.
  s.primary.logicalTop = 760;
  s.primary.logicalBottom = 1140;
  // The first word spans y -20 to -8 and so lies wholly above the page. The others gain just the
  // top margin: 0 becomes 10 and 360 becomes 370. Subtracting the logical top as well would push
  // them off the page.
  s.primary.elements = {{word(0, 10, -20), word(10, 10, 0), word(20, 10, 360)}};
  s.make();
  s.page->refreshPageElements();
  const auto& elements = s.page->getElements();
  ASSERT_EQ(elements.getCount(), 2u);
  EXPECT_EQ(id(elements.getItem(0).getId()), 10);
  EXPECT_EQ(elements.getItem(0).getCoveringRectangles().getItem(0).y, 10);  // the margin
  EXPECT_EQ(elements.getItem(1).getCoveringRectangles().getItem(0).y, 370);
}

TEST(DocumentPageWebCore, PositionsAndSnapshotOfATextPage) {
  PageRig s(1);
  s.info->fixed = false;
  s.primary.page = 3;
  // Five pages, so that page 3 is not the last one.
  s.primary.properties.resize(5);
  s.make();
  EXPECT_EQ(id(s.page->getFirstPositionId()), 300);  // no elements: the page top
  EXPECT_EQ(id(s.page->getLastPositionId()), 399);
  WebCorePageElement table;
  table.type = 4;
  table.startPosition = 305;
  table.endPosition = 330;
  table.width = table.visibleWidth = 100;
  table.height = 40;
  table.y = 50;
  TableInfo info;
  info.shift = 12;
  table.tableInfo = &info;
  // The copy shares the same TableInfo, so both tables have a shift of 12 and differ in positions
  // and y.
  WebCorePageElement other = table;
  other.startPosition = 331;
  other.endPosition = 350;
  other.y = 100;
  s.primary.elements.resize(5);
  s.primary.elements[3] = {table, word(351, 0, 200), other};
  s.page->refreshPageElements();
  // The first position skips the leading table at 305 and comes from the word. The last is the end
  // of the final element in list order, 350, even though the word before it ends at 354.
  EXPECT_EQ(id(s.page->getFirstPositionId()), 351);
  EXPECT_EQ(id(s.page->getLastPositionId()), 350);
  std::unique_ptr<VLX::Reader::IPageSnapshotInfo> snapshot(s.page->createPageSnapshotInfo());
  // The snapshot starts at the top of the viewer's page, 300, and not at the first element
  // position of 351.
  EXPECT_EQ(id(snapshot->getStartPositionId()), 300);
  ASSERT_NE(snapshot->getBuffer(), nullptr);
  // Asserted before the bytes are read, so the comparison of the first four stays within the
  // buffer.
  ASSERT_EQ(snapshot->getBuffer()->getLength(), 36u);
  EXPECT_EQ(std::memcmp(snapshot->getBuffer()->getData(), "VenQ", 4), 0);
  // The name is the document's path without its folder and extension.
  EXPECT_EQ(s.page->getFileName(), ZTM::Foundation::UString("some-book"));
}

}  // namespace
}  // namespace document_page_webcore_test
