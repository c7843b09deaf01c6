// DeferredWrite: a record of the dictionary markup whose data depend on
// where its text lands in the version-7 text stream. The entry start
// (DictionaryEntries.cpp) creates the records; the write hooks
// (DictionaryMarkup.cpp) complete them as the entry's content is written.
//
// The words mean, per list of HtmlParser:
//   short_ranges        node: the short element; entry, index; start and end:
//                       stream positions of its first content byte and after
//                       its content (-1 until seen)
//   subentry_starts     node: the subentry; entry, index; start: the entry's
//                       position, then the offset from it; tag: the
//                       subentry's column tag
//   scriptable_entries  node: the entry; entry, index; start: the entry's
//                       position; end: the stream position at its close
//   ext_subentries      node: the ext-subentry; entry: the solver's record of
//                       the extended entry; index: the ext-subentry name
//                       number; start: the stream position at its start tag
// Every word is -1 where not set.
#pragma once

#include <cstdint>
#include <vector>

struct DeferredWrite {
  int32_t node = -1;
  int32_t entry = -1;
  int32_t index = -1;
  int32_t start = -1;
  int32_t end = -1;
  int32_t tag = -1;
};

using DeferredWriteList = std::vector<DeferredWrite>;

// Room a freshly emptied list keeps.
inline constexpr uint32_t kDeferredWriteRoom = 6;

// Empties the list, keeping room for kDeferredWriteRoom records.
inline void f_clear_deferred_writes(DeferredWriteList& list) {
  list.clear();
  list.reserve(kDeferredWriteRoom);
}
