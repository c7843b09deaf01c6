#include "platform/webengine/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

// The blur kernel's size that one pixel of a shadow's mask stands for at
// most: wider blurs are made at a coarser grid, up to that scale.
constexpr int kShadowBlurKernelPerMaskPixel = 16;
constexpr int kMaxShadowMaskScale = 8;

// One box blur of a line of count values, step bytes apart: each output is
// the mean of the window [i - left, i + right].
void blurLine(unsigned char* line, int count, int step, int left, int right,
              std::vector<unsigned char>& scratch) {
  scratch.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) scratch[static_cast<size_t>(i)] = line[i * step];
  const int size = left + right + 1;
  int sum = 0;
  for (int i = -left; i <= right; ++i)
    if (i >= 0 && i < count) sum += scratch[static_cast<size_t>(i)];
  for (int i = 0; i < count; ++i) {
    line[i * step] = static_cast<unsigned char>((sum + size / 2) / size);
    const int out = i - left, in = i + right + 1;
    if (out >= 0) sum -= scratch[static_cast<size_t>(out)];
    if (in < count) sum += scratch[static_cast<size_t>(in)];
  }
}

// The three passes: an odd size d gives three centred boxes; an even one
// two boxes of d (one leaning left, one right) and one of d + 1.
void blurThree(unsigned char* line, int count, int step, int d,
               std::vector<unsigned char>& scratch) {
  if (d % 2) {
    for (int pass = 0; pass < 3; ++pass) blurLine(line, count, step, d / 2, d / 2, scratch);
  } else {
    blurLine(line, count, step, d / 2, d / 2 - 1, scratch);
    blurLine(line, count, step, d / 2 - 1, d / 2, scratch);
    blurLine(line, count, step, d / 2, d / 2, scratch);
  }
}

}  // namespace

int shadowBlurKernelSize(double blurRadius) {
  if (!(blurRadius >= 1)) return 0;
  const double sigma = std::min<double>(blurRadius, kMaxShadowBlur) / 2;
  return std::max(1, static_cast<int>(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5)));
}

void boxBlurAlpha(unsigned char* pixels, int width, int height, int stride, double blurRadius) {
  const int d = shadowBlurKernelSize(blurRadius);
  if (d <= 1 || !pixels || width <= 0 || height <= 0) return;
  std::vector<unsigned char> scratch;
  for (int y = 0; y < height; ++y)
    blurThree(pixels + static_cast<size_t>(y) * stride, width, 1, d, scratch);
  for (int x = 0; x < width; ++x) blurThree(pixels + x, height, stride, d, scratch);
}

void paintShadow(GraphicsContext& context, const RectD& bounds, const ShadowData& shadow,
                 const std::function<void(cairo_t*)>& draw) {
  cairo_t* cr = context.platformContext();
  if (!cr || !shadow.color.isVisible() || bounds.isEmpty()) return;
  const double blur = std::clamp<double>(shadow.blur, 0, kMaxShadowBlur);
  const int d = shadowBlurKernelSize(blur);
  // Three passes reach 3 d / 2 pixels beyond the shape.
  const int margin = (3 * d) / 2 + 2;
  double left = std::floor(bounds.x) - margin, top = std::floor(bounds.y) - margin;
  double right = std::ceil(bounds.x + bounds.width) + margin;
  double bottom = std::ceil(bounds.y + bounds.height) + margin;
  // Only the part of the mask that can blur into the clip (the clip moved
  // back by the offset, a margin wider) is made: a large blur of a shape
  // mostly off the page blurred the whole of it.
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  left = std::max(left, std::floor(cx1 - shadow.offsetX) - margin);
  top = std::max(top, std::floor(cy1 - shadow.offsetY) - margin);
  right = std::min(right, std::ceil(cx2 - shadow.offsetX) + margin);
  bottom = std::min(bottom, std::ceil(cy2 - shadow.offsetY) + margin);
  const double w = right - left, h = bottom - top;
  if (!(w > 0) || !(h > 0) || w * h > static_cast<double>(kMaxBitmapPixels)) return;
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  // A wide blur is as smooth made at a coarser grid and drawn back scaled
  // (a pixel of the mask is `scale` of the page's across): its cost falls
  // with the square of the scale, and small blurs stay exact.
  const int scale = std::clamp(d / kShadowBlurKernelPerMaskPixel, 1, kMaxShadowMaskScale);
  const int mw = static_cast<int>(std::ceil(w / scale)),
            mh = static_cast<int>(std::ceil(h / scale));
  cairo_surface_t* mask = paintAlphaMask(x0, y0, mw, mh, draw, scale);
  if (!mask) return;
  boxBlurAlpha(cairo_image_surface_get_data(mask), mw, mh, cairo_image_surface_get_stride(mask),
               blur / scale);
  cairo_surface_mark_dirty(mask);
  const Color c = shadow.color;
  cairo_save(cr);
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                        c.alpha() / 255.0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_matrix_t toMask;
  cairo_matrix_init_scale(&toMask, 1.0 / scale, 1.0 / scale);
  cairo_matrix_translate(&toMask, -(x0 + shadow.offsetX), -(y0 + shadow.offsetY));
  cairo_pattern_set_matrix(pattern, &toMask);
  cairo_pattern_set_filter(pattern, scale > 1 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

void paintBoxShadow(GraphicsContext& context, const RectD& box, const BorderRadii& radii,
                    const ShadowData& shadow) {
  cairo_t* cr = context.platformContext();
  if (!cr || box.isEmpty()) return;
  const double s = shadow.spread;
  RectD shape{box.x - s, box.y - s, box.width + 2 * s, box.height + 2 * s};
  if (shape.isEmpty()) return;
  BorderRadii grown = radii;
  for (CornerRadius* r : {&grown.topLeft, &grown.topRight, &grown.bottomLeft, &grown.bottomRight})
    if (!r->isZero())
      r->width = std::max(0.0, r->width + s), r->height = std::max(0.0, r->height + s);
  grown.constrain(shape.width, shape.height);
  context.save();
  // The box itself shows no shadow.
  cairo_new_path(cr);
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_rectangle(cr, cx1, cy1, cx2 - cx1, cy2 - cy1);
  addRoundedRectPath(cr, box, radii);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  paintShadow(context, shape, shadow, [&](cairo_t* mask) {
    addRoundedRectPath(mask, shape, grown);
    cairo_fill(mask);
  });
  context.restore();
}

void paintInsetBoxShadow(GraphicsContext& context, const RectD& box, const BorderRadii& radii,
                         const ShadowData& shadow) {
  cairo_t* cr = context.platformContext();
  if (!cr || box.isEmpty()) return;
  const double s = shadow.spread;
  const RectD hole{box.x + s, box.y + s, box.width - 2 * s, box.height - 2 * s};
  BorderRadii holeRadii = radii.shrunk(s, s, s, s);
  // What casts the shadow: a frame round the hole, wide enough that its
  // outer edge stays outside the box after the offset and the blur.
  const double reach = std::fabs(shadow.offsetX) + std::fabs(shadow.offsetY) +
                       std::clamp<double>(shadow.blur, 0, kMaxShadowBlur) * 2 + 2;
  const RectD frame{box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach};
  context.save();
  context.clipRoundedRect(box, radii);
  paintShadow(context, frame, shadow, [&](cairo_t* mask) {
    cairo_rectangle(mask, frame.x, frame.y, frame.width, frame.height);
    if (!hole.isEmpty()) addRoundedRectPath(mask, hole, holeRadii);
    cairo_set_fill_rule(mask, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(mask);
  });
  context.restore();
}

}  // namespace WebCore
