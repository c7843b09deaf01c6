#include "platform/webengine/AutoTableLayout.h"

#include <algorithm>

#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

enum class ColumnKind { Percent, Fixed, Auto };

ColumnKind columnKind(const TableColumn& c) {
  if (c.percent > 0 || c.percentColumn) return ColumnKind::Percent;
  return c.fixed > 0 ? ColumnKind::Fixed : ColumnKind::Auto;
}

// Percentages past 100 in all are cut from the later columns.
std::vector<float> usedPercents(const std::vector<TableColumn>& columns) {
  std::vector<float> used(columns.size(), 0);
  float left = 100;
  for (size_t i = 0; i < columns.size(); ++i) {
    used[i] = std::min(std::max(0.0f, columns[i].percent), left);
    left -= used[i];
  }
  return used;
}

// Adds share of extra to each column of a kind in proportion to weight (or
// equally when the weights are all 0).
template <class Weight>
void spreadExtra(std::vector<float>& widths, const std::vector<TableColumn>& columns,
                 ColumnKind kind, float& extra, Weight weight) {
  float total = 0;
  unsigned count = 0;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columnKind(columns[i]) == kind) total += weight(i), ++count;
  if (!count || extra <= 0) return;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columnKind(columns[i]) != kind) continue;
    const float share = total > 0 ? extra * weight(i) / total : extra / count;
    total -= weight(i);
    --count;
    widths[i] += share;
    extra -= share;
  }
}

}  // namespace

void autoTablePreferredWidths(const std::vector<TableColumn>& columns, bool scalePercentages,
                              float& minWidth, float& maxWidth) {
  minWidth = maxWidth = 0;
  for (const TableColumn& c : columns) minWidth += c.min, maxWidth += c.max;
  if (!scalePercentages) return;
  const std::vector<float> percents = usedPercents(columns);
  float maxPercent = 0, maxNonPercent = 0, remaining = 100;
  bool anyPercent = false;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columnKind(columns[i]) == ColumnKind::Percent) {
      anyPercent = true;
      if (percents[i] > 0) maxPercent = std::max(maxPercent, columns[i].max * 100 / percents[i]);
      remaining -= percents[i];
    } else {
      maxNonPercent += columns[i].max;
    }
  }
  if (!anyPercent) return;
  // The other columns take the rest of the percentages; none left: the
  // table is as wide as it may be.
  const float limit = kMaxLayoutLength;
  if (maxNonPercent > 0)
    maxNonPercent = remaining > 0.01f ? maxNonPercent * 100 / remaining : limit;
  maxWidth = std::max({maxWidth, std::min(maxNonPercent, limit), std::min(maxPercent, limit)});
}

std::vector<float> autoTableColumnWidths(const std::vector<TableColumn>& columns, float available) {
  // Four guesses, each at least as wide as the one before: every column at
  // its minimum; percentages of the space given; fixed columns at their
  // widest content too; every column at its widest. The space falls
  // between two of them (or past the last): the columns take the same
  // share of the way from the one to the other.
  const size_t n = columns.size();
  const std::vector<float> percents = usedPercents(columns);
  std::vector<float> guess[4];
  for (auto& g : guess) g.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const TableColumn& c = columns[i];
    const ColumnKind kind = columnKind(c);
    const float percent = std::max(c.min, percents[i] * available / 100);
    guess[0][i] = c.min;
    guess[1][i] = kind == ColumnKind::Percent ? percent : c.min;
    guess[2][i] = kind == ColumnKind::Percent ? percent
                  : kind == ColumnKind::Fixed ? std::max(c.min, c.max)
                                              : c.min;
    guess[3][i] = kind == ColumnKind::Percent ? percent : std::max(c.min, c.max);
  }
  float sum[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k)
    for (float w : guess[k]) sum[k] += w;
  if (available <= sum[0]) return guess[0];
  for (int k = 0; k < 3; ++k) {
    if (available > sum[k + 1]) continue;
    const float t = sum[k + 1] > sum[k] ? (available - sum[k]) / (sum[k + 1] - sum[k]) : 0;
    std::vector<float> widths(n);
    for (size_t i = 0; i < n; ++i) widths[i] = guess[k][i] + t * (guess[k + 1][i] - guess[k][i]);
    return widths;
  }
  // Past the widest guess: the automatic columns take the rest in
  // proportion to their widest content (alike when all are empty, but for
  // those only a span makes), else the fixed ones, else the percentages,
  // else every column alike.
  std::vector<float> widths = guess[3];
  float extra = available - sum[3];
  auto maxOf = [&](size_t i) { return columns[i].max; };
  for (ColumnKind kind : {ColumnKind::Auto, ColumnKind::Fixed}) {
    float total = 0;
    bool empty = false;
    for (const TableColumn& c : columns)
      if (columnKind(c) == kind) total += c.max, empty |= !c.spannedOnly;
    if (total > 0) {
      spreadExtra(widths, columns, kind, extra, maxOf);
      return widths;
    }
    if (empty) {
      spreadExtra(widths, columns, kind, extra,
                  [&](size_t i) { return columns[i].spannedOnly ? 0.0f : 1.0f; });
      return widths;
    }
  }
  float totalPercent = 0;
  for (float p : percents) totalPercent += p;
  if (totalPercent > 0) {
    spreadExtra(widths, columns, ColumnKind::Percent, extra, [&](size_t i) { return percents[i]; });
    return widths;
  }
  for (size_t i = 0; i < n; ++i) widths[i] += extra / float(n);
  return widths;
}

}  // namespace WebCore
