#include "platform/webengine/BorderImagePainter.h"

#include <algorithm>
#include <cmath>

namespace WebCore {

namespace {

// Tiles drawn one by one along an edge; past this the edge is stretched.
// A part of more tiles than this in all is drawn as a pattern.
constexpr double kMaxTiles = 4096;

// Where the tiles of one axis go: the first one's start, their length and
// the step between them, and their count.
struct Tiling {
  double start = 0, length = 0, step = 0;
  int count = 0;
};

// Tiles of the natural length tile (the slice scaled as its other axis
// is) along [start, start + length).
Tiling tile(EBorderImageRepeat repeat, double start, double length, double tile) {
  Tiling t;
  if (!(length > 0)) return t;
  if (repeat == EBorderImageRepeat::Stretch || !(tile > 0) || !std::isfinite(tile) ||
      length / tile > kMaxTiles)
    return {start, length, length, 1};
  switch (repeat) {
    case EBorderImageRepeat::Round: {
      const double count = std::max(1.0, std::round(length / tile));
      return {start, length / count, length / count, static_cast<int>(count)};
    }
    case EBorderImageRepeat::Space: {
      const double count = std::floor(length / tile);
      if (count < 1) return t;
      const double gap = (length - count * tile) / (count + 1);
      return {start + gap, tile, tile + gap, static_cast<int>(count)};
    }
    default: {
      // Repeat: one tile centred, the others beside it, cut at the ends.
      const double first = start + (length - tile) / 2;
      const double before = std::ceil((first - start) / tile);
      return {first - before * tile, tile, tile, static_cast<int>(before * 2 + 1)};
    }
  }
}

double resolvedWidth(const BorderImageSide& side, double border, double area, double slice) {
  switch (side.kind) {
    case BorderImageSide::Number:
      return side.value * border;
    case BorderImageSide::Percent:
      return side.value * area / 100;
    case BorderImageSide::Auto:
      return slice;
    default:
      return side.value;
  }
}

// Draws the part src of the image (in the surface's pixels) into dst, in
// tiles along each axis.
void drawPart(cairo_t* cr, cairo_surface_t* image, const RectD& src, const RectD& dst,
              const Tiling& x, const Tiling& y, cairo_filter_t filter) {
  if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0 || x.count <= 0 ||
      y.count <= 0)
    return;
  cairo_surface_t* part =
      cairo_surface_create_for_rectangle(image, src.x, src.y, src.width, src.height);
  cairo_save(cr);
  cairo_rectangle(cr, dst.x, dst.y, dst.width, dst.height);
  cairo_clip(cr);
  if (double(x.count) * y.count > kMaxTiles) {
    // Too many tiles to draw one by one: a repeating pattern where they
    // touch, else the part stretched over the whole.
    const bool touching = x.step == x.length && y.step == y.length;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_matrix_t m;
    if (touching) {
      cairo_matrix_init_scale(&m, src.width / x.length, src.height / y.length);
      cairo_matrix_translate(&m, -x.start, -y.start);
    } else {
      cairo_matrix_init_scale(&m, src.width / dst.width, src.height / dst.height);
      cairo_matrix_translate(&m, -dst.x, -dst.y);
    }
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, touching ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filter);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(part);
    return;
  }
  for (int j = 0; j < y.count; ++j) {
    for (int i = 0; i < x.count; ++i) {
      const double tx = x.start + i * x.step, ty = y.start + j * y.step;
      cairo_save(cr);
      cairo_rectangle(cr, tx, ty, x.length, y.length);
      cairo_clip(cr);
      cairo_translate(cr, tx, ty);
      cairo_scale(cr, x.length / src.width, y.length / src.height);
      cairo_set_source_surface(cr, part, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), filter);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
  cairo_restore(cr);
  cairo_surface_destroy(part);
}

}  // namespace

RectD borderImageArea(const BorderImageStyle& style, const RectD& box,
                      const double borderWidths[4]) {
  double out[4];
  for (int side = 0; side < 4; ++side) {
    const BorderImageSide& o = style.outset[side];
    out[side] = o.kind == BorderImageSide::Number ? o.value * borderWidths[side] : o.value;
  }
  return RectD{box.x - out[3], box.y - out[0], box.width + out[1] + out[3],
               box.height + out[0] + out[2]};
}

void paintBorderImage(GraphicsContext& context, cairo_surface_t* image, double imageWidth,
                      double imageHeight, const BorderImageStyle& style, const RectD& borderBox,
                      const double borderWidths[4]) {
  cairo_t* cr = context.platformContext();
  if (!cr || !image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
      !(imageWidth > 0 && imageHeight > 0))
    return;
  const RectD area = borderImageArea(style, borderBox, borderWidths);
  if (area.isEmpty()) return;
  // The slices in CSS pixels of the image, none past its size.
  double slice[4];
  for (int side = 0; side < 4; ++side) {
    const double along = side == 0 || side == 2 ? imageHeight : imageWidth;
    const BorderImageSide& s = style.slice[side];
    slice[side] =
        std::min(along, s.kind == BorderImageSide::Percent ? s.value * along / 100 : s.value);
  }
  double width[4];
  for (int side = 0; side < 4; ++side) {
    const double across = side == 0 || side == 2 ? area.height : area.width;
    width[side] =
        std::max(0.0, resolvedWidth(style.width[side], borderWidths[side], across, slice[side]));
  }
  // Widths that overlap are scaled down together.
  const double fit =
      std::min({1.0, width[1] + width[3] > 0 ? area.width / (width[1] + width[3]) : 1,
                width[0] + width[2] > 0 ? area.height / (width[0] + width[2]) : 1});
  for (double& w : width) w *= fit;
  const double top = slice[0], right = slice[1], bottom = slice[2], left = slice[3];
  const double wt = width[0], wr = width[1], wb = width[2], wl = width[3];
  // From the image's CSS pixels to its surface's.
  const double sx = cairo_image_surface_get_width(image) / imageWidth;
  const double sy = cairo_image_surface_get_height(image) / imageHeight;
  auto source = [&](double x, double y, double w, double h) {
    return RectD{x * sx, y * sy, w * sx, h * sy};
  };
  const double midW = imageWidth - left - right, midH = imageHeight - top - bottom;
  const double x0 = area.x, x1 = area.x + wl, x2 = area.x + area.width - wr;
  const double y0 = area.y, y1 = area.y + wt, y2 = area.y + area.height - wb;
  const double innerW = x2 - x1, innerH = y2 - y1;
  const cairo_filter_t filter = context.imageFilter();
  auto stretched = [](double start, double length) { return Tiling{start, length, length, 1}; };
  // The corners.
  drawPart(cr, image, source(0, 0, left, top), {x0, y0, wl, wt}, stretched(x0, wl),
           stretched(y0, wt), filter);
  drawPart(cr, image, source(imageWidth - right, 0, right, top), {x2, y0, wr, wt},
           stretched(x2, wr), stretched(y0, wt), filter);
  drawPart(cr, image, source(imageWidth - right, imageHeight - bottom, right, bottom),
           {x2, y2, wr, wb}, stretched(x2, wr), stretched(y2, wb), filter);
  drawPart(cr, image, source(0, imageHeight - bottom, left, bottom), {x0, y2, wl, wb},
           stretched(x0, wl), stretched(y2, wb), filter);
  // The edges: across, the width; along, tiles scaled as the width scales
  // the slice.
  if (midW > 0 && innerW > 0) {
    if (top > 0)
      drawPart(cr, image, source(left, 0, midW, top), {x1, y0, innerW, wt},
               tile(style.repeatX, x1, innerW, midW * wt / top), stretched(y0, wt), filter);
    if (bottom > 0)
      drawPart(cr, image, source(left, imageHeight - bottom, midW, bottom), {x1, y2, innerW, wb},
               tile(style.repeatX, x1, innerW, midW * wb / bottom), stretched(y2, wb), filter);
  }
  if (midH > 0 && innerH > 0) {
    if (left > 0)
      drawPart(cr, image, source(0, top, left, midH), {x0, y1, wl, innerH}, stretched(x0, wl),
               tile(style.repeatY, y1, innerH, midH * wl / left), filter);
    if (right > 0)
      drawPart(cr, image, source(imageWidth - right, top, right, midH), {x2, y1, wr, innerH},
               stretched(x2, wr), tile(style.repeatY, y1, innerH, midH * wr / right), filter);
  }
  // The middle, scaled as the top (else the bottom) edge across and the
  // left (else the right) edge down, unscaled where neither is.
  if (style.fill && midW > 0 && midH > 0 && innerW > 0 && innerH > 0) {
    const double scaleX = top > 0 && wt > 0 ? wt / top : bottom > 0 && wb > 0 ? wb / bottom : 1;
    const double scaleY = left > 0 && wl > 0 ? wl / left : right > 0 && wr > 0 ? wr / right : 1;
    drawPart(cr, image, source(left, top, midW, midH), {x1, y1, innerW, innerH},
             tile(style.repeatX, x1, innerW, midW * scaleX),
             tile(style.repeatY, y1, innerH, midH * scaleY), filter);
  }
}

}  // namespace WebCore
