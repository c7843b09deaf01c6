// A generated table for query tests (Windows-1252, case-folding weights,
// '-' ignorable), its like-optimisation table (fragments of the keys with
// the lists of entries that hold them, tag 37), a key table whose entries
// list main entries under tag 33, and an independent brute-force evaluator
// of the leaves.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "IndexedBookSupport.h"
#include "TavoFormat/EBookPDB.h"

namespace querytest {

using indextest::Entry;
using indextest::IndexLayout;
using indextest::TagDef;

inline uint8_t fold(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

inline std::string weight_table() {
  std::string t(256, '\0');
  for (int c = 1; c < 256; ++c) t[c] = static_cast<char>(fold(static_cast<uint8_t>(c)));
  t['-'] = 0;
  return t;
}

// The significant characters of a key, folded.
inline std::string significant(const std::string& key) {
  std::string out;
  for (char c : key)
    if (c != '-') out += static_cast<char>(fold(static_cast<uint8_t>(c)));
  return out;
}

// The fragments of one key (the like-optimisation table's keys).
inline std::set<std::string> fragments(const std::string& key) {
  const std::string s = significant(key);
  std::set<std::string> out;
  for (size_t i = 0; i < s.size(); ++i) {
    out.insert(s.substr(i, 1));
    if (i + 1 < s.size()) out.insert(s.substr(i, 2));
    if (i >= 1 && i <= 14) out.insert(std::string(1, s[i]) + "aaa" + static_cast<char>(101 + i));
    const size_t from_end = s.size() - 1 - i;
    if (from_end <= 14) out.insert(std::string(1, s[i]) + "bbb" + static_cast<char>(101 + from_end));
  }
  return out;
}

struct Table {
  std::vector<std::string> keys;  // in index order
  std::vector<bool> has_tag7;
  std::map<std::string, std::vector<uint32_t>> key_lists;  // key-table key -> entries

  // count keys of 1-7 letters from a small alphabet (so that patterns hit),
  // some with an ignorable '-'; sorted in the table's order.
  Table(uint32_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::set<std::pair<std::string, std::string>> sorted;
    while (sorted.size() < count) {
      std::string k;
      const uint32_t n = 1 + random() % 7;
      for (uint32_t i = 0; i < n; ++i) k += "abcdeAB"[random() % 7];
      if (random() % 5 == 0) k.insert(random() % (k.size() + 1), "-");
      sorted.insert({significant(k), k});
    }
    for (const auto& [sig, k] : sorted) keys.push_back(k);
    for (uint32_t i = 0; i < keys.size(); ++i) has_tag7.push_back(random() % 3 == 0);
    for (const char* name : {"even", "odd", "some", "none"}) {
      std::vector<uint32_t>& list = key_lists[name];
      for (uint32_t i = 0; i < keys.size(); ++i) {
        const std::string n = name;
        if ((n == "even" && i % 2 == 0) || (n == "odd" && i % 2 == 1) ||
            (n == "some" && random() % 4 == 0))
          list.push_back(i);
      }
    }
  }

  IndexLayout main_layout(bool like_optim) const {
    IndexLayout layout;
    layout.tagx = {TagDef{7, 1, 0x01, 0}, TagDef{8, 1, 0x02, 0}, indextest::separator()};
    layout.ordt = weight_table();
    layout.entries_per_record = 37;
    layout.like_optim = like_optim ? 1 : 0;
    layout.name = "words";
    for (uint32_t i = 0; i < keys.size(); ++i) {
      Entry e{keys[i], {{8, {i}}}, {}};
      if (has_tag7[i]) e.tags.push_back({7, {i * 3}});
      layout.entries.push_back(e);
    }
    return layout;
  }

  IndexLayout likeoptim_layout() const {
    std::map<std::string, std::vector<uint32_t>> lists;
    for (uint32_t i = 0; i < keys.size(); ++i)
      for (const std::string& f : fragments(keys[i])) lists[f].push_back(i);
    IndexLayout layout;
    layout.tagx = {TagDef{37, 1, 0x03, 0}, indextest::separator()};
    layout.entries_per_record = 100;
    for (const auto& [f, list] : lists) layout.entries.push_back(Entry{f, {{37, list}}, {}});
    return layout;
  }

  IndexLayout key_table_layout() const {
    IndexLayout layout;
    layout.tagx = {TagDef{33, 1, 0x03, 0}, indextest::separator()};
    for (const auto& [name, list] : key_lists) {
      Entry e{name, {}, {}};
      if (!list.empty()) e.tags.push_back({33, list});
      layout.entries.push_back(e);
    }
    return layout;
  }

  // A book holding the table (with its like-optimisation table right
  // after it when asked), the key table and a naming index.
  indexedbook::BookBuilder book(bool like_optim, uint16_t& main, uint16_t& keys_record) const {
    indexedbook::BookBuilder builder("<html><body>query</body></html>");
    builder.set_record_base(1);
    main = builder.add_index(main_layout(like_optim));
    if (like_optim) builder.add_index(likeoptim_layout());
    keys_record = builder.add_index(key_table_layout());
    return builder;
  }
};

// ---- Brute force ---------------------------------------------------------------

// LIKE over significant folded characters: '_' one character, '%' any run.
inline bool like(const std::string& pattern, const std::string& text, char one = '_',
                 char any = '%') {
  std::string p;
  for (char c : pattern)
    if (c != '-') p += (c == one || c == any) ? c : static_cast<char>(fold(static_cast<uint8_t>(c)));
  const std::string t = significant(text);
  std::vector<std::vector<char>> memo(p.size() + 1, std::vector<char>(t.size() + 1, -1));
  std::function<bool(size_t, size_t)> m = [&](size_t i, size_t j) -> bool {
    if (memo[i][j] >= 0) return memo[i][j];
    bool r;
    if (i == p.size()) {
      r = j == t.size();
    } else if (p[i] == any) {
      r = m(i + 1, j) || (j < t.size() && m(i, j + 1));
    } else {
      r = j < t.size() && (p[i] == one || p[i] == t[j]) && m(i + 1, j + 1);
    }
    memo[i][j] = r;
    return r;
  };
  return m(0, 0);
}

inline bool anagram(const std::string& letters, uint32_t max_unused, uint32_t jokers,
                    const std::string& text) {
  std::map<char, int> pool;
  for (char c : significant(letters)) ++pool[c];
  uint32_t j = jokers;
  for (char c : significant(text)) {
    if (pool[c] > 0) {
      --pool[c];
    } else if (j > 0) {
      --j;
    } else {
      return false;
    }
  }
  uint32_t left = j;
  for (const auto& [c, n] : pool) left += static_cast<uint32_t>(n);
  const uint32_t total = static_cast<uint32_t>(significant(letters).size()) + jokers;
  return left <= std::min(total, max_unused);
}

}  // namespace querytest
