// The document hook over vertical-rl pages laid out by the engine: the
// line ranges it collects are the engine's columns in logical terms (from
// the page's right edge), ruby runs span their base and annotation, marks
// dwell beside their text, and pages are cut between columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "RegisteredHooks.h"
#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/WritingMode.h"
#include "support/TestPaths.h"
#include "support/hookpage/HookPage.h"

namespace vertical_pagination_test {
namespace {

using namespace WebCore;

class VerticalPagination : public hooks_test::RegisteredHooks {
 protected:
  void SetUp() override {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    RegisteredHooks::SetUp();
  }
};

const char kHead[] =
    "<html><body style='margin:0;writing-mode:vertical-rl;font:20px/30px IPAMincho'>";

// The engine's text line boxes of an element's text, as logical spans
// (top from the page's right edge, bottom past the column's left edge).
std::vector<std::pair<int, int>> columnsOf(const HookPage& page, const char* id, int pageWidth) {
  std::vector<std::pair<int, int>> out;
  Element* element = page.document()->getElementById(fromUTF8(id));
  RenderObject* root = page.view()->renderView();
  for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
    if (!o->isText() || !o->node() || o->node()->parentNode() != element) continue;
    const auto* text = static_cast<const RenderText*>(o);
    for (const InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox()) {
      const LogicalRect r =
          text->absoluteRectOfLineRect({b->x(), b->y(), b->logicalWidth(), b->logicalHeight()});
      const int top = pageWidth - static_cast<int>(std::lround(r.x + r.width));
      out.emplace_back(top, top + static_cast<int>(std::lround(r.width)));
    }
  }
  return out;
}

bool collected(const std::vector<NodeVerticalRange>& ranges, int top, int bottom) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const NodeVerticalRange& r) {
    return std::abs(r.top - top) <= 1 && std::abs(r.bottom - bottom) <= 1;
  });
}

std::string paragraph(const char* id, int characters) {
  std::string out = std::string("<p id=") + id + ">";
  for (int i = 0; i < characters; ++i) out += i % 2 ? "\u8A9E" : "\u65E5";
  return out + "</p>";
}

// Columns of one paragraph, several boxes on a column (a span in the
// middle of a line), across three pages of 200 px.
TEST_F(VerticalPagination, LinesAreTheEnginesColumnsAndPagesEndBetweenThem) {
  HookPage page(std::string(kHead) + paragraph("a", 60) + "<p id=b>\u65E5<span>\u8A9E</span>" +
                    "\u65E5</p>" + paragraph("c", 60) + "</body></html>",
                200, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook);
  hook->setIsFirstFrag(true);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  ASSERT_TRUE(hook->isVertical());
  const auto& lines = hook->collectedRanges().lines;
  int columns = 0;
  for (const char* id : {"a", "b", "c"})
    for (const auto& [top, bottom] : columnsOf(page, id, 200)) {
      EXPECT_TRUE(collected(lines, top, bottom)) << id << " " << top << "-" << bottom;
      ++columns;
    }
  // 60 characters of 20 px in columns of 300 px: 4 columns, the middle
  // paragraph's 2 boxes outside its span, then 4.
  EXPECT_EQ(columns, 10);
  ASSERT_GE(hook->pageVectorSize(), 3);
  for (const NodeVerticalRange& line : lines)
    for (int i = 1; i + 1 < hook->pageVectorSize(); ++i) {
      const int end = hook->getTopOfRenderedPage(i);
      EXPECT_FALSE(line.top < end && line.bottom > end)
          << "column " << line.top << "-" << line.bottom << " crosses a page end at " << end;
    }
  // The view shows a page by scrolling left by its top.
  ASSERT_TRUE(hook->changePageNumber(1) || hook->currentPage() == 2);
  EXPECT_EQ(page.view()->scrollPosition().x, -hook->pageTops()[1]);
}

// A ruby run spans its annotation (right of the base, over it) and its
// base; emphasis marks over the text extend the column to the right and
// dwell above it, marks under it extend it to the left.
TEST_F(VerticalPagination, RubyAndMarksWidenTheirColumnsTowardsThePageEdge) {
  HookPage page(std::string(kHead) + "<p id=a>\u65E5</p><p><ruby id=r>\u6F22<rt>\u304B\u3093</rt>" +
                    "</ruby></p><p id=m style='text-emphasis-style:sesame'>\u5F37</p>" +
                    "<p id=u style='text-emphasis:sesame;text-emphasis-position:under left'>" +
                    "\u5F37</p></body></html>",
                400, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook);
  hook->setMarginDwellerSize(0.5f);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  const auto& lines = hook->collectedRanges().lines;
  const auto plain = columnsOf(page, "a", 400);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(collected(lines, plain[0].first, plain[0].second));
  // The ruby run: from its annotation's right edge to its base's left edge.
  Element* rt = page.document()->getElementsByTagName(u"rt")[0];
  const auto annotation = columnsOf(page, "r", 400);
  ASSERT_EQ(annotation.size(), 1u);  // the base's column
  std::vector<std::pair<int, int>> rubyText;
  {
    RenderObject* root = page.view()->renderView();
    for (RenderObject* o = root; o; o = o->nextInPreOrder(root))
      if (o->isText() && o->node() && o->node()->parentNode() == rt) {
        const auto* text = static_cast<const RenderText*>(o);
        const InlineTextBox* b = text->firstTextBox();
        const LogicalRect r =
            text->absoluteRectOfLineRect({b->x(), b->y(), b->logicalWidth(), b->logicalHeight()});
        rubyText.emplace_back(400 - static_cast<int>(std::lround(r.x + r.width)), 0);
      }
  }
  ASSERT_EQ(rubyText.size(), 1u);
  ASSERT_LT(rubyText[0].first, annotation[0].first);
  EXPECT_TRUE(collected(lines, rubyText[0].first, annotation[0].second));
  const auto& dwellers = hook->collectedDwellers();
  EXPECT_TRUE(std::any_of(dwellers.begin(), dwellers.end(), [&](const MarginDweller& d) {
    return std::abs(d.position - rubyText[0].first) <= 1 &&
           std::abs(d.height - (annotation[0].first - rubyText[0].first)) <= 1;
  }));
  // The marked column reaches the mark's height (half the font's) to the right.
  const auto marked = columnsOf(page, "m", 400);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const NodeVerticalRange& r) {
    return r.bottom == marked[0].second && r.top < marked[0].first && r.top >= marked[0].first - 12;
  }));
  // Marks left of the text extend the column past its left edge instead.
  const auto under = columnsOf(page, "u", 400);
  ASSERT_EQ(under.size(), 1u);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const NodeVerticalRange& r) {
    return r.top == under[0].first && r.bottom > under[0].second &&
           r.bottom <= under[0].second + 12;
  }));
}

}  // namespace
}  // namespace vertical_pagination_test

namespace vertical_pagination_test {
namespace {

// Turned to each page, the hook lets a column be painted when the engine
// laid it out within that page (or above it, left to the scroll, unless
// margin dwellers are kept).
TEST_F(VerticalPagination, EachPagePaintsTheColumnsItHolds) {
  for (const float dweller : {0.0f, 0.5f}) {
    SCOPED_TRACE(dweller);
    HookPage page(std::string(kHead) + paragraph("a", 150) + paragraph("b", 90) + "</body></html>",
                  200, 300);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook);
    hook->setIsFirstFrag(true);
    hook->setMarginDwellerSize(dweller);
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    ASSERT_GE(hook->pageVectorSize(), 4);
    for (int current = 1; current < hook->pageVectorSize(); ++current) {
      SCOPED_TRACE(current);
      while (hook->currentPage() < current) hook->changePageNumber(1);
      ASSERT_EQ(hook->currentPage(), current);
      const int start = hook->getTopOfRenderedPage(current - 1);
      const int end = hook->getTopOfRenderedPage(current);
      const bool last = current == hook->pageVectorSize() - 1;
      int painted = 0;
      RenderObject* root = page.view()->renderView();
      for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
        if (!o->isRenderBlock()) continue;
        for (const auto& line : static_cast<RenderBlock*>(o)->lines()) {
          const InlineBox* leaf = line->leaves().empty() ? nullptr : line->leaves().front();
          if (!leaf || !leaf->isInlineTextBox()) continue;
          const auto* text = static_cast<const RenderText*>(leaf->renderer());
          const LogicalRect r = text->absoluteRectOfLineRect(
              {leaf->x(), leaf->y(), leaf->logicalWidth(), leaf->logicalHeight()});
          const int top = 200 - static_cast<int>(std::lround(r.x + r.width));
          const int bottom = top + static_cast<int>(std::lround(r.width));
          bool hasPages = false, shown = true;
          hook->RenderLineBoxListPrePaint(line.get(), 0, 0, hasPages, shown);
          EXPECT_EQ(shown, (dweller <= 0 || top >= start) && (last || bottom <= end))
              << "column " << top << "-" << bottom << " on " << start << "-" << end;
          painted += shown;
        }
      }
      EXPECT_GT(painted, 0);
    }
  }
}

}  // namespace
}  // namespace vertical_pagination_test
