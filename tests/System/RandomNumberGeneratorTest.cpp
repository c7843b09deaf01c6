/*
 * Checks the bit mixing against hand-worked values, then the seeded sequence against itself and
 * against a formula over std::rand. That formula ties the generator to rand's process-wide state,
 * so a stray draw between seeding and comparing would shift the results.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "System/RandomNumberGenerator.h"

namespace {

TEST(RandomNumberGeneratorTest, Shuffle) {
  // y = 1, 1 ^ 8 = 9, 9 ^ 0x120 = 0x129, 0x129 ^ 0x9480 = 0x95A9.
  EXPECT_EQ(RandomNumberGenerator::shuffle(0), 0x95A9u);
  EXPECT_EQ(RandomNumberGenerator::shuffle(1), 0u);
  // Bits rotated out at the top come back at the bottom.
  const uint32_t y = 0x80000001u ^ 1u;  // shuffle(0x80000001)
  // y is 0x80000000, so its top bit comes back as 4; the three steps give 0x80000004, 0x80000094
  // and 0x80004AD4.
  uint32_t expect = y ^ ((y << 3) | (y >> 29));
  expect ^= (expect << 5) | (expect >> 27);
  expect ^= (expect << 7) | (expect >> 25);
  EXPECT_EQ(RandomNumberGenerator::shuffle(0x80000001u), expect);
}

TEST(RandomNumberGeneratorTest, SeededSequenceRepeats) {
  RandomNumberGenerator rng;
  rng.init_seed(12345);
  uint32_t first[8];
  for (uint32_t& v : first) v = rng.next_number();
  rng.init_seed(12345);
  for (uint32_t v : first) EXPECT_EQ(rng.next_number(), v);
  rng.init_seed(12346);
  bool differs = false;
  for (uint32_t v : first) differs |= rng.next_number() != v;
  EXPECT_TRUE(differs);
}

TEST(RandomNumberGeneratorTest, CombinesThreeDrawsInOrder) {
  RandomNumberGenerator rng;
  std::srand(99);
  // Separate statements fix the order of the draws, which the operands of one expression would
  // not.
  const uint32_t a = static_cast<uint32_t>(std::rand());
  const uint32_t b = static_cast<uint32_t>(std::rand());
  const uint32_t c = static_cast<uint32_t>(std::rand());
  rng.init_seed(99);
  // Bits 0 to 16 of a land in bits 15 to 31, and the low two bits of c are ORed over the top two.
  EXPECT_EQ(rng.next_number(), (a << 15) | (b & 0x7FFFu) | (c << 30));
}

}  // namespace
