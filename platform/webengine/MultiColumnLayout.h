// Multi-column containers. A block whose style asks for columns lays its
// content out as one flow as wide as a column; the flow is then cut at its
// break opportunities (between lines, as orphans and widows allow, and
// between blocks) into pieces shown side by side as columns of one height,
// balanced unless column-fill and a given height say otherwise.
//
// Boxes keep their place in the flow: a point of the flow is shown in the
// column whose piece holds it (ColumnSet::map, which localToAbsolute applies
// at the container), so geometry, pagination and painting see each line and
// box where its column shows it; a box whose height runs across a break is
// painted and measured in pieces (columnPiecesOf).
#pragma once

#include <memory>
#include <vector>

#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/RenderObject.h"

namespace WebCore {

class RenderBlock;
class RenderTableCell;

// The columns of a laid-out container, in its border box's coordinates.
struct ColumnSet {
  ColumnSet();
  ~ColumnSet();
  ColumnSet(const ColumnSet&) = delete;
  ColumnSet& operator=(const ColumnSet&) = delete;

  float width = 0;   // of one column
  float gap = 0;     // between two columns
  float height = 0;  // of the content: the rows of columns and the spanners
  // The flow lies where the first column shows it, flowLeft from the
  // content box's left edge.
  float flowLeft = 0;
  // The pieces of the flow as shown, a column or a box that spans the
  // columns each: from starts[i] (starts[0] is the top of the content box)
  // moved by dxs[i] and dys[i]; a box that goes on in the next piece shows
  // down to ends[i], its column's height or the end of content that cannot
  // break and reaches further (the last piece runs on to the flow's end).
  std::vector<float> starts, ends, dxs, dys;
  // The box of each piece that is a spanner (null for the columns).
  std::vector<const RenderBox*> spanners;
  // The rows of columns between the spanners: the top of each and its
  // columns' height, its pieces from first, count of them.
  struct Row {
    float top, height;
    size_t first, count;
  };
  std::vector<Row> rows;
  // The table cells that a column starts inside of.
  std::vector<const RenderTableCell*> cellsBrokenInside;

  // The piece that shows the flow at y.
  size_t columnAt(float y) const;
  // A point of the flow where its column shows it.
  FloatPoint map(FloatPoint flow) const;
};

// Whether the style asks for columns (a column count or width).
bool asksForColumns(const RenderStyle& style);

// The number and width of the columns the style asks for in a content box
// that wide, and the gap between them; false when it asks for none.
bool usedColumns(const RenderStyle& style, float contentWidth, int& count, float& width,
                 float& gap);

// The narrowest and widest a multi-column container of that style is, from
// those of its content (as browsers have it: a column width bounds both,
// then as many columns as the count asks, with their gaps).
void multiColumnPreferredWidths(const RenderStyle& style, float& minWidth, float& maxWidth);

// Cuts the laid-out flow of the block (its children, as wide as one column,
// from contentTop to flowEnd) into at most count columns of the least
// height that holds it, from the flow's share of each column up (balance,
// no higher than definiteHeight when that is given), or else into columns
// as high as definiteHeight (the whole flow when it is -1) filled one after
// the other; there are more columns than count when the content needs them.
// A box that spans the columns (column-span: all) ends a row of balanced
// columns and stands below it; the next row starts below it.
std::unique_ptr<ColumnSet> cutIntoColumns(const RenderBlock& block, int count, float width,
                                          float gap, float contentTop, float flowEnd,
                                          float definiteHeight, bool balance);

// Moves the content of the table cells the columns break inside to their
// tops (a cell laid out for the columns so).
void unalignCellsBrokenInside(const ColumnSet& set);
// Puts the boxes that span the columns of the block at the start of its
// content box (they were laid out as wide as it, inside the flow).
void placeSpanners(RenderBlock& block);

// A piece of a box that runs across columns: where it shows (an absolute
// rectangle of the page, as wide as the page) and how far it moves from the
// place its top's column gives the box.
struct ColumnPiece {
  RectD clip;
  double dx = 0, dy = 0;
};
// The pieces of the box when its border box runs across a break of the
// columns it lies in; false (and no pieces) when it shows whole.
bool columnPiecesOf(const RenderBox& box, std::vector<ColumnPiece>& pieces);
// Whether the renderer lies inside a multi-column container.
bool isInsideColumns(const RenderObject& renderer);
// Whether any multi-column container of the process holds its columns (when
// none does, nothing needs mapping: the paths every box takes skip it).
bool anyColumnsLaidOut();

}  // namespace WebCore
