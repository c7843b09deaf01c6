// Rectangle geometry: distances, containment, intersection and merging.
#include <gtest/gtest.h>

#include <climits>

#include "ZTM/Foundation/ArrayAdaptor.h"
#include "ZTM/Foundation/RectangleUtils.h"

using ZTM::Foundation::Rectangle;
using ZTM::Foundation::RectangleUtils;

// Checks the integer geometry with small cases whose results can be worked out by hand. A
// rectangle is given as x, y, width and height. The point test counts the right and bottom edges
// as inside, while an intersection needs a shared area. intersect and merge write their result
// into the first argument, so the checks read that argument after the call.
TEST(Rectangle, EmptinessAndEquality) {
  EXPECT_TRUE(Rectangle().isEmpty());
  EXPECT_FALSE(Rectangle(0, 0, 0, 5).isEmpty()) << "only one size 0 is not empty";
  EXPECT_FALSE(Rectangle(0, 0, -1, -1).isEmpty());
  Rectangle r(1, 2, 3, 4);
  EXPECT_NE(r, Rectangle(1, 2, 4, 3));
  r.zero();
  EXPECT_EQ(r, Rectangle());
  EXPECT_EQ(RectangleUtils::area(Rectangle(0, 0, 7, 3)), 21);
}

TEST(RectangleUtils, SquaredDistances) {
  struct Case {
    Rectangle r;
    int px, py;
    unsigned int distance;
  };
  // The result is the sum of the squared gaps on both axes, a gap being 0 within the rectangle's
  // span. In the last case the gap is 70000 - 10 = 69990, whose square, 4898600100, no longer fits
  // 32 bits.
  const Case cases[] = {
      {{10, 0, 10, 10}, 5, 5, 25},     // left of it
      {{10, 0, 10, 10}, 12, 5, 0},     // inside
      {{10, 0, 10, 10}, 25, 15, 50},   // below right: 25 + 25
      {{10, 0, 10, 10}, 20, 10, 0},    // on the far corner
      {{10, 10, 10, 10}, 15, 0, 100},  // above
      {{0, 0, 0, 0}, 3, 4, 25},
      // Far apart: the square saturates instead of wrapping.
      {{INT_MIN, INT_MIN, 0, 0}, INT_MAX, INT_MAX, 0xFFFFFFFFu},
      {{0, 0, 10, 10}, 70000, 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.px) + "," + std::to_string(c.py));
    EXPECT_EQ(RectangleUtils::getDistance(c.r, c.px, c.py), c.distance);
  }

  ZTM::Foundation::VectorArray<Rectangle> list;
  // An empty list gives the largest value, which no rectangle's distance can exceed.
  EXPECT_EQ(RectangleUtils::getDistance(list, 0, 0), 0xFFFFFFFFu);
  list.setCount(2);
  list.getItem(0) = Rectangle(10, 0, 10, 10);
  list.getItem(1) = Rectangle(0, 8, 2, 2);
  // The second rectangle spans x 0 to 2 and y 8 to 10, so the point is 3 away on each axis.
  EXPECT_EQ(RectangleUtils::getDistance(list, 5, 5), 18u) << "the smaller of 25 and 9 + 9";
}

TEST(RectangleUtils, Containment) {
  const Rectangle r(0, 0, 10, 10);
  struct PointCase {
    int x, y;
    bool inside;
  };
  // With both edges inside, a width of 10 accepts the eleven positions 0 to 10.
  const PointCase points[] = {{10, 10, true}, {0, 0, true},  {11, 5, false},
                              {5, -1, false}, {5, 10, true}, {-1, 0, false}};
  for (const PointCase& p : points)
    EXPECT_EQ(RectangleUtils::contains(r, p.x, p.y), p.inside) << p.x << "," << p.y;
  // The point lies far to the left, but a 32-bit INT_MIN - INT_MAX would wrap to 1 and seem to be
  // within the width.
  EXPECT_FALSE(RectangleUtils::contains(Rectangle(INT_MAX, 0, 10, 10), INT_MIN, 0));

  struct RectCase {
    Rectangle outer, inner;
    bool contained;
  };
  // The inner rectangle's last column is what counts: 5 + 6 - 1 = 10 is accepted, 5 + 7 - 1 = 11
  // is not. An empty inner rectangle is contained even when it lies far outside.
  const RectCase rects[] = {
      {{0, 0, 10, 10}, {5, 5, 5, 5}, true},
      {{0, 0, 10, 10}, {5, 5, 6, 5}, true},  // the right edge is part of the point test
      {{0, 0, 10, 10}, {5, 5, 7, 5}, false},
      {{0, 0, 10, 10}, {50, 50, 0, 0}, true},  // an empty inner rectangle
      {{0, 0, 0, 0}, {0, 0, 1, 1}, false},     // nothing is in an empty one
      {{0, 0, 10, 10}, {-1, 0, 2, 2}, false},
  };
  for (const RectCase& c : rects) {
    SCOPED_TRACE(std::to_string(c.inner.x) + "," + std::to_string(c.inner.width));
    EXPECT_EQ(RectangleUtils::contains(c.outer, c.inner), c.contained);
  }
}

TEST(RectangleUtils, IntersectAndMerge) {
  Rectangle a(0, 0, 10, 10);
  // A failed intersection returns false and must leave its first argument as it was.
  EXPECT_FALSE(RectangleUtils::intersect(a, Rectangle(10, 0, 5, 5))) << "touching only";
  EXPECT_EQ(a, Rectangle(0, 0, 10, 10));
  // The second rectangle spans y from -5 to 5, so y 0 to 5 and x 5 to 10 remain.
  EXPECT_TRUE(RectangleUtils::intersect(a, Rectangle(5, -5, 10, 10)));
  EXPECT_EQ(a, Rectangle(5, 0, 5, 5));

  Rectangle m(0, 0, 2, 2);
  RectangleUtils::merge(m, Rectangle(5, 6, 1, 1));
  EXPECT_EQ(m, Rectangle(0, 0, 6, 7));
  Rectangle withEmpty(4, 4, 2, 2);
  // The empty rectangle still has its corner at (0, 0), so the union stretches from there to (6,
  // 6).
  RectangleUtils::merge(withEmpty, Rectangle());
  EXPECT_EQ(withEmpty, Rectangle(0, 0, 6, 6)) << "an empty rectangle takes part";
}
