/*
 * Checks that set_rgb keeps the low 8 bits of each part and puts red lowest: 0x1FF, 0x100 and
 * 0xABC become FF, 00 and BC, hence 0xBC00FF.
 */
#include <gtest/gtest.h>

#include "Graphics2D/QLVColor.h"

namespace {

TEST(QLVColorTest, SetRgbPacksRedGreenBlueFromTheLowByte) {
  struct Case {
    uint32_t red, green, blue, value;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {1, 2, 3, 1 + 2 * 256 + 3 * 65536},
      {255, 255, 255, 0xFFFFFF},
      {0x1FF, 0x100, 0xABC, 0xBC00FF},  // only the low 8 bits count
  };
  for (const Case& c : cases) {
    QLVColor color;
    EXPECT_EQ(color.set_rgb(c.red, c.green, c.blue), c.value);
    EXPECT_EQ(color.get_value(), c.value);
  }
}

}  // namespace
