// The converter's one source of random numbers: a per-process engine seeded
// once from std::random_device, so that conversions started in the same
// second differ and no thread shares the C library's rand() state.
// Thread safety: every call takes the engine's own lock.
#pragma once

#include <cstdint>

// A uniformly drawn 32-bit value.
uint32_t f_random_u32();
// A value drawn uniformly from 0 .. bound - 1 (0 when bound is 0).
uint32_t f_random_below(uint32_t bound);
