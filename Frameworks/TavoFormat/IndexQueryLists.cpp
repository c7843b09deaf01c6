// The walks of the query engine over coded entry lists (key-list leaves)
// and over their complement: ascending entry numbers as stop-bit values,
// read in place, with runs of consecutive numbers crossed by bisection on
// the sizes of their codes.
#include <algorithm>

#include "TavoFormat/IndexEntryControl.h"

uint32_t IndexEntryControl::rq_find(uint32_t target, uint32_t position, const uint8_t* data,
                                    uint32_t length, uint32_t& value) {
  value = kEntryAfterLast;
  if (data == nullptr || length == 0) return length;
  uint32_t found = 0;
  const uint32_t at = rq_find_linear_lim(target, position, data, length, found, nullptr);
  if (at < length) value = found;
  return at;
}

uint32_t IndexEntryControl::rq_next(uint32_t position, const uint8_t* data, uint32_t length,
                                    uint32_t& value) {
  if (value == kEntryAfterLast) return position;
  if (data == nullptr || length == 0) {
    value = kEntryAfterLast;
    return length;
  }
  uint32_t at = 0;
  if (value != kEntryBeforeFirst) {
    if (position >= length) {
      value = kEntryAfterLast;
      return length;
    }
    at = position + codesize_n(data + position, length - position);
  }
  if (at >= length) {
    value = kEntryAfterLast;
    return length;
  }
  decode_n(data + at, value, length - at);
  return at;
}

uint32_t IndexEntryControl::rq_prev(uint32_t position, const uint8_t* data, uint32_t length,
                                    uint32_t& value) {
  if (value == kEntryBeforeFirst) return position;
  if (data == nullptr || length == 0 || position == 0) {
    value = kEntryBeforeFirst;
    return 0;
  }
  if (position > length) position = length;
  // The previous code starts after the byte before it that ends a code.
  uint32_t at = position - 1;
  while (at > 0 && !(data[at - 1] & 0x80)) --at;
  decode_n(data + at, value, length - at);
  return at;
}

uint32_t IndexEntryControl::successive_codes_size_n(uint32_t a, uint32_t b) {
  uint32_t size = 0;
  const uint32_t limits[] = {0x80, 0x4000, 0x200000, 0x10000000};
  uint32_t from = a;
  for (uint32_t k = 0; k < 4 && from < b; ++k) {
    const uint32_t to = std::min(b, limits[k]);
    if (to > from) {
      size += (to - from) * (k + 1);
      from = to;
    }
  }
  return size;
}

namespace {

// Spans of at most this many bytes are read code by code.
constexpr uint32_t kLinearBytes = 22;

uint32_t read_code(const uint8_t* data, uint32_t length, uint32_t at, uint32_t& value,
                   SQueryStepCounts* counts) {
  if (counts != nullptr) ++counts->codes;
  return IndexEntryControl::decode_n(data + at, value, length - at);
}

// The start of the code before the one at byte offset at (> 0): the byte
// after the previous byte that ends a code.
uint32_t previous_code(const uint8_t* data, uint32_t at) {
  uint32_t p = at - 1;
  while (p > 0 && !(data[p - 1] & 0x80)) --p;
  return p;
}

// The start of a code strictly between the codes at lo and hi, near the
// middle; hi when there is none.
uint32_t middle_code(const uint8_t* data, uint32_t length, uint32_t lo, uint32_t hi) {
  uint32_t m = lo + (hi - lo) / 2;
  while (m > lo && !(data[m - 1] & 0x80)) --m;
  if (m <= lo) m = lo + IndexEntryControl::codesize_n(data + lo, length - lo);
  return m < hi ? m : hi;
}

// Every number from the value at a up to the value at b (a before b) is
// listed: the codes between take exactly the bytes of those numbers' codes.
bool complete_run(uint32_t a, uint32_t value_a, uint32_t b, uint32_t value_b) {
  return value_b > value_a && value_b < 0x10000000u &&
         b - a == IndexEntryControl::successive_codes_size_n(value_a, value_b);
}

// The offset of the last code of the list.
uint32_t last_code(const uint8_t* data, uint32_t length) {
  uint32_t at = length;
  if (!(data[length - 1] & 0x80)) {
    // A list that does not end a code: its last code starts after the last
    // byte that ends one.
    while (at > 0 && !(data[at - 1] & 0x80)) --at;
    return at < length ? at : 0;
  }
  return previous_code(data, at);
}

}  // namespace

uint32_t IndexEntryControl::rq_find_linear_lim(uint32_t target, uint32_t hint, const uint8_t* data,
                                               uint32_t length, uint32_t& value,
                                               SQueryStepCounts* counts) {
  value = kEntryAfterLast;
  if (data == nullptr || length == 0) return length;
  if (target == kEntryBeforeFirst) target = 0;
  // A hint whose value lies past the target: from the list's start.
  uint32_t at = hint < length ? hint : 0;
  uint32_t v = 0;
  if (at != 0) {
    read_code(data, length, at, v, counts);
    if (v > target) at = 0;
  }
  for (uint32_t k = 0; k < 6 && at < length; ++k) {
    const uint32_t used = read_code(data, length, at, v, counts);
    if (v >= target) {
      value = v;
      return at;
    }
    at += used;
  }
  if (at >= length) return length;
  uint32_t found = 0;
  const uint8_t* p = find_internal(target, data + at, length - at, found);
  if (counts != nullptr) ++counts->codes;
  if (p == nullptr) return length;
  value = found;
  return static_cast<uint32_t>(p - data);
}

uint32_t IndexEntryControl::rq_find_not_linear(uint32_t& at, uint32_t bound, const uint8_t* data,
                                               uint32_t length, bool backward,
                                               SQueryStepCounts* counts) {
  uint32_t value = 0;
  read_code(data, length, at, value, counts);
  if (!backward) {
    uint32_t candidate = value + 1;
    uint32_t p = at + codesize_n(data + at, length - at);
    while (p < length && p <= bound) {
      uint32_t v = 0;
      const uint32_t used = read_code(data, length, p, v, counts);
      if (v != candidate || used == 0) break;
      at = p;
      ++candidate;
      p += used;
    }
    return candidate;
  }
  if (value == 0) return kEntryBeforeFirst;
  uint32_t candidate = value - 1;
  while (at > bound && at > 0) {
    const uint32_t p = previous_code(data, at);
    uint32_t v = 0;
    read_code(data, length, p, v, counts);
    if (v != candidate) break;
    at = p;
    if (candidate == 0) return kEntryBeforeFirst;
    --candidate;
  }
  return candidate;
}

uint32_t IndexEntryControl::rq_find_not_binary(uint32_t& at, const uint8_t* data, uint32_t length,
                                               bool backward, SQueryStepCounts* counts) {
  uint32_t value = 0;
  read_code(data, length, at, value, counts);
  if (!backward) {
    // Invariant: the numbers from the value at lo to the value at lo are
    // listed (a run), and the run ends before the value at hi.
    uint32_t lo = at, lo_value = value;
    uint32_t hi = last_code(data, length);
    uint32_t hi_value = 0;
    if (hi <= lo) return rq_find_not_linear(at, lo, data, length, false, counts);
    read_code(data, length, hi, hi_value, counts);
    if (complete_run(lo, lo_value, hi, hi_value)) {
      at = hi;
      return hi_value + 1;
    }
    while (hi - lo > kLinearBytes) {
      const uint32_t m = middle_code(data, length, lo, hi);
      if (m >= hi) break;
      uint32_t v = 0;
      read_code(data, length, m, v, counts);
      if (complete_run(lo, lo_value, m, v)) {
        lo = m;
        lo_value = v;
      } else {
        hi = m;
      }
    }
    at = lo;
    return rq_find_not_linear(at, hi, data, length, false, counts);
  }
  // Backwards: the numbers from the value at hi to the value at hi are
  // listed, and the run starts after the value at lo.
  uint32_t hi = at, hi_value = value;
  if (hi == 0) return rq_find_not_linear(at, 0, data, length, true, counts);
  uint32_t lo = 0, lo_value = 0;
  read_code(data, length, lo, lo_value, counts);
  if (complete_run(lo, lo_value, hi, hi_value)) {
    at = 0;
    return lo_value == 0 ? kEntryBeforeFirst : lo_value - 1;
  }
  while (hi - lo > kLinearBytes) {
    const uint32_t m = middle_code(data, length, lo, hi);
    if (m >= hi) break;
    uint32_t v = 0;
    read_code(data, length, m, v, counts);
    if (complete_run(m, v, hi, hi_value)) {
      hi = m;
      hi_value = v;
    } else {
      lo = m;
    }
  }
  at = hi;
  return rq_find_not_linear(at, lo, data, length, true, counts);
}

uint32_t IndexEntryControl::rq_find_not(uint32_t target, uint32_t& position, uint32_t current,
                                        const uint8_t* data, uint32_t length, uint32_t limit,
                                        SQueryStepCounts* counts) {
  (void)current;
  if (target == kEntryBeforeFirst) target = 0;
  if (target >= limit) return kEntryAfterLast;
  if (data == nullptr || length == 0) return target;
  uint32_t value = 0;
  const uint32_t at = rq_find_linear_lim(target, position, data, length, value, counts);
  if (at >= length || value != target) {
    // The target is not listed. The hint stays on a code before it.
    if (at < length && at > 0) position = previous_code(data, at);
    return target;
  }
  position = at;
  const uint32_t answer = rq_find_not_binary(position, data, length, false, counts);
  return answer < limit ? answer : kEntryAfterLast;
}

uint32_t IndexEntryControl::rq_next_not(uint32_t& position, uint32_t current, const uint8_t* data,
                                        uint32_t length, uint32_t limit, SQueryStepCounts* counts) {
  if (current == kEntryAfterLast) return kEntryAfterLast;
  const uint32_t candidate = current == kEntryBeforeFirst ? 0 : current + 1;
  if (candidate == kEntryAfterLast) return kEntryAfterLast;
  return rq_find_not(candidate, position, current, data, length, limit, counts);
}

uint32_t IndexEntryControl::rq_prev_not(uint32_t& position, uint32_t current, const uint8_t* data,
                                        uint32_t length, uint32_t limit, SQueryStepCounts* counts) {
  if (current == kEntryBeforeFirst || current == 0 || limit == 0) return kEntryBeforeFirst;
  const uint32_t candidate = std::min(current == kEntryAfterLast ? limit : current, limit) - 1;
  if (data == nullptr || length == 0) return candidate;
  uint32_t value = 0;
  const uint32_t at = rq_find_linear_lim(candidate, position, data, length, value, counts);
  if (at >= length || value != candidate) {
    if (at < length && at > 0) position = previous_code(data, at);
    return candidate;
  }
  position = at;
  return rq_find_not_binary(position, data, length, true, counts);
}
