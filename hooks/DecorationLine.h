// Underlines, overlines and line-throughs of neighbouring boxes drawn as one
// aligned line. A DecorationLine is the pending line of one decoration on
// the current line of text; handleAlignedDecoration merges each box's piece
// into it or draws it, through a DecorationCanvas (the engine's graphics
// context).
//
// States of a DecorationLine: empty (length exactly (0, 0)) or pending (a
// start point and an extent; minimum and maximum the line-through positions
// seen). Engine thread only.
#pragma once

#include <cairo.h>

#include "platform/webengine/HookInterfaces.h"

namespace WebCore {

struct DecorationPoint {
  float x = 0;
  float y = 0;
};

struct DecorationSize {
  float width = 0;
  float height = 0;
  bool isZero() const { return width == 0 && height == 0; }
};

// Where decorations are drawn: the engine's graphics context.
class DecorationCanvas {
 public:
  virtual ~DecorationCanvas() = default;
  virtual cairo_matrix_t transform() const = 0;
  virtual void setTransform(const cairo_matrix_t& transform) = 0;
  virtual void save() = 0;
  virtual void restore() = 0;
  // Draws a decoration line from one point to the other (user space).
  virtual void drawLine(DecorationPoint from, DecorationPoint to) = 0;
};

// Whether a transform keeps decorations mergeable: a scaled identity or a
// translation (a = d, b = c = 0), or a vertical rotation (a = d = 0,
// b = -c).
bool isScaledIdentityOrTranslationOrVerticalRotation(const cairo_matrix_t& m);

class DecorationLine {
 public:
  explicit DecorationLine(bool horizontal) : horizontal_(horizontal) {}

  // Starts a pending line at point (mapped through the canvas transform for
  // vertical text) with extent size.
  void update(DecorationPoint point, DecorationSize size, const DecorationCanvas& canvas,
              bool horizontal);
  // Empties the line.
  void update() { length_ = {}; }
  void extend(DecorationSize size) {
    length_.width += size.width;
    length_.height += size.height;
  }
  // Aligns the line with a new piece at coordinate value (y for horizontal
  // text, x for vertical): an underline keeps the lower position, an
  // overline the upper, a line-through the middle of all positions seen.
  void chooseCoordinateAndAlign(float value, ETextDecoration decoration);
  float meanLine(float value);
  static float maxLine(float a, float b) { return a > b ? a : b; }
  static float minLine(float a, float b) { return a < b ? a : b; }
  // Draws the pending line on canvas.
  void changeContextAndDraw(DecorationCanvas& canvas) const;

  float x() const { return x_; }
  float y() const { return y_; }
  bool horizontal() const { return horizontal_; }
  DecorationSize length() const { return length_; }
  bool isPending() const { return !length_.isZero(); }

 private:
  float x_ = 0, y_ = 0;
  bool horizontal_;
  DecorationSize length_;
  float minimum_ = 0, maximum_ = 0;
};

// Draws or merges one box's decoration piece (start, size) into line.
// horizontal: the box's text is horizontal; threshold: how far (whole
// pixels) positions may differ and still merge; deferred: the next box on the
// line continues the same decoration, so the line stays pending.
void handleAlignedDecoration(DecorationCanvas& canvas, DecorationPoint start, DecorationSize size,
                             DecorationLine& line, ETextDecoration decoration, bool horizontal,
                             int threshold, bool deferred);

// The merge threshold: the absolute body font size in whole pixels.
int decorationThreshold(float bodyFontSize);

}  // namespace WebCore
