#include "platform/webengine/StyleBuilder.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

#include "platform/webengine/CSSVariables.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/SVGSVGElement.h"
#include "platform/webengine/SimpleFontData.h"

namespace WebCore {

CSSPropertyID physicalProperty(CSSPropertyID logical, EWritingMode mode, EDirection direction) {
  // A pair of flow-relative sizes sets the width and height of one
  // physical pair: the inline size is the height in vertical modes.
  if (logical >= CSSPropertyInlineSize) {
    const int index = logical - CSSPropertyInlineSize;
    const PhysicalSizes& pair = kPhysicalSizePairs[index / 2];
    const bool block = index % 2 == 1;
    return block != (mode != EWritingMode::HorizontalTb) ? pair.height : pair.width;
  }
  // Each group of four flow-relative longhands sets the sides of one
  // physical group.
  const int index = logical - CSSPropertyMarginBlockStart;
  const PhysicalSides& group = kPhysicalSideGroups[index / 4];
  const CSSPropertyID top = group.top, right = group.right, bottom = group.bottom,
                      left = group.left;
  // 0 block-start, 1 block-end, 2 inline-start, 3 inline-end
  const int which = index % 4;
  const bool rtl = direction == EDirection::Rtl;
  switch (mode) {
    case EWritingMode::HorizontalTb: {
      const CSSPropertyID sides[4] = {top, bottom, rtl ? right : left, rtl ? left : right};
      return sides[which];
    }
    case EWritingMode::VerticalLr:
    case EWritingMode::SidewaysLr: {
      const CSSPropertyID sides[4] = {left, right, rtl ? bottom : top, rtl ? top : bottom};
      return sides[which];
    }
    default: {
      const CSSPropertyID sides[4] = {right, left, rtl ? bottom : top, rtl ? top : bottom};
      return sides[which];
    }
  }
}

namespace {

// The keyword sizes for the two default sizes the engine ships (16 and the
// fixed 13), as the reference engine gives them; other defaults scale.
const int kStrict16[8] = {9, 10, 13, 16, 18, 24, 32, 48};
const int kStrict13[8] = {9, 10, 12, 13, 16, 20, 26, 39};
const int kQuirks13[8] = {9, 9, 10, 13, 16, 20, 26, 40};
const float kFontSizeFactors[8] = {0.6f, 0.75f, 0.889f, 1.0f, 1.2f, 1.5f, 2.0f, 3.0f};

struct Resolver {
  const StyleBuilderContext& ctx;
  const RenderStyle* parent;
  RenderStyle& style;

  // The element's used zoom: every length scales by it. Font-relative
  // lengths scale through the font size, which is zoomed already.
  float zoom() const { return style.effectiveZoom() > 0 ? style.effectiveZoom() : 1; }
  // The zoom the element adds to its parent's.
  float localZoom() const {
    const float parentZoom = parent && parent->effectiveZoom() > 0 ? parent->effectiveZoom() : 1;
    return zoom() / parentZoom;
  }

  // A length value in pixels against the (zoomed) font size fontSize, ex
  // and ch in the font of fontStyle (the element's own; its parent's for
  // the font size).
  float toPx(const CSSValue& v, float fontSize, const RenderStyle& fontStyle) const {
    // calc() where only a length can stand: its lengths' sum.
    if (v.kind == CSSValue::Function && v.text == u"calc") {
      float px = 0;
      for (const CSSValue& term : v.items)
        if (term.kind != CSSValue::Percentage) px += toPx(term, fontSize, fontStyle);
      return px;
    }
    // min(), max() and clamp(): of their lengths (clamp's middle one bound
    // by the others, the least winning).
    if (v.kind == CSSValue::Function &&
        (v.text == u"min" || v.text == u"max" || v.text == u"clamp") && !v.items.empty()) {
      std::vector<float> px;
      for (const CSSValue& argument : v.items) px.push_back(toPx(argument, fontSize, fontStyle));
      if (v.text == u"clamp" && px.size() == 3) return std::max(px[0], std::min(px[1], px[2]));
      return v.text == u"min" ? *std::min_element(px.begin(), px.end())
                              : *std::max_element(px.begin(), px.end());
    }
    const std::u16string_view unit = v.text;
    if (unit == u"em") return static_cast<float>(v.number * fontSize);
    if (unit == u"ex" || unit == u"ch")
      return static_cast<float>(v.number * fontSize * fontUnitRatio(unit == u"ex", fontStyle));
    return unzoomedPx(v) * zoom();
  }
  float toPx(const CSSValue& v, float fontSize) const { return toPx(v, fontSize, style); }

  // The primary font's x-height (ex) or advance of "0" (ch) per pixel of
  // its size; half of it when the font has neither.
  static float fontUnitRatio(bool ex, const RenderStyle& fontStyle) {
    const float size = fontStyle.fontSize();
    if (!(size > 0)) return 0.5f;
    const SimpleFontData* font = Font(FontDescription::fromStyle(fontStyle)).primaryFont();
    if (!font) return 0.5f;
    float measure = 0;
    if (ex) {
      measure = font->fontMetrics().xHeight;
    } else if (const Glyph zero = font->glyphForCharacter('0')) {
      measure = font->widthForGlyph(zero);
    }
    return measure > 0 ? measure / size : 0.5f;
  }

  float unzoomedPx(const CSSValue& v) const {
    const double n = v.number;
    const std::u16string_view unit = v.text;
    if (v.kind == CSSValue::Number) return static_cast<float>(n);
    if (unit == u"px") return static_cast<float>(n);
    if (unit == u"rem") return static_cast<float>(n * ctx.rootFontSize);
    if (unit == u"pt") return static_cast<float>(n * 4 / 3);
    if (unit == u"pc") return static_cast<float>(n * 16);
    if (unit == u"in") return static_cast<float>(n * 96);
    if (unit == u"cm") return static_cast<float>(n * 96 / 2.54);
    if (unit == u"mm") return static_cast<float>(n * 96 / 25.4);
    if (unit == u"q") return static_cast<float>(n * 96 / 101.6);
    if (unit == u"vw") return static_cast<float>(n * ctx.viewWidth / 100);
    if (unit == u"vh") return static_cast<float>(n * ctx.viewHeight / 100);
    if (unit == u"vmin")
      return static_cast<float>(n * std::min(ctx.viewWidth, ctx.viewHeight) / 100);
    if (unit == u"vmax")
      return static_cast<float>(n * std::max(ctx.viewWidth, ctx.viewHeight) / 100);
    return 0;
  }

  Length toLength(const CSSValue& v) const {
    if (v.kind == CSSValue::Ident) {
      if (v.text == u"auto") return {Length::Auto, 0};
      if (v.text == u"none") return {Length::None, 0};
      if (v.text == u"normal") return {Length::Normal, 0};
      // (A decoration's thickness from the font.)
      if (v.text == u"from-font") return {Length::Normal, 0};
      if (v.text == u"min-content") return {Length::MinContent, 0};
      if (v.text == u"max-content") return {Length::MaxContent, 0};
      if (v.text == u"fit-content") return {Length::FitContent, 0};
      return {};
    }
    if (v.kind == CSSValue::Percentage) return {Length::Percent, static_cast<float>(v.number)};
    if (isCalc(v)) {
      float percent = 0, px = 0;
      bool anyPercent = false;
      for (const CSSValue& term : v.items) {
        if (term.kind == CSSValue::Percentage)
          percent += static_cast<float>(term.number), anyPercent = true;
        else
          px += toPx(term, style.fontSize());
      }
      return anyPercent ? Length{Length::Percent, percent, px} : Length::fixed(px);
    }
    return Length::fixed(toPx(v, style.fontSize()));
  }
  static bool isCalc(const CSSValue& v) {
    return v.kind == CSSValue::Function && v.text == u"calc";
  }

  StyleColor toColor(const CSSValue& v) const {
    if (v.kind == CSSValue::ColorValue) return {v.color, false};
    if (v.text == u"currentcolor") return {0, true};
    if (v.text == u"transparent") return {0, false};
    if (std::optional<RGBA32> named = namedColor(v.text)) return {*named, false};
    return {};
  }

  // content: attr() becomes the attribute's text, and neighbouring texts
  // join into one.
  CSSValue resolveContent(const CSSValue& v) const {
    std::vector<CSSValue> parts;
    if (v.kind == CSSValue::List)
      parts = v.items;
    else
      parts.push_back(v);
    std::vector<CSSValue> out;
    for (CSSValue& part : parts) {
      if (part.kind == CSSValue::Function && part.text == u"attr" && !part.items.empty()) {
        CSSValue text;
        text.kind = CSSValue::String;
        if (ctx.element) text.text = ctx.element->getAttribute(asciiLower(part.items[0].text));
        part = text;
      }
      if (part.kind == CSSValue::String && !out.empty() && out.back().kind == CSSValue::String)
        out.back().text += part.text;
      else
        out.push_back(part);
    }
    return out.size() == 1 ? out[0] : CSSValue::list(CSSValue::List, out);
  }

  static bool holdsPercentage(const CSSValue& v) {
    if (v.kind == CSSValue::Percentage) return true;
    for (const CSSValue& item : v.items)
      if (holdsPercentage(item)) return true;
    return false;
  }

  // Component values with lengths resolved to pixels.
  CSSValue computeComponents(const CSSValue& v) const {
    CSSValue out = v;
    if (v.kind == CSSValue::Dimension && isLengthUnit(v.text)) {
      out.number = toPx(v, style.fontSize());
      out.text = u"px";
    }
    // A math function of lengths alone is the pixels it comes to (one with
    // percentages keeps them beside its pixels).
    if (v.kind == CSSValue::Function &&
        (v.text == u"calc" || v.text == u"min" || v.text == u"max" || v.text == u"clamp") &&
        !holdsPercentage(v))
      return CSSValue::numeric(CSSValue::Dimension, toPx(v, style.fontSize()), u"px");
    for (CSSValue& item : out.items) item = computeComponents(item);
    return out;
  }

  void fontSize(const CSSValue& v, bool& fromKeyword) {
    // The parent's size as this element's zoom would have it.
    const float parentSize =
        (parent ? parent->specifiedFontSize() : ctx.defaultFontSize * ctx.textZoom) * localZoom();
    const bool mono = style.isMonospace();
    auto setSize = [&](float px) {
      style.setFontSize(std::isnan(px) ? 0.0f : std::clamp(px, 0.0f, kMaxComputedFontSize));
    };
    fromKeyword = false;
    if (v.kind == CSSValue::Ident) {
      static const std::u16string_view keywords[] = {u"xx-small", u"x-small",  u"small",
                                                     u"medium",   u"large",    u"x-large",
                                                     u"xx-large", u"xxx-large"};
      for (int i = 0; i < 8; ++i)
        if (v.text == keywords[i]) {
          style.setFontSizeKeyword(i + 1);
          setSize(fontSizeForKeyword(i + 1, mono, ctx.quirks, ctx.defaultFontSize,
                                     ctx.defaultFixedFontSize) *
                  ctx.textZoom * zoom());
          fromKeyword = true;
          return;
        }
      style.setFontSizeKeyword(0);
      // In double precision, as browsers work it out: 18px / 1.2 is then
      // 15px exactly (in float it fell below, and small capitals of 70 %
      // of it rounded to a pixel less).
      setSize(static_cast<float>(v.text == u"larger" ? parentSize * 1.2 : parentSize / 1.2));
      return;
    }
    style.setFontSizeKeyword(0);
    if (v.kind == CSSValue::Percentage) {
      setSize(static_cast<float>(parentSize * v.number / 100));
      return;
    }
    const std::u16string_view unit = v.text;
    if (unit == u"em" || unit == u"ex" || unit == u"ch") {
      setSize(toPx(v, parentSize, parent ? *parent : style));
      return;
    }
    // A calc() sum's percentage is of the parent's size too (it was lost).
    if (isCalc(v)) {
      double percent = 0;
      for (const CSSValue& term : v.items)
        if (term.kind == CSSValue::Percentage) percent += term.number;
      setSize(static_cast<float>(parentSize * percent / 100) + toPx(v, parentSize) * ctx.textZoom);
      return;
    }
    if (unit == u"rem") {
      setSize(ctx.isRoot ? static_cast<float>(v.number * parentSize) : toPx(v, parentSize));
      return;
    }
    setSize(toPx(v, parentSize) * ctx.textZoom);
  }

  void fontFamily(const CSSValue& v) {
    std::vector<FontFamilyName> families;
    for (const CSSValue& item : v.items)
      families.push_back({item.text, item.kind == CSSValue::Ident});
    style.setFontFamily(std::move(families));
  }

  void fontWeight(const CSSValue& v) {
    const int parentWeight = parent ? parent->fontWeight() : 400;
    if (v.kind == CSSValue::Number) {
      style.setFontWeight(clampedInt(v.number));
    } else if (v.text == u"normal") {
      style.setFontWeight(400);
    } else if (v.text == u"bold") {
      style.setFontWeight(700);
    } else if (v.text == u"bolder") {
      style.setFontWeight(parentWeight < 350   ? 400
                          : parentWeight < 550 ? 700
                                               : std::max(parentWeight, 900));
    } else if (v.text == u"lighter") {
      style.setFontWeight(parentWeight < 100   ? parentWeight
                          : parentWeight < 550 ? 100
                          : parentWeight < 750 ? 400
                                               : 700);
    }
  }

  void lineHeight(const CSSValue& v) {
    style.setLineHeightPercent(-1);
    if (v.kind == CSSValue::Ident) {
      style.setLength(CSSPropertyLineHeight, {Length::Normal, 0});
    } else if (v.kind == CSSValue::Number) {
      style.setLength(CSSPropertyLineHeight, {Length::Number, static_cast<float>(v.number)});
    } else if (v.kind == CSSValue::Percentage) {
      style.setLength(CSSPropertyLineHeight,
                      Length::fixed(static_cast<float>(style.fontSize() * v.number / 100)));
      style.setLineHeightPercent(static_cast<float>(v.number));
    } else {
      // (A calc() sum's percentages are of the font size.)
      float px = toPx(v, style.fontSize());
      if (v.kind == CSSValue::Function && v.text == u"calc")
        for (const CSSValue& term : v.items)
          if (term.kind == CSSValue::Percentage)
            px += static_cast<float>(style.fontSize() * term.number / 100);
      // (A sum below zero is none: line heights are not negative.)
      style.setLength(CSSPropertyLineHeight, Length::fixed(std::max(0.0f, px)));
    }
  }

  void emphasisStyle(const CSSValue& v) {
    TextEmphasisMark mark;
    if (v.kind == CSSValue::String) {
      mark.shape = TextEmphasisMark::Custom;
      mark.custom = v.text;
    } else if (!v.isIdent(u"none")) {
      std::vector<const CSSValue*> parts;
      if (v.kind == CSSValue::List)
        for (const CSSValue& item : v.items) parts.push_back(&item);
      else
        parts.push_back(&v);
      mark.shape = TextEmphasisMark::Auto;
      for (const CSSValue* p : parts) {
        if (p->text == u"filled")
          mark.fill = TextEmphasisMark::Filled, mark.fillGiven = true;
        else if (p->text == u"open")
          mark.fill = TextEmphasisMark::Open, mark.fillGiven = true;
        else if (p->text == u"dot")
          mark.shape = TextEmphasisMark::Dot;
        else if (p->text == u"circle")
          mark.shape = TextEmphasisMark::Circle;
        else if (p->text == u"double-circle")
          mark.shape = TextEmphasisMark::DoubleCircle;
        else if (p->text == u"triangle")
          mark.shape = TextEmphasisMark::Triangle;
        else if (p->text == u"sesame")
          mark.shape = TextEmphasisMark::Sesame;
      }
      // A fill alone takes the shape of the writing mode.
      if (mark.shape == TextEmphasisMark::Auto)
        mark.shape =
            style.isHorizontalWritingMode() ? TextEmphasisMark::Circle : TextEmphasisMark::Sesame;
    }
    style.setTextEmphasisMark(mark);
  }

  void apply(CSSPropertyID id, const CSSValue& v) {
    const CSSPropertyInfo& info = propertyInfo(id);
    switch (info.grammar) {
      case CSSGrammar::Keyword:
        if (id == CSSPropertyRubyPosition && (v.text == u"before" || v.text == u"after")) {
          style.setKeyword(id, keywordIndex(id, v.text == u"before" ? u"over" : u"under"));
          return;
        }
        if (id == CSSPropertyListStyleType) {
          // A string marker rides with the keyword of a counter style.
          style.setComponent(id, v.kind == CSSValue::String ? &v : nullptr);
          if (v.kind == CSSValue::String) {
            style.setKeyword(id, keywordIndex(id, u"decimal"));
            return;
          }
        }
        style.setKeyword(id, keywordIndex(id, v.text));
        return;
      case CSSGrammar::Length:
      case CSSGrammar::LengthAuto:
      case CSSGrammar::LengthNN:
      case CSSGrammar::LengthNNAuto:
      case CSSGrammar::LengthNNNone:
      case CSSGrammar::Spacing:
        if (id == CSSPropertyTextIndent) {
          // The keywords ride with the length.
          style.setComponent(id, v.kind == CSSValue::List ? &v : nullptr);
          style.setLength(id, toLength(v.kind == CSSValue::List ? v.items[0] : v));
          return;
        }
        style.setLength(id, toLength(v));
        return;
      case CSSGrammar::BorderWidth: {
        float px = 3;
        if (v.text == u"thin")
          px = 1;
        else if (v.text == u"thick")
          px = 5;
        if (v.kind != CSSValue::Ident)
          px = toPx(v, style.fontSize());
        else
          px *= zoom();
        style.setLength(id, Length::fixed(px));
        return;
      }
      case CSSGrammar::Color:
        if (id == CSSPropertyColor && v.text == u"currentcolor") {
          style.setStyleColor(id, parent ? parent->styleColor(id) : StyleColor{});
          return;
        }
        style.setStyleColor(id, toColor(v));
        return;
      case CSSGrammar::FontWeight:
        fontWeight(v);
        return;
      case CSSGrammar::LineHeight:
        lineHeight(v);
        return;
      case CSSGrammar::Integer:
        if (id == CSSPropertyZIndex)
          style.setZIndex(v.kind == CSSValue::Ident, clampedInt(v.number));
        else if (id == CSSPropertyColumnCount)
          style.setColumnCount(v.kind == CSSValue::Ident ? 0 : clampedInt(v.number));
        else if (id == CSSPropertyOrphans)
          style.setOrphans(clampedInt(v.number));
        else
          style.setWidows(clampedInt(v.number));
        return;
      case CSSGrammar::Number: {
        float n = static_cast<float>(v.kind == CSSValue::Percentage ? v.number / 100 : v.number);
        if (id == CSSPropertyOpacity) {
          style.setOpacity(std::clamp(n, 0.0f, 1.0f));
        } else {
          if (v.kind == CSSValue::Ident || !(n > 0)) n = 1;
          style.setZoom(n);
          style.setEffectiveZoom(std::clamp((parent ? parent->effectiveZoom() : 1) * n,
                                            kMinEffectiveZoom, kMaxEffectiveZoom));
        }
        return;
      }
      case CSSGrammar::VerticalAlign: {
        static const std::u16string_view words[] = {
            u"baseline", u"sub",         u"super",
            u"text-top", u"text-bottom", u"middle",
            u"top",      u"bottom",      u"-webkit-baseline-middle"};
        for (int i = 0; i < 9; ++i)
          if (v.kind == CSSValue::Ident && v.text == words[i]) {
            style.setVerticalAlign(i);
            return;
          }
        style.setVerticalAlign(9, toLength(v));
        return;
      }
      case CSSGrammar::Radius:
        if (v.kind == CSSValue::List)
          style.setBorderRadius(id, toLength(v.items[0]), toLength(v.items[1]));
        else
          style.setBorderRadius(id, toLength(v), toLength(v));
        return;
      case CSSGrammar::DecorationLine: {
        int bits = 0;
        auto bit = [](const CSSValue& w) {
          return w.text == u"underline"      ? 1
                 : w.text == u"overline"     ? 2
                 : w.text == u"line-through" ? 4
                 : w.text == u"blink"        ? 8
                                             : 0;
        };
        if (v.kind == CSSValue::List)
          for (const CSSValue& w : v.items) bits |= bit(w);
        else
          bits = bit(v);
        style.setTextDecorationLine(bits);
        return;
      }
      case CSSGrammar::EmphasisStyle:
        emphasisStyle(v);
        return;
      case CSSGrammar::Component: {
        CSSValue computed = computeComponents(v);
        if (id == CSSPropertyContent) computed = resolveContent(computed);
        style.setComponent(id, &computed);
        return;
      }
      case CSSGrammar::FontSize:
      case CSSGrammar::FontFamily:
        return;  // applied first, by build()
    }
  }
};

struct Cascade {
  std::vector<const CSSValue*> winners = std::vector<const CSSValue*>(kLonghandCount, nullptr);
  EWritingMode mode = EWritingMode::HorizontalTb;
  EDirection direction = EDirection::Ltr;
  bool explicitFontSize = false;
  const CascadeInput* input = nullptr;

  CSSPropertyID physical(CSSPropertyID id) const {
    return isLogicalProperty(id) ? physicalProperty(id, mode, direction) : id;
  }
  // The user agent's normal declaration of a property, which an author's
  // revert rolls back to (null for none).
  const CSSValue* userAgentValue(CSSPropertyID id) const {
    const CSSValue* found = nullptr;
    for (const StylePropertySet* set : input->userAgent)
      if (set)
        for (const CSSProperty& p : set->properties())
          if (!p.important && physical(p.id) == id) found = &p.value;
    return found;
  }
  void add(const StylePropertySet* set, bool important, bool userAgent) {
    if (!set) return;
    for (const CSSProperty& p : set->properties()) {
      if (p.important != important) continue;
      const CSSPropertyID id = physical(p.id);
      if (p.value.kind == CSSValue::Revert)
        winners[id] = userAgent ? nullptr : userAgentValue(id);
      else
        winners[id] = &p.value;
    }
  }
  void run(const CascadeInput& in) {
    input = &in;
    forEachInCascadeOrder(in, [this](const StylePropertySet* set, bool important, bool userAgent) {
      add(set, important, userAgent);
    });
  }
};

EDisplay blockified(EDisplay display) {
  switch (display) {
    case EDisplay::Inline:
    case EDisplay::InlineBlock:
    case EDisplay::TableRowGroup:
    case EDisplay::TableHeaderGroup:
    case EDisplay::TableFooterGroup:
    case EDisplay::TableRow:
    case EDisplay::TableColumnGroup:
    case EDisplay::TableColumn:
    case EDisplay::TableCell:
    case EDisplay::TableCaption:
    case EDisplay::Ruby:
    case EDisplay::RubyText:
      return EDisplay::Block;
    case EDisplay::InlineTable:
      return EDisplay::Table;
    case EDisplay::InlineFlex:
      return EDisplay::Flex;
    case EDisplay::InlineGrid:
      return EDisplay::Grid;
    case EDisplay::InlineBox:
      return EDisplay::Box;
    default:
      return display;
  }
}

void adjust(RenderStyle& style, const RenderStyle* parent, const StyleBuilderContext& ctx) {
  // Floats and clearance to the inline start or end: the side the lines of
  // the containing block start or end at, left or right by its direction.
  const bool rtlHolder = parent && parent->direction() == EDirection::Rtl;
  if (const int side = style.keyword(CSSPropertyFloat); side >= 3)
    style.setKeyword(CSSPropertyFloat,
                     static_cast<int>((side == 3) != rtlHolder ? EFloat::Left : EFloat::Right));
  if (const int side = style.keyword(CSSPropertyClear); side >= 4)
    style.setKeyword(CSSPropertyClear,
                     static_cast<int>((side == 4) != rtlHolder ? EClear::Left : EClear::Right));
  const bool positioned =
      style.position() == EPosition::Absolute || style.position() == EPosition::Fixed;
  if (positioned) {
    style.setKeyword(CSSPropertyFloat, 0);
    const EDisplay d = style.display();
    style.setOriginalDisplayInline(d == EDisplay::Inline || d == EDisplay::InlineBlock ||
                                   d == EDisplay::InlineTable || d == EDisplay::InlineFlex ||
                                   d == EDisplay::InlineGrid || d == EDisplay::InlineBox ||
                                   d == EDisplay::Ruby);
  }
  // display: contents makes the root a block, and hides the elements whose
  // box is not their content's (replaced elements, form controls, breaks).
  if (style.display() == EDisplay::Contents && ctx.pseudo == PseudoId::None) {
    static const std::u16string_view kUnusual[] = {
        u"br",     u"wbr", u"meter", u"progress", u"canvas",   u"embed", u"object",   u"audio",
        u"iframe", u"img", u"video", u"frame",    u"frameset", u"input", u"textarea", u"select"};
    if (ctx.isRoot)
      style.setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::Block));
    else if (ctx.element && ctx.element->isHTMLElement() &&
             std::find(std::begin(kUnusual), std::end(kUnusual),
                       std::u16string_view(ctx.element->localName())) != std::end(kUnusual))
      style.setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::None));
  }
  if (style.display() != EDisplay::None && style.display() != EDisplay::Contents &&
      (ctx.isRoot || positioned || style.floating() != EFloat::None))
    style.setKeyword(CSSPropertyDisplay, static_cast<int>(blockified(style.display())));
  // An inline of another writing mode than its parent's is an inline-block:
  // its lines run its own way.
  if (style.display() == EDisplay::Inline && parent && !ctx.isRoot &&
      style.writingMode() != parent->writingMode())
    style.setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::InlineBlock));
  // Overflow: visible beside a scrolling axis becomes auto.
  if (RenderStyle::scrolls(style.overflowX()) && style.overflowY() == EOverflow::Visible)
    style.setKeyword(CSSPropertyOverflowY, static_cast<int>(EOverflow::Auto));
  if (RenderStyle::scrolls(style.overflowY()) && style.overflowX() == EOverflow::Visible)
    style.setKeyword(CSSPropertyOverflowX, static_cast<int>(EOverflow::Auto));
  // text-align: match-parent takes the parent's side.
  if (style.textAlign() == ETextAlignValue::MatchParent) {
    const ETextAlignValue value = parent ? parent->textAlign() : ETextAlignValue::Start;
    style.setKeyword(CSSPropertyTextAlign, static_cast<int>(value));
  }
  if (style.textAlign() == ETextAlignValue::WebkitAuto)
    style.setKeyword(CSSPropertyTextAlign, static_cast<int>(ETextAlignValue::Start));
  // A header cell is centred unless an alignment was set above it, which
  // it keeps.
  if (style.textAlign() == ETextAlignValue::InternalCenter) {
    const ETextAlignValue inherited = parent ? parent->textAlign() : ETextAlignValue::Start;
    style.setKeyword(CSSPropertyTextAlign,
                     static_cast<int>(inherited == ETextAlignValue::Start ? ETextAlignValue::Center
                                                                          : inherited));
  }
  // A table takes none of the -webkit- alignments its holder passes on
  // (they align the table itself, not its cells' text).
  if (const ETextAlignValue a = style.textAlign();
      (a == ETextAlignValue::WebkitLeft || a == ETextAlignValue::WebkitCenter ||
       a == ETextAlignValue::WebkitRight) &&
      ctx.element && ctx.pseudo == PseudoId::None && ctx.element->isHTMLElement() &&
      ctx.element->localName() == u"table")
    style.setKeyword(CSSPropertyTextAlign, static_cast<int>(ETextAlignValue::Start));
  // Border and outline widths: none draws nothing; widths snap to whole
  // pixels, with anything thinner than one pixel drawn as one.
  static const CSSPropertyID widths[] = {CSSPropertyBorderTopWidth,    CSSPropertyBorderRightWidth,
                                         CSSPropertyBorderBottomWidth, CSSPropertyBorderLeftWidth,
                                         CSSPropertyOutlineWidth,      CSSPropertyColumnRuleWidth};
  // (The widths are zoomed already: the snapping is of the used pixels.)
  for (CSSPropertyID id : widths) {
    float px = style.length(id).value;
    if (px > 0 && px < 1)
      px = 1;
    else
      px = std::floor(px);
    style.setLength(id, Length::fixed(px));
  }
  // An outline's offset is whole pixels, toward zero.
  if (const Length& offset = style.length(CSSPropertyOutlineOffset); offset.isFixed())
    style.setLength(CSSPropertyOutlineOffset, Length::fixed(std::trunc(offset.value)));
  // An ancestor's decorations do not reach into floats, positioned boxes
  // and atomic inlines, whose text only takes their own.
  const EDisplay d = style.display();
  const bool stops = positioned || style.floating() != EFloat::None || d == EDisplay::InlineBlock ||
                     d == EDisplay::InlineTable || d == EDisplay::InlineFlex ||
                     d == EDisplay::InlineGrid || d == EDisplay::InlineBox;
  const RenderStyle* decorating = stops ? nullptr : parent;
  style.setTextDecorationsInEffect((decorating ? decorating->textDecorationsInEffect() : 0) |
                                   style.textDecorationLine());
  AppliedTextDecorations applied =
      decorating ? decorating->appliedTextDecorations() : AppliedTextDecorations{};
  if (style.textDecorationLine()) {
    // Percentages are of the decorating element's em.
    auto ofEm = [&](Length length) {
      return length.isPercent()
                 ? Length::fixed(length.value * style.fontSize() / 100 + length.offset)
                 : length;
    };
    applied.add({style.textDecorationLine(),
                 static_cast<uint8_t>(style.keyword(CSSPropertyTextDecorationStyle)),
                 style.resolvedColor(CSSPropertyTextDecorationColor),
                 ofEm(style.length(CSSPropertyTextDecorationThickness)),
                 ofEm(style.length(CSSPropertyTextUnderlineOffset)),
                 static_cast<uint8_t>(style.keyword(CSSPropertyTextUnderlinePosition))});
  }
  style.setAppliedTextDecorations(std::move(applied));
}

}  // namespace

float fontSizeForKeyword(int keyword, bool monospace, bool quirks, float defaultSize,
                         float defaultFixedSize) {
  if (keyword < 1 || keyword > 8) keyword = 4;
  const float medium = monospace ? defaultFixedSize : defaultSize;
  if (medium == 16) return static_cast<float>(kStrict16[keyword - 1]);
  if (medium == 13) return static_cast<float>((quirks ? kQuirks13 : kStrict13)[keyword - 1]);
  return medium * kFontSizeFactors[keyword - 1];
}

std::shared_ptr<RenderStyle> buildStyle(const CascadeInput& input, const RenderStyle* parent,
                                        const StyleBuilderContext& ctx) {
  std::shared_ptr<RenderStyle> style =
      parent ? RenderStyle::createInheriting(*parent)
             : RenderStyle::createInitial(ctx.defaultFontSize * ctx.textZoom);
  if (!parent) style->setFontSizeKeyword(4);
  Resolver resolver{ctx, parent, *style};
  static const RenderStyle initial;
  // Custom properties first: the values with var() references take theirs.
  style->setCustomProperties(computeCustomProperties(input, parent));
  CSSParserContext parserContext;
  parserContext.quirks = ctx.quirks;
  PendingValueResolver pending(style->customProperties().get(), parserContext);

  // The writing mode and direction first: they pick the sides of the
  // flow-relative properties.
  Cascade first;
  first.run(input);
  pending.resolve(first.winners);
  auto applyOne = [&](CSSPropertyID id, const CSSValue* v) {
    if (!v) return;
    const bool inherited = propertyInfo(id).inherited;
    if (v->kind == CSSValue::Inherit || (v->kind == CSSValue::Unset && inherited)) {
      if (parent)
        style->copyProperty(id, *parent);
      else
        style->resetProperty(id);
      return;
    }
    if (v->kind == CSSValue::Initial || v->kind == CSSValue::Unset) {
      if (id == CSSPropertyFontSize) {
        style->setFontSizeKeyword(4);
        style->setFontSize(fontSizeForKeyword(4, style->isMonospace(), ctx.quirks,
                                              ctx.defaultFontSize, ctx.defaultFixedFontSize) *
                           ctx.textZoom);
        return;
      }
      style->copyProperty(id, initial);
      if (id == CSSPropertyZoom) style->setEffectiveZoom(parent ? parent->effectiveZoom() : 1);
      return;
    }
    resolver.apply(id, *v);
  };
  applyOne(CSSPropertyWritingMode, first.winners[CSSPropertyWritingMode]);
  applyOne(CSSPropertyDirection, first.winners[CSSPropertyDirection]);
  Cascade cascade;
  cascade.mode = style->writingMode();
  cascade.direction = style->direction();
  cascade.run(input);
  pending.resolve(cascade.winners);
  const auto& w = cascade.winners;

  // The zoom first: it scales the font size and every length after it.
  applyOne(CSSPropertyZoom, w[CSSPropertyZoom]);
  const float zoom = resolver.zoom(), localZoom = resolver.localZoom();
  // Fonts: the family first (a monospace family has its own default size),
  // then the size, which em lengths use.
  if (const CSSValue* family = w[CSSPropertyFontFamily]) {
    if (family->isCSSWide())
      applyOne(CSSPropertyFontFamily, family);
    else
      resolver.fontFamily(*family);
  }
  const bool familyChanged = parent && style->isMonospace() != parent->isMonospace();
  const float monoScale = ctx.defaultFixedFontSize / ctx.defaultFontSize;
  auto keywordSize = [&](int keyword) {
    return fontSizeForKeyword(keyword, style->isMonospace(), ctx.quirks, ctx.defaultFontSize,
                              ctx.defaultFixedFontSize) *
           ctx.textZoom * zoom;
  };
  if (const CSSValue* size = w[CSSPropertyFontSize]; size && !size->isCSSWide()) {
    bool fromKeyword = false;
    resolver.fontSize(*size, fromKeyword);
    const bool relative = size->kind == CSSValue::Percentage ||
                          (size->kind == CSSValue::Ident && !fromKeyword) || size->text == u"em" ||
                          size->text == u"ex" || size->text == u"ch";
    // (The root's parent size is the initial medium, of the proportional
    // default family.)
    const bool derived =
        relative && (!parent || parent->fontSizeKeyword() != 0 || parent->fontSizeFromKeyword());
    style->setFontSizeFromKeyword(derived);
    if (fromKeyword)
      style->setFontSize(keywordSize(style->fontSizeKeyword()));
    else if (derived && (familyChanged || (!parent && style->isMonospace())))
      style->setFontSize(style->isMonospace() ? style->fontSize() * monoScale
                                              : style->fontSize() / monoScale);
  } else if (size) {
    applyOne(CSSPropertyFontSize, size);
    style->setFontSizeFromKeyword(false);
    const bool fromParent = size->kind == CSSValue::Inherit || size->kind == CSSValue::Unset;
    style->setFontSize(style->fontSize() * (fromParent ? localZoom : zoom));
  } else if (familyChanged && style->fontSizeKeyword() != 0) {
    style->setFontSize(keywordSize(style->fontSizeKeyword()));
  } else {
    // Inherited: the parent's size under this element's own zoom.
    style->setFontSize(style->specifiedFontSize() * localZoom);
    if (familyChanged && style->fontSizeFromKeyword())
      style->setFontSize(style->isMonospace() ? style->fontSize() * monoScale
                                              : style->fontSize() / monoScale);
  }
  if (!parent && !w[CSSPropertyFontSize] && style->isMonospace())
    style->setFontSize(ctx.defaultFixedFontSize * ctx.textZoom * zoom);
  // A size from a keyword, or relative to one, is set no smaller than 6 px,
  // as is any size zoomed below that, as browsers set them (a 60 % code in
  // x-small text was 4.9 px).
  {
    constexpr float kMinimumLogicalFontSize = 6;
    const bool absolute = style->fontSizeKeyword() == 0 && !style->fontSizeFromKeyword();
    const float zoomed = style->fontSize(), scale = ctx.textZoom * zoom;
    if (zoomed < kMinimumLogicalFontSize &&
        (!absolute || (scale > 0 && zoomed / scale >= kMinimumLogicalFontSize)))
      style->raiseFontSizeTo(kMinimumLogicalFontSize);
  }
  // The face's weight, style and width too: ex and ch lengths measure the
  // primary font as these choose it.
  constexpr CSSPropertyID kFace[] = {CSSPropertyFontWeight, CSSPropertyFontStyle,
                                     CSSPropertyFontStretch, CSSPropertyFontVariant};
  for (CSSPropertyID id : kFace) applyOne(id, w[id]);
  applyOne(CSSPropertyTextOrientation, w[CSSPropertyTextOrientation]);
  applyOne(CSSPropertyColor, w[CSSPropertyColor]);
  for (int i = 1; i < kLonghandCount; ++i) {
    const auto id = static_cast<CSSPropertyID>(i);
    if (std::find(std::begin(kFace), std::end(kFace), id) != std::end(kFace)) continue;
    if (id == CSSPropertyFontFamily || id == CSSPropertyFontSize || id == CSSPropertyZoom ||
        id == CSSPropertyWritingMode || id == CSSPropertyDirection ||
        id == CSSPropertyTextOrientation || id == CSSPropertyColor || isLogicalProperty(id))
      continue;
    applyOne(id, w[i]);
  }
  // Inherited line heights in pixels from a percentage stay pixels; a
  // number inherits as the number.
  // Widths left at their initial value (medium) scale with the zoom as
  // the ones given do.
  if (zoom != 1)
    for (CSSPropertyID id :
         {CSSPropertyBorderTopWidth, CSSPropertyBorderRightWidth, CSSPropertyBorderBottomWidth,
          CSSPropertyBorderLeftWidth, CSSPropertyOutlineWidth, CSSPropertyColumnRuleWidth}) {
      const CSSValue* v = w[id];
      if (!v || v->kind == CSSValue::Initial || v->kind == CSSValue::Unset)
        style->setLength(id, Length::fixed(style->length(id).value * zoom));
    }
  adjust(*style, parent, ctx);
  return style;
}

namespace {

// HTML's rules for dimension attributes: digits, an optional fraction, an
// optional percent sign; nullopt when there are no digits.
std::optional<String> dimensionValue(std::u16string_view text, bool allowPercent) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\f'))
    ++i;
  const size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == start) return std::nullopt;
  size_t end = i;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > i + 1) end = j;
    i = j;
  }
  String number(text.substr(start, end - start));
  if (allowPercent && i < text.size() && text[i] == '%') return number + u"%";
  return number + u"px";
}

void hint(StylePropertySet& hints, CSSPropertyID id, std::u16string_view value, bool quirks) {
  CSSParserContext context;
  context.quirks = quirks;
  (void)hints.setProperty(id, value, false, context);
}

// Legacy colour values ("red", "#f00", "f00" in attributes); id is a
// longhand (the value is set as it stands, not expanded).
void colorHint(StylePropertySet& hints, CSSPropertyID id, const String& value) {
  RGBA32 argb;
  if (value.empty()) return;
  if (parseCSSColor(value, argb) || parseCSSColor(u"#" + value, argb)) {
    CSSProperty property{id, CSSValue::rgba(argb), false};
    if (std::optional<RGBA32> named = namedColor(value); named && *named == argb)
      property.value = CSSValue::ident(asciiLower(value));
    hints.set(property);
  }
}

}  // namespace

namespace {

// align and valign.
void alignmentHints(const Element& element, bool quirks, StylePropertySet& hints) {
  const String& name = element.localName();
  auto has = [&](std::u16string_view attribute) { return element.hasAttribute(attribute); };
  auto get = [&](std::u16string_view attribute) {
    return asciiLower(element.getAttribute(attribute));
  };
  // div, p and the table parts align as -webkit- alignments, which align
  // their child blocks too; the other elements without an align of their
  // own (headings, sections, inlines and the rest, not form controls) align
  // their text plainly.
  const bool blockAlign = name == u"div" || name == u"p";
  const bool cellAlign = name == u"thead" || name == u"tbody" || name == u"tfoot" ||
                         name == u"tr" || name == u"td" || name == u"th" || name == u"col" ||
                         name == u"colgroup";
  const bool plainAlign = element.isHTMLElement() && !blockAlign && !cellAlign &&
                          name != u"input" && name != u"select" && name != u"textarea" &&
                          name != u"button" && name != u"applet";
  if (has(u"align")) {
    const String align = get(u"align");
    if (name == u"img" || name == u"object" || name == u"embed" || name == u"iframe") {
      // The vertical alignment each value stands for, as browsers read
      // them (bottom is the baseline); left and right also float.
      static const std::pair<std::u16string_view, std::u16string_view> kVertical[] = {
          {u"left", u"top"},
          {u"right", u"top"},
          {u"top", u"top"},
          {u"texttop", u"text-top"},
          {u"middle", u"-webkit-baseline-middle"},
          {u"center", u"-webkit-baseline-middle"},
          {u"absmiddle", u"middle"},
          {u"absbottom", u"bottom"},
          {u"bottom", u"baseline"},
          {u"baseline", u"baseline"},
      };
      if (align == u"left" || align == u"right") hint(hints, CSSPropertyFloat, align, quirks);
      for (const auto& [value, vertical] : kVertical)
        if (align == value) hint(hints, CSSPropertyVerticalAlign, vertical, quirks);
    } else if (name == u"hr") {
      // A rule stands at the side it names (centred otherwise).
      hint(hints, CSSPropertyMarginLeft, align == u"left" ? u"0" : u"auto", quirks);
      hint(hints, CSSPropertyMarginRight, align == u"right" ? u"0" : u"auto", quirks);
    } else if (name == u"table") {
      if (align == u"left" || align == u"right") hint(hints, CSSPropertyFloat, align, quirks);
      if (align == u"center") {
        hint(hints, CSSPropertyMarginLeft, u"auto", quirks);
        hint(hints, CSSPropertyMarginRight, u"auto", quirks);
      }
    } else if (name == u"caption") {
      // A caption's align names its side only.
      if (align == u"top" || align == u"bottom") hint(hints, CSSPropertyCaptionSide, align, quirks);
    } else if (plainAlign) {
      if (align == u"left" || align == u"right" || align == u"center" || align == u"justify")
        hint(hints, CSSPropertyTextAlign, align, quirks);
      else if (align == u"middle")
        hint(hints, CSSPropertyTextAlign, u"center", quirks);
    } else if (blockAlign || cellAlign) {
      if (align == u"left")
        hint(hints, CSSPropertyTextAlign, u"-webkit-left", quirks);
      else if (align == u"right")
        hint(hints, CSSPropertyTextAlign, u"-webkit-right", quirks);
      else if (align == u"center" || align == u"middle")
        hint(hints, CSSPropertyTextAlign, u"-webkit-center", quirks);
      else if (align == u"justify")
        hint(hints, CSSPropertyTextAlign, u"justify", quirks);
    }
  }
  if (cellAlign && has(u"valign")) {
    const String valign = get(u"valign");
    if (valign == u"top" || valign == u"middle" || valign == u"bottom" || valign == u"baseline")
      hint(hints, CSSPropertyVerticalAlign, valign, quirks);
  }
}

// A table's rules attribute (Unset when it has none it knows).
enum class TableRules { Unset, None, Groups, Rows, Cols, All };
TableRules tableRules(const Element& table) {
  if (!table.hasAttribute(u"rules")) return TableRules::Unset;
  const String v = asciiLower(table.getAttribute(u"rules"));
  if (v == u"none") return TableRules::None;
  if (v == u"groups") return TableRules::Groups;
  if (v == u"rows") return TableRules::Rows;
  if (v == u"cols") return TableRules::Cols;
  if (v == u"all") return TableRules::All;
  return TableRules::Unset;
}

// The sides a table's frame attribute draws, one bit per side from the top
// clockwise; -1 when it has no frame attribute it knows.
int tableFrameSides(const Element& table) {
  if (!table.hasAttribute(u"frame")) return -1;
  const String v = asciiLower(table.getAttribute(u"frame"));
  constexpr int top = 1, right = 2, bottom = 4, left = 8;
  if (v == u"void") return 0;
  if (v == u"above") return top;
  if (v == u"below") return bottom;
  if (v == u"hsides") return top | bottom;
  if (v == u"lhs") return left;
  if (v == u"rhs") return right;
  if (v == u"vsides") return left | right;
  if (v == u"box" || v == u"border") return top | right | bottom | left;
  return -1;
}

bool hasBorderColor(const Element& table) {
  return !table.getAttribute(u"bordercolor").empty();
}

// The borders a table's own cells get from its attributes: the rules it
// names, solid; else with a border (a value that is no number counts as
// one) an inset one, solid with a border colour; all a pixel wide, in the
// colour the table passes down.
void cellBorderHints(const Element& table, bool quirks, StylePropertySet& hints) {
  const TableRules rules = tableRules(table);
  bool rows = false, cols = false, inset = false;
  if (rules == TableRules::Unset) {
    if (!table.hasAttribute(u"border") ||
        dimensionValue(table.getAttribute(u"border"), false) == std::optional<String>(u"0px"))
      return;
    rows = cols = true;
    inset = !hasBorderColor(table);
  } else {
    rows = rules == TableRules::All || rules == TableRules::Rows;
    cols = rules == TableRules::All || rules == TableRules::Cols;
  }
  static const CSSPropertyID sides[4][3] = {
      {CSSPropertyBorderTopStyle, CSSPropertyBorderTopWidth, CSSPropertyBorderTopColor},
      {CSSPropertyBorderRightStyle, CSSPropertyBorderRightWidth, CSSPropertyBorderRightColor},
      {CSSPropertyBorderBottomStyle, CSSPropertyBorderBottomWidth, CSSPropertyBorderBottomColor},
      {CSSPropertyBorderLeftStyle, CSSPropertyBorderLeftWidth, CSSPropertyBorderLeftColor}};
  for (int side = 0; side < 4; ++side) {
    if (!(side % 2 == 0 ? rows : cols)) continue;
    hint(hints, sides[side][0], inset ? u"inset" : u"solid", quirks);
    hint(hints, sides[side][1], u"1px", quirks);
    hint(hints, sides[side][2], u"inherit", quirks);
  }
}

// width, height, hspace, vspace, border, bordercolor, frame, rules,
// cellspacing, cellpadding.
void boxHints(const Element& element, bool quirks, StylePropertySet& hints) {
  const String& name = element.localName();
  auto has = [&](std::u16string_view attribute) { return element.hasAttribute(attribute); };
  const bool sized = name == u"img" || name == u"table" || name == u"td" || name == u"th" ||
                     name == u"col" || name == u"colgroup" || name == u"hr" || name == u"iframe" ||
                     name == u"object" || name == u"embed" || name == u"video";
  if (sized) {
    if (has(u"width"))
      if (auto v = dimensionValue(element.getAttribute(u"width"), true);
          v && *v != u"0px" && *v != u"0%")
        hint(hints, CSSPropertyWidth, *v, quirks);
    if (has(u"height") && name != u"col" && name != u"colgroup" && name != u"hr")
      if (auto v = dimensionValue(element.getAttribute(u"height"), true);
          v && *v != u"0px" && *v != u"0%")
        hint(hints, CSSPropertyHeight, *v, quirks);
  }
  if (name == u"img" || name == u"object" || name == u"embed" || name == u"iframe") {
    if (has(u"hspace"))
      if (auto v = dimensionValue(element.getAttribute(u"hspace"), true)) {
        hint(hints, CSSPropertyMarginLeft, *v, quirks);
        hint(hints, CSSPropertyMarginRight, *v, quirks);
      }
    if (has(u"vspace"))
      if (auto v = dimensionValue(element.getAttribute(u"vspace"), true)) {
        hint(hints, CSSPropertyMarginTop, *v, quirks);
        hint(hints, CSSPropertyMarginBottom, *v, quirks);
      }
  }
  if (name == u"img" && has(u"border"))
    if (auto v = dimensionValue(element.getAttribute(u"border"), false)) {
      hint(hints, CSSPropertyBorderWidth, *v, quirks);
      hint(hints, CSSPropertyBorderStyle, u"solid", quirks);
    }
  if (name == u"table") {
    const TableRules rules = tableRules(element);
    if (const int frame = tableFrameSides(element); frame >= 0) {
      // The sides the frame names, solid, as wide as the border attribute
      // says when it comes after the frame attribute (none too), else a
      // pixel, as browsers read the two in turn; the others hidden.
      size_t frameAt = 0, borderAt = 0;
      const std::vector<Attribute>& attributes = element.attributes();
      for (size_t i = 0; i < attributes.size(); ++i) {
        const String attribute = asciiLower(attributes[i].name);
        if (attribute == u"frame") frameAt = i + 1;
        if (attribute == u"border") borderAt = i + 1;
      }
      std::optional<String> v;
      if (borderAt > frameAt) v = dimensionValue(element.getAttribute(u"border"), false);
      const String width = v ? *v : String(u"1px");
      static const CSSPropertyID styles[] = {CSSPropertyBorderTopStyle, CSSPropertyBorderRightStyle,
                                             CSSPropertyBorderBottomStyle,
                                             CSSPropertyBorderLeftStyle};
      static const CSSPropertyID widths[] = {CSSPropertyBorderTopWidth, CSSPropertyBorderRightWidth,
                                             CSSPropertyBorderBottomWidth,
                                             CSSPropertyBorderLeftWidth};
      for (int side = 0; side < 4; ++side) {
        const bool drawn = frame & (1 << side);
        hint(hints, styles[side], drawn ? u"solid" : u"hidden", quirks);
        if (drawn) hint(hints, widths[side], width, quirks);
      }
    } else {
      String width;
      if (has(u"border")) {
        auto v = dimensionValue(element.getAttribute(u"border"), false);
        width = v ? *v : String(u"1px");
        hint(hints, CSSPropertyBorderWidth, width, quirks);
        // (border=0 gives no style: a width set later draws no border.)
        if (width != u"0px")
          hint(hints, CSSPropertyBorderStyle, hasBorderColor(element) ? u"solid" : u"outset",
               quirks);
      }
      // Rules without a border (border=0 is none): the table's hidden
      // border wins over its cells' at its edges.
      if ((width.empty() || width == u"0px") && rules != TableRules::Unset)
        hint(hints, CSSPropertyBorderStyle, u"hidden", quirks);
    }
    if (rules != TableRules::Unset) hint(hints, CSSPropertyBorderCollapse, u"collapse", quirks);
    if (hasBorderColor(element))
      for (CSSPropertyID side : {CSSPropertyBorderTopColor, CSSPropertyBorderRightColor,
                                 CSSPropertyBorderBottomColor, CSSPropertyBorderLeftColor})
        colorHint(hints, side, element.getAttribute(u"bordercolor"));
    if (has(u"cellspacing"))
      if (auto v = dimensionValue(element.getAttribute(u"cellspacing"), false))
        hint(hints, CSSPropertyBorderSpacing, *v, quirks);
  }
  // rules=groups: a rule above and below each row group.
  if (name == u"thead" || name == u"tbody" || name == u"tfoot") {
    const Node* parent = element.parentNode();
    if (parent && parent->isElementNode() &&
        static_cast<const Element*>(parent)->hasTagName(u"table") &&
        tableRules(*static_cast<const Element*>(parent)) == TableRules::Groups) {
      hint(hints, CSSPropertyBorderTopStyle, u"solid", quirks);
      hint(hints, CSSPropertyBorderTopWidth, u"1px", quirks);
      hint(hints, CSSPropertyBorderBottomStyle, u"solid", quirks);
      hint(hints, CSSPropertyBorderBottomWidth, u"1px", quirks);
    }
  }
  // A table's cellpadding pads its own cells (those of its rows, directly or
  // in its row groups).
  if (name == u"td" || name == u"th") {
    auto parentOf = [](const Element* e) -> const Element* {
      const Node* parent = e ? e->parentNode() : nullptr;
      return parent && parent->isElementNode() ? static_cast<const Element*>(parent) : nullptr;
    };
    const Element* table = parentOf(&element);
    if (table && table->hasTagName(u"tr")) table = parentOf(table);
    if (table &&
        (table->hasTagName(u"tbody") || table->hasTagName(u"thead") || table->hasTagName(u"tfoot")))
      table = parentOf(table);
    if (table && table->hasTagName(u"table")) cellBorderHints(*table, quirks, hints);
    // A value that is no number pads by nothing, as in browsers.
    if (table && table->hasTagName(u"table") && table->hasAttribute(u"cellpadding")) {
      const String v =
          dimensionValue(table->getAttribute(u"cellpadding"), false).value_or(String(u"0px"));
      for (CSSPropertyID side : {CSSPropertyPaddingTop, CSSPropertyPaddingRight,
                                 CSSPropertyPaddingBottom, CSSPropertyPaddingLeft})
        hint(hints, side, v, quirks);
    }
  }
}

// Whether a dir attribute names a direction of its own.
bool setsDirection(const Element& element) {
  const String dir = asciiLower(element.getAttribute(u"dir"));
  return dir == u"ltr" || dir == u"rtl" || dir == u"auto";
}

// The direction dir=auto finds: that of the first strong letter of the
// element's text, past the descendants that set their own (a dir
// attribute, bdi) and those whose text is not shown; nullopt for none.
std::optional<bool> firstStrongIsRightToLeft(const Node& node, int depth = 0) {
  if (depth > kMaxTreeDepth) return std::nullopt;
  for (const Node* child = node.firstChild(); child; child = child->nextSibling()) {
    if (child->isTextNode()) {
      const String& text = static_cast<const CharacterData*>(child)->data();
      for (size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        const UCharDirection d = u_charDirection(c);
        if (d == U_LEFT_TO_RIGHT) return false;
        if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
      }
    } else if (child->isElementNode()) {
      const auto& e = static_cast<const Element&>(*child);
      const String& name = e.localName();
      if (setsDirection(e) || name == u"bdi" || name == u"script" || name == u"style" ||
          name == u"textarea")
        continue;
      if (std::optional<bool> found = firstStrongIsRightToLeft(e, depth + 1)) return found;
    }
  }
  return std::nullopt;
}

// Colours, fonts, list types, nowrap, clear and dir=auto.
void textHints(const Element& element, bool quirks, StylePropertySet& hints) {
  const String& name = element.localName();
  auto has = [&](std::u16string_view attribute) { return element.hasAttribute(attribute); };
  auto get = [&](std::u16string_view attribute) {
    return asciiLower(element.getAttribute(attribute));
  };
  // dir=auto (a bdi's own without a dir) takes the direction of its text.
  if (get(u"dir") == u"auto" || (name == u"bdi" && !setsDirection(element)))
    hint(hints, CSSPropertyDirection,
         firstStrongIsRightToLeft(element).value_or(false) ? u"rtl" : u"ltr", quirks);
  if ((name == u"td" || name == u"th") && has(u"nowrap"))
    hint(hints, CSSPropertyWhiteSpace, u"nowrap", quirks);
  if (has(u"bgcolor") &&
      (name == u"body" || name == u"table" || name == u"tr" || name == u"td" || name == u"th" ||
       name == u"thead" || name == u"tbody" || name == u"tfoot"))
    colorHint(hints, CSSPropertyBackgroundColor, element.getAttribute(u"bgcolor"));
  if (name == u"body" && has(u"text"))
    colorHint(hints, CSSPropertyColor, element.getAttribute(u"text"));
  // A link takes the colour that its document body's link attribute names,
  // as in browsers: a legacy page's link colour, and the one the viewer
  // sets for its link colour setting.
  if ((name == u"a" || name == u"area") && has(u"href") && element.document())
    if (const Element* body = element.document()->body(); body && body->hasAttribute(u"link"))
      colorHint(hints, CSSPropertyColor, body->getAttribute(u"link"));
  if (name == u"body") {
    // The legacy margin attributes, each in its turn (a later one wins):
    // the horizontal ones set both sides, the vertical ones top and bottom,
    // as in browsers (which read no rightmargin or bottommargin).
    static const struct {
      std::u16string_view attribute;
      CSSPropertyID first, second;
    } kMargins[] = {
        {u"marginwidth", CSSPropertyMarginLeft, CSSPropertyMarginRight},
        {u"marginheight", CSSPropertyMarginTop, CSSPropertyMarginBottom},
        {u"leftmargin", CSSPropertyMarginLeft, CSSPropertyMarginRight},
        {u"topmargin", CSSPropertyMarginTop, CSSPropertyMarginBottom},
    };
    for (const Attribute& a : element.attributes())
      for (const auto& m : kMargins)
        if (equalIgnoringASCIICase(a.name, m.attribute))
          if (auto v = dimensionValue(a.value, false)) {
            hint(hints, m.first, *v, quirks);
            hint(hints, m.second, *v, quirks);
          }
  }
  if (name == u"font") {
    if (has(u"color")) colorHint(hints, CSSPropertyColor, element.getAttribute(u"color"));
    if (has(u"face")) hint(hints, CSSPropertyFontFamily, element.getAttribute(u"face"), quirks);
    if (has(u"size")) {
      // Legacy sizes 1-7, absolute or relative to 3.
      const String size = element.getAttribute(u"size");
      int value = 0;
      size_t i = 0;
      while (i < size.size() && (size[i] == ' ' || size[i] == '\t' || size[i] == '\n' ||
                                 size[i] == '\f' || size[i] == '\r'))
        ++i;
      bool relative = false, minus = false;
      if (i < size.size() && (size[i] == '+' || size[i] == '-')) {
        relative = true;
        minus = size[i] == '-';
        ++i;
      }
      bool digits = false;
      while (i < size.size() && size[i] >= '0' && size[i] <= '9' && value < 100)
        value = value * 10 + (size[i++] - '0'), digits = true;
      if (digits) {
        if (relative) value = minus ? 3 - value : 3 + value;
        value = std::clamp(value, 1, 7);
        static const std::u16string_view keywords[] = {
            u"x-small", u"small", u"medium", u"large", u"x-large", u"xx-large", u"xxx-large"};
        hint(hints, CSSPropertyFontSize, keywords[value - 1], quirks);
      }
    }
  }
  if ((name == u"ol" || name == u"ul" || name == u"li") && has(u"type")) {
    const String type = element.getAttribute(u"type");
    const std::u16string_view map = type == u"1"                              ? u"decimal"
                                    : type == u"a"                            ? u"lower-alpha"
                                    : type == u"A"                            ? u"upper-alpha"
                                    : type == u"i"                            ? u"lower-roman"
                                    : type == u"I"                            ? u"upper-roman"
                                    : equalIgnoringASCIICase(type, u"disc")   ? u"disc"
                                    : equalIgnoringASCIICase(type, u"circle") ? u"circle"
                                    : equalIgnoringASCIICase(type, u"square") ? u"square"
                                    : equalIgnoringASCIICase(type, u"none")   ? u"none"
                                                                              : u"";
    if (!map.empty()) hint(hints, CSSPropertyListStyleType, map, quirks);
  }
  if (name == u"hr") {
    // A rule of a colour, or without shading, is a solid bar; size is its
    // thickness with the borders.
    if (has(u"color") || has(u"noshade")) {
      hint(hints, CSSPropertyBorderStyle, u"solid", quirks);
      const String color = has(u"color") ? element.getAttribute(u"color") : String(u"gray");
      for (CSSPropertyID side : {CSSPropertyBorderTopColor, CSSPropertyBorderRightColor,
                                 CSSPropertyBorderBottomColor, CSSPropertyBorderLeftColor})
        colorHint(hints, side, color);
      colorHint(hints, CSSPropertyBackgroundColor, color);
    }
    if (has(u"size")) {
      const String size = element.getAttribute(u"size");
      int value = 0;
      bool digits = false;
      for (size_t i = 0; i < size.size() && size[i] >= '0' && size[i] <= '9' && value < 10000; ++i)
        value = value * 10 + (size[i] - '0'), digits = true;
      if (digits && value <= 1)
        hint(hints, CSSPropertyBorderBottomWidth, u"0", quirks);
      else if (digits)
        hint(hints, CSSPropertyHeight, fromUTF8(std::to_string(value - 2) + "px"), quirks);
    }
  }
  if (name == u"br" && has(u"clear")) {
    const String clear = get(u"clear");
    if (clear == u"left" || clear == u"right")
      hint(hints, CSSPropertyClear, clear, quirks);
    else if (clear == u"all" || clear == u"both")
      hint(hints, CSSPropertyClear, u"both", quirks);
  }
}

// An svg element's width and height attributes are its CSS width and
// height, below the author's rules; a bare number is in pixels, "auto" is
// 100%, and a negative or unreadable length sets nothing.
void svgSizeHints(const Element& element, bool quirks, StylePropertySet& hints) {
  static constexpr std::u16string_view kUnits[] = {u"",   u"px", u"%",  u"em", u"ex", u"px",
                                                   u"cm", u"mm", u"in", u"pt", u"pc"};
  for (const auto& [attribute, id] :
       {std::pair{u"width", CSSPropertyWidth}, std::pair{u"height", CSSPropertyHeight}}) {
    if (!element.hasAttribute(attribute)) continue;
    const String& value = element.getAttribute(attribute);
    auto space = [](char16_t c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    std::u16string_view word = value;
    while (!word.empty() && space(word.front())) word.remove_prefix(1);
    while (!word.empty() && space(word.back())) word.remove_suffix(1);
    if (equalIgnoringASCIICase(word, u"auto")) {
      hint(hints, id, u"100%", quirks);
      continue;
    }
    SVGLength length;
    if (!length.setValueAsString(value) || length.unitType() == SVGLength::Unknown ||
        length.valueInSpecifiedUnits() < 0)
      continue;
    String text = fromUTF8(std::to_string(length.valueInSpecifiedUnits()));
    text += kUnits[length.unitType()];
    hint(hints, id, text, quirks);
  }
}

}  // namespace

void collectPresentationalHints(const Element& element, bool quirks, StylePropertySet& hints) {
  // Cells and row groups take hints from their table's attributes too.
  const String& name = element.localName();
  const bool fromTable =
      element.isHTMLElement() &&
      (name == u"td" || name == u"th" || name == u"thead" || name == u"tbody" || name == u"tfoot");
  if (element.attributes().empty() && !fromTable && name != u"bdi") return;
  if (SVGSVGElement::isSVGSVGElement(&element)) svgSizeHints(element, quirks, hints);
  if (!element.isHTMLElement()) return;
  alignmentHints(element, quirks, hints);
  boxHints(element, quirks, hints);
  textHints(element, quirks, hints);
}

}  // namespace WebCore
