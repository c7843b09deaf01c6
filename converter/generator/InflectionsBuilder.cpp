// InflexRule and InflectionsBuilder: the rules are read back by the
// framework's Inflex::apply (TavoFormat/Inflex.h), whose lookup direction
// undoes what a rule does here.
#include "converter/generator/InflectionsBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Foundation/QLVStream.h"

namespace {

constexpr uint8_t kInsertStart = 1;
constexpr uint8_t kInsertEnd = 2;
constexpr uint8_t kRemoveEnd = 3;
constexpr uint8_t kRemoveStart = 4;
constexpr uint8_t kKeepBase = 10;
constexpr uint32_t kGroupRoom = 1020;
constexpr uint32_t kRuleEntryTag = 282;      // 26: self link to a rule
constexpr uint32_t kGroupStringTag = 261;    // 5
constexpr uint32_t kRuleGroupTag = 283;      // 27: self link to a group
constexpr uint32_t kEntryGroupTag = 298;     // 42: link into the inflections index
constexpr uint32_t kOldRuleTag = 519;        // 7: (length, reference)
constexpr uint32_t kOldRuleCountTag = 779;   // 11: (length, reference, numbers)
constexpr uint32_t kOldRuleNumberTag = 280;  // 24

}  // namespace

// ---- Edit pattern and rule ------------------------------------------------------------------

// The reference diagonal: the one along which most characters match; of
// equal counts the first in the order (0, 0), (0, 1) ... (0, n - 1), then
// (1, 0) ... (m - 1, 0). A diagonal no longer than the best count so far
// cannot win, and the diagonals of each half only get shorter.
void InflexRule::reference_diagonal(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n,
                                    int32_t& da, int32_t& db) {
  int64_t best = -1;
  da = db = 0;
  for (uint32_t off = 0; off < n && std::min(m, n - off) > best; ++off) {
    const uint32_t length = std::min(m, n - off);
    uint32_t count = 0;
    for (uint32_t k = 0; k < length; ++k) count += a[k] == b[off + k];
    if (count > best) {
      best = count;
      db = static_cast<int32_t>(off);
    }
  }
  for (uint32_t off = 1; off < m && std::min(m - off, n) > best; ++off) {
    const uint32_t length = std::min(m - off, n);
    uint32_t count = 0;
    for (uint32_t k = 0; k < length; ++k) count += a[off + k] == b[k];
    if (count > best) {
      best = count;
      da = static_cast<int32_t>(off);
      db = 0;
    }
  }
}

// The edit distances D(i, j) of the prefixes a[0..i) and b[0..j), computed
// in the band |i - j| <= v only (cells beside the band hold kFar). A cell
// whose distance is at most v is exact there: every cell of an optimal
// path to it lies within that distance of the main diagonal.
void InflexRule::fill_band(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, uint32_t v,
                           uint32_t prefix) {
  if (prefix >= m) return;
  const uint32_t w = n + 1;
  if (table_.size() < size_t{m + 1} * w) table_.resize(size_t{m + 1} * w);
  // Row prefix in closed form as far as the next row reads it.
  uint16_t* row = table_.data() + size_t{prefix} * w;
  for (uint32_t j = prefix > v ? prefix - v - 1 : 0; j <= n && j <= prefix + v + 1; ++j)
    row[j] = static_cast<uint16_t>(prefix > j ? prefix - j : j - prefix);
  for (uint32_t i = prefix + 1; i <= m; ++i) {
    const uint16_t* up = row;
    row += w;
    const uint32_t low = i > v ? i - v : 1;
    const uint32_t high = std::min(n, i + v);
    row[low - 1] = low == 1 ? static_cast<uint16_t>(i) : kFar;
    const uint8_t ai = a[i - 1];
    uint32_t left = row[low - 1];
    for (uint32_t j = low; j <= high; ++j) {
      uint32_t cost = up[j - 1] + (ai != b[j - 1] ? 1u : 0u);
      cost = std::min(cost, left + 1u);
      cost = std::min(cost, up[j] + 1u);
      row[j] = static_cast<uint16_t>(cost);
      left = cost;
    }
    if (high < n) row[high + 1] = kFar;
  }
}

uint32_t InflexRule::distance_and_pattern(const uint8_t* a, uint32_t m, const uint8_t* b,
                                          uint32_t n) {
  pattern_.clear();
  suffix_only_ = false;
  if (n == 0) {
    pattern_.assign(m, '-');
    return m;
  }
  if (m == 0) {
    pattern_.assign(n, '+');
    return n;
  }
  // The walk back steps from a cell to a neighbour of least distance; it
  // reads the cells beside its path, whose distances are at most D(m, n) + 1,
  // and only tells which of them are least. A band of width D(m, n) + 1
  // holds all of them exact, so it gives the same walk as the whole table.
  // Most forms differ from their headword by about their length difference.
  // Over a common prefix one word starts the other, so D(i, j) = |i - j|
  // for every row i up to the prefix's length: those rows are not stored.
  uint32_t prefix = 0;
  while (prefix < m && prefix < n && a[prefix] == b[prefix]) ++prefix;
  if (prefix == std::min(m, n)) {
    // One word starts the other (a suffix added or removed): the reference
    // diagonal is the main one, and the walk back takes the longer word's
    // extra characters first, then matches every other one.
    pattern_.assign(m < n ? n - m : m - n, m < n ? '+' : '-');
    pattern_.resize(pattern_.size() + prefix, '.');
    suffix_only_ = true;
    return m < n ? n - m : m - n;
  }
  const uint32_t w = n + 1;
  const auto D = [this, w, prefix](uint32_t i, uint32_t j) -> uint32_t {
    if (i <= prefix) return i > j ? i - j : j - i;
    return table_[i * w + j];
  };
  const uint32_t longest = std::max(m, n);
  uint32_t v = std::min(longest, (m > n ? m - n : n - m) + 1);
  fill_band(a, m, b, n, v, prefix);
  const uint32_t found = D(m, n);
  if (v < longest && found + 1 > v) {
    // found is at least the distance: a band of found + 1 is wide enough.
    v = std::min(longest, found + 1);
    fill_band(a, m, b, n, v, prefix);
  }
  int32_t da = 0, db = 0;
  reference_diagonal(a, m, b, n, da, db);
  int32_t i = static_cast<int32_t>(m), j = static_cast<int32_t>(n);
  while (i > 0 && j > 0) {
    const uint32_t g = D(i - 1, j) + 1u;
    const uint32_t h = D(i, j - 1) + 1u;
    const uint32_t d = D(i - 1, j - 1) + (a[i - 1] != b[j - 1] ? 1u : 0u);
    enum { kInsert, kDrop, kDiagonal } step;
    if (i - da < j - db) {
      step = (h <= g && h <= d) ? kInsert : (g < d || h < d) ? kDrop : kDiagonal;
    } else if (j - db < i - da) {
      step = (g <= h && g <= d) ? kDrop : (d <= g && d <= h) ? kDiagonal : kInsert;
    } else {
      step = (d <= g && d <= h) ? kDiagonal : (g <= h && g <= d) ? kDrop : kInsert;
    }
    if (step == kInsert) {
      pattern_.push_back('+');
      --j;
    } else if (step == kDrop) {
      pattern_.push_back('-');
      --i;
    } else {
      pattern_.push_back(a[i - 1] == b[j - 1] ? '.' : 'x');
      --i;
      --j;
    }
  }
  for (; j > 0; --j) pattern_.push_back('+');
  for (; i > 0; --i) pattern_.push_back('-');
  return D(m, n);
}

const uint8_t* InflexRule::rule(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n,
                                uint32_t& length) {
  buffer_.clear();
  m = std::min(m, kMaxWord);
  n = std::min(n, kMaxWord);
  distance_and_pattern(a, m, b, n);
  if (suffix_only_) {
    // Extra characters, then matches only: the rule adds (2) or removes (3)
    // the longer word's ending from the end; equal words need no rule.
    if (m != n) {
      const uint8_t* longer = m < n ? b : a;
      buffer_.push_back(m < n ? kInsertEnd : kRemoveEnd);
      for (uint32_t k = std::max(m, n); k > std::min(m, n); --k) buffer_.push_back(longer[k - 1]);
    }
    length = static_cast<uint32_t>(buffer_.size());
    return buffer_.data();
  }
  const std::vector<uint8_t>& p = pattern_;
  const int32_t total = static_cast<int32_t>(p.size());
  // Start part: the steps after the last match.
  int32_t start_region = 0;
  if (total > 0 && p[total - 1] != '.') {
    int32_t last_dot = total - 1;
    while (last_dot >= 0 && p[last_dot] != '.') --last_dot;
    start_region = total - 1 - last_dot;
    uint32_t ja = 0, jb = 0;
    for (int32_t k = last_dot + 1; k < total; ++k) {
      ja += p[k] == '-' || p[k] == 'x';
      jb += p[k] == '+' || p[k] == 'x';
    }
    if (jb > 0) {
      buffer_.push_back(kInsertStart);
      buffer_.insert(buffer_.end(), b, b + jb);
    }
    if (ja > 0) {
      buffer_.push_back(kRemoveStart);
      buffer_.insert(buffer_.end(), a, a + ja);
    }
  }
  // End part: the steps before the first match (a lone match between
  // edits is taken in too).
  int32_t s = 0;
  while (s < total && p[s] != '.') ++s;
  if (s == total) s = 0;
  if (s < total && p[s] == '.') {
    int32_t run_end = s;
    while (run_end < total && p[run_end] == '.') ++run_end;
    if (run_end - s == 1 && run_end < total) {
      int32_t next = run_end;
      while (next < total && p[next] != '.') ++next;
      if (next < total) s = next;
    }
  }
  if (s > 0) {
    uint32_t kb = 0, ka = 0;
    for (int32_t k = 0; k < s; ++k) {
      kb += p[k] == '+' || p[k] == '.' || p[k] == 'x';
      ka += p[k] == '-' || p[k] == '.' || p[k] == 'x';
    }
    if (kb > 0) {
      buffer_.push_back(kInsertEnd);
      for (uint32_t k = 0; k < kb; ++k) buffer_.push_back(b[n - 1 - k]);
    }
    if (ka > 0) {
      buffer_.push_back(kRemoveEnd);
      for (uint32_t k = 0; k < ka; ++k) buffer_.push_back(a[m - 1 - k]);
    }
  }
  inner_edit_rule(a, m, b, n, s, total - start_region - 1);
  length = static_cast<uint32_t>(buffer_.size());
  return buffer_.data();
}

void InflexRule::inner_edit_rule(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n,
                                 int32_t from, int32_t to) {
  // A group is flushed once it holds 8 characters, so 8 bytes each suffice.
  // Matches alone give nothing: the kept characters are left implicit.
  bool edits = false;
  for (int32_t k = std::max(from, 0);
       k <= to && k < static_cast<int32_t>(pattern_.size()) && !edits; ++k)
    edits = pattern_[k] != '.';
  if (!edits) return;
  uint8_t inserted[8], removed[8];
  uint32_t inserted_count = 0, removed_count = 0;
  uint32_t run = 0;
  uint32_t used_a = 0, used_b = 0;
  const auto flush = [&]() {
    while (run > 8) {
      buffer_.push_back(kKeepBase + 8);
      run -= 8;
    }
    buffer_.push_back(static_cast<uint8_t>(kKeepBase + run));
    if (inserted_count) {
      buffer_.push_back(kInsertEnd);
      buffer_.insert(buffer_.end(), inserted, inserted + inserted_count);
    }
    if (removed_count) {
      buffer_.push_back(kRemoveEnd);
      buffer_.insert(buffer_.end(), removed, removed + removed_count);
    }
    run = 0;
    inserted_count = removed_count = 0;
  };
  for (int32_t k = 0; k < static_cast<int32_t>(pattern_.size()); ++k) {
    const uint8_t step = pattern_[k];
    if (k >= from && k <= to) {
      const uint8_t ca = used_a < m ? a[m - used_a - 1] : 0;
      const uint8_t cb = used_b < n ? b[n - used_b - 1] : 0;
      if (step == '.') {
        if (inserted_count || removed_count) {
          flush();
          run = 1;
        } else {
          ++run;
        }
      } else {
        if (step == 'x' || step == '-') removed[removed_count++] = ca;
        if (step == 'x' || step == '+') inserted[inserted_count++] = cb;
        if (inserted_count >= 8 || removed_count >= 8 || k == to) flush();
      }
    }
    used_a += step != '+';
    used_b += step != '-';
  }
}

// ---- Builder ------------------------------------------------------------------------------------

InflectionsBuilder::InflectionsBuilder(uint32_t code_page)
    : index_(code_page, 0xFFFFFFFFu, MemBuildIndex::kKindInflections), code_page_(code_page) {}

void InflectionsBuilder::convert(const uint8_t* word, uint32_t length, std::vector<uint8_t>& out) {
  // Without an entity there is nothing to decode: the word is only cut.
  if (!word) length = 0;
  if (length == 0 || !std::memchr(word, '&', length)) {
    uint32_t kept = std::min(length, MemBuildIndex::kMaxLabelBytes);
    if ((code_page_ == 65001 || code_page_ == 65002) && kept < length)
      while (kept > 0 && (word[kept] & 0xC0) == 0x80) --kept;
    out.assign(word, word + kept);
    return;
  }
  if (!f_index_decode_word(word, length, static_cast<int32_t>(code_page_), out))
    set_warning(kWarnIndexEntityNotMapped);
}

std::vector<uint8_t> InflectionsBuilder::convert(const uint8_t* word, uint32_t length) {
  std::vector<uint8_t> out;
  convert(word, length, out);
  return out;
}

int32_t InflectionsBuilder::add_cncx_text(const uint8_t* bytes, uint32_t length) {
  return index_.store_cncx_bytes(bytes, length);
}

int32_t InflectionsBuilder::find_label(const uint8_t* bytes, uint32_t length) {
  int32_t node = -1;
  if (index_.add_entry_converted(bytes, length, false, nullptr, 0, node)) return -1;
  return node;
}

int32_t InflectionsBuilder::add_rule(const uint8_t* headword, uint32_t headword_length,
                                     const uint8_t* form, uint32_t form_length) {
  // The builder's own buffers: a dictionary computes a rule for every form.
  std::vector<uint8_t>& h = headword_buffer_;
  std::vector<uint8_t>& f = form_buffer_;
  convert(headword, headword_length, h);
  convert(form, form_length, f);
  uint32_t length = 0;
  const uint8_t* rule = computer_.rule(h.data(), static_cast<uint32_t>(h.size()), f.data(),
                                       static_cast<uint32_t>(f.size()), length);
  return add_rule_entry(rule, length);
}

int32_t InflectionsBuilder::add_rule_entry(const uint8_t* rule, uint32_t length) {
  if (length >= 256) {
    set_warning(kWarnInflectionTooLong);
    return -1;
  }
  int32_t node = -1;
  if (index_.add_entry(rule, length, false, nullptr, 0, node)) return -1;
  const uint32_t known = rule_uses_.get_count();
  if (static_cast<uint32_t>(node) >= known) {
    if (!rule_uses_.extends_to(static_cast<uint32_t>(node) + 1)) {
      set_error(kErrIndexStorageMemory);
      return -1;
    }
    for (uint32_t k = known; k <= static_cast<uint32_t>(node); ++k) rule_uses_[k] = -1;
  }
  rule_uses_[node] = rule_uses_[node] == -1 ? 1 : rule_uses_[node] + 1;
  return node;
}

int32_t InflectionsBuilder::add_group(const uint32_t* rules, uint32_t rule_count,
                                      const uint32_t* strings, uint32_t string_count, int32_t index,
                                      int32_t entry) {
  uint8_t group[kGroupRoom];
  uint32_t used = 0;
  group[used++] = 1;
  const uint32_t pairs = std::min(rule_count, string_count);
  for (uint32_t i = 0; i < pairs; ++i)
    for (const uint32_t value : {rules[i], strings[i]}) {
      const uint32_t written = f_stop_bit_encode(group + used, value, kGroupRoom - used);
      if (written == 0) {
        set_warning(kWarnInflectionTooLong);
        return -1;
      }
      used += written;
    }
  const uint32_t node = insert(group, used);
  if (node == kNoNode) {
    set_error(kErrIndexInternal);
    return -1;
  }
  if (groups_.push(SGroup{index, entry, node}) == CombTable::kNoIndex) {
    set_error(kErrIndexStorageMemory);
    return -1;
  }
  return static_cast<int32_t>(node);
}

bool InflectionsBuilder::store_inflection(const uint8_t* h, uint32_t hl, const uint8_t* f,
                                          uint32_t fl, bool& stored, int32_t number) {
  stored = false;
  if (!h || !f || hl == 0 || fl == 0) return true;
  if (hl > MemBuildIndex::kMaxLabelBytes - 1 || fl > MemBuildIndex::kMaxLabelBytes - 1)
    set_warning(kWarnIndexLabelTooLong);
  hl = std::min(hl, MemBuildIndex::kMaxLabelBytes);
  fl = std::min(fl, MemBuildIndex::kMaxLabelBytes);
  stored = true;
  uint32_t c = 0;
  while (c < hl && c < fl && h[c] == f[c]) ++c;
  if (c == hl) {
    if (hl == fl) return false;  // equal words: nothing to store
    if (c > 0) --c;
  }
  if (c < 2) {
    stored = false;
    return false;
  }
  uint8_t text[kGroupRoom];
  uint32_t used = 0;
  const auto put = [&](const uint8_t* bytes, uint32_t from, uint32_t to) {
    text[used++] = 0;
    for (uint32_t k = from; k < to; ++k) text[used++] = bytes[k] == 0 ? 0x20 : bytes[k];
  };
  put(f, c, fl);
  put(h, c, hl);
  if (number != -1) {
    const std::string digits = std::to_string(number);
    if (used + 1 + digits.size() <= kGroupRoom) {
      text[used++] = 0;
      std::memcpy(text + used, digits.data(), digits.size());
      used += static_cast<uint32_t>(digits.size());
    }
  }
  if (insert(text, used) == kNoNode) {
    set_error(kErrIndexInternal);
    return true;
  }
  return false;
}

bool InflectionsBuilder::add_inflection(const uint8_t* h, uint32_t hl, const uint8_t* f,
                                        uint32_t fl, bool& stored, int32_t number) {
  if (hl > MemBuildIndex::kMaxLabelBytes - 1 || fl > MemBuildIndex::kMaxLabelBytes - 1)
    set_warning(kWarnIndexLabelTooLong);
  const std::vector<uint8_t> head = convert(h, hl);
  const std::vector<uint8_t> form = convert(f, fl);
  return store_inflection(head.data(), static_cast<uint32_t>(head.size()), form.data(),
                          static_cast<uint32_t>(form.size()), stored, number);
}

bool InflectionsBuilder::add_inflections(const uint8_t* const* headwords, const uint32_t* lengths,
                                         uint32_t count, const uint8_t* f, uint32_t fl,
                                         bool& stored, int32_t number) {
  stored = false;
  if (count == 0) return false;
  if (count == 1) return add_inflection(headwords[0], lengths[0], f, fl, stored, number);
  const std::vector<uint8_t> form = convert(f, fl);
  uint32_t best = 0, best_prefix = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> head = convert(headwords[i], lengths[i]);
    if (head.empty() || form.empty() || head[0] != form[0]) continue;
    uint32_t c = 0;
    while (c < head.size() && c < form.size() && head[c] == form[c]) ++c;
    if (c > best_prefix) {
      best_prefix = c;
      best = i;
    }
  }
  const std::vector<uint8_t> head = convert(headwords[best], lengths[best]);
  return store_inflection(head.data(), static_cast<uint32_t>(head.size()), form.data(),
                          static_cast<uint32_t>(form.size()), stored, number);
}

bool InflectionsBuilder::build_old_rules() {
  // A rule or group that could not be kept fails the build.
  if (compiled_ || get_error() == kErrIndexStorageMemory) return true;
  StrBinTreeIterator walk;
  walk.reset(*this);
  std::string previous_e, previous_t;
  bool first = true;
  int32_t current = -1;
  uint32_t pair_length = 0;
  int32_t pair_reference = -1;
  uint32_t numbers = 0;
  bool blocked = false;
  uint32_t seen = 0;
  bool failed = false;
  const auto give_pending = [&]() {
    if (current < 0 || pair_reference < 0) return;
    const uint32_t values[3] = {pair_length, static_cast<uint32_t>(pair_reference), numbers};
    if (index_.set_tag_value(current, values, numbers == 0 ? kOldRuleTag : kOldRuleCountTag))
      failed = true;
  };
  for (uint32_t node = walk.next(); node != kNoNode && !failed; node = walk.next()) {
    uint32_t length = 0;
    const uint8_t* s = get_string(node, length);
    if (length == 0 || s[0] != 0) continue;
    const std::string text(reinterpret_cast<const char*>(s) + 1, length - 1);
    const size_t split = text.find('\0');
    if (split == std::string::npos) continue;
    const std::string e = text.substr(0, split);
    std::string t = text.substr(split + 1);
    int32_t number = -1;
    const size_t second = t.find('\0');
    if (second != std::string::npos) {
      number = std::atoi(t.c_str() + second + 1);
      t.resize(second);
    }
    ++seen;
    const bool e_changed = first || e != previous_e;
    const bool t_changed = first || t != previous_t;
    if (e_changed || t_changed) {
      give_pending();
      pair_reference = -1;
      numbers = 0;
      if (e_changed) {
        int32_t entry = -1;
        current = index_.add_entry(reinterpret_cast<const uint8_t*>(e.data()),
                                   static_cast<uint32_t>(e.size()), false, nullptr, 0, entry)
                      ? -1
                      : entry;
      }
      pair_length = static_cast<uint32_t>(t.size());
      pair_reference = index_.store_raw_bytes(reinterpret_cast<const uint8_t*>(t.data()),
                                              static_cast<uint32_t>(t.size()));
      if (pair_reference < 0) failed = true;
      blocked = false;
    }
    if (number == -1) {
      blocked = true;
    } else if (!blocked && current >= 0) {
      const uint32_t value = static_cast<uint32_t>(number);
      // The numbers are the caller's values, not links: stored as given.
      if (index_.append_values(current, &value, kOldRuleNumberTag)) failed = true;
      ++numbers;
    }
    previous_e = e;
    previous_t = t;
    first = false;
  }
  give_pending();
  compiled_ = true;
  if (failed || walk.has_failed()) {
    set_error(kErrIndexInternal);
    return true;
  }
  if (seen) set_info(kInfoInflectionOldRules, seen);
  return false;
}

bool InflectionsBuilder::build_groups(MemBuildIndex* const* named, uint32_t named_count) {
  if (applied_) return true;
  uint32_t rules = 0, rare = 0;
  for (uint32_t k = 0; k < rule_uses_.get_count(); ++k) {
    const int32_t uses = rule_uses_[k];
    if (uses == -1) continue;
    ++rules;
    rare += uses == 1 || uses == 2;
  }
  std::vector<int32_t> group_entry(get_count(), -1);
  uint32_t group_count = 0;
  bool failed = false;
  StrBinTreeIterator walk;
  walk.reset(*this);
  for (uint32_t node = walk.next(); node != kNoNode && !failed; node = walk.next()) {
    uint32_t length = 0;
    const uint8_t* s = get_string(node, length);
    if (length == 0 || s[0] != 1) continue;
    int32_t g = -1;
    if (index_.add_entry(nullptr, 0, true, nullptr, 0, g)) {
      failed = true;
      break;
    }
    group_entry[node] = g;
    ++group_count;
    for (uint32_t at = 1; at < length;) {
      uint32_t r = 0, t = 0;
      const uint32_t used_r = f_stop_bit_decode(s + at, r, length - at);
      const uint32_t used_t =
          used_r ? f_stop_bit_decode(s + at + used_r, t, length - at - used_r) : 0;
      if (used_r == 0 || used_t == 0) {
        failed = true;
        break;
      }
      at += used_r + used_t;
      const uint32_t group = static_cast<uint32_t>(g);
      if (index_.set_tag_value(g, &r, kRuleEntryTag) ||
          index_.set_tag_value(g, &t, kGroupStringTag) ||
          index_.set_tag_value(static_cast<int32_t>(r), &group, kRuleGroupTag))
        failed = true;
    }
  }
  for (uint32_t k = 0; k < groups_.get_count(); ++k) {
    const SGroup& record = groups_[k];
    if (failed) break;
    if (record.index < 0 || static_cast<uint32_t>(record.index) >= named_count ||
        !named[record.index] || group_entry[record.node] < 0) {
      failed = true;
      break;
    }
    const uint32_t value = static_cast<uint32_t>(group_entry[record.node]);
    if (named[record.index]->set_tag_value(record.entry, &value, kEntryGroupTag)) failed = true;
  }
  applied_ = true;
  if (failed || walk.has_failed()) {
    set_error(kErrIndexInternal);
    return true;
  }
  if (rules) {
    set_info(kInfoInflectionRules, rules);
    set_info(kInfoInflectionRulesRare, rare);
  }
  if (group_count) set_info(kInfoInflectionGroups, group_count);
  return false;
}

int32_t InflectionsBuilder::write_index(PalmDatabase* db) {
  if (!compiled_ || !applied_) return -1;
  return index_.write_index(db);
}
