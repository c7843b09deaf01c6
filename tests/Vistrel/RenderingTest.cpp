// The reader view's page painting: the buffer form (orientation, byte
// order, columns and gaps, margins, buffers smaller than the page or the
// margins), the context form, and the fixed-layout clipping test.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MarkupLoader.h"
#include "TestFragmentLoader.h"
#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "VistrelTestSupport.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "support/TestPaths.h"

namespace rendering_test {
namespace {

using VLX::Graphics::EColorByteOrder;
using VLX::ReaderInternal::IDOMUpdater;

constexpr unsigned char kSentinel = 0xAB;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// A buffer of exactly width x height pixels, every byte the sentinel, so
// that a write past it is a sanitizer fault and an unwritten pixel shows.
struct Buffer {
  int width, height;
  std::vector<unsigned char> bytes;
  Buffer(int w, int h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 4, kSentinel) {}
  const unsigned char* at(int x, int y) const { return &bytes[(size_t(y) * width + x) * 4]; }
  Rgb rgb(int x, int y) const { return {at(x, y)[0], at(x, y)[1], at(x, y)[2]}; }
  bool untouched(int x, int y) const {
    const unsigned char* p = at(x, y);
    return p[0] == kSentinel && p[1] == kSentinel && p[2] == kSentinel && p[3] == kSentinel;
  }
  // Whether every pixel of the rectangle has the colour.
  bool all(int x, int y, int w, int h, Rgb colour) const {
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col)
        if (!(rgb(col, row) == colour)) return false;
    return true;
  }
};

constexpr Rgb kBackground{10, 20, 30};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGreen{0, 255, 0};

WebCoreRenderingSettings pageSettings(int width, int height, int columns = 1, int gap = 0) {
  WebCoreRenderingSettings s;
  s.width = width;
  s.height = height;
  s.fontSize = 16;
  s.columnCount = columns;
  s.spaceBetweenColumns = gap;
  s.backgroundColor.red = uint8_t(kBackground.r);
  s.backgroundColor.green = uint8_t(kBackground.g);
  s.backgroundColor.blue = uint8_t(kBackground.b);
  return s;
}

// A 300 x 400 view showing one document: a 50 px green band at the top of
// an otherwise white page.
struct BandPage {
  ReaderView view;
  std::unique_ptr<IDOMUpdater> updater;
  std::unique_ptr<VLX::ReaderInternal::IDOMRange> range;
  explicit BandPage(bool fixed = false, const std::string& body = std::string()) {
    view.init(pageSettings(300, 400), fixed, "en");
    updater.reset(view.createDOMUpdater());
    const std::string html =
        "<html><head></head><body style=\"margin:0px\">" +
        (body.empty() ? std::string("<div style=\"height:50px;background:#00ff00\"></div>")
                      : body) +
        "</body></html>";
    range.reset(
        updater->insertHTMLContent(html.data(), html.size(), "/", IDOMUpdater::InsertAsChild, 0));
    view.getReaderFrame()->frame()->view()->layout();
  }
};

TEST(BufferRendering, OneColumnLandsAtTheMarginsTopRowFirstInByteOrderOne) {
  BandPage page;
  Buffer buffer(340, 450);
  EColorByteOrder order = VLX::Graphics::eColorByteOrderBGRA;
  ASSERT_TRUE(
      page.view.render(buffer.bytes.data(), 10, 20, buffer.width, buffer.height, false, order));
  EXPECT_EQ(order, VLX::Graphics::eColorByteOrderRGBX);
  EXPECT_TRUE(buffer.all(10, 20, 300, 50, kGreen)) << "the band is the column's top";
  EXPECT_TRUE(buffer.all(10, 70, 300, 350, kWhite));
  EXPECT_EQ(buffer.at(10, 20)[3], 0) << "the fourth byte of each pixel is padding";
  // Nothing outside the column was written without margins asked for.
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {9, 20}, {310, 20}, {10, 19}, {10, 420}, {0, 0}, {339, 449}})
    EXPECT_TRUE(buffer.untouched(x, y)) << x << "," << y;
}

TEST(BufferRendering, MarginsAndTheStripRightOfTheColumnTakeTheBackground) {
  BandPage page;
  Buffer buffer(700, 450);
  EColorByteOrder order;
  ASSERT_TRUE(
      page.view.render(buffer.bytes.data(), 10, 20, buffer.width, buffer.height, true, order));
  EXPECT_TRUE(buffer.all(0, 0, 700, 20, kBackground)) << "top band";
  EXPECT_TRUE(buffer.all(0, 430, 700, 20, kBackground)) << "bottom band";
  EXPECT_TRUE(buffer.all(0, 20, 10, 410, kBackground)) << "left band";
  EXPECT_TRUE(buffer.all(690, 20, 10, 410, kBackground)) << "right band";
  // 700 - 2 x 300 - 2 x 10 = 80 px right of the column's place.
  EXPECT_TRUE(buffer.all(310, 20, 80, 410, kBackground)) << "strip";
  EXPECT_TRUE(buffer.all(10, 20, 300, 50, kGreen));
}

// Buffers smaller than the page or than the margins: only pixels inside
// the buffer are written (a write past it is a sanitizer fault), and what
// lies inside shows the column's top-left part.
TEST(BufferRendering, NothingIsWrittenOutsideTheBuffer) {
  struct Case {
    const char* name;
    int bufferWidth, bufferHeight, marginH, marginV;
    bool margins;
    int greenWidth, greenHeight;  // the band's visible part from (marginH, marginV)
  };
  const Case cases[] = {
      {"narrower than the view", 100, 450, 0, 0, false, 100, 50},
      {"narrower with margins", 100, 450, 10, 20, true, 90, 50},
      {"shorter than the band", 300, 30, 0, 0, false, 300, 30},
      {"margins past the buffer", 50, 40, 500, 600, true, 0, 0},
      {"negative margins", 200, 200, -20, -10, true, 180, 40},
      {"margin fills wider than the buffer", 20, 20, 30, 30, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandPage page;
    Buffer buffer(c.bufferWidth, c.bufferHeight);
    EColorByteOrder order = VLX::Graphics::eColorByteOrderBGRX;
    ASSERT_TRUE(page.view.render(buffer.bytes.data(), c.marginH, c.marginV, c.bufferWidth,
                                 c.bufferHeight, c.margins, order));
    EXPECT_EQ(order, VLX::Graphics::eColorByteOrderRGBX);
    const int x0 = std::max(c.marginH, 0), y0 = std::max(c.marginV, 0);
    if (c.greenWidth > 0) {
      EXPECT_TRUE(buffer.all(x0, y0, c.greenWidth, c.greenHeight, kGreen));
    }
  }
}

TEST(BufferRendering, EmptyOrNegativeFillsWriteNothing) {
  Buffer buffer(8, 8);
  for (auto [x, y, w, h] : std::vector<std::array<int, 4>>{
           {0, 0, 0, 8}, {0, 0, 8, 0}, {2, 2, -3, 4}, {2, 2, 4, -1}, {8, 0, 1, 1}, {0, 8, 1, 1}})
    ReaderView::drawRectangle(buffer.bytes.data(), x, y, w, h, 8, 8, 0x00FFFFFFu);
  EXPECT_TRUE(std::all_of(buffer.bytes.begin(), buffer.bytes.end(),
                          [](unsigned char b) { return b == kSentinel; }));
  // A rectangle reaching past the buffer is cut to it.
  ReaderView::drawRectangle(buffer.bytes.data(), 6, 6, 10, 10, 8, 8, 0x00030201u);
  EXPECT_EQ(buffer.rgb(7, 7), (Rgb{1, 2, 3}));
  EXPECT_TRUE(buffer.untouched(5, 7));
}

// Two columns of 300 px with a 20 px gap over a loader with enough text
// for several columns (or, with one fragment of one line, for one).
struct ColumnPage {
  ReaderView view;
  explicit ColumnPage(int fragments, int lines) {
    view.init(pageSettings(620, 400, 2, 20), false, "en");
    view.setFragmentLoader(
        new vistrel_test::TestFragmentLoader(view.createDOMUpdater(), {fragments}, lines));
    view.gotoFirstPage();
  }
  int column() { return view.getDocumentHelperImpl()->columnNumber(); }
};

bool hasInk(const Buffer& buffer, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col)
      if (!(buffer.rgb(col, row) == kWhite) && !(buffer.rgb(col, row) == kBackground)) return true;
  return false;
}

TEST(BufferRendering, TwoColumnsSitAGapApartAndTheHelperReturnsToTheFirst) {
  ColumnPage page(6, 12);
  ASSERT_EQ(page.view.getReaderFrame()->frame()->view()->width(), 300);
  // The text is laid out a column wide, not the whole page's width.
  EXPECT_EQ(page.view.getReaderFrame()->frame()->view()->pageWidth(), 300);
  const int before = page.column();
  Buffer buffer(640, 420);
  EColorByteOrder order;
  ASSERT_TRUE(
      page.view.render(buffer.bytes.data(), 10, 10, buffer.width, buffer.height, false, order));
  EXPECT_TRUE(hasInk(buffer, 10, 10, 300, 400)) << "first column painted";
  EXPECT_TRUE(buffer.all(310, 10, 20, 400, kBackground)) << "the gap";
  EXPECT_TRUE(hasInk(buffer, 330, 10, 300, 400)) << "second column from marginH + W + 20";
  EXPECT_EQ(page.column(), before) << "the helper is back on the page's first column";
}

TEST(BufferRendering, AMissingSecondColumnIsFilledNotPainted) {
  ColumnPage page(1, 1);
  const int before = page.column();
  Buffer buffer(640, 420);
  EColorByteOrder order;
  ASSERT_TRUE(
      page.view.render(buffer.bytes.data(), 10, 10, buffer.width, buffer.height, false, order));
  EXPECT_TRUE(hasInk(buffer, 10, 10, 300, 400));
  EXPECT_TRUE(buffer.all(310, 10, 320, 400, kBackground)) << "gap and second column";
  EXPECT_EQ(page.column(), before);
}

TEST(ContextRendering, ContentGoesToLeftTopInsideBackgroundMargins) {
  BandPage page;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 340, 440);
  cairo_t* cr = cairo_create(surface);
  ASSERT_TRUE(page.view.render(cr, 20, 20, 0, 0, 340, 440, true));
  cairo_surface_flush(surface);
  auto pixel = [&](int x, int y) {
    const uint32_t word = vistrel_test::surfacePixel(surface, x, y);
    return Rgb{int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)};
  };
  EXPECT_EQ(pixel(5, 5), kBackground);
  EXPECT_EQ(pixel(330, 430), kBackground);
  EXPECT_EQ(pixel(20, 20), kGreen);
  EXPECT_EQ(pixel(319, 69), kGreen);
  EXPECT_EQ(pixel(20, 71), kWhite);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The clipping test against the far edge of the one word of a fixed-layout
// page: an element ending exactly at the unscaled page width (or height)
// counts as clipped.
TEST(ContentClipped, AnElementEndingAtTheUnscaledEdgeIsClipped) {
  BandPage page(true, "<p style=\"margin:0px\">Word</p>");
  std::vector<WebCore::BElement> elements;
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(
      page.view.getReaderFrame()->frame(), elements, page.view.getLanguageOptions(), false, 1);
  ASSERT_FALSE(elements.empty());
  int right = 0, bottom = 0;
  for (const WebCore::BElement& e : elements) {
    right = std::max(right, e.x() + e.width());
    bottom = std::max(bottom, e.y() + e.height());
  }
  struct Case {
    int width, height;
    float scale;
    bool clipped;
  };
  const Case cases[] = {
      {right, 10000, 1, true},          {right + 1, 10000, 1, false}, {2 * right, 10000, 2, true},
      {2 * right + 2, 10000, 2, false}, {10000, bottom, 1, true},     {10000, bottom + 1, 1, false},
      {2 * right + 1, 10000, 2, false},  // 2r+1 / 2 rounds up to r + 1
  };
  for (const Case& c : cases) {
    WebCoreRenderingSettings s = pageSettings(c.width, c.height);
    s.scale = c.scale;
    page.view.setSettings(s);
    EXPECT_EQ(page.view.checkContentClipped(), c.clipped)
        << c.width << " x " << c.height << " at " << c.scale << " (element to " << right << ", "
        << bottom << ")";
  }
}

TEST(ContentClipped, AReflowablePageIsNeverClipped) {
  BandPage page(false, "<p style=\"margin:0px\">Word</p>");
  page.view.setSettings(pageSettings(1, 1));
  EXPECT_FALSE(page.view.checkContentClipped());
}

}  // namespace
}  // namespace rendering_test

namespace rendering_test {
namespace {

// Every page of a list across pages (tests/data/hooks/lists: red markers,
// black words, one word starting each item), in either writing mode,
// painted into a buffer and checked against the element list: red shows
// only in the rows (columns in vertical text) of a word that starts an
// item and lies wholly in the view, and beside each such word; so no
// marker is left on a page without its item's first line.
TEST(BufferRendering, ListMarkersShowOnlyBesideTheItemsFirstWordsOfThePage) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/hooks/lists/across-pages.html");
  const std::string fixture{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_NE(fixture.find("<html>"), std::string::npos);
  const std::set<std::string> firstWords = {
      "one",  "two", "three",  "four",   "five",     "six",      "seven",   "eight",
      "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen"};
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical-rl" : "horizontal-tb");
    std::string markup = fixture;
    if (vertical)
      markup.replace(markup.find("<html>"), 6, "<html style=\"writing-mode:vertical-rl\">");
    // Pages of 190 rows: the page's end cuts a line of items (of about 25
    // rows) now and then.
    const int width = vertical ? 190 : 300, height = vertical ? 300 : 190;
    // Rows across the lines: y in horizontal text, leftwards from the
    // right edge in vertical text.
    const int rows = vertical ? width : height;
    vistrel_test::MarkupView m(markup, width, height);
    ASSERT_TRUE(m.view.gotoFirstPage());
    int pages = 0;
    bool cutInView = false;  // a first word that the page's edge cuts
    for (bool more = true; more; ++pages) {
      SCOPED_TRACE(testing::Message() << "page " << pages + 1);
      ASSERT_LT(pages, 10);
      Buffer buffer(width, height);
      EColorByteOrder order;
      ASSERT_TRUE(m.view.render(buffer.bytes.data(), 0, 0, width, height, false, order));
      std::vector<bool> red(rows, false), beside(rows, false);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const Rgb c = buffer.rgb(x, y);
          if (c.r >= 160 && c.g <= 96 && c.b <= 96) red[vertical ? width - 1 - x : y] = true;
        }
      // The list holds the words of the whole document, placed in view
      // coordinates (in the document's rows in vertical text): those
      // wholly in the view are the page's.
      const int shift = vertical ? m.view.getLogicalPageTop() : 0;
      int starts = 0;
      for (int i = 0; const WebCorePageElement* e = m.view.getElement(i); ++i) {
        if (e->type != 0 || !e->getUtf8Text() || !firstWords.count(e->getUtf8Text())) continue;
        const int from = (vertical ? e->x : e->y) - shift;
        const int to = from + (vertical ? e->width : e->height);
        cutInView = cutInView || (from < rows && to > rows) || (from < 0 && to > 0);
        if (from < 0 || to > rows) continue;
        ++starts;
        bool marked = false;
        for (int r = from; r < to; ++r) marked = marked || red[r], beside[r] = true;
        EXPECT_TRUE(marked) << "no marker beside " << e->getUtf8Text();
      }
      EXPECT_GT(starts, 0);
      std::vector<int> stray;
      for (int r = 0; r < rows; ++r)
        if (red[r] && !beside[r]) stray.push_back(r);
      EXPECT_TRUE(stray.empty()) << "a marker without its item's word at row " << stray[0];
      bool notFirst = false;
      more = m.view.hasNextPage() && m.view.nextPage(notFirst);
    }
    EXPECT_GE(pages, 2);
    EXPECT_TRUE(cutInView);
  }
}

}  // namespace
}  // namespace rendering_test
