// The document hook's pagination over collected ranges (no layout): each
// case gives the lines, elements and forced breaks a walk would collect and
// the page vectors the position map must give; then the byte-map
// conversions and the box pre-paint clipping over given page vectors.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/Node.h"

namespace document_pagination_test {
namespace {

using namespace WebCore;

// The hook with its vectors and page open to the test.
struct Hook : DocumentHelperImpl {
  void setPages(std::vector<int> tops, std::vector<int> offsets, int current,
                std::vector<int> breaks = {}) {
    pageTops_ = tops;
    pageOffsets_ = offsets;
    pageStartByteLocations_.assign(tops.size(), 1);
    pageFlags_.assign(tops.size(), 0);
    currentPage_ = current;
    forcedPageBreaks_ = std::move(breaks);
  }
};

// n lines of 20 rows from row `first`, bytes 100, 110, ...
PaginationRanges stackedLines(int n, int first = 10) {
  PaginationRanges r;
  for (int i = 0; i < n; ++i) {
    const int top = first + 20 * i;
    r.lines.emplace_back(top, top + 20, 100 + 10 * i);
    r.raise(top + 20);
  }
  return r;
}

struct Expected {
  std::vector<int> tops, starts, flags, offsets;
};

void expectPages(const Hook& hook, const Expected& e) {
  EXPECT_EQ(hook.pageTops(), e.tops);
  EXPECT_EQ(hook.pageStartByteLocations(), e.starts);
  EXPECT_EQ(hook.pageFlags(), e.flags);
  EXPECT_EQ(hook.pageOffsets(), e.offsets);
}

TEST(DocumentPagination, EdgeCasesGiveTheirPageVectors) {
  struct Case {
    const char* name;
    PaginationRanges ranges;
    Expected expected;
    std::vector<int> keptBreaks;
  };
  PaginationRanges straddling = stackedLines(6);  // the line [90, 110) crosses row 100
  PaginationRanges image;                         // one image 240 rows tall
  image.elements.emplace_back(10, 250, 500);
  image.raise(250);
  PaginationRanges midBreak = stackedLines(4);
  midBreak.forcedBreaks = {50};  // at the top of the line [50, 70): moves above it
  PaginationRanges lineBreak = stackedLines(4);
  lineBreak.forcedBreaks = {60};  // inside the line [50, 70)
  PaginationRanges earlyBreak = stackedLines(4);
  earlyBreak.forcedBreaks = {5};              // before any content: ignored
  PaginationRanges sparse = stackedLines(1);  // empty pages between two items
  sparse.elements.emplace_back(500, 600, 900);
  sparse.raise(600);
  // The terminal entry carries the flags of the last step.
  Case cases[] = {
      {"short document", stackedLines(1), {{0, 30}, {100, 100}, {0, 0}, {0, 0}}, {}},
      {"straddling line", straddling, {{0, 90, 130}, {100, 140, 150}, {0, 0, 0}, {0, 0, 0}}, {}},
      {"image cut at the page height",
       image,
       {{10, 110, 210, 250}, {500, 500, 500, 500}, {0, 0, 0, 0}, {0, 0, 0, 0}},
       {}},
      {"forced break mid-page",
       midBreak,
       {{0, 50, 90}, {100, 120, 130}, {0, 1, 1}, {0, 0, 0}},
       {49}},
      {"forced break inside a line",
       lineBreak,
       {{0, 50, 90}, {100, 120, 130}, {0, 1, 1}, {0, 0, 0}},
       {49}},
      {"forced break before content", earlyBreak, {{0, 90}, {100, 130}, {0, 0}, {0, 0}}, {}},
      {"empty pages removed", sparse, {{0, 500, 600}, {100, 900, 900}, {0, 0, 0}, {0, 0, 0}}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hook hook;
    hook.setIsFirstFrag(true);
    ASSERT_TRUE(hook.paginateRanges(c.ranges, 0, 0, 100, 100));
    expectPages(hook, c.expected);
    EXPECT_EQ(hook.forcedPageBreaks(), c.keptBreaks);
  }
}

// Nothing to measure still leaves one page, which begins and ends at the
// start byte location; empty pages among others are removed (above).
TEST(DocumentPagination, WithoutContentOnePageIsLeft) {
  for (const int start : {0, 5388}) {
    SCOPED_TRACE(start);
    Hook hook;
    PaginationRanges none;
    ASSERT_TRUE(hook.paginateRanges(none, start, 0, 100, 100));
    expectPages(hook, {{0, 0}, {start, start}, {0, 0}, {0, 0}});
  }
}

// Size 0.5 of a 20-px font plus a 10-px top margin: a 20-row dweller
// height; ruby 8 rows tall over the first line of a page leaves 12.
TEST(DocumentPagination, PagesAfterTheFirstAreShiftedByTheMarginDweller) {
  struct Case {
    std::vector<MarginDweller> dwellers;
    int shift;
  } cases[] = {{{}, 20}, {{MarginDweller(90, 8)}, 12}};
  for (const Case& c : cases) {
    Hook hook;
    hook.setIsFirstFrag(true);
    hook.setMarginDwellerSize(0.5f);
    hook.setPaginationState(false, 600, 20, c.dwellers);
    PaginationRanges lines = stackedLines(6);
    ASSERT_TRUE(hook.paginateRanges(lines, 0, 0, 100, 100));
    ASSERT_GE(hook.pageVectorSize(), 3);
    EXPECT_EQ(hook.pageOffsets()[0], 0);
    EXPECT_EQ(hook.pageOffsets()[1], c.shift);
    EXPECT_EQ(hook.getTopOfRenderedPage(1), 90);  // the first line of page 2
    EXPECT_EQ(hook.pageTops()[1], 90 - c.shift);
  }
}

// A start inside the chapter gives the same pages from there on as a
// pagination from its beginning, and lays the pages before it backwards.
TEST(DocumentPagination, AMidChapterStartKeepsTheBoundariesAfterIt) {
  Hook whole;
  whole.setIsFirstFrag(true);
  PaginationRanges all = stackedLines(30);
  ASSERT_TRUE(whole.paginateRanges(all, 0, 0, 100, 100));
  ASSERT_GE(whole.pageVectorSize(), 5);
  for (int page : {2, 3}) {
    SCOPED_TRACE(page);
    const int row = whole.getTopOfRenderedPage(page);
    const int byte = whole.pageStartByteLocations()[page];
    Hook mid;
    mid.setIsFirstFrag(true);
    PaginationRanges again = stackedLines(30);
    ASSERT_TRUE(mid.paginateRanges(again, byte, row, 100, 100));
    EXPECT_EQ(mid.pageTops(), whole.pageTops());
    EXPECT_EQ(mid.pageStartByteLocations(), whole.pageStartByteLocations());
    EXPECT_EQ(mid.getPageNumberForStartByteLocation(byte), page + 1);
  }
}

// Before a start inside a skeleton's first fragment the pagination runs
// backwards over rows that lie above the first content, marked as taken
// (here rows 1 to 149 above lines from row 150, pages of 100 rows). A page
// that begins among them begins with that first content: the mark took the
// place of its byte location, so that turning back to the page went to
// byte location 2, the book's beginning.
TEST(DocumentPagination, PagesAmongTheLeadingEmptyRowsBeginWithTheFirstContent) {
  struct Case {
    bool firstFragment;
    std::vector<int> tops, starts;
  } cases[] = {
      {true, {0, 69, 170, 250, 350, 450}, {100, 100, 110, 150, 200, 240}},
      {false, {150, 250, 350, 450}, {100, 150, 200, 240}},  // nothing marked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstFragment);
    Hook hook;
    hook.setIsFirstFrag(c.firstFragment);
    PaginationRanges lines = stackedLines(15, 150);
    ASSERT_TRUE(hook.paginateRanges(lines, 150, 250, 100, 100));
    EXPECT_EQ(hook.pageTops(), c.tops);
    EXPECT_EQ(hook.pageStartByteLocations(), c.starts);
  }
}

TEST(DocumentPagination, AMapOverTheRowLimitLeavesThePagesAsTheyWere) {
  Hook hook;
  hook.setIsFirstFrag(true);
  PaginationRanges lines = stackedLines(6);
  ASSERT_TRUE(hook.paginateRanges(lines, 0, 0, 100, 100));
  const std::vector<int> tops = hook.pageTops();
  PaginationRanges huge = stackedLines(2);
  huge.elements.emplace_back(0, kMaxPositionMapRows, 700);
  huge.raise(kMaxPositionMapRows);
  EXPECT_FALSE(hook.paginateRanges(huge, 0, 0, 100, 100));
  EXPECT_EQ(hook.pageTops(), tops);
  EXPECT_EQ(hook.pageVectorSize(), 3);
}

TEST(DocumentPagination, PageNumbersForByteLocationsAndBinarySearch) {
  Hook hook;
  PaginationRanges lines = stackedLines(12);
  hook.setIsFirstFrag(true);
  ASSERT_TRUE(hook.paginateRanges(lines, 0, 0, 100, 100));
  const std::vector<int>& starts = hook.pageStartByteLocations();
  ASSERT_EQ(starts, (std::vector<int>{100, 140, 190, 210}));
  struct Case {
    int byte, page;
  } cases[] = {{0, 1}, {100, 1}, {120, 1}, {140, 2}, {150, 2}, {190, 3}, {210, 3}, {999, 3}};
  for (const Case& c : cases) EXPECT_EQ(hook.getPageNumberForStartByteLocation(c.byte), c.page);
  const std::vector<int> tops = {0, 90, 190, 250};
  EXPECT_EQ(DocumentHelperImpl::getPageNumberByBinarySearch(tops, 100), 2);
  EXPECT_EQ(DocumentHelperImpl::getPageNumberByBinarySearch(tops, 90), 2);
  EXPECT_EQ(DocumentHelperImpl::getPageNumberByBinarySearch(tops, 5), 1);
  EXPECT_EQ(DocumentHelperImpl::getPageNumberByBinarySearch(tops, 200), 3);
}

// "aéb€c" from byte 100: é takes 2 bytes, € 3.
TEST(DocumentPagination, ByteMapConversionsRoundTrip) {
  const std::vector<ByteMapEntry> map = {{101, 2}, {104, 3}};
  struct Case {
    int character, first, last;
  } cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 3, 3}, {3, 4, 6}, {4, 7, 7}, {5, 8, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentHelperImpl::findByteOffsetFromByteMap(c.character, 100, map, false), c.first);
    EXPECT_EQ(DocumentHelperImpl::findByteOffsetFromByteMap(c.character, 100, map, true), c.last);
    for (int byte = c.first; byte <= c.last; ++byte)
      EXPECT_EQ(DocumentHelperImpl::findChacterOffsetFromByteMap(byte, 100, map), c.character)
          << byte;
  }
  EXPECT_EQ(DocumentHelperImpl::findByteOffsetFromByteMap(3, 100, {}, false), 3);
}

// A bordered box from row 50 to 250 over pages of 100 rows, painted on the
// middle page: clipped to it with both block-direction edges cleared.
TEST(DocumentPagination, ABoxAcrossThreePagesIsClippedOnTheMiddleOne) {
  Hook hook;
  hook.setPages({0, 100, 200, 300}, {0, 0, 0, 0}, 2);
  int x = 0, y = 50, width = 80, height = 200;
  bool top = true, bottom = true, left = true, right = true, paint = true;
  hook.RenderBoxModelObjectPrePaint(nullptr, x, y, width, height, top, bottom, left, right, paint,
                                    false);
  EXPECT_TRUE(paint);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(height, 100);
  EXPECT_FALSE(top);
  EXPECT_FALSE(bottom);
  EXPECT_TRUE(left && right);
  // Off the page: not painted; with no pages: the engine's decision stays.
  y = 310, height = 20, paint = true;
  hook.RenderBoxModelObjectPrePaint(nullptr, x, y, width, height, top, bottom, left, right, paint,
                                    false);
  EXPECT_FALSE(paint);
  Hook none;
  paint = true;
  none.RenderBoxModelObjectPrePaint(nullptr, x, y, width, height, top, bottom, left, right, paint,
                                    false);
  EXPECT_TRUE(paint);
}

// Pages of 100 rows, the middle one (rows 100 to 200) ended short at row
// 160 by the host: boxes are cut there as at a page end, and a page change
// paints to the next page's top again. Vertical pages are 300 px wide, so
// the logical row r lies at x = 300 - r.
TEST(DocumentPagination, APageEndedShortCutsBoxesAtItsEnd) {
  struct Case {
    const char* name;
    bool vertical, keepEdges;
    int x, y, width, height;  // the box
    bool paint;
    int cutX, cutY, cutWidth, cutHeight;
    bool endEdge;  // the edge at the page's end is still drawn
  } cases[] = {
      {"above the end", false, false, 0, 110, 80, 40, true, 0, 110, 80, 40, true},
      {"across the end", false, false, 0, 120, 80, 60, true, 0, 120, 80, 40, false},
      {"across, edges kept", false, true, 0, 120, 80, 60, true, 0, 120, 80, 40, true},
      {"past the next top", false, false, 0, 150, 80, 100, true, 0, 150, 80, 10, false},
      {"below the end", false, false, 0, 170, 80, 20, false, 0, 170, 80, 20, true},
      {"vertical across", true, false, 120, 0, 60, 50, true, 140, 0, 40, 50, false},
      {"vertical below", true, false, 100, 0, 30, 50, false, 100, 0, 30, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hook hook;
    hook.setPages({0, 100, 200, 300}, {0, 0, 0, 0}, 2);
    if (c.vertical) hook.setPaginationState(true, 300, 0, {});
    hook.setShortPageEnd(160);
    int x = c.x, y = c.y, width = c.width, height = c.height;
    bool top = true, bottom = true, left = true, right = true, paint = true;
    hook.RenderBoxModelObjectPrePaint(nullptr, x, y, width, height, top, bottom, left, right, paint,
                                      c.keepEdges);
    EXPECT_EQ(paint, c.paint);
    if (!c.paint) continue;
    EXPECT_EQ(x, c.cutX);
    EXPECT_EQ(y, c.cutY);
    EXPECT_EQ(width, c.cutWidth);
    EXPECT_EQ(height, c.cutHeight);
    EXPECT_EQ(c.vertical ? left : bottom, c.endEdge);
  }
  // A page change paints to the next top again.
  Hook hook;
  hook.setPages({0, 100, 200, 300}, {0, 0, 0, 0}, 2);
  hook.setShortPageEnd(160);
  hook.gotoPage(2);
  EXPECT_EQ(hook.shortPageEnd(), 0);
  int x = 0, y = 120, width = 80, height = 60;
  bool top = true, bottom = true, left = true, right = true, paint = true;
  hook.RenderBoxModelObjectPrePaint(nullptr, x, y, width, height, top, bottom, left, right, paint,
                                    false);
  EXPECT_TRUE(paint && bottom);
  EXPECT_EQ(height, 60);
}

// Three pages of 100 rows, the last ending at its last line (row 300):
// what lies below that line is painted on the last page, as its lines and
// images are, and on no page before it. Vertical pages are 400 px wide.
TEST(DocumentPagination, BoxesBelowTheLastLineArePaintedOnTheLastPage) {
  struct Case {
    const char* name;
    bool vertical;
    int page, x, y, width, height;
    bool paint;
  } cases[] = {
      {"below the last line", false, 3, 0, 310, 80, 60, true},
      {"from the last line on", false, 3, 0, 300, 80, 60, true},
      {"across the last line", false, 3, 0, 290, 80, 60, true},
      {"above the last page", false, 3, 0, 150, 80, 50, false},
      {"below, on the middle page", false, 2, 0, 310, 80, 60, false},
      {"vertical, past the last line", true, 3, 0, 0, 60, 50, true},
      {"vertical, on the middle page", true, 2, 0, 0, 60, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hook hook;
    hook.setPages({0, 100, 200, 300}, {0, 0, 0, 0}, c.page);
    if (c.vertical) hook.setPaginationState(true, 400, 0, {});
    int x = c.x, y = c.y, width = c.width, height = c.height;
    bool top = true, bottom = true, left = true, right = true, paint = true;
    hook.RenderBoxModelObjectPrePaint(nullptr, x, y, width, height, top, bottom, left, right, paint,
                                      false);
    EXPECT_EQ(paint, c.paint);
    if (!c.paint || c.page != 3) continue;
    // Not cut at the last line: the box keeps its extent and its end edge.
    EXPECT_EQ(std::make_tuple(x, y, width, height), std::make_tuple(c.x, c.y, c.width, c.height));
    EXPECT_TRUE(c.vertical ? left : bottom);
  }
}

TEST(DocumentPagination, ContentAfterAForcedBreakThatRunsOnIsLeftToTheNextPage) {
  Hook hook;
  hook.setPages({0, 100, 200}, {0, 0, 0}, 1, {60});
  int x = 0, y = 70, width = 10, height = 50;
  bool top = true, bottom = true, left = true, right = true, paint = true;
  hook.RenderBoxModelObjectPrePaint(nullptr, x, y, width, height, top, bottom, left, right, paint,
                                    false);
  EXPECT_FALSE(paint);
}

}  // namespace
}  // namespace document_pagination_test
