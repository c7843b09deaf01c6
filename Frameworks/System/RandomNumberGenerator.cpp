/*
 * Seeds and draws from the C library's rand, packing three draws into each 32-bit number.
 */
#include "System/RandomNumberGenerator.h"

#include <bit>
#include <cstdlib>
#include <ctime>

RandomNumberGenerator::RandomNumberGenerator() {
  init_random();
}

void RandomNumberGenerator::init_random() {
  std::srand(shuffle(static_cast<uint32_t>(std::time(nullptr))));
}

void RandomNumberGenerator::init_seed(uint32_t seed) {
  std::srand(seed);
}

uint32_t RandomNumberGenerator::shuffle(uint32_t x) {
  uint32_t y = x ^ 1u;
  y ^= std::rotl(y, 3);
  y ^= std::rotl(y, 5);
  return y ^ std::rotl(y, 7);
}

uint32_t RandomNumberGenerator::next_number() {
  // Separate statements fix the order of the draws; inside one expression it would be unspecified,
  // and a seeded sequence could change.
  const uint32_t a = static_cast<uint32_t>(std::rand());
  const uint32_t b = static_cast<uint32_t>(std::rand());
  const uint32_t c = static_cast<uint32_t>(std::rand());
  return (a << 15) | (b & 0x7FFFu) | (c << 30);
}
