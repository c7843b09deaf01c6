// Page composition into bitmaps and onto cairo surfaces, the margin bands
// of facing pages and spreads, and the page types of fixed-layout pages.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VLX/Graphics/Bitmap.h"
#include "VLX/Graphics/RGBColor.h"
#include "VLX/GraphicsInternal/PageRenderingHelper.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/PageSpreadProperties.h"
#include "support/fixturekind/FixtureDocument.h"

namespace {

using VLX::Graphics::Bitmap;
using VLX::Graphics::RGBColor;
using VLX::GraphicsInternal::PageRenderingHelper;
using VLX::Reader::IDocumentPage;
using VLX::Reader::RenderingSettings;
namespace G = VLX::Graphics;

// The background has three different channel values, so a swap of red and blue cannot go
// unnoticed. isBackground and the cairo tests repeat this colour as 0x10, 0x20, 0x30 and 0x102030.
RenderingSettings pageSettings(int width, int height, int horizontal, int vertical) {
  RenderingSettings s;
  s.setWidth(width);
  s.setHeight(height);
  s.setHorizontalMargin(horizontal);
  s.setVerticalMargin(vertical);
  s.setBackgroundColor(RGBColor(0x10, 0x20, 0x30));
  return s;
}

// A source whose pixel (x, y) is (x, y, x + y) (mod 256), with a fourth
// byte of 7 when 4 bytes wide; rows padded to 4 bytes.
std::vector<unsigned char> pattern(int width, int height, int bpp) {
  // Rounds the row up to a multiple of 4: 10 pixels of 3 bytes take 30 bytes and get a stride of
  // 32, while 100 pixels take 300 and need no padding. The 0xEE fill marks bytes that belong to no
  // pixel.
  const size_t stride = (static_cast<size_t>(width) * bpp + 3) & ~size_t{3};
  std::vector<unsigned char> bytes(stride * height, 0xEE);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = bytes.data() + stride * y + static_cast<size_t>(x) * bpp;
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = static_cast<unsigned char>(x + y);
      if (bpp == 4) p[3] = 7;
    }
  return bytes;
}

// Bitmap rows follow each other without padding, 4 bytes to a pixel. The position is not checked,
// so callers must stay within the bitmap.
const unsigned char* pixel(const Bitmap& b, int x, int y) {
  return b.getPixels() + (static_cast<size_t>(y) * b.getWidth() + x) * 4;
}

bool isBackground(const Bitmap& b, int x, int y) {
  const unsigned char* p = pixel(b, x, y);  // RGBA
  return p[0] == 0x10 && p[1] == 0x20 && p[2] == 0x30 && p[3] == 0xFF;
}

TEST(PageRenderingHelper, MarginsAroundTheContent) {
  // The content area is 400 - 2 * 37 = 326 by 600 - 2 * 17 = 566, the exact size of the source. It
  // covers columns 37 to 362 and rows 17 to 582.
  const RenderingSettings s = pageSettings(400, 600, 37, 17);
  const auto source = pattern(326, 566, 4);
  Bitmap bitmap(400, 600);
  ASSERT_TRUE(PageRenderingHelper::renderPage(source.data(), source.size(), G::eColorByteOrderRGBX,
                                              326, 566, bitmap, G::eColorByteOrderRGBA, s, 4,
                                              false));
  EXPECT_EQ(bitmap.getColorByteOrder(), G::eColorByteOrderRGBA);
  // Mismatches are counted and checked once, because an expectation per pixel could print 240000
  // failures.
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 400; ++x) {
      const bool inside = x >= 37 && x < 363 && y >= 17 && y < 583;
      if (!inside) {
        wrong += !isBackground(bitmap, x, y);
        continue;
      }
      // The source's fourth byte is 7, but its order is RGBX, where that byte carries no alpha, so
      // the page must show 0xFF. The expected colours are cut to a byte because the source wraps
      // too: x 300 is stored as 44.
      const unsigned char* p = pixel(bitmap, x, y);
      const int sx = x - 37, sy = y - 17;
      wrong += p[0] != static_cast<unsigned char>(sx) || p[1] != static_cast<unsigned char>(sy) ||
               p[2] != static_cast<unsigned char>(sx + sy) || p[3] != 0xFF;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(PageRenderingHelper, CentredCoverIsUprightAndOpaque) {
  const RenderingSettings s = pageSettings(400, 600, 37, 17);
  const auto source = pattern(100, 50, 3);  // bottom-up, BGR
  Bitmap bitmap(400, 600);
  ASSERT_TRUE(PageRenderingHelper::renderPage(source.data(), source.size(), G::eColorByteOrderBGRX,
                                              100, 50, bitmap, G::eColorByteOrderRGBA, s, 3, true));
  // The cover is centred at (400 - 100) / 2 = 150 and (600 - 50) / 2 = 275, so it fills columns
  // 150 to 249 and rows 275 to 324. Each of the four points lies just outside one edge: left, top,
  // right and bottom.
  EXPECT_TRUE(isBackground(bitmap, 149, 275));
  EXPECT_TRUE(isBackground(bitmap, 150, 274));
  EXPECT_TRUE(isBackground(bitmap, 250, 300));
  EXPECT_TRUE(isBackground(bitmap, 150, 325));
  // Page row 275 holds the last source row; BGR bytes became R, G, B.
  for (int y = 275; y < 325; ++y) {
    // Source column 3 holds the bytes 3, sy and 3 + sy, which are blue, green and red, so the 3
    // ends up in the third byte of the RGBA page. The rows are turned over: page row 275 shows
    // source row 49 and page row 324 shows source row 0.
    const unsigned char* p = pixel(bitmap, 150 + 3, y);
    const int sy = 49 - (y - 275);
    EXPECT_EQ(p[2], 3) << y;
    EXPECT_EQ(p[1], sy) << y;
    EXPECT_EQ(p[0], 3 + sy) << y;
    EXPECT_EQ(p[3], 0xFF);
  }
}

TEST(PageRenderingHelper, RefusesBadArgumentsAndLeavesPixels) {
  const RenderingSettings s = pageSettings(400, 600, 37, 17);
  const auto wide = pattern(401, 10, 4);
  const auto small = pattern(10, 10, 4);
  // Each case breaks one condition. The short source passes 399 bytes where 10 rows of 10 pixels
  // at 4 bytes need 400, and 401 columns are one more than the page's width.
  struct Case {
    const char* what;
    const unsigned char* source;
    size_t length;
    int width, height, bpp;
  } cases[] = {
      {"null source", nullptr, 0, 10, 10, 4},
      {"wider than the page", wide.data(), wide.size(), 401, 10, 4},
      {"two bytes per pixel", small.data(), small.size(), 10, 10, 2},
      {"source shorter than its rows", small.data(), small.size() - 1, 10, 10, 4},
      {"negative width", small.data(), small.size(), -1, 10, 4},
  };
  for (const Case& c : cases) {
    Bitmap bitmap(400, 600);
    std::fill(bitmap.getPixels(), bitmap.getPixels() + 400 * 600 * 4, 0x5A);
    EXPECT_FALSE(PageRenderingHelper::renderPage(c.source, c.length, G::eColorByteOrderRGBX,
                                                 c.width, c.height, bitmap, G::eColorByteOrderRGBA,
                                                 s, c.bpp, false))
        << c.what;
    EXPECT_EQ(bitmap.getPixels()[0], 0x5A) << c.what;
    // A successful call sets the bitmap's byte order to the requested RGBA, as
    // MarginsAroundTheContent checks. A refusal must leave the order the bitmap was created with,
    // so the order changes only when the pixels do.
    EXPECT_EQ(bitmap.getColorByteOrder(), G::eColorByteOrderRGBX) << c.what;
  }
}

TEST(PageRenderingHelper, NarrowBitmapAndSmallSourceStayInBounds) {
  const RenderingSettings s = pageSettings(400, 600, 37, 17);
  // A source smaller than the content area: the rest is background.
  const auto source = pattern(20, 30, 4);
  // The bitmap is narrower than the 400 by 600 page but taller, so columns must stop at the
  // bitmap's width and rows at the page's height. The 0x5A fill shows which bytes were never
  // written.
  Bitmap bitmap(200, 700);
  std::fill(bitmap.getPixels(), bitmap.getPixels() + 200 * 700 * 4, 0x5A);
  ASSERT_TRUE(PageRenderingHelper::renderPage(source.data(), source.size(), G::eColorByteOrderRGBA,
                                              20, 30, bitmap, G::eColorByteOrderRGBA, s, 4, false));
  EXPECT_EQ(pixel(bitmap, 37, 17)[0], 0);
  // This is the last source pixel, (19, 29), moved by the margins 37 and 17. The next two points
  // are the first column to its right and the first row below it.
  EXPECT_EQ(pixel(bitmap, 56, 46)[1], 29);
  EXPECT_TRUE(isBackground(bitmap, 57, 17));
  EXPECT_TRUE(isBackground(bitmap, 37, 47));
  EXPECT_TRUE(isBackground(bitmap, 199, 599));
  // Rows past the settings' height are not the page's.
  EXPECT_EQ(pixel(bitmap, 0, 600)[0], 0x5A);
}

TEST(PageRenderingHelper, FullWidthPagesAsOneBlock) {
  // Without side margins the rows are copied as one block: a source of
  // fewer rows than the band leaves the rest background.
  for (int vertical : {0, 3}) {
    // With a vertical margin of 3 the band has 50 - 6 = 44 rows: the 40 source rows fill rows 3 to
    // 42, and row 43 onwards is background. With 0 the source fills rows 0 to 39.
    const RenderingSettings s = pageSettings(60, 50, 0, vertical);
    const auto source = pattern(60, 40, 4);
    Bitmap bitmap(60, 50);
    ASSERT_TRUE(PageRenderingHelper::renderPage(source.data(), source.size(),
                                                G::eColorByteOrderRGBA, 60, 40, bitmap,
                                                G::eColorByteOrderRGBA, s, 4, false));
    int wrong = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        const int sy = y - vertical;
        if (sy < 0 || sy >= 40 || y >= 50 - vertical) {
          wrong += !isBackground(bitmap, x, y);
          continue;
        }
        const unsigned char* p = pixel(bitmap, x, y);
        // The source order here is RGBA, so the fourth byte is real alpha and its 7 must survive
        // the copy. No casts are needed because x + sy stays below 256.
        wrong += p[0] != x || p[1] != sy || p[2] != x + sy || p[3] != 7;
      }
    EXPECT_EQ(wrong, 0) << vertical;
  }
}

TEST(PageRenderingHelper, ConversionCoversOnlyTheWrittenRegion) {
  const RenderingSettings s = pageSettings(100, 50, 0, 0);
  const auto source = pattern(100, 50, 4);
  // The page is 100 columns wide but the bitmap only 60. Swapping red and blue over the page's
  // width would run past the bitmap's rows, touching pixels twice or going beyond the buffer.
  Bitmap bitmap(60, 50);
  ASSERT_TRUE(PageRenderingHelper::renderPage(source.data(), source.size(), G::eColorByteOrderBGRA,
                                              100, 50, bitmap, G::eColorByteOrderRGBA, s, 4,
                                              false));
  // The last pixel of the bitmap has the source bytes 59, 49 and 108 in BGRA order; after one swap
  // red is 108 and blue is 59.
  const unsigned char* p = pixel(bitmap, 59, 49);
  EXPECT_EQ(p[0], static_cast<unsigned char>(59 + 49));
  EXPECT_EQ(p[2], 59);
}

// The colour of a cairo RGB24 surface's pixel as 0xRRGGBB.
uint32_t at(cairo_surface_t* surface, int x, int y) {
  // Cairo requires a flush before the pixels are read directly, as drawing may still be pending.
  // The stride is in bytes, so the row is found before the cast to 32-bit pixels, and the mask
  // drops the top byte, which RGB24 leaves unused.
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

struct Surface {
  Surface(int w, int h)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)), cr(cairo_create(surface)) {
    // White marks what drawing has not touched, so in the band tests a white pixel is page content
    // and a coloured one is margin or spine.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // surface must stay declared before cr, since members are initialised in this order and
  // cairo_create needs the finished surface.
  cairo_surface_t* surface;
  cairo_t* cr;
};

// Facing pages on an 800-pixel page, one-page content width 350 (margins
// 225 each side), 20 between columns: bands 40 wide at 0 and 760 and the
// spine at 390; a spread has no spine and 50-pixel bands.
TEST(PageRenderingHelper, FacingPageAndSpreadBands) {
  RenderingSettings s = pageSettings(800, 100, 225, 10);
  s.setSpaceBetweenColumns(20);
  const uint32_t bg = 0x102030, white = 0xFFFFFF;
  // Two pages of 350 and the space of 20 take 720 of the 800 pixels, leaving 80 / 2 = 40 on each
  // side. The left page covers 40 to 389 and the right one 410 to 759. A spread has no space
  // between its halves, so 800 - 700 leaves 50 on each side.
  struct Case {
    unsigned int type;
    std::vector<std::pair<int, uint32_t>> columns;  // x at mid height → colour
  } cases[] = {
      {IDocumentPage::kPageTypeFixedLayoutFacingPages,
       {{0, bg},
        {39, bg},
        {40, white},
        {389, white},
        {390, bg},
        {409, bg},
        {410, white},
        {759, white},
        {760, bg},
        {799, bg}}},
      {IDocumentPage::kPageTypeFixedLayoutDoublePageSpread,
       {{49, bg}, {50, white}, {395, white}, {749, white}, {750, bg}}},
  };
  for (const Case& c : cases) {
    Surface page(800, 100);
    // Only the bands are painted and no page content is drawn, so each pair of neighbouring
    // columns in the table checks an exact edge.
    PageRenderingHelper::drawMargins(page.cr, s, {0, 0, 800, 100}, 10, 10, 225, 225, c.type);
    for (const auto& [x, colour] : c.columns)
      EXPECT_EQ(at(page.surface, x, 50), colour) << "type " << c.type << " x " << x;
    EXPECT_EQ(at(page.surface, 400, 9), bg);
    EXPECT_EQ(at(page.surface, 300, 10), white);
    EXPECT_EQ(at(page.surface, 300, 90), bg);
  }
  EXPECT_EQ(PageRenderingHelper::getSpineHalfs(IDocumentPage::kPageTypeFixedLayoutFacingPages, s),
            std::make_pair(10, 10));
  // An odd space cannot be halved evenly; the first half takes the extra pixel, and the two still
  // add up to 21.
  s.setSpaceBetweenColumns(21);
  EXPECT_EQ(PageRenderingHelper::getSpineHalfs(IDocumentPage::kPageTypeFixedLayoutFacingPages, s),
            std::make_pair(11, 10));
  EXPECT_EQ(
      PageRenderingHelper::getSpineHalfs(IDocumentPage::kPageTypeFixedLayoutDoublePageSpread, s),
      std::make_pair(0, 0));
}

TEST(PageRenderingHelper, ContextFormDrawsMarginsAndSource) {
  // Margins of 5 and 4 leave 30 by 22 pixels of the 40 by 30 page, the size of the source. It
  // covers columns 5 to 34 and rows 4 to 25, so the points probed are its first and last pixels
  // and one just outside each of those corners.
  const RenderingSettings s = pageSettings(40, 30, 5, 4);
  auto source = pattern(30, 22, 4);
  Surface page(40, 30);
  ASSERT_TRUE(PageRenderingHelper::renderPage(source.data(), source.size(), G::eColorByteOrderRGBX,
                                              30, 22, page.cr, 0, 0, 40, 30, s, 4, false));
  EXPECT_EQ(at(page.surface, 4, 10), 0x102030u);
  EXPECT_EQ(at(page.surface, 5, 4), 0x000000u);    // source (0, 0)
  EXPECT_EQ(at(page.surface, 34, 25), 0x1D1532u);  // source (29, 21)
  EXPECT_EQ(at(page.surface, 35, 26), 0x102030u);
  // A target of zero width leaves nothing to draw and counts as success, unlike a null source or
  // one of 10 bytes where 30 * 22 * 4 = 2640 are needed.
  EXPECT_TRUE(PageRenderingHelper::renderPage(source.data(), source.size(), G::eColorByteOrderRGBX,
                                              30, 22, page.cr, 0, 0, 0, 30, s, 4, false));
  EXPECT_FALSE(PageRenderingHelper::renderPage(nullptr, 0, G::eColorByteOrderRGBX, 30, 22, page.cr,
                                               0, 0, 40, 30, s, 4, false));
  EXPECT_FALSE(PageRenderingHelper::renderPage(source.data(), 10, G::eColorByteOrderRGBX, 30, 22,
                                               page.cr, 0, 0, 40, 30, s, 4, false));
}

// A loader standing for the version-8 one: a fixed list of properties.
class Properties : public VLX::ReaderInternal::IFragmentLoader {
 public:
  explicit Properties(std::vector<std::string> list) : list_(std::move(list)) {}
  VLX::ReaderInternal::SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf()
      const override {
    VLX::ReaderInternal::SkeletonPageMetadata m;
    m.skeletonId = 3;
    m.properties = std::make_shared<const std::vector<std::string>>(list_);
    return m;
  }

 private:
  std::vector<std::string> list_;
};

// Supplies just the two facts about a book that the page type tests vary. Direction 1 means left
// to right and 0 right to left, as in the WritingModes test.
class Info : public fixturekind::FixtureInfo {
 public:
  Info(bool fixed, int direction) : fixed_(fixed), direction_(direction) {}
  bool isFixedLayout() const override { return fixed_; }
  int getReadingDirection() const override { return direction_; }

 private:
  bool fixed_;
  int direction_;
};

TEST(PageRenderingHelper, PageTypeTable) {
  const Info ltr(true, 1), rtl(true, 0), reflowable(false, 1);
  // Reading direction swaps the sides: facing-page-left gives 12 from left to right and 20 from
  // right to left, and facing-page-right the reverse. Contradictory pairs, such as both sides at
  // once or a spread with a facing page, fall back to 2, the type of a page with no properties. A
  // list holding only an unknown name gives 0 instead. In a reflowable book the properties are
  // ignored and the type is 1.
  struct Case {
    const Info* info;
    std::vector<std::string> properties;
    unsigned int type;
  } cases[] = {
      {&ltr, {"facing-page-left"}, 12},
      {&rtl, {"facing-page-left"}, 20},
      {&ltr, {"facing-page-right"}, 20},
      {&rtl, {"facing-page-right"}, 12},
      {&ltr, {"layout-blank"}, 36},
      {&ltr, {"facing-page-left", "layout-blank"}, 76},
      {&ltr, {"facing-page-left", "facing-page-right"}, 2},
      {&ltr, {"page-spread-left"}, 384},
      {&rtl, {"page-spread-left"}, 640},
      {&ltr, {"page-spread-right"}, 640},
      {&ltr, {"page-spread-left", "page-spread-right"}, 2},
      {&ltr, {"page-spread-left", "facing-page-left"}, 2},
      {&ltr, {"something-else"}, 0},
      {&ltr, {}, 2},
      {&reflowable, {"facing-page-left"}, 1},
  };
  for (const Case& c : cases) {
    const Properties loader(c.properties);
    std::string list;
    for (const std::string& p : c.properties) list += p + " ";
    EXPECT_EQ(PageRenderingHelper::getPageType(false, *c.info, &loader), c.type) << list;
  }
  // Passing true as the first argument gives the cover type and needs no loader.
  EXPECT_EQ(PageRenderingHelper::getPageType(true, ltr, nullptr), 1024u);
  // Having no loader is not the same as a loader with an empty list: the first gives 0, the second
  // 2. A reflowable book gives 1 either way.
  EXPECT_EQ(PageRenderingHelper::getPageType(false, ltr, nullptr), 0u);
  EXPECT_EQ(PageRenderingHelper::getPageType(false, reflowable, nullptr), 1u);
}

}  // namespace

namespace {

// The names are matched exactly, including case. Only the two listed modes ending in "rl" give 0;
// null, an empty text and "Vertical-RL" all fall back to 1, left to right.
TEST(WritingModes, ReadingDirectionOfAVersion8Book) {
  using VLX::ReaderInternal::Tavo8WritingModes;
  const struct {
    const char* mode;
    int direction;
  } cases[] = {
      {"vertical-rl", 0}, {"horizontal-rl", 0}, {"horizontal-lr", 1}, {"vertical-lr", 1}, {"", 1},
      {nullptr, 1},       {"Vertical-RL", 1}};
  for (const auto& c : cases)
    EXPECT_EQ(Tavo8WritingModes::readingDirection(c.mode), c.direction)
        << (c.mode ? c.mode : "null");
}

}  // namespace
