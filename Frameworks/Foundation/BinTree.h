// Balanced (AVL) binary trees whose nodes live in a comb and link to each
// other by index.
//
// BinTree<T> keeps records of type T in order. The tree holds no pointers
// between nodes: a node refers to its children by their index in the node
// comb, 0xFFFFFFFF standing for no child, so the comb can grow without
// moving anything. Nodes are never removed one by one; node indexes stay
// valid until empty() or destruction. Node indexes are handed out in
// insertion order from 0.
//
// The AVL insertion steps (f_avl_insert_step and the two repairs) are
// shared with StrBinTree, whose nodes carry the same balance and links.
//
// Failure: memory exhaustion is the only failure; insert returns kNoNode
// and the tree keeps its previous shape. Nothing reports through an Error
// state.
//
// Thread safety: none; a tree is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"

// ---------------------------------------------------------------------------
// AVL steps over index-linked nodes. Nodes is a comb whose elements have the
// fields `int8_t balance` (height of the left subtree minus height of the
// right one, -1, 0 or 1 between operations), `uint32_t left` and
// `uint32_t right`. A link is a reference to the root index or to a child
// field of a node; references into a comb stay valid while it grows.

inline constexpr uint32_t kAvlNoNode = 0xFFFFFFFFu;

// Repairs a subtree whose root (at link) has balance +2 after an insertion
// into its left side; the subtree ends no higher than before the insertion.
template <typename Nodes>
void f_avl_repair_left_heavy(Nodes& nodes, uint32_t& link) {
  const uint32_t n = link;
  const uint32_t l = nodes[n].left;
  if (nodes[l].balance == 1) {
    // Single right rotation: l rises, n takes l's right subtree.
    nodes[n].left = nodes[l].right;
    nodes[l].right = n;
    nodes[n].balance = 0;
    nodes[l].balance = 0;
    link = l;
    return;
  }
  // Double rotation through l's right child g.
  const uint32_t g = nodes[l].right;
  const int8_t gb = nodes[g].balance;
  nodes[l].right = nodes[g].left;
  nodes[n].left = nodes[g].right;
  nodes[g].left = l;
  nodes[g].right = n;
  nodes[n].balance = gb == 1 ? -1 : 0;
  nodes[l].balance = gb == -1 ? 1 : 0;
  nodes[g].balance = 0;
  link = g;
}

// Mirror image of f_avl_repair_left_heavy for a balance of -2.
template <typename Nodes>
void f_avl_repair_right_heavy(Nodes& nodes, uint32_t& link) {
  const uint32_t n = link;
  const uint32_t r = nodes[n].right;
  if (nodes[r].balance == -1) {
    nodes[n].right = nodes[r].left;
    nodes[r].left = n;
    nodes[n].balance = 0;
    nodes[r].balance = 0;
    link = r;
    return;
  }
  const uint32_t g = nodes[r].left;
  const int8_t gb = nodes[g].balance;
  nodes[r].left = nodes[g].right;
  nodes[n].right = nodes[g].left;
  nodes[g].left = n;
  nodes[g].right = r;
  nodes[n].balance = gb == -1 ? 1 : 0;
  nodes[r].balance = gb == 1 ? -1 : 0;
  nodes[g].balance = 0;
  link = g;
}

// One recursive step of an AVL insertion into the subtree at link.
// - order(node): the order of the key against the node (negative: the key
//   goes left);
// - make_node(): creates the node for the key and returns its index, or
//   kAvlNoNode when memory runs out (nothing is then changed);
// - on_equal(node): called when the key equals the node and multi is false;
//   the node's index is returned and nothing is inserted.
// With multi set, equal keys go to the right, so that equal keys keep their
// insertion order in an in-order walk. grew tells the caller whether the
// subtree's height rose. Returns the index of the new or the equal node, or
// kAvlNoNode. The depth of the recursion is the tree's height (below 46 for
// 2^32 nodes).
template <typename Nodes, typename Order, typename MakeNode, typename OnEqual>
uint32_t f_avl_insert_step(Nodes& nodes, uint32_t& link, bool multi, bool& grew, Order& order,
                           MakeNode& make_node, OnEqual& on_equal) {
  if (link == kAvlNoNode) {
    const uint32_t created = make_node();
    grew = created != kAvlNoNode;
    if (grew) link = created;
    return created;
  }
  const uint32_t node = link;
  const int cmp = order(node);
  if (cmp == 0 && !multi) {
    on_equal(node);
    grew = false;
    return node;
  }
  uint32_t result;
  if (cmp < 0) {
    result = f_avl_insert_step(nodes, nodes[node].left, multi, grew, order, make_node, on_equal);
    if (grew) {
      const int8_t balance = ++nodes[node].balance;
      if (balance != 1) grew = false;
      if (balance == 2) f_avl_repair_left_heavy(nodes, link);
    }
  } else {
    result = f_avl_insert_step(nodes, nodes[node].right, multi, grew, order, make_node, on_equal);
    if (grew) {
      const int8_t balance = --nodes[node].balance;
      if (balance != -1) grew = false;
      if (balance == -2) f_avl_repair_right_heavy(nodes, link);
    }
  }
  return result;
}

// ---------------------------------------------------------------------------

template <typename T>
struct BinTreeNode {
  int8_t balance = 0;
  T record{};
  uint32_t left = kAvlNoNode;
  uint32_t right = kAvlNoNode;
};

// A balanced tree of records T. T supplies the order through a member
//   int compare(const T& other) const
// (negative, 0 or positive when the record orders before, with or after
// other), and needs default construction and copy assignment. The records
// of this system order themselves by a byte-string key.
//
// Trees are created with new and may be deleted through a base pointer
// (virtual destructor).
template <typename T>
class BinTree {
 public:
  static constexpr uint32_t kNoNode = kAvlNoNode;
  // Nodes in teeth of 1 << shift (256 by default).
  static constexpr uint8_t kDefaultShift = 8;

  explicit BinTree(uint8_t shift = kDefaultShift) : nodes_(shift) {}
  virtual ~BinTree() = default;
  BinTree(const BinTree&) = delete;
  BinTree& operator=(const BinTree&) = delete;

  // Copies record into the tree. A record equal to a stored one replaces it
  // (assignment) and that node's index is returned. Returns the node index,
  // or kNoNode when memory runs out (the tree is unchanged).
  uint32_t insert(const T& record) {
    bool grew = false;
    return insert_step(record, root_, false, grew);
  }

  // Index of a node whose record equals record in the subtree of node (the
  // root for the whole tree), or kNoNode.
  uint32_t find_step(const T& record, uint32_t node) const {
    while (node != kNoNode && node < nodes_.get_count()) {
      const BinTreeNode<T>& n = nodes_[node];
      const int cmp = record.compare(n.record);
      if (cmp == 0) return node;
      node = cmp < 0 ? n.left : n.right;
    }
    return kNoNode;
  }
  uint32_t find(const T& record) const { return find_step(record, root_); }

  // Destroys every node; the tree is empty.
  void empty() {
    nodes_.empty();
    root_ = kNoNode;
  }

  uint32_t get_root() const { return root_; }
  uint32_t get_count() const { return nodes_.get_count(); }
  // Node and record access by index; index must be below get_count().
  const BinTreeNode<T>& get_node(uint32_t index) const { return nodes_[index]; }
  T& get_record(uint32_t index) { return nodes_[index].record; }
  const T& get_record(uint32_t index) const { return nodes_[index].record; }

 protected:
  // The recursive step of insert for the subtree at link (root_ or a child
  // field of a node). With multi set, a record equal to stored ones is added
  // to their right instead of replacing one, so equal records keep their
  // insertion order in an in-order walk.
  uint32_t insert_step(const T& record, uint32_t& link, bool multi, bool& grew) {
    auto order = [&](uint32_t node) { return record.compare(nodes_[node].record); };
    auto make_node = [&]() -> uint32_t {
      const uint32_t index = nodes_.get_count();
      if (index == kNoNode || !nodes_.extends_to(index + 1)) return kNoNode;
      BinTreeNode<T>& node = nodes_[index];
      node.balance = 0;
      node.record = record;
      node.left = kNoNode;
      node.right = kNoNode;
      return index;
    };
    auto on_equal = [&](uint32_t node) { nodes_[node].record = record; };
    return f_avl_insert_step(nodes_, link, multi, grew, order, make_node, on_equal);
  }

  uint32_t root_ = kNoNode;
  CombStorage<BinTreeNode<T>> nodes_;
};
