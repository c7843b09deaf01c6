/*
 * Writes a resolved RenderStyle out as the text a script reads, one property at a time.
 * getPropertyValue resolves the element's style, hands shorthands to shorthandComputed, tries the
 * used size of a rendered box, and otherwise falls to computedValueText. That function asks
 * specialValue first, whose empty answer means "no form of its own", and then lets plainValueText
 * choose by the property's grammar. Pixel lengths go through px, which divides by the thread's
 * t_unzoom, so an UnzoomScope for the style has to be alive while a length is written.
 */
#include "platform/webengine/CSSComputedStyleDeclaration.h"

#include <cmath>

#include "platform/webengine/CSSTokenizer.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/ScriptLayoutMetrics.h"
#include "platform/webengine/StyleResolver.h"
#include "platform/webengine/TransformOperations.h"

namespace WebCore {

namespace {

// aspect-ratio as browsers write it: "auto" first, a ratio with both parts.
String aspectRatioText(const CSSValue& value) {
  String autoPart, ratio;
  // Set when the slash is passed, so the number after it brings the separator along: the parts 16,
  // / and 9 build "16" and then "16 / 9".
  bool slash = false;
  for (const CSSValue* p : partsOf(value)) {
    if (p->isIdent(u"auto"))
      autoPart = u"auto";
    else if (p->kind == CSSValue::Slash)
      slash = true;
    else if (p->kind == CSSValue::Number)
      ratio += (slash ? u" / " : u"") + formatCSSNumber(p->number);
  }
  if (ratio.empty()) return autoPart;
  // A lone number is a ratio over 1: 2 reads "2 / 1", and "auto 2 / 1" when auto is among the
  // parts, wherever it stood.
  if (!slash) ratio += u" / 1";
  return autoPart.empty() ? ratio : autoPart + u" " + ratio;
}

// Computed lengths are given before the element's zoom: the zoom of the
// style being serialised, set by UnzoomScope.
thread_local float t_unzoom = 1;

// Sets the zoom rather than multiplying it, so scopes can nest: getPropertyValue opens one,
// computedValueText opens another for the same style, and lengths are still divided only once. The
// destructor puts back the outer zoom.
class UnzoomScope {
 public:
  // A zoom of zero or less counts as 1, which keeps px from dividing by zero.
  explicit UnzoomScope(float zoom) : previous_(t_unzoom) { t_unzoom = zoom > 0 ? zoom : 1; }
  ~UnzoomScope() { t_unzoom = previous_; }
  // Not copyable, since a copy's destructor would restore the old zoom a second time, perhaps
  // while another scope is active.
  UnzoomScope(const UnzoomScope&) = delete;
  UnzoomScope& operator=(const UnzoomScope&) = delete;

 private:
  float previous_;
};

String px(float value) {
  // With a zoom of 2, a stored length of 30 reads "15px".
  return formatCSSNumber(value / t_unzoom) + u"px";
}

String lengthText(const Length& length) {
  switch (length.type) {
    case Length::Auto:
      return u"auto";
    case Length::None:
      return u"none";
    case Length::Normal:
      return u"normal";
    case Length::Percent:
      // A percentage with a pixel offset needs calc(). The sign becomes the operator and the
      // offset is written without it: 50 with an offset of -10 reads "calc(50% - 10px)" at zoom 1.
      if (length.offset != 0)
        return u"calc(" + formatCSSNumber(length.value) + u"% " +
               (length.offset < 0 ? u"- " : u"+ ") + px(std::fabs(length.offset)) + u")";
      return formatCSSNumber(length.value) + u"%";
    case Length::Number:
      return formatCSSNumber(length.value);
    case Length::MinContent:
      return u"min-content";
    case Length::MaxContent:
      return u"max-content";
    case Length::FitContent:
      return u"fit-content";
    default:
      return px(length.value);
  }
}

bool isIdentifier(std::u16string_view name) {
  const std::vector<CSSToken> tokens = tokenizeCSS(name);
  // The name has to come back as one ident token with unchanged text. A name with a space in it
  // fails this, and so does one whose text the tokenizer alters, and familyText then writes it as
  // a string.
  return tokens.size() == 2 && tokens[0].is(CSSTokenType::Ident) && tokens[0].text == name;
}

String familyText(const RenderStyle& style) {
  String out;
  for (const FontFamilyName& family : style.fontFamily()) {
    if (!out.empty()) out += u", ";
    // Generic families stay unquoted, because a quoted "serif" would name a family called serif
    // instead of the generic one.
    out += family.generic || isIdentifier(family.name) ? family.name : serializeString(family.name);
  }
  return out;
}

// Shadows: colour first, then the offsets, blur and spread.
String shadowText(const CSSValue& value, bool spread, RGBA32 currentColor) {
  if (value.isIdent(u"none")) return u"none";
  String out;
  for (const CSSValue* layer : partsOf(value, CSSValue::CommaList)) {
    const std::vector<const CSSValue*> parts = partsOf(*layer);
    // A layer that names no colour of its own takes the element's.
    RGBA32 color = currentColor;
    // The lengths in the order they appear, which is offsets, blur, spread. Before writing they
    // are filled up with 0px, to four for a box shadow and three for a text shadow: 2px 3px
    // becomes 2px 3px 0px 0px in a box shadow.
    std::vector<String> lengths;
    bool inset = false;
    for (const CSSValue* p : parts) {
      if (p->kind == CSSValue::ColorValue)
        color = p->color;
      else if (p->kind == CSSValue::Ident && p->text == u"inset")
        inset = true;
      else if (p->kind == CSSValue::Ident) {
        // An ident found neither here nor as transparent leaves the colour as it was, so
        // currentcolor keeps the element's colour if the lookup does not know it.
        if (auto named = namedColor(p->text))
          color = *named;
        else if (p->text == u"transparent")
          color = 0;
      } else
        lengths.push_back(px(static_cast<float>(p->number)));
    }
    while (lengths.size() < (spread ? 4u : 3u)) lengths.push_back(u"0px");
    String text = serializeColor(color);
    for (const String& l : lengths) text += u" " + l;
    if (inset) text += u" inset";
    if (!out.empty()) out += u", ";
    out += text;
  }
  return out;
}

// A 2D transform as matrix(a, b, c, d, e, f).
String transformText(const CSSValue& value) {
  if (value.isIdent(u"none")) return u"none";
  const AffineTransform t = transformMatrix(value);
  const double m[6] = {t.a, t.b, t.c, t.d, t.e, t.f};
  String out = u"matrix(";
  for (int i = 0; i < 6; ++i) {
    if (i) out += u", ";
    double v = m[i];
    // Drops rounding residue: the cosine of 90 degrees comes out near 6e-17 and would otherwise
    // not read as 0. It turns a negative zero into a plain one too.
    if (std::fabs(v) < 1e-12) v = 0;
    out += formatCSSNumber(v);
  }
  return out + u")";
}

String contentText(const CSSValue& value) {
  std::vector<const CSSValue*> parts;
  // A single item may be stored bare rather than in a list; both shapes become the same list of
  // parts.
  if (value.kind == CSSValue::List)
    for (const CSSValue& p : value.items) parts.push_back(&p);
  else
    parts.push_back(&value);
  String out;
  for (const CSSValue* p : parts) {
    if (!out.empty()) out += u' ';
    out += serializeCSSValue(*p);
  }
  return out;
}

String counterText(const CSSValue* value, int defaultNumber) {
  if (!value || value->isIdent(u"none")) return u"none";
  std::vector<const CSSValue*> parts;
  if (value->kind == CSSValue::List)
    for (const CSSValue& p : value->items) parts.push_back(&p);
  else
    parts.push_back(value);
  String out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i]->kind != CSSValue::Ident) continue;
    const String name = parts[i]->text;
    int number = defaultNumber;
    // The increment in the next line uses up the number together with its name. With a default of
    // 1, the parts a, 2, b read "a 2 b 1".
    if (i + 1 < parts.size() && parts[i + 1]->kind == CSSValue::Number)
      number = clampedInt(parts[++i]->number);
    if (!out.empty()) out += u' ';
    const std::string n = std::to_string(number);
    out += name + u" " + String(n.begin(), n.end());
  }
  return out;
}

String emphasisText(const TextEmphasisMark& mark) {
  switch (mark.shape) {
    case TextEmphasisMark::None:
      return u"none";
    case TextEmphasisMark::Custom:
      return serializeString(mark.custom);
    default:
      break;
  }
  // Indexed by the shape's enum value, so the order here must follow TextEmphasisMark. None and
  // Custom have returned above and never reach the table.
  static const std::u16string_view shapes[] = {u"",         u"dot",   u"circle", u"double-circle",
                                               u"triangle", u"sesame"};
  const String shape(shapes[mark.shape]);
  // Only an open mark names its fill; any other is written by its shape alone.
  if (mark.fill == TextEmphasisMark::Open) return u"open " + shape;
  return shape;
}

}  // namespace

namespace {

// Declared ahead because computedValueText, which stands outside the unnamed namespace, calls both
// before their definitions.
String specialValue(const RenderStyle& style, CSSPropertyID id);
String plainValueText(const RenderStyle& style, CSSPropertyID id);

// The properties whose text is not their grammar's plain form; false for
// the others.
bool specialValueText(const RenderStyle& style, CSSPropertyID id, String& out) {
  out = specialValue(style, id);
  // Empty text is the signal to go on to plainValueText, so a case in specialValue that is meant
  // to settle the matter must return some text.
  return !out.empty();
}

}  // namespace

String computedValueText(const RenderStyle& style, CSSPropertyID id) {
  if (isLogicalProperty(id)) return {};
  // Callers may come here directly, without a scope of their own, so the zoom is set again even
  // when getPropertyValue has already done so.
  const UnzoomScope unzoom(style.effectiveZoom());
  String special;
  if (specialValueText(style, id, special)) return special;
  return plainValueText(style, id);
}

namespace {

String specialValue(const RenderStyle& style, CSSPropertyID id) {
  switch (id) {
    case CSSPropertyFontFamily:
      return familyText(style);
    case CSSPropertyFontSize:
      return px(style.fontSize());
    case CSSPropertyFontWeight: {
      const std::string n = std::to_string(style.fontWeight());
      return String(n.begin(), n.end());
    }
    case CSSPropertyFontStretch:
      // The width as a percentage.
      return serializeCSSValue(CSSValue::numeric(
          CSSValue::Percentage, fontStretchPercentage(style.keyword(CSSPropertyFontStretch))));
    case CSSPropertyLineHeight: {
      const Length& l = style.lineHeight();
      if (l.type == Length::Normal) return u"normal";
      // A number is a multiple of the font size and is resolved here: 1.5 with a font size of 20
      // reads "30px" at zoom 1.
      if (l.type == Length::Number) return px(l.value * style.fontSize());
      return px(l.value);
    }
    case CSSPropertyZIndex: {
      if (style.hasAutoZIndex()) return u"auto";
      const std::string n = std::to_string(style.zIndex());
      return String(n.begin(), n.end());
    }
    case CSSPropertyColumnCount: {
      // A stored count of 0 stands for auto.
      if (style.columnCount() == 0) return u"auto";
      const std::string n = std::to_string(style.columnCount());
      return String(n.begin(), n.end());
    }
    case CSSPropertyOrphans:
    case CSSPropertyWidows: {
      const std::string n =
          std::to_string(id == CSSPropertyOrphans ? style.orphans() : style.widows());
      return String(n.begin(), n.end());
    }
    case CSSPropertyOpacity:
      return formatCSSNumber(style.opacity());
    case CSSPropertyZoom:
      return formatCSSNumber(style.zoom());
    case CSSPropertyVerticalAlign: {
      static const std::u16string_view words[] = {
          u"baseline", u"sub",         u"super",
          u"text-top", u"text-bottom", u"middle",
          u"top",      u"bottom",      u"-webkit-baseline-middle"};
      // Values below 9 are keywords and index the table, so its order must match the stored
      // values; from 9 up the alignment is a length kept separately.
      if (style.verticalAlign() < 9) return String(words[style.verticalAlign()]);
      return lengthText(style.verticalAlignLength());
    }
    case CSSPropertyLetterSpacing: {
      const Length& l = style.length(id);
      return l.type == Length::Normal ? String(u"normal") : lengthText(l);
    }
    case CSSPropertyWordSpacing: {
      const Length& l = style.length(id);
      // Unlike letter-spacing above, normal is written here as a zero length.
      return l.type == Length::Normal ? String(u"0px") : lengthText(l);
    }
    case CSSPropertyBorderTopWidth:
    case CSSPropertyBorderRightWidth:
    case CSSPropertyBorderBottomWidth:
    case CSSPropertyBorderLeftWidth:
    case CSSPropertyColumnRuleWidth:
      return px(style.borderWidth(id));
    case CSSPropertyOutlineWidth:
      return px(style.length(id).value);
    case CSSPropertyBorderTopLeftRadius:
    case CSSPropertyBorderTopRightRadius:
    case CSSPropertyBorderBottomRightRadius:
    case CSSPropertyBorderBottomLeftRadius: {
      const auto [h, v] = style.borderRadius(id);
      // The horizontal and vertical radii collapse to one value when equal; otherwise they are
      // separated by a space, without the slash of the shorthand.
      return h == v ? lengthText(h) : lengthText(h) + u" " + lengthText(v);
    }
    case CSSPropertyTextDecorationLine: {
      const int bits = style.textDecorationLine();
      if (!bits) return u"none";
      String out;
      static const std::u16string_view names[] = {u"underline", u"overline", u"line-through",
                                                  u"blink"};
      // Bit 0 is underline, bit 1 overline, bit 2 line-through and bit 3 blink, so 5 (1 + 4) reads
      // "underline line-through".
      for (int i = 0; i < 4; ++i)
        if (bits & (1 << i)) out += (out.empty() ? u"" : u" ") + String(names[i]);
      return out;
    }
    case CSSPropertyTextEmphasisStyle:
      return emphasisText(style.textEmphasisMark());
    case CSSPropertyTextEmphasisPosition: {
      const CSSValue* v = style.component(id);
      return v ? serializeCSSValue(*v) : String(u"over right");
    }
    case CSSPropertyContent: {
      const CSSValue* v = style.component(id);
      return v ? contentText(*v) : String(u"normal");
    }
    case CSSPropertyTransform: {
      const CSSValue* v = style.component(id);
      return v ? transformText(*v) : String(u"none");
    }
    case CSSPropertyTextShadow:
    case CSSPropertyBoxShadow: {
      const CSSValue* v = style.component(id);
      // Only box-shadow has a spread, hence the flag; the element's colour serves the layers that
      // give none.
      return v ? shadowText(*v, id == CSSPropertyBoxShadow, style.color()) : String(u"none");
    }
    case CSSPropertyCounterReset:
    case CSSPropertyCounterSet:
    case CSSPropertyCounterIncrement:
      // A name without a number counts as 1 in an increment and as 0 in a reset or a set.
      return counterText(style.component(id), id == CSSPropertyCounterIncrement ? 1 : 0);
    case CSSPropertyMarginTop:
    case CSSPropertyMarginRight:
    case CSSPropertyMarginBottom:
    case CSSPropertyMarginLeft:
    case CSSPropertyMinWidth:
    case CSSPropertyMinHeight:
      // Until layout gives them their used size, auto margins and minimum
      // sizes read as zero, which they are outside centring and flex boxes.
      if (style.length(id).type == Length::Auto) return u"0px";
      // Any other length leaves the switch with empty text, and plainValueText writes it through
      // lengthText.
      break;
    case CSSPropertyBorderSpacing: {
      const float across = style.borderSpacing(false), down = style.borderSpacing(true);
      return across == down ? px(across) : px(across) + u" " + px(down);
    }
    default:
      break;
  }
  return {};
}

String plainValueText(const RenderStyle& style, CSSPropertyID id) {
  const CSSPropertyInfo& info = propertyInfo(id);
  switch (info.grammar) {
    // list-style-type may hold a component value instead of a keyword; where there is one it is
    // written and the keyword is not looked at.
    case CSSGrammar::Keyword: {
      if (id == CSSPropertyListStyleType)
        if (const CSSValue* marker = style.component(id)) return serializeCSSValue(*marker);
      if (id == CSSPropertyTextAlign) {
        const ETextAlignValue a = style.textAlign();
        if (a == ETextAlignValue::WebkitCenter) return u"-webkit-center";
      }
      return String(keywordAt(id, style.keyword(id)));
    }
    case CSSGrammar::Color:
      return serializeColor(style.resolvedColor(id));
    case CSSGrammar::Length:
    case CSSGrammar::LengthAuto:
    case CSSGrammar::LengthNN:
    case CSSGrammar::LengthNNAuto:
    case CSSGrammar::LengthNNNone:
    case CSSGrammar::Spacing:
      if (id == CSSPropertyTextDecorationThickness && style.length(id).type == Length::Normal)
        return u"from-font";
      if (id == CSSPropertyTextIndent) {
        String text = lengthText(style.length(id));
        // The flags follow the length in a fixed order, whatever order the style sheet used: "20px
        // hanging each-line".
        if (style.textIndentHanging()) text += u" hanging";
        if (style.textIndentEachLine()) text += u" each-line";
        return text;
      }
      return lengthText(style.length(id));
    case CSSGrammar::Component: {
      const CSSValue* v = style.component(id);
      if (v && id == CSSPropertyAspectRatio) return aspectRatioText(*v);
      if (v) return serializeCSSValue(*v);
      // Unset: the initial value, written as browsers write it where that
      // differs from the text a shorthand's missing part takes.
      switch (id) {
        case CSSPropertyQuotes:
          return u"auto";
        case CSSPropertyTabSize:
          return u"8";
        case CSSPropertyCursor:
          return u"auto";
        case CSSPropertyTransformOrigin:
          return u"50% 50%";
        default:
          return initialValueText(id);
      }
    }
    default:
      return {};
  }
}

}  // namespace

CSSComputedStyleDeclaration::CSSComputedStyleDeclaration(Element* element, PseudoId pseudo)
    : element_(element), pseudo_(pseudo) {
  // The reference taken here is given back in the destructor, so the element outlives this object
  // even if it leaves the document. A null element is allowed and reads as empty.
  if (element_) element_->ref();
}

CSSComputedStyleDeclaration::~CSSComputedStyleDeclaration() {
  if (element_) element_->deref();
}

namespace {

String shorthandComputed(const RenderStyle& style, CSSPropertyID id) {
  // The indexes below rely on the order of this list: the four-sided shorthands need top, right,
  // bottom, left. A longhand added or moved there changes what is written here.
  const std::vector<CSSPropertyID>& parts = shorthandLonghands(id);
  if (isLegacyBreakProperty(id)) return legacyBreakText(id, computedValueText(style, parts[0]));
  switch (id) {
    case CSSPropertyMargin:
    case CSSPropertyPadding:
    case CSSPropertyInset:
    case CSSPropertyBorderWidth:
    case CSSPropertyBorderStyle:
    case CSSPropertyBorderColor: {
      const String t = computedValueText(style, parts[0]), r = computedValueText(style, parts[1]),
                   b = computedValueText(style, parts[2]), l = computedValueText(style, parts[3]);
      // Sides are dropped from the end: left if it equals right, then bottom if it equals top,
      // then right if it equals top. For 1px 2px 1px 2px the first two tests pass and the third
      // fails, giving "1px 2px".
      if (l != r) return t + u" " + r + u" " + b + u" " + l;
      if (t != b) return t + u" " + r + u" " + b;
      if (t != r) return t + u" " + r;
      return t;
    }
    case CSSPropertyOverflow: {
      const String x = computedValueText(style, parts[0]), y = computedValueText(style, parts[1]);
      // One keyword is enough when both axes agree.
      return x == y ? x : x + u" " + y;
    }
    case CSSPropertyWhiteSpace:
      return whiteSpaceText(computedValueText(style, parts[0]), computedValueText(style, parts[1]));
    case CSSPropertyTextWrap:
      return textWrapText(computedValueText(style, parts[0]), computedValueText(style, parts[1]));
    case CSSPropertyBorderTop:
    case CSSPropertyBorderRight:
    case CSSPropertyBorderBottom:
    case CSSPropertyBorderLeft:
      return computedValueText(style, parts[0]) + u" " + computedValueText(style, parts[1]) + u" " +
             computedValueText(style, parts[2]);
    case CSSPropertyFontSynthesis:
      return fontSynthesisText(computedValueText(style, parts[0]),
                               computedValueText(style, parts[1]),
                               computedValueText(style, parts[2]));
    case CSSPropertyTextDecoration: {
      // The parts that are not initial: line, thickness, style, colour
      // (currentcolor left out), or none, as browsers write it.
      String out;
      auto part = [&](const String& text) { out += (out.empty() ? u"" : u" ") + text; };
      const String line = computedValueText(style, parts[0]);
      if (line != u"none") part(line);
      // The thickness is the fourth longhand but is written second, ahead of the style and the
      // colour, so the indexes run 0, 3, 1, 2.
      const String thickness = computedValueText(style, parts[3]);
      if (thickness != u"auto") part(thickness);
      const String lineStyle = computedValueText(style, parts[1]);
      if (lineStyle != u"solid") part(lineStyle);
      // Asks the style's flag and not the text: once resolved, currentcolor serialises like any
      // other colour and could not be told from one set explicitly.
      if (!style.styleColor(parts[2]).current) part(computedValueText(style, parts[2]));
      return out.empty() ? String(u"none") : out;
    }
    default:
      return {};
  }
}

}  // namespace

String CSSComputedStyleDeclaration::getPropertyValue(CSSPropertyID id) {
  if (!element_ || !element_->document()) return {};
  // Resolved anew on each call, with nothing cached in this object, and the shared pointer holds
  // the style until the text is finished.
  std::shared_ptr<const RenderStyle> style =
      element_->document()->styleResolver().styleForElement(element_, pseudo_);
  if (!style) return {};
  // Needed in this function as well, since the used sizes below go straight to px without passing
  // through computedValueText.
  const UnzoomScope unzoom(style->effectiveZoom());
  if (isShorthand(id)) return shorthandComputed(*style, id);
  // A rendered box reads its used size, as in the reference browser, not
  // the specified "auto" or percentage.
  float used = 0;
  if ((id == CSSPropertyWidth || id == CSSPropertyHeight) && pseudo_ == PseudoId::None &&
      usedBoxSizeOf(element_, id == CSSPropertyWidth, used))
    return px(used);
  // So does a margin or padding given as a percentage (or auto, or calc()).
  static const CSSPropertyID edges[] = {CSSPropertyMarginTop,     CSSPropertyMarginRight,
                                        CSSPropertyMarginBottom,  CSSPropertyMarginLeft,
                                        CSSPropertyPaddingTop,    CSSPropertyPaddingRight,
                                        CSSPropertyPaddingBottom, CSSPropertyPaddingLeft};
  // The index encodes the question: below 4 is a margin, the rest padding, and i % 4 is the side
  // from top clockwise. padding-bottom is 6, so it asks for padding, side 2. The order of edges
  // must therefore stay. Fixed lengths skip this, as do pseudo-elements, and when usedEdgeOf has
  // no answer the computed text below is used.
  for (int i = 0; i < 8; ++i)
    if (id == edges[i] && pseudo_ == PseudoId::None && !style->length(id).isFixed() &&
        usedEdgeOf(element_, i < 4, i % 4, used))
      return px(used);
  return computedValueText(*style, id);
}

float CSSComputedStyleDeclaration::getPropertyPixels(CSSPropertyID id) {
  const String text = getPropertyValue(id);
  // Text that does not end in px, such as "auto", "50%" or "calc(50% + 10px)", gives 0. Anything
  // shorter than three characters has no room for a digit before the unit.
  if (text.size() < 3 || text.substr(text.size() - 2) != u"px") return 0;
  // strtod stops at the first character that is not part of the number, so the unit needs no
  // cutting off, and of "1px 2px" the first length counts.
  return static_cast<float>(std::strtod(toUTF8(text).c_str(), nullptr));
}

unsigned CSSComputedStyleDeclaration::length() {
  // Id 0 is left out, so item(0) names the property with id 1 and the last index is kLonghandCount
  // - 2.
  return kLonghandCount - 1;
}

String CSSComputedStyleDeclaration::item(unsigned index) {
  if (index + 1 >= static_cast<unsigned>(kLonghandCount)) return {};
  return String(getPropertyName(static_cast<CSSPropertyID>(index + 1)));
}

}  // namespace WebCore
