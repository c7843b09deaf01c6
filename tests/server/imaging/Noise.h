// The pseudo-random bytes of the imaging tests, the same as the generator
// `noise` of tests/oracles/greyimage.py: xorshift32 started from
// seed * 2654435761 + 1, each byte the top 8 bits of the state.
#pragma once

#include <cstdint>
#include <vector>

namespace imagingtest {

inline std::vector<uint8_t> noise(uint32_t seed, size_t count) {
  uint32_t x = seed * 2654435761u + 1;
  std::vector<uint8_t> out(count);
  for (uint8_t& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

}  // namespace imagingtest
