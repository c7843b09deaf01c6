// The document hook over laid-out documents, driven as the server drives
// it: pagination of real lines, forced breaks and bordered blocks, page
// turns, the end-of-document filler, the image pre-scan and the byte
// locations of text. Fonts are pinned by tests/data/webengine/fonts.conf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "RegisteredHooks.h"
#include "hooks/DocumentHelperImpl.h"
#include "hooks/FontHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ImageBuffer.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/WebKitExtension.h"
#include "support/TestPaths.h"
#include "support/hookpage/HookPage.h"

namespace document_hook_test {
namespace {

using namespace WebCore;

class DocumentHook : public hooks_test::RegisteredHooks {
 protected:
  void SetUp() override {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    RegisteredHooks::SetUp();
  }
};

const char kBody[] = "<body style='margin:0;font:20px/30px \"DejaVu Serif\"'>";

std::string paragraphs(int n, int words = 30) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "<p>";
    for (int w = 0; w < words; ++w) out += "word" + std::to_string(i) + " ";
    out += "</p>";
  }
  return out;
}

int fillers(Document* document) {
  int n = 0;
  for (Element* e : document->getElementsByTagName(u"div"))
    n += e->getAttribute(u"id") == u"nrvnSpace";
  return n;
}

// Every collected line lies within one page, and the pages start at byte
// locations that increase.
void expectLinesWithinPages(const DocumentHelperImpl& hook, int pageHeight) {
  const auto& tops = hook.pageTops();
  for (const NodeVerticalRange& line : hook.collectedRanges().lines) {
    if (line.bottom - line.top > pageHeight) continue;
    for (int i = 0; i + 1 < hook.pageVectorSize(); ++i) {
      const int start = hook.getTopOfRenderedPage(i), end = hook.getTopOfRenderedPage(i + 1);
      EXPECT_FALSE(line.top < end && line.bottom > end && line.top >= start)
          << "line " << line.top << "-" << line.bottom << " crosses the end of page " << i + 1;
    }
  }
  for (size_t i = 1; i + 1 < tops.size(); ++i)
    EXPECT_LT(hook.pageStartByteLocations()[i - 1], hook.pageStartByteLocations()[i]);
}

TEST_F(DocumentHook, PaginatesLinesTurnsPagesAndKeepsOneFiller) {
  HookPage page(std::string("<html>") + kBody + paragraphs(12) + "</body></html>", 400, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook);
  hook->setIsFirstFrag(true);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  ASSERT_GE(hook->pageVectorSize(), 4);
  EXPECT_EQ(hook->currentPage(), 1);
  expectLinesWithinPages(*hook, 300);
  EXPECT_EQ(fillers(page.document()), 1);
  // Forward turns move without paginating; back to page 1 paginates from 0.
  EXPECT_FALSE(hook->changePageNumber(1));
  EXPECT_EQ(hook->currentPage(), 2);
  EXPECT_EQ(hook->getCurrentPageByteLocation(), hook->pageStartByteLocations()[1]);
  EXPECT_TRUE(hook->changePageNumber(-1));
  EXPECT_EQ(hook->currentPage(), 1);
  EXPECT_FALSE(hook->changePageNumber(-1));
  EXPECT_EQ(fillers(page.document()), 1);
  // Keeping a location lands on the page that starts there.
  const int third = hook->pageStartByteLocations()[2];
  ASSERT_TRUE(hook->paginationWithCalculate(third, true));
  EXPECT_EQ(hook->currentPage(), 3);
  ASSERT_TRUE(hook->paginationWithCalculate(0, false));
  EXPECT_EQ(hook->currentPage(), hook->pageVectorSize() - 1);
  // Removing the filler when it is absent changes nothing (the layouts it
  // makes would paginate again, and add it back, but for the deferral).
  hook->deferPagination();
  hook->removeWhiteSpaceFromDocument();
  hook->removeWhiteSpaceFromDocument();
  EXPECT_EQ(fillers(page.document()), 0);
  hook->flushPendingPagination();
  EXPECT_EQ(fillers(page.document()), 1);
}

TEST_F(DocumentHook, AShortDocumentIsOnePageThatDoesNotTurn) {
  HookPage page(std::string("<html>") + kBody + "<p>one line</p></body></html>", 400, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  EXPECT_EQ(hook->pageVectorSize(), 2);
  EXPECT_FALSE(hook->changePageNumber(1));
  EXPECT_EQ(hook->currentPage(), 1);
}

// A chapter whose only content is positioned (a full-page picture) or
// that holds nothing at all is still one page, starting and ending at the
// byte location it was paginated at (here the chapter's start).
TEST_F(DocumentHook, AChapterWithNothingToMeasureIsOnePage) {
  const char* const bodies[] = {
      "<img src='brevel:none' style='position:absolute;top:0;left:0;width:300px;height:200px'>",
      "<h1></h1><p></p>",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    HookPage page(std::string("<html>") + kBody + body + "</body></html>", 400, 300,
                  "brevel:/book/page.html", 5000);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook->paginationWithCalculate(5000, true));
    EXPECT_EQ(hook->pageVectorSize(), 2);
    EXPECT_EQ(hook->pageStartByteLocations(), std::vector<int>({5000, 5000}));
    EXPECT_EQ(hook->currentPage(), 1);
    EXPECT_EQ(hook->getCurrentPageByteLocation(), 5000);
    EXPECT_FALSE(hook->changePageNumber(1));
  }
}

// Emphasis marks over text belong to its line: a page whose first line
// starts with marked text (after other marked text on that line) starts
// at the marks, and paginating again at that page's start byte location
// begins a page there, in either writing mode; so does a page whose first
// line the line above it overlaps by a pixel.
TEST_F(DocumentHook, PaginatingAtAPageStartStartsAPageThere) {
  std::string marked;
  for (int i = 0; i < 24; ++i)
    marked += "<p><span class=m>\u65E5</span>\u8A9E<span class=m>\u65E5\u8A9E</span></p>";
  const std::string head = "<html><head><style>.m{text-emphasis-style:sesame}</style></head>";
  // Large type at a fractional line height: a line's text, rounded out to
  // whole pixels, reaches a pixel into the next line, whose own start must
  // still start a page.
  const std::string tight = "<html><body style='margin:0;font:bold 70px/1.175 \"DejaVu Serif\"'>" +
                            paragraphs(1, 40) + "</body></html>";
  const struct {
    const char* name;
    std::string markup;
  } cases[] = {
      {"horizontal-tb", head +
                            "<body style='margin:0;font:20px/40px IPAMincho;"
                            "writing-mode:horizontal-tb'>" +
                            marked + "</body></html>"},
      {"vertical-rl", head +
                          "<body style='margin:0;font:20px/40px IPAMincho;"
                          "writing-mode:vertical-rl'>" +
                          marked + "</body></html>"},
      {"overlapping lines", tight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HookPage page(c.markup, 300, 300);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    const std::vector<int> starts = hook->pageStartByteLocations();
    ASSERT_GE(starts.size(), 4u);
    for (size_t i = 1; i + 1 < starts.size(); ++i) {
      SCOPED_TRACE(starts[i]);
      ASSERT_TRUE(hook->paginationWithCalculate(starts[i], true));
      EXPECT_EQ(hook->getCurrentPageByteLocation(), starts[i]);
      EXPECT_EQ(hook->pageStartByteLocations()[hook->currentPage()], starts[i + 1]);
    }
  }
}

TEST_F(DocumentHook, AForcedBreakStartsAFlaggedPage) {
  const std::string markup = std::string("<html>") + kBody + paragraphs(1, 8) +
                             "<div data-NrvnPageBreak='always'></div>" + paragraphs(1, 8) +
                             "</body></html>";
  HookPage page(markup, 400, 600);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  ASSERT_EQ(hook->pageVectorSize(), 3);
  EXPECT_EQ(hook->pageFlags()[1] & 1, 1);
  EXPECT_EQ(hook->forcedPageBreaks().size(), 1u);
  // Turning onto it paginates again at its start.
  EXPECT_TRUE(hook->changePageNumber(1));
  EXPECT_EQ(hook->currentPage(), 2);
}

// The first and last text of a bordered block take the block's edges, and
// its borders are lines of their own.
TEST_F(DocumentHook, ABorderedBlocksEdgesBelongToItsFirstAndLastLines) {
  const std::string markup = std::string("<html>") + kBody +
                             "<div id=b style='border:6px solid black;padding:4px'>" +
                             paragraphs(2, 10) + "</div></body></html>";
  HookPage page(markup, 400, 600);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  const auto& lines = hook->collectedRanges().lines;
  ASSERT_GE(lines.size(), 4u);
  int top = 0, bottom = 0;
  ASSERT_TRUE(hook->updateLogicalPosition(page.document()->getElementById(u"b"), top, bottom));
  EXPECT_EQ(lines[0].top, top);
  EXPECT_EQ(lines[0].bottom, top + 6);
  EXPECT_EQ(lines[1].top, bottom - 6);
  EXPECT_EQ(lines[1].bottom, bottom);
  EXPECT_EQ(lines[2].top, top);            // the first text line starts at the block's top
  EXPECT_EQ(lines.back().bottom, bottom);  // the last one ends at its bottom
}

// A page that starts with a bordered block's first text, as the viewer asks
// for the page after one that ended before the block, starts at the block's
// top: the pages are not cut again from the document's top, which would give
// a page that repeats the end of the one before.
TEST_F(DocumentHook, APageFromABorderedBlocksFirstTextStartsAtTheBlock) {
  struct Row {
    const char* open;
    const char* close;
  } rows[] = {
      {"<div id=b style='border:6px solid black;padding:4px'>", "</div>"},
      {"<div id=b style='border-top:6px solid black;padding:4px'>", "</div>"},
      // A bordered block in another, both opening with the text: the outer
      // one's top.
      {"<div id=b style='border:6px solid black;padding:4px'>"
       "<div style='border:3px solid black;padding:2px'>",
       "</div></div>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.open);
    const std::string markup = std::string("<html>") + kBody + paragraphs(3, 20) + row.open +
                               paragraphs(4, 20) + row.close + paragraphs(6, 20) + "</body></html>";
    HookPage page(markup, 400, 600);
    DocumentHelperImpl* hook = page.hook();
    Element* block = page.document()->getElementById(u"b");
    Node* text = block->firstChild();
    while (text && !text->isTextNode()) text = text->firstChild();
    ASSERT_TRUE(text);
    int top = 0, bottom = 0;
    ASSERT_TRUE(hook->updateLogicalPosition(block, top, bottom));
    ASSERT_GT(top, 100);  // inside the first page of the document
    ASSERT_LT(top, 500);
    ASSERT_TRUE(hook->paginationWithCalculate(text->location().x, true));
    const int index = hook->currentPage() - 1;
    ASSERT_GE(index, 0);
    ASSERT_LT(index, hook->pageVectorSize());
    EXPECT_EQ(hook->pageTops()[index], top);
    EXPECT_EQ(hook->pageStartByteLocations()[index], text->location().x);
    expectLinesWithinPages(*hook, 600);
  }
}

// Byte locations of text boxes agree with the UTF-8 bytes of the source.
TEST_F(DocumentHook, ByteLocationsOfTextFollowTheSourceBytes) {
  const std::string text = "a\xC3\xA9 b\xE2\x82\xAC c&amp;d e";
  const std::string markup =
      std::string("<html>") + kBody + "<p id=p>" + text + "</p></body></html>";
  HookPage page(markup, 400, 600, "brevel:/book/page.html", 1000);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  Node* node = page.document()->getElementById(u"p")->firstChild();
  ASSERT_TRUE(node && node->isTextNode());
  EXPECT_EQ(node->location().x, 1000 + static_cast<int>(markup.find(text)));
  // Character offsets of "a é _ b € _ c & d": bytes 0 1 3 4 5 8 9 10 15.
  const int bytes[] = {0, 1, 3, 4, 5, 8, 9, 10, 15};
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(hook->convertToByteOffsetInsideText(node, c), bytes[c]) << c;
    EXPECT_EQ(hook->convertToCharacterOffsetInsideText(node, bytes[c]), c) << c;
  }
  EXPECT_EQ(hook->convertToByteOffsetInsideText(node, 1, true), 2);
  EXPECT_EQ(hook->convertToByteOffsetInsideText(node, 7, true), 14);
  // The node is found by a byte inside it, at its line's start.
  std::unique_ptr<IntPoint> location(hook->getNodeLocation(node->location().x + 5, 1000));
  EXPECT_EQ(page.document()->nodeWithAbsIndex(location->x), node);
  EXPECT_EQ(location->y, 0);
  EXPECT_EQ(hook->getByteLocation(location.get()), node->location().x);
}

struct FitCase {
  const char* name;
  std::string markup;
  int screenWidth, screenHeight;
  const char* width;
  const char* height;
};

TEST_F(DocumentHook, ThePreScanFitsImagesToThePage) {
  const std::string sheet = "<style>img.s{width:600px;height:400px}</style>";
  const FitCase cases[] = {
      // Attributes say 500 x 800, a sheet 600 x 400: corrected to 600 x 960,
      // then fitted to the 600 x 800 box.
      {"attribute ratio",
       "<html><head>" + sheet + "</head>" + kBody +
           "<img id=i class=s width=500 height=800></body></html>",
       800, 600, "500px", "800px"},
      // Beside text the box is one line (20 px) shorter.
      {"align left",
       std::string("<html>") + kBody +
           "text <img id=i align=left style='width:100px;height:2000px'> text"
           "</body></html>",
       800, 600, "39px", "780px"},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    HookPage page(c.markup, 600, 800);
    page.frame()->script()->setScreenSize(c.screenWidth, c.screenHeight);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    Element* image = page.document()->getElementById(u"i");
    ASSERT_TRUE(image);
    EXPECT_EQ(toUTF8(image->getAttribute(u"elementstylereseted")), "No");
    const std::string style = toUTF8(image->getAttribute(u"style"));
    EXPECT_NE(style.find(std::string("width: ") + c.width), std::string::npos) << style;
    EXPECT_NE(style.find(std::string("height: ") + c.height), std::string::npos) << style;
    EXPECT_FALSE(image->hasAttribute(u"handleMSSDone"));  // an 800-pixel screen
    EXPECT_TRUE(image->hasAttribute(u"eSty_Width"));
  }
}

// Images are fitted one after another: an image inside a box sized by its
// content (a table cell here) is measured after the images before it were
// fitted, which may have shrunk the box; elsewhere an image's size does not
// depend on the images before it.
TEST_F(DocumentHook, ThePreScanMeasuresEachImageAfterTheImagesBeforeIt) {
  const std::string images =
      "<img id=a style='width:1200px;height:300px'><br>"
      "<img id=b style='width:100%;height:100px'>";
  const struct {
    const char* name;
    std::string markup;
    const char* first;  // the first image's fitted size
    const char* second;
  } cases[] = {
      // The first image widened the cell to 1,200 pixels; fitted, it leaves
      // the cell within the page, and the second one then fits as it is.
      {"table cell",
       std::string("<html>") + kBody + "<table><tr><td>" + images +
           "</td></tr></table></body></html>",
       "width: 600px !important; height: 150px", "width: 100%; height: 100px;"},
      {"block", std::string("<html>") + kBody + "<div>" + images + "</div></body></html>",
       "width: 600px !important; height: 150px", "width: 100%; height: 100px;"},
      // In vertical text a horizontal box is as wide as its content.
      {"box of another writing mode",
       "<html><body style='margin:0;font:20px/30px \"DejaVu Serif\";writing-mode:vertical-rl'>"
       "<div style='writing-mode:horizontal-tb'>" +
           images + "</div></body></html>",
       "width: 580px !important; height: 145px", "width: 100%; height: 100px;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HookPage page(c.markup, 600, 800);
    ASSERT_TRUE(page.hook()->paginationWithCalculate(0, true));
    Element* first = page.document()->getElementById(u"a");
    Element* second = page.document()->getElementById(u"b");
    ASSERT_TRUE(first && second);
    const std::string style = toUTF8(first->getAttribute(u"style"));
    EXPECT_EQ(style.substr(0, std::strlen(c.first)), c.first);
    EXPECT_FALSE(second->hasAttribute(u"elementstylereseted"));
    EXPECT_EQ(toUTF8(second->getAttribute(u"style")).substr(0, 27), c.second);
  }
}

TEST_F(DocumentHook, OtherScreensScalePixelImagesOnce) {
  HookPage page(std::string("<html>") + kBody + "<img id=i width=50 height=20></body></html>", 600,
                800);
  page.frame()->script()->setScreenSize(1024, 768);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  Element* image = page.document()->getElementById(u"i");
  EXPECT_EQ(toUTF8(image->getAttribute(u"handleMSSDone")), "Y");
  const std::string style = toUTF8(image->getAttribute(u"style"));
  EXPECT_NE(style.find("zoom: 1.28"), std::string::npos) << style;
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  EXPECT_NE(toUTF8(image->getAttribute(u"style")).find("zoom: 1.28"), std::string::npos);
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// Content wider than the window turns the book's styles off (sheets
// disabled, inline styles kept aside); a later check turns them on first.
TEST_F(DocumentHook, ContentOverflowingSidewaysLosesTheBooksStyles) {
  const std::string markup = std::string("<html><head><style>div.w{width:2000px}</style></head>") +
                             kBody + "<div class=w id=w style='color:red'>wide</div></body></html>";
  HookPage page(markup, 600, 800);
  DocumentHelperImpl* hook = page.hook();
  hook->setShouldHandleOrthogonalWritingModes(true);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  Element* wide = page.document()->getElementById(u"w");
  EXPECT_FALSE(wide->hasAttribute(u"style"));
  EXPECT_EQ(toUTF8(wide->getAttribute(u"data-style")), "color:red");
  // The next check restores the styles, measures again and finds the same.
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  EXPECT_FALSE(wide->hasAttribute(u"style"));
  EXPECT_EQ(toUTF8(wide->getAttribute(u"data-style")), "color:red");
  // Off: nothing is checked.
  HookPage plain(markup, 600, 800);
  ASSERT_TRUE(plain.hook()->paginationWithCalculate(0, true));
  EXPECT_TRUE(plain.document()->getElementById(u"w")->hasAttribute(u"style"));
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// A horizontal figure in vertical text: as wide as its one image, and
// paginated as one element of its own.
TEST_F(DocumentHook, AHorizontalFigureInVerticalTextTakesItsImagesWidth) {
  const std::string markup =
      "<html><body style='margin:0;writing-mode:vertical-rl;font:20px \"DejaVu Serif\"'>"
      "<p>text</p><figure id=f style='writing-mode:horizontal-tb;margin:0'>"
      "<img id=i style='width:120px;height:50px'></figure><p>more</p></body></html>";
  HookPage page(markup, 600, 800);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  EXPECT_TRUE(hook->isVertical());
  Element* figure = page.document()->getElementById(u"f");
  EXPECT_NE(toUTF8(figure->getAttribute(u"style")).find("width: 120px"), std::string::npos)
      << toUTF8(figure->getAttribute(u"style"));
  const auto& elements = hook->collectedRanges().elements;
  EXPECT_TRUE(std::any_of(elements.begin(), elements.end(), [&](const NodeVerticalRange& r) {
    return r.byteLocation == figure->location().x;
  }));
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// The root line boxes of the document, in tree order.
// The logical rows of a line's first text box.
void textRowsOf(DocumentHelperImpl& hook, RootInlineBox& line, int& top, int& bottom) {
  for (InlineBox* leaf : line.leaves())
    if (leaf->isInlineTextBox()) {
      hook.getInlineTextPosition(static_cast<InlineTextBox*>(leaf), top, bottom);
      return;
    }
}

std::vector<RootInlineBox*> rootLines(FrameView* view) {
  std::vector<RootInlineBox*> lines;
  for (RenderObject* o = view->renderView(); o; o = o->nextInPreOrder())
    if (o->isRenderBlock())
      for (const auto& line : static_cast<RenderBlock*>(o)->lines()) lines.push_back(line.get());
  return lines;
}

// Lines and images are painted on the page that holds them whole, or above
// the end the host set for a page ended short; lines above the page are
// left to the scroll unless margin dwellers are kept.
TEST_F(DocumentHook, PrePaintKeepsLinesAndImagesToTheirPages) {
  const std::string markup = std::string("<html>") + kBody + paragraphs(3, 30) +
                             "<img id=i style='display:block;width:50px;height:250px'>" +
                             paragraphs(3, 30) + "</body></html>";
  for (float dweller : {0.0f, 0.5f}) {
    SCOPED_TRACE(dweller);
    HookPage page(markup, 400, 300);
    DocumentHelperImpl* hook = page.hook();
    hook->setMarginDwellerSize(dweller);
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    ASSERT_GE(hook->pageVectorSize(), 4);
    RenderObject* image = hook->rendererOf(page.document()->getElementById(u"i"));
    ASSERT_TRUE(image);
    int top = 0, bottom = 0;
    ASSERT_TRUE(hook->logicalSpanOf(image, top, bottom));
    for (int current = 1; current < hook->pageVectorSize(); ++current) {
      SCOPED_TRACE(current);
      const int start = hook->getTopOfRenderedPage(current - 1);
      const int end = hook->getTopOfRenderedPage(current);
      // Driven to the page as a reader turns to it.
      while (hook->currentPage() < current) hook->changePageNumber(1);
      ASSERT_EQ(hook->currentPage(), current);
      const bool last = current == hook->pageVectorSize() - 1;
      // The page as laid out, then ended short by the host 100 rows below
      // its top (on the last page too): nothing that runs past that end.
      for (int shortEnd : {0, start + 100}) {
        SCOPED_TRACE(shortEnd);
        hook->setShortPageEnd(shortEnd);
        const bool bounded = shortEnd > 0 || !last;
        const int pageEnd = shortEnd > 0 ? shortEnd : end;
        int unused = 0;
        bool paint = true;
        hook->RenderImagePrePaint(image, unused, unused, paint);
        EXPECT_EQ(paint, (!bounded || bottom <= pageEnd) && (dweller <= 0 || start < bottom))
            << "image " << top << "-" << bottom;
        for (RootInlineBox* line : rootLines(page.view())) {
          int lineTop = 0, lineBottom = 0;
          textRowsOf(*hook, *line, lineTop, lineBottom);
          if (lineBottom == 0) continue;
          bool hasPages = false, shown = true;
          hook->RenderLineBoxListPrePaint(line, 30, lineTop, hasPages, shown);
          EXPECT_TRUE(hasPages);
          EXPECT_EQ(shown,
                    (dweller <= 0 || lineTop >= start) && (!bounded || lineBottom <= pageEnd))
              << "line " << lineTop << "-" << lineBottom << " on " << start << "-" << pageEnd;
        }
      }
      hook->setShortPageEnd(0);
    }
  }
}

// Turns the hook's pages forward to page, as a reader does; the view's
// first row then, in the hook's logical rows.
int turnTo(HookPage& page, int current, bool vertical) {
  while (page.hook()->currentPage() < current) page.hook()->changePageNumber(1);
  const IntPoint scroll = page.view()->scrollPosition();
  return vertical ? -scroll.x : scroll.y;
}

// The rows of a painted view that show marker red (bright red: the list
// fixtures' markers), in the hook's logical rows from the view's first one
// (first), and the list tests' checks against them.
class MarkerRows {
 public:
  static constexpr int kRows = 200;

  MarkerRows(HookPage& page, int width, int height, bool vertical, int first)
      : first_(first), red_(kRows, false), allowed_(kRows, false) {
    std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(width, height);
    if (!bitmap) return;
    bitmap->clear(Color(0xFFFFFFFF));
    page.view()->paint(bitmap->context(), {0, 0, width, height});
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t argb = bitmap->pixelAt(x, y);
        const int row = vertical ? width - 1 - x : y;
        if (row < kRows && ((argb >> 16) & 0xFF) >= 160 && ((argb >> 8) & 0xFF) <= 96 &&
            (argb & 0xFF) <= 96)
          red_[row] = true;
      }
    painted_ = true;
  }
  bool painted() const { return painted_; }

  // A marker's rows [top, bottom): when shown they may hold red, and do when
  // the view holds them whole; else none of them does. True when some of
  // them lie in the view.
  bool check(int top, int bottom, bool shown) {
    const int from = std::max(top - first_, 0), to = std::min(bottom - first_, kRows);
    const bool inView = from < to;
    const bool any =
        inView && std::find(red_.begin() + from, red_.begin() + to, true) != red_.begin() + to;
    if (shown) {
      if (inView) std::fill(allowed_.begin() + from, allowed_.begin() + to, true);
      if (top >= first_ && bottom <= first_ + kRows) {
        EXPECT_TRUE(any) << "no marker in the rows " << top << "-" << bottom;
      }
    } else {
      EXPECT_FALSE(any) << "a marker in the rows " << top << "-" << bottom;
    }
    return inView;
  }
  // No red outside the rows checked as shown.
  void expectNoStrays() const {
    for (int r = 0; r < kRows; ++r)
      if (red_[r] && !allowed_[r]) {
        ADD_FAILURE() << "red outside the painted markers' rows from row " << r + first_;
        return;
      }
  }

 private:
  int first_;
  std::vector<bool> red_, allowed_;
  bool painted_ = false;
};

// An item of the list fixtures: its first line (null for an item without
// lines) and that line's or its kept row's logical rows.
struct MarkerItem {
  RootInlineBox* line;
  int top, bottom;
};

// The list tests' walk: every page after the first, as laid out and ended
// short 100 rows below its top. A marker of a line shows where the hook
// paints the line; a marker without one where its rows lie on the page
// whole (the last page, not ended short, holds what follows its last
// line). cutInView becomes true when a marker left out lay in the view and
// counts(item, short end) says such a cut is the one the test looks for.
template <class Counts>
void walkMarkerPages(HookPage& page, const std::vector<MarkerItem>& items, bool vertical, int width,
                     int height, Counts counts, bool& cutInView) {
  DocumentHelperImpl* hook = page.hook();
  cutInView = false;
  for (int current = 1; current < hook->pageVectorSize(); ++current) {
    const int first = turnTo(page, current, vertical);
    ASSERT_EQ(hook->currentPage(), current);
    const int start = hook->getTopOfRenderedPage(current - 1);
    const bool last = current == hook->pageVectorSize() - 1;
    for (int shortEnd : {0, start + 100}) {
      SCOPED_TRACE(testing::Message() << "page " << current << " ended at " << shortEnd);
      hook->setShortPageEnd(shortEnd);
      const bool bounded = shortEnd > 0 || !last;
      const int end = shortEnd > 0 ? shortEnd : hook->getTopOfRenderedPage(current);
      MarkerRows red(page, width, height, vertical, first);
      ASSERT_TRUE(red.painted());
      for (const MarkerItem& it : items) {
        bool shown = it.top >= start && (!bounded || it.bottom <= end);
        if (it.line) {
          bool hasPages = false;
          shown = true;
          hook->RenderLineBoxListPrePaint(it.line, 30, it.top, hasPages, shown);
        }
        const bool inView = red.check(it.top, it.bottom, shown);
        cutInView = cutInView || (!shown && inView && counts(it, shortEnd));
      }
      red.expectNoStrays();
    }
    hook->setShortPageEnd(0);
  }
}

// A list fixture of tests/data/hooks/lists, in vertical-rl when vertical
// (its blocks' heights then widths).
std::string listFixture(const char* name, bool vertical) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/hooks/lists/" + name);
  std::string markup{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t html = markup.find("<html>");
  if (!vertical || html == std::string::npos) return markup;
  markup.replace(html, 6, "<html style='writing-mode:vertical-rl'>");
  const size_t blocks = markup.find("div{height:");
  if (blocks != std::string::npos) markup.replace(blocks, 11, "div{width:");
  return markup;
}

// A list of single-line items over three pages (tests/data/hooks/lists),
// bullets and numbers red, text black, one item's first line in a nested
// paragraph. On every page, as laid out and ended short 100 rows below its
// top, in either writing mode, red shows only in the rows of an item's
// first line that the hook paints, and in each such line that the view
// holds whole. The page end cuts the first line of an item whose marker
// would lie inside the view.
TEST_F(DocumentHook, PrePaintKeepsListMarkersWithTheirFirstLines) {
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical-rl" : "horizontal-tb");
    const std::string markup = listFixture("across-pages.html", vertical);
    ASSERT_NE(markup.find("<html"), std::string::npos);
    // Pages of 200 rows: six lines of 30 rows and the start of a seventh.
    const int width = vertical ? 200 : 300, height = vertical ? 300 : MarkerRows::kRows;
    HookPage page(markup, width, height);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    ASSERT_EQ(hook->isVertical(), vertical);
    ASSERT_GE(hook->pageVectorSize(), 4);
    std::vector<MarkerItem> items;
    for (Element* li : page.document()->getElementsByTagName(u"li")) {
      RenderObject* item = hook->rendererOf(li);
      ASSERT_TRUE(item && item->isListItem());
      MarkerItem it{static_cast<RenderBlock*>(item)->firstLineInFlow(), 0, 0};
      ASSERT_TRUE(it.line);
      textRowsOf(*hook, *it.line, it.top, it.bottom);
      ASSERT_GT(it.bottom, it.top);
      items.push_back(it);
    }
    ASSERT_EQ(items.size(), 16u);
    bool cutInView = false;
    walkMarkerPages(
        page, items, vertical, width, height,
        [](const MarkerItem&, int shortEnd) { return shortEnd == 0; }, cutInView);
    EXPECT_TRUE(cutInView);
  }
}

// Items of one line (text black) between items whose only content is an
// empty block of 45 rows, so without any line (tests/data/hooks/lists);
// markers red. An item without lines keeps one line of 30 rows at its top
// for its marker, which goes on a page only when that row lies on it
// whole, as a line of text does (the last page holds what follows its
// last line): on every page, as laid out and ended
// short 100 rows below its top, in either writing mode, red shows only in
// such rows and in the first lines the hook paints, and in each of them
// that the view holds whole. Some row in view is left out by a page end:
// there its marker used to be painted.
TEST_F(DocumentHook, PrePaintKeepsMarkersOfItemsWithoutLinesOnTheirPage) {
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical-rl" : "horizontal-tb");
    const std::string markup = listFixture("without-lines.html", vertical);
    ASSERT_NE(markup.find("div{"), std::string::npos);
    const int width = vertical ? 200 : 300, height = vertical ? 300 : MarkerRows::kRows;
    HookPage page(markup, width, height);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    ASSERT_GE(hook->pageVectorSize(), 3);
    std::vector<MarkerItem> items;
    for (Element* li : page.document()->getElementsByTagName(u"li")) {
      RenderObject* item = hook->rendererOf(li);
      ASSERT_TRUE(item && item->isListItem());
      MarkerItem it{static_cast<RenderBlock*>(item)->firstLineInFlow(), 0, 0};
      if (it.line) {
        textRowsOf(*hook, *it.line, it.top, it.bottom);
      } else {
        int bottom = 0;
        ASSERT_TRUE(hook->logicalSpanOf(item, it.top, bottom));
        it.bottom = it.top + 30;
        ASSERT_EQ(bottom - it.top, 45);
      }
      ASSERT_GT(it.bottom, it.top);
      items.push_back(it);
    }
    ASSERT_EQ(items.size(), 16u);
    bool cutInView = false;
    walkMarkerPages(
        page, items, vertical, width, height,
        [](const MarkerItem& it, int) { return it.line == nullptr; }, cutInView);
    EXPECT_TRUE(cutInView);
  }
}

// Deferred pagination waits for the flush, which paginates again at the
// current page's start.
TEST_F(DocumentHook, ADeferredPaginationRunsAtTheFlush) {
  HookPage page(std::string("<html>") + kBody + paragraphs(8) + "</body></html>", 400, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  hook->changePageNumber(1);
  const int location = hook->getCurrentPageByteLocation();
  const std::vector<int> tops = hook->pageTops();
  page.document()->body()->setAttribute(u"style", u"margin:0;font:10px/15px \"DejaVu Serif\"");
  hook->deferPagination();
  hook->PreProcess();
  EXPECT_EQ(hook->pageTops(), tops);  // deferred
  hook->flushPendingPagination();
  EXPECT_NE(hook->pageTops(), tops);  // smaller type, fewer pages
  EXPECT_LT(hook->pageVectorSize(), static_cast<int>(tops.size()));
  EXPECT_LE(hook->getCurrentPageByteLocation(), location);
  // Without deferral PreProcess paginates at once.
  const std::vector<int> before = hook->pageTops();
  page.document()->body()->setAttribute(u"style", u"margin:0;font:20px/30px \"DejaVu Serif\"");
  hook->PreProcess();
  EXPECT_NE(hook->pageTops(), before);
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// An image that opens or closes a bordered block takes the block's edge,
// as a text line does.
TEST_F(DocumentHook, AnImageAtABorderedBlocksEdgeTakesTheEdge) {
  const std::string markup = std::string("<html>") + kBody +
                             "<div id=b style='border:6px solid black;padding:4px'>"
                             "<img id=first style='display:block;width:40px;height:40px'>"
                             "<p>between</p>"
                             "<img id=last style='display:block;width:40px;height:40px'>"
                             "</div></body></html>";
  HookPage page(markup, 400, 600);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  int top = 0, bottom = 0;
  ASSERT_TRUE(hook->updateLogicalPosition(page.document()->getElementById(u"b"), top, bottom));
  const auto& elements = hook->collectedRanges().elements;
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].top, top);
  EXPECT_EQ(elements[1].bottom, bottom);
  EXPECT_EQ(elements[0].byteLocation, page.document()->getElementById(u"first")->location().x);
}

// A byte inside a later line of a text is found at that line's start.
TEST_F(DocumentHook, ANodeLocationSnapsToItsLinesStart) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  HookPage page(std::string("<html>") + kBody + "<p id=p>" + words + "</p></body></html>", 300,
                600);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  Node* text = page.document()->getElementById(u"p")->firstChild();
  const auto& lines = hook->collectedRanges().lines;
  ASSERT_GE(lines.size(), 3u);
  const int second = lines[1].byteLocation, third = lines[2].byteLocation;
  ASSERT_GT(third, second + 2);
  std::unique_ptr<IntPoint> location(hook->getNodeLocation(second + 2, 0));
  EXPECT_EQ(page.document()->nodeWithAbsIndex(location->x), text);
  EXPECT_EQ(text->location().x + location->y, second);
  // Paginating from there starts a page at that line, the lines before it
  // laid backwards onto a page of their own.
  ASSERT_TRUE(hook->paginationWithCalculate(second + 2, true));
  EXPECT_EQ(hook->currentPage(), 2);
  EXPECT_EQ(hook->getTopOfRenderedPage(1), lines[1].top);
  EXPECT_EQ(hook->pageTops()[0], 0);
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// Emphasis marks over a line raise its range by the marks' height and leave
// a margin dweller of that height.
TEST_F(DocumentHook, EmphasisMarksOverALineExtendItAndDwellAboveIt) {
  const std::string markup = std::string("<html>") + kBody +
                             "<p id=a>plain</p><p id=b style='text-emphasis-style:dot'>marked</p>"
                             "</body></html>";
  HookPage page(markup, 400, 600);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  const auto& lines = hook->collectedRanges().lines;
  ASSERT_EQ(lines.size(), 2u);
  const auto& dwellers = hook->collectedDwellers();
  ASSERT_EQ(dwellers.size(), 1u);
  const int mark = dwellers[0].height;
  EXPECT_GT(mark, 0);
  EXPECT_EQ(dwellers[0].position, lines[1].top);
  // Both lines are as tall as their text; the marked one reaches higher.
  EXPECT_EQ(lines[1].bottom - lines[1].top, lines[0].bottom - lines[0].top + mark);
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// A zoomed image's paddings are pinned once: paginating again keeps them.
TEST_F(DocumentHook, AZoomedImagesPaddingsStayAcrossPaginations) {
  HookPage page(std::string("<html>") + kBody +
                    "<img id=i width=50 height=20 style='padding:10px'></body></html>",
                600, 800);
  page.frame()->script()->setScreenSize(1024, 768);  // scaled by 1.28
  DocumentHelperImpl* hook = page.hook();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  const std::string style = toUTF8(page.document()->getElementById(u"i")->getAttribute(u"style"));
  EXPECT_NE(style.find("padding: 10px !important"), std::string::npos) << style;
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// The hook's scripts run with scripting on and leave the frame's setting
// as the host had it, on or off.
TEST_F(DocumentHook, ScriptsLeaveTheFramesScriptingAsTheyFoundIt) {
  HookPage page(std::string("<html>") + kBody + paragraphs(12) + "</body></html>", 400, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook);
  Settings* settings = page.frame()->settings();
  ASSERT_TRUE(settings);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    settings->setJavaScriptEnabled(on);
    hook->setIsFirstFrag(true);
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    EXPECT_EQ(settings->isJavaScriptEnabled(), on);
    // The scripts ran all the same: the filler is there.
    EXPECT_EQ(fillers(page.document()), 1);
    // A turn back to page 1 paginates again.
    (void)hook->changePageNumber(1);
    EXPECT_TRUE(hook->changePageNumber(-1));
    EXPECT_EQ(settings->isJavaScriptEnabled(), on);
  }
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

// Pages are cut by the position map's rows alone: a block or table asking
// to keep page breaks out of it is cut where the same content without the
// request is.
TEST_F(DocumentHook, AvoidingBreaksInsideIsNotHonoured) {
  const std::string avoided = "<div style='page-break-inside:avoid'>" + paragraphs(3) +
                              "</div><table style='page-break-inside:avoid'><tr><td>" +
                              paragraphs(2) + "</td></tr></table>";
  const std::string plain =
      "<div>" + paragraphs(3) + "</div><table><tr><td>" + paragraphs(2) + "</td></tr></table>";
  std::vector<int> tops[2];
  for (int i = 0; i < 2; ++i) {
    HookPage page(
        std::string("<html>") + kBody + paragraphs(1) + (i ? plain : avoided) + "</body></html>",
        400, 300);
    ASSERT_TRUE(page.hook()->paginationWithCalculate(0, true));
    tops[i] = page.hook()->pageTops();
  }
  EXPECT_GE(tops[0].size(), 4u);
  EXPECT_EQ(tops[0], tops[1]);
}

// The bytes of a file (empty when it cannot be read).
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Transforms that scale by next to nothing or by far too much, or turn by
// a huge angle, paginate and paint every page (the cuts carried back
// through them saturate).
TEST_F(DocumentHook, HostileTransformsPaginateAndPaint) {
  const char* transforms[] = {"scale(1e-30)", "scale(1e30) translateY(1e30px)",
                              "rotate(1e30deg) skewX(89.9999deg)",
                              "matrix(1e38, 1e38, 1e38, 1e38, 1e38, 1e38)", "scale(0)"};
  for (const char* transform : transforms) {
    SCOPED_TRACE(transform);
    HookPage page(std::string("<html>") + kBody + paragraphs(2) + "<div style='transform:" +
                      transform + ";background:#ccc;border:2px solid black'>" + paragraphs(3) +
                      "</div>" + paragraphs(2) + "</body></html>",
                  400, 300);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    EXPECT_GE(hook->pageVectorSize(), 2);
    const std::string png = ::testing::TempDir() + "hostile-transform.png";
    for (int shown = 0; shown != hook->currentPage();) {
      shown = hook->currentPage();
      EXPECT_TRUE(page.writePNG(png));
      hook->changePageNumber(1);
    }
    std::remove(png.c_str());
  }
}

// A table turned a quarter in a chapter: every line of its cells goes on
// exactly one page (at the base the lines were placed where layout put
// them and most of the turned table's text was on no page), and every
// cell's box is painted whole on the pages its turned box reaches.
TEST_F(DocumentHook, ATurnedTableShowsEveryCellOnItsPages) {
  std::string rows;
  for (int r = 0; r < 6; ++r) {
    rows += "<tr>";
    for (int c = 0; c < 6; ++c)
      rows += "<td>r" + std::to_string(r) + "c" + std::to_string(c) + "</td>";
    rows += "</tr>";
  }
  HookPage page(std::string("<html>") + kBody + paragraphs(3, 25) +
                    "<div style='margin:150px 0;transform:rotate(90deg)'><table border=1 "
                    "style='background:#eee;width:380px'>" +
                    rows + "</table></div>" + paragraphs(3, 25) + "</body></html>",
                400, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  ASSERT_GE(hook->pageVectorSize(), 4);
  std::vector<RootInlineBox*> cellLines;
  std::vector<RenderObject*> cells;
  for (RenderObject* o = page.view()->renderView(); o; o = o->nextInPreOrder())
    if (o->isTableCell()) cells.push_back(o);
  for (RootInlineBox* line : rootLines(page.view()))
    if (line->block()->isTableCell()) cellLines.push_back(line);
  ASSERT_EQ(cellLines.size(), 36u);
  ASSERT_EQ(cells.size(), 36u);
  std::vector<int> shownOn(cellLines.size(), 0);
  // Per cell, the pages its box is painted on and the page its line goes on.
  std::vector<std::vector<int>> boxOn(cells.size());
  std::vector<int> lineOn(cells.size(), 0);
  for (int current = 1; current < hook->pageVectorSize(); ++current) {
    while (hook->currentPage() < current) hook->changePageNumber(1);
    // A line goes on the page when the hook lets it and it lies at or
    // below the page's top (the painter asks only for the lines inside the
    // page's window).
    const int start = hook->getTopOfRenderedPage(current - 1);
    for (size_t i = 0; i < cellLines.size(); ++i) {
      int lineTop = 0, lineBottom = 0;
      textRowsOf(*hook, *cellLines[i], lineTop, lineBottom);
      bool hasPages = false, shown = true;
      hook->RenderLineBoxListPrePaint(cellLines[i], 24, lineTop, hasPages, shown);
      if (!shown || lineTop < start) continue;
      ++shownOn[i];
      const auto cell = std::find(cells.begin(), cells.end(), cellLines[i]->block());
      if (cell != cells.end()) lineOn[cell - cells.begin()] = current;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      const IntRect box = cells[i]->absoluteBoundingBoxRect();
      int x = box.x, y = box.y, w = box.width, h = box.height;
      bool top = true, bottom = true, left = true, right = true, paint = true;
      hook->RenderBoxModelObjectPrePaint(cells[i], x, y, w, h, top, bottom, left, right, paint,
                                         false);
      if (!paint) continue;
      boxOn[i].push_back(current);
      EXPECT_EQ((std::vector<int>{x, y, w, h}),
                (std::vector<int>{box.x, box.y, box.width, box.height}))
          << "cell " << i << " painted whole";
    }
  }
  for (size_t i = 0; i < cellLines.size(); ++i) EXPECT_EQ(shownOn[i], 1) << "line " << i;
  for (size_t i = 0; i < cells.size(); ++i)
    EXPECT_NE(std::find(boxOn[i].begin(), boxOn[i].end(), lineOn[i]), boxOn[i].end())
        << "cell " << i << " is painted on the page of its text, " << lineOn[i];
}

// Lines and boxes are paginated and painted where the content's transforms
// show them: a bordered block moved down by a translation breaks across
// pages, and shows on each, as one moved as far by relative positioning (no
// line lost at a page's end, its background cut at the page's end); its
// own first line is collected lower by as much.
TEST_F(DocumentHook, ATranslatedBlockPaginatesAndPaintsWhereItIsShown) {
  const char* moves[] = {"transform:translateY(45px)", "position:relative;top:45px", ""};
  std::vector<int> tops[3];
  std::vector<std::string> pages[3];
  int firstLine[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    HookPage page(std::string("<html>") + kBody + paragraphs(1) + "<div id=moved style='" +
                      moves[i] + ";background:#ccc;border:2px solid black'>" + paragraphs(4) +
                      "</div>" + paragraphs(2) + "</body></html>",
                  400, 300);
    DocumentHelperImpl* hook = page.hook();
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    tops[i] = hook->pageTops();
    expectLinesWithinPages(*hook, 300);
    int top = 0, bottom = 0;
    Element* moved = page.document()->getElementById(u"moved");
    ASSERT_TRUE(hook->updateLogicalPosition(moved, top, bottom));
    firstLine[i] = top;
    for (int shown = 0; shown != hook->currentPage() && i < 2;) {
      shown = hook->currentPage();
      const std::string png = ::testing::TempDir() + "translated-" + std::to_string(i) + "-" +
                              std::to_string(shown) + ".png";
      ASSERT_TRUE(page.writePNG(png));
      pages[i].push_back(fileBytes(png));
      std::remove(png.c_str());
      hook->changePageNumber(1);
    }
  }
  EXPECT_GE(tops[0].size(), 4u);
  EXPECT_EQ(tops[0], tops[1]);
  EXPECT_NE(tops[0], tops[2]);
  EXPECT_EQ(firstLine[0], firstLine[1]);
  EXPECT_EQ(firstLine[0], firstLine[2] + 45);
  ASSERT_EQ(pages[0].size(), pages[1].size());
  for (size_t n = 0; n < pages[0].size(); ++n) {
    EXPECT_FALSE(pages[0][n].empty());
    EXPECT_TRUE(pages[0][n] == pages[1][n]) << "page " << n + 1;
  }
}

}  // namespace
}  // namespace document_hook_test

namespace document_hook_test {
namespace {

struct Vectors {
  std::vector<int> tops, starts, flags, offsets;
  bool operator==(const Vectors&) const = default;
};

Vectors vectorsOf(const DocumentHelperImpl& hook) {
  return {hook.pageTops(), hook.pageStartByteLocations(), hook.pageFlags(), hook.pageOffsets()};
}

// A pagination that finds the filler ending the document at its size keeps
// it (no layout); its pages are those of the first pagination, which
// collected the document without it. A bordered body, whose edge the
// filler moves, takes it out and back.
TEST_F(DocumentHook, AFittingFillerStaysAndThePagesAreTheSame) {
  const struct {
    const char* name;
    std::string markup;
    bool kept;
  } cases[] = {
      {"plain", std::string("<html>") + kBody + paragraphs(8) + "</body></html>", true},
      {"vertical",
       "<html><body style='margin:0;writing-mode:vertical-rl;font:20px/30px IPAMincho'>" +
           paragraphs(8) + "</body></html>",
       true},
      {"bordered body",
       "<html><body style='margin:0;border:4px solid;font:20px/30px \"DejaVu Serif\"'>" +
           paragraphs(8) + "</body></html>",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HookPage page(c.markup, 400, 300);
    DocumentHelperImpl* hook = page.hook();
    hook->setIsFirstFrag(true);
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    const Vectors first = vectorsOf(*hook);
    ASSERT_GE(first.tops.size(), 3u);
    const unsigned tree = page.view()->treeGeneration();
    ASSERT_TRUE(hook->paginationWithCalculate(0, true));
    EXPECT_EQ(vectorsOf(*hook), first);
    EXPECT_EQ(page.view()->treeGeneration() == tree, c.kept);
    EXPECT_EQ(fillers(page.document()), 1);
  }
}

// A filler of another size, or one that no longer ends the body, is
// replaced by one that does.
TEST_F(DocumentHook, AFillerThatNoLongerFitsIsReplaced) {
  HookPage page(std::string("<html>") + kBody + paragraphs(8) + "</body></html>", 400, 300);
  DocumentHelperImpl* hook = page.hook();
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  Element* filler = page.document()->getElementById(u"nrvnSpace");
  ASSERT_TRUE(filler);
  EXPECT_EQ(toUTF8(filler->style()->getPropertyValue(u"height")), "450px");
  page.frame()->setPageHeight(200);
  page.view()->resize(400, 200);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  EXPECT_EQ(fillers(page.document()), 1);
  filler = page.document()->getElementById(u"nrvnSpace");
  EXPECT_EQ(toUTF8(filler->style()->getPropertyValue(u"height")), "300px");
  // Content the host appends after it moves it to the end again.
  Element* body = page.document()->body();
  ExceptionCode ec = 0;
  RefPtr<Element> after = page.document()->createElement(u"p", ec);
  RefPtr<Text> text = page.document()->createTextNode(u"after");
  after->appendChild(text.get(), ec);
  body->appendChild(after.get(), ec);
  ASSERT_TRUE(hook->paginationWithCalculate(0, true));
  EXPECT_EQ(fillers(page.document()), 1);
  EXPECT_EQ(body->lastChild(), page.document()->getElementById(u"nrvnSpace"));
}

}  // namespace
}  // namespace document_hook_test
