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

// The size an image of that natural size takes where nothing else sizes
// it (CSS's default sizing algorithm): its own width and height; one of
// them and the other from its ratio, else the default object size's; with
// neither, the largest size of its ratio inside the default object size,
// else that size itself.
inline void concreteObjectSize(const NaturalSize& natural, double defaultWidth,
                               double defaultHeight, double& width, double& height) {
  const double ratio = natural.ratio > 0 ? natural.ratio : 0;
  if (natural.hasWidth || natural.hasHeight) {
    width = natural.hasWidth ? natural.width : ratio > 0 ? natural.height * ratio : defaultWidth;
    height = natural.hasHeight ? natural.height : ratio > 0 ? natural.width / ratio : defaultHeight;
    return;
  }
  width = defaultWidth, height = defaultHeight;
  if (ratio > 0 && defaultHeight > 0) {
    if (defaultWidth / defaultHeight > ratio)
      width = defaultHeight * ratio;
    else
      height = defaultWidth / ratio;
  }
}

}  // namespace WebCore
