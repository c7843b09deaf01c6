/*
 * Turns parsed transform and transform-origin values into a matrix and a point. For a transform,
 * each function's arguments are reduced to plain numbers, made into one matrix and multiplied into
 * the result from left to right. For an origin, each component is first classified by axis and
 * unit, then assigned to x or y and scaled to the box. No state is kept between calls.
 */
#include "platform/webengine/TransformOperations.h"

#include <cmath>
#include <vector>

#include "platform/webengine/CSSValue.h"

namespace WebCore {

namespace {

// An argument in degrees for angles, pixels for lengths (a percentage of
// base), a plain number otherwise.
double argument(const CSSValue& a, double base) {
  double v = a.number;
  if (a.kind == CSSValue::Percentage) return base > 0 ? v * base / 100 : v;
  // A unit that is not an angle gives no value here, and the number is then used as written.
  if (a.kind == CSSValue::Dimension)
    if (const std::optional<double> angle = angleInDegrees(v, a.text)) return *angle;
  return v;
}

AffineTransform function(const CSSValue& f, double boxWidth, double boxHeight) {
  std::vector<const CSSValue*> args;
  for (const CSSValue& a : f.items)
    if (a.kind != CSSValue::Comma) args.push_back(&a);
  // A missing argument reads as 0, so translate(10px) moves nothing vertically and skew(10deg)
  // slants one axis only.
  auto arg = [&](size_t i, double base) { return i < args.size() ? argument(*args[i], base) : 0; };
  auto rad = [](double deg) { return deg * M_PI / 180; };
  // Names are compared exactly, so they must arrive in lower case. An unknown name, or a matrix
  // without six arguments, leaves n as the identity.
  const std::u16string_view name = f.text;
  AffineTransform n;
  if (name == u"translate")
    n.e = arg(0, boxWidth), n.f = arg(1, boxHeight);
  else if (name == u"translatex")
    n.e = arg(0, boxWidth);
  else if (name == u"translatey")
    n.f = arg(0, boxHeight);
  else if (name == u"scale")
    n.a = arg(0, 0), n.d = args.size() > 1 ? arg(1, 0) : arg(0, 0);
  else if (name == u"scalex")
    n.a = arg(0, 0);
  else if (name == u"scaley")
    n.d = arg(0, 0);
  else if (name == u"rotate" || name == u"rotatez") {
    // For 90deg this gives a = 0, b = 1, c = -1, d = 0, up to rounding.
    const double r = rad(arg(0, 0));
    n.a = std::cos(r), n.b = std::sin(r), n.c = -std::sin(r), n.d = std::cos(r);
  } else if (name == u"skew")
    n.c = std::tan(rad(arg(0, 0))), n.b = std::tan(rad(arg(1, 0)));
  else if (name == u"skewx")
    n.c = std::tan(rad(arg(0, 0)));
  else if (name == u"skewy")
    n.b = std::tan(rad(arg(0, 0)));
  else if (name == u"matrix" && args.size() == 6)
    n = {arg(0, 0), arg(1, 0), arg(2, 0), arg(3, 0), arg(4, 0), arg(5, 0)};
  return n;
}

// One component of a transform-origin: which axis a keyword ties it to
// (0 none, 1 horizontal, 2 vertical) and its place as a fraction of the
// box or, for a length, in pixels.
struct OriginComponent {
  int axis = 0;
  // The defaults describe the centre, which is why the keyword center sets no value and an axis
  // left unnamed falls in the middle.
  bool fraction = true;
  double value = 0.5;
  bool valid = false;
  bool keyword = false;
};

OriginComponent originComponent(const CSSValue& v) {
  OriginComponent c;
  if (v.kind == CSSValue::Ident) {
    const std::u16string_view k = v.text;
    c.valid = c.keyword = true;
    if (k == u"left")
      c.axis = 1, c.value = 0;
    else if (k == u"right")
      c.axis = 1, c.value = 1;
    else if (k == u"top")
      c.axis = 2, c.value = 0;
    else if (k == u"bottom")
      c.axis = 2, c.value = 1;
    else if (k != u"center")
      c.valid = false;
  } else if (v.kind == CSSValue::Percentage) {
    c.valid = true, c.value = v.number / 100;
  } else if ((v.kind == CSSValue::Dimension && v.text == u"px") ||
             (v.kind == CSSValue::Number && v.number == 0)) {
    // A bare number counts as a length only when it is 0; other numbers and units stay invalid.
    c.valid = true, c.fraction = false, c.value = v.number;
  }
  return c;
}

}  // namespace

FloatPointD transformOriginPoint(const CSSValue* origin, double boxWidth, double boxHeight) {
  const FloatPointD centre{boxWidth / 2, boxHeight / 2};
  if (!origin) return centre;
  std::vector<OriginComponent> parts;
  if (origin->kind == CSSValue::List) {
    for (const CSSValue& item : origin->items) parts.push_back(originComponent(item));
  } else {
    parts.push_back(originComponent(*origin));
  }
  if (parts.empty() || parts.size() > 3) return centre;
  // A third component is otherwise ignored, but it must still be valid or the whole value falls
  // back to the centre.
  for (const OriginComponent& p : parts)
    if (!p.valid) return centre;
  OriginComponent x, y;
  x.valid = y.valid = true;
  // A lone top or bottom sets y and anything else sets x: in a 100 by 40 box, top gives (50, 0).
  if (parts.size() == 1) {
    (parts[0].axis == 2 ? y : x) = parts[0];
  } else {
    const OriginComponent &a = parts[0], &b = parts[1];
    // Two keywords may come in either order ("top left"); a length or a
    // percentage holds the place it is written in.
    if (a.axis == 2 || b.axis == 1) {
      // Swapping needs two keywords on different axes, so "center left" is accepted while "top
      // 20px" and "left left" give the centre.
      if (a.axis == 1 || b.axis == 2 || !a.keyword || !b.keyword) return centre;
      x = b, y = a;
    } else {
      x = a, y = b;
    }
  }
  auto place = [](const OriginComponent& c, double size) {
    return c.fraction ? c.value * size : c.value;
  };
  return {place(x, boxWidth), place(y, boxHeight)};
}

AffineTransform transformMatrix(const CSSValue& value, double boxWidth, double boxHeight) {
  AffineTransform m;
  if (value.kind == CSSValue::List) {
    // The rightmost function acts on a point first, so reordering the factors changes the result.
    // Items that are not functions are skipped.
    for (const CSSValue& f : value.items)
      if (f.kind == CSSValue::Function) m = m * function(f, boxWidth, boxHeight);
  } else if (value.kind == CSSValue::Function) {
    m = function(value, boxWidth, boxHeight);
  }
  return m;
}

// The right factor moves the origin to zero, the transform acts there, and the left factor moves
// it back. With scale(2) around x = 50, the point 50 stays at 50 and 60 goes to 70.
AffineTransform transformAroundOrigin(const AffineTransform& transform, double ox, double oy) {
  return AffineTransform::translation(ox, oy) * transform * AffineTransform::translation(-ox, -oy);
}

}  // namespace WebCore
