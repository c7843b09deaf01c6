// A position in one version's text: the 16-byte record that the link
// resolver, the page maps and the position map share.
//
// In memory only (it is never written to a file as a whole: the page maps
// and the position map write only the offset).
#pragma once

#include <cstdint>

struct Position {
  // Byte offset in the text of the version being built; all bits set when
  // unset.
  uint32_t offset = 0xFFFFFFFFu;
  // The version-8 fragment placement's mark: set once fragment and
  // fragment_offset were recorded.
  uint8_t flag = 0;
  // Version 8: sequence number of the fragment holding the position; -1
  // when unset.
  int32_t fragment = -1;
  // Version 8: byte offset inside that fragment; -1 when unset.
  int32_t fragment_offset = -1;

  // All four fields compare.
  bool operator==(const Position& other) const = default;
};

static_assert(sizeof(Position) == 16, "the position record is 16 bytes");
