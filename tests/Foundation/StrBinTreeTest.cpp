/*
 * Exercises StrBinTree, BasicStrBinTree and StrBinTreeIterator with googletest, comparing what
 * they return with orders and indices worked out separately. Small wrappers turn std::string into
 * the byte pointer and length the tree takes, and walk() turns an iteration into a vector that can
 * be compared. Many expectations lean on node indices being handed out from 0 in insertion order,
 * and starting again at 0 after empty(). Larger cases add check_avl or AvlCheck to inspect the
 * shape as well as the content. Memory exhaustion is provoked by AllocationFailureScope, which
 * makes a chosen allocation fail while it is in scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Foundation/AvlCheck.h"
#include "Foundation/Memory.h"
#include "Foundation/StrBinTree.h"
#include "support/TestScale.h"

namespace {

constexpr uint32_t kNoNode = StrBinTree::kNoNode;

const unsigned char* bytes_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The length comes from size(), not from a terminator, so an empty string still arrives as a valid
// pointer with length 0.
uint32_t insert(StrBinTree& tree, const std::string& s) {
  return tree.insert(bytes_of(s), uint32_t(s.size()));
}

uint32_t insert_multi(StrBinTree& tree, const std::string& s) {
  return tree.insert_multi(bytes_of(s), uint32_t(s.size()));
}

// The search starts at whatever get_root() gives; on an empty tree that is kNoNode, which
// find_step has to accept as a start.
uint32_t find(const StrBinTree& tree, const std::string& s) {
  return tree.find_step(bytes_of(s), uint32_t(s.size()), tree.get_root());
}

// The "<null>" marker keeps a node without bytes apart from a stored empty string, which gives "".
std::string string_of(const StrBinTree& tree, uint32_t node) {
  uint32_t length = 0;
  const unsigned char* bytes = tree.get_string(node, length);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : "<null>";
}

// Returns node indices rather than strings, so that tests can tell equal strings in different
// nodes apart.
std::vector<uint32_t> walk(const StrBinTree& tree) {
  std::vector<uint32_t> nodes;
  StrBinTreeIterator it;
  it.reset(tree);
  for (uint32_t node = it.next(); node != kNoNode; node = it.next()) nodes.push_back(node);
  EXPECT_EQ(it.next(), kNoNode);  // stays at the end
  return nodes;
}

std::vector<std::string> walk_strings(const StrBinTree& tree) {
  std::vector<std::string> strings;
  for (uint32_t node : walk(tree)) strings.push_back(string_of(tree, node));
  return strings;
}

// Unsigned byte order with the shorter of two strings first when one is a
// prefix of the other, written independently of the tree's.
bool bytes_less(const unsigned char* a, uint32_t na, const unsigned char* b, uint32_t nb) {
  return std::lexicographical_compare(a, a + na, b, b + nb);
}

}  // namespace

TEST(StrBinTreeTest, EmptyTreeFindsNothingAndWalksNothing) {
  StrBinTree tree;
  EXPECT_EQ(tree.get_root(), kNoNode);
  EXPECT_EQ(find(tree, "a"), kNoNode);
  EXPECT_EQ(find(tree, ""), kNoNode);
  EXPECT_TRUE(walk(tree).empty());
  // The length starts at 7 so that the expected 0 can only come from get_string writing it, even
  // though it returns null.
  uint32_t length = 7;
  EXPECT_EQ(tree.get_string(0, length), nullptr);
  EXPECT_EQ(length, 0u);
  uint32_t block = 0;
  uint32_t offset = 0;
  EXPECT_TRUE(tree.get_block_and_offset(0, block, offset).failed());
}

TEST(StrBinTreeTest, BuiltInOrder) {
  StrBinTree tree;
  // The "\x80" and "\xff" rows fail if bytes are compared as signed char: 0x80 would be -128 and
  // sort before 0x7f.
  struct {
    const char* first;
    const char* second;
    int sign;
  } const cases[] = {
      {"", "", 0},      {"", "a", -1},      {"a", "", 1},      {"ab", "abc", -1},
      {"abc", "ab", 1}, {"abc", "abc", 0},  {"abd", "abc", 1}, {"\x80", "\x7f", 1},
      {"\xff", "a", 1}, {"a\xff", "b", -1},
  };
  for (const auto& c : cases) {
    const int r = tree.string_compare(
        reinterpret_cast<const unsigned char*>(c.first), uint32_t(std::strlen(c.first)),
        reinterpret_cast<const unsigned char*>(c.second), uint32_t(std::strlen(c.second)));
    // Folds the result to -1, 0 or 1, because the test relies on the sign of string_compare and
    // not on its size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.first << " / " << c.second;
  }
}

TEST(StrBinTreeTest, EmptyStringIsStoredAndOrdersFirst) {
  StrBinTree tree;
  insert(tree, "b");
  const uint32_t empty = insert(tree, "");
  insert(tree, "a");
  ASSERT_NE(empty, kNoNode);
  EXPECT_EQ(find(tree, ""), empty);
  EXPECT_EQ(walk_strings(tree), (std::vector<std::string>{"", "a", "b"}));
  uint32_t length = 7;
  EXPECT_NE(tree.get_string(empty, length), nullptr);
  EXPECT_EQ(length, 0u);
  // Both start at 9 to show that they are written. "b" already occupies block 0 from offset 0, so
  // the expected 0 and 0 are not the next free position, which would be offset 1.
  uint32_t block = 9;
  uint32_t offset = 9;
  EXPECT_TRUE(tree.get_block_and_offset(empty, block, offset).ok());
  EXPECT_EQ(block, 0u);
  EXPECT_EQ(offset, 0u);
}

TEST(StrBinTreeTest, InsertKeepsOneNodePerStringInsertMultiKeepsAll) {
  StrBinTree tree;
  // Indices follow insertion: "m" is 0, "a" 1, "z" 2, and the two later copies of "m" get 3 and 4.
  // The walk is therefore 1, 0, 3, 4, 2.
  const uint32_t first = insert(tree, "m");
  insert(tree, "a");
  insert(tree, "z");
  // A repeated insert hands back the existing node, and the count of 3 below shows that no node
  // was added for it.
  EXPECT_EQ(insert(tree, "m"), first);
  EXPECT_EQ(tree.get_count(), 3u);

  const uint32_t second = insert_multi(tree, "m");
  const uint32_t third = insert_multi(tree, "m");
  EXPECT_EQ(tree.get_count(), 5u);
  EXPECT_NE(second, first);
  // Equal strings come out in insertion order.
  EXPECT_EQ(walk(tree), (std::vector<uint32_t>{1, first, second, third, 2}));
  EXPECT_EQ(check_avl(tree), "");
}

// Each of the four shapes an insertion can leave: the expected root and
// in-order walk after three inserts; every balance is 0 afterwards.
TEST(StrBinTreeTest, ThreeInsertsRotateIntoABalancedTriple) {
  // Rotations relink nodes but never renumber them, so the root tells which shape was handled. In
  // "312" the "2" arrives last as node 2 and must climb to the root by a double rotation; in "321"
  // it is node 1 and a single rotation is enough; "213" needs none.
  struct {
    const char* order;
    uint32_t root;  // node index (= insertion position) of "2"
  } const cases[] = {{"123", 1}, {"321", 1}, {"312", 2}, {"132", 2}, {"213", 0}};
  for (const auto& c : cases) {
    StrBinTree tree;
    for (const char* p = c.order; *p; ++p) insert(tree, std::string(1, *p));
    EXPECT_EQ(tree.get_root(), c.root) << c.order;
    EXPECT_EQ(string_of(tree, tree.get_root()), "2") << c.order;
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(tree.get_node(i).balance, 0) << c.order;
    EXPECT_EQ(walk_strings(tree), (std::vector<std::string>{"1", "2", "3"})) << c.order;
  }
}

TEST(StrBinTreeTest, MillionRandomInsertsWalkInOrder) {
  // The walk, the lookups and the shape check together show that the tree
  // holds each distinct key exactly once, in order.
  constexpr uint32_t kKeys = test_scale::repetitions(1000000);
  std::mt19937 rng(20240601);
  std::vector<unsigned char> text;
  std::vector<uint32_t> starts;
  std::vector<uint32_t> nodes;
  // A key has 1 to 10 bytes, 5.5 on average, so six per key normally avoids regrowth. Regrowth
  // would do no harm, since starts holds offsets and not pointers.
  text.reserve(kKeys * 6);
  starts.reserve(kKeys + 1);
  nodes.reserve(kKeys);
  StrBinTree tree;
  for (uint32_t k = 0; k < kKeys; ++k) {
    // Short keys over a small alphabet: many repeats and many prefixes.
    starts.push_back(uint32_t(text.size()));
    const uint32_t length = 1 + rng() % 10;
    for (uint32_t i = 0; i < length; ++i)
      text.push_back(static_cast<unsigned char>('a' + rng() % 8));
    const uint32_t node = tree.insert(text.data() + starts.back(), length);
    ASSERT_NE(node, kNoNode);
    // A repeated key records the same node again, so nodes has one entry per insert and can be
    // longer than the tree's count.
    nodes.push_back(node);
  }
  // The closing offset gives the last key a length too: keys of 3 and 5 bytes make starts 0, 3, 8.
  starts.push_back(uint32_t(text.size()));

  StrBinTreeIterator it;
  it.reset(tree);
  uint32_t walked = 0;
  const unsigned char* previous = nullptr;
  uint32_t previous_length = 0;
  for (uint32_t node = it.next(); node != kNoNode; node = it.next(), ++walked) {
    uint32_t length = 0;
    const unsigned char* bytes = tree.get_string(node, length);
    if (previous) {
      // The comparison is strict, so two nodes with the same string fail here just as a wrong
      // order does. The previous pointer stays usable because nothing is inserted during the walk.
      ASSERT_TRUE(bytes_less(previous, previous_length, bytes, length)) << walked;
    }
    previous = bytes;
    previous_length = length;
  }
  EXPECT_EQ(walked, tree.get_count());
  // A walk that ran out of stack memory also ends with kNoNode; this separates it from a complete
  // one.
  EXPECT_FALSE(it.has_failed());

  for (uint32_t k = 0; k < kKeys; ++k) {
    const uint32_t length = starts[k + 1] - starts[k];
    // Looks up each inserted key, repeats included, and expects the node its insert returned.
    ASSERT_EQ(tree.find_step(text.data() + starts[k], length, tree.get_root()), nodes[k]) << k;
  }
  EXPECT_EQ(check_avl(tree), "");
}

// Random inserts, repeated strings, multi inserts and emptying and
// refilling the tree: after each round the shape is a sound AVL tree no
// higher than the AVL bound, and the walk equals a stable sort of the keys.
TEST(StrBinTreeTest, RandomRoundsKeepTheTreeBalanced) {
  std::mt19937 rng(7);
  StrBinTree tree;
  for (int round = 0; round < 6; ++round) {
    // Emptying first makes indices start at 0 again in each round, which the new-node test further
    // down depends on.
    tree.empty();
    std::vector<std::pair<std::string, uint32_t>> inserted;
    const int keys = 200 + round * 1500;
    for (int k = 0; k < keys; ++k) {
      std::string key;
      const unsigned length = rng() % 6;
      // The alphabet grows with the round. Round 0 has only a and b with up to 5 letters, so
      // 1+2+4+8+16+32 = 63 possible keys for 200 inserts, and most of them are repeats.
      for (unsigned i = 0; i < length; ++i) key += char('a' + rng() % (2 + round));
      // Only odd rounds mix in insert_multi, for about half of their keys; even rounds keep one
      // node per string.
      const bool multi = round % 2 == 1 && rng() % 2;
      const uint32_t node = multi ? insert_multi(tree, key) : insert(tree, key);
      ASSERT_NE(node, kNoNode);
      // A new node's index equals the number of nodes before it, while a repeat returns a lower
      // one. With 3 nodes present, 3 means new and 0 to 2 mean the string was found.
      if (node == inserted.size()) inserted.emplace_back(key, node);  // a new node
    }
    ASSERT_EQ(tree.get_count(), inserted.size());
    // Stability matters: equal keys must stay in insertion order, because the walk has to give
    // insert_multi's copies in that order.
    std::stable_sort(inserted.begin(), inserted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::vector<uint32_t> order = walk(tree);
    ASSERT_EQ(order.size(), inserted.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], inserted[i].second) << i;

    AvlCheck<StrBinTree> check(tree);
    ASSERT_EQ(check.run(), "") << "round " << round;
    // An AVL tree's height stays below about 1.44 * log2(n + 2), so 1.45 leaves a little slack.
    // For 63 nodes the limit is 1.45 * log2(65), about 8.7.
    EXPECT_LE(check.tree_height(), 1.45 * std::log2(double(tree.get_count()) + 2)) << round;
  }
}

TEST(StrBinTreeTest, CompareFunctionReplacesTheOrder) {
  StrBinTree tree;
  int calls = 0;
  // The order is set before the first insert, since nodes placed under one order can't be found
  // under another. The lambda captures nothing and so converts to a plain function pointer; its
  // counter travels through the context pointer and must outlive the tree's use of it.
  tree.set_string_compare_function(
      [](const unsigned char* a, uint32_t na, const unsigned char* b, uint32_t nb,
         void* context) -> int8_t {
        ++*static_cast<int*>(context);
        // Descending byte order.
        return int8_t(bytes_less(b, nb, a, na) ? -1 : (bytes_less(a, na, b, nb) ? 1 : 0));
      },
      &calls);
  for (const char* s : {"b", "d", "a", "c"}) insert(tree, s);
  EXPECT_EQ(walk_strings(tree), (std::vector<std::string>{"d", "c", "b", "a"}));
  // The lookup has to go through the replaced order as well; descending to the wrong side would
  // miss "c".
  EXPECT_EQ(string_of(tree, find(tree, "c")), "c");
  EXPECT_GT(calls, 0);
}

TEST(StrBinTreeTest, PoolKeepsEachStringInOneBlock) {
  StrBinTree tree(16);  // tiny blocks
  // With 16-byte blocks, 10 bytes leave 6, too few for the next 8, and those leave 8, too few for
  // 16. "xy" then opens a fourth block and "z" follows at offset 2 with no terminator between
  // them.
  const std::vector<std::string> keys{"0123456789", "abcdefgh", "ABCDEFGHIJKLMNOP", "xy", "z"};
  std::vector<uint32_t> nodes;
  for (const std::string& k : keys) nodes.push_back(insert(tree, k));
  uint32_t block_size = 0;
  uint32_t fill = 0;
  const BasicDataPool& pool = tree.get_string_pool(block_size, fill);
  EXPECT_EQ(block_size, 16u);
  // Blocks: [0123456789] [abcdefgh] [ABCDEFGHIJKLMNOP] [xy z]
  EXPECT_EQ(pool.get_block_count(), 4u);
  EXPECT_EQ(fill, 3u);
  const uint32_t expected_block[] = {0, 1, 2, 3, 3};
  const uint32_t expected_offset[] = {0, 0, 0, 0, 2};
  for (size_t i = 0; i < keys.size(); ++i) {
    uint32_t block = 99;
    uint32_t offset = 99;
    ASSERT_TRUE(tree.get_block_and_offset(nodes[i], block, offset).ok()) << i;
    EXPECT_EQ(block, expected_block[i]) << i;
    EXPECT_EQ(offset, expected_offset[i]) << i;
    uint32_t length = 0;
    // get_string points straight into the pool block, so the address must match and not just the
    // bytes.
    EXPECT_EQ(tree.get_string(nodes[i], length), pool.get_block(block) + offset);
  }
  // The unused tail of a block reads as zero bytes.
  EXPECT_EQ(pool.get_block(0)[10], 0);
  EXPECT_EQ(pool.get_block(3)[15], 0);

  uint32_t block = 0;
  uint32_t offset = 0;
  // An address is mapped back to block and offset only if it lies in one of the pool's blocks;
  // null and a foreign array are refused.
  EXPECT_TRUE(pool.get_block_and_offset(nullptr, block, offset).failed());
  const unsigned char outside[4] = {};
  EXPECT_TRUE(pool.get_block_and_offset(outside, block, offset).failed());
}

// A key longer than the node's 16-bit length, or than a pool block, would
// be cut or written past the block; both are refused.
TEST(StrBinTreeTest, OverlongStringsAreRefused) {
  StrBinTree small(16);
  EXPECT_EQ(insert(small, std::string(17, 'x')), kNoNode);
  // Exactly one block's worth still fits. Its index is 0, so the refused insert before it used up
  // no node.
  EXPECT_EQ(insert(small, std::string(16, 'x')), 0u);
  EXPECT_EQ(small.get_count(), 1u);

  StrBinTree tree;
  // 65536 is the first length that does not fit 16 bits, where it would turn into 0; 65535 below
  // is the longest accepted.
  EXPECT_EQ(insert(tree, std::string(65536, 'y')), kNoNode);
  EXPECT_EQ(insert_multi(tree, std::string(65536, 'y')), kNoNode);
  EXPECT_EQ(tree.get_count(), 0u);
  const std::string longest(65535, 'y');
  const uint32_t node = insert(tree, longest);
  ASSERT_NE(node, kNoNode);
  EXPECT_EQ(string_of(tree, node), longest);

  BasicDataPool pool(8);
  const unsigned char nine[9] = {};
  EXPECT_EQ(pool.store(nine, 9), nullptr);
  // The refusal comes before a block is added, so the pool still has none.
  EXPECT_EQ(pool.get_block_count(), 0u);
}

// Fails the Nth allocation for N = 0, 1, 2, ... while a tree grows across
// node teeth, table growth and pool blocks, until a run meets no failure: the
// insert that meets it returns kNoNode and leaves the tree as it was, and
// retrying it succeeds.
TEST(StrBinTreeTest, AllocationFailureLeavesTheTreeAsItWas) {
  long n = 0;
  for (;; ++n) {
    // Turns a run that never completes into a failure instead of an endless loop.
    ASSERT_LT(n, 1000);
    StrBinTree tree(64);
    std::vector<std::string> expected;
    const long failures = f_injected_failures();
    AllocationFailureScope fail(n);
    for (int k = 0; k < 600; ++k) {
      // 7919 and 1000 share no factor, so the 600 values of k give 600 different keys: 0, 919, 838
      // and so on. The expected list relies on this, as it would record a repeat twice.
      const std::string key = std::to_string((k * 7919) % 1000) + "key";
      const uint32_t count = tree.get_count();
      uint32_t node = insert(tree, key);
      if (node == kNoNode) {
        ASSERT_EQ(tree.get_count(), count) << n;
        ASSERT_EQ(walk_strings(tree), expected) << n;
        node = insert(tree, key);
      }
      ASSERT_NE(node, kNoNode) << n;
      // Inserting at the lower bound keeps the expected list sorted, ready to compare with a walk
      // at any moment.
      expected.insert(std::lower_bound(expected.begin(), expected.end(), key), key);
    }
    // No failure was injected if the counter has not moved, which means the run made n allocations
    // or fewer and every earlier one has been tried.
    const bool completed = f_injected_failures() == failures;
    f_fail_allocation_after(-1);  // the walk below allocates too
    ASSERT_EQ(check_avl(tree), "") << n;
    ASSERT_EQ(walk_strings(tree), expected) << n;
    if (completed) break;
  }
  EXPECT_GT(n, 50);  // the run crossed many allocations before completing
}

TEST(StrBinTreeTest, EmptyFreesNodesAndPoolAndStartsAgain) {
  StrBinTree tree(32);
  for (int k = 0; k < 1000; ++k) insert(tree, "key" + std::to_string(k));
  uint32_t block_size = 0;
  uint32_t fill = 0;
  // The keys take 5890 bytes in 32-byte blocks, so emptying has many blocks to release and not
  // just the first.
  ASSERT_GT(tree.get_string_pool(block_size, fill).get_block_count(), 1u);
  tree.empty();
  EXPECT_EQ(tree.get_root(), kNoNode);
  EXPECT_EQ(tree.get_count(), 0u);
  EXPECT_EQ(tree.get_string_pool(block_size, fill).get_block_count(), 0u);
  EXPECT_EQ(fill, 0u);
  EXPECT_EQ(find(tree, "key5"), kNoNode);
  EXPECT_EQ(insert(tree, "again"), 0u);
  EXPECT_EQ(walk_strings(tree), (std::vector<std::string>{"again"}));
}

TEST(StrBinTreeTest, ResortOrdersByLengthWithTheMergeRule) {
  StrBinTree tree;
  for (const char* s : {"a", "b", "dd", "c"}) insert(tree, s);
  // Halves are sorted, then merged. The pair a, b becomes b, a, while c and dd end as c, dd; in
  // the merge c ties with b and goes ahead of it, giving c, b, a, dd.
  ASSERT_TRUE(tree.resort(nullptr).ok());
  ASSERT_EQ(tree.get_sorted_count(), 4u);
  std::vector<std::string> sorted;
  for (uint32_t i = 0; i < 4; ++i) sorted.push_back(string_of(tree, tree.get_sorted_index()[i]));
  // Among equal lengths the later half's node goes first.
  EXPECT_EQ(sorted, (std::vector<std::string>{"c", "b", "a", "dd"}));
}

namespace {

// Sorts by the last byte of the string, ascending, through the resort data.
class LastByteTree : public StrBinTree {
 public:
  bool resort_compare_gteq(uint32_t first, uint32_t second, void* data) override {
    ++*static_cast<int*>(data);
    uint32_t na = 0;
    uint32_t nb = 0;
    const unsigned char* a = get_string(first, na);
    const unsigned char* b = get_string(second, nb);
    return a[na - 1] >= b[nb - 1];
  }
};

}  // namespace

TEST(StrBinTreeTest, ResortUsesTheSubclassOrderAndFailsCleanly) {
  LastByteTree tree;
  for (const char* s : {"xq", "yb", "zz", "wa", "vm"}) insert(tree, s);
  int calls = 0;
  ASSERT_TRUE(tree.resort(&calls).ok());
  EXPECT_GT(calls, 0);
  std::string last_bytes;
  for (uint32_t i = 0; i < tree.get_sorted_count(); ++i) {
    last_bytes += string_of(tree, tree.get_sorted_index()[i]).back();
  }
  EXPECT_EQ(last_bytes, "abmqz");

  // Resort is made to fail at its first and at its second allocation. A result from the earlier
  // successful sort must be gone afterwards, not left behind as if it were current.
  for (long n : {0L, 1L}) {
    AllocationFailureScope fail(n);
    EXPECT_TRUE(tree.resort(&calls).failed());
    EXPECT_EQ(tree.get_sorted_index(), nullptr);
    EXPECT_EQ(tree.get_sorted_count(), 0u);
  }
}

TEST(StrBinTreeTest, BasicTreeValues) {
  BasicStrBinTree tree;
  const unsigned char a[] = "a";
  const unsigned char k[] = "k";
  const unsigned char m[] = "m";
  // The first call creates the node with value 1 and the next two raise it to 3.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(tree.count_add(a, 1).ok());
  EXPECT_EQ(tree.get_value(tree.find_step(a, 1, tree.get_root())), 3u);

  // check_add stores a value for a new string and then only accepts the same value again: 5 passes
  // twice, 6 fails and leaves 5.
  EXPECT_TRUE(tree.check_add(k, 1, 5).ok());
  EXPECT_TRUE(tree.check_add(k, 1, 5).ok());
  EXPECT_TRUE(tree.check_add(k, 1, 6).failed());
  const uint32_t node_k = tree.find_step(k, 1, tree.get_root());
  EXPECT_EQ(tree.get_value(node_k), 5u);

  // Plain add overwrites, so the second value wins and no second node appears.
  EXPECT_TRUE(tree.add(m, 1, 10).ok());
  EXPECT_TRUE(tree.add(m, 1, 11).ok());
  EXPECT_EQ(tree.get_value(tree.find_step(m, 1, tree.get_root())), 11u);
  EXPECT_EQ(tree.get_count(), 3u);
}

TEST(StrBinTreeTest, BasicTreeSlotsBetweenValuesHoldZero) {
  BasicStrBinTree tree;
  const unsigned char x[] = "x";
  const unsigned char y[] = "y";
  const unsigned char z[] = "z";
  const uint32_t plain = tree.insert(x, 1);  // node without a value
  EXPECT_FALSE(tree.has_value(plain));
  EXPECT_EQ(tree.get_value(plain), 0u);
  tree.insert(y, 1);
  EXPECT_TRUE(tree.add(z, 1, 42).ok());  // node 2: slots 0 and 1 appear
  // has_value tells whether the table reaches the node, not whether someone set a value: storing
  // for node 2 makes slots 0 and 1 exist with 0.
  EXPECT_TRUE(tree.has_value(plain));
  EXPECT_EQ(tree.get_value(plain), 0u);
  EXPECT_EQ(tree.get_value(1), 0u);
  EXPECT_EQ(tree.get_value(2), 42u);
}

TEST(StrBinTreeTest, BasicTreeEmptyClearsTheValues) {
  BasicStrBinTree tree;
  const unsigned char k[] = "k";
  EXPECT_TRUE(tree.check_add(k, 1, 5).ok());
  tree.empty();
  EXPECT_FALSE(tree.has_value(0));
  // A new string must not meet the value of the node that had its index.
  EXPECT_TRUE(tree.check_add(k, 1, 6).ok());
  EXPECT_EQ(tree.get_value(0), 6u);
  EXPECT_TRUE(tree.count_add(k, 1).ok());
  EXPECT_EQ(tree.get_value(0), 7u);
}

TEST(StrBinTreeTest, BasicTreeReportsMemoryExhaustion) {
  const unsigned char k[] = "k";
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 100);
    BasicStrBinTree tree;
    bool failed;
    {
      // The scope closes before the checks, so the retry below runs with allocations working
      // again.
      AllocationFailureScope fail(n);
      failed = tree.add(k, 1, 7).failed();
    }
    if (!failed) {
      EXPECT_EQ(tree.get_value(0), 7u);
      EXPECT_GT(n, 3);  // tables, teeth and a pool block came before
      break;
    }
    // Whatever the failed add got done, no value may show, and the same add must then succeed on
    // the same tree.
    EXPECT_FALSE(tree.has_value(0)) << n;
    EXPECT_TRUE(tree.add(k, 1, 7).ok()) << n;
    EXPECT_EQ(tree.get_value(0), 7u) << n;
  }
}

TEST(StrBinTreeTest, IteratorIsReusableAndStopsOnATreeThatChanged) {
  StrBinTree tree;
  for (const char* s : {"c", "a", "b"}) insert(tree, s);
  StrBinTreeIterator it;
  for (int pass = 0; pass < 2; ++pass) {
    it.reset(tree);
    std::string seen;
    for (uint32_t node = it.next(); node != kNoNode; node = it.next()) {
      seen += string_of(tree, node);
    }
    EXPECT_EQ(seen, "abc");
  }
  it.reset(tree);
  EXPECT_NE(it.next(), kNoNode);
  // Emptying the tree in the middle of a walk must end the walk, as the nodes still to be visited
  // are gone.
  tree.empty();
  EXPECT_EQ(it.next(), kNoNode);
}

TEST(StrBinTreeTest, IteratorReportsAStackThatCannotGrow) {
  StrBinTree tree;
  insert(tree, "a");
  StrBinTreeIterator it;
  {
    // The iterator is new and has no stack yet, so the first reset has to allocate one and meets
    // the failure.
    AllocationFailureScope fail(0);
    it.reset(tree);
  }
  EXPECT_EQ(it.next(), kNoNode);
  EXPECT_TRUE(it.has_failed());
  // A later reset clears the failure, so the same iterator works again.
  it.reset(tree);
  EXPECT_EQ(it.next(), 0u);
  EXPECT_FALSE(it.has_failed());
}
