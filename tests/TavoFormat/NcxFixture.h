// Tables of contents for tests: a tree of navigation points written as an
// NCX index in breadth-first order (siblings are consecutive entries, the
// top-level points come first), keyed by the zero-padded entry number, with
// optional secondary tables ("|" keys) and named columns (author, tag 40,
// text; level, tag 41, number) described by a naming index.
#pragma once

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "IndexedBookSupport.h"
#include "TavoFormat/EBookPDB.h"

namespace ncxtest {

using indextest::Entry;
using indextest::IndexLayout;
using indextest::PoolBuilder;
using indextest::TagDef;

struct Node {
  std::string title;
  uint32_t position = 0;
  std::vector<uint32_t> children;  // node numbers
};

// A tree: nodes[0 .. roots) are the top-level points; children given by
// number. build() numbers the nodes breadth-first.
struct Tree {
  std::vector<Node> nodes;
  std::vector<uint32_t> roots;

  // Entry numbers in breadth-first order, parents and depths.
  std::vector<uint32_t> order, entry_of, parent, depth;

  void number() {
    order.clear();
    entry_of.assign(nodes.size(), 0);
    parent.assign(nodes.size(), UINT32_MAX);
    depth.assign(nodes.size(), 0);
    order = roots;
    for (size_t i = 0; i < order.size(); ++i) {
      for (uint32_t c : nodes[order[i]].children) {
        parent[c] = order[i];
        depth[c] = depth[order[i]] + 1;
        order.push_back(c);
      }
    }
    for (uint32_t e = 0; e < order.size(); ++e) entry_of[order[e]] = e;
  }

  // The outline as bookdump ncx prints it (depth first).
  std::string outline() const {
    std::string out;
    std::function<void(uint32_t, uint32_t)> visit = [&](uint32_t n, uint32_t level) {
      out += std::string(2 * level, ' ') + nodes[n].title + "\t" +
             std::to_string(nodes[n].position) + "\n";
      for (uint32_t c : nodes[n].children) visit(c, level + 1);
    };
    for (uint32_t r : roots) visit(r, 0);
    return out;
  }
};

inline std::string padded(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06u", n);
  return text;
}

// The NCX index of the tree (tree.number() must have run); secondary
// tables are appended as "|" entries without parent.
inline IndexLayout ncx_layout(const Tree& tree, const std::vector<std::string>& secondary = {},
                              bool with_first_child_of_first = true) {
  IndexLayout layout;
  layout.code_page = 65001;
  layout.tagx = {TagDef{1, 1, 0x01, 0},  TagDef{3, 1, 0x02, 0},  TagDef{4, 1, 0x04, 0},
                 TagDef{5, 1, 0x08, 0},  TagDef{21, 1, 0x10, 0}, TagDef{22, 1, 0x20, 0},
                 TagDef{23, 1, 0x40, 0}, indextest::separator(), TagDef{40, 1, 0x01, 0},
                 TagDef{41, 1, 0x02, 0}, indextest::separator()};
  layout.entries_per_record = 500;
  PoolBuilder pool;
  const uint32_t chapter = pool.add("chapter");
  for (uint32_t e = 0; e < tree.order.size(); ++e) {
    const uint32_t n = tree.order[e];
    const Node& node = tree.nodes[n];
    Entry entry;
    entry.key = padded(e);
    entry.tags = {{1, {node.position}},
                  {3, {pool.add(node.title)}},
                  {4, {tree.depth[n]}},
                  {40, {pool.add("author " + std::to_string(e))}},
                  {41, {e * 10}}};
    if (tree.depth[n] == 0) entry.tags.push_back({5, {chapter}});
    if (tree.parent[n] != UINT32_MAX) entry.tags.push_back({21, {tree.entry_of[tree.parent[n]]}});
    if (!node.children.empty() && (e != 0 || with_first_child_of_first)) {
      entry.tags.push_back({22, {tree.entry_of[node.children.front()]}});
      entry.tags.push_back({23, {tree.entry_of[node.children.back()]}});
    }
    layout.entries.push_back(entry);
  }
  for (const std::string& name : secondary)
    layout.entries.push_back(Entry{"|" + name, {{3, {pool.add(name)}}, {4, {0}}}, {}});
  layout.pool_records = pool.records();
  return layout;
}

// A book holding the NCX index and a naming index for its columns.
inline indexedbook::BookBuilder ncx_book(const IndexLayout& ncx) {
  indexedbook::BookBuilder builder("<html><body>contents</body></html>");
  builder.set_record_base(1);
  const uint16_t record = builder.add_index(ncx, EBookPDB::DEFAULT_INDEX_TOC);
  const uint32_t rel = record - 1u;
  builder.add_index(indexedbook::index_layout({TagDef{11, 3, 0x03, 0}},
                                              {Entry{"author", {{11, {0, rel, 40}}}, {}},
                                               Entry{"level", {{11, {3, rel, 41}}}, {}}}),
                    EBookPDB::DEFAULT_INDEX_NAMING);
  return builder;
}

// A random tree of count nodes, at most max_children per node.
inline Tree random_tree(uint32_t count, uint32_t roots, uint32_t seed) {
  Tree tree;
  std::mt19937 random(seed);
  tree.nodes.resize(count);
  for (uint32_t n = 0; n < count; ++n) {
    tree.nodes[n].title = "Point " + std::to_string(n) + (n % 7 == 0 ? " \xc3\xa9t\xc3\xa9" : "");
    tree.nodes[n].position = n * 37 + 5;
  }
  for (uint32_t r = 0; r < roots; ++r) tree.roots.push_back(r);
  // Each later node hangs under a random earlier one.
  for (uint32_t n = roots; n < count; ++n) tree.nodes[random() % n].children.push_back(n);
  tree.number();
  return tree;
}

}  // namespace ncxtest
