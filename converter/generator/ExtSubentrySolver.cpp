/*
 * Keeps one record per distinct id, found by the number the inherited tree gives that id.
 * Definitions and references both go through node_of, so either may come first. A reference is
 * stored open and gets its length when its subentry is closed.
 */
#include "converter/generator/ExtSubentrySolver.h"

int32_t ExtSubentrySolver::node_of(const uint8_t* id, uint32_t length) {
  const uint32_t node = insert(id, length);
  if (node == kNoNode) return -1;
  // The tree hands out the number first, so the array must be grown to reach it before a caller
  // indexes it.
  if (node >= nodes_.get_count()) {
    if (!nodes_.extends_to(node + 1)) return -1;
    (void)nodes_[node];
  }
  return static_cast<int32_t>(node);
}

int32_t ExtSubentrySolver::define_entry(const uint8_t* id, uint32_t length, int32_t index,
                                        int32_t entry) {
  const int32_t node = node_of(id, length);
  if (node < 0) return kErrIndexUnknown;
  ExtSubentrySolverNode& n = nodes_[node];
  if (n.defined) return kErrIndexDuplicateId;
  n.index = index;
  n.entry = entry;
  n.defined = 1;
  return 0;
}

int32_t ExtSubentrySolver::add_subentry(const uint8_t* id, uint32_t length, bool scriptable,
                                        int32_t name, int32_t start, int32_t& node) {
  node = node_of(id, length);
  if (node < 0) return kErrIndexUnknown;
  SExtSubentryRef ref;
  ref.name = name;
  ref.start = start;
  ref.scriptable = scriptable ? 1 : 0;
  // A reference that cannot be kept is a memory failure, never dropped.
  if (nodes_[node].references.push(ref) == CombTable::kNoIndex) return 2001;
  return 0;
}

void ExtSubentrySolver::close_subentry(int32_t name, int32_t node, int32_t end) {
  if (node < 0 || static_cast<uint32_t>(node) >= nodes_.get_count()) return;
  CombStorage<SExtSubentryRef>& refs = nodes_[node].references;
  // A reference started at 100 and closed at 140 gets length 40; other names under the node stay
  // untouched.
  for (uint32_t i = 0; i < refs.get_count(); ++i)
    if (refs[i].name == name) refs[i].length = end - refs[i].start;
}
