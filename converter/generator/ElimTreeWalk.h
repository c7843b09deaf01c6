// Depth-first walk over the tree of an ElimTree: siblings in list order
// from each list's head, with the path of the node visited. Iterative, so
// that deep trees (long repeated strings) cannot exhaust the stack.
#pragma once

#include <cstdint>
#include <vector>

#include "converter/generator/ElimTree.h"

struct SElimWalkStep {
  uint32_t node;
  uint32_t full_length;  // of the node's string
  uint32_t depth;        // 0 at the top level
};

// Calls pre(step) before a node's children (its result: whether to walk
// them) and post(step, path) after them; path holds the nodes from the top
// level down to the node (path[depth] == node).
template <typename Pre, typename Post>
void f_walk_elim_tree(const ElimTree& tree, Pre pre, Post post) {
  struct SFrame {
    uint32_t node;
    uint32_t full;
    uint32_t first;
    uint32_t cursor;
  };
  std::vector<SFrame> frames;
  std::vector<uint32_t> path;
  const uint32_t top = tree.top();
  frames.push_back({ElimTree::kNone, 0, top, top});
  while (!frames.empty()) {
    SFrame& f = frames.back();
    if (f.cursor == ElimTree::kNone) {
      const SFrame done = f;
      frames.pop_back();
      if (done.node != ElimTree::kNone) {
        post(SElimWalkStep{done.node, done.full, static_cast<uint32_t>(path.size() - 1)}, path);
        path.pop_back();
      }
      continue;
    }
    const uint32_t c = f.cursor;
    const ElimNode& n = tree.node(c);
    f.cursor = n.next == f.first ? ElimTree::kNone : n.next;
    const uint32_t full = f.full + n.length;
    path.push_back(c);
    const SElimWalkStep step{c, full, static_cast<uint32_t>(path.size() - 1)};
    if (pre(step) && n.child != ElimTree::kNone) {
      frames.push_back({c, full, n.child, n.child});
    } else {
      post(step, path);
      path.pop_back();
    }
  }
}
