/*
 * Checks that 16- and 32-bit numbers read back as written in either byte order, and that a bounded
 * view answers with the caller's default or null when a field does not fit.
 */
#include <gtest/gtest.h>

#include <array>

#include "Foundation/BookBytes.h"

TEST(BookBytes, NumbersRoundTripInBothOrders) {
  std::array<uint8_t, 4> b{};
  for (const uint32_t v : {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x80000001u}) {
    BookBytes::put32(b.data(), v);
    EXPECT_EQ(BookBytes::get32(b.data()), v);
    EXPECT_EQ(BookBytes(b.data(), 4).u32(0), v);
    BookBytes::put32le(b.data(), v);
    EXPECT_EQ(BookBytes::get32le(b.data()), v);
    EXPECT_EQ(BookBytes::get32(b.data(), false), v);
    BookBytes::put32(b.data(), v, true);
    EXPECT_EQ(BookBytes::get32(b.data(), true), v);
  }
  // A round trip cannot tell which order was used; the first byte 0xAB pins the default as most
  // significant byte first.
  BookBytes::put16(b.data(), 0xABCD);
  EXPECT_EQ(b[0], 0xAB);
  EXPECT_EQ(BookBytes::get16(b.data()), 0xABCD);
}

TEST(BookBytes, FieldsPastTheEndAreAbsent) {
  const uint8_t bytes[6] = {'I', 'N', 'D', 'X', 0x01, 0x02};
  const BookBytes view(bytes, sizeof bytes);
  EXPECT_EQ(view.u16(4), 0x0102);
  EXPECT_EQ(view.u16(5, 7), 7);
  EXPECT_EQ(view.u32(3, 9), 9u);
  EXPECT_EQ(view.u32(0xFFFFFFFFFFFFFFFCull, 9), 9u);  // no wrap-around
  EXPECT_TRUE(view.matches(0, "INDX", 4));
  EXPECT_FALSE(view.matches(4, "INDX", 4));
  EXPECT_EQ(view.at(2, 4), bytes + 2);
  EXPECT_EQ(view.at(3, 4), nullptr);
  EXPECT_EQ(BookBytes(nullptr, 100).size(), 0u);
}
