// The page output of the reflowable reader: the render tree as elements,
// the listing of the current page into the element list, the page image
// and the render setting string.
#include <cstring>
#include <string>
#include <vector>

#include "hooks/BElement.h"
#include "hooks/DocumentHelperImpl.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"
#include "server/reader/RenderElement.h"

using Tavo8SDK::IWord;
using Tavo8SDK::IWordIterator;
using Tavo8SDK::ManagedPtr;

namespace {

// The UTF-8 string is a temporary, so its bytes are copied into the chunk. The result lives as
// long as the chunk's contents and must not be freed by itself.
const char* chunkText(GStringChunk* chunk, const WebCore::String& text) {
  return g_string_chunk_insert(chunk, WebCore::toUTF8(text).c_str());
}

}  // namespace

// Without a document helper the page counts as horizontal, so the geometry methods below still
// give an answer.
bool FolioLens::isHorizontal() const {
  const WebCore::DocumentHelperImpl* helper = documentHelper();
  return !helper || !helper->isVertical();
}
// Logical coordinates follow the reading direction: top and height run along the direction in
// which pages advance. An element with x 10, y 200, width 50 and height 20 has logical top 200 and
// bottom 220 on a horizontal page, but 10 and 60 on a vertical one.
int FolioLens::getLogicalTop(const RenderElement& e) const {
  return isHorizontal() ? e.y : e.x;
}
int FolioLens::getLogicalLeft(const RenderElement& e) const {
  return isHorizontal() ? e.x : e.y;
}
int FolioLens::getLogicalHeight(const RenderElement& e) const {
  return isHorizontal() ? e.height : e.width;
}
int FolioLens::getLogicalWidth(const RenderElement& e) const {
  return isHorizontal() ? e.width : e.height;
}
int FolioLens::getLogicalBottom(const RenderElement& e) const {
  return getLogicalTop(e) + getLogicalHeight(e);
}
int FolioLens::getLogicalRight(const RenderElement& e) const {
  return getLogicalLeft(e) + getLogicalWidth(e);
}
// The screen is swapped the same way: with m_w 600 and m_h 800 the logical height is 800 for
// horizontal text and 600 for vertical text.
int FolioLens::logicalScreenHeight() const {
  return isHorizontal() ? m_h : m_w;
}
int FolioLens::logicalScreenWidth() const {
  return isHorizontal() ? m_w : m_h;
}
int FolioLens::logicalScreenLeft() const {
  return isHorizontal() ? m_x : m_y;
}
int FolioLens::logicalScreenRight() const {
  return isHorizontal() ? m_x + m_w : m_y + m_h;
}
// Includes the screen's own origin, unlike logicalScreenHeight(), which is a bare extent.
int FolioLens::logicalScreenBottom() const {
  return isHorizontal() ? m_y + m_h : m_x + m_w;
}

// Returns the number of elements and hands the array to the caller, while the strings belong to
// the chunk. A null frame, chunk or out gives 0 and leaves *out untouched; an empty tree gives 0
// and sets *out to null.
int FolioLens::get_frame_elements(WebKitWebFrame* frame, RenderElement** out, GStringChunk* chunk,
                                  bool withInfo) {
  if (!frame) {
    foliolens_message(MSG_WARNING, __func__, "WEBKIT_IS_WEB_FRAME(frame)");
    return 0;
  }
  if (!chunk || !out) {
    foliolens_message(MSG_WARNING, __func__, "(strChunk != NULL)");
    return 0;
  }
  // Layout is brought up to date first, since the rectangles read below come from it.
  if (frame->view()) frame->view()->layout();
  std::vector<WebCore::BElement> elements;
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(frame, elements, m_languageOptions,
                                                             withInfo, 0);
  *out = elements.empty() ? nullptr : g_new0(RenderElement, elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    const WebCore::BElement& b = elements[i];
    RenderElement& e = (*out)[i];
    e.x = b.x(), e.y = b.y(), e.width = b.width(), e.height = b.height();
    e.type = b.type();
    e.startPos = b.startPos(), e.endPos = b.endPos();
    e.text = chunkText(chunk, b.strTxt());
    e.link = chunkText(chunk, b.strLnk());
    e.source = chunkText(chunk, b.strSrc());
    e.isSplitWord = b.isSplitWord();
    e.isHorizontal = b.writingMode() == 0 || b.writingMode() == 3;
  }
  return static_cast<int>(elements.size());
}

void FolioLens::getElementsForPage(IPageElementWriter* writer, int sideOffset) {
  const double start = now();
  getElementsForPageDo(writer, sideOffset);
  // Only off-screen content: list again with the view scrolled to it.
  if (m_externalScrollPending && writer == m_pageElementWriter && sideOffset == 0) {
    // The stray content's left edge becomes both the scroll position and the offset that
    // createElement() subtracts, so the second listing has it at the screen's left edge. The test
    // for offset 0 keeps a listing already requested at a side offset from being redirected.
    m_sideScrollPosition = m_externalElementLeft;
    webkit_web_view_set_scroll_position(webKitWebView(), m_sideScrollPosition,
                                        m_currentPixelPosition);
    getElementsForPageDo(writer, m_sideScrollPosition);
  }
  m_pendingRequest.profile.tElementObtain += now() - start;
}

// Cuts off the part before the screen edge and keeps the far edge in place: position -15 with
// extent 40 becomes position 0 with extent 25.
void FolioLens::clipIfOutlierElement(int& position, int& extent) {
  if (position < 0) {
    extent += position;
    position = 0;
  }
}

// Accepts a table that ends on this page or covers it from before its top to beyond its end. For a
// page from 800 to 1600, tables at 700-1000 and 700-1700 qualify; one at 900-1700 does not.
bool FolioLens::meetsTableConditions(const RenderElement& e, int pageEnd) {
  if (e.type != 2) return false;
  const int top = getLogicalTop(e), bottom = getLogicalBottom(e);
  return (m_currentPixelPosition < bottom && bottom <= pageEnd) ||
         (top < m_currentPixelPosition && bottom > pageEnd);
}

// Converts document coordinates to screen coordinates, taking m_currentPixelPosition as the page's
// top, and widens the byte range of the page by the element's positions.
void FolioLens::createElement(PageElement& out, const RenderElement& e, int sideOffset, int pageEnd,
                              int& rangeStart, int& rangeEnd) {
  const bool table = e.type == 2;
  const int left = logicalScreenLeft() + getLogicalLeft(e) - sideOffset;
  const int top = getLogicalTop(e), bottom = getLogicalBottom(e);
  int logicalHeight = getLogicalHeight(e);
  if (table) {
    // A table counts with its visible part: on a page from 800 to 1600, a table at 700-1000 gets
    // 1000 - 800 = 200. One that covers the whole page gets the full screen height instead.
    logicalHeight = std::min(bottom, pageEnd) - std::max(m_currentPixelPosition, top);
    if (top < m_currentPixelPosition && bottom > pageEnd) logicalHeight = logicalScreenHeight();
  }
  const int logicalWidth = getLogicalWidth(e);
  if (isHorizontal()) {
    out.x = left;
    // A table begun on an earlier page is moved to the page top, so its y is m_y. Other elements
    // keep their own y, and a negative result is trimmed by clipIfOutlierElement().
    out.y = (table ? std::max(m_currentPixelPosition, e.y) : e.y) - m_currentPixelPosition + m_y;
    out.height = logicalHeight;
    out.width = logicalWidth;
    clipIfOutlierElement(out.y, out.height);
  } else {
    out.y = left;
    // Vertical pages advance from right to left, so x is counted back from the right edge. An
    // element whose logical bottom lies 100 past the page start gets x = m_x + m_w - 100.
    const int d = table ? std::min(pageEnd, bottom) - m_currentPixelPosition
                        : std::min(logicalScreenHeight(), bottom - m_currentPixelPosition);
    out.x = logicalScreenBottom() - d;
    out.width = logicalHeight;
    out.height = logicalWidth;
    clipIfOutlierElement(out.x, out.width);
  }
  const char* text = e.text ? e.text : "";
  const char* lineFeed = std::strchr(text, '\n');
  // Text is cut at the first line feed, and the shortened copy goes into m_elementText. Without a
  // line feed the element shares the string of the render element, so that storage has to outlive
  // it.
  out.text = lineFeed ? g_string_chunk_insert_len(m_elementText, text, lineFeed - text) : text;
  // -1 stands for no link, or no provider to ask; 1 is a position in the book, 2 a resource and 3
  // any other type.
  out.linkType = -1;
  if (e.link && *e.link && m_fragProvider.get()) {
    switch (m_fragProvider->getLinkType(e.link)) {
      case Tavo8SDK::IContentProvider::LINK_TYPE_POSITION:
        out.linkType = 1;
        break;
      case Tavo8SDK::IContentProvider::LINK_TYPE_RESOURCE:
        out.linkType = 2;
        break;
      default:
        out.linkType = 3;
        break;
    }
  }
  out.linkTarget = e.link;
  out.imageSource = e.source;
  out.type = e.type;
  out.isHorizontal = e.isHorizontal;
  out.startPos = e.startPos;
  out.endPos = e.endPos;
  // -1 means that no start is known yet. A table met first leaves it at -1, so the start is taken
  // from the first element that is not a table; after that, smaller positions lower it.
  if (rangeStart == -1 && !table)
    rangeStart = e.startPos;
  else
    rangeStart = std::min(rangeStart, e.startPos);
  rangeEnd = std::max(rangeEnd, e.endPos);
}

// Decides whether two neighbouring pieces belong to one word. Character-based languages do not
// join, and complex segmentation relies on the split flag. Otherwise the positions must be
// adjacent and lie in the same word: with a word starting at 100, pieces ending at 104 and
// starting at 105 join, but not if a new word starts at 105.
bool FolioLens::shouldBeJoined(const PageElement& previous, const PageElement& current) {
  if (!m_languageOptions) return false;
  if (m_languageOptions->characterElements()) return false;
  if (m_languageOptions->complexSegmentation()) return previous.isSplitWord != 0;
  if (previous.endPos + 1 != current.startPos || !m_fragProvider.get()) return false;
  // The return value tells whether the lookup worked, and exists whether there was a word. A
  // failed lookup prevents joining, whereas two positions that both have no word are joined.
  auto wordAt = [this](int position, bool& exists, uint32_t& start) {
    ManagedPtr<IWordIterator> iterator;
    if (m_fragProvider->getWordIterator(iterator, static_cast<uint32_t>(position), true) != 0 ||
        !iterator.get())
      return false;
    exists = false;
    if (!iterator->hasNext()) return true;
    ManagedPtr<IWord> word;
    if (iterator->next(word) != 0 || !word.get()) return false;
    exists = true;
    start = word->getPosition();
    return true;
  };
  bool previousExists = false, currentExists = false;
  uint32_t previousStart = 0, currentStart = 0;
  if (!wordAt(previous.endPos, previousExists, previousStart)) return false;
  if (!wordAt(current.startPos, currentExists, currentStart)) return false;
  if (!previousExists) return !currentExists;
  return currentExists && previousStart == currentStart &&
         previousStart != static_cast<uint32_t>(current.startPos);
}

// Gives the pieces of one word the range of the whole word: 100-104 and 105-109 both become
// 100-109. Line breaks go between pieces but not after the last, and the vector is left empty for
// the next word.
void FolioLens::flushSplitElements(std::vector<PageElement>& pieces, IPageElementWriter* writer) {
  if (pieces.empty()) return;
  const int start = pieces.front().startPos, end = pieces.back().endPos;
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].startPos = start;
    pieces[i].endPos = end;
    writer->addElement(pieces[i]);
    if (i + 1 < pieces.size()) writer->addLineBreak();
  }
  pieces.clear();
}
