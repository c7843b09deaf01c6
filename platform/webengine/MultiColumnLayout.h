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

// The columns of a laid-out container, in its border box's coordinates.
struct ColumnSet {
  float width = 0;   // of one column
  float gap = 0;     // between two columns
  float height = 0;  // the columns' used height
  // Across: from one column to the next (negative when they run right to
  // left); the flow lies where the first column shows it, flowLeft from
  // the content box's left edge.
  float step = 0, flowLeft = 0;
  // Each column's piece of the flow: from starts[i] (starts[0] is the top
  // of the content box); the boxes that go on in the next column are shown
  // down to ends[i], the column's height or the end of content that cannot
  // break and reaches further; the last piece runs on to the flow's end.
  std::vector<float> starts, ends;

  size_t columnAt(float y) const;
  float dx(size_t i) const { return step * static_cast<float>(i); }
  float dy(size_t i) const { return starts[0] - starts[i]; }
  // A point of the flow where its column shows it.
  FloatPoint map(FloatPoint flow) const;
};

// The number and width of the columns the style asks for in a content box
// that wide, and the gap between them; false when it asks for none.
bool usedColumns(const RenderStyle& style, float contentWidth, int& count, float& width,
                 float& gap);

// Cuts the laid-out flow of the block (its children, as wide as one column,
// from contentTop to flowEnd) into at most count columns of the least
// height that holds it, from the flow's share of each column up (balance,
// no higher than definiteHeight when that is given), or else into columns
// as high as definiteHeight (the whole flow when it is -1) filled one after
// the other; there are more columns than count when the content needs them.
std::unique_ptr<ColumnSet> cutIntoColumns(const RenderBlock& block, int count, float width,
                                          float gap, float contentTop, float flowEnd,
                                          float definiteHeight, bool balance);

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

}  // namespace WebCore
