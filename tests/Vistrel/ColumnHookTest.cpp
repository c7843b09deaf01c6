// The viewer's column-paginating document hook: its page lists over given
// column lists, page turns, the column search, and over laid-out documents
// the viewer build's pre-scan and fixed-layout cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/WebCoreInit.h"
#include "hooks/WhiteSpace.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/Settings.h"
#include "support/hookpage/HookPage.h"

namespace column_hook_test {
namespace {

using namespace WebCore;

// The hook over given columns: `columns` columns 100 rows tall, byte
// location 10 x (index + 1) each, then the end mark.
struct Hook : DocumentHelperImplVLX {
  Hook(int columns, int perPage, int current) {
    for (int i = 0; i <= columns; ++i) {
      pageTops_.push_back(100 * i);
      pageStartByteLocations_.push_back(10 * (i + 1));
    }
    pageFlags_.assign(pageTops_.size(), 0);
    pageOffsets_.assign(pageTops_.size(), 0);
    setColumnCount(perPage);
    currentPage_ = current;
    rebuildPageLists();
  }
};

TEST(ColumnHook, PageListsGroupColumnsAroundTheCurrentOne) {
  struct Case {
    const char* name;
    int columns, perPage, current;
    std::vector<int> tops, starts;
    int page;
  } cases[] = {
      {"current column 5", 10, 3, 5, {0, 100, 400, 700, 1000}, {10, 20, 50, 80, 110}, 3},
      {"current column 1", 10, 3, 1, {0, 300, 600, 900, 1000}, {10, 40, 70, 100, 110}, 1},
      {"current column 4", 10, 3, 4, {0, 300, 600, 900, 1000}, {10, 40, 70, 100, 110}, 2},
      {"one column per page", 3, 1, 2, {0, 100, 200, 300}, {10, 20, 30, 40}, 2},
      {"last column", 4, 2, 4, {0, 100, 300, 400}, {10, 20, 40, 50}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hook hook(c.columns, c.perPage, c.current);
    EXPECT_EQ(hook.pageTopList(), c.tops);
    EXPECT_EQ(hook.pageStartList(), c.starts);
    EXPECT_EQ(hook.pageNumber(), c.page);
    std::vector<int> tops(c.tops.size()), starts(c.tops.size());
    int page = 0;
    hook.getPaginationInfo(tops.data(), &page, starts.data());
    EXPECT_EQ(tops, c.tops);
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(page, c.page);
  }
}

TEST(ColumnHook, TurnsMoveByWholePagesAndRefuseOutsideTheBook) {
  Hook hook(10, 3, 1);  // pages at columns 1, 4, 7, 10
  EXPECT_FALSE(hook.changePageNumber(-1));
  EXPECT_FALSE(hook.changePageNumber(2));
  EXPECT_FALSE(hook.changePageNumber(0));
  EXPECT_EQ(hook.pageNumber(), 1);
  EXPECT_EQ(hook.columnNumber(), 1);
  for (int page = 2; page <= 4; ++page) {
    EXPECT_FALSE(hook.changePageNumber(1));
    EXPECT_EQ(hook.pageNumber(), page);
    EXPECT_EQ(hook.columnNumber(), 1 + 3 * (page - 1));
  }
  EXPECT_FALSE(hook.changePageNumber(1)) << "the last page";
  EXPECT_EQ(hook.pageNumber(), 4);
  EXPECT_EQ(hook.columnNumber(), 10);
  EXPECT_FALSE(hook.changePageNumber(-1));
  EXPECT_EQ(hook.pageNumber(), 3);
  EXPECT_EQ(hook.columnNumber(), 7);

  hook.setPageNumber(2);
  EXPECT_EQ(hook.pageNumber(), 2);
  EXPECT_EQ(hook.columnNumber(), 6);
  hook.setColumnCount(0);
  EXPECT_EQ(hook.columnCount(), 1) << "a page holds one column at least";
}

TEST(ColumnHook, ColumnSearchFindsTheColumnWithinItsPage) {
  Hook hook(4, 2, 1);  // columns 0-100-200-300-400, pages at 0 and 200
  struct Case {
    int y, column, yDiff, rest, next;
  } cases[] = {
      {150, 2, 100, 50, 200},  // second column of the first page
      {250, 1, 0, 50, 300},    // first column of the next page
      {20, 1, 0, 80, 100},     // back from the cache
      {310, 2, 100, 90, 0},    // the last column: no column after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    int column = 1, yDiff = 0, rest = 0, next = 0;
    hook.getColumnAndYDiff(c.y, column, yDiff, rest, next);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(yDiff, c.yDiff);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(next, c.next);
  }

  Hook single(4, 1, 1);
  int column = 7, yDiff = 8, rest = 9, next = 10;
  single.getColumnAndYDiff(150, column, yDiff, rest, next);
  EXPECT_EQ(std::vector<int>({column, yDiff, rest, next}), std::vector<int>({7, 8, 9, 10}));
}

TEST(ColumnHook, WhiteSpaceRunsAreUnicodeWhiteSpaceOnly) {
  struct Case {
    std::u16string run;
    bool white;
  } cases[] = {{u"", true}, {u" \t\n", true}, {u"\u3000\u00a0\u2003", true}, {u" a ", false}};
  for (const Case& c : cases)
    EXPECT_EQ(isWhiteSpace(c.run.data(), static_cast<unsigned>(c.run.size())), c.white);
}

// A margin-dweller reserve taller than a page would move a page start back
// above the page before it, and the pagination would go round in circles;
// the viewer moves such a start down to the next line.
TEST(ColumnHook, DwellerShiftsKeepPageStartsBelowThePreviousPage) {
  DocumentHelperImplVLX hook;
  hook.setMarginDwellerSize(1);
  hook.setPaginationState(false, 600, 150, {});
  PaginationRanges lines;
  for (int i = 0; i < 20; ++i) {
    lines.lines.emplace_back(10 + 20 * i, 30 + 20 * i, 100 + 10 * i);
    lines.raise(30 + 20 * i);
  }
  ASSERT_TRUE(hook.paginateRanges(lines, 0, 0, 100, 100));
  const std::vector<int>& tops = hook.pageTops();
  EXPECT_LE(tops.size(), 21u) << "no more pages than lines and the end mark";
  for (size_t i = 1; i < tops.size(); ++i) {
    EXPECT_GT(tops[i], tops[i - 1]) << i;
    EXPECT_GE(hook.pageStartByteLocations()[i], hook.pageStartByteLocations()[i - 1]) << i;
  }
  EXPECT_EQ(tops.back(), 410);
}

const char kBody[] = "<html><body style='margin:0;font:20px/30px \"DejaVu Serif\"'>";

std::string paragraphs(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "<p>";
    for (int w = 0; w < 20; ++w) out += "word" + std::to_string(i) + " ";
    out += "</p>";
  }
  return out;
}

DocumentHelperImplVLX* viewerHook(HookPage& page) {
  return dynamic_cast<DocumentHelperImplVLX*>(page.document()->documentHelper());
}

TEST(ColumnHook, PaginatesALaidOutDocumentIntoPagesOfColumns) {
  initWebCore();
  HookPage page(kBody + paragraphs(30) + "</body></html>", 300, 200);
  DocumentHelperImplVLX* hook = viewerHook(page);
  ASSERT_NE(hook, nullptr) << "the engine makes the viewer's hook";
  hook->setColumnCount(3);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  const std::vector<int>& columns = hook->pageTops();
  ASSERT_GT(columns.size(), 7u);
  EXPECT_EQ(hook->pageNumber(), 1);
  for (int i = 0; i + 1 < hook->pageListSize(); ++i)
    EXPECT_EQ(hook->pageTopList()[i], columns[3 * i]);
  EXPECT_EQ(hook->pageTopList().back(), columns.back());

  // Kept at the fifth column: pages at columns 1, 2, 5, 8, ...
  const std::vector<int> tops = columns, starts = hook->pageStartByteLocations();
  ASSERT_GT(tops.size(), 9u);
  ASSERT_TRUE(hook->paginationWithCalculate(starts[4], true));
  EXPECT_EQ(hook->paginatedByteLocation(), starts[4]);
  EXPECT_EQ(hook->columnNumber(), 5);
  EXPECT_EQ(hook->pageNumber(), 3);
  ASSERT_GT(hook->pageListSize(), 4);
  EXPECT_EQ(std::vector<int>(hook->pageTopList().begin(), hook->pageTopList().begin() + 4),
            std::vector<int>({tops[0], tops[1], tops[4], tops[7]}));
  // Back a page column by column; back to the first column paginates again.
  EXPECT_FALSE(hook->changePageNumber(-1));
  EXPECT_EQ(hook->pageNumber(), 2);
  EXPECT_EQ(hook->columnNumber(), 2);
  EXPECT_TRUE(hook->changePageNumber(-1));
  EXPECT_EQ(hook->pageNumber(), 1);
  EXPECT_EQ(hook->columnNumber(), 1);
  EXPECT_EQ(hook->pageTopList()[1], tops[3]);

  // From the end: the last page ends with the last column.
  ASSERT_TRUE(hook->paginationWithCalculate(0, false));
  const int last = static_cast<int>(columns.size()) - 1;
  EXPECT_EQ(hook->columnNumber(), std::max(last - 2, 1));
  EXPECT_EQ(hook->pageNumber(), hook->pageListSize() - 1);
}

TEST(ColumnHook, FixedLayoutIsOneColumn) {
  initWebCore();
  HookPage page(kBody + paragraphs(30) + "</body></html>", 300, 200);
  page.frame()->settings()->setFixedLayout(true);
  DocumentHelperImplVLX* hook = viewerHook(page);
  ASSERT_NE(hook, nullptr);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  ASSERT_EQ(hook->pageTops().size(), 2u);
  EXPECT_EQ(hook->pageTops()[0], 0);
  EXPECT_GT(hook->pageTops()[1], 200);
  EXPECT_EQ(hook->pageStartByteLocations().size(), 2u);
  EXPECT_EQ(hook->pageFlags().size(), 2u);
  EXPECT_EQ(hook->pageOffsets().size(), 2u);
  EXPECT_EQ(hook->currentPage(), 1);
}

TEST(ColumnHook, FloatedImagesAreClearedOnceByThePreScan) {
  initWebCore();
  HookPage page(std::string(kBody) +
                    "<img id=f style='float:left;width:20px;height:20px'>"
                    "<img id=r style='float:right;width:20px;height:20px'>"
                    "<img id=n style='width:20px;height:20px'> text</body></html>",
                300, 200);
  DocumentHelperImplVLX* hook = viewerHook(page);
  ASSERT_NE(hook, nullptr);
  hook->preScanImagesInDocument();
  Document* document = page.document();
  auto style = [&](const char16_t* id) {
    Element* image = document->getElementById(id);
    return image ? toUTF8(image->getAttribute(u"style")) : std::string("(none)");
  };
  EXPECT_NE(style(u"f").find("clear: both"), std::string::npos) << style(u"f");
  EXPECT_NE(style(u"r").find("clear: both"), std::string::npos) << style(u"r");
  EXPECT_EQ(style(u"n").find("clear"), std::string::npos) << style(u"n");
  EXPECT_FALSE(document->getElementById(u"n")->hasAttribute(u"handleMSSDone"))
      << "no screen-size zoom";

  // Seen before: a second scan leaves the image's clearing as it stands.
  document->getElementById(u"f")->setAttribute(u"style", u"float: left; width: 20px; height: 20px");
  hook->preScanImagesInDocument();
  EXPECT_EQ(style(u"f").find("clear"), std::string::npos) << style(u"f");
}

// The fit reads each image's size after writing the one before it: images
// it leaves at their size change no style (their zoom written back, the
// attributes of its bookkeeping), so it lays the page out again only for
// the image it shrinks, not once per image.
TEST(ColumnHook, TheImageScanLaysOutAgainOnlyForImagesItResizes) {
  initWebCore();
  std::string markup = kBody;
  for (int i = 0; i < 8; ++i) markup += "<img id=s" + std::to_string(i) + " width=10 height=10>";
  markup += "<img id=big width=900 height=300></body></html>";
  HookPage page(markup, 300, 200);
  DocumentHelperImplVLX* hook = viewerHook(page);
  ASSERT_NE(hook, nullptr);
  const unsigned before = page.view()->treeGeneration();
  hook->preScanImagesInDocument();
  EXPECT_LE(page.view()->treeGeneration() - before, 4u);
  Document* document = page.document();
  EXPECT_EQ(toUTF8(document->getElementById(u"big")->getAttribute(u"elementstylereseted")), "No");
  for (const char16_t* id : {u"s0", u"s7"}) {
    Element* image = document->getElementById(id);
    EXPECT_TRUE(image->hasAttribute(u"previousfitwindowsize"));
    EXPECT_FALSE(image->hasAttribute(u"elementstylereseted"));
  }
}

}  // namespace
}  // namespace column_hook_test
