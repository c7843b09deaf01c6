/*
 * Reads a style's parsed values into the structures that painting uses: background layers,
 * gradients, border images, shadows and the rectangle of a fitted picture. Small readers each
 * recognise one kind of value, report success as a bool and write to an output argument, and
 * larger ones are built from them. Positions share one reader, whether for backgrounds, radial
 * gradient centres or fitted pictures. Percentages stay unresolved, since no area is known yet,
 * while absolute and font-relative lengths become pixels here. How bad input is handled differs: a
 * bad gradient, layer or shadow is dropped alone, but a bad part refuses a whole border image.
 */
#include "platform/webengine/BackgroundStyle.h"

#include <cmath>
#include <utility>

#include "platform/webengine/CSSValue.h"

namespace WebCore {

namespace {

// The items of layer i of a comma list (the list repeats); a value that is
// not a comma list is every layer's.
const CSSValue* layerValue(const CSSValue* value, size_t i) {
  if (!value) return nullptr;
  if (value->kind != CSSValue::CommaList) return value;
  // An empty list must stop here, or the modulo below divides by zero. With two items, layer 2
  // takes item 0 again.
  if (value->items.empty()) return nullptr;
  return &value->items[i % value->items.size()];
}

// The parts of a value (none without one).
std::vector<const CSSValue*> partsOrNone(const CSSValue* value) {
  return value ? WebCore::partsOf(*value) : std::vector<const CSSValue*>{};
}

// A length in pixels (em and rem of the style's font size); false for
// anything else.
bool pixels(const CSSValue& v, const RenderStyle& style, double& px) {
  // A bare number counts as a length only when it is 0. The output is written even when the result
  // is false, so callers must look at the result first.
  if (v.kind == CSSValue::Number) return px = v.number, v.number == 0;
  if (v.kind != CSSValue::Dimension) return false;
  static const struct {
    std::u16string_view unit;
    double factor;
  } kUnits[] = {{u"px", 1},         {u"pt", 4.0 / 3},   {u"pc", 16},       {u"in", 96},
                {u"cm", 96 / 2.54}, {u"mm", 96 / 25.4}, {u"q", 96 / 101.6}};
  // Units match only in the exact lower-case spelling of the table. 12pt becomes 16.
  for (const auto& u : kUnits)
    if (v.text == u.unit) return px = v.number * u.factor, true;
  // ex and ch are taken as half the font size, without measuring the font: 2ex at 16 pixels is 16.
  if (v.text == u"em" || v.text == u"rem" || v.text == u"ex" || v.text == u"ch") {
    const double factor = v.text == u"ex" || v.text == u"ch" ? 0.5 : 1;
    return px = v.number * style.fontSize() * factor, true;
  }
  return false;
}

// The output is written only on success, so a caller can leave a default in it and ignore a
// failure. auto is a success too: callers that need a real length must also test isAuto().
bool lengthOf(const CSSValue& v, const RenderStyle& style, Length& length) {
  if (v.kind == CSSValue::Percentage) return length = {Length::Percent, float(v.number)}, true;
  // A calc() sum of a percentage and pixels.
  if (v.kind == CSSValue::Function && v.text == u"calc") {
    // Terms are summed by kind, so calc(50% + 10px) becomes 50 percent with an offset of 10. A sum
    // of pixels alone still comes out as a percentage, of 0, and isPercent() is true for it.
    double percent = 0, offset = 0;
    for (const CSSValue& term : v.items) {
      double px = 0;
      if (term.kind == CSSValue::Percentage)
        percent += term.number;
      else if (pixels(term, style, px))
        offset += px;
      else
        return false;
    }
    length = {Length::Percent, float(percent), float(offset)};
    return true;
  }
  if (v.isIdent(u"auto")) return length = {Length::Auto, 0}, true;
  double px = 0;
  if (!pixels(v, style, px)) return false;
  length = Length::fixed(static_cast<float>(px));
  return true;
}

// background-position: one to four parts; keywords name the edge an
// offset counts from (right 10px is 10 px from the right edge).
void readPosition(const CSSValue* value, const RenderStyle& style, FillLayer& fill) {
  const std::vector<const CSSValue*> parts = partsOrNone(value);
  // Without a value, or with no part that can be read, these stay and the position is 0% 0%.
  Length x{Length::Percent, 0}, y{Length::Percent, 0};
  bool haveX = false, haveY = false;
  auto keywordPercent = [](const CSSValue& v, bool& vertical, float& percent) {
    if (v.isIdent(u"left") || v.isIdent(u"top"))
      return vertical = v.isIdent(u"top"), percent = 0, true;
    if (v.isIdent(u"right") || v.isIdent(u"bottom"))
      return vertical = v.isIdent(u"bottom"), percent = 100, true;
    // A centre fits either axis, so the false here is provisional and the loop below settles it.
    if (v.isIdent(u"center")) return vertical = false, percent = 50, true;
    return false;
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    const CSSValue& part = *parts[i];
    bool vertical = false;
    float percent = 0;
    if (keywordPercent(part, vertical, percent)) {
      const bool centre = part.isIdent(u"center");
      // In "top center" no horizontal part has come yet, so the centre goes to x. In "center left"
      // it takes x first, then left overwrites it and y falls back to 50% at the end.
      if (centre) vertical = haveX;  // a centre after a horizontal part is vertical
      Length edge{Length::Percent, percent};
      // An offset after an edge keyword (three or four parts) counts from
      // that edge.
      Length offset;
      // With only two parts a length is a coordinate of its own: in "left 10px" the 10px is y, not
      // a distance from the left edge.
      if (!centre && parts.size() > 2 && i + 1 < parts.size() &&
          lengthOf(*parts[i + 1], style, offset) && !offset.isAuto()) {
        // Skips the offset so that the loop does not read it again as a coordinate. "right 10px"
        // becomes 100% with an offset of -10: a tile of 100 in an area of 300 starts at 190.
        // "right 10%" becomes 90%.
        ++i;
        // From the far edge: 100 % less the offset.
        if (percent == 0)
          edge = offset;
        else if (offset.isPercent())
          edge = Length{Length::Percent, 100 - offset.value, -offset.offset};
        else
          edge = Length{Length::Percent, 100, -offset.value};
      }
      (vertical ? y : x) = edge;
      (vertical ? haveY : haveX) = true;
      continue;
    }
    Length length;
    // A part that cannot be read is passed over, and the others still count.
    if (!lengthOf(part, style, length) || length.isAuto()) continue;
    if (!haveX)
      x = length, haveX = true;
    else
      y = length, haveY = true;
  }
  // One given axis centres the other, so "top" alone means 50% 0%. With neither given both stay at
  // 0%.
  if (haveX && !haveY) y = {Length::Percent, 50};
  if (haveY && !haveX) x = {Length::Percent, 50};
  fill.positionX = x, fill.positionY = y;
}

void readSize(const CSSValue* value, const RenderStyle& style, FillLayer& fill) {
  const std::vector<const CSSValue*> parts = partsOrNone(value);
  if (parts.empty()) return;
  // Only the type is set here: cover and contain do not use the two lengths.
  if (parts[0]->isIdent(u"cover") || parts[0]->isIdent(u"contain")) {
    fill.sizeType = parts[0]->isIdent(u"cover") ? EFillSizeType::Cover : EFillSizeType::Contain;
    return;
  }
  // The results are ignored on purpose of the defaults: a part that cannot be read leaves its side
  // as it was, auto in a new layer. A single part likewise leaves the height auto.
  lengthOf(*parts[0], style, fill.sizeWidth);
  if (parts.size() > 1) lengthOf(*parts[1], style, fill.sizeHeight);
}

EFillRepeat repeatOf(const CSSValue& v) {
  if (v.isIdent(u"no-repeat")) return EFillRepeat::NoRepeat;
  if (v.isIdent(u"space")) return EFillRepeat::Space;
  if (v.isIdent(u"round")) return EFillRepeat::Round;
  // Any other value, not only the word repeat, ends up as Repeat.
  return EFillRepeat::Repeat;
}

void readRepeat(const CSSValue* value, FillLayer& fill) {
  const std::vector<const CSSValue*> parts = partsOrNone(value);
  if (parts.empty()) return;
  const CSSValue& first = *parts[0];
  if (first.isIdent(u"repeat-x")) {
    fill.repeatX = EFillRepeat::Repeat, fill.repeatY = EFillRepeat::NoRepeat;
  } else if (first.isIdent(u"repeat-y")) {
    fill.repeatX = EFillRepeat::NoRepeat, fill.repeatY = EFillRepeat::Repeat;
  } else {
    // A single keyword serves both axes, so "round" rounds both while "round no-repeat" rounds
    // only x.
    fill.repeatX = repeatOf(first);
    fill.repeatY = parts.size() > 1 ? repeatOf(*parts[1]) : fill.repeatX;
  }
}

// The comma-separated groups of a function's arguments.
std::vector<std::vector<const CSSValue*>> argumentGroups(const CSSValue& function) {
  // Starting with one group means that groups[0] exists even for a function without arguments,
  // which gradientOf relies on. The groups hold pointers into the function's items, so the
  // function must outlive them.
  std::vector<std::vector<const CSSValue*>> groups(1);
  for (const CSSValue& item : function.items)
    if (item.kind == CSSValue::Comma)
      groups.emplace_back();
    else
      groups.back().push_back(&item);
  return groups;
}

// currentcolor is replaced by the style's colour here, so what is stored is a plain colour. On
// failure the output keeps its value.
bool colorOf(const CSSValue& v, const RenderStyle& style, RGBA32& color) {
  if (v.kind == CSSValue::ColorValue) return color = v.color, true;
  if (v.isIdent(u"transparent")) return color = 0, true;
  if (v.isIdent(u"currentcolor")) return color = style.color(), true;
  if (v.kind == CSSValue::Ident)
    if (std::optional<RGBA32> named = namedColor(v.text)) return color = *named, true;
  return false;
}

bool angleOf(const CSSValue& v, double& degrees) {
  if (v.kind == CSSValue::Number && v.number == 0) return degrees = 0, true;
  if (v.kind != CSSValue::Dimension) return false;
  // An unknown unit gives no angle, and a result that is not finite is refused although it has
  // been written to the output.
  const std::optional<double> angle = angleInDegrees(v.number, v.text);
  return angle && (degrees = *angle, std::isfinite(degrees));
}

// A side keyword's direction: x -1 (left) or 1 (right), y 1 (top) or -1
// (bottom).
bool sideOf(const CSSValue& v, int& x, int& y) {
  // Each keyword writes only its own axis and leaves the other alone. readLinearDirection needs
  // that to combine two sides and to notice a clash.
  if (v.isIdent(u"left")) return x = -1, true;
  if (v.isIdent(u"right")) return x = 1, true;
  if (v.isIdent(u"top")) return y = 1, true;
  if (v.isIdent(u"bottom")) return y = -1, true;
  return false;
}

// The direction of a linear gradient's first argument group: an angle,
// "to" one or two sides, or (legacy) the side it starts from.
bool readLinearDirection(const std::vector<const CSSValue*>& group, bool legacy, GradientStyle& g) {
  if (group.size() == 1 && angleOf(*group[0], g.angle)) {
    // Legacy angles start at the right and turn counterclockwise, the standard ones start at the
    // top and turn clockwise. So a legacy 0deg becomes 90 and a legacy 90deg becomes 0.
    if (legacy) g.angle = 90 - g.angle;
    return true;
  }
  size_t i = 0;
  if (!legacy) {
    if (group.empty() || !group[0]->isIdent(u"to")) return false;
    i = 1;
  }
  // One or two side words must remain once "to" is passed.
  if (group.size() <= i || group.size() > i + 2) return false;
  int x = 0, y = 0;
  for (; i < group.size(); ++i) {
    int sx = x, sy = y;
    // A second word may not reverse an axis already set: "to left right" has x at -1 and would
    // make it 1, so it fails.
    if (!sideOf(*group[i], sx, sy) || (sx != x && x) || (sy != y && y)) return false;
    x = sx, y = sy;
  }
  if (legacy) x = -x, y = -y;  // the side it starts from: towards the other
  // The angle towards a corner depends on the box's proportions, unknown here, so the corner
  // itself is recorded.
  if (x && y) {
    g.cornerX = x, g.cornerY = y;
    return true;
  }
  // At least one side was read, so the last case is y below 0, towards the bottom. A legacy "top"
  // arrives here with y turned to -1 and gives 180.
  g.angle = x > 0 ? 90 : x < 0 ? 270 : y > 0 ? 0 : 180;
  return true;
}

// A radial gradient's first argument group: shape, size and "at" centre,
// each optional.
bool readRadialShape(const std::vector<const CSSValue*>& group, const RenderStyle& style,
                     GradientStyle& g) {
  size_t i = 0;
  bool shape = false, size = false;
  std::vector<Length> lengths;
  // Shape and size may come in either order. Each flag lets its part appear once, and a repeated
  // or unknown part makes the whole group fail.
  for (; i < group.size() && !group[i]->isIdent(u"at"); ++i) {
    const CSSValue& v = *group[i];
    Length length;
    if (!shape && (v.isIdent(u"circle") || v.isIdent(u"ellipse"))) {
      g.circle = v.isIdent(u"circle"), shape = true;
    } else if (!size && v.kind == CSSValue::Ident) {
      static const std::pair<std::u16string_view, GradientStyle::Extent> kExtents[] = {
          {u"closest-side", GradientStyle::ClosestSide},
          {u"closest-corner", GradientStyle::ClosestCorner},
          {u"farthest-side", GradientStyle::FarthestSide},
          {u"farthest-corner", GradientStyle::FarthestCorner}};
      bool known = false;
      for (const auto& [name, extent] : kExtents)
        if (v.text == name) g.extent = extent, known = true;
      if (!known) return false;
      size = true;
    } else if (!size && lengthOf(v, style, length) && !length.isAuto() && length.value >= 0) {
      // Lengths are only gathered here, because whether they are valid depends on their count and
      // on a shape that may follow them.
      lengths.push_back(length);
    } else {
      return false;
    }
  }
  if (!lengths.empty()) {
    if (size || lengths.size() > 2) return false;
    // A lone radius means a circle, so it may not be a percentage, nor a calc(), which is read as
    // one. It also cannot go with the word ellipse.
    if (lengths.size() == 1 && (lengths[0].isPercent() || (shape && !g.circle))) return false;
    if (lengths.size() == 2 && shape && g.circle) return false;
    // The count decides the shape when none is named: "50px" is a circle of that radius, "50px
    // 20px" an ellipse.
    g.circle = lengths.size() == 1;
    g.extent = GradientStyle::Explicit;
    g.radiusX = lengths[0], g.radiusY = lengths.size() == 2 ? lengths[1] : lengths[0];
  }
  if (i < group.size()) {
    // "at" and a position, as background-position reads it.
    if (i + 1 == group.size()) return false;
    // readPosition takes one value, so the parts after "at" are copied into a temporary list. Only
    // the two lengths are kept from it, by value, and nothing points into the list afterwards.
    CSSValue position = CSSValue::list(CSSValue::List, {});
    for (size_t k = i + 1; k < group.size(); ++k) position.items.push_back(*group[k]);
    FillLayer fill;
    readPosition(&position, style, fill);
    g.centerX = fill.positionX, g.centerY = fill.positionY;
  }
  return true;
}

// linear-gradient(), radial-gradient(), their repeating forms and the
// -webkit- ones: the direction or shape, then colour stops of one colour
// and up to two positions, with a colour hint (a position alone) between
// two of them.
std::optional<GradientStyle> gradientOf(const CSSValue& v, const RenderStyle& style) {
  if (v.kind != CSSValue::Function) return std::nullopt;
  std::u16string_view name = v.text;
  const bool legacy = name.starts_with(u"-webkit-");
  // The prefixes come off in this order, so "-webkit-repeating-linear-gradient" ends as
  // "linear-gradient" with both flags set.
  if (legacy) name.remove_prefix(8);
  GradientStyle g;
  g.repeating = name.starts_with(u"repeating-");
  if (g.repeating) name.remove_prefix(10);
  // The -webkit- prefix is taken for linear gradients alone: with radial-gradient it falls through
  // to the refusal below.
  if (name == u"radial-gradient" && !legacy)
    g.radial = true;
  else if (name != u"linear-gradient")
    return std::nullopt;
  std::vector<std::vector<const CSSValue*>> groups = argumentGroups(v);
  size_t first = 0;
  RGBA32 color = 0;
  // A first group that opens with a colour is already a stop, and the direction or shape keeps its
  // default. Otherwise the group has to be a direction or shape. The colour read here is only a
  // test and is read again in the loop.
  if (!groups[0].empty() && !colorOf(*groups[0][0], style, color)) {
    if (!(g.radial ? readRadialShape(groups[0], style, g)
                   : readLinearDirection(groups[0], legacy, g)))
      return std::nullopt;
    first = 1;
  }
  for (size_t i = first; i < groups.size(); ++i) {
    const std::vector<const CSSValue*>& group = groups[i];
    GradientStop stop;
    // A hint needs a colour stop just before it and another group after it: the 30% in "red, 30%,
    // blue" is one. Two hints in a row fail, as the second is then tried as a colour.
    if (group.size() == 1 && !g.stops.empty() && !g.stops.back().hint && i + 1 < groups.size() &&
        lengthOf(*group[0], style, stop.position) && !stop.position.isAuto()) {
      stop.hint = stop.hasPosition = true;
      g.stops.push_back(stop);
      continue;
    }
    if (group.empty() || group.size() > 3 || !colorOf(*group[0], style, stop.color))
      return std::nullopt;
    // Each position makes a stop of its own: "red 10% 30%" adds red at 10% and again at 30%, a
    // band of plain red.
    for (size_t k = 1; k < group.size(); ++k) {
      Length position;
      if (!lengthOf(*group[k], style, position) || position.isAuto()) return std::nullopt;
      stop.hasPosition = true, stop.position = position;
      g.stops.push_back(stop);
    }
    // A colour without positions still has to make one stop, as the loop above added none.
    if (group.size() == 1) g.stops.push_back(stop);
  }
  // Stops are counted, not groups, so "red 10% 90%" alone is enough.
  if (g.stops.size() < 2 || g.stops.back().hint) return std::nullopt;
  return g;
}

}  // namespace

RectD objectFitRect(const RenderStyle& style, const RectD& contentBox, double naturalWidth,
                    double naturalHeight) {
  // The cast needs EObjectFit to number its values as the style's keyword does.
  EObjectFit fit = static_cast<EObjectFit>(style.keyword(CSSPropertyObjectFit));
  if (contentBox.isEmpty()) return contentBox;
  // Filling the box, the picture is as large as it, and object-position
  // still moves it by its lengths (right 5px: 5 px left of the box).
  if (fit == EObjectFit::Fill) {
    // This goes before the test of the natural size, so filling works for a picture without one.
    // Any other fit without a natural size gives the whole box.
    naturalWidth = contentBox.width, naturalHeight = contentBox.height;
    fit = EObjectFit::None;
  } else if (!(naturalWidth > 0) || !(naturalHeight > 0)) {
    return contentBox;
  }
  // scale-down: the smaller of none and contain.
  if (fit == EObjectFit::ScaleDown)
    fit = naturalWidth > contentBox.width || naturalHeight > contentBox.height ? EObjectFit::Contain
                                                                               : EObjectFit::None;
  // The picture is placed as a background image that does not repeat.
  FillLayer layer;
  layer.naturalWidth = naturalWidth, layer.naturalHeight = naturalHeight;
  layer.sizeType = fit == EObjectFit::Contain ? EFillSizeType::Contain
                   : fit == EObjectFit::Cover ? EFillSizeType::Cover
                                              : EFillSizeType::Size;
  layer.repeatX = layer.repeatY = EFillRepeat::NoRepeat;
  // The starting position is the centre, but readPosition overwrites both axes when the style has
  // a value. A 50 x 50 picture contained in a 200 x 100 box becomes 100 x 100, starting 50 from
  // the left.
  layer.positionX = layer.positionY = Length{Length::Percent, 50};
  if (const CSSValue* position = style.component(CSSPropertyObjectPosition))
    readPosition(position, style, layer);
  // With cover or none the rectangle can reach beyond the content box; it is not cut here.
  return backgroundGeometry(layer, contentBox).tile;
}

std::vector<BackgroundLayerStyle> backgroundLayers(const RenderStyle& style) {
  std::vector<BackgroundLayerStyle> layers;
  const CSSValue* images = style.component(CSSPropertyBackgroundImage);
  if (!images) return layers;
  // The images alone set the number of layers: shorter lists of the other properties repeat and
  // longer ones are cut off.
  const size_t count = images->kind == CSSValue::CommaList ? images->items.size() : 1;
  const CSSValue* position = style.component(CSSPropertyBackgroundPosition);
  const CSSValue* size = style.component(CSSPropertyBackgroundSize);
  const CSSValue* repeat = style.component(CSSPropertyBackgroundRepeat);
  for (size_t i = 0; i < count; ++i) {
    const CSSValue* image = layerValue(images, i);
    if (!image) continue;
    BackgroundLayerStyle layer;
    // An image that is neither a URL nor a readable gradient gives no layer, but i still advances.
    // In "none, url(a)" the picture therefore takes the second position, size and repeat.
    if (image->kind == CSSValue::Url && !image->text.empty())
      layer.url = toUTF8(image->text);
    else if (!(layer.gradient = gradientOf(*image, style)))
      continue;
    readPosition(layerValue(position, i), style, layer.fill);
    readSize(layerValue(size, i), style, layer.fill);
    readRepeat(layerValue(repeat, i), layer.fill);
    // Unlike the lists above, the attachment is one keyword for all layers.
    layer.fixed = style.keyword(CSSPropertyBackgroundAttachment) == 1;
    layers.push_back(std::move(layer));
  }
  return layers;
}

namespace {

// One to four sides of a border image's slices, widths or outsets, as the
// box's sides take them (top; top and bottom, then left and right; ...).
bool borderImageSides(const std::vector<const CSSValue*>& values, bool slices,
                      const RenderStyle& style, BorderImageSide out[4]) {
  if (values.empty() || values.size() > 4) return false;
  // The values go to a temporary array first, so a failure leaves the caller's defaults untouched.
  BorderImageSide read[4];
  for (size_t i = 0; i < values.size(); ++i) {
    const CSSValue& v = *values[i];
    double px = 0;
    // Tested before pixels(), so a bare 0 is stored as a Number and not as a length.
    if (v.kind == CSSValue::Number && v.number >= 0)
      read[i] = {BorderImageSide::Number, v.number};
    else if (v.kind == CSSValue::Percentage && v.number >= 0)
      read[i] = {BorderImageSide::Percent, v.number};
    else if (!slices && v.isIdent(u"auto"))
      read[i] = {BorderImageSide::Auto, 0};
    else if (!slices && pixels(v, style, px) && px >= 0)
      read[i] = {BorderImageSide::Pixels, px};
    else
      return false;
  }
  // The row is the number of values less one, the column the side (top, right, bottom, left). Two
  // values 10 and 20 give 10, 20, 10, 20; with three the left side takes the second.
  static const int kFrom[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  for (int side = 0; side < 4; ++side) out[side] = read[kFrom[values.size() - 1][side]];
  return true;
}

bool borderImageRepeat(const CSSValue& v, EBorderImageRepeat& repeat) {
  static const std::pair<std::u16string_view, EBorderImageRepeat> kRepeats[] = {
      {u"stretch", EBorderImageRepeat::Stretch},
      {u"repeat", EBorderImageRepeat::Repeat},
      {u"round", EBorderImageRepeat::Round},
      {u"space", EBorderImageRepeat::Space}};
  for (const auto& [name, kind] : kRepeats)
    if (v.isIdent(name)) return repeat = kind, true;
  return false;
}

}  // namespace

std::optional<BorderImageStyle> borderImageOf(const RenderStyle& style) {
  const CSSValue* value = style.component(CSSPropertyBorderImage);
  // A lone keyword such as none means that there is no border image.
  if (!value || value->kind == CSSValue::Ident) return std::nullopt;
  BorderImageStyle image;
  bool source = false;
  int repeats = 0;
  // The numbers and lengths of the slices, the widths and the outsets, in
  // the groups the slashes part.
  std::vector<const CSSValue*> groups[3];
  // The group is -1 until the first number or length, then the index of the list being filled. In
  // "url(a) 30 / 10px / 5px stretch", 30 goes to the slices, 10px to the widths and 5px to the
  // outsets.
  int group = -1;
  for (const CSSValue* part : partsOf(*value)) {
    if (part->kind == CSSValue::Slash) {
      if (group < 0 || group == 2) return std::nullopt;
      ++group;
      continue;
    }
    if (part->kind == CSSValue::Url || part->kind == CSSValue::Function) {
      if (source) return std::nullopt;
      source = true;
      if (part->kind == CSSValue::Url)
        image.url = toUTF8(part->text);
      else
        image.gradient = gradientOf(*part, style);
      if (group >= 0) group = 3;  // the slices, widths and outsets are done
      continue;
    }
    // This leaves the group open, so "30 fill / 10px" can go on to the widths.
    if (part->isIdent(u"fill")) {
      image.fill = true;
      continue;
    }
    EBorderImageRepeat repeat;
    if (borderImageRepeat(*part, repeat)) {
      if (++repeats > 2) return std::nullopt;
      // The first keyword serves both axes, and a second one then replaces only the vertical.
      if (repeats == 1) image.repeatX = image.repeatY = repeat;
      if (repeats == 2) image.repeatY = repeat;
      if (group >= 0) group = 3;
      continue;
    }
    if (group == 3) return std::nullopt;
    if (group < 0) group = 0;
    groups[group].push_back(part);
  }
  // A function that is not a readable gradient was accepted as the source above but left nothing
  // to draw, and is refused here.
  if (image.url.empty() && !image.gradient) return std::nullopt;
  // An empty group is not an error: its sides keep the defaults of BorderImageStyle. Only the
  // slices pass true, which rules out auto and lengths with units.
  if (!groups[0].empty() && !borderImageSides(groups[0], true, style, image.slice))
    return std::nullopt;
  if (!groups[1].empty() && !borderImageSides(groups[1], false, style, image.width))
    return std::nullopt;
  if (!groups[2].empty() && !borderImageSides(groups[2], false, style, image.outset))
    return std::nullopt;
  return image;
}

std::vector<ShadowStyle> shadowsOf(const RenderStyle& style, CSSPropertyID id) {
  std::vector<ShadowStyle> shadows;
  const CSSValue* value = style.component(id);
  if (!value || value->kind == CSSValue::Ident) return shadows;
  const size_t count = value->kind == CSSValue::CommaList ? value->items.size() : 1;
  for (size_t i = 0; i < count; ++i) {
    ShadowStyle s;
    // The text colour is the default, and a colour among the parts replaces it.
    s.shadow.color = Color(style.color());
    double lengths[4] = {0, 0, 0, 0};
    int n = 0;
    bool valid = true;
    // Colour and inset may stand anywhere, while the lengths count by order: x, y, blur, spread. A
    // fifth length matches no case and makes the shadow invalid.
    for (const CSSValue* part : partsOrNone(layerValue(value, i))) {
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
    // Only this shadow is dropped and the rest of the list is still read. Both offsets are
    // required.
    if (!valid || n < 2) continue;
    s.shadow.offsetX = lengths[0], s.shadow.offsetY = lengths[1];
    // A negative blur becomes 0, but a negative spread is kept. Lengths that are left out are 0,
    // so "2px 2px" has neither blur nor spread.
    s.shadow.blur = lengths[2] > 0 ? lengths[2] : 0;
    s.shadow.spread = lengths[3];
    shadows.push_back(s);
  }
  return shadows;
}

}  // namespace WebCore
