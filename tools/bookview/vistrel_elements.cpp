// bookview vistrel-elements and vistrel-speech: the page elements of a page
// of a version-8 book as the viewer library lists them, and the book's
// speech breakers around it.
#include <cstdio>
#include <string>

#include "Subcommands.h"
#include "ToolText.h"
#include "VistrelBook.h"

// Both commands run through runVistrelListing, whose speech flag picks the list to print. It reads
// the arguments, opens the book at the wanted page and then asks the view for entries by index
// until it gets null. Page elements are filtered against the part of the document that the page
// covers, while speech breakers are printed without a filter. Bad arguments or settings give 2,
// and a book or page that cannot be reached gives 1.
const char* const kVistrelElementsUsage =
    "vistrel-elements BOOK [SETTINGS] [-page N]   the viewer library's elements of page N "
    "(default 1) of a version-8 book laid out with SETTINGS (NAME=VALUE): "
    "element TYPE X Y W H VISX VISW START END TEXT HREF SRC per element on the page along "
    "the block direction (texts wholly, other boxes by their top, tables and regions by any "
    "part), a region adding "
    "SOURCE TARGET "
    "ORDINAL ON (tab-separated; \\t \\n \\\\ escaped, - for none)";
const char* const kVistrelSpeechUsage =
    "vistrel-speech BOOK [SETTINGS] [-page N]   the speech breakers of the document loaded for "
    "page N: speech START END SRC per breaker";

namespace {

int runVistrelListing(const char* name, const char* usage, int argc, char** argv, bool speech) {
  bookview::VistrelBookArgs args;
  std::string error;
  if (!bookview::parseVistrelBookArgs(argc, argv, args, error)) {
    std::fprintf(stderr, "bookview %s: %s\nusage: bookview %s\n", name, error.c_str(), usage);
    return 2;
  }
  WebCoreRenderingSettings settings;
  // Runs before the book is opened, so unusable settings are reported as bad usage whatever the
  // book is.
  if (!bookview::toViewerSettings(args.settings, settings)) {
    std::fprintf(stderr, "bookview %s: the text area is below 1 px\n", name);
    return 2;
  }
  bookview::VistrelBook book;
  // gotoPage runs only if open succeeded, so error holds the message of the step that failed.
  if (!book.open(args.book, settings, error) || !book.gotoPage(args.page, error)) {
    std::fprintf(stderr, "bookview %s: %s\n", name, error.c_str());
    return 1;
  }
  ReaderView& view = book.view();
  if (speech) {
    view.getSpeechBreakers();
    for (int i = 0; const WebCorePageElement* e = view.getSpeechBreaker(i); ++i)
      std::printf("speech\t%d\t%d\t%s\n", e->startPosition, e->endPosition,
                  bookview::escaped(e->getSrcValue()).c_str());
    return 0;
  }
  // The page's band: its logical top and bottom relative to the page shown.
  const bool horizontal = view.isHorizontal();
  // In horizontal text y is compared relative to the page, in vertical text x is compared with the
  // logical coordinates directly. A page from 800 to 1600 gives the band 0 to 800 in the first
  // case and 800 to 1600 in the second.
  const int top = horizontal ? 0 : view.getLogicalPageTop();
  const int bottom = view.getLogicalPageBottom() - (horizontal ? view.getLogicalPageTop() : 0);
  for (int i = 0; const WebCorePageElement* e = view.getElement(i); ++i) {
    const int start = horizontal ? e->y : e->x;
    const int extent = horizontal ? e->height : e->width;
    // Text must fit the page (a line cut by its bottom is not on it); other
    // boxes need their top on it, tables and regions only some part.
    const bool boxed = e->type == 4 || e->type == 5;
    const bool text = e->type == 0 || e->type == 7;
    // With a band of 0 to 800, a text at 790 with extent 20 ends at 810 and is left out, while
    // another box there is kept. A table or region from -30 to 20 is kept because part of it
    // shows; any other box starting at -30 is not.
    const bool off = boxed  ? start + extent <= top || start >= bottom
                     : text ? start < top || start + extent > bottom
                            : start < top || start > bottom;
    if (off) continue;
    std::printf("element\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s", e->type, e->x, e->y,
                e->width, e->height, e->visibleX, e->visibleWidth, e->startPosition, e->endPosition,
                bookview::escaped(e->getUtf8Text()).c_str(),
                bookview::escaped(e->getHref()).c_str(),
                bookview::escaped(e->getSrcValue()).c_str());
    // The row is still open here: an element with a region gets four more columns, 17 instead of
    // 13, and the newline follows in both cases.
    if (const ActiveRegionInfo* region = e->activeRegion)
      std::printf("\t%s\t%s\t%d\t%d", bookview::escaped(region->sourceId).c_str(),
                  bookview::escaped(region->targetId).c_str(), region->ordinal,
                  region->isOn ? 1 : 0);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int bookview_vistrel_elements(int argc, char** argv) {
  return runVistrelListing("vistrel-elements", kVistrelElementsUsage, argc, argv, false);
}

int bookview_vistrel_speech(int argc, char** argv) {
  return runVistrelListing("vistrel-speech", kVistrelSpeechUsage, argc, argv, true);
}
