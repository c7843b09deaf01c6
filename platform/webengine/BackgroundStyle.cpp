#include "platform/webengine/BackgroundStyle.h"

#include "platform/webengine/CSSValue.h"

namespace WebCore {

namespace {

// The items of layer i of a comma list (the list repeats); a value that is
// not a comma list is every layer's.
const CSSValue* layerValue(const CSSValue* value, size_t i) {
  if (!value) return nullptr;
  if (value->kind != CSSValue::CommaList) return value;
  if (value->items.empty()) return nullptr;
  return &value->items[i % value->items.size()];
}

std::vector<const CSSValue*> partsOf(const CSSValue* value) {
  std::vector<const CSSValue*> parts;
  if (!value) return parts;
  if (value->kind == CSSValue::List)
    for (const CSSValue& item : value->items) parts.push_back(&item);
  else
    parts.push_back(value);
  return parts;
}

// A length in pixels (em and rem of the style's font size); false for
// anything else.
bool pixels(const CSSValue& v, const RenderStyle& style, double& px) {
  if (v.kind == CSSValue::Number) return px = v.number, v.number == 0;
  if (v.kind != CSSValue::Dimension) return false;
  static const struct {
    std::u16string_view unit;
    double factor;
  } kUnits[] = {{u"px", 1},         {u"pt", 4.0 / 3},   {u"pc", 16},       {u"in", 96},
                {u"cm", 96 / 2.54}, {u"mm", 96 / 25.4}, {u"q", 96 / 101.6}};
  for (const auto& u : kUnits)
    if (v.text == u.unit) return px = v.number * u.factor, true;
  if (v.text == u"em" || v.text == u"rem" || v.text == u"ex" || v.text == u"ch") {
    const double factor = v.text == u"ex" || v.text == u"ch" ? 0.5 : 1;
    return px = v.number * style.fontSize() * factor, true;
  }
  return false;
}

bool lengthOf(const CSSValue& v, const RenderStyle& style, Length& length) {
  if (v.kind == CSSValue::Percentage) return length = {Length::Percent, float(v.number)}, true;
  if (v.isIdent(u"auto")) return length = {Length::Auto, 0}, true;
  double px = 0;
  if (!pixels(v, style, px)) return false;
  length = Length::fixed(static_cast<float>(px));
  return true;
}

// background-position: one to four parts; keywords name the edge an
// offset counts from (right 10px is 10 px from the right edge).
void readPosition(const CSSValue* value, const RenderStyle& style, FillLayer& fill) {
  const std::vector<const CSSValue*> parts = partsOf(value);
  Length x{Length::Percent, 0}, y{Length::Percent, 0};
  bool haveX = false, haveY = false;
  auto keywordPercent = [](const CSSValue& v, bool& vertical, float& percent) {
    if (v.isIdent(u"left") || v.isIdent(u"top"))
      return vertical = v.isIdent(u"top"), percent = 0, true;
    if (v.isIdent(u"right") || v.isIdent(u"bottom"))
      return vertical = v.isIdent(u"bottom"), percent = 100, true;
    if (v.isIdent(u"center")) return vertical = false, percent = 50, true;
    return false;
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    const CSSValue& part = *parts[i];
    bool vertical = false;
    float percent = 0;
    if (keywordPercent(part, vertical, percent)) {
      const bool centre = part.isIdent(u"center");
      if (centre) vertical = haveX;  // a centre after a horizontal part is vertical
      Length edge{Length::Percent, percent};
      // An offset after an edge keyword (three or four parts) counts from
      // that edge.
      Length offset;
      if (!centre && parts.size() > 2 && i + 1 < parts.size() &&
          lengthOf(*parts[i + 1], style, offset) && !offset.isAuto()) {
        ++i;
        // From the far edge: a percentage counts back from 100 %; a
        // length there cannot be held by one position and leaves the
        // image at that edge.
        if (percent == 0)
          edge = offset;
        else if (offset.isPercent())
          edge = Length{Length::Percent, 100 - offset.value};
      }
      (vertical ? y : x) = edge;
      (vertical ? haveY : haveX) = true;
      continue;
    }
    Length length;
    if (!lengthOf(part, style, length) || length.isAuto()) continue;
    if (!haveX)
      x = length, haveX = true;
    else
      y = length, haveY = true;
  }
  if (haveX && !haveY) y = {Length::Percent, 50};
  if (haveY && !haveX) x = {Length::Percent, 50};
  fill.positionX = x, fill.positionY = y;
}

void readSize(const CSSValue* value, const RenderStyle& style, FillLayer& fill) {
  const std::vector<const CSSValue*> parts = partsOf(value);
  if (parts.empty()) return;
  if (parts[0]->isIdent(u"cover") || parts[0]->isIdent(u"contain")) {
    fill.sizeType = parts[0]->isIdent(u"cover") ? EFillSizeType::Cover : EFillSizeType::Contain;
    return;
  }
  lengthOf(*parts[0], style, fill.sizeWidth);
  if (parts.size() > 1) lengthOf(*parts[1], style, fill.sizeHeight);
}

EFillRepeat repeatOf(const CSSValue& v) {
  if (v.isIdent(u"no-repeat")) return EFillRepeat::NoRepeat;
  if (v.isIdent(u"space")) return EFillRepeat::Space;
  if (v.isIdent(u"round")) return EFillRepeat::Round;
  return EFillRepeat::Repeat;
}

void readRepeat(const CSSValue* value, FillLayer& fill) {
  const std::vector<const CSSValue*> parts = partsOf(value);
  if (parts.empty()) return;
  const CSSValue& first = *parts[0];
  if (first.isIdent(u"repeat-x")) {
    fill.repeatX = EFillRepeat::Repeat, fill.repeatY = EFillRepeat::NoRepeat;
  } else if (first.isIdent(u"repeat-y")) {
    fill.repeatX = EFillRepeat::NoRepeat, fill.repeatY = EFillRepeat::Repeat;
  } else {
    fill.repeatX = repeatOf(first);
    fill.repeatY = parts.size() > 1 ? repeatOf(*parts[1]) : fill.repeatX;
  }
}

}  // namespace

std::vector<BackgroundLayerStyle> backgroundLayers(const RenderStyle& style) {
  std::vector<BackgroundLayerStyle> layers;
  const CSSValue* images = style.component(CSSPropertyBackgroundImage);
  if (!images) return layers;
  const size_t count = images->kind == CSSValue::CommaList ? images->items.size() : 1;
  const CSSValue* position = style.component(CSSPropertyBackgroundPosition);
  const CSSValue* size = style.component(CSSPropertyBackgroundSize);
  const CSSValue* repeat = style.component(CSSPropertyBackgroundRepeat);
  for (size_t i = 0; i < count; ++i) {
    const CSSValue* image = layerValue(images, i);
    if (!image || image->kind != CSSValue::Url || image->text.empty()) continue;
    BackgroundLayerStyle layer;
    layer.url = toUTF8(image->text);
    readPosition(layerValue(position, i), style, layer.fill);
    readSize(layerValue(size, i), style, layer.fill);
    readRepeat(layerValue(repeat, i), layer.fill);
    layer.fixed = style.keyword(CSSPropertyBackgroundAttachment) == 1;
    layers.push_back(std::move(layer));
  }
  return layers;
}

std::vector<ShadowStyle> shadowsOf(const RenderStyle& style, CSSPropertyID id) {
  std::vector<ShadowStyle> shadows;
  const CSSValue* value = style.component(id);
  if (!value || value->kind == CSSValue::Ident) return shadows;
  const size_t count = value->kind == CSSValue::CommaList ? value->items.size() : 1;
  for (size_t i = 0; i < count; ++i) {
    ShadowStyle s;
    s.shadow.color = Color(style.color());
    double lengths[4] = {0, 0, 0, 0};
    int n = 0;
    bool valid = true;
    for (const CSSValue* part : partsOf(layerValue(value, i))) {
      double px = 0;
      if (part->isIdent(u"inset"))
        s.inset = true;
      else if (part->kind == CSSValue::ColorValue)
        s.shadow.color = Color(part->color);
      else if (part->isIdent(u"currentcolor"))
        s.shadow.color = Color(style.color());
      else if (part->isIdent(u"transparent"))
        s.shadow.color = Color(0x00000000);
      else if (part->kind == CSSValue::Ident && namedColor(part->text))
        s.shadow.color = Color(*namedColor(part->text));
      else if (n < 4 && pixels(*part, style, px))
        lengths[n++] = px;
      else
        valid = false;
    }
    if (!valid || n < 2) continue;
    s.shadow.offsetX = lengths[0], s.shadow.offsetY = lengths[1];
    s.shadow.blur = lengths[2] > 0 ? lengths[2] : 0;
    s.shadow.spread = lengths[3];
    shadows.push_back(s);
  }
  return shadows;
}

}  // namespace WebCore
