// How the view turns its loaded markup into pages: re-pagination through the
// column hook, the copies of its page lists, the window of fragments kept
// around the current page, whole-skeleton and whole-book pagination, and
// the page queries the framework builds its page index from.
#include <cmath>

#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/TimerFlush.h"
#include "hooks/LanguageOptions.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/ScriptController.h"

using VLX::ReaderInternal::EDomChange;
using VLX::ReaderInternal::kDomFragmentsChanged;
using VLX::ReaderInternal::kLoadBothWays;

// More than a getter: each call pushes the current column count into the helper, which the
// painting code relies on. Null means there is no document or no hook, and callers have to check
// for it. The pointer belongs to the current document, so fetch it again after a repagination.
WebCore::DocumentHelperImplVLX* ReaderView::getDocumentHelperImpl() {
  WebCore::Document* doc = document();
  WebCore::DocumentHelper* hook = doc ? doc->documentHelper() : nullptr;
  if (!hook) return nullptr;
  auto* helper = static_cast<WebCore::DocumentHelperImplVLX*>(hook->self());
  if (helper) helper->setColumnCount(settings.columnCount);
  return helper;
}

bool ReaderView::isHorizontal() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  return !helper || !helper->isVertical();
}

// Returns -1 when there is no loader.
int ReaderView::firstLoadedPosition() {
  return fragmentLoader ? static_cast<int>(fragmentLoader->getFirstLoadedPosition()) : -1;
}

namespace {

int entryCountOf(WebCore::DocumentHelperImplVLX* helper) {
  return helper ? helper->pageListSize() : 0;
}

}  // namespace

// Without a body the stored style is cleared, so that a previous document's style does not linger.
void ReaderView::captureBodyInlineStyle() {
  WebCore::Document* doc = document();
  WebCore::Element* body = doc ? doc->body() : nullptr;
  bodyInlineStyle = body ? body->getAttribute(u"style") : std::u16string();
}

void ReaderView::applyBodyStyles() {
  updatePublisherSettings();
  updateBodyWithSettings(settings);
}

// Runs after each navigation has settled on its page. Alignment and table work come first, the
// page positions are read after them, and currentPageTop is updated before the elements are
// rebuilt.
void ReaderView::onLoaded() {
  enforcesTextAlignment("li", "justify", "left");
  enforcesTextAlignment("td", "justify", "left");
  unloadOldTablesFromCache();
  updateTableCacheAndNormalizeShifts();
  refreshPagePositions();
  // Page 0 or a number beyond the list leaves currentPageTop at its earlier value.
  const int page = getPageNumber();
  if (pageTops && page >= 1 && page <= entryCountOf(getDocumentHelperImpl()))
    currentPageTop = pageTops[page - 1];
  refreshElements();
}

// Finishes parsing and layout before the hook computes pages, since pages are cut from laid-out
// content. It does not update pageTops or pageStartByteLocations: callers that read them must call
// refreshPagePositions afterwards.
void ReaderView::repaginate(int byteLocation, bool keepPosition) {
  forgetElementWalk();
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::Document* doc = main ? main->document() : nullptr;
  if (!doc) return;
  if (doc->parsing()) doc->finishParsing();
  if (main->view()) main->view()->updateLayoutAndStyleIfNeededRecursive();
  // Adding or trimming fragments at the front moves the first loaded position, so the start count
  // is set again before each pagination.
  doc->setStartCount(firstLoadedPosition());
  flushTimers();
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (helper) {
    LanguageOptions* options = doc->languageOptions();
    if (options) helper->setMarginDwellerSize(options->logicalTopMinimumMargin());
    helper->setIsFirstFrag(fragmentLoader &&
                           fragmentLoader->firstLoadedFragmentIsFirstOfSkeleton());
    helper->paginationWithCalculate(byteLocation, keepPosition);
  }
  flushTimers();
  // A collection runs on each repagination, so a loop such as the one in fillMissingPages pays for
  // it on every pass.
  WebCore::GCController::garbageCollectNow();
}

// Replaces the view's own copies of the helper's lists. Both pointers become null first and stay
// null without a helper or entries, which is why readers test them. Pointers and values taken from
// the old arrays do not follow the new layout.
void ReaderView::refreshPagePositions() {
  delete[] pageTops;
  delete[] pageStartByteLocations;
  pageTops = nullptr;
  pageStartByteLocations = nullptr;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!helper) return;
  const int count = helper->pageListSize();
  if (count > 0) {
    pageTops = new int[count];
    pageStartByteLocations = new int[count];
    int page = 0;
    helper->getPaginationInfo(pageTops, &page, pageStartByteLocations);
  }
  paginatedByteLocation = helper->paginatedByteLocation();
}

// Keeps a window of fragments around the current page: trims what lies far from it, then adds
// fragments where a neighbouring page is missing or short. Returns true if it repaginated at least
// once. Whole-skeleton pagination needs no window and returns false.
bool ReaderView::fillMissingPages(int pageDelta, bool keepAnchor) {
  if (skeletonPaginated || !fragmentLoader) return false;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  if (!helper || !main) return false;
  bool repaginated = false;
  // Every change of fragments goes through here. Repagination lands on the anchor, so pageDelta is
  // applied again each time. A false result means the helper is gone, and the callers below leave
  // at once because page() and count() would dereference null.
  auto again = [&](bool keep) {
    int anchor = anchorByteLocation;
    if (!keepAnchor) anchor = anchorByteLocation = firstLoadedPosition();
    repaginate(anchor, keep);
    helper = getDocumentHelperImpl();
    if (helper) helper->changePageNumber(pageDelta);
    refreshPagePositions();
    repaginated = true;
    return helper != nullptr;
  };
  // These lambdas capture helper by reference, so they follow the new pointer that again() stores.
  auto page = [&] { return helper->pageNumber(); };
  auto count = [&] { return helper->pageListSize(); };
  const auto& tops = [&]() -> const std::vector<int>& { return helper->pageTopList(); };
  const int pageHeight = main->pageHeight();
  EDomChange change = VLX::ReaderInternal::kDomNoChange;

  bool trimmedFront = false;
  if (page() > 2) {
    // On page 5 this passes entry 3, the start of page 4, so the cut is made relative to the page
    // before the current one.
    fragmentLoader->removeFragmentsFront(helper->pageStartList()[page() - 2], change);
    if (change == kDomFragmentsChanged) {
      trimmedFront = true;
      if (!again(keepAnchor)) return true;
    }
  }
  bool trimmedBack = false;
  // On page 3 of a list of 8 entries, entry 4 is passed, the start of page 5, which leaves page 4
  // ahead of the cut.
  if (page() < count() - 2) {
    fragmentLoader->removeFragmentsBack(helper->pageStartList()[page() + 1], change);
    if (change == kDomFragmentsChanged) {
      trimmedBack = true;
      if (!again(keepAnchor)) return true;
    }
  }
  // Skipped after a front trim, or the loop could load again what was just removed. On page 1 it
  // keeps adding until the loader reports no fragment change. On page 2 it adds only if page 1 is
  // short: with tops 0 and 300 and a page height of 800, page 1 is 300 high and gets more content.
  while (!trimmedFront && page() <= 2) {
    if (count() != 1 && page() != 1) {
      const bool shortFirst = page() == 2 && count() > 1 && tops()[1] - tops()[0] < pageHeight;
      if (!shortFirst) break;
    }
    fragmentLoader->addFragmentFront(change);
    if (change != kDomFragmentsChanged) break;
    if (!again(keepAnchor)) return true;
  }
  // Mirrors the front loop. With 5 entries, page 4 is the last and asks for more; on page 3 the
  // height of page 4, entry 4 minus entry 3, decides.
  while (!trimmedBack && page() >= count() - 2) {
    if (count() != 1 && page() != count() - 1) {
      const int n = count();
      const bool shortLast = n - 1 > 0 && tops()[n - 1] - tops()[n - 2] < pageHeight;
      if (!shortLast) break;
    }
    fragmentLoader->addFragmentBack(change);
    if (change != kDomFragmentsChanged) break;
    if (!again(true)) return true;
  }
  flushTimers();
  return repaginated;
}

namespace {

// Every start of the helper's list but the closing entry, widened.
void appendPageStarts(const WebCore::DocumentHelperImplVLX* helper, std::vector<long long>& out) {
  if (!helper) return;
  const std::vector<int>& starts = helper->pageStartList();
  // Comparing i + 1 with the size keeps an empty list from wrapping round, as size() - 1 would.
  for (size_t i = 0; i + 1 < starts.size(); ++i) out.push_back(starts[i]);
}

}  // namespace

// Selects the last page whose start is not after location. With starts 0, 500, 900, 1200, location
// 600 gives page 2 and anything from 900 on gives page 3; a location before the first start gives
// page 1.
void ReaderView::setPageFromStarts(WebCore::DocumentHelperImplVLX* helper, long long location) {
  if (!helper) return;
  const std::vector<int>& starts = helper->pageStartList();
  const int pages = static_cast<int>(starts.size()) - 1;
  // An empty list, or one with only the closing entry, has no page to select.
  if (pages <= 0) {
    helper->setPageNumber(0);
    return;
  }
  int index = 0;
  while (index < pages && starts[index] <= location) ++index;
  helper->setPageNumber(index == pages ? pages : (index == 0 ? 1 : index));
}

// Loads the whole skeleton around start and paginates it in one go, then selects the page holding
// start. New starts are appended to pageStarts, which is not cleared; end is written only on
// success.
bool ReaderView::paginateSkeleton(long long start, std::vector<long long>& pageStarts,
                                  long long& end) {
  if (!fragmentLoader) return false;
  EDomChange change = VLX::ReaderInternal::kDomNoChange;
  if (!fragmentLoader->loadFragment(start, change)) return false;
  fragmentLoader->loadAllFragmentsForSkeleton(kLoadBothWays);
  applyBodyStyles();
  // Paginating from the first loaded position makes the page breaks independent of start, which
  // only selects the page afterwards.
  repaginate(firstLoadedPosition(), true);
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  appendPageStarts(helper, pageStarts);
  setPageFromStarts(helper, start);
  end = fragmentLoader->getLastLoadedPosition();
  // From here on fillMissingPages does nothing, and page turns within the skeleton only change the
  // page number.
  skeletonPaginated = true;
  return true;
}

// Walks the book from position 0, one skeleton per round, appending the starts of each. The view
// is left on the last skeleton reached, so a caller that wants its old page must navigate back.
bool ReaderView::paginateAll(std::vector<long long>& pageStarts, long long& end) {
  if (!fragmentLoader) return false;
  EDomChange change = VLX::ReaderInternal::kDomNoChange;
  if (!fragmentLoader->loadFragment(0, change)) return false;
  do {
    fragmentLoader->loadAllFragmentsForSkeleton(kLoadBothWays);
    applyBodyStyles();
    repaginate(firstLoadedPosition(), true);
    appendPageStarts(getDocumentHelperImpl(), pageStarts);
    // Asked after all fragments of the skeleton are loaded, so the next position lies beyond them.
    // A negative value ends the walk.
    const int64_t next = fragmentLoader->getNextPosition();
    if (next < 0) break;
    if (!fragmentLoader->loadFragment(next, change)) break;
  } while (change == VLX::ReaderInternal::kDomSkeletonReplaced);
  end = fragmentLoader->getLastLoadedPosition();
  skeletonPaginated = false;
  return true;
}

// With 4 entries the last page is 3: pages 1 and 2 answer true directly, and page 3 depends on the
// loader having another fragment.
bool ReaderView::hasNextPage() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (helper && helper->pageNumber() < helper->pageListSize() - 1) return true;
  return fragmentLoader && fragmentLoader->hasNextFragment();
}

bool ReaderView::hasPreviousPage() {
  if (getPageNumber() >= 2) return true;
  return fragmentLoader && fragmentLoader->hasPreviousFragment();
}

// 0 stands for no page, as real pages count from 1.
int ReaderView::getPageNumber() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  return helper ? helper->pageNumber() : 0;
}

namespace {

// The parser's start count when the document is one without pages.
int startCountOf(WebCore::Document* doc) {
  return doc ? doc->startCount() : 0;
}

}  // namespace

int ReaderView::getPageTopByteLocation() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  const int p = helper ? helper->pageNumber() : 0;
  const int n = entryCountOf(helper);
  if (pageStartByteLocations && p > 0 && p <= n) return pageStartByteLocations[p - 1];
  return n == 1 ? startCountOf(document()) : 0;
}

// Within the list, page 2 reads entry 2, the start of page 3. On the last page the loader's next
// position is used, and 0 means there is no next page.
int ReaderView::getNextPageTopByteLocation() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!pageStartByteLocations || !hasNextPage()) return 0;
  const int p = helper ? helper->pageNumber() : 0;
  const int n = entryCountOf(helper);
  if (p >= n - 1) return fragmentLoader ? static_cast<int>(fragmentLoader->getNextPosition()) : 0;
  return p >= 0 ? pageStartByteLocations[p] : 0;
}

int ReaderView::getPageBottomByteLocation() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!helper) return 0;
  const int p = helper->pageNumber();
  const int n = helper->pageListSize();
  // The last page has no following start to end at, so the hook's last position is used, raised to
  // the closing entry if that is larger: 1180 with a closing entry of 1200 gives 1200.
  if (p >= n - 1) {
    int location = 0, top = 0;
    helper->getLastPageInfo(&location, &top);
    if (pageStartByteLocations && n >= 2 && pageStartByteLocations[n - 1] > location)
      location = pageStartByteLocations[n - 1];
    return location;
  }
  if (pageStartByteLocations && p >= 1) return pageStartByteLocations[p];
  return n == 1 ? startCountOf(document()) : 0;
}

namespace {

// A fixed-layout page is laid out unscaled: coordinates grow with the scale,
// rounded up away from zero's side as the ceiling does.
int scaled(int value, bool fixed, float scale, bool always = false) {
  // Scales of 1 or less leave the value alone unless always is set. At 1.5 a value of 101 becomes
  // 152; at 0.5 with always it becomes 51.
  if (!fixed || (!always && scale <= 1.0f)) return value;
  return static_cast<int>(std::ceil(static_cast<double>(value) * scale));
}

}  // namespace

int ReaderView::getLogicalPageTop() {
  const int p = getPageNumber();
  if (!pageTops || p < 1) return 0;
  return scaled(pageTops[p - 1], fixedLayout, settings.scale);
}

int ReaderView::getLogicalPageBottom() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!helper) return 0;
  const int p = helper->pageNumber();
  const int n = helper->pageListSize();
  if (p >= n - 1) {
    int location = 0, top = 0;
    helper->getLastPageInfo(&location, &top);
    // The 1 is added after scaling: a top of 640 at scale 1.5 gives 961.
    return scaled(top, fixedLayout, settings.scale, true) + 1;
  }
  if (p <= 0) return 0;
  // On pages that are not the last, the bottom is the next page's top. Vertical text gets it from
  // the helper instead of the copied list.
  if (pageTops && !helper->isVertical()) return scaled(pageTops[p], fixedLayout, settings.scale);
  return scaled(helper->getTopOfRenderedPage(p), fixedLayout, settings.scale);
}

// True means there was no further column and nothing moved; false means the helper advanced by
// one. The painting loops stop painting on true.
bool ReaderView::gotoNextColumn() {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!helper) return true;
  if (helper->columnNumber() >= helper->pageVectorSize() - 1) return true;
  helper->changeColumnNumber(1);
  return false;
}

// Undoes the advances of a painting run: three painted columns took two steps forward, so two
// steps go back. One painted column moved nothing.
void ReaderView::returnToTopPage(int columns) {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!helper || settings.columnCount < 2 || columns < 2) return;
  for (int i = 0; i < columns - 1; ++i) helper->changeColumnNumber(-1);
}
