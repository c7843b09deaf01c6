// Collapsed table borders: each edge of a cell takes one border of the
// boxes that meet there (the cell, its neighbour, the rows, row groups,
// columns and column groups on either side, the table at its outer edges);
// the boxes on either side each keep half of it, the table half of the
// widest one on each of its edges. A side along several slots (a spanning
// cell's) meets a neighbour at each: each slot's edge is chosen apart, the
// side keeps half of the widest, and the runs one border won are its
// pieces. A right-to-left table has its first column on the right.
//
// Which border: a hidden one suppresses the rest; else the widest; then
// the style (double, solid, dashed, dotted, ridge, outset, groove, inset,
// inset ranking as ridge and outset as groove);
// then the box (cell, row, row group, column, column group, table); then,
// between boxes of one kind, the one above or on the start side.
#include <algorithm>
#include <limits>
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
  // The first column after each with another col or group.
  std::vector<unsigned> runEnd;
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
  boxes.runEnd.assign(columns, columns);
  for (unsigned c = columns; c-- > 1;)
    boxes.runEnd[c - 1] = boxes.col[c] == boxes.col[c - 1] && boxes.group[c] == boxes.group[c - 1]
                              ? boxes.runEnd[c]
                              : c;
  return boxes;
}

// The rows of the whole table in order, with the row group of each.
struct RowInfo {
  const RenderTableRow* row;
  const RenderTableSection* section;
  bool first, last;  // in its section
};

// The cell covering each slot of the grid, row by row: for each row the
// cells that cover it, in column order (spans counted in every row they
// cover; the slot limit bounds them), by their place in the grid's order.
class SlotMap {
 public:
  SlotMap(const std::vector<RenderTableCell*>& cells, size_t rowCount,
          const std::unordered_map<const RenderObject*, unsigned>& firstRowOf)
      : cells_(cells), rows_(rowCount) {
    for (size_t i = 0; i < cells.size(); ++i) {
      const RenderTableCell* cell = cells[i];
      const auto section = firstRowOf.find(cell->parent()->parent());
      const unsigned top = (section == firstRowOf.end() ? 0 : section->second) + cell->rowInSection;
      rowOf_.push_back(top);
      for (unsigned r = top; r < top + cell->usedRowSpan && r < rowCount; ++r)
        rows_[r].push_back(unsigned(i));
    }
    for (auto& row : rows_)
      std::sort(row.begin(), row.end(),
                [&](unsigned a, unsigned b) { return cells[a]->column < cells[b]->column; });
  }
  // The table row at which the i-th cell starts.
  unsigned rowOf(size_t i) const { return rowOf_[i]; }
  // The place of the cell covering a slot, -1 where none does (or outside
  // the grid).
  // `runEnd`: the first column after it where another cell (or none)
  // covers the row.
  int at(unsigned row, unsigned column, unsigned& runEnd) const {
    runEnd = column + 1;
    if (row >= rows_.size()) return -1;
    const std::vector<unsigned>& row_ = rows_[row];
    auto it = std::upper_bound(row_.begin(), row_.end(), column,
                               [&](unsigned c, unsigned i) { return c < cells_[i]->column; });
    if (it != row_.begin()) {
      const RenderTableCell* cell = cells_[*(it - 1)];
      if (column < cell->column + cell->usedColSpan) {
        runEnd = cell->column + cell->usedColSpan;
        return int(*(it - 1));
      }
    }
    runEnd = it == row_.end() ? std::numeric_limits<unsigned>::max() : cells_[*it]->column;
    return -1;
  }
  int at(unsigned row, unsigned column) const {
    unsigned runEnd;
    return at(row, column, runEnd);
  }
  const RenderTableCell* cell(int i) const { return i < 0 ? nullptr : cells_[i]; }

 private:
  const std::vector<RenderTableCell*>& cells_;
  std::vector<std::vector<unsigned>> rows_;
  std::vector<unsigned> rowOf_;
};

// What the edge of one side of a cell at one slot along it depends on
// besides the cell: the neighbour there (its place in the grid, -1 for
// none) and, at the table's edges, the column or row boxes there. Slots
// alike in these have one edge, chosen once (a cell spanning a thousand
// columns has few neighbours).
struct SlotKey {
  int neighbour = -1;
  const RenderObject *box = nullptr, *group = nullptr;
  bool operator==(const SlotKey& o) const {
    return neighbour == o.neighbour && box == o.box && group == o.group;
  }
};

// `runEnd`: the first slot after k that may differ.
SlotKey slotKey(const RenderTableCell& cell, int side, unsigned top, unsigned k,
                const SlotMap& slots, const std::vector<RowInfo>& rows, const ColumnBoxes& cols,
                unsigned columns, bool startIsLeft, unsigned& runEnd) {
  const unsigned lastRow = static_cast<unsigned>(rows.size()) - 1;
  const unsigned c = cell.column, endColumn = c + cell.usedColSpan - 1;
  const unsigned bottom = std::min(lastRow, top + cell.usedRowSpan - 1);
  const int start = startIsLeft ? kLeft : kRight;
  SlotKey key;
  runEnd = k + 1;
  if (side == kTop || side == kBottom) {
    const bool outer = side == kTop ? top == 0 : bottom == lastRow;
    if (outer)
      key.box = cols.col[k], key.group = cols.group[k], runEnd = cols.runEnd[k];
    else
      key.neighbour = slots.at(side == kTop ? top - 1 : bottom + 1, k, runEnd);
  } else {
    const bool outer = side == start ? c == 0 : endColumn + 1 == columns;
    if (outer) {
      key.box = rows[k].row, key.group = rows[k].section;
    } else {
      key.neighbour = slots.at(k, side == start ? c - 1 : endColumn + 1);
      // (A neighbour spanning rows is the same for all of them.)
      if (const RenderTableCell* n = slots.cell(key.neighbour))
        runEnd = std::max(runEnd, slots.rowOf(key.neighbour) + n->usedRowSpan);
    }
  }
  return key;
}

// The edge of one side of a cell at one slot along it (column k of its top
// or bottom, row k of its start or end side): its own border against the
// neighbour there, the rows and row groups, the columns and column groups,
// and the table at its outer edges. `startIsLeft`: the table runs left to
// right, so the boxes on the left lie on the start side; a right-to-left
// table has its first column on the right.
Pick pickEdge(const RenderTable& table, const RenderTableCell& cell, int side, unsigned top,
              unsigned k, const RenderTableCell* neighbour, const std::vector<RowInfo>& rows,
              const ColumnBoxes& cols, unsigned columns, bool startIsLeft) {
  const unsigned lastRow = static_cast<unsigned>(rows.size()) - 1;
  const unsigned c = cell.column, endColumn = c + cell.usedColSpan - 1;
  const unsigned bottom = std::min(lastRow, top + cell.usedRowSpan - 1);
  const int start = startIsLeft ? kLeft : kRight, end = startIsLeft ? kRight : kLeft;
  Pick edge;
  if (side == kTop) {
    edge.cell(&cell, kTop, false);
    edge.cell(neighbour, kBottom, true);
    edge.box(rows[top].row, kTop, false);
    if (top > 0) edge.box(rows[top - 1].row, kBottom, true);
    if (rows[top].first) {
      edge.box(rows[top].section, kTop, false);
      if (top > 0) edge.box(rows[top - 1].section, kBottom, true);
    }
    if (top == 0) {
      edge.box(&table, kTop, false);
      edge.box(cols.col[k], kTop, false), edge.box(cols.group[k], kTop, false);
    }
  } else if (side == kBottom) {
    edge.cell(&cell, kBottom, true);
    edge.cell(neighbour, kTop, false);
    edge.box(rows[bottom].row, kBottom, true);
    if (bottom < lastRow) edge.box(rows[bottom + 1].row, kTop, false);
    if (rows[bottom].last) {
      edge.box(rows[bottom].section, kBottom, true);
      if (bottom < lastRow) edge.box(rows[bottom + 1].section, kTop, false);
    }
    if (bottom == lastRow) {
      edge.box(&table, kBottom, false);
      edge.box(cols.col[k], kBottom, false), edge.box(cols.group[k], kBottom, false);
    }
  } else if (side == start) {
    edge.cell(&cell, start, false);
    edge.cell(neighbour, end, true);
    edge.box(cols.col[c], start, false);
    if (cols.groupStart[c]) edge.box(cols.group[c], start, false);
    if (c > 0) {
      edge.box(cols.col[c - 1], end, true);
      if (cols.groupEnd[c - 1]) edge.box(cols.group[c - 1], end, true);
    } else {
      edge.box(&table, start, false);
      edge.box(rows[k].row, start, false);
      edge.box(rows[k].section, start, false);
    }
  } else {
    edge.cell(&cell, end, true);
    edge.cell(neighbour, start, false);
    edge.box(cols.col[endColumn], end, true);
    if (cols.groupEnd[endColumn]) edge.box(cols.group[endColumn], end, true);
    if (endColumn + 1 < columns) {
      edge.box(cols.col[endColumn + 1], start, false);
      if (cols.groupStart[endColumn + 1]) edge.box(cols.group[endColumn + 1], start, false);
    } else {
      edge.box(&table, end, false);
      edge.box(rows[k].row, end, false);
      edge.box(rows[k].section, end, false);
    }
  }
  return edge;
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
    // Each outer side is as wide as the widest border its cells' edges
    // chose; the table's own counts where slots along it hold no cell (a
    // hidden border of the cells along a whole side leaves none there).
    BoxEdges fromCells;
    unsigned covered[4] = {};
    const SlotMap slots(grid.cells, rows.size(), firstRowOf);
    const unsigned lastRow = static_cast<unsigned>(rows.size()) - 1;
    const bool startIsLeft = style().direction() != EDirection::Rtl;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
      RenderTableCell* cell = grid.cells[i];
      const unsigned top = slots.rowOf(i);
      const unsigned c = cell->column, endColumn = c + cell->usedColSpan - 1;
      // Each side is as wide as the widest border along it; runs of slots
      // that one border won make its pieces.
      float width[4];
      for (int side = 0; side < 4; ++side) {
        const bool across = side == kTop || side == kBottom;
        const unsigned first = across ? c : top;
        const unsigned count =
            across ? cell->usedColSpan : std::min(cell->usedRowSpan, lastRow + 1 - top);
        std::vector<RenderTableCell::CollapsedEdge>& pieces = cell->collapsedPieces(side);
        pieces.clear();
        width[side] = 0;
        SlotKey last;
        for (unsigned k = 0, run; k < count; k += run) {
          unsigned runEnd;
          const SlotKey key =
              slotKey(*cell, side, top, first + k, slots, rows, cols, columns, startIsLeft, runEnd);
          run = std::min(runEnd, first + count) - (first + k);
          if (k > 0 && key == last) {
            pieces.back().count += run;
            continue;
          }
          last = key;
          const Pick pick = pickEdge(*this, *cell, side, top, first + k, slots.cell(key.neighbour),
                                     rows, cols, columns, startIsLeft);
          width[side] = std::max(width[side], pick.width);
          if (!pieces.empty() && pieces.back().source == pick.edge.source &&
              pieces.back().side == pick.edge.side && pieces.back().width == pick.width)
            pieces.back().count += run;
          else
            pieces.push_back({pick.edge.source, pick.edge.side, pick.width, k, run});
        }
      }
      const unsigned rowsDown = std::min(cell->usedRowSpan, lastRow + 1 - top);
      if (top == 0) {
        fromCells.top = std::max(fromCells.top, width[kTop]);
        covered[kTop] += cell->usedColSpan;
      }
      if (top + cell->usedRowSpan - 1 >= lastRow) {
        fromCells.bottom = std::max(fromCells.bottom, width[kBottom]);
        covered[kBottom] += cell->usedColSpan;
      }
      const int start = startIsLeft ? kLeft : kRight, end = startIsLeft ? kRight : kLeft;
      float& cellsStart = startIsLeft ? fromCells.left : fromCells.right;
      float& cellsEnd = startIsLeft ? fromCells.right : fromCells.left;
      if (c == 0) {
        cellsStart = std::max(cellsStart, width[start]);
        covered[start] += rowsDown;
      }
      if (endColumn + 1 == columns) {
        cellsEnd = std::max(cellsEnd, width[end]);
        covered[end] += rowsDown;
      }
      cell->setCollapsedBorders(
          {width[kTop] / 2, width[kRight] / 2, width[kBottom] / 2, width[kLeft] / 2});
    }
    const unsigned along[4] = {columns, static_cast<unsigned>(rows.size()), columns,
                               static_cast<unsigned>(rows.size())};
    float* outerSide[4] = {&outer.top, &outer.right, &outer.bottom, &outer.left};
    const float cellsSide[4] = {fromCells.top, fromCells.right, fromCells.bottom, fromCells.left};
    for (int side = 0; side < 4; ++side)
      *outerSide[side] = covered[side] >= along[side] ? cellsSide[side]
                                                      : std::max(*outerSide[side], cellsSide[side]);
  }
  collapsed_ = {outer.top / 2, outer.right / 2, outer.bottom / 2, outer.left / 2};
  hasCollapsed_ = true;
  preferredWidthsChangedAt(this);
}

void RenderTable::placeCollapsedPieces(RenderTableCell& cell, const ColumnPositions& at,
                                       const std::vector<float>& rowY) {
  const unsigned c = cell.column, r = cell.rowInSection;
  const float left = at.left(c, c + cell.usedColSpan);
  for (int side = 0; side < 4; ++side)
    for (RenderTableCell::CollapsedEdge& piece : cell.collapsedPieces(side)) {
      const unsigned begin = piece.first, end = piece.first + piece.count;
      if (side == kTop || side == kBottom) {
        piece.from = at.left(c + begin, c + end) - left;
        piece.to = piece.from + at.width(c + begin, c + end);
      } else if (r + end < rowY.size()) {
        // (Rows of collapsed borders have no spacing between them.)
        piece.from = rowY[r + begin] - rowY[r];
        piece.to = rowY[r + end] - rowY[r];
      }
    }
}

}  // namespace WebCore
