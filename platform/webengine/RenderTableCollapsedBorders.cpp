// Collapsed table borders: each edge of a cell takes one border of the
// boxes that meet there (the cell, its neighbour, the rows, row groups,
// columns and column groups on either side, the table at its outer edges);
// the boxes on either side each keep half of it, the table half of the
// widest one on each of its edges. A neighbour is the one at the cell's
// first row (left and right) or first column (above and below). A
// right-to-left table has its first column on the right.
//
// Which border: a hidden one suppresses the rest; else the widest; then
// the style (double, solid, dashed, dotted, ridge, outset, groove, inset,
// inset ranking as ridge and outset as groove);
// then the box (cell, row, row group, column, column group, table); then,
// between boxes of one kind, the one above or on the start side.
#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "platform/webengine/RenderTable.h"

namespace WebCore {

namespace {

EDisplay boxDisplay(const RenderObject* o) {
  return o->isBoxModelObject() ? o->style().display() : EDisplay::Inline;
}

enum Side { kTop = 0, kRight, kBottom, kLeft };

float sideOf(const BoxEdges& e, int side) {
  return side == kTop ? e.top : side == kRight ? e.right : side == kBottom ? e.bottom : e.left;
}

EBorderStyle borderStyleOf(const RenderObject* o, int side) {
  static const CSSPropertyID kStyles[] = {CSSPropertyBorderTopStyle, CSSPropertyBorderRightStyle,
                                          CSSPropertyBorderBottomStyle, CSSPropertyBorderLeftStyle};
  return o->style().borderStyle(kStyles[side]);
}

// The kind of box a border comes from, the cell's the strongest.
int boxRank(const RenderObject* o) {
  switch (boxDisplay(o)) {
    case EDisplay::TableCell:
      return 6;
    case EDisplay::TableRow:
      return 5;
    case EDisplay::TableRowGroup:
    case EDisplay::TableHeaderGroup:
    case EDisplay::TableFooterGroup:
      return 4;
    case EDisplay::TableColumn:
      return 3;
    case EDisplay::TableColumnGroup:
      return 2;
    default:
      return 1;  // the table
  }
}

// The border chosen for one edge so far, and whose side it is. `before`:
// the box lies above the edge or on its start side.
struct Pick {
  float width = 0;
  RenderTableCell::CollapsedEdge edge;
  bool hidden = false, any = false;
  std::tuple<float, int, int, bool> key{};
  // A cell's own border, not the half it keeps.
  void cell(const RenderTableCell* c, int side, bool before) {
    if (c) take(c, side, sideOf(c->RenderBlock::borders(), side), before);
  }
  void box(const RenderObject* o, int side, bool before) {
    if (o)
      take(o, side,
           sideOf(static_cast<const RenderBoxModelObject*>(o)->RenderBoxModelObject::borders(),
                  side),
           before);
  }
  void take(const RenderObject* o, int side, float w, bool before) {
    if (hidden) return;
    const EBorderStyle style = borderStyleOf(o, side);
    if (style == EBorderStyle::Hidden) {
      hidden = true, width = 0, edge = {o, side};
      return;
    }
    if (style == EBorderStyle::None || w <= 0) return;
    const std::tuple<float, int, int, bool> k{w, static_cast<int>(collapsedBorderStyle(style)),
                                              boxRank(o), before};
    if (!any || k > key) any = true, key = k, width = w, edge = {o, side};
  }
};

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

// The rows of the whole table in order, with the row group of each.
struct RowInfo {
  const RenderTableRow* row;
  const RenderTableSection* section;
  bool first, last;  // in its section
};

// A cell's neighbours (at its first row or column; before and after: in
// the columns before and after its own) and its first row.
struct Around {
  const RenderTableCell *above = nullptr, *below = nullptr, *before = nullptr, *after = nullptr;
  unsigned row = 0;
};

// The neighbours of every cell, found row by row with the cells covering
// each column (and the last row each covers). firstRowOf: the table row
// at which each row group starts.
std::vector<Around> findNeighbours(
    const std::vector<RenderTableCell*>& cells, unsigned columns, size_t rowCount,
    const std::unordered_map<const RenderObject*, unsigned>& firstRowOf) {
  auto globalRow = [&](const RenderTableCell* cell) {
    auto it = firstRowOf.find(cell->parent()->parent());
    return it == firstRowOf.end() ? 0u : it->second + cell->rowInSection;
  };
  std::vector<Around> around(cells.size());
  std::vector<const RenderTableCell*> cover(columns, nullptr);
  std::vector<unsigned> coverEnd(columns, 0), coverIndex(columns, 0);
  size_t next = 0;
  for (unsigned g = 0; g < rowCount; ++g) {
    const size_t firstInRow = next;
    for (; next < cells.size() && globalRow(cells[next]) == g; ++next) {
      const RenderTableCell* cell = cells[next];
      around[next].row = g;
      const unsigned c = cell->column;
      // The cells of one row take columns of their own: what covers c
      // still is the cell of the row above.
      if (cover[c] && coverEnd[c] + 1 == g) {
        around[next].above = cover[c];
        if (cover[c]->column == c) around[coverIndex[c]].below = cell;
      }
      for (unsigned k = c; k < c + cell->usedColSpan && k < columns; ++k)
        cover[k] = cell, coverEnd[k] = g + cell->usedRowSpan - 1, coverIndex[k] = unsigned(next);
    }
    for (size_t i = firstInRow; i < next; ++i) {
      const RenderTableCell* cell = cells[i];
      const unsigned c = cell->column, end = c + cell->usedColSpan;
      if (c > 0 && cover[c - 1] && coverEnd[c - 1] >= g) around[i].before = cover[c - 1];
      if (end < columns && cover[end] && coverEnd[end] >= g) around[i].after = cover[end];
    }
  }
  return around;
}

// The four edges of one cell: its own borders against everything that
// meets each edge. `startIsLeft`: the table runs left to right, so the
// boxes on the left lie on the start side; a right-to-left table has its
// first column on the right.
void pickEdges(const RenderTable& table, const RenderTableCell& cell, const Around& a,
               const std::vector<RowInfo>& rows, const ColumnBoxes& cols, unsigned columns,
               bool startIsLeft, Pick edge[4]) {
  const unsigned lastRow = static_cast<unsigned>(rows.size()) - 1;
  const unsigned c = cell.column, endColumn = c + cell.usedColSpan - 1;
  const unsigned top = a.row, bottom = std::min(lastRow, a.row + cell.usedRowSpan - 1);
  // The sides of the cell's first and last columns.
  const int start = startIsLeft ? kLeft : kRight, end = startIsLeft ? kRight : kLeft;
  edge[kTop].cell(&cell, kTop, false);
  edge[kBottom].cell(&cell, kBottom, true);
  edge[start].cell(&cell, start, false);
  edge[end].cell(&cell, end, true);
  // Above and below: the neighbour, the rows, the row groups, the table
  // and the columns at its edges.
  edge[kTop].cell(a.above, kBottom, true);
  edge[kTop].box(rows[top].row, kTop, false);
  if (top > 0) edge[kTop].box(rows[top - 1].row, kBottom, true);
  if (rows[top].first) {
    edge[kTop].box(rows[top].section, kTop, false);
    if (top > 0) edge[kTop].box(rows[top - 1].section, kBottom, true);
  }
  edge[kBottom].cell(a.below, kTop, false);
  edge[kBottom].box(rows[bottom].row, kBottom, true);
  if (bottom < lastRow) edge[kBottom].box(rows[bottom + 1].row, kTop, false);
  if (rows[bottom].last) {
    edge[kBottom].box(rows[bottom].section, kBottom, true);
    if (bottom < lastRow) edge[kBottom].box(rows[bottom + 1].section, kTop, false);
  }
  if (top == 0) {
    edge[kTop].box(&table, kTop, false);
    for (unsigned k = c; k <= endColumn; ++k)
      edge[kTop].box(cols.col[k], kTop, false), edge[kTop].box(cols.group[k], kTop, false);
  }
  if (bottom == lastRow) {
    edge[kBottom].box(&table, kBottom, false);
    for (unsigned k = c; k <= endColumn; ++k)
      edge[kBottom].box(cols.col[k], kBottom, false),
          edge[kBottom].box(cols.group[k], kBottom, false);
  }
  // The start and end sides: the neighbour, the columns and their groups,
  // the table, the row and the row group at its edges.
  edge[start].cell(a.before, end, true);
  edge[start].box(cols.col[c], start, false);
  if (cols.groupStart[c]) edge[start].box(cols.group[c], start, false);
  if (c > 0) {
    edge[start].box(cols.col[c - 1], end, true);
    if (cols.groupEnd[c - 1]) edge[start].box(cols.group[c - 1], end, true);
  } else {
    edge[start].box(&table, start, false);
    edge[start].box(rows[top].row, start, false);
    edge[start].box(rows[top].section, start, false);
  }
  edge[end].cell(a.after, start, false);
  edge[end].box(cols.col[endColumn], end, true);
  if (cols.groupEnd[endColumn]) edge[end].box(cols.group[endColumn], end, true);
  if (endColumn + 1 < columns) {
    edge[end].box(cols.col[endColumn + 1], start, false);
    if (cols.groupStart[endColumn + 1]) edge[end].box(cols.group[endColumn + 1], start, false);
  } else {
    edge[end].box(&table, end, false);
    edge[end].box(rows[top].row, end, false);
    edge[end].box(rows[top].section, end, false);
  }
}

}  // namespace

void RenderTable::resolveCollapsedBorders(const Grid& grid) {
  const BoxEdges own = RenderBlock::borders();
  const unsigned columns = grid.columns;
  const ColumnBoxes cols = columnBoxes(*this, columns);
  std::vector<RowInfo> rows;
  std::unordered_map<const RenderObject*, unsigned> firstRowOf;
  for (const RenderTableSection* section : sectionsInOrder()) {
    firstRowOf[section] = static_cast<unsigned>(rows.size());
    const std::vector<RenderTableRow*> sectionRows = section->rows();
    for (size_t r = 0; r < sectionRows.size(); ++r)
      rows.push_back({sectionRows[r], section, r == 0, r + 1 == sectionRows.size()});
  }
  // A table without cells has no borders to collapse: none, as browsers
  // draw it.
  BoxEdges outer = rows.empty() || !columns ? BoxEdges{} : own;
  if (!rows.empty() && columns) {
    const std::vector<Around> around = findNeighbours(grid.cells, columns, rows.size(), firstRowOf);
    const unsigned lastRow = static_cast<unsigned>(rows.size()) - 1;
    const bool startIsLeft = style().direction() != EDirection::Rtl;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
      RenderTableCell* cell = grid.cells[i];
      Pick edge[4];
      pickEdges(*this, *cell, around[i], rows, cols, columns, startIsLeft, edge);
      const unsigned c = cell->column, endColumn = c + cell->usedColSpan - 1;
      if (around[i].row == 0) outer.top = std::max(outer.top, edge[kTop].width);
      if (around[i].row + cell->usedRowSpan - 1 >= lastRow)
        outer.bottom = std::max(outer.bottom, edge[kBottom].width);
      float& outerStart = startIsLeft ? outer.left : outer.right;
      float& outerEnd = startIsLeft ? outer.right : outer.left;
      if (c == 0) outerStart = std::max(outerStart, edge[startIsLeft ? kLeft : kRight].width);
      if (endColumn + 1 == columns)
        outerEnd = std::max(outerEnd, edge[startIsLeft ? kRight : kLeft].width);
      cell->setCollapsedBorders({edge[kTop].width / 2, edge[kRight].width / 2,
                                 edge[kBottom].width / 2, edge[kLeft].width / 2});
      for (int side = 0; side < 4; ++side) cell->setCollapsedEdge(side, edge[side].edge);
    }
  }
  collapsed_ = {outer.top / 2, outer.right / 2, outer.bottom / 2, outer.left / 2};
  hasCollapsed_ = true;
  preferredWidthsChangedAt(this);
}

}  // namespace WebCore
