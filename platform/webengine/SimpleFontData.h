// Fonts as the layout sees them: a description (what the style asks for),
// the platform font it resolves to (a Pango font over fontconfig and
// FreeType, with its cairo scaled font), and that font's metrics and glyph
// caches (SimpleFontData).
//
// Metrics are whole pixels for ascent and descent (rounded, as line boxes
// are laid out on whole pixels); advances are fractional (no hinting).
//
// Ownership: FontCache owns every SimpleFontData; a Font or a text box only
// points at one, valid until FontCache::invalidate. Threads: the engine's
// thread only.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <unordered_map>
#include <vector>

#include "platform/webengine/EngineString.h"

namespace WebCore {

using Glyph = unsigned short;

struct FloatRect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct FontMetrics {
  int ascent = 0, descent = 0, lineGap = 0;
  float floatAscent = 0, floatDescent = 0;
  float xHeight = 0, capHeight = 0;
  // The face's own underline: thickness and how far below the baseline
  // its top stands (0 when the face gives none).
  float underlineThickness = 0, underlinePosition = 0;
  int lineSpacing() const { return ascent + descent + lineGap; }
  int height() const { return ascent + descent; }
  // How far the central baseline lies above the alphabetic one: halfway
  // between the ascent and the descent, on the descent's side of an odd
  // height's middle pixel, as browsers place it; on the ascent's side where
  // the line's over side is its logical bottom (lines stacking left to
  // right), as they mirror it there.
  float centralRaise(bool overIsBelow = false) const {
    return float((ascent - descent + (overIsBelow ? 1 : 0)) >> 1);
  }
};

// The resolved platform font: owns one reference on each of its objects.
class FontPlatformData {
 public:
  FontPlatformData() = default;
  FontPlatformData(PangoFont* font, float size, bool vertical, bool custom);
  FontPlatformData(const FontPlatformData& other);
  FontPlatformData& operator=(const FontPlatformData& other);
  ~FontPlatformData();

  PangoFont* font() const { return font_; }
  cairo_scaled_font_t* scaledFont() const { return scaled_; }
  float size() const { return size_; }
  bool isVertical() const { return vertical_; }
  bool isCustom() const { return custom_; }
  bool syntheticOblique() const { return false; }
  // The weight the face draws (that of a bold face, or of one that
  // fontconfig emboldens) and whether it draws slanted glyphs itself.
  int drawnWeight() const { return drawnWeight_; }
  bool drawsSlanted() const { return drawsSlanted_; }

 private:
  void release();
  PangoFont* font_ = nullptr;
  cairo_scaled_font_t* scaled_ = nullptr;
  float size_ = 0;
  bool vertical_ = false;
  bool custom_ = false;
  int drawnWeight_ = 400;
  bool drawsSlanted_ = false;
};

// Per-glyph values measured on first use; unknown entries hold the marker.
template <class T>
class GlyphMetricsMap {
 public:
  const T* find(Glyph glyph) const {
    auto it = map_.find(glyph);
    return it == map_.end() ? nullptr : &it->second;
  }
  void set(Glyph glyph, T value) { map_[glyph] = value; }

 private:
  std::unordered_map<Glyph, T> map_;
};

class SimpleFontData {
 public:
  explicit SimpleFontData(const FontPlatformData& data);
  SimpleFontData(const SimpleFontData&) = delete;
  SimpleFontData& operator=(const SimpleFontData&) = delete;
  ~SimpleFontData();

  const FontPlatformData& platformData() const { return platform_; }
  const FontMetrics& fontMetrics() const { return metrics_; }
  FontMetrics& mutableFontMetrics() { return metrics_; }
  float size() const { return platform_.size(); }
  // The share of the em above the baseline: the face's typographic ascender
  // over its ascender and descender (its ascent over its height when it
  // gives none), which is how browsers split the em box of its text.
  float emAscentShare() const { return emAscentShare_; }
  bool isCustomFont() const { return platform_.isCustom(); }
  // The platform font's orientation (vertical text).
  bool platformOrientationVertical() const { return platform_.isVertical(); }

  // The font's glyph for a character, 0 when it has none.
  Glyph glyphForCharacter(int character) const;
  Glyph spaceGlyph() const { return spaceGlyph_; }
  Glyph zeroWidthSpaceGlyph() const { return zeroWidthSpaceGlyph_; }
  float spaceWidth() const { return spaceWidth_; }
  // The advance the font gives a glyph, and its ink bounds.
  float platformWidthForGlyph(Glyph glyph) const;
  FloatRect platformBoundsForGlyph(Glyph glyph) const;
  // The advance through the width cache (measured on a miss).
  float widthForGlyph(Glyph glyph) const;
  GlyphMetricsMap<float>& glyphWidths() const { return widths_; }
  GlyphMetricsMap<FloatRect>& glyphBounds() const { return bounds_; }

  // The uniform advance of full-width CJK characters, 0 when not set.
  float getCJKWidth() const { return cjkWidth_; }
  void setCJKWidth(float width) { cjkWidth_ = width; }
  bool hasVerticalGlyphs() const { return verticalGlyphs_; }
  void setHasVerticalGlyphs(bool has) { verticalGlyphs_ = has; }
  // The Pango font that draws vertical glyph forms (one reference kept).
  PangoFont* pangoFont() const { return pangoFont_; }
  void setPangoFont(PangoFont* font);
  float verticalOffsetX() const { return verticalX_; }
  float verticalOffsetY() const { return verticalY_; }
  void setVerticalOffsets(float x, float y) { verticalX_ = x, verticalY_ = y; }
  bool syntheticVerticalMetrics() const { return !verticalGlyphs_; }
  // The glyph that draws a character upright in a vertical line: its
  // vertical form (the font's "vert" substitution) when it has one, else
  // its usual glyph; 0 when the font lacks the character.
  Glyph verticalGlyphForCharacter(int character) const;
  // The advance of a glyph down a vertical line: the font's vertical
  // metrics, or, without them, its ascent and descent.
  float verticalAdvanceForGlyph(Glyph glyph) const;

 private:
  void initMetrics();

  FontPlatformData platform_;
  FontMetrics metrics_;
  Glyph spaceGlyph_ = 0, zeroWidthSpaceGlyph_ = 0;
  float spaceWidth_ = 0;
  float emAscentShare_ = 0.8f;
  float cjkWidth_ = 0;
  bool verticalGlyphs_ = false;
  PangoFont* pangoFont_ = nullptr;
  float verticalX_ = 0, verticalY_ = 0;
  mutable GlyphMetricsMap<float> widths_;
  mutable GlyphMetricsMap<FloatRect> bounds_;
  mutable std::unordered_map<int, Glyph> verticalForms_;
};

// How far inside a text's box the em boxes of the faces drawing it lie,
// above and below, as browsers measure the room beside text that ruby
// annotations and emphasis marks take: the box spans the primary font's
// ascent and descent (on central baselines, half their sum each side), a
// face's em box its typographic ascender and descender scaled to the em
// (on central baselines, half the em each side); the least, over the faces
// added, of what the box exceeds their em boxes by, in whole pixels.
class EmBoxInsets {
 public:
  EmBoxInsets(const FontMetrics& primary, bool central);
  void add(const SimpleFontData& face);
  float over() const { return any_ ? over_ : 0; }
  float under() const { return any_ ? under_ : 0; }

 private:
  float ascent_, descent_;
  bool central_;
  float over_ = 0, under_ = 0;
  bool any_ = false;
};

}  // namespace WebCore
