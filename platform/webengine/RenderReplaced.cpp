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

// The default object size, for content without a size or a ratio of its own.
constexpr float kDefaultObjectWidth = 300, kDefaultObjectHeight = 150;

NaturalSize zoomedNatural(const NaturalSize& given, const RenderStyle& style) {
  NaturalSize natural = given;
  natural.width = clampLength(std::max(0.0f, given.width) * usedZoom(style));
  natural.height = clampLength(std::max(0.0f, given.height) * usedZoom(style));
  if (!(natural.ratio > 0) || !std::isfinite(natural.ratio)) natural.ratio = 0;
  // A ratio of both dimensions is kept of them as zoomed and clamped, so
  // that the box keeps its own size.
  if (natural.ratio > 0 && natural.hasWidth && natural.hasHeight)
    natural.ratio = natural.width > 0 && natural.height > 0 ? natural.width / natural.height : 0;
  return natural;
}

}  // namespace

RenderReplaced::RenderReplaced(Node* node, std::shared_ptr<const RenderStyle> style,
                               float intrinsicWidth, float intrinsicHeight, bool hasAspectRatio)
    : RenderBox(node, std::move(style)),
      natural_(
          zoomedNatural(NaturalSize::of(intrinsicWidth, intrinsicHeight, false), this->style())) {
  setHasIntrinsicRatio(hasAspectRatio);
}

RenderReplaced::RenderReplaced(Node* node, std::shared_ptr<const RenderStyle> style,
                               const NaturalSize& natural)
    : RenderBox(node, std::move(style)), natural_(zoomedNatural(natural, this->style())) {}

void RenderReplaced::setHasIntrinsicRatio(bool value) {
  natural_.ratio =
      value && natural_.hasWidth && natural_.hasHeight && natural_.width > 0 && natural_.height > 0
          ? natural_.width / natural_.height
          : 0;
}

void RenderReplaced::computeContentSize(float cbw, float cbh, float fill, float& width,
                                        float& height) const {
  const RenderStyle& s = style();
  const bool cbhKnown = cbh >= 0;
  // Without a containing width (a content-sized width being worked out),
  // percentages of it are as auto.
  const bool cbwKnown = cbw >= 0;
  cbw = std::max(cbw, 0.0f);
  width = specified(s.length(CSSPropertyWidth), cbw, cbwKnown);
  height = specified(s.length(CSSPropertyHeight), cbh, cbhKnown);
  if (width < 0 && fill > 0 && fillsWhenWidthIsAuto()) width = fill;
  float minW = std::max(0.0f, specified(s.length(CSSPropertyMinWidth), cbw, cbwKnown));
  float maxW = specified(s.length(CSSPropertyMaxWidth), cbw, cbwKnown);
  // A picture's min and max heights take no height the quirks mode passed
  // on (a block's do), as in browsers.
  const bool minMaxKnown = cbhKnown && !containingBlockPassesQuirkyHeight(*this);
  float minH = std::max(0.0f, specified(s.length(CSSPropertyMinHeight), cbh, minMaxKnown));
  float maxH = specified(s.length(CSSPropertyMaxHeight), cbh, minMaxKnown);
  // With box-sizing: border-box the sizes given hold the borders and the
  // padding: the content gets what is left of them.
  if (s.keyword(CSSPropertyBoxSizing) == 1) {
    const BoxEdges b = borders(), p = padding(cbw);
    const float across = b.left + b.right + p.left + p.right;
    const float along = b.top + b.bottom + p.top + p.bottom;
    auto inside = [](float size, float edges) {
      return size < 0 ? size : std::max(0.0f, size - edges);
    };
    width = inside(width, across), minW = inside(minW, across), maxW = inside(maxW, across);
    height = inside(height, along), minH = inside(minH, along), maxH = inside(maxH, along);
  }
  if (maxW < 0) maxW = kMaxLayoutLength;
  if (maxH < 0) maxH = kMaxLayoutLength;
  maxW = std::max(maxW, minW);
  maxH = std::max(maxH, minH);
  // The picture's own size is physical: in vertical text its height runs
  // along the line.
  const bool vertical = !s.isHorizontalWritingMode();
  const NaturalSize& n = natural_;
  // aspect-ratio gives the ratio, unless "auto" stands with it and the
  // content has one; the natural width then stands and the height follows
  // (both when box-sizing is border-box measure the border box).
  bool withAuto = false;
  const float given = s.aspectRatio(&withAuto);
  const bool givenRatio = given > 0 && !(withAuto && n.ratio > 0);
  const float physical = givenRatio ? given : n.ratio;
  const float ratio = physical > 0 ? (vertical ? 1 / physical : physical) : 0;
  float across = 0, along = 0;
  if (givenRatio && s.keyword(CSSPropertyBoxSizing) == 1) {
    const BoxEdges b = borders(), p = padding(cbw);
    across = b.left + b.right + p.left + p.right, along = b.top + b.bottom + p.top + p.bottom;
    if (vertical) std::swap(across, along);
  }
  auto heightOf = [&](float w) { return std::max(0.0f, (w + across) / ratio - along); };
  auto widthOf = [&](float h) { return std::max(0.0f, (h + along) * ratio - across); };
  bool hasWidth = vertical ? n.hasHeight : n.hasWidth;
  bool hasHeight = vertical ? n.hasWidth : n.hasHeight;
  if (givenRatio && hasWidth) hasHeight = false;
  float intrinsicWidth = vertical ? n.height : n.width;
  float intrinsicHeight = vertical ? n.width : n.height;
  // A missing dimension follows the other through the ratio; with neither,
  // the width fills the containing block; without a ratio it is the
  // default object size's.
  if (!hasWidth || !hasHeight) {
    if (ratio > 0 && hasWidth)
      intrinsicHeight = heightOf(intrinsicWidth);
    else if (ratio > 0 && hasHeight)
      intrinsicWidth = widthOf(intrinsicHeight);
    else if (ratio > 0)
      intrinsicWidth = clampLength(std::max(0.0f, fill)),
      intrinsicHeight = heightOf(intrinsicWidth);
    if (ratio <= 0 && !hasWidth) intrinsicWidth = kDefaultObjectWidth;
    if (ratio <= 0 && !hasHeight) intrinsicHeight = kDefaultObjectHeight;
  }
  if (width < 0 && height < 0 && ratio > 0) {
    // Both auto: the intrinsic size, moved into the min and max bounds
    // with its ratio kept where the bounds allow.
    float w = intrinsicWidth, h = intrinsicHeight;
    if (w > maxW) w = maxW, h = std::max(minH, heightOf(w));
    if (w < minW) w = minW, h = std::min(maxH, heightOf(w));
    if (h > maxH) h = maxH, w = std::max(minW, std::min(maxW, widthOf(h)));
    if (h < minH) h = minH, w = std::min(maxW, std::max(minW, widthOf(h)));
    width = w, height = h;
    return;
  }
  if (width < 0)
    width = height >= 0 && ratio > 0 ? widthOf(std::clamp(height, minH, maxH)) : intrinsicWidth;
  width = std::clamp(width, minW, maxW);
  if (height < 0) height = ratio > 0 ? heightOf(width) : intrinsicHeight;
  height = std::clamp(height, minH, maxH);
}

float RenderReplaced::usedWidthIn(float containingWidth) const {
  const BoxEdges b = borders(), p = padding(containingWidth);
  float width = 0, height = 0;
  computeContentSize(containingWidth, -1, 0, width, height);
  return clampLength(std::max(0.0f, width)) + b.left + b.right + p.left + p.right;
}

float RenderReplaced::preferredWidth(bool min) const {
  const RenderStyle& s = style();
  const Length& w = s.length(CSSPropertyWidth);
  const BoxEdges b = borders(), p = padding(0);
  const float edges = b.left + b.right + p.left + p.right;
  // A percentage lets it shrink to nothing, but not below a fixed
  // min-width.
  if (min && (w.isPercent() || s.length(CSSPropertyMaxWidth).isPercent())) {
    const Length& least = s.length(CSSPropertyMinWidth);
    if (!least.isFixed()) return edges;
    const bool borderBox = s.keyword(CSSPropertyBoxSizing) == 1;
    return std::max(0.0f, borderBox ? least.value - edges : least.value) + edges;
  }
  // A shrink-to-fit container gives content without a size of its own
  // nothing to fill; a percentage of it counts the default object width,
  // a percentage bound none (a picture of max-width 100% is as wide as
  // its own width, for the widest content).
  // A percentage height (or height limit) is of a containing block of a
  // definite height (one given its own, as a box or a cell of a fixed
  // height).
  float base = -1;
  if (s.length(CSSPropertyHeight).isPercent() || s.length(CSSPropertyMinHeight).isPercent() ||
      s.length(CSSPropertyMaxHeight).isPercent())
    if (const RenderBlock* holder = containingBlock()) base = holder->percentHeightBaseFor(-1);
  float width = 0, height = 0;
  computeContentSize(-1, base, 0, width, height);
  if (w.isPercent()) {
    // As auto: its height, its own or given, and its ratio give its width
    // (a picture of height 60 and width 50% counts the width it has at
    // that height); with neither, the default object width.
    const bool vertical = !s.isHorizontalWritingMode();
    const bool hasWidth = vertical ? natural_.hasHeight : natural_.hasWidth;
    const bool hasHeight = vertical ? natural_.hasWidth : natural_.hasHeight;
    const bool heightGiven = s.length(CSSPropertyHeight).isFixed();
    if (!hasWidth && !(natural_.ratio > 0 && (hasHeight || heightGiven)))
      width = kDefaultObjectWidth;
  }
  return width + edges;
}

void RenderReplaced::layoutReplaced(float containingWidth, float containingHeight) {
  const RenderStyle& s = style();
  const BoxEdges b = borders();
  // Percentages are of the containing block, also for a box laid out in a
  // narrower band beside floats.
  const float base = percentWidthBaseOr(containingWidth);
  const BoxEdges p = padding(base);
  setPaddingBox(p);
  const Length& ml = s.length(CSSPropertyMarginLeft);
  const Length& mr = s.length(CSSPropertyMarginRight);
  float marginLeft = valueForLength(ml, base);
  float marginRight = valueForLength(mr, base);
  const float fill =
      containingWidth - marginLeft - marginRight - b.left - b.right - p.left - p.right;
  float width = 0, height = 0;
  computeContentSize(base, containingHeight, fill, width, height);
  width = clampLength(std::max(0.0f, width)) + b.left + b.right + p.left + p.right;
  height = clampLength(std::max(0.0f, height)) + b.top + b.bottom + p.top + p.bottom;
  // A block-level box in the flow: auto margins share what is left.
  if (!isInline() && !isFloating() && !isPositioned()) {
    const float remaining = containingWidth - width - marginLeft - marginRight;
    if (ml.isAuto() && mr.isAuto())
      marginLeft = marginRight = std::max(0.0f, remaining / 2);
    else if (ml.isAuto())
      marginLeft = std::max(0.0f, remaining);
    else if (!mr.isAuto())
      resolveHorizontalMargins(*this, containingWidth, width, marginLeft, marginRight);
  }
  setMargins({valueForLength(s.length(CSSPropertyMarginTop), base), marginRight,
              valueForLength(s.length(CSSPropertyMarginBottom), base), marginLeft});
  setWidth(width);
  setHeight(height);
  setRelativeOffset(relativePositionOffset(containingWidth, containingHeight));
  setNeedsLayout(false);
}

FloatPoint RenderReplaced::offsetFromContainer() const {
  return RenderBox::offsetFromContainer();
}

}  // namespace WebCore
