#include "platform/webengine/BorderPainter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace WebCore {

namespace {

void setSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                        c.alpha() / 255.0);
}

// The part of the box that belongs to one side: the quadrilateral between
// the outer rectangle's corners and the inner edge's corners (for a rounded
// inner corner, the centre of its curve, so each side takes its half of the
// corner). The diagonals run on two pixels past the outer corners, so the
// corner pixels are whole and anti-aliased curves stay whole. Added to the
// current path.
void addSideArea(cairo_t* cr, const RectD& outer, const RectD& inner, const BorderRadii& innerRadii,
                 BoxSide side) {
  const double ox0 = outer.x, oy0 = outer.y, ox1 = outer.x + outer.width,
               oy1 = outer.y + outer.height;
  const double ix0 = inner.x, iy0 = inner.y, ix1 = inner.x + inner.width,
               iy1 = inner.y + inner.height;
  auto centre = [](const CornerRadius& r) { return r.isZero() ? CornerRadius{} : r; };
  const CornerRadius tl = centre(innerRadii.topLeft), tr = centre(innerRadii.topRight),
                     bl = centre(innerRadii.bottomLeft), br = centre(innerRadii.bottomRight);
  struct Point {
    double x, y;
  };
  const Point itl{ix0 + tl.width, iy0 + tl.height}, itr{ix1 - tr.width, iy0 + tr.height},
      ibl{ix0 + bl.width, iy1 - bl.height}, ibr{ix1 - br.width, iy1 - br.height};
  auto beyond = [](Point o, Point i) {
    const double dx = o.x - i.x, dy = o.y - i.y, length = std::hypot(dx, dy);
    return length > 0 ? Point{o.x + 2 * dx / length, o.y + 2 * dy / length} : o;
  };
  const Point otl = beyond({ox0, oy0}, itl), otr = beyond({ox1, oy0}, itr),
              obl = beyond({ox0, oy1}, ibl), obr = beyond({ox1, oy1}, ibr);
  auto quad = [cr](Point a, Point b, Point c, Point d) {
    cairo_move_to(cr, a.x, a.y), cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, c.x, c.y), cairo_line_to(cr, d.x, d.y);
  };
  switch (side) {
    case BSTop:
      quad(otl, otr, itr, itl);
      break;
    case BSRight:
      quad(otr, obr, ibr, itr);
      break;
    case BSBottom:
      quad(obr, obl, ibl, ibr);
      break;
    case BSLeft:
      quad(obl, otl, itl, ibl);
      break;
  }
  cairo_close_path(cr);
}

RectD insetRect(const RectD& r, double top, double right, double bottom, double left) {
  return {r.x + left, r.y + top, std::max(0.0, r.width - left - right),
          std::max(0.0, r.height - top - bottom)};
}

// The ring between the rounded outer edge and the edge inset by the
// fractions of each side's width from from to to (0 outer, 1 inner), as a
// new path to fill or clip by the even-odd rule.
void ringPath(cairo_t* cr, const RectD& rect, const BorderRadii& radii, const double w[4],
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

// The gap between the dashes of a line of the given length that starts
// and ends with a whole dash: of the two counts of dashes nearest to the
// pattern's, the one whose gap comes nearer to the pattern's gap, as
// browsers choose it; 0 when the line is too short for two dashes (it is
// drawn solid).
double dashGapAlong(double length, double dash, double gap) {
  if (!(length > 2 * dash) || !(dash + gap > 0)) return 0;
  const double fewer = std::floor((length + gap) / (dash + gap));
  if (!(fewer <= kMaxDashes)) return gap;
  // One dash fewer leaves at least one gap: the line holds two dashes.
  const double moreGap = (length - (fewer + 1) * dash) / fewer;
  if (fewer < 2) return moreGap;
  const double fewerGap = (length - fewer * dash) / (fewer - 1);
  if (moreGap <= 0 || std::fabs(fewerGap - gap) < std::fabs(moreGap - gap)) return fewerGap;
  return moreGap;
}

}  // namespace

DashPattern dashPattern(double width, bool dotted) {
  if (dotted) return {width, width};
  return {width * (width >= 3 ? 2 : 3), width * (width >= 3 ? 1 : 2)};
}

void strokeDashedLine(cairo_t* cr, double x, double y, double length, bool vertical, double width,
                      bool dotted, bool fitGaps, double strokeWidth) {
  const bool round = dotted && width > 3;
  const auto [dash, gap] = dashPattern(width, dotted);
  const double between = fitGaps ? dashGapAlong(length, dash, gap) : length > 2 * dash ? gap : 0;
  // Round dots are drawn at the middles of the dashes, from the first to
  // the last.
  const double inset = round ? dash / 2 : 0;
  const double drawn = std::max(0.0, length - 2 * inset);
  cairo_new_path(cr);
  cairo_move_to(cr, x + (vertical ? 0 : inset), y + (vertical ? inset : 0));
  cairo_rel_line_to(cr, vertical ? 0 : drawn, vertical ? drawn : 0);
  cairo_set_line_width(cr, strokeWidth > 0 ? strokeWidth : width);
  cairo_set_line_cap(cr, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  if (between > 0 && std::isfinite(between)) {
    const double pattern[] = {round ? 0 : dash, round ? dash + between : between};
    cairo_set_dash(cr, pattern, 2, 0);
  } else if (round) {
    // Too short for two dots: one.
    const double pattern[] = {0, drawn + 1};
    cairo_set_dash(cr, pattern, 2, 0);
  }
  cairo_stroke(cr);
}

namespace {

// A dashed or dotted side of a box with square corners, as browsers draw
// it: a line along the middle of the side's band from one outer corner to
// the other (the side's area clips it).
void strokeSquareSide(cairo_t* cr, const RectD& rect, const double w[4], BoxSide side,
                      bool dotted) {
  const double width = w[side];
  switch (side) {
    case BSTop:
      strokeDashedLine(cr, rect.x, rect.y + width / 2, rect.width, false, width, dotted);
      break;
    case BSBottom:
      strokeDashedLine(cr, rect.x, rect.y + rect.height - width / 2, rect.width, false, width,
                       dotted);
      break;
    case BSLeft:
      strokeDashedLine(cr, rect.x + width / 2, rect.y, rect.height, true, width, dotted);
      break;
    case BSRight:
      strokeDashedLine(cr, rect.x + rect.width - width / 2, rect.y, rect.height, true, width,
                       dotted);
      break;
  }
}

// A dotted or dashed side: a stroke along the middle of the side's band.
void strokeSide(cairo_t* cr, const RectD& rect, const BorderRadii& radii, const double w[4],
                BoxSide side, bool dotted) {
  if (radii.isZero()) {
    strokeSquareSide(cr, rect, w, side, dotted);
    return;
  }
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
  double period = dotted ? 2 * width : 3 * width;
  if (period > 0) {
    const double length = pathLength(cr);
    const double count = std::max(1.0, std::round(length / period));
    if (length > 0 && count < kMaxDashes) period = length / count;
  }
  if (dotted) {
    const double dash[] = {0, period};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_dash(cr, dash, 2, 0);
  } else {
    const double on = period * 2 / 3;
    const double dash[] = {on, period - on};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr, dash, 2, 0);
  }
  cairo_stroke(cr);
}

// Whether this side of inset or outset takes the darker shade.
bool darkSide(EBorderStyle style, BoxSide side) {
  const bool topLeft = side == BSTop || side == BSLeft;
  return style == EBorderStyle::Inset ? topLeft : !topLeft;
}

// The shade of a side of inset or outset.
Color shadeOf(EBorderStyle style, BoxSide side, Color color) {
  return darkSide(style, side) ? darkBorderShade(color) : lightBorderShade(color);
}

// A box's border as the sides see it: the border edge and the inner edge,
// each with its radii, and the four widths.
struct BorderFrame {
  RectD rect;
  BorderRadii radii;
  RectD inner;
  BorderRadii innerRadii;
  const double* w;
};

// Paints the band of a side between the fractions from and to of the
// widths (0 outer, 1 inner) in the current source; with whole, the band
// goes all round. A side's band of a square box is filled as the
// quadrilateral it is (its ends on the diagonals from the outer to the
// inner corners): the anti-aliased pixels of a diagonal are then shared
// exactly by the two sides' fills, which they are not under a clip. Round
// corners take the ring as the clip and the side's area as the fill.
void fillBand(cairo_t* cr, const BorderFrame& f, BoxSide side, bool whole, double from, double to) {
  cairo_save(cr);
  cairo_new_path(cr);
  if (!whole && f.radii.isZero()) {
    const double* w = f.w;
    const double x0 = f.rect.x, y0 = f.rect.y, x1 = f.rect.x + f.rect.width,
                 y1 = f.rect.y + f.rect.height;
    // The point a fraction t of the way along each corner's diagonal.
    auto tl = [&](double t) { return std::pair{x0 + t * w[BSLeft], y0 + t * w[BSTop]}; };
    auto tr = [&](double t) { return std::pair{x1 - t * w[BSRight], y0 + t * w[BSTop]}; };
    auto br = [&](double t) { return std::pair{x1 - t * w[BSRight], y1 - t * w[BSBottom]}; };
    auto bl = [&](double t) { return std::pair{x0 + t * w[BSLeft], y1 - t * w[BSBottom]}; };
    std::pair<double, double> p[4];
    switch (side) {
      case BSTop:
        p[0] = tl(from), p[1] = tr(from), p[2] = tr(to), p[3] = tl(to);
        break;
      case BSRight:
        p[0] = tr(from), p[1] = br(from), p[2] = br(to), p[3] = tr(to);
        break;
      case BSBottom:
        p[0] = br(from), p[1] = bl(from), p[2] = bl(to), p[3] = br(to);
        break;
      case BSLeft:
        p[0] = bl(from), p[1] = tl(from), p[2] = tl(to), p[3] = bl(to);
        break;
    }
    cairo_move_to(cr, p[0].first, p[0].second);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, p[i].first, p[i].second);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  ringPath(cr, f.rect, f.radii, f.w, from, to);
  if (whole) {
    cairo_fill(cr);
  } else {
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    addSideArea(cr, f.rect, f.inner, f.innerRadii, side);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void paintSide(cairo_t* cr, const BorderFrame& f, BoxSide side, bool whole,
               const BorderEdge& edge) {
  auto band = [&](double from, double to) { fillBand(cr, f, side, whole, from, to); };
  switch (edge.style) {
    case EBorderStyle::Dotted:
    case EBorderStyle::Dashed:
      setSource(cr, edge.color);
      cairo_save(cr);
      if (!whole) {
        cairo_new_path(cr);
        addSideArea(cr, f.rect, f.inner, f.innerRadii, side);
        cairo_clip(cr);
      }
      strokeSide(cr, f.rect, f.radii, f.w, side, edge.style == EBorderStyle::Dotted);
      cairo_restore(cr);
      return;
    case EBorderStyle::Double:
      setSource(cr, edge.color);
      if (edge.width < 3) {
        band(0, 1);
      } else {
        // Two lines of whole pixels with the odd pixels to the lines (4: 1,
        // a gap of 2, 1; 5: 2, 1, 2), as browsers draw them: thirds of a
        // pixel came out as grey lines.
        const double width = std::round(edge.width);
        band(0, std::floor((width + 1) / 3) / width);
        band(std::floor((2 * width + 1) / 3) / width, 1);
      }
      return;
    case EBorderStyle::Groove:
    case EBorderStyle::Ridge: {
      // Under two pixels there is no room for two halves: the side is solid.
      if (edge.width < 2) {
        setSource(cr, edge.color);
        band(0, 1);
        return;
      }
      // The outer half shaded as inset (groove) or outset (ridge), the inner
      // half the other way; the top and left sides' outer half takes the odd
      // pixel, the bottom and right sides' inner half.
      const EBorderStyle outer =
          edge.style == EBorderStyle::Groove ? EBorderStyle::Inset : EBorderStyle::Outset;
      const EBorderStyle inner =
          edge.style == EBorderStyle::Groove ? EBorderStyle::Outset : EBorderStyle::Inset;
      const double firstHalf = std::min(edge.width, std::ceil(edge.width / 2 - 1e-9));
      const double outerWidth =
          side == BSTop || side == BSLeft ? firstHalf : edge.width - firstHalf;
      const double split = outerWidth / edge.width;
      setSource(cr, shadeOf(outer, side, edge.color));
      band(0, split);
      setSource(cr, shadeOf(inner, side, edge.color));
      band(split, 1);
      return;
    }
    case EBorderStyle::Inset:
    case EBorderStyle::Outset:
      setSource(cr, shadeOf(edge.style, side, edge.color));
      band(0, 1);
      return;
    default:
      setSource(cr, edge.color);
      band(0, 1);
  }
}

// sRGB relative luminance, which decides whether a colour is too dark to
// darken or too light to lighten.
double relativeLuminance(Color c) {
  auto linear = [](int v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// The colour scaled so that its largest component moves by a third of the
// range: up for lighter, down (not below black) for darker.
Color scaledBy(Color c, bool lighter) {
  const float r = c.red() / 255.0f, g = c.green() / 255.0f, b = c.blue() / 255.0f;
  const float v = std::max({r, g, b});
  if (lighter && v == 0) return Color(static_cast<RGBA32>(c.alpha()) << 24 | 0x545454);
  const float multiplier =
      lighter ? std::min(1.0f, v + 0.33f) / v : (v == 0 ? 0.0f : std::max(0.0f, (v - 0.33f) / v));
  const float scale = std::nextafter(256.0f, 0.0f);
  auto part = [&](float x) { return static_cast<RGBA32>(multiplier * x * scale); };
  return Color(static_cast<RGBA32>(c.alpha()) << 24 | part(r) << 16 | part(g) << 8 | part(b));
}

bool tooDark(Color c) {
  return relativeLuminance(c) <= relativeLuminance(Color(0xFF202020));
}

}  // namespace

Color darkBorderShade(Color color) {
  // A colour too dark to darken shows by being lightened instead, and its
  // light side twice.
  return tooDark(color) ? scaledBy(color, true) : scaledBy(color, false);
}

Color lightBorderShade(Color color) {
  if (tooDark(color)) return scaledBy(scaledBy(color, true), true);
  return relativeLuminance(color) > relativeLuminance(Color(0xFFEBEBEB)) ? color
                                                                         : scaledBy(color, true);
}

Color borderPaintColor(const RenderStyle& style, CSSPropertyID colorId, EBorderStyle borderStyle) {
  const bool shaded = borderStyle == EBorderStyle::Inset || borderStyle == EBorderStyle::Outset ||
                      borderStyle == EBorderStyle::Groove || borderStyle == EBorderStyle::Ridge;
  const EDisplay display = style.display();
  const bool tablePart = display == EDisplay::Table || display == EDisplay::InlineTable ||
                         display == EDisplay::TableCell || display == EDisplay::TableCaption;
  if (shaded && !tablePart && style.styleColor(colorId).current) return Color(0xFFEEEEEE);
  return Color(style.resolvedColor(colorId));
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
  const BorderFrame frame{rect, radii, inner, innerRadii, w};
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
    paintSide(cr, frame, BSTop, true, edges.side[0]);
    cairo_restore(cr);
    return;
  }
  // Sides meet on diagonals. Painted one over the other, the anti-aliased
  // pixels of a diagonal would let the background through between them (a
  // light seam even where both sides are one colour). So two or more sides
  // are painted into a group whose paint adds up: a diagonal pixel is the
  // sum of its two sides' shares, and the group goes over the page once.
  int visible = 0;
  for (int s = 0; s < 4; ++s) {
    BorderEdge edge = edges.side[s];
    edge.width = w[s];
    visible += edge.isVisible() ? 1 : 0;
  }
  const bool grouped = visible > 1;
  cairo_save(cr);
  if (grouped) {
    // The group's surface needs only the box (and a pixel round it).
    cairo_rectangle(cr, rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2);
    cairo_clip(cr);
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  }
  for (int s = 0; s < 4; ++s) {
    BorderEdge edge = edges.side[s];
    edge.width = w[s];
    if (!edge.isVisible()) continue;
    paintSide(cr, frame, static_cast<BoxSide>(s), false, edge);
  }
  if (grouped) {
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

}  // namespace WebCore
