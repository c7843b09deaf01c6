#include "platform/webengine/Font.h"

#include <pango/pangocairo.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/webengine/CSSValue.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/FontFaceMatching.h"
#include "platform/webengine/TextShaper.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

namespace {

void addFeature(std::string& features, std::string_view feature) {
  if (!features.empty()) features += ", ";
  features += feature;
}

// The OpenType features of font-feature-settings.
std::string fontFeatureSettings(const RenderStyle& style) {
  std::string features;
  const CSSValue* value = style.component(CSSPropertyFontFeatureSettings);
  if (!value || value->kind == CSSValue::Ident) return features;
  auto setting = [&](const CSSValue& item) {
    const bool valued = item.kind == CSSValue::List && item.items.size() == 2;
    const CSSValue& tag = valued ? item.items[0] : item;
    if (tag.kind != CSSValue::String || tag.text.size() != 4) return;
    std::string text = toUTF8(tag.text) + " ";
    if (!valued || item.items[1].isIdent(u"on"))
      text += "1";
    else if (item.items[1].isIdent(u"off"))
      text += "0";
    else
      text +=
          std::to_string(static_cast<long long>(std::clamp(item.items[1].number, 0.0, 65535.0)));
    addFeature(features, text);
  };
  if (value->kind == CSSValue::CommaList)
    for (const CSSValue& item : value->items) setting(item);
  else
    setting(*value);
  return features;
}

// The OpenType features of font-kerning, font-variant-ligatures and
// font-variant-numeric.
std::string variantFeatures(const RenderStyle& style) {
  std::string features;
  // text-rendering: optimizeSpeed draws without kerning and common
  // ligatures, unless font-kerning or font-variant-ligatures asks for them.
  if (style.keyword(CSSPropertyTextRendering) == 1) addFeature(features, "liga 0, clig 0");
  const int kerning = style.keyword(CSSPropertyFontKerning);
  if (kerning == 1) addFeature(features, "kern 1");
  if (kerning == 2) addFeature(features, "kern 0");
  static const std::pair<std::u16string_view, std::string_view> keywords[] = {
      {u"none", "liga 0, clig 0, dlig 0, hlig 0, calt 0"},
      {u"common-ligatures", "liga 1, clig 1"},
      {u"no-common-ligatures", "liga 0, clig 0"},
      {u"discretionary-ligatures", "dlig 1"},
      {u"no-discretionary-ligatures", "dlig 0"},
      {u"historical-ligatures", "hlig 1"},
      {u"no-historical-ligatures", "hlig 0"},
      {u"contextual", "calt 1"},
      {u"no-contextual", "calt 0"},
      {u"lining-nums", "lnum 1"},
      {u"oldstyle-nums", "onum 1"},
      {u"proportional-nums", "pnum 1"},
      {u"tabular-nums", "tnum 1"},
      {u"diagonal-fractions", "frac 1"},
      {u"stacked-fractions", "afrc 1"},
      {u"ordinal", "ordn 1"},
      {u"slashed-zero", "zero 1"},
  };
  // Capitals that may not be drawn from others (and titling ones): the
  // font's own.
  static const char* const kCaps[] = {nullptr,          "smcp 1", "smcp 1, c2sc 1", "pcap 1",
                                      "pcap 1, c2pc 1", "unic 1", "titl 1"};
  const int caps = style.keyword(CSSPropertyFontVariant);
  if (caps > 0 && caps <= 6 && !style.smallCaps() && !style.unicase())
    addFeature(features, kCaps[caps]);
  for (CSSPropertyID id : {CSSPropertyFontVariantLigatures, CSSPropertyFontVariantNumeric}) {
    const CSSValue* value = style.component(id);
    if (!value) continue;
    auto each = [&](const CSSValue& part) {
      for (const auto& [word, feature] : keywords)
        if (part.isIdent(word)) addFeature(features, feature);
    };
    if (value->kind == CSSValue::List)
      for (const CSSValue& part : value->items) each(part);
    else
      each(*value);
  }
  return features;
}

}  // namespace

FontDescription FontDescription::fromStyle(const RenderStyle& style) {
  FontDescription d;
  d.families = style.fontFamily();
  d.size = style.fontSize();
  d.weight = style.fontWeight();
  d.italic = style.fontStyle() != EFontStyle::Normal;
  // font-stretch's keywords: normal, then ultra-condensed to ultra-expanded
  // without normal between semi-condensed and semi-expanded.
  const int stretch = style.keyword(CSSPropertyFontStretch);
  d.stretch = stretch <= 0 || stretch > 8 ? 4 : stretch <= 4 ? stretch - 1 : stretch;
  d.vertical = !style.isHorizontalWritingMode();
  d.smallCaps = style.smallCaps() || style.unicase();
  d.allSmallCaps = style.allSmallCaps();
  d.unicase = style.unicase();
  d.language = style.locale();
  d.synthesizeBold = style.keyword(CSSPropertyFontSynthesisWeight) == 0;
  d.synthesizeOblique = style.keyword(CSSPropertyFontSynthesisStyle) == 0;
  const Length& letter = style.length(CSSPropertyLetterSpacing);
  const Length& word = style.length(CSSPropertyWordSpacing);
  // A percentage is of the font size.
  auto spacing = [&](const Length& l) {
    return l.isFixed() ? l.value : l.isPercent() ? l.value / 100 * d.size + l.offset : 0;
  };
  d.letterSpacing = spacing(letter);
  d.wordSpacing = spacing(word);
  // Sizes and spacing within the layout's limits (NaN becomes 0).
  auto within = [](float v, float low, float high) {
    return v == v ? std::clamp(v, low, high) : 0;
  };
  d.size = within(d.size, 0, kMaxFontSize);
  d.letterSpacing = within(d.letterSpacing, -kMaxSpacing, kMaxSpacing);
  d.wordSpacing = within(d.wordSpacing, -kMaxSpacing, kMaxSpacing);
  d.features = variantFeatures(style);
  d.featureSettings = fontFeatureSettings(style);
  return d;
}

Font::Font(const FontDescription& description) : description_(description) {}

Font::~Font() {
  if (pango_) pango_font_description_free(pango_);
}

Font::Font(const Font& other) : description_(other.description_) {}

Font& Font::operator=(const Font& other) {
  if (this == &other) return *this;
  description_ = other.description_;
  if (pango_) pango_font_description_free(pango_);
  pango_ = nullptr;
  primary_ = nullptr;
  generation_ = 0;
  return *this;
}

double platformFontSize(float size) {
  // Cut to hundredths in single precision first, as browsers key their
  // fonts (17.55 px is 1754 hundredths), then to 64ths.
  const float hundredths = std::floor(size * 100.0f) / 100.0f;
  return std::max(1.0, std::floor(double(hundredths) * 64) / 64 * PANGO_SCALE);
}

void Font::resolve() const {
  FontCache& cache = FontCache::singleton();
  if (primary_ && generation_ == cache.generation()) return;
  if (pango_) pango_font_description_free(pango_);
  // The fontconfig families of each family: the faces CSS font matching
  // chooses for one that @font-face rules declare (none when they failed:
  // the next family takes its place), and those of them that may draw a
  // space; else the family itself.
  const size_t count = description_.families.size();
  std::vector<std::vector<std::string>> drawing(count), spacing(count);
  for (size_t i = 0; i < count; ++i) {
    const FontFamilyName& family = description_.families[i];
    std::optional<std::vector<FontCache::FaceChoice>> faces;
    if (!family.generic)
      faces = cache.customFaces(family.name, description_.weight, description_.italic,
                                stretchPercentage(description_.stretch));
    if (!faces) {
      drawing[i] = spacing[i] = {
          cache.familyFor(family.name, family.generic, description_.weight, description_.italic)};
      continue;
    }
    for (const FontCache::FaceChoice& face : *faces) {
      drawing[i].push_back(face.fcFamily);
      if (face.drawsSpace) spacing[i].push_back(face.fcFamily);
    }
  }
  auto join = [](std::string& list, const std::vector<std::string>& names) {
    for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
  };
  // The standard font ends a list without a generic family: when no family
  // named is installed, it draws the text, as in browsers, not whatever
  // face the font configuration would give for a name it does not know. A
  // generic family stands for itself.
  const bool generic = std::any_of(description_.families.begin(), description_.families.end(),
                                   [](const FontFamilyName& family) { return family.generic; });
  auto finish = [&](std::string& list, bool standardFirst) {
    if (!cache.defaultFallbackFontFace().empty()) join(list, {cache.defaultFallbackFontFace()});
    if (!standardFirst && !generic) join(list, {cache.familyFor(u"serif", true)});
    // A character none of them has comes from the sans-serif face, as a
    // browser's system fallback gives it (not from the next face the font
    // configuration ranks for the family).
    join(list, {"sans-serif"});
  };
  std::string families;
  for (size_t i = 0; i < count; ++i) join(families, drawing[i]);
  finish(families, false);
  pango_ = pango_font_description_new();
  pango_font_description_set_family(pango_, families.c_str());
  const float size = description_.size == description_.size
                         ? std::clamp(description_.size, 0.0f, kMaxFontSize)
                         : 0.0f;
  pango_font_description_set_absolute_size(pango_, platformFontSize(size));
  pango_font_description_set_weight(pango_, static_cast<PangoWeight>(description_.weight));
  pango_font_description_set_style(pango_,
                                   description_.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(pango_, static_cast<PangoStretch>(description_.stretch));
  // The primary font: the first face that may draw a space (the standard
  // font when none may); a face that may not is no candidate, also where
  // the font configuration passes over a family it does not know.
  size_t first = 0;
  while (first < count && spacing[first].empty()) ++first;
  PangoFont* font = nullptr;
  if (spacing == drawing) {
    font = pango_font_map_load_font(cache.fontMap(), cache.context(), pango_);
  } else {
    std::string rest;
    for (size_t i = first; i < count; ++i) join(rest, spacing[i]);
    const bool standardFirst = rest.empty();
    if (standardFirst) rest = cache.familyFor(u"serif", true);
    finish(rest, standardFirst);
    PangoFontDescription* primary = pango_font_description_copy(pango_);
    pango_font_description_set_family(primary, rest.c_str());
    font = pango_font_map_load_font(cache.fontMap(), cache.context(), primary);
    pango_font_description_free(primary);
  }
  const bool custom = first < description_.families.size() &&
                      !description_.families[first].generic &&
                      cache.isCustomFamily(toUTF8(description_.families[first].name));
  primary_ = cache.fontData(font, size, description_.vertical, custom);
  if (font) g_object_unref(font);
  generation_ = cache.generation();
}

const SimpleFontData* Font::primaryFont() const {
  resolve();
  return primary_;
}

const PangoFontDescription* Font::pangoDescription() const {
  resolve();
  return pango_;
}

const SimpleFontData* Font::fontDataForCharacter(int character) const {
  const SimpleFontData* primary = primaryFont();
  if (primary->glyphForCharacter(character)) return primary;
  FontCache& cache = FontCache::singleton();
  PangoFontset* set = pango_font_map_load_fontset(cache.fontMap(), cache.context(), pango_,
                                                  pango_language_get_default());
  if (!set) return primary;
  PangoFont* font = pango_fontset_get_font(set, static_cast<guint>(character));
  const SimpleFontData* data =
      font ? cache.fontData(font, primary->size(), description_.vertical, false) : primary;
  if (font) g_object_unref(font);
  g_object_unref(set);
  return data;
}

Font Font::emphasisMarkFont() const {
  FontDescription half = description_;
  half.size = description_.size / 2;
  half.letterSpacing = half.wordSpacing = 0;
  return Font(half);
}

namespace {

const SimpleFontData* markFontData(const Font& markFont, const String& mark) {
  if (mark.empty()) return nullptr;
  int c = mark[0];
  if (U16_IS_LEAD(c) && mark.size() > 1 && U16_IS_TRAIL(mark[1]))
    c = U16_GET_SUPPLEMENTARY(c, mark[1]);
  return markFont.fontDataForCharacter(c);
}

}  // namespace

int Font::emphasisMarkAscent(const String& mark) const {
  const Font markFont = emphasisMarkFont();
  const SimpleFontData* data = markFontData(markFont, mark);
  return data ? data->fontMetrics().ascent : 0;
}

int Font::emphasisMarkDescent(const String& mark) const {
  const Font markFont = emphasisMarkFont();
  const SimpleFontData* data = markFontData(markFont, mark);
  return data ? data->fontMetrics().descent : 0;
}

int Font::emphasisMarkHeight(const String& mark) const {
  const Font markFont = emphasisMarkFont();
  const SimpleFontData* data = markFontData(markFont, mark);
  return data ? data->fontMetrics().height() : 0;
}

UChar Font::hyphenCharacter() const {
  const SimpleFontData* primary = primaryFont();
  return primary && primary->glyphForCharacter(0x2010) ? 0x2010 : '-';
}

float Font::hyphenWidth() const {
  const UChar dash = hyphenCharacter();
  // The hyphen a break shows takes no letter spacing, as browsers fit it.
  const float w = width(TextRun{&dash, 1});
  return w > 0 ? std::max(0.0f, w - letterSpacing()) : w;
}

float Font::width(const TextRun& run) const {
  return width(run, 0, run.length);
}

float Font::width(const TextRun& run, unsigned from, unsigned to) const {
  to = std::min(to, run.length);
  if (from >= to) return 0;
  std::u16string_view text(run.characters, run.length);
  // (Small capitals are measured as drawn: their letters, and with
  // all-small-caps every unit, in the smaller face.)
  if (needsComplexPath(text) || fontDescription().smallCaps)
    return shapeText(*this, text, run.rtl, nullptr).width(from, to);
  WidthIterator it(this, run);
  it.advance(from, nullptr);
  const float before = it.runWidthSoFar();
  it.advance(to, nullptr);
  return it.runWidthSoFar() - before;
}

FloatRect Font::selectionRectForText(const TextRun& run, float x, float y, float height,
                                     unsigned from, unsigned to) const {
  std::u16string_view text(run.characters, run.length);
  to = std::min(to, run.length);
  if (!needsComplexPath(text)) return {x + width(run, 0, from), y, width(run, from, to), height};
  return selectionRectForComplexText(run, x, y, height, from, to);
}

FloatRect Font::selectionRectForComplexText(const TextRun& run, float x, float y, float height,
                                            unsigned from, unsigned to) const {
  // The shaped run in visual order: the selected units cover the span
  // from the leftmost to the rightmost of their clusters.
  const ShapedText shaped = shapeText(*this, {run.characters, run.length}, run.rtl, nullptr);
  const unsigned n = run.length;
  std::vector<unsigned> order(n);
  for (unsigned i = 0; i < n; ++i) order[i] = i;
  std::vector<uint8_t> levels = shaped.levels;
  if (run.rtl || std::any_of(levels.begin(), levels.end(), [](uint8_t l) { return l & 1; })) {
    // Reverse each run of units at or above each level, highest first.
    uint8_t top = 0;
    for (uint8_t l : levels) top = std::max(top, l);
    for (int level = top; level >= 1; --level)
      for (unsigned i = 0; i < n;) {
        if (levels[order[i]] < level) {
          ++i;
          continue;
        }
        unsigned j = i;
        while (j < n && levels[order[j]] >= level) ++j;
        std::reverse(order.begin() + i, order.begin() + j);
        i = j;
      }
  }
  float pos = x, left = -1, right = -1;
  for (unsigned v = 0; v < n; ++v) {
    const unsigned u = order[v];
    const float w = shaped.advances[u];
    if (u >= from && u < to) {
      if (left < 0) left = pos;
      right = pos + w;
    }
    pos += w;
  }
  if (left < 0) return {x, y, 0, height};
  return {left, y, right - left, height};
}

bool Font::isCJKIdeograph(int c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x2FFFF) || (c >= 0x31C0 && c <= 0x31EF);
}

bool Font::isCJKIdeographOrSymbol(int c) {
  // Every range and symbol below lies past U+02C6: Latin text returns here.
  if (c < 0x2C7) return false;
  if (isCJKIdeograph(c)) return true;
  static const int kSymbols[] = {0x2C7,  0x2CA,  0x2CB,  0x2D9,  0x2EA,  0x2EB,  0x2122,
                                 0x2605, 0x2606, 0x203B, 0x2020, 0x2021, 0x2030, 0x2606};
  for (int s : kSymbols)
    if (c == s) return true;
  return (c >= 0x2460 && c <= 0x24FF) || (c >= 0x25A0 && c <= 0x25FF) ||
         (c >= 0x2FF0 && c <= 0x31BF) || (c >= 0x3200 && c <= 0x33FF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x1F200 && c <= 0x1F6FF);
}

bool Font::isCJKPunctuation(int c) {
  return (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
         (c >= 0x3014 && c <= 0x301F) || c == 0xFF01 || c == 0xFF08 || c == 0xFF09 || c == 0xFF0C ||
         c == 0xFF0E || c == 0xFF1A || c == 0xFF1B || c == 0xFF1F || c == 0xFF3B || c == 0xFF3D ||
         c == 0xFF5B || c == 0xFF5D || c == 0xFF5F || c == 0xFF60 || c == 0x30FB;
}

bool Font::needsComplexPath(std::u16string_view text) {
  for (UChar c : text) {
    if (c < 0x0300) continue;
    if (c <= 0x036F) return true;  // combining marks
    if (c <= 0x058F) continue;     // Greek, Cyrillic, Armenian
    if (c < 0x1E00) return true;   // Hebrew, Arabic, Indic, ...
    if (c <= 0x2FFF && !(c >= 0x20D0 && c <= 0x20FF)) continue;
    if (c >= 0x3000 && c <= 0x9FFF && c != 0x3099 && c != 0x309A) continue;
    if (c >= 0xAC00 && c <= 0xD7AF) continue;  // Hangul syllables
    if (c >= 0xF900 && c <= 0xFAFF) continue;
    if (c >= 0xFF00 && c <= 0xFFEF) continue;
    return true;
  }
  return false;
}

}  // namespace WebCore
