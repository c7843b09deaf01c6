// The viewer base over the fixture kind: page steps and jumps through a page
// index, page numbers, the listener lists and the notification switch, and
// the index's settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/DocumentIndex.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"

using namespace VLX::Reader;
using VLX::ReaderInternal::DocumentIndex;
using VLX::ReaderInternal::PositionList;
using VLX::ReaderInternal::PositionUtils;

namespace {

// Moves and listener calls go into this one log, so a test can compare their order as a single
// vector. It is global and outlives a case, so the tests that compare it clear it after their
// set-up, just before the action under test.
std::vector<std::string> gCalls;

// Records its moves: "next", "previous" and "goto:POSITION", failed ones
// too.
class RecordingViewer : public fixturekind::FixtureViewer {
 public:
  using FixtureViewer::FixtureViewer;
  // The entry is pushed before the base runs, so a step that is refused still leaves its "next"
  // behind; the refusal shows in the return value alone.
  bool nextPage() override {
    gCalls.push_back("next");
    return FixtureViewer::nextPage();
  }
  bool previousPage() override {
    gCalls.push_back("previous");
    return FixtureViewer::previousPage();
  }
  // The override is virtual, so jumps that the base starts itself are logged too:
  // gotoPageNumber(5) shows up as "goto:400".
  bool gotoPositionId(const Position& position) override {
    gCalls.push_back("goto:" + std::to_string(position.getData().getInt64()));
    return FixtureViewer::gotoPositionId(position);
  }
};

// One object serves both listener lists, and the suffix of its log entry tells which list called
// it.
class NamedListener : public IDocumentPageChangedListener, public IDocumentNavigationListener {
 public:
  explicit NamedListener(std::string name) : name_(std::move(name)) {}
  void onPageChanged() override { gCalls.push_back(name_ + ":changed"); }
  void onPreGotoPage() override { gCalls.push_back(name_ + ":pre"); }
  void onPostGotoPage() override { gCalls.push_back(name_ + ":post"); }

 private:
  std::string name_;
};

std::string bookPath(const char* name) {
  return std::string(TEST_DATA_DIR) + "/fixturekind/" + name;
}

// A failed read is reported with its reason, but the function goes on, because gtest's ASSERT
// macros cannot be used in a function that returns a value.
std::unique_ptr<fixturekind::FixtureDocument> openFixture(const char* name) {
  const std::string path = bookPath(name);
  fixturekind::FixtureBook book;
  std::string why;
  EXPECT_TRUE(book.read(path, why)) << why;
  return std::make_unique<fixturekind::FixtureDocument>(new fixturekind::FixtureInfo(),
                                                        path.c_str(), std::move(book));
}

// Pages of 100 positions from 0, as the fixture books have them.
DocumentIndex* makeIndex(int pages, bool complete, bool fromBeginning = true,
                         const RenderingSettings& settings = RenderingSettings()) {
  auto* starts = new PositionList();
  // The list gets its size first, since the loop assigns through the reference that getItem
  // returns and so needs the slots to exist.
  starts->setCount(static_cast<unsigned long>(pages));
  for (int i = 0; i < pages; ++i)
    starts->getItem(static_cast<unsigned long>(i)) = PositionUtils::createPosition(i * 100);
  // The end position is inclusive: 6 pages start at 0, 100 up to 500 and end at 599, not 600.
  return new DocumentIndex(settings, starts, PositionUtils::createPosition(pages * 100 - 1),
                           complete, fromBeginning, false);
}

// The last two kinds hold the same six page starts as the complete one and differ from it in one
// flag each, so a differing result comes from that flag.
enum class IndexKind { kNone, kComplete, kIncomplete, kNotFromBeginning };

DocumentIndex* makeIndex(IndexKind kind) {
  switch (kind) {
    case IndexKind::kNone:
      return nullptr;
    case IndexKind::kComplete:
      return makeIndex(6, true);
    case IndexKind::kIncomplete:
      return makeIndex(6, false);
    case IndexKind::kNotFromBeginning:
      return makeIndex(6, true, false);
  }
  // Each enumerator returns above; this covers a value outside the enumeration, so that no path
  // leaves the function without a result.
  return nullptr;
}

}  // namespace

TEST(DocumentViewer, SkipPagesStepsOrJumpsThroughTheIndex) {
  struct Case {
    const char* name;
    const char* book;
    IndexKind index;
    int count;
    std::vector<std::string> calls;
    size_t endPage;  // 1-based
  };
  // The cases start on page 3. On the complete index +5 aims at page 8 and is cut to page 6, hence
  // goto:500. The incomplete index also jumps to its last start, 500, then makes up the remaining
  // 8 - 6 = 2 pages with nextPage. With -4 and no index, two steps reach page 1, the third is
  // refused and a fourth is not tried.
  const Case cases[] = {
      {"+1 with an index steps", "six-pages.fix", IndexKind::kComplete, 1, {"next"}, 4},
      {"-1 with an index steps", "six-pages.fix", IndexKind::kComplete, -1, {"previous"}, 2},
      {"+5 on a complete index stops at its last page",
       "six-pages.fix",
       IndexKind::kComplete,
       5,
       {"goto:500"},
       6},
      {"+5 on an incomplete index walks past its end",
       "eight-pages.fix",
       IndexKind::kIncomplete,
       5,
       {"goto:500", "next", "next"},
       8},
      {"-10 goes to page 1", "six-pages.fix", IndexKind::kComplete, -10, {"goto:0"}, 1},
      {"+2 jumps", "six-pages.fix", IndexKind::kComplete, 2, {"goto:400"}, 5},
      {"without an index steps", "six-pages.fix", IndexKind::kNone, 2, {"next", "next"}, 5},
      {"steps stop at the first refusal",
       "six-pages.fix",
       IndexKind::kNone,
       -4,
       {"previous", "previous", "previous"},
       1},
      {"an index not from the beginning gives no page number, so steps",
       "six-pages.fix",
       IndexKind::kNotFromBeginning,
       2,
       {"next", "next"},
       5},
      {"0 does nothing", "six-pages.fix", IndexKind::kComplete, 0, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<fixturekind::FixtureDocument> document = openFixture(c.book);
    RecordingViewer viewer(*document, makeIndex(c.index));
    // Position 250 lies inside page 3 (200 to 299). This move runs through the override as well
    // and logs "goto:250", which is why the log is cleared after it.
    ASSERT_TRUE(viewer.gotoPositionId(PositionUtils::createPosition(250)));
    gCalls.clear();
    viewer.skipPages(c.count);
    EXPECT_EQ(gCalls, c.calls);
    // currentIndex counts from 0, while the table counts pages from 1.
    EXPECT_EQ(viewer.currentIndex() + 1, c.endPage);
  }
}

TEST(DocumentViewer, PageNumbersNeedAUsableIndex) {
  struct Case {
    const char* name;
    IndexKind index;
    int current;
    int count;
  };
  // The two answers depend on different flags. An incomplete index still knows that 250 is on page
  // 3 but gives no total; one that does not start at the beginning has a total of 6 but cannot
  // number the current page. In both cases 0 stands for unknown.
  const Case cases[] = {
      {"no index", IndexKind::kNone, 0, 0},
      {"complete", IndexKind::kComplete, 3, 6},
      {"incomplete", IndexKind::kIncomplete, 3, 0},
      {"not from the beginning", IndexKind::kNotFromBeginning, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<fixturekind::FixtureDocument> document = openFixture("six-pages.fix");
    RecordingViewer viewer(*document, makeIndex(c.index));
    ASSERT_TRUE(viewer.gotoPositionId(PositionUtils::createPosition(250)));
    EXPECT_EQ(viewer.getCurrentPageNumber(), c.current);
    EXPECT_EQ(viewer.getNumberOfPages(), c.count);
    EXPECT_EQ(viewer.hasDocumentIndex(), c.index != IndexKind::kNone);
  }
}

TEST(DocumentViewer, GotoPageNumber) {
  struct Case {
    const char* name;
    IndexKind index;
    int page;
    bool result;
    std::vector<std::string> calls;
  };
  // Going to the current page succeeds without a move or a notification. A real move to page 5
  // looks up its start, 400, and then calls pre, post and changed in that order. Page 0, page 7 of
  // 6 and a missing index are refused before gotoPositionId is reached, so the log stays empty.
  const Case cases[] = {
      {"the current page moves no one", IndexKind::kComplete, 3, true, {}},
      {"another page", IndexKind::kComplete, 5, true, {"goto:400", "L:pre", "L:post", "L:changed"}},
      {"past the index", IndexKind::kComplete, 7, false, {}},
      {"page 0", IndexKind::kComplete, 0, false, {}},
      {"no index", IndexKind::kNone, 3, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<fixturekind::FixtureDocument> document = openFixture("six-pages.fix");
    RecordingViewer viewer(*document, makeIndex(c.index));
    ASSERT_TRUE(viewer.gotoPositionId(PositionUtils::createPosition(250)));
    NamedListener listener("L");
    // The cast picks the addListener overload. A plain pointer to the listener converts equally
    // well to both interfaces, and the call would be ambiguous.
    viewer.addListener(static_cast<IDocumentPageChangedListener*>(&listener));
    viewer.addListener(static_cast<IDocumentNavigationListener*>(&listener));
    gCalls.clear();
    EXPECT_EQ(viewer.gotoPageNumber(c.page), c.result);
    EXPECT_EQ(gCalls, c.calls);
  }
}

TEST(DocumentViewer, GotoPageStartingWith) {
  struct Case {
    const char* name;
    IndexKind index;
    bool aligned;
    long long position;
    std::vector<std::string> calls;
  };
  // Without an index, alignment rounds 350 down to 300, and without alignment 350 itself is the
  // target. The incomplete index ends at 599, so 650 falls outside it and is used as it stands, in
  // a book that has eight pages.
  const Case cases[] = {
      {"in the index: the start of its page", IndexKind::kComplete, false, 250, {"goto:200"}},
      {"past the index, aligned: the aligned start", IndexKind::kNone, true, 350, {"goto:300"}},
      {"past the index: the position itself", IndexKind::kNone, false, 350, {"goto:350"}},
      {"an incomplete index beyond its range", IndexKind::kIncomplete, false, 650, {"goto:650"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<fixturekind::FixtureDocument> document = openFixture("eight-pages.fix");
    RenderingSettings settings;
    settings.setPageAlignmentEnforced(c.aligned);
    RecordingViewer viewer(*document, makeIndex(c.index));
    // The index has to outlive this call in the first case: without it, and unaligned, the target
    // would be 250 instead of 200.
    ASSERT_TRUE(viewer.applySettings(settings));
    gCalls.clear();
    EXPECT_TRUE(viewer.gotoPageStartingWith(PositionUtils::createPosition(c.position)));
    EXPECT_EQ(gCalls, c.calls);
  }
}

TEST(DocumentViewer, RemovingAListenerMovesTheLastIntoItsPlace) {
  struct Case {
    const char* removed;
    std::vector<std::string> calls;
  };
  // Taking A out of A, B, C puts C into the first slot, so C is called before B. Taking out B or C
  // leaves the others in their order, and X was not added, so its removal changes nothing. Code
  // that relies on the order of calls must allow for this.
  const Case cases[] = {
      {"A", {"C:changed", "B:changed"}},
      {"B", {"A:changed", "C:changed"}},
      {"C", {"A:changed", "B:changed"}},
      {"X", {"A:changed", "B:changed", "C:changed"}},
  };
  std::unique_ptr<fixturekind::FixtureDocument> document = openFixture("six-pages.fix");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    // The document is shared by the cases, but a new viewer per case starts with empty listener
    // lists.
    RecordingViewer viewer(*document, nullptr);
    NamedListener a("A"), b("B"), cc("C"), x("X");
    for (NamedListener* l : {&a, &b, &cc})
      viewer.addListener(static_cast<IDocumentPageChangedListener*>(l));
    NamedListener* removed = std::string(c.removed) == "A"   ? &a
                             : std::string(c.removed) == "B" ? &b
                             : std::string(c.removed) == "C" ? &cc
                                                             : &x;
    viewer.removeListener(static_cast<IDocumentPageChangedListener*>(removed));
    gCalls.clear();
    viewer.notifyPageChangedListeners();
    EXPECT_EQ(gCalls, c.calls);
  }
}

TEST(DocumentViewer, ListenersAddedTwiceAreCalledTwiceAndTheSwitchSilencesPageChanges) {
  std::unique_ptr<fixturekind::FixtureDocument> document = openFixture("six-pages.fix");
  RecordingViewer viewer(*document, nullptr);
  NamedListener a("A");
  // The page list takes the same pointer twice without merging the two, while the navigation list
  // gets it once. One move therefore logs pre and post once and changed twice.
  viewer.addListener(static_cast<IDocumentPageChangedListener*>(&a));
  viewer.addListener(static_cast<IDocumentPageChangedListener*>(&a));
  viewer.addListener(static_cast<IDocumentNavigationListener*>(&a));
  gCalls.clear();
  ASSERT_TRUE(viewer.nextPage());
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"next", "A:pre", "A:post", "A:changed", "A:changed"}));

  EXPECT_TRUE(viewer.getNotificationsEnabled());
  viewer.setNotificationsEnabled(false);
  gCalls.clear();
  ASSERT_TRUE(viewer.nextPage());
  // The switch also silences this direct call, not just the notification that follows a move.
  viewer.notifyPageChangedListeners();
  // The navigation listeners still hear of the move.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"next", "A:pre", "A:post"}));

  viewer.setNotificationsEnabled(true);
  // One call takes out one of the two registrations, so a single "A:changed" is left below. The
  // navigation list is empty after the next line, and the pre call adds nothing.
  viewer.removeListener(static_cast<IDocumentPageChangedListener*>(&a));
  viewer.removeListener(static_cast<IDocumentNavigationListener*>(&a));
  gCalls.clear();
  viewer.notifyPageChangedListeners();
  viewer.notifyPreGotoPageListeners();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:changed"}));
}

TEST(DocumentViewer, TakesTheIndexsSettingsAndDropsTheIndexWhenTheLayoutChanges) {
  std::unique_ptr<fixturekind::FixtureDocument> document = openFixture("six-pages.fix");
  RenderingSettings large;
  // 31.5 and 9.0 have exact binary forms, so the float comparisons in this test can ask for
  // equality.
  large.setFontSize(31.5f);
  RecordingViewer viewer(*document, makeIndex(6, true, true, large));
  EXPECT_EQ(viewer.getSettings().getFontSize(), 31.5f);
  EXPECT_EQ(viewer.getBrevelDocument().getDocumentInfo().getBookFileType(),
            fixturekind::FixtureInfo::kBookFileType);

  // The same layout keeps the index; another font size gives other pages.
  viewer.validateSettings(large);
  EXPECT_TRUE(viewer.hasDocumentIndex());
  // The default settings have a font size other than 31.5, so the page starts in the index no
  // longer fit and the viewer lets go of it.
  viewer.validateSettings(RenderingSettings());
  EXPECT_FALSE(viewer.hasDocumentIndex());
  EXPECT_EQ(viewer.getDocumentIndex(), nullptr);

  // applyIndex applies the new index's settings and keeps it.
  RenderingSettings small;
  small.setFontSize(9.0f);
  // The pointer is kept to check that the viewer holds this very object and not a copy. The viewer
  // has no index at this point, so the page count of 6 below can come from the new one alone.
  DocumentIndex* index = makeIndex(6, true, true, small);
  EXPECT_TRUE(viewer.applyIndex(index));
  EXPECT_EQ(viewer.getDocumentIndex(), index);
  EXPECT_EQ(viewer.getSettings().getFontSize(), 9.0f);
  EXPECT_EQ(viewer.getNumberOfPages(), 6);
}

TEST(DocumentViewer, BaseAnswersNeutralValues) {
  std::unique_ptr<fixturekind::FixtureDocument> document = openFixture("six-pages.fix");
  // RecordingViewer does not override the lookups or the two create functions, so the zeros and
  // null pointers below are inherited answers. A caller has to expect null from both create
  // functions.
  RecordingViewer viewer(*document, nullptr);
  const PageTypeLookup forward = viewer.lookupForward(3);
  const PageTypeLookup backward = viewer.lookupBackward(3);
  EXPECT_EQ(forward.position, 0u);
  EXPECT_EQ(forward.pageType, 0u);
  EXPECT_EQ(backward.position, 0u);
  EXPECT_EQ(backward.pageType, 0u);
  EXPECT_EQ(viewer.createFootnoteViewer(1), nullptr);
  EXPECT_EQ(viewer.createZoomableViewer(1), nullptr);
}
