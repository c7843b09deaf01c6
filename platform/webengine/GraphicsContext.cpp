/*
 * Draws shapes, lines, images and glyphs on a cairo context, keeping colours and stroke settings
 * in a stack of its own beside cairo's. Saving and restoring move both stacks in step, and
 * transparency layers build on that pair. Fills, strokes, images and glyphs each bracket their
 * cairo changes and leave the state as it was, whereas transforms and clips last until the
 * enclosing restore. Leftover paths are dropped before new ones are built, because cairo does not
 * save the path with its state.
 */
#include "platform/webengine/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace WebCore {

namespace {

// A quarter of an ellipse from the current point, centred at (cx, cy).
void ellipseArc(cairo_t* cr, double cx, double cy, const CornerRadius& r, double from, double to) {
  // With zero radii the centre is the corner itself, so a line reaches it; scaling by zero would
  // make the matrix singular.
  if (r.isZero()) {
    cairo_line_to(cr, cx, cy);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, r.width, r.height);
  cairo_arc(cr, 0, 0, 1, from, to);
  // The restore undoes the scaling but keeps the arc, since the path is not part of cairo's saved
  // state.
  cairo_restore(cr);
}

}  // namespace

// The tightest side sets one factor for all corners: on a width of 100, top radii of 80 and 40 add
// up to 120, so every radius is multiplied by 100/120.
void BorderRadii::constrain(double width, double height) {
  double factor = 1;
  auto fit = [&factor](double side, double sum) {
    if (sum > 0 && side < sum) factor = std::min(factor, side / sum);
  };
  fit(width, topLeft.width + topRight.width);
  fit(width, bottomLeft.width + bottomRight.width);
  fit(height, topLeft.height + bottomLeft.height);
  fit(height, topRight.height + bottomRight.height);
  if (factor >= 1) return;
  for (CornerRadius* r : {&topLeft, &topRight, &bottomLeft, &bottomRight}) {
    r->width *= factor;
    r->height *= factor;
  }
}

// Each corner loses the widths of the two borders that meet there, stopping at zero: a 10 x 10 top
// left radius inside a left border of 4 and a top border of 12 becomes 6 x 0, which counts as
// square.
BorderRadii BorderRadii::shrunk(double top, double right, double bottom, double left) const {
  auto inner = [](const CornerRadius& r, double horizontal, double vertical) {
    return CornerRadius{std::max(0.0, r.width - horizontal), std::max(0.0, r.height - vertical)};
  };
  return {inner(topLeft, left, top), inner(topRight, right, top), inner(bottomLeft, left, bottom),
          inner(bottomRight, right, bottom)};
}

void addRoundedRectPath(cairo_t* cr, const RectD& rect, const BorderRadii& radii) {
  if (radii.isZero()) {
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    return;
  }
  const double x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  // A radius with only one side zero must lose the other too: a top right radius of 6 x 0 would
  // stop the top edge 6 short of the corner and cut it off diagonally.
  auto zeroed = [](const CornerRadius& r) { return r.isZero() ? CornerRadius{} : r; };
  const CornerRadius tl = zeroed(radii.topLeft), tr = zeroed(radii.topRight),
                     br = zeroed(radii.bottomRight), bl = zeroed(radii.bottomLeft);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x0 + tl.width, y0);
  cairo_line_to(cr, x1 - tr.width, y0);
  // Cairo's angles grow towards positive y, clockwise on screen, so -90 degrees is the top and the
  // outline runs clockwise from the top left.
  ellipseArc(cr, x1 - tr.width, y0 + tr.height, tr, -M_PI / 2, 0);
  cairo_line_to(cr, x1, y1 - br.height);
  ellipseArc(cr, x1 - br.width, y1 - br.height, br, 0, M_PI / 2);
  cairo_line_to(cr, x0 + bl.width, y1);
  ellipseArc(cr, x0 + bl.width, y1 - bl.height, bl, M_PI / 2, M_PI);
  cairo_line_to(cr, x0, y0 + tl.height);
  ellipseArc(cr, x0 + tl.width, y0 + tl.height, tl, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

GraphicsContext::GraphicsContext(cairo_t* cr) : cr_(cr) {}

void GraphicsContext::save() {
  // The state is kept even with painting disabled, so colours still come back on restore.
  stack_.push_back(state_);
  if (cr_) cairo_save(cr_);
}

void GraphicsContext::restore() {
  if (stack_.empty()) return;  // unbalanced: cairo's own stack stays intact
  state_ = stack_.back();
  stack_.pop_back();
  if (cr_) cairo_restore(cr_);
}

void GraphicsContext::translate(double x, double y) {
  if (cr_) cairo_translate(cr_, x, y);
}

void GraphicsContext::scale(double sx, double sy) {
  // A zero scale would make the matrix singular, which puts cairo into an
  // error state for good.
  if (cr_ && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy)) cairo_scale(cr_, sx, sy);
}

void GraphicsContext::rotate(double radians) {
  if (cr_ && std::isfinite(radians)) cairo_rotate(cr_, radians);
}

void GraphicsContext::concatCTM(const AffineTransform& t) {
  if (!cr_) return;
  cairo_matrix_t m{t.a, t.b, t.c, t.d, t.e, t.f};
  // The inversion only tests for a singular matrix, which is ignored. It overwrites m on success,
  // hence the rebuild below.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
  m = cairo_matrix_t{t.a, t.b, t.c, t.d, t.e, t.f};
  cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::getCTM() const {
  if (!cr_) return {};
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // The order matches cairo's: x' = a*x + c*y + e and y' = b*x + d*y + f.
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void GraphicsContext::setCTM(const AffineTransform& t) {
  if (!cr_) return;
  cairo_matrix_t m{t.a, t.b, t.c, t.d, t.e, t.f}, probe = m;
  if (cairo_matrix_invert(&probe) != CAIRO_STATUS_SUCCESS) return;
  cairo_set_matrix(cr_, &m);
}

void GraphicsContext::clip(const IntRect& rect) {
  if (!cr_) return;
  cairo_new_path(cr_);
  // Cairo accepts negative sizes and would clip to the area on the other side of x or y; clamped
  // to zero, such a rectangle clips everything away.
  cairo_rectangle(cr_, rect.x, rect.y, std::max(0, rect.width), std::max(0, rect.height));
  cairo_clip(cr_);
}

void GraphicsContext::clipRoundedRect(const RectD& rect, const BorderRadii& radii) {
  if (!cr_) return;
  cairo_new_path(cr_);
  if (rect.isEmpty())
    cairo_rectangle(cr_, rect.x, rect.y, 0, 0);
  else
    addRoundedRectPath(cr_, rect, radii);
  cairo_clip(cr_);
}

void GraphicsContext::clipOut(const IntRect& rect) {
  if (!cr_) return;
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  cairo_new_path(cr_);
  // Under the even-odd rule, points in both the current extents and rect count twice and drop out.
  // Parts of rect beyond the extents are already excluded by the existing clip.
  cairo_rectangle(cr_, x1, y1, x2 - x1, y2 - y1);
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  const cairo_fill_rule_t rule = cairo_get_fill_rule(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr_);
  // Put back by hand, because a cairo_save and cairo_restore pair would also undo the new clip.
  cairo_set_fill_rule(cr_, rule);
}

void GraphicsContext::setShouldAntialias(bool antialias) {
  if (cr_) cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void GraphicsContext::beginTransparencyLayer(float opacity) {
  // Saved before the group is pushed, so the end must pop the group first and restore afterwards.
  save();
  layerOpacity_.push_back(std::clamp(opacity, 0.0f, 1.0f));
  if (cr_) cairo_push_group(cr_);
}

void GraphicsContext::endTransparencyLayer() {
  // An unmatched end returns before restore, so it cannot pop a state that some other save pushed.
  if (layerOpacity_.empty()) return;
  const float opacity = layerOpacity_.back();
  layerOpacity_.pop_back();
  if (cr_) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, opacity);
  }
  restore();
}

// Needs a non-null cr_, which each caller checks first.
void GraphicsContext::setSource(Color color) {
  cairo_set_source_rgba(cr_, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                        color.alpha() / 255.0);
}

void GraphicsContext::fillRect(const RectD& rect, Color color) {
  if (!cr_ || !color.isVisible() || rect.isEmpty()) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  setSource(color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::fillRoundedRect(const RectD& rect, const BorderRadii& radii, Color color) {
  if (!cr_ || !color.isVisible() || rect.isEmpty()) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  addRoundedRectPath(cr_, rect, radii);
  setSource(color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

// Takes its width from the argument; of the state only the stroke colour is used, not the
// thickness or style.
void GraphicsContext::strokeRect(const RectD& rect, double lineWidth) {
  if (!cr_ || !state_.stroke.isVisible() || lineWidth <= 0) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  cairo_set_line_width(cr_, lineWidth);
  setSource(state_.stroke);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::drawLine(const IntPoint& from, const IntPoint& to) {
  if (!cr_ || state_.style == NoStroke || !state_.stroke.isVisible()) return;
  const double width = std::max(1.0f, state_.thickness);
  double x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
  // A line of odd whole width along a pixel row or column is centred on
  // the pixels' middle so that it covers them fully.
  if (std::fmod(width, 2.0) == 1.0) {
    // A vertical line at x = 10 of width 3 is centred on 10.5 and covers 9 to 12; at width 2 it
    // stays on 10 and covers 9 to 11.
    if (from.x == to.x) x1 += 0.5, x2 += 0.5;
    if (from.y == to.y) y1 += 0.5, y2 += 0.5;
  }
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_set_line_width(cr_, width);
  setSource(state_.stroke);
  if (state_.style == DottedStroke) {
    const double dash[] = {width, width};
    cairo_set_dash(cr_, dash, 2, 0);
  } else if (state_.style == DashedStroke) {
    const double dash[] = {3 * width, 3 * width};
    cairo_set_dash(cr_, dash, 2, 0);
  }
  // Butt caps keep the dash lengths exact; square caps would add half a width at each end and
  // close the gaps of a dotted line.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

// Here y is the top of the band, not its middle, and the stroke style is not consulted.
void GraphicsContext::drawLineForText(double x, double y, double width) {
  if (width <= 0) return;
  const double thickness = std::max(1.0f, state_.thickness);
  fillRect(RectD{x, y, width, thickness}, state_.stroke);
}

void GraphicsContext::drawImage(cairo_surface_t* image, const RectD& dest, const RectD& source,
                                bool nearest) {
  if (!cr_ || !image || dest.isEmpty() || source.isEmpty()) return;
  // Cairo's errors stick: a failed surface used as source would stop all later drawing on the
  // context.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, dest.x, dest.y, dest.width, dest.height);
  cairo_clip(cr_);
  cairo_translate(cr_, dest.x, dest.y);
  // Clipping came first, in dest's own coordinates. A 50 x 20 source in a 100 x 40 dest is scaled
  // by 2, its top left at dest's.
  cairo_scale(cr_, dest.width / source.width, dest.height / source.height);
  // The source rectangle as a surface of its own, so that the filter
  // never reaches pixels outside it.
  cairo_surface_t* part =
      cairo_surface_create_for_rectangle(image, source.x, source.y, source.width, source.height);
  cairo_set_source_surface(cr_, part, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr_);
  // Padding repeats the edge pixels, so smoothing does not fade the borders into transparency. The
  // pattern belongs to the context and is not destroyed here.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, nearest ? CAIRO_FILTER_NEAREST : imageFilter_);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(part);
}

cairo_surface_t* paintAlphaMask(int x0, int y0, int w, int h,
                                const std::function<void(cairo_t*)>& draw, int scale) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    // Cairo reports failure through an error surface rather than null.
    cairo_surface_destroy(mask);
    return nullptr;
  }
  cairo_t* maskContext = cairo_create(mask);
  if (scale > 1) cairo_scale(maskContext, 1.0 / scale, 1.0 / scale);
  // Applied to points before the scaling: with scale 4 and x0 = 40, draw's x = 48 lands on mask
  // pixel 2.
  cairo_translate(maskContext, -x0, -y0);
  cairo_set_source_rgba(maskContext, 0, 0, 0, 1);
  draw(maskContext);
  cairo_destroy(maskContext);
  cairo_surface_flush(mask);
  return mask;
}

void shearObliqueAbout(cairo_t* cr, double baseline) {
  // x moves right by a quarter of the height above the baseline.
  cairo_matrix_t shear;
  // This gives x' = x + 0.25 * (baseline - y): with the baseline at 100, a point at y = 80 moves
  // right by 5 and one at 108 moves left by 2.
  cairo_matrix_init(&shear, 1, 0, -0.25, 1, 0.25 * baseline, 0);
  cairo_transform(cr, &shear);
}

void GraphicsContext::drawGlyphs(cairo_scaled_font_t* font, const cairo_glyph_t* glyphs, int count,
                                 double originX, double originY, const GlyphPreparer& prepare,
                                 SyntheticStyle synthetic) {
  if (!cr_ || !font || !glyphs || count <= 0 || !state_.fill.isVisible()) return;
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return;
  // Copied because the caller's glyphs are const, while the offsets and prepare change them.
  std::vector<cairo_glyph_t> placed(glyphs, glyphs + count);
  for (cairo_glyph_t& glyph : placed) glyph.x += originX, glyph.y += originY;
  cairo_save(cr_);
  if (synthetic.oblique) shearObliqueAbout(cr_, originY);
  cairo_set_scaled_font(cr_, font);
  setSource(state_.fill);
  if (prepare) prepare(cr_, placed.data(), count);
  if (synthetic.bold > 0) {
    cairo_glyph_path(cr_, placed.data(), count);
    cairo_set_line_width(cr_, synthetic.bold);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // The fill keeps the path for the stroke, which is centred on the outline: a bold of 2 widens
    // each edge by 1.
    cairo_fill_preserve(cr_);
    cairo_stroke(cr_);
  } else {
    cairo_show_glyphs(cr_, placed.data(), count);
  }
  cairo_restore(cr_);
}

}  // namespace WebCore
