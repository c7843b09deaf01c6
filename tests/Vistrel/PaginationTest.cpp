// The reader view's pagination and page turns over a table-driven loader:
// page lists, the fragment window, skeleton pagination, turns across
// fragment and skeleton boundaries, jumps and the page queries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFragmentLoader.h"
#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ReaderView.h"

namespace pagination_test {
namespace {

using vistrel_test::TestFragmentLoader;

struct Listener : IVistrelListener {
  int calls = 0;
  bool lastPage = false, lastContent = false;
  void onContentChanged(int, int, int, int, bool pageChanged, bool contentChanged) override {
    ++calls;
    lastPage = pageChanged;
    lastContent = contentChanged;
  }
};

// A view 300 x 400 fed by a loader over the given skeletons.
struct Fixture {
  ReaderView view;
  TestFragmentLoader* loader = nullptr;
  Listener listener;
  explicit Fixture(std::vector<int> skeletons, int lines = 12, bool fixed = false) {
    WebCoreRenderingSettings settings;
    settings.width = 300;
    settings.height = 400;
    view.init(settings, fixed, "en");
    loader = new TestFragmentLoader(view.createDOMUpdater(), std::move(skeletons), lines);
    view.setFragmentLoader(loader);
    view.setListener(listener);
  }
  int pages() {
    WebCore::DocumentHelperImplVLX* helper = view.getDocumentHelperImpl();
    return helper ? helper->pageListSize() - 1 : 0;
  }
};

TEST(Pagination, NothingLoadedAnswersNeutrally) {
  ReaderView view;
  std::vector<long long> starts;
  long long end = -5;
  bool flag = false;
  EXPECT_FALSE(view.paginateSkeleton(0, starts, end));
  EXPECT_FALSE(view.paginateAll(starts, end));
  EXPECT_FALSE(view.gotoFirstPage());
  EXPECT_FALSE(view.nextPage(flag));
  EXPECT_TRUE(flag) << "the out flag is set on entry";
  EXPECT_FALSE(view.previousPage(flag));
  EXPECT_FALSE(view.hasNextPage());
  EXPECT_FALSE(view.hasPreviousPage());
  EXPECT_EQ(view.getPageNumber(), 0);
  EXPECT_EQ(view.getPageTopByteLocation(), 0);
  EXPECT_EQ(view.getNextPageTopByteLocation(), 0);
  EXPECT_EQ(view.getPageBottomByteLocation(), 0);
  EXPECT_EQ(view.getLogicalPageTop(), 0);
  EXPECT_EQ(view.getLogicalPageBottom(), 0);
  EXPECT_TRUE(view.gotoNextColumn());
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(end, -5);
}

TEST(Pagination, FirstPageAndPageListsAgree) {
  Fixture f({6});
  ASSERT_TRUE(f.view.gotoFirstPage());
  EXPECT_EQ(f.view.getPageNumber(), 1);
  EXPECT_GE(f.pages(), 2) << "the window holds at least the page after the first";
  EXPECT_GT(f.listener.calls, 0);
  EXPECT_TRUE(f.listener.lastPage);
  EXPECT_TRUE(f.listener.lastContent) << "a new skeleton was loaded";
  const int* tops = f.view.getPageTops();
  const int* starts = f.view.getPageStartByteLocations();
  ASSERT_NE(tops, nullptr);
  ASSERT_NE(starts, nullptr);
  for (int i = 0; i < f.pages(); ++i) {
    EXPECT_LT(tops[i], tops[i + 1]) << i;
    EXPECT_LE(starts[i], starts[i + 1]) << i;
  }
  EXPECT_EQ(f.view.getPageTopByteLocation(), starts[0]);
  EXPECT_EQ(f.view.getNextPageTopByteLocation(), starts[1]);
  EXPECT_EQ(f.view.getPageBottomByteLocation(), starts[1]);
  EXPECT_EQ(f.view.getLogicalPageTop(), tops[0]);
  EXPECT_EQ(f.view.getLogicalPageBottom(), tops[1]);
  EXPECT_TRUE(f.view.isHorizontal());
  EXPECT_FALSE(f.view.hasPreviousPage());
  EXPECT_TRUE(f.view.hasNextPage());
  std::u16string value;
  EXPECT_TRUE(f.view.evaluate(u"1 + 1", value)) << "scripting stays on after paginating";
  EXPECT_EQ(value, u"2");
}

// Walks forward to the end of a skeleton and back to its start: the pages
// reached going back are those reached going forward, a page's bottom is
// the next page's top, and the out flag falls only on page 1.
TEST(Pagination, ForwardThenBackVisitsTheSamePages) {
  Fixture f({4});
  ASSERT_TRUE(f.view.gotoFirstPage());
  std::vector<int> forward{f.view.getPageTopByteLocation()};
  int bottom = f.view.getPageBottomByteLocation();
  bool flag = false;
  for (int guard = 0; f.view.hasNextPage() && guard < 100; ++guard) {
    ASSERT_TRUE(f.view.nextPage(flag));
    EXPECT_TRUE(flag);
    const int top = f.view.getPageTopByteLocation();
    EXPECT_GT(top, forward.back());
    EXPECT_EQ(top, bottom);
    forward.push_back(top);
    bottom = f.view.getPageBottomByteLocation();
  }
  EXPECT_GE(forward.size(), 4u);
  std::vector<int> back{f.view.getPageTopByteLocation()};
  for (int guard = 0; f.view.hasPreviousPage() && guard < 100; ++guard) {
    ASSERT_TRUE(f.view.previousPage(flag));
    back.insert(back.begin(), f.view.getPageTopByteLocation());
    EXPECT_EQ(flag, f.view.getPageNumber() != 1);
  }
  EXPECT_EQ(back, forward);
  std::u16string value;
  EXPECT_TRUE(f.view.evaluate(u"2 + 2", value)) << "scripting stays on through page turns";
  EXPECT_EQ(value, u"4");
}

TEST(Pagination, NextPageIntoTheNextSkeletonReplacesTheDocument) {
  Fixture f({1, 1}, 4);
  ASSERT_TRUE(f.view.gotoFirstPage());
  ASSERT_EQ(f.pages(), 1) << "one short fragment is one page";
  bool flag = false;
  ASSERT_TRUE(f.view.nextPage(flag));
  EXPECT_EQ(f.loader->skeleton(), 1);
  EXPECT_EQ(f.view.getPageNumber(), 1);
  EXPECT_EQ(f.view.getAnchorByteLocation(), TestFragmentLoader::at(1, 0));
  EXPECT_TRUE(f.listener.lastContent);
  EXPECT_FALSE(f.view.hasNextPage());
  // Back from page 1 asks for the previous skeleton and lands on its last
  // page, here its only one.
  ASSERT_TRUE(f.view.previousPage(flag));
  EXPECT_EQ(f.loader->skeleton(), 0);
  EXPECT_EQ(f.view.getPageNumber(), 1);
  EXPECT_FALSE(flag);
  EXPECT_FALSE(f.view.hasPreviousPage());
}

// A fixed-layout view shows a skeleton as one page however tall its
// content, so each turn reaches the next (or previous) skeleton; the same
// content reflowed takes several pages.
TEST(Pagination, AFixedLayoutSkeletonIsOnePage) {
  for (const bool fixed : {true, false}) {
    SCOPED_TRACE(fixed ? "fixed layout" : "reflowable");
    Fixture f({1, 1, 1}, 40, fixed);
    ASSERT_TRUE(f.view.gotoFirstPage());
    if (!fixed) {
      EXPECT_GT(f.pages(), 1);
      continue;
    }
    EXPECT_EQ(f.pages(), 1);
    bool flag = false;
    for (int s = 1; s < 3; ++s) {
      ASSERT_TRUE(f.view.nextPage(flag));
      EXPECT_EQ(f.loader->skeleton(), s);
      EXPECT_EQ(f.pages(), 1);
    }
    EXPECT_FALSE(f.view.hasNextPage());
    for (int s = 1; s >= 0; --s) {
      ASSERT_TRUE(f.view.previousPage(flag));
      EXPECT_EQ(f.loader->skeleton(), s);
      EXPECT_EQ(f.pages(), 1);
    }
  }
}

// Back from page 1 of a skeleton into a skeleton of several fragments: the
// view lands on that skeleton's last page as the forward walk paginated it
// (from the skeleton's start), not on pages counted from its last fragment.
TEST(Pagination, BackIntoASkeletonLandsOnItsForwardLastPage) {
  Fixture f({2, 1}, 30);
  ASSERT_TRUE(f.view.gotoFirstPage());
  std::vector<int> forward{f.view.getPageTopByteLocation()};
  bool flag = false;
  for (int guard = 0; f.loader->skeleton() == 0 && guard < 100; ++guard) {
    ASSERT_TRUE(f.view.nextPage(flag));
    if (f.loader->skeleton() == 0) forward.push_back(f.view.getPageTopByteLocation());
  }
  ASSERT_EQ(f.loader->skeleton(), 1);
  ASSERT_GE(forward.size(), 3u);
  ASSERT_TRUE(f.view.previousPage(flag));
  EXPECT_EQ(f.loader->skeleton(), 0);
  EXPECT_EQ(f.view.getPageTopByteLocation(), forward.back());
  EXPECT_TRUE(flag);
  EXPECT_EQ(f.view.getAnchorByteLocation(), forward.back());
  std::vector<int> back{f.view.getPageTopByteLocation()};
  for (int guard = 0; f.view.hasPreviousPage() && guard < 100; ++guard) {
    ASSERT_TRUE(f.view.previousPage(flag));
    back.insert(back.begin(), f.view.getPageTopByteLocation());
  }
  EXPECT_EQ(back, forward);
}

// Whatever the fragment sizes, a jump leaves the window with a page before
// and after the current one where the skeleton has them: on page 1 nothing
// is left in front, and on page 2 more is in front only when page 1 is a
// full page (and likewise at the back).
TEST(Pagination, WindowFillsTheFrontOnlyBehindAShortFirstPage) {
  const struct { int lines, fragment; } cases[] = {{3, 5}, {7, 5}, {12, 6}, {30, 3}, {30, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, fragment " + std::to_string(c.fragment));
    Fixture f({8}, c.lines);
    ASSERT_TRUE(
        f.view.gotoPosition(static_cast<unsigned>(TestFragmentLoader::at(0, c.fragment)), nullptr));
    WebCore::DocumentHelperImplVLX* helper = f.view.getDocumentHelperImpl();
    ASSERT_NE(helper, nullptr);
    const std::vector<int>& tops = helper->pageTopList();
    const int page = helper->pageNumber(), n = helper->pageListSize();
    const bool more = f.loader->loadedFirst() > 0, moreBehind = f.loader->loadedLast() < 7;
    EXPECT_FALSE(page == 1 && more) << "page 1 with fragments left in front";
    if (page == 2 && more) {
      EXPECT_GE(tops[1] - tops[0], 400) << "a short page 1 is filled";
    }
    EXPECT_FALSE(page == n - 1 && moreBehind) << "the last page with fragments left behind";
    if (page == n - 2 && moreBehind) {
      EXPECT_GE(tops[n - 1] - tops[n - 2], 400) << "a short last page is filled";
    }
  }
}

TEST(Pagination, SkeletonPaginationLandsOnTheHoldingPage) {
  struct Case {
    const char* name;
    long long start;
    bool lastPage;
  } cases[] = {
      {"before every page start", 0, false},
      {"beyond every page start", 4999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f({5});
    std::vector<long long> starts;
    long long end = 0;
    ASSERT_TRUE(f.view.paginateSkeleton(c.start, starts, end));
    EXPECT_TRUE(f.view.isSkeletonPaginated());
    EXPECT_EQ(end, TestFragmentLoader::at(0, 4) + 999);
    ASSERT_EQ(static_cast<int>(starts.size()), f.pages()) << "no closing entry";
    EXPECT_EQ(f.view.getPageNumber(), c.lastPage ? f.pages() : 1);
    EXPECT_FALSE(f.view.fillMissingPages(0, true)) << "no window while the skeleton is whole";
  }
}

TEST(Pagination, TurnsInsideAWholeSkeletonOnlyMoveThePage) {
  Fixture f({5});
  std::vector<long long> starts;
  long long end = 0;
  ASSERT_TRUE(f.view.paginateSkeleton(0, starts, end));
  ASSERT_GE(starts.size(), 4u);
  ASSERT_TRUE(f.view.gotoPosition(static_cast<unsigned>(starts[2]), nullptr));
  EXPECT_EQ(f.view.getPageNumber(), 3);
  EXPECT_FALSE(f.listener.lastContent);
  bool flag = false;
  ASSERT_TRUE(f.view.nextPage(flag));
  EXPECT_EQ(f.view.getPageNumber(), 4);
  EXPECT_EQ(f.view.getPageTopByteLocation(), starts[3]);
  ASSERT_TRUE(f.view.previousPage(flag));
  EXPECT_EQ(f.view.getPageNumber(), 3);
  EXPECT_EQ(f.view.getAnchorByteLocation(), starts[2]);
  EXPECT_TRUE(f.view.isSkeletonPaginated());
  EXPECT_EQ(f.loader->loadedFirst(), 0) << "the window is not trimmed";
}

TEST(Pagination, AllPagesEqualSkeletonBySkeletonPages) {
  std::vector<long long> all, bySkeleton;
  long long allEnd = 0, end = 0;
  {
    Fixture f({3, 2});
    ASSERT_TRUE(f.view.paginateAll(all, allEnd));
    EXPECT_FALSE(f.view.isSkeletonPaginated());
  }
  Fixture f({3, 2});
  for (long long start = 0; start >= 0; start = f.loader->getNextPosition()) {
    ASSERT_TRUE(f.view.paginateSkeleton(start, bySkeleton, end));
  }
  EXPECT_EQ(all, bySkeleton);
  EXPECT_EQ(allEnd, end);
  EXPECT_EQ(end, TestFragmentLoader::at(1, 1) + 999);
}

TEST(Pagination, WindowKeepsThePagesAroundTheCurrentOne) {
  Fixture f({12});
  ASSERT_TRUE(f.view.gotoPosition(static_cast<unsigned>(TestFragmentLoader::at(0, 6)), nullptr));
  const int page = f.view.getPageNumber();
  EXPECT_GE(page, 2) << "a page before the current one is kept";
  EXPECT_LE(page, f.pages() - 1) << "and one after it";
  EXPECT_GT(f.loader->loadedFirst(), 0) << "but not the whole skeleton";
  EXPECT_LE(f.view.getPageTopByteLocation(), TestFragmentLoader::at(0, 6));
  EXPECT_GT(f.view.getPageBottomByteLocation(), TestFragmentLoader::at(0, 6));
  // A jump to an unknown position fails and keeps the page.
  const int top = f.view.getPageTopByteLocation();
  EXPECT_FALSE(f.view.gotoPosition(999999, nullptr));
  EXPECT_EQ(f.view.getPageTopByteLocation(), top);
}

}  // namespace
}  // namespace pagination_test
