// Index: entry numbering across data records. Header entry i holds, after
// its key, the u16 entry count c(i+1) of data record i+1; absolute entry
// numbers and cross-link numbers count all entries from 0 in record order.
#include <cstdint>

#include "TavoFormat/Index.h"

namespace {

int32_t clamp_to_i32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

uint32_t Index::get_record_entry_count(uint32_t n) const {
  if (n == 0 || n > get_nb_records()) return 0;
  const uint8_t* key = nullptr;
  uint32_t key_length = 0;
  const uint8_t* body = nullptr;
  uint32_t body_length = 0;
  // A header entry that cannot be read, or whose count is cut off, counts no
  // entries: the walks below then pass over its record.
  if (header_.read_entry(n - 1, key, key_length, body, body_length).failed() || body_length < 2)
    return 0;
  return (uint32_t{body[0]} << 8) | body[1];
}

uint32_t Index::get_absolute_entry_number(const IndexState& state) const {
  const uint32_t record = static_cast<uint32_t>(state.record);
  if (record > get_nb_records()) return kBeforeFirst;
  uint32_t sum = 0;
  for (uint32_t r = 1; r < record; ++r) sum += get_record_entry_count(r);
  return sum + static_cast<uint32_t>(state.entry);
}

uint32_t Index::make_xlink(const IndexState& state) const {
  if (state.record == -1 && state.entry == -1) return kBeforeFirst;
  if (state.record == -1 && state.entry == -2) return kAfterLast;
  if (state.record <= 1) return static_cast<uint32_t>(state.entry);
  return get_absolute_entry_number(state);
}

IndexState Index::follow_xlink(uint32_t x) const {
  if (x == kBeforeFirst) return IndexState{-1, -1};
  IndexState unreached{-1, -2};
  if (x == kAfterLast || x > static_cast<uint32_t>(INT32_MAX)) return unreached;
  IndexState state{1, 0};
  if (canonize(state, static_cast<int32_t>(x)) != 0) return unreached;
  return state;
}

int32_t Index::canonize(IndexState& state, int32_t delta) const {
  if (!header_.is_attached()) return -1;
  const int64_t records = get_nb_records();
  int64_t record = state.record;
  int64_t entry = state.entry;
  // Any negative number, and record 0, is no position.
  if (record < 1 || entry < 0) {
    if (delta == 0) return 0x7FFFFFFF;
    if (delta > 0) {
      record = 1;
      entry = -1;
    } else {
      record = records + 1;
      entry = 0;
    }
  }
  int64_t a = entry + delta;
  if (record == 1) {
    const int64_t total = get_total_entries();
    if (a >= total) return clamp_to_i32(a - total + 1);
    if (a < 0) return clamp_to_i32(a);
  }
  if (a < 0) {
    // Records past N hold nothing: start at N at the latest.
    for (int64_t r = record - 1 < records ? record - 1 : records; r >= 1; --r) {
      a += get_record_entry_count(static_cast<uint32_t>(r));
      if (a >= 0) {
        state = IndexState{static_cast<int32_t>(r), static_cast<int32_t>(a)};
        return 0;
      }
    }
    return clamp_to_i32(a);
  }
  for (int64_t r = record; r <= records; ++r) {
    const int64_t count = get_record_entry_count(static_cast<uint32_t>(r));
    if (a < count) {
      state = IndexState{static_cast<int32_t>(r), static_cast<int32_t>(a)};
      return 0;
    }
    a -= count;
  }
  return clamp_to_i32(a + 1);
}
