// The size a replaced element's content has of its own: a width and a
// height, either of which may be missing (an SVG picture sized in
// percentages has neither), and a ratio of width to height, 0 when it has
// none. Physical: width runs across the page whatever the writing mode.
#pragma once

namespace WebCore {

struct NaturalSize {
  bool hasWidth = false, hasHeight = false;
  float width = 0, height = 0;  // meaningful only when present
  float ratio = 0;

  // A raster's (or a default box's) size: both dimensions, and their ratio
  // when it keeps one.
  static NaturalSize of(float width, float height, bool keepsRatio = true) {
    NaturalSize size{true, true, width, height, 0};
    if (keepsRatio && width > 0 && height > 0) size.ratio = width / height;
    return size;
  }
};

}  // namespace WebCore
