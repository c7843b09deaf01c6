// The listing of the current page: which elements of the layout lie on it,
// in page coordinates, grouped into lines, with split words joined, the
// page availability and the table status.
#include <cstring>
#include <string>
#include <vector>

#include "hooks/DocumentHelperImpl.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/PreDecodeImage.h"
#include "server/reader/FolioLens.h"
#include "server/reader/RenderElement.h"

namespace {

// The largest int, meaning that no element beyond the side has been met; any real left edge then
// wins the std::min.
constexpr int kNoExternalLeft = 2147483647;
constexpr char kEmbedPrefix[] = "brevel:embed:";
// The 13 characters of the prefix and the 4 that follow it; shorter sources are not queued.
constexpr size_t kImageIdLength = 17;

// The state of one listing between elements.
struct ListingState {
  // The band of the line being filled. A lineTop of 0 means that no line has begun, so the next
  // element cannot count as being on the same line.
  int lineTop = 0, lineHeight = 0, lineBottom = 0;
  int writtenInLine = 0;
  std::string tableStatus;
  // Parts of a split word collected until the word is complete. The newest element is not here but
  // in previous.
  std::vector<PageElement> pieces;
  bool first = true;
  bool newLine = false;
  bool resetTable = true;
  bool nonTableSeen = false;
  bool inTable = false;
  int tableBottom = 0;
  bool haveListed = false;
  PageElement previous;
};

}  // namespace

void FolioLens::queueNeighbourImage(const RenderElement& e, int pageEnd) {
  if (e.type != 1 || m_pageBoundaryCount <= 2 || !e.source) return;
  if (std::strncmp(e.source, kEmbedPrefix, sizeof kEmbedPrefix - 1) != 0) return;
  if (std::strlen(e.source) < kImageIdLength) return;
  const std::string id(e.source, kImageIdLength);
  const int top = getLogicalTop(e);
  // Reached only for images that were not listed. On a forward turn those starting within the
  // page's span go to the front of the queue and those above it to the back; a backward turn swaps
  // the two.
  if (top >= m_currentPixelPosition && top < pageEnd) {
    if (m_forward)
      preDecodeImage_prependImageWithId(id.c_str());
    else
      preDecodeImage_appendImageWithId(id.c_str());
  } else if (m_currentPageIndex >= 2 && top < m_currentPixelPosition) {
    if (m_forward)
      preDecodeImage_appendImageWithId(id.c_str());
    else
      preDecodeImage_prependImageWithId(id.c_str());
  }
}

int FolioLens::listingPageEnd() const {
  if (m_currentPageIndex < 1) return m_currentPixelPosition + logicalScreenHeight();
  // The entry at the current index is the top of the next page: with tops 0, 780, 1560 and index
  // 1, the page ends at 780. For the last entry the end is at least one full screen below the page
  // start: index 2 with a screen of 800 gives max(1560, 1580) = 1580.
  int end = m_pagePixelTops && m_currentPageIndex < m_pageBoundaryCount
                ? m_pagePixelTops[m_currentPageIndex]
                : 0;
  if (m_pageBoundaryCount == m_currentPageIndex + 1 || m_pageBoundaryCount < 2)
    end = std::max(end, m_currentPixelPosition + logicalScreenHeight());
  return end;
}

void FolioLens::getElementsForPageDo(IPageElementWriter* writer, int sideOffset) {
  if (!writer) return;
  // createElement gets both by reference and may move them. If nothing is listed they stay at
  // m_offset.
  int rangeStart = m_offset, rangeEnd = m_offset;
  if (m_pendingRequest.skipRendering) {
    foliolens_message(MSG_DEBUG, __func__, "##### Element skipped as requested #####");
    writer->beginNewPage();
    writer->addPageAvail(false, false);
    writer->endCurrentPage();
    return;
  }
  // Cleared before the page end is worked out, because the value is read afterwards, for the
  // helper and for each element's page test.
  m_listedShort = false;
  const int pageEnd = readerMode(webKitWebView()) == 1
                          ? endBeforePageGiven(listingPageEnd())
                          : m_currentPixelPosition + logicalScreenHeight();
  foliolens_message(MSG_DEBUG, __func__,
                    "page start %d page end %d and total element is %d sideOffset is %d",
                    m_currentPixelPosition, pageEnd, m_elementCount, sideOffset);
  writer->beginNewPage();
  ListingState s;
  m_pageRangeStart = m_pageRangeEnd = 0;
  updateHelper();
  WebCore::DocumentHelperImpl* helper = documentHelper();
  // The page image ends where the listing does.
  if (helper) helper->setShortPageEnd(m_listedShort ? pageEnd : 0);
  preDecodeImage_clearImages();

  for (int i = 0; i < m_elementCount; ++i) {
    const RenderElement& e = m_elements[i];
    const int top = getLogicalTop(e), bottom = getLogicalBottom(e);
    // A page held above the page given lists nothing from its top on.
    const bool onPage =
        (helper && helper->isElementOnPage(top, pageEnd) && !(m_listedShort && top >= pageEnd)) ||
        (!helper && top >= m_currentPixelPosition && top < pageEnd) ||
        meetsTableConditions(e, pageEnd);
    if (!onPage) {
      queueNeighbourImage(e, pageEnd);
      continue;
    }
    if (e.type == 2) {
      s.inTable = true;
      s.tableBottom = bottom;
    } else if (s.inTable && bottom > s.tableBottom) {
      s.inTable = false;
    }
    // The element lies wholly beyond a side edge. The smallest left edge is kept for a horizontal
    // scroll; only elements in a table are dropped, the others are still listed.
    if (getLogicalLeft(e) > logicalScreenWidth() || getLogicalRight(e) < 0) {
      if (!m_externalScrollPending)
        m_externalElementLeft = std::min(m_externalElementLeft, getLogicalLeft(e));
      if (s.inTable) continue;
    }
    const int lineEnd = s.lineTop + s.lineHeight;
    const int elementBottom = (e.type == 5 || e.type == 6) ? s.lineBottom : bottom;
    s.lineBottom = elementBottom;
    // Same line means that the element fits inside the band or encloses it. For a line from 100 to
    // 130, 105..125 and 90..140 belong to it, while 110..140 starts a new one. Types 5 and 6
    // borrow the bottom of the element before them.
    const bool sameLine = s.lineTop != 0 && ((elementBottom <= lineEnd && top >= s.lineTop) ||
                                             (elementBottom >= lineEnd && top <= s.lineTop));
    if (!sameLine) {
      if (e.type == 0) {
        s.lineTop = top;
        s.lineHeight = getLogicalHeight(e);
      }
      if (s.writtenInLine > 0) {
        s.newLine = true;
        s.writtenInLine = 0;
      }
    }
    PageElement current;
    createElement(current, e, sideOffset, pageEnd, rangeStart, rangeEnd);
    if (e.type == 2) {
      // One hex digit per table tells which sides are cut off: 1 above, 2 below, 4 left, 8 right.
      // A table starting above the page and running past the right edge gives 1 + 8, written as 9.
      int digit = 0;
      if (top < m_currentPixelPosition) digit += 1;
      if (bottom > pageEnd) digit += 2;
      if (getLogicalLeft(e) < logicalScreenLeft()) digit += 4;
      if (getLogicalRight(e) > logicalScreenRight()) digit += 8;
      s.tableStatus += "0123456789ABCDEF"[digit];
      // The selected table is on this page, so its selection survives; otherwise finishListing
      // resets it.
      if (e.startPos == m_selectTableOffset) s.resetTable = false;
    } else {
      s.nonTableSeen = true;
    }
    current.isSplitWord = e.isSplitWord;
    // Writing lags one element behind, since only the next element shows whether the previous one
    // is part of a split word. A joined piece is held back and its line break dropped; otherwise
    // the collected pieces or the single element go out, followed by the break.
    if (!s.first) {
      if (s.newLine && shouldBeJoined(s.previous, current)) {
        s.pieces.push_back(s.previous);
      } else if (!s.pieces.empty()) {
        s.pieces.push_back(s.previous);
        flushSplitElements(s.pieces, writer);
        if (s.newLine) writer->addLineBreak();
      } else {
        writer->addElement(s.previous);
        if (s.newLine) writer->addLineBreak();
      }
      s.newLine = false;
    } else if (e.type == 0 && i > 0) {
      // If the first listed element shares its start position with the one before it in the
      // layout, the page begins in the middle of a run, and m_saveCache becomes false.
      m_saveCache = e.startPos != m_elements[i - 1].startPos;
    }
    ++s.writtenInLine;
    s.previous = current;
    s.first = false;
    s.haveListed = true;
  }
  finishListing(writer, s.haveListed, s.nonTableSeen, s.resetTable, s.previous, s.pieces,
                s.tableStatus, rangeStart, rangeEnd);
}

void FolioLens::finishListing(IPageElementWriter* writer, bool haveListed, bool nonTableSeen,
                              bool resetTable, const PageElement& last,
                              std::vector<PageElement>& pieces, const std::string& tableStatus,
                              int rangeStart, int rangeEnd) {
  bool placeholder = false;
  if (m_elementCount > 0 && !nonTableSeen) {
    foliolens_message(MSG_DEBUG, __func__,
                      "Elements present but not visible; adding placeholder for empty page!");
    placeholder = true;
  }
  if (resetTable) resetSelectTable();
  if (writer == m_pageElementWriter && isHorizontal() && m_externalElementLeft < kNoExternalLeft &&
      !nonTableSeen && !m_externalScrollPending) {
    foliolens_message(MSG_DEBUG, __func__,
                      "No visible content, trying to scroll horizontally by %d",
                      m_externalElementLeft);
    // Returns with the page unfinished and m_elementContent unchanged. The flag and the left edge
    // stay set, so the next listing does not enter this branch again and reports the displacement.
    m_externalScrollPending = true;
    return;
  }
  if (placeholder) {
    PageElement p;
    p.type = 7;
    // The byte just before the next page: an offset of 5200 gives 5199.
    const int byte = m_pageByteOffsets && m_currentPageIndex < m_pageBoundaryCount
                         ? m_pageByteOffsets[m_currentPageIndex] - 1
                         : m_offset;
    p.startPos = p.endPos = byte;
    p.text = p.linkTarget = p.imageSource = "";
    p.linkType = -1;
    p.isHorizontal = 1;
    writer->addElement(p);
  }
  // The loop leaves its last element unwritten, so it goes out here, as the final piece of a split
  // word if pieces are waiting.
  if (haveListed) {
    if (!pieces.empty()) {
      pieces.push_back(last);
      flushSplitElements(pieces, writer);
    } else {
      writer->addElement(last);
    }
  }
  writer->addPageAvail(checkPageAvail(false, rangeStart), checkPageAvail(true, rangeEnd));
  writer->addTableAvail(tableStatus);
  if (m_externalScrollPending) {
    foliolens_message(MSG_DEBUG, __func__, "Adding x displacement of external element to response");
    if (auto* ssv = dynamic_cast<SSVPageElementStrWriter*>(writer))
      ssv->addExtElementPos(m_externalElementLeft);
  }
  writer->endCurrentPage();
  // The content can be taken only after endCurrentPage has closed the page. With another kind of
  // writer m_elementContent keeps its old value.
  if (auto* ssv = dynamic_cast<SSVPageElementStrWriter*>(writer))
    m_elementContent = ssv->getContent();
  m_pageRangeStart = rangeStart;
  m_pageRangeEnd = rangeEnd;
  m_externalScrollPending = false;
  m_externalElementLeft = kNoExternalLeft;
  foliolens_message(MSG_DEBUG, __func__, "[Page Location Range: %d->%d]", rangeStart, rangeEnd);
}
