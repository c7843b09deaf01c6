/*
 * Holds one element's computed property values and derives from them what layout and painting
 * read, such as used border widths, emphasis marks and resolved colours. Keyword, length and
 * colour properties live in three packed arrays whose positions come from one slot table shared by
 * all styles; other properties have members of their own or sit in a map of parsed values. A new
 * style starts from the initial values, and an inheriting one then copies the inherited properties
 * from its parent. copyProperty knows where each property is stored, so inheriting and resetting
 * both go through it.
 */
#include "platform/webengine/RenderStyle.h"

#include <algorithm>
#include <cmath>

#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

// Slots of the per-grammar arrays, by property (-1: not stored there).
struct Slots {
  // Slots are handed out in id order within each kind, so each array has no gaps. If ids 1 and 4
  // are the first two lengths, they get slots 0 and 1, whatever lies between them.
  int keyword[kLonghandCount];
  int length[kLonghandCount];
  int color[kLonghandCount];
  int keywords = 0, lengths = 0, colors = 0;
  Slots() {
    for (int id = 0; id < kLonghandCount; ++id) {
      keyword[id] = length[id] = color[id] = -1;
      // Id 0 keeps -1 in all three tables, in line with the loops here that start at 1 and the
      // accessors that give ids of 0 and below no slot.
      if (id == 0) continue;
      switch (propertyInfo(static_cast<CSSPropertyID>(id)).grammar) {
        case CSSGrammar::Keyword:
          keyword[id] = keywords++;
          break;
        case CSSGrammar::Length:
        case CSSGrammar::LengthAuto:
        case CSSGrammar::LengthNN:
        case CSSGrammar::LengthNNAuto:
        case CSSGrammar::LengthNNNone:
        case CSSGrammar::BorderWidth:
        case CSSGrammar::LineHeight:
        case CSSGrammar::Spacing:
          length[id] = lengths++;
          break;
        case CSSGrammar::Color:
          color[id] = colors++;
          break;
        // A property left without a slot is handled by the switch in copyProperty, either by a
        // member of its own or as a component.
        default:
          break;
      }
    }
  }
};

const Slots& slots() {
  // Built on first use and never changed afterwards: the slot numbers index the arrays of every
  // style, so they have to stay the same for the whole run.
  static const Slots table;
  return table;
}

Length initialLength(CSSPropertyID id) {
  switch (propertyInfo(id).grammar) {
    case CSSGrammar::LengthAuto:
      // Margins accept auto but start at 0, unlike the other properties of this grammar. The range
      // test needs the four margin ids to stay adjacent, with top first and left last.
      if (id >= CSSPropertyMarginTop && id <= CSSPropertyMarginLeft) return Length::fixed(0);
      return {Length::Auto, 0};
    case CSSGrammar::LengthNNAuto:
      return {Length::Auto, 0};
    case CSSGrammar::LengthNNNone:
      return {Length::None, 0};
    case CSSGrammar::BorderWidth:
      // A fresh border still takes no room: its style keyword starts at 0, for which borderWidth()
      // returns 0 whatever is stored here.
      return Length::fixed(3);
    case CSSGrammar::LineHeight:
    case CSSGrammar::Spacing:
      return {Length::Normal, 0};
    default:
      return Length::fixed(0);
  }
}

// The second member marks a colour that follows the element's own color. It is resolved on
// reading, in resolvedColor(), so a border colour never set keeps up with later changes of color.
StyleColor initialColor(CSSPropertyID id) {
  if (id == CSSPropertyColor) return {0xFF000000, false};
  if (id == CSSPropertyBackgroundColor) return {0, false};
  return {0xFF000000, true};
}

int cornerIndex(CSSPropertyID corner) {
  switch (corner) {
    case CSSPropertyBorderTopLeftRadius:
      return 0;
    case CSSPropertyBorderTopRightRadius:
      return 1;
    case CSSPropertyBorderBottomRightRadius:
      return 2;
    // Every id that is not one of the first three corners lands here, so callers must pass a
    // corner id only.
    default:
      return 3;
  }
}

}  // namespace

RenderStyle::RenderStyle() {
  const Slots& s = slots();
  // Index 0 is thus the initial value of every keyword property, and resetProperty() brings a
  // keyword back to it.
  keywords_.assign(s.keywords, 0);
  lengths_.resize(s.lengths);
  colors_.resize(s.colors);
  for (int id = 1; id < kLonghandCount; ++id) {
    const auto property = static_cast<CSSPropertyID>(id);
    if (s.length[id] >= 0) lengths_[s.length[id]] = initialLength(property);
    if (s.color[id] >= 0) colors_[s.color[id]] = initialColor(property);
  }
  // The standard family of the reference engine's settings.
  fontFamily_ = {{u"Times New Roman", false}};
}

const std::vector<AppliedTextDecoration>& AppliedTextDecorations::list() const {
  static const std::vector<AppliedTextDecoration> none;
  return list_ ? *list_ : none;
}

void AppliedTextDecorations::add(const AppliedTextDecoration& decoration) {
  // Styles that inherit share their parent's list, so adding builds a new one and leaves the lists
  // of the parent and siblings as they were.
  auto grown = std::make_shared<std::vector<AppliedTextDecoration>>(list());
  grown->push_back(decoration);
  list_ = std::move(grown);
}

std::shared_ptr<RenderStyle> RenderStyle::createInitial(float defaultFontSize) {
  auto style = std::make_shared<RenderStyle>();
  style->setFontSize(defaultFontSize);
  return style;
}

std::shared_ptr<RenderStyle> RenderStyle::createInheriting(const RenderStyle& parent) {
  auto style = std::make_shared<RenderStyle>();
  for (int id = 1; id < kLonghandCount; ++id) {
    const auto property = static_cast<CSSPropertyID>(id);
    if (propertyInfo(property).inherited) style->copyProperty(property, parent);
  }
  // These values are not longhands with an id of their own in the loop above, so each must be
  // carried over by hand; a new inherited member needs a line here too.
  style->effectiveZoom_ = parent.effectiveZoom_;
  style->locale_ = parent.locale_;
  style->decorationsInEffect_ = parent.decorationsInEffect_;
  style->appliedDecorations_ = parent.appliedDecorations_;
  style->customProperties_ = parent.customProperties_;
  return style;
}

int RenderStyle::keyword(CSSPropertyID id) const {
  // An id out of range or of another grammar reads as 0, which a caller cannot tell from a
  // property at its initial keyword.
  const int slot = id > 0 && id < kLonghandCount ? slots().keyword[id] : -1;
  return slot >= 0 ? keywords_[slot] : 0;
}

void RenderStyle::setKeyword(CSSPropertyID id, int index) {
  const int slot = id > 0 && id < kLonghandCount ? slots().keyword[id] : -1;
  // The index is kept in one byte, so a property's keywords must number at most 256. A negative
  // index leaves the old value in place.
  if (slot >= 0 && index >= 0) keywords_[slot] = static_cast<uint8_t>(index);
}

const Length& RenderStyle::length(CSSPropertyID id) const {
  // Static because a reference is returned: it must outlive the call when the property has no
  // length slot.
  static const Length zero;
  const int slot = id > 0 && id < kLonghandCount ? slots().length[id] : -1;
  return slot >= 0 ? lengths_[slot] : zero;
}

void RenderStyle::setLength(CSSPropertyID id, Length length) {
  const int slot = id > 0 && id < kLonghandCount ? slots().length[id] : -1;
  if (slot >= 0) lengths_[slot] = length;
}

const StyleColor& RenderStyle::styleColor(CSSPropertyID id) const {
  static const StyleColor black;
  const int slot = id > 0 && id < kLonghandCount ? slots().color[id] : -1;
  return slot >= 0 ? colors_[slot] : black;
}

void RenderStyle::setStyleColor(CSSPropertyID id, StyleColor color) {
  const int slot = id > 0 && id < kLonghandCount ? slots().color[id] : -1;
  if (slot >= 0) colors_[slot] = color;
}

RGBA32 RenderStyle::resolvedColor(CSSPropertyID id) const {
  const StyleColor& c = styleColor(id);
  return c.current ? color() : c.rgb;
}

bool RenderStyle::hasTransform() const {
  // The value is kept as parsed, so an explicit none is present in the map and has to be told
  // apart from a real transform.
  const CSSValue* transform = component(CSSPropertyTransform);
  return transform && !(transform->kind == CSSValue::Ident && transform->text == u"none");
}

// Returns width divided by height, or 0 for no usable ratio. For "16 / 9", 16 goes to width, the
// slash switches the target and 9 goes to height, giving about 1.78; a lone "2" keeps height at 1
// and gives 2. A plain "auto" returns 0 with withAuto set, so callers should look at both results.
float RenderStyle::aspectRatio(bool* withAuto) const {
  if (withAuto) *withAuto = false;
  const CSSValue* value = component(CSSPropertyAspectRatio);
  if (!value) return 0;
  double width = 0, height = 1;
  bool number = false, slash = false;
  for (const CSSValue* p : partsOf(*value)) {
    if (p->isIdent(u"auto")) {
      if (withAuto) *withAuto = true;
    } else if (p->kind == CSSValue::Slash) {
      slash = true;
    } else if (p->kind == CSSValue::Number) {
      (slash ? height : width) = p->number, number = true;
    }
  }
  if (!number) return 0;
  // Written as a negated comparison so that NaN is turned away along with zero and negative sides.
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) return 0;
  // Bounded, so that a size that follows it stays a length.
  return static_cast<float>(std::clamp(width / height, 1e-4, 1e4));
}

// Null means the property was not set in this style. The pointer refers to the stored value
// itself, so it must not be kept across a setComponent() for that property or past the style's
// life.
const CSSValue* RenderStyle::component(CSSPropertyID id) const {
  auto found = components_.find(id);
  return found == components_.end() ? nullptr : &found->second;
}

bool RenderStyle::textIndentHas(std::u16string_view keyword) const {
  const CSSValue* value = component(CSSPropertyTextIndent);
  if (!value) return false;
  // The component holds the keywords written beside the indent; the indent's size is read through
  // length().
  for (const CSSValue& item : value->items)
    if (item.isIdent(keyword)) return true;
  return false;
}

void RenderStyle::setComponent(CSSPropertyID id, const CSSValue* value) {
  if (value)
    components_[id] = *value;
  else
    components_.erase(id);
}

// Copies between two properties, and does nothing when they are stored in different kinds of
// array. A keyword is copied as its bare index, so both properties must list their keywords in the
// same order. Neither id is range-checked.
void RenderStyle::copyPropertyFrom(CSSPropertyID id, const RenderStyle& from,
                                   CSSPropertyID fromId) {
  const Slots& s = slots();
  if (s.keyword[id] >= 0 && s.keyword[fromId] >= 0)
    keywords_[s.keyword[id]] = from.keywords_[s.keyword[fromId]];
  else if (s.length[id] >= 0 && s.length[fromId] >= 0)
    lengths_[s.length[id]] = from.lengths_[s.length[fromId]];
  else if (s.color[id] >= 0 && s.color[fromId] >= 0)
    colors_[s.color[id]] = from.colors_[s.color[fromId]];
}

void RenderStyle::copyProperty(CSSPropertyID id, const RenderStyle& from) {
  const Slots& s = slots();
  if (s.keyword[id] >= 0) {
    keywords_[s.keyword[id]] = from.keywords_[s.keyword[id]];
    // Some slotted properties keep a second part outside the arrays. It has to travel with the
    // slot, and a null from the source erases a stale one here; otherwise the two parts would
    // describe different values.
    if (id == CSSPropertyListStyleType) setComponent(id, from.component(id));
    return;
  }
  if (s.length[id] >= 0) {
    lengths_[s.length[id]] = from.lengths_[s.length[id]];
    if (id == CSSPropertyLineHeight) lineHeightPercent_ = from.lineHeightPercent_;
    if (id == CSSPropertyTextIndent) setComponent(id, from.component(id));
    return;
  }
  if (s.color[id] >= 0) {
    colors_[s.color[id]] = from.colors_[s.color[id]];
    return;
  }
  switch (id) {
    // The four move together, so that the size and the record of how it was specified stay in
    // agreement.
    case CSSPropertyFontSize:
      fontSize_ = from.fontSize_;
      specifiedFontSize_ = from.specifiedFontSize_;
      fontSizeKeyword_ = from.fontSizeKeyword_;
      fontSizeFromKeyword_ = from.fontSizeFromKeyword_;
      break;
    case CSSPropertyFontWeight:
      fontWeight_ = from.fontWeight_;
      break;
    case CSSPropertyFontFamily:
      fontFamily_ = from.fontFamily_;
      break;
    case CSSPropertyZIndex:
      zIndexAuto_ = from.zIndexAuto_, zIndex_ = from.zIndex_;
      break;
    case CSSPropertyOrphans:
      orphans_ = from.orphans_;
      break;
    case CSSPropertyWidows:
      widows_ = from.widows_;
      break;
    case CSSPropertyColumnCount:
      columnCount_ = from.columnCount_;
      break;
    case CSSPropertyOpacity:
      opacity_ = from.opacity_;
      break;
    case CSSPropertyZoom:
      zoom_ = from.zoom_;
      break;
    case CSSPropertyVerticalAlign:
      verticalAlign_ = from.verticalAlign_, verticalAlignLength_ = from.verticalAlignLength_;
      break;
    case CSSPropertyTextDecorationLine:
      decorationLine_ = from.decorationLine_;
      break;
    case CSSPropertyTextEmphasisStyle:
      emphasis_ = from.emphasis_;
      break;
    case CSSPropertyBorderTopLeftRadius:
    case CSSPropertyBorderTopRightRadius:
    case CSSPropertyBorderBottomRightRadius:
    case CSSPropertyBorderBottomLeftRadius: {
      const int i = cornerIndex(id);
      radii_[i][0] = from.radii_[i][0], radii_[i][1] = from.radii_[i][1];
      break;
    }
    default:
      // Properties without any storage of their own end here. When the source has no component,
      // the null clears this style's, which is what puts such a property back to its initial
      // state.
      setComponent(id, from.component(id));
      break;
  }
}

void RenderStyle::resetProperty(CSSPropertyID id) {
  static const RenderStyle initial;
  // The shared initial style never went through createInitial(), so it has no document default
  // size to copy. Until the resolver acts, the old size remains.
  if (id == CSSPropertyFontSize) {
    fontSizeKeyword_ = 4;
    return;  // the resolver sets the medium size
  }
  copyProperty(id, initial);
}

std::pair<Length, Length> RenderStyle::borderRadius(CSSPropertyID corner) const {
  const int i = cornerIndex(corner);
  return {radii_[i][0], radii_[i][1]};
}

void RenderStyle::setBorderRadius(CSSPropertyID corner, Length h, Length v) {
  const int i = cornerIndex(corner);
  radii_[i][0] = h, radii_[i][1] = v;
}

float RenderStyle::borderSpacing(bool vertical) const {
  const CSSValue* v = component(CSSPropertyBorderSpacing);
  if (!v) return 0;
  // A single value serves both directions. With "10 4" the vertical spacing takes item 1, which is
  // 4; a list of one is held to item 0 by the min.
  const CSSValue& c = v->kind == CSSValue::List && !v->items.empty()
                          ? v->items[std::min<size_t>(vertical ? 1 : 0, v->items.size() - 1)]
                          : *v;
  if (c.kind != CSSValue::Dimension && c.kind != CSSValue::Number) return 0;
  // The number is used as it stands, so units must be resolved beforehand. Negative values become
  // 0 and fractions are dropped: 2.7 gives 2.
  return std::trunc(std::max(0.0f, static_cast<float>(c.number)));
}

float RenderStyle::borderWidth(CSSPropertyID sideWidth) const {
  // Also the answer for the top border, which has no case of its own below; any unlisted id reads
  // the top style too.
  CSSPropertyID style = CSSPropertyBorderTopStyle;
  switch (sideWidth) {
    case CSSPropertyBorderRightWidth:
      style = CSSPropertyBorderRightStyle;
      break;
    case CSSPropertyBorderBottomWidth:
      style = CSSPropertyBorderBottomStyle;
      break;
    case CSSPropertyBorderLeftWidth:
      style = CSSPropertyBorderLeftStyle;
      break;
    case CSSPropertyOutlineWidth:
      style = CSSPropertyOutlineStyle;
      break;
    case CSSPropertyColumnRuleWidth:
      style = CSSPropertyColumnRuleStyle;
      break;
    default:
      break;
  }
  const int s = keyword(style);
  // The stored width survives a style that draws nothing, so layout must ask here and not take
  // length() directly. Keyword 1 suppresses a border or column rule but not an outline.
  if (s == 0 || (s == 1 && sideWidth != CSSPropertyOutlineWidth)) return 0;
  // Within the lengths the layout takes, as other lengths are (a huge
  // border made every place after it infinite).
  const float width = length(sideWidth).value;
  // The self-comparison fails only for NaN, which clamp would let through.
  return width == width ? std::clamp(width, 0.0f, kMaxLayoutLength) : 0;
}

String RenderStyle::textEmphasisMarkString() const {
  const bool filled = emphasis_.fill == TextEmphasisMark::Filled;
  switch (emphasis_.shape) {
    case TextEmphasisMark::Dot:
      return filled ? u"\u2022" : u"\u25E6";
    case TextEmphasisMark::Circle:
      return filled ? u"\u25CF" : u"\u25CB";
    case TextEmphasisMark::DoubleCircle:
      return filled ? u"\u25C9" : u"\u25CE";
    case TextEmphasisMark::Triangle:
      return filled ? u"\u25B2" : u"\u25B3";
    case TextEmphasisMark::Sesame:
      return filled ? u"\uFE45" : u"\uFE46";
    case TextEmphasisMark::Custom:
      // The author's own string is used as it is; fill plays no part.
      return emphasis_.custom;
    case TextEmphasisMark::Auto:
      // Resolved by the style builder; the writing mode's shape otherwise.
      if (isHorizontalWritingMode()) return filled ? u"\u25CF" : u"\u25CB";
      return filled ? u"\uFE45" : u"\uFE46";
    case TextEmphasisMark::None:
      break;
  }
  // An empty string means that no marks are drawn.
  return {};
}

bool RenderStyle::textEmphasisUnder() const {
  // Vertical lines take the marks right (over) or left (under) of them.
  const char16_t* under = isHorizontalWritingMode() ? u"under" : u"left";
  const CSSValue* v = component(CSSPropertyTextEmphasisPosition);
  if (!v) return false;
  // The value may be one keyword or a list. "under right" puts marks under horizontal lines but
  // leaves them on the right of vertical ones, as only "left" counts there.
  if (v->isIdent(under)) return true;
  if (v->kind == CSSValue::List)
    for (const CSSValue& item : v->items)
      if (item.isIdent(under)) return true;
  return false;
}

}  // namespace WebCore
