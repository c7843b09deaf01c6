// ExtSubentrySolver: the entry ids of a build's indexes and the
// ext-subentries that refer to them ("extends"), collected while parsing
// and resolved into property tags when the indexes are written
// (IndexCollection::resolve_ext_subentries).
//
// The ids live in the solver's own tree (node number = number of the id);
// each node keeps the entry the id defines and the references made to it.
//
// Failure: operations return 0 or an error code for the caller to raise.
// Thread safety: one build's thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/StrBinTree.h"

inline constexpr Error::EErrorCode kErrIndexUnknown = 21012;
inline constexpr Error::EErrorCode kErrIndexDuplicateId = 21013;

// One reference of an ext-subentry to an entry id.
struct SExtSubentryRef {
  int32_t name = -1;    // ext-subentry name number
  int32_t start = 0;    // text position
  int32_t length = -1;  // -1 until closed
  uint8_t scriptable = 0;
  uint8_t used = 1;
};

struct ExtSubentrySolverNode {
  int32_t entry = -1;
  int32_t index = -1;
  uint8_t defined = 0;
  CombStorage<SExtSubentryRef> references;

  ExtSubentrySolverNode& operator=(const ExtSubentrySolverNode&) = delete;
};

class ExtSubentrySolver : public StrBinTree {
 public:
  ExtSubentrySolver() = default;

  // The id defines entry `entry` of index `index`: 0, 21012 (it cannot be
  // entered) or 21013 (already defined).
  [[nodiscard]] int32_t define_entry(const uint8_t* id, uint32_t length, int32_t index,
                                     int32_t entry);
  // A reference to the id (defined now or later); node receives the id's
  // node number. 0, 21012 (the id cannot be entered) or 2001 (the
  // reference cannot be kept).
  [[nodiscard]] int32_t add_subentry(const uint8_t* id, uint32_t length, bool scriptable,
                                     int32_t name, int32_t start, int32_t& node);
  // Closes the references of that name under node at end.
  void close_subentry(int32_t name, int32_t node, int32_t end);

  uint32_t get_node_count() const { return nodes_.get_count(); }
  const ExtSubentrySolverNode& get_solver_node(uint32_t n) const { return nodes_[n]; }

 private:
  // The id's node (made when new), or -1.
  int32_t node_of(const uint8_t* id, uint32_t length);

  CombStorage<ExtSubentrySolverNode> nodes_{8};
};
