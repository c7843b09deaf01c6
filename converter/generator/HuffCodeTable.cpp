/*
 * Turns a list of weighted entries into a canonical Huffman code and into the tables a decoder
 * needs. Entries are added in ascending frequency; assign_codes then builds the tree with a heap,
 * keeps only the lengths it gives, and numbers the codes along the table. The totals and the
 * decoder tables are read from those codes, so assign_codes must come first. A flag records
 * whether the codes are current: add clears it, and build_huff_tables refuses to work without it.
 */
#include "converter/generator/HuffCodeTable.h"

#include <cstring>

#include "Foundation/Memory.h"

namespace {

// The first entry's code is all zeros, so its prefix is 0. Any other value here makes that entry
// count as the start of a new prefix.
constexpr uint32_t kNoPrefix = 1;  // the previous prefix before the first entry
constexpr uint32_t kTerminal = 0x80;
// Stands for "64 or more": deeper leaves are cut to it, which keeps the count array bounded while
// still showing callers that the code is longer than 32 bits.
constexpr uint32_t kMaxLength = 64;

// A binary min-heap of tree nodes by weight, 1-based. An element moves only
// past a strictly lighter one; going down it takes the right child only
// when that is strictly lighter than the left.
class WeightHeap {
 public:
  // Slot 0 is unused, so slots needs one place more than the most nodes held at once. The weight
  // of a node must be set before the node is pushed.
  WeightHeap(uint32_t* slots, const uint64_t* weights) : h_(slots), w_(weights) {}
  uint32_t size() const { return size_; }
  void push(uint32_t node) {
    h_[++size_] = node;
    for (uint32_t i = size_; i > 1 && w_[h_[i]] < w_[h_[i / 2]]; i /= 2) swap(i, i / 2);
  }
  // The heap must not be empty. The last node takes the root's place and sinks until no child is
  // lighter.
  uint32_t pop() {
    const uint32_t top = h_[1];
    h_[1] = h_[size_--];
    for (uint32_t i = 1;;) {
      const uint32_t left = 2 * i;
      if (left > size_) break;
      uint32_t child = left;
      if (left + 1 <= size_ && w_[h_[left + 1]] < w_[h_[left]]) child = left + 1;
      if (!(w_[h_[child]] < w_[h_[i]])) break;
      swap(i, child);
      i = child;
    }
    return top;
  }

 private:
  void swap(uint32_t a, uint32_t b) {
    const uint32_t t = h_[a];
    h_[a] = h_[b];
    h_[b] = t;
  }
  uint32_t* h_;
  const uint64_t* w_;
  uint32_t size_ = 0;
};

}  // namespace

bool HuffCodeTable::add(uint32_t frequency, uint32_t node) {
  HuffCode code;
  code.frequency = frequency;
  code.node = node;
  ordered_ = false;
  return codes_.push(code) != CombTable::kNoIndex;
}

bool HuffCodeTable::assign_codes() {
  const uint32_t e = size();
  ordered_ = false;
  // A lone entry gets length 0, as there is nothing to tell apart; build_huff_tables later refuses
  // such a table.
  if (e <= 1) {
    if (e == 1) {
      codes_[0].length = 0;
      codes_[0].code = 0;
    }
    ordered_ = true;
    return true;
  }
  // Leaves 0 .. e-1, inner nodes e .. 2e-2.
  const uint32_t nodes = 2 * e - 1;
  uint64_t* weight = static_cast<uint64_t*>(f_alloc(sizeof(uint64_t) * nodes));
  uint32_t* parent = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * nodes));
  uint32_t* slots = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * (e + 1)));
  uint8_t* depth = static_cast<uint8_t*>(f_alloc(nodes));
  const bool ok = weight && parent && slots && depth;
  if (ok) {
    WeightHeap heap(slots, weight);
    for (uint32_t j = 0; j < e; ++j) {
      weight[j] = codes_[j].frequency;
      heap.push(j);
    }
    uint32_t next = e;
    while (heap.size() > 1) {
      const uint32_t a = heap.pop();
      const uint32_t b = heap.pop();
      // The sums are 64 bits wide, so adding up 32-bit frequencies does not overflow.
      weight[next] = weight[a] + weight[b];
      parent[a] = parent[b] = next;
      heap.push(next++);
    }
    // Parents are made after their children: depths from the root down.
    depth[nodes - 1] = 0;
    for (uint32_t x = nodes - 1; x-- > 0;) {
      const uint32_t d = depth[parent[x]] + 1u;
      depth[x] = static_cast<uint8_t>(d < kMaxLength ? d : kMaxLength);
    }
    // The lengths handed out along the table, longest first.
    uint32_t per_length[kMaxLength + 1] = {};
    // With equal weights, tree depths need not follow the table order. Counting the depths and
    // dealing them out again keeps the same set of lengths but makes them fall along the table.
    for (uint32_t j = 0; j < e; ++j) ++per_length[depth[j]];
    uint32_t length = kMaxLength;
    for (uint32_t j = 0; j < e; ++j) {
      while (per_length[length] == 0) --length;
      --per_length[length];
      codes_[j].length = static_cast<uint8_t>(length);
    }
    // Canonical codes from the longest length down.
    uint64_t code = 0;
    uint32_t j = 0;
    // Frequencies 1, 1, 2, 4 get lengths 3, 3, 2, 1. Length 3 takes 000 and 001; code is then 2,
    // halved to 1, which gives 01; again 2 is halved to 1, which gives 1. Halving after each
    // length keeps any code from being the start of another.
    for (uint32_t l = codes_[0].length; l >= 1; --l) {
      for (; j < e && codes_[j].length == l; ++j) codes_[j].code = static_cast<uint32_t>(code++);
      code >>= 1;
    }
    ordered_ = true;
  }
  f_free(weight);
  f_free(parent);
  f_free(slots);
  f_free(depth);
  return ok;
}

uint32_t HuffCodeTable::longest() const {
  return size() ? codes_[0].length : 0;
}

void HuffCodeTable::totals(uint64_t& frequency, uint64_t& coded_bytes) const {
  frequency = 0;
  uint64_t bits = 0;
  for (uint32_t j = 0; j < size(); ++j) {
    frequency += codes_[j].frequency;
    bits += uint64_t{codes_[j].frequency} * codes_[j].length;
  }
  // Rounded up to whole bytes: 9 bits give (9 + 7) / 8 = 2.
  coded_bytes = (bits + 7) / 8;
}

bool HuffCodeTable::build_huff_tables(uint32_t* lookup, uint32_t* limits) const {
  const uint32_t e = size();
  if (!ordered_ || e == 0 || longest() > 32 || longest() == 0) return false;
  std::memset(lookup, 0, sizeof(uint32_t) * kLookupEntries);
  std::memset(limits, 0, sizeof(uint32_t) * 2 * kLimitPairs);
  uint32_t base[33] = {};
  bool present[33] = {};
  uint32_t shortest = 32;
  for (uint32_t j = 0; j < e; ++j) {
    const uint32_t l = codes_[j].length;
    if (l == 0 || present[l]) continue;
    present[l] = true;
    // Codes rise by one while symbols fall by one, so base - code is the symbol throughout a
    // length. With four entries of lengths 3, 3, 2, 1, base[3] is 0 + 3 = 3, and code 001 gives
    // symbol 2.
    base[l] = codes_[j].code + (e - 1 - j);
    limits[2 * (l - 1)] = codes_[j].code;
    limits[2 * (l - 1) + 1] = base[l];
    if (l < shortest) shortest = l;
  }
  for (uint32_t l = shortest; l <= longest(); ++l) {
    if (present[l]) continue;
    limits[2 * (l - 1)] = 0xFFFFFFFFu;
    limits[2 * (l - 1) + 1] = 0xFFFFFFFFu;
  }
  uint32_t previous = kNoPrefix;
  bool terminal = true;
  uint32_t shortest_so_far = 33;
  for (uint32_t j = 0; j < e; ++j) {
    const uint32_t l = codes_[j].length;
    // The code is moved to the top of a 32-bit word and its first byte taken: 01 of length 2
    // becomes 0x40000000 and prefix 0x40.
    const uint32_t prefix =
        static_cast<uint32_t>((uint64_t{codes_[j].code} << (32 - l)) >> 24) & 0xFF;
    if (l < shortest_so_far) {
      // The first code of a shorter length may share its prefix with longer codes before it. The
      // prefix is then not terminal, and stays so for further codes until the prefix changes.
      terminal = prefix != previous;
      shortest_so_far = l;
    } else if (prefix != previous) {
      terminal = true;
    }
    // A later entry with the same prefix overwrites the value, so the shortest length remains.
    lookup[prefix] = terminal ? (l | kTerminal | base[l] << 8) : l;
    previous = prefix;
  }
  // Prefixes that a short code covers take its value.
  for (uint32_t c = 1; c < kLookupEntries; ++c)
    if (lookup[c] == 0) lookup[c] = lookup[c - 1];
  return true;
}
