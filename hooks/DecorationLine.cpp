/*
 * Joins the decoration pieces of neighbouring boxes into one line. handleAlignedDecoration starts
 * a pending line, extends it while positions stay within the threshold, or draws it and starts
 * again. Horizontal lines are kept in user space and vertical ones in device space, so the two are
 * drawn differently. Merging adds up extents without looking at gaps, so pieces are expected in
 * text order and adjoining.
 */
#include "hooks/DecorationLine.h"

#include <cmath>
#include <cstdlib>

namespace WebCore {

namespace {

DecorationPoint mapped(DecorationPoint point, const cairo_matrix_t& m) {
  double x = point.x, y = point.y;
  cairo_matrix_transform_point(&m, &x, &y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

void drawAtOnce(DecorationCanvas& canvas, DecorationPoint start, DecorationSize size) {
  canvas.drawLine(start, {start.x + size.width, start.y + size.height});
}

}  // namespace

// cairo's (xx, yx, xy, yy) are the affine (a, b, c, d).
bool isScaledIdentityOrTranslationOrVerticalRotation(const cairo_matrix_t& m) {
  // Translation isn't looked at. Scales of 2 and 2 pass, 2 and 1 don't; a quarter turn with yx 1
  // and xy -1 passes the second test.
  if (m.xx == m.yy && m.yx == 0 && m.xy == 0) return true;
  return m.xx == 0 && m.yx == -m.xy && m.yy == 0;
}

void DecorationLine::update(DecorationPoint point, DecorationSize size,
                            const DecorationCanvas& canvas, bool horizontal) {
  horizontal_ = horizontal;
  // Only the start is mapped; the extent stays in user space until changeContextAndDraw scales it.
  if (!horizontal) point = mapped(point, canvas.transform());
  x_ = point.x;
  y_ = point.y;
  minimum_ = maximum_ = horizontal ? y_ : x_;
  length_ = size;
}

// The midpoint of the extremes, not an average: positions 10, 14 and 11 give 12.
float DecorationLine::meanLine(float value) {
  minimum_ = minLine(minimum_, value);
  maximum_ = maxLine(maximum_, value);
  return (minimum_ + maximum_) / 2;
}

void DecorationLine::chooseCoordinateAndAlign(float value, ETextDecoration decoration) {
  // Lower means a larger y in horizontal text but a smaller x in vertical text, so minimum and
  // maximum swap roles.
  float& coordinate = horizontal_ ? y_ : x_;
  switch (decoration) {
    case UNDERLINE:
      coordinate = horizontal_ ? maxLine(coordinate, value) : minLine(coordinate, value);
      break;
    case OVERLINE:
      coordinate = horizontal_ ? minLine(coordinate, value) : maxLine(coordinate, value);
      break;
    case LINE_THROUGH:
      coordinate = meanLine(value);
      break;
    default:
      break;
  }
}

void DecorationLine::changeContextAndDraw(DecorationCanvas& canvas) const {
  const DecorationPoint start = {x_, y_};
  if (horizontal_) {
    drawAtOnce(canvas, start, length_);
    return;
  }
  // A vertical line's start is in device space: draw it untransformed, its
  // extent turned and scaled as the transform would.
  const cairo_matrix_t m = canvas.transform();
  const float s = static_cast<float>(m.yx != 0 ? m.yx : m.xx);
  const DecorationPoint end = {start.x + length_.height * s, start.y + length_.width * s};
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  canvas.save();
  canvas.setTransform(identity);
  canvas.drawLine(start, end);
  canvas.restore();
}

void handleAlignedDecoration(DecorationCanvas& canvas, DecorationPoint start, DecorationSize size,
                             DecorationLine& line, ETextDecoration decoration, bool horizontal,
                             int threshold, bool deferred) {
  const cairo_matrix_t m = canvas.transform();
  if (!isScaledIdentityOrTranslationOrVerticalRotation(m)) {
    drawAtOnce(canvas, start, size);
    return;
  }
  // Both coordinates are in the line's own space, so they compare directly. The difference is cut
  // to whole pixels: with threshold 16, 16.9 still merges and 17 starts a new line.
  const float lineCoordinate = horizontal ? line.y() : line.x();
  const float newCoordinate = horizontal ? start.y : mapped(start, m).x;
  if (!line.isPending()) {
    line.update(start, size, canvas, horizontal);
  } else if (std::abs(static_cast<int>(lineCoordinate - newCoordinate)) > threshold) {
    // Must come first, since update overwrites the pending start and extent.
    line.changeContextAndDraw(canvas);
    line.update(start, size, canvas, horizontal);
  } else {
    line.chooseCoordinateAndAlign(newCoordinate, decoration);
    line.extend(size);
  }
  if (deferred) return;
  line.changeContextAndDraw(canvas);
  line.update();
}

int decorationThreshold(float bodyFontSize) {
  return std::abs(static_cast<int>(bodyFontSize));
}

}  // namespace WebCore
