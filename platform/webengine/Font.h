// A font as a style asks for it: its description, the primary font the
// first family resolves to, and per-character fallback through Pango's
// itemisation. TextRun is a piece of text to measure; GlyphBuffer the
// glyphs and advances a measurement produces.
#pragma once

#include <pango/pango.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/SimpleFontData.h"

namespace WebCore {

struct FontDescription {
  std::vector<FontFamilyName> families;
  float size = 16;
  int weight = 400;
  bool italic = false;
  // Pango's stretch: 0 ultra-condensed to 8 ultra-expanded, 4 normal.
  int stretch = 4;
  bool vertical = false;
  bool smallCaps = false;
  bool allSmallCaps = false;  // capitals drawn small as well
  bool unicase = false;       // capitals drawn small, lower case as it is
  // Whether a face lacking the weight or the slant may be drawn emboldened
  // or slanted (font-synthesis).
  bool synthesizeBold = true, synthesizeOblique = true;
  float letterSpacing = 0, wordSpacing = 0;
  // The OpenType features of the font variants and kerning ("kern 0, onum
  // 1"), and those of font-feature-settings, which come after them; empty
  // for the font's own defaults.
  std::string features, featureSettings;
  // The language the text is shaped in (a font's forms for it): empty for
  // the default.
  std::string language;
  bool operator==(const FontDescription&) const = default;
  static FontDescription fromStyle(const RenderStyle& style);
};

struct TextRun {
  const UChar* characters = nullptr;
  unsigned length = 0;
  float xpos = 0;
  float expansion = 0;
  bool rtl = false;
  bool allowTabs = false;
  UChar operator[](unsigned i) const { return characters[i]; }
};

class GlyphBuffer {
 public:
  bool isEmpty() const { return glyphs_.empty(); }
  unsigned size() const { return static_cast<unsigned>(glyphs_.size()); }
  void add(Glyph glyph, const SimpleFontData* font, float advance) {
    glyphs_.push_back(glyph), fonts_.push_back(font), advances_.push_back(advance);
  }
  Glyph glyphAt(unsigned i) const { return glyphs_[i]; }
  const SimpleFontData* fontDataAt(unsigned i) const { return fonts_[i]; }
  float advanceAt(unsigned i) const { return advances_[i]; }
  void setAdvance(unsigned i, float advance) { advances_[i] = advance; }
  // Changes the last advance by delta (nothing on an empty buffer).
  void expandLastAdvance(float delta) {
    if (!advances_.empty()) advances_.back() += delta;
  }

 private:
  std::vector<Glyph> glyphs_;
  std::vector<const SimpleFontData*> fonts_;
  std::vector<float> advances_;
};

// The size, in Pango units, that the platform font of a CSS font size is
// made at: the size cut to hundredths of a pixel in single precision, then
// to whole 64ths, as browsers key their fonts, FreeType takes sizes and
// browsers measure and draw glyphs (a 14.4 px font is 921/64 px, a 17.55 px
// one 1122/64), at least one unit.
double platformFontSize(float size);

class Font {
 public:
  Font() = default;
  explicit Font(const FontDescription& description);
  ~Font();
  Font(const Font& other);
  Font& operator=(const Font& other);

  const FontDescription& fontDescription() const { return description_; }
  float size() const { return description_.size; }
  float letterSpacing() const { return description_.letterSpacing; }
  float wordSpacing() const { return description_.wordSpacing; }
  const SimpleFontData* primaryFont() const;
  const FontMetrics& fontMetrics() const { return primaryFont()->fontMetrics(); }
  // The Pango description of the family list, size and face (owned).
  const PangoFontDescription* pangoDescription() const;
  // The font that draws a character: the primary font when it has the
  // character, else the first fallback fontconfig finds.
  const SimpleFontData* fontDataForCharacter(int character) const;

  // The width of a run (simple or complex path, by its text).
  float width(const TextRun& run) const;
  // The width of the units [from, to) of a run.
  float width(const TextRun& run, unsigned from, unsigned to) const;
  // The hyphen a line broken at a soft hyphen shows: U+2010 where the
  // primary font has it, else a hyphen-minus, as browsers choose it.
  UChar hyphenCharacter() const;
  // Its width.
  float hyphenWidth() const;
  // The rectangle of the units [from, to) of a run whose left edge is at x.
  FloatRect selectionRectForText(const TextRun& run, float x, float y, float height, unsigned from,
                                 unsigned to) const;

  // The complex path's form: the run shaped whole and laid out in visual
  // order.
  FloatRect selectionRectForComplexText(const TextRun& run, float x, float y, float height,
                                        unsigned from, unsigned to) const;

  // The emphasis mark's font: this one at half the size. Its metrics, for
  // the mark's first character (0 for an empty mark).
  Font emphasisMarkFont() const;
  int emphasisMarkAscent(const String& mark) const;
  int emphasisMarkDescent(const String& mark) const;
  int emphasisMarkHeight(const String& mark) const;

  static bool isCJKIdeograph(int c);
  static bool isCJKIdeographOrSymbol(int c);
  static bool isCJKPunctuation(int c);
  // Whether a run needs shaping as a whole (contextual forms, reordering).
  static bool needsComplexPath(std::u16string_view text);

 private:
  void resolve() const;
  FontDescription description_;
  mutable const SimpleFontData* primary_ = nullptr;
  mutable unsigned generation_ = 0;
  mutable PangoFontDescription* pango_ = nullptr;
};

}  // namespace WebCore
