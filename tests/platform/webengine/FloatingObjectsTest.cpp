// The float list of a block formatting context: placement beside and below
// earlier floats, the band left to lines, clearance and the count limit.
#include <gtest/gtest.h>

#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/FloatingObjects.h"

namespace WebCore {
namespace {

TEST(FloatingObjects, FloatsStackSideBySideThenMoveBelowWhenTheBandIsFull) {
  FloatingObjects floats;
  float x = 0, top = 0;
  ASSERT_TRUE(floats.place(120, 60, 0, false, 0, 300, x, top));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(top, 0);
  ASSERT_TRUE(floats.place(100, 40, 0, true, 0, 300, x, top));
  EXPECT_EQ(x, 200);
  // 80 px left beside both: a 90 px float goes below the shorter one.
  ASSERT_TRUE(floats.place(90, 10, 0, false, 0, 300, x, top));
  EXPECT_EQ(top, 40);
  EXPECT_EQ(x, 120);
  // Never above an earlier float, even when asked for y 0.
  ASSERT_TRUE(floats.place(10, 10, 0, true, 0, 300, x, top));
  EXPECT_EQ(top, 40);
  EXPECT_EQ(floats.leftOffset(5, 0), 120);
  EXPECT_EQ(floats.rightOffset(5, 300), 200);
  EXPECT_EQ(floats.leftOffset(70, 0), 0);
  EXPECT_EQ(floats.clearance(EClear::Left), 60);
  EXPECT_EQ(floats.clearance(EClear::Right), 50);
  EXPECT_EQ(floats.clearance(EClear::Both), 60);
  EXPECT_LT(floats.clearance(EClear::None), -1e30f);
}

TEST(FloatingObjects, AFloatWiderThanTheBandGoesBelowAllFloatsAndTheListIsBounded) {
  FloatingObjects floats;
  float x = 0, top = 0;
  ASSERT_TRUE(floats.place(50, 30, 0, false, 0, 100, x, top));
  ASSERT_TRUE(floats.place(500, 10, 0, false, 0, 100, x, top));
  EXPECT_EQ(top, 30);
  EXPECT_EQ(x, 0);
  for (size_t i = floats.floats().size(); i < kMaxFloatsPerContext; ++i)
    ASSERT_TRUE(floats.place(1, 1, 0, false, 0, 100, x, top));
  EXPECT_FALSE(floats.place(1, 1, 0, false, 0, 100, x, top));
}

// Floats that reach past each other (wider than a band of 10 px) leave a
// room of none beside them, where a float of no width, or less, still fits
// at their edge, as in Chromium; one of any width goes below. (A float of
// no width went below them.)
TEST(FloatingObjects, AFloatOfNoWidthFitsBesideFloatsThatFillTheBand) {
  const struct {
    bool right;
    float width;
    float x, top;
  } cases[] = {
      {false, 0, 26, 0},    // past the left float's right edge
      {true, 0, 10, 0},     // at the band's left edge, where the room of none lies
      {false, -10, 26, 0},  // a margin box of negative width
      {true, -10, 20, 0},   // its margin box ending there
      {false, 1, 10, 16},   // wider than none: below them
      {true, 1, 19, 16},
  };
  for (const auto& c : cases) {
    FloatingObjects floats;
    float x = 0, top = 0;
    // The band runs from 10 to 20; the first float reaches out of it.
    ASSERT_TRUE(floats.place(16, 16, 0, c.right, 10, 20, x, top));
    ASSERT_TRUE(floats.place(c.width, 5, 0, c.right, 10, 20, x, top));
    EXPECT_EQ(x, c.x) << c.right << " " << c.width;
    EXPECT_EQ(top, c.top) << c.right << " " << c.width;
  }
}

}  // namespace
}  // namespace WebCore
