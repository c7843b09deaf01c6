// Widths on the layout grid of 1/64 px, on which lines are fitted.
#pragma once

#include <cmath>

namespace WebCore {

// A text's width rounded up to a whole layout unit (within float error), as
// a line and a content-sized box count each text's piece on a line.
inline float ceilToLayoutUnit(float width) {
  return std::ceil(width * 64 - 0.01f) / 64;
}

// A length cut down to the layout units it takes (within float error), as a
// box's margins, borders and padding count on a line.
inline float floorToLayoutUnit(float length) {
  return std::floor(length * 64 + 0.01f) / 64;
}

}  // namespace WebCore
