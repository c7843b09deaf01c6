// Cutting the collected ranges into pages through the position map.
//
// The map holds one slot per logical pixel row of the column, from 0 to the
// largest bottom of the ranges: kMapFree where a page may end, a byte
// location where content covers the row, kMapForcedBreak at a kept forced
// break and kMapLeadingEmpty for the leading empty rows of the first
// fragment when the pagination starts inside the document. It lives in
// map_ only while paginateRanges runs.
//
// Forward pagination appends pages; backward pagination (the pages before
// a start inside the document) inserts them at the front, so "the page
// recorded last" is the back of the vectors forwards and the front
// backwards.
#include <algorithm>
#include <new>

#include "hooks/DocumentHelperImpl.h"

namespace WebCore {

namespace {

bool holdsContent(int slot) {
  return slot != kMapFree && slot != kMapForcedBreak;
}

// Whether one of the lines starts at the row with the byte location.
bool startsLineAt(const std::vector<NodeVerticalRange>& lines, int row, int byteLocation) {
  return std::any_of(lines.begin(), lines.end(), [&](const NodeVerticalRange& r) {
    return r.top == row && r.byteLocation == byteLocation;
  });
}

#ifdef LAYOUT_HOOKS_VIEWER
// A page start that a margin-dweller adjustment left at or above the
// candidate row moves down to the first content row after the run of
// content and the run of free rows that follow the candidate (at most
// `limit` rows below it).
void updatePageStart(int& start, int candidate, const int* lineMap, int count, int limit) {
  if (start >= candidate || count <= 0) return;
  const int end = std::min(count - 1, candidate + limit);
  int i = std::max(candidate, 0);
  while (i < end && lineMap[i] != kMapFree) ++i;
  while (i < end && lineMap[i] == kMapFree) ++i;
  start = i;
}
#endif

}  // namespace

void DocumentHelperImpl::setPaginationState(bool vertical, int pageWidth, int marginDwellerHeight,
                                            std::vector<MarginDweller> dwellers) {
  vertical_ = vertical;
  pageWidth_ = pageWidth;
  marginDwellerHeight_ = marginDwellerHeight;
  marginDwellers_ = std::move(dwellers);
}

int DocumentHelperImpl::getTopOfRenderedPage(int index) const {
  if (index < 0 || index >= pageVectorSize()) return 0;
  return pageTops_[index] + pageOffsets_[index];
}

void DocumentHelperImpl::updatePaginationVectors(bool forward, int top, int byteLocation, int shift,
                                                 int flags) {
  if (forward) {
    pageTops_.push_back(top);
    pageStartByteLocations_.push_back(byteLocation);
    pageFlags_.push_back(flags);
    pageOffsets_.push_back(shift);
  } else {
    pageTops_.insert(pageTops_.begin(), top);
    pageStartByteLocations_.insert(pageStartByteLocations_.begin(), byteLocation);
    pageFlags_.insert(pageFlags_.begin(), flags);
    pageOffsets_.insert(pageOffsets_.begin(), shift);
  }
}

bool DocumentHelperImpl::paginateRanges(PaginationRanges& ranges, int startByte, int startRow,
                                        int pageHeight, int pageHeightWithHeader) {
  // The map takes one int per row: a column past the limit (or a failed
  // allocation) leaves the pages of the last pagination as they were.
  if (ranges.largestBottom < 0 || ranges.largestBottom >= kMaxPositionMapRows) return false;
  const int size = ranges.largestBottom + 1;
  try {
    map_.assign(static_cast<size_t>(size), kMapFree);
  } catch (const std::bad_alloc&) {
    map_.clear();
    return false;
  }
  std::sort(marginDwellers_.begin(), marginDwellers_.end());
  auto fill = [&](const NodeVerticalRange& r) {
    const int from = std::max(r.top + 1, 0), to = std::min(r.bottom, size);
    for (int row = from; row < to; ++row) map_[row] = r.byteLocation;
  };
  for (const NodeVerticalRange& r : ranges.elements) {
    if (r.top == r.bottom) {
      if (r.top >= 0 && r.top < size) map_[r.top] = r.byteLocation;
    } else {
      fill(r);
    }
  }
  for (const NodeVerticalRange& r : ranges.lines) {
    for (int& p : ranges.forcedBreaks)
      if (r.top <= p && p < r.bottom) p = r.top - 1;
    fill(r);
  }
  // A forced break counts only below some content.
  int firstContentRow = -1;
  for (int row = 0; row < size && firstContentRow < 0; ++row)
    if (holdsContent(map_[row])) firstContentRow = row;
  forcedPageBreaks_.clear();
  for (int p : ranges.forcedBreaks) {
    if (p < 0 || p >= size || firstContentRow < 0 || p <= firstContentRow) continue;
    map_[p] = kMapForcedBreak;
    forcedPageBreaks_.push_back(p);
  }
  // A column with nothing the walk could measure (no content, or only
  // positioned content such as a full-page picture) ends where it starts.
  int lastByte = firstContentRow < 0 ? startByte : 0;
  for (int row = ranges.largestBottom; row >= 0; --row)
    if (holdsContent(map_[row])) {
      lastByte = map_[row];
      break;
    }
  pageTops_.clear();
  pageStartByteLocations_.clear();
  pageFlags_.clear();
  pageOffsets_.clear();
  const int firstByte = firstContentRow < 0 ? 0 : map_[firstContentRow];

  startRow = std::clamp(startRow, 0, size - 1);
  findNewStartLocationWithElementRange(ranges.elements, startRow, startByte);
  // A start at a line's own top stays there even when the line above
  // reaches into it (lines set closer than their glyphs are tall): moved up
  // to that line, the page would show again the last line of the page that
  // ended where this one was asked to start.
  if (!startsLineAt(ranges.lines, startRow, startByte))
    findNewStartLocationWithElementRange(ranges.lines, startRow, startByte);
  if (firstByte < startByte) {
    findPaginationPoint(startRow, ranges.largestBottom, startByte, lastByte, pageHeight,
                        pageHeightWithHeader);
    int row = 1;
    for (; row < size && map_[row] == kMapFree; ++row)
      if (isFirstFrag_) map_[row] = kMapLeadingEmpty;
    // A page that starts among the marked rows begins with the content below
    // them: the marker is no byte location.
    leadingContentByte_ = row < size ? map_[row] : 0;
    if (row < size)
      findPaginationPoint(startRow, 0, startByte, map_[row], pageHeight, pageHeightWithHeader);
    leadingContentByte_ = 0;
  } else {
    findPaginationPoint(0, ranges.largestBottom, firstByte, lastByte, pageHeight,
                        pageHeightWithHeader);
  }
  removeEmptyPages();
  map_.clear();
  map_.shrink_to_fit();
  return true;
}

void DocumentHelperImpl::findNewStartLocationWithElementRange(
    const std::vector<NodeVerticalRange>& ranges, int& startRow, int& startByte) const {
  bool taken = false;
  int takenTop = 0, supplied = 0;
  for (const NodeVerticalRange& r : ranges) {
    if (!(r.top < startRow && startRow < r.bottom)) continue;
    if (taken && r.top >= takenTop) continue;
    taken = true;
    takenTop = r.top;
    startRow = r.top;
    supplied = r.byteLocation;
  }
  if (supplied > 0 && supplied < startByte) startByte = supplied;
}

int DocumentHelperImpl::pageStartByte(int row) const {
  const int slot = map_[row];
  return slot == kMapLeadingEmpty && leadingContentByte_ > 0 ? leadingContentByte_ : slot;
}

int DocumentHelperImpl::searchPageStart(int from, int current, int h) const {
  const int size = static_cast<int>(map_.size());
  const int limit = std::min(current + h, size);
  int k = from;
  while (k < limit && map_[k] == kMapFree) ++k;
  if ((k >= size || map_[k] == kMapFree) && k == current + h) k = current + 1;
  return std::min(k, size - 1);
}

void DocumentHelperImpl::findPaginationPoint(int startRow, int endRow, int startByte, int endByte,
                                             int firstPageHeight, int pageHeight) {
  const bool forward = startRow < endRow;
  const int size = static_cast<int>(map_.size());
  const int dwellers = static_cast<int>(marginDwellers_.size());
  int cursor = forward ? 0 : std::max(dwellers - 1, 0);
  if (pageTops_.empty()) {
    if (marginDwellerSize_ > 0 && !(startRow == 0 && isFirstFrag_)) {
      int row = std::max(startRow, 0);
      while (row < size && !holdsContent(map_[row])) ++row;
      if (row < size) startRow = std::max(startRow, row - 1);
    }
    const int shift = accountForMarginDweller(forward, startRow, pageHeight, cursor, -1);
    updatePaginationVectors(forward, startRow, startByte, shift, 0);
  }
  if (startRow == endRow) {
    updatePaginationVectors(forward, endRow, endByte, 0, 0);
    return;
  }
  auto lastTop = [&] { return forward ? pageTops_.back() : pageTops_.front(); };
  // The viewer keeps a forward page start below the page before it.
#ifdef LAYOUT_HOOKS_VIEWER
  auto keepBelowLastPage = [&](int& row, int limit) {
    if (forward) updatePageStart(row, lastTop() + 1, map_.data(), size, limit);
  };
#else
  auto keepBelowLastPage = [](int&, int) {};
#endif
  firstPageHeight = std::max(firstPageHeight, 1);
  pageHeight = std::max(pageHeight, 1);
  int current = startRow;
  int h = forward ? firstPageHeight : pageHeight;
  bool broke = false;
  int next = advanceToNextPage(forward, current, h, broke);
  int flags = 0;
  // Each step records one page, so a column has at most one page per row; a
  // page no taller than its margin shift could otherwise stand still.
  for (int steps = 0; (forward ? next < endRow : next > endRow) && steps <= size; ++steps) {
    flags = 0;
    if (map_[next] == kMapFree) {
      current = next;
      int k = searchPageStart(next, current, h);
      if (broke) flags |= 1;
      if (k - 1 == lastTop()) k = current + 1;
      current = k - 1;
      const int shift = accountForMarginDweller(forward, current, h, cursor, -1);
      keepBelowLastPage(current, h);
      const int byteLocation = pageStartByte(std::min(k, size - 1));
      next = advanceToNextPage(forward, current, h, broke);
      updatePaginationVectors(forward, current, byteLocation, shift, flags);
    } else {
      const int cut = next;
      int gap = next;
      const int step = forward ? -1 : 1;
      while (gap != current && gap >= 0 && gap < size && map_[gap] != kMapFree) gap += step;
      gap = std::clamp(gap, 0, size - 1);
      if (getMarginAdjustedPageHeight(forward, gap, h, cursor) != current && gap != current) {
        h = pageHeight;
        current = gap;
        int k = searchPageStart(gap, current, h);
        if (broke) flags |= 1;
        if (getMarginAdjustedPageHeight(forward, k - 1, h, cursor) == lastTop()) k = gap + 1;
        current = k - 1;
        const int shift = accountForMarginDweller(forward, current, h, cursor, -1);
        keepBelowLastPage(current, h);
        const int byteLocation = pageStartByte(std::clamp(k, 0, size - 1));
        next = advanceToNextPage(forward, current, h, broke);
        updatePaginationVectors(forward, current, byteLocation, shift, flags);
      } else {
        // One item taller than a page: cut inside it.
        current = cut;
        const int shift = accountForMarginDweller(forward, current, h, cursor, cut);
        keepBelowLastPage(current, h);
        if (broke) flags |= 1;
        next = advanceToNextPage(forward, current, h, broke);
        updatePaginationVectors(forward, current, pageStartByte(cut), shift, flags);
      }
    }
    h = pageHeight;
  }
  updatePaginationVectors(forward, endRow, endByte, 0, flags);
}

int DocumentHelperImpl::advanceToNextPage(bool forward, int row, int h, bool& brokeAtForcedBreak) {
  const int size = static_cast<int>(map_.size());
  brokeAtForcedBreak = false;
  if (!forward)
    while (row >= 0 && row < size && map_[row] == kMapFree) --row;
  const int from = std::clamp(forward ? row : row - h, 0, size - 1);
  int position = 0;
  int next;
  if (pageBreakExists(position, forward, from, h)) {
    next = position;
    brokeAtForcedBreak = true;
  } else {
    next = forward ? row + h : row - h;
  }
  return std::clamp(next, 0, size - 1);
}

bool DocumentHelperImpl::pageBreakExists(int& position, bool forward, int from, int h) {
  const int size = static_cast<int>(map_.size());
  const int end = std::clamp(from + h - 1, 0, size - 1);
  from = std::clamp(from, 0, size - 1);
  int found = -1;
  if (forward) {
    const int lastTop = getTopOfRenderedPage(pageVectorSize() - 1);
    for (int i = from + 1; i <= end && found < 0; ++i)
      if (map_[i] == kMapForcedBreak && i > lastTop) found = i;
    if (map_[from] == kMapForcedBreak) map_[from] = kMapFree;
    if (end + 1 < size && map_[end + 1] == kMapForcedBreak) map_[end + 1] = kMapFree;
  } else {
    for (int i = end - 1; i >= from && found < 0; --i)
      if (map_[i] == kMapForcedBreak) found = i;
    if (map_[end] == kMapForcedBreak) map_[end] = kMapFree;
  }
  if (found < 0) return false;
  map_[found] = kMapFree;
  position = found;
  return true;
}

int DocumentHelperImpl::accountForMarginDweller(bool forward, int& row, int h, int& cursor,
                                                int limit) {
  if (marginDwellerSize_ <= 0) return 0;
  const int size = static_cast<int>(map_.size());
  const int count = static_cast<int>(marginDwellers_.size());
  // Backwards, a shift that would make the page taller than h moves the page
  // start down to the next line and tries again; each try starts lower, so
  // the loop ends.
  for (;;) {
    int need = marginDwellerHeight_;
    if (count > 0) {
      cursor = std::clamp(cursor, 0, count - 1);
      if (forward) {
        while (cursor < count - 1 && marginDwellers_[cursor].position < row) ++cursor;
      } else {
        while (cursor > 0 && marginDwellers_[cursor].position > row) --cursor;
      }
      if (marginDwellers_[cursor].position == row) need -= marginDwellers_[cursor].height;
    }
    if (need <= 0 || row < need) return 0;
    if (forward || pageTops_.empty()) {
      if (!pageTops_.empty() && row - need <= getTopOfRenderedPage(0)) return 0;
      row -= need;
      return need;
    }
    if (limit < 0) {
      limit = std::min(getTopOfRenderedPage(0), size - 1);
      while (limit > 0 && map_[limit] == kMapFree) --limit;
    }
    if (!(h < limit - (row - need))) {
      row -= need;
      return need;
    }
    int moved = row + 1;
    while (moved < limit && moved < size && map_[moved] != kMapFree) ++moved;
    while (moved < limit && moved < size && map_[moved] == kMapFree) ++moved;
    moved -= 1;
    if (moved <= row) return 0;
    row = moved;
    while (count > 0 && cursor < count - 1 && marginDwellers_[cursor].position <= row) ++cursor;
    forward = false;
  }
}

int DocumentHelperImpl::getMarginAdjustedPageHeight(bool forward, int row, int h, int cursor) {
  int adjusted = row;
  int copy = cursor;
  accountForMarginDweller(forward, adjusted, h, copy, -1);
  return adjusted;
}

// The document's last page stays even when its rows are empty: a chapter
// that the walk finds nothing in (only positioned pictures, or nothing at
// all) still loads and shows as one page, and its page start keeps it in
// the page index.
void DocumentHelperImpl::removeEmptyPages() {
  if (pageTops_.size() < 2) return;
  const int size = static_cast<int>(map_.size());
  size_t i = 0;
  while (i + 1 < pageTops_.size() && pageTops_.size() > 2) {
    const int from = std::max(pageTops_[i] + pageOffsets_[i], 0);
    const int to = std::min(pageTops_[i + 1] + pageOffsets_[i + 1], size);
    bool empty = true;
    for (int row = from; row < to && empty; ++row) empty = map_[row] == kMapFree;
    if (!empty) {
      ++i;
      continue;
    }
    pageTops_.erase(pageTops_.begin() + static_cast<long>(i));
    pageStartByteLocations_.erase(pageStartByteLocations_.begin() + static_cast<long>(i));
    pageFlags_.erase(pageFlags_.begin() + static_cast<long>(i));
    pageOffsets_.erase(pageOffsets_.begin() + static_cast<long>(i));
  }
}

int DocumentHelperImpl::getPageNumberForStartByteLocation(int byteLocation) const {
  const auto& starts = pageStartByteLocations_;
  auto found = std::lower_bound(starts.begin(), starts.end(), byteLocation);
  if (found == starts.end()) return starts.size() < 2 ? 1 : static_cast<int>(starts.size()) - 1;
  const int index = static_cast<int>(found - starts.begin());
  if (*found == byteLocation && index + 1 < static_cast<int>(starts.size())) return index + 1;
  return std::max(index, 1);
}

int DocumentHelperImpl::getPageNumberByBinarySearch(const std::vector<int>& values, int value) {
  int lo = 0, hi = static_cast<int>(values.size()) - 1;
  while (lo < hi - 1) {
    const int mid = (lo + hi) / 2;
    if (value < values[mid])
      hi = mid;
    else if (values[mid] == value)
      return mid + 1;
    else
      lo = mid;
  }
  return lo + 1;
}

}  // namespace WebCore
