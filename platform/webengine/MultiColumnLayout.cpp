#include "platform/webengine/MultiColumnLayout.h"

#include <algorithm>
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
// comes before within their height, the latest of those alike.
enum BreakAppeal : uint8_t {
  kNoBreak = 0,        // before the flow's first piece
  kBreaksOrphans = 1,  // leaves fewer lines than orphans or widows ask
  kBreaksAvoid = 2,    // where page-break-* avoid asks for none
  kPerfectBreak = 3,
};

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
};

bool isOutOfFlow(const RenderObject& o) {
  return o.isPositioned() || o.isFloating();
}

// A box whose content one column shows whole.
bool isMonolithic(const RenderObject& o) {
  if (!o.isRenderBlock()) return true;
  const auto& block = static_cast<const RenderBlock&>(o);
  return block.isTable() || block.style().hasOverflowClip() ||
         block.hasOtherWritingModeThanHolder() || block.hasColumns();
}

constexpr int kBreakAvoidKeyword = 2;  // of page-break-before and -after

struct UnitCollector {
  std::vector<ColumnUnit> units;

  void add(float breakAt, float top, float bottom, BreakAppeal appeal, bool splits = false,
           bool holds = false) {
    units.push_back({breakAt, top, bottom, appeal, splits, holds || appeal == kBreaksAvoid});
  }

  // The units of the lines of a block at y; the break before the first
  // one is at breakAt, of that appeal.
  void collectLines(const RenderBlock& block, float y, bool avoidInside, float breakAt,
                    BreakAppeal appeal) {
    const RenderStyle& s = block.style();
    const auto& lines = block.lines();
    const int n = static_cast<int>(lines.size());
    // A break that leaves fewer lines than widows asks is as good as any
    // when no break of the paragraph leaves enough lines both before and
    // after it (orphans come first).
    const bool widowsCanBeKept = n - s.widows() >= s.orphans();
    for (int k = 0; k < n; ++k) {
      const RootInlineBox& line = *lines[k];
      BreakAppeal here = k < s.orphans() || (n - k < s.widows() && widowsCanBeKept) ? kBreaksOrphans
                         : avoidInside                                              ? kBreaksAvoid
                                                                                    : kPerfectBreak;
      if (k == 0) here = appeal;
      add(k == 0 ? breakAt : y + line.lineTop(), y + line.lineTop(), y + line.lineBottom(), here,
          false, k > 0 && (k < s.orphans() || avoidInside));
    }
  }

  // The units of the in-flow children of a block at y (the first one's
  // break at breakAt, of that appeal). Returns whether it added any.
  bool collectChildren(const RenderBlock& block, float y, bool avoidInside, float breakAt,
                       BreakAppeal appeal) {
    const size_t before = units.size();
    const RenderObject* previous = nullptr;
    for (const RenderObject* o = block.firstChild(); o; o = o->nextSibling()) {
      if (isOutOfFlow(*o) || !o->isBox()) continue;
      const auto& child = static_cast<const RenderBox&>(*o);
      const float childY = y + child.y();
      const bool first = units.size() == before;
      const bool avoided =
          avoidInside || child.style().keyword(CSSPropertyPageBreakBefore) == kBreakAvoidKeyword ||
          (previous && previous->style().keyword(CSSPropertyPageBreakAfter) == kBreakAvoidKeyword);
      if (collect(child, childY, avoidInside, first ? breakAt : childY,
                  first     ? appeal
                  : avoided ? kBreaksAvoid
                            : kPerfectBreak))
        previous = o;
    }
    return units.size() > before;
  }

  // The units of a box at y of the flow. Returns whether it added any.
  bool collect(const RenderBox& box, float y, bool avoidInside, float breakAt, BreakAppeal appeal) {
    const size_t before = units.size();
    avoidInside = avoidInside || box.style().keyword(CSSPropertyPageBreakInside) == 1;
    if (isMonolithic(box)) {
      if (box.height() > 0) add(breakAt, y, y + box.height(), appeal);
      return units.size() > before;
    }
    const auto& block = static_cast<const RenderBlock&>(box);
    if (block.childrenInline())
      collectLines(block, y, avoidInside, breakAt, appeal);
    else
      collectChildren(block, y, avoidInside, breakAt, appeal);
    // The room of a box made higher than its content breaks anywhere; its
    // end (its bottom padding and border, the last margin inside it) goes
    // with its last piece.
    const float bottom = y + box.height();
    const BoxEdges b = box.borders(), p = box.paddingBox();
    const float end = bottom - b.bottom - p.bottom;
    if (units.size() == before) {
      if (box.height() > 0) add(breakAt, y, std::max(y, end), appeal, end > y && !avoidInside);
    } else if (end > units.back().bottom && (!box.style().length(CSSPropertyHeight).isAuto() ||
                                             !box.style().length(CSSPropertyMinHeight).isAuto())) {
      add(units.back().bottom, units.back().bottom, end, avoidInside ? kBreaksAvoid : kPerfectBreak,
          !avoidInside);
    }
    if (units.size() > before) units.back().bottom = std::max(units.back().bottom, bottom);
    return units.size() > before;
  }
};

// Fills columns of height h with the units from contentTop: the starts of
// the columns and the bottom of what each holds, and the least height more
// that would have kept in its column a unit that went on to the next one.
void fill(const std::vector<ColumnUnit>& units, float contentTop, float h,
          std::vector<float>& starts, std::vector<float>& bottoms, float& shortage) {
  starts.assign(1, contentTop);
  bottoms.assign(1, contentTop);
  shortage = std::numeric_limits<float>::infinity();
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
    if (i > first && units[i].breakAt > colStart) last[u.appeal] = i;
    if (u.bottom - colStart > h && i > first && starts.size() < size_t(kMaxColumnCount)) {
      // The column breaks before the last unit of the best appeal in it.
      size_t at = first;
      for (int a = kPerfectBreak; a > kNoBreak && at == first; --a) at = last[a];
      if (at > first) {
        shortage = std::min(shortage, u.bottom - colStart - h);
        startColumn(at, units[at].breakAt);
        i = at;
      }
    }
    bottoms.back() = std::max(bottoms.back(), units[i].bottom);
  }
}

}  // namespace

size_t ColumnSet::columnAt(float y) const {
  const auto it = std::upper_bound(starts.begin() + 1, starts.end(), y);
  return static_cast<size_t>(it - starts.begin()) - 1;
}

FloatPoint ColumnSet::map(FloatPoint flow) const {
  if (starts.size() < 2) return {flow.x + dx(0), flow.y};
  const size_t i = columnAt(flow.y);
  return {flow.x + dx(i), flow.y + dy(i)};
}

bool usedColumns(const RenderStyle& style, float contentWidth, int& count, float& width,
                 float& gap) {
  const int asked = style.columnCount();
  const Length& w = style.length(CSSPropertyColumnWidth);
  if (asked <= 0 && !w.isFixed()) return false;
  const Length& g = style.length(CSSPropertyColumnGap);
  gap = g.type == Length::Normal ? style.fontSize() : valueForLength(g, contentWidth);
  gap = std::clamp(floorToGrid(gap), 0.0f, kMaxLayoutLength);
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

std::unique_ptr<ColumnSet> cutIntoColumns(const RenderBlock& block, int count, float width,
                                          float gap, float contentTop, float flowEnd,
                                          float definiteHeight, bool balance) {
  UnitCollector collector;
  if (block.childrenInline())
    collector.collectLines(block, 0, false, contentTop, kNoBreak);
  else
    collector.collectChildren(block, 0, false, contentTop, kNoBreak);
  std::vector<ColumnUnit>& units = collector.units;
  auto set = std::make_unique<ColumnSet>();
  set->width = width;
  set->gap = gap;
  const bool rtl = block.style().direction() == EDirection::Rtl;
  set->step = (rtl ? -1 : 1) * (width + gap);
  set->flowLeft = rtl ? std::max(0.0f, block.contentWidth() - width) : 0;
  std::vector<float> starts, bottoms;
  float shortage = 0;
  // (Filled one after the other without a height, the first column takes
  // the whole flow.)
  float h = definiteHeight >= 0 || balance ? definiteHeight : flowEnd - contentTop;
  if (balance) {
    // The least height from the content's share of each column and its
    // tallest run that cannot break, grown by the least shortage until
    // the content fits.
    float tallest = 0, runStart = contentTop;
    for (size_t i = 0; i < units.size(); ++i) {
      flowEnd = std::max(flowEnd, units[i].bottom);
      if (i > 0 && !units[i].holds) runStart = units[i].breakAt;
      // (Room that breaks anywhere may end a column just before what
      // follows it.)
      if (units[i].splits) {
        runStart = units[i].bottom;
        continue;
      }
      tallest = std::max(tallest, units[i].bottom - runStart);
    }
    float least = std::max(ceilToGrid((flowEnd - contentTop) / count), tallest);
    if (h >= 0) least = std::min(least, h);
    fill(units, contentTop, least, starts, bottoms, shortage);
    for (int round = 0; static_cast<int>(starts.size()) > count && round < kMaxBalanceRounds;
         ++round) {
      least += std::max(shortage, 1.0f / 64);
      if (h >= 0 && least >= h) {
        least = h;
        fill(units, contentTop, least, starts, bottoms, shortage);
        break;
      }
      fill(units, contentTop, least, starts, bottoms, shortage);
    }
    if (static_cast<int>(starts.size()) > count && h < 0) {
      // (Past the rounds: halving between a height that fits and one that
      // does not.)
      float low = least, high = std::max(least, flowEnd - contentTop);
      for (int round = 0; round < 24 && high - low > 1.0f / 64; ++round) {
        const float mid = ceilToGrid((low + high) / 2);
        fill(units, contentTop, mid, starts, bottoms, shortage);
        (static_cast<int>(starts.size()) > count ? low : high) = mid;
      }
      least = high;
      fill(units, contentTop, least, starts, bottoms, shortage);
    }
    h = least;
  } else {
    fill(units, contentTop, h, starts, bottoms, shortage);
  }
  set->height = std::max(0.0f, h);
  set->starts = starts;
  set->ends.resize(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    if (i + 1 == starts.size()) {
      set->ends[i] = kMaxLayoutLength;
      break;
    }
    // (A box that goes on in the next column reaches the column's end.)
    set->ends[i] = std::max(bottoms[i], starts[i] + set->height);
  }
  return set;
}

bool isInsideColumns(const RenderObject& renderer) {
  for (const RenderObject* o = renderer.parent(); o; o = o->parent())
    if (o->hasColumns()) return true;
  return false;
}

bool columnPiecesOf(const RenderBox& box, std::vector<ColumnPiece>& pieces) {
  pieces.clear();
  const RenderBlock* container = nullptr;
  for (const RenderObject* o = box.parent(); o && !container; o = o->parent())
    if (o->hasColumns()) container = static_cast<const RenderBlock*>(o);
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
  for (size_t c = from; c <= to; ++c) {
    const float a = std::max(top, set.starts[c]), b = std::min(bottom, set.ends[c]);
    if (!(b > a)) continue;
    ColumnPiece piece;
    piece.clip = {-double(kMaxLayoutLength), double(origin.y + a + set.dy(c)),
                  2 * double(kMaxLayoutLength), double(b - a)};
    piece.dx = set.dx(c) - set.dx(from);
    piece.dy = set.dy(c) - set.dy(from);
    pieces.push_back(piece);
  }
  return !pieces.empty();
}

}  // namespace WebCore
