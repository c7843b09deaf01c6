#include "converter/pipeline/PositionTable.h"

#include <cstdint>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/DirectAccessTables.h"
#include "converter/importers/PositionMap.h"

namespace {

constexpr uint32_t kSampleStep = 150;
constexpr uint32_t kIndexShift = 4;
// The table could not be written (on the position map).
constexpr int32_t kWarnPositionTable = 21001;

// Appends value as the difference to the previous one; a value below the
// previous one (or one never recorded) is held at the previous one.
void append_step(std::vector<uint32_t>& values, int64_t value, int64_t& previous) {
  if (value < previous) value = previous;
  values.push_back(static_cast<uint32_t>(value - previous));
  previous = value;
}

// The fragment start positions, after the first version-8 binding offset
// when that lies before them.
std::vector<uint32_t> fragment_table(const CombStorage<Position>& fragments,
                                     const CombStorage<Position>& version8) {
  std::vector<uint32_t> values;
  uint32_t k = 0;
  if (version8.get_count() > 0 && version8[0].offset < fragments[0].offset) {
    values.push_back(version8[0].offset);
  } else {
    values.push_back(fragments[0].offset);
    k = 1;
  }
  int64_t previous = values[0];
  for (; k < fragments.get_count(); ++k) {
    const uint32_t f = fragments[k].offset;
    append_step(values, f == PositionMap::kNone ? previous : f, previous);
  }
  return values;
}

// One entry per 150 bytes of version-7 text: the version-7 sample moved by
// the offset between the texts at the last binding point at or before it,
// never at or past the next binding point's version-8 offset.
std::vector<uint32_t> sampled_table(const CombStorage<Position>& x, const CombStorage<Position>& y,
                                    uint32_t n) {
  std::vector<uint32_t> values;
  values.push_back(y[0].offset);
  int64_t previous = y[0].offset;
  uint32_t i = 1;
  int64_t p = kSampleStep;
  while (i < n) {
    while (i < n && x[i].offset <= p) ++i;
    if (i >= n) break;
    const uint32_t g = i - 1;
    int64_t q = p + static_cast<int64_t>(y[g].offset) - static_cast<int64_t>(x[g].offset);
    if (q >= static_cast<int64_t>(y[i].offset)) q = static_cast<int64_t>(y[i].offset) - 1;
    append_step(values, q, previous);
    p += kSampleStep;
  }
  return values;
}

}  // namespace

bool f_write_position_table(PalmDatabase& output) {
  PositionMap& map = PositionMap::instance();
  CombStorage<Position>& x = map.get_version7_offsets();
  CombStorage<Position>& y = map.get_version8_offsets();
  const uint32_t n = x.get_count() < y.get_count() ? x.get_count() : y.get_count();
  std::vector<uint32_t> values;
  bool fragments_used = false;
  if (map.tracks_fragments()) {
    const CombStorage<Position>& fragments = map.build_fragment_table();
    if (fragments.get_count() >= 2) {
      values = fragment_table(fragments, y);
      fragments_used = true;
    }
  }
  if (!fragments_used) {
    if (n == 0) return false;
    values = sampled_table(x, y, n);
  }
  uint32_t width = 2;
  for (const uint32_t v : values)
    if (v >= 65536) width = 4;
  const uint32_t records = DirectAccessTable::append_abspostab(
      &output, values.data(), static_cast<uint32_t>(values.size()), kIndexShift, width, true);
  if (records == 0) {
    map.set_warning(kWarnPositionTable);
    return false;
  }
  return true;
}
