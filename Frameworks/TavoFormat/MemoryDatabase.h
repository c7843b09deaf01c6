// MemoryDatabase: names of the in-memory databases of the interactive
// content. Only the name rule lives here.
//
// Thread safety: stateless.
#pragma once

#include "Foundation/StrDescriptor.h"

class MemoryDatabase {
 public:
  // Longest safe name, in bytes.
  static constexpr uint32_t kMaxSafeName = 32;

  // safe becomes the first kMaxSafeName bytes of name at most, each byte
  // that is not an ASCII letter or digit replaced by "_". Returns 0 when at
  // least one letter or digit was kept; otherwise (and when memory runs
  // out) safe is emptied and the result is 1.
  [[nodiscard]] static int make_safe_name(const StrDescriptor& name, StrDescriptor& safe);
};
