// The floats of one block formatting context, in the coordinates of the
// block that starts it (its border box). Every block inside the context
// narrows its lines by them and clears them through the same list.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/webengine/RenderStyle.h"

namespace WebCore {

class FloatingObjects {
 public:
  struct FloatRect {
    float left, top, right, bottom;  // the margin box
    bool rightSide;
  };

  // Where a float of that margin-box size goes: at or below y, not above
  // an earlier float, on its side of the band [lineLeft, lineRight), moved
  // down until it fits beside the floats already there (or below them
  // all). Returns false when the context holds too many floats.
  bool place(float width, float height, float y, bool right, float lineLeft, float lineRight,
             float& x, float& top);
  // The band left free at y by the floats of each side; with a bottom, the
  // narrowest over [y, bottom), which a box that avoids floats keeps to.
  float leftOffset(float y, float lineLeft) const { return leftOffset(y, y, lineLeft); }
  float rightOffset(float y, float lineRight) const { return rightOffset(y, y, lineRight); }
  float leftOffset(float y, float bottom, float lineLeft) const;
  float rightOffset(float y, float bottom, float lineRight) const;
  // The bottom of the floats a box with that clear value must go below
  // (negative infinity when none).
  float clearance(EClear clear) const;
  float lowestBottom() const { return clearance(EClear::Both); }
  // The nearest float bottom below y among the floats beside y (or beside
  // [y, bottom)), where the band may widen (infinity when there is none).
  float nextBottomBelow(float y) const { return nextBottomBelow(y, y); }
  float nextBottomBelow(float y, float bottom) const;
  bool empty() const { return floats_.empty(); }
  size_t size() const { return floats_.size(); }
  // Moves the floats from index on down by dy (a block placed lower than
  // it was laid out, its margins collapsed with its first child's).
  void shift(size_t from, float dy) {
    for (size_t i = from; i < floats_.size(); ++i) floats_[i].top += dy, floats_[i].bottom += dy;
  }
  // Whether one of the first count floats ends below y.
  bool endBelow(size_t count, float y) const {
    for (size_t i = 0; i < count && i < floats_.size(); ++i)
      if (floats_[i].bottom > y) return true;
    return false;
  }
  const std::vector<FloatRect>& floats() const { return floats_; }
  // Forgets the floats placed after the first count (a line handed them on
  // to the next).
  void truncate(size_t count) {
    if (count < floats_.size()) floats_.resize(count);
  }

 private:
  // Whether the float stands beside some part of [y, bottom) (beside y
  // when bottom is not below it).
  // (A float of no width narrows no band, as browsers have it.)
  static bool beside(const FloatRect& f, float y, float bottom) {
    return f.right > f.left && (f.top <= y ? y < f.bottom : f.top < bottom);
  }

  std::vector<FloatRect> floats_;
};

}  // namespace WebCore
