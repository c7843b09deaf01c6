// Test helper: checks the shape of an index-linked AVL tree (BinTree<T>,
// StrBinTree) from its nodes alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Walks the tree from its root and checks that every node is reached
// exactly once, that each balance field equals the height of the left
// subtree minus the height of the right one, and that it is -1, 0 or 1.
// Returns an empty string for a sound tree, else a description of the
// first fault. Tree needs get_root(), get_count() and get_node(i) with the
// fields balance, left and right.
template <typename Tree>
class AvlCheck {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  explicit AvlCheck(const Tree& tree) : tree_(tree), seen_(tree.get_count(), 0) {}

  std::string run() {
    height(tree_.get_root());
    if (fault_.empty() && reached_ != tree_.get_count()) {
      fault_ = "reached " + std::to_string(reached_) + " of " + std::to_string(tree_.get_count()) +
               " nodes";
    }
    return fault_;
  }

  // Height of the tree (0 when empty); meaningful when run() found no fault.
  int tree_height() { return height_of_root_; }

 private:
  int height(uint32_t node) {
    if (node == kNone || !fault_.empty()) return 0;
    if (node >= seen_.size() || seen_[node]) {
      fault_ = "node " + std::to_string(node) + " out of range or reached twice";
      return 0;
    }
    seen_[node] = 1;
    ++reached_;
    const auto& n = tree_.get_node(node);
    const int left = height(n.left);
    const int right = height(n.right);
    if (fault_.empty() && (n.balance != left - right || n.balance < -1 || n.balance > 1)) {
      fault_ = "node " + std::to_string(node) + " has balance " + std::to_string(n.balance) +
               " for heights " + std::to_string(left) + "/" + std::to_string(right);
    }
    const int h = 1 + (left > right ? left : right);
    if (node == tree_.get_root()) height_of_root_ = h;
    return h;
  }

  const Tree& tree_;
  std::vector<char> seen_;
  uint32_t reached_ = 0;
  int height_of_root_ = 0;
  std::string fault_;
};

template <typename Tree>
std::string check_avl(const Tree& tree) {
  return AvlCheck<Tree>(tree).run();
}
