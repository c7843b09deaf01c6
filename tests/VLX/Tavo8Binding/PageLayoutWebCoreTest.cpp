// The version-8 page's arithmetic as tables: single and two-page sizes,
// the two-page decision and the page type it gives, the cover's size and
// place, first and last positions and the page snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VLX/Pages/TestPage.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/DocumentPageLayoutWebCore.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/TablePageElementWebCore.h"
#include "VLX/ReaderInternal/TogglablePageElementWebCore.h"
#include "VLX/ReaderInternal/WordPageElement.h"

namespace page_layout_webcore_test {
namespace {

using VLX::Reader::IDocumentPage;
using VLX::ReaderInternal::PageElementBoundary;
using VLX::ReaderInternal::PositionUtils;
namespace rl = VLX::ReaderInternal;

TEST(PageLayoutWebCore, SingleAndPairSizes) {
  // The size loses the margins on both sides, 600 - 2 * 10 = 580 and 800 - 2 * 20 = 760, but the
  // scale comes from the full screen: the smaller of 600 / 1200 = 0.5 and 800 / 1200.
  const rl::SingleLayout single = rl::computeSingleLayout(600, 800, 10, 20, 1200, 1200);
  EXPECT_EQ(single, (rl::SingleLayout{580, 760, 10, 20, 0.5}));
  // The scale is the smaller of half the width without the gap over the page's width, and the
  // height over its height. In the last row 500.5 / 700 = 0.715 gives 500.5 x 643.5, floored to
  // 500 x 643. The leftovers, 1 across and 257 down, are halved and rounded up to 1 and 129.
  const struct {
    int w, h, gap, ow, oh;
    rl::PairLayout want;
  } pairs[] = {
      // Width-bound: each page 300 of 1200 x 0.25; no room left over.
      {600, 800, 0, 1200, 1600, {300, 400, 0, 200, 0.25}},
      // A gap between facing pages narrows both.
      {620, 800, 20, 1200, 1600, {300, 400, 0, 200, 0.25}},
      // Height-bound: pages centred across, left offset rounded up.
      {1001, 600, 0, 400, 600, {400, 600, 101, 0, 1.0}},
      // Fractional sizes are floored.
      {1001, 900, 0, 700, 900, {500, 643, 1, 129, 0.715}},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h));
    // Fields are compared one by one, so a failure names the one that is off, and the scale gets a
    // comparison that tolerates rounding in the last digits.
    const rl::PairLayout got = rl::computePairLayout(p.w, p.h, p.gap, p.ow, p.oh);
    EXPECT_EQ(got.pageWidth, p.want.pageWidth);
    EXPECT_EQ(got.pageHeight, p.want.pageHeight);
    EXPECT_EQ(got.left, p.want.left);
    EXPECT_EQ(got.top, p.want.top);
    EXPECT_DOUBLE_EQ(got.scale, p.want.scale);
  }
}

TEST(PageLayoutWebCore, TwoPageDecisionAndPageType) {
  const unsigned spreadFirst = IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst;
  const unsigned spreadSecond = IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadSecond;
  const unsigned faceFirst = IDocumentPage::kPageTypeFixedLayoutFacingPageFirst;
  const unsigned faceSecond = IDocumentPage::kPageTypeFixedLayoutFacingPageSecond;
  const unsigned blank = IDocumentPage::kPageTypeFixedLayoutFacingPagesBlankPageAny;
  const unsigned single = IDocumentPage::kPageTypeFixedLayoutSingle;
  const unsigned spread = IDocumentPage::kPageTypeFixedLayoutDoublePageSpread;
  const unsigned facing = IDocumentPage::kPageTypeFixedLayoutFacingPages;
  // Types are bit flags. A pair needs the first half as primary and the second half as second; the
  // same halves swapped give 0, which means shown alone. A blank page can stand in for either
  // facing half, and its own flag does not appear in the resulting type.
  const struct {
    unsigned primary, second, renderAs, pageType;
  } cases[] = {
      {spread | spreadFirst, spread | spreadSecond, spread, spread | spreadFirst | spreadSecond},
      {facing | faceFirst, facing | faceSecond, facing, facing | faceFirst | faceSecond},
      {blank, facing | faceSecond, facing, facing | faceFirst | faceSecond},
      {facing | faceFirst, blank, facing, facing | faceFirst | faceSecond},
      // Neither a spread nor a facing pair: shown alone with its own type.
      {spread | spreadFirst, facing | faceSecond, 0, spread | spreadFirst},
      {facing | faceSecond, facing | faceFirst, 0, facing | faceSecond},
      {single, single, 0, single},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.primary) + " + " + std::to_string(c.second));
    // The decision feeds the next call: a pair's type carries both the first and second flags,
    // while 0 falls back to the primary page's own type.
    const unsigned renderAs = rl::renderAsType(c.primary, c.second);
    EXPECT_EQ(renderAs, c.renderAs);
    EXPECT_EQ(rl::pageTypeOf(renderAs, c.primary), c.pageType);
  }
}

TEST(PageLayoutWebCore, CoverSizeAndPlace) {
  // The image shrinks by the tighter of the two ratios and is never enlarged. For 100 x 120 in a
  // box of 360 x 100 the ratio is 100 / 120, so the width is 83.3, cut to 83.
  const struct {
    int boxW, boxH, iw, ih, w, h;
  } cases[] = {
      {360, 540, 600, 800, 360, 480},  // width-bound, scaled down
      {360, 300, 600, 800, 225, 300},  // height-bound
      {360, 540, 100, 120, 100, 120},  // smaller than the box: kept
      {360, 100, 100, 120, 83, 100},   // only taller than the box
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    ASSERT_TRUE(rl::fitCover(c.boxW, c.boxH, c.iw, c.ih, w, h));
    EXPECT_EQ(w, c.w) << c.boxW << "x" << c.boxH;
    EXPECT_EQ(h, c.h) << c.boxW << "x" << c.boxH;
  }
  int w = 0, h = 0;
  // An image without width has no ratio to scale by, so the call reports failure.
  EXPECT_FALSE(rl::fitCover(360, 540, 0, 800, w, h));
  // The 600 x 800 cover on a 400 x 600 page with margins 20 and 30.
  ASSERT_TRUE(rl::fitCover(400 - 2 * 20, 600 - 2 * 30, 600, 800, w, h));
  // The cover is centred on the whole page: (400 - 360) / 2 = 20 and (600 - 480) / 2 = 60.
  EXPECT_EQ(rl::placeCover(400, 600, w, h), ZTM::Foundation::Rectangle(20, 60, 360, 480));
  // A cover larger than the page gets a negative origin. Half of -21 is -10.5 and must become -11,
  // where plain integer division would give -10.
  EXPECT_EQ(rl::placeCover(100, 100, 121, 121), ZTM::Foundation::Rectangle(-11, -11, 121, 121));
}

// The framework's page with nothing of its own.
struct Page : testpages::TestPage {
  Page() : TestPage(-1, -1) {}
};

struct Horizontal : rl::IPageViewerWebCore {
  bool isHorizontal() const override { return true; }
  void shiftTable(int32_t, int) override {}
  void toggleActiveRegion(const char*, const char*, bool) override {}
};

PageElementBoundary box() {
  return PageElementBoundary("", ZTM::Foundation::Rectangle(), false);
}
VLX::Reader::Position at(long long p) {
  return PositionUtils::createPosition(p);
}

TEST(PageLayoutWebCore, PositionsAndSnapshotOfThePageElements) {
  Horizontal viewer;
  Page page;
  // A page without elements reports -1 for both positions and an empty snapshot.
  EXPECT_EQ(rl::firstContentPosition(page.getElements()), -1);
  EXPECT_EQ(rl::lastElementEnd(page.getElements()), -1);
  EXPECT_TRUE(rl::buildPageSnapshot(page.getElements()).empty());
  // This table has a start beyond 32 bits and a negative shift, and the later one has small
  // positive values, so the snapshot is tested with both.
  page.addElement(new rl::TablePageElementWebCore(at(0x100000005LL), at(0x100000009LL), box(), -7,
                                                  0, -20, 10, 10, &viewer));
  page.addElement(
      new rl::TogglablePageElementWebCore(at(3), at(4), box(), "s", "t", 0, false, &viewer));
  // This image is third in the list, after a table and a region, yet its position 12 is the first
  // content position.
  page.addElement(new rl::ImagePageElement("img", box(), at(12), at(12)));
  page.addElement(
      new rl::TablePageElementWebCore(at(40), at(90), box(), 25, 50, 0, 10, 10, &viewer));
  page.addElement(new rl::WordPageElement(at(91), at(95), box()));
  // Tables and regions do not count as the page's first content.
  EXPECT_EQ(rl::firstContentPosition(page.getElements()), 12);
  // The end comes from the last element in the list and is not the largest end: the first table
  // ends far higher, at 0x100000009.
  EXPECT_EQ(rl::lastElementEnd(page.getElements()), 95);
  const std::vector<uint8_t> snapshot = rl::buildPageSnapshot(page.getElements());
  const uint8_t want[] = {'V',  'e',  'n',  'Q',  1,  0, 0, 0, 1,  0, 0, 0,
                          1,    0,    0,    0,    16, 0, 0, 0, 5,  0, 0, 0,
                          0xF9, 0xFF, 0xFF, 0xFF, 40, 0, 0, 0, 25, 0, 0, 0};
  // A wrong length stops the test here, before the bytes are compared.
  ASSERT_EQ(snapshot.size(), 36u);
  EXPECT_EQ(snapshot, std::vector<uint8_t>(std::begin(want), std::end(want)));
}

}  // namespace
}  // namespace page_layout_webcore_test
