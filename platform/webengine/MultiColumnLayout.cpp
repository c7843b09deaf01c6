#include "platform/webengine/MultiColumnLayout.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderTable.h"

namespace WebCore {

namespace {

// The layout grid: column widths and heights are whole 64ths of a pixel.
float floorToGrid(float v) {
  return std::floor(v * 64) / 64;
}
float ceilToGrid(float v) {
  return std::ceil(v * 64) / 64;
}

// How good a break is: the columns break at the best one that keeps what
// comes before within their height, the latest of those alike. As
// browsers rank them, a break that leaves fewer lines than orphans or
// widows ask is better than one avoided (by page-break-* avoid), and one
// avoided by fewer boxes better than one avoided by more; among breaks
// avoided alike, one that leaves lines enough is the better.
enum BreakAppeal : uint8_t {
  kNoBreak = 0,  // before the flow's first piece
  // Avoided: from kBreaksAvoid (inside kAvoidLevels such boxes or more,
  // orphans or widows left short) up to kBreaksOneAvoid (one, lines enough).
  kBreaksAvoid = 1,
  kBreaksOneAvoid = 16,
  kBreaksOrphans = 17,  // leaves fewer lines than orphans or widows ask
  kPerfectBreak = 18,
};
constexpr int kAvoidLevels = (kBreaksOneAvoid - kBreaksAvoid + 1) / 2;

// The appeal of a break inside that many boxes that avoid breaks, leaving
// lines enough for orphans and widows or not.
BreakAppeal avoidAppeal(int depth, bool linesEnough = true) {
  if (depth <= 0) return linesEnough ? kPerfectBreak : kBreaksOrphans;
  const int level = kAvoidLevels - std::min(depth, kAvoidLevels);  // 0 for the most
  return static_cast<BreakAppeal>(kBreaksAvoid + 2 * level + (linesEnough ? 1 : 0));
}

// A piece of the flow that one column shows whole: a line, or a box that
// does not break (a picture, a table, a box that clips); or the empty room
// of a box, which breaks anywhere (splits). A column that breaks before it
// starts at breakAt (the top of the block it begins, whose margin then
// vanishes).
struct ColumnUnit {
  float breakAt, top, bottom;
  BreakAppeal appeal;
  bool splits = false;
  // Balanced columns grow rather than break before it: it is one of the
  // first lines orphans keeps together, or a break avoided.
  bool holds = false;
  // A column break before it is forced (break-before or break-after
  // column): its column starts at breakAt, the top of the margin of the
  // box it begins, which stays; what comes before ends at afterMargin,
  // the end of the margins of the box before (which balancing counts).
  bool forced = false;
  float afterMargin = 0;
  // A box that spans the columns: it ends a row of columns (no piece).
  const RenderBox* spanner = nullptr;
  // Of a line after a paragraph's first: its index, the paragraph's lines,
  // orphans and widows, whether its block avoids breaks inside, and the
  // unit of the paragraph's first line (orphans and widows count the lines
  // of the column the break ends and of the next).
  int line = 0, lines = 0, orphans = 0, widows = 0;
  int avoidDepth = 0;
  size_t paragraph = 0;
  // Of a piece of table rows after their first: which cells a break before
  // it leaves unaligned (UnitCollector::cellsCut, from 1; 0 for none).
  size_t cutCells = 0;
};

// How good a break before the line unit i is when the column holding it
// began at unit first.
BreakAppeal lineBreakAppeal(const std::vector<ColumnUnit>& units, size_t i, size_t first) {
  const ColumnUnit& u = units[i];
  const int from = first > u.paragraph ? units[first].line : 0;
  const int before = u.line - from, after = u.lines - u.line;
  // A break that leaves fewer lines than widows asks is as good as any when
  // no break of the column's part of the paragraph leaves enough lines both
  // before and after it (orphans come first).
  const bool widowsCanBeKept = u.lines - u.widows - from >= u.orphans;
  return avoidAppeal(u.avoidDepth, !(before < u.orphans || (after < u.widows && widowsCanBeKept)));
}

bool isOutOfFlow(const RenderObject& o) {
  return o.isPositioned() || o.isFloating();
}

// A block that one column shows whole whatever it holds: one that clips,
// one of another writing mode, a multi-column container.
bool keepsWhole(const RenderBlock& block) {
  return block.style().hasOverflowClip() || block.hasOtherWritingModeThanHolder() ||
         block.hasColumns();
}

// A box whose content one column shows whole (a table breaks between its
// rows, see breaksBetweenRows, and is whole to the rest).
bool isMonolithic(const RenderObject& o) {
  if (!o.isRenderBlock()) return true;
  const auto& block = static_cast<const RenderBlock&>(o);
  return block.isTable() || keepsWhole(block);
}

// A table that the columns may break between its rows.
bool breaksBetweenRows(const RenderObject& o) {
  return o.isRenderBlock() && static_cast<const RenderBlock&>(o).isTable() &&
         !keepsWhole(static_cast<const RenderBlock&>(o));
}

// On a screen the columns are the only breaks there are: page breaks do
// not break them, and avoiding page breaks does not keep a box in one.
bool avoidsBreak(EBreakBetween b) {
  return b == EBreakBetween::Avoid || b == EBreakBetween::AvoidColumn;
}
bool avoidsBreakInside(const RenderStyle& style) {
  const EBreakInside b = style.breakInside();
  return b == EBreakInside::Avoid || b == EBreakInside::AvoidColumn;
}

// The first or last in-flow box a block holds (null for lines or none).
const RenderBox* firstOrLastInFlowChild(const RenderBox& box, bool last) {
  if (isMonolithic(box) || static_cast<const RenderBlock&>(box).childrenInline()) return nullptr;
  for (const RenderObject* o = last ? box.lastChild() : box.firstChild(); o;
       o = last ? o->previousSibling() : o->nextSibling())
    if (o->isBox() && !isOutOfFlow(*o)) return static_cast<const RenderBox*>(o);
  return nullptr;
}

// The end of the box's margin at y and of those of its last boxes, which
// may collapse through its end.
float marginEnd(const RenderBox& box, float y) {
  float end = y + box.height() + box.margins().bottom;
  if (const RenderBox* last = firstOrLastInFlowChild(box, true))
    end = std::max(end, marginEnd(*last, y + last->y()));
  return end;
}

// Whether a column break is forced before or after the box: by its own
// break-before or break-after, or by that of its first or last in-flow box
// (a break before a box's first child is a break before the box).
bool forcesBreak(const RenderBox& box, bool after) {
  for (const RenderBox* b = &box; b; b = firstOrLastInFlowChild(*b, after))
    if ((after ? b->style().breakAfter() : b->style().breakBefore()) == EBreakBetween::Column)
      return true;
  return false;
}

bool spansColumns(const RenderObject& o) {
  return o.isRenderBlock() && !o.isInline() && !isOutOfFlow(o) &&
         o.style().keyword(CSSPropertyColumnSpan) == 1;
}

// An anonymous block of floats or positioned boxes alone among blocks:
// nothing of the flow, so no place to break (browsers make no box there).
bool holdsOnlyOutOfFlow(const RenderObject& o) {
  if (!o.isRenderBlock()) return false;
  const auto& block = static_cast<const RenderBlock&>(o);
  return block.isAnonymousBlock() && block.childrenInline() && block.lines().empty() &&
         block.height() == 0;
}

struct UnitCollector {
  std::vector<ColumnUnit> units;

  void add(float breakAt, float top, float bottom, BreakAppeal appeal, bool splits = false,
           bool holds = false) {
    units.push_back({breakAt, top, bottom, appeal, splits,
                     holds || (appeal >= kBreaksAvoid && appeal <= kBreaksOneAvoid)});
  }

  // The units of the lines of a block at y; the break before the first
  // one is at breakAt, of that appeal.
  void collectLines(const RenderBlock& block, float y, int avoidDepth, float breakAt,
                    BreakAppeal appeal) {
    const RenderStyle& s = block.style();
    const auto& lines = block.lines();
    const int n = static_cast<int>(lines.size());
    const size_t paragraph = units.size();
    for (int k = 0; k < n; ++k) {
      const RootInlineBox& line = *lines[k];
      add(k == 0 ? breakAt : y + line.lineTop(), y + line.lineTop(), y + line.lineBottom(),
          k == 0 ? appeal : kPerfectBreak, false, k > 0 && (k < s.orphans() || avoidDepth > 0));
      ColumnUnit& u = units.back();
      u.line = k;
      u.lines = n;
      u.orphans = s.orphans();
      u.widows = s.widows();
      u.avoidDepth = avoidDepth;
      u.paragraph = paragraph;
      if (k > 0) u.appeal = lineBreakAppeal(units, units.size() - 1, 0);
    }
  }

  // The units of the in-flow children of a block at y (the first one's
  // break at breakAt, of that appeal). Returns whether it added any.
  bool collectChildren(const RenderBlock& block, float y, int avoidDepth, float breakAt,
                       BreakAppeal appeal, bool spannable) {
    const size_t before = units.size();
    const RenderBox* previous = nullptr;
    for (const RenderObject* o = block.firstChild(); o; o = o->nextSibling()) {
      if (isOutOfFlow(*o) || !o->isBox() || holdsOnlyOutOfFlow(*o)) continue;
      const auto& child = static_cast<const RenderBox&>(*o);
      const float childY = y + child.y();
      if (spannable && spansColumns(child)) {
        ColumnUnit marker{childY, childY, childY + child.height(), kNoBreak};
        marker.spanner = &child;
        units.push_back(marker);
        previous = nullptr;
        continue;
      }
      const bool first = units.size() == before || units.back().spanner;
      const bool avoided = avoidsBreak(child.style().breakBefore()) ||
                           (previous && avoidsBreak(previous->style().breakAfter()));
      const bool afterSpanner = units.size() > before && units.back().spanner;
      const bool forced = (previous && forcesBreak(*previous, true)) || forcesBreak(child, false);
      const size_t childStart = units.size();
      const RenderBox* before = previous;
      if (collect(child, childY, avoidDepth, first && !afterSpanner ? breakAt : childY,
                  afterSpanner ? kNoBreak
                  : first      ? appeal
                               : avoidAppeal(avoidDepth + (avoided ? 1 : 0)),
                  spannable)) {
        previous = &child;
        // (The box that holds it, when it is the first, marks it again
        // with its own margin.)
        if (forced) {
          ColumnUnit& u = units[childStart];
          u.forced = true;
          u.holds = false;
          u.breakAt = childY - std::max(0.0f, child.margins().top);
          u.afterMargin = before ? marginEnd(*before, y + before->y()) : u.breakAt;
        }
      }
    }
    return units.size() > before;
  }

  // The units of the lines or in-flow children of a block that breaks at
  // y (the first one's break at breakAt, of that appeal).
  void collectContent(const RenderBlock& block, float y, int avoidDepth, float breakAt,
                      BreakAppeal appeal, bool spannable) {
    if (block.childrenInline())
      collectLines(block, y, avoidDepth, breakAt, appeal);
    else
      collectChildren(block, y, avoidDepth, breakAt, appeal,
                      spannable && !block.createsBlockFormattingContext());
  }

  // The cells that the break before each unit of a table breaks, which
  // then lie unaligned (the unit's cutCells counts from 1 here).
  std::vector<std::vector<const RenderTableCell*>> cellsCut;

  // The units of a table at y: its rows, each shown whole with the rows
  // its cells span into, or in pieces where each of their cells may break;
  // the captions and edges before the first row go with it (a column that
  // breaks before a later row starts at the row's top, as browsers slice a
  // table's edges at a break).
  void collectRows(const RenderTable& table, float y, int avoidDepth, float breakAt,
                   BreakAppeal appeal) {
    bool open = false, holds = false;
    size_t cutCells = 0;  // of the piece being gathered
    float top = y, bottom = y;
    // The rows that cells span together, and their tops in the flow.
    std::vector<const RenderTableRow*> group;
    std::vector<float> groupTops;
    auto addPiece = [&](float end) {
      add(breakAt, top, end, appeal, false, holds);
      units.back().cutCells = cutCells;
    };
    auto endGroup = [&] {
      if (group.empty()) return;
      if (open) {
        addPiece(bottom);
        breakAt = top = groupTops.front();
        appeal = avoidAppeal(avoidDepth);
        holds = false;
        cutCells = 0;
      }
      for (RowCut& cut : groupCuts(group, groupTops, avoidDepth)) {
        addPiece(cut.contentEnd);
        breakAt = top = cut.y;
        appeal = cut.appeal;
        holds = cut.holds;
        cellsCut.push_back(std::move(cut.cells));
        cutCells = cellsCut.size();
      }
      bottom = std::max(bottom, groupTops.back() + group.back()->height());
      open = true;
      group.clear();
      groupTops.clear();
    };
    for (const RenderTableSection* section : table.sectionsInOrder()) {
      const float sectionY = y + section->y();
      size_t index = 0, spannedTo = 0;  // the last row a cell met so far spans
      for (const RenderTableRow* row : section->rows()) {
        group.push_back(row);
        groupTops.push_back(sectionY + row->y());
        for (const RenderObject* c = row->firstChild(); c; c = c->nextSibling())
          if (c->isTableCell())
            spannedTo = std::max(
                spannedTo,
                index + std::max(1u, static_cast<const RenderTableCell*>(c)->usedRowSpan) - 1);
        if (spannedTo <= index) endGroup();
        ++index;
      }
      // (A cell spans no further than its section.)
      endGroup();
    }
    if (open || table.height() > 0) addPiece(std::max(bottom, y + table.height()));
  }

  // A place inside rows that cells span together where each of their
  // cells may break: before it starts, between two pieces of its content
  // or after its last piece. contentEnd is where what comes before it
  // ends, which may reach past it (the end edges of a cell that ends
  // before it); cells are those it breaks that are not at their tops.
  struct RowCut {
    float y, contentEnd;
    BreakAppeal appeal;
    bool holds;
    std::vector<const RenderTableCell*> cells;
  };
  static std::vector<RowCut> groupCuts(const std::vector<const RenderTableRow*>& rows,
                                       const std::vector<float>& rowTops, int avoidDepth) {
    struct CellPieces {
      const RenderTableCell* cell;
      float top, bottom;  // of its box
      std::vector<ColumnUnit> units;
      float last, end;  // the bottom of its last piece, of its end edges
    };
    std::vector<CellPieces> cells;
    std::vector<float> places(rowTops.begin() + 1, rowTops.end());
    for (size_t r = 0; r < rows.size(); ++r) {
      for (const RenderObject* c = rows[r]->firstChild(); c; c = c->nextSibling()) {
        if (!c->isTableCell()) continue;
        const auto& cell = static_cast<const RenderTableCell&>(*c);
        const float cellY = rowTops[r] + cell.y();
        UnitCollector content;
        const int depth = avoidDepth + (avoidsBreakInside(cell.style()) ? 1 : 0);
        if (!isMonolithic(cell))
          content.collectContent(cell, cellY, depth, cellY, kPerfectBreak, false);
        const BoxEdges b = cell.borders(), p = cell.paddingBox();
        const float contentTop = cellY + b.top + p.top;
        // (Where the cell's content stands unaligned: a cell that breaks
        // is laid out so.)
        for (ColumnUnit& u : content.units) {
          u.breakAt -= cell.alignShift();
          u.top -= cell.alignShift();
          u.bottom -= cell.alignShift();
        }
        const float last = content.units.empty() ? contentTop : content.units.back().bottom;
        for (size_t k = 1; k < content.units.size(); ++k) {
          places.push_back(content.units[k].breakAt);
          places.push_back(content.units[k - 1].bottom);
        }
        places.push_back(last);
        cells.push_back({&cell, cellY, cellY + cell.height(), std::move(content.units), last,
                         last + p.bottom + b.bottom});
      }
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<RowCut> cuts;
    // (Rows of more pieces than a page shows stay whole: each place is
    // tried against every cell.)
    if (double(places.size()) * double(cells.size()) > kMaxRowCutTries) return cuts;
    const float start = rowTops.front(), end = rowTops.back() + rows.back()->height();
    for (const float y : places) {
      if (!(y > start && y < end)) continue;
      RowCut cut{y, y, avoidAppeal(avoidDepth), false, {}};
      bool clean = true;
      for (const CellPieces& cell : cells) {
        if (cell.top >= y) continue;
        if (cell.bottom > y && cell.cell->alignShift() > 0) cut.cells.push_back(cell.cell);
        // (A cell that ends before it holds its end edges in the same
        // column.)
        if (cell.last <= y) {
          cut.contentEnd = std::max(cut.contentEnd, cell.end);
          continue;
        }
        // The piece of the cell that starts after y, and the one before.
        const auto next = std::lower_bound(
            cell.units.begin() + std::min<size_t>(1, cell.units.size()), cell.units.end(), y,
            [](const ColumnUnit& u, float at) { return u.top < at; });
        if (next == cell.units.end() || next == cell.units.begin() || (next - 1)->bottom > y) {
          clean = false;
          break;
        }
        cut.appeal = std::min(cut.appeal, next->appeal);
        cut.holds = cut.holds || next->holds;
      }
      if (clean && cuts.size() < size_t(kMaxColumnCount)) cuts.push_back(std::move(cut));
    }
    return cuts;
  }

  // The units of a box at y of the flow. Returns whether it added any.
  bool collect(const RenderBox& box, float y, int avoidDepth, float breakAt, BreakAppeal appeal,
               bool spannable) {
    const size_t before = units.size();
    if (avoidsBreakInside(box.style())) ++avoidDepth;
    if (breaksBetweenRows(box)) {
      collectRows(static_cast<const RenderTable&>(box), y, avoidDepth, breakAt, appeal);
      if (units.size() > before)
        units.back().bottom = std::max(units.back().bottom, y + box.height());
      return units.size() > before;
    }
    if (isMonolithic(box)) {
      if (box.height() > 0) add(breakAt, y, y + box.height(), appeal);
      return units.size() > before;
    }
    collectContent(static_cast<const RenderBlock&>(box), y, avoidDepth, breakAt, appeal, spannable);
    // The room of a box made higher than its content breaks anywhere; its
    // end (its bottom padding and border, the last margin inside it) goes
    // with its last piece.
    const float bottom = y + box.height();
    const BoxEdges b = box.borders(), p = box.paddingBox();
    const float end = bottom - b.bottom - p.bottom;
    if (units.size() == before) {
      // (An empty block stands where its margins put it: its column
      // reaches it.)
      add(breakAt, y, std::max(y, end), appeal, end > y && avoidDepth == 0);
    } else if (end > units.back().bottom && (!box.style().length(CSSPropertyHeight).isAuto() ||
                                             !box.style().length(CSSPropertyMinHeight).isAuto())) {
      add(units.back().bottom, units.back().bottom, end, avoidAppeal(avoidDepth), avoidDepth == 0);
    }
    if (units.size() > before && !units.back().spanner)
      units.back().bottom = std::max(units.back().bottom, bottom);
    return units.size() > before;
  }
};

// Fills columns of height h with the units from contentTop: the starts of
// the columns and the bottom of what each holds, and the least height more
// that would have kept in its column a unit that went on to the next one.
// Returns whether a column broke at a place less than perfect (leaving too
// few lines for orphans or widows, or where a break is avoided).
bool fill(const std::vector<ColumnUnit>& units, float contentTop, float h,
          std::vector<float>& starts, std::vector<float>& bottoms, float& shortage) {
  starts.assign(1, contentTop);
  bottoms.assign(1, contentTop);
  shortage = std::numeric_limits<float>::infinity();
  bool imperfect = false;
  size_t first = 0;  // the column's first unit
  // The last unit after it before which the column may break, by appeal
  // (first when there is none).
  size_t last[kPerfectBreak + 1] = {};
  auto startColumn = [&](size_t at, float y) {
    starts.push_back(y);
    bottoms.push_back(y);
    first = at;
    for (size_t& l : last) l = at;
  };
  for (size_t i = 0; i < units.size(); ++i) {
    const ColumnUnit& u = units[i];
    if (u.forced && i > first && starts.size() < size_t(kMaxColumnCount)) startColumn(i, u.breakAt);
    if (u.splits) {
      // Room that breaks anywhere fills the columns to their height.
      float from = std::max(u.top, starts.back());
      while (u.bottom - starts.back() > h && starts.size() < size_t(kMaxColumnCount)) {
        const float cut = starts.back() + h;
        if (!(cut > from)) break;
        shortage = std::min(shortage, u.bottom - cut);
        bottoms.back() = std::max(bottoms.back(), cut);
        startColumn(i, cut);
        from = cut;
      }
    }
    const float colStart = starts.back();
    if (i > first && units[i].breakAt > colStart)
      last[u.line > 0 ? lineBreakAppeal(units, i, first) : u.appeal] = i;
    if (u.bottom - colStart > h && i > first && starts.size() < size_t(kMaxColumnCount)) {
      // The column breaks before the last unit of the best appeal in it.
      int a = kPerfectBreak;
      while (a > kNoBreak && last[a] == first) --a;
      const size_t at = a > kNoBreak ? last[a] : first;
      if (at > first) {
        shortage = std::min(shortage, u.bottom - colStart - h);
        imperfect = imperfect || a < kPerfectBreak;
        startColumn(at, units[at].breakAt);
        i = at;
      }
    }
    bottoms.back() = std::max(bottoms.back(), units[i].bottom);
  }
  return imperfect;
}

}  // namespace

namespace {
std::atomic<int> liveColumnSets{0};
}  // namespace

ColumnSet::ColumnSet() {
  liveColumnSets.fetch_add(1, std::memory_order_relaxed);
}
ColumnSet::~ColumnSet() {
  liveColumnSets.fetch_sub(1, std::memory_order_relaxed);
}

bool anyColumnsLaidOut() {
  return liveColumnSets.load(std::memory_order_relaxed) > 0;
}

size_t ColumnSet::columnAt(float y) const {
  const auto it = std::upper_bound(starts.begin() + 1, starts.end(), y);
  return static_cast<size_t>(it - starts.begin()) - 1;
}

FloatPoint ColumnSet::map(FloatPoint flow) const {
  if (starts.empty()) return flow;
  const size_t i = columnAt(flow.y);
  return {flow.x + dxs[i], flow.y + dys[i]};
}

bool asksForColumns(const RenderStyle& style) {
  return style.columnCount() > 0 || style.length(CSSPropertyColumnWidth).isFixed();
}

namespace {

// The gap between columns, its percentage of that width (normal: 1em).
float columnGap(const RenderStyle& style, float width) {
  const Length& g = style.length(CSSPropertyColumnGap);
  const float gap = g.type == Length::Normal ? style.fontSize() : valueForLength(g, width);
  return std::clamp(floorToGrid(gap), 0.0f, kMaxLayoutLength);
}

}  // namespace

bool usedColumns(const RenderStyle& style, float contentWidth, int& count, float& width,
                 float& gap) {
  if (!asksForColumns(style)) return false;
  const int asked = style.columnCount();
  const Length& w = style.length(CSSPropertyColumnWidth);
  gap = columnGap(style, contentWidth);
  const float room = std::max(0.0f, contentWidth);
  // (As many columns as there are pixels at most: a larger count leaves
  // every column empty.)
  int n = std::min(asked > 0 ? asked : kMaxColumnCount, kMaxColumnCount);
  if (w.isFixed()) {
    const float fits = std::floor((room + gap) / (std::max(w.value, 1.0f / 64) + gap));
    n = asked > 0 ? std::min(n, static_cast<int>(std::max(1.0f, fits)))
                  : static_cast<int>(std::clamp(fits, 1.0f, float(kMaxColumnCount)));
  }
  count = std::max(1, n);
  width = std::max(0.0f, floorToGrid((room - (count - 1) * gap) / count));
  return true;
}

namespace {

// The heights of the pieces forced breaks part a row into, each from the
// margin of the box that starts it to the end of the margins before the
// next one or the row's end.
std::vector<float> forcedPieces(const std::vector<ColumnUnit>& units, float rowStart,
                                float rowEnd) {
  std::vector<float> pieces;
  float pieceStart = rowStart;
  for (size_t i = 1; i < units.size(); ++i) {
    if (!units[i].forced) continue;
    pieces.push_back(units[i].afterMargin - pieceStart);
    pieceStart = units[i].breakAt;
  }
  pieces.push_back(rowEnd - pieceStart);
  return pieces;
}

// Cuts the units of one row of columns, from rowStart to rowEnd of the
// flow, into columns (see cutIntoColumns): the starts and the bottoms of
// what each holds; returns the columns' height.
float cutRow(const std::vector<ColumnUnit>& units, int count, float rowStart, float rowEnd,
             float definiteHeight, bool balance, std::vector<float>& starts,
             std::vector<float>& bottoms) {
  float shortage = 0;
  // (Filled one after the other without a height, the first column takes
  // the whole flow.)
  float h = definiteHeight >= 0 || balance ? definiteHeight : rowEnd - rowStart;
  if (!balance) {
    fill(units, rowStart, h, starts, bottoms, shortage);
    if (definiteHeight >= 0) return h;
    // (Without a height, the columns that forced breaks start are as high
    // as the tallest of them.)
    const std::vector<float> pieces = forcedPieces(units, rowStart, rowEnd);
    return *std::max_element(pieces.begin(), pieces.end());
  }
  // The least height from the content's share of each column and its
  // tallest run that cannot break, grown by the least shortage until the
  // content fits.
  float tallest = 0, runStart = rowStart;
  for (size_t i = 0; i < units.size(); ++i) {
    rowEnd = std::max(rowEnd, units[i].bottom);
    if (i > 0 && !units[i].holds) runStart = units[i].breakAt;
    // (Room that breaks anywhere may end a column just before what
    // follows it.)
    if (units[i].splits) {
      runStart = units[i].bottom;
      continue;
    }
    tallest = std::max(tallest, units[i].bottom - runStart);
  }
  // Each piece forced breaks part the row into takes one column at least
  // and the columns left go to the tallest shares. Where there are more pieces than the count, each
  // has a column of its own.
  const std::vector<float> pieces = forcedPieces(units, rowStart, rowEnd);
  std::vector<int> shares(pieces.size(), 1);
  for (size_t left = pieces.size(); left < size_t(count); ++left) {
    size_t tallestShare = 0;
    for (size_t k = 1; k < pieces.size(); ++k)
      if (pieces[k] / shares[k] > pieces[tallestShare] / shares[tallestShare]) tallestShare = k;
    ++shares[tallestShare];
  }
  float share = 0;
  for (size_t k = 0; k < pieces.size(); ++k) share = std::max(share, pieces[k] / shares[k]);
  const size_t most = std::max(pieces.size(), size_t(count));
  float least = std::max(ceilToGrid(share), tallest);
  if (h >= 0) least = std::min(least, h);
  // The columns grow while they hold more than the count or break at a
  // place less than perfect, as browsers balance them.
  bool imperfect = fill(units, rowStart, least, starts, bottoms, shortage);
  for (int round = 0; (starts.size() > most || imperfect) && round < kMaxBalanceRounds; ++round) {
    least += std::max(shortage, 1.0f / 64);
    if (h >= 0 && least >= h) {
      least = h;
      fill(units, rowStart, least, starts, bottoms, shortage);
      break;
    }
    imperfect = fill(units, rowStart, least, starts, bottoms, shortage);
  }
  if (starts.size() > most && h < 0) {
    // (Past the rounds: halving between a height that fits and one that
    // does not.)
    float low = least, high = std::max(least, rowEnd - rowStart);
    for (int round = 0; round < 24 && high - low > 1.0f / 64; ++round) {
      const float mid = ceilToGrid((low + high) / 2);
      fill(units, rowStart, mid, starts, bottoms, shortage);
      (starts.size() > most ? low : high) = mid;
    }
    least = high;
    fill(units, rowStart, least, starts, bottoms, shortage);
  }
  return least;
}

// The in-flow box before or after the box among its siblings.
const RenderBox* inFlowSibling(const RenderBox& box, bool after) {
  for (const RenderObject* o = after ? box.nextSibling() : box.previousSibling(); o;
       o = after ? o->nextSibling() : o->previousSibling())
    if (o->isBox() && !isOutOfFlow(*o)) return static_cast<const RenderBox*>(o);
  return nullptr;
}

}  // namespace

void multiColumnPreferredWidths(const RenderStyle& style, float& minWidth, float& maxWidth) {
  if (!asksForColumns(style)) return;
  const int asked = style.columnCount();
  const Length& w = style.length(CSSPropertyColumnWidth);
  if (w.isFixed()) {
    minWidth = std::min(minWidth, w.value);
    maxWidth = std::max({maxWidth, w.value, minWidth});
  }
  const int count = asked > 0 ? std::min(asked, kMaxColumnCount) : 1;
  // (A percentage gap is of a width not known here.)
  const float gap = columnGap(style, 0);
  const float extra = gap * static_cast<float>(count - 1);
  minWidth = clampLength(minWidth * static_cast<float>(count) + extra);
  maxWidth = clampLength(maxWidth * static_cast<float>(count) + extra);
}

std::unique_ptr<ColumnSet> cutIntoColumns(const RenderBlock& block, int count, float width,
                                          float gap, float contentTop, float flowEnd,
                                          float definiteHeight, bool balance) {
  UnitCollector collector;
  if (block.childrenInline())
    collector.collectLines(block, 0, 0, contentTop, kNoBreak);
  else
    collector.collectChildren(block, 0, 0, contentTop, kNoBreak, true);
  const std::vector<ColumnUnit>& units = collector.units;
  auto set = std::make_unique<ColumnSet>();
  set->width = width;
  set->gap = gap;
  const bool rtl = block.style().direction() == EDirection::Rtl;
  const float step = (rtl ? -1 : 1) * (width + gap);
  set->flowLeft = rtl ? std::max(0.0f, block.contentWidth() - width) : 0;
  // Rows of columns one below the other, parted by the boxes that span
  // them, each row balanced on its own (the last one as the style says).
  std::vector<ColumnUnit> row;
  std::vector<float> starts, bottoms;
  float rowStart = contentTop, shownTop = contentTop;
  const ColumnUnit* previousSpanner = nullptr;
  float previousSpannerMargin = 0;
  for (size_t i = 0;; ++i) {
    row.clear();
    while (i < units.size() && !units[i].spanner) row.push_back(units[i++]);
    const ColumnUnit* spanner = i < units.size() ? &units[i] : nullptr;
    float h = 0;
    if (row.empty()) {
      starts.assign(1, rowStart);
      bottoms.assign(1, rowStart);
    } else {
      // (No higher than the container's height leaves.)
      const float left =
          definiteHeight >= 0 ? std::max(0.0f, definiteHeight - (shownTop - contentTop)) : -1;
      if (spanner) {
        // (Its share of the flow ends with the last margin before the
        // spanner.)
        const RenderBox* before = inFlowSibling(*spanner->spanner, false);
        const float rowEnd = row.back().bottom + (before ? before->margins().bottom : 0);
        h = cutRow(row, count, rowStart, rowEnd, left, true, starts, bottoms);
      } else {
        h = cutRow(row, count, rowStart, flowEnd, left, balance, starts, bottoms);
      }
    }
    h = std::max(0.0f, h);
    if (!row.empty()) set->rows.push_back({shownTop, h, set->starts.size(), starts.size()});
    for (size_t c = 0; c < starts.size(); ++c) {
      set->starts.push_back(starts[c]);
      set->spanners.push_back(nullptr);
      set->dxs.push_back(step * static_cast<float>(c));
      set->dys.push_back(shownTop - starts[c]);
      // (A box that goes on in the next column reaches the column's end.)
      set->ends.push_back(c + 1 == starts.size() && !spanner ? kMaxLayoutLength
                                                             : std::max(bottoms[c], starts[c] + h));
    }
    shownTop += h;
    if (!spanner) break;
    // The spanner below the row, its margins kept (those of two spanners
    // with no row between them collapse, as in the flow).
    const RenderBox& box = *spanner->spanner;
    const BoxEdges m = box.margins();
    const float top = row.empty() && previousSpanner
                          ? spanner->top - previousSpanner->bottom - previousSpannerMargin
                          : m.top;
    set->starts.push_back(spanner->top);
    set->spanners.push_back(&box);
    set->dxs.push_back(0);
    set->dys.push_back(shownTop + top - spanner->top);
    set->ends.push_back(spanner->bottom);
    shownTop += top + box.height() + m.bottom;
    previousSpanner = spanner;
    previousSpannerMargin = m.bottom;
    // The next row starts at the spanner's end, the margin after it as
    // the next box's own.
    rowStart = spanner->bottom;
    if (const RenderBox* next = inFlowSibling(box, true))
      rowStart += std::max(0.0f, next->y() - (box.y() + box.height()) - next->margins().top);
  }
  set->height = std::max(0.0f, shownTop - contentTop);
  // The cells a column starts inside.
  for (const ColumnUnit& u : units) {
    if (!u.cutCells) continue;
    const auto at = std::lower_bound(set->starts.begin() + 1, set->starts.end(), u.breakAt);
    if (at != set->starts.end() && *at == u.breakAt)
      for (const RenderTableCell* cell : collector.cellsCut[u.cutCells - 1])
        set->cellsBrokenInside.push_back(cell);
  }
  return set;
}

void unalignCellsBrokenInside(const ColumnSet& set) {
  // (The container that laid the cells out moves them.)
  for (const RenderTableCell* cell : set.cellsBrokenInside)
    const_cast<RenderTableCell*>(cell)->alignToTop();
}

void placeSpanners(RenderBlock& block) {
  const BoxEdges b = block.borders(), p = block.paddingBox();
  // A spanner's own left edge lies its start margin inside the content box;
  // the blocks around it move it by their places.
  struct Walk {
    float contentLeft;
    void visit(RenderBlock& parent, float parentLeft) {
      for (RenderObject* o = parent.firstChild(); o; o = o->nextSibling()) {
        if (!o->isRenderBlock() || isOutOfFlow(*o)) continue;
        auto& child = static_cast<RenderBlock&>(*o);
        if (spansColumns(child)) {
          child.setX(contentLeft + child.margins().left - parentLeft);
        } else if (!child.childrenInline() && !isMonolithic(child) &&
                   !child.createsBlockFormattingContext()) {
          visit(child, parentLeft + child.x());
        }
      }
    }
  } walk{b.left + p.left};
  if (!block.childrenInline()) walk.visit(block, 0);
}

namespace {

// The nearest multi-column container holding its columns above the
// renderer (null when there is none).
const RenderBlock* enclosingColumns(const RenderObject& renderer) {
  if (!anyColumnsLaidOut()) return nullptr;
  for (const RenderObject* o = renderer.parent(); o; o = o->parent())
    if (o->hasColumns()) return static_cast<const RenderBlock*>(o);
  return nullptr;
}

}  // namespace

bool isInsideColumns(const RenderObject& renderer) {
  return enclosingColumns(renderer);
}

bool columnPiecesOf(const RenderBox& box, std::vector<ColumnPiece>& pieces) {
  pieces.clear();
  const RenderBlock* container = enclosingColumns(box);
  if (!container) return false;
  const ColumnSet& set = *container->columnSet();
  if (set.starts.size() < 2) return false;
  TransformState state;
  box.mapLocalToContainer(container, false, false, state);
  const float top = state.mappedPoint().y, bottom = top + box.physicalHeight();
  const size_t from = set.columnAt(top);
  const size_t to = set.columnAt(std::max(top, bottom - 1.0f / 64));
  if (from == to) return false;
  const FloatPoint origin = container->localToAbsolute();
  // A row group's piece in a column that breaks after one of its rows ends
  // with the spacing below that row, as browsers cut a table's row groups.
  std::vector<std::pair<float, float>> rows;  // the tops and bottoms of its rows
  float spacing = 0;
  if (isSectionDisplay(box.style().display()) && box.parent() && box.parent()->isRenderBlock() &&
      static_cast<const RenderBlock*>(box.parent())->isTable()) {
    spacing = static_cast<const RenderTable*>(box.parent())->vSpacing();
    for (const RenderTableRow* row : static_cast<const RenderTableSection&>(box).rows())
      rows.push_back({top + row->y(), top + row->y() + row->height()});
  }
  for (size_t c = from; c <= to; ++c) {
    const float a = std::max(top, set.starts[c]);
    float b = std::min(bottom, set.ends[c]);
    if (c < to && !rows.empty()) {
      // (The last row that starts in the column, when it ends there.)
      const float next = set.starts[c + 1];
      const auto after = std::lower_bound(
          rows.begin(), rows.end(), next,
          [](const std::pair<float, float>& row, float y) { return row.first < y; });
      if (after != rows.begin()) {
        const float end = (after - 1)->second;
        if (end > a && end + spacing <= next) b = std::min(b, end + spacing);
      }
    }
    // (A spanner inside the box stands outside the columns: no piece of
    // the box shows there.)
    if (!(b > a) || set.spanners[c]) continue;
    ColumnPiece piece;
    piece.clip = {-double(kMaxLayoutLength), double(origin.y + a + set.dys[c]),
                  2 * double(kMaxLayoutLength), double(b - a)};
    piece.dx = set.dxs[c] - set.dxs[from];
    piece.dy = set.dys[c] - set.dys[from];
    pieces.push_back(piece);
  }
  return !pieces.empty();
}

}  // namespace WebCore
