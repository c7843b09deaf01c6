// Geometry of Rectangles. Edges are part of a rectangle: the point test
// accepts x from r.x to r.x + r.width and y from r.y to r.y + r.height, both
// included. Sums are taken in 64 bits, so no coordinate overflows.
#pragma once

#include "ZTM/Foundation/IArray.h"
#include "ZTM/Foundation/Rectangle.h"

namespace ZTM {
namespace Foundation {

class RectangleUtils {
 public:
  // Squared distance from the point to the rectangle: 0 inside and on the
  // edges; 0xFFFFFFFF at the most (farther points answer that too).
  static unsigned int getDistance(const Rectangle& r, int px, int py);
  // The smallest distance over the rectangles; 0xFFFFFFFF for none.
  static unsigned int getDistance(const IArray<Rectangle>& rs, int px, int py);
  static bool contains(const Rectangle& r, int px, int py);
  // width × height.
  static int area(const Rectangle& r);
  // `a` becomes the overlap of both and true is answered; false and `a`
  // unchanged when they do not overlap (touching edges do not).
  static bool intersect(Rectangle& a, const Rectangle& b);
  // `a` becomes the bounding box of both; empty rectangles take part.
  static void merge(Rectangle& a, const Rectangle& b);
  // An empty `inner` is always contained, nothing is in an empty `outer`;
  // otherwise inner's top-left point and its last pixel (x + width - 1,
  // y + height - 1) must pass the point test.
  static bool contains(const Rectangle& outer, const Rectangle& inner);
};

}  // namespace Foundation
}  // namespace ZTM
