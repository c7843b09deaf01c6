// Sliding tables and togglable regions of the reader view: the table
// records and their clamping, the slide in the inline style, restored
// slides on a jump, unloading, and the swap of a region for its target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarkupLoader.h"
#include "Vistrel/ReaderView.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"

namespace reader_view_tables_test {
namespace {

using vistrel_test::MarkupView;

struct Listener : IVistrelListener {
  int calls = 0;
  bool lastPage = false, lastContent = false;
  void onContentChanged(int, int, int, int, bool pageChanged, bool contentChanged) override {
    ++calls;
    lastPage = pageChanged;
    lastContent = contentChanged;
  }
};

std::string page(const std::string& body, const std::string& bodyStyle = "margin: 0px") {
  return "<html><head></head><body style=\"" + bodyStyle + "\">" + body + "</body></html>";
}

std::string table(const std::string& id, int width, const std::string& style = "") {
  return "<table id=\"" + id + "\" style=\"width: " + std::to_string(width) + "px;" + style +
         "\"><tr><td>cell</td></tr></table>";
}

WebCore::Element* byId(ReaderView& view, const char16_t* id) {
  return view.document()->getElementById(id);
}

int positionOf(ReaderView& view, const char16_t* id) {
  return byId(view, id)->location().x;
}

std::u16string inlineStyle(ReaderView& view, const char16_t* id) {
  return byId(view, id)->getAttribute(u"style");
}

// A table 500 px wide in a 300 px view can slide 0 to 200 px; a table
// narrower than the view cannot slide at all; every requested slide is
// clamped into that range by the layout that follows it.
TEST(ReaderViewTables, SlidesAreClampedToWhatTheTableNeeds) {
  struct Case {
    int width;
    int requested;
    int kept;
  } cases[] = {
      {500, 120, 120}, {500, 1000, 200}, {500, -50, 0}, {500, 200, 200}, {200, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " px table, slide " + std::to_string(c.requested));
    MarkupView m(page("<p>before</p>" + table("t", c.width)));
    Listener listener;
    m.view.setListener(listener);
    ASSERT_TRUE(m.view.gotoFirstPage());
    const int position = positionOf(m.view, u"t");
    TableInfo* info = m.view.findTableInfo(position);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->minShift, 0);
    EXPECT_EQ(info->maxShift, c.width > 300 ? c.width - 300 : 0);
    const int before = listener.calls;
    m.view.shiftTable(position, c.requested);
    EXPECT_GT(listener.calls, before);
    EXPECT_TRUE(listener.lastPage);
    EXPECT_FALSE(listener.lastContent);
    EXPECT_EQ(m.view.findTableInfo(position), info) << "one record per table";
    EXPECT_EQ(info->shift, c.kept);
    const std::u16string style = inlineStyle(m.view, u"t");
    EXPECT_NE(style.find(u"position: relative"), std::u16string::npos) << WebCore::toUTF8(style);
    EXPECT_NE(style.find(WebCore::fromUTF8("right: " + std::to_string(c.kept) + "px")),
              std::u16string::npos)
        << WebCore::toUTF8(style);
  }
}

TEST(ReaderViewTables, ATableMetWithAnOffsetCannotSlideBelowIt) {
  MarkupView m(page(table("t", 500, " position: relative; right: 40px")));
  ASSERT_TRUE(m.view.gotoFirstPage());
  const int position = positionOf(m.view, u"t");
  TableInfo* info = m.view.findTableInfo(position);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->minShift, 40);
  EXPECT_EQ(info->shift, 40);
  EXPECT_EQ(info->maxShift, 200);
  m.view.shiftTable(position, 0);
  EXPECT_EQ(info->shift, 40);
  EXPECT_EQ(info->minShift, 40);
}

TEST(ReaderViewTables, SlidingNoTableChangesNothing) {
  MarkupView m(page("<p>no tables</p>" + table("t", 500)));
  Listener listener;
  m.view.setListener(listener);
  ASSERT_TRUE(m.view.gotoFirstPage());
  const int calls = listener.calls;
  const std::u16string style = inlineStyle(m.view, u"t");
  m.view.shiftTable(positionOf(m.view, u"t") + 1, 50);
  EXPECT_EQ(listener.calls, calls);
  EXPECT_EQ(inlineStyle(m.view, u"t"), style);
  EXPECT_FALSE(m.view.shiftTablesInternal(nullptr));
}

// An author style sheet that moves the table with "left" defeats every
// slide (left wins over right). Once the record's range no longer holds the
// table's offset, each clamp re-paginates into another clamp: the clamps
// must give up, not recurse without end.
TEST(ReaderViewTables, AStyleThatDefeatsTheSlideDoesNotRecurseWithoutEnd) {
  MarkupView m(
      "<html><head><style>table { position: relative; left: -700px }</style></head>"
      "<body style=\"margin: 0px\">" +
      table("t", 500) + "</body></html>");
  ASSERT_TRUE(m.view.gotoFirstPage());
  TableInfo* info = m.view.findTableInfo(positionOf(m.view, u"t"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->minShift, 700);
  info->minShift = 0;
  m.view.onLoaded();
  EXPECT_EQ(m.view.findTableInfo(info->tablePosition), info);
  EXPECT_EQ(info->shift, 700);
}

TEST(ReaderViewTables, VerticalWritingSlidesIntoBottom) {
  MarkupView m(
      page("<p>before</p>" + table("t", 100, " height: 900px; top: 5px; position: relative"),
           "margin: 0px; writing-mode: vertical-rl"));
  ASSERT_TRUE(m.view.gotoFirstPage());
  ASSERT_FALSE(m.view.isHorizontal());
  m.view.shiftTable(positionOf(m.view, u"t"), 30);
  const std::string style = WebCore::toUTF8(inlineStyle(m.view, u"t"));
  EXPECT_NE(style.find("bottom:"), std::string::npos) << style;
  EXPECT_EQ(style.find("top:"), std::string::npos) << style;
  EXPECT_EQ(style.find("right:"), std::string::npos) << style;
}

TEST(ReaderViewTables, AJumpRestoresSavedSlides) {
  MarkupView m(page(table("a", 500) + table("b", 600) + table("c", 400)));
  ASSERT_TRUE(m.view.gotoFirstPage());
  std::vector<TableInfo> saved(3);
  saved[0].tablePosition = positionOf(m.view, u"c");
  saved[0].shift = 70;
  saved[1].tablePosition = 99999;  // a table of another fragment: ignored
  saved[1].shift = 10;
  saved[2].tablePosition = positionOf(m.view, u"a");
  saved[2].shift = 150;
  ASSERT_TRUE(m.view.gotoPosition(0, &saved));
  EXPECT_EQ(m.view.findTableInfo(saved[0].tablePosition)->shift, 70);
  EXPECT_EQ(m.view.findTableInfo(saved[2].tablePosition)->shift, 150);
  EXPECT_EQ(m.view.findTableInfo(saved[1].tablePosition), nullptr);
  EXPECT_EQ(m.view.findTableInfo(positionOf(m.view, u"b"))->shift, 0);
  EXPECT_NE(WebCore::toUTF8(inlineStyle(m.view, u"a")).find("right: 150px"), std::string::npos);
}

// Records of tables before the first loaded position, or at and after the
// next fragment's position when there is one, are dropped.
TEST(ReaderViewTables, UnloadingDropsTablesOutsideTheLoadedWindow) {
  MarkupView m(page(table("a", 500) + table("b", 500) + table("c", 500)));
  ASSERT_TRUE(m.view.gotoFirstPage());
  const int a = positionOf(m.view, u"a"), b = positionOf(m.view, u"b"),
            c = positionOf(m.view, u"c");
  struct Case {
    int64_t first, next;
    bool keepA, keepB, keepC;
  } cases[] = {
      {0, -1, true, true, true},        {a + 1, -1, false, true, true}, {b, -1, false, true, true},
      {0, c, true, true, false},        {0, c + 1, true, true, true},   {a, b, true, false, false},
      {c + 1, -1, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("window " + std::to_string(k.first) + ", next " + std::to_string(k.next));
    m.loader->setWindow(0, -1);
    m.view.updateTableCacheAndNormalizeShifts();
    m.loader->setWindow(k.first, k.next);
    m.view.unloadOldTablesFromCache();
    EXPECT_EQ(m.view.findTableInfo(a) != nullptr, k.keepA);
    EXPECT_EQ(m.view.findTableInfo(b) != nullptr, k.keepB);
    EXPECT_EQ(m.view.findTableInfo(c) != nullptr, k.keepC);
    // Elements kept from the last refresh point at a live record or none.
    for (int i = 0; const WebCorePageElement* e = m.view.getElement(i); ++i)
      if (e->type == 4) {
        EXPECT_TRUE(!e->tableInfo || e->tableInfo == m.view.findTableInfo(e->startPosition));
      }
  }
}

// With two columns, a table that runs on into the next column is listed
// once per column it reaches (cut to the height left in each but the last)
// and once more by the caller; its visible width is cut to the column's.
TEST(ReaderViewTables, ATableOverColumnsIsListedPerColumn) {
  std::string rows;
  for (int i = 0; i < 30; ++i) rows += "<tr><td>row " + std::to_string(i) + "</td></tr>";
  MarkupView m(page("<p>before</p><table id=\"t\" style=\"width: 400px\">" + rows + "</table>"),
               300, 400, 2, 20);
  ASSERT_TRUE(m.view.gotoFirstPage());
  const int position = positionOf(m.view, u"t");
  std::vector<const WebCorePageElement*> parts;
  for (int i = 0; const WebCorePageElement* e = m.view.getElement(i); ++i)
    if (e->type == 4 && e->startPosition == position) parts.push_back(e);
  ASSERT_GE(parts.size(), 3u) << "two columns at least, and the caller's copy";
  const int w = (300 - 20) / 2;
  for (const WebCorePageElement* e : parts) {
    EXPECT_EQ(e->tableInfo, m.view.findTableInfo(position));
    EXPECT_EQ(e->visibleWidth, w);
    EXPECT_EQ((e->x - e->visibleX), 0);
    EXPECT_EQ(e->x % (w + 20), 0) << "a column's left edge";
    EXPECT_LE(e->height, 400);
  }
  EXPECT_EQ(parts[0]->x, 0);
  EXPECT_EQ(parts[1]->x, w + 20) << "the next column";
}

// Resetting the frame deletes the table records: the elements kept until
// the next refresh no longer point at them.
TEST(ReaderViewTables, ElementsKeptOverAResetLoseTheirTableRecords) {
  MarkupView m(page(table("t", 500)));
  ASSERT_TRUE(m.view.gotoFirstPage());
  const int position = positionOf(m.view, u"t");
  int tables = 0;
  for (int i = 0; const WebCorePageElement* e = m.view.getElement(i); ++i)
    if (e->type == 4) {
      EXPECT_EQ(e->tableInfo, m.view.findTableInfo(position));
      ++tables;
    }
  ASSERT_GT(tables, 0);
  m.view.resetFrame();
  EXPECT_EQ(m.view.findTableInfo(position), nullptr);
  for (int i = 0; const WebCorePageElement* e = m.view.getElement(i); ++i)
    EXPECT_EQ(e->tableInfo, nullptr) << i;
  EXPECT_NE(m.view.getElement(0), nullptr) << "the elements themselves stay";
}

// A region: a DIV whose first child is a magnify anchor naming a target
// and a source; the target starts empty and hidden.
std::string regionPage(const std::string& regionStyle = "") {
  return page("<div style=\"" + regionStyle +
              "\"><a class=\"app-nrvn-magnify\" id=\"r\" "
              "data-app-nrvn-magnify='{\"targetId\":\"tgt\",\"sourceId\":\"src\",\"ordinal\":2}'>"
              "region</a></div>"
              "<div id=\"tgt\" style=\"display: none\"></div>"
              "<div id=\"src\"><p>copied <img src=\"x.png\" width=\"10\" height=\"10\"></p></div>");
}

const WebCorePageElement* regionElement(ReaderView& view) {
  for (int i = 0; const WebCorePageElement* e = view.getElement(i); ++i)
    if (e->type == 5) return e;
  return nullptr;
}

TEST(ReaderViewRegions, SwitchingOnCopiesTheSourceOnceAndReportsTheTargetBox) {
  MarkupView m(regionPage());
  Listener listener;
  m.view.setListener(listener);
  ASSERT_TRUE(m.view.gotoFirstPage());
  const WebCorePageElement* region = regionElement(m.view);
  ASSERT_NE(region, nullptr);
  ASSERT_NE(region->activeRegion, nullptr);
  EXPECT_STREQ(region->activeRegion->targetId, "tgt");
  EXPECT_STREQ(region->activeRegion->sourceId, "src");
  EXPECT_EQ(region->activeRegion->ordinal, 2);
  EXPECT_FALSE(region->activeRegion->isOn);
  EXPECT_EQ(region->startPosition, positionOf(m.view, u"r"));

  const int calls = listener.calls;
  m.view.toggleActiveRegion("src", "tgt", false);
  EXPECT_GT(listener.calls, calls);
  EXPECT_TRUE(listener.lastPage);
  EXPECT_FALSE(listener.lastContent);
  WebCore::Element* target = byId(m.view, u"tgt");
  const std::u16string copied = target->innerHTML();
  EXPECT_EQ(copied, byId(m.view, u"src")->innerHTML());
  // The copies carry byte locations from the first text of the source.
  WebCore::Node* firstCopy = target->firstChild();
  ASSERT_NE(firstCopy, nullptr);
  const int sourceText = byId(m.view, u"src")->firstChild()->firstChild()->location().x;
  EXPECT_GE(firstCopy->location().x, sourceText);
  EXPECT_NE(WebCore::toUTF8(byId(m.view, u"r")->getAttribute(u"style")).find("display: none"),
            std::string::npos);

  region = regionElement(m.view);
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->activeRegion->isOn) << "the region element has no renderer now";
  EXPECT_GT(region->height, 0) << "the target's box";

  // Switched off, then on again: the target is no longer empty.
  m.view.toggleActiveRegion("src", "tgt", true);
  region = regionElement(m.view);
  ASSERT_NE(region, nullptr);
  EXPECT_FALSE(region->activeRegion->isOn);
  m.view.toggleActiveRegion("src", "tgt", false);
  EXPECT_EQ(target->innerHTML(), copied) << "copied once";
}

// A region moved by the content's transforms is reported where it shows,
// as the walker's elements are.
TEST(ReaderViewRegions, ARegionMovedByATransformIsWhereItShows) {
  MarkupView plain(regionPage());
  MarkupView moved(regionPage("transform:translate(30px,40px)"));
  ASSERT_TRUE(plain.view.gotoFirstPage());
  ASSERT_TRUE(moved.view.gotoFirstPage());
  const WebCorePageElement* laid = regionElement(plain.view);
  const WebCorePageElement* shown = regionElement(moved.view);
  ASSERT_NE(laid, nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->x, laid->x + 30);
  EXPECT_EQ(shown->y, laid->y + 40);
  EXPECT_EQ(shown->width, laid->width);
  EXPECT_EQ(shown->height, laid->height);
}

TEST(ReaderViewRegions, UnknownTargetsDoNothing) {
  struct Case {
    const char* target;
    const char* why;
  } cases[] = {
      {"nowhere", "no element has the id"},
      {"src", "no region of the page names it"},
      {nullptr, "no id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MarkupView m(regionPage());
    Listener listener;
    m.view.setListener(listener);
    ASSERT_TRUE(m.view.gotoFirstPage());
    const int calls = listener.calls;
    const std::u16string markup = m.view.document()->body()->innerHTML();
    m.view.toggleActiveRegion("src", c.target, false);
    EXPECT_EQ(listener.calls, calls);
    EXPECT_EQ(m.view.document()->body()->innerHTML(), markup);
  }
}

TEST(ReaderViewRegions, FindingByPositionLeavesTheRootsSubtree) {
  MarkupView m(page("<div id=\"one\"><p id=\"in\">x</p></div><p id=\"after\">y</p>"));
  ASSERT_TRUE(m.view.gotoFirstPage());
  WebCore::Element* one = byId(m.view, u"one");
  EXPECT_EQ(findElementByPosition(one, positionOf(m.view, u"in")), byId(m.view, u"in"));
  EXPECT_EQ(findElementByPosition(one, positionOf(m.view, u"after")), byId(m.view, u"after"));
  EXPECT_EQ(findElementByPosition(one, positionOf(m.view, u"one")), nullptr) << "after the root";
  EXPECT_EQ(findElementByPosition(one->firstChild()->firstChild(), 0), nullptr) << "a text";
  EXPECT_EQ(findElementByPosition(nullptr, 0), nullptr);
}

}  // namespace
}  // namespace reader_view_tables_test
