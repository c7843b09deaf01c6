// Page turns, jumps and synchronisation: each loads the fragment that holds
// its target, re-paginates as far as the loader says the document changed,
// keeps the fragment window around the new page and tells the listener.
#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/TimerFlush.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"

using VLX::ReaderInternal::EDomChange;
using VLX::ReaderInternal::kDomFragmentsChanged;
using VLX::ReaderInternal::kDomNoChange;
using VLX::ReaderInternal::kDomSkeletonReplaced;

namespace {

// Holds the document's resources for the lifetime of one navigation.
class ResourceHold {
 public:
  explicit ResourceHold(ReaderView& view) : view_(view) { view_.addRefToResources(held_); }
  // Runs on each way out of a navigation, failed loads included. The clients come off before the
  // timers are flushed.
  ~ResourceHold() {
    view_.removeRefToResources(held_);
    flushTimers();
  }
  // A copy would hold the same list and remove each client a second time.
  ResourceHold(const ResourceHold&) = delete;
  ResourceHold& operator=(const ResourceHold&) = delete;

 private:
  // Held by reference, so the view must outlive the hold.
  ReaderView& view_;
  std::vector<WebCore::CachedResource*> held_;
};

}  // namespace

// Registers the view as a client of each usable resource and records exactly those in held, so
// that removeRefToResources can undo the same set. Without a document or loader, held stays as it
// was.
void ReaderView::addRefToResources(std::vector<WebCore::CachedResource*>& held) {
  WebCore::Document* doc = document();
  WebCore::CachedResourceLoader* loader = doc ? doc->cachedResourceLoader() : nullptr;
  if (!loader) return;
  for (const auto& entry : loader->allCachedResources()) {
    WebCore::CachedResource* resource = entry.second.get();
    if (!resource || resource->errorOccurred()) continue;
    resource->addClient(this);
    held.push_back(resource);
  }
}

// Works from the held list and not from the document's current resources, because the navigation
// in between may have changed what the document has loaded. Clearing the list makes a second call
// do nothing.
void ReaderView::removeRefToResources(std::vector<WebCore::CachedResource*>& held) {
  for (WebCore::CachedResource* resource : held) resource->removeClient(this);
  held.clear();
}

// Brings this view to the other view's fragments, settings, page and anchor. It returns false,
// with settings and pages untouched, when either loader is missing or the loaders cannot be
// synchronised.
bool ReaderView::synchronizeView(ReaderView& other) {
  if (!fragmentLoader || !other.fragmentLoader) return false;
  EDomChange change = kDomNoChange;
  if (!fragmentLoader->synchronizeLoader(*other.fragmentLoader, change)) return false;
  ResourceHold hold(*this);
  settings = other.settings;
  WebCore::Document* doc = document();
  if (doc && doc->parsing()) doc->finishParsing();
  // A replaced skeleton has a new body, so its style attribute is recorded before the view's
  // styles are applied to it.
  if (change == kDomSkeletonReplaced) {
    captureBodyInlineStyle();
    applyBodyStyles();
  }
  // The flag still describes this view's old state here. Pages made from a window of fragments are
  // redone from the place the other view paginated from, even if nothing was loaded;
  // whole-skeleton pages are redone only after a document change.
  if (!skeletonPaginated)
    repaginate(other.paginatedByteLocation, true);
  else if (change != kDomNoChange)
    repaginate(firstLoadedPosition(), true);
  refreshPagePositions();
  anchorByteLocation = other.anchorByteLocation;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  const int target = other.getPageNumber();
  if (helper && other.skeletonPaginated) {
    helper->setPageNumber(target);
  } else if (helper) {
    // Bounded by the page count so that a refused turn cannot loop.
    for (int guard = helper->pageListSize(); helper->pageNumber() != target && guard >= 0; --guard)
      helper->changePageNumber(helper->pageNumber() < target ? 1 : -1);
  }
  // Must be copied before fillMissingPages, which returns at once for a view whose whole skeleton
  // is paginated.
  skeletonPaginated = other.skeletonPaginated;
  fillMissingPages(0, true);
  onLoaded();
  notifyPageChanged(true, true);
  return true;
}

// Loads the fragment holding byteLocation, paginates as far as the change requires, then fills the
// window, rebuilds the elements and notifies. A missing loader or a refused load returns false
// before the pages or the anchor are touched.
bool ReaderView::gotoPosition(unsigned int byteLocation,
                              const std::vector<TableInfo>* tableStates) {
  ResourceHold hold(*this);
  if (!fragmentLoader) return false;
  EDomChange change = kDomNoChange;
  if (!fragmentLoader->loadFragment(static_cast<int64_t>(byteLocation), change)) return false;
  const int location = static_cast<int>(byteLocation);
  if (change != kDomNoChange) {
    WebCore::Document* doc = document();
    if (doc && doc->parsing()) doc->finishParsing();
    // paginateSkeleton picks the page itself and sets skeletonPaginated, so neither branch further
    // down paginates again. The starts and the end are collected only because its signature asks
    // for them.
    if (settings.pageAlignmentEnforced) {
      captureBodyInlineStyle();
      std::vector<long long> starts;
      long long end = 0;
      paginateSkeleton(byteLocation, starts, end);
    } else if (change == kDomSkeletonReplaced) {
      captureBodyInlineStyle();
      applyBodyStyles();
      // Clearing the flag sends the new skeleton through the repagination below.
      skeletonPaginated = false;
    }
  }
  int target = fixedLayout ? firstLoadedPosition() : location;
  if (!skeletonPaginated) {
    // With the whole skeleton already paginated and nothing newly loaded, the page breaks stand
    // and only the page number is chosen.
    repaginate(target, true);
  } else if (change == kDomNoChange) {
    fragmentLoader->loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadBothWays);
    setPageFromStarts(getDocumentHelperImpl(), byteLocation);
  }
  refreshPagePositions();
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  // Fixed layout was paginated from the first loaded position, so the page holding the location
  // still has to be found. With starts 0, 500, 900, 1200, current page 1 and location 950, the
  // index stops at 3 and the target becomes 900, the start of page 3. The final entry closes the
  // list and is not a page.
  if (fixedLayout && helper && pageStartByteLocations) {
    const int start = helper->pageNumber();
    const int last = helper->pageListSize() - 1;
    int index = start;
    while (index < last && pageStartByteLocations[index] <= location) ++index;
    if (index > start && index > 0) {
      target = pageStartByteLocations[index - 1];
      repaginate(target, true);
      refreshPagePositions();
    }
  }
  // Set before fillMissingPages, which repaginates around this anchor.
  anchorByteLocation = target;
  fillMissingPages(0, true);
  onLoaded();
  shiftTablesInternal(tableStates);
  notifyPageChanged(change != kDomNoChange, true);
  return true;
}

namespace {

bool readyToTurn(ReaderFrame* frame, VLX::ReaderInternal::IFragmentLoader* loader,
                 WebCore::DocumentHelperImplVLX* helper) {
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  return loader && main && main->document() && helper;
}

}  // namespace

// Fetches the helper afresh, since a navigation may have replaced the document; without one the
// page counts as not moved.
bool ReaderView::pageMovedFrom(int page) {
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  return helper && helper->pageNumber() != page;
}

// Turns forward by loading the target's fragment first and then either repaginating at the target
// or stepping one page within the existing layout. It returns false when the view is not ready or
// the loader refuses the target.
bool ReaderView::nextPage(bool& notFirstPage) {
  ResourceHold hold(*this);
  notFirstPage = true;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!readyToTurn(frame, fragmentLoader, helper)) return false;
  const int p = helper->pageNumber();
  // Pages count from 1 and the list ends with a closing entry. With 4 entries, page 2 finds its
  // target in entry 2, the start of page 3, while page 3 is the last and has to ask the loader.
  const bool atEnd = p >= helper->pageListSize() - 1 || !pageStartByteLocations || p < 0;
  const int target =
      atEnd ? static_cast<int>(fragmentLoader->getNextPosition()) : pageStartByteLocations[p];
  EDomChange change = kDomNoChange;
  if (!fragmentLoader->loadFragment(target, change)) return false;
  bool repaginated = false;
  if (change != kDomNoChange) {
    if (settings.pageAlignmentEnforced) {
      std::vector<long long> starts;
      long long end = 0;
      paginateSkeleton(target, starts, end);
    } else {
      if (change == kDomSkeletonReplaced) {
        captureBodyInlineStyle();
        applyBodyStyles();
        skeletonPaginated = false;
      }
      repaginate(target, true);
    }
    refreshPagePositions();
    repaginated = true;
  } else if ((helper = getDocumentHelperImpl())) {
    repaginated = helper->changePageNumber(1);
    if (repaginated) refreshPagePositions();
  }
  // The new page's start becomes the anchor before the window is filled, so a repagination there
  // returns to this page and not to the one just left.
  anchorByteLocation = target;
  bool contentChanged = false;
  // The call stands first in the condition so that it runs even when the turn has already
  // repaginated.
  if (fillMissingPages(0, true) || repaginated) {
    contentChanged = true;
  }
  // A plain turn inside the laid-out pages repaginates nothing, yet the
  // page top moved: the elements are rebuilt relative to the new page.
  if (contentChanged || pageMovedFrom(p)) {
    onLoaded();
    flushTimers();
  }
  notifyPageChanged(contentChanged || change != kDomNoChange, true);
  return true;
}

bool ReaderView::previousPage(bool& notFirstPage) {
  ResourceHold hold(*this);
  notFirstPage = true;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (!readyToTurn(frame, fragmentLoader, helper)) return false;
  const int p = helper->pageNumber();
  int target = 0;
  // From page 3 the target is entry 1, the start of page 2. Page 2 leads to the first loaded
  // position, and page 1 or no page leads to the loader's previous position.
  if (p == 2)
    target = firstLoadedPosition();
  else if (p < 2 || !pageStartByteLocations)
    target = static_cast<int>(fragmentLoader->getPreviousPosition());
  else
    target = pageStartByteLocations[p - 2];
  // Read now because refreshPagePositions deletes the array. This is the start of the page being
  // left, from which a repagination can step back.
  const int pageStart = pageStartByteLocations && p >= 1 ? pageStartByteLocations[p - 1] : 0;
  EDomChange change = kDomNoChange;
  if (!fragmentLoader->loadFragment(target, change)) return false;
  bool repaginated = false;
  if (change != kDomNoChange) {
    if (settings.pageAlignmentEnforced) {
      captureBodyInlineStyle();
      std::vector<long long> starts;
      long long end = 0;
      paginateSkeleton(target, starts, end);
    } else if (change == kDomFragmentsChanged) {
      // Fragments were added or dropped but the skeleton is the same: the layout is rebuilt around
      // the page being left, then turned back by one.
      anchorByteLocation = pageStart;
      repaginate(pageStart, true);
      if ((helper = getDocumentHelperImpl())) helper->changePageNumber(-1);
    } else {
      // A skeleton entered from behind is paginated from its start, as a
      // reader coming from the front saw it, and the view lands on its last
      // page: paginated from the one fragment loaded, its pages would start
      // elsewhere. The window then keeps that page's start.
      captureBodyInlineStyle();
      fragmentLoader->loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadTowardsStart);
      applyBodyStyles();
      repaginate(firstLoadedPosition(), false);
      helper = getDocumentHelperImpl();
      // Page number 0 means the helper is on no page, so the first loaded position serves instead.
      anchorByteLocation = helper && helper->pageNumber() != 0
                               ? helper->getCurrentPageByteLocation()
                               : firstLoadedPosition();
      skeletonPaginated = false;
    }
    refreshPagePositions();
    repaginated = true;
  } else if (skeletonPaginated) {
    anchorByteLocation = p >= 2 && pageStartByteLocations ? pageStartByteLocations[p - 2] : 0;
    if (p > 1) helper->setPageNumber(p - 1);
  } else {
    anchorByteLocation = pageStart;
    if (helper->changePageNumber(-1)) {
      refreshPagePositions();
      repaginated = true;
    }
  }
  bool contentChanged = false;
  // The anchor is normally the start of the page being left, so each repagination in
  // fillMissingPages needs a further step of -1 to reach the previous page. After a skeleton
  // replacement the anchor is already on the target page, and the step is 0.
  if (fillMissingPages(change != kDomSkeletonReplaced ? -1 : 0, true) || repaginated) {
    onLoaded();
    flushTimers();
    contentChanged = true;
    helper = getDocumentHelperImpl();
    // Two entries mean a single page plus the closing entry; the anchor chosen above is then kept.
    if (helper && helper->pageListSize() != 2)
      anchorByteLocation = helper->pageNumber() != 0 ? helper->getCurrentPageByteLocation() : 0;
  } else if (pageMovedFrom(p)) {
    onLoaded();
    flushTimers();
  }
  helper = getDocumentHelperImpl();
  // Tested after the window is filled, because fragments added in front give the current page a
  // higher number.
  if (helper && helper->pageNumber() == 1 && !fixedLayout) notFirstPage = false;
  notifyPageChanged(contentChanged, true);
  return true;
}
