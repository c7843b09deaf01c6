// Turns one viewer's laid-out elements into a version-8 page's framework
// objects: words (and, for Japanese and Chinese books, their characters),
// images, tables, togglable regions, decorative rectangles and the links
// of consecutive elements, each with its rectangle in page coordinates.
// A pure function of the elements, the viewer's frame and the page's
// content provider and word iterator: the page feeds it what its viewers
// report, tests feed it tables.
//
// The frame's visible band is, in horizontal writing, (dx, dy + top, Wv,
// bottom - top) and, in vertical writing, (dx + top, dy, bottom - top, Hv):
// both in the coordinates of the elements moved by the frame's offset.
// Elements outside the band, cut by it across their lines (tables and
// togglable regions aside) or without area produce nothing.
#pragma once

#include <vector>

#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"
#include "Vistrel/WebCorePageElement.h"
#include "tavo8sdk/ContentProvider.h"

namespace VLX {
namespace ReaderInternal {

// Where one viewer's page lies and how it is written.
struct ViewerPageFrame {
  int dx = 0;  // offset at which the viewer's page is drawn
  int dy = 0;
  bool horizontal = true;
  int top = 0;  // the viewer's logical page top and bottom
  int bottom = 0;
  int width = 0;  // the viewer's settings: width and height
  int height = 0;
  int horizontalMargin = 0;  // the page's margins (only a frame at (0, 0) adds them)
  int verticalMargin = 0;
};

// What the conversion reads besides the elements; each may be null.
struct PageConversionSources {
  Tavo8SDK::IContentProvider* content = nullptr;  // resolves links
  Tavo8SDK::IWordIterator* words = nullptr;       // groups characters into words
  IPageViewerWebCore* viewer = nullptr;           // acts for tables and regions
};

// Appends to page's elements, links and decorative rectangles.
void convertPageElements(const std::vector<WebCorePageElement>& elements,
                         const ViewerPageFrame& frame, const PageConversionSources& sources,
                         DocumentPage& page);

}  // namespace ReaderInternal
}  // namespace VLX
