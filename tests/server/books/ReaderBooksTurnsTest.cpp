// Page turns through corpus books whose last fragments, of the book
// (wasteland) or of a skeleton (childrens-literature), hold only white
// space, under their own Xvfb display with the layout hooks: the turns end
// on the last page, with no next page there, cross every skeleton border
// both ways and come back to the first page. The window lays pages out
// anew as it moves, so backward pages need not be the forward ones.
#include <gtest/gtest.h>

#include "../pages/PageHarness.h"
#include "hooks/LayoutHookRegistration.h"

namespace {

using namespace pagetest;

TEST(ReaderBooksTurns, BooksEndingInWhiteSpace) {
  TurnChecks order;
  order.backMatchesForward = false;
  // An italic line (a face whose line box starts between two pixels)
  // opens a page there: it must be listed on it.
  checkTurningThrough(book("wasteland"), 1, order);
  order.words = false;
  // A line at a page boundary of this book may still be listed on two
  // pages after the window was laid out again: the pages only move on.
  order.disjoint = false;
  checkTurningThrough(book("childrens-literature"), 1, order);
}

}  // namespace

int main(int argc, char** argv) {
  WebCore::registerLayoutHooks();
  return readertest::runReaderTests(argc, argv);
}
