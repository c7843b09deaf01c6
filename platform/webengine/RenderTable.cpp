#include "platform/webengine/RenderTable.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/webengine/AutoTableLayout.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FloatingObjects.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/IntPoint.h"
#include "platform/webengine/IntSize.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

bool isSectionDisplay(EDisplay d) {
  return d == EDisplay::TableRowGroup || d == EDisplay::TableHeaderGroup ||
         d == EDisplay::TableFooterGroup;
}

namespace {

unsigned unsignedAttribute(const RenderObject& o, std::u16string_view name, unsigned fallback,
                           unsigned low, unsigned high) {
  if (!o.node() || !o.node()->isElementNode()) return fallback;
  const std::string text = toUTF8(static_cast<const Element*>(o.node())->getAttribute(name));
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return fallback;
  return static_cast<unsigned>(std::clamp<long long>(n, low, high));
}

// Texts share their parent's style, so only boxes have a display of their
// own.
EDisplay displayOf(const RenderObject* o) {
  return o->isBoxModelObject() ? o->style().display() : EDisplay::Inline;
}

// Moves down the floats that a block of inline content holds, directly or
// inside its inlines (the lines do not carry them).
void shiftInlineFloats(RenderObject* parent, float dy) {
  for (RenderObject* c = parent->firstChild(); c; c = c->nextSibling()) {
    if (c->isFloating() && c->isBox())
      static_cast<RenderBox*>(c)->setY(static_cast<RenderBox*>(c)->y() + dy);
    else if (c->isRenderInline())
      shiftInlineFloats(c, dy);
  }
}

// A cell's width property as a border-box width (0 when auto).
float specifiedCellWidth(const RenderTableCell& cell, float base) {
  const Length& w = cell.tableStyle().length(CSSPropertyWidth);
  if (!w.isFixed() && !w.isPercent()) return 0;
  float value = valueForLength(w, base);
  if (cell.style().keyword(CSSPropertyBoxSizing) != 1) {
    const BoxEdges b = cell.borders(), p = cell.padding(base);
    value += b.left + b.right + p.left + p.right;
  }
  return value;
}

// A cell's fixed max-width lowers both its widths (its content overflows
// it) and its fixed min-width raises them, winning over the max-width, as
// browsers size cells.
void boundCellWidths(const RenderTableCell& cell, float& cmin, float& cmax) {
  const RenderStyle& s = cell.tableStyle();
  float edges = 0;
  if (s.keyword(CSSPropertyBoxSizing) != 1) {
    const BoxEdges b = cell.borders(), p = cell.padding(0);
    edges = b.left + b.right + p.left + p.right;
  }
  if (const Length& most = s.length(CSSPropertyMaxWidth); most.isFixed())
    cmin = std::min(cmin, most.value + edges), cmax = std::min(cmax, most.value + edges);
  if (const Length& least = s.length(CSSPropertyMinWidth); least.isFixed() && least.value > 0) {
    cmin = std::max(cmin, least.value + edges);
    cmax = std::max(cmax, cmin);
  }
}

// In quirks mode a cell with a nowrap attribute is never narrower than its
// fixed width, as in browsers.
bool keepsFixedWidthAsMinimum(const RenderTableCell& cell) {
  const Node* node = cell.node();
  return node && node->isElementNode() && node->document() && node->document()->inQuirksMode() &&
         static_cast<const Element*>(node)->hasAttribute(u"nowrap");
}

// Whether a cell holds a box of a percentage height (not inside a block
// of a definite height of its own, whose height its percentages take).
bool hasPercentHeightContent(const RenderObject& cell) {
  for (const RenderObject* o = cell.firstChild(); o;) {
    const Length& h = o->style().length(CSSPropertyHeight);
    if (o->isBox() && h.isPercent()) return true;
    // (A box of a fixed height gives its content its own.)
    if (o->firstChild() && !(o->isBox() && h.isFixed())) {
      o = o->firstChild();
      continue;
    }
    while (o && o != &cell && !o->nextSibling()) o = o->parent();
    if (!o || o == &cell) break;
    o = o->nextSibling();
  }
  return false;
}

// What each row takes of the height a table's height property adds, as
// browsers share it: rows of a percentage height first grow to that much
// of `base` (their group's height with the spacing between its rows;
// percentages past 100 in all cut from the later rows), each in proportion
// to what it lacks where there is not enough for all; the rest goes to the
// rows given no height that are not empty, in proportion to their heights;
// else to the empty ones given none, equally; else to the rows not empty,
// in proportion; else to every row equally.
std::vector<float> shareTableHeight(const std::vector<float>& heights,
                                    const std::vector<uint8_t>& constrained,
                                    const std::vector<float>& percent, float extra, float base) {
  const size_t n = heights.size();
  std::vector<float> share(n, 0);
  float wanted = 0, left = 100;
  for (size_t r = 0; r < n; ++r) {
    if (percent[r] <= 0) continue;
    const float used = std::min(percent[r], left);
    left -= used;
    share[r] = std::max(0.0f, used * base / 100 - heights[r]);
    wanted += share[r];
  }
  if (wanted > extra)
    for (float& s : share) s *= extra / wanted;
  extra -= std::min(wanted, extra);
  if (extra <= 0) return share;
  auto unconstrained = [&](size_t r) { return !constrained[r] && percent[r] <= 0; };
  // (A percentage row counts as tall as it has grown.)
  auto grown = [&](size_t r) { return heights[r] + share[r]; };
  auto spread = [&](auto takes, bool proportional) {
    float total = 0;
    unsigned count = 0;
    for (size_t r = 0; r < n; ++r)
      if (takes(r)) total += grown(r), ++count;
    if (!count || (proportional && total <= 0)) return false;
    for (size_t r = 0; r < n; ++r)
      if (takes(r)) share[r] += proportional ? extra * grown(r) / total : extra / count;
    return true;
  };
  if (spread([&](size_t r) { return unconstrained(r) && heights[r] > 0; }, true) ||
      spread([&](size_t r) { return unconstrained(r) && heights[r] <= 0; }, false) ||
      spread([&](size_t r) { return grown(r) > 0; }, true))
    return share;
  spread([](size_t) { return true; }, false);
  return share;
}

// The rows of one row group among a table's rows.
struct RowGroupRows {
  size_t first, count;
  bool body;  // a body group (no header or footer)
};

// What each row takes of the height a taller table adds, as browsers share
// it: the body groups take it (every group where there is none), in
// proportion to their heights, equally when they are all empty; each
// shares its part among its rows.
std::vector<float> shareTableHeightAmongGroups(const std::vector<RowGroupRows>& groups,
                                               const std::vector<float>& heights,
                                               const std::vector<uint8_t>& constrained,
                                               const std::vector<float>& percent, float extra,
                                               float spacing) {
  std::vector<float> share(heights.size(), 0);
  bool anyBody = false;
  for (const RowGroupRows& g : groups) anyBody |= g.body && g.count;
  auto takes = [&](const RowGroupRows& g) { return g.count && (g.body || !anyBody); };
  auto heightOf = [&](const RowGroupRows& g) {
    float h = spacing * float(g.count - 1);
    for (size_t r = g.first; r < g.first + g.count; ++r) h += heights[r];
    return h;
  };
  float total = 0;
  unsigned count = 0;
  for (const RowGroupRows& g : groups)
    if (takes(g)) total += heightOf(g), ++count;
  for (const RowGroupRows& g : groups) {
    if (!takes(g)) continue;
    const float part = total > 0 ? extra * heightOf(g) / total : extra / float(count);
    auto slice = [&](const auto& v) {
      return std::vector<std::decay_t<decltype(v[0])>>(v.begin() + g.first,
                                                       v.begin() + g.first + g.count);
    };
    // (A percentage height is of the group's height, as it grows.)
    const std::vector<float> rows = shareTableHeight(slice(heights), slice(constrained),
                                                     slice(percent), part, heightOf(g) + part);
    std::copy(rows.begin(), rows.end(), share.begin() + g.first);
  }
  return share;
}

}  // namespace

unsigned RenderTableCol::span() const {
  unsigned children = 0;
  // Only column children count (a floated col is a block, not a column).
  for (RenderObject* c = firstChild(); c; c = c->nextSibling())
    if (displayOf(c) == EDisplay::TableColumn) children += static_cast<RenderTableCol*>(c)->span();
  if (children) return std::min(children, kMaxTableColumnSpan);
  return unsignedAttribute(*this, u"span", 1, 1, kMaxTableColumnSpan);
}

const char* RenderTableCell::renderName() const {
  return isAnonymous() ? "RenderTableCell (anonymous)" : "RenderTableCell";
}

unsigned RenderTableCell::colSpan() const {
  return unsignedAttribute(*this, u"colspan", 1, 1, kMaxTableColumnSpan);
}

unsigned RenderTableCell::rowSpan() const {
  return unsignedAttribute(*this, u"rowspan", 1, 0, kMaxTableRowSpan);
}

void RenderTableCell::computeLogicalWidth(float columnsWidth) {
  // Lines across the table's are as long as their content, within the room.
  if (isOrthogonalToHolder()) {
    RenderBlock::computeLogicalWidth(columnsWidth);
    setMargins({});
    return;
  }
  BoxEdges p = padding(paddingBase_ >= 0 ? paddingBase_ : columnsWidth);
  if (paddingBlockBase_ >= 0) {
    const BoxEdges across = padding(paddingBlockBase_);
    p.top = across.top, p.bottom = across.bottom;
  }
  setPaddingBox(p);
  setMargins({});
  setWidth(columnsWidth);
}

const RenderStyle& RenderTableCell::tableStyle() const {
  if (!hasOtherWritingModeThanHolder()) return style();
  if (tableStyleOf_ != &physicalStyle()) {
    tableStyle_ = logicalStyleIn(physicalStyle(), holderWritingMode());
    tableStyleOf_ = &physicalStyle();
  }
  return *tableStyle_;
}

void RenderTableCell::cellPreferredWidths(float& minWidth, float& maxWidth) {
  if (isOrthogonalToHolder())
    measureAcross(minWidth, maxWidth);
  else
    preferredWidths(minWidth, maxWidth);
}

void RenderTableCell::layoutCell(float width, float inlineBase, float blockBase) {
  alignShift_ = 0;
  paddingBase_ = inlineBase, paddingBlockBase_ = blockBase;
  if (isOrthogonalToHolder()) {
    // Lines across the table's: laid out in its own mode, as long as its
    // content, as wide as its columns.
    layoutInOwnWritingMode(width, -1);
    setMargins({});
    // Across the columns' width vertical-align moves its content along its
    // own block axis, as browsers align it.
    const float room = width - intrinsicHeight();
    setWidth(width);
    contentHeight_ = height();
    const int align = style().verticalAlign();
    if (room > 0 && (align == 5 || align == 7)) shiftContent(align == 5 ? room / 2 : room);
  } else {
    layoutBlock(width, -1);
    contentHeight_ = intrinsicHeight();
  }
  paddingBase_ = paddingBlockBase_ = -1;
}

float RenderTableCell::contentBaseline() const {
  if (const RootInlineBox* line = firstRootBox()) return line->y() + line->baseline();
  // Blocks inside: the first line in their flow (it stood at the bottom,
  // moving the row's other cells down).
  if (!childrenInline())
    if (const std::optional<float> baseline = firstLineBaseline()) return *baseline;
  return height() - borders().bottom - paddingBox().bottom;
}

bool RenderTableCell::hasContentLine() const {
  return firstRootBox() || (!childrenInline() && firstLineBaseline());
}

bool RenderTableCell::isEmptyOfContent() const {
  if (hasContentLine()) return false;
  for (const RenderObject* c = firstChild(); c; c = c->nextSibling())
    if (c->isBox() && !c->isFloating() && !c->isPositioned()) return false;
  return true;
}

float RenderTableCell::alignedBaseline() const {
  const float baseline = contentBaseline();
  if (!style().usesCentralBaseline()) return baseline;
  const RootInlineBox* line = childrenInline() ? firstRootBox() : firstLineInFlow();
  if (!line) return baseline;
  const FontMetrics& m = Font(FontDescription::fromStyle(line->block()->style())).fontMetrics();
  return baseline - (m.ascent - m.descent) / 2;
}

void RenderTableCell::setCellHeight(float height, float baseline) {
  // The content is aligned within the row by its own height: a height the
  // cell's style gives it makes the row taller, not the content.
  const float content = contentHeight();
  float shift = 0;
  // Only top, middle and bottom move a cell's content off the row's
  // baseline; the other values align on it.
  switch (style().verticalAlign()) {
    case 6:  // top
      break;
    case 5:  // middle
      shift = (height - content) / 2;
      break;
    case 7:  // bottom
      shift = height - content;
      break;
    default:
      shift = baseline - alignedBaseline();
      break;
  }
  shift = std::clamp(shift, 0.0f, std::max(0.0f, height - content));
  // (Content whose lines run across the table's stays at the cell's top:
  // it was aligned across its width.)
  if (isOrthogonalToHolder()) shift = 0;
  shiftContent(shift);
  alignShift_ = shift;
  setHeight(height);
}

void RenderTableCell::alignToTop() {
  shiftContent(-alignShift_);
  alignShift_ = 0;
}

void RenderTableCell::shiftContent(float dy) {
  if (dy == 0) return;
  if (childrenInline()) {
    for (const auto& line : lines()) line->moveDown(dy);
    shiftInlineFloats(this, dy);
  } else {
    for (RenderObject* c = firstChild(); c; c = c->nextSibling())
      if (c->isBox()) static_cast<RenderBox*>(c)->setY(static_cast<RenderBox*>(c)->y() + dy);
  }
  if (FloatingObjects* floats = floatingObjects()) floats->shift(0, dy);
}

namespace {

// The render hook of the renderer's document: through its node when it has
// one (a walk to the view from every row and cell of deeply nested tables
// made painting them quadratic in the depth), else through the view.
RenderHelper* renderHookOf(const RenderObject& o) {
  if (const Node* node = o.node(); node && node->document())
    return node->document()->renderHelper();
  RenderView* view = o.view();
  Node* document = view ? view->node() : nullptr;
  return document && document->isDocumentNode() ? static_cast<Document*>(document)->renderHelper()
                                                : nullptr;
}

// The hook answers in whole pixels: what it adds to the truncated offset is
// added to the exact one.
FloatPoint adjusted(FloatPoint offset, const IntSize& given, const IntSize& answer) {
  offset.x += static_cast<float>(answer.width - given.width);
  offset.y += static_cast<float>(answer.height - given.height);
  return offset;
}

}  // namespace

// Rows and cells let the render hook move them (under flipped blocks).
FloatPoint RenderTableCell::offsetFromContainer() const {
  const FloatPoint offset = RenderBox::offsetFromContainer();
  RenderHelper* hook = renderHookOf(*this);
  if (!hook) return offset;
  const IntSize given{static_cast<int>(offset.x), static_cast<int>(offset.y)};
  IntSize answer = given;
  hook->RenderTableCellOffsetFromContainer(this, answer);
  return adjusted(offset, given, answer);
}

FloatPoint RenderTableRow::offsetFromContainer() const {
  const FloatPoint offset = RenderBox::offsetFromContainer();
  RenderHelper* hook = renderHookOf(*this);
  if (!hook) return offset;
  const IntSize given{static_cast<int>(offset.x), static_cast<int>(offset.y)};
  IntSize answer = given;
  hook->RenderTableRowOffsetFromContainer(this, parent(), IntPoint{}, answer);
  return adjusted(offset, given, answer);
}

std::vector<RenderTableRow*> RenderTableSection::rows() const {
  std::vector<RenderTableRow*> rows;
  for (RenderObject* c = firstChild(); c; c = c->nextSibling())
    if (displayOf(c) == EDisplay::TableRow) rows.push_back(static_cast<RenderTableRow*>(c));
  return rows;
}

RenderTable::RenderTable(Node* node, std::shared_ptr<const RenderStyle> style)
    : RenderBlock(node, std::move(style)) {
  setChildrenInline(false);
}

const char* RenderTable::renderName() const {
  return isAnonymous() ? "RenderTable (anonymous)" : "RenderTable";
}

BoxEdges RenderTableCell::borders() const {
  return hasCollapsed_ ? collapsed_ : RenderBlock::borders();
}

BoxEdges RenderTable::borders() const {
  return hasCollapsed_ && collapseBorders() ? collapsed_ : RenderBlock::borders();
}

bool RenderTable::collapseBorders() const {
  return style().keyword(CSSPropertyBorderCollapse) == 1;
}
float RenderTable::hSpacing() const {
  return collapseBorders() ? 0 : clampLength(style().borderSpacing(false));
}
float RenderTable::vSpacing() const {
  return collapseBorders() ? 0 : clampLength(style().borderSpacing(true));
}

std::vector<RenderTableSection*> RenderTable::sectionsInOrder() const {
  RenderTableSection *head = nullptr, *foot = nullptr;
  std::vector<RenderTableSection*> bodies;
  for (RenderObject* c = firstChild(); c; c = c->nextSibling()) {
    const EDisplay d = displayOf(c);
    if (!isSectionDisplay(d)) continue;
    auto* s = static_cast<RenderTableSection*>(c);
    if (d == EDisplay::TableHeaderGroup && !head)
      head = s;
    else if (d == EDisplay::TableFooterGroup && !foot)
      foot = s;
    else
      bodies.push_back(s);
  }
  if (head) bodies.insert(bodies.begin(), head);
  if (foot) bodies.push_back(foot);
  return bodies;
}

template <class Take>
void RenderTable::forEachColumnElement(Take take) const {
  unsigned next = 0;
  auto visit = [&](const RenderObject* col) {
    const unsigned span =
        std::min(static_cast<const RenderTableCol*>(col)->span(), kMaxTableColumnSpan - next);
    take(*col, next, span);
    next += span;
  };
  for (const RenderObject* o = firstChild(); o && next < kMaxTableColumnSpan;
       o = o->nextSibling()) {
    const EDisplay d = displayOf(o);
    if (d != EDisplay::TableColumn && d != EDisplay::TableColumnGroup) continue;
    bool hasCols = false;
    for (const RenderObject* c = o->firstChild(); c; c = c->nextSibling())
      hasCols = hasCols || displayOf(c) == EDisplay::TableColumn;
    if (!hasCols) visit(o);
    for (const RenderObject* c = o->firstChild(); c && next < kMaxTableColumnSpan;
         c = c->nextSibling())
      if (displayOf(c) == EDisplay::TableColumn) visit(c);
  }
}

// Places every cell in the slots of its section: a cell takes the first
// free column of its row; spans are clamped to the column limit and to the
// rows the section has.
RenderTable::Grid RenderTable::buildGrid() const {
  Grid grid;
  size_t slots = 0;
  for (RenderTableSection* section : sectionsInOrder()) {
    const std::vector<RenderTableRow*> rows = section->rows();
    std::vector<std::vector<bool>> taken(rows.size());
    for (unsigned r = 0; r < rows.size(); ++r) {
      unsigned col = 0;
      for (RenderObject* c = rows[r]->firstChild(); c; c = c->nextSibling()) {
        if (displayOf(c) != EDisplay::TableCell) continue;
        auto* cell = static_cast<RenderTableCell*>(c);
        cell->placed = false;
        while (col < taken[r].size() && taken[r][col]) ++col;
        if (col >= kMaxTableColumnSpan) continue;
        const unsigned cs = std::min(cell->colSpan(), kMaxTableColumnSpan - col);
        unsigned rs = cell->rowSpan();
        const unsigned left = static_cast<unsigned>(rows.size()) - r;
        rs = rs == 0 ? left : std::min(rs, left);
        if (slots + size_t(cs) * rs > kMaxTableSlots) continue;
        slots += size_t(cs) * rs;
        for (unsigned y = r; y < r + rs; ++y) {
          if (taken[y].size() < col + cs) taken[y].resize(col + cs, false);
          std::fill(taken[y].begin() + col, taken[y].begin() + col + cs, true);
        }
        cell->column = col, cell->rowInSection = r, cell->usedColSpan = cs, cell->usedRowSpan = rs;
        cell->gridColSpan = cs;
        cell->placed = true;
        grid.cells.push_back(cell);
        grid.columns = std::max(grid.columns, col + cs);
        col += cs;
      }
    }
  }
  // In automatic layout a column that no cell starts in and no col element
  // stands for is there only for a span: it is merged into the one before
  // it, as in browsers (it takes no room and no spacing). Col elements
  // come first, so merging moves none of their columns.
  unsigned described = 0;
  forEachColumnElement([&](const RenderObject&, unsigned first, unsigned span) {
    described = std::max(described, first + span);
  });
  std::vector<uint8_t> starts(grid.columns, 0);
  for (const RenderTableCell* cell : grid.cells) starts[cell->column] = 1;
  std::vector<unsigned> kept(grid.columns + 1, 0);  // kept columns before each
  for (unsigned c = 0; c < grid.columns; ++c)
    kept[c + 1] = kept[c] + (starts[c] || c < described ? 1 : 0);
  if (!fixedLayout() && kept[grid.columns] < grid.columns) {
    for (RenderTableCell* cell : grid.cells) {
      const unsigned end = cell->column + cell->usedColSpan;
      cell->usedColSpan = kept[end] - kept[cell->column];
      cell->column = kept[cell->column];
    }
    grid.columns = kept[grid.columns];
  }
  // Columns that col elements give a width are the table's even where no
  // cell stands in them (they keep their width, as in browsers); other
  // columns without cells take no room, but in a fixed layout every col
  // element's column is the table's.
  const bool fixed = fixedLayout();
  forEachColumnElement([&](const RenderObject& col, unsigned first, unsigned span) {
    const Length& w = col.style().length(CSSPropertyWidth);
    if (fixed || ((w.isFixed() || w.isPercent()) && w.value > 0))
      grid.columns = std::max(grid.columns, first + span);
  });
  return grid;
}

std::vector<Length> RenderTable::columnElementWidths(unsigned columns) const {
  std::vector<Length> widths(columns, Length{Length::Auto, 0});
  forEachColumnElement([&](const RenderObject& col, unsigned first, unsigned span) {
    const Length& w = col.style().length(CSSPropertyWidth);
    for (unsigned c = first; c < first + span && c < columns; ++c)
      if ((w.isFixed() || w.isPercent()) && w.value >= 0) widths[c] = w;
  });
  return widths;
}

// What each column asks for, from its cells and its col element:
// single-column cells first, a col's fixed width or percentage as a cell's
// would be, then spanning cells share what they need (and their
// percentage) over their columns.
std::vector<TableColumn> RenderTable::columnPreferred(const Grid& grid) const {
  std::vector<TableColumn> cols(grid.columns);
  for (TableColumn& col : cols) col.spannedOnly = true;
  for (const RenderTableCell* cell : grid.cells)
    if (cell->column < grid.columns) cols[cell->column].spannedOnly = false;
  std::vector<RenderTableCell*> spanning;
  auto percentOf = [](const RenderTableCell& cell) {
    const Length& w = cell.tableStyle().length(CSSPropertyWidth);
    return w.isPercent() ? std::clamp(w.value, 0.0f, 100.0f) : 0.0f;
  };
  for (RenderTableCell* cell : grid.cells) {
    if (cell->gridColSpan > 1) {
      spanning.push_back(cell);
      continue;
    }
    float cmin, cmax;
    cell->cellPreferredWidths(cmin, cmax);
    TableColumn& col = cols[cell->column];
    // A fixed width is the column's widest, not its narrowest: a table
    // too narrow for its fixed widths narrows those columns down to their
    // content, as browsers do (a quirks-mode nowrap cell excepted).
    const bool fixedCell = cell->tableStyle().length(CSSPropertyWidth).isFixed();
    if (fixedCell) {
      cmax = std::max(cmin, specifiedCellWidth(*cell, 0));
      if (keepsFixedWidthAsMinimum(*cell)) cmin = cmax;
    }
    boundCellWidths(*cell, cmin, cmax);
    if (fixedCell) col.fixed = std::max(col.fixed, cmax);
    col.percent = std::max(col.percent, percentOf(*cell));
    col.min = std::max(col.min, cmin);
    col.max = std::max(col.max, cmax);
  }
  const std::vector<Length> given = columnElementWidths(grid.columns);
  for (unsigned c = 0; c < grid.columns; ++c) {
    if (given[c].isPercent())
      cols[c].percent = std::max(cols[c].percent, std::min(given[c].value, 100.0f));
    if (given[c].isFixed() && given[c].value > 0) {
      cols[c].fixed = std::max(cols[c].fixed, given[c].value);
      cols[c].max = std::max(cols[c].max, given[c].value);
    }
  }
  // A column given a width (by a cell or its col) is as wide as that at
  // most: the widest content of its other cells does not widen it, as in
  // browsers (a long text under a cell of width 80 wraps in that width).
  for (TableColumn& col : cols) col.max = std::max(col.fixed > 0 ? col.fixed : col.max, col.min);
  // Narrower spans first, then from the first column on, as browsers
  // share them: a span's share depends on what those before it gave.
  std::stable_sort(spanning.begin(), spanning.end(),
                   [](const RenderTableCell* a, const RenderTableCell* b) {
                     if (a->gridColSpan != b->gridColSpan) return a->gridColSpan < b->gridColSpan;
                     return a->column < b->column;
                   });
  const float hs = hSpacing();
  for (RenderTableCell* cell : spanning) {
    float cmin, cmax;
    cell->cellPreferredWidths(cmin, cmax);
    // A width given to the cell is its widest, as a single column's cell.
    const bool fixedCell = cell->tableStyle().length(CSSPropertyWidth).isFixed();
    if (fixedCell) cmax = std::max(cmin, specifiedCellWidth(*cell, 0));
    boundCellWidths(*cell, cmin, cmax);
    const unsigned begin = cell->column, end = begin + cell->usedColSpan;
    const float inner = hs * (cell->usedColSpan - 1);
    float havePercent = 0, freeMax = 0;
    unsigned free = 0;
    // (Columns only spans reach take no share while others do.)
    bool anyStarts = false;
    for (unsigned c = begin; c < end; ++c) anyStarts |= !cols[c].spannedOnly;
    auto takesShare = [&](unsigned c) {
      return cols[c].percent <= 0 && !cols[c].percentColumn && (!anyStarts || !cols[c].spannedOnly);
    };
    for (unsigned c = begin; c < end; ++c) {
      havePercent += cols[c].percent;
      if (takesShare(c)) freeMax += cols[c].max, ++free;
    }
    // The percentage the columns lack goes to those without one, in
    // proportion to their widest content; each of them is a percentage
    // column then, even one given 0% (it takes no share of the room left).
    const float lacking = percentOf(*cell) - havePercent;
    if (lacking > 0 && free)
      for (unsigned c = begin; c < end; ++c)
        if (takesShare(c)) {
          cols[c].percent = freeMax > 0 ? lacking * cols[c].max / freeMax : lacking / free;
          cols[c].percentColumn = true;
        }
    // A spanning cell wider than its columns widens them as a table of
    // those columns as wide as the cell would share its width among them
    // (its narrowest content for their narrowest, its widest for their
    // widest), as browsers share it: toward their widest content in
    // proportion to the room each has to grow, past it in proportion to
    // the widest content (a column of two spaces stays narrow), equally
    // where the columns are empty.
    const std::vector<TableColumn> spanned(cols.begin() + begin, cols.begin() + end);
    const std::vector<float> narrowest = autoTableColumnWidths(spanned, cmin - inner);
    for (unsigned c = begin; c < end; ++c) {
      cols[c].min = std::max(cols[c].min, narrowest[c - begin]);
      cols[c].max = std::max(cols[c].max, cols[c].min);
    }
    // Its widest content widens only the columns given no width (those
    // given one keep it as their widest, as wide as its narrowest content
    // made them), unless it is given a width itself.
    std::vector<unsigned> open;
    float given = 0;
    for (unsigned c = begin; c < end; ++c)
      if (fixedCell || cols[c].fixed <= 0)
        open.push_back(c);
      else
        given += cols[c].max;
    std::vector<TableColumn> widening;
    for (unsigned c : open) widening.push_back(cols[c]);
    const std::vector<float> widest = autoTableColumnWidths(widening, cmax - inner - given);
    for (size_t k = 0; k < open.size(); ++k)
      cols[open[k]].max = std::max(cols[open[k]].max, widest[k]);
    for (unsigned c = begin; c < end; ++c) cols[c].max = std::max(cols[c].max, cols[c].min);
  }
  return cols;
}

// What a table's given width or height leaves out: nothing under
// box-sizing: border-box (the table element's own default), its borders and
// padding under content-box (a block displayed as a table).
static float edgesOutsideSize(const RenderStyle& s, float edges) {
  return s.keyword(CSSPropertyBoxSizing) == 1 ? 0 : edges;
}

bool RenderTable::fixedLayout() const {
  const Length& w = style().length(CSSPropertyWidth);
  return style().keyword(CSSPropertyTableLayout) == 1 && (w.isFixed() || w.isPercent());
}

// Whether the table's percentage columns may widen it: not inside a cell
// of automatic width, whose width it would blow up.
bool RenderTable::scalesPercentageColumns() const {
  for (const RenderObject* o = parent(); o; o = o->parent()) {
    if (displayOf(o) != EDisplay::TableCell) continue;
    return !o->style().length(CSSPropertyWidth).isAuto();
  }
  return true;
}

void RenderTable::computePreferredWidths(float& minWidth, float& maxWidth) const {
  if (preferredValid_) {
    minWidth = preferredMin_, maxWidth = preferredMax_;
    return;
  }
  const Grid grid = buildGrid();
  const BoxEdges b = borders();
  const BoxEdges p = collapseBorders() ? BoxEdges{} : padding(0);
  // A table without columns has no spacing, as browsers lay it out.
  const float spacing = grid.columns ? hSpacing() * (grid.columns + 1) : 0;
  const float edges = b.left + b.right + p.left + p.right + spacing;
  float columnsMin = 0, columnsMax = 0;
  autoTablePreferredWidths(columnPreferred(grid), scalesPercentageColumns(), columnsMin,
                           columnsMax);
  minWidth = edges + columnsMin, maxWidth = edges + columnsMax;
  contentMin_ = minWidth;
  const Length& w = style().length(CSSPropertyWidth);
  const float outside = edgesOutsideSize(style(), edges - spacing);
  // A fixed max-width lowers a fixed width; a fixed min-width raises both
  // widths (a fixed max-width lowers the widest, not below the least).
  const Length& most = style().length(CSSPropertyMaxWidth);
  const Length& least = style().length(CSSPropertyMinWidth);
  float given = w.isFixed() ? w.value + outside : 0;
  if (w.isFixed() && most.isFixed()) given = std::min(given, most.value + outside);
  // A table of fixed layout is as wide as its width says, or as its
  // columns' given widths need, whatever its content.
  if (fixedLayout()) {
    float columns = 0;
    for (float width : columnWidths(grid, 0, true)) columns += width;
    minWidth = edges + columns;
    contentMin_ = minWidth;
    maxWidth = w.isFixed() ? std::max(minWidth, given) : std::max(minWidth, maxWidth);
    if (w.isFixed()) minWidth = maxWidth;
  } else if (w.isFixed()) {
    minWidth = maxWidth = std::max(minWidth, given);
  }
  if (most.isFixed()) maxWidth = std::max(minWidth, std::min(maxWidth, most.value + outside));
  // A max-width of min-content keeps the table at its least width.
  if (most.type == Length::MinContent) maxWidth = minWidth;
  if (least.isFixed()) {
    minWidth = std::max(minWidth, least.value + outside);
    maxWidth = std::max(maxWidth, least.value + outside);
  }
  // The table is at least as wide as its captions' longest unbreakable
  // pieces, as in browsers (a caption wraps, so its widest line does not
  // widen the table).
  for (const RenderObject* c = firstChild(); c; c = c->nextSibling()) {
    if (displayOf(c) != EDisplay::TableCaption || !c->isRenderBlock()) continue;
    const auto* caption = static_cast<const RenderBlock*>(c);
    float captionMin = 0, captionMax = 0;
    caption->preferredWidths(captionMin, captionMax);
    const RenderStyle& cs = caption->style();
    captionMin += valueForLength(cs.length(CSSPropertyMarginLeft), 0) +
                  valueForLength(cs.length(CSSPropertyMarginRight), 0);
    minWidth = std::max(minWidth, captionMin);
    maxWidth = std::max(maxWidth, captionMin);
  }
  preferredMin_ = minWidth, preferredMax_ = maxWidth, preferredValid_ = true;
}

std::vector<float> RenderTable::columnWidths(const Grid& grid, float available, bool fixed) const {
  std::vector<float> widths(grid.columns, 0);
  if (!grid.columns) return widths;
  if (fixed) {
    // Fixed layout: the widths of the first row's cells; the rest share
    // what is left equally.
    std::vector<bool> isGiven(grid.columns, false), isPercent(grid.columns, false);
    // Column elements first.
    const std::vector<Length> given = columnElementWidths(grid.columns);
    for (unsigned c = 0; c < grid.columns; ++c)
      if (!given[c].isAuto()) {
        widths[c] = valueForLength(given[c], available), isGiven[c] = true;
        isPercent[c] = given[c].isPercent();
      }
    for (RenderTableCell* cell : grid.cells) {
      if (cell->parent() != grid.cells.front()->parent()) break;
      float given = specifiedCellWidth(*cell, available);
      if (given <= 0) continue;
      // A spanning cell's width covers the spacing between its columns;
      // its percentage is its columns' without its padding, as browsers
      // share them.
      const unsigned span = cell->usedColSpan;
      if (span > 1) {
        const Length& w = cell->tableStyle().length(CSSPropertyWidth);
        given = w.isPercent() ? valueForLength(w, available)
                              : std::max(0.0f, given - hSpacing() * (span - 1));
      }
      const float each = given / span;
      const bool percent = cell->tableStyle().length(CSSPropertyWidth).isPercent();
      for (unsigned c = cell->column; c < cell->column + cell->usedColSpan; ++c)
        if (!isGiven[c]) widths[c] = each, isGiven[c] = true, isPercent[c] = percent;
    }
    float used = 0, usedByLengths = 0;
    unsigned open = 0;
    for (unsigned c = 0; c < grid.columns; ++c) {
      used += widths[c], open += !isGiven[c];
      if (!isPercent[c]) usedByLengths += widths[c];
    }
    if (open) {
      const float each = std::max(0.0f, available - used) / open;
      for (unsigned c = 0; c < grid.columns; ++c)
        if (!isGiven[c]) widths[c] = each;
    } else if (used < available && usedByLengths > 0) {
      // What is left goes to the columns of a length, as browsers share
      // it; percentages keep theirs.
      const float scale = (available - (used - usedByLengths)) / usedByLengths;
      for (unsigned c = 0; c < grid.columns; ++c)
        if (!isPercent[c]) widths[c] *= scale;
    } else if (used < available && used > 0) {
      for (float& w : widths) w *= available / used;
    }
    return widths;
  }
  return autoTableColumnWidths(columnPreferred(grid), available);
}

void RenderTable::layoutBlock(float cbw, float cbh) {
  const RenderStyle& s = style();
  columnParts_.clear();
  for (RenderObject* o = firstChild(); o; o = o->nextSibling())
    if (const EDisplay d = displayOf(o);
        d == EDisplay::TableColumn || d == EDisplay::TableColumnGroup)
      columnParts_.push_back(static_cast<const RenderTableCol*>(o));
  if (collapseBorders()) resolveCollapsedBorders(buildGrid());
  const BoxEdges b = borders();
  // (Percentage margins and padding beside floats are still of the
  // containing block's width.)
  const float base = edgePercentBase(cbw);
  const BoxEdges p = collapseBorders() ? BoxEdges{} : padding(base);
  setPaddingBox(p);
  const float edges = b.left + b.right + p.left + p.right;
  const Length& ml = s.length(CSSPropertyMarginLeft);
  const Length& mr = s.length(CSSPropertyMarginRight);
  float marginLeft = valueForLength(ml, base), marginRight = valueForLength(mr, base);
  float minWidth, maxWidth;
  computePreferredWidths(minWidth, maxWidth);
  // The widths from the content count percentage padding as none: the
  // table has the padding its containing block gives it on top of them.
  const Length& w = s.length(CSSPropertyWidth);
  if (!collapseBorders()) {
    const BoxEdges p0 = padding(0);
    const float percentPadding = p.left + p.right - p0.left - p0.right;
    if (w.isFixed() && s.keyword(CSSPropertyBoxSizing) == 1) {
      // A border-box width holds that padding: only the columns' least
      // width grows by it (the table was wider than its width by it).
      minWidth = std::max(minWidth, contentMin_ + percentPadding);
      maxWidth = std::max(maxWidth, minWidth);
    } else {
      minWidth += percentPadding, maxWidth += percentPadding;
    }
  }
  float width;
  // max-width and min-width bound the width asked for, never below the
  // columns' least width, as browsers bound a table's.
  const float room = cbw - marginLeft - marginRight;
  auto bound = [&](CSSPropertyID id) -> std::optional<float> {
    const Length& l = s.length(id);
    if (l.isFixed() || l.isPercent())
      return valueForLength(l, percentWidthBaseOr(cbw)) + edgesOutsideSize(s, edges);
    // Content keywords bound by the table's own widths.
    if (l.type == Length::MinContent) return minWidth;
    if (l.type == Length::MaxContent) return maxWidth;
    if (l.type == Length::FitContent) return std::max(minWidth, std::min(maxWidth, room));
    return std::nullopt;
  };
  const std::optional<float> most = bound(CSSPropertyMaxWidth), least = bound(CSSPropertyMinWidth);
  const Length& h = s.length(CSSPropertyHeight);
  if (w.isFixed() || w.isPercent()) {
    float asked = valueForLength(w, percentWidthBaseOr(cbw)) + edgesOutsideSize(s, edges);
    if (most) asked = std::min(asked, *most);
    width = std::max(minWidth, asked);
  } else if (const float ratio = ownAspectRatio();
             ratio > 0 && w.type == Length::Auto && h.isFixed()) {
    // A fixed height and aspect-ratio give the border box's width.
    const BoxEdges pv = collapseBorders() ? BoxEdges{} : padding(base);
    const float vEdges = b.top + b.bottom + pv.top + pv.bottom;
    float asked = (h.value + edgesOutsideSize(s, vEdges)) * ratio;
    if (most) asked = std::min(asked, *most);
    width = std::max(minWidth, asked);
  } else {
    // A width of min-content or max-content is the content's; auto and
    // fit-content fill the room within them.
    width = w.type == Length::MinContent   ? minWidth
            : w.type == Length::MaxContent ? maxWidth
                                           : std::min(maxWidth, room);
    // The fixed limits of the height carry over through aspect-ratio to
    // an auto width.
    if (const float ratio = ownAspectRatio(); ratio > 0 && w.type == Length::Auto) {
      const BoxEdges pv = collapseBorders() ? BoxEdges{} : padding(base);
      const float vEdges = b.top + b.bottom + pv.top + pv.bottom;
      const Length& hMin = s.length(CSSPropertyMinHeight);
      const Length& hMax = s.length(CSSPropertyMaxHeight);
      if (hMax.isFixed())
        width = std::min(width, (hMax.value + edgesOutsideSize(s, vEdges)) * ratio);
      if (hMin.isFixed())
        width = std::max(width, (hMin.value + edgesOutsideSize(s, vEdges)) * ratio);
    }
    width = std::max(minWidth, width);
    if (most) width = std::max(minWidth, std::min(width, *most));
  }
  if (least) width = std::max(width, *least);
  width = clampLength(width);
  // Auto margins share the room only in the flow: a float's or a positioned
  // table's count as zero here (the positioned layout places it later), as
  // do those along the lines of a table whose lines run across its
  // holder's (the holder's lines share their room, after).
  if (!isInline() && !isFloating() && !isPositioned() && !isOrthogonalToHolder())
    resolveHorizontalMargins(*this, cbw, width, marginLeft, marginRight);
  setMargins({valueForLength(s.length(CSSPropertyMarginTop), base), marginRight,
              valueForLength(s.length(CSSPropertyMarginBottom), base), marginLeft});
  setWidth(width);

  const Grid grid = buildGrid();
  // A table without columns has no spacing, inline or block.
  const float hs = grid.columns ? hSpacing() : 0, vs = grid.columns ? vSpacing() : 0;
  const float columnSpace = std::max(0.0f, width - edges - hs * (grid.columns + 1));
  const bool fixed = fixedLayout();
  const std::vector<float> widths = columnWidths(grid, columnSpace, fixed);
  ColumnPositions at;
  at.columnX.assign(grid.columns + 1, b.left + p.left + hs);
  for (unsigned c = 0; c < grid.columns; ++c) at.columnX[c + 1] = at.columnX[c] + widths[c] + hs;
  at.hs = hs;
  // (Percentages of the table's width inside its edges, less the spacing
  // round its columns along the lines, as browsers resolve them.)
  at.cellPercentBase = std::max(0.0f, width - edges - 2 * hs);
  at.cellBlockPercentBase = std::max(0.0f, width - edges);
  at.rightToLeft = s.direction() == EDirection::Rtl;
  at.mirror = b.left + p.left + width - b.right - p.right;

  float y = 0;
  auto layoutCaptions = [&](int side) {
    for (RenderObject* c = firstChild(); c; c = c->nextSibling()) {
      if (displayOf(c) != EDisplay::TableCaption || !c->isRenderBlock()) continue;
      if (c->style().keyword(CSSPropertyCaptionSide) != side) continue;
      auto* caption = static_cast<RenderBlock*>(c);
      if (caption->isOrthogonalToHolder()) {
        // One whose lines run across the table's: as long as its content
        // is, across the table's whole width, as browsers lay it out.
        caption->layoutInOwnWritingMode(width, -1);
        caption->setWidth(
            std::max(0.0f, width - caption->margins().left - caption->margins().right));
      } else {
        caption->layoutBlock(width, -1);
      }
      caption->setX(caption->margins().left);
      y += caption->margins().top;
      caption->setY(y);
      y += caption->height() + caption->margins().bottom;
    }
  };
  layoutCaptions(0);
  const float captionTop = y;
  y += b.top + p.top;
  const float bodyTop = y;
  // Lays the sections out from bodyTop, each row taller by grow.
  // The cells of each section, in the grid's order (found once: a table of
  // many sections searched all its cells for each of them).
  std::unordered_map<const RenderObject*, std::vector<RenderTableCell*>> cellsOf;
  for (RenderTableCell* cell : grid.cells)
    if (cell->parent() && cell->parent()->parent())
      cellsOf[cell->parent()->parent()].push_back(cell);
  // A cell's height is the least it takes: taller content grows it. In
  // quirks mode a fixed height is the cell's border box, as in browsers.
  auto heightNeeded = [](const RenderTableCell& cell) {
    const Length& h = cell.tableStyle().length(CSSPropertyHeight);
    const Node* node = cell.node();
    const bool borderBox =
        h.isFixed() && node && node->document() && node->document()->inQuirksMode();
    return std::max(borderBox ? h.value : cell.height(), cell.contentHeight());
  };
  // A height of its own (fixed, or a percentage of a definite containing
  // block height).
  const bool heightDefinite = h.isFixed() || (h.isPercent() && cbh >= 0);
  // The height of every row of the table, whether it was given one and its
  // percentage, and its row groups, as the last pass laid them out;
  // `grow`: what each row takes on top of its own height (none when
  // empty).
  std::vector<float> tableRowHeight, tableRowPercent;
  std::vector<uint8_t> tableRowConstrained;
  std::vector<RowGroupRows> tableGroups;
  auto layoutSections = [&](const std::vector<float>& grow) {
    y = bodyTop;
    y += vs;
    firstRowBaseline_ = -1;
    tableRowHeight.clear(), tableRowConstrained.clear(), tableRowPercent.clear();
    tableGroups.clear();
    for (RenderTableSection* section : sectionsInOrder()) {
      const std::vector<RenderTableRow*> rows = section->rows();
      std::vector<float> rowHeight(rows.size(), 0), baseline(rows.size(), 0);
      // The baseline the row's baseline-aligned cells share: the lowest of
      // their first lines' baselines.
      std::vector<float> sharedBaseline(rows.size(), 0);
      auto alignsOnBaseline = [](const RenderTableCell& cell) {
        const int align = cell.style().verticalAlign();
        return align != 5 && align != 6 && align != 7;  // middle, top, bottom
      };
      // Rows given a height (on the row or a cell of their own), and rows
      // where a spanning cell starts.
      std::vector<uint8_t> constrained(rows.size(), 0), spanStarts(rows.size(), 0);
      // The largest percentage height of each row or a cell of its own (0:
      // none).
      std::vector<float> percent(rows.size(), 0);
      for (unsigned r = 0; r < rows.size(); ++r) {
        const Length& h = rows[r]->style().length(CSSPropertyHeight);
        if (h.isFixed()) rowHeight[r] = h.value, constrained[r] = 1;
        if (h.isPercent()) percent[r] = h.value;
      }
      const std::vector<RenderTableCell*>& cells = cellsOf[section];
      for (RenderTableCell* cell : cells) {
        const unsigned c = cell->column;
        cell->setPercentHeightBase(-1);
        cell->layoutCell(at.width(c, c + cell->usedColSpan), at.cellPercentBase,
                         at.cellBlockPercentBase);
        const float need = heightNeeded(*cell);
        const unsigned r = cell->rowInSection;
        // The row's baseline: that of its baseline-aligned cells with a
        // line; without any, the row's bottom, as browsers take it. A
        // spanning cell aligns on its first row's; an empty one has no
        // baseline to share (one of content without lines shares its
        // content's bottom).
        if (alignsOnBaseline(*cell)) {
          if (cell->hasContentLine()) baseline[r] = std::max(baseline[r], cell->contentBaseline());
          if (!cell->isEmptyOfContent())
            sharedBaseline[r] = std::max(sharedBaseline[r], cell->alignedBaseline());
        }
        if (cell->usedRowSpan == 1) {
          rowHeight[r] = std::max(rowHeight[r], need);
          const Length& h = cell->tableStyle().length(CSSPropertyHeight);
          if (h.isFixed()) constrained[r] = 1;
          if (h.isPercent()) percent[r] = std::max(percent[r], h.value);
        } else {
          spanStarts[r] = 1;
        }
      }
      // A cell moved down to the shared baseline makes its row taller by
      // as much.
      for (RenderTableCell* cell : cells) {
        if (!alignsOnBaseline(*cell)) continue;
        const unsigned r = cell->rowInSection;
        // (A spanning one makes its first row as tall as the baseline; the
        // rest of it its rows share below.)
        // Its content, moved down, counts as tall as it is (a given
        // height stands by itself, as browsers take it).
        rowHeight[r] = cell->usedRowSpan != 1
                           ? std::max(rowHeight[r], sharedBaseline[r])
                           : std::max(rowHeight[r], sharedBaseline[r] - cell->alignedBaseline() +
                                                        cell->contentHeight());
      }
      // A spanning cell taller than its rows grows them as browsers share
      // it: equally the rows after its first where other spanning cells
      // start; else in proportion to their heights those that are not
      // empty, leaving out those given a height while others are not; the
      // last one when they are all empty. Those that end first share
      // theirs first, of those that end together the one starting lower
      // (so a cell inside another goes before it), as browsers take them (a
      // longer one gave a row the shorter one inside it started in what the
      // last row took).
      std::vector<RenderTableCell*> spanning;
      for (RenderTableCell* cell : cells)
        if (cell->usedRowSpan != 1) spanning.push_back(cell);
      std::stable_sort(spanning.begin(), spanning.end(),
                       [](const RenderTableCell* a, const RenderTableCell* b) {
                         const unsigned endA = a->rowInSection + a->usedRowSpan;
                         const unsigned endB = b->rowInSection + b->usedRowSpan;
                         return endA != endB ? endA < endB : a->rowInSection > b->rowInSection;
                       });
      for (RenderTableCell* cell : spanning) {
        const unsigned first = cell->rowInSection, last = first + cell->usedRowSpan - 1;
        float have = vs * (cell->usedRowSpan - 1);
        for (unsigned r = first; r <= last; ++r) have += rowHeight[r];
        // (Moved down to its first row's baseline, it needs as much more.)
        const float shift = alignsOnBaseline(*cell)
                                ? std::max(0.0f, sharedBaseline[first] - cell->alignedBaseline())
                                : 0;
        float excess = std::max(heightNeeded(*cell), shift + cell->contentHeight()) - have;
        if (!(excess > 0)) continue;
        unsigned starting = 0;
        for (unsigned r = first + 1; r <= last; ++r) starting += spanStarts[r];
        if (starting > 0) {
          for (unsigned r = first + 1; r <= last; ++r)
            if (spanStarts[r]) rowHeight[r] += excess / starting;
          continue;
        }
        bool anyFree = false;
        for (unsigned r = first; r <= last; ++r)
          anyFree = anyFree || (rowHeight[r] > 0 && !constrained[r]);
        auto takes = [&](unsigned r) { return rowHeight[r] > 0 && (!anyFree || !constrained[r]); };
        float rowsTotal = 0;
        for (unsigned r = first; r <= last; ++r)
          if (takes(r)) rowsTotal += rowHeight[r];
        if (rowsTotal <= 0) {
          rowHeight[last] += excess;
          continue;
        }
        for (unsigned r = first; r <= last; ++r) {
          if (!takes(r)) continue;
          const float part = excess * rowHeight[r] / rowsTotal;
          rowsTotal -= rowHeight[r];
          excess -= part;
          rowHeight[r] += part;
        }
      }
      // What the table's height adds comes on top of what the spanning
      // cells made.
      if (!grow.empty())
        for (unsigned r = 0; r < rows.size(); ++r) rowHeight[r] += grow[tableRowHeight.size() + r];
      tableRowHeight.insert(tableRowHeight.end(), rowHeight.begin(), rowHeight.end());
      tableRowConstrained.insert(tableRowConstrained.end(), constrained.begin(), constrained.end());
      tableRowPercent.insert(tableRowPercent.end(), percent.begin(), percent.end());
      tableGroups.push_back({tableRowHeight.size() - rows.size(), rows.size(),
                             displayOf(section) == EDisplay::TableRowGroup});
      const float inner = std::max(0.0f, width - edges - 2 * hs);
      section->setX(b.left + p.left + hs);
      section->setY(y);
      section->setWidth(inner);
      std::vector<float> rowY(rows.size() + 1, 0);
      for (unsigned r = 0; r < rows.size(); ++r) {
        rows[r]->setX(0);
        rows[r]->setY(rowY[r]);
        rows[r]->setWidth(inner);
        rows[r]->setHeight(rowHeight[r]);
        rowY[r + 1] = rowY[r] + rowHeight[r] + vs;
      }
      for (RenderTableCell* cell : cells) {
        const unsigned r = cell->rowInSection;
        const float cellHeight = rowY[r + cell->usedRowSpan] - vs - rowY[r];
        // In a table of a definite height, content of percentage heights
        // takes them of the cell's content box as its rows made it, as
        // browsers lay it out again.
        if (heightDefinite && hasPercentHeightContent(*cell)) {
          const BoxEdges cb = cell->borders(), cp = cell->paddingBox();
          cell->setPercentHeightBase(
              std::max(0.0f, cellHeight - cb.top - cb.bottom - cp.top - cp.bottom));
          cell->layoutCell(at.width(cell->column, cell->column + cell->usedColSpan),
                           at.cellPercentBase, at.cellBlockPercentBase);
          // (For this layout only: the widths the columns take from the
          // content, measured before the next, know no row height.)
          cell->setPercentHeightBase(-1);
        }
        cell->setCellHeight(cellHeight, sharedBaseline[r]);
        cell->setX(at.left(cell->column, cell->column + cell->usedColSpan) - section->x());
        cell->setY(0);
        if (cell->collapsedEdges()) placeCollapsedPieces(*cell, at, rowY);
      }
      // Cells past the limits take no space.
      for (RenderTableRow* row : rows)
        for (RenderObject* c = row->firstChild(); c; c = c->nextSibling())
          if (c->isBox() &&
              !(displayOf(c) == EDisplay::TableCell && static_cast<RenderTableCell*>(c)->placed))
            static_cast<RenderBox*>(c)->setWidth(0), static_cast<RenderBox*>(c)->setHeight(0);
      if (firstRowBaseline_ < 0 && !rows.empty())
        firstRowBaseline_ = section->y() + rowY[0] + (baseline[0] > 0 ? baseline[0] : rowHeight[0]);
      const float sectionHeight = rows.empty() ? 0 : rowY[rows.size()] - vs;
      section->setHeight(sectionHeight);
      y += sectionHeight + (rows.empty() ? 0 : vs);
    }
  };
  layoutSections({});
  // A taller height property (fixed, or a percentage of a definite
  // containing block height) shares what it adds among the rows.
  const float vEdges = b.top + b.bottom + p.top + p.bottom;
  // (max-height lowers the height asked for, min-height raises it, as a
  // taller height would.)
  const Length& hMin = s.length(CSSPropertyMinHeight);
  const Length& hMax = s.length(CSSPropertyMaxHeight);
  const bool minGiven = hMin.isFixed() || (hMin.isPercent() && cbh >= 0);
  // Without one, aspect-ratio gives the border box's height from its width.
  const float ratio = heightDefinite ? 0 : ownAspectRatio();
  const bool heightGiven = heightDefinite || minGiven || ratio > 0;
  float givenHeight = heightDefinite ? valueForLength(h, cbh) + edgesOutsideSize(s, vEdges)
                      : ratio > 0    ? width / ratio
                                     : 0;
  if (hMax.isFixed() || (hMax.isPercent() && cbh >= 0))
    givenHeight = std::min(givenHeight, valueForLength(hMax, cbh) + edgesOutsideSize(s, vEdges));
  if (minGiven)
    givenHeight = std::max(givenHeight, valueForLength(hMin, cbh) + edgesOutsideSize(s, vEdges));
  const float wanted = heightGiven ? givenHeight - vEdges : 0;
  const size_t rowCount = tableRowHeight.size();
  if (rowCount > 0 && wanted > y - bodyTop)
    layoutSections(shareTableHeightAmongGroups(tableGroups, tableRowHeight, tableRowConstrained,
                                               tableRowPercent, wanted - (y - bodyTop), vs));
  // Column boxes cover the rows, without the spacing around them.
  placeColumns(at, bodyTop + vs, std::max(0.0f, y - bodyTop - 2 * vs));
  y += p.bottom + b.bottom;
  // A taller height property grows a table without rows below its body.
  const float bodyHeight = y - captionTop;
  if (rowCount == 0 && heightGiven && givenHeight > bodyHeight) y += givenHeight - bodyHeight;
  gridTop_ = captionTop;
  gridHeight_ = y - captionTop;
  layoutCaptions(1);
  setHeight(y);
  collapsedMarginsFromOwn();
  layoutPositionedObjects();
  setRelativeOffset(relativePositionOffset(cbw, cbh));
  setNeedsLayout(false);
}

float RenderTable::ownAspectRatio() const {
  return isAnonymous() ? 0 : aspectRatioAlongLines();
}

// Column boxes cover their columns over the height of the row groups.
void RenderTable::placeColumns(const ColumnPositions& at, float top, float height) {
  const unsigned columns = static_cast<unsigned>(at.columnX.size()) - 1;
  unsigned next = 0;
  auto place = [&](RenderTableCol* col, unsigned first, unsigned span, float parentX,
                   float parentY) {
    const unsigned begin = std::min(first, columns), end = std::min(first + span, columns);
    col->setX((begin < end ? at.left(begin, end) : 0) - parentX);
    col->setY(top - parentY);
    col->setWidth(begin < end ? at.width(begin, end) : 0);
    col->setHeight(begin < end ? height : 0);
  };
  for (RenderObject* o = firstChild(); o; o = o->nextSibling()) {
    const EDisplay d = displayOf(o);
    if (d != EDisplay::TableColumn && d != EDisplay::TableColumnGroup) continue;
    auto* group = static_cast<RenderTableCol*>(o);
    const unsigned span = group->span();
    place(group, next, span, 0, 0);
    unsigned inner = next;
    for (RenderObject* c = o->firstChild(); c; c = c->nextSibling()) {
      if (displayOf(c) != EDisplay::TableColumn) continue;
      auto* col = static_cast<RenderTableCol*>(c);
      place(col, inner, col->span(), group->x(), group->y());
      inner += col->span();
    }
    next += span;
  }
}

RenderTable::ColumnElements RenderTable::columnElementsAt(unsigned column) const {
  // Laid out, the table knows its column parts: a table of many sections
  // is not searched again for every cell painted.
  std::vector<const RenderTableCol*> scanned;
  if (needsLayout()) {
    for (RenderObject* o = firstChild(); o; o = o->nextSibling())
      if (const EDisplay d = displayOf(o);
          d == EDisplay::TableColumn || d == EDisplay::TableColumnGroup)
        scanned.push_back(static_cast<const RenderTableCol*>(o));
  }
  unsigned next = 0;
  for (const RenderTableCol* group : needsLayout() ? scanned : columnParts_) {
    const EDisplay d = displayOf(group);
    const unsigned span = group->span();
    if (column >= next + span) {
      next += span;
      continue;
    }
    ColumnElements found;
    if (d == EDisplay::TableColumn) {
      found.column = group;
      return found;
    }
    found.group = group;
    unsigned inner = next;
    for (RenderObject* c = group->firstChild(); c; c = c->nextSibling()) {
      if (displayOf(c) != EDisplay::TableColumn) continue;
      const auto* col = static_cast<const RenderTableCol*>(c);
      if (column < inner + col->span()) {
        found.column = col;
        break;
      }
      inner += col->span();
    }
    return found;
  }
  return {};
}

bool isTableInternal(const RenderObject* o) {
  const EDisplay d = displayOf(o);
  return isSectionDisplay(d) || d == EDisplay::TableRow || d == EDisplay::TableCell ||
         d == EDisplay::TableColumn || d == EDisplay::TableColumnGroup ||
         d == EDisplay::TableCaption;
}

RenderObject* createTableRenderer(Node* node, const std::shared_ptr<const RenderStyle>& style) {
  switch (style->display()) {
    case EDisplay::Table:
    case EDisplay::InlineTable:
      return new RenderTable(node, style);
    case EDisplay::TableRowGroup:
    case EDisplay::TableHeaderGroup:
    case EDisplay::TableFooterGroup:
      return new RenderTableSection(node, style);
    case EDisplay::TableRow:
      return new RenderTableRow(node, style);
    case EDisplay::TableCell:
      return new RenderTableCell(node, style);
    case EDisplay::TableColumn:
    case EDisplay::TableColumnGroup:
      return new RenderTableCol(node, style);
    default:
      return nullptr;
  }
}

namespace {

std::shared_ptr<const RenderStyle> anonymousStyle(const RenderObject& parent, EDisplay display) {
  auto style = RenderStyle::createInheriting(parent.style());
  style->setKeyword(CSSPropertyDisplay, static_cast<int>(display));
  return style;
}

// Whether a child may stay directly inside a renderer of that display.
bool fitsIn(EDisplay parent, const RenderObject* child) {
  const EDisplay d = displayOf(child);
  if (parent == EDisplay::Table || parent == EDisplay::InlineTable)
    return isSectionDisplay(d) || d == EDisplay::TableCaption || d == EDisplay::TableColumn ||
           d == EDisplay::TableColumnGroup;
  if (isSectionDisplay(parent)) return d == EDisplay::TableRow;
  return d == EDisplay::TableCell;  // a row
}

bool isWhitespaceText(const RenderObject* o);

}  // namespace

size_t wrapTableParts(RenderObject* o) {
  const EDisplay display = displayOf(o);
  EDisplay wrapper;
  if (display == EDisplay::Table || display == EDisplay::InlineTable)
    wrapper = EDisplay::TableRowGroup;
  else if (isSectionDisplay(display))
    wrapper = EDisplay::TableRow;
  else if (display == EDisplay::TableRow)
    wrapper = EDisplay::TableCell;
  else
    return 0;
  size_t made = 0;
  for (RenderObject* c = o->firstChild(); c;) {
    if (fitsIn(display, c)) {
      c = c->nextSibling();
      continue;
    }
    RenderObject* runEnd = c;
    bool content = false;
    while (runEnd && !fitsIn(display, runEnd)) {
      content |= !isWhitespaceText(runEnd);
      runEnd = runEnd->nextSibling();
    }
    if (!content) {
      // Whitespace between table parts is not shown.
      while (c != runEnd) {
        RenderObject* next = c->nextSibling();
        delete o->removeChild(c);
        c = next;
      }
      continue;
    }
    RenderObject* box = createTableRenderer(nullptr, anonymousStyle(*o, wrapper));
    o->addChild(box, c);
    ++made;
    bool anyBlock = false;
    while (c != runEnd) {
      RenderObject* next = c->nextSibling();
      anyBlock |= !c->isInline() && !c->isFloating() && !c->isPositioned();
      box->addChild(o->removeChild(c));
      c = next;
    }
    if (wrapper == EDisplay::TableCell)
      static_cast<RenderBlock*>(box)->setChildrenInline(!anyBlock);
    else
      made += wrapTableParts(box);
    c = runEnd;
  }
  return made;
}

bool isTableContainer(const RenderObject* o) {
  const EDisplay d = displayOf(o);
  return d == EDisplay::Table || d == EDisplay::InlineTable || isSectionDisplay(d) ||
         d == EDisplay::TableRow;
}

size_t wrapInAnonymousTables(RenderObject* o) {
  if (o->isText() || o->isReplaced()) return 0;
  const EDisplay display = displayOf(o);
  if (display == EDisplay::TableColumnGroup || display == EDisplay::TableColumn) return 0;
  size_t made = 0;
  for (RenderObject* c = o->firstChild(); c;) {
    if (!isTableInternal(c)) {
      c = c->nextSibling();
      continue;
    }
    // The run: table parts and the whitespace between them.
    RenderObject* runEnd = c;
    while (runEnd && (isTableInternal(runEnd) || isWhitespaceText(runEnd)))
      runEnd = runEnd->nextSibling();
    auto* table = new RenderTable(
        nullptr, anonymousStyle(*o, o->isRenderInline() ? EDisplay::InlineTable : EDisplay::Table));
    table->setInline(o->isRenderInline());
    o->addChild(table, c);
    ++made;
    while (c != runEnd) {
      RenderObject* next = c->nextSibling();
      table->addChild(o->removeChild(c));
      c = next;
    }
    made += wrapTableParts(table);
  }
  return made;
}

namespace {

bool isWhitespaceText(const RenderObject* o) {
  if (!o->isText() || o->isBR()) return false;
  for (UChar c : static_cast<const RenderText*>(o)->originalText())
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  return true;
}

}  // namespace

}  // namespace WebCore
