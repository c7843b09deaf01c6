/*
 * Drives the tree through insert, find and emptying, and compares its records, read in key order,
 * with plain vectors of what went in. A record whose compare() gives 0 takes over an existing
 * node, unless the multi flag asks for a node of its own. Nodes are named by index, handed out in
 * order from 0, which lets a vector mirror the tree. AvlCheck judges the shape, and the last test
 * makes allocations fail inside an insert.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Foundation/AvlCheck.h"
#include "Foundation/BinTree.h"
#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"

namespace {

constexpr uint32_t kNoNode = BinTree<int>::kNoNode;

// A record keyed by a byte string, as the trees of this system use them.
struct SKeyed {
  StrDescriptor key;
  unsigned value = 0;

  int compare(const SKeyed& other) const { return key.compare(other.key, false); }
};

SKeyed keyed(const std::string& key, unsigned value = 0) {
  return SKeyed{StrDescriptor(key.data(), uint32_t(key.size())), value};
}

std::string key_of(const SKeyed& record) {
  std::string s;
  for (uint32_t i = 0; i < record.key.get_length(); ++i) s += char(record.key.get_data()[i]);
  return s;
}

template <typename T>
std::vector<uint32_t> in_order(const BinTree<T>& tree) {
  std::vector<uint32_t> nodes;
  // Held in a std::function because a lambda cannot call itself by name otherwise.
  std::function<void(uint32_t)> visit = [&](uint32_t node) {
    if (node == kNoNode) return;
    visit(tree.get_node(node).left);
    nodes.push_back(node);
    visit(tree.get_node(node).right);
  };
  visit(tree.get_root());
  return nodes;
}

// Int records for the shape tests.
struct SNumber {
  int key = 0;
  int sequence = 0;
  // Ignores sequence, so records that differ only there count as equal: keys 3 and 5 give -1, 5
  // and 3 give 1, 5 and 5 give 0.
  int compare(const SNumber& other) const { return key < other.key ? -1 : (key > other.key); }
};

// Reaches the multi flag of the insertion step.
class MultiTree : public BinTree<SNumber> {
 public:
  uint32_t insert_multi(const SNumber& record) {
    bool grew = false;
    return insert_step(record, root_, true, grew);
  }
};

}  // namespace

TEST(BinTreeTest, EqualKeyReplacesTheRecord) {
  BinTree<SKeyed> tree;
  EXPECT_EQ(tree.find(keyed("x")), kNoNode);
  const uint32_t apple = tree.insert(keyed("apple", 1));
  tree.insert(keyed("pear", 2));
  tree.insert(keyed("fig", 3));
  EXPECT_EQ(tree.insert(keyed("apple", 9)), apple);
  EXPECT_EQ(tree.get_count(), 3u);
  EXPECT_EQ(tree.get_record(apple).value, 9u);
  EXPECT_EQ(tree.find(keyed("apple")), apple);
  // A prefix of a stored key and an extension of one must both miss, so length takes part in the
  // comparison.
  EXPECT_EQ(tree.find(keyed("app")), kNoNode);
  EXPECT_EQ(tree.find(keyed("apples")), kNoNode);

  std::vector<std::string> keys;
  for (uint32_t node : in_order(tree)) keys.push_back(key_of(tree.get_record(node)));
  EXPECT_EQ(keys, (std::vector<std::string>{"apple", "fig", "pear"}));
}

TEST(BinTreeTest, FindStepSearchesTheSubtreeOnly) {
  BinTree<SNumber> tree;
  // In this order 2 becomes the root with 1 and 3 as its children, without any rotation.
  for (int k : {2, 1, 3}) tree.insert(SNumber{k, 0});
  const uint32_t root = tree.get_root();
  const uint32_t left = tree.get_node(root).left;
  EXPECT_EQ(tree.find_step(SNumber{1, 0}, left), left);
  EXPECT_EQ(tree.find_step(SNumber{3, 0}, left), kNoNode);
  EXPECT_EQ(tree.find_step(SNumber{3, 0}, root), tree.get_node(root).right);
}

// Random inserts, some of them with the multi flag, over several rounds
// with emptying in between: a sound AVL shape within the height bound, and
// an in-order walk equal to a stable sort of the records.
TEST(BinTreeTest, RandomInsertsKeepTheTreeBalanced) {
  std::mt19937 rng(11);
  MultiTree tree;
  for (int round = 0; round < 5; ++round) {
    tree.empty();
    EXPECT_EQ(tree.get_root(), kNoNode);
    std::vector<SNumber> records;
    const int n = 100 + round * 5000;
    for (int i = 0; i < n; ++i) {
      // Keys run from 0 to n / 2, fewer values than records, so duplicates are certain; sequence
      // tells which insert a record came from.
      const SNumber record{int(rng() % unsigned(n / 2 + 1)), i};
      const bool multi = round % 2 == 1 && rng() % 2;
      const uint32_t node = multi ? tree.insert_multi(record) : tree.insert(record);
      ASSERT_NE(node, kNoNode);
      // A new node's index equals the number of nodes before it; a smaller one names the node
      // whose record was replaced. So records[i] stays the expected content of node i.
      if (node == records.size()) {
        records.push_back(record);
      } else {
        records[node] = record;  // replaced
      }
    }
    ASSERT_EQ(tree.get_count(), records.size());
    AvlCheck<MultiTree> check(tree);
    ASSERT_EQ(check.run(), "") << round;
    // An AVL tree is at most about 1.44 × log2(n + 2) high; for 1022 nodes the limit here is 14.5,
    // so height 14 passes.
    EXPECT_LE(check.tree_height(), 1.45 * std::log2(double(tree.get_count()) + 2));

    std::vector<SNumber> expected = records;
    // Equal keys stay in index order, which requires a multi insert to go behind the equal records
    // already there.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const SNumber& a, const SNumber& b) { return a.key < b.key; });
    const std::vector<uint32_t> order = in_order(tree);
    ASSERT_EQ(order.size(), expected.size());
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(tree.get_record(order[i]).key, expected[i].key);
      EXPECT_EQ(tree.get_record(order[i]).sequence, expected[i].sequence);
    }
  }
}

TEST(BinTreeTest, AllocationFailureLeavesTheTreeAsItWas) {
  const SKeyed record = keyed("k", 1);
  for (long n = 0; n < 2; ++n) {  // the node table, then the first tooth
    BinTree<SKeyed> tree;
    {
      AllocationFailureScope fail(n);
      EXPECT_EQ(tree.insert(record), kNoNode) << n;
    }
    EXPECT_EQ(tree.get_count(), 0u);
    EXPECT_EQ(tree.get_root(), kNoNode);
    // Index 0 shows that the failed insert used up no node.
    EXPECT_EQ(tree.insert(record), 0u);
  }
}
