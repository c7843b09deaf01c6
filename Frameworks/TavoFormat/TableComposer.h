// TableComposer: the arithmetic of a version-7 table for the layout
// engine. It places the cells of the collected rows on a grid of logical
// columns and rows (spans), derives minimum and preferred widths per
// column, distributes the available width, derives row heights, decides
// how many rows fit on the rest of a page and gives every cell its
// position and size.
//
// Calling order: begin_row / add_cell for every row and cell (undo_last_row
// to take a row back), complete_table, compute_surface_contexts,
// compute_widths, then (after laying out the cell contents at those
// widths) compute_heights.
//
// Sizes: a column or row size is a plain integer with kAutomatic set when
// it is not fixed by an explicit width or height; sums strip that bit. Gap
// lists hold one more entry than there are columns (rows): before the
// first, between each pair, after the last. Lengths of attributes are
// coded (TagStack.h); kNotGiven when absent.
//
// Limits: spans above kMaxSpan, grids beyond kMaxColumns columns or
// kMaxRows rows fail complete_table (a book's rowspan cannot blow the row
// list up).
//
// Ownership: the table, row and cell records belong to the layout engine
// and must outlive the composer; a null row stands for a row that exists
// only because a cell spans into it. Failure: operations return false
// when a list cannot grow or the table is malformed.
// Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "TavoFormat/SurfaceContext.h"

struct STableComponent {
  static constexpr uint32_t kNotGiven = 0x40000000u;

  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t width_attribute = kNotGiven;
  uint32_t height_attribute = kNotGiven;
  SSurfaceContext surface;
};

// The table record: also the default padding of its cells.
struct STable : STableComponent {
  uint32_t cell_padding = 0;
};

struct STableRow : STableComponent {
  uint32_t first_cell = 0;
  uint32_t cell_count = 0;
};

struct STableCell : STableComponent {
  uint32_t column = 0;
  uint32_t row = 0;
  uint32_t column_span = 1;
  uint32_t row_span = 1;
  uint32_t content_width = 0;
  uint32_t content_height = 0;
};

// A list of sizes (foundation storage, so that growth can fail).
class SizeList {
 public:
  uint32_t count() const { return count_; }
  uint32_t operator[](uint32_t i) const { return items_[i]; }
  uint32_t& at(uint32_t i) { return items_[i]; }
  [[nodiscard]] bool push(uint32_t value);
  // count zeros; false when out of memory.
  [[nodiscard]] bool assign(uint32_t count, uint32_t value);
  void clear() { count_ = 0; }

 private:
  CombStorage<uint32_t> items_;
  uint32_t count_ = 0;
};

class TableComposer {
 public:
  static constexpr uint32_t kAutomatic = 0x40000000u;
  static constexpr uint32_t kMaxSpan = 1000;
  static constexpr uint32_t kMaxColumns = 1000;
  static constexpr uint32_t kMaxRows = 100000;

  TableComposer() = default;
  ~TableComposer() = default;
  TableComposer(const TableComposer&) = delete;
  TableComposer& operator=(const TableComposer&) = delete;

  void set_table(STable* table) { table_ = table; }
  STable* get_table() const { return table_; }

  // Closes the previous non-null row and appends row (null: a row only
  // spanned into).
  [[nodiscard]] bool begin_row(STableRow* row);
  [[nodiscard]] bool add_cell(STableCell* cell);
  void complete_last_row();
  // Removes the last row and the cells added since its first cell.
  void undo_last_row();
  // Closes the last row, places the cells and pads the rows with null
  // entries up to the logical row count. False when placement fails or a
  // trailing row has no cells.
  [[nodiscard]] bool complete_table(bool completed);
  // Places every cell on the grid; columns and rows receive the logical
  // size. False when cells overlap, a span or the grid passes a limit, or
  // the grid is empty.
  [[nodiscard]] bool compute_logical_positions(uint32_t& columns, uint32_t& rows);
  // Rows inherit the table's surface, cells their row's; cell paddings
  // still at their default take the table's cell padding.
  void compute_surface_contexts();

  // Minimum and preferred widths and the gaps of the columns for the
  // available width.
  [[nodiscard]] bool compute_col_sizes(SizeList& minimums, SizeList& preferred, SizeList& gaps,
                                       uint32_t em, uint32_t available) const;
  // Distributes the table's width and places it horizontally.
  [[nodiscard]] bool compute_widths(uint32_t available, uint32_t& table_width, uint32_t em);
  // Row heights and gaps for the available height.
  [[nodiscard]] bool compute_row_sizes(SizeList& heights, SizeList& gaps, uint32_t em,
                                       uint32_t available) const;
  // Row heights, the rows that fit (cuts: ascending row indices at which
  // the table may be cut), vertical placement.
  [[nodiscard]] bool compute_heights(uint32_t available, uint32_t& table_height, uint32_t& placed,
                                     uint32_t em, const SizeList* cuts);
  // Positions along one axis (horizontal: columns, else rows).
  void set_generic_placement(bool horizontal, const SizeList& sizes, const SizeList& gaps);

  uint32_t get_columns() const { return columns_; }
  uint32_t get_rows() const { return logical_rows_; }
  uint32_t get_row_entries() const { return row_count_; }
  STableRow* row_at(uint32_t i) const { return rows_[i]; }
  uint32_t get_cell_count() const { return cell_count_; }
  STableCell* cell_at(uint32_t i) const { return cells_[i]; }

 private:
  // The row of the last non-null entry, or null.
  STableRow* last_row() const;

  STable* table_ = nullptr;
  CombStorage<STableRow*> rows_;
  uint32_t row_count_ = 0;
  CombStorage<STableCell*> cells_;
  uint32_t cell_count_ = 0;
  uint32_t columns_ = 0;
  uint32_t logical_rows_ = 0;
  uint32_t completed_entries_ = 0;
  bool completed_ = false;
};

// Sizes of count columns adding up to target (see the composer's header).
[[nodiscard]] bool f_apply_target_size(uint32_t target, const SizeList& minimums,
                                       const SizeList& preferred, SizeList& sizes, uint32_t count);
// The sum of the first count entries (all when count is kAll), automatic
// bits stripped, in 64 bits.
inline constexpr uint32_t kAll = 0xFFFFFFFFu;
uint64_t f_sum_of(const SizeList& list, uint32_t count = kAll);
// When a < b the larger of a and c, otherwise b when flag is set, else a.
uint32_t f_optimal_size(uint32_t a, bool flag, uint32_t b, uint32_t c);
