// The active areas of a page and their manager: what is built from links
// and elements, in which order, hit tests, callback routing and the
// built-in actions over a fixture viewer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPage.h"
#include "VLX/Reader/ITablePageElement.h"
#include "VLX/Reader/ITogglablePageElement.h"
#include "VLX/ReaderExtensions/ActiveAreaManager.h"
#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/FootnoteLink.h"
#include "VLX/ReaderInternal/InternalLink.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/NorvanLink.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/WordPageElement.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"

namespace {

using namespace VLX::ReaderExtensions;
using testpages::TestPage;
using VLX::Reader::ITablePageElement;
using VLX::Reader::Position;
using VLX::ReaderInternal::PageElementBoundary;
using ZTM::Foundation::Rectangle;
using A = IActiveArea;

// Wraps the page helper's position maker, so that elements, links and expected values all speak in
// plain numbers.
Position at(long long id) {
  return TestPage::at(id);
}

// The boundary carries an empty text, because these tests read only the rectangle back from it.
PageElementBoundary box(int x, int y, int w, int h) {
  return PageElementBoundary("", Rectangle(x, y, w, h), true);
}

// A table element whose shift and limits are set by the test, so each edge of its range can be
// tried without laying out a real table. Both axes work alike: a shift moves between its minimum
// and maximum.
class Table : public VLX::ReaderInternal::PageElement, public virtual ITablePageElement {
 public:
  // The element starts and ends at the same position. The shifts are stored as given, without
  // being checked against their limits, so the caller must pass a value within the range.
  Table(long long id, Rectangle r, int h, int hMin, int hMax, int v, int vMin, int vMax)
      : PageElement(at(id), at(id), box(r.x, r.y, r.width, r.height)),
        h_(h),
        hMin_(hMin),
        hMax_(hMax),
        v_(v),
        vMin_(vMin),
        vMax_(vMax) {}
  EElementType getType() const override { return eElementTable; }
  // The cast to the interface has to come before the conversion to a void pointer. With virtual
  // inheritance the interface part may sit at another address than the element, and a caller
  // casting the void pointer back would otherwise read the wrong place. Other element types get
  // null.
  const void* getUnsafeItem(EElementType type) const override {
    return type == eElementTable ? static_cast<const ITablePageElement*>(this) : nullptr;
  }
  int getDisplayableWidth() const override { return 0; }
  int getDisplayableHeight() const override { return 0; }
  int getHorizontalShift() const override { return h_; }
  int getHorizontalShiftMin() const override { return hMin_; }
  int getHorizontalShiftMax() const override { return hMax_; }
  int getVerticalShift() const override { return v_; }
  int getVerticalShiftMin() const override { return vMin_; }
  int getVerticalShiftMax() const override { return vMax_; }
  // The shift is clamped at the limit in the direction of travel: from 95 with a maximum of 100, a
  // move of 20 to the right ends at 100. Nothing but the table's own state changes, so whoever
  // holds areas built from the old shift has to rebuild them.
  void shiftTable(int amount, EShiftDirection d) override {
    if (d == eShiftRight) h_ = std::min(hMax_, h_ + amount);
    if (d == eShiftLeft) h_ = std::max(hMin_, h_ - amount);
    if (d == eShiftDown) v_ = std::min(vMax_, v_ + amount);
    if (d == eShiftUp) v_ = std::max(vMin_, v_ - amount);
  }

 private:
  int h_, hMin_, hMax_, v_, vMin_, vMax_;
};

// A togglable element with two separate rectangles, used to show that one element gives one area
// covering both.
class Panel : public VLX::ReaderInternal::PageElement,
              public virtual VLX::Reader::ITogglablePageElement {
 public:
  Panel(long long id, Rectangle r) : PageElement(at(id), at(id), box(r.x, r.y, r.width, r.height)) {
    // The second rectangle begins 5 below the bottom of the first and is 4 high. For a panel at
    // 10,10 sized 50 by 20 it is 10,35,50,4, leaving a gap that belongs to neither.
    addBoundaries(box(r.x, r.y + r.height + 5, r.width, 4));
  }
  EElementType getType() const override { return eElementTogglable; }
  const void* getUnsafeItem(EElementType type) const override {
    return type == eElementTogglable ? static_cast<const ITogglablePageElement*>(this) : nullptr;
  }
  int getOrdinal() const override { return 0; }
  bool isOn() const override { return on_; }
  // Only the flag changes; the boundaries stay, so a rebuilt area has the same rectangles in
  // either state.
  void toggle() override { on_ = !on_; }

 private:
  bool on_ = false;
};

// A copy of what the tests compare in an active area: type, start position and rectangles as text.
// The defaulted equality lets whole lists be compared, order included.
struct Area {
  int type;
  long long start;
  std::vector<std::string> rects;
  bool operator==(const Area&) const = default;
};

std::string text(const Rectangle& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// Copies the areas out as plain values, so a result can still be compared after the manager has
// rebuilt its list. A null array gives an empty result, just as an array without items does.
std::vector<Area> list(const ZTM::Foundation::IArray<IActiveArea>* areas) {
  std::vector<Area> out;
  for (unsigned long i = 0; areas && i < areas->getCount(); ++i) {
    const IActiveArea& a = areas->getItem(i);
    Area item{a.getType(), a.getAnchorStart().getData().getInt64(), {}};
    for (unsigned long r = 0; r < a.getActiveRectangles()->getCount(); ++r)
      item.rects.push_back(text(a.getActiveRectangles()->getItem(r)));
    out.push_back(item);
  }
  return out;
}

// Records what reached it.
template <typename T>
struct Recorder {
  // The value is stored as it comes. For a C string that means the pointer and not the characters,
  // so the text must still be alive when a test reads it.
  void take(T value) { got.push_back(value); }
  void plain() { ++calls; }
  std::vector<T> got;
  int calls = 0;
};

// A strip appears only in a direction where the table can still move: left needs a shift above the
// minimum, right one below the maximum, and up and down follow the same rule. When several appear,
// the order is left, right, up, down.
TEST(ActiveAreaManager, TableStripsAsATable) {
  struct Case {
    const char* what;
    int h, hMin, hMax, v, vMin, vMax;
    std::vector<int> types;
  } cases[] = {
      {"all four",
       5,
       0,
       10,
       5,
       0,
       10,
       {A::eAreaTableShiftLeft, A::eAreaTableShiftRight, A::eAreaTableShiftUp,
        A::eAreaTableShiftDown}},
      {"at its horizontal minimum", 0, 0, 10, 0, 0, 0, {A::eAreaTableShiftRight}},
      {"at its horizontal maximum", 10, 0, 10, 0, 0, 0, {A::eAreaTableShiftLeft}},
      {"min equal to max", 3, 3, 3, 3, 3, 3, {}},
      {"vertical only", 0, 0, 0, 4, 0, 9, {A::eAreaTableShiftUp, A::eAreaTableShiftDown}},
  };
  for (const Case& c : cases) {
    // Page and manager are made anew for each case, so no list built for an earlier table can be
    // returned.
    TestPage page(0, 100);
    page.addElement(new Table(5, {100, 200, 300, 50}, c.h, c.hMin, c.hMax, c.v, c.vMin, c.vMax));
    ActiveAreaManager manager(page);
    std::vector<int> types;
    for (const Area& a : list(manager.getActiveAreas())) types.push_back(a.type);
    EXPECT_EQ(types, c.types) << c.what;
  }
}

TEST(ActiveAreaManager, PreviewerStripsAndShifts) {
  TestPage page(0, 100);
  auto* table = new Table(5, {100, 200, 300, 50}, 0, 0, 100, 0, 0, 100);
  page.addElement(table);
  ActiveAreaManager manager(page);
  ASSERT_TRUE(manager.setTableShiftActiveAreaSize(15));
  ASSERT_TRUE(manager.setTableShiftSize(20));
  // Strips lie inside the table along the edge they shift towards. With a thickness of 15, the
  // right one starts at 100 + 300 - 15 = 385 and the lower one at 200 + 50 - 15 = 235. Left and up
  // are missing because both shifts start at their minimum of 0.
  const std::vector<Area> expected = {{A::eAreaTableShiftRight, 5, {"385,200,15,50"}},
                                      {A::eAreaTableShiftDown, 5, {"100,235,300,15"}}};
  EXPECT_EQ(list(manager.getActiveAreas()), expected);
  manager.getActiveAreas()->getItem(0).execute();
  EXPECT_EQ(table->getHorizontalShift(), 20);
  // Shifting leaves the list valid; the next rebuild sees the new shift.
  EXPECT_TRUE(manager.areActiveAreasValid());
  // The table now stands at 20 of 100, so the rebuild adds a left strip to the right and down
  // ones, three in all.
  manager.onPageChanged();
  EXPECT_EQ(list(manager.getActiveAreas()).size(), 3u);
}

// Zero and negative sizes are refused and both sizes stay at 10. An accepted size makes the list
// stale only if it differs from the current one.
TEST(ActiveAreaManager, SizeSettersRefuseAndKeepState) {
  TestPage page(0, 100);
  ActiveAreaManager manager(page);
  EXPECT_FALSE(manager.setTableShiftSize(0));
  EXPECT_FALSE(manager.setTableShiftActiveAreaSize(-5));
  EXPECT_EQ(manager.getTableShiftSize(), 10);
  EXPECT_EQ(manager.getTableShiftActiveAreaSize(), 10);
  // The list must be built first; otherwise the checks below could not tell a setter that keeps it
  // valid from one that drops it.
  manager.getActiveAreas();
  ASSERT_TRUE(manager.areActiveAreasValid());
  EXPECT_TRUE(manager.setTableShiftActiveAreaSize(10));
  EXPECT_TRUE(manager.areActiveAreasValid());
  EXPECT_TRUE(manager.setTableShiftActiveAreaSize(12));
  EXPECT_FALSE(manager.areActiveAreasValid());
  // Repeating the same size is accepted but does not make a stale list valid again.
  EXPECT_TRUE(manager.setTableShiftActiveAreaSize(12));
  EXPECT_FALSE(manager.areActiveAreasValid());
}

// Areas from elements and from links are merged by start position. At 10 the audio element comes
// before the internal link, although both start there. The word gives no area of its own.
TEST(ActiveAreaManager, MergeByAnchorElementsFirstOnTies) {
  TestPage page(0, 100);
  page.addElement(
      new VLX::ReaderInternal::WordPageElement(at(10), at(12), {"go", {10, 10, 20, 10}, true}));
  page.addElement(
      new VLX::ReaderInternal::AudioPageElement("clip", box(0, 50, 40, 20), at(10), at(10), true));
  page.addElement(
      new VLX::ReaderInternal::VideoPageElement("film", box(0, 80, 40, 20), at(30), at(30), false));
  page.addLink(new VLX::ReaderInternal::InternalLink(at(10), at(12), at(90)));
  // No element covers position 20, yet the link is still listed.
  page.addLink(new VLX::ReaderInternal::ExternalLink(at(20), at(20), "https://example.org/"));
  // This link type yields no area, which is why 25 is absent from the expected order.
  page.addLink(new VLX::ReaderInternal::NorvanLink(
      at(25), at(25), static_cast<VLX::Reader::INorvanLink::ENorvanLinkType>(2), "X"));
  ActiveAreaManager manager(page);
  std::vector<std::pair<int, long long>> order;
  for (const Area& a : list(manager.getActiveAreas())) order.push_back({a.type, a.start});
  const std::vector<std::pair<int, long long>> expected = {{A::eAreaAudio, 10},
                                                           {A::eAreaInternalLink, 10},
                                                           {A::eAreaExternalLink, 20},
                                                           {A::eAreaVideo, 30}};
  EXPECT_EQ(order, expected);
}

// The panel covers 100,100 to 150,120 and 100,125 to 150,129, edges included. The radius is a
// straight-line distance: 153,124 is 3 across and 1 up from the lower rectangle, about 3.16 away,
// so radius 3 misses and 5 hits. Likewise 99,99 is about 1.41 from the corner, so 1 misses and 2
// hits.
TEST(ActiveAreaManager, HitTestsWithRadius) {
  TestPage page(0, 100);
  page.addElement(new Panel(5, {100, 100, 50, 20}));
  ActiveAreaManager manager(page);
  struct Case {
    int x, y;
    unsigned long radius;
    bool found;
  } cases[] = {
      {120, 110, 0, true}, {100, 100, 0, true},  {150, 120, 0, true}, {151, 110, 0, false},
      {151, 110, 1, true}, {153, 124, 3, false}, {153, 124, 5, true}, {120, 127, 0, true},
      {99, 99, 1, false},  {99, 99, 2, true},
  };
  for (const Case& c : cases) {
    // The caller owns the returned array, and a miss gives null instead of an empty array.
    std::unique_ptr<ZTM::Foundation::IArray<IActiveArea>> found(
        manager.createActiveAreasAt(c.x, c.y, c.radius));
    EXPECT_EQ(found != nullptr, c.found) << c.x << "," << c.y << " r" << c.radius;
    if (found) {
      // An area is reported once even when several of its rectangles are in reach, as at 153,124
      // with radius 5.
      EXPECT_EQ(found->getCount(), 1u);
    }
  }
}

// The callback with the item's id and the one without share a slot, so setting the second silences
// the first: its count stays at 1 after the last execute.
TEST(ActiveAreaManager, StoreLinkCallbacksReplaceEachOther) {
  TestPage page(0, 100);
  page.addLink(new VLX::ReaderInternal::NorvanLink(
      at(1), at(2), VLX::Reader::INorvanLink::eNorvanLinkBuy, "B00CATALOG"));
  ActiveAreaManager manager(page);
  Recorder<const char*> withId;
  Recorder<int> plain;
  ZTM::Foundation::ArgCallback<Recorder<const char*>, const char*> c(&withId,
                                                                     &Recorder<const char*>::take);
  ZTM::Foundation::Callback<Recorder<int>> d(&plain, &Recorder<int>::plain);
  manager.getActiveAreas()->getItem(0).execute();  // an empty slot does nothing
  manager.setBuyLinkArgCallback(&c);
  manager.getActiveAreas()->getItem(0).execute();
  ASSERT_EQ(withId.got.size(), 1u);
  EXPECT_STREQ(withId.got[0], "B00CATALOG");
  manager.setBuyLinkCallback(&d);
  manager.getActiveAreas()->getItem(0).execute();
  EXPECT_EQ(plain.calls, 1);
  EXPECT_EQ(withId.got.size(), 1u);
}

TEST(ActiveAreaManager, TogglingRebuildsFromTheToggledPage) {
  TestPage page(0, 100);
  auto* panel = new Panel(5, {10, 10, 50, 20});
  page.addElement(panel);
  ActiveAreaManager manager(page);
  const std::vector<Area> expected = {{A::eAreaTogglable, 5, {"10,10,50,20", "10,35,50,4"}}};
  EXPECT_EQ(list(manager.getActiveAreas()), expected);
  // Unlike a table shift, toggling makes the list stale at once, without a call to onPageChanged.
  manager.getActiveAreas()->getItem(0).execute();
  EXPECT_TRUE(panel->isOn());
  EXPECT_FALSE(manager.areActiveAreasValid());
  EXPECT_EQ(list(manager.getActiveAreas()), expected);
  // Without a viewer the navigation defaults do nothing.
  manager.executeInternalLink(at(3));
  manager.executeFootnote(3);
  manager.executeJavascriptLink("x()");
}

TEST(ActiveAreaManager, OverAViewerFollowsPagesAndLinks) {
  fixturekind::FixtureBuilder builder;
  VLX::Reader::EDocumentErrorType error;
  const std::string path = std::string(TEST_DATA_DIR) + "/activeareas/areas.fix";
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(
      builder.createBrevelDocument(path.c_str(), error));
  ASSERT_TRUE(document);
  VLX::Reader::RenderingSettings settings;
  std::unique_ptr<VLX::Reader::IDocumentViewer> viewer(
      document->createViewer(settings, nullptr, true));
  ASSERT_TRUE(viewer);
  // Document, viewer and manager are declared in this order so that each is destroyed before the
  // one it was made from.
  ActiveAreaManager manager(*viewer);
  EXPECT_FALSE(manager.areActiveAreasValid());
  Recorder<const char*> tips, urls;
  ZTM::Foundation::ArgCallback<Recorder<const char*>, const char*> tip(
      &tips, &Recorder<const char*>::take);
  ZTM::Foundation::ArgCallback<Recorder<const char*>, const char*> url(
      &urls, &Recorder<const char*>::take);
  manager.setTooltipCallback(&tip);
  manager.setExternalLinkCallback(&url);
  const std::vector<Area> first = {{A::eAreaInternalLink, 10, {"10,10,30,12"}},
                                   {A::eAreaExternalLink, 20, {"50,10,30,12"}},
                                   {A::eAreaFootnote, 30, {"90,10,20,12"}},
                                   {A::eAreaTooltip, 40, {"10,40,60,12"}}};
  EXPECT_EQ(list(manager.getActiveAreas()), first);
  // This pointer is used for three executes in a row. The internal link has to come last, since it
  // turns the page and makes the list stale.
  const auto* areas = manager.getActiveAreas();
  areas->getItem(1).execute();
  areas->getItem(3).execute();
  ASSERT_EQ(urls.got.size(), 1u);
  EXPECT_STREQ(urls.got[0], "https://example.org/");
  EXPECT_STREQ(tips.got[0], "a tip");
  // The internal link's default goes to the page starting at 150.
  areas->getItem(0).execute();
  // The test never calls onPageChanged here; the manager learns of the page turn through the
  // viewer.
  EXPECT_FALSE(manager.areActiveAreasValid());
  EXPECT_EQ(viewer->getCurrentPage()->getFirstPositionId().getData().getInt64(), 100);
  EXPECT_TRUE(list(manager.getActiveAreas()).empty());
  // The new page has no areas, so even a radius of 100 finds nothing and the result is null.
  EXPECT_EQ(manager.createActiveAreasAt(10, 10, 100), nullptr);
}

}  // namespace
