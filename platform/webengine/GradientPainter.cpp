/*
 * Draws a linear or radial gradient into a new cairo image surface, which the caller owns.
 * createGradientImage sizes the surface and gets a pattern, in the box's own units, from
 * linearPattern or radialPattern. Both work out the length of a line or ray, have placeStops turn
 * the stop positions into shares of it, and let addStops map the range in use onto cairo's 0 to 1.
 * A null pattern means that the length is unusable, and the last stop's colour then fills the
 * surface.
 */
#include "platform/webengine/GradientPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace WebCore {

namespace {

constexpr double kMaxGradientPixels = 4 << 20;
constexpr double kPi = 3.14159265358979323846;

struct PlacedStop {
  double offset;  // along the line or ray, as a share of its length
  RGBA32 color;
  bool hint = false;
};

// a and b mixed as premultiplied colours, t of the way to b.
RGBA32 mix(RGBA32 a, RGBA32 b, double t) {
  const double alphaA = (a >> 24) / 255.0, alphaB = (b >> 24) / 255.0;
  const double alpha = alphaA + (alphaB - alphaA) * t;
  // With no alpha there is nothing to divide by below, so the result is plain transparent.
  if (alpha <= 0) return 0;
  RGBA32 out = static_cast<RGBA32>(std::lround(alpha * 255)) << 24;
  for (int shift : {16, 8, 0}) {
    // Weighting by alpha keeps an unseen colour from tinting the mix: opaque red halfway to fully
    // transparent blue gives 0x80FF0000, still pure red.
    const double ca = ((a >> shift) & 0xFF) * alphaA, cb = ((b >> shift) & 0xFF) * alphaB;
    const long c = std::lround(std::clamp((ca + (cb - ca) * t) / alpha, 0.0, 255.0));
    out |= static_cast<RGBA32>(c) << shift;
  }
  return out;
}

// Colour hints turned into stops: between its neighbours a hint's colours
// mix along the curve that passes half and half at the hint, drawn as
// short straight pieces.
std::vector<PlacedStop> expandHints(const std::vector<PlacedStop>& stops) {
  constexpr int kPieces = 16;
  std::vector<PlacedStop> out;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (!stops[i].hint) {
      out.push_back(stops[i]);
      continue;
    }
    // Relies on each hint having a stop on both sides in the list.
    const PlacedStop &before = stops[i - 1], &after = stops[i + 1];
    const double span = after.offset - before.offset;
    if (!(span > 0)) continue;
    const double at = (stops[i].offset - before.offset) / span;
    // A hint lying on a neighbour turns into a hard edge there: on the earlier stop, the whole
    // span takes the later colour. These two cases also keep log(at) finite and away from zero in
    // the division below.
    if (at <= 0) {
      out.push_back({before.offset, after.color});
      continue;
    }
    if (at >= 1) {
      out.push_back({after.offset, before.color});
      continue;
    }
    // Chosen so that at raised to it is 0.5. For a hint a quarter of the way, log 0.5 / log 0.25
    // is 0.5, and the piece at t = 0.25 mixes the colours half and half.
    const double exponent = std::log(0.5) / std::log(at);
    // Only the inner points are added; t = 0 and t = 1 are the neighbouring stops themselves.
    for (int k = 1; k < kPieces; ++k) {
      const double t = double(k) / kPieces;
      out.push_back(
          {before.offset + span * t, mix(before.color, after.color, std::pow(t, exponent))});
    }
  }
  return out;
}

// The stops' offsets for a line or ray of that length: the first at 0 and
// the last at 1 when not given, each at least the one before, and those
// without a position spread evenly between their positioned neighbours.
std::vector<PlacedStop> placeStops(const std::vector<GradientStop>& stops, double length) {
  const size_t n = stops.size();
  std::vector<PlacedStop> placed(n);
  std::vector<bool> known(n);
  for (size_t i = 0; i < n; ++i) {
    placed[i].color = stops[i].color;
    placed[i].hint = stops[i].hint;
    known[i] = stops[i].hasPosition;
    if (!known[i]) continue;
    const Length& p = stops[i].position;
    // On a line of 200, a length of 50 becomes 0.25, and 50 percent with an offset of 20 becomes
    // 0.5 + 0.1 = 0.6. On a line of no length, absolute parts count as 0.
    placed[i].offset = p.isPercent() ? p.value / 100 + (length > 0 ? p.offset / length : 0)
                                     : (length > 0 ? p.value / length : 0);
  }
  // Needs at least one stop; createGradientImage turns away fewer than two.
  if (!known[0]) placed[0].offset = 0, known[0] = true;
  if (!known[n - 1]) placed[n - 1].offset = 1, known[n - 1] = true;
  double highest = placed[0].offset;
  // A stop placed before an earlier one is pulled up to it, so 0.6 then 0.3 becomes 0.6 and 0.6.
  // This comes before the spreading, which needs ordered ends.
  for (size_t i = 0; i < n; ++i)
    if (known[i]) highest = placed[i].offset = std::max(placed[i].offset, highest);
  for (size_t i = 1; i < n;) {
    if (known[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (!known[j]) ++j;
    const double from = placed[i - 1].offset, to = placed[j].offset;
    // Two stops without positions between 0 and 0.9 land at 0.3 and 0.6. Both ends exist, because
    // the first and last stops were made known above.
    for (size_t k = i; k < j; ++k)
      placed[k].offset = from + (to - from) * double(k - i + 1) / double(j - i + 1);
    i = j;
  }
  // Hints go last, as their curve depends on the final offsets of both neighbours.
  return expandHints(placed);
}

// Alpha is passed apart from the colour so that a transparent stop can borrow a neighbour's red,
// green and blue.
void addStop(cairo_pattern_t* pattern, double offset, RGBA32 rgb, int alpha) {
  cairo_pattern_add_color_stop_rgba(pattern, std::clamp(offset, 0.0, 1.0),
                                    ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                    (rgb & 0xFF) / 255.0, alpha / 255.0);
}

// The stops on the pattern, their offsets mapped from [from, to]; a fully
// transparent stop is given each neighbour's colour on its side.
void addStops(cairo_pattern_t* pattern, const std::vector<PlacedStop>& stops, double from,
              double to) {
  // to must be greater than from: the repeating callers check it, and the others pass a range at
  // least 1 long.
  const double span = to - from;
  for (size_t i = 0; i < stops.size(); ++i) {
    const double offset = (stops[i].offset - from) / span;
    const RGBA32 c = stops[i].color;
    const int alpha = static_cast<int>(c >> 24);
    if (alpha != 0) {
      addStop(pattern, offset, c, alpha);
      continue;
    }
    // Adding the stop twice at one offset lets red, transparent, blue fade out as red and come in
    // as blue. At either end of the list both copies take the one neighbour's colour.
    const RGBA32 before =
        i > 0 ? stops[i - 1].color : (i + 1 < stops.size() ? stops[i + 1].color : c);
    const RGBA32 after = i + 1 < stops.size() ? stops[i + 1].color : before;
    addStop(pattern, offset, before, 0);
    addStop(pattern, offset, after, 0);
  }
}

double resolve(const Length& length, double base) {
  return length.isPercent() ? base * length.value / 100 + length.offset : length.value;
}

cairo_pattern_t* linearPattern(const GradientStyle& g, double w, double h) {
  // Angle 0 points up and 90 right, as y grows downwards. For a corner, the swapped w and h tilt
  // the line so that the middle colour passes through the other two corners: corner (1, 1) of a
  // 200 by 100 box gives about 26.6 degrees.
  const double angle =
      g.cornerX || g.cornerY ? std::atan2(g.cornerX * h, g.cornerY * w) : g.angle * kPi / 180;
  const double dx = std::sin(angle), dy = -std::cos(angle);
  // Makes the outermost corners fall exactly on 0 and 1: a 200 by 100 box has a line of 200 at 90
  // degrees and about 212 at 45.
  const double length = std::fabs(w * dx) + std::fabs(h * dy);
  const double startX = w / 2 - dx * length / 2, startY = h / 2 - dy * length / 2;
  std::vector<PlacedStop> stops = placeStops(g.stops, length);
  double from = 0, to = 1;
  // A repeating pattern covers just the first to the last stop. Otherwise the range is widened to
  // take in stops outside the line: with stops at -0.5 and 1, offset 0 maps to a third.
  if (g.repeating) {
    from = stops.front().offset, to = stops.back().offset;
    if (!(to - from > 1e-6)) return nullptr;
  } else {
    from = std::min(0.0, stops.front().offset), to = std::max(1.0, stops.back().offset);
  }
  cairo_pattern_t* pattern =
      cairo_pattern_create_linear(startX + dx * length * from, startY + dy * length * from,
                                  startX + dx * length * to, startY + dy * length * to);
  addStops(pattern, stops, from, to);
  cairo_pattern_set_extend(pattern, g.repeating ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  return pattern;
}

cairo_pattern_t* radialPattern(const GradientStyle& g, double w, double h) {
  const double cx = resolve(g.centerX, w), cy = resolve(g.centerY, h);
  const double left = std::fabs(cx), right = std::fabs(w - cx), top = std::fabs(cy),
               bottom = std::fabs(h - cy);
  const bool closest =
      g.extent == GradientStyle::ClosestSide || g.extent == GradientStyle::ClosestCorner;
  const double sideX = closest ? std::min(left, right) : std::max(left, right);
  const double sideY = closest ? std::min(top, bottom) : std::max(top, bottom);
  double rx = 0, ry = 0;
  switch (g.extent) {
    case GradientStyle::Explicit:
      rx = resolve(g.radiusX, w), ry = resolve(g.radiusY, h);
      if (g.circle) ry = rx;
      break;
    case GradientStyle::ClosestSide:
    case GradientStyle::FarthestSide:
      rx = sideX, ry = sideY;
      if (g.circle) rx = ry = closest ? std::min(sideX, sideY) : std::max(sideX, sideY);
      break;
    case GradientStyle::ClosestCorner:
    case GradientStyle::FarthestCorner:
      // A circle reaches the corner itself: sides 30 and 40 away give a radius of 50. For an
      // ellipse, a side at distance 0 leaves both radii 0, which ends in null below.
      if (g.circle) {
        rx = ry = std::hypot(sideX, sideY);
      } else if (sideX > 0 && sideY > 0) {
        // The side extent's shape through the corner at (sideX, sideY).
        rx = std::sqrt(2) * sideX, ry = std::sqrt(2) * sideY;
      }
      break;
  }
  // The negated comparisons turn away NaN as well as tiny radii, and keep rx / ry finite for the
  // matrix.
  if (!(rx > 1e-6) || !(ry > 1e-6) || !std::isfinite(rx) || !std::isfinite(ry)) return nullptr;
  std::vector<PlacedStop> stops = placeStops(g.stops, rx);
  double from = 0, to = 1;
  if (g.repeating) {
    // The ray starts at the centre, so the inner circle's radius must not go below 0.
    from = std::max(0.0, stops.front().offset), to = stops.back().offset;
    if (!(to - from > 1e-6)) return nullptr;
  } else {
    to = std::max(1.0, stops.back().offset);
  }
  cairo_pattern_t* pattern = cairo_pattern_create_radial(0, 0, rx * from, 0, 0, rx * to);
  addStops(pattern, stops, from, to);
  cairo_pattern_set_extend(pattern, g.repeating ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  // The ray runs along x; y is scaled to the ellipse.
  cairo_matrix_t m;
  // The matrix takes box points to pattern points, moving the centre to 0, 0 before stretching y.
  // With rx 100 and ry 50, a point 50 below the centre lands at distance 100, on the edge.
  cairo_matrix_init_scale(&m, 1, rx / ry);
  cairo_matrix_translate(&m, -cx, -cy);
  cairo_pattern_set_matrix(pattern, &m);
  return pattern;
}

}  // namespace

cairo_surface_t* createGradientImage(const GradientStyle& g, double width, double height) {
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height) ||
      g.stops.size() < 2)
    return nullptr;
  // The square root shares the reduction between both sides: 4096 by 4096 is four times the limit,
  // so the scale is 0.5 and the surface 2048 by 2048.
  const double scale = std::min(1.0, std::sqrt(kMaxGradientPixels / (width * height)));
  const int surfaceW = std::max(1, static_cast<int>(std::ceil(width * scale)));
  const int surfaceH = std::max(1, static_cast<int>(std::ceil(height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surfaceW, surfaceH);
  // cairo reports failure through an error surface, not a null pointer, and that surface is
  // released too.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  // Uses the rounded surface size, not scale, so that the box fills the surface exactly.
  cairo_scale(cr, surfaceW / width, surfaceH / height);
  cairo_pattern_t* pattern =
      g.radial ? radialPattern(g, width, height) : linearPattern(g, width, height);
  if (pattern) {
    cairo_set_source(cr, pattern);
    // The context holds its own reference on the pattern, so this one can go.
    cairo_pattern_destroy(pattern);
  } else {
    // A repeating gradient of no length, or a ray of none: its last colour.
    const RGBA32 c = g.stops.back().color;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
  }
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

}  // namespace WebCore
