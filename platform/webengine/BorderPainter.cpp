#include "platform/webengine/BorderPainter.h"

#include <algorithm>
#include <cmath>

namespace WebCore {

namespace {

void setSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                        c.alpha() / 255.0);
}

// The part of the box that belongs to one side: the quadrilateral between
// the outer rectangle's corners and the inner edge's corners (for a rounded
// inner corner, the centre of its curve, so each side takes its half of the
// corner), carried on outward past the outer edge so anti-aliased curves
// stay whole.
void clipToSide(cairo_t* cr, const RectD& outer, const RectD& inner, const BorderRadii& innerRadii,
                BoxSide side) {
  const double ox0 = outer.x, oy0 = outer.y, ox1 = outer.x + outer.width,
               oy1 = outer.y + outer.height;
  const double ix0 = inner.x, iy0 = inner.y, ix1 = inner.x + inner.width,
               iy1 = inner.y + inner.height;
  auto centre = [](const CornerRadius& r) { return r.isZero() ? CornerRadius{} : r; };
  const CornerRadius tl = centre(innerRadii.topLeft), tr = centre(innerRadii.topRight),
                     bl = centre(innerRadii.bottomLeft), br = centre(innerRadii.bottomRight);
  const double tlx = ix0 + tl.width, tly = iy0 + tl.height, trx = ix1 - tr.width,
               try_ = iy0 + tr.height, blx = ix0 + bl.width, bly = iy1 - bl.height,
               brx = ix1 - br.width, bry = iy1 - br.height;
  cairo_new_path(cr);
  switch (side) {
    case BSTop:
      cairo_move_to(cr, ox0, oy0), cairo_line_to(cr, ox1, oy0);
      cairo_line_to(cr, trx, try_), cairo_line_to(cr, tlx, tly);
      break;
    case BSRight:
      cairo_move_to(cr, ox1, oy0), cairo_line_to(cr, ox1, oy1);
      cairo_line_to(cr, brx, bry), cairo_line_to(cr, trx, try_);
      break;
    case BSBottom:
      cairo_move_to(cr, ox1, oy1), cairo_line_to(cr, ox0, oy1);
      cairo_line_to(cr, blx, bly), cairo_line_to(cr, brx, bry);
      break;
    case BSLeft:
      cairo_move_to(cr, ox0, oy1), cairo_line_to(cr, ox0, oy0);
      cairo_line_to(cr, tlx, tly), cairo_line_to(cr, blx, bly);
      break;
  }
  cairo_close_path(cr);
  cairo_clip(cr);
}

RectD insetRect(const RectD& r, double top, double right, double bottom, double left) {
  return {r.x + left, r.y + top, std::max(0.0, r.width - left - right),
          std::max(0.0, r.height - top - bottom)};
}

// Fills the ring between the rounded outer edge and the edge inset by the
// fractions of each side's width from from to to (0 outer, 1 inner).
void fillRing(cairo_t* cr, const RectD& rect, const BorderRadii& radii, const double w[4],
              double from, double to) {
  const RectD a =
      insetRect(rect, w[BSTop] * from, w[BSRight] * from, w[BSBottom] * from, w[BSLeft] * from);
  const RectD b = insetRect(rect, w[BSTop] * to, w[BSRight] * to, w[BSBottom] * to, w[BSLeft] * to);
  cairo_new_path(cr);
  addRoundedRectPath(
      cr, a,
      radii.shrunk(w[BSTop] * from, w[BSRight] * from, w[BSBottom] * from, w[BSLeft] * from));
  if (!b.isEmpty())
    addRoundedRectPath(
        cr, b, radii.shrunk(w[BSTop] * to, w[BSRight] * to, w[BSBottom] * to, w[BSLeft] * to));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Past this many dots or dashes round an outline the period stays as it is.
constexpr double kMaxDashes = 100000;

// The length of the current path, flattened into lines.
double pathLength(cairo_t* cr) {
  cairo_path_t* path = cairo_copy_path_flat(cr);
  double length = 0, x = 0, y = 0, startX = 0, startY = 0;
  for (int i = 0; path && path->status == CAIRO_STATUS_SUCCESS && i < path->num_data;
       i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        x = startX = d[1].point.x, y = startY = d[1].point.y;
        break;
      case CAIRO_PATH_LINE_TO:
        length += std::hypot(d[1].point.x - x, d[1].point.y - y);
        x = d[1].point.x, y = d[1].point.y;
        break;
      case CAIRO_PATH_CLOSE_PATH:
        length += std::hypot(startX - x, startY - y);
        x = startX, y = startY;
        break;
      default:
        break;
    }
  }
  cairo_path_destroy(path);
  return length;
}

// A dotted or dashed side: a stroke along the middle of the side's band.
void strokeSide(cairo_t* cr, const RectD& rect, const BorderRadii& radii, const double w[4],
                BoxSide side, bool dotted) {
  const double width = w[side];
  const RectD middle =
      insetRect(rect, w[BSTop] / 2, w[BSRight] / 2, w[BSBottom] / 2, w[BSLeft] / 2);
  cairo_new_path(cr);
  const BorderRadii middleRadii =
      radii.shrunk(w[BSTop] / 2, w[BSRight] / 2, w[BSBottom] / 2, w[BSLeft] / 2);
  addRoundedRectPath(cr, middle, middleRadii);
  cairo_set_line_width(cr, width);
  // Around rounded corners the pattern runs on along the whole outline from
  // where the top edge leaves its corner, dashes twice as long as the gaps
  // between them, its period stretched so that a whole number of dots or
  // dashes goes round (no cut piece where the outline closes), as browsers
  // draw it.
  const bool rounded = !radii.isZero();
  double period = dotted ? 2 * width : (rounded ? 3 : 6) * width;
  if (rounded && period > 0) {
    const double length = pathLength(cr);
    const double count = std::max(1.0, std::round(length / period));
    if (length > 0 && count < kMaxDashes) period = length / count;
  }
  if (dotted) {
    const double dash[] = {0, period};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_dash(cr, dash, 2, 0);
  } else {
    const double on = rounded ? period * 2 / 3 : period / 2;
    const double dash[] = {on, period - on};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr, dash, 2, 0);
  }
  cairo_stroke(cr);
}

// Whether this side of a three-dimensional style takes the darker shade
// (of the outer half, for groove and ridge).
bool darkSide(EBorderStyle style, BoxSide side) {
  const bool topLeft = side == BSTop || side == BSLeft;
  switch (style) {
    case EBorderStyle::Inset:
    case EBorderStyle::Groove:
      return topLeft;
    case EBorderStyle::Outset:
    case EBorderStyle::Ridge:
      return !topLeft;
    default:
      return false;
  }
}

void paintSide(cairo_t* cr, const RectD& rect, const BorderRadii& radii, const double w[4],
               BoxSide side, const BorderEdge& edge) {
  const Color dark = darkenedBorderColor(edge.color);
  switch (edge.style) {
    case EBorderStyle::Dotted:
    case EBorderStyle::Dashed:
      setSource(cr, edge.color);
      strokeSide(cr, rect, radii, w, side, edge.style == EBorderStyle::Dotted);
      return;
    case EBorderStyle::Double:
      setSource(cr, edge.color);
      if (edge.width < 3) {
        fillRing(cr, rect, radii, w, 0, 1);
      } else {
        fillRing(cr, rect, radii, w, 0, 1.0 / 3);
        fillRing(cr, rect, radii, w, 2.0 / 3, 1);
      }
      return;
    case EBorderStyle::Groove:
    case EBorderStyle::Ridge: {
      const bool outerDark = darkSide(edge.style, side);
      setSource(cr, outerDark ? dark : edge.color);
      fillRing(cr, rect, radii, w, 0, 0.5);
      setSource(cr, outerDark ? edge.color : dark);
      fillRing(cr, rect, radii, w, 0.5, 1);
      return;
    }
    case EBorderStyle::Inset:
    case EBorderStyle::Outset:
      setSource(cr, darkSide(edge.style, side) ? dark : edge.color);
      fillRing(cr, rect, radii, w, 0, 1);
      return;
    default:
      setSource(cr, edge.color);
      fillRing(cr, rect, radii, w, 0, 1);
  }
}

}  // namespace

Color darkenedBorderColor(Color color) {
  // A third darker, as the three-dimensional styles shade in browsers.
  auto darker = [](int v) { return static_cast<uint32_t>(v * 2 / 3); };
  const uint32_t argb = static_cast<uint32_t>(color.alpha()) << 24 | darker(color.red()) << 16 |
                        darker(color.green()) << 8 | darker(color.blue());
  return Color(argb);
}

void paintBorder(GraphicsContext& context, const RectD& rect, const BorderEdges& edges,
                 const BorderRadii& givenRadii) {
  cairo_t* cr = context.platformContext();
  if (!cr || rect.isEmpty()) return;
  double w[4];
  // A side of style none or hidden takes no room.
  for (int s = 0; s < 4; ++s) {
    const EBorderStyle style = edges.side[s].style;
    w[s] = style == EBorderStyle::None || style == EBorderStyle::Hidden
               ? 0
               : std::max(0.0, edges.side[s].width);
  }
  // Widths that add up past the box are scaled down to fit.
  if (w[BSLeft] + w[BSRight] > rect.width && w[BSLeft] + w[BSRight] > 0) {
    const double f = rect.width / (w[BSLeft] + w[BSRight]);
    w[BSLeft] *= f, w[BSRight] *= f;
  }
  if (w[BSTop] + w[BSBottom] > rect.height && w[BSTop] + w[BSBottom] > 0) {
    const double f = rect.height / (w[BSTop] + w[BSBottom]);
    w[BSTop] *= f, w[BSBottom] *= f;
  }
  BorderRadii radii = givenRadii;
  radii.constrain(rect.width, rect.height);
  const RectD inner = insetRect(rect, w[BSTop], w[BSRight], w[BSBottom], w[BSLeft]);
  const BorderRadii innerRadii = radii.shrunk(w[BSTop], w[BSRight], w[BSBottom], w[BSLeft]);
  // Sides alike in style and colour are one ring: no seams on the
  // diagonals.
  bool alike = true;
  for (int s = 0; s < 4; ++s) {
    const BorderEdge& e = edges.side[s];
    alike = alike && e.isVisible() && e.color == edges.side[0].color &&
            (e.style == EBorderStyle::Solid || e.style == EBorderStyle::Double) &&
            e.style == edges.side[0].style;
  }
  if (alike) {
    cairo_save(cr);
    BorderEdge edge = edges.side[0];
    paintSide(cr, rect, radii, w, BSTop, edge);
    cairo_restore(cr);
    return;
  }
  for (int s = 0; s < 4; ++s) {
    BorderEdge edge = edges.side[s];
    edge.width = w[s];
    if (!edge.isVisible()) continue;
    cairo_save(cr);
    clipToSide(cr, rect, inner, innerRadii, static_cast<BoxSide>(s));
    paintSide(cr, rect, radii, w, static_cast<BoxSide>(s), edge);
    cairo_restore(cr);
  }
}

}  // namespace WebCore
