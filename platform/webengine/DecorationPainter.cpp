#include "platform/webengine/DecorationPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

void setSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                        c.alpha() / 255.0);
}

// Bands of a wavy line: half periods of a curve through the band's middle.
void strokeWave(cairo_t* cr, double x, double y, double width, double thickness) {
  const double middle = y + thickness / 2;
  const double half = 3 * thickness, amplitude = 1.5 * thickness;
  cairo_move_to(cr, x, middle);
  double sign = -1;
  for (double at = x; at < x + width; at += half, sign = -sign) {
    const double to = std::min(at + half, x + width);
    const double peak = middle + sign * amplitude * 4 / 3;  // a cubic's peak is 3/4 of its pull
    cairo_curve_to(cr, at + (to - at) / 3, peak, at + 2 * (to - at) / 3, peak, to, middle);
  }
  cairo_set_line_width(cr, thickness);
  cairo_stroke(cr);
}

}  // namespace

DecorationBand decorationBand(double y, double thickness, ETextDecorationStyle style) {
  const double t = std::max(1.0, thickness);
  switch (style) {
    case ETextDecorationStyle::Double:
      return {y, 3 * t};
    case ETextDecorationStyle::Wavy: {
      // The wave's peaks lie its amplitude off the middle, half a
      // thickness more with the stroke.
      const double reach = 1.5 * t + t / 2;
      return {y + t / 2 - reach, 2 * reach};
    }
    default:
      return {y, t};
  }
}

std::vector<std::pair<double, double>> inkGapsInBand(
    double x, double y, double width, double height, double dilation,
    const std::function<void(cairo_t*)>& draw,
    const std::vector<std::pair<double, double>>* ignored) {
  std::vector<std::pair<double, double>> gaps;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double w = std::ceil(x + width) - x0, h = std::ceil(y + height) - y0;
  if (!(w > 0) || !(h > 0) || w * h > static_cast<double>(kMaxBitmapPixels)) return gaps;
  cairo_surface_t* mask = paintAlphaMask(x0, y0, static_cast<int>(w), static_cast<int>(h), draw);
  if (!mask) return gaps;
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  const int columns = static_cast<int>(w), rows = static_cast<int>(h);
  int begin = -1;
  for (int c = 0; c <= columns; ++c) {
    bool ink = false;
    for (int r = 0; r < rows && c < columns && !ink; ++r) ink = data[r * stride + c] != 0;
    if (ink && ignored) {
      const double middle = x0 + c + 0.5;
      for (const auto& [left, right] : *ignored) ink = ink && !(left <= middle && middle < right);
    }
    if (ink && begin < 0) begin = c;
    if (!ink && begin >= 0) {
      const double from = x0 + begin - dilation, to = x0 + c + dilation;
      if (!gaps.empty() && from <= gaps.back().second)
        gaps.back().second = to;
      else
        gaps.push_back({from, to});
      begin = -1;
    }
  }
  cairo_surface_destroy(mask);
  return gaps;
}

void paintTextDecorationLine(GraphicsContext& context, double x, double y, double width,
                             double thickness, ETextDecorationStyle style, Color color,
                             const std::vector<std::pair<double, double>>* gaps) {
  cairo_t* cr = context.platformContext();
  if (!cr || !(width > 0) || !color.isVisible()) return;
  if (gaps && !gaps->empty()) {
    // Drawn through a clip of the spans between the gaps.
    const DecorationBand band = decorationBand(y, thickness, style);
    cairo_save(cr);
    cairo_new_path(cr);
    double from = x;
    for (const auto& [begin, end] : *gaps) {
      if (begin > from) cairo_rectangle(cr, from, band.top - 1, begin - from, band.height + 2);
      from = std::max(from, end);
    }
    if (x + width > from)
      cairo_rectangle(cr, from, band.top - 1, x + width - from, band.height + 2);
    cairo_clip(cr);
    paintTextDecorationLine(context, x, y, width, thickness, style, color);
    cairo_restore(cr);
    return;
  }
  const double t = std::max(1.0, thickness);
  switch (style) {
    case ETextDecorationStyle::Double:
      context.fillRect(RectD{x, y, width, t}, color);
      context.fillRect(RectD{x, y + 2 * t, width, t}, color);
      return;
    case ETextDecorationStyle::Dotted:
    case ETextDecorationStyle::Dashed: {
      cairo_save(cr);
      cairo_rectangle(cr, x, y, width, t);
      cairo_clip(cr);
      cairo_new_path(cr);
      setSource(cr, color);
      strokeDashedLine(cr, x, y + t / 2, width, false, t, style == ETextDecorationStyle::Dotted);
      cairo_restore(cr);
      return;
    }
    case ETextDecorationStyle::Wavy:
      cairo_save(cr);
      cairo_new_path(cr);
      setSource(cr, color);
      strokeWave(cr, x, y, width, t);
      cairo_restore(cr);
      return;
    default:
      context.fillRect(RectD{x, y, width, t}, color);
  }
}

void paintListMarkerShape(GraphicsContext& context, const RectD& box, MarkerShape shape,
                          Color color) {
  cairo_t* cr = context.platformContext();
  if (!cr || box.isEmpty() || !color.isVisible()) return;
  if (shape == MarkerShape::Square) {
    context.fillRect(box, color);
    return;
  }
  const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  const double r = std::min(box.width, box.height) / 2;
  cairo_save(cr);
  cairo_new_path(cr);
  setSource(cr, color);
  if (shape == MarkerShape::Disc) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
  } else {
    const double line = std::max(1.0, r / 5);
    cairo_arc(cr, cx, cy, std::max(0.0, r - line / 2), 0, 2 * M_PI);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void paintOutline(GraphicsContext& context, const RectD& borderBox, double width, double offset,
                  EBorderStyle style, Color color) {
  if (!(width > 0) || style == EBorderStyle::None || style == EBorderStyle::Hidden) return;
  const double grow = offset + width;
  const RectD outer{borderBox.x - grow, borderBox.y - grow, borderBox.width + 2 * grow,
                    borderBox.height + 2 * grow};
  if (outer.isEmpty()) return;
  BorderEdges edges;
  for (BorderEdge& edge : edges.side) edge = {width, style, color};
  paintBorder(context, outer, edges, BorderRadii{});
}

}  // namespace WebCore
