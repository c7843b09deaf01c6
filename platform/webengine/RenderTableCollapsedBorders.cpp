// Collapsed table borders: each edge of a cell takes the widest border of
// the boxes that meet there (the cell, its neighbour, the rows, row groups,
// columns and column groups on either side, the table at its outer edges);
// the boxes on either side each keep half of it, the table half of the
// widest one on each of its edges. A neighbour is the one at the cell's
// first row (left and right) or first column (above and below).
#include <algorithm>

#include "platform/webengine/RenderTable.h"

namespace WebCore {

namespace {

EDisplay boxDisplay(const RenderObject* o) {
  return o->isBoxModelObject() ? o->style().display() : EDisplay::Inline;
}

BoxEdges ownBorders(const RenderObject* o) {
  return o ? static_cast<const RenderBoxModelObject*>(o)->RenderBoxModelObject::borders()
           : BoxEdges{};
}

BoxEdges cellBorders(const RenderTableCell* cell) {
  return cell ? cell->RenderBlock::borders() : BoxEdges{};
}

// The column and column-group elements over each column.
struct ColumnBoxes {
  std::vector<const RenderObject*> col, group;
  std::vector<bool> groupStart, groupEnd;
};

ColumnBoxes columnBoxes(const RenderTable& table, unsigned columns) {
  ColumnBoxes boxes;
  boxes.col.assign(columns, nullptr);
  boxes.group.assign(columns, nullptr);
  boxes.groupStart.assign(columns, false);
  boxes.groupEnd.assign(columns, false);
  unsigned next = 0;
  for (RenderObject* o = table.firstChild(); o && next < columns; o = o->nextSibling()) {
    const EDisplay d = boxDisplay(o);
    if (d != EDisplay::TableColumn && d != EDisplay::TableColumnGroup) continue;
    const auto* group = static_cast<const RenderTableCol*>(o);
    const unsigned begin = next, end = std::min(columns, begin + group->span());
    if (d == EDisplay::TableColumn) {
      for (unsigned c = begin; c < end; ++c) boxes.col[c] = group;
    } else {
      for (unsigned c = begin; c < end; ++c) boxes.group[c] = group;
      if (begin < end) boxes.groupStart[begin] = boxes.groupEnd[end - 1] = true;
      unsigned inner = begin;
      for (RenderObject* c = o->firstChild(); c && inner < end; c = c->nextSibling()) {
        if (boxDisplay(c) != EDisplay::TableColumn) continue;
        const unsigned span = static_cast<const RenderTableCol*>(c)->span();
        for (unsigned k = inner; k < std::min(end, inner + span); ++k) boxes.col[k] = c;
        inner += span;
      }
    }
    next = end;
  }
  return boxes;
}

}  // namespace

void RenderTable::resolveCollapsedBorders(const Grid& grid) {
  const BoxEdges own = RenderBlock::borders();
  const unsigned columns = grid.columns;
  const ColumnBoxes cols = columnBoxes(*this, columns);
  // Rows of the whole table in order, with the row group each is in.
  struct RowInfo {
    const RenderTableRow* row;
    const RenderTableSection* section;
    bool first, last;  // in its section
  };
  std::vector<RowInfo> rows;
  std::vector<unsigned> sectionStart;
  const std::vector<RenderTableSection*> sections = sectionsInOrder();
  for (const RenderTableSection* section : sections) {
    sectionStart.push_back(static_cast<unsigned>(rows.size()));
    const std::vector<RenderTableRow*> own = section->rows();
    for (size_t r = 0; r < own.size(); ++r)
      rows.push_back({own[r], section, r == 0, r + 1 == own.size()});
  }
  if (rows.empty() || !columns) {
    collapsed_ = {own.top / 2, own.right / 2, own.bottom / 2, own.left / 2};
    hasCollapsed_ = true;
    return;
  }
  auto globalRow = [&](const RenderTableCell* cell) {
    const auto* section = static_cast<const RenderTableSection*>(cell->parent()->parent());
    for (size_t s = 0; s < sections.size(); ++s)
      if (sections[s] == section) return sectionStart[s] + cell->rowInSection;
    return 0u;
  };
  // Neighbours, found row by row with the cells covering each column.
  struct Around {
    const RenderTableCell *above = nullptr, *below = nullptr, *left = nullptr, *right = nullptr;
    unsigned row = 0;
  };
  std::vector<Around> around(grid.cells.size());
  std::vector<const RenderTableCell*> cover(columns, nullptr);
  std::vector<unsigned> coverEnd(columns, 0), coverIndex(columns, 0);
  size_t next = 0;
  for (unsigned g = 0; g < rows.size(); ++g) {
    const std::vector<const RenderTableCell*> previous = cover;
    for (unsigned c = 0; c < columns; ++c)
      if (cover[c] && coverEnd[c] < g) cover[c] = nullptr;
    const size_t firstInRow = next;
    for (; next < grid.cells.size() && globalRow(grid.cells[next]) == g; ++next) {
      const RenderTableCell* cell = grid.cells[next];
      around[next].row = g;
      const unsigned c = cell->column;
      if (previous[c] && coverEnd[c] + 1 == g) {
        around[next].above = previous[c];
        if (previous[c]->column == c) around[coverIndex[c]].below = cell;
      }
      for (unsigned k = c; k < c + cell->usedColSpan && k < columns; ++k)
        cover[k] = cell, coverEnd[k] = g + cell->usedRowSpan - 1, coverIndex[k] = unsigned(next);
    }
    for (size_t i = firstInRow; i < next; ++i) {
      const RenderTableCell* cell = grid.cells[i];
      const unsigned c = cell->column, end = c + cell->usedColSpan;
      if (c > 0) around[i].left = cover[c - 1];
      if (end < columns) around[i].right = cover[end];
    }
  }
  BoxEdges outer = own;
  const unsigned lastRow = static_cast<unsigned>(rows.size()) - 1;
  for (size_t i = 0; i < grid.cells.size(); ++i) {
    RenderTableCell* cell = grid.cells[i];
    const Around& a = around[i];
    const unsigned c = cell->column, endColumn = c + cell->usedColSpan - 1;
    const unsigned top = a.row, bottom = std::min(lastRow, a.row + cell->usedRowSpan - 1);
    BoxEdges used = cellBorders(cell);
    // Above and below: the neighbour, the rows, the row groups, the table.
    used.top = std::max({used.top, cellBorders(a.above).bottom, ownBorders(rows[top].row).top});
    if (top > 0) used.top = std::max(used.top, ownBorders(rows[top - 1].row).bottom);
    if (rows[top].first) {
      used.top = std::max(used.top, ownBorders(rows[top].section).top);
      if (top > 0) used.top = std::max(used.top, ownBorders(rows[top - 1].section).bottom);
    }
    used.bottom =
        std::max({used.bottom, cellBorders(a.below).top, ownBorders(rows[bottom].row).bottom});
    if (bottom < lastRow) used.bottom = std::max(used.bottom, ownBorders(rows[bottom + 1].row).top);
    if (rows[bottom].last) {
      used.bottom = std::max(used.bottom, ownBorders(rows[bottom].section).bottom);
      if (bottom < lastRow)
        used.bottom = std::max(used.bottom, ownBorders(rows[bottom + 1].section).top);
    }
    // Left and right: the neighbour, the columns and their groups.
    used.left = std::max({used.left, cellBorders(a.left).right, ownBorders(cols.col[c]).left});
    if (cols.groupStart[c]) used.left = std::max(used.left, ownBorders(cols.group[c]).left);
    if (c > 0) {
      used.left = std::max(used.left, ownBorders(cols.col[c - 1]).right);
      if (cols.groupEnd[c - 1])
        used.left = std::max(used.left, ownBorders(cols.group[c - 1]).right);
    }
    used.right =
        std::max({used.right, cellBorders(a.right).left, ownBorders(cols.col[endColumn]).right});
    if (cols.groupEnd[endColumn])
      used.right = std::max(used.right, ownBorders(cols.group[endColumn]).right);
    if (endColumn + 1 < columns) {
      used.right = std::max(used.right, ownBorders(cols.col[endColumn + 1]).left);
      if (cols.groupStart[endColumn + 1])
        used.right = std::max(used.right, ownBorders(cols.group[endColumn + 1]).left);
    }
    // The table's edges: its own border, and the rows', row groups' and
    // columns' outer ones.
    auto columnEdge = [&](unsigned k, bool topSide) {
      const BoxEdges col = ownBorders(cols.col[k]), group = ownBorders(cols.group[k]);
      return topSide ? std::max(col.top, group.top) : std::max(col.bottom, group.bottom);
    };
    if (top == 0) {
      used.top = std::max(used.top, own.top);
      for (unsigned k = c; k <= endColumn; ++k) used.top = std::max(used.top, columnEdge(k, true));
      outer.top = std::max(outer.top, used.top);
    }
    if (bottom == lastRow) {
      used.bottom = std::max(used.bottom, own.bottom);
      for (unsigned k = c; k <= endColumn; ++k)
        used.bottom = std::max(used.bottom, columnEdge(k, false));
      outer.bottom = std::max(outer.bottom, used.bottom);
    }
    if (c == 0) {
      used.left = std::max({used.left, own.left, ownBorders(rows[top].row).left,
                            ownBorders(rows[top].section).left});
      outer.left = std::max(outer.left, used.left);
    }
    if (endColumn + 1 == columns) {
      used.right = std::max({used.right, own.right, ownBorders(rows[top].row).right,
                             ownBorders(rows[top].section).right});
      outer.right = std::max(outer.right, used.right);
    }
    cell->setCollapsedBorders({used.top / 2, used.right / 2, used.bottom / 2, used.left / 2});
  }
  collapsed_ = {outer.top / 2, outer.right / 2, outer.bottom / 2, outer.left / 2};
  hasCollapsed_ = true;
}

}  // namespace WebCore
