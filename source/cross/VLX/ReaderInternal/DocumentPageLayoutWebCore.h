// The arithmetic of a version-8 page, apart from its viewers: the
// fixed-layout sizes of a single page and of a two-page view, the decision
// to show two pages, the page type it gives, the size and place of the
// cover, the page's first and last positions, and the page snapshot.
#pragma once

#include <cstdint>
#include <vector>

#include "VLX/Reader/IPageElement.h"
#include "ZTM/Foundation/IArray.h"
#include "ZTM/Foundation/Rectangle.h"

namespace VLX {
namespace ReaderInternal {

// What the primary viewer gets for a single fixed-layout page.
struct SingleLayout {
  int contentWidth = 0;
  int contentHeight = 0;
  int horizontalMargin = 0;
  int verticalMargin = 0;
  double scale = 0;
  bool operator==(const SingleLayout&) const = default;
};

// What both viewers get for a two-page view: each page's size, the left
// page's offset (the right page lies at width - pageWidth - left), the scale.
struct PairLayout {
  int pageWidth = 0;
  int pageHeight = 0;
  int left = 0;
  int top = 0;
  double scale = 0;
  bool operator==(const PairLayout&) const = default;
};

// W x H the settings' page, ow x oh the book's page (with its defaults).
SingleLayout computeSingleLayout(int width, int height, int horizontalMargin, int verticalMargin,
                                 int originalWidth, int originalHeight);
// gap: the settings' space between columns for facing pages, else 0.
PairLayout computePairLayout(int width, int height, int gap, int originalWidth, int originalHeight);

// The render-as type of a page whose viewer shows a page of type primary
// and whose second viewer one of type second: a spread, facing pages, or 0.
unsigned int renderAsType(unsigned int primary, unsigned int second);
// The page type a render-as type gives the page of type primary.
unsigned int pageTypeOf(unsigned int renderAs, unsigned int primary);

// The cover's size inside a box (the page less its margins) for an image
// of iw x ih; false for an image without width.
bool fitCover(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int& width,
              int& height);
// The cover centred on a W x H page.
ZTM::Foundation::Rectangle placeCover(int pageWidth, int pageHeight, int width, int height);

// The first element's id among words, images, audio, video, characters
// and plug-ins (-1 when there is none); the smallest id among them; the
// last element's end id (-1 without elements).
long long firstContentPosition(const ZTM::Foundation::IArray<Reader::IPageElement>& elements);
long long earliestContentPosition(const ZTM::Foundation::IArray<Reader::IPageElement>& elements);
long long lastElementEnd(const ZTM::Foundation::IArray<Reader::IPageElement>& elements);

// The page snapshot of the page's tables (empty without tables), read
// back by the version-8 viewer to restore their slides. Little-endian:
//
//   offset   size  value
//   0        4     "VenQ" (magic)
//   4        u32   1, the version
//   8        u32   1, the record count
//   12       u32   1, the record tag: large tables
//   16       u32   8 x n, the record's length
//   20 + 8i  u32   table i's start position, low 32 bits
//   24 + 8i  i32   table i's horizontal shift
//
// Tables in page-element order.
std::vector<uint8_t> buildPageSnapshot(
    const ZTM::Foundation::IArray<Reader::IPageElement>& elements);

}  // namespace ReaderInternal
}  // namespace VLX
