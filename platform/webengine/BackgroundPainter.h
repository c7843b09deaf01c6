// Backgrounds of a box as a function of its areas and a background layer's
// values: the colour under everything, then each image sized, positioned
// and repeated over its positioning area and cut to its painting area (and
// that area's rounded corners).
//
// Sizes: cover and contain scale the image's natural size; lengths and
// percentages (of the positioning area) give the tile, an auto side keeping
// the image's ratio. Repeat round fits a whole number of tiles (an auto
// other side keeps the ratio); space spreads whole tiles with equal gaps,
// the position unused, when more than one fits.
#pragma once

#include <cairo.h>

#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/NaturalSize.h"
#include "platform/webengine/RenderStyle.h"

namespace WebCore {

enum class EFillRepeat : uint8_t { Repeat, NoRepeat, Space, Round };
enum class EFillSizeType : uint8_t { Size, Contain, Cover };

struct FillLayer {
  cairo_surface_t* image = nullptr;  // not owned
  // The image's natural size in CSS pixels (its surface's size when 0).
  double naturalWidth = 0, naturalHeight = 0;
  EFillSizeType sizeType = EFillSizeType::Size;
  Length sizeWidth{Length::Auto, 0}, sizeHeight{Length::Auto, 0};
  Length positionX{Length::Percent, 0}, positionY{Length::Percent, 0};
  EFillRepeat repeatX = EFillRepeat::Repeat, repeatY = EFillRepeat::Repeat;
};

// Where the tiles go: the tile that sits at the position (its size and
// top left corner) and the gap between tiles along each axis; an axis
// that does not repeat has one tile.
struct BackgroundGeometry {
  RectD tile;
  double spaceX = 0, spaceY = 0;
  bool repeatsX = true, repeatsY = true;
};

// Nothing (an empty tile) with a natural size of 0 (that of the image
// when the layer gives none, none without an image).
BackgroundGeometry backgroundGeometry(const FillLayer& layer, const RectD& positioningArea);

// The size the layer's background-size gives an image of that natural size
// in the positioning area, for an image drawn at whatever size it is given
// (a vector picture, a gradient): a side the layer leaves auto takes the
// image's ratio, else its own length, else the area's; without a ratio,
// contain and cover fill the area.
void backgroundImageSize(const FillLayer& layer, const NaturalSize& natural,
                         const RectD& positioningArea, double& width, double& height);

// Paints the colour into the painting area (with its radii); an invalid or
// transparent colour paints nothing.
void paintBackgroundColor(GraphicsContext& context, Color color, const RectD& paintingArea,
                          const BorderRadii& radii);

// Paints one image layer: tiles over the positioning area, cut to the
// painting area with its radii.
void paintFillLayer(GraphicsContext& context, const FillLayer& layer, const RectD& positioningArea,
                    const RectD& paintingArea, const BorderRadii& radii);

}  // namespace WebCore
