// Navigation of the version-8 viewer: page turns onto prepared neighbours,
// jumps, skeleton page types and lookups, and the alignment of
// fixed-layout pages.
#include <memory>
#include <string>
#include <vector>

#include "VLX/GraphicsInternal/PageRenderingHelper.h"
#include "VLX/Reader/IPageSnapshotInfo.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/DocumentIndex.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/DocumentPageLayoutWebCore.h"
#include "VLX/ReaderInternal/DocumentPageWebCore.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "tavo8sdk/Skeleton.h"

namespace VLX {
namespace ReaderInternal {

using Reader::IDocumentPage;
using Reader::PageTypeLookup;
using Tavo8SDK::IFragment;
using Tavo8SDK::ManagedPtr;

namespace {

constexpr uint32_t kNavPsiMagic = 0x516E6556;  // "VenQ" read little-endian
constexpr uint32_t kNavPsiVersion = 1;
constexpr uint32_t kNavLargeTableData = 1;
// The mask that every blank test below applies to a skeleton's type bits.
constexpr unsigned int kNavBlank = DocumentPage::kPageTypeFixedLayoutBlank;

// Puts the value together byte by byte, so neither the machine's byte order nor the alignment of p
// matters: 56 65 6E 51 in the buffer gives 0x516E6556. The caller must have checked that four
// bytes can be read.
uint32_t navReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

long long navId(const Reader::Position& position) {
  return position.getData().getInt64();
}

// Guards the casts to unsigned int before the viewer is moved: 4294967295 passes, while 4294967296
// would wrap to 0 and a negative id would become a huge position.
bool navFits32(long long value) {
  return value >= 0 && value <= 0xFFFFFFFFLL;
}

// Whether a screen on two columns shows the two skeletons side by side, as
// the page pairs them: every such pair is a first and a second tile, but a
// first and a second tile the page does not pair (a spread page beside a
// facing one) stay apart, and a turn that stepped over both would skip the
// second, which no screen shows.
bool navShownAsPair(unsigned int first, unsigned int second) {
  // The arguments go in book order, the earlier skeleton first; a backward caller has to swap what
  // it looked up.
  return renderAsType(first, second) != 0;
}

// Both fields are needed: a failed lookup also has the unknown type, but carries position 0
// instead of the marker.
bool navIsEnd(const PageTypeLookup& lookup) {
  return lookup.position == DocumentViewerWebCore::kNoPagePosition &&
         lookup.pageType == IDocumentPage::kPageTypeUnknown;
}

// Restores the page-changed notification switch on leaving a scope.
class NotificationPause {
 public:
  // Saves the switch instead of assuming it was on, so a pause inside another pause leaves
  // notifications off until the outer one ends.
  explicit NotificationPause(DocumentViewer& viewer)
      : viewer_(viewer), was_(viewer.getNotificationsEnabled()) {
    viewer_.setNotificationsEnabled(false);
  }
  ~NotificationPause() { viewer_.setNotificationsEnabled(was_); }

 private:
  DocumentViewer& viewer_;
  bool was_;
};

}  // namespace

// --- Pages ---

const IDocumentPage* DocumentViewerWebCore::getCurrentPage() const {
  return pageAt(currentViewerIndex);
}

IDocumentPage* DocumentViewerWebCore::getCurrentPage() {
  return pageAt(currentViewerIndex);
}

bool DocumentViewerWebCore::isNextPageReady() const {
  return nextViewerIndex != -1 && validIndex(nextViewerIndex);
}

bool DocumentViewerWebCore::isPreviousPageReady() const {
  return previousViewerIndex != -1 && validIndex(previousViewerIndex);
}

bool DocumentViewerWebCore::isCoverPage() const {
  const DocumentPageWebCore* page = getCurrentWebCorePage();
  return page && page->isCoverPage();
}

// Answers -1 when there is no viewer or no loader. The lookups turn that into position 0, while
// adjustPositionForManga takes it as a reason to leave the viewer alone.
long long DocumentViewerWebCore::firstLoadedPosition(const IPageViewerWebCore* viewer) const {
  IFragmentLoader* loader = viewer ? viewer->getFragmentLoader() : nullptr;
  return loader ? loader->getFirstLoadedPosition() : -1;
}

// --- Skeleton page types and lookups ---

unsigned int DocumentViewerWebCore::getPageTypeFromSkeletonId(unsigned int skeletonId) const {
  ManagedPtr<Tavo8SDK::ISkeleton> skeleton;
  // A skeleton that cannot be fetched is unknown, which stops a turn; one that is fetched but has
  // no readable properties counts as a single page below.
  if (contentProvider == nullptr || contentProvider->getSkeleton(skeleton, skeletonId) != 0 ||
      skeleton == nullptr)
    return IDocumentPage::kPageTypeUnknown;
  std::vector<std::string> properties;
  if (skeleton->getPropertyList(properties) != 0 || properties.empty())
    return IDocumentPage::kPageTypeFixedLayoutSingle;
  // The page that shows a skeleton reads its properties the same way: the
  // first page of a pair is the one drawn on the side reading starts from
  // (left in a left-to-right book, right in a right-to-left one), so a turn
  // steps over the pair that the page shows.
  unsigned int type = 0;
  for (const std::string& property : properties)
    type |= GraphicsInternal::PageRenderingHelper::getPageTypeFromMetadata(
        document.getDocumentInfo(), property);
  // Only properties of other kinds (rendition hints): a single page like a
  // skeleton without properties, not an unknown one that no turn reaches.
  if (type == 0) return IDocumentPage::kPageTypeFixedLayoutSingle;
  // Works on the combined bits, so it has to wait until the loop above has gathered those of every
  // property.
  GraphicsInternal::PageRenderingHelper::processMangaPageTypeCombination(type);
  return type;
}

// Steps from fragment to the first fragment of another skeleton (backward:
// the last fragment of the earlier one). False with `ended` set to the
// no-page marker or the failure answer.
bool DocumentViewerWebCore::stepSkeleton(ManagedPtr<IFragment>& fragment, bool forward,
                                         PageTypeLookup& ended) const {
  // The id is taken before the loop because fragment is replaced on the way. On a false return
  // fragment stays at the last one reached, still inside the starting skeleton.
  const uint32_t skeleton = fragment->getSkeletonId();
  while (fragment->getSkeletonId() == skeleton) {
    if (!(forward ? fragment->hasNextFragment() : fragment->hasPreviousFragment())) {
      ended = {kNoPagePosition, IDocumentPage::kPageTypeUnknown};
      return false;
    }
    ManagedPtr<IFragment> step;
    const int code =
        forward ? fragment->getNextFragment(step) : fragment->getPreviousFragment(step);
    if (code != 0 || step == nullptr) {
      // Position 0 rather than the marker lets navIsEnd tell a failed read from the real end of
      // the book.
      ended = {0, IDocumentPage::kPageTypeUnknown};
      return false;
    }
    fragment = step;
  }
  return true;
}

// Fills the memo for up to four skeletons from fragment's; the first one's
// answer goes to `answer`. False when the first skeleton's type is unknown.
bool DocumentViewerWebCore::fillLookupMemo(ManagedPtr<IFragment> fragment, bool forward,
                                           PageTypeLookup& answer) const {
  // Reading ahead spares the next few lookups in the same direction the property reads. Only the
  // first skeleton decides the result; an unknown type or the end of the book further on just
  // leaves fewer entries. The fragment comes by value, so stepping it does not move the caller's
  // pointer.
  bool known = false;
  for (int i = 0; i < 4; ++i) {
    const unsigned int type = getPageTypeFromSkeletonId(fragment->getSkeletonId());
    if (type != IDocumentPage::kPageTypeUnknown) {
      // The key is the fragment's position, not the skeleton's id. A skeleton with several
      // fragments is entered at its first one going forward and at its last one going backward, so
      // it can have an entry for each. Unknown types are not stored and are asked for again next
      // time.
      skeletonPageTypes[fragment->getPosition()] = type;
      if (i == 0) {
        answer = {fragment->getPosition(), type};
        known = true;
      }
    }
    PageTypeLookup ended;
    if (!stepSkeleton(fragment, forward, ended)) break;
  }
  return known;
}

PageTypeLookup DocumentViewerWebCore::lookupForPositionAndPageType(unsigned int count,
                                                                   unsigned int position,
                                                                   bool forward) const {
  // Skeleton pairing has no meaning in a reflowable book, so the answer comes before any content
  // is read.
  if (!fixedLayout) return {0, IDocumentPage::kPageTypeReflowable};
  ManagedPtr<IFragment> fragment;
  if (contentProvider == nullptr || contentProvider->getFragment(fragment, position) != 0 ||
      fragment == nullptr)
    return {0, IDocumentPage::kPageTypeUnknown};
  // A count of 0 skips the loop and describes the skeleton that holds position. With skeletons at
  // 100, 110 and 120, count 2 from 100 going forward answers for 120, and count 3 gives the
  // no-page marker.
  for (unsigned int i = 0; i < count; ++i) {
    PageTypeLookup ended;
    if (!stepSkeleton(fragment, forward, ended)) return ended;
  }
  const auto memo = skeletonPageTypes.find(fragment->getPosition());
  if (memo != skeletonPageTypes.end()) return {memo->first, memo->second};
  PageTypeLookup answer;
  if (!fillLookupMemo(fragment, forward, answer)) return {0, IDocumentPage::kPageTypeUnknown};
  return answer;
}

// Counts from the first position the current viewer has loaded, so 0 asks about the page on screen
// and 1 about the skeleton after it.
PageTypeLookup DocumentViewerWebCore::lookupForward(unsigned int count) const {
  const long long p = firstLoadedPosition(getCurrentPageViewer());
  return lookupForPositionAndPageType(count, static_cast<unsigned int>(p < 0 ? 0 : p), true);
}

PageTypeLookup DocumentViewerWebCore::lookupBackward(unsigned int count) const {
  const long long p = firstLoadedPosition(getCurrentPageViewer());
  return lookupForPositionAndPageType(count, static_cast<unsigned int>(p < 0 ? 0 : p), false);
}

// The search starts one skeleton away, so the starting one is not returned even if it is not
// blank. With 100 a page, 110 and 120 blank and 130 a page, going forward from 100 gives 130.
PageTypeLookup DocumentViewerWebCore::firstNonBlank(unsigned int position, bool forward) const {
  PageTypeLookup found = lookupForPositionAndPageType(1, position, forward);
  while (!navIsEnd(found) && found.pageType != IDocumentPage::kPageTypeUnknown &&
         (found.pageType & kNavBlank)) {
    // Going backward there is nothing before position 0, so the blank found there is itself
    // returned; a caller that must not land on a blank has to test the bit again.
    if (!forward && found.position == 0) break;
    found = lookupForPositionAndPageType(1, found.position, forward);
  }
  return found;
}

// --- Moving one screen ---

bool DocumentViewerWebCore::changePage(IPageViewerWebCore& viewer, bool forward, bool& keep) {
  // Moves viewer one screen on from where the current viewer stands; viewer may be the current one
  // or a pool member being prepared. keep stays true for a jump by position, while a single step
  // hands it to the viewer, which may change it.
  keep = true;
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!current) return false;
  const long long first = firstLoadedPosition(current);
  const unsigned int p = static_cast<unsigned int>(first < 0 ? 0 : first);
  const PageTypeLookup cur = lookupForPositionAndPageType(0, p, forward);
  const PageTypeLookup nxt = lookupForPositionAndPageType(1, p, forward);
  PageTypeLookup target = nxt;
  unsigned int steps = 1;
  const int columns = settings().getColumnCount();
  if (columns == 1) {
    if (nxt.pageType & DocumentPage::kPageTypeFixedLayoutBlankOrUnknown) {
      // With 100 on screen, 110 and 120 blank and 130 a page, steps 2 finds the blank at 120 and
      // steps 3 finds 130, where the jump goes. The end of the book also ends the loop and makes
      // the turn fail below.
      for (steps = 2;; ++steps) {
        target = lookupForPositionAndPageType(steps, p, forward);
        if (navIsEnd(target) || !(target.pageType & kNavBlank)) break;
      }
    }
  } else if (columns == 2 && forward) {
    // When the current skeleton shares the screen with the next one, a single step would show the
    // second tile again, so the turn goes to the skeleton after the pair.
    if (navShownAsPair(cur.pageType, nxt.pageType)) {
      target = lookupForPositionAndPageType(2, p, true);
      steps = 2;
    }
  } else if (columns == 2) {
    // Going backward the pair to land on is the two skeletons before this one. From C with A and B
    // paired, nxt is B and two is A; the viewer must stand on A for the page to show both.
    const PageTypeLookup two = lookupForPositionAndPageType(2, p, false);
    if (navShownAsPair(two.pageType, nxt.pageType)) {
      target = two;
      steps = 2;
    }
  }
  // Tested before viewer is touched, so a turn off either end, or onto a skeleton that could not
  // be read, leaves it where it was.
  if (navIsEnd(target) || target.pageType == IDocumentPage::kPageTypeUnknown) return false;
  // The viewer's own turn moves a single page and would stop on the skipped blank or second tile,
  // so longer moves go by position.
  if (steps > 1) return viewer.gotoPosition(target.position);
  // The question goes to current, since a viewer from the pool may still stand at some older
  // place; for the same reason it is synchronized with current before it turns.
  if (!(forward ? current->hasNextPage() : current->hasPreviousPage())) return false;
  if (&viewer != current) viewer.synchronizeViewer(*current);
  return forward ? viewer.nextPage(keep) : viewer.previousPage(keep);
}

// Corrects where a jump has landed: on two columns it steps back from a second tile to the tile
// shown with it, on one column it leaves a blank page. Callers run it after the viewer has moved,
// because it works from the loaded position.
void DocumentViewerWebCore::adjustPositionForManga(IPageViewerWebCore* viewer) {
  const long long first = firstLoadedPosition(viewer);
  if (!viewer || first < 0) return;
  const unsigned int p = static_cast<unsigned int>(first);
  const int columns = settings().getColumnCount();
  if (columns == 2) {
    const PageTypeLookup cur = lookupForPositionAndPageType(0, p, false);
    // Only a second tile can need a step back; a first tile or a single page already starts its
    // screen.
    if (!(cur.pageType & IDocumentPage::kPageTypeFixedLayoutSecondPage)) return;
    const PageTypeLookup prv = lookupForPositionAndPageType(1, p, false);
    // Going back to a page that is not shown beside this one would hide it.
    if (!navShownAsPair(prv.pageType, cur.pageType)) return;
    if (prv.pageType & IDocumentPage::kPageTypeFixedLayoutFirstPage) {
      // For a pair at 200 and 210, a jump to 210 ends here with the viewer at 200 and both tiles
      // on screen.
      viewer->gotoPosition(prv.position);
    } else if ((prv.pageType & IDocumentPage::kPageTypeFixedLayoutFacingPagesBlankPageAny) &&
               !(lookupForPositionAndPageType(2, p, false).pageType &
                 IDocumentPage::kPageTypeFixedLayoutFirstPage)) {
      viewer->gotoPosition(prv.position);
    }
  } else if (columns == 1) {
    const PageTypeLookup cur = lookupForPositionAndPageType(0, p, false);
    if (!(cur.pageType & kNavBlank)) return;
    // The next real page is preferred; only when blanks run to the end of the book does the search
    // turn back. If that finds nothing usable either, the viewer stays on the blank.
    PageTypeLookup found = firstNonBlank(p, true);
    if (navIsEnd(found)) {
      found = firstNonBlank(p, false);
      if (navIsEnd(found) || found.position == 0 || (found.pageType & kNavBlank)) return;
    }
    if (found.pageType != IDocumentPage::kPageTypeUnknown) viewer->gotoPosition(found.position);
  }
}

// --- Whether a turn is possible ---

bool DocumentViewerWebCore::hasNextPage() const {
  if (currentViewerIndex == -1) return false;
  // The cover lies outside the skeletons, so the viewer beneath it is not asked: the book's first
  // page follows.
  if (isCoverPage()) return true;
  const DocumentPageWebCore* page = getCurrentWebCorePage();
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!page || !current) return false;
  // Only a second viewer shown beside the first ends the screen; one left
  // on an unpaired page must not end the walk before the page after it.
  if (fixedLayout && settings().getColumnCount() == 2 && page->showsTwoPageView())
    return page->getSecondViewer()->hasNextPage();
  if (fixedLayout && settings().getColumnCount() == 1) {
    // The viewer's own answer would count trailing blanks as pages, yet a turn on one column skips
    // them. Looking for a page that is not blank keeps this answer in step with changePage.
    const long long first = firstLoadedPosition(current);
    const PageTypeLookup found =
        firstNonBlank(static_cast<unsigned int>(first < 0 ? 0 : first), true);
    return !navIsEnd(found) && found.pageType != IDocumentPage::kPageTypeUnknown;
  }
  return current->hasNextPage();
}

bool DocumentViewerWebCore::hasPreviousPage() const {
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!current || isCoverPage()) return false;
  // isFirstPage is not const because it may move the viewer away and back to measure the first
  // page. On the first page only the cover can come before.
  if (const_cast<DocumentViewerWebCore*>(this)->isFirstPage()) return hasCoverPage();
  return current->hasPreviousPage();
}

bool DocumentViewerWebCore::isFirstPage() {
  IPageViewerWebCore* current = getCurrentPageViewer();
  DocumentPageWebCore* page = getCurrentWebCorePage();
  if (!current || !page) return false;
  // The viewer may report an earlier page that is nothing but blanks. These are stepped over, and
  // this page is the first one if the walk ends in an answer of unknown type.
  if (current->hasPreviousPage()) {
    const long long first = navId(page->getFirstPositionId());
    PageTypeLookup found =
        lookupForPositionAndPageType(1, static_cast<unsigned int>(first < 0 ? 0 : first), false);
    while (!navIsEnd(found) && (found.pageType & kNavBlank))
      found = lookupForPositionAndPageType(1, found.position, false);
    return found.pageType == IDocumentPage::kPageTypeUnknown;
  }
  // The top of the first page is known only after going there, so the place is saved in a
  // snapshot, the viewer visits the first page, and gotoPage brings it back. The result is stored,
  // so the detour is made only while the position is invalid.
  if (firstPageTopPosition == Reader::kInvalidPositionId) {
    std::unique_ptr<Reader::IPageSnapshotInfo> snapshot(page->createPageSnapshotInfo());
    current->gotoFirstPage();
    firstPageTopPosition = PositionUtils::createPosition(current->getPageTopByteLocation());
    if (snapshot) gotoPage(*snapshot);
  }
  page = getCurrentWebCorePage();
  if (!page) return false;
  const Reader::Position first = page->getFirstPositionId();
  // True when the page's first position lies from contentStartPosition to firstPageTopPosition,
  // both included. With 50 and 60, a page starting at 55 is the first one and a page starting at
  // 61 is not.
  return !(first < contentStartPosition) && !(firstPageTopPosition < first);
}

// --- Neighbours ---

IDocumentPage* DocumentViewerWebCore::getNextPage() {
  // Prepares the next page on an unused pair while the current one stays as it is; a second call
  // returns the same prepared page until moveOnto or an invalidation clears its index.
  if (!hasNextPage() || !getCurrentPageViewer()) return nullptr;
  if (!isNextPageReady()) {
    // Tells moveOnto later whether the page being left can serve as the prepared previous page;
    // changePage sets it according to the kind of move.
    keepCurrentAfterNext = true;
    int index = -1;
    IPageViewerWebCore* taken = getUnusedViewer(index);
    if (!taken) return nullptr;
    // The pair may have shown the cover in an earlier use and must drop it before it shows book
    // content.
    pages[index]->leaveCoverPage();
    bool moved = false;
    if (isCoverPage()) {
      moved = taken->gotoFirstPage();
      if (moved) adjustPositionForManga(taken);
    } else {
      moved = changePage(*taken, true, keepCurrentAfterNext);
    }
    if (!moved) {
      keepCurrentAfterNext = false;
      return nullptr;
    }
    // The index is recorded and taken off the unused stack only after the move has worked, so a
    // failed turn leaves the pair available.
    pages[index]->refreshPageElements();
    nextViewerIndex = index;
    popUnused(index);
  }
  return pageAt(nextViewerIndex);
}

IDocumentPage* DocumentViewerWebCore::getPreviousPage() {
  if (!hasPreviousPage() || !getCurrentPageViewer()) return nullptr;
  if (!isPreviousPageReady()) {
    keepCurrentAfterPrevious = true;
    int index = -1;
    IPageViewerWebCore* taken = getUnusedViewer(index);
    if (!taken) return nullptr;
    // Before the first page comes the cover, which the page draws itself, so no viewer is moved
    // and the elements are refreshed by the cover's own method.
    if (isFirstPage() && hasCoverPage()) {
      if (!pages[index]->reloadCover()) {
        keepCurrentAfterPrevious = false;
        return nullptr;
      }
      pages[index]->refreshCoverPageElements();
    } else {
      pages[index]->leaveCoverPage();
      if (!changePage(*taken, false, keepCurrentAfterPrevious)) {
        keepCurrentAfterPrevious = false;
        return nullptr;
      }
      pages[index]->refreshPageElements();
    }
    previousViewerIndex = index;
    popUnused(index);
  }
  return pageAt(previousViewerIndex);
}

// Makes the prepared neighbour current; the page left becomes the opposite
// neighbour when keepFlag is set, else goes back to the unused stack.
void DocumentViewerWebCore::moveOnto(int& preparedIndex, bool& keepFlag, int& oppositeIndex) {
  if (oppositeIndex != -1) unusedViewerIndexes.push_back(oppositeIndex);
  oppositeIndex = -1;
  if (keepFlag)
    oppositeIndex = currentViewerIndex;
  else
    unusedViewerIndexes.push_back(currentViewerIndex);
  IPageViewerWebCore* old = getCurrentPageViewer();
  IPageViewerWebCore* now = viewerAt(preparedIndex);
  // The listener follows the current pair, so content changes in a prepared or unused viewer are
  // not reported as changes on screen.
  if (old) old->removeListener();
  IFragmentLoader* oldLoader = old ? old->getFragmentLoader() : nullptr;
  IFragmentLoader* newLoader = now ? now->getFragmentLoader() : nullptr;
  // The loaders are compared by value: if both pages come from equal loaded content the breakers
  // still fit, and otherwise, or if a loader is missing, they are rebuilt on the next request.
  if (!oldLoader || !newLoader || *oldLoader != *newLoader) speechBreakersDirty = true;
  currentViewerIndex = preparedIndex;
  if (now) now->setListener(*this);
  // Cleared only now because preparedIndex was still needed to find the new viewer and to set the
  // current index.
  preparedIndex = -1;
  keepFlag = false;
  // Sent last, so a listener that asks for the current page or its neighbours sees the finished
  // state.
  notifyPageChangedListeners();
}

// Listeners get 0 at the start and 1 only after a successful turn, so a 0 without a 1 means that
// the page did not change; previousPage uses 2 and 3 the same way.
bool DocumentViewerWebCore::nextPage() {
  notifyNavigationListeners(0);
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!hasNextPage() || !current) return false;
  if (!isNextPageReady()) {
    // Without a prepared neighbour the current viewer itself turns, so no page is left behind to
    // keep and the flag is discarded.
    bool scratch = false;
    bool moved = false;
    DocumentPageWebCore* page = getCurrentWebCorePage();
    if (page->isCoverPage()) {
      page->leaveCoverPage();
      moved = current->gotoFirstPage();
      if (moved) adjustPositionForManga(current);
    } else {
      moved = changePage(*current, true, scratch);
    }
    if (!moved) return false;
  } else {
    moveOnto(nextViewerIndex, keepCurrentAfterNext, previousViewerIndex);
  }
  notifyNavigationListeners(1);
  return true;
}

bool DocumentViewerWebCore::previousPage() {
  notifyNavigationListeners(2);
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!hasPreviousPage() || !current) return false;
  if (!isPreviousPageReady()) {
    if (isFirstPage() && hasCoverPage()) {
      const bool shown = gotoCoverPageInternal();
      // The neighbours were prepared around the page being left, so they are dropped before the
      // result is looked at.
      invalidateNextAndPreviousPage();
      if (!shown) return false;
    } else {
      getCurrentWebCorePage()->leaveCoverPage();
      bool scratch = false;
      if (!changePage(*current, false, scratch)) return false;
    }
  } else {
    moveOnto(previousViewerIndex, keepCurrentAfterPrevious, nextViewerIndex);
  }
  notifyNavigationListeners(3);
  return true;
}

// --- Jumps ---

bool DocumentViewerWebCore::gotoPosition(const Reader::Position& position,
                                         const std::vector<TableInfo>* tables) {
  // Positions before the content have no page of their own: they show the cover, or the first page
  // in a book without one.
  if (position < contentStartPosition)
    return hasCoverPage() ? gotoCoverPageInternal() : gotoFirstPage();
  DocumentPageWebCore* page = getCurrentWebCorePage();
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!page || !current) return false;
  // The cover has to go first, or the page would go on showing it over the viewer's new place.
  page->leaveCoverPage();
  const long long id = navId(position);
  if (!navFits32(id) || !current->gotoPosition(static_cast<unsigned int>(id), tables)) return false;
  adjustPositionForManga(current);
  return true;
}

bool DocumentViewerWebCore::gotoPositionId(const Reader::Position& position) {
  notifyPreGotoPageListeners();
  if (!navFits32(navId(position)) || !gotoPosition(position)) return false;
  // A jump makes the prepared neighbours wrong. They are dropped before the closing notification,
  // so a listener cannot pick up a stale one.
  invalidateNextAndPreviousPage();
  notifyPostGotoPageListeners();
  return true;
}

bool DocumentViewerWebCore::gotoCoverPageInternal() {
  DocumentPageWebCore* page = getCurrentWebCorePage();
  if (!page || !page->reloadCover()) return false;
  page->refreshCoverPageElements();
  // Reached only when the cover has loaded and its elements are refreshed, so listeners find it
  // ready to draw.
  notifyPageChangedListeners();
  return true;
}

bool DocumentViewerWebCore::gotoCoverPage() {
  notifyPreGotoPageListeners();
  if (!hasCoverPage() || !gotoCoverPageInternal()) return false;
  invalidateNextAndPreviousPage();
  notifyPostGotoPageListeners();
  return true;
}

bool DocumentViewerWebCore::gotoStartReadingPage() {
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!current) return false;
  notifyPreGotoPageListeners();
  // If the start position cannot be reached, the book's first page is shown instead, and the call
  // fails only if that fails too.
  if (!gotoPosition(document.getStartReadingPositionId())) {
    getCurrentWebCorePage()->leaveCoverPage();
    if (!current->gotoFirstPage()) return false;
  }
  adjustPositionForManga(current);
  notifyPostGotoPageListeners();
  return true;
}

// gotoPosition also comes here for a position before the content in a book without a cover, so
// these notifications can arrive inside those of another jump.
bool DocumentViewerWebCore::gotoFirstPage() {
  notifyPreGotoPageListeners();
  DocumentPageWebCore* page = getCurrentWebCorePage();
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (page) page->leaveCoverPage();
  if (!current || !current->gotoFirstPage()) return false;
  adjustPositionForManga(current);
  notifyPostGotoPageListeners();
  return true;
}

bool DocumentViewerWebCore::hasGuideItem(const char* type) const {
  ManagedPtr<Tavo8SDK::IGuideItem> item;
  // Only the return code counts; the item is fetched and dropped.
  return metadataProvider != nullptr && metadataProvider->getGuideItem(item, type) == 0;
}

bool DocumentViewerWebCore::hasTocPage() const {
  return hasGuideItem("toc");
}

bool DocumentViewerWebCore::hasCoverPage() const {
  return metadataProvider != nullptr && metadataProvider->hasBigCoverArt();
}

bool DocumentViewerWebCore::gotoGuideItem(const char* type) {
  if (contentProvider == nullptr || metadataProvider == nullptr) return false;
  ManagedPtr<Tavo8SDK::IGuideItem> item;
  if (metadataProvider->getGuideItem(item, type) != 0 || item == nullptr) return false;
  const char* link = item->getResourceId();
  // Only a link to a position in the book can become a page, so links of other types are refused.
  if (!link || contentProvider->getLinkType(link) != Tavo8SDK::IContentProvider::LINK_TYPE_POSITION)
    return false;
  ManagedPtr<IFragment> fragment;
  if (contentProvider->getFragmentForLink(fragment, link) != 0 || fragment == nullptr) return false;
  // The target is the fragment's start plus the offset inside it: 1200 and 15 give 1215. Widening
  // first keeps the sum from wrapping at 32 bits.
  return gotoPosition(PositionUtils::createPosition(
      static_cast<long long>(fragment->getPosition()) + fragment->getOffset()));
}

bool DocumentViewerWebCore::gotoTocPage() {
  notifyPreGotoPageListeners();
  if (!gotoGuideItem("toc")) return false;
  notifyPostGotoPageListeners();
  return true;
}

bool DocumentViewerWebCore::gotoLocation(long long location) {
  if (location <= 0 ||
      (location > document.getDocumentInfo().getMaxLocation() && location <= 0xFFFFFFFFLL)) {
    notifyPreGotoPageListeners();
    return false;
  }
  uint32_t position = 0;
  if (bookManager == nullptr ||
      bookManager->getPositionForUserLocation(position, static_cast<uint32_t>(location)) != 0)
    return false;
  return gotoPageStartingWith(PositionUtils::createPosition(position));
}

// The bytes start with a 12-byte header of magic, version and record count, followed by records of
// tag, size and payload, with the numbers little-endian. A missing, short or foreign buffer gives
// an empty list, and the jump then runs without table slides.
std::vector<TableInfo> DocumentViewerWebCore::readSnapshotTables(const unsigned char* data,
                                                                 size_t length) {
  std::vector<TableInfo> tables;
  if (!data || length < 12 || navReadU32(data) != kNavPsiMagic ||
      navReadU32(data + 4) > kNavPsiVersion)
    return tables;
  const uint32_t records = navReadU32(data + 8);
  size_t at = 12;
  // The loop trusts neither the record count nor the sizes: at never passes length, so length - at
  // cannot wrap, and a count larger than the data just ends the loop early.
  for (uint32_t r = 0; r < records && length - at >= 4; ++r) {
    const uint32_t tag = navReadU32(data + at);
    if (length - at < 8) break;
    const uint32_t size = navReadU32(data + at + 4);
    at += 8;
    // A record running past the buffer ends the reading.
    if (size > length - at) break;
    if (tag == kNavLargeTableData)
      for (size_t e = 0; e + 8 <= size; e += 8) {
        TableInfo table;
        table.tablePosition = static_cast<int>(navReadU32(data + at + e));
        table.shift = static_cast<int>(navReadU32(data + at + e + 4));
        tables.push_back(table);
      }
    // Skips the whole payload whatever the tag, so records of another kind do not hide the tables
    // after them.
    at += size;
  }
  return tables;
}

bool DocumentViewerWebCore::gotoPageInternal(const Reader::IPageSnapshotInfo& snapshot) {
  const Reader::Position start = snapshot.getStartPositionId();
  if (!navFits32(navId(start))) return false;
  const ZTM::Foundation::IBuffer* buffer = snapshot.getBuffer();
  const std::vector<TableInfo> tables =
      buffer ? readSnapshotTables(reinterpret_cast<const unsigned char*>(buffer->getData()),
                                  buffer->getLength())
             : std::vector<TableInfo>();
  // The list is passed by address and has to live until gotoPosition returns; a null pointer
  // stands for no recorded slides.
  return gotoPosition(start, tables.empty() ? nullptr : &tables);
}

bool DocumentViewerWebCore::gotoPage(const Reader::IPageSnapshotInfo& snapshot) {
  notifyPreGotoPageListeners();
  if (!gotoPageInternal(snapshot)) return false;
  notifyPostGotoPageListeners();
  return true;
}

bool DocumentViewerWebCore::gotoPageContaining(const Reader::Position& position,
                                               const Reader::IPageSnapshotInfo* snapshot) {
  IPageViewerWebCore* current = getCurrentPageViewer();
  if (!current) {
    notifyPreGotoPageListeners();
    return false;
  }
  const long long target = navId(position);
  // Position 0 stands for the cover here, the same value calculateAlignedPosition gives for a
  // position before the content.
  if (target == 0) {
    notifyPreGotoPageListeners();
    if (!gotoCoverPageInternal()) return false;
    notifyPostGotoPageListeners();
    return true;
  }
  const long long start = snapshot ? navId(snapshot->getStartPositionId()) : -1;
  // A target at or before the snapshot's start cannot be reached by walking forward from it, so a
  // page is made to start at the target itself.
  if (snapshot && target <= start && navFits32(target)) return gotoPageStartingWith(position);
  notifyPreGotoPageListeners();
  bool reached = false;
  // Past the snapshot's start the page holding the target is found by turning pages from the
  // snapshot, which keeps its page breaks. Without a snapshot, or with a target beyond
  // maxPositionId, reached stays false.
  if (snapshot && target > start && navFits32(start) && target <= maxPositionId) {
    std::unique_ptr<Reader::IPageSnapshotInfo> back(
        getCurrentWebCorePage()->createPageSnapshotInfo());
    getCurrentWebCorePage()->leaveCoverPage();
    const Reader::Position snapStart = snapshot->getStartPositionId();
    // A snapshot of the cover would bring the cover back, where no walk can start, so a target
    // inside the content is sought from the first page.
    if (snapStart < contentStartPosition && !(position < contentStartPosition)) {
      reached = current->gotoFirstPage();
      if (reached) adjustPositionForManga(current);
    } else {
      reached = gotoPageInternal(*snapshot);
    }
    if (reached) {
      // Listeners should not be told of every page the walk passes. The pause ends with this
      // block, before the closing notification.
      NotificationPause pause(*this);
      current = getCurrentPageViewer();
      // Turns until the page's bottom reaches the target: with bottoms at 199, 299, 399 and 499, a
      // target of 450 takes three turns.
      while (target > current->getPageBottomByteLocation()) {
        const int bottom = current->getPageBottomByteLocation();
        bool keep = false;
        if (!current->nextPage(keep)) break;
        // A turn that leaves the bottom where it was would repeat forever, so the walk gives up,
        // returns to the page saved in back and reports failure.
        if (current->getPageBottomByteLocation() == bottom) {
          if (back) gotoPageInternal(*back);
          reached = false;
          break;
        }
      }
    }
  }
  if (reached) notifyPostGotoPageListeners();
  return reached;
}

Reader::Position DocumentViewerWebCore::calculateAlignedPosition(const Reader::Position& position) {
  if (position < contentStartPosition) return PositionUtils::createPosition(0);
  if (Reader::IDocumentIndex* held = index()) {
    // Within the held index the answer is the start of the page containing position; if that page
    // has no start to give, position comes back unchanged.
    if (held->isPositionInRange(position)) {
      Reader::Position start;
      return held->getPositionFromPage(held->getPageFromPosition(position), start) ? start
                                                                                   : position;
    }
    // A complete index has no more pages to offer, so the position stays as it is. A partial one
    // covers other skeletons and is dropped to make room for one built around this position.
    if (held->isCompleteIndex()) return position;
    replaceIndex(nullptr);
  }
  IPageViewerWebCore* current = getCurrentPageViewer();
  std::vector<long long> starts;
  long long end = 0;
  if (!current || !current->paginateSkeleton(navId(position), starts, end)) return position;
  auto* list = new PositionList();
  list->setCount(starts.size());
  for (size_t i = 0; i < starts.size(); ++i)
    list->getItem(i) = PositionUtils::createPosition(starts[i]);
  auto* built =
      new DocumentIndex(settings(), list, PositionUtils::createPosition(end), false, false, false);
  // The new index covers just the skeleton holding position. It stays in place after the call, so
  // later positions in the same skeleton are answered from it without paginating again.
  replaceIndex(built);
  Reader::Position start;
  if (built->isPositionInRange(position) &&
      built->getPositionFromPage(built->getPageFromPosition(position), start))
    return start;
  return position;
}

}  // namespace ReaderInternal
}  // namespace VLX
