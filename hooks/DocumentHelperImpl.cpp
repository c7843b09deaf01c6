// The document hook's life cycle, the host's operations and the walk that
// collects the ranges of a pagination.
#include "hooks/DocumentHelperImpl.h"

#include <algorithm>
#include <memory>

#include "hooks/WhiteSpace.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/Settings.h"

namespace WebCore {

DocumentHelperImpl::DocumentHelperImpl() = default;
DocumentHelperImpl::~DocumentHelperImpl() = default;

FrameView* DocumentHelperImpl::frameView() const {
  Document* doc = document();
  return doc && doc->frame() ? doc->frame()->view() : nullptr;
}

RenderObject* DocumentHelperImpl::rendererOf(const Node* node) {
  return node ? renderers_.rendererOf(frameView(), node) : nullptr;
}

void DocumentHelperImpl::layOut() {
  if (FrameView* view = frameView()) view->layout();
}

// The view tracks every change the scripts make (tree, attributes, inline
// styles, sheets) and lays out again exactly then; laying an unchanged tree
// out again would give the same boxes, so nothing more is marked here.
void DocumentHelperImpl::markLayoutDirty() {}

// In vertical text the page extends along its width and the header is ignored, so both calls give
// the same number. In horizontal text a page height of 800 with a header of 40 gives 800 without
// it and 840 with it. The answer depends on vertical_, so a pagination must settle the writing
// mode before it asks.
int DocumentHelperImpl::logicalPageHeight(bool withHeader) const {
  FrameView* view = frameView();
  if (!view) return 0;
  if (vertical_) return view->pageWidth();
  return view->pageHeight() + (withHeader ? headerHeight_ : 0);
}

// The engine tells the hook of every layout; those a pagination makes
// itself are its own and start no pagination of their own.
void DocumentHelperImpl::PreProcess() {
  if (paginating_) return;
  if (shouldDeferPagination()) return;
  // The location is 0 while no page is current or the vectors are empty, so layouts before the
  // first pagination start nothing here. A current page that begins at byte 0 is not paginated
  // again from here either; Process has no such test and also does not look at the deferral.
  const int location = getCurrentPageByteLocation();
  if (location > 0) paginationWithCalculate(location, true);
}

void DocumentHelperImpl::Process() {
  if (!paginating_) paginationWithCalculate(getCurrentPageByteLocation(), true);
}

// Asking has a side effect: while paginations are deferred, the question itself records that one
// is owed, and flushPendingPagination acts on that record.
bool DocumentHelperImpl::shouldDeferPagination() {
  if (!paginationDeferred_) return false;
  paginationPending_ = true;
  return true;
}

void DocumentHelperImpl::flushPendingPagination() {
  // The deferral has to end before PreProcess runs, or PreProcess would defer once more and
  // paginate nothing. The loader is told of the completed layout even when PreProcess finds no
  // location to paginate from.
  paginationDeferred_ = false;
  if (paginationPending_) {
    PreProcess();
    Document* doc = document();
    if (doc && doc->frame() && doc->frame()->loader()) doc->frame()->loader()->postLayoutComplete();
  }
  paginationPending_ = false;
}

bool DocumentHelperImpl::paginationWithCalculate(int byteLocation, bool keepLocation) {
  // The guard puts back the value it found rather than false, so a pagination started inside
  // another one does not clear the outer one's flag. Being a destructor, it also covers the early
  // return on failure.
  struct Paginating {
    bool& flag;
    const bool was;
    explicit Paginating(bool& f) : flag(f), was(f) { flag = true; }
    ~Paginating() { flag = was; }
  } paginating(paginating_);
  refreshDocumentIfRuby();
  // A filler that already ends the document at the size this pagination
  // would give it stays: it adds nothing the pagination collects, and
  // taking it out and back costs two layouts of the whole document.
  const bool keepFiller = fillerFitsThePage();
  if (!keepFiller) removeWhiteSpaceFromDocument();
  const bool paginated = generatePaginationInfoByByteLocation(byteLocation);
  // The append comes before the result is tested, so a failed pagination gets its filler back too.
  if (!keepFiller) appendWhiteSpaceToDocument();
  if (!paginated) return false;
#ifdef LAYOUT_HOOKS_VIEWER
  // A fixed-layout document is one column: from the top of the document
  // to the end mark, starting at the first column's byte location.
  const Settings* settings = document()->frame() ? document()->frame()->settings() : nullptr;
  if (settings && settings->isFixedLayoutMode() && pageTops_.size() >= 2) {
    // Both values are copied into the list before the assignment replaces the vector, so reading
    // front and back here is sound. Tops of 12, 800 and 1600 become 12 and 1600, then 0 and 1600:
    // one page plus the terminal entry. All four vectors are cut alike to keep their lengths
    // equal.
    for (std::vector<int>* list :
         {&pageTops_, &pageStartByteLocations_, &pageFlags_, &pageOffsets_})
      *list = {list->front(), list->back()};
    pageTops_.front() = 0;
    pageOffsets_.front() = 0;
  }
#endif
  // Without keepLocation the last page becomes current. With three entries, two pages and the
  // terminal one, that is page 2.
  currentPage_ =
      keepLocation ? getPageNumberForStartByteLocation(byteLocation) : pageVectorSize() - 1;
  gotoPage(currentPage_);
  return true;
}

// True tells the caller that the turn asked for a new pagination. False covers both a turn that
// only scrolled and one that was refused, for a delta other than 1 or -1 or at either end. With
// four entries, forward works from pages 1 and 2, since page 3 is the last.
bool DocumentHelperImpl::changePageNumber(int delta) {
  const bool forward = delta == 1 && currentPage_ < pageVectorSize() - 1;
  const bool backward = delta == -1 && currentPage_ > 1;
  if (!forward && !backward) return false;
  currentPage_ += delta;
  headerHeight_ = 0;
  const int index = currentPage_ - 1;
  const bool forcedStart = index >= 0 && index < pageVectorSize() && (pageFlags_[index] & 1);
  // The first page and pages whose flags have the lowest bit set are cut anew, now without a
  // header height. Page 1 restarts from byte 0, whatever start its entry holds. For the others
  // currentPage_ must already be moved, because the byte location is read through it.
  if (currentPage_ == 1 || forcedStart) {
    paginationWithCalculate(currentPage_ == 1 ? 0 : getCurrentPageByteLocation(), true);
    return true;
  }
  gotoPage(currentPage_);
  return false;
}

// The scroll goes to the page in currentPage_, so callers set that first; the argument is only
// tested for being at least 1. The short page end is dropped even when nothing is scrolled.
void DocumentHelperImpl::gotoPage(int page) {
  shortPageEnd_ = 0;
  if (page < 1) return;
  FrameView* view = frameView();
  const int index = currentPage_ - 1;
  if (!view || index < 0 || index >= pageVectorSize()) return;
  const int top = pageTops_[index];
  // Logical rows of vertical text grow leftwards from the page's right edge, so a top of 600
  // scrolls to x = -600.
  view->setScrollPosition(vertical_ ? IntPoint{-top, 0} : IntPoint{0, top});
  view->repaintContentRectangle({0, 0, view->width(), view->height()}, true);
}

void DocumentHelperImpl::getPaginationInfo(int* tops, int* currentPage,
                                           int* startByteLocations) const {
  for (size_t i = 0; i < pageTops_.size(); ++i) {
    if (tops) tops[i] = pageTops_[i];
    if (startByteLocations) startByteLocations[i] = pageStartByteLocations_[i];
  }
  if (currentPage) *currentPage = currentPage_;
}

int DocumentHelperImpl::getCurrentPageByteLocation() const {
  const int index = currentPage_ - 1;
  if (currentPage_ <= 0 || index >= pageVectorSize()) return 0;
  return pageStartByteLocations_[index];
}

void DocumentHelperImpl::getLastPageInfo(int* byteLocation, int* top) const {
  if (pageTops_.empty()) return;
  if (byteLocation) *byteLocation = pageStartByteLocations_.back();
  if (top) *top = pageTops_.back();
}

bool DocumentHelperImpl::isElementOnPage(int y, int) const {
  // Page p begins at index p - 1 and ends before the top at index p, so a y equal to the next top
  // belongs to the next page. With rendered tops 0, 800 and 1600, page 2 takes rows 800 to 1599.
  // The first page has no upper bound, so content above its top still counts as its own.
  return (currentPage_ == 1 || y >= getTopOfRenderedPage(currentPage_ - 1)) &&
         (currentPage_ == pageVectorSize() || y < getTopOfRenderedPage(currentPage_));
}

int DocumentHelperImpl::getByteLocation(IntPoint* nodeLocation) {
  Document* doc = document();
  if (!nodeLocation || !doc) return 0;
  Node* node = doc->nodeWithAbsIndex(nodeLocation->x);
  return node ? node->location().x + nodeLocation->y : 0;
}

int DocumentHelperImpl::getByteLocation(Node* node, int offset) {
  return node ? node->location().x + offset : 0;
}

IntPoint* DocumentHelperImpl::getNodeLocation(int byteLocation, int startCount) {
  auto result = std::make_unique<IntPoint>();
  Document* doc = document();
  if (!doc) return result.release();
  Node* best = nullptr;
  int bestDistance = 0;
  for (Node* node = doc->firstChild(); node; node = node->traverseNextNode()) {
    const int x = node->location().x;
    const int distance = byteLocation - x;
    // The nearest node starting at or before the byte wins, and the first in document order among
    // equals. The second test leaves out nodes located at 0. For byte 500 and nodes at 0, 480, 480
    // and 510, the distance 500 is rejected, the first node at 480 is taken with distance 20, and
    // the second is not nearer. A byte location of 0 matches no node.
    if (distance >= 0 && distance < byteLocation && (!best || distance < bestDistance)) {
      best = node;
      bestDistance = distance;
    }
    // A node beyond the byte ends the walk only if it also lies at or past startCount; smaller
    // locations do not stop it.
    if (x > byteLocation && x >= startCount) break;
  }
  if (!best) return result.release();
  result->x = doc->nodeAbsIndex(best);
  result->y = 0;
  RenderObject* renderer = rendererOf(best);
  if (!best->isTextNode() || !renderer || !renderer->isText()) return result.release();
  // A text location snaps to the start of its line.
  int snapped = bestDistance, lastStart = 0, lastEnd = 0;
  bool matched = false, examined = false;
  for (InlineTextBox* box = static_cast<RenderText*>(renderer)->firstTextBox(); box && !matched;
       box = box->nextTextBox()) {
    const int start = textBoxByteOffset(best, box);
    const int end = textBoxByteOffset(best, box, true);
    if (start <= bestDistance && bestDistance < end) {
      snapped = start;
      matched = true;
    }
    lastStart = start, lastEnd = end, examined = true;
  }
  if (!matched && examined && bestDistance >= lastEnd) snapped = lastStart;
  result->y = snapped;
  return result.release();
}

bool DocumentHelperImpl::generatePaginationInfoByByteLocation(int startByte) {
  FrameView* view = frameView();
  Document* doc = document();
  if (!view || !doc) return false;
  // The writing mode and font size are read from renderers, so a layout must come first.
  // Everything below that works in logical coordinates relies on the vertical_ set from it.
  layOut();
  const RenderObject* body = rendererOf(doc->body());
  vertical_ = body && body->style().writingMode() == EWritingMode::VerticalRl;
  pageWidth_ = view->pageWidth();
  const float fontSize = body ? body->style().fontSize() : 0;
  // With a font size of 20, a dweller size of 0.5 and a top margin of 10, this gives 20 in
  // horizontal text and 10 in vertical text, where the margin is left out.
  marginDwellerHeight_ =
      static_cast<int>(fontSize * marginDwellerSize_) + (vertical_ ? 0 : physicalTopMargin_);
  preScanImagesInDocument();
  checkOrthogonalWritingModes();
  clearBothForPageBreaks();
  markLayoutDirty();
  // The three steps above may change the document, so the ranges have to be read from a fresh
  // layout.
  layOut();
  marginDwellers_.clear();
  PaginationRanges ranges;
  int startBlockTop = -1;
  collectRanges(ranges, startByte, startBlockTop);
  std::unique_ptr<IntPoint> location(getNodeLocation(startByte, doc->startCount()));
  int imageByte = 0, startRow = 0;
  if (Node* node = doc->nodeWithAbsIndex(location->x))
    startRow = getAbsoluteYForNode(node, location->y, imageByte);
  // A page that starts with a bordered block's first text starts at the
  // block's top, its border and padding with it, and from the asked byte:
  // the pages meet the one that ended before the block.
  if (startBlockTop >= 0 && startBlockTop < startRow) startRow = startBlockTop;
  // An image location before the asked byte moves the start back to it; 0 stands for none and a
  // later one is ignored.
  if (imageByte > 0 && imageByte < startByte) startByte = imageByte;
  // The copies are taken first because paginateRanges receives the ranges by non-const reference.
  collected_ = ranges;
  collectedDwellers_ = marginDwellers_;
  collectedStartRow_ = startRow;
  collectedStartByte_ = startByte;
  return paginateRanges(ranges, startByte, startRow, logicalPageHeight(false),
                        logicalPageHeight(true));
}

// The box counts characters in its own renderer's text, which for a first letter is not the node's
// main renderer. The index is therefore mapped to a DOM offset before the byte conversion. A box
// with start 5 and length 4 asks for index 5, or 8 for its last character; when the table is too
// short, the renderer's DOM start plus the index stands in.
int DocumentHelperImpl::textBoxByteOffset(Node* node, const InlineTextBox* box, bool last) {
  const auto* text = static_cast<const RenderText*>(box->renderer());
  const std::vector<unsigned>& offsets = text->domOffsets();
  unsigned index = box->start();
  if (last && box->len() > 0) index += box->len() - 1;
  const int character = index < offsets.size() ? static_cast<int>(offsets[index])
                                               : static_cast<int>(text->domStart() + index);
  return convertToByteOffsetInsideText(node, character, last);
}

void DocumentHelperImpl::addTextLines(Node* node, RenderText* text, PaginationRanges& ranges) {
  std::vector<InlineTextBox*> boxes;
  // First-letter boxes go in ahead of the rest, so the first range of the node, the one that may
  // take a block's top edge, is the letter's.
  if (RenderText* letter = renderers_.firstLetterOf(frameView(), node))
    for (InlineTextBox* b = letter->firstTextBox(); b; b = b->nextTextBox()) boxes.push_back(b);
  for (InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox()) boxes.push_back(b);
  const int location = node->location().x;
  int lastRange = -1;
  bool first = true;
  for (InlineTextBox* box : boxes) {
    const String& shown = static_cast<RenderText*>(box->renderer())->text();
    // Start and length are both clamped to the text, so a box reaching past its end is not read
    // beyond it. Boxes of white space alone give no range and cannot be the first or last line.
    const unsigned start = std::min<unsigned>(box->start(), shown.size());
    if (isWhiteSpace(shown.data() + start, std::min<unsigned>(box->len(), shown.size() - start)))
      continue;
    int top = 0, bottom = 0;
    getInlineTextPosition(box, top, bottom);
    const int mark = checkForEmphasisStyle(box, top, bottom);
    if (top < 0) top = 0;
    // A negative mark is a height above the line: -6 at top 100 records a dweller of height 6 at
    // row 100. It is recorded before a block edge can move the top, so it stays with the line
    // itself.
    if (mark < 0) marginDwellers_.emplace_back(top, -mark);
    if (first) {
      for (const EdgeExtension& e : edgeExtensions_)
        if (e.node == node && e.top) top = e.edge;
      first = false;
    }
    ranges.lines.emplace_back(top, bottom, location + textBoxByteOffset(node, box));
    ranges.raise(bottom);
    lastRange = static_cast<int>(ranges.lines.size()) - 1;
  }
  if (lastRange < 0) return;
  // Which line is last is known only after the loop, so the block's bottom edge is applied here.
  NodeVerticalRange& lastLine = ranges.lines[lastRange];
  for (const EdgeExtension& e : edgeExtensions_)
    if (e.node == node && !e.top) lastLine.bottom = e.edge;
  ranges.raise(lastLine.bottom);
}

// Each border becomes a thin line range carrying the byte location of the nearest content inside.
// A block at 200 with height 100 and borders of 3 gives 200 to 203 and 297 to 300. The edges are
// also queued, so that the first content's range starts at 200 and the last one's ends at 300. In
// vertical-rl text the right border comes first.
void DocumentHelperImpl::addBorderedBlock(Node* node, RenderBox* block, PaginationRanges& ranges,
                                          int startByte, int& startBlockTop) {
  const BoxEdges borders = block->borders();
  const float before = vertical_ ? borders.right : borders.top;
  const float after = vertical_ ? borders.left : borders.bottom;
  if (before <= 0 && after <= 0) return;
  const int top = getAbsoluteYForNode(node, 0);
  const int bottom = top + static_cast<int>(vertical_ ? block->width() : block->height());
  Node* first = nullptr;
  Node* last = nullptr;
  int byteLocation = 0;
  if (before > 0) {
    for (Node* n = node->traverseNextNode(node); n; n = n->traverseNextNode(node))
      if (isRenderableNode(n, byteLocation)) {
        first = n;
        break;
      }
    if (first) {
      const int width = static_cast<int>(before);
      ranges.lines.emplace_back(top, top + width, first->location().x);
      ranges.raise(top + width);
      // Blocks nested at one text: the outermost one's top (met first).
      if (startByte == byteLocation && startBlockTop < 0) startBlockTop = top;
    }
  }
  if (after > 0) {
    // The search runs backwards from the deepest last descendant and stops at the block itself, so
    // it finds the last renderable content in document order.
    Node* n = node->lastChild();
    while (n && n->lastChild()) n = n->lastChild();
    for (; n && n != node; n = n->traversePreviousNode(node))
      if (isRenderableNode(n, byteLocation)) {
        last = n;
        break;
      }
    if (last) {
      const int width = static_cast<int>(after);
      ranges.lines.emplace_back(bottom - width, bottom, last->location().x);
      ranges.raise(bottom);
    }
  }
  // Each node is searched for only if its border exists, so a block with a border on one side
  // alone gets its border range but no extension.
  if (first && last) {
    edgeExtensions_.push_back({first, top, true});
    edgeExtensions_.push_back({last, bottom, false});
  }
}

void DocumentHelperImpl::collectRanges(PaginationRanges& ranges, int startByte,
                                       int& startBlockTop) {
  Document* doc = document();
  // The queue holds raw node pointers, so it is emptied before and after the walk and none
  // outlives it.
  edgeExtensions_.clear();
  if (!doc) return;
  Node* body = doc->body();
  const RenderObject* bodyRenderer = rendererOf(body);
  const EWritingMode bodyMode =
      bodyRenderer ? bodyRenderer->style().writingMode() : EWritingMode::HorizontalTb;
  const int pageHeightWithHeader = logicalPageHeight(true);
  Node* node = doc->firstChild();
  while (node) {
    RenderObject* renderer = rendererOf(node);
    bool skip = false;
    if (renderer && renderer->isPositioned()) {
      skip = true;
    } else if (renderer) {
      // This must happen when the walk meets the block, ahead of its descendants: their text and
      // images look up the edges queued here.
      if (renderer->isRenderBlock() && !renderer->isInline() && !isInTable(node))
        addBorderedBlock(node, static_cast<RenderBox*>(renderer), ranges, startByte, startBlockTop);
      const String name = node->nodeName();
      const int location = node->location().x;
      // Orthogonal content lies inside the body: the root element may keep
      // the initial mode while the body turns vertical.
      if (node->isElementNode() && body && node != body && node->isDescendantOrSelf(body) &&
          renderer->style().writingMode() != bodyMode) {
        // Content in another writing mode is kept as one range and its children are passed over,
        // so its own lines are never offered as places to cut.
        int top = 0, bottom = 0;
        updateLogicalPosition(node, top, bottom);
        ranges.elements.emplace_back(top, bottom, location);
        ranges.raise(bottom);
        if (bottom - top == pageHeightWithHeader)
          marginDwellers_.emplace_back(top, marginDwellerHeight_);
        skip = true;
      } else if (name == u"DIV" &&
                 static_cast<Element*>(node)->getAttribute(u"data-NrvnPageBreak") == u"always") {
        ranges.forcedBreaks.push_back(getAbsoluteYForNode(node, 0));
      } else if (name == u"IMG") {
        int top = 0, bottom = 0;
        updateLogicalPosition(node, top, bottom);
        const int unclipped = bottom;
        // A clipping parent shortens the range but not the column: an image from 100 to 900
        // clipped at 500 is collected as 100 to 500, while the largest bottom still rises to 900.
        int clipped = 0;
        if (checkImageParentOverflow(renderer, clipped)) bottom = clipped;
        if (top < 0) top = 0;
        int byteLocation = location;
        if (!byteLocation)
          byteLocation = node->previousSibling() ? node->previousSibling()->location().y
                         : node->parentNode()    ? node->parentNode()->location().x
                                                 : 0;
        for (const EdgeExtension& e : edgeExtensions_)
          if (e.node == node) (e.top ? top : bottom) = e.edge;
        ranges.elements.emplace_back(top, bottom, byteLocation);
        ranges.raise(bottom);
        ranges.raise(unclipped);
      } else if (name == u"RUBY") {
        // Each run is one line from its annotation to its base, with the part above the base as a
        // dweller: top 100 and base top 108 give a height of 8. The children are skipped so that
        // their text is not collected a second time.
        for (RenderObject* run = nextRubyRun(renderer, nullptr); run;
             run = nextRubyRun(renderer, run)) {
          int top = 0, bottom = 0, baseTop = 0;
          getRubyPosition(run, top, bottom, baseTop);
          ranges.lines.emplace_back(top, bottom, location);
          ranges.raise(bottom);
          marginDwellers_.emplace_back(top, baseTop - top);
        }
        skip = true;
      } else if (name == u"HR") {
        int top = 0, bottom = 0;
        updateLogicalPosition(node, top, bottom);
        ranges.elements.emplace_back(top, bottom, location);
        ranges.raise(bottom);
      } else if (node->isTextNode() && renderer->isText() &&
                 !static_cast<CharacterData*>(node)->data().empty()) {
        addTextLines(node, static_cast<RenderText*>(renderer), ranges);
      }
    }
    node = getNextNodeToTraverse(node, skip);
  }
  edgeExtensions_.clear();
}

Node* DocumentHelperImpl::getNextNodeToTraverse(const Node* node, bool skipChildren) {
  if (!node) return nullptr;
  return skipChildren ? node->traverseNextSibling() : node->traverseNextNode();
}

}  // namespace WebCore
