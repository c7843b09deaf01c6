/*
 * Lays out a table: it collects rows and cells, gives each cell its place in a grid, and turns
 * content sizes and attributes into positions and extents. Rows and cells come in through
 * begin_row and add_cell; complete_table must follow, as it sets the grid that the width and
 * height passes rely on. Both passes derive a size per column or row and the gaps between them,
 * and set_generic_placement writes the result back into cells and rows. Sizes carry a flag that
 * marks them as automatic, so sums and placements strip it first.
 */
#include "TavoFormat/TableComposer.h"

#include <algorithm>

#include "TavoFormat/CSSDescription.h"
#include "TavoFormat/TagStack.h"

namespace {

constexpr uint32_t kAuto = TableComposer::kAutomatic;

uint32_t strip(uint32_t size) {
  return size & ~kAuto;
}

// An automatic size still holds a value: kAuto | 70 is a column that wants 70 but may be
// stretched, while a plain 70 is fixed.
bool is_auto(uint32_t size) {
  return (size & kAuto) != 0;
}

bool given(uint32_t attribute) {
  return attribute != STableComponent::kNotGiven;
}

// A coded length resolved to a non-negative size (negative gives 0).
int64_t resolve(uint32_t coded, uint32_t em, int64_t reference) {
  if (!given(coded)) return 0;
  const uint32_t ref = static_cast<uint32_t>(std::clamp<int64_t>(reference, 0, 0xFFFFFFFF));
  const uint32_t value = f_absolutize(coded, em, ref);
  if (value & TagStack::kFlagNegative) return 0;
  return value & TagStack::kMagnitudeMask;
}

// The upper bound keeps a computed size from reaching the kAuto flag, which would turn it into an
// automatic one.
uint32_t clamp_size(int64_t v) {
  return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, kAuto - 1));
}

}  // namespace

// ---- Size lists ---------------------------------------------------------------

bool SizeList::push(uint32_t value) {
  if (count_ >= items_.get_capacity() && !items_.extends_to(count_ + 1)) return false;
  items_[count_++] = value;
  return true;
}

bool SizeList::assign(uint32_t count, uint32_t value) {
  if (count > 0 && !items_.extends_to(count)) return false;
  for (uint32_t i = 0; i < count; ++i) items_[i] = value;
  count_ = count;
  return true;
}

uint64_t f_sum_of(const SizeList& list, uint32_t count) {
  const uint32_t n = std::min(count, list.count());
  uint64_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += strip(list[i]);
  return sum;
}

// Below b, a is used but raised to c: a 100, b 300, c 150 gives 150. From b upward the flag picks
// b over a: a 400, b 300 gives 300 with the flag and 400 without.
uint32_t f_optimal_size(uint32_t a, bool flag, uint32_t b, uint32_t c) {
  if (a < b) return std::max(a, c);
  return flag ? b : a;
}

// ---- Rows and cells -------------------------------------------------------------

STableRow* TableComposer::last_row() const {
  for (uint32_t i = row_count_; i-- > 0;)
    if (rows_[i]) return rows_[i];
  return nullptr;
}

// A row's cells are a stretch of cells_ starting at first_cell, so its count is known only once no
// more follow: first_cell 4 and cell_count_ 7 make 3 cells. begin_row therefore calls this before
// it adds the next entry.
void TableComposer::complete_last_row() {
  if (STableRow* row = last_row())
    row->cell_count = cell_count_ >= row->first_cell ? cell_count_ - row->first_cell : 0;
}

bool TableComposer::begin_row(STableRow* row) {
  complete_last_row();
  if (row_count_ >= rows_.get_capacity() && !rows_.extends_to(row_count_ + 1)) return false;
  if (row) {
    row->first_cell = cell_count_;
    row->cell_count = 0;
  }
  rows_[row_count_++] = row;
  return true;
}

bool TableComposer::add_cell(STableCell* cell) {
  if (cell_count_ >= cells_.get_capacity() && !cells_.extends_to(cell_count_ + 1)) return false;
  cells_[cell_count_++] = cell;
  return true;
}

// Drops the row together with its cells by moving both counts back; a null entry has no cells, so
// only the row count changes.
void TableComposer::undo_last_row() {
  if (row_count_ == 0) return;
  STableRow* row = rows_[--row_count_];
  if (row && row->first_cell <= cell_count_) cell_count_ = row->first_cell;
}

bool TableComposer::complete_table(bool completed) {
  complete_last_row();
  completed_entries_ = row_count_;
  completed_ = completed;
  uint32_t columns = 0;
  uint32_t rows = 0;
  if (!compute_logical_positions(columns, rows)) return false;
  if (rows < row_count_) return false;
  // Gives every logical row an entry: two begun rows, the second with a cell spanning three, make
  // four logical rows, so two null entries are appended. Loops over rows_ have to test for null.
  // completed_entries_ keeps the count from before.
  if (rows > kMaxRows || !rows_.extends_to(rows)) return false;
  while (row_count_ < rows) rows_[row_count_++] = nullptr;
  return true;
}

// Places each cell in the first column that no earlier row's span still covers. If the first row
// holds a cell spanning two rows and then a plain one, occupied is 2, 1; in the second row column
// 0 is skipped, as 2 > 1, and the cell goes to column 1. The result is false for an empty grid, a
// limit exceeded, an overlap or a failed allocation.
bool TableComposer::compute_logical_positions(uint32_t& columns, uint32_t& rows) {
  columns = rows = 0;
  // Per column: the row index up to which it is occupied.
  SizeList occupied;
  for (uint32_t r = 0; r < row_count_; ++r) {
    const STableRow* row = rows_[r];
    if (!row) continue;
    uint32_t column = 0;
    const uint32_t end = std::min(cell_count_, row->first_cell + row->cell_count);
    for (uint32_t i = row->first_cell; i < end; ++i) {
      STableCell* cell = cells_[i];
      if (cell->column_span == 0) cell->column_span = 1;
      if (cell->row_span == 0) cell->row_span = 1;
      if (cell->column_span > kMaxSpan || cell->row_span > kMaxSpan) return false;
      while (column < occupied.count() && occupied[column] > r) ++column;
      const uint32_t last = column + cell->column_span;
      if (last > kMaxColumns || uint64_t{r} + cell->row_span > kMaxRows) return false;
      while (occupied.count() < last)
        if (!occupied.push(0)) return false;
      for (uint32_t c = column; c < last; ++c) {
        // A wide cell can start in a free column and still run into one held from above; the grid
        // is then refused, so that two cells never share a slot.
        if (occupied[c] > r) return false;
        occupied.at(c) = r + cell->row_span;
      }
      cell->column = column;
      cell->row = r;
      rows = std::max(rows, r + cell->row_span);
      columns = std::max(columns, last);
      column = last;
    }
  }
  columns_ = columns;
  logical_rows_ = rows;
  return rows > 0 && columns > 0;
}

void TableComposer::compute_surface_contexts() {
  for (uint32_t r = 0; r < row_count_; ++r) {
    STableRow* row = rows_[r];
    if (!row) continue;
    // The row has to inherit before its cells do, as they take over from the row what it took from
    // the table.
    if (table_) row->surface.inherit(table_->surface, 0xF);
    const uint32_t end = std::min(cell_count_, row->first_cell + row->cell_count);
    for (uint32_t i = row->first_cell; i < end; ++i) {
      cells_[i]->surface.inherit(row->surface, 0xF);
      if (table_) cells_[i]->surface.defaults_padding_to(table_->cell_padding);
    }
  }
}

// ---- Widths ---------------------------------------------------------------------

bool TableComposer::compute_col_sizes(SizeList& minimums, SizeList& preferred, SizeList& gaps,
                                      uint32_t em, uint32_t available) const {
  minimums.clear();
  preferred.clear();
  if (!gaps.assign(columns_ + 1, 0)) return false;
  for (uint32_t i = 0; i < cell_count_; ++i) {
    const STableCell* cell = cells_[i];
    const uint32_t start = std::min(cell->column, columns_);
    const uint32_t end = std::min(cell->column + cell->column_span, columns_);
    // Neighbouring cells share the edge between them: an end width of 2 meeting a start width of 5
    // gives a gap of 5, not 7. The extra entry is the edge after the last column.
    gaps.at(start) = std::max(gaps[start], cell->surface.sides[1].get_width());
    gaps.at(end) = std::max(gaps[end], cell->surface.sides[3].get_width());
  }
  const int64_t reference = int64_t{available} - static_cast<int64_t>(f_sum_of(gaps));
  // Per row: its next unhandled cell.
  SizeList cursor;
  if (!cursor.assign(row_count_, 0)) return false;
  for (uint32_t r = 0; r < row_count_; ++r) cursor.at(r) = rows_[r] ? rows_[r]->first_cell : 0;
  // Columns are settled from left to right by the cells that end in them, so the earlier columns
  // of a spanning cell already have their sizes in both lists. One cursor per row is enough, as a
  // row's cells have rising columns; a cell ending further right waits.
  for (uint32_t t = 1; t <= columns_; ++t) {
    int64_t m_t = 0;
    uint32_t p_t = kAuto;
    bool left = false;
    for (uint32_t r = 0; r < row_count_; ++r) {
      const STableRow* row = rows_[r];
      if (!row) continue;
      const uint32_t end = std::min(cell_count_, row->first_cell + row->cell_count);
      if (cursor[r] >= end) continue;
      left = true;
      const STableCell* cell = cells_[cursor[r]];
      if (cell->column + cell->column_span != t) continue;
      cursor.at(r) = cursor[r] + 1;
      const bool has_width = given(cell->width_attribute);
      const int64_t w = resolve(cell->width_attribute, em, reference);
      const SSurfaceContext& s = cell->surface;
      const int64_t pad =
          resolve(s.sides[1].padding, em, reference) + resolve(s.sides[3].padding, em, reference);
      // A percentage covers the padding, a plain length is added to it. With padding 10, a width
      // of 100 gives 110 and 50% of 400 gives 200, each also the minimum; without a width, content
      // of 60 gives 70.
      int64_t cell_preferred = has_width && (cell->width_attribute & TagStack::kFlagPercent)
                                   ? std::max(pad, w)
                                   : pad + w;
      int64_t cell_minimum = cell_preferred;
      if (!has_width) {
        cell_minimum = pad + cell->content_width;
        cell_preferred = std::max(cell_preferred, cell_minimum);
      }
      const uint32_t span = cell->column_span;
      if (span > 1) {
        // The columns before t that the cell spans: their sizes first.
        const uint32_t first = t - span;
        uint32_t automatic = 0;
        for (uint32_t c = first; c < t - 1; ++c) {
          cell_preferred -= strip(preferred[c]);
          cell_minimum -= minimums[c];
          if (is_auto(preferred[c])) ++automatic;
        }
        // Only what the spanned columns lack is shared. Minimums 20 and 30, m_t 10 and a cell
        // needing 120 leave 60: with no automatic column before t the divisor is the span, 3,
        // which makes 40, 50 and 30. Automatic columns, if there are some, take it all but the
        // rounding rest.
        if (cell_minimum > 0) cell_minimum -= m_t;
        if (cell_minimum > 0) {
          const uint32_t divisor = automatic ? automatic : span;
          const int64_t share = cell_minimum / divisor;
          for (uint32_t c = first; c < t - 1; ++c) {
            if (automatic && !is_auto(preferred[c])) continue;
            minimums.at(c) = clamp_size(int64_t{minimums[c]} + share);
            if (strip(preferred[c]) < minimums[c]) preferred.at(c) = minimums[c];
            cell_minimum -= share;
          }
          // What is left stays with column t, beside what it holds.
          cell_minimum += m_t;
        } else {
          cell_minimum = 0;
        }
      }
      m_t = std::max(m_t, cell_minimum);
      const uint32_t value = clamp_size(cell_preferred);
      // One cell with a width makes the whole column fixed and replaces what automatic cells had
      // gathered; later automatic cells no longer count here, and of several widths the largest
      // wins.
      if (is_auto(p_t)) {
        if (has_width)
          p_t = value;
        else
          p_t = kAuto | std::max(strip(p_t), value);
      } else if (has_width && value > p_t) {
        p_t = value;
      }
    }
    if (!left) break;
    // A preferred size below the column's minimum (a fixed width narrower
    // than another cell's content) is raised to it.
    if (strip(p_t) < m_t) p_t = (p_t & kAuto) | clamp_size(m_t);
    if (!minimums.push(clamp_size(m_t)) || !preferred.push(p_t)) return false;
  }
  // Columns no cell ends in (none in a well-formed grid): automatic 0.
  while (minimums.count() < columns_)
    if (!minimums.push(0) || !preferred.push(kAuto)) return false;
  return true;
}

bool f_apply_target_size(uint32_t target, const SizeList& minimums, const SizeList& preferred,
                         SizeList& sizes, uint32_t count) {
  count = std::min({count, minimums.count(), preferred.count()});
  if (!sizes.assign(count, 0)) return false;
  if (count == 0) return true;
  if (target == f_sum_of(minimums, count)) {
    for (uint32_t i = 0; i < count; ++i) sizes.at(i) = strip(minimums[i]);
    return true;
  }
  if (target == f_sum_of(preferred, count)) {
    for (uint32_t i = 0; i < count; ++i) sizes.at(i) = strip(preferred[i]);
    return true;
  }
  // Fixed columns take their preferred size; open (automatic) columns start
  // from their minimum.
  int64_t fixed = 0;
  int64_t open_minimum = 0;
  int64_t open_preferred = 0;
  uint32_t automatic = 0;
  SizeList open;
  if (!open.assign(count, 0)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!is_auto(preferred[i])) {
      sizes.at(i) = preferred[i];
      fixed += preferred[i];
    } else {
      open.at(i) = 1;
      ++automatic;
      sizes.at(i) = strip(minimums[i]);
      open_minimum += strip(minimums[i]);
      open_preferred += strip(preferred[i]);
    }
  }
  // Open columns grow from their minimum in proportion to their preferred size, but not past it.
  // Take target 300, a fixed 100, and open columns of 50 to 60 and 50 to 300: room is 200, the
  // first would reach 66 and so takes 60, the second falls short and leaves room at 90, which the
  // next loop adds to make 140. open_preferred is a divisor, hence the test.
  if (int64_t{target} >= fixed && open_preferred != 0) {
    int64_t room = int64_t{target} - fixed;
    int64_t rest_preferred = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (!open[i]) continue;
      const int64_t m = strip(minimums[i]);
      const int64_t p = strip(preferred[i]);
      if (m + (room - open_minimum) * p / open_preferred >= p) {
        sizes.at(i) = clamp_size(p);
        room -= p;
        open.at(i) = 0;
      } else {
        rest_preferred += p;
        room -= m;
      }
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (!open[i]) continue;
      const int64_t m = strip(minimums[i]);
      const int64_t p = strip(preferred[i]);
      sizes.at(i) = clamp_size(rest_preferred > 0 ? m + room * p / rest_preferred : m);
    }
  }
  // The rest is shared so that the sizes add up to the target.
  int64_t rest = int64_t{target} - static_cast<int64_t>(f_sum_of(sizes, count));
  if (rest > 0) {
    const uint32_t sharing = automatic ? automatic : count;
    // Without automatic columns, a rest no larger than count goes wholly to the last column.
    // Otherwise equal shares are dealt out and the last sharing column also gets the remainder: 10
    // over three automatic columns gives 3, 3 and 4.
    const int64_t share = automatic || rest > count ? rest / sharing : 0;
    uint32_t last = count - 1;
    for (uint32_t i = 0; i < count; ++i) {
      if (automatic && !is_auto(preferred[i])) continue;
      sizes.at(i) = clamp_size(int64_t{sizes[i]} + share);
      rest -= share;
      last = i;
    }
    sizes.at(last) = clamp_size(int64_t{sizes[last]} + rest);
  } else if (rest < 0) {
    // Too wide: take back from the last columns, first down to their
    // minimums, then below them when the target is smaller still.
    for (int pass = 0; pass < 2 && rest < 0; ++pass) {
      // Sizes 100 and 80 with minimums 60 and 50 and a target of 120 are 60 too wide: the last
      // column gives 30 and stands at its minimum, the first gives the other 30 and ends at 70.
      for (uint32_t i = count; i-- > 0 && rest < 0;) {
        const int64_t floor = pass == 0 ? strip(minimums[i]) : 0;
        const int64_t spare = int64_t{sizes[i]} - floor;
        if (spare <= 0) continue;
        const int64_t take = std::min(spare, -rest);
        sizes.at(i) = clamp_size(int64_t{sizes[i]} - take);
        rest += take;
      }
    }
  }
  // When the target allows, no column stays below its minimum: what one
  // lacks is taken from the columns above theirs, the last first.
  if (int64_t{target} >= static_cast<int64_t>(f_sum_of(minimums, count))) {
    int64_t lacking = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (sizes[i] < strip(minimums[i])) {
        lacking += strip(minimums[i]) - sizes[i];
        sizes.at(i) = strip(minimums[i]);
      }
    }
    for (uint32_t i = count; i-- > 0 && lacking > 0;) {
      const int64_t spare = int64_t{sizes[i]} - strip(minimums[i]);
      if (spare <= 0) continue;
      const int64_t take = std::min(spare, lacking);
      sizes.at(i) = clamp_size(int64_t{sizes[i]} - take);
      lacking -= take;
    }
  }
  return true;
}

// Gaps and sizes alternate: gaps 2, 3, 2 and sizes 50, 40 start the columns at 2 and 55, and a
// cell over both is 93 wide, as the inner gap belongs to it. If starts cannot be allocated,
// nothing is placed.
void TableComposer::set_generic_placement(bool horizontal, const SizeList& sizes,
                                          const SizeList& gaps) {
  const uint32_t n = sizes.count();
  // Starts of every column (row) and the end after the last.
  SizeList starts;
  if (!starts.assign(n + 1, 0)) return;
  int64_t at = gaps.count() ? gaps[0] : 0;
  for (uint32_t i = 0; i < n; ++i) {
    starts.at(i) = clamp_size(at);
    at += strip(sizes[i]) + (i + 1 < gaps.count() ? gaps[i + 1] : 0);
  }
  auto end_of = [&](uint32_t i) { return int64_t{starts[i]} + strip(sizes[i]); };
  for (uint32_t i = 0; i < cell_count_; ++i) {
    STableCell* cell = cells_[i];
    const uint32_t first = horizontal ? cell->column : cell->row;
    const uint32_t span = horizontal ? cell->column_span : cell->row_span;
    if (n == 0 || first >= n) continue;
    const uint32_t last = std::min(first + span, n) - 1;
    const int64_t begin = starts[first];
    const uint32_t extent = clamp_size(end_of(last) - begin);
    if (horizontal) {
      cell->x = static_cast<int32_t>(begin);
      cell->width = extent;
    } else {
      cell->y = static_cast<int32_t>(begin);
      cell->height = extent;
    }
  }
  for (uint32_t r = 0; r < row_count_; ++r) {
    STableRow* row = rows_[r];
    if (!row || n == 0) continue;
    if (horizontal) {
      row->x = static_cast<int32_t>(starts[0]);
      row->width = clamp_size(end_of(n - 1) - starts[0]);
    } else if (r < n) {
      row->y = static_cast<int32_t>(starts[r]);
      row->height = strip(sizes[r]);
    }
  }
}

// With minimums of 100, preferred sizes of 300 and gaps of 10, an available 200 gives 200, 80
// gives 110 because the minimums win, and 500 gives 310, or 500 if the table itself asks for that
// width.
bool TableComposer::compute_widths(uint32_t available, uint32_t& table_width, uint32_t em) {
  const bool has_width = table_ && given(table_->width_attribute);
  const int64_t target = has_width ? resolve(table_->width_attribute, em, available) : available;
  SizeList minimums, preferred, gaps, sizes;
  if (!compute_col_sizes(minimums, preferred, gaps, em, available)) return false;
  const int64_t pmax = static_cast<int64_t>(f_sum_of(preferred));
  const int64_t pmin = static_cast<int64_t>(f_sum_of(minimums));
  const int64_t g = static_cast<int64_t>(f_sum_of(gaps));
  int64_t d = 0;
  if (target < pmax + g)
    d = std::max(target, pmin + g);
  else
    d = has_width ? target : pmax + g;
  if (!f_apply_target_size(clamp_size(d - g), minimums, preferred, sizes, columns_)) return false;
  set_generic_placement(true, sizes, gaps);
  table_width = clamp_size(d);
  if (table_) {
    table_->x = 0;
    table_->width = table_width;
  }
  return true;
}

// ---- Heights --------------------------------------------------------------------

bool TableComposer::compute_row_sizes(SizeList& heights, SizeList& gaps, uint32_t em,
                                      uint32_t available) const {
  const uint32_t n = logical_rows_;
  if (!heights.assign(n, kAuto) || !gaps.assign(n + 1, 0)) return false;
  for (uint32_t i = 0; i < cell_count_; ++i) {
    const STableCell* cell = cells_[i];
    const uint32_t start = std::min(cell->row, n);
    const uint32_t end = std::min(cell->row + cell->row_span, n);
    gaps.at(start) = std::max(gaps[start], cell->surface.sides[0].get_width());
    gaps.at(end) = std::max(gaps[end], cell->surface.sides[2].get_width());
  }
  const int64_t reference = int64_t{available} - static_cast<int64_t>(f_sum_of(gaps));
  for (uint32_t r = 0; r < n; ++r) {
    int64_t largest = 0;
    bool fixed = false;
    for (uint32_t i = 0; i < cell_count_; ++i) {
      const STableCell* cell = cells_[i];
      if (cell->row + cell->row_span != r + 1) continue;
      uint32_t h = cell->height_attribute;
      // A row's own height stands in only for a cell of a single row, since a spanning cell covers
      // more than that row.
      if (!given(h) && cell->row_span == 1 && cell->row < row_count_ && rows_[cell->row])
        h = rows_[cell->row]->height_attribute;
      const SSurfaceContext& s = cell->surface;
      const int64_t pad =
          resolve(s.sides[0].padding, em, reference) + resolve(s.sides[2].padding, em, reference);
      int64_t e = 0;
      if (given(h)) {
        const int64_t resolved = resolve(h, em, reference);
        e = (h & TagStack::kFlagPercent) ? std::max(resolved, pad) : resolved + pad;
      }
      const int64_t c = pad + cell->content_height;
      int64_t need = std::max(c, e);
      // A spanning cell asks its last row only for what the rows above do not give: a need of 100
      // over a first row of 40 leaves 60.
      for (uint32_t k = cell->row; k < r; ++k) need -= strip(heights[k]);
      // A row is fixed only if a given height beats the content of the cell that decides it.
      // Padding 4, content 20 and height 30 give 34 against 24, so fixed; content 50 gives 54,
      // automatic. On equal needs fixed wins, whatever the order of the cells.
      if (need > largest || (need == largest && !fixed && c < e)) {
        largest = need;
        fixed = given(h) && c < e;
      }
    }
    heights.at(r) = clamp_size(largest) | (fixed ? 0 : kAuto);
  }
  return true;
}

bool TableComposer::compute_heights(uint32_t available, uint32_t& table_height, uint32_t& placed,
                                    uint32_t em, const SizeList* cuts) {
  const bool has_height = table_ && given(table_->height_attribute);
  const int64_t target = has_height ? resolve(table_->height_attribute, em, available) : available;
  SizeList heights, gaps;
  if (!compute_row_sizes(heights, gaps, em, available)) return false;
  const uint32_t n = heights.count();
  placed = n;
  if (cuts && cuts->count() > 0) {
    // A cut is the index of a row the table may be split before, and the list must ascend, as k
    // only moves forward. With 100 available, rows of 40, no gaps and cuts 1 and 2, the third row
    // brings the total to 120, so two rows are placed. An overflow before the first cut does not
    // stop the loop, as there is no candidate yet.
    int64_t total = gaps.count() ? gaps[0] : 0;
    uint32_t k = 0;
    bool have_candidate = false;
    uint32_t candidate = 0;
    bool fits = true;
    for (uint32_t r = 0; r < n; ++r) {
      while (k < cuts->count() && (*cuts)[k] < r) ++k;
      if (k == cuts->count()) break;  // no cut left: every row goes
      if ((*cuts)[k] == r) {
        have_candidate = true;
        candidate = r;
      }
      total += strip(heights[r]) + gaps[r + 1];
      if (total > available && have_candidate) {
        fits = false;
        break;
      }
    }
    if (!fits) {
      placed = candidate;
      if (placed > completed_entries_ && !completed_) placed = (*cuts)[cuts->count() - 1];
    }
  }
  int64_t total = gaps.count() ? gaps[0] : 0;
  for (uint32_t r = 0; r < n; ++r) total += strip(heights[r]) + gaps[r + 1];
  // Only a table placed whole is stretched to its own height, and only its automatic rows grow.
  // The division drops its remainder: 20 over three rows adds 6 to each, and table_height follows
  // the rows' sum.
  if (placed == n && has_height && target > total) {
    uint32_t automatic = 0;
    for (uint32_t r = 0; r < n; ++r)
      if (is_auto(heights[r])) ++automatic;
    if (automatic > 0) {
      const int64_t share = (target - total) / automatic;
      for (uint32_t r = 0; r < n; ++r)
        if (is_auto(heights[r])) heights.at(r) = kAuto | clamp_size(strip(heights[r]) + share);
    }
  }
  int64_t height = gaps.count() ? gaps[0] : 0;
  for (uint32_t r = 0; r < placed && r < n; ++r) height += strip(heights[r]) + gaps[r + 1];
  // Every row gets its position, also those from placed onward, while table_height covers only the
  // placed ones and their gaps.
  set_generic_placement(false, heights, gaps);
  table_height = clamp_size(height);
  if (table_) {
    table_->y = 0;
    table_->height = table_height;
  }
  return true;
}
