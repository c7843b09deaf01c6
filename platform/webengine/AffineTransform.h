// A 2D affine transformation: x' = a x + c y + e, y' = b x + d y + f.
#pragma once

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
  bool isIdentity() const { return *this == AffineTransform{}; }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace WebCore
