// A box's background layers and shadows read from its style's component
// values: what the painters need (image URL, size, position, repeat and
// attachment of each layer; offsets, blur, spread and colour of each
// shadow). Values the grammar allows but the painters do not draw
// (gradients, image sets, local attachment) read as their nearest drawn
// form: no image, scroll.
#pragma once

#include <string>
#include <vector>

#include "platform/webengine/BackgroundPainter.h"
#include "platform/webengine/ShadowBlur.h"

namespace WebCore {

struct BackgroundLayerStyle {
  std::string url;     // as written (relative to the document) or absolute
  FillLayer fill;      // everything but the image
  bool fixed = false;  // positioned on the view, not the box
};

// The layers from the top one down (CSS order), one per image named; the
// other lists repeat to that length. Empty with no image.
std::vector<BackgroundLayerStyle> backgroundLayers(const RenderStyle& style);

struct ShadowStyle {
  ShadowData shadow;
  bool inset = false;
};

// The shadows of box-shadow or text-shadow, front one first; colours left
// out take the style's colour. Empty for none.
std::vector<ShadowStyle> shadowsOf(const RenderStyle& style, CSSPropertyID id);

}  // namespace WebCore
