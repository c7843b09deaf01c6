/*
 * Works out page geometry, page pairing, positions and snapshot bytes from plain numbers and
 * element lists, without touching a viewer or keeping state between calls. Sizes and types come in
 * as arguments and results go back by value or through references, so the functions can be called
 * in any order. The one fixed link is that renderAsType decides the pairing and pageTypeOf then
 * turns that decision into the page's type. Missing content is reported as -1, false, 0 or an
 * empty vector.
 */
#include "VLX/ReaderInternal/DocumentPageLayoutWebCore.h"

#include <algorithm>
#include <cmath>

#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/ITablePageElement.h"
#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace ReaderInternal {

using Reader::IDocumentPage;
using Reader::IPageElement;

namespace {

constexpr uint32_t kPsiVersionWebCore = 1;
constexpr uint32_t kLargeTableData = 1;

// Appends the lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02
// 01.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Tables are not in this mask, so a table element never supplies a first or earliest position by
// itself.
constexpr unsigned int kLayoutContentElementTypes =
    IPageElement::eElementWord | IPageElement::eElementImage | IPageElement::eElementAudio |
    IPageElement::eElementVideo | IPageElement::eElementCharacter | IPageElement::eElementPlugin;

long long layoutPositionOf(const Reader::Position& p) {
  return p.getData().getInt64();
}

}  // namespace

// The content box loses the margins but the scale is taken from the whole page. For a 600 x 800
// page with margins 20 and 30 and an original of 1200 x 1600, the box is 560 x 740 and the scale
// 0.5.
SingleLayout computeSingleLayout(int width, int height, int horizontalMargin, int verticalMargin,
                                 int originalWidth, int originalHeight) {
  SingleLayout layout;
  layout.contentWidth = width - 2 * horizontalMargin;
  layout.contentHeight = height - 2 * verticalMargin;
  layout.horizontalMargin = horizontalMargin;
  layout.verticalMargin = verticalMargin;
  layout.scale = std::min(double(width) / originalWidth, double(height) / originalHeight);
  return layout;
}

// For width 1000, height 300, gap 20 and an original of 400 x 600, the scale is min(1.225, 0.5) =
// 0.5, each page is 200 x 300, left is 290 and top 0. The right page then starts at 510, 20 after
// the left one ends.
PairLayout computePairLayout(int width, int height, int gap, int originalWidth,
                             int originalHeight) {
  PairLayout layout;
  layout.scale =
      std::min(double(width - gap) / (2.0 * originalWidth), double(height) / originalHeight);
  layout.pageWidth = static_cast<int>(std::floor(originalWidth * layout.scale));
  layout.pageHeight = static_cast<int>(std::floor(originalHeight * layout.scale));
  // Rounding up moves both pages inwards, since the right page's place is derived from left. At
  // width 1001 the example's 290.5 becomes 291 and the space between the pages shrinks to 19.
  layout.left = static_cast<int>(std::ceil((width - gap - 2.0 * layout.pageWidth) / 2));
  layout.top = static_cast<int>(std::ceil((height - double(layout.pageHeight)) / 2));
  return layout;
}

// Order matters: primary must be the first half and second the second half, so swapped arguments
// give 0. A blank page can stand in for either half of facing pages, but not for half of a spread.
unsigned int renderAsType(unsigned int primary, unsigned int second) {
  if ((primary & IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst) &&
      (second & IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadSecond))
    return IDocumentPage::kPageTypeFixedLayoutDoublePageSpread;
  const unsigned int blank = IDocumentPage::kPageTypeFixedLayoutFacingPagesBlankPageAny;
  if ((primary & (blank | IDocumentPage::kPageTypeFixedLayoutFacingPageFirst)) &&
      (second & (blank | IDocumentPage::kPageTypeFixedLayoutFacingPageSecond)))
    return IDocumentPage::kPageTypeFixedLayoutFacingPages;
  return 0;
}

unsigned int pageTypeOf(unsigned int renderAs, unsigned int primary) {
  if (renderAs == IDocumentPage::kPageTypeFixedLayoutDoublePageSpread)
    return renderAs | IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadFirst |
           IDocumentPage::kPageTypeFixedLayoutDoublePageSpreadSecond;
  if (renderAs == IDocumentPage::kPageTypeFixedLayoutFacingPages)
    return renderAs | IDocumentPage::kPageTypeFixedLayoutFacingPageFirst |
           IDocumentPage::kPageTypeFixedLayoutFacingPageSecond;
  return primary;
}

// Shrinks to the box's width, then to its height, and never enlarges. A 1000 x 2000 image in a 600
// x 800 box has ratio 2 and a fitted height of 1200, which exceeds 800, so the result is 400 x
// 800.
bool fitCover(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int& width,
              int& height) {
  if (imageWidth == 0) return false;
  const float ratio = static_cast<float>(imageHeight) / static_cast<float>(imageWidth);
  int fittedHeight = boxWidth < imageWidth ? static_cast<int>(boxWidth * ratio) : imageHeight;
  width = boxHeight < fittedHeight ? static_cast<int>(boxHeight / ratio)
                                   : std::min(boxWidth, imageWidth);
  height = std::min(boxHeight, fittedHeight);
  return true;
}

ZTM::Foundation::Rectangle placeCover(int pageWidth, int pageHeight, int width, int height) {
  // Halves rounded down, also for a cover larger than the page.
  auto half = [](int v) { return static_cast<int>(std::floor(v / 2.0)); };
  return ZTM::Foundation::Rectangle(half(pageWidth - width), half(pageHeight - height), width,
                                    height);
}

long long firstContentPosition(const ZTM::Foundation::IArray<IPageElement>& elements) {
  for (unsigned long i = 0; i < elements.getCount(); ++i)
    if (elements.getItem(i).getType() & kLayoutContentElementTypes)
      return layoutPositionOf(elements.getItem(i).getId());
  return -1;
}

long long earliestContentPosition(const ZTM::Foundation::IArray<IPageElement>& elements) {
  long long earliest = -1;
  for (unsigned long i = 0; i < elements.getCount(); ++i)
    if (elements.getItem(i).getType() & kLayoutContentElementTypes) {
      const long long at = layoutPositionOf(elements.getItem(i).getId());
      // A negative value means nothing has been found yet, so the first match is taken
      // unconditionally.
      if (earliest < 0 || at < earliest) earliest = at;
    }
  return earliest;
}

long long lastElementEnd(const ZTM::Foundation::IArray<IPageElement>& elements) {
  // Without this check the unsigned count minus one would wrap to a huge index.
  if (elements.getCount() == 0) return -1;
  return layoutPositionOf(elements.getItem(elements.getCount() - 1).getEndId());
}

std::vector<uint8_t> buildPageSnapshot(const ZTM::Foundation::IArray<IPageElement>& elements) {
  // The records are gathered first because their total length has to be written ahead of them. Two
  // tables give 16 bytes of records and a snapshot of 36 bytes.
  std::vector<uint8_t> tables;
  for (unsigned long i = 0; i < elements.getCount(); ++i) {
    const IPageElement& element = elements.getItem(i);
    if (element.getType() != IPageElement::eElementTable) continue;
    const auto* table = static_cast<const Reader::ITablePageElement*>(
        element.getUnsafeItem(IPageElement::eElementTable));
    if (!table) continue;
    putU32(tables, static_cast<uint32_t>(layoutPositionOf(element.getId())));
    // A negative shift keeps its two's complement bits, so -5 is stored as FB FF FF FF.
    putU32(tables, static_cast<uint32_t>(table->getHorizontalShift()));
  }
  std::vector<uint8_t> out;
  if (tables.empty()) return out;
  out = {'V', 'e', 'n', 'Q'};
  putU32(out, kPsiVersionWebCore);
  putU32(out, 1);
  putU32(out, kLargeTableData);
  putU32(out, static_cast<uint32_t>(tables.size()));
  out.insert(out.end(), tables.begin(), tables.end());
  return out;
}

}  // namespace ReaderInternal
}  // namespace VLX
