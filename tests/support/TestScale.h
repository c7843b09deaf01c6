// Repetition counts of the long sweeps. The sanitizer builds run the same
// cases with fewer repetitions: a random sweep draws fewer samples, a bulk
// test fills fewer elements (never fewer than a case needs).
#pragma once

#include <cstdint>

namespace test_scale {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// n in a plain build; n / divisor (at least floor) under a sanitizer.
constexpr uint32_t repetitions(uint32_t n, uint32_t divisor = 10, uint32_t floor = 1) {
  if (!kSanitized) return n;
  const uint32_t fewer = n / divisor;
  return fewer < floor ? floor : fewer;
}

}  // namespace test_scale
