// Tables: RenderTable holds captions, column boxes and row groups
// (RenderTableSection), which hold rows (RenderTableRow), which hold cells
// (RenderTableCell). The table places every cell in a grid of slots
// (spans included), sizes the columns by the auto or the fixed algorithm and
// the rows by their cells, then positions sections, rows and cells
// relative to their parents. Missing levels are filled by anonymous
// wrappers when the tree is built (wrapTableParts).
#pragma once

#include <vector>

#include "platform/webengine/AutoTableLayout.h"
#include "platform/webengine/RenderBlock.h"

namespace WebCore {

// In the collapsing border model inset is drawn, and ranked, as ridge and
// outset as groove.
inline EBorderStyle collapsedBorderStyle(EBorderStyle style) {
  if (style == EBorderStyle::Inset) return EBorderStyle::Ridge;
  if (style == EBorderStyle::Outset) return EBorderStyle::Groove;
  return style;
}

class RenderTableCell;

// Spans beyond these are clamped; cells whose grid would grow past the slot
// limit are not laid out (not shown).
constexpr unsigned kMaxTableColumnSpan = 1000;
constexpr unsigned kMaxTableRowSpan = 65534;
constexpr size_t kMaxTableSlots = 1u << 22;

class RenderTableCol final : public RenderBox {
 public:
  using RenderBox::RenderBox;
  const char* renderName() const override { return "RenderTableCol"; }
  // The columns it stands for (span attribute; a group with col children
  // spans theirs).
  unsigned span() const;
};

class RenderTableCell final : public RenderBlock {
 public:
  using RenderBlock::RenderBlock;
  const char* renderName() const override;
  bool isTableCell() const override { return true; }
  unsigned colSpan() const;
  unsigned rowSpan() const;  // 0: to the end of the section
  // Lays the cell out at the width of its columns, the percentages of its
  // padding along its lines of inlineBase, across them of blockBase.
  void layoutCell(float width, float inlineBase, float blockBase);
  // Its widths along the table's lines (its block size when its own lines
  // run across them).
  void cellPreferredWidths(float& minWidth, float& maxWidth);
  // Its style in the table's terms: its width the one along the table's
  // lines where its own mode is another.
  const RenderStyle& tableStyle() const;
  // The height its content took at its last layout, in the table's terms
  // (before the height properties and its rows stretched it).
  float contentHeight() const { return contentHeight_; }
  // Stretches the cell to the height of its rows and moves its content as
  // vertical-align says.
  void setCellHeight(float height, float baseline);
  // How far that moved its content down.
  float alignShift() const { return alignShift_; }
  // Moves its content back to its top: a cell that columns break is not
  // aligned, as browsers lay it out.
  void alignToTop();
  // The baseline of its first line, in its own or its blocks' flow (its
  // content box's bottom without one), from its border box's top.
  float contentBaseline() const;
  // Whether it has such a line.
  bool hasContentLine() const;
  // Whether it holds no line and no box in its flow (nothing, or white
  // space that collapsed away): it has no baseline to share.
  bool isEmptyOfContent() const;
  // The baseline the cells of a row align on: that one, or in vertical
  // text set upright the line's central baseline (the middle of its font's
  // ascent and descent), as the cells' lines align there.
  float alignedBaseline() const;
  FloatPoint offsetFromContainer() const override;
  // A cell is as wide as its columns, whatever its width property says.
  void computeLogicalWidth(float columnsWidth) override;
  // In a table of a definite height the percentage heights of a cell's
  // content are of its content box once its row is sized.
  float givenPercentHeightBase() const override { return percentHeightBase_; }
  void setPercentHeightBase(float height) { percentHeightBase_ = height; }
  // With collapsed borders a cell keeps half of each border it shares.
  BoxEdges borders() const override;
  void setCollapsedBorders(BoxEdges edges) {
    collapsed_ = edges, hasCollapsed_ = true;
    preferredWidthsChangedAt(this);
  }
  // Whose border won a collapsed edge: the box and which of its sides
  // (null where no border is drawn) and its width. A side that meets
  // several neighbours, rows or columns has a piece for each run of slots
  // along it that one border won: `first` and `count` count the columns
  // (top and bottom) or rows (left and right) from the cell's own first;
  // `from` and `to` are where the piece lies along the side, from the
  // cell's left or top edge, once the table is laid out.
  struct CollapsedEdge {
    const RenderObject* source = nullptr;
    int side = 0;
    float width = 0;
    unsigned first = 0, count = 1;
    float from = 0, to = 0;
  };
  // The pieces of each side (top, right, bottom, left), from the first
  // slot; null before the borders collapse.
  const std::vector<CollapsedEdge>* collapsedEdges() const {
    return hasCollapsed_ ? edges_ : nullptr;
  }
  std::vector<CollapsedEdge>& collapsedPieces(int side) { return edges_[side]; }

  unsigned column = 0, rowInSection = 0, usedRowSpan = 1, usedColSpan = 1;
  // The columns the cell spans before columns only spans reach are merged:
  // a cell that spanned such a column shares its width as a spanning cell.
  unsigned gridColSpan = 1;
  bool placed = false;

 private:
  BoxEdges collapsed_;
  std::vector<CollapsedEdge> edges_[4];
  bool hasCollapsed_ = false;
  float percentHeightBase_ = -1;
  float alignShift_ = 0;
  float paddingBase_ = -1, paddingBlockBase_ = -1;
  float contentHeight_ = 0;
  mutable const RenderStyle* tableStyleOf_ = nullptr;
  mutable std::shared_ptr<const RenderStyle> tableStyle_;
  // Moves its content down by dy.
  void shiftContent(float dy);
};

class RenderTableRow final : public RenderBox {
 public:
  using RenderBox::RenderBox;
  const char* renderName() const override {
    return isAnonymous() ? "RenderTableRow (anonymous)" : "RenderTableRow";
  }
  FloatPoint offsetFromContainer() const override;
};

class RenderTableSection final : public RenderBox {
 public:
  using RenderBox::RenderBox;
  const char* renderName() const override {
    return isAnonymous() ? "RenderTableSection (anonymous)" : "RenderTableSection";
  }
  std::vector<RenderTableRow*> rows() const;
};

class RenderTable final : public RenderBlock {
 public:
  RenderTable(Node* node, std::shared_ptr<const RenderStyle> style);
  const char* renderName() const override;
  bool isTable() const override { return true; }
  void layoutBlock(float containingWidth, float containingHeight) override;
  void computePreferredWidths(float& minWidth, float& maxWidth) const override;
  // An inline table sits on the baseline of its first row.
  std::optional<float> inlineBlockBaseline(bool* edge = nullptr) const override {
    if (edge) *edge = false;
    return firstRowBaseline_ >= 0 ? std::optional<float>(firstRowBaseline_) : std::nullopt;
  }
  bool collapseBorders() const;
  // With collapsed borders the table keeps half of its outer borders.
  BoxEdges borders() const override;
  // Horizontal and vertical border-spacing (0 when borders collapse).
  float hSpacing() const;
  float vSpacing() const;
  // Sections in layout order: the first header, the bodies, the first
  // footer.
  std::vector<RenderTableSection*> sectionsInOrder() const;
  // The column group and the column box that the grid column falls in
  // (either null where none does).
  struct ColumnElements {
    const RenderTableCol* group = nullptr;
    const RenderTableCol* column = nullptr;
  };
  ColumnElements columnElementsAt(unsigned column) const;
  // Where the table's own box (its borders, background and grid, without
  // its captions) starts in its logical height, and how tall it is.
  float gridTop() const { return gridTop_; }
  float gridHeight() const { return gridHeight_; }

 private:
  struct Grid {
    unsigned columns = 0;
    std::vector<RenderTableCell*> cells;
  };
  Grid buildGrid() const;
  std::vector<float> columnWidths(const Grid& grid, float tableContentWidth, bool fixed) const;
  std::vector<TableColumn> columnPreferred(const Grid& grid) const;
  // The width each column's col element gives it (a group's own when it
  // holds no col; a group's width does not pass to its cols); auto where
  // none does.
  std::vector<Length> columnElementWidths(unsigned columns) const;
  // Calls take(col, first column, span) for each col element (and each
  // group that holds none) in column order, as far as the column limit.
  template <class Take>
  void forEachColumnElement(Take take) const;
  bool scalesPercentageColumns() const;
  // Whether the table lays its columns out by its first row (table-layout:
  // fixed, which a width of auto turns off).
  bool fixedLayout() const;
  // The col and colgroup children, in order, as the last layout found them
  // (columnElementsAt reads them for every cell it paints).
  std::vector<const RenderTableCol*> columnParts_;
  void resolveCollapsedBorders(const Grid& grid);
  // Where the columns stand: columnX[c] the start of column c counted from
  // the table's left edge as if it ran left to right, hs the spacing after
  // each; a right-to-left table mirrors them within its content box, whose
  // left and right edges add up to `mirror`.
  struct ColumnPositions {
    std::vector<float> columnX;
    float hs = 0;
    // What the percentages of the cells' padding are of, along the lines
    // and across them.
    float cellPercentBase = 0, cellBlockPercentBase = 0;
    bool rightToLeft = false;
    float mirror = 0;
    // The left edge and the width of columns begin to end (exclusive).
    float left(unsigned begin, unsigned end) const {
      return rightToLeft ? mirror - (columnX[end] - hs) : columnX[begin];
    }
    float width(unsigned begin, unsigned end) const { return columnX[end] - hs - columnX[begin]; }
  };
  void placeColumns(const ColumnPositions& at, float top, float height);
  // Where the pieces of a cell's collapsed borders lie along its sides,
  // from the columns' places and its section's row tops.
  static void placeCollapsedPieces(RenderTableCell& cell, const ColumnPositions& at,
                                   const std::vector<float>& rowY);
  // The ratio of width to height that aspect-ratio gives the table, 0 for
  // none.
  float ownAspectRatio() const;
  BoxEdges collapsed_;
  bool hasCollapsed_ = false;
  float firstRowBaseline_ = -1;
  float gridTop_ = 0, gridHeight_ = 0;
  // The preferred widths, worked out once: a table's parents and its own
  // layout ask for them again, and nested tables would otherwise repeat
  // the work at every level.
  mutable float preferredMin_ = 0, preferredMax_ = 0;
  // The columns' least width with the edges, before the table's own width.
  mutable float contentMin_ = 0;
  mutable bool preferredValid_ = false;
};

// Whether the display is a row group's (a body, header or footer).
bool isSectionDisplay(EDisplay d);
// Whether a renderer is a table part that only a table (or row group or
// row) may hold.
bool isTableInternal(const RenderObject* o);
// Makes a table renderer for a table display (null for other displays).
RenderObject* createTableRenderer(Node* node, const std::shared_ptr<const RenderStyle>& style);
// Gives a table, section or row children of the right kind: runs of other
// children are wrapped in anonymous sections, rows and cells. Returns the
// renderers it made.
size_t wrapTableParts(RenderObject* o);
// A table, row group or row (whose children wrapTableParts arranges).
bool isTableContainer(const RenderObject* o);
// Wraps runs of table parts met outside a table in anonymous tables.
size_t wrapInAnonymousTables(RenderObject* o);

}  // namespace WebCore
