/*
 * Paints text decoration lines, shaped list markers and outlines onto a cairo context from
 * geometry already worked out. waveOf and doubleOffset place waves and second bands for both
 * decorationBand and paintTextDecorationLine, so the band measured and the band painted agree. A
 * caller can measure a band with inkGapsInBand and hand the gaps to paintTextDecorationLine, which
 * then paints through a clip. The outline of one box goes to paintBorder as a border on an
 * enlarged box, while several boxes are merged by contoursOfUnion and stroked as one path. Nothing
 * is remembered between calls.
 */
#include "platform/webengine/DecorationPainter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

void setSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                        c.alpha() / 255.0);
}

// The wave of a wavy line: one cubic a wavelength long, its control
// points pull off either side of the axis (below first), repeated along it.
struct Wave {
  // axis is the y the wave swings about, pull the control points' distance from it, and reach the
  // farthest the stroked curve gets from it on either side.
  double axis, wavelength, pull, reach;
};

// For an underline at y = 10 with size 1, away is 2, the axis 12.5, the wavelength 1 + 2 * 3 = 7,
// the pull 0.5 + 4 = 4.5 and the reach 4.5 / 3.46 + 0.5, about 1.8. A line-through is not moved
// away, as its wave has to cross the text.
Wave waveOf(const DecorationLine& line) {
  const double size = std::max(1.0, line.size);
  const double away = line.kind == DecorationLineKind::LineThrough ? 0 : std::round(size + 1);
  const double axis = line.y + 0.5 + (line.kind == DecorationLineKind::Overline ? -away : away);
  const double pull = 0.5 + std::round(3 * size + 0.5);
  // Such a cubic reaches 1 / (2 sqrt 3) of its pull off the axis; the
  // stroke half its width more.
  return {axis, 1 + 2 * std::round(2 * size + 0.5), pull, pull / (2 * std::sqrt(3.0)) + size / 2};
}

// Strokes with the source already set on cr, so the caller sets the colour first.
void strokeWave(cairo_t* cr, const DecorationLine& line) {
  const Wave wave = waveOf(line);
  cairo_save(cr);
  // The curves are drawn in whole wavelengths, so the last one may run past the line's end; this
  // clip cuts it there. The extra pixel above and below leaves room for antialiased edges.
  cairo_rectangle(cr, line.x, wave.axis - wave.reach - 1, line.width, 2 * wave.reach + 2);
  cairo_clip(cr);
  // Only the waves the clip lets show are drawn, in step with the line's
  // start.
  double left = 0, top = 0, right = 0, bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  // With the line at x = 0, a wavelength of 7 and a clip starting at 20, drawing starts at 14, two
  // whole waves in. Starting at the clip's edge instead would shift the wave whenever another part
  // of the line is repainted.
  const double from =
      line.x + std::floor(std::max(0.0, left - line.x) / wave.wavelength) * wave.wavelength;
  const double to = std::min(line.x + line.width, right);
  cairo_new_path(cr);
  cairo_move_to(cr, from, wave.axis);
  const double half = wave.wavelength / 2;
  for (double at = from; at < to; at += wave.wavelength)
    cairo_curve_to(cr, at + half, wave.axis + wave.pull, at + half, wave.axis - wave.pull,
                   at + wave.wavelength, wave.axis);
  cairo_set_line_width(cr, std::max(1.0, line.size));
  cairo_stroke(cr);
  cairo_restore(cr);
}

// How far the second band of a double line stands from the first.
double doubleOffset(const DecorationLine& line) {
  // The rounding differs by kind: a size of 1.5 puts the bands 2.5 apart, which becomes 3 for an
  // underline, -3 for an overline and 2 for a line-through.
  const double apart = std::max(1.0, line.size) + 1;
  switch (line.kind) {
    case DecorationLineKind::Underline:
      return std::round(apart);
    case DecorationLineKind::Overline:
      return -std::round(apart);
    case DecorationLineKind::LineThrough:
      return std::floor(apart);
  }
  return 0;
}

}  // namespace

// Must follow what paintTextDecorationLine draws, since gaps are measured and clipped with this
// band. A double overline at y = 10 with size and thickness 1 has offset -2, so its band starts at
// 8 and is 3 high.
DecorationBand decorationBand(const DecorationLine& line) {
  const double t = std::max(1.0, line.thickness);
  switch (line.style) {
    case ETextDecorationStyle::Double: {
      const double offset = doubleOffset(line);
      return {line.y + std::min(0.0, offset), std::abs(offset) + t};
    }
    case ETextDecorationStyle::Wavy: {
      const Wave wave = waveOf(line);
      return {wave.axis - wave.reach, 2 * wave.reach};
    }
    default:
      return {line.y, t};
  }
}

std::vector<std::pair<double, double>> inkGapsInBand(
    double x, double y, double width, double height, double dilation,
    const std::function<void(cairo_t*)>& draw,
    const std::vector<std::pair<double, double>>* ignored) {
  std::vector<std::pair<double, double>> gaps;
  // A band off any bitmap has no ink to pass by.
  const double bound = kMaxLayoutLength * 4.0;
  // Written as a negated test so that a NaN coordinate fails it too. It also keeps the casts to
  // int below within range.
  if (!(std::fabs(x) < bound && std::fabs(y) < bound && width < bound && height < bound))
    return gaps;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  // The band is widened to whole pixels: x = 3.2 and width 5.5 give x0 = 3 and w = 9 - 3 = 6, the
  // columns 3 to 8. The product with h is taken in double, so it cannot overflow before it is
  // compared with the pixel limit.
  const double w = std::ceil(x + width) - x0, h = std::ceil(y + height) - y0;
  if (!(w > 0) || !(h > 0) || w * h > static_cast<double>(kMaxBitmapPixels)) return gaps;
  cairo_surface_t* mask = paintAlphaMask(x0, y0, static_cast<int>(w), static_cast<int>(h), draw);
  if (!mask) return gaps;
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  const int columns = static_cast<int>(w), rows = static_cast<int>(h);
  int begin = -1;
  // One step past the last column, where ink stays false, closes a run that reaches the band's
  // right edge. The mask has one byte per pixel, and a single nonzero one marks the column as
  // inked.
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
      // Runs arrive from left to right, so comparing with the last gap is enough to keep the list
      // sorted and free of overlaps. With x0 = 10 and dilation 1, columns 2 to 4 give [11, 16); a
      // run starting at column 6 begins at 15 and extends that gap.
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

// With gaps, it sets up a clip and calls itself without them, so the drawing code below handles
// just whole lines.
void paintTextDecorationLine(GraphicsContext& context, const DecorationLine& line, Color color,
                             const std::vector<std::pair<double, double>>* gaps) {
  cairo_t* cr = context.platformContext();
  const double x = line.x, y = line.y, width = line.width;
  if (!cr || !(width > 0) || !color.isVisible()) return;
  if (gaps && !gaps->empty()) {
    // Drawn through a clip of the spans between the gaps.
    const DecorationBand band = decorationBand(line);
    cairo_save(cr);
    cairo_new_path(cr);
    // from is the end of what the gaps have taken so far, so they must come sorted by their start.
    // A line from 0 to 100 with gaps [20, 30) and [50, 60) leaves the spans 0 to 20, 30 to 50 and
    // 60 to 100. If the gaps cover the whole line the path stays empty, and clipping to an empty
    // path lets nothing through.
    double from = x;
    for (const auto& [begin, end] : *gaps) {
      if (begin > from) cairo_rectangle(cr, from, band.top - 1, begin - from, band.height + 2);
      from = std::max(from, end);
    }
    if (x + width > from)
      cairo_rectangle(cr, from, band.top - 1, x + width - from, band.height + 2);
    cairo_clip(cr);
    // The line is drawn whole rather than span by span, so waves and dashes keep their rhythm
    // across the gaps.
    paintTextDecorationLine(context, line, color);
    cairo_restore(cr);
    return;
  }
  const double t = std::max(1.0, line.thickness);
  switch (line.style) {
    case ETextDecorationStyle::Double:
      context.fillRect(RectD{x, y, width, t}, color);
      context.fillRect(RectD{x, y + doubleOffset(line), width, t}, color);
      return;
    case ETextDecorationStyle::Dotted:
    case ETextDecorationStyle::Dashed: {
      const double size = std::max(1.0, line.size);
      const double pieces = std::max(1.0, std::round(size));
      const double top = std::isnan(line.exactY) ? y : line.exactY;
      // Puts the stroke's edges on pixel boundaries. From a top of 10.3, size 1 gives 10 + 0.5 and
      // fills the row from 10 to 11, while size 2 gives 11 and fills 10 to 12.
      const double middle = std::floor(top + size / 2) + (static_cast<long>(pieces) % 2 ? 0.5 : 0);
      cairo_save(cr);
      // Keeps the pieces inside the line's own rectangle, whatever the dash pattern does at its
      // ends.
      cairo_rectangle(cr, x, middle - size / 2, width, size);
      cairo_clip(cr);
      cairo_new_path(cr);
      setSource(cr, color);
      const bool dotted = line.style == ETextDecorationStyle::Dotted;
      strokeDashedLine(cr, x, middle, width, false, pieces, dotted, !dotted, size);
      cairo_restore(cr);
      return;
    }
    case ETextDecorationStyle::Wavy:
      cairo_save(cr);
      setSource(cr, color);
      strokeWave(cr, line);
      cairo_restore(cr);
      return;
    default:
      context.fillRect(RectD{x, y, width, t}, color);
  }
}

void paintListMarkerShape(GraphicsContext& context, const RectD& box, MarkerShape shape,
                          Color color, bool rtl) {
  cairo_t* cr = context.platformContext();
  if (!cr || box.isEmpty() || !color.isVisible()) return;
  if (shape == MarkerShape::Square) {
    context.fillRect(box, color);
    return;
  }
  const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  // The smaller side decides, so a disc or ring stays round in a box that is not square.
  const double r = std::min(box.width, box.height) / 2;
  cairo_save(cr);
  cairo_new_path(cr);
  setSource(cr, color);
  if (shape == MarkerShape::DisclosureOpen || shape == MarkerShape::DisclosureClosed) {
    // Corners in the box's unit square, a little short of its far edge.
    static constexpr double kDown[3][2] = {{0, 0.07}, {0.5, 0.93}, {1, 0.07}};
    static constexpr double kRight[3][2] = {{0, 0}, {0.86, 0.5}, {0, 1}};
    static constexpr double kLeft[3][2] = {{1, 0}, {0.14, 0.5}, {1, 1}};
    // Only the closed triangle depends on rtl. In a 10 by 10 box at the origin the open one has
    // its corners at (0, 0.7), (5, 9.3) and (10, 0.7).
    const auto& corners = shape == MarkerShape::DisclosureOpen ? kDown : rtl ? kLeft : kRight;
    for (const auto& c : corners)
      cairo_line_to(cr, box.x + c[0] * box.width, box.y + c[1] * box.height);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (shape == MarkerShape::Disc) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
  } else {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// Boxes with a negative offset large enough to leave nothing of the outer rectangle get no
// outline.
void paintOutline(GraphicsContext& context, const RectD& borderBox, double width, double offset,
                  EBorderStyle style, Color color, const BorderRadii& radii) {
  if (!(width > 0) || style == EBorderStyle::None || style == EBorderStyle::Hidden) return;
  // paintBorder draws inwards from the rectangle it is given, so that must be the outline's outer
  // edge: width 2 at offset 3 moves each side out by 5.
  const double grow = offset + width;
  const RectD outer{borderBox.x - grow, borderBox.y - grow, borderBox.width + 2 * grow,
                    borderBox.height + 2 * grow};
  if (outer.isEmpty()) return;
  BorderEdges edges;
  for (BorderEdge& edge : edges.side) edge = {width, style, color};
  // Rounded corners of the box round the outline's, as far out as it lies.
  BorderRadii outerRadii;
  // A square corner stays square however far out the outline lies. A radius of 8 grown by 5
  // becomes 13, and a negative offset cannot take it below zero.
  auto grown = [&](const CornerRadius& r) {
    return r.isZero() ? CornerRadius{}
                      : CornerRadius{std::max(0.0, r.width + grow), std::max(0.0, r.height + grow)};
  };
  outerRadii = {grown(radii.topLeft), grown(radii.topRight), grown(radii.bottomLeft),
                grown(radii.bottomRight)};
  outerRadii.constrain(outer.width, outer.height);
  paintBorder(context, outer, edges, outerRadii);
}

// Cuts the plane along the rectangles' edges, marks the covered cells, collects the edges between
// covered and uncovered cells and joins them into loops. Empty rectangles are skipped. A hole in
// the area gets a loop of its own, running the other way round, because the covered side stays on
// the right.
std::vector<std::vector<std::pair<double, double>>> contoursOfUnion(
    const std::vector<RectD>& rects) {
  std::vector<std::vector<std::pair<double, double>>> contours;
  std::vector<double> xs, ys;
  for (const RectD& r : rects) {
    if (r.isEmpty()) continue;
    xs.insert(xs.end(), {r.x, r.x + r.width});
    ys.insert(ys.end(), {r.y, r.y + r.height});
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  if (xs.size() < 2 || ys.size() < 2) return contours;
  const size_t columns = xs.size() - 1, rows = ys.size() - 1;
  // Which cells of the grid of the rectangles' edges they cover.
  std::vector<char> covered(columns * rows, 0);
  for (const RectD& r : rects) {
    if (r.isEmpty()) continue;
    // These searches find exact entries, since the edges are computed by the same expressions as
    // when xs and ys were filled.
    const size_t x0 = std::lower_bound(xs.begin(), xs.end(), r.x) - xs.begin();
    const size_t x1 = std::lower_bound(xs.begin(), xs.end(), r.x + r.width) - xs.begin();
    const size_t y0 = std::lower_bound(ys.begin(), ys.end(), r.y) - ys.begin();
    const size_t y1 = std::lower_bound(ys.begin(), ys.end(), r.y + r.height) - ys.begin();
    for (size_t j = y0; j < y1; ++j)
      for (size_t i = x0; i < x1; ++i) covered[j * columns + i] = 1;
  }
  // Cells outside the grid count as uncovered, which gives the area its outer edges. The indexes
  // are signed so that i - 1 and j - 1 can be -1.
  auto at = [&](long i, long j) {
    return i >= 0 && j >= 0 && i < static_cast<long>(columns) && j < static_cast<long>(rows) &&
           covered[j * columns + i];
  };
  // The edges between covered and uncovered cells, each from corner to
  // corner of the grid with the covered cell on its right.
  using Corner = std::pair<size_t, size_t>;
  // Edges by their starting corner. Where two covered cells touch only diagonally, two edges leave
  // the same corner, hence a list.
  std::map<Corner, std::vector<Corner>> from;
  for (long j = 0; j < static_cast<long>(rows); ++j)
    for (long i = 0; i < static_cast<long>(columns); ++i) {
      if (!at(i, j)) continue;
      const size_t x = i, y = j;
      if (!at(i, j - 1)) from[{x, y}].push_back({x + 1, y});          // top, rightwards
      if (!at(i + 1, j)) from[{x + 1, y}].push_back({x + 1, y + 1});  // right, down
      if (!at(i, j + 1)) from[{x + 1, y + 1}].push_back({x, y + 1});  // bottom, leftwards
      if (!at(i - 1, j)) from[{x, y + 1}].push_back({x, y});          // left, up
    }
  // Walked into loops, corners where the direction stays left out.
  while (!from.empty()) {
    auto first = from.begin();
    const Corner start = first->first;
    std::vector<Corner> loop{start};
    Corner here = start;
    // A grid has at most four edges per cell, which bounds the walk. As many edges enter a corner
    // as leave it, so a walk comes back to its start.
    for (size_t guard = 0; guard <= 4 * columns * rows + 4; ++guard) {
      auto it = from.find(here);
      if (it == from.end() || it->second.empty()) break;
      const Corner next = it->second.back();
      // Taking each edge out as it is walked, and its corner once used up, is what makes the outer
      // loop end.
      it->second.pop_back();
      if (it->second.empty()) from.erase(it);
      if (next == start) break;
      loop.push_back(next);
      here = next;
    }
    std::vector<std::pair<double, double>> corners;
    for (size_t k = 0; k < loop.size(); ++k) {
      const Corner& a = loop[(k + loop.size() - 1) % loop.size()];
      const Corner& b = loop[k];
      const Corner& c = loop[(k + 1) % loop.size()];
      const bool straight = (a.first == b.first && b.first == c.first) ||
                            (a.second == b.second && b.second == c.second);
      if (!straight) corners.push_back({xs[b.first], ys[b.second]});
    }
    if (corners.size() >= 4) contours.push_back(std::move(corners));
  }
  return contours;
}

// The boxes' corner radii are not taken here, so the corners come out square even for a single
// box.
void paintOutlineAround(GraphicsContext& context, const std::vector<RectD>& boxes, double width,
                        double offset, EBorderStyle style, Color color) {
  // n boxes can make a grid of (2n - 1) squared cells, 361 for 10 boxes, so the count is limited
  // before contoursOfUnion is used.
  if (boxes.size() == 1 || boxes.size() > kMaxOutlineContourBoxes) {
    for (const RectD& box : boxes) paintOutline(context, box, width, offset, style, color);
    return;
  }
  cairo_t* cr = context.platformContext();
  if (!cr || !(width > 0) || style == EBorderStyle::None || style == EBorderStyle::Hidden ||
      !color.isVisible())
    return;
  // The line runs along the middle of the outline's band.
  const double grow = offset + width / 2;
  std::vector<RectD> grown;
  for (const RectD& b : boxes)
    grown.push_back({b.x - grow, b.y - grow, b.width + 2 * grow, b.height + 2 * grow});
  const auto contours = contoursOfUnion(grown);
  if (contours.empty()) return;
  // All contours go into one path stroked once, so a translucent colour does not darken where
  // boxes overlap.
  cairo_save(cr);
  cairo_new_path(cr);
  for (const auto& corners : contours) {
    cairo_move_to(cr, corners.front().first, corners.front().second);
    for (size_t k = 1; k < corners.size(); ++k)
      cairo_line_to(cr, corners[k].first, corners[k].second);
    cairo_close_path(cr);
  }
  setSource(cr, color);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Dotted and dashed get a dash pattern; the remaining styles are stroked as one solid line.
  if (style == EBorderStyle::Dotted || style == EBorderStyle::Dashed) {
    const DashPattern pieces = dashPattern(width, style == EBorderStyle::Dotted);
    const double pattern[] = {pieces.dash, pieces.gap};
    cairo_set_dash(cr, pattern, 2, 0);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace WebCore
