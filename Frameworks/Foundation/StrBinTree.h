// Sorted sets of byte strings: BasicDataPool, StrBinTree, BasicStrBinTree
// and StrBinTreeIterator.
//
// StrBinTree is a balanced (AVL) tree of byte strings. The strings are
// copied into a BasicDataPool of large blocks, so an insertion costs no
// allocation beyond one pool block per block size of text and one node
// tooth per 256 nodes. Nodes live in a comb and link to each other by index
// (0xFFFFFFFF for none); node indexes are given in insertion order from 0
// and, like string addresses, stay valid until empty() or destruction.
// Strings are at most 65535 bytes long (and no longer than a pool block).
//
// BasicStrBinTree adds one unsigned value per node (a map, a counter).
// StrBinTreeIterator walks a tree in order without recursion.
//
// Failure: memory exhaustion and over-long strings are the only failures.
// insert and insert_multi return kNoNode; the BasicStrBinTree operations,
// resort and get_block_and_offset answer an Outcome; store returns
// null. The tree keeps its previous contents. Nothing reports through an
// Error state.
//
// Thread safety: none; a tree and its iterators are used by one thread at a
// time.
#pragma once

#include <cstdint>

#include "Foundation/BinTree.h"
#include "Foundation/CombStorage.h"
#include "Foundation/Outcome.h"

// A store of byte strings in blocks of a fixed size. A string never spans
// two blocks; blocks are allocated zero-filled, so the unused tail of a
// block reads as zero bytes. Addresses handed out stay valid until reset()
// or destruction.
class BasicDataPool {
 public:
  static constexpr uint32_t kDefaultBlockSize = 0x20000;

  explicit BasicDataPool(uint32_t block_size = kDefaultBlockSize);
  // Frees every block and the block table.
  ~BasicDataPool();
  BasicDataPool(const BasicDataPool&) = delete;
  BasicDataPool& operator=(const BasicDataPool&) = delete;

  // Copies length bytes into the last block, starting a new block when it
  // has not room enough, and returns their address in the pool. Null when
  // memory runs out or when length exceeds the block size (a string never
  // spans blocks).
  const unsigned char* store(const unsigned char* bytes, uint32_t length);

  // Finds the block that holds address: success with its index and the
  // byte offset inside it; failure when address is null, the pool has no
  // block or no block holds it.
  Outcome get_block_and_offset(const unsigned char* address, uint32_t& block,
                               uint32_t& offset) const;

  // Frees every block; block count, capacity and fill become 0.
  void reset();

  uint32_t get_block_size() const { return block_size_; }
  // Bytes used in the last block.
  uint32_t get_fill() const { return fill_; }
  uint32_t get_block_count() const { return blocks_.get_count(); }
  // Start of block index (index below get_block_count()); its bytes run
  // for get_block_size() bytes.
  const unsigned char* get_block(uint32_t index) const { return blocks_[index]; }

 private:
  void free_blocks();

  CombStorage<unsigned char*> blocks_;  // owned blocks of block_size_ bytes
  uint32_t fill_ = 0;
  uint32_t block_size_;
};

struct StrBinTreeNode {
  uint16_t length = 0;                    // bytes of the string
  int8_t balance = 0;                     // height of left subtree minus height of right one
  const unsigned char* string = nullptr;  // in the pool; null when empty
  uint32_t left = kAvlNoNode;             // strings that order before
  uint32_t right = kAvlNoNode;            // strings that order after (or equal, multi)
};

class StrBinTree {
 public:
  static constexpr uint32_t kNoNode = kAvlNoNode;
  static constexpr uint32_t kMaxStringLength = 0xFFFF;
  // Nodes in teeth of 256.
  static constexpr uint8_t kNodeShift = 8;

  // Order of two strings: negative, 0 or positive when first orders before,
  // with or after second.
  using StringCompareFunction = int8_t (*)(const unsigned char* first, uint32_t first_length,
                                           const unsigned char* second, uint32_t second_length,
                                           void* context);

  explicit StrBinTree(uint32_t pool_block_size = BasicDataPool::kDefaultBlockSize);
  // Frees the sorted index array, the nodes and the pool.
  virtual ~StrBinTree();
  StrBinTree(const StrBinTree&) = delete;
  StrBinTree& operator=(const StrBinTree&) = delete;

  // Root to kNoNode; frees every node tooth and every pool block.
  virtual void empty();

  // True when node first orders at or after node second, for resort. This
  // version orders by string length; subclasses sort by other keys. data is
  // what was passed to resort.
  virtual bool resort_compare_gteq(uint32_t first, uint32_t second, void* data);

  // Inserts the string unless an equal one is present. Returns the index of
  // the new or the existing node; kNoNode when memory runs out or length is
  // above kMaxStringLength or the pool block size.
  uint32_t insert(const unsigned char* bytes, uint32_t length);
  // Inserts the string even when equal ones are present: it goes to their
  // right, so equal strings keep their insertion order in an in-order walk.
  // Returns the new node's index, or kNoNode as insert.
  uint32_t insert_multi(const unsigned char* bytes, uint32_t length);

  // Index of a node holding an equal string in the subtree of node (pass
  // get_root() for the whole tree), or kNoNode.
  uint32_t find_step(const unsigned char* bytes, uint32_t length, uint32_t node) const;

  // Bytes and length of node's string. Null (length 0) for a node out of
  // range; an empty string gives a non-null pointer and length 0. The bytes
  // are not terminated.
  const unsigned char* get_string(uint32_t node, uint32_t& length) const;

  // The tree's order: the compare function when one is set, else the
  // built-in byte order (an empty string first; unsigned bytes over the
  // common length; then the shorter first).
  int string_compare(const unsigned char* first, uint32_t first_length, const unsigned char* second,
                     uint32_t second_length) const;
  // Replaces the built-in order for all later comparisons; set it before
  // the first insertion. A null function restores the built-in order.
  void set_string_compare_function(StringCompareFunction function, void* context);

  // The pool, its block size and the fill of its last block.
  const BasicDataPool& get_string_pool(uint32_t& block_size, uint32_t& fill) const;

  // Locates node's string in the pool: success with the index of its
  // block and the offset inside it; an empty string gives block 0 and
  // offset 0 (success). Failure for a node out of range or a string no
  // block holds.
  Outcome get_block_and_offset(uint32_t node, uint32_t& block, uint32_t& offset) const;

  // Fills the sorted index array with every node index ordered by
  // resort_compare_gteq (a merge sort in which, of two nodes that compare
  // at or after each other, the later half's node goes first). Failure when
  // memory runs out (the array is then freed).
  Outcome resort(void* data);
  // The array filled by the last successful resort (null before) and the
  // number of indexes in it. Owned by the tree.
  const uint32_t* get_sorted_index() const { return sorted_; }
  uint32_t get_sorted_count() const { return sorted_count_; }

  uint32_t get_root() const { return root_; }
  uint32_t get_count() const { return nodes_.get_count(); }
  // Node access by index; index must be below get_count().
  const StrBinTreeNode& get_node(uint32_t index) const { return nodes_[index]; }

 private:
  uint32_t insert_string(const unsigned char* bytes, uint32_t length, bool multi);
  uint32_t make_node(const unsigned char* bytes, uint32_t length);
  void merge_sort(uint32_t* items, uint32_t* scratch, uint32_t count, void* data);
  void free_sorted();

  BasicDataPool pool_;
  uint32_t root_ = kNoNode;
  StringCompareFunction compare_ = nullptr;
  void* compare_context_ = nullptr;
  uint32_t* sorted_ = nullptr;  // owned, f_alloc
  uint32_t sorted_count_ = 0;
  CombStorage<StrBinTreeNode> nodes_;
};

// A StrBinTree with one unsigned value per node, kept in a comb indexed by
// node index. A node has a value slot once a value operation reached it or
// a later node; slots between are 0. Each operation answers an Outcome.
class BasicStrBinTree : public StrBinTree {
 public:
  explicit BasicStrBinTree(uint32_t pool_block_size = BasicDataPool::kDefaultBlockSize);

  // Also clears the values, so that strings inserted after empty() start
  // without a value.
  void empty() override;

  // Inserts the string (no duplicates) and sets its value, replacing an
  // earlier one.
  Outcome add(const unsigned char* bytes, uint32_t length, uint32_t value);
  // Inserts the string (no duplicates) and adds 1 to its value (a new slot
  // starts at 0), so the value counts insertions of equal strings.
  Outcome count_add(const unsigned char* bytes, uint32_t length);
  // Inserts the string (no duplicates). When the node already has a value
  // slot, fails (nothing changed) if the stored value differs from value,
  // succeeds if it is the same; otherwise stores value and succeeds.
  // Memory exhaustion fails.
  Outcome check_add(const unsigned char* bytes, uint32_t length, uint32_t value);

  // Value of node; 0 for a node without a value slot.
  uint32_t get_value(uint32_t node) const;
  bool has_value(uint32_t node) const { return node < values_.get_count(); }

 private:
  // Gives node a value slot (new slots hold 0); false when out of memory.
  bool make_value_slot(uint32_t node);

  CombStorage<unsigned int> values_;  // teeth of 16
};

// In-order walk over a StrBinTree with explicit stacks. Valid while the
// tree is not changed; a walk over a tree that was emptied meanwhile ends.
class StrBinTreeIterator {
 public:
  StrBinTreeIterator() = default;
  StrBinTreeIterator(const StrBinTreeIterator&) = delete;
  StrBinTreeIterator& operator=(const StrBinTreeIterator&) = delete;

  // Starts a walk over tree (ascending in the tree's order).
  void reset(const StrBinTree& tree);
  // Index of the next node, or kNoNode at the end and on every call after
  // it. When a stack cannot grow (memory) the walk ends early and
  // has_failed() is true.
  uint32_t next();
  bool has_failed() const { return failed_; }

 private:
  enum EStep : unsigned { STEP_LEFT = 0, STEP_REPORT = 1, STEP_RIGHT = 2, STEP_POP = 3 };
  bool push(uint32_t node);

  // Stack entries 0 .. depth_ - 1 are live; the combs keep their teeth
  // between walks.
  CombStorage<unsigned int> node_stack_;
  CombStorage<unsigned int> state_stack_;
  const StrBinTree* tree_ = nullptr;
  uint8_t reserved_ = 0;
  bool done_ = true;
  bool failed_ = false;
  uint32_t depth_ = 0;
};
