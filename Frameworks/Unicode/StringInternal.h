// Small helpers shared by the String source files. Internal to the Unicode
// folder.
#pragma once

#include <cstdint>

namespace string_internal {

// Largest text a String holds: positions are signed 32-bit (cursor -1 means
// "before the start"), so every byte offset must stay below 2^31.
constexpr uint32_t kMaxBytes = 0x7FFFFF00u;

// Folds 'A'-'Z' to 'a'-'z' unless the comparison is case sensitive. Whole
// code points are kept: characters above U+FFFF are never cut to 16 bits.
inline uint32_t fold_ascii(uint32_t c, bool case_sensitive) {
  if (!case_sensitive && c >= 0x41 && c <= 0x5A) return c + 32;
  return c;
}

inline uint32_t min_u32(uint32_t a, uint32_t b) {
  return a < b ? a : b;
}

}  // namespace string_internal
