// Step functions of the query engine's leaves: walk the main table from a
// starting entry number to the next entry that satisfies the leaf, jumping
// by key searches where the table's order allows (LIKE over its literal
// prefix, EQU over its run of equal keys), and the walks over coded entry
// lists and their complement.
#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/IndexGlob.h"

namespace {

bool forward(EMSQLOPType step) {
  return step != MSQL_PREV;
}

// Moves state one entry in the step's direction; false off the table.
bool advance(const Index* table, IndexState& state, EMSQLOPType step) {
  return table->canonize(state, forward(step) ? 1 : -1) == 0;
}

// A search landing (maybe an insertion point) as an entry; false when it
// lies past the last entry.
bool normalize(const Index* table, IndexState& state) {
  if (state.is_none() || state.entry < 0) return false;
  return table->canonize(state, 0) == 0;
}

// The weight table and code width of a table's keys.
struct KeyWeights {
  const uint8_t* table = nullptr;
  uint32_t size = 0;
  bool wide = false;
};

KeyWeights weights_of(const Index* main) {
  const SSortorderParams& p = main->get_header().get_sort_params();
  KeyWeights w;
  if (p.unicode_keys) {
    w.table = p.ordt1;
    w.size = p.ordt1 ? p.unicode_count : 0;
    w.wide = !p.byte_weights;
  } else if (p.ordt) {
    w.table = p.ordt;
    w.size = 256;
  }
  return w;
}

}  // namespace

bool IndexEntryControl::rq_limit_case_in_primary(uint32_t& number, const Index* main,
                                                 IndexState& out, EMSQLOPType step) {
  const bool ahead = forward(step);
  if ((ahead && number == kEntryAfterLast) || (!ahead && number == kEntryBeforeFirst)) return true;
  if (main == nullptr || !main->is_open() || main->get_total_entries() == 0) {
    number = f_msql_none(step);
    return true;
  }
  if (number == kEntryBeforeFirst) {
    out = IndexState{1, 0};
    if (!normalize(main, out)) {
      number = kEntryAfterLast;
      return true;
    }
    return false;
  }
  if (number == kEntryAfterLast) {
    out = IndexState{};
    if (main->canonize(out, -1) != 0) {
      number = kEntryBeforeFirst;
      return true;
    }
    return false;
  }
  out = main->follow_xlink(number);
  if (out.is_none()) {
    number = f_msql_none(step);
    return true;
  }
  if (step != MSQL_FIND && !advance(main, out, step)) {
    number = f_msql_none(step);
    return true;
  }
  return false;
}

// ---- Other tables -------------------------------------------------------------------

namespace {

// The main entry's key is a key of other (an exact search).
bool key_in(Index* main, Index* other, const IndexState& entry) {
  uint32_t length = 0;
  const uint8_t* key = main->get_entry_string(entry, length);
  if (key == nullptr || other == nullptr || !other->is_open()) return false;
  uint8_t copy[Index::kScratchSize];
  if (length > sizeof copy) length = sizeof copy;
  std::memcpy(copy, key, length);
  IndexState found;
  return other->search(copy, length, found, false, other->get_code_page(), false, true, true, 0);
}

}  // namespace

uint32_t IndexEntryControl::rq_step_or_find_in(uint32_t number, Index* main, Index* other,
                                               EMSQLOPType step) {
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  do {
    if (key_in(main, other, at)) return main->make_xlink(at);
  } while (advance(main, at, step));
  return f_msql_none(step);
}

uint32_t IndexEntryControl::rq_step_or_find_not_in(uint32_t number, Index* main, Index* other,
                                                   EMSQLOPType step) {
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  do {
    uint32_t length = 0;
    if (main->get_entry_string(at, length) != nullptr && !key_in(main, other, at))
      return main->make_xlink(at);
  } while (advance(main, at, step));
  return f_msql_none(step);
}

// ---- Patterns and texts -------------------------------------------------------------

uint32_t IndexEntryControl::rq_step_or_find_like(uint32_t number, Index* main,
                                                 const IndexGlob& glob, EMSQLOPType step,
                                                 bool negated, bool& yield) {
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  const uint32_t code_page = main->get_code_page();
  for (;;) {
    const int r = main->glob_match(glob, at);
    if (negated) {
      if (r != 0) return main->make_xlink(at);
      if (yield) {
        yield = false;
        return main->make_xlink(at);
      }
      if (!advance(main, at, step)) return f_msql_none(step);
      continue;
    }
    if (r == 0) return main->make_xlink(at);
    if (r == 1) {
      if (yield) {
        yield = false;
        return main->make_xlink(at);
      }
      if (!advance(main, at, step)) return f_msql_none(step);
      continue;
    }
    const uint32_t here = main->make_xlink(at);
    if (r == -1) {
      // After every possible match.
      if (forward(step)) return kEntryAfterLast;
      // Back to the last entry of the run of keys that share the prefix (or
      // the entry before where that run would be), never skipping one.
      IndexState landing;
      main->search(glob.prefix(), glob.prefix_length(), landing, false, code_page, true, true,
                   true, glob.prefix_length());
      if (!normalize(main, landing)) {
        landing = IndexState{};
        if (main->canonize(landing, -1) != 0) return kEntryBeforeFirst;
      }
      int m = main->glob_match(glob, landing);
      while (m == 0 || m == 1) {
        IndexState next = landing;
        if (!advance(main, next, MSQL_NEXT) || main->make_xlink(next) >= here) break;
        const int n = main->glob_match(glob, next);
        if (n != 0 && n != 1) break;
        landing = next;
        m = n;
      }
      if (m != 0 && m != 1 && main->canonize(landing, -1) != 0) return kEntryBeforeFirst;
      if (main->make_xlink(landing) >= here) {
        landing = at;
        if (!advance(main, landing, step)) return kEntryBeforeFirst;
      }
      at = landing;
      continue;
    }
    // r == 2: before every possible match.
    if (!forward(step)) return kEntryBeforeFirst;
    IndexState landing;
    main->search(glob.prefix(), glob.prefix_length(), landing, false, code_page, true, true, false,
                 0);
    if (!normalize(main, landing)) return kEntryAfterLast;
    if (main->make_xlink(landing) <= here) {
      landing = at;
      if (!advance(main, landing, step)) return kEntryAfterLast;
    }
    at = landing;
  }
}

uint32_t IndexEntryControl::rq_step_or_find_equ(uint32_t number, Index* main,
                                                const IndexGlob& text, EMSQLOPType step,
                                                bool negated) {
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  const SSortorderParams& params = main->get_header().get_sort_params();
  for (;;) {
    uint32_t length = 0;
    const uint8_t* key = main->get_entry_string(at, length);
    const int c = Index::s_string_compare(key, length, text.pattern(), text.pattern_length(),
                                          params, 0);
    if (negated) {
      if (key != nullptr && c != 0) return main->make_xlink(at);
      if (!advance(main, at, step)) return f_msql_none(step);
      continue;
    }
    if (key != nullptr && c == 0) return main->make_xlink(at);
    if (forward(step) ? c > 0 : c < 0) return f_msql_none(step);
    IndexState found;
    if (!main->search(text.pattern(), text.pattern_length(), found, false, main->get_code_page(),
                      forward(step), true, false, 0))
      return f_msql_none(step);
    return main->make_xlink(found);
  }
}

uint32_t IndexEntryControl::rq_step_or_find_isnull(uint32_t number, Index* main, uint32_t tag,
                                                   EMSQLOPType step, bool negated, bool& yield) {
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  for (uint32_t examined = 0;; ++examined) {
    IndexState base = at;
    bool readable = !set_entry(at);
    if (readable && follow_to_base_orth(base)) readable = !set_entry(base);
    uint32_t length = 0, per_element = 0;
    const bool has_value = readable &&
                           !get_tagged_subgroup(static_cast<uint8_t>(tag), length, per_element) &&
                           length > 0;
    if (readable && has_value == negated) return main->make_xlink(at);
    if (yield && examined > 9) {
      yield = false;
      return main->make_xlink(at);
    }
    if (!advance(main, at, step)) return f_msql_none(step);
  }
}

uint32_t IndexEntryControl::rq_step_or_find_anagram(uint32_t number, Index* main,
                                                    const IndexAnagram& letters, EMSQLOPType step,
                                                    bool negated, bool& yield) {
  (void)yield;  // an anagram scan never yields
  const SSortorderParams& params = main->get_header().get_sort_params();
  if (!params.unicode_keys && params.ordt == nullptr) return kEntryAfterLast;
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  const KeyWeights w = weights_of(main);
  const uint32_t count = letters.get_count();
  auto* scratch = static_cast<IndexAnagram::SOrder*>(
      f_alloc(sizeof(IndexAnagram::SOrder) * (count == 0 ? 1 : count)));
  if (scratch == nullptr) return f_msql_none(step);
  uint32_t answer = f_msql_none(step);
  do {
    uint32_t length = 0;
    const uint8_t* key = main->get_entry_string(at, length);
    if (key == nullptr) continue;
    std::copy(letters.letters(), letters.letters() + count, scratch);
    int32_t used = 0;
    const bool anagram = letters.is_anagram_of(scratch, key, w.wide ? length / 2 : length, used,
                                               w.table, w.size, w.wide);
    if (anagram != negated) {
      answer = main->make_xlink(at);
      break;
    }
  } while (advance(main, at, step));
  f_free(scratch);
  return answer;
}

// ---- Entry lists ----------------------------------------------------------------------

uint32_t IndexEntryControl::rq_find(uint32_t target, uint32_t position, const uint8_t* data,
                                    uint32_t length, uint32_t& value) {
  value = kEntryAfterLast;
  if (data == nullptr || length == 0) return length;
  if (target == kEntryBeforeFirst) target = 0;
  if (position > length) position = 0;
  // A value at the position past the target: start from the list's start.
  uint32_t at = position;
  uint32_t v = 0;
  if (at < length) {
    decode_n(data + at, v, length - at);
    if (v > target) at = 0;
  }
  for (uint32_t k = 0; k < 6 && at < length; ++k) {
    const uint32_t used = decode_n(data + at, v, length - at);
    if (v >= target) {
      value = v;
      return at;
    }
    at += used;
  }
  if (at >= length) return length;
  uint32_t found = 0;
  const uint8_t* p = find_internal(target, data + at, length - at, found);
  if (p == nullptr) return length;
  value = found;
  return static_cast<uint32_t>(p - data);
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

// The smallest number not below candidate that the list does not hold,
// scanning from byte position at (whose value is not above candidate).
uint32_t first_gap(uint32_t candidate, uint32_t& at, const uint8_t* data, uint32_t length) {
  while (at < length) {
    uint32_t v = 0;
    const uint32_t used = IndexEntryControl::decode_n(data + at, v, length - at);
    if (used == 0 || v > candidate) break;
    if (v == candidate) ++candidate;
    at += used;
  }
  return candidate;
}

// The largest number not above candidate that the list does not hold,
// scanning backwards from byte position at (the code at or after
// candidate's place); kEntryBeforeFirst when none.
uint32_t last_gap(uint32_t candidate, uint32_t& at, const uint8_t* data, uint32_t length) {
  uint32_t value = 0;
  for (;;) {
    if (at == 0) return candidate;
    uint32_t previous = at - 1;
    while (previous > 0 && !(data[previous - 1] & 0x80)) --previous;
    IndexEntryControl::decode_n(data + previous, value, length - previous);
    if (value < candidate) return candidate;
    if (value == candidate) {
      if (candidate == 0) return kEntryBeforeFirst;
      --candidate;
    }
    at = previous;
  }
}

}  // namespace

uint32_t IndexEntryControl::rq_find_not(uint32_t target, uint32_t& position, uint32_t current,
                                        const uint8_t* data, uint32_t length, uint32_t limit) {
  (void)current;
  if (target == kEntryBeforeFirst) target = 0;
  if (data == nullptr) length = 0;
  position = 0;
  const uint32_t answer = first_gap(target, position, data, length);
  return answer < limit ? answer : kEntryAfterLast;
}

uint32_t IndexEntryControl::rq_next_not(uint32_t& position, uint32_t current, const uint8_t* data,
                                        uint32_t length, uint32_t limit) {
  if (current == kEntryAfterLast) return kEntryAfterLast;
  const uint32_t candidate = current == kEntryBeforeFirst ? 0 : current + 1;
  if (data == nullptr) length = 0;
  // Back up to a code not above the candidate.
  if (position > length) position = 0;
  uint32_t v = 0;
  if (position < length) {
    decode_n(data + position, v, length - position);
    if (v > candidate) position = 0;
  }
  const uint32_t answer = first_gap(candidate, position, data, length);
  return answer < limit ? answer : kEntryAfterLast;
}

uint32_t IndexEntryControl::rq_prev_not(uint32_t& position, uint32_t current, const uint8_t* data,
                                        uint32_t length, uint32_t limit) {
  if (current == kEntryBeforeFirst || current == 0) return kEntryBeforeFirst;
  uint32_t candidate = current == kEntryAfterLast ? limit : current;
  if (candidate == 0) return kEntryBeforeFirst;
  candidate = std::min(candidate, limit) - 1;
  if (data == nullptr) length = 0;
  // The first code above the candidate, from the list's start.
  uint32_t at = 0;
  while (at < length) {
    uint32_t v = 0;
    const uint32_t used = decode_n(data + at, v, length - at);
    if (used == 0 || v > candidate) break;
    at += used;
  }
  position = at;
  return last_gap(candidate, position, data, length);
}
