// The parses of the Huffdic compressor: gains, the first parse with its
// lookahead ring and node splits, the chained parses with deferred short
// runs, the collection of the dictionary entries and the trim.
//
// Chains: the best chain of up to k pieces from a position depends only on
// the tree, the span and the nodes' uses; it is kept in a lookahead table
// (SMemo) until a node's use leaves 0, the only change of a use that moves
// a gain during a parse.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Foundation/Memory.h"
#include "converter/generator/ElimTree.h"
#include "converter/generator/ElimTreeWalk.h"
#include "converter/generator/GeneratorMessages.h"

namespace {

constexpr int64_t kNoChain = INT64_MIN;
constexpr uint32_t kShortPiece = 5;
// While the tree does not change, a walk down it along the text depends on
// the bytes it reads alone: a position takes the walk of one of this many
// positions before when the text there repeats over all that walk read,
// and the walk matched at least kRepeatDeep nodes (runs of one byte or of
// a short pattern).
constexpr uint32_t kRepeatPeriods = 16;
constexpr uint32_t kRepeatDeep = 16;
// Pieces considered from one position (a path longer than this is cut,
// so the walks and climbs of the later parses go no deeper).
constexpr uint32_t kMaxPathPieces = 256;

int32_t saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Sum of gains; an invalid gain makes the sum invalid.
int32_t add_gains(int32_t a, int32_t b) {
  if (a == ElimTree::kInvalidGain || b == ElimTree::kInvalidGain) return ElimTree::kInvalidGain;
  return saturate(int64_t{a} + b);
}

}  // namespace

// Best chain values by position, for chains of 1 and 2 pieces. An entry is
// valid when its stamp is the table's generation and it holds its position.
struct ElimTree::SMemo {
  static constexpr uint32_t kSize = 1u << 17;  // covers two pieces of the largest record
  struct SEntry {
    uint32_t position;
    uint32_t stamp;
    int64_t value;
  };
  SEntry entries[2][kSize];
  uint32_t generation;
};

// The nodes whose labels end along the text from x, up to the text's end:
// they depend on the tree alone, which no longer changes once the child
// index is built, so they are kept by position for the later walks.
struct ElimTree::SPathSlot {
  static constexpr uint32_t kPieces = 24;
  uint32_t position;
  uint32_t count;  // kPieces + 1: longer than kept, walk again
  uint32_t node[kPieces];
  uint32_t length[kPieces];
};

// The pieces of the last path walked through deepest_ that was too deep
// for a path slot, before the span's end cuts them: a piece's gain depends
// on its node's count and use, and a use that moves a gain moves the
// generation of the parse's lookahead, so the list holds while its
// deepest node, the modes, the excluded node and that generation do (every
// position of a run far from the span's end).
struct ElimTree::SDeepPieces {
  uint32_t node;
  uint32_t generation;
  uint32_t excluded;
  uint32_t modes;  // square, short and entry mode, bits 0 to 2
  uint32_t count;
  DicPiece piece[kMaxPathPieces];
};

ElimTree::~ElimTree() {
  free_child_index();
  close_piece_file();
  free_tables();
  f_free(memo_);
  f_free(short_memo_);
  f_free(full_);
  f_free(part_buffer_);
}

bool ElimTree::allocate_parse_tables() {
  if (!memo_) memo_ = static_cast<SMemo*>(f_alloc(sizeof(SMemo)));
  if (!short_memo_) short_memo_ = static_cast<SMemo*>(f_alloc(sizeof(SMemo)));
  if (!part_buffer_)
    part_buffer_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * 4 * record_size_));
  const bool tables = allocate_tables(false);
  if (!memo_ || !short_memo_ || !part_buffer_ || tables) {
    if (!tables)
      reporter_.set_warning(kWarnStorageAllocation, static_cast<uint32_t>(sizeof(SMemo)));
    return true;
  }
  std::memset(memo_, 0, sizeof(SMemo));
  std::memset(short_memo_, 0, sizeof(SMemo));
  memo_->generation = short_memo_->generation = 1;
  rebuild_indexes();
  return false;
}

// ---- Child index ------------------------------------------------------------------------

namespace {

constexpr uint64_t kNoKey = ~uint64_t{0};

}  // namespace

void ElimTree::free_child_index() {
  f_free(deepest_);
  deepest_ = nullptr;
  f_free(links_);
  links_ = nullptr;
  f_free(climb_);
  climb_ = nullptr;
  climb_size_ = 0;
  f_free(path_cache_);
  path_cache_ = nullptr;
  path_cache_mask_ = 0;
  f_free(deep_pieces_);
  deep_pieces_ = nullptr;
  f_free(child_slots_);
  child_slots_ = nullptr;
  child_mask_ = 0;
  child_bits_ = 0;
}

void ElimTree::build_child_index() {
  free_child_index();
  // The tree is final: its lookups go through the index from here on.
  free_child_hints();
  uint32_t bits = 10;
  while (bits < 31 && (uint64_t{1} << bits) < uint64_t{node_count_} * 3 / 2) ++bits;
  const uint64_t slots = uint64_t{1} << bits;
  child_slots_ = static_cast<SChildSlot*>(f_alloc(sizeof(SChildSlot) * slots));
  if (!child_slots_) return;  // the walks scan the lists instead
  for (uint64_t i = 0; i < slots; ++i) child_slots_[i].key = kNoKey;
  // The path cache covers the lookahead of three pieces.
  uint32_t cached = 1;
  while (cached < 4 * record_size_) cached <<= 1;
  path_cache_ = static_cast<SPathSlot*>(f_alloc(sizeof(SPathSlot) * cached));
  if (path_cache_) {
    path_cache_mask_ = cached - 1;
    for (uint32_t i = 0; i < cached; ++i) path_cache_[i].position = 0xFFFFFFFFu;
  }
  child_bits_ = bits;
  child_mask_ = static_cast<uint32_t>(slots - 1);
  for (uint32_t parent = 1; parent <= node_count_; ++parent) {
    const uint32_t head = nodes_[parent].child;
    if (head == kNone || nodes_[parent].length == 0) continue;
    uint32_t c = head;
    do {
      const uint64_t key = uint64_t{parent} << 8 | nodes_[c].first;
      uint32_t i = child_slot(key, bits);
      while (child_slots_[i].key != kNoKey) i = (i + 1) & child_mask_;
      child_slots_[i].key = key;
      child_slots_[i].node = c;
      c = nodes_[c].next;
    } while (c != head);
  }
  (void)build_paths();  // without its tables (no memory) the walks go down the tree
}

ElimTree::SDeepest ElimTree::walk_deepest(uint32_t x) const {
  SDeepest found;
  uint32_t node = find_sibling(top_, text_[x], byte_index_ ? byte_index_[text_[x]] : kNone);
  uint32_t t = 0;
  uint32_t depth = 0;
  while (node != kNone && depth < kMaxPathPieces) {
    const ElimNode& n = nodes_[node];
    const uint32_t length = n.length;
    if (uint64_t{x} + t + length > n_) {
      found.read = 0;
      break;
    }
    found.read = std::max(found.read, t + length);
    if (length > 1 && std::memcmp(text_ + n.start + 1, text_ + x + t + 1, length - 1) != 0) break;
    t += length;
    found.node = node;
    found.depth = depth + 1;
    if (x + t >= n_) {
      found.read = 0;
      break;
    }
    if (n.child == kNone) break;
    found.read = std::max(found.read, t + 1);
    node = child(node, text_[x + t], depth, text_[x]);
    ++depth;
  }
  return found;
}

bool ElimTree::build_paths() {
  uint32_t deepest_path = 0;
  f_walk_elim_tree(
      *this, [](const SElimWalkStep&) { return true; },
      [&](const SElimWalkStep& step, const std::vector<uint32_t>& path) {
        ElimNode& n = nodes_[step.node];
        n.parent = step.depth ? path[step.depth - 1] : kNone;
        n.full = step.full_length;
        deepest_path = std::max(deepest_path, step.depth + 1);
      });
  deepest_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * (n_ ? n_ : 1)));
  deepest_path = std::min(deepest_path, kMaxPathPieces);
  climb_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * (deepest_path ? deepest_path : 1)));
  if (!deepest_ || !climb_) {
    f_free(deepest_);
    deepest_ = nullptr;
    f_free(climb_);
    climb_ = nullptr;
    return false;
  }
  climb_size_ = deepest_path;
  climbed_node_ = kNone;
  climbed_depth_ = 0;
  // Without it (no memory) the climbs read the parents from the nodes.
  links_ = static_cast<SPathLink*>(f_alloc(sizeof(SPathLink) * (uint64_t{node_count_} + 1)));
  if (links_) {
    links_[0] = {kNone, 0};
    for (uint32_t n = 1; n <= node_count_; ++n) links_[n] = {nodes_[n].parent, nodes_[n].full};
  }
  // Without it (no memory) the gains of a deep path are worked out anew.
  deep_pieces_ = static_cast<SDeepPieces*>(f_alloc(sizeof(SDeepPieces)));
  if (deep_pieces_) deep_pieces_->count = UINT32_MAX;
  SDeepest recent[kRepeatPeriods];
  for (SDeepest& r : recent) r.read = 0;
  for (uint32_t x = 0; x < n_; ++x) {
    const SDeepest* same = nullptr;
    for (uint32_t p = 1; p <= kRepeatPeriods && p <= x && !same; ++p) {
      const SDeepest& before = recent[(x - p) % kRepeatPeriods];
      if (before.read > 0 && before.depth >= kRepeatDeep && uint64_t{x} + before.read <= n_ &&
          std::memcmp(text_ + x - p, text_ + x, before.read) == 0)
        same = &before;
    }
    const SDeepest found = same ? *same : walk_deepest(x);
    recent[x % kRepeatPeriods] = found;
    deepest_[x] = found.node;
  }
  return true;
}

uint32_t ElimTree::climb(uint32_t x) const {
  // The positions of a run share their deepest node, and so their path.
  if (deepest_[x] == climbed_node_) return climbed_depth_;
  uint32_t depth = 0;
  for (uint32_t v = deepest_[x]; v != kNone && depth < climb_size_; v = parent_of(v)) ++depth;
  uint32_t i = depth;
  for (uint32_t v = deepest_[x]; i > 0; v = parent_of(v)) climb_[--i] = v;
  climbed_node_ = deepest_[x];
  climbed_depth_ = depth;
  return depth;
}

uint32_t ElimTree::child(uint32_t parent, uint8_t byte, uint32_t depth, uint8_t top_byte) const {
  if (child_slots_) {
    const uint64_t key = uint64_t{parent} << 8 | byte;
    for (uint32_t i = child_slot(key, child_bits_);; i = (i + 1) & child_mask_) {
      const SChildSlot& slot = child_slots_[i];
      if (slot.key == key) return slot.node;
      if (slot.key == kNoKey) return kNone;
    }
  }
  const uint32_t hint = depth == 0 && pair_index_ ? pair_index_[top_byte * 256 + byte] : kNone;
  return find_sibling(nodes_[parent].child, byte, hint);
}

// ---- Gains ---------------------------------------------------------------------------------

int32_t ElimTree::gain(uint32_t node, uint32_t length, bool square, bool short_mode,
                       bool entry_mode) const {
  const ElimNode& n = nodes_[node];
  const int64_t k = n.count;
  const int64_t l = length;
  const int32_t u = n.use;
  int64_t value = 0;
  int64_t cost = 0;
  if (length >= kShortPiece) {
    if (k < 2) return kInvalidGain;
    if (entry_mode) {
      value = l - 1;
    } else if (square) {
      value = saturate(saturate(k * l) * l);
      cost = saturate(25 * k);
    } else {
      value = saturate(k * l);
      cost = saturate(5 * k);
    }
    if (u == kEliminated) return kInvalidGain;
    if (u == 0) {
      if (entry_mode) return kInvalidGain;
      cost = saturate(cost + l + 5);
    }
  } else {
    if (!short_mode) return 0;
    if (entry_mode) {
      value = l - 1;
    } else {
      value = saturate(k * l);
      cost = saturate(k);
    }
    if ((k < 2 && length != 1) || u == kEliminated) return kInvalidGain;
    if (u == 0 && length > 1) {
      if (entry_mode) return kInvalidGain;
      cost = saturate(cost + 5);
    }
  }
  return saturate(value - cost);
}

void ElimTree::choose(uint32_t node, uint32_t length) {
  ElimNode& n = nodes_[node];
  if (n.use == 0) {
    // A use leaving 0 moves the gains of the node's pieces: those of 5
    // bytes or more in every parse, shorter ones (but single bytes) in the
    // short parses only. The lookahead that holds them is stale.
    if (length >= kShortPiece && memo_) ++memo_->generation;
    if (length < kShortPiece && length > 1 && short_memo_) ++short_memo_->generation;
  }
  ++n.use;
}

// ---- The first parse ------------------------------------------------------------------

// The walks of the last positions the lookahead filled, and a count of the
// first parse's edits that move what a walk finds: a split, or a use that
// leaves 0 (the one change of a use that moves a gain). A walk made since
// the last edit depends on the bytes it read alone.
struct ElimTree::SAheadWalks {
  // A position's best piece, with what its walk read: the bytes from the
  // position, the nodes matched, and whether the end of the text cut it.
  struct SAhead {
    uint32_t position = UINT32_MAX;
    uint32_t edits = 0;
    DicPiece best{kNone, 0, kInvalidGain};
    uint32_t extent = 0;
    uint32_t depth = 0;
    bool cut = true;
  };
  SAhead recent[kRepeatPeriods];
  uint32_t edits = 0;
};

void ElimTree::fill_lookahead(DicPiece* ring, uint32_t pos, uint32_t& filled, SAheadWalks& walks) {
  using SAhead = SAheadWalks::SAhead;
  const auto walk = [&](uint32_t x) {
    SAhead ahead;
    ahead.cut = false;
    ahead.extent = 1;
    bool any = false;
    uint32_t node = find_sibling(top_, text_[x], byte_index_ ? byte_index_[text_[x]] : kNone);
    uint32_t t = 0;
    while (node != kNone) {
      const uint32_t length = nodes_[node].length;
      if (uint64_t{x} + t + length > n_) ahead.cut = true;
      ahead.extent = std::max(ahead.extent, t + length);
      if (label_match(node, x + t, n_ - (x + t)) < length) break;
      t += length;
      const int32_t g = gain(node, t, false, false, false);
      if (!any || g > ahead.best.gain) ahead.best = {node, t, g};
      any = true;
      if (uint64_t{x} + t >= n_) ahead.cut = true;
      if (ahead.cut || nodes_[node].child == kNone) break;
      ahead.extent = std::max(ahead.extent, t + 1);
      const uint32_t hint =
          ahead.depth == 0 && pair_index_ ? pair_index_[text_[x] * 256 + text_[x + t]] : kNone;
      node = hint == kNone ? find_child(node, text_[x + t])
                           : find_sibling(nodes_[node].child, text_[x + t], hint);
      ++ahead.depth;
    }
    return ahead;
  };
  while (filled < kRingSize && uint64_t{pos} + filled < n_) {
    const uint32_t x = pos + filled;
    const SAhead* same = nullptr;
    for (uint32_t p = 1; p <= kRepeatPeriods && p <= x && !same; ++p) {
      const SAhead& before = walks.recent[(x - p) % kRepeatPeriods];
      if (before.position == x - p && before.edits == walks.edits && !before.cut &&
          before.depth >= kRepeatDeep && uint64_t{x} + before.extent <= n_ &&
          std::memcmp(text_ + x - p, text_ + x, before.extent) == 0)
        same = &before;
    }
    SAhead ahead = same ? *same : walk(x);
    ahead.position = x;
    ahead.edits = walks.edits;
    walks.recent[x % kRepeatPeriods] = ahead;
    ring[x & (kRingSize - 1)] = ahead.best;
    ++filled;
  }
}

bool ElimTree::split_node(uint32_t n, uint32_t at) {
  const uint32_t m = new_node();
  if (m == kNone) return false;
  ElimNode& node = nodes_[n];
  ElimNode& rest = nodes_[m];
  rest.start = node.start + at;
  rest.first = text_[rest.start];
  rest.length = node.length - at;
  rest.count = node.count;
  rest.use = node.use;
  rest.child = node.child;
  rest.next = m;
  rest.parent = n;
  adopt_children(rest.child, m);
  node.child = m;
  node.length = at;
  node.use = 1;
  return true;
}

bool ElimTree::first_parse(int32_t penalty, bool split) {
  std::vector<DicPiece> ring(kRingSize);
  struct SCandidate {
    uint32_t node = kNone;
    uint32_t cut = 0;     // the label's bytes kept (cuts only)
    uint32_t length = 0;  // of the piece
    int32_t total = 0;
    uint64_t reach = 0;
    bool set = false;
  };
  SAheadWalks walks;
  uint32_t pos = 0;
  uint32_t filled = 0;
  while (pos < n_) {
    fill_lookahead(ring.data(), pos, filled, walks);
    SCandidate full;
    SCandidate cut;
    uint32_t node = find_sibling(top_, text_[pos], byte_index_ ? byte_index_[text_[pos]] : kNone);
    uint32_t t = 0;
    uint32_t depth = 0;
    while (node != kNone) {
      const uint32_t length = nodes_[node].length;
      const uint32_t matched = label_match(node, pos + t, n_ - (pos + t));
      const uint32_t first = split ? 1 : length;
      for (uint32_t u = first; u <= matched; ++u) {
        const uint32_t l = t + u;
        int32_t g = gain(node, l, false, false, false);
        if (u < length) g = saturate(int64_t{g} - penalty);
        int32_t total = g;
        uint64_t reach = l;
        if (l < filled) {
          const DicPiece& ahead = ring[(pos + l) & (kRingSize - 1)];
          total = saturate(int64_t{total} + ahead.gain);
          reach += ahead.length;
        }
        SCandidate& best = u == length ? full : cut;
        if (!best.set || total > best.total) best = {node, u, l, total, reach, true};
      }
      // Nothing beats a full piece whose total saturated, nor is a cut
      // taken over it (the gains of a long run's pieces saturate).
      if (matched < length || (full.set && full.total == INT32_MAX)) break;
      t += length;
      if (uint64_t{pos} + t >= n_ || nodes_[node].child == kNone) break;
      const uint32_t hint =
          depth == 0 && pair_index_ ? pair_index_[text_[pos] * 256 + text_[pos + t]] : kNone;
      node = find_sibling(nodes_[node].child, text_[pos + t], hint);
      ++depth;
    }
    uint32_t consumed = 0;
    if (cut.set && (!full.set || (cut.total > full.total && cut.reach > full.reach))) {
      if (!split_node(cut.node, cut.cut)) return true;
      ++walks.edits;
      consumed = cut.length;
    } else if (full.set) {
      if (nodes_[full.node].use == 0) ++walks.edits;
      ++nodes_[full.node].use;
      consumed = full.length;
    } else {
      return true;  // a byte without its top-level node
    }
    pos += consumed;
    filled = consumed < filled ? filled - consumed : 0;
  }
  return false;
}

void ElimTree::reset_short_uses() {
  f_walk_elim_tree(
      *this,
      [&](const SElimWalkStep& step) {
        if (step.full_length > 4) return false;
        nodes_[step.node].use = 0;
        return true;
      },
      [](const SElimWalkStep&, const std::vector<uint32_t>&) {});
}

// ---- Chained parses ---------------------------------------------------------------------

void ElimTree::fill_path_slots(uint32_t x) {
  // A climb is a chain of dependent loads, most of them cache misses in a
  // large tree; the climbs of the next positions, which the parse reads
  // soon after, are walked beside it so that their loads overlap.
  constexpr uint32_t kBatch = 8;
  struct SClimb {
    SPathSlot* slot;
    uint32_t at;
    uint32_t depth;
    uint32_t chain[kMaxPathPieces];  // from the deepest node up
  };
  SClimb climbs[kBatch];
  uint32_t count = 0;
  // Positions of a run share their deepest node: their slots are copies.
  SPathSlot* copies[kBatch];
  uint32_t copy_count = 0;
  for (uint32_t b = 0; b < kBatch && uint64_t{x} + b < n_; ++b) {
    SPathSlot* slot = &path_cache_[(x + b) & path_cache_mask_];
    if (b > 0 && slot->position == x + b) continue;
    slot->position = x + b;
    if (b > 0 && deepest_[x + b] == deepest_[x]) {
      copies[copy_count++] = slot;
      continue;
    }
    climbs[count].slot = slot;
    climbs[count].at = deepest_[x + b];
    climbs[count].depth = 0;
    ++count;
  }
  for (bool going = true; going;) {
    going = false;
    for (uint32_t b = 0; b < count; ++b) {
      SClimb& c = climbs[b];
      if (c.at == kNone || c.depth >= climb_size_) continue;
      c.chain[c.depth++] = c.at;
      c.at = parent_of(c.at);
      going = true;
    }
  }
  for (uint32_t b = 0; b < count; ++b) {
    const SClimb& c = climbs[b];
    SPathSlot& slot = *c.slot;
    slot.count = std::min(c.depth, SPathSlot::kPieces + 1);
    for (uint32_t i = 0; i < c.depth && i < SPathSlot::kPieces; ++i) {
      const uint32_t node = c.chain[c.depth - 1 - i];
      slot.node[i] = node;
      slot.length[i] = full_of(node);
      // The gains of the pieces read the node next.
      __builtin_prefetch(&nodes_[node]);
    }
  }
  for (uint32_t k = 0; k < copy_count; ++k) {
    const uint32_t position = copies[k]->position;
    *copies[k] = *climbs[0].slot;
    copies[k]->position = position;
  }
}

uint32_t ElimTree::walk_pieces(uint32_t x, uint32_t end, uint32_t excluded, bool square,
                               bool short_mode, bool entry_mode, uint32_t generation,
                               DicPiece* path, uint32_t room) {
  SPathSlot* slot = path_cache_ ? &path_cache_[x & path_cache_mask_] : nullptr;
  if (slot && slot->position != x && deepest_) {
    // Filled once per position while it stays in the cache.
    fill_path_slots(x);
  } else if (slot && slot->position != x) {
    slot->position = x;
    slot->count = 0;
    uint32_t node = find_sibling(top_, text_[x], byte_index_ ? byte_index_[text_[x]] : kNone);
    uint32_t t = 0;
    uint32_t depth = 0;
    while (node != kNone) {
      const ElimNode& n = nodes_[node];
      const uint32_t length = n.length;
      if (uint64_t{x} + t + length > n_) break;
      if (length > 1 && std::memcmp(text_ + n.start + 1, text_ + x + t + 1, length - 1) != 0) break;
      t += length;
      if (slot->count == SPathSlot::kPieces) {
        ++slot->count;
        break;
      }
      slot->node[slot->count] = node;
      slot->length[slot->count++] = t;
      if (x + t >= n_ || n.child == kNone) break;
      node = child(node, text_[x + t], depth, text_[x]);
      ++depth;
    }
  }
  if (slot && slot->count <= SPathSlot::kPieces) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < slot->count && count < room; ++i) {
      const uint32_t node = slot->node[i];
      const uint32_t length = slot->length[i];
      if (uint64_t{x} + length > end || node == excluded) break;
      if (short_mode && length >= kShortPiece) break;
      path[count++] = {node, length, gain(node, length, square, short_mode, entry_mode)};
    }
    return count;
  }
  if (deepest_ && deep_pieces_) {
    SDeepPieces& deep = *deep_pieces_;
    const uint32_t modes = (square ? 1 : 0) | (short_mode ? 2 : 0) | (entry_mode ? 4 : 0);
    if (deep.count == UINT32_MAX || deep.node != deepest_[x] || deep.generation != generation ||
        deep.excluded != excluded || deep.modes != modes) {
      deep.node = deepest_[x];
      deep.generation = generation;
      deep.excluded = excluded;
      deep.modes = modes;
      deep.count = 0;
      const uint32_t depth = climb(x);
      for (uint32_t i = 0; i < depth && deep.count < kMaxPathPieces; ++i) {
        const uint32_t node = climb_[i];
        const uint32_t length = nodes_[node].full;
        if (node == excluded || (short_mode && length >= kShortPiece)) break;
        deep.piece[deep.count++] = {node, length,
                                    gain(node, length, square, short_mode, entry_mode)};
      }
    }
    uint32_t count = 0;
    while (count < deep.count && count < room && uint64_t{x} + deep.piece[count].length <= end) {
      path[count] = deep.piece[count];
      ++count;
    }
    return count;
  }
  if (deepest_) {
    const uint32_t depth = climb(x);
    uint32_t count = 0;
    for (uint32_t i = 0; i < depth && count < room; ++i) {
      const uint32_t node = climb_[i];
      const uint32_t length = nodes_[node].full;
      if (uint64_t{x} + length > end || node == excluded) break;
      if (short_mode && length >= kShortPiece) break;
      path[count++] = {node, length, gain(node, length, square, short_mode, entry_mode)};
    }
    return count;
  }
  uint32_t count = 0;
  uint32_t node = find_sibling(top_, text_[x], byte_index_ ? byte_index_[text_[x]] : kNone);
  uint32_t t = 0;
  uint32_t depth = 0;
  while (node != kNone && count < room) {
    const ElimNode& n = nodes_[node];
    const uint32_t length = n.length;
    if (uint64_t{x} + t + length > end || node == excluded) break;
    if (short_mode && t + length >= kShortPiece) break;
    // The first byte matched when the node was found.
    if (length > 1 && std::memcmp(text_ + n.start + 1, text_ + x + t + 1, length - 1) != 0) break;
    t += length;
    path[count++] = {node, t, gain(node, t, square, short_mode, entry_mode)};
    if (x + t >= end || n.child == kNone) break;
    node = child(node, text_[x + t], depth, text_[x]);
    ++depth;
  }
  return count;
}

int64_t ElimTree::best_chain(SMemo& memo, uint32_t x, uint32_t pieces, uint32_t end,
                             uint32_t excluded, bool square, bool short_mode, bool entry_mode) {
  const uint32_t slot = x & (SMemo::kSize - 1);
  const SMemo::SEntry& known = memo.entries[pieces - 1][slot];
  if (known.stamp == memo.generation && known.position == x) return known.value;
  // The pieces from x, walked once for both chain lengths.
  DicPiece path[kMaxPathPieces];
  const uint32_t count = walk_pieces(x, end, excluded, square, short_mode, entry_mode,
                                     memo.generation, path, kMaxPathPieces);
  int64_t best1 = kNoChain;
  for (uint32_t i = 0; i < count; ++i) best1 = std::max<int64_t>(best1, path[i].gain);
  memo.entries[0][slot] = {x, memo.generation, best1};
  if (pieces == 1) return best1;
  int64_t best2 = kNoChain;
  for (uint32_t i = 0; i < count; ++i) {
    int64_t total = path[i].gain;
    if (x + path[i].length < end) {
      const int64_t rest =
          best_chain(memo, x + path[i].length, 1, end, excluded, square, short_mode, entry_mode);
      total = rest == kNoChain ? kNoChain : add_gains(path[i].gain, static_cast<int32_t>(rest));
    }
    if (total != kNoChain) best2 = std::max(best2, total);
  }
  memo.entries[1][slot] = {x, memo.generation, best2};
  return best2;
}

bool ElimTree::parse(uint32_t start, uint32_t length, uint32_t pieces, uint32_t excluded,
                     bool square, bool short_mode, bool entry_mode, bool writing) {
  SMemo& memo = short_mode ? *short_memo_ : *memo_;
  ++memo.generation;
  const uint32_t end = start + length;
  uint32_t pos = start;
  uint32_t pending_start = 0;
  uint32_t pending_length = 0;
  bool failed = false;
  while (pos < end && !failed) {
    int64_t best = kNoChain;
    uint32_t choice = kNone;
    uint32_t choice_length = 0;
    DicPiece path[kMaxPathPieces];
    const uint32_t count = walk_pieces(pos, end, excluded, square, short_mode, entry_mode,
                                       memo.generation, path, kMaxPathPieces);
    for (uint32_t i = 0; i < count; ++i) {
      const DicPiece& piece = path[i];
      int64_t total = piece.gain;
      if (pieces > 1 && pos + piece.length < end) {
        const int64_t rest = best_chain(memo, pos + piece.length, pieces - 1, end, excluded, square,
                                        short_mode, entry_mode);
        total = rest == kNoChain ? kNoChain : add_gains(piece.gain, static_cast<int32_t>(rest));
      }
      // Equal gains: the longer first piece.
      if (total != kNoChain && total >= best) {
        best = total;
        choice = piece.node;
        choice_length = piece.length;
      }
    }
    if (choice == kNone) return true;  // no piece fits: the tree lacks a byte root
    if (!short_mode && choice_length < kShortPiece) {
      if (pending_length == 0) pending_start = pos;
      pending_length += choice_length;
      pos += choice_length;
      if (pos >= end) {
        failed =
            parse(pending_start, pending_length, pieces, kNone, square, true, entry_mode, writing);
        pending_length = 0;
      }
      continue;
    }
    if (pending_length > 0) {
      failed =
          parse(pending_start, pending_length, pieces, kNone, square, true, entry_mode, writing);
      pending_length = 0;
    }
    choose(choice, choice_length);
    if (writing && !failed) failed = emit_piece(choice, choice_length, entry_mode);
    pos += choice_length;
  }
  return failed;
}

bool ElimTree::parse_text(uint32_t pieces, bool square, bool writing) {
  record_lengths_.empty();
  if (record_lengths_.push(0) == CombTable::kNoIndex) return true;
  return parse(0, n_, pieces, kNone, square, false, false, writing);
}

bool ElimTree::collect_entries(uint32_t pieces, bool square, bool writing) {
  words_.empty();
  parts_.empty();
  bool failed = false;
  f_walk_elim_tree(
      *this, [](const SElimWalkStep&) { return true; },
      [&](const SElimWalkStep& step, const std::vector<uint32_t>&) {
        const ElimNode& n = nodes_[step.node];
        const bool root = step.depth == 0 && n.length == 1;
        if (!root && (n.use == 0 || n.use == kEliminated)) return;
        DicWordState word;
        word.node = step.node;
        word.length = step.full_length;
        if (step.full_length >= kLiteralBelow && !failed) {
          part_fill_ = 0;
          part_overflow_ = false;
          const uint32_t start = n.start + n.length - step.full_length;
          failed = parse(start, step.full_length, pieces, step.node, square, false, true, writing);
          if (writing && !failed) {
            word.part_first = parts_.get_count();
            word.part_count = part_fill_;
            failed = part_overflow_ || !parts_.extends_to(parts_.get_count() + part_fill_);
            for (uint32_t i = 0; !failed && i < part_fill_; ++i) parts_.push(part_buffer_[i]);
          }
        }
        if (words_.push(word) == CombTable::kNoIndex) failed = true;
      });
  return failed;
}

void ElimTree::trim(uint32_t percent) {
  struct STrimState {
    uint32_t node;
    int32_t value;
  };
  std::vector<STrimState> records;
  f_walk_elim_tree(
      *this,
      [&](const SElimWalkStep& step) {
        ElimNode& n = nodes_[step.node];
        const int64_t f = step.full_length;
        const int64_t u = n.use;
        if (f >= 2 && u != 0 && u != kEliminated) {
          const int64_t value = f <= 4 ? f * u - (u + 5) : f * u - (5 * u + 5 + f);
          records.push_back({step.node, saturate(value)});
        }
        if (n.use != kEliminated) {
          n.count = static_cast<uint32_t>(n.use);
          n.use = 0;
        }
        return true;
      },
      [](const SElimWalkStep&, const std::vector<uint32_t>&) {});
  std::stable_sort(records.begin(), records.end(),
                   [](const STrimState& a, const STrimState& b) { return a.value < b.value; });
  const uint64_t cut = uint64_t{percent} * records.size() / 100;
  for (uint64_t i = 0; i < cut; ++i) nodes_[records[i].node].use = kEliminated;
}
