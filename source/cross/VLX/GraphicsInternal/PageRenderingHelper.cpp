/*
 * Composes a page in two ways that share one margin calculation and one set of source checks. The
 * bitmap path works entirely in the source's byte order: it paints the top band, the content rows
 * with their side margins and the bottom band, then converts the painted area to the target order.
 * The context path paints the margin bands and then blits the image between them. Separately, page
 * properties are turned into type bits, combined and then cleared of contradictions. No state is
 * kept between calls.
 */
#include "VLX/GraphicsInternal/PageRenderingHelper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "VLX/Graphics/RGBColor.h"
#include "VLX/GraphicsInternal/BitmapUtils.h"
#include "VLX/GraphicsInternal/NativeGCHelper.h"
#include "VLX/ReaderInternal/PageSpreadProperties.h"

namespace VLX {
namespace GraphicsInternal {

namespace {

using Reader::IDocumentPage;
using ZTM::Foundation::Rectangle;

// Pixel distances from the page's edges to the content. `left` and `top` also serve as offsets
// when page coordinates are mapped back to source columns and rows.
struct Margins {
  int top;
  int bottom;
  int left;
  int right;
};

// Plain pages take their margins from the settings, whatever the source's size, so the source may
// be smaller or larger than the area left between them. Centred pages ignore the settings' margins
// and derive them from the leftover space; callers reject a larger source first, which keeps these
// from going negative.
Margins marginsOf(const Reader::IRenderingSettings& settings, int sourceWidth, int sourceHeight,
                  bool centered) {
  const int width = settings.getWidth();
  const int height = settings.getHeight();
  if (!centered) {
    const int h = settings.getHorizontalMargin();
    const int v = settings.getVerticalMargin();
    return {v, v, h, h};
  }
  // An odd remainder goes to the right and bottom.
  const int left = (width - sourceWidth) / 2;
  // A page 101 high with a source of 50 gives top 25 and bottom 26, so both margins and the source
  // add up to the page exactly.
  const int top = (height - sourceHeight) / 2;
  return {top, height - sourceHeight - top, left, width - sourceWidth - left};
}

// Half of `n` rounded up, for negative values too: 5 gives 3, and -3 gives -1.
int ceilHalf(int n) {
  return n >= 0 ? (n + 1) / 2 : -((-n) / 2);
}

// The sizes are tested before the length because sourceBytes answers 0 for bad sizes, which any
// length would satisfy. A width or height of 0 passes and leaves a page of background only.
bool acceptable(const unsigned char* source, size_t sourceLength, int sourceWidth, int sourceHeight,
                int bytesPerPixel) {
  if (!source || sourceWidth < 0 || sourceHeight < 0) return false;
  if (bytesPerPixel != 3 && bytesPerPixel != 4) return false;
  return sourceLength >= PageRenderingHelper::sourceBytes(sourceWidth, sourceHeight, bytesPerPixel);
}

// Copies `count` source pixels into 32-bit pixels; three-byte pixels get an
// opaque fourth byte and keep the source's byte order.
void copyPixels(unsigned char* out, const unsigned char* in, int count, int bytesPerPixel) {
  if (bytesPerPixel == 4) {
    std::memcpy(out, in, static_cast<size_t>(count) * 4);
    return;
  }
  for (int i = 0; i < count; ++i, in += 3, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 0xFF;
  }
}

// `from` and `to` are pixel columns, and their distance must not exceed the size of `line`.
// Copying starts at the line's first entry whatever `from` is, since all entries hold the same
// colour.
void fillPixels(unsigned char* out, const std::vector<uint32_t>& line, int from, int to) {
  if (to > from)
    std::memcpy(out + static_cast<size_t>(from) * 4, line.data(),
                static_cast<size_t>(to - from) * 4);
}

}  // namespace

size_t PageRenderingHelper::sourceBytes(int sourceWidth, int sourceHeight, int bytesPerPixel) {
  if (sourceWidth < 0 || sourceHeight < 0 || bytesPerPixel < 1) return 0;
  // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 pixels of 3 bytes are
  // 15, stored as 16. Widening before the multiplication keeps it out of int range limits. The
  // last row's padding counts as well.
  const size_t row =
      (static_cast<size_t>(sourceWidth) * static_cast<size_t>(bytesPerPixel) + 3) & ~size_t{3};
  return row * static_cast<size_t>(sourceHeight);
}

bool PageRenderingHelper::renderPage(const unsigned char* source, size_t sourceLength,
                                     Graphics::EColorByteOrder sourceOrder, int sourceWidth,
                                     int sourceHeight, Graphics::IBitmap& bitmap,
                                     Graphics::EColorByteOrder targetOrder,
                                     const Reader::IRenderingSettings& settings, int bytesPerPixel,
                                     bool centered) {
  const int width = settings.getWidth();
  const int height = settings.getHeight();
  if (!acceptable(source, sourceLength, sourceWidth, sourceHeight, bytesPerPixel)) return false;
  if (sourceWidth > width || sourceHeight > height) return false;
  unsigned char* pixels = bitmap.getPixels();
  if (!pixels) return false;
  // Everything up to the final conversion is written in the source's order, so the bitmap is
  // labelled with that order first.
  bitmap.setColorByteOrder(sourceOrder);

  const int bitmapWidth = std::max(0, bitmap.getWidth());
  const int bitmapHeight = std::max(0, bitmap.getHeight());
  // `cw` and `ch` bound every write: the part of the page that the bitmap can hold. The stride
  // below uses the bitmap's full width instead, so a wider bitmap keeps its extra columns.
  const int cw = std::max(0, std::min(width, bitmapWidth));
  const int ch = std::max(0, std::min(height, bitmapHeight));
  const size_t stride = static_cast<size_t>(bitmapWidth) * 4;
  const size_t sourceStride =
      (static_cast<size_t>(sourceWidth) * static_cast<size_t>(bytesPerPixel) + 3) & ~size_t{3};

  std::vector<uint32_t> line;
  try {
    // One row of background, encoded in the source's order so that the conversion at the end
    // treats it like the page pixels.
    line.assign(static_cast<size_t>(cw),
                Graphics::RGBColor(settings.getBackgroundColor()).asUint32(sourceOrder));
  } catch (const std::bad_alloc&) {
    return false;
  }

  const Margins m = marginsOf(settings, sourceWidth, sourceHeight, centered);
  // Rows below r0 are top margin, r0 up to r1 content, and r1 up to ch bottom margin. With height
  // 800, margins of 20 and a bitmap 600 high, r0 is 20 and r1 is 600, so no bottom band is drawn.
  // Using r0 as the lower limit of r1 leaves the content empty, not reversed, when the margins
  // exceed the page.
  const int r0 = std::clamp(m.top, 0, ch);
  const int r1 = std::clamp(std::min(bitmapHeight, height - m.bottom), r0, ch);
  for (int r = 0; r < r0; ++r) fillPixels(pixels + stride * r, line, 0, cw);

  const int contentFrom = std::clamp(m.left, 0, cw);
  const int contentTo = std::clamp(std::min(cw, width - m.right), contentFrom, cw);
  // A page without side margins whose source rows lie as the bitmap's:
  // the band is one block (a single copy streams past the cache).
  int r = r0;
  // Equal widths at 4 bytes per pixel make both strides equal, which the block copy relies on.
  // Centred images are excluded because their rows must be reversed, and a negative top margin
  // because the copy's first source row would have to be adjusted.
  if (!centered && bytesPerPixel == 4 && m.left == 0 && contentFrom == 0 && contentTo == cw &&
      cw == bitmapWidth && sourceWidth == bitmapWidth && m.top >= 0) {
    // Only rows the source has are copied. With top 10, 700 source rows and r1 at 790 this is 700,
    // and the loop below fills rows 710 to 789 with background.
    const int rows = std::min(r1, m.top + sourceHeight) - r0;
    if (rows > 0) {
      std::memcpy(pixels + stride * r0, source + sourceStride * static_cast<size_t>(r0 - m.top),
                  stride * static_cast<size_t>(rows));
      r += rows;
    }
  }
  for (; r < r1; ++r) {
    unsigned char* row = pixels + stride * r;
    fillPixels(row, line, 0, contentFrom);
    // A centred source is stored bottom-up, so the last content row takes source row 0: with r0 25
    // and r1 75, row 25 reads source row 49 and row 74 reads row 0.
    const int sourceRow = centered ? r1 - 1 - r : r - m.top;
    // Columns or rows the source does not have stay background.
    int copied = 0;
    if (sourceRow >= 0 && sourceRow < sourceHeight) {
      // A negative left margin cuts off source columns: at -8, contentFrom is 0 and copying starts
      // at source column 8, with 8 fewer columns available.
      copied = std::min(contentTo - contentFrom, sourceWidth - (contentFrom - m.left));
      copied = std::max(0, copied);
      const unsigned char* in = source + sourceStride * static_cast<size_t>(sourceRow) +
                                static_cast<size_t>(contentFrom - m.left) * bytesPerPixel;
      copyPixels(row + static_cast<size_t>(contentFrom) * 4, in, copied, bytesPerPixel);
    }
    fillPixels(row, line, contentFrom + copied, cw);
  }
  for (int r = r1; r < ch; ++r) fillPixels(pixels + stride * r, line, 0, cw);

  // Must come last, after every pixel is in the source's order, and covers only the area painted
  // above.
  convertBitmap(bitmap, targetOrder, 0, 0, cw, ch);
  return true;
}

bool PageRenderingHelper::renderPage(const unsigned char* source, size_t sourceLength,
                                     Graphics::EColorByteOrder sourceOrder, int sourceWidth,
                                     int sourceHeight, Graphics::NativeGraphicsContext context,
                                     int clipX, int clipY, int clipWidth, int clipHeight,
                                     const Reader::IRenderingSettings& settings, int bytesPerPixel,
                                     bool centered) {
  if (!source) return false;
  // Answered before the sizes and length are judged, so an empty clip gives true even with a
  // source that would be refused below.
  if (clipWidth < 1 || clipHeight < 1) return true;
  if (!acceptable(source, sourceLength, sourceWidth, sourceHeight, bytesPerPixel)) return false;
  if (sourceWidth > settings.getWidth() || sourceHeight > settings.getHeight()) return false;
  const Margins m = marginsOf(settings, sourceWidth, sourceHeight, centered);
  const Rectangle clip(clipX, clipY, clipWidth, clipHeight);
  // Bands and image use the same margins, so the image's corner meets the inner edges of the top
  // and left bands.
  drawMargins(context, settings, clip, m.top, m.bottom, m.left, m.right,
              IDocumentPage::kPageTypeUnknown);
  NativeGCHelper().blitRGBBuffer(context, clip, source, sourceOrder, sourceWidth, sourceHeight,
                                 m.left, m.top, bytesPerPixel, centered);
  return true;
}

void PageRenderingHelper::drawMargins(Graphics::NativeGraphicsContext context,
                                      const Reader::IRenderingSettings& settings,
                                      const Rectangle& clip, int top, int bottom, int left,
                                      int right, unsigned int pageType) {
  const Graphics::IColor& color = settings.getBackgroundColor();
  const NativeGCHelper gc;
  auto fill = [&](int x, int y, int w, int h) {
    gc.fillRectangle(context, clip, Rectangle(x, y, w, h), color.getRed(), color.getGreen(),
                     color.getBlue());
  };
  const int width = settings.getWidth();
  const int height = settings.getHeight();
  if (!(pageType & IDocumentPage::kPageTypeFixedLayoutFacingPagesOrDoublePageSpread)) {
    fill(0, 0, width, top);
    fill(0, top, left, height - bottom);
    fill(width - right, top, right, height - bottom);
    fill(0, height - bottom, width, bottom);
    return;
  }
  const bool facing = pageType & IDocumentPage::kPageTypeFixedLayoutFacingPages;
  // The width of one of the two pages, so the calculations below count it twice.
  const int content = width - right - left;
  int spine = facing ? settings.getSpaceBetweenColumns() : 0;
  // The spine gets at most what the two pages leave over. With width 1000 and content 480, a spine
  // of 20 stays and each outer band is 10; a spine of 60 shrinks to 40 and the outer bands vanish.
  if (width <= spine + 2 * content) spine = std::max(0, width - 2 * content);
  const int outer = ceilHalf(width - 2 * content - spine);
  // Top and bottom are evened out here: 10 and 15 give two bands of 13.
  const int band = ceilHalf(top + bottom);
  fill(0, 0, width, band);
  fill(0, band, outer, height - 2 * band);
  if (facing) fill(content + outer, band, spine, height - 2 * band);
  fill(width - outer, band, outer, height - 2 * band);
  fill(0, height - band, width, band);
}

std::pair<int, int> PageRenderingHelper::getSpineHalfs(unsigned int pageType,
                                                       const Reader::IRenderingSettings& settings) {
  if (!(pageType & IDocumentPage::kPageTypeFixedLayoutFacingPages)) return {0, 0};
  const int space = settings.getSpaceBetweenColumns();
  // The first half takes the odd pixel and the second the rest, so they add up to the setting: 5
  // gives 3 and 2. This is the full setting, without the narrowing drawMargins may apply.
  const int first = ceilHalf(space);
  return {first, space - first};
}

unsigned int PageRenderingHelper::getPageTypeFromMetadata(const Reader::IDocumentInfo& info,
                                                          const std::string& property) {
  using P = IDocumentPage;
  // First and second mean reading order, so a left page is first in a left-to-right book and
  // second in a right-to-left one.
  const bool leftToRight = info.getReadingDirection() != 0;
  const unsigned int facingFirst =
      P::kPageTypeFixedLayoutFacingPages | P::kPageTypeFixedLayoutFacingPageFirst;
  const unsigned int facingSecond =
      P::kPageTypeFixedLayoutFacingPages | P::kPageTypeFixedLayoutFacingPageSecond;
  const unsigned int spreadFirst =
      P::kPageTypeFixedLayoutDoublePageSpread | P::kPageTypeFixedLayoutDoublePageSpreadFirst;
  const unsigned int spreadSecond =
      P::kPageTypeFixedLayoutDoublePageSpread | P::kPageTypeFixedLayoutDoublePageSpreadSecond;
  if (property == ReaderInternal::FACING_PAGE_LEFT) return leftToRight ? facingFirst : facingSecond;
  if (property == ReaderInternal::FACING_PAGE_RIGHT)
    return leftToRight ? facingSecond : facingFirst;
  if (property == ReaderInternal::LAYOUT_BLANK)
    return P::kPageTypeFixedLayoutFacingPages | P::kPageTypeFixedLayoutFacingPagesBlankPageAny;
  if (property == ReaderInternal::PAGE_SPREAD_LEFT) return leftToRight ? spreadFirst : spreadSecond;
  if (property == ReaderInternal::PAGE_SPREAD_RIGHT)
    return leftToRight ? spreadSecond : spreadFirst;
  return P::kPageTypeUnknown;
}

void PageRenderingHelper::processMangaPageTypeCombination(unsigned int& pageType) {
  using P = IDocumentPage;
  const unsigned int halves =
      P::kPageTypeFixedLayoutFacingPageFirst | P::kPageTypeFixedLayoutFacingPageSecond;
  if (pageType & P::kPageTypeFixedLayoutFacingPages) {
    // Assigning replaces the whole value, so blank-page bits are dropped too. A blank page with
    // neither half set keeps its bits as they are.
    if ((pageType & P::kPageTypeFixedLayoutDoublePageSpread) || (pageType & halves) == halves) {
      pageType = P::kPageTypeFixedLayoutSingle;
    } else if ((pageType & P::kPageTypeFixedLayoutFacingPagesBlankPageAny) && (pageType & halves)) {
      pageType = (pageType & ~P::kPageTypeFixedLayoutFacingPagesBlankPageAny) |
                 P::kPageTypeFixedLayoutFacingPagesBlankPageAligned;
    }
    return;
  }
  const unsigned int spread = P::kPageTypeFixedLayoutDoublePageSpread |
                              P::kPageTypeFixedLayoutDoublePageSpreadFirst |
                              P::kPageTypeFixedLayoutDoublePageSpreadSecond;
  // All three bits are needed; a spread carrying just one half stays a spread.
  if ((pageType & spread) == spread) pageType = P::kPageTypeFixedLayoutSingle;
}

unsigned int PageRenderingHelper::getPageType(bool isCover, const Reader::IDocumentInfo& info,
                                              const ReaderInternal::IFragmentLoader* loader) {
  // The order matters: a cover is reported as such even in a reflowable book, and the loader is
  // needed only for fixed-layout pages.
  if (isCover) return IDocumentPage::kPageTypeCover;
  if (!info.isFixedLayout()) return IDocumentPage::kPageTypeReflowable;
  if (!loader) return IDocumentPage::kPageTypeUnknown;
  const ReaderInternal::SkeletonPageMetadata metadata =
      loader->getMetadataFromParentSkeletonOfFirstLeaf();
  // An absent or empty list means a single page. A list with only unrecognised names does not end
  // here but goes through the loop.
  if (!metadata.properties || metadata.properties->empty())
    return IDocumentPage::kPageTypeFixedLayoutSingle;
  unsigned int type = IDocumentPage::kPageTypeUnknown;
  for (const std::string& property : *metadata.properties)
    type |= getPageTypeFromMetadata(info, property);
  // Runs after all properties are merged, since contradictions show only in the combination. In a
  // left-to-right book, a left facing page that is also blank ends as facing, first and aligned
  // blank.
  processMangaPageTypeCombination(type);
  return type;
}

}  // namespace GraphicsInternal
}  // namespace VLX
