// Page turns through corpus books whose last fragments, of the book
// (wasteland) or of a skeleton (childrens-literature), hold only white
// space, under their own Xvfb display with the layout hooks: the turns end
// on the last page, with no next page there, cross every skeleton border
// both ways and come back to the first page. The window lays pages out
// anew as it moves, so backward pages need not be the forward ones, and a
// line at a page boundary can move onto a page already given: the order
// of the pages is compared, not their words.
#include <gtest/gtest.h>

#include "../pages/PageHarness.h"
#include "hooks/LayoutHookRegistration.h"

namespace {

using namespace pagetest;

TEST(ReaderBooksTurns, BooksEndingInWhiteSpace) {
  TurnChecks order;
  order.words = false;
  order.backMatchesForward = false;
  checkTurningThrough(book("wasteland"), 1, order);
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
