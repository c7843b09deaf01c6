#include <algorithm>
#include <cmath>

#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/RenderBlock.h"

namespace WebCore {

namespace {

// A length of the style, or a negative value for auto (or a percentage of
// an unknown base).
float specified(const Length& length, float base, bool baseKnown) {
  if (length.isFixed() || (length.isPercent() && baseKnown)) return valueForLength(length, base);
  return -1;
}

// The intrinsic size of the content scales with the element's zoom.
float usedZoom(const RenderStyle& style) {
  return style.effectiveZoom() > 0 ? style.effectiveZoom() : 1;
}

}  // namespace

RenderReplaced::RenderReplaced(Node* node, std::shared_ptr<const RenderStyle> style,
                               float intrinsicWidth, float intrinsicHeight, bool hasAspectRatio)
    : RenderBox(node, std::move(style)),
      intrinsicWidth_(clampLength(std::max(0.0f, intrinsicWidth) * usedZoom(this->style()))),
      intrinsicHeight_(clampLength(std::max(0.0f, intrinsicHeight) * usedZoom(this->style()))),
      hasAspectRatio_(hasAspectRatio && intrinsicWidth_ > 0 && intrinsicHeight_ > 0) {}

void RenderReplaced::computeContentSize(float cbw, float cbh, float& width, float& height) const {
  const RenderStyle& s = style();
  const bool cbhKnown = cbh >= 0;
  width = specified(s.length(CSSPropertyWidth), cbw, true);
  height = specified(s.length(CSSPropertyHeight), cbh, cbhKnown);
  float minW = std::max(0.0f, specified(s.length(CSSPropertyMinWidth), cbw, true));
  float maxW = specified(s.length(CSSPropertyMaxWidth), cbw, true);
  float minH = std::max(0.0f, specified(s.length(CSSPropertyMinHeight), cbh, cbhKnown));
  float maxH = specified(s.length(CSSPropertyMaxHeight), cbh, cbhKnown);
  if (maxW < 0) maxW = kMaxLayoutLength;
  if (maxH < 0) maxH = kMaxLayoutLength;
  maxW = std::max(maxW, minW);
  maxH = std::max(maxH, minH);
  // The picture's own size is physical: in vertical text its height runs
  // along the line.
  const bool vertical = !s.isHorizontalWritingMode();
  const float intrinsicWidth = vertical ? intrinsicHeight_ : intrinsicWidth_;
  const float intrinsicHeight = vertical ? intrinsicWidth_ : intrinsicHeight_;
  const float ratio = hasAspectRatio_ ? intrinsicWidth / intrinsicHeight : 0;
  if (width < 0 && height < 0 && ratio > 0) {
    // Both auto: the intrinsic size, moved into the min and max bounds
    // with its ratio kept where the bounds allow.
    float w = intrinsicWidth, h = intrinsicHeight;
    if (w > maxW) w = maxW, h = std::max(minH, w / ratio);
    if (w < minW) w = minW, h = std::min(maxH, w / ratio);
    if (h > maxH) h = maxH, w = std::max(minW, std::min(maxW, h * ratio));
    if (h < minH) h = minH, w = std::min(maxW, std::max(minW, h * ratio));
    width = w, height = h;
    return;
  }
  if (width < 0)
    width = height >= 0 && ratio > 0 ? std::clamp(height, minH, maxH) * ratio : intrinsicWidth;
  width = std::clamp(width, minW, maxW);
  if (height < 0) height = ratio > 0 ? width / ratio : intrinsicHeight;
  height = std::clamp(height, minH, maxH);
}

float RenderReplaced::preferredWidth(bool min) const {
  const RenderStyle& s = style();
  const Length& w = s.length(CSSPropertyWidth);
  const BoxEdges b = borders(), p = padding(0);
  const float edges = b.left + b.right + p.left + p.right;
  if (min && (w.isPercent() || s.length(CSSPropertyMaxWidth).isPercent())) return edges;
  float width = 0, height = 0;
  computeContentSize(0, -1, width, height);
  if (w.isPercent()) width = style().isHorizontalWritingMode() ? intrinsicWidth_ : intrinsicHeight_;
  return width + edges;
}

void RenderReplaced::layoutReplaced(float containingWidth, float containingHeight) {
  const RenderStyle& s = style();
  const BoxEdges b = borders();
  const BoxEdges p = padding(containingWidth);
  setPaddingBox(p);
  float width = 0, height = 0;
  computeContentSize(containingWidth, containingHeight, width, height);
  width = clampLength(std::max(0.0f, width)) + b.left + b.right + p.left + p.right;
  height = clampLength(std::max(0.0f, height)) + b.top + b.bottom + p.top + p.bottom;
  const Length& ml = s.length(CSSPropertyMarginLeft);
  const Length& mr = s.length(CSSPropertyMarginRight);
  float marginLeft = valueForLength(ml, containingWidth);
  float marginRight = valueForLength(mr, containingWidth);
  // A block-level box in the flow: auto margins share what is left.
  if (!isInline() && !isFloating() && !isPositioned()) {
    const float remaining = containingWidth - width - marginLeft - marginRight;
    if (ml.isAuto() && mr.isAuto())
      marginLeft = marginRight = std::max(0.0f, remaining / 2);
    else if (ml.isAuto())
      marginLeft = std::max(0.0f, remaining);
  }
  setMargins({valueForLength(s.length(CSSPropertyMarginTop), containingWidth), marginRight,
              valueForLength(s.length(CSSPropertyMarginBottom), containingWidth), marginLeft});
  setWidth(width);
  setHeight(height);
  setRelativeOffset(relativePositionOffset(containingWidth, containingHeight));
  setNeedsLayout(false);
}

FloatPoint RenderReplaced::offsetFromContainer() const {
  return RenderBox::offsetFromContainer();
}

}  // namespace WebCore
