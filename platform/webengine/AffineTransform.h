// A 2D affine transformation: x' = a x + c y + e, y' = b x + d y + f.
#pragma once

#include <cmath>

namespace WebCore {

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  // This transformation applied after other: (this * other)(p) =
  // this(other(p)).
  AffineTransform operator*(const AffineTransform& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
  }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // The point (x, y) transformed, in (mx, my).
  void map(double x, double y, double& mx, double& my) const {
    mx = a * x + c * y + e;
    my = b * x + d * y + f;
  }
  // The transformation that undoes this one; false (out untouched) when it
  // flattens the plane onto a line or a point.
  bool inverse(AffineTransform& out) const {
    const double det = a * d - b * c;
    if (!(det != 0) || !std::isfinite(det)) return false;
    out = {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
    return true;
  }
  bool isIdentity() const { return *this == AffineTransform{}; }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace WebCore
