// A generated table for query tests (Windows-1252, case-folding weights,
// '-' ignorable; or the same letters as two-byte Unicode index codes), its
// like-optimisation table (fragments of the keys with the lists of entries
// that hold them, tag 37), a key table whose entries list main entries
// under tag 33 (among them a long run of consecutive entries), another
// table of keys for IN (some sort-equal to main keys), and an independent
// brute-force evaluator of the leaves.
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
    if (from_end <= 14)
      out.insert(std::string(1, s[i]) + "bbb" + static_cast<char>(101 + from_end));
  }
  return out;
}

// Two-byte Unicode index codes of the letters (ORDT2: the character of
// each code; ORDT1: its weight, case folded, '-' ignorable).
inline const std::vector<uint16_t>& unicode_characters() {
  static const std::vector<uint16_t> kOrdt2 = {0, '-', 'a', 'b', 'c', 'd', 'e', 'A', 'B', '_', '%'};
  return kOrdt2;
}
inline const std::vector<uint16_t>& unicode_weights() {
  static const std::vector<uint16_t> kOrdt1 = {0, 0, 10, 11, 12, 13, 14, 10, 11, 20, 21};
  return kOrdt1;
}

struct Table {
  std::vector<std::string> keys;  // in index order
  std::vector<bool> has_tag7;
  std::map<std::string, std::vector<uint32_t>> key_lists;  // key-table key -> entries
  std::vector<std::string> others;                         // the IN table's keys, in index order
  bool wide = false;                                       // keys as two-byte Unicode index codes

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
    for (const char* name : {"even", "odd", "some", "none", "run"}) {
      std::vector<uint32_t>& list = key_lists[name];
      for (uint32_t i = 0; i < keys.size(); ++i) {
        const std::string n = name;
        // run: a quarter in, half of the entries in a row, and every
        // seventh after them.
        const uint32_t from = count / 4, to = count / 4 + count / 2;
        if ((n == "even" && i % 2 == 0) || (n == "odd" && i % 2 == 1) ||
            (n == "some" && random() % 4 == 0) ||
            (n == "run" && ((i >= from && i < to) || (i > to && i % 7 == 0))))
          list.push_back(i);
      }
    }
    // The IN table: a third as many keys, half of them main keys written
    // otherwise (case, '-'), half new ones.
    std::mt19937 other_random(seed + 1);
    std::set<std::pair<std::string, std::string>> other;
    while (other.size() < count / 3) {
      std::string k;
      if (other_random() % 2 == 0) {
        k = keys[other_random() % keys.size()];
        for (char& c : k)
          if (other_random() % 3 == 0 && c >= 'a' && c <= 'b') c = static_cast<char>(c - 32);
        if (other_random() % 3 == 0) k.insert(other_random() % (k.size() + 1), "-");
      } else {
        for (uint32_t n = 1 + other_random() % 7; n > 0; --n) k += "abcdeAB"[other_random() % 7];
      }
      other.insert({significant(k), k});
    }
    for (const auto& [sig, k] : other) others.push_back(k);
  }

  // A key in the table's key form.
  std::string key_form(const std::string& key) const {
    if (!wide) return key;
    std::vector<uint16_t> codes;
    const std::vector<uint16_t>& characters = unicode_characters();
    for (char c : key)
      codes.push_back(static_cast<uint16_t>(
          std::find(characters.begin(), characters.end(), static_cast<uint8_t>(c)) -
          characters.begin()));
    return indextest::codes_key(codes, false);
  }
  void set_weights(IndexLayout& layout) const {
    if (!wide) {
      layout.ordt = weight_table();
      return;
    }
    layout.code_page = 65002;
    layout.byte_weights = false;
    layout.ordt1 = unicode_weights();
    layout.ordt2 = unicode_characters();
  }

  IndexLayout main_layout(bool like_optim) const {
    IndexLayout layout;
    layout.tagx = {TagDef{7, 1, 0x01, 0}, TagDef{8, 1, 0x02, 0}, indextest::separator()};
    set_weights(layout);
    layout.entries_per_record = 37;
    layout.like_optim = like_optim ? 1 : 0;
    layout.name = "words";
    for (uint32_t i = 0; i < keys.size(); ++i) {
      Entry e{key_form(keys[i]), {{8, {i}}}, {}};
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

  IndexLayout other_layout() const {
    IndexLayout layout;
    layout.tagx = {TagDef{1, 1, 0x01, 0}, indextest::separator()};
    set_weights(layout);
    layout.entries_per_record = 29;
    for (const std::string& k : others) layout.entries.push_back(Entry{key_form(k), {}, {}});
    return layout;
  }

  // A book holding the table (with its like-optimisation table right
  // after it when asked), the key table and the IN table.
  indexedbook::BookBuilder book(bool like_optim, uint16_t& main, uint16_t& keys_record,
                                uint16_t* other_record = nullptr) const {
    indexedbook::BookBuilder builder("<html><body>query</body></html>");
    builder.set_record_base(1);
    main = builder.add_index(main_layout(like_optim));
    if (like_optim) builder.add_index(likeoptim_layout());
    keys_record = builder.add_index(key_table_layout());
    const uint16_t other = builder.add_index(other_layout());
    if (other_record != nullptr) *other_record = other;
    return builder;
  }
};

// ---- Brute force ---------------------------------------------------------------

// LIKE over significant folded characters: '_' one character, '%' any run.
inline bool like(const std::string& pattern, const std::string& text, char one = '_',
                 char any = '%') {
  std::string p;
  for (char c : pattern)
    if (c != '-')
      p += (c == one || c == any) ? c : static_cast<char>(fold(static_cast<uint8_t>(c)));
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
