// The reader view's page elements and speech breakers: types by engine
// kind, boxes cut to the view, columns side by side, the page-top offset,
// fixed-layout scaling, the order, the texts against the markup's bytes, and
// the read-aloud breakers with their list numbering.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "MarkupLoader.h"
#include "TestFragmentLoader.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"

namespace reader_view_elements_test {
namespace {

using vistrel_test::MarkupView;

std::string page(const std::string& body) {
  return "<html><head></head><body style=\"margin: 0px\">" + body + "</body></html>";
}

std::vector<const WebCorePageElement*> elementsOf(const ReaderView& view) {
  std::vector<const WebCorePageElement*> all;
  for (int i = 0; const WebCorePageElement* e = view.getElement(i); ++i) all.push_back(e);
  return all;
}

const WebCorePageElement* elementAt(const ReaderView& view, int position) {
  for (const WebCorePageElement* e : elementsOf(view))
    if (e->startPosition == position) return e;
  return nullptr;
}

int positionOf(ReaderView& view, const char16_t* id) {
  return view.document()->getElementById(id)->location().x;
}

TEST(ReaderViewElements, TypesFollowTheEngineKinds) {
  MarkupView m(
      page("<p>word <img src=\"a.png\" width=\"20\" height=\"20\"></p>"
           "<table><tr><td>cell</td></tr></table>"
           "<p><ruby>base<rt>note</rt></ruby></p>"
           "<p style=\"text-emphasis: filled dot\">dots</p><hr>"));
  ASSERT_TRUE(m.view.gotoFirstPage());
  std::set<int> types;
  for (const WebCorePageElement* e : elementsOf(m.view)) types.insert(e->type);
  EXPECT_EQ(types, (std::set<int>{0, 1, 4, 7})) << "a rule gives nothing";
  EXPECT_EQ(m.view.getElement(-1), nullptr);
  EXPECT_EQ(m.view.getElement(static_cast<int>(elementsOf(m.view).size())), nullptr);
}

// A box reaching left of the page keeps its right edge; one reaching past
// the view's right edge is cut there; one wholly outside is not listed.
TEST(ReaderViewElements, BoxesAreCutToTheView) {
  struct Case {
    int left;
    bool listed;
    int x, width;
  } cases[] = {
      {10, true, 10, 50}, {-20, true, 0, 30},  {280, true, 280, 20},
      {350, false, 0, 0}, {-100, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("image at " + std::to_string(c.left));
    MarkupView m(
        page("<p><img id=\"i\" src=\"a.png\" width=\"50\" height=\"10\" "
             "style=\"position: relative; left: " +
             std::to_string(c.left) + "px\"></p>"));
    ASSERT_TRUE(m.view.gotoFirstPage());
    const WebCorePageElement* image = elementAt(m.view, positionOf(m.view, u"i"));
    ASSERT_EQ(image != nullptr, c.listed);
    if (!image) continue;
    EXPECT_EQ(image->type, 1);
    EXPECT_EQ(image->x, c.x);
    EXPECT_EQ(image->width, c.width);
  }
}

TEST(ReaderViewElements, TextsAreTheMarkupsBytesInOrder) {
  const std::string markup = page(
      "<p>Plain words here</p><p><a href=\"#n\">linked</a> and <img src=\"p.png\" width=\"8\" "
      "height=\"8\"></p>");
  MarkupView m(markup);
  ASSERT_TRUE(m.view.gotoFirstPage());
  const auto all = elementsOf(m.view);
  ASSERT_FALSE(all.empty());
  bool sawLink = false, sawImage = false;
  for (size_t i = 0; i < all.size(); ++i) {
    const WebCorePageElement& e = *all[i];
    if (i > 0) {
      EXPECT_FALSE(pageElementBefore(e, *all[i - 1])) << i;
    }
    if (e.type == 0) {
      ASSERT_NE(e.getUtf8Text(), nullptr);
      ASSERT_GE(e.endPosition, e.startPosition);
      EXPECT_EQ(markup.substr(e.startPosition, e.endPosition - e.startPosition + 1),
                e.getUtf8Text());
      if (std::string(e.getUtf8Text()) == "linked") {
        sawLink = true;
        EXPECT_STREQ(e.getHref(), "#n");
      }
    }
    if (e.type == 1) {
      sawImage = true;
      EXPECT_STREQ(e.getSrcValue(), "p.png");
    }
    EXPECT_GE(e.x, 0);
    EXPECT_LE(e.x + e.width, 300);
  }
  EXPECT_TRUE(sawLink);
  EXPECT_TRUE(sawImage);
}

// Elements are relative to the page current at their refresh: refreshed
// after a turn, the elements of the new page start at its top.
TEST(ReaderViewElements, BoxesAreRelativeToTheCurrentPage) {
  ReaderView view;
  WebCoreRenderingSettings settings;
  settings.width = 300;
  settings.height = 400;
  view.init(settings, false, "en");
  view.setFragmentLoader(new vistrel_test::TestFragmentLoader(view.createDOMUpdater(), {3}, 40));
  ASSERT_TRUE(view.gotoFirstPage());
  bool flag = false;
  ASSERT_TRUE(view.nextPage(flag));
  view.onLoaded();
  const int top = view.getPageTopByteLocation(), bottom = view.getPageBottomByteLocation();
  int onPage = 0;
  for (const WebCorePageElement* e : elementsOf(view)) {
    if (e->type != 0 || e->startPosition < top || e->startPosition >= bottom) continue;
    ++onPage;
    EXPECT_GE(e->y, 0) << e->getUtf8Text();
    EXPECT_LT(e->y, 400) << e->getUtf8Text();
  }
  EXPECT_GT(onPage, 0);
}

// Every turn, forward then back, inside a windowed or a whole-paginated
// skeleton leaves the elements of the page it shows, relative to its top:
// a turn that only moves the page number must rebuild them too.
TEST(ReaderViewElements, EveryTurnRebuildsTheElementsOfTheNewPage) {
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole skeleton" : "fragment window");
    ReaderView view;
    WebCoreRenderingSettings settings;
    settings.width = 300;
    settings.height = 400;
    view.init(settings, false, "en");
    view.setFragmentLoader(new vistrel_test::TestFragmentLoader(view.createDOMUpdater(), {3}, 40));
    ASSERT_TRUE(view.gotoFirstPage());
    if (whole) {
      std::vector<long long> starts;
      long long end = 0;
      ASSERT_TRUE(view.paginateSkeleton(0, starts, end));
      ASSERT_GE(starts.size(), 3u);
    }
    auto checkPage = [&](const char* turn, int guard) {
      const int top = view.getPageTopByteLocation(), bottom = view.getPageBottomByteLocation();
      int onPage = 0;
      for (const WebCorePageElement* e : elementsOf(view)) {
        if (e->type != 0 || e->startPosition < top || e->startPosition >= bottom) continue;
        ++onPage;
        EXPECT_GE(e->y, 0) << turn << " " << guard << ": " << e->getUtf8Text();
        EXPECT_LT(e->y, 400) << turn << " " << guard << ": " << e->getUtf8Text();
      }
      EXPECT_GT(onPage, 0) << turn << " " << guard << " page at " << top;
    };
    bool flag = false;
    int turns = 0;
    for (int guard = 0; view.hasNextPage() && guard < 6; ++guard, ++turns) {
      ASSERT_TRUE(view.nextPage(flag));
      checkPage("next", guard);
    }
    ASSERT_GE(turns, 2);
    for (int guard = 0; view.getPageNumber() > 1 && guard < 6; ++guard) {
      ASSERT_TRUE(view.previousPage(flag));
      checkPage("previous", guard);
    }
  }
}

// Elements listed again without a turn follow what changed the layout in
// between: a script's change of the text and of a box's size, and a larger
// text size from the settings; listed again with nothing changed, they are
// the same.
TEST(ReaderViewElements, ARefreshFollowsWhatChangedTheLayout) {
  MarkupView m(
      page("<p id=\"a\">Plain words here</p><div id=\"b\" style=\"height: 10px\">"
           "</div><p>After the box</p>"));
  ASSERT_TRUE(m.view.gotoFirstPage());
  auto listing = [&] {
    std::vector<std::string> out;
    for (const WebCorePageElement* e : elementsOf(m.view))
      out.push_back(std::to_string(e->type) + " " + std::to_string(e->x) + "," +
                    std::to_string(e->y) + " " + std::to_string(e->width) + "x" +
                    std::to_string(e->height) + " " +
                    (e->getUtf8Text() ? e->getUtf8Text() : std::string("-")));
    return out;
  };
  const std::vector<std::string> first = listing();
  ASSERT_FALSE(first.empty());
  m.view.onLoaded();
  EXPECT_EQ(listing(), first);

  std::u16string value;
  ASSERT_TRUE(m.view.evaluate(u"document.getElementById('b').style.height = '90px'; 'ok'", value));
  // Painting lays the document out before the elements are listed again.
  std::vector<unsigned char> pixels(300 * 400 * 4);
  VLX::Graphics::EColorByteOrder order;
  ASSERT_TRUE(m.view.render(pixels.data(), 0, 0, 300, 400, false, order));
  m.view.onLoaded();
  const std::vector<std::string> taller = listing();
  EXPECT_NE(taller, first) << "the text after the box moved down";
  EXPECT_EQ(taller.front(), first.front()) << "the text before it stayed";

  ASSERT_TRUE(
      m.view.evaluate(u"document.getElementById('a').firstChild.data = 'Other'; 'ok'", value));
  m.view.onLoaded();
  bool sawOther = false;
  for (const WebCorePageElement* e : elementsOf(m.view))
    sawOther = sawOther || (e->getUtf8Text() && std::string(e->getUtf8Text()) == "Other");
  EXPECT_TRUE(sawOther);

  const std::vector<std::string> before = listing();
  WebCoreRenderingSettings larger = *m.view.getSettings();
  larger.fontSize = 32;
  ASSERT_TRUE(m.view.applySettings(larger, false));
  m.view.onLoaded();
  EXPECT_NE(listing(), before) << "larger text takes larger boxes";
}

// With two columns and a 20 px gap, the second column's elements sit one
// column (the frame view's width) plus the gap to the right, and nothing
// falls in the gap.
TEST(ReaderViewElements, ColumnsStandSideBySide) {
  std::string body;
  for (int i = 0; i < 60; ++i) body += "<p>line " + std::to_string(i) + "</p>";
  MarkupView m(page(body), 300, 400, 2, 20);
  ASSERT_TRUE(m.view.gotoFirstPage());
  const int w = m.view.getReaderFrame()->frame()->view()->width();
  ASSERT_GT(w, 0);
  ASSERT_LT(w, 300);
  bool first = false, second = false;
  for (const WebCorePageElement* e : elementsOf(m.view)) {
    if (e->type != 0 || e->y < 0 || e->y >= 400) continue;
    EXPECT_FALSE(e->x >= w && e->x < w + 20) << e->getUtf8Text() << " at " << e->x;
    if (e->x < w) first = true;
    if (e->x >= w + 20 && e->x < 2 * w + 20) second = true;
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

// On a later page the columns are still found where the document has
// them: with columns of differing heights (big headings first), every
// element of page 2 lies within one of its columns.
TEST(ReaderViewElements, ColumnsOfALaterPageAreThatPagesColumns) {
  std::string body;
  for (int i = 0; i < 9; ++i) body += "<h1>head " + std::to_string(i) + "</h1>";
  for (int i = 0; i < 90; ++i) body += "<p>line " + std::to_string(i) + "</p>";
  MarkupView m(page(body), 300, 400, 2, 20);
  ASSERT_TRUE(m.view.gotoFirstPage());
  bool flag = false;
  ASSERT_TRUE(m.view.nextPage(flag));
  m.view.onLoaded();
  const int w = m.view.getReaderFrame()->frame()->view()->width();
  const int top = m.view.getPageTopByteLocation(), bottom = m.view.getPageBottomByteLocation();
  ASSERT_LT(top, bottom);
  int listed = 0;
  for (const WebCorePageElement* e : elementsOf(m.view)) {
    if (e->type != 0 || e->startPosition < top || e->startPosition >= bottom) continue;
    ++listed;
    EXPECT_GE(e->y, 0) << e->getUtf8Text();
    EXPECT_LE(e->y + e->height, 400) << e->getUtf8Text() << " at " << e->y;
    EXPECT_TRUE(e->x < w || (e->x >= w + 20 && e->x < 2 * w + 20)) << e->getUtf8Text();
  }
  EXPECT_GT(listed, 10);
}

TEST(ReaderViewElements, FixedLayoutScalingFloorsThePlaceAndCeilsTheSize) {
  struct Case {
    int x, y, width, height;
    float scale;
    int ex, ey, ewidth, eheight;
  } cases[] = {
      {10, 20, 30, 40, 1.5f, 15, 30, 45, 60},
      {3, 3, 3, 3, 1.5f, 4, 4, 5, 5},
      {-3, 7, 7, 1, 0.5f, -2, 3, 4, 1},
      {5, 5, 5, 5, 1.0f, 5, 5, 5, 5},
  };
  ReaderView view;
  for (const Case& c : cases) {
    WebCorePageElement e;
    e.x = c.x, e.y = c.y, e.width = c.width, e.height = c.height;
    view.applyFixedLayoutElementScaling(e, c.scale);
    EXPECT_EQ(e.x, c.ex);
    EXPECT_EQ(e.y, c.ey);
    EXPECT_EQ(e.width, c.ewidth);
    EXPECT_EQ(e.height, c.eheight);
  }
}

TEST(ReaderViewElements, FixedLayoutBoxesAreScaled) {
  const std::string markup = page("<p><img id=\"i\" src=\"a.png\" width=\"40\" height=\"30\"></p>");
  MarkupView plain(markup, 300, 400);
  MarkupView fixed(markup, 300, 400, 1, 0, true, 2.0f);
  ASSERT_TRUE(plain.view.gotoFirstPage());
  ASSERT_TRUE(fixed.view.gotoFirstPage());
  const WebCorePageElement* a = elementAt(plain.view, positionOf(plain.view, u"i"));
  const WebCorePageElement* b = elementAt(fixed.view, positionOf(fixed.view, u"i"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 2 * a->width);
  EXPECT_EQ(b->height, 2 * a->height);
}

// Paragraphs and headings keep their tag; items of ordered lists are
// numbered within their own list, nested lists included; items outside
// every ordered list keep "li", also once every ordered list has ended.
TEST(SpeechBreakers, ListItemsAreNumberedWithinTheirList) {
  MarkupView m(
      page("<h1>T</h1><p>a</p>"
           "<ol><li>1</li><li>2</li><li>3<ol><li>i</li><li>ii</li></ol></li><li>4</li></ol>"
           "<ul><li>u</li></ul><ol><li>x</li></ol><ul><li>after</li></ul><h2>end</h2>"));
  ASSERT_TRUE(m.view.gotoFirstPage());
  m.view.getSpeechBreakers();
  std::vector<std::string> values;
  for (int i = 0; const WebCorePageElement* e = m.view.getSpeechBreaker(i); ++i) {
    EXPECT_EQ(e->type, 6);
    EXPECT_EQ(e->width, 0);
    EXPECT_EQ(e->height, 0);
    if (i > 0) {
      EXPECT_FALSE(pageElementBefore(*e, *m.view.getSpeechBreaker(i - 1)));
    }
    values.push_back(e->getSrcValue());
  }
  const std::vector<std::string> expected{"h1",   "p",    "li=1", "li=2", "li=3", "li=1",
                                          "li=2", "li=4", "li",   "li=1", "li",   "h2"};
  EXPECT_EQ(values, expected);
  m.view.getSpeechBreakers();
  EXPECT_EQ(m.view.getSpeechBreaker(static_cast<int>(expected.size())), nullptr) << "rebuilt";
  EXPECT_EQ(m.view.getSpeechBreaker(-1), nullptr);
}

TEST(SpeechBreakers, OrderedListsAreListedWithTheirRanges) {
  const std::string markup = page("<ol id=\"a\"><li>1</li></ol><p>x</p><ol id=\"b\"></ol>");
  MarkupView m(markup);
  ASSERT_TRUE(m.view.gotoFirstPage());
  std::vector<OlTag> lists;
  getOlTags(lists, m.view.document());
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].start, positionOf(m.view, u"a"));
  EXPECT_EQ(markup.substr(lists[0].start, lists[0].end - lists[0].start + 1),
            "<ol id=\"a\"><li>1</li></ol>");
  EXPECT_EQ(lists[1].start, positionOf(m.view, u"b"));
  EXPECT_EQ(lists[1].counter, 0);
  getOlTags(lists, nullptr);
  EXPECT_EQ(lists.size(), 2u);
}

}  // namespace
}  // namespace reader_view_elements_test
