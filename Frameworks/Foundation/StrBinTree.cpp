#include "Foundation/StrBinTree.h"

#include <cstring>

#include "Foundation/Memory.h"

namespace {

// What get_string hands out for an empty string, so that null keeps
// meaning "no such node".
const unsigned char kEmptyString[1] = {0};

}  // namespace

// ---------------------------------------------------------------------------
// BasicDataPool

BasicDataPool::BasicDataPool(uint32_t block_size) : blocks_(4), block_size_(block_size) {}

BasicDataPool::~BasicDataPool() {
  free_blocks();
}

void BasicDataPool::free_blocks() {
  for (uint32_t i = 0; i < blocks_.get_count(); ++i) {
    f_free(blocks_[i]);
    blocks_[i] = nullptr;
  }
}

const unsigned char* BasicDataPool::store(const unsigned char* bytes, uint32_t length) {
  if (length > block_size_) return nullptr;
  const uint32_t blocks = blocks_.get_count();
  if (blocks == 0 || block_size_ - fill_ < length) {
    auto* block = static_cast<unsigned char*>(f_alloc(block_size_));
    if (!block) return nullptr;
    if (blocks_.push(block) == CombTable::kNoIndex) {
      f_free(block);
      return nullptr;
    }
    std::memset(block, 0, block_size_);
    fill_ = 0;
  }
  unsigned char* at = blocks_[blocks_.get_count() - 1] + fill_;
  if (length) std::memcpy(at, bytes, length);
  fill_ += length;
  return at;
}

Outcome BasicDataPool::get_block_and_offset(const unsigned char* address, uint32_t& block,
                                            uint32_t& offset) const {
  if (!address) return Outcome::failure();
  // Integer addresses: the blocks are unrelated arrays, which pointer
  // comparison does not order.
  const auto target = reinterpret_cast<uintptr_t>(address);
  for (uint32_t i = blocks_.get_count(); i > 0; --i) {
    const auto start = reinterpret_cast<uintptr_t>(blocks_[i - 1]);
    if (start <= target && target - start < block_size_) {
      block = i - 1;
      offset = static_cast<uint32_t>(target - start);
      return Outcome::success();
    }
  }
  return Outcome::failure();
}

void BasicDataPool::reset() {
  free_blocks();
  blocks_.empty();
  fill_ = 0;
}

// ---------------------------------------------------------------------------
// StrBinTree

StrBinTree::StrBinTree(uint32_t pool_block_size) : pool_(pool_block_size), nodes_(kNodeShift) {}

StrBinTree::~StrBinTree() {
  free_sorted();
}

void StrBinTree::free_sorted() {
  f_free(sorted_);
  sorted_ = nullptr;
  sorted_count_ = 0;
}

void StrBinTree::empty() {
  root_ = kNoNode;
  nodes_.empty();
  pool_.reset();
}

bool StrBinTree::resort_compare_gteq(uint32_t first, uint32_t second, void*) {
  return nodes_[first].length >= nodes_[second].length;
}

uint32_t StrBinTree::insert(const unsigned char* bytes, uint32_t length) {
  return insert_string(bytes, length, false);
}

uint32_t StrBinTree::insert_multi(const unsigned char* bytes, uint32_t length) {
  return insert_string(bytes, length, true);
}

uint32_t StrBinTree::insert_string(const unsigned char* bytes, uint32_t length, bool multi) {
  // The node keeps the length in 16 bits: a longer key would be cut and
  // come back as another string.
  if (length > kMaxStringLength) return kNoNode;
  auto order = [&](uint32_t node) {
    const StrBinTreeNode& n = nodes_[node];
    return string_compare(bytes, length, n.string, n.length);
  };
  auto make = [&]() { return make_node(bytes, length); };
  auto on_equal = [](uint32_t) {};
  bool grew = false;
  return f_avl_insert_step(nodes_, root_, multi, grew, order, make, on_equal);
}

uint32_t StrBinTree::make_node(const unsigned char* bytes, uint32_t length) {
  const uint32_t index = nodes_.get_count();
  if (index == kNoNode || !nodes_.extends_to(index + 1)) return kNoNode;
  // The string goes into the pool before the node is counted, so that a
  // failure leaves no half-made node behind.
  const unsigned char* stored = nullptr;
  if (length) {
    stored = pool_.store(bytes, length);
    if (!stored) return kNoNode;
  }
  StrBinTreeNode& node = nodes_[index];
  node.length = static_cast<uint16_t>(length);
  node.balance = 0;
  node.string = stored;
  node.left = kNoNode;
  node.right = kNoNode;
  return index;
}

uint32_t StrBinTree::find_step(const unsigned char* bytes, uint32_t length, uint32_t node) const {
  while (node < nodes_.get_count()) {
    const StrBinTreeNode& n = nodes_[node];
    const int cmp = string_compare(bytes, length, n.string, n.length);
    if (cmp == 0) return node;
    node = cmp < 0 ? n.left : n.right;
  }
  return kNoNode;
}

const unsigned char* StrBinTree::get_string(uint32_t node, uint32_t& length) const {
  length = 0;
  if (node >= nodes_.get_count()) return nullptr;
  const StrBinTreeNode& n = nodes_[node];
  length = n.length;
  return n.string ? n.string : kEmptyString;
}

int StrBinTree::string_compare(const unsigned char* first, uint32_t first_length,
                               const unsigned char* second, uint32_t second_length) const {
  if (compare_) return compare_(first, first_length, second, second_length, compare_context_);
  if (first_length == 0 || second_length == 0) {
    return first_length ? 1 : (second_length ? -1 : 0);
  }
  const uint32_t common = first_length < second_length ? first_length : second_length;
  const int cmp = std::memcmp(first, second, common);
  if (cmp != 0) return cmp < 0 ? -1 : 1;
  return first_length < second_length ? -1 : (first_length > second_length ? 1 : 0);
}

void StrBinTree::set_string_compare_function(StringCompareFunction function, void* context) {
  compare_ = function;
  compare_context_ = context;
}

const BasicDataPool& StrBinTree::get_string_pool(uint32_t& block_size, uint32_t& fill) const {
  block_size = pool_.get_block_size();
  fill = pool_.get_fill();
  return pool_;
}

Outcome StrBinTree::get_block_and_offset(uint32_t node, uint32_t& block, uint32_t& offset) const {
  if (node >= nodes_.get_count()) return Outcome::failure();
  const StrBinTreeNode& n = nodes_[node];
  if (n.length == 0) {
    block = 0;
    offset = 0;
    return Outcome::success();
  }
  return pool_.get_block_and_offset(n.string, block, offset);
}

Outcome StrBinTree::resort(void* data) {
  free_sorted();
  const uint32_t count = nodes_.get_count();
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(uint32_t);
  auto* sorted = static_cast<uint32_t*>(f_alloc(bytes));
  auto* scratch = static_cast<uint32_t*>(sorted ? f_alloc(bytes) : nullptr);
  if (!scratch) {
    f_free(sorted);
    return Outcome::failure();
  }
  for (uint32_t i = 0; i < count; ++i) sorted[i] = i;
  merge_sort(sorted, scratch, count, data);
  f_free(scratch);
  sorted_ = sorted;
  sorted_count_ = count;
  return Outcome::success();
}

// Top-down merge sort of items[0 .. count). Of two elements the one from
// the first half goes first only while it does not compare at or after the
// second half's element.
void StrBinTree::merge_sort(uint32_t* items, uint32_t* scratch, uint32_t count, void* data) {
  if (count < 2) return;
  const uint32_t half = count / 2;
  merge_sort(items, scratch, half, data);
  merge_sort(items + half, scratch, count - half, data);
  uint32_t a = 0;
  uint32_t b = half;
  uint32_t out = 0;
  while (a < half && b < count) {
    if (!resort_compare_gteq(items[a], items[b], data)) {
      scratch[out++] = items[a++];
    } else {
      scratch[out++] = items[b++];
    }
  }
  while (a < half) scratch[out++] = items[a++];
  while (b < count) scratch[out++] = items[b++];
  std::memcpy(items, scratch, static_cast<std::size_t>(count) * sizeof(uint32_t));
}

// ---------------------------------------------------------------------------
// BasicStrBinTree

BasicStrBinTree::BasicStrBinTree(uint32_t pool_block_size) : StrBinTree(pool_block_size) {}

void BasicStrBinTree::empty() {
  StrBinTree::empty();
  values_.empty();
}

bool BasicStrBinTree::make_value_slot(uint32_t node) {
  const uint32_t count = values_.get_count();
  if (node < count) return true;
  if (!values_.extends_to(node + 1)) return false;
  for (uint32_t i = count; i <= node; ++i) values_[i] = 0;
  return true;
}

Outcome BasicStrBinTree::add(const unsigned char* bytes, uint32_t length, uint32_t value) {
  const uint32_t node = insert(bytes, length);
  if (node == kNoNode || !make_value_slot(node)) return Outcome::failure();
  values_[node] = value;
  return Outcome::success();
}

Outcome BasicStrBinTree::count_add(const unsigned char* bytes, uint32_t length) {
  const uint32_t node = insert(bytes, length);
  if (node == kNoNode || !make_value_slot(node)) return Outcome::failure();
  ++values_[node];
  return Outcome::success();
}

Outcome BasicStrBinTree::check_add(const unsigned char* bytes, uint32_t length, uint32_t value) {
  const uint32_t node = insert(bytes, length);
  if (node == kNoNode) return Outcome::failure();
  if (has_value(node)) return Outcome::failure_if(values_[node] != value);
  if (!make_value_slot(node)) return Outcome::failure();
  values_[node] = value;
  return Outcome::success();
}

uint32_t BasicStrBinTree::get_value(uint32_t node) const {
  return has_value(node) ? values_[node] : 0;
}

// ---------------------------------------------------------------------------
// StrBinTreeIterator

void StrBinTreeIterator::reset(const StrBinTree& tree) {
  tree_ = &tree;
  depth_ = 0;
  reserved_ = 0;
  failed_ = false;
  done_ = tree.get_root() == StrBinTree::kNoNode;
  if (!done_ && !push(tree.get_root())) done_ = true;
}

bool StrBinTreeIterator::push(uint32_t node) {
  if (!node_stack_.extends_to(depth_ + 1) || !state_stack_.extends_to(depth_ + 1)) {
    failed_ = true;
    return false;
  }
  node_stack_[depth_] = node;
  state_stack_[depth_] = STEP_LEFT;
  ++depth_;
  return true;
}

// The state of the node on top says what is left to do with it: descend
// left, report it, descend right, or pop it.
uint32_t StrBinTreeIterator::next() {
  while (!done_ && depth_ > 0) {
    const uint32_t top = depth_ - 1;
    const uint32_t node = node_stack_[top];
    if (node >= tree_->get_count()) break;  // the tree changed under the walk
    unsigned& state = state_stack_[top];
    switch (state) {
      case STEP_LEFT: {
        state = STEP_REPORT;
        const uint32_t left = tree_->get_node(node).left;
        if (left != StrBinTree::kNoNode && !push(left)) done_ = true;
        break;
      }
      case STEP_REPORT:
        state = STEP_RIGHT;
        return node;
      case STEP_RIGHT: {
        state = STEP_POP;
        const uint32_t right = tree_->get_node(node).right;
        if (right != StrBinTree::kNoNode && !push(right)) done_ = true;
        break;
      }
      default:
        --depth_;
        break;
    }
  }
  done_ = true;
  return StrBinTree::kNoNode;
}
