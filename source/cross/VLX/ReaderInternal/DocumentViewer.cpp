/*
 * Turns page numbers and positions into jumps with the help of a page index, and calls the
 * listeners that follow those moves. The jump itself, single page turns and the applying of
 * settings are left to the derived viewer, reached through gotoPositionId, nextPage, previousPage
 * and applySettings. The index is owned here and may be null; the page number then reads as 0 and
 * skipPages falls back to turning single pages. validateSettings compares against the held
 * settings, so it has to run before they are overwritten.
 */
#include "VLX/ReaderInternal/DocumentViewer.h"

#include <cstdlib>

namespace VLX {
namespace ReaderInternal {

namespace {

// There is no check for duplicates, so a listener added twice is called twice.
template <typename T>
void append(ZTM::Foundation::VectorArray<T*>& list, T* item) {
  const unsigned long count = list.getCount();
  list.setCount(count + 1);
  list.getItem(count) = item;
}

// The last entry takes the removed one's place.
template <typename T>
void remove(ZTM::Foundation::VectorArray<T*>& list, T* item) {
  const unsigned long count = list.getCount();
  // The search stops at the first match, so an item added twice needs two removals. Removing B
  // from A, B, C, D leaves A, D, C, which changes the calling order.
  for (unsigned long i = 0; i < count; ++i) {
    if (list.getItem(i) != item) continue;
    list.getItem(i) = list.getItem(count - 1);
    list.setCount(count - 1);
    return;
  }
}

}  // namespace

DocumentViewer::DocumentViewer(const Reader::IBrevelDocument& document,
                               Reader::IDocumentIndex* index)
    : document_(document), index_(index) {
  if (index_) settings_ = index_->getSettings();
}

DocumentViewer::~DocumentViewer() {
  delete index_;
}

// On false the caller still owns the index; on true this viewer does. Applying the held index
// again must not delete it, hence the pointer test.
bool DocumentViewer::applyIndex(Reader::IDocumentIndex* index) {
  if (!index || !applySettings(index->getSettings())) return false;
  if (index != index_) delete index_;
  index_ = index;
  return true;
}

void DocumentViewer::validateSettings(const Reader::RenderingSettings& settings) {
  if (!index_) return;
  if (settings_.areSettingsDifferentForLayout(settings,
                                              document_.getDocumentInfo().isFixedLayout())) {
    delete index_;
    index_ = nullptr;
  }
}

void DocumentViewer::addListener(Reader::IDocumentNavigationListener* listener) {
  append(navigationListeners_, listener);
}
void DocumentViewer::removeListener(Reader::IDocumentNavigationListener* listener) {
  remove(navigationListeners_, listener);
}
void DocumentViewer::addListener(Reader::IDocumentPageChangedListener* listener) {
  append(pageListeners_, listener);
}
void DocumentViewer::removeListener(Reader::IDocumentPageChangedListener* listener) {
  remove(pageListeners_, listener);
}

void DocumentViewer::notifyNavigationListeners(int slot) {
  for (unsigned long i = 0; i < navigationListeners_.getCount(); ++i) {
    Reader::IDocumentNavigationListener* listener = navigationListeners_.getItem(i);
    switch (slot) {
      case 0:
        listener->onPreOpen();
        break;
      case 1:
        listener->onPostOpen();
        break;
      case 2:
        listener->onPreClose();
        break;
      case 3:
        listener->onPostClose();
        break;
      case 4:
        listener->onPreGotoPage();
        break;
      case 5:
        listener->onPostGotoPage();
        break;
      default:
        return;
    }
  }
}

void DocumentViewer::notifyPreGotoPageListeners() {
  for (unsigned long i = 0; i < navigationListeners_.getCount(); ++i)
    navigationListeners_.getItem(i)->onPreGotoPage();
}

void DocumentViewer::notifyPostGotoPageListeners() {
  for (unsigned long i = 0; i < navigationListeners_.getCount(); ++i)
    navigationListeners_.getItem(i)->onPostGotoPage();
}

void DocumentViewer::notifyPageChangedListeners() {
  if (!notify_) return;
  for (unsigned long i = 0; i < pageListeners_.getCount(); ++i)
    pageListeners_.getItem(i)->onPageChanged();
}

int DocumentViewer::getNumberOfPages() const {
  return index_ && index_->isCompleteIndex() ? index_->getPageCount() : 0;
}

// Gives 0 when the number cannot be known: no index, an index that does not begin at the start of
// the book, or no current page.
int DocumentViewer::getCurrentPageNumber() const {
  if (!index_ || !index_->isIndexedFromBeginning()) return 0;
  const Reader::IDocumentPage* page = getCurrentPage();
  if (!page) return 0;
  return index_->getPageFromPosition(page->getTopPositionId());
}

bool DocumentViewer::gotoPageNumber(int page) {
  if (!index_) return false;
  if (page == getCurrentPageNumber()) return true;
  Reader::Position start;
  if (!index_->getPositionFromPage(page, start)) return false;
  return gotoPositionId(start);
}

void DocumentViewer::skipPages(int count) {
  const int current = getCurrentPageNumber();
  // Without a known page number, or for a single step, pages are turned one by one. The sign of
  // count decides which loop runs; 0 runs neither.
  if (current < 1 || std::abs(count) < 2) {
    for (int i = 0; i < count; ++i)
      if (!nextPage()) return;
    for (int i = 0; i > count; --i)
      if (!previousPage()) return;
    return;
  }
  int target = current + count;
  int extra = 0;
  if (target <= 0) target = 1;
  // The index cannot be null here, since a current page of 1 or more came from it.
  const int pages = index_->getPageCount();
  if (target > pages) {
    // An unfinished index may have more pages after its last one. From page 5 of 8 indexed pages,
    // a skip of 6 gives target 11: jump to page 8, then turn 3 more. A complete index just stops
    // at 8.
    if (!index_->isCompleteIndex()) extra = target - pages;
    target = pages;
  }
  Reader::Position start;
  if (index_->getPositionFromPage(target, start)) gotoPositionId(start);
  for (int i = 0; i < extra; ++i)
    if (!nextPage()) return;
}

void DocumentViewer::replaceIndex(Reader::IDocumentIndex* index) {
  if (index == index_) return;
  delete index_;
  index_ = index;
}

bool DocumentViewer::gotoPageStartingWith(const Reader::Position& position) {
  // A position the index covers is rounded to the start of its page, so the result matches
  // numbered navigation.
  if (index_ && index_->isPositionInRange(position)) {
    Reader::Position start;
    if (!index_->getPositionFromPage(index_->getPageFromPosition(position), start)) return false;
    return gotoPositionId(start);
  }
  if (settings_.isPageAlignmentEnforced())
    return gotoPositionId(calculateAlignedPosition(position));
  return gotoPositionId(position);
}

}  // namespace ReaderInternal
}  // namespace VLX
