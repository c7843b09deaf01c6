// A tree of values kept in one growable array: node 0 is the root (made by
// the constructor, with a default value), every node lists its children's
// indexes in insertion order. Nodes are never removed.
//
// Thread safety: one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"

template <typename T>
class TreeStore {
 public:
  struct NodeInfo {
    NodeInfo() = default;
    NodeInfo(const NodeInfo& other) { *this = other; }
    NodeInfo& operator=(const NodeInfo& other) {
      if (this != &other) {
        item = other.item;
        (void)children.copy(other.children);  // out of memory: incomplete, as a copy cannot report
      }
      return *this;
    }
    T item;
    CombStorage<int32_t> children;
  };

  TreeStore() { nodes_.push(NodeInfo()); }
  TreeStore(const TreeStore&) = delete;
  TreeStore& operator=(const TreeStore&) = delete;

  // Appends a node holding a copy of item as the last child of parent and
  // writes its index. False with index unchanged for a parent that is not
  // a node; false with index -1 when the tree cannot grow.
  [[nodiscard]] bool push_node(const T& item, int32_t parent, int32_t& index) {
    if (parent < 0 || static_cast<uint32_t>(parent) >= nodes_.get_count()) return false;
    NodeInfo node;
    node.item = item;
    const uint32_t added = nodes_.push(node);
    if (added == CombStorage<NodeInfo>::kNoIndex) {
      index = -1;
      return false;
    }
    if (nodes_[static_cast<uint32_t>(parent)].children.push(static_cast<int32_t>(added)) ==
        CombStorage<int32_t>::kNoIndex) {
      index = -1;
      return false;
    }
    index = static_cast<int32_t>(added);
    return true;
  }

  uint32_t get_count() const { return nodes_.get_count(); }
  // Node n; n must be below get_count().
  const NodeInfo& node(uint32_t n) const { return nodes_[n]; }
  NodeInfo& node(uint32_t n) { return nodes_[n]; }

 private:
  CombStorage<NodeInfo> nodes_;
};
