// The automatic table layout's column arithmetic: what each column asks for
// (its narrowest and widest content, a percentage or a fixed width of its
// cells), the table's preferred widths that follow, and how a table width
// is shared among its columns: percentages first, then fixed widths, then
// the automatic columns in proportion to their widest content; what is
// left over goes to the fixed, the percentage, then every column; a table
// too narrow takes from the automatic columns first.
//
// Widths are border-box widths of cells, without the spacing between them.
#pragma once

#include <vector>

namespace WebCore {

struct TableColumn {
  float min = 0, max = 0;
  float percent = 0;           // 0: none, unless percentColumn
  float fixed = 0;             // 0: none (a percentage wins over it)
  bool spannedOnly = false;    // no cell starts in it: it is there for a span
  bool percentColumn = false;  // a percentage column even at 0% (a span's share)
};

// The table's narrowest and widest column space. scalePercentages: a table
// whose columns have percentages grows so that each gets its share (not
// for a table inside an automatic-width cell).
void autoTablePreferredWidths(const std::vector<TableColumn>& columns, bool scalePercentages,
                              float& minWidth, float& maxWidth);

// The widths of the columns in that much column space.
std::vector<float> autoTableColumnWidths(const std::vector<TableColumn>& columns, float available);

}  // namespace WebCore
