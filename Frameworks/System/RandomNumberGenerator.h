// Random numbers over the C library's rand, with a time-based seed and a
// 32-bit combiner.
//
// The generator has no state of its own: it seeds and draws from the C
// library's process-wide generator, so every RandomNumberGenerator (and any
// other caller of rand) shares one sequence. Thread safety: as the C
// library's rand; callers that need a reproducible sequence seed it with
// init_seed and draw from one thread.
#pragma once

#include <cstdint>

class RandomNumberGenerator {
 public:
  // Seeds like init_random.
  RandomNumberGenerator();
  ~RandomNumberGenerator() = default;

  // Seeds the C library's generator with shuffle(current time in seconds).
  void init_random();
  // Seeds the C library's generator with seed as given.
  void init_seed(uint32_t seed);

  // y = x ^ 1; y ^= rotl(y, 3); y ^= rotl(y, 5); returns y ^ rotl(y, 7)
  // (32-bit rotations).
  static uint32_t shuffle(uint32_t x);

  // Three draws a, b, c of rand, in that order, combined as
  // (a << 15) | (b & 0x7FFF) | (c << 30), in 32 bits.
  uint32_t next_number();
};
