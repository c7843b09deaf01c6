#include "platform/webengine/FloatingObjects.h"

#include <algorithm>
#include <limits>

#include "platform/webengine/EngineLimits.h"

namespace WebCore {

float FloatingObjects::leftOffset(float y, float bottom, float lineLeft) const {
  float edge = lineLeft;
  for (const FloatRect& f : floats_)
    if (!f.rightSide && beside(f, y, bottom)) edge = std::max(edge, f.right);
  return edge;
}

float FloatingObjects::rightOffset(float y, float bottom, float lineRight) const {
  float edge = lineRight;
  for (const FloatRect& f : floats_)
    if (f.rightSide && beside(f, y, bottom)) edge = std::min(edge, f.left);
  return edge;
}

float FloatingObjects::clearance(EClear clear) const {
  float bottom = -std::numeric_limits<float>::infinity();
  if (clear == EClear::None) return bottom;
  for (const FloatRect& f : floats_) {
    const bool counts = clear == EClear::Both || (clear == EClear::Right) == f.rightSide;
    if (counts) bottom = std::max(bottom, f.bottom);
  }
  return bottom;
}

float FloatingObjects::nextBottomBelow(float y, float bottom) const {
  float next = std::numeric_limits<float>::infinity();
  for (const FloatRect& f : floats_)
    if (beside(f, y, bottom) && f.bottom > y) next = std::min(next, f.bottom);
  return next;
}

bool FloatingObjects::place(float width, float height, float y, bool right, float lineLeft,
                            float lineRight, float& x, float& top) {
  if (floats_.size() >= kMaxFloatsPerContext) return false;
  // A float never goes above an earlier one.
  for (const FloatRect& f : floats_) y = std::max(y, f.top);
  for (;;) {
    const float l = leftOffset(y, lineLeft), r = rightOffset(y, lineRight);
    // The next float bottom below y, where the band may widen.
    const float next = nextBottomBelow(y);
    // A float wider than the room stays where no float narrows the room.
    // Floats reaching past each other leave a room of none, where one of
    // no width still fits, beside the one before it.
    const bool narrowed = l > lineLeft || r < lineRight;
    if (std::max(0.0f, r - l) >= width - 0.01f || !narrowed ||
        next == std::numeric_limits<float>::infinity()) {
      x = right ? std::max(l, r) - width : l;
      break;
    }
    y = next;
  }
  top = y;
  floats_.push_back({x, y, x + width, y + height, right});
  return true;
}

}  // namespace WebCore
