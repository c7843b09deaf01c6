// Step functions of the query engine's leaves: walk the main table from a
// starting entry number to the next entry that satisfies the leaf, jumping
// by key searches where the table's order allows (LIKE over its literal
// prefix, EQU over its run of equal keys, IN to the other table's next key,
// a plain anagram to the next key an anagram could have). The walks over
// entry lists are in IndexQueryLists.cpp.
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

// The last entry of a table; false when it has none.
bool last_entry(const Index* table, IndexState& out) {
  out = IndexState{};
  return table->canonize(out, -1) == 0;
}

// A copy of an entry's key (cut to the scratch size, as searches cut
// keys): the other table may be the main table itself, whose next read
// moves its current record away from a key read before.
struct KeyCopy {
  uint8_t bytes[Index::kScratchSize];
  uint32_t length = 0;

  // False when the entry cannot be read.
  bool read(Index* table, const IndexState& entry) {
    const uint8_t* key = table->get_entry_string(entry, length);
    if (key == nullptr) return false;
    length = std::min<uint32_t>(length, sizeof bytes);
    std::memcpy(bytes, key, length);
    return true;
  }
};

}  // namespace

// A merge walk of the two sorted tables: each side steps over the keys below
// (going backward: above) the other's, and going forward the side that lags
// for 6 comparisons in a row jumps by a search to the other's key.
uint32_t IndexEntryControl::rq_step_or_find_in(uint32_t number, Index* main, Index* other,
                                               EMSQLOPType step) {
  constexpr uint32_t kStepsBeforeJump = 6;
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  const uint32_t none = f_msql_none(step);
  if (other == nullptr || !other->is_open() || other->get_total_entries() == 0) return none;
  const bool ahead = forward(step);
  const SSortorderParams& params = main->get_header().get_sort_params();
  const uint32_t other_page = other->get_code_page();

  // The main entry's key searched in the other table: a hit qualifies at
  // once, otherwise the walk starts where the key would stand there.
  IndexState there;
  KeyCopy main_key, other_key;
  for (;;) {
    ++counts_.examined;
    if (main_key.read(main, at)) {
      ++counts_.searches;
      if (other->search(main_key.bytes, main_key.length, there, false, other_page, false, true,
                        true, 0))
        return main->make_xlink(at);
      break;
    }
    // An entry that cannot be read does not qualify.
    if (!advance(main, at, step)) return none;
  }
  if (!normalize(other, there)) {
    // Past the other table's last key: nothing after qualifies; going
    // backward its last key is where to start.
    if (ahead || !last_entry(other, there)) return none;
  }

  uint32_t run = 0;  // comparisons in a row without a jump
  for (;;) {
    if (!main_key.read(main, at)) {
      if (!advance(main, at, step)) return none;
      ++counts_.examined;
      continue;
    }
    if (!other_key.read(other, there)) {
      if (!advance(other, there, step)) return none;
      continue;
    }
    const int c = Index::s_string_compare(other_key.bytes, other_key.length, main_key.bytes,
                                          main_key.length, params, 0);
    if (c == 0) return main->make_xlink(at);
    // Going forward the smaller key lags; going backward the greater.
    const bool other_lags = ahead ? c < 0 : c > 0;
    if (ahead && ++run >= kStepsBeforeJump) {
      run = 0;
      ++counts_.searches;
      if (other_lags) {
        IndexState landing;
        if (other->search(main_key.bytes, main_key.length, landing, false, other_page, false, true,
                          true, 0))
          return main->make_xlink(at);
        if (!normalize(other, landing)) return none;
        // A landing that does not move on (a table out of order) is
        // replaced by a single step.
        if (other->make_xlink(landing) > other->make_xlink(there)) {
          there = landing;
          continue;
        }
      } else {
        // The first of a run of equal main keys, so that none of them is
        // passed over.
        IndexState landing;
        const bool hit = main->search(other_key.bytes, other_key.length, landing, false,
                                      main->get_code_page(), true, true, false, 0);
        if (!normalize(main, landing)) return none;
        if (main->make_xlink(landing) > main->make_xlink(at)) {
          at = landing;
          ++counts_.examined;
          if (hit) return main->make_xlink(at);
          continue;
        }
      }
    }
    if (other_lags) {
      if (!advance(other, there, step)) return none;
    } else {
      if (!advance(main, at, step)) return none;
      ++counts_.examined;
    }
  }
}

uint32_t IndexEntryControl::rq_step_or_find_not_in(uint32_t number, Index* main, Index* other,
                                                   EMSQLOPType step) {
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  do {
    ++counts_.examined;
    ++counts_.searches;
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
    ++counts_.examined;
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
      ++counts_.searches;
      main->search(glob.prefix(), glob.prefix_length(), landing, false, code_page, true, true, true,
                   glob.prefix_length());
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
    ++counts_.searches;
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

uint32_t IndexEntryControl::rq_step_or_find_equ(uint32_t number, Index* main, const IndexGlob& text,
                                                EMSQLOPType step, bool negated) {
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  const SSortorderParams& params = main->get_header().get_sort_params();
  for (;;) {
    ++counts_.examined;
    uint32_t length = 0;
    const uint8_t* key = main->get_entry_string(at, length);
    const int c =
        Index::s_string_compare(key, length, text.pattern(), text.pattern_length(), params, 0);
    if (negated) {
      if (key != nullptr && c != 0) return main->make_xlink(at);
      if (!advance(main, at, step)) return f_msql_none(step);
      continue;
    }
    if (key != nullptr && c == 0) return main->make_xlink(at);
    if (forward(step) ? c > 0 : c < 0) return f_msql_none(step);
    IndexState found;
    ++counts_.searches;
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
    ++counts_.examined;
    IndexState base = at;
    bool readable = set_entry(at).ok();
    if (readable && follow_to_base_orth(base)) readable = set_entry(base).ok();
    uint32_t length = 0, per_element = 0;
    const bool has_value =
        readable && get_tagged_subgroup(static_cast<uint8_t>(tag), length, per_element).ok() &&
        length > 0;
    if (readable && has_value == negated) return main->make_xlink(at);
    if (yield && examined > 9) {
      yield = false;
      return main->make_xlink(at);
    }
    if (!advance(main, at, step)) return f_msql_none(step);
  }
}

namespace {

uint32_t code_at(const uint8_t* codes, uint32_t i, bool wide) {
  return wide ? (uint32_t{codes[2 * i]} << 8) | codes[2 * i + 1] : codes[i];
}

// The weight the anagram test compares a code by.
uint32_t weight_of(const KeyWeights& w, uint32_t code) {
  if (w.table == nullptr) return code;
  return w.wide ? f_sortorder_weight<uint16_t>(code, w.table, w.size)
                : f_sortorder_weight<uint8_t>(code, w.table, w.size);
}

// A search key of codes in a table's key form, built by the anagram jump.
class JumpKey {
 public:
  explicit JumpKey(bool wide) : wide_(wide) {}
  // False when the key has no room left.
  bool put(uint32_t code) {
    if (length_ + (wide_ ? 2 : 1) > sizeof bytes_) return false;
    if (wide_) bytes_[length_++] = static_cast<uint8_t>(code >> 8);
    bytes_[length_++] = static_cast<uint8_t>(code);
    ++count_;
    return true;
  }
  uint32_t count() const { return count_; }
  const uint8_t* bytes() const { return bytes_; }
  uint32_t length() const { return length_; }

 private:
  uint8_t bytes_[Index::kScratchSize];
  uint32_t length_ = 0;
  uint32_t count_ = 0;
  bool wide_;
};

enum EJumpKey { JUMP_KEY_BUILT, JUMP_NO_ANAGRAM_BEYOND, JUMP_KEY_TOO_LONG };

// The search key of an anagram jump from an entry that failed the test:
// the key nearest the entry in the walk's direction that every anagram
// beyond it reaches (forward: the smallest key at or before every anagram
// after the entry; backward: the greatest at or after every anagram before
// it). significant holds the entry's s significant codes, of which the test
// took f; left holds the letter set's counts after the test (changed here);
// total letters, at most max_unused of them unused.
EJumpKey anagram_jump_key(const uint32_t* significant, uint32_t s, uint32_t f,
                          IndexAnagram::SOrder* left, uint32_t letter_count, uint32_t total,
                          uint32_t max_unused, const KeyWeights& w, bool ahead, JumpKey& key) {
  const uint32_t shortest = total - max_unused;  // letters an anagram uses at least
  auto give_back = [&](uint32_t code) {
    const uint32_t weight = weight_of(w, code);
    for (uint32_t k = 0; k < letter_count; ++k)
      if (weight_of(w, left[k].code) == weight) {
        ++left[k].count;
        return;
      }
  };
  // The letters left over, ascending or descending, up to limit codes in
  // the key.
  auto put_left = [&](bool ascending, uint32_t limit) {
    for (uint32_t n = 0; n < letter_count; ++n) {
      const IndexAnagram::SOrder& letter = left[ascending ? n : letter_count - 1 - n];
      for (uint32_t c = 0; c < letter.count && key.count() < limit; ++c)
        if (!key.put(letter.code)) return JUMP_KEY_TOO_LONG;
    }
    return JUMP_KEY_BUILT;
  };
  auto put_entry = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (!key.put(significant[i])) return false;
    return true;
  };

  if (ahead && f == s && f < shortest) {
    // A partial anagram that is too short: its smallest completion.
    if (!put_entry(static_cast<int32_t>(s))) return JUMP_KEY_TOO_LONG;
    return put_left(true, shortest);
  }
  if (!ahead && f == total) {
    // The entry goes on after using every letter: its first f characters
    // are an anagram, the greatest before it.
    return put_entry(static_cast<int32_t>(f)) ? JUMP_KEY_BUILT : JUMP_KEY_TOO_LONG;
  }
  // The character at g must change. When the test took it (the last one
  // of a full set, or of an entry too short) its letter goes back.
  int32_t g = static_cast<int32_t>(f);
  if (f == total || f == s) {
    --g;
    if (g >= 0) give_back(significant[g]);
  }
  while (g >= 0) {
    const uint32_t at_g = weight_of(w, significant[g]);
    int32_t pick = -1;
    for (uint32_t n = 0; n < letter_count; ++n) {
      const uint32_t k = ahead ? n : letter_count - 1 - n;
      const uint32_t weight = weight_of(w, left[k].code);
      if (left[k].count != 0 && (ahead ? weight > at_g : weight < at_g)) {
        pick = static_cast<int32_t>(k);
        break;
      }
    }
    if (pick >= 0) {
      if (!put_entry(g) || !key.put(left[pick].code)) return JUMP_KEY_TOO_LONG;
      --left[pick].count;
      return put_left(ahead, ahead ? shortest : 0xFFFFFFFFu);
    }
    // Going backward the entry's first g characters are a key before it
    // that every anagram before it stays below (g = 0 only when an empty
    // key may be one).
    if (!ahead && (g > 0 || shortest == 0))
      return put_entry(g) ? JUMP_KEY_BUILT : JUMP_KEY_TOO_LONG;
    --g;
    if (g >= 0) give_back(significant[g]);
  }
  return JUMP_NO_ANAGRAM_BEYOND;
}

}  // namespace

// Plain anagrams (not negated, no jokers) skip ahead: from an entry that
// fails the test the walk searches the nearest key an anagram could have,
// once its single steps since the last jump reach the number of the entry's
// characters that matched (the more of an entry matched, the nearer the
// next anagram may be). Negated tests and tests with jokers scan entry by
// entry.
uint32_t IndexEntryControl::rq_step_or_find_anagram(uint32_t number, Index* main,
                                                    const IndexAnagram& letters, EMSQLOPType step,
                                                    bool negated, bool& yield) {
  (void)yield;  // an anagram scan never yields
  const SSortorderParams& params = main->get_header().get_sort_params();
  if (!params.unicode_keys && params.ordt == nullptr) return kEntryAfterLast;
  IndexState at;
  if (rq_limit_case_in_primary(number, main, at, step)) return number;
  const bool ahead = forward(step);
  const KeyWeights w = weights_of(main);
  const uint32_t count = letters.get_count();
  const uint32_t total = letters.total_elem();
  // The jumps build keys in the table's order, which the weights are.
  const bool skip = !negated && letters.jokers() == 0 && w.table != nullptr;
  auto* scratch = static_cast<IndexAnagram::SOrder*>(
      f_alloc(sizeof(IndexAnagram::SOrder) * (count == 0 ? 1 : count)));
  uint32_t significant[Index::kScratchSize];
  if (scratch == nullptr) return f_msql_none(step);
  uint32_t answer = f_msql_none(step);
  uint32_t steps = 0;   // single steps since the last jump
  bool jumped = false;  // the entry examined is a jump's landing
  for (;;) {
    ++counts_.examined;
    uint32_t length = 0;
    const uint8_t* key = main->get_entry_string(at, length);
    if (key != nullptr) {
      const uint32_t chars = w.wide ? length / 2 : length;
      std::copy(letters.letters(), letters.letters() + count, scratch);
      int32_t used = 0;
      const bool anagram =
          letters.is_anagram_of(scratch, key, chars, used, w.table, w.size, w.wide);
      if (anagram != negated) {
        // A search lands on the first of equal keys; going backward the
        // last of them is the answer.
        if (!ahead && jumped)
          while (main->next_prev_equal_entry(at, true).ok()) {
          }
        answer = main->make_xlink(at);
        break;
      }
      const uint32_t taken = static_cast<uint32_t>(used);
      if (skip && steps != 0 && steps >= taken) {
        uint32_t s = 0;
        bool fits = true;
        for (uint32_t i = 0; i < chars; ++i) {
          const uint32_t c = code_at(key, i, w.wide);
          if (weight_of(w, c) == 0) continue;
          if (s == Index::kScratchSize) {
            fits = false;
            break;
          }
          significant[s++] = c;
        }
        JumpKey jump(w.wide);
        const EJumpKey built = fits ? anagram_jump_key(significant, s, taken, scratch, count, total,
                                                       letters.max_unused(), w, ahead, jump)
                                    : JUMP_KEY_TOO_LONG;
        if (built == JUMP_NO_ANAGRAM_BEYOND) break;
        if (built == JUMP_KEY_BUILT) {
          steps = taken / 2;
          ++counts_.searches;
          IndexState landing;
          main->search(jump.bytes(), jump.length(), landing, false, main->get_code_page(), true,
                       true, false, 0);
          if (!normalize(main, landing)) {
            if (ahead) break;
          } else {
            const uint32_t from = main->make_xlink(at), to = main->make_xlink(landing);
            // A landing that does not move on (a table out of order) is
            // replaced by a single step.
            if (ahead ? to > from : to < from) {
              at = landing;
              jumped = true;
              continue;
            }
          }
        }
      }
    }
    if (!advance(main, at, step)) break;
    ++steps;
    jumped = false;
  }
  f_free(scratch);
  return answer;
}
