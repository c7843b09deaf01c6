// Sort-order comparison and wildcard match of index keys.
#include "TavoFormat/IndexSortOrder.h"

#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"

namespace {

// Reads code i of a key: one byte, or two bytes big-endian.
template <typename T>
uint32_t code_at(const uint8_t* bytes, uint32_t i);

template <>
uint32_t code_at<uint8_t>(const uint8_t* bytes, uint32_t i) {
  return bytes[i];
}

template <>
uint32_t code_at<uint16_t>(const uint8_t* bytes, uint32_t i) {
  return (uint32_t{bytes[2 * i]} << 8) | bytes[2 * i + 1];
}

// A key read code by code with the weights of one table.
template <typename T>
class WeightedKey {
 public:
  WeightedKey(const uint8_t* bytes, uint32_t count, const uint8_t* table, uint32_t n)
      : bytes_(bytes), count_(bytes ? count : 0), table_(table), n_(table ? n : 0) {}

  uint32_t count() const { return count_; }
  uint32_t code(uint32_t i) const { return code_at<T>(bytes_, i); }
  uint32_t weight(uint32_t i) const { return f_sortorder_weight<T>(code(i), table_, n_); }
  bool in_table(uint32_t code) const { return code < n_; }

  // First significant position at or after i (count() when none).
  uint32_t skip_forward(uint32_t i) const {
    while (i < count_ && weight(i) == 0) ++i;
    return i;
  }
  // End of the significant text at or before end: the position after the
  // last significant character below end (begin when none from begin on).
  uint32_t skip_backward(uint32_t end, uint32_t begin) const {
    while (end > begin && weight(end - 1) == 0) --end;
    return end;
  }

 private:
  const uint8_t* bytes_;
  uint32_t count_;
  const uint8_t* table_;
  uint32_t n_;
};

template <typename T>
bool pattern_code_matches(uint32_t pattern_code, uint32_t any_one, const WeightedKey<T>& text,
                          uint32_t text_position, const uint8_t* table, uint32_t n) {
  if (pattern_code == any_one) return true;
  return f_sortorder_weight<T>(pattern_code, table, n) == text.weight(text_position);
}

// Matches the segment pattern[from, from + length) at the significant
// characters of the text from position t on, not reaching past end. On
// success t becomes the position after the last character matched.
template <typename T>
bool match_forward(const uint8_t* pattern, uint32_t from, uint32_t length, uint32_t any_one,
                   const WeightedKey<T>& text, uint32_t& t, uint32_t end, const uint8_t* table,
                   uint32_t n) {
  uint32_t position = t;
  for (uint32_t s = 0; s < length; ++s) {
    while (position < end && text.weight(position) == 0) ++position;
    if (position >= end) return false;
    if (!pattern_code_matches<T>(code_at<T>(pattern, from + s), any_one, text, position, table, n))
      return false;
    ++position;
  }
  t = position;
  return true;
}

}  // namespace

template <>
uint32_t f_sortorder_weight<uint8_t>(uint32_t x, const uint8_t* table, uint32_t n) {
  if (table && x < n) return table[x];
  if (QLVUnicode::is_ordered(x)) return QLVUnicode::sortorder(x) & 0xFFu;
  return x;
}

template <>
uint32_t f_sortorder_weight<uint16_t>(uint32_t x, const uint8_t* table, uint32_t n) {
  if (table && x < n) return (uint32_t{table[2 * x]} << 8) | table[2 * x + 1];
  if (QLVUnicode::is_ordered(x)) return QLVUnicode::sortorder(x);
  return x;
}

template <typename T>
int f_sortorder_string_compare_t(const uint8_t* lhs, uint32_t lhs_count, const uint8_t* rhs,
                                 uint32_t rhs_count, const uint8_t* table, uint32_t n,
                                 uint32_t limit) {
  const WeightedKey<T> a(lhs, lhs_count, table, n);
  const WeightedKey<T> b(rhs, rhs_count, table, n);
  if (a.count() == 0 && b.count() == 0) return 0;
  uint32_t i = a.skip_forward(0);
  uint32_t j = b.skip_forward(0);
  uint32_t pairs = 0;
  bool equal = true;
  uint32_t code_a = 0, code_b = 0, weight_a = 0, weight_b = 0;
  while (i < a.count() && j < b.count() && equal && (limit == 0 || pairs < limit)) {
    code_a = a.code(i);
    code_b = b.code(j);
    weight_a = a.weight(i);
    weight_b = b.weight(j);
    i = a.skip_forward(i + 1);
    j = b.skip_forward(j + 1);
    ++pairs;
    equal = weight_a == weight_b;
  }
  if (equal) {
    const bool limit_reached = limit != 0 && pairs >= limit;
    const bool rhs_done = j >= b.count() || limit_reached;
    if (i < a.count()) return rhs_done ? 1 : 0;
    return rhs_done ? 0 : -1;
  }
  const bool a_in_table = a.in_table(code_a);
  if (a_in_table != b.in_table(code_b)) return a_in_table ? -1 : 1;
  return weight_a < weight_b ? -1 : 1;
}

template <typename T>
bool f_sortorder_glob_internal(const uint8_t* pattern, uint32_t pattern_count,
                               const uint32_t* segments, uint32_t segment_count, uint32_t any_one,
                               const uint8_t* text, uint32_t text_count, const uint8_t* table,
                               uint32_t n) {
  if (!table) n = 0;
  const WeightedKey<T> key(text, text_count, table, n);
  if (!pattern) pattern_count = 0;
  if (pattern_count == 0 && segment_count <= 1) return key.skip_forward(0) == key.count();
  if (segment_count == 0 || !segments) return false;
  // Every segment must lie inside the pattern.
  uint64_t total = 0;
  for (uint32_t k = 0; k < segment_count; ++k) total += segments[k];
  if (total > pattern_count) return false;

  // Prefix: the first segment at the start of the text.
  uint32_t prefix_end = 0;
  if (!match_forward<T>(pattern, 0, segments[0], any_one, key, prefix_end, key.count(), table, n))
    return false;
  if (segment_count == 1) return key.skip_forward(prefix_end) == key.count();

  // Suffix: the last segment at the end of the text, walking backwards.
  const uint32_t last = segments[segment_count - 1];
  const uint32_t last_from = static_cast<uint32_t>(total) - last;
  uint32_t suffix_start = key.count();
  for (uint32_t s = last; s > 0; --s) {
    suffix_start = key.skip_backward(suffix_start, prefix_end);
    if (suffix_start <= prefix_end) return false;
    if (!pattern_code_matches<T>(code_at<T>(pattern, last_from + s - 1), any_one, key,
                                 suffix_start - 1, table, n))
      return false;
    --suffix_start;
  }
  if (segment_count <= 2) return true;

  // Middle segments, in order, between the prefix and the suffix.
  const uint32_t end = suffix_start;
  uint32_t cursor = prefix_end;
  uint32_t from = segments[0];
  for (uint32_t k = 1; k + 1 < segment_count; ++k) {
    bool found = segments[k] == 0;
    for (uint32_t start = key.skip_forward(cursor); !found && start < end;
         start = key.skip_forward(start + 1)) {
      uint32_t t = start;
      if (match_forward<T>(pattern, from, segments[k], any_one, key, t, end, table, n)) {
        cursor = t;
        found = true;
      }
    }
    if (!found) return false;
    from += segments[k];
  }
  return true;
}

template int f_sortorder_string_compare_t<uint8_t>(const uint8_t*, uint32_t, const uint8_t*,
                                                   uint32_t, const uint8_t*, uint32_t, uint32_t);
template int f_sortorder_string_compare_t<uint16_t>(const uint8_t*, uint32_t, const uint8_t*,
                                                    uint32_t, const uint8_t*, uint32_t, uint32_t);
template bool f_sortorder_glob_internal<uint8_t>(const uint8_t*, uint32_t, const uint32_t*,
                                                 uint32_t, uint32_t, const uint8_t*, uint32_t,
                                                 const uint8_t*, uint32_t);
template bool f_sortorder_glob_internal<uint16_t>(const uint8_t*, uint32_t, const uint32_t*,
                                                  uint32_t, uint32_t, const uint8_t*, uint32_t,
                                                  const uint8_t*, uint32_t);

bool f_string_has_wildcards(String& text, uint32_t& count) {
  count = 0;
  if (text.get_type() == String::ST_NONE) return false;
  // A private reading state: the string's own cursor stays where it is.
  Error reader;
  int32_t position = -1;
  uint8_t length = 0;
  for (;;) {
    const uint32_t c = text.read_next_char(nullptr, position, length, reader);
    if (reader.get_warning() == String::kWarnEndOfText || !reader.is_ok()) return false;
    if (c == '*' || c == '?') return true;
    ++count;
  }
}
