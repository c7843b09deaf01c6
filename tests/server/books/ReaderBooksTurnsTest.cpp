// Page turns through corpus books, under their own Xvfb display with the
// layout hooks: the turns end on the last page, with no next page there,
// cross every skeleton border both ways, come back to the first page and
// name every word of the book once each way. wasteland and
// childrens-literature end fragments (of the book or of a skeleton) in
// white space; kusamakura-preview is written vertically.
#include <gtest/gtest.h>

#include "../pages/PageHarness.h"
#include "hooks/LayoutHookRegistration.h"

namespace {

using namespace pagetest;

TEST(ReaderBooksTurns, BooksEndingInWhiteSpace) {
  // The window lays pages out anew as it moves, so backward pages need not
  // be the forward ones.
  TurnChecks order;
  order.backMatchesForward = false;
  // An italic line (a face whose line box starts between two pixels)
  // opens a page there: it must be listed on it.
  checkTurningThrough(book("wasteland"), 1, order);
  // Going back onto a page that opens a section lays the pages out again
  // from there; the page must still end above the page given.
  checkTurningThrough(book("childrens-literature"), 1, order);
}

// From each of the last pages: back one page, forward one, and back on.
// The page after the one turned back to follows it without a gap or a
// repeat, wherever the window lays pages out again between the turns.
TEST(ReaderBooksTurns, BackAndForthNearTheEnd) {
  ASSERT_TRUE(openPage(book("childrens-literature"), 0));
  ASSERT_TRUE(waitImage());
  auto turn = [](int delta) {
    newRequest();
    EXPECT_EQ(reader->turnPage(delta), 0);
    EXPECT_TRUE(waitElements() && waitImage());
    return turnedPage();
  };
  TurnedPage current = turnAll(1).back();
  for (int step = 0; step < 60 && current.list.prePage; ++step) {
    const TurnedPage back = turn(-1);
    const TurnedPage again = turn(1);
    EXPECT_TRUE(beginsAfter(again, back))
        << "step " << step << ": back " << back.first << "-" << back.last << ", forward "
        << again.first << "-" << again.last;
    EXPECT_LE(again.first, current.first) << "step " << step << ": forward from the page before "
                                          << current.first << " skips to " << again.first;
    current = turn(-1);
  }
}

TEST(ReaderBooksTurns, VerticalWriting) {
  checkTurningThrough(book("kusamakura-preview"), 0);
}

}  // namespace

int main(int argc, char** argv) {
  WebCore::registerLayoutHooks();
  return readertest::runReaderTests(argc, argv);
}
