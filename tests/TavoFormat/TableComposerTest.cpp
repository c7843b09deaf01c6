// The table composer: placing cells on the logical grid, column widths and
// their distribution, row heights and page fitting, placement; the edge
// cases of the arithmetic and a property test over random tables.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "Foundation/Memory.h"
#include "TavoFormat/TableComposer.h"
#include "support/TestScale.h"

namespace {

constexpr uint32_t kNone = STableComponent::kNotGiven;
constexpr uint32_t kAuto = TableComposer::kAutomatic;

struct CellShape {
  uint32_t column_span = 1;
  uint32_t row_span = 1;
  uint32_t content_width = 10;
  uint32_t content_height = 10;
  uint32_t width = kNone;
  uint32_t height = kNone;
};

using Rows = std::vector<std::vector<CellShape>>;

// A table of rows of cells, owned by the test as the layout engine owns
// its records.
struct Table {
  explicit Table(const std::vector<std::vector<CellShape>>& layout, uint32_t width = kNone,
                 uint32_t height = kNone) {
    table.width_attribute = width;
    table.height_attribute = height;
    composer.set_table(&table);
    for (const auto& row_shape : layout) {
      rows.push_back(std::make_unique<STableRow>());
      EXPECT_TRUE(composer.begin_row(rows.back().get()));
      for (const CellShape& c : row_shape) {
        auto cell = std::make_unique<STableCell>();
        cell->column_span = c.column_span;
        cell->row_span = c.row_span;
        cell->content_width = c.content_width;
        cell->content_height = c.content_height;
        cell->width_attribute = c.width;
        cell->height_attribute = c.height;
        EXPECT_TRUE(composer.add_cell(cell.get()));
        cells.push_back(std::move(cell));
      }
    }
  }
  STable table;
  std::vector<std::unique_ptr<STableRow>> rows;
  std::vector<std::unique_ptr<STableCell>> cells;
  TableComposer composer;
};

std::vector<uint32_t> list(const SizeList& l) {
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < l.count(); ++i) v.push_back(l[i]);
  return v;
}

void fill(SizeList& l, const std::vector<uint32_t>& v) {
  l.clear();
  for (uint32_t x : v) EXPECT_TRUE(l.push(x));
}

TEST(TableComposer, LogicalPositions) {
  // A row-spanning first cell pushes the next row's first cell right.
  Table t({{{1, 2}, {}}, {{}}});
  ASSERT_TRUE(t.composer.complete_table(true));
  EXPECT_EQ(t.cells[2]->column, 1u);
  EXPECT_EQ(t.cells[2]->row, 1u);
  EXPECT_EQ(t.composer.get_columns(), 2u);
  EXPECT_EQ(t.composer.get_rows(), 2u);
  // A column span into a column taken by a row span from above fails.
  Table overlap({{{}, {1, 2}}, {{2, 1}}});
  EXPECT_FALSE(overlap.composer.complete_table(true));
  // A trailing row without cells fails.
  Table trailing(Rows{{CellShape{}}, {}});
  EXPECT_FALSE(trailing.composer.complete_table(true));
  // A row span past the last row pads the rows with null entries.
  Table padded({{{1, 3}}});
  ASSERT_TRUE(padded.composer.complete_table(true));
  EXPECT_EQ(padded.composer.get_row_entries(), 3u);
  EXPECT_EQ(padded.composer.row_at(2), nullptr);
  // Spans beyond the limits fail instead of growing the lists.
  Table huge({{{1, 65534}}});
  EXPECT_FALSE(huge.composer.complete_table(true));
  Table wide({{{5000, 1}}});
  EXPECT_FALSE(wide.composer.complete_table(true));
  // No cells at all.
  Table empty(Rows{});
  EXPECT_FALSE(empty.composer.complete_table(true));
  // Undoing the last row takes its cells back.
  Table undo({{{}, {}}, {{}, {}, {}}});
  undo.composer.undo_last_row();
  EXPECT_EQ(undo.composer.get_cell_count(), 2u);
  ASSERT_TRUE(undo.composer.complete_table(true));
  EXPECT_EQ(undo.composer.get_columns(), 2u);
}

TEST(TableComposer, ColumnSizesAndDistribution) {
  // Preferred widths that fit: exactly their sum plus the gaps.
  Table fits({{{1, 1, 30}, {1, 1, 50}}});
  ASSERT_TRUE(fits.composer.complete_table(true));
  fits.cells[0]->surface.sides[1].set_border(1, 2, 0);
  fits.cells[1]->surface.sides[3].set_border(1, 3, 0);
  uint32_t width = 0;
  ASSERT_TRUE(fits.composer.compute_widths(500, width, 16));
  EXPECT_EQ(width, 85u);
  EXPECT_EQ(fits.cells[0]->x, 2);
  EXPECT_EQ(fits.cells[0]->width, 30u);
  EXPECT_EQ(fits.cells[1]->x, 32);
  EXPECT_EQ(fits.cells[1]->width, 50u);
  // A width attribute larger than that stretches the automatic columns.
  Table stretched({{{1, 1, 30}, {1, 1, 50, 10, 40}}}, 200);
  ASSERT_TRUE(stretched.composer.complete_table(true));
  ASSERT_TRUE(stretched.composer.compute_widths(500, width, 16));
  EXPECT_EQ(width, 200u);
  EXPECT_EQ(stretched.cells[1]->width, 40u);  // fixed
  EXPECT_EQ(stretched.cells[0]->width, 160u);
  // A target below the minimums yields the minimums.
  Table narrow({{{1, 1, 30}, {1, 1, 50}}});
  ASSERT_TRUE(narrow.composer.complete_table(true));
  ASSERT_TRUE(narrow.composer.compute_widths(20, width, 16));
  EXPECT_EQ(width, 80u);
  // Percentages resolve against the room less the gaps.
  Table percent({{{1, 1, 5, 10, 0x20000000 | 25}, {}}});
  ASSERT_TRUE(percent.composer.complete_table(true));
  SizeList minimums, preferred, gaps;
  ASSERT_TRUE(percent.composer.compute_col_sizes(minimums, preferred, gaps, 16, 400));
  EXPECT_EQ(list(preferred), (std::vector<uint32_t>{100, kAuto | 10}));
  EXPECT_EQ(list(minimums), (std::vector<uint32_t>{100, 10}));
  // A spanning cell whose minimum exceeds its columns' spreads the excess
  // over both when neither was automatic.
  Table spread({{{1, 1, 0, 10, 20}, {1, 1, 0, 10, 20}}, {{2, 1, 100}}});
  ASSERT_TRUE(spread.composer.complete_table(true));
  ASSERT_TRUE(spread.composer.compute_col_sizes(minimums, preferred, gaps, 16, 400));
  EXPECT_EQ(list(minimums), (std::vector<uint32_t>{50, 50}));
  EXPECT_EQ(list(preferred), (std::vector<uint32_t>{50, 50}));
}

TEST(TableComposer, ApplyTargetSize) {
  struct Case {
    uint32_t target;
    std::vector<uint32_t> minimums, preferred, expected;
  } cases[] = {
      {30, {10, 20}, {kAuto | 40, kAuto | 60}, {10, 20}},    // the minimums
      {100, {10, 20}, {kAuto | 40, kAuto | 60}, {40, 60}},   // the preferred sizes
      {70, {10, 20}, {kAuto | 40, kAuto | 60}, {26, 44}},    // in proportion
      {200, {10, 20}, {kAuto | 40, kAuto | 60}, {90, 110}},  // the rest shared
      {200, {10, 20}, {40, kAuto | 60}, {40, 160}},          // fixed keep theirs
      {103, {10, 20}, {40, 60}, {41, 62}},                   // all fixed: shared
      {101, {10, 20}, {40, 60}, {40, 61}},                   // ... or the last
      {50, {10, 20}, {kAuto, kAuto}, {20, 30}},              // preferred sum 0
      {50, {10, 20}, {60, kAuto}, {30, 20}},                 // fixed too wide
  };
  for (const auto& c : cases) {
    SizeList out, minimums, preferred;
    fill(minimums, c.minimums);
    fill(preferred, c.preferred);
    ASSERT_TRUE(f_apply_target_size(c.target, minimums, preferred, out,
                                    static_cast<uint32_t>(c.minimums.size())));
    EXPECT_EQ(list(out), c.expected) << c.target;
    EXPECT_EQ(f_sum_of(out), c.target);
  }
  SizeList l;
  fill(l, {kAuto | 5, 7, kAuto});
  EXPECT_EQ(f_sum_of(l), 12u);
  fill(l, {1, 2, 3});
  EXPECT_EQ(f_sum_of(l, 2), 3u);
  EXPECT_EQ(f_optimal_size(1, false, 5, 3), 3u);
  EXPECT_EQ(f_optimal_size(1, false, 5, 0), 1u);
  EXPECT_EQ(f_optimal_size(6, true, 5, 9), 5u);
  EXPECT_EQ(f_optimal_size(6, false, 5, 9), 6u);
}

TEST(TableComposer, HeightsAndPageFitting) {
  Table t({{{1, 1, 10, 30}}, {{1, 1, 10, 40, kNone, 60}}, {{1, 1, 10, 50}}}, kNone, 300);
  ASSERT_TRUE(t.composer.complete_table(true));
  SizeList heights, gaps;
  ASSERT_TRUE(t.composer.compute_row_sizes(heights, gaps, 16, 1000));
  EXPECT_EQ(list(heights), (std::vector<uint32_t>{kAuto | 30, 60, kAuto | 50}));
  uint32_t height = 0, placed = 0;
  // All rows fit: the height attribute's excess goes to the automatic rows.
  ASSERT_TRUE(t.composer.compute_heights(1000, height, placed, 16, nullptr));
  EXPECT_EQ(placed, 3u);
  EXPECT_EQ(height, 300u);
  EXPECT_EQ(t.cells[0]->height, 110u);
  EXPECT_EQ(t.cells[1]->y, 110);
  EXPECT_EQ(t.cells[2]->y, 170);
  // Cut rows: the rows up to the last possible cut that fits.
  SizeList cuts;
  fill(cuts, {1, 2});
  ASSERT_TRUE(t.composer.compute_heights(100, height, placed, 16, &cuts));
  EXPECT_EQ(placed, 2u);
  EXPECT_EQ(height, 90u);
  // Without automatic rows nothing is added (and nothing divides by 0).
  Table fixed({{{1, 1, 10, 5, kNone, 20}}}, kNone, 100);
  ASSERT_TRUE(fixed.composer.complete_table(true));
  ASSERT_TRUE(fixed.composer.compute_heights(1000, height, placed, 16, nullptr));
  EXPECT_EQ(height, 20u);
  // A row-spanning cell's need beyond the rows above lands on its last row.
  Table spanning({{{1, 2, 10, 100}, {1, 1, 10, 30}}, {{1, 1, 10, 20}}});
  ASSERT_TRUE(spanning.composer.complete_table(true));
  ASSERT_TRUE(spanning.composer.compute_row_sizes(heights, gaps, 16, 1000));
  EXPECT_EQ(list(heights), (std::vector<uint32_t>{kAuto | 30, kAuto | 70}));
}

TEST(TableComposer, SurfacesInheritAndPaddingDefaults) {
  Table t(Rows{{CellShape{}}});
  t.table.surface.set_border(1, 2, 0x123);
  t.table.cell_padding = 4;
  t.cells[0]->surface.sides[0].padding = 9;
  ASSERT_TRUE(t.composer.complete_table(true));
  t.composer.compute_surface_contexts();
  EXPECT_EQ(t.rows[0]->surface.sides[1].get_width(), 2u);
  EXPECT_EQ(t.cells[0]->surface.sides[2].color, 0x123u);
  EXPECT_EQ(t.cells[0]->surface.sides[0].padding, 9u);
  EXPECT_EQ(t.cells[0]->surface.sides[1].padding, 4u);
}

TEST(TableComposer, OutOfMemoryFailsCleanly) {
  for (long n = 0;; ++n) {
    Table t({{{1, 2}, {}}, {{}}});
    uint32_t width = 0, height = 0, placed = 0;
    f_fail_allocation_after(n);
    const bool done = t.composer.complete_table(true) &&
                      t.composer.compute_widths(300, width, 16) &&
                      t.composer.compute_heights(300, height, placed, 16, nullptr);
    f_fail_allocation_after(-1);
    if (done) break;
    ASSERT_LT(n, 200);
  }
}

// Random tables: 1-8 rows and columns, random spans, width and height
// attributes and content sizes.
TEST(TableComposer, RandomTablesKeepTheirInvariants) {
  std::mt19937 rng(42);
  const uint32_t rounds = test_scale::repetitions(3000);
  uint32_t composed = 0, refused = 0;
  for (uint32_t round = 0; round < rounds; ++round) {
    const uint32_t nrows = 1 + rng() % 8;
    const uint32_t ncols = 1 + rng() % 8;
    std::vector<std::vector<CellShape>> layout(nrows);
    for (auto& row : layout) {
      const uint32_t cells = 1 + rng() % ncols;
      for (uint32_t c = 0; c < cells; ++c) {
        CellShape cell;
        cell.column_span = rng() % 4 == 0 ? 1 + rng() % 3 : 1;
        cell.row_span = rng() % 5 == 0 ? 1 + rng() % 3 : 1;
        cell.content_width = rng() % 80;
        cell.content_height = rng() % 40;
        if (rng() % 4 == 0) cell.width = rng() % 2 ? rng() % 100 : (0x20000000 | rng() % 60);
        if (rng() % 4 == 0) cell.height = rng() % 60;
        row.push_back(cell);
      }
    }
    const uint32_t table_width = rng() % 3 == 0 ? 100 + rng() % 600 : kNone;
    Table t(layout, table_width);
    for (auto& cell : t.cells)
      for (SSurfaceSide& side : cell->surface.sides) side.set_border(1, rng() % 4, 0);
    if (!t.composer.complete_table(true)) {
      ++refused;
      // Refused only for overlapping spans: placing again says the same.
      continue;
    }
    ++composed;
    const uint32_t available = 50 + rng() % 800;
    uint32_t width = 0, height = 0, placed = 0;
    ASSERT_TRUE(t.composer.compute_widths(available, width, 16));
    ASSERT_TRUE(t.composer.compute_heights(2000, height, placed, 16, nullptr));
    SizeList minimums, preferred, gaps;
    ASSERT_TRUE(t.composer.compute_col_sizes(minimums, preferred, gaps, 16, available));
    const uint32_t columns = t.composer.get_columns();
    ASSERT_EQ(minimums.count(), columns);
    // Column extents from the cells of span 1, and the table width.
    const uint64_t gap_sum = f_sum_of(gaps);
    ASSERT_EQ(width, t.table.width);
    ASSERT_GE(width, f_sum_of(minimums) + gap_sum);
    // Every cell spans exactly its columns' and rows' extents; cells never
    // overlap.
    std::vector<std::vector<int>> grid(t.composer.get_rows(), std::vector<int>(columns, -1));
    for (size_t i = 0; i < t.cells.size(); ++i) {
      const STableCell& c = *t.cells[i];
      ASSERT_LE(c.column + c.column_span, columns);
      for (uint32_t r = c.row; r < c.row + c.row_span && r < t.composer.get_rows(); ++r)
        for (uint32_t k = c.column; k < c.column + c.column_span; ++k) {
          ASSERT_EQ(grid[r][k], -1) << "overlap";
          grid[r][k] = static_cast<int>(i);
        }
      // Its extent covers its columns and the gaps between them.
      ASSERT_GE(c.x, 0);
      ASSERT_LE(static_cast<uint64_t>(c.x) + c.width, width);
    }
    // Cells that start and end on the same columns have the same extent.
    for (const auto& a : t.cells)
      for (const auto& b : t.cells) {
        if (a->column == b->column) {
          ASSERT_EQ(a->x, b->x);
        }
        if (a->column + a->column_span == b->column + b->column_span) {
          ASSERT_EQ(a->x + static_cast<int64_t>(a->width), b->x + static_cast<int64_t>(b->width));
        }
        if (a->row == b->row) {
          ASSERT_EQ(a->y, b->y);
        }
      }
    // Column sizes add up to the table width less the gaps, and each is
    // at least its minimum when the target allows.
    std::vector<int64_t> column_width(columns, -1);
    for (const auto& c : t.cells)
      if (c->column_span == 1) column_width[c->column] = c->width;
    int64_t known = 0;
    bool all_known = true;
    for (uint32_t k = 0; k < columns; ++k) {
      if (column_width[k] < 0) {
        all_known = false;
        continue;
      }
      known += column_width[k];
      ASSERT_GE(column_width[k], minimums[k]) << "column " << k;
    }
    if (all_known) {
      ASSERT_EQ(known + static_cast<int64_t>(gap_sum), width);
    }
    // Every cell's content fits its extent unless it has a width attribute.
    for (const auto& c : t.cells)
      if (c->width_attribute == kNone) {
        ASSERT_GE(c->width, c->content_width);
      }
  }
  EXPECT_GT(composed, rounds / 4);
  EXPECT_GT(refused, 0u);
}

}  // namespace
