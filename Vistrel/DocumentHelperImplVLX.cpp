#include "Vistrel/DocumentHelperImplVLX.h"

#include <algorithm>

namespace WebCore {

DocumentHelperImplVLX::DocumentHelperImplVLX() = default;
DocumentHelperImplVLX::~DocumentHelperImplVLX() = default;

void DocumentHelperImplVLX::setColumnCount(int count) {
  columnCount_ = std::max(count, 1);
}

void DocumentHelperImplVLX::setPageNumber(int page) {
  pageNumber_ = page;
  currentPage_ = page * columnCount_;
}

void DocumentHelperImplVLX::getPaginationInfo(int* tops, int* page, int* byteLocations) const {
  for (size_t i = 0; i < pageTopList_.size(); ++i) {
    if (tops) tops[i] = pageTopList_[i];
    if (byteLocations) byteLocations[i] = pageStartList_[i];
  }
  if (page) *page = pageNumber_;
}

bool DocumentHelperImplVLX::changeColumnNumber(int delta) {
  return DocumentHelperImpl::changePageNumber(delta);
}

bool DocumentHelperImplVLX::paginationWithCalculate(int byteLocation, bool keepPosition) {
  paginatedByteLocation_ = byteLocation;
  if (!DocumentHelperImpl::paginationWithCalculate(byteLocation, keepPosition)) return false;
  // Back from the last column so that the last page ends with it.
  if (!keepPosition)
    for (int i = 1; i < columnCount_; ++i) DocumentHelperImpl::changePageNumber(-1);
  rebuildPageLists();
  return true;
}

void DocumentHelperImplVLX::rebuildPageLists() {
  pageTopList_.clear();
  pageStartList_.clear();
  pageNumber_ = 1;
  const int entries = pageVectorSize();
  if (entries == 0) return;
  const int current = std::clamp(currentPage_, 1, std::max(entries - 1, 1));
  for (int i = current - 1; i < entries - 1; i += columnCount_) {
    pageTopList_.push_back(pageTops_[i]);
    pageStartList_.push_back(pageStartByteLocations_[i]);
  }
  pageTopList_.push_back(pageTops_.back());
  pageStartList_.push_back(pageStartByteLocations_.back());
  for (int j = current - 1 - columnCount_; j > 0; j -= columnCount_) {
    pageTopList_.insert(pageTopList_.begin(), pageTops_[j]);
    pageStartList_.insert(pageStartList_.begin(), pageStartByteLocations_[j]);
    ++pageNumber_;
  }
  if (current != 1) {
    pageTopList_.insert(pageTopList_.begin(), pageTops_[0]);
    pageStartList_.insert(pageStartList_.begin(), pageStartByteLocations_[0]);
    ++pageNumber_;
  }
}

bool DocumentHelperImplVLX::changePageNumber(int delta) {
  const bool forward = delta == 1 && pageNumber_ < pageListSize() - 1;
  const bool backward = delta == -1 && pageNumber_ > 1;
  if (!forward && !backward) return false;
  // As the lists stood before the move: the page it leaves and the one it
  // goes to.
  const int left = pageStartList_[static_cast<size_t>(pageNumber_ - 1)];
  const int target = pageStartList_[static_cast<size_t>(pageNumber_ - 1 + delta)];
  // A column move that paginates again rebuilds the page lists on the way.
  bool repaginated = false, lastMoveRepaginated = false;
  for (int i = 0; i < columnCount_; ++i) {
    lastMoveRepaginated = DocumentHelperImpl::changePageNumber(delta);
    repaginated = lastMoveRepaginated || repaginated;
  }
  if (!repaginated) {
    pageNumber_ += delta;
    return false;
  }
  if (columnCount_ > 1 && (forward || currentPage_ > 1)) {
    // A move that paginated from a column starting after a forced break
    // made that column start a page: with several columns a page it was
    // not the first column of would show again on the page after it. The
    // pages are laid out again so that the one reached meets the one left:
    // forwards it starts where the page left ended, backwards it ends where
    // the page left started. (Back at the first column the document is
    // paginated from its start, and its first page is a full one.)
    paginationWithCalculate(forward ? target : left, true);
    if (backward) {
      const int column = std::max(currentPage_ - columnCount_, 1);
      currentPage_ = column;
      pageNumber_ = std::max(pageNumber_ - 1, 1);
      gotoPage(currentPage_);
    }
    return true;
  }
  const int index = std::clamp(pageNumber_ - 1, 0, std::max(pageListSize() - 1, 0));
  const int start = pageStartList_.empty() ? 0 : pageStartList_[index];
  // The last column move paginated from this very page start: the lists
  // already hold what a second pagination would give.
  if (!lastMoveRepaginated || start != paginatedByteLocation_) paginationWithCalculate(start, true);
  return true;
}

void DocumentHelperImplVLX::resetColumnCache(int column, int columnIndex, int pageIndex) {
  cachedColumn_ = column;
  cachedColumnIndex_ = columnIndex;
  cachedPageIndex_ = pageIndex;
}

void DocumentHelperImplVLX::getColumnAndYDiff(int y, int& column, int& yDiff, int& restInColumn,
                                              int& nextColumnTop) {
  if (columnCount_ == 1) return;
  yDiff = restInColumn = nextColumnTop = 0;
  const std::vector<int>& tops = pageTops_;
  const int entries = pageVectorSize();
  const int pages = pageListSize();
  column = cachedColumn_;
  int i = cachedColumnIndex_, p = cachedPageIndex_;
  if (i < 0 || i >= entries - 2) column = 1, i = 0, p = 0;
  // Walk from the cached column to the one holding y, counting columns
  // within their pages.
  while (i >= 0 && i < entries - 2 && !(tops[i] <= y && y < tops[i + 1])) {
    if (tops[i + 1] <= y) {
      ++i;
      if (p + 1 < pages && tops[i] == pageTopList_[p + 1]) {
        column = 1;
        ++p;
      } else {
        ++column;
      }
    } else if (i >= 1 && tops[i] > y) {
      const bool leavesPage = p >= 0 && p < pages && tops[i] == pageTopList_[p];
      --i;
      if (leavesPage) {
        column = columnCount_;
        --p;
      } else {
        --column;
      }
    } else {
      break;
    }
  }
  const int first = i + 1 - column;
  if (column >= 2 && first >= 0 && first < entries && i < entries) yDiff = tops[i] - tops[first];
  resetColumnCache(column, i, p);
  if (i >= 0 && i < entries - 1) restInColumn = tops[i + 1] - y;
  if (i >= 0 && i < entries - 2) nextColumnTop = tops[i + 1];
}

}  // namespace WebCore
