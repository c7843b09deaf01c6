// A box's background layers and shadows read from its style's component
// values: what the painters need (image URL, size, position, repeat and
// attachment of each layer; offsets, blur, spread and colour of each
// shadow). Values the grammar allows but the painters do not draw (image
// sets, conic gradients, local attachment) read as their nearest drawn
// form: no image, scroll.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/webengine/BackgroundPainter.h"
#include "platform/webengine/ShadowBlur.h"

namespace WebCore {

// A CSS gradient as the painter draws it.
struct GradientStop {
  RGBA32 color = 0;
  bool hasPosition = false;
  Length position;    // a percentage of the gradient line (ray), or pixels
  bool hint = false;  // a colour hint: where its neighbours mix half and half
};

struct GradientStyle {
  bool radial = false, repeating = false;
  // Linear: the direction in degrees, clockwise from up; towards a corner
  // (each -1 or 1, y up) it follows the box's shape instead.
  double angle = 180;
  int cornerX = 0, cornerY = 0;
  // Radial: the ending shape, its size and its centre.
  enum Extent : uint8_t { ClosestSide, ClosestCorner, FarthestSide, FarthestCorner, Explicit };
  bool circle = false;
  Extent extent = FarthestCorner;
  Length radiusX, radiusY;  // Explicit
  Length centerX{Length::Percent, 50}, centerY{Length::Percent, 50};
  // Two colour stops at least; a hint stands between two of them.
  std::vector<GradientStop> stops;
};

struct BackgroundLayerStyle {
  std::string url;                        // as written (relative to the document) or absolute
  std::optional<GradientStyle> gradient;  // in place of a url
  FillLayer fill;                         // everything but the image
  bool fixed = false;                     // positioned on the view, not the box
};

// object-fit's keywords, in the order of its keyword list.
enum class EObjectFit : uint8_t { Fill, Contain, Cover, None, ScaleDown };

// Where a replaced element's picture of that natural size goes inside its
// content box, by its object-fit and object-position; the content box
// itself when the picture fills it (fill, or no natural size).
RectD objectFitRect(const RenderStyle& style, const RectD& contentBox, double naturalWidth,
                    double naturalHeight);

// The layers from the top one down (CSS order), one per image named or
// gradient that reads; the other lists repeat to that length. Empty with
// no image.
std::vector<BackgroundLayerStyle> backgroundLayers(const RenderStyle& style);

// border-image as the painter draws it. Sides are by BoxSide (top, right,
// bottom, left).
struct BorderImageSide {
  enum Kind : uint8_t { Number, Percent, Pixels, Auto };
  Kind kind = Number;
  double value = 0;
};
enum class EBorderImageRepeat : uint8_t { Stretch, Repeat, Round, Space };

struct BorderImageStyle {
  std::string url;                        // as written, or
  std::optional<GradientStyle> gradient;  // in place of a url
  // Slices: numbers are the image's pixels, percentages of its size.
  BorderImageSide slice[4] = {{BorderImageSide::Percent, 100},
                              {BorderImageSide::Percent, 100},
                              {BorderImageSide::Percent, 100},
                              {BorderImageSide::Percent, 100}};
  bool fill = false;  // the middle is drawn too
  // Widths: numbers are multiples of the border's width, percentages of
  // the image area's; auto the slice's own size.
  BorderImageSide width[4] = {{BorderImageSide::Number, 1},
                              {BorderImageSide::Number, 1},
                              {BorderImageSide::Number, 1},
                              {BorderImageSide::Number, 1}};
  // Outsets: numbers are multiples of the border's width.
  BorderImageSide outset[4];
  EBorderImageRepeat repeatX = EBorderImageRepeat::Stretch, repeatY = EBorderImageRepeat::Stretch;
};

// The style's border image; none when it names no image (or a gradient
// that does not read).
std::optional<BorderImageStyle> borderImageOf(const RenderStyle& style);

struct ShadowStyle {
  ShadowData shadow;
  bool inset = false;
};

// The shadows of box-shadow or text-shadow, front one first; colours left
// out take the style's colour. Empty for none.
std::vector<ShadowStyle> shadowsOf(const RenderStyle& style, CSSPropertyID id);

}  // namespace WebCore
