// The tree of repeated strings: the level-by-level build over the live
// positions, the closing of a level, the byte roots, the sibling order and
// the two eliminations.
//
// Build state per level L: the live buffer lists, in ascending order and as
// forward stop-bit differences, the positions whose string of L - 1 bytes
// is in the tree; level nodes are the nodes made at this level (their use
// field holds their slot in level_nodes_ + 1 until the level closes).
#include <algorithm>
#include <cstring>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "converter/generator/ElimTree.h"
#include "converter/generator/ElimTreeWalk.h"
#include "converter/generator/GeneratorMessages.h"

namespace {

constexpr uint16_t kLeftAtStart = 0xEFFF;
constexpr uint16_t kLeftMixed = 0xFFFF;
constexpr uint32_t kPairIndexSize = 256 * 256;
// The child hints: a slot for every two bytes of text, within these sizes.
constexpr uint32_t kChildHintBitsLeast = 10;
constexpr uint32_t kChildHintBitsMost = 22;
// A stop-bit number takes at most this many bytes.
constexpr uint32_t kLiveMargin = 4;
// The level from which rescanned positions keep the node their string
// ended at: the first with a level before it.
constexpr uint32_t kCachedRescanLevel = 2;
// A rescanned position not counted at this level (slots start at 0).
constexpr uint32_t kNotCounted = 0xFFFFFFFFu;
// A rescanned position whose string is not in the tree (never a node).
constexpr uint32_t kLeftTree = 0xFFFFFFFEu;
// The longest step between the rescanned positions of a stretch.
constexpr uint32_t kStretchStep = 64;
// The sub-path walks that the substring elimination keeps, by start.
constexpr uint32_t kKeptSubWalks = 1024;
// Nodes at least this deep look for starts of their sub-paths that repeat
// an earlier start's tests, among the starts this many labels before.
constexpr uint32_t kDeepSubPaths = 16;
constexpr uint32_t kRepeatLookBack = 8;

bool sorts_siblings_at(uint32_t level) {
  return level == 3 || level == 5 || level == 8 || level == 15 || level == 30 || level == 100;
}

// Starts of a deep node's sub-paths whose tests repeat those of an
// earlier start. The start that drops the first a bytes of the node's
// string tests the sub-paths that also drop b bytes at the end (b a sum of
// the last labels); each is looked up from the top level along the text,
// and a lookup reads the bytes of its sub-path only. When the string from
// an earlier start a - delta has period delta up to its end, start a
// spells at every length what start a - delta spells; when, besides, every
// end b that start a tests has b + delta among the ends that start
// a - delta tests, every lookup of start a finds a node that start
// a - delta has tested already, and start a adds nothing. In a run of one
// byte or of a short pattern every start after the first few repeats one.
class SubPathRepeats {
 public:
  // string: the node's string, length bytes; lengths: the labels of its
  // path from the top level; most: the most bytes a tested sub-path drops.
  void reset(const uint8_t* string, uint32_t length, const std::vector<uint32_t>& lengths,
             uint32_t most) {
    string_ = string;
    length_ = length;
    most_ = most;
    // The ends up to twice the most dropped: every end that is shifted
    // (below most) and every shifted end (below most + delta, delta <= most).
    ends_.assign(1, 0);
    for (size_t k = lengths.size(); k-- > 1 && ends_.back() <= 2 * uint64_t{most};)
      ends_.push_back(ends_.back() + lengths[k]);
    if (stamp_.size() < most + 1) stamp_.resize(most + 1, 0);
    if (++generation_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      generation_ = 1;
    }
    if (periodic_.size() < stamp_.size()) periodic_.resize(stamp_.size());
    if (unshifted_.size() < stamp_.size()) unshifted_.resize(stamp_.size());
  }

  // Whether the start that drops a bytes repeats the earlier one, which
  // drops earlier bytes and whose first label is earlier_label bytes long.
  // Precondition: earlier < a <= most.
  bool repeats(uint32_t earlier, uint32_t earlier_label, uint32_t a) {
    const uint32_t delta = a - earlier;
    // The shifted ends must stay ends of sub-paths that begin at the
    // earlier start, so they may not reach into its first label.
    if (delta == 0 || delta > most_ || uint64_t{earlier_label} + most_ > length_) return false;
    if (stamp_[delta] != generation_) {
      stamp_[delta] = generation_;
      periodic_[delta] = periodic_from(delta);
      unshifted_[delta] = first_unshifted_end(delta);
    }
    if (earlier < periodic_[delta]) return false;
    const uint32_t end = unshifted_[delta];
    return end == UINT32_MAX || uint64_t{a} + end > most_;
  }

 private:
  // The first offset from which the string has period delta.
  uint32_t periodic_from(uint32_t delta) const {
    uint32_t o = length_ - delta;
    while (o > 0 && string_[o - 1] == string_[o - 1 + delta]) --o;
    return o;
  }

  // The least end b below most whose b + delta is no end (none: all are).
  uint32_t first_unshifted_end(uint32_t delta) const {
    size_t q = 0;
    for (size_t k = 0; k < ends_.size() && ends_[k] < most_; ++k) {
      const uint64_t target = uint64_t{ends_[k]} + delta;
      while (q < ends_.size() && ends_[q] < target) ++q;
      if (q == ends_.size() || ends_[q] != target) return ends_[k];
    }
    return UINT32_MAX;
  }

  const uint8_t* string_ = nullptr;
  uint32_t length_ = 0;
  uint32_t most_ = 0;
  std::vector<uint32_t> ends_;  // ascending
  // By delta, valid where the stamp is the generation (one per node).
  std::vector<uint32_t> stamp_;
  std::vector<uint32_t> periodic_;
  std::vector<uint32_t> unshifted_;
  uint32_t generation_ = 0;
};

}  // namespace

ElimTree::ElimTree(const uint8_t* text, uint32_t length, Error& reporter)
    : text_(text), n_(text ? length : 0), reporter_(reporter), nodes_(12), level_nodes_(10) {}

bool ElimTree::set_record_size(uint32_t r) {
  if (r > kMaxRecordSize) return false;
  record_size_ = r;
  return true;
}

// ---- Nodes --------------------------------------------------------------------------------

uint32_t ElimTree::new_node() {
  uint32_t n = kNone;
  if (free_count_ > 0) {
    n = free_nodes_[--free_count_];
  } else {
    if (node_count_ >= 0x7FFFFFFE || !nodes_.extends_to(node_count_ + 2)) return kNone;
    n = ++node_count_;
    nodes_[0] = ElimNode();
  }
  nodes_[n] = ElimNode();
  return n;
}

void ElimTree::free_node(uint32_t n) {
  nodes_[n] = ElimNode();
  // A node that cannot be kept for reuse is only lost.
  if (free_nodes_.extends_to(free_count_ + 1)) free_nodes_[free_count_++] = n;
}

uint32_t ElimTree::new_level_node(uint32_t parent, uint32_t depth, uint32_t start, uint32_t q) {
  const uint32_t slot = level_count_;
  if (!level_nodes_.extends_to(slot + 1)) return kNone;
  const uint32_t x = new_node();
  if (x == kNone) return kNone;
  ElimNode& node = nodes_[x];
  node.parent = parent;
  node.start = start;
  node.first = text_[start];
  node.length = 1;
  node.count = 1;
  node.use = static_cast<int32_t>(slot + 1);
  ++level_count_;
  SLevelNode& info = level_nodes_[slot];
  info.node = x;
  info.parent = parent;
  info.left = q == 0 ? kLeftAtStart : text_[q - 1];
  info.depth = static_cast<uint16_t>(depth > 0xFFFF ? 0xFFFF : depth);
  return x;
}

void ElimTree::insert_after_head(uint32_t& head, uint32_t n) {
  if (head == kNone) {
    head = n;
    nodes_[n].next = n;
    return;
  }
  nodes_[n].next = nodes_[head].next;
  nodes_[head].next = n;
}

ElimTree::SLevelNode* ElimTree::level_node_of(uint32_t n) {
  const int32_t use = nodes_[n].use;
  return use > 0 && static_cast<uint32_t>(use) <= level_count_ ? &level_nodes_[use - 1] : nullptr;
}

void ElimTree::link_after_head(uint32_t& head, uint32_t n) {
  insert_after_head(head, n);
  if (SLevelNode* level_node = level_node_of(n)) level_node->before = n == head ? n : head;
  const uint32_t after = nodes_[n].next;
  if (SLevelNode* level_node = after != n ? level_node_of(after) : nullptr) level_node->before = n;
}

uint32_t ElimTree::find_sibling(uint32_t head, uint8_t byte, uint32_t hint) const {
  if (hint != kNone && nodes_[hint].first == byte) return hint;
  if (head == kNone) return kNone;
  uint32_t n = head;
  do {
    const ElimNode& node = nodes_[n];
    if (node.first == byte) return n;
    n = node.next;
  } while (n != head);
  return kNone;
}

uint32_t ElimTree::find_child(uint32_t parent, uint8_t byte) {
  if (!child_hints_) return find_sibling(nodes_[parent].child, byte, kNone);
  SChildHint& hint = child_hints_[child_slot(uint64_t{parent} << 8 | byte, child_hint_bits_)];
  if (hint.parent == parent && hint.child != kNone && hint.child <= node_count_) {
    const ElimNode& node = nodes_[hint.child];
    if (node.parent == parent && node.first == byte) return hint.child;
  }
  const uint32_t found = find_sibling(nodes_[parent].child, byte, kNone);
  if (found != kNone) hint = {parent, found};
  return found;
}

void ElimTree::adopt_children(uint32_t head, uint32_t parent) {
  if (head == kNone) return;
  uint32_t c = head;
  do {
    nodes_[c].parent = parent;
    c = nodes_[c].next;
  } while (c != head);
}

uint32_t ElimTree::label_match(uint32_t n, uint32_t x, uint32_t room) const {
  const ElimNode& node = nodes_[n];
  const uint32_t limit = std::min(node.length, room);
  uint32_t m = limit > 0 && node.first == text_[x] ? 1 : 0;
  if (m == 0) return 0;
  while (m < limit && text_[node.start + m] == text_[x + m]) ++m;
  return m;
}

// ---- Tables -----------------------------------------------------------------------------

bool ElimTree::allocate_tables(bool with_live) {
  free_tables();
  byte_index_ = static_cast<uint32_t*>(f_alloc(256 * sizeof(uint32_t)));
  pair_index_ = static_cast<uint32_t*>(f_alloc(kPairIndexSize * sizeof(uint32_t)));
  if (!byte_index_ || !pair_index_) {
    reporter_.set_warning(kWarnStorageAllocation,
                          (256 + kPairIndexSize) * static_cast<uint32_t>(sizeof(uint32_t)));
    free_tables();
    return true;
  }
  std::memset(byte_index_, 0, 256 * sizeof(uint32_t));
  std::memset(pair_index_, 0, kPairIndexSize * sizeof(uint32_t));
  // Without its hints (no memory) the lookups scan the sibling lists.
  uint32_t bits = kChildHintBitsLeast;
  while (bits < kChildHintBitsMost && (uint64_t{1} << bits) < n_ / 2) ++bits;
  child_hints_ = static_cast<SChildHint*>(f_alloc(sizeof(SChildHint) << bits));
  if (child_hints_) {
    std::memset(child_hints_, 0, sizeof(SChildHint) << bits);
    child_hint_bits_ = bits;
  }
  if (with_live) {
    live_size_ = n_ / 2;
    live_ = static_cast<uint8_t*>(f_alloc(live_size_ ? live_size_ : 1));
    if (!live_) {
      reporter_.set_warning(kWarnStorageAllocation, live_size_);
      free_tables();
      return true;
    }
  }
  return false;
}

void ElimTree::free_tables() {
  f_free(byte_index_);
  f_free(pair_index_);
  f_free(live_);
  free_child_hints();
  byte_index_ = nullptr;
  pair_index_ = nullptr;
  live_ = nullptr;
  live_size_ = 0;
}

void ElimTree::free_child_hints() {
  f_free(child_hints_);
  child_hints_ = nullptr;
  child_hint_bits_ = 0;
}

void ElimTree::rebuild_indexes() {
  if (!byte_index_ || !pair_index_) return;
  std::memset(byte_index_, 0, 256 * sizeof(uint32_t));
  std::memset(pair_index_, 0, kPairIndexSize * sizeof(uint32_t));
  if (top_ == kNone) return;
  uint32_t t = top_;
  do {
    const uint8_t b = text_[nodes_[t].start];
    byte_index_[b] = t;
    const uint32_t head = nodes_[t].child;
    if (head != kNone) {
      uint32_t c = head;
      do {
        pair_index_[b * 256 + text_[nodes_[c].start]] = c;
        c = nodes_[c].next;
      } while (c != head);
    }
    t = nodes_[t].next;
  } while (t != top_);
}

// ---- Building -------------------------------------------------------------------------------

// Counts the string of level bytes at q from the top level down; true with
// the slot of the level node that counted it.
bool ElimTree::insert(uint32_t q, uint32_t level, bool verify, bool& failed, uint32_t& slot) {
  if (top_ == kNone) {
    const uint32_t x = new_level_node(kNone, 0, q, q);
    if (x == kNone) {
      failed = true;
      return false;
    }
    nodes_[x].length = level;
    link_after_head(top_, x);
    if (byte_index_) byte_index_[text_[q]] = x;
    slot = level_count_ - 1;
    return true;
  }
  uint32_t c = 0;
  uint32_t parent = kNone;
  uint32_t depth = 0;
  for (;;) {
    const uint8_t byte = text_[q + c];
    uint32_t hint = kNone;
    if (depth == 0 && byte_index_) hint = byte_index_[byte];
    if (depth == 1 && pair_index_) hint = pair_index_[text_[q] * 256 + byte];
    const uint32_t found = hint == kNone && parent != kNone
                               ? find_child(parent, byte)
                               : find_sibling(list_head(parent), byte, hint);
    if (found == kNone) {
      if (level != c + 1) return false;
      const uint32_t x = new_level_node(parent, depth, q + c, q);
      if (x == kNone) {
        failed = true;
        return false;
      }
      link_after_head(list_head(parent), x);
      if (depth == 0 && byte_index_) byte_index_[byte] = x;
      if (depth == 1 && pair_index_) pair_index_[text_[q] * 256 + byte] = x;
      slot = level_count_ - 1;
      return true;
    }
    const uint32_t length = nodes_[found].length;
    // A position that was not live is checked against the whole label.
    if (verify && length > 1 && label_match(found, q + c, length) < length) return false;
    const uint32_t s = c + length;
    if (s == level) return count_occurrence(found, q, slot);
    if (s + 1 == level && nodes_[found].child == kNone) {
      const uint32_t x = new_level_node(found, depth + 1, q + s, q);
      if (x == kNone) {
        failed = true;
        return false;
      }
      link_after_head(nodes_[found].child, x);
      if (depth == 0 && pair_index_) pair_index_[text_[q] * 256 + text_[q + s]] = x;
      slot = level_count_ - 1;
      return true;
    }
    if (s + 1 > level || nodes_[found].child == kNone) return false;
    parent = found;
    c = s;
    ++depth;
  }
}

bool ElimTree::count_occurrence(uint32_t n, uint32_t q, uint32_t& slot) {
  ElimNode& node = nodes_[n];
  // Only nodes of this level end at the level's length.
  if (node.use <= 0) return false;
  ++node.count;
  slot = static_cast<uint32_t>(node.use) - 1;
  SLevelNode& info = level_nodes_[slot];
  if (q == 0 || text_[q - 1] != info.left) info.left = kLeftMixed;
  return true;
}

void ElimTree::count_following(uint32_t slot, uint32_t q, uint32_t step, uint32_t k) {
  SLevelNode& info = level_nodes_[slot];
  nodes_[info.node].count += k;
  for (uint32_t m = 1; m <= k && info.left != kLeftMixed; ++m)
    if (text_[q + m * step - 1] != info.left) info.left = kLeftMixed;
}

// The same for a live position, from the node where its string of
// level - 1 bytes ended at the level before: one step down.
bool ElimTree::insert_live(uint32_t q, uint32_t level, uint32_t n, bool& failed, uint32_t& slot) {
  if (n == kNone) return false;
  const uint8_t byte = text_[q + level - 1];
  const bool top_level = byte_index_ && byte_index_[nodes_[n].first] == n;
  const uint32_t hint =
      top_level && pair_index_ ? pair_index_[nodes_[n].first * 256 + byte] : kNone;
  const uint32_t found =
      hint == kNone ? find_child(n, byte) : find_sibling(nodes_[n].child, byte, hint);
  if (found != kNone) return nodes_[found].length == 1 && count_occurrence(found, q, slot);
  const uint32_t x = new_level_node(n, top_level ? 1 : 2, q + level - 1, q);
  if (x == kNone) {
    failed = true;
    return false;
  }
  link_after_head(nodes_[n].child, x);
  if (top_level && pair_index_) pair_index_[nodes_[n].first * 256 + byte] = x;
  slot = level_count_ - 1;
  return true;
}

bool ElimTree::close_level() {
  bool low = false;
  if (!level_results_.extends_to(level_count_)) return true;  // rebuilds; results unknown
  for (uint32_t i = 0; i < level_count_; ++i) {
    const SLevelNode info = level_nodes_[i];
    const uint32_t x = info.node;
    if (info.depth <= 1) low = true;
    uint32_t& head = list_head(info.parent);
    bool merged = false;
    if (nodes_[x].next == x) {
      head = kNone;
      if (info.parent != kNone && nodes_[info.parent].count == nodes_[x].count) {
        nodes_[info.parent].length += nodes_[x].length;
        merged = true;
      }
    } else {
      const uint32_t previous = info.before;
      const uint32_t after = nodes_[x].next;
      nodes_[previous].next = after;
      if (SLevelNode* level_node = level_node_of(after)) level_node->before = previous;
      if (head == x) head = after;
    }
    if (!merged && info.left == kLeftMixed) {
      nodes_[x].use = 0;
      link_after_head(head, x);
      level_results_[i] = x;
    } else {
      free_node(x);
      level_results_[i] = merged ? info.parent : kNone;
    }
  }
  level_count_ = 0;
  return low;
}

// The entries after the live entry for q (entry first on, the live list
// read up to read) that lie one step apart, from the same node and going on
// with the same byte, find the node just counted (a run of one byte, or the
// surviving phase of a short pattern): they are counted at once, and their
// differences (the same bytes) moved as they are. Their count; last gets
// the last one's position.
uint32_t ElimTree::count_live_stretch(uint32_t q, uint32_t level, uint32_t known, uint32_t slot,
                                      uint32_t first, uint32_t live_count, uint32_t live_used,
                                      uint32_t& read, uint32_t& write, uint32_t& kept,
                                      uint32_t& last) {
  if (first >= live_count || live_nodes_[first] != known) return 0;
  uint32_t step = 0;
  const uint32_t each = f_stop_bit_decode(live_ + read, step, live_used - read);
  if (each == 0 || step == 0 || uint64_t{q} + step + level > n_) return 0;
  const uint8_t* next_byte = text_ + q + level - 1;
  const uint8_t byte = *next_byte;
  if (next_byte[step] != byte) return 0;
  // At most this many: entries left, and steps that keep the string in
  // the text.
  const uint32_t most =
      std::min({live_count - first, (live_used - read) / each, (n_ - level - q) / step});
  const uint8_t* following = live_ + read;
  const uint32_t* node = live_nodes_ + first;
  uint32_t k = 0;
  if (each == 1) {
    while (k < most && following[k] == following[0] && node[k] == known &&
           next_byte[(k + 1) * step] == byte)
      ++k;
  } else {
    while (k < most && std::memcmp(following + k * each, following, each) == 0 &&
           node[k] == known && next_byte[(k + 1) * step] == byte)
      ++k;
  }
  if (k == 0) return 0;
  count_following(slot, q, step, k);
  std::memmove(live_ + write, live_ + read, k * each);
  std::fill(live_nodes_ + kept, live_nodes_ + kept + k, slot);
  write += k * each;
  read += k * each;
  kept += k;
  last = q + k * step;
  return k;
}

// As in the live list: the positions after the rescanned q one step apart
// with the same node and the same next byte, the ones between them out of
// the tree, are counted at once and stored while the list has room (room:
// q was stored). The positions passed (a number of steps).
uint32_t ElimTree::count_rescanned_stretch(uint64_t q, uint32_t level, uint32_t known,
                                           uint32_t slot, uint32_t* rescan_nodes, bool room,
                                           uint32_t& live_used, uint32_t& kept,
                                           uint32_t& written_position, bool& rescan) {
  const uint8_t byte = text_[q + level - 1];
  // The step of a short pattern's surviving phase; a position far from the
  // next one in the tree (ordinary text) is not looked at twice.
  uint64_t next = q + 1;
  while (next + level <= n_ && next - q <= kStretchStep && rescan_nodes[next] == kLeftTree) ++next;
  if (next + level > n_ || next - q > kStretchStep || rescan_nodes[next] != known) return 0;
  const uint32_t step = static_cast<uint32_t>(next - q);
  const uint32_t most = static_cast<uint32_t>((n_ - level - q) / step);
  const uint32_t* node = rescan_nodes + q;
  const uint8_t* next_byte = text_ + q + level - 1;
  uint32_t k = 0;
  if (step == 1) {
    while (k < most && node[k + 1] == known && next_byte[k + 1] == byte) ++k;
  } else {
    for (uint64_t x = step; k < most && node[x] == known && next_byte[x] == byte; x += step) {
      uint32_t between = 1;
      while (between < step && node[x - between] == kLeftTree) ++between;
      if (between < step) break;
      ++k;
    }
  }
  if (k == 0) return 0;
  const uint32_t at = static_cast<uint32_t>(q);
  count_following(slot, at, step, k);
  for (uint32_t m = 1; m <= k; ++m) {
    uint32_t* stepped = rescan_nodes + q + uint64_t{m - 1} * step;
    std::fill(stepped + 1, stepped + step, kNotCounted);
    stepped[step] = slot;
  }
  uint32_t stored = 0;
  while (room && stored < k && live_used < live_size_ - kLiveMargin) {
    live_used += f_stop_bit_encode(live_ + live_used, step, live_size_ - live_used);
    live_nodes_[kept++] = slot;
    ++stored;
  }
  if (stored > 0) written_position = at + stored * step;
  if (stored < k) rescan = true;
  return k * step;
}

bool ElimTree::build(uint32_t maximum_length) {
  if (allocate_tables(true)) return true;
  // The node where each live position's string ends, beside the list.
  live_nodes_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * (live_size_ ? live_size_ : 1)));
  if (!live_nodes_) {
    reporter_.set_warning(kWarnStorageAllocation, static_cast<uint32_t>(4 * live_size_));
    free_tables();
    return true;
  }
  uint32_t level = 1;
  uint32_t next_report = 1;
  uint32_t last_reported = 0;
  uint32_t last_level = 0;
  uint32_t live_used = 0;
  uint32_t live_count = 0;
  bool rescan = true;
  bool failed = false;
  // The node where each rescanned position's string ended at the level
  // before, for positions from rescanned_from on (none: not known). A text
  // that keeps overflowing the live list (a long run of one byte; the first
  // levels of any large text, whose positions nearly all repeat) is
  // rescanned at every level, and inserting each position from the top
  // would cost the depth of the tree; with its node known it is one step
  // down, as for a live position. Made at the first rescan that has a level
  // before it; without it (no memory) every position is inserted from the
  // top, with the same result.
  // A rescanned position whose string is not in the tree at one level is
  // not at any later one: a level adds only strings one byte longer than
  // any already there, each hanging from the end of a string of the level
  // before (or merged into it), so the walk that failed fails again; only
  // a level that empties the tree lets a string start it anew. Such a
  // position is marked and no longer inserted until the tree empties (near
  // the end of a long run every position would be walked down the whole
  // depth of the run at every level).
  uint32_t* rescan_nodes = nullptr;
  uint64_t rescanned_from = UINT64_MAX;
  while (level < maximum_length && !failed) {
    last_level = level;
    if (level == next_report) {
      reporter_.set_info(kInfoCompilingText, level);
      last_reported = level;
      next_report *= 2;
    }
    bool any = false;
    // The live list, rewritten in place: a difference written back never
    // takes more bytes than the differences it replaces.
    uint32_t read = 0;
    uint32_t write = 0;
    uint32_t read_position = 0;
    uint32_t written_position = 0;
    uint32_t kept = 0;
    bool read_any = false;
    for (uint32_t i = 0; i < live_count && read < live_used && !failed; ++i) {
      uint32_t difference = 0;
      const uint32_t used = f_stop_bit_decode(live_ + read, difference, live_used - read);
      if (used == 0) break;
      read += used;
      const uint32_t q = read_position + difference;
      read_position = q;
      read_any = true;
      uint32_t slot = 0;
      if (uint64_t{q} + level > n_) continue;
      // A position whose string left the tree at the last level is
      // inserted from the top: into a tree that the level emptied, it
      // starts the tree again.
      const uint32_t known = live_nodes_[i];
      const bool inserted = known == kNone ? insert(q, level, true, failed, slot)
                                           : insert_live(q, level, known, failed, slot);
      if (!inserted) continue;
      any = true;
      write += f_stop_bit_encode(live_ + write, q - written_position, read - write);
      written_position = q;
      live_nodes_[kept++] = slot;
      if (known == kNone) continue;
      uint32_t last = q;
      i += count_live_stretch(q, level, known, slot, i + 1, live_count, live_used, read, write,
                              kept, last);
      read_position = written_position = last;
    }
    live_used = write;
    uint64_t rescan_from = UINT64_MAX;
    if (rescan && !failed) {
      rescan = false;
      const uint64_t from = read_any ? uint64_t{read_position} + 1 : 0;
      if (!rescan_nodes && level >= kCachedRescanLevel && n_ > 0)
        rescan_nodes = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * n_));
      if (rescan_nodes) rescan_from = from;
      for (uint64_t q = from; q + level <= n_ && !failed; ++q) {
        uint32_t slot = 0;
        const uint32_t known =
            rescan_nodes && q >= rescanned_from ? rescan_nodes[q] : static_cast<uint32_t>(kNone);
        bool inserted = false;
        if (known == kNone)
          inserted = insert(static_cast<uint32_t>(q), level, true, failed, slot);
        else if (known != kLeftTree)
          inserted = insert_live(static_cast<uint32_t>(q), level, known, failed, slot);
        if (rescan_nodes) rescan_nodes[q] = inserted ? slot : kNotCounted;
        if (!inserted) continue;
        any = true;
        const bool room = live_size_ > kLiveMargin && live_used < live_size_ - kLiveMargin;
        if (room) {
          live_used +=
              f_stop_bit_encode(live_ + live_used, static_cast<uint32_t>(q) - written_position,
                                live_size_ - live_used);
          written_position = static_cast<uint32_t>(q);
          live_nodes_[kept++] = slot;
        } else {
          rescan = true;
        }
        if (known == kNone) continue;
        q += count_rescanned_stretch(q, level, known, slot, rescan_nodes, room, live_used, kept,
                                     written_position, rescan);
      }
    }
    if (failed) break;
    const uint32_t made = level_count_;
    const bool low = close_level();
    if (level_results_.get_capacity() < made) {
      failed = true;
      break;
    }
    for (uint32_t i = 0; i < kept; ++i) live_nodes_[i] = level_results_[live_nodes_[i]];
    live_count = kept;
    rescanned_from = top_ == kNone ? UINT64_MAX : rescan_from;
    if (rescanned_from != UINT64_MAX) {
      for (uint64_t q = rescan_from; q + level <= n_; ++q) {
        const uint32_t slot = rescan_nodes[q];
        const uint32_t node = slot == kNotCounted ? kNone : level_results_[slot];
        rescan_nodes[q] = node == kNone ? kLeftTree : node;
      }
    }
    if (sorts_siblings_at(level)) sort_siblings();
    if (low) rebuild_indexes();
    ++level;
    if (!any) break;
  }
  f_free(live_nodes_);
  live_nodes_ = nullptr;
  f_free(rescan_nodes);
  if (failed) {
    reporter_.set_warning(kWarnStorageAllocation, static_cast<uint32_t>(sizeof(ElimNode)));
    free_tables();
    return true;
  }
  if (last_level != 0 && last_level != last_reported)
    reporter_.set_info(kInfoCompilingText, last_level);
  rebuild_indexes();
  const bool rooted = add_byte_roots();
  free_tables();
  if (!rooted)
    reporter_.set_warning(kWarnStorageAllocation, static_cast<uint32_t>(sizeof(ElimNode)));
  return !rooted;
}

bool ElimTree::add_byte_roots() {
  uint32_t frequency[256] = {};
  for (uint32_t i = 0; i < n_; ++i) ++frequency[text_[i]];
  bool done[256] = {};
  for (uint32_t i = 0; i < n_; ++i) {
    const uint8_t b = text_[i];
    if (done[b]) continue;
    done[b] = true;
    const uint32_t existing = find_sibling(top_, b, byte_index_ ? byte_index_[b] : kNone);
    if (existing == kNone) {
      const uint32_t x = new_node();
      if (x == kNone) return false;
      nodes_[x].start = i;
      nodes_[x].first = b;
      nodes_[x].length = 1;
      nodes_[x].count = frequency[b];
      insert_after_head(top_, x);
      if (byte_index_) byte_index_[b] = x;
    } else if (nodes_[existing].length > 1) {
      const uint32_t m = new_node();
      if (m == kNone) return false;
      ElimNode& root = nodes_[existing];
      nodes_[m].start = root.start + 1;
      nodes_[m].first = text_[root.start + 1];
      nodes_[m].length = root.length - 1;
      nodes_[m].count = root.count;
      nodes_[m].child = root.child;
      nodes_[m].next = m;
      nodes_[m].parent = existing;
      adopt_children(root.child, m);
      root.child = m;
      root.length = 1;
      root.count = frequency[b];
    }
  }
  return true;
}

// ---- Sibling order ----------------------------------------------------------------------

void ElimTree::sort_list(uint32_t& head, const uint32_t* weight) {
  if (head == kNone) return;
  std::vector<uint32_t> order;
  uint32_t n = head;
  do {
    order.push_back(n);
    n = nodes_[n].next;
  } while (n != head);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return weight[text_[nodes_[a].start]] < weight[text_[nodes_[b].start]];
  });
  // From the head the list runs in descending order.
  const size_t k = order.size();
  head = order[k - 1];
  for (size_t i = 1; i < k; ++i) nodes_[order[i]].next = order[i - 1];
  nodes_[order[0]].next = order[k - 1];
}

void ElimTree::sort_siblings() {
  uint32_t weight[256] = {};
  if (top_ == kNone) return;
  uint32_t t = top_;
  do {
    weight[text_[nodes_[t].start]] = nodes_[t].count;
    t = nodes_[t].next;
  } while (t != top_);
  std::vector<uint32_t> parents;
  f_walk_elim_tree(
      *this,
      [&](const SElimWalkStep& step) {
        if (nodes_[step.node].child != kNone) parents.push_back(step.node);
        return true;
      },
      [](const SElimWalkStep&, const std::vector<uint32_t>&) {});
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) sort_list(nodes_[*it].child, weight);
  sort_list(top_, weight);
}

// ---- Eliminations ----------------------------------------------------------------------------

void ElimTree::eliminate_substrings(uint32_t ratio) {
  std::vector<uint32_t> lengths;
  // The lookup of the sub-paths that start at one place: the nodes met
  // from the top level, label by label by first byte, with the bytes
  // consumed up to the end of each. The sub-paths of one start are
  // prefixes of each other, so one walk serves them all. The tree does not
  // change here, so a walk depends on its start alone: walks are kept by
  // start and grown when a longer sub-path needs more of them, since the
  // nodes along one path of a deep tree (a long run of one byte) look up
  // the same starts again and again.
  struct SSubWalk {
    uint32_t start = UINT32_MAX;
    bool ended = false;  // no further node along the text
    std::vector<std::pair<uint32_t, uint32_t>> steps;
  };
  std::vector<SSubWalk> walks(kKeptSubWalks);
  SubPathRepeats repeats;
  const auto walk_from = [&](uint32_t t_start, uint32_t span) -> const SSubWalk& {
    SSubWalk& walk = walks[t_start % kKeptSubWalks];
    if (walk.start != t_start) {
      walk.start = t_start;
      walk.ended = false;
      walk.steps.clear();
    }
    uint32_t consumed = walk.steps.empty() ? 0 : walk.steps.back().first;
    uint32_t head = walk.steps.empty() ? top_ : nodes_[walk.steps.back().second].child;
    while (!walk.ended && consumed < span) {
      if (head == kNone || t_start + consumed >= n_) {
        walk.ended = true;
        break;
      }
      const uint32_t found = find_sibling(head, text_[t_start + consumed], kNone);
      if (found == kNone) {
        walk.ended = true;
        break;
      }
      consumed += nodes_[found].length;
      walk.steps.emplace_back(consumed, found);
      head = nodes_[found].child;
    }
    return walk;
  };
  f_walk_elim_tree(
      *this, [](const SElimWalkStep&) { return true; },
      [&](const SElimWalkStep& step, const std::vector<uint32_t>& path) {
        ElimNode& target = nodes_[step.node];
        if (target.use == kEliminated) return;
        const uint32_t d = step.depth;
        const uint32_t c = step.full_length;
        if (c <= 4) return;
        const uint64_t s = uint64_t{target.start} + target.length - c;
        lengths.resize(d + 1);
        uint32_t total = 0;
        for (uint32_t k = 0; k <= d; ++k) total += lengths[k] = nodes_[path[k]].length;
        // A sub-path may drop at most this many bytes of the string.
        const uint32_t most = static_cast<uint32_t>(c / (uint64_t{ratio} + 1));
        const bool deep = d >= kDeepSubPaths && total == c && most > 0 && c <= n_ && s <= n_ - c;
        if (deep) repeats.reset(text_ + s, c, lengths, most);
        uint32_t before = 0;
        for (uint32_t i = 0; i <= d; ++i) {
          if (deep && i > 0 && before <= most) {
            // The ratio holds for the longest sub-path from here, so the
            // loop goes on past this start; it may skip its tests.
            bool repeated = false;
            uint32_t earlier = before;
            for (uint32_t k = 1; k <= kRepeatLookBack && k <= i && !repeated; ++k) {
              earlier -= lengths[i - k];
              repeated = repeats.repeats(earlier, lengths[i - k], before);
            }
            if (repeated) {
              before += lengths[i];
              continue;
            }
          }
          uint32_t f = total - before;
          const SSubWalk* walk = nullptr;
          // The first step that reaches the span; the spans only shrink as
          // j goes down, so it only moves back.
          size_t reach = 0;
          // Shorter sub-paths only lower c / (c - span): the first that
          // fails the ratio ends the j loop, and an i whose longest
          // sub-path fails ends both.
          bool any_ratio = false;
          for (uint32_t j = d + 1; j-- > i;) {
            const uint32_t span = f;
            f -= lengths[j];
            if (i == 0 && j == d) continue;
            if (c - span == 0 || c / (c - span) <= ratio) break;
            any_ratio = true;
            if (span <= 1 || s + before >= n_) continue;
            if (!walk) {
              walk = &walk_from(static_cast<uint32_t>(s + before), span);
              reach = walk->steps.size();
            }
            // T ends exactly at the end of a node's label: the first node
            // reaching the span must end there.
            while (reach > 0 && walk->steps[reach - 1].first >= span) --reach;
            uint32_t m = kNone;
            if (reach < walk->steps.size() && walk->steps[reach].first == span)
              m = walk->steps[reach].second;
            if (m == kNone || nodes_[m].use == kEliminated) continue;
            const uint32_t mc = nodes_[m].count;
            const uint32_t denominator = mc * (c - span);
            if (denominator == 0 || (mc - target.count) * c / denominator <= ratio) continue;
            target.use = kEliminated;
            return;
          }
          if (!any_ratio && i > 0) return;
          before += lengths[i];
        }
      });
}

void ElimTree::eliminate_covered() {
  // sums[depth]: the contributions gathered for the list being walked at
  // that depth.
  std::vector<uint64_t> sums(1, 0);
  f_walk_elim_tree(
      *this,
      [&](const SElimWalkStep& step) {
        if (sums.size() < step.depth + 2) sums.resize(step.depth + 2);
        sums[step.depth + 1] = 0;
        return true;
      },
      [&](const SElimWalkStep& step, const std::vector<uint32_t>&) {
        ElimNode& h = nodes_[step.node];
        if (h.child != kNone && sums[step.depth + 1] == h.count && step.full_length > 4)
          h.use = kEliminated;
        if (h.use != kEliminated) sums[step.depth] += h.count;
      });
}

const uint32_t* ElimTree::full_lengths() {
  if (full_size_ < node_count_ + 1) {
    f_free(full_);
    full_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * (node_count_ + 1)));
    full_size_ = full_ ? node_count_ + 1 : 0;
    if (!full_) return nullptr;
  }
  std::memset(full_, 0, sizeof(uint32_t) * full_size_);
  f_walk_elim_tree(
      *this,
      [&](const SElimWalkStep& step) {
        full_[step.node] = step.full_length;
        return true;
      },
      [](const SElimWalkStep&, const std::vector<uint32_t>&) {});
  return full_;
}
