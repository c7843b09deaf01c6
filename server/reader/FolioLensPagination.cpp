// Pagination of the fragment window, its growth until the current page and
// its neighbours are complete, page turns, jumps and links.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/PreDecodeImage.h"
#include "server/reader/FolioLens.h"
#include "server/reader/RenderElement.h"

using Tavo8SDK::IFragment;
using Tavo8SDK::ManagedPtr;

namespace {

// Main-loop iterations run per growth step while resources load.
constexpr int kMaxLoadIterations = 50;
// Passing this count logs an error but does not stop the growth.
constexpr int kTooManyFragments = 19;

}  // namespace

// Gives null both when there is no helper and when the object has another type, so callers test
// the result before use.
WebCore::DocumentHelperImpl* FolioLens::documentHelper() const {
  return dynamic_cast<WebCore::DocumentHelperImpl*>(m_documentHelper);
}

// Paginates what is in the window, grows it until the current page has enough neighbours, and arms
// the listing last. The page arrays are dropped in between because loadMoreFragments() reads them
// afresh.
void FolioLens::paginateCurrentView() {
  // Returning here loses nothing: handleResourceCountDecrease() calls again when the resources are
  // in, and insertFirstFragmentOnDraw() when the pending fragment has been inserted.
  if (!resourceLoaded() || m_pendingFragment.get()) return;
  // Without the layout hooks' document helper the engine cannot paginate.
  updateHelper();
  if (!documentHelper()) return;
  triggerPagination();
  releasePageInfo();
  loadMoreFragments();
  notifyPaginationComplete();
}

// After entering a new skeleton m_offset is ignored and the direction alone picks the page.
// Otherwise pagination runs forward from m_offset. handlePaginationReady() clears m_newSkeleton
// once the page has content.
void FolioLens::triggerPagination() {
  if (m_forward && m_newSkeleton) {
    foliolens_message(MSG_DEBUG, __func__, "paginate in the next page and new skeleton mode");
    paginationWithCalculate(0, true);
  } else if (!m_forward && m_newSkeleton) {
    foliolens_message(MSG_DEBUG, __func__, "paginate in the previous page and new skeleton mode");
    paginationWithCalculate(0, false);
  } else {
    foliolens_message(MSG_DEBUG, __func__, "paginate with offset %d", m_offset);
    paginationWithCalculate(m_offset, true);
  }
}

// Tells whether the window begins at the start of a skeleton. Code 4 counts as having nothing
// before, and so does a previous fragment that belongs to another skeleton. Other failures, and an
// empty window, give false.
bool FolioLens::isFirstFragment() {
  if (m_fragLists.window.empty()) return false;
  const ManagedPtr<IFragment>& first = m_fragLists.window.front()->fragment;
  if (!first.get()) return false;
  ManagedPtr<IFragment> previous;
  const int code = first->getPreviousFragment(previous);
  if (code == 4) return true;
  return code == 0 && previous.get() && previous->getSkeletonId() != first->getSkeletonId();
}

// Hands the margins and writing-mode settings to the helper before asking it to paginate, so they
// apply to this run. The counter lets changePageNumber() see whether a run has already been
// counted.
void FolioLens::paginationWithCalculate(int byteOffset, bool forward) {
  updateHelper();
  WebCore::DocumentHelperImpl* helper = documentHelper();
  if (!helper) return;
  const double start = now();
  helper->setHeaderHeight(0);
  helper->setIsFirstFrag(isFirstFragment());
  helper->setPhysicalTopMargin(m_physicalTopMargin);
  helper->setMarginDwellerSize(m_languageOptions ? m_languageOptions->logicalTopMinimumMargin()
                                                 : 0.0f);
  helper->setShouldHandleOrthogonalWritingModes(shouldHandleOrthogonalWritingModes());
  helper->paginationWithCalculate(byteOffset, forward);
  ++m_paginationCount;
  m_pendingRequest.profile.tPagination += now() - start;
}

// With null arrays it reports the number of boundaries alone. When tops is given, the arrays must
// have room for that many entries. Without a helper the count is 0 and the arrays are left as they
// were.
void FolioLens::getPageInfo(WebKitWebView*, int* count, int* tops, int* index, int* byteOffsets) {
  updateHelper();
  WebCore::DocumentHelperImpl* helper = documentHelper();
  if (!helper) {
    if (count) *count = 0;
    return;
  }
  if (count) *count = helper->pageVectorSize();
  if (tops) helper->getPaginationInfo(tops, index, byteOffsets);
}

// Asks for the count first, then fills arrays of that size. The count is that of page boundaries,
// one more than the pages: 5 boundaries mean 4 pages. m_currentPageIndex starts at 1, so page k
// begins at entry k - 1.
void FolioLens::loadPageInfo() {
  releasePageInfo();
  int count = 0;
  getPageInfo(webKitWebView(), &count, nullptr, nullptr, nullptr);
  m_pageBoundaryCount = count;
  if (count > 1) {
    m_pagePixelTops = g_new0(int, count);
    m_pageByteOffsets = g_new0(int, count);
    getPageInfo(webKitWebView(), &count, m_pagePixelTops, &m_currentPageIndex, m_pageByteOffsets);
  }
  foliolens_message(MSG_DEBUG, __func__,
                    "loadPageInfo m_currentPageIndex = %d m_lineOffsetDataCount = %d m_offset = %d",
                    m_currentPageIndex, count - 1, m_offset);
}

void FolioLens::notifyPaginationComplete() {
  // Set before the loader is notified, because web_pagination_ready_cb() ignores a layout while
  // this is false.
  m_paginationArmed = true;
  WebCore::Frame* frame = webkit_web_view_get_main_frame(webKitWebView());
  if (frame && frame->loader()) frame->loader()->postLayoutComplete();
}

void FolioLens::web_pagination_ready_cb(GtkWidget*, gpointer) {
  FolioLens* reader = s_folioLens;
  if (onBackground || !reader) return;
  updateHelper();
  WebCore::DocumentHelperImpl* helper = reader->documentHelper();
  if (helper && helper->isPaginationDeferred()) return;
  foliolens_message(MSG_DEBUG, __func__,
                    "void FolioLens::web_pagination_ready_cb (GtkWidget* widget, gpointer data)");
  // A pending fragment means that the skeleton for it is still on its way, and an unarmed reader
  // is still changing or growing the window; neither state has a page to list.
  if (!reader->m_pendingFragment.get() && reader->m_paginationArmed)
    reader->handlePaginationReady();
}

// Turns a finished layout into the page sent out: it reads the boundaries, fixes the pixel top and
// byte offset, rebuilds the element list and writes it. turnPage() and resumeAfterSentPage() call
// it directly, without the armed test.
void FolioLens::handlePaginationReady() {
  loadPageInfo();
  // With fewer than two boundaries there are no page arrays: the page
  // starts at the top and the offset stays where it was.
  if (m_pagePixelTops && m_currentPageIndex >= 1 && m_currentPageIndex <= m_pageBoundaryCount) {
    // With tops 0, 780, 1560 and 2300 and page index 3, the page starts at 1560. m_offset moves to
    // the first byte of that page, even if the position asked for lay in the middle of it.
    m_currentPixelPosition = m_pagePixelTops[m_currentPageIndex - 1];
    m_offset = m_pageByteOffsets[m_currentPageIndex - 1];
  } else {
    m_currentPixelPosition = 0;
  }
  foliolens_message(MSG_DEBUG, __func__,
                    "inside pagination instance handler, pageIndex %d the currentPixel Position is "
                    "%d byteOffset is %d",
                    m_currentPageIndex, m_currentPixelPosition, m_offset);
  WebKitWebFrame* frame = webkit_web_view_get_main_frame(webKitWebView());
  if (!frame) {
    foliolens_message(MSG_ERROR, __func__, "Frame error = null frame?");
    finishElementForPage(m_pageElementWriter);
    return;
  }
  releaseElementList();
  if (!m_pendingRequest.skipRendering) {
    const double start = now();
    m_elementCount = get_frame_elements(frame, &m_elements, m_elementText, false);
    m_pendingRequest.profile.tElementObtain += now() - start;
  }
  // With skipRendering the render tree is not walked, but the page is listed all the same.
  if (m_pendingRequest.skipRendering || m_elementCount > 0) {
    m_newSkeleton = false;
    // The walker reports document coordinates, which the listing expects:
    // no shift by the page top here.
    if (!resourceLoaded()) return;
    // Reached when the resources are complete. Otherwise the return above leaves the writer
    // unfinished, and handleResourceCountDecrease() paginates again once they have arrived.
    getElementsForPage(m_pageElementWriter, 0);
  }
  if (m_elementCount == 0) foliolens_message(MSG_WARNING, __func__, "NO elements found");
  finishElementForPage(m_pageElementWriter);
}

// More than a test: on the first page it turns m_forward to false so that the growth goes to the
// front, and once the window suffices it removes queued background loads.
bool FolioLens::shouldLoadMoreFragments() {
  const size_t n = m_fragLists.window.size();
  if (n > kTooManyFragments)
    foliolens_message(MSG_ERROR, __func__,
                      "Too many fragment in the DOM already, content might be invalid.");
  // The more fragments are loaded, the fewer boundaries are demanded: 1 fragment gives 2 + 4/1 =
  // 6, 2 fragments give 2 + 4/2 = 4, and 7 give 2 + 4/3, about 3.3. An empty window gets a huge
  // limit, which also avoids dividing by log(1) = 0.
  const double limit = n == 0 ? 1e300 : 2.0 + 4.0 / std::ceil(std::log(static_cast<double>(n) + 1));
  if (m_pageBoundaryCount <= limit) {
    foliolens_message(MSG_DEBUG, __func__,
                      "Current DOM doesn't is not enough for single page, ADD more");
    return true;
  }
  if (m_turningPage) {
    // A page turn wants a spare page on the side it moves to. With 10 boundaries, so 9 pages,
    // growth is requested forward from page 8 and backward from page 2.
    if ((m_forward && m_currentPageIndex >= m_pageBoundaryCount - 2) ||
        (!m_forward && m_currentPageIndex <= 2)) {
      foliolens_message(MSG_DEBUG, __func__,
                        "While turnPage we are in page %d of the DOM, ADD more",
                        m_currentPageIndex);
      return true;
    }
  } else if (m_forward && m_currentPageIndex >= m_pageBoundaryCount - 1) {
    foliolens_message(
        MSG_DEBUG, __func__,
        "Now in the Last Page of the current DOM after open/goto operation, ADD more");
    return true;
  } else if (m_currentPageIndex == 1) {
    foliolens_message(MSG_DEBUG, __func__,
                      "On the first page. HAVE TO ADD MORE IN FRONT OF CURRENT.");
    // The caller reads m_forward right after this test, so the next fragment is added in front.
    m_forward = false;
    return true;
  }
  foliolens_message(MSG_DEBUG, __func__, "Current DOM satisfies all conditions");
  // Each call removes one source, so it is repeated until none is left.
  while (g_source_remove_by_user_data(reinterpret_cast<gpointer>(kBgLoadTag)))
    foliolens_message(MSG_DEBUG, __func__, "Removed one queued bgload");
  return false;
}

// Grows the window and returns whether it changed. It may flip m_forward, so a caller that needs
// the old direction has to save it, as growInBackground() does. If there is still no complete
// page, it moves to a neighbouring skeleton or turns back.
bool FolioLens::loadMoreFragments() {
  loadPageInfo();
  m_loadingFragments = true;
  const double start = now();
  const double paginationBefore = m_pendingRequest.profile.tPagination;
  bool changed = false;
  if (!m_fragLists.window.empty()) {
    FRAG_INFO* last = m_fragLists.window.back().get();
    FRAG_INFO* first = m_fragLists.window.front().get();
    // At the end of the book nothing can be appended, so growth switches to the front. An offset
    // beyond the last fragment is pulled back to its end: 5200 becomes 5000 when endByte is 5000.
    // The start of the book switches the other way.
    if (m_forward && last->fragment.get() && !last->fragment->hasNextFragment()) {
      if (m_offset > last->endByte) m_offset = static_cast<int>(last->endByte);
      m_forward = false;
    } else if (!m_forward && first->fragment.get() && !first->fragment->hasPreviousFragment()) {
      m_forward = true;
    }
  }
  // The test has to run before the window moves, because it may change the direction passed on
  // here. The loop also ends when the window cannot move any further.
  while (shouldLoadMoreFragments() &&
         fragLoader_keepMovingWindowBasedOnYOffset(webKitWebView(), m_domDocument, &m_fragLists,
                                                   m_offset, m_forward)) {
    // Lets new resources arrive before pages are measured. The limit and the check for pending
    // events keep a slow resource from holding up the reader.
    for (int i = 0; i < kMaxLoadIterations && !resourceLoaded() && gtk_events_pending(); ++i)
      gtk_main_iteration_do(FALSE);
    // A changed window makes the old boundaries stale, so it is paginated and read again before
    // the next test.
    triggerPagination();
    loadPageInfo();
    changed = true;
  }
  m_loadingFragments = false;
  // Pagination keeps its own total in paginationWithCalculate(), so its share is taken out here:
  // 120 in all with 70 of pagination adds 50.
  m_pendingRequest.profile.tDomOperation +=
      (now() - start) - (m_pendingRequest.profile.tPagination - paginationBefore);

  if (m_pageBoundaryCount < 2) {
    foliolens_message(MSG_ERROR, __func__, "NO elements found");
    // A pending fragment means that another skeleton is already being loaded, and it will bring
    // its own pagination.
    if (m_pendingFragment.get()) return changed;
    long offset = 0;
    ManagedPtr<IFragment> fragment;
    const bool other = m_forward
                           ? fragLoader_isNewSkelForNextFrag(&m_fragLists, &offset, &fragment)
                           : fragLoader_isNewSkelForPrevFrag(&m_fragLists, &offset, &fragment);
    if (other) {
      m_offset = static_cast<int>(offset);
      m_pendingFragment = fragment;
      // Set so that the pagination of the next skeleton follows the direction of travel instead of
      // starting from m_offset.
      m_newSkeleton = true;
      gotoFragment();
    } else {
      // No other skeleton lies ahead, so the reader turns around. turnPage() sets m_forward to the
      // way out, and checkPageAvail() then refuses the opposite way for as long as this flag is
      // set.
      m_startOrEndOfBookNonRenderable = true;
      const int code = turnPage(m_forward ? 0 : 1);
      if (code != 0) {
        prepareResponseOnError(code);
        finishElementForPage(m_pageElementWriter);
      }
    }
  }
  return changed;
}

// Main-loop source: TRUE keeps it queued, FALSE removes it. It waits while events are pending or
// the book has not been shown, so growth does not delay the first page.
gboolean FolioLens::bgLoadMoreFragments(gpointer) {
  FolioLens* reader = s_folioLens;
  if (!reader || onBackground) return FALSE;
  if (gtk_events_pending() || !reader->m_bookShown) return TRUE;
  reader->growInBackground();
  return FALSE;
}

// Grows the side opposite to the reading direction first and the reading side last, so the window
// ends up with the pages the reader is about to need. turnPage() relies on this order.
void FolioLens::growInBackground() {
  const bool forward = m_forward;
  // A re-pagination of the reader's own: the layouts it causes must not
  // list the page (and move m_offset) halfway through the growth.
  const bool armed = m_paginationArmed;
  m_paginationArmed = false;
  // Selects the wider margins in shouldLoadMoreFragments(), which ask for a spare page on the side
  // being grown.
  m_turningPage = true;
  m_forward = !forward;
  bool changed = loadMoreFragments();
  // Restored from the saved value, since the first growth may have flipped it.
  m_forward = forward;
  changed = loadMoreFragments() || changed;
  // A changed window needs its page listed again, so the callback is armed and notified. If
  // nothing changed, the earlier state of the flag comes back.
  if (changed)
    notifyPaginationComplete();
  else
    m_paginationArmed = armed;
  m_turningPage = false;
  // Tells turnPage() that it need not grow the window first.
  m_bgLoadComplete = true;
  m_forward = forward;
  preDecodeImage_start();
}

// Answers whether a page exists in the given direction. A position whose fragment cannot be
// fetched is logged and answered with true, so that error is not reported as an end of the book.
bool FolioLens::checkPageAvail(bool next, int byteOffset) {
  if (m_startOrEndOfBookNonRenderable) {
    if (m_forward && !next) return false;
    if (!m_forward && next) return false;
  }
  ManagedPtr<IFragment> fragment;
  if (!m_fragProvider.get() ||
      m_fragProvider->getFragment(fragment, static_cast<uint32_t>(byteOffset)) != 0 ||
      !fragment.get()) {
    foliolens_message(MSG_ERROR, __func__, "Invalid position %d", byteOffset);
    return true;
  }
  // Page numbers start at 1 and the last boundary is the end of the last page: with 5 boundaries
  // the last page is 4.
  const bool lastPage = m_currentPageIndex >= m_pageBoundaryCount - 1;
  if (next) {
    // The book's last fragments may hold only white space: the page's own
    // fragment then has a next one, yet a window that ends the book has
    // nothing after its last page.
    const bool windowEndsBook = !m_fragLists.window.empty() &&
                                m_fragLists.window.back()->fragment.get() &&
                                !m_fragLists.window.back()->fragment->hasNextFragment();
    return !(lastPage && (!fragment->hasNextFragment() || windowEndsBook));
  }
  if (m_currentPageIndex > 1) return true;
  if (!fragment->hasPreviousFragment()) return false;
  // In later skeletons an existing previous fragment is enough; its content is examined for
  // skeleton 0 alone.
  if (fragment->getSkeletonId() != 0) return true;
  // On the first page of skeleton 0: is there anything to show before it?
  ManagedPtr<IFragment> previous;
  if (fragment->getPreviousFragment(previous) != 0 || !previous.get()) return true;
  for (;;) {
    const char* content = previous->getContent();
    const size_t length = content ? strnlen(content, previous->getContentLength()) : 0;
    const std::string markup(content ? content : "", length);
    // An image makes the fragment visible even without text. Otherwise a non-space character
    // outside tags is needed: "<p> </p>" shows nothing, "<p>a</p>" does.
    if (markup.find("<img") != std::string::npos) return true;
    bool inTag = false;
    for (char c : markup) {
      if (c == '<')
        inTag = true;
      else if (c == '>')
        inTag = false;
      else if (!inTag && !g_ascii_isspace(c))
        return true;
    }
    if (!previous->hasPreviousFragment()) return false;
    ManagedPtr<IFragment> before;
    if (previous->getPreviousFragment(before) != 0 || !before.get()) return false;
    if (!before->hasPreviousFragment()) return false;
    previous = before;
  }
}

bool FolioLens::changePageNumber(int delta) {
  updateHelper();
  WebCore::DocumentHelperImpl* helper = documentHelper();
  if (!helper) return false;
  helper->setIsFirstFrag(isFirstFragment());
  // Scripts are enabled just for the helper's call and switched off again before the result is
  // used.
  setEnableScripts(true);
  const int before = m_paginationCount;
  const bool repaginated = helper->changePageNumber(delta);
  setEnableScripts(false);
  // Counts a new layout that the helper made without going through paginationWithCalculate(),
  // which has already raised the counter for its own runs.
  if (repaginated && m_paginationCount == before) ++m_paginationCount;
  return repaginated;
}

// A positive delta goes forward; zero and negative values go back. The steps are tried in order:
// grow the window, move to another skeleton, continue after text already sent, and last an
// ordinary turn within the window. Returns 0 or the error of gotoFragment().
int FolioLens::turnPage(int delta) {
  // The page the client was given, before growth lists it again.
  const int sentStart = m_sentRangeStart, sentEnd = m_sentRangeEnd;
  const int pageGiven = m_offset;
  const bool givenShort = m_listedShort;
  if (!m_bgLoadComplete) {
    foliolens_message(MSG_DEBUG, __func__, "BG TURN PAGE");
    // The growth ends on the side the turn goes to, so the window holds
    // the page after (or before) the current one.
    m_forward = delta > 0;
    growInBackground();
  }
  if (readerMode(webKitWebView()) != 1) {
    foliolens_message(MSG_ERROR, __func__, "Not in pagination mode.");
    return 0;
  }
  m_turningPage = true;
  m_newSkeleton = false;
  long offset = m_offset;
  ManagedPtr<IFragment> fragment;
  if (delta <= 0) {
    m_forward = false;
    // The window is asked about another skeleton just when the current page is at its edge;
    // elsewhere the neighbouring page is already laid out.
    if (m_currentPageIndex <= 1)
      m_newSkeleton = fragLoader_isNewSkelForPrevFrag(&m_fragLists, &offset, &fragment);
  } else {
    m_forward = true;
    if (m_pageBoundaryCount <= 1 || m_currentPageIndex >= m_pageBoundaryCount - 1)
      m_newSkeleton = fragLoader_isNewSkelForNextFrag(&m_fragLists, &offset, &fragment);
  }
  if (m_newSkeleton) {
    // The target has to be stored before gotoFragment(), which takes the skeleton from
    // m_pendingFragment. The page is listed later, after the skeleton has been drawn and the
    // fragment inserted.
    m_offset = static_cast<int>(offset);
    m_pendingFragment = fragment;
    foliolens_message(MSG_DEBUG, __func__, "###### Has new skeleton, Jump to new Fragment.######");
    const int code = gotoFragment();
    m_turningPage = false;
    return code;
  }
  if (delta > 0 && resumeAfterSentPage(sentStart, sentEnd, givenShort)) {
    m_turningPage = false;
    return 0;
  }
  foliolens_message(MSG_DEBUG, __func__, "Turn page in Pagination Mode");
  bool repaginated = false;
  if ((delta < 0 && m_currentPageIndex > 1) ||
      (delta > 0 && m_currentPageIndex < m_pageBoundaryCount - 1)) {
    // Remembers where the page just given starts, for endBeforePageGiven(). It is reset to 0 at
    // the end of the turn, so later listings are not shortened by it.
    if (delta < 0) m_backwardEndByte = pageGiven;
    m_currentPageIndex += delta;
    repaginated = changePageNumber(delta);
    // After a new layout the old boundaries are void, so handlePaginationReady() reads them again,
    // including the page index. Without one, the stored tops still hold and looking up the new
    // page is enough.
    if (repaginated) {
      handlePaginationReady();
    } else if (m_pagePixelTops && m_currentPageIndex >= 1 &&
               m_currentPageIndex <= m_pageBoundaryCount) {
      m_currentPixelPosition = m_pagePixelTops[m_currentPageIndex - 1];
    }
  } else {
    // Reached at the edge of the window or with delta 0: the page stays, is redrawn and is listed
    // again below.
    gtk_widget_queue_draw(m_webView);
  }
  if (m_pageByteOffsets && m_currentPageIndex >= 1 && m_currentPageIndex <= m_pageBoundaryCount)
    m_offset = m_pageByteOffsets[m_currentPageIndex - 1];
  foliolens_message(MSG_DEBUG, __func__,
                    "Turn Page m_currentPageIndex = %d m_lineOffsetDataCount = %d m_offset = %d",
                    m_currentPageIndex, m_pageBoundaryCount - 1, m_offset);
  // A repaginated page has already been listed by handlePaginationReady(); listing it here too
  // would send it twice.
  if (!repaginated) {
    getElementsForPage(m_pageElementWriter, 0);
    finishElementForPage(m_pageElementWriter);
  }
  m_backwardEndByte = 0;
  return 0;
}

// Returns where the current page must end so that it does not repeat text of the page given
// before. For a page from 800 to 1600 with the given page's first node at 1500, the result is
// 1500. A top outside the page, or a failed lookup, leaves pageEnd as it is.
int FolioLens::endBeforePageGiven(int pageEnd) {
  // Going back onto a page that starts a section lays the pages out again
  // from that start, and the page can then reach into the one given.
  WebCore::DocumentHelperImpl* helper = documentHelper();
  WebCore::Document* document = webkit_web_view_get_dom_document(webKitWebView());
  if (m_backwardEndByte <= 0 || !helper || !document) return pageEnd;
  // The location holds a node index in x and a position within that node in y. It is owned here
  // and freed on return.
  std::unique_ptr<WebCore::IntPoint> location(
      helper->getNodeLocation(m_backwardEndByte, document->startCount()));
  WebCore::Node* node = location ? document->nodeWithAbsIndex(location->x) : nullptr;
  if (!node) return pageEnd;
  const int top = helper->getAbsoluteYForNode(node, location->y);
  if (top <= m_currentPixelPosition || top >= pageEnd) return pageEnd;
  // Read by the next turnPage(), which then knows that text may follow the end it sent even if the
  // page's range has not changed.
  m_listedShort = true;
  foliolens_message(MSG_DEBUG, __func__,
                    "The page given starts at %d: the page ends there, not at %d", top, pageEnd);
  return top;
}

// Handles a page that holds more after a new layout than was sent. If 1000-1400 was sent and the
// page now reaches 1450, going to the next page would skip 1401-1450, so pagination restarts at
// the first unsent position. Returns false when the page start differs or nothing is left over.
bool FolioLens::resumeAfterSentPage(int sentStart, int sentEnd, bool sentShort) {
  // The listing after the last layout gives the current page's extent now;
  // a page given short of the next page's top continues after its end too.
  if (sentEnd <= 0 || m_pageRangeStart != sentStart || (m_pageRangeEnd == sentEnd && !sentShort) ||
      m_pageRangeEnd <= 0)
    return false;
  // The largest int stands for "nothing found". Elements of types 0 and 1 are considered, so a
  // table does not set the new start.
  int firstAfter = 2147483647;
  for (int i = 0; i < m_elementCount; ++i) {
    const RenderElement& e = m_elements[i];
    if ((e.type == 0 || e.type == 1) && e.startPos > sentEnd)
      firstAfter = std::min(firstAfter, e.startPos);
  }
  if (firstAfter == 2147483647) return false;
  foliolens_message(MSG_DEBUG, __func__,
                    "The page given ended at %d, laid out again it ends at %d: paginate from %d",
                    sentEnd, m_pageRangeEnd, firstAfter);
  m_offset = firstAfter;
  // Has to be false before triggerPagination(), which would otherwise ignore the offset just set.
  m_newSkeleton = false;
  triggerPagination();
  handlePaginationReady();
  return true;
}

// Jumps to a byte position. The fragment is fetched before the window is cleared, so an invalid
// position leaves the window and m_offset as they are. Returns 0, the provider's code, or -1 when
// no fragment came back.
int FolioLens::gotoBytePosition(int byteOffset) {
  foliolens_message(MSG_DEBUG, __func__, "FolioLens: request to go to position %d", byteOffset);
  m_forward = true;
  resetSelectTable();
  ManagedPtr<IFragment> fragment;
  const int code = m_fragProvider.get()
                       ? m_fragProvider->getFragment(fragment, static_cast<uint32_t>(byteOffset))
                       : -1;
  if (code != 0 || !fragment.get()) {
    foliolens_message(MSG_ERROR, __func__, "INVALID POSITION: %d", byteOffset);
    return code ? code : -1;
  }
  // Read before clearFragInformation(), since the id comes from the list of loaded fragments.
  const int skeleton = fragLoader_getFragListSkeletonId(&m_fragLists);
  clearFragInformation();
  m_offset = byteOffset;
  m_startOrEndOfBookNonRenderable = false;
  if (static_cast<int>(fragment->getSkeletonId()) != skeleton) {
    m_pendingFragment = fragment;
    return gotoFragment();
  }
  const double start = now();
  m_loadingFragments = true;
  // The skeleton is already in the view, so the fragment goes straight into the document without a
  // new load. The loading flag around it keeps handleResourceCountDecrease() from paginating in
  // between.
  fragLoader_insertFrag(webKitWebView(), m_domDocument, fragment, &m_fragLists, m_offset, false);
  m_loadingFragments = false;
  m_pendingRequest.profile.tDomOperation += now() - start;
  m_paginationArmed = false;
  paginateCurrentView();
  return 0;
}

// A position link ends in gotoBytePosition(), and a resource link opens the image viewer in the
// current view. A null link, a missing provider and other link types do nothing and return 0.
int FolioLens::jumpToLink(const char* link) {
  resetSelectTable();
  foliolens_message(MSG_DEBUG, __func__, "jump to link %s", link ? link : "");
  if (!link || !m_fragProvider.get()) return 0;
  const auto type = m_fragProvider->getLinkType(link);
  if (type == Tavo8SDK::IContentProvider::LINK_TYPE_POSITION) {
    ManagedPtr<IFragment> fragment;
    // The fragment serves as a check that the target exists; the jump itself uses the byte
    // position.
    int code = m_fragProvider->getFragmentForLink(fragment, link);
    if (code != 0 || !fragment.get()) return code ? code : -1;
    uint32_t position = 0;
    code = m_fragProvider->getPositionForLink(position, link);
    if (code != 0) return code;
    return gotoBytePosition(static_cast<int>(position));
  }
  if (type == Tavo8SDK::IContentProvider::LINK_TYPE_RESOURCE) {
    foliolens_message(MSG_DEBUG, __func__, "resource type");
    m_imageViewerActive = true;
    // Stored before the scripts are built; the viewer is set up first and the image loaded into it
    // afterwards.
    m_imageResourcePath = link;
    runScript("Image View", imageViewerScript());
    runScript("Load Image", loadImageScript());
    m_paginationArmed = false;
    paginateCurrentView();
  }
  return 0;
}

// Shows another part of a page that is wider than the screen and lists it from there. An unchanged
// position returns at once without a new listing.
void FolioLens::scrollHorizontally(int position) {
  if (position == m_sideScrollPosition) return;
  m_sideScrollPosition = position;
  WebKitWebView* view = webKitWebView();
  if (isHorizontal()) {
    webkit_web_view_set_scroll_position(view, position, m_currentPixelPosition);
    foliolens_message(MSG_DEBUG, __func__, "FolioLens scroll to position %d , %d ", position,
                      m_currentPixelPosition);
    foliolens_message(MSG_DEBUG, __func__, "web content width is %d, m_w is %d, m_x is %d",
                      webkit_web_view_get_contents_width(view), m_w, m_x);
  } else {
    // Vertical pages advance to the left, so the page position becomes a negative x: page top 1200
    // and side position 300 scroll to -1200, 300.
    webkit_web_view_set_scroll_position(view, -m_currentPixelPosition, position);
    foliolens_message(MSG_DEBUG, __func__, "FolioLens scroll to position %d , %d ",
                      -m_currentPixelPosition, position);
    foliolens_message(MSG_DEBUG, __func__, "web content height is %d, m_h is %d, m_y is %d",
                      webkit_web_view_get_contents_height(view), m_h, m_y);
  }
  getElementsForPage(m_pageElementWriter, position);
  finishElementForPage(m_pageElementWriter);
  // A sideways listing is not a full page, so its range is cleared; with an end of 0,
  // resumeAfterSentPage() does not continue from it.
  m_pageRangeStart = m_pageRangeEnd = 0;
}

void FolioLens::handleResourceCountDecrease() {
  if (onBackground) return;
  foliolens_message(MSG_DEBUG, __func__, "Resource Count Decreased");
  m_paginationArmed = false;
  if (resourceLoaded()) {
    // The growth loop runs the main loop itself, so this can be called in the middle of it.
    // Pagination is left to that loop then, which paginates after the resources have had their
    // turn.
    if (!m_loadingFragments) paginateCurrentView();
    gtk_widget_queue_draw(m_webView);
  }
}

void FolioLens::notify_resouce_count_decrease_cb(GtkWidget*, gpointer) {
  // The callback may arrive when no reader exists, so the shared pointer is tested first.
  if (s_folioLens) s_folioLens->handleResourceCountDecrease();
}
