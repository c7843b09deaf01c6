// CSS 2D transforms as matrices: the functions of a transform value
// (matrix, translate, scale, rotate, skew and their one-axis forms, angles
// in deg, rad, grad or turn) multiplied in order.
#pragma once

#include "platform/webengine/AffineTransform.h"

namespace WebCore {

struct CSSValue;

struct FloatPointD {
  double x = 0, y = 0;
};

// The matrix of a transform value; "none" is the identity. Percentages of
// translations are of the box's width and height. Functions of other
// kinds (3D, perspective) leave the matrix as it is.
AffineTransform transformMatrix(const CSSValue& value, double boxWidth = 0, double boxHeight = 0);

// The transformation of a box whose transform applies around the origin
// (ox, oy) in the box's own coordinates.
AffineTransform transformAroundOrigin(const AffineTransform& transform, double ox, double oy);

// The point of a box of the given size that a transform-origin value names,
// in the box's own coordinates: keywords, pixel lengths or percentages of
// the box, one or two of them (a third, the depth, plays no part in a 2D
// transform). A missing or malformed value is the centre.
FloatPointD transformOriginPoint(const CSSValue* origin, double boxWidth, double boxHeight);

}  // namespace WebCore
