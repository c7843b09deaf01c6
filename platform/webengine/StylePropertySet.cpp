#include "platform/webengine/StylePropertySet.h"

#include <algorithm>

#include "platform/webengine/CSSTokenizer.h"

namespace WebCore {

const CSSProperty* StylePropertySet::find(CSSPropertyID id) const {
  for (const CSSProperty& property : properties_)
    if (property.id == id) return &property;
  return nullptr;
}

void StylePropertySet::set(CSSProperty property, bool replaceImportant) {
  for (auto it = properties_.begin(); it != properties_.end(); ++it) {
    if (it->id != property.id) continue;
    if (it->important && !property.important && !replaceImportant) return;
    properties_.erase(it);
    break;
  }
  properties_.push_back(std::move(property));
}

namespace {

// A later declaration of a name replaces the earlier one, unless only the
// earlier one is important.
void setNamed(std::vector<CSSCustomProperty>& list, CSSCustomProperty property) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->name != property.name) continue;
    if (it->important && !property.important) return;
    list.erase(it);
    break;
  }
  list.push_back(std::move(property));
}

}  // namespace

void StylePropertySet::setCustom(CSSCustomProperty property) {
  setNamed(custom_, std::move(property));
}

void StylePropertySet::setSVG(CSSSVGProperty property) {
  setNamed(svg_, std::move(property));
}

namespace {

struct SVGPaintingProperty {
  std::u16string_view name;
  bool inherited;  // taken from the parent when nothing sets it
};

constexpr SVGPaintingProperty kSVGPaintingProperties[] = {
    {u"fill", true},
    {u"fill-opacity", true},
    {u"fill-rule", true},
    {u"stroke", true},
    {u"stroke-width", true},
    {u"stroke-opacity", true},
    {u"stroke-linecap", true},
    {u"stroke-linejoin", true},
    {u"stroke-miterlimit", true},
    {u"stroke-dasharray", true},
    {u"stroke-dashoffset", true},
    {u"marker", true},
    {u"marker-start", true},
    {u"marker-mid", true},
    {u"marker-end", true},
    {u"clip-rule", true},
    {u"color-interpolation", true},
    {u"color-interpolation-filters", true},
    {u"text-anchor", true},
    {u"dominant-baseline", true},
    {u"paint-order", true},
    {u"shape-rendering", true},
    {u"stop-color", false},
    {u"stop-opacity", false},
    {u"clip-path", false},
    {u"mask", false},
    {u"filter", false},
    {u"flood-color", false},
    {u"flood-opacity", false},
    {u"lighting-color", false},
    {u"baseline-shift", false},
    {u"vector-effect", false},
    {u"mix-blend-mode", false},
    {u"isolation", false},
};

const SVGPaintingProperty* svgPaintingProperty(std::u16string_view name) {
  for (const SVGPaintingProperty& property : kSVGPaintingProperties)
    if (property.name == name) return &property;
  return nullptr;
}

}  // namespace

bool isSVGPaintingProperty(std::u16string_view name) {
  return svgPaintingProperty(name);
}

bool isInheritedSVGPaintingProperty(std::u16string_view name) {
  const SVGPaintingProperty* property = svgPaintingProperty(name);
  return property && property->inherited;
}

bool StylePropertySet::remove(CSSPropertyID id) {
  if (isShorthand(id)) {
    bool any = false;
    for (CSSPropertyID longhand : shorthandLonghands(id)) any |= remove(longhand);
    return any;
  }
  for (auto it = properties_.begin(); it != properties_.end(); ++it)
    if (it->id == id) {
      properties_.erase(it);
      return true;
    }
  return false;
}

namespace {

// The longhands of a shorthand when all are set with one priority.
bool allSet(const StylePropertySet& set, CSSPropertyID shorthand,
            std::vector<const CSSProperty*>& found) {
  found.clear();
  for (CSSPropertyID id : shorthandLonghands(shorthand)) {
    const CSSProperty* property = set.find(id);
    if (!property) return false;
    if (!found.empty() && found[0]->important != property->important) return false;
    found.push_back(property);
  }
  return !found.empty();
}

bool isInitial(const CSSValue& value, CSSPropertyID id) {
  return value.kind == CSSValue::Initial || serializeCSSValue(value) == initialValueText(id);
}

// The folded text of a shorthand, or empty when it cannot be written.
String shorthandValue(const StylePropertySet& set, CSSPropertyID id) {
  std::vector<const CSSProperty*> parts;
  if (!allSet(set, id, parts)) return {};
  // A value with var() references is written as it was given, for the
  // shorthand it was given for.
  bool pending = false;
  for (const CSSProperty* p : parts) pending = pending || p->value.kind == CSSValue::Pending;
  if (pending) {
    for (const CSSProperty* p : parts)
      if (p->value.kind != CSSValue::Pending || static_cast<int>(p->value.number) != id ||
          p->value.text != parts[0]->value.text)
        return {};
    return parts[0]->value.text;
  }
  // A CSS-wide keyword folds only when every longhand has it.
  const CSSValue::Kind wide = parts[0]->value.kind;
  if (parts[0]->value.isCSSWide()) {
    for (const CSSProperty* p : parts)
      if (p->value.kind != wide) return {};
    return serializeCSSValue(parts[0]->value);
  }
  for (const CSSProperty* p : parts)
    if (p->value.isCSSWide()) return {};
  if (id == CSSPropertyOverflow || isFlowRelativePair(id)) {
    const String x = serializeCSSValue(parts[0]->value), y = serializeCSSValue(parts[1]->value);
    return x == y ? x : x + u" " + y;
  }
  if (isLegacyBreakProperty(id)) return legacyBreakText(id, serializeCSSValue(parts[0]->value));
  switch (id) {
    case CSSPropertyMargin:
    case CSSPropertyPadding:
    case CSSPropertyInset:
    case CSSPropertyBorderWidth:
    case CSSPropertyBorderStyle:
    case CSSPropertyBorderColor:
    case CSSPropertyBorderRadius: {
      const String top = serializeCSSValue(parts[0]->value),
                   right = serializeCSSValue(parts[1]->value),
                   bottom = serializeCSSValue(parts[2]->value),
                   left = serializeCSSValue(parts[3]->value);
      if (id == CSSPropertyBorderRadius)
        for (const CSSProperty* p : parts)
          if (p->value.kind == CSSValue::List) return {};
      if (left != right) return top + u" " + right + u" " + bottom + u" " + left;
      if (top != bottom) return top + u" " + right + u" " + bottom;
      if (top != right) return top + u" " + right;
      return top;
    }
    case CSSPropertyBorderBlock:
    case CSSPropertyBorderInline: {
      // Both sides alike, written as one side.
      const bool block = id == CSSPropertyBorderBlock;
      const String start =
          shorthandValue(set, block ? CSSPropertyBorderBlockStart : CSSPropertyBorderInlineStart);
      const String end =
          shorthandValue(set, block ? CSSPropertyBorderBlockEnd : CSSPropertyBorderInlineEnd);
      return start == end ? start : String();
    }
    case CSSPropertyBackground: {
      // Per layer: image position / size repeat attachment origin clip,
      // with the initial parts left out (a layer of none but initial
      // parts reads "none"); the colour ends the last layer. Lists of
      // other layer counts are not folded.
      const size_t layers =
          parts[0]->value.kind == CSSValue::CommaList ? parts[0]->value.items.size() : 1;
      // The colour and the keyword longhands hold one value, written in
      // the last layer.
      auto layerPart = [&](const CSSProperty* p, size_t layer) -> const CSSValue* {
        if (p->id == CSSPropertyBackgroundColor || p->id == CSSPropertyBackgroundAttachment ||
            p->id == CSSPropertyBackgroundOrigin || p->id == CSSPropertyBackgroundClip)
          return layer + 1 == layers ? &p->value : nullptr;
        if (p->value.kind != CSSValue::CommaList) return layers == 1 ? &p->value : nullptr;
        return p->value.items.size() == layers ? &p->value.items[layer] : nullptr;
      };
      String text;
      for (size_t layer = 0; layer < layers; ++layer) {
        String own;
        auto part = [&](const CSSProperty* p) {
          const CSSValue* v = layerPart(p, layer);
          if (!v || isInitial(*v, p->id)) return;
          if (!own.empty()) own += u' ';
          own += serializeCSSValue(*v);
        };
        for (size_t i = 0; i < 4; ++i)
          if (!layerPart(parts[i], layer)) return {};
        part(parts[0]);
        part(parts[1]);
        const CSSValue* size = layerPart(parts[2], layer);
        if (!isInitial(*size, parts[2]->id)) {
          if (isInitial(*layerPart(parts[1], layer), parts[1]->id))
            own += (own.empty() ? u"" : u" ") + String(u"0% 0%");
          own += u" / " + serializeCSSValue(*size);
        }
        for (size_t i = 3; i < parts.size(); ++i) part(parts[i]);
        if (layer) text += u", ";
        text += own.empty() ? String(u"none") : own;
      }
      return text;
    }
    case CSSPropertyFont: {
      // style variant weight stretch size [/ line-height] family, the
      // normal parts left out; a font whose feature longhands or variant
      // the shorthand cannot give is written longhand by longhand.
      for (size_t i = 7; i < parts.size(); ++i)
        if (!isInitial(parts[i]->value, parts[i]->id)) return {};
      const String variant = serializeCSSValue(parts[1]->value);
      if (variant != u"normal" && variant != u"small-caps") return {};
      String text;
      for (size_t i = 0; i < 4; ++i) {
        if (isInitial(parts[i]->value, parts[i]->id)) continue;
        text += serializeCSSValue(parts[i]->value) + u" ";
      }
      text += serializeCSSValue(parts[4]->value);
      if (!isInitial(parts[5]->value, parts[5]->id))
        text += u" / " + serializeCSSValue(parts[5]->value);
      return text + u" " + serializeCSSValue(parts[6]->value);
    }
    case CSSPropertyWhiteSpace:
      return whiteSpaceText(serializeCSSValue(parts[0]->value), serializeCSSValue(parts[1]->value));
    case CSSPropertyTextWrap:
      return textWrapText(serializeCSSValue(parts[0]->value), serializeCSSValue(parts[1]->value));
    case CSSPropertyFontSynthesis:
      return fontSynthesisText(serializeCSSValue(parts[0]->value),
                               serializeCSSValue(parts[1]->value),
                               serializeCSSValue(parts[2]->value));
    case CSSPropertyBorder:
      // Written as its width, style and colour groups (the reference
      // engine's form).
      return {};
    case CSSPropertyBorderTop:
    case CSSPropertyBorderRight:
    case CSSPropertyBorderBottom:
    case CSSPropertyBorderLeft:
    case CSSPropertyBorderBlockStart:
    case CSSPropertyBorderBlockEnd:
    case CSSPropertyBorderInlineStart:
    case CSSPropertyBorderInlineEnd:
    case CSSPropertyOutline:
    case CSSPropertyListStyle:
    case CSSPropertyTextDecoration:
    case CSSPropertyTextEmphasis: {
      String text;
      for (const CSSProperty* p : parts) {
        if (isInitial(p->value, p->id)) continue;
        if (!text.empty()) text += u' ';
        text += serializeCSSValue(p->value);
      }
      return text.empty() ? serializeCSSValue(parts[parts.size() > 1 ? 1 : 0]->value) : text;
    }
    default:
      return {};
  }
}

}  // namespace

String StylePropertySet::getPropertyValue(CSSPropertyID id) const {
  if (isShorthand(id)) return shorthandValue(*this, id);
  const CSSProperty* property = find(id);
  if (!property) return {};
  // A longhand standing in for a shorthand's var() value has none of its own.
  if (property->value.kind == CSSValue::Pending && static_cast<int>(property->value.number) != id)
    return {};
  return serializeCSSValue(property->value);
}

bool StylePropertySet::isPropertyImportant(CSSPropertyID id) const {
  if (isShorthand(id)) {
    std::vector<const CSSProperty*> parts;
    return allSet(*this, id, parts) && parts[0]->important;
  }
  const CSSProperty* property = find(id);
  return property && property->important;
}

String StylePropertySet::asText() const {
  // Shorthands tried in this order; a longhand written by one is not
  // written again.
  static const CSSPropertyID folding[] = {
      CSSPropertyMargin, CSSPropertyPadding, CSSPropertyInset, CSSPropertyBorderWidth,
      CSSPropertyBorderStyle, CSSPropertyBorderColor, CSSPropertyBorderTop, CSSPropertyBorderRight,
      CSSPropertyBorderBottom, CSSPropertyBorderLeft,
      // The flow-relative sides before their width, style and colour
      // pairs, as browsers write them.
      CSSPropertyBorderBlock, CSSPropertyBorderInline, CSSPropertyBorderBlockStart,
      CSSPropertyBorderBlockEnd, CSSPropertyBorderInlineStart, CSSPropertyBorderInlineEnd,
      CSSPropertyBorderBlockWidth, CSSPropertyBorderBlockStyle, CSSPropertyBorderBlockColor,
      CSSPropertyBorderInlineWidth, CSSPropertyBorderInlineStyle, CSSPropertyBorderInlineColor,
      CSSPropertyMarginBlock, CSSPropertyMarginInline, CSSPropertyPaddingBlock,
      CSSPropertyPaddingInline, CSSPropertyInsetBlock, CSSPropertyInsetInline,
      CSSPropertyBorderRadius, CSSPropertyOverflow, CSSPropertyListStyle, CSSPropertyFont,
      CSSPropertyTextEmphasis, CSSPropertyOutline, CSSPropertyTextDecoration, CSSPropertyBackground,
      CSSPropertyFontSynthesis, CSSPropertyWhiteSpace, CSSPropertyTextWrap};
  std::vector<bool> written(CSSPropertyCount, false);
  String out;
  auto append = [&](std::u16string_view name, const String& value, bool important) {
    if (!out.empty()) out += u' ';
    out += String(name) + u": " + value + (important ? u" !important;" : u";");
  };
  for (const CSSProperty& property : properties_) {
    if (written[property.id]) continue;
    // A longhand that stands in for a shorthand's var() value is written
    // as that shorthand, whole, or not at all (it has no value of its own).
    const CSSValue& value = property.value;
    if (value.kind == CSSValue::Pending && static_cast<int>(value.number) != property.id) {
      const auto shorthand = static_cast<CSSPropertyID>(value.number);
      const String text = shorthandValue(*this, shorthand);
      bool free = true;
      for (CSSPropertyID id : shorthandLonghands(shorthand)) free = free && !written[id];
      if (!text.empty() && free) {
        append(getPropertyName(shorthand), text, property.important);
        for (CSSPropertyID id : shorthandLonghands(shorthand)) written[id] = true;
      }
      written[property.id] = true;
      continue;
    }
    bool folded = false;
    for (CSSPropertyID shorthand : folding) {
      const std::vector<CSSPropertyID>& longhands = shorthandLonghands(shorthand);
      if (std::find(longhands.begin(), longhands.end(), property.id) == longhands.end()) continue;
      bool free = true;
      for (CSSPropertyID id : longhands) free = free && !written[id];
      if (!free) continue;
      const String value = shorthandValue(*this, shorthand);
      if (value.empty()) continue;
      append(getPropertyName(shorthand), value, property.important);
      for (CSSPropertyID id : longhands) written[id] = true;
      folded = true;
      break;
    }
    if (folded) continue;
    append(getPropertyName(property.id), serializeCSSValue(property.value), property.important);
    written[property.id] = true;
  }
  // A custom property's name is written as an identifier, its escapes
  // kept (a backslash in it read back as an escape).
  for (const CSSCustomProperty& property : custom_)
    append(serializeIdentifier(property.name), property.value, property.important);
  return out;
}

}  // namespace WebCore
