/*
 * Works out where a layer's tiles lie and draws them through cairo. The geometry runs in steps
 * that depend on each other: the natural size, the tile size from it, the adjustment for round,
 * then the placing of each axis. Painting takes that finished geometry and adds only clipping and
 * the choice between single tiles and a repeating pattern. An empty tile is the signal that
 * nothing can be drawn. Nothing is kept between calls, and the context's state is saved and
 * restored around the drawing.
 */
#include "platform/webengine/BackgroundPainter.h"

#include <algorithm>
#include <cmath>

namespace WebCore {

namespace {

// Tiles drawn one by one for spaced repeats; past this the gaps are
// dropped and the tiles repeat as a pattern.
constexpr double kMaxSpacedTiles = 4096;

// (A percentage's pixels, calc(), added.)
double resolve(const Length& length, double base) {
  // Only a percentage adds its offset: 50% with an offset of -10 on a base of 200 gives 90.
  return length.isPercent() ? length.value * base / 100 + length.offset : length.value;
}

void naturalSize(const FillLayer& layer, double& width, double& height) {
  width = layer.naturalWidth, height = layer.naturalHeight;
  // One missing side replaces both, so the ratio never mixes the layer's numbers with the
  // surface's. Other surface kinds leave the sizes as given, possibly 0, which callers must test.
  if ((width <= 0 || height <= 0) && layer.image &&
      cairo_surface_get_type(layer.image) == CAIRO_SURFACE_TYPE_IMAGE) {
    width = cairo_image_surface_get_width(layer.image);
    height = cairo_image_surface_get_height(layer.image);
  }
}

// The tile's size before round adjusts it.
void tileSize(const FillLayer& layer, const RectD& area, double naturalW, double naturalH,
              double& w, double& h) {
  if (layer.sizeType != EFillSizeType::Size) {
    // For a 50 x 50 image in a 200 x 100 area the scales are 4 and 2: cover takes 4 (200 x 200),
    // contain 2 (100 x 100).
    const double sx = area.width / naturalW, sy = area.height / naturalH;
    const double scale =
        layer.sizeType == EFillSizeType::Cover ? std::max(sx, sy) : std::min(sx, sy);
    w = naturalW * scale, h = naturalH * scale;
    return;
  }
  const bool autoW = layer.sizeWidth.isAuto(), autoH = layer.sizeHeight.isAuto();
  w = autoW ? naturalW : resolve(layer.sizeWidth, area.width);
  h = autoH ? naturalH : resolve(layer.sizeHeight, area.height);
  // Needs the other side resolved first: a 40 x 20 image with a height of 50 gets a width of 100.
  // With both sides auto the natural size stays.
  if (autoW && !autoH) w = naturalW * h / naturalH;
  if (autoH && !autoW) h = naturalH * w / naturalW;
}

// One axis: the tile's start and the gap, from the repeat mode.
void placeAxis(EFillRepeat repeat, const Length& position, double areaStart, double areaLength,
               double tile, double placed, double& start, double& space, bool& repeats) {
  space = 0;
  repeats = repeat != EFillRepeat::NoRepeat;
  if (repeat == EFillRepeat::Space) {
    const double count = std::floor(areaLength / tile);
    // At least two tiles are needed, or the division by count - 1 fails. An area of 100 with tiles
    // of 30 holds 3, with gaps of 5.
    if (count > 1) {
      start = areaStart;
      space = (areaLength - count * tile) / (count - 1);
      return;
    }
    repeats = false;  // one tile at most: placed by the position
  }
  // A percentage lines up the same point of tile and area: 50% of an area of 100 with a placed
  // size of 30 starts at 35. The size used is placed, the one before round changed it.
  start = areaStart + (position.isPercent()
                           ? (areaLength - placed) * position.value / 100 + position.offset
                           : position.value);
}

}  // namespace

BackgroundGeometry backgroundGeometry(const FillLayer& layer, const RectD& area) {
  BackgroundGeometry g;
  double naturalW, naturalH;
  naturalSize(layer, naturalW, naturalH);
  // Written as a negated test so that NaN is refused as well.
  if (!(naturalW > 0 && naturalH > 0) || area.isEmpty()) return g;
  double w, h;
  tileSize(layer, area, naturalW, naturalH, w, h);
  // Must come before the rounding and placing below, which divide by the tile's size.
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return g;
  const double sizedW = w, sizedH = h;
  const bool roundX = layer.repeatX == EFillRepeat::Round,
             roundY = layer.repeatY == EFillRepeat::Round;
  if (roundX) {
    const double before = w;
    // An area of 100 and a tile of 30 give 3 tiles of 33.3. A tile of 250 would round to 0 tiles,
    // so the count is held at 1 and the tile shrinks to 100. When both axes round, each fits on
    // its own and the ratio is not kept.
    w = area.width / std::max(1.0, std::round(area.width / w));
    // (cover and contain count as an auto height, as in browsers.)
    if (!roundY && (layer.sizeType != EFillSizeType::Size || layer.sizeHeight.isAuto()))
      h *= w / before;
  }
  if (roundY) {
    const double before = h;
    h = area.height / std::max(1.0, std::round(area.height / h));
    if (!roundX && (layer.sizeType != EFillSizeType::Size || layer.sizeWidth.isAuto()))
      w *= h / before;
  }
  g.tile.width = w, g.tile.height = h;
  placeAxis(layer.repeatX, layer.positionX, area.x, area.width, w, sizedW, g.tile.x, g.spaceX,
            g.repeatsX);
  placeAxis(layer.repeatY, layer.positionY, area.y, area.height, h, sizedH, g.tile.y, g.spaceY,
            g.repeatsY);
  return g;
}

void backgroundImageSize(const FillLayer& layer, const NaturalSize& natural, const RectD& area,
                         double& width, double& height) {
  width = height = 0;
  if (area.isEmpty()) return;
  const double ratio = natural.ratio > 0 ? natural.ratio : 0;
  if (layer.sizeType != EFillSizeType::Size) {
    width = area.width, height = area.height;
    if (ratio > 0) {
      // With a ratio of 1 in a 200 x 100 area, contain is bound by the height (100 x 100) and
      // cover by the width (200 x 200).
      const bool wide = area.width / area.height > ratio;
      const bool byHeight = layer.sizeType == EFillSizeType::Contain ? wide : !wide;
      if (byHeight)
        width = area.height * ratio;
      else
        height = area.width / ratio;
    }
    return;
  }
  const bool autoW = layer.sizeWidth.isAuto(), autoH = layer.sizeHeight.isAuto();
  if (autoW && autoH) {
    concreteObjectSize(natural, area.width, area.height, width, height);
    return;
  }
  width = autoW ? 0 : resolve(layer.sizeWidth, area.width);
  height = autoH ? 0 : resolve(layer.sizeHeight, area.height);
  // At most one side is auto here, so the other is already final and the 0 set above is never used
  // as a size.
  if (autoW) width = ratio > 0 ? height * ratio : natural.hasWidth ? natural.width : area.width;
  if (autoH) height = ratio > 0 ? width / ratio : natural.hasHeight ? natural.height : area.height;
}

void paintBackgroundColor(GraphicsContext& context, Color color, const RectD& paintingArea,
                          const BorderRadii& radii) {
  context.fillRoundedRect(paintingArea, radii, color);
}

void paintFillLayer(GraphicsContext& context, const FillLayer& layer, const RectD& positioningArea,
                    const RectD& paintingArea, const BorderRadii& radii) {
  cairo_t* cr = context.platformContext();
  // These exits come before save(), which keeps it paired with the restore() at the end.
  if (!cr || !layer.image || paintingArea.isEmpty()) return;
  const BackgroundGeometry g = backgroundGeometry(layer, positioningArea);
  if (g.tile.isEmpty()) return;
  double naturalW, naturalH;
  naturalSize(layer, naturalW, naturalH);
  // The source is measured in surface pixels, which can differ from the natural size in CSS
  // pixels.
  const double surfaceW = cairo_surface_get_type(layer.image) == CAIRO_SURFACE_TYPE_IMAGE
                              ? cairo_image_surface_get_width(layer.image)
                              : naturalW;
  const double surfaceH = cairo_surface_get_type(layer.image) == CAIRO_SURFACE_TYPE_IMAGE
                              ? cairo_image_surface_get_height(layer.image)
                              : naturalH;
  context.save();
  context.clipRoundedRect(paintingArea, radii);
  // An axis that does not repeat shows its one tile only.
  RectD band = paintingArea;
  if (!g.repeatsX) band.x = g.tile.x, band.width = g.tile.width;
  if (!g.repeatsY) band.y = g.tile.y, band.height = g.tile.height;
  // A path left over in the context would otherwise become part of the clip.
  cairo_new_path(cr);
  cairo_rectangle(cr, band.x, band.y, band.width, band.height);
  cairo_clip(cr);
  const double stepX = g.tile.width + g.spaceX, stepY = g.tile.height + g.spaceY;
  // The extra tile covers the far edge when the first one starts before the area: 100 with a step
  // of 35 needs 4.
  const double countX = g.repeatsX ? std::ceil(paintingArea.width / stepX) + 1 : 1;
  const double countY = g.repeatsY ? std::ceil(paintingArea.height / stepY) + 1 : 1;
  if ((g.spaceX > 0 || g.spaceY > 0) && countX * countY <= kMaxSpacedTiles) {
    // Spaced tiles, one by one, from the first at or before the area.
    const double firstX =
        g.repeatsX ? g.tile.x - std::ceil((g.tile.x - paintingArea.x) / stepX) * stepX : g.tile.x;
    // With the tile at 50, the area at 0 and a step of 35, two steps back give -20. A tile far
    // before the area moves forward instead, as the count is then negative.
    const double firstY =
        g.repeatsY ? g.tile.y - std::ceil((g.tile.y - paintingArea.y) / stepY) * stepY : g.tile.y;
    for (int j = 0; j < countY; ++j)
      for (int i = 0; i < countX; ++i)
        context.drawImage(
            layer.image, RectD{firstX + i * stepX, firstY + j * stepY, g.tile.width, g.tile.height},
            RectD{0, 0, surfaceW, surfaceH});
  } else {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(layer.image);
    // The pattern repeats along both axes, so the band clip above is what holds a non-repeating
    // axis to one tile.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, context.imageFilter());
    cairo_matrix_t m;
    // The matrix goes from user space to the surface: the translation applies first and brings the
    // tile's corner to 0, then the scale. A 100 pixel surface in a tile of 50 has a scale of 2.
    cairo_matrix_init_scale(&m, surfaceW / g.tile.width, surfaceH / g.tile.height);
    cairo_matrix_translate(&m, -g.tile.x, -g.tile.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // The context holds its own reference to the pattern as its source, so this gives up only the
    // local one.
    cairo_pattern_destroy(pattern);
  }
  context.restore();
}

}  // namespace WebCore
