// The viewer's document hook: the base hook paginates the document into
// column-sized pieces (its pages are columns here) and this hook groups them
// into pages of columnCount columns, turns pages column by column and tells
// in which column of its page a laid-out y falls.
//
// Page lists: the top of every page's first column and its start byte
// location, each followed by the base's end mark. The current column always
// starts a page; the pages before it hold columnCount columns each, except
// the first, which holds those left over at the start of the document.
//
// Threads: the engine's thread only, like the base hook.
#pragma once

#include <vector>

#include "hooks/DocumentHelperImpl.h"

namespace WebCore {

class DocumentHelperImplVLX : public DocumentHelperImpl {
 public:
  DocumentHelperImplVLX();
  ~DocumentHelperImplVLX() override;

  // Counts below 1 are taken as 1.
  void setColumnCount(int count);
  int columnCount() const { return columnCount_; }
  // The base's current column (1-based).
  int columnNumber() const { return currentPage_; }
  // The page, and the base's current column set to page x columnCount.
  void setPageNumber(int page);
  int pageNumber() const { return pageNumber_; }
  int paginatedByteLocation() const { return paginatedByteLocation_; }
  const std::vector<int>& pageTopList() const { return pageTopList_; }
  const std::vector<int>& pageStartList() const { return pageStartList_; }
  int pageListSize() const { return static_cast<int>(pageTopList_.size()); }
  // Copies pageListSize() tops and start byte locations (each array may be
  // null) and the current page.
  void getPaginationInfo(int* tops, int* page, int* byteLocations) const;

  // One column forward (+1) or back (-1), as the base turns a page.
  bool changeColumnNumber(int delta);
  // One page forward (+1) or back (-1): true when the turn paginated the
  // document again, false when it did not or was refused (no change).
  bool changePageNumber(int delta) override;
  // Paginates into columns and rebuilds the page lists; the column starting
  // at byteLocation (keepPosition) or the last page becomes current.
  bool paginationWithCalculate(int byteLocation, bool keepPosition) override;

  // The column of the current page that y falls in (1-based) and how far
  // that column lies below the page's first one (yDiff), the room below y
  // in it and the next column's top. With one column per page the outputs
  // are left as the caller set them.
  void getColumnAndYDiff(int y, int& column, int& yDiff, int& restInColumn, int& nextColumnTop);
  // Forgets the last column found (the reader view does so before every
  // refresh of a page's elements).
  void resetColumnCache(int column = 1, int columnIndex = 0, int pageIndex = 0);

 protected:
  // Rebuilds the page lists around the base's current column.
  void rebuildPageLists();

 private:
  std::vector<int> pageTopList_;
  std::vector<int> pageStartList_;
  int pageNumber_ = 0;
  int columnCount_ = 1;
  int paginatedByteLocation_ = 0;
  int cachedColumn_ = 1;
  int cachedColumnIndex_ = 0;
  int cachedPageIndex_ = 0;
};

}  // namespace WebCore
