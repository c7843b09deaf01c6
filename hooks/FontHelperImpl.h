// The font hook: the answers the engine asks for while it measures and
// draws text. It fixes one advance for full-width CJK characters, tells
// whether a font draws vertical glyphs (OpenType "vert" or "vrt2"), places
// and rotates glyphs in vertical lines, sets some characters upright, and
// collapses or widens the space around CJK punctuation through the book's
// language options.
//
// The engine keeps one static instance. Constructing it publishes neutral
// language options while the host has published none (see
// PublishedNeutralOptions). Engine thread only.
//
// The operations that take only characters are the engine's slots as they
// are; the ones over the engine's font and glyph objects are given here over
// what they read (a cairo scaled font, a FreeType face, sizes and advances).
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <utility>

#include "hooks/HookLanguageOptions.h"
#include "platform/webengine/HookInterfaces.h"

typedef struct _PangoFont PangoFont;

namespace WebCore {

// U+4EBA, the character whose advance every full-width CJK character takes.
extern const char cjkChar[];

// Where a vertical font's glyphs are moved before they are turned upright.
struct VerticalOffsets {
  float x = 0;
  float y = 0;
};

// The advances of the glyphs laid out so far, as collapsing changes them.
class CollapsingGlyphs {
 public:
  virtual ~CollapsingGlyphs() = default;
  virtual bool isEmpty() const = 0;
  // Adds the glyph of U+3000 of the run's font with advance 0.
  virtual void addIdeographicSpace() = 0;
  // Changes the advance of the last glyph by delta.
  virtual void changeLastAdvance(float delta) = 0;
};

class FontHelperImpl {
 public:
  FontHelperImpl() = default;
  virtual ~FontHelperImpl() = default;
  FontHelperImpl(const FontHelperImpl&) = delete;
  FontHelperImpl& operator=(const FontHelperImpl&) = delete;

  void PreProcess() {}
  void Process() {}
  void* self() { return this; }

  // A CJK ideograph or symbol that is not excluded, or a full-width upright
  // glyph.
  bool CJKPreProcess(int c) const;
  // False for the 44 brackets, quotes and stops, true for the rest.
  bool FontPreProcess(int c) const;
  // Sets orientation upright for a proportional upright character.
  void TextOrientationProcess(int c, TextOrientation& orientation) const;

  // The padding of a font of size pixels: 0.15 of it, at least 1.
  static float paddingForSize(float size);
  // The cap height of a font: the ink height of "Mbdfhklt", at most ascent.
  static float capHeight(cairo_scaled_font_t* font, float ascent);
  // The CJK width of a font: U+4EBA's advance (times the options' factor in
  // a vertical font); 0 for a custom font or one without the character.
  static float cjkWidth(cairo_scaled_font_t* font, bool vertical, bool custom,
                        const LanguageOptions& options);
  // The advance of c in a font whose CJK width is cjkWidth, when c is a
  // full-width CJK character and the width is set; else nothing (the glyph's
  // own advance applies).
  static std::optional<float> fullWidthAdvance(int c, float cjkWidth, bool vertical,
                                               const LanguageOptions& options);
  // Whether a vertical font draws vertical glyphs: its GSUB table has
  // "vert" or "vrt2" for the default script and language. Fonts of family
  // "Norvan Serif LT" or "Palatino" never do.
  static bool hasVerticalGlyphs(FT_Face face, const char* family);
  // The font that draws vertical glyphs for face, loaded through a new
  // Pango FreeType font map by its family and style names; null when none
  // loads. The caller owns the reference (the font outlives the map).
  static PangoFont* loadPangoFont(FT_Face face);
  // The offsets of a vertical font, from U+4EBA's extents and the font's
  // ascent and descent.
  static VerticalOffsets verticalOffsets(cairo_scaled_font_t* font, float ascent, float descent);
  // The font matrix m turned for vertical glyphs: rotated by -pi/2, then
  // moved by (tx, ty).
  static cairo_matrix_t verticalFontMatrix(const cairo_matrix_t& m, double tx, double ty);
  // Where glyphs of a font with synthetic vertical metrics move (in font
  // units of a matrix with x scale xx): from their ink extents, the font's
  // descent and line height, and padding used when the ink has no y advance.
  static std::pair<double, double> syntheticTranslation(const cairo_text_extents_t& ink,
                                                        float descent, float lineHeight,
                                                        float padding, double xx);
  // The glyph's ink centre: x + width / 2 of its bounds.
  static float inkCentre(float boundsX, float boundsWidth);

  // Justification space after the last ideograph of a run: when the
  // character at index is an ideograph or symbol but not punctuation, the
  // run is longer than one character, index is its last position and at
  // least expansionPerOpportunity is left (within 0.001), that much moves
  // from expansionLeft to width and to lastAdvance (when given), and
  // afterExpansion is set.
  static void expandAfterLastIdeograph(const UChar* characters, unsigned index, unsigned length,
                                       float expansionPerOpportunity, float& expansionLeft,
                                       bool& afterExpansion, float& width, float* lastAdvance);
  // Applies the language options' (before, after) change: a non-zero before
  // shrinks the previous glyph in glyphs (given) and is reported as
  // collapsedBefore = -before; width changes by before + after.
  static void applyCollapsing(std::pair<float, float> change, CollapsingGlyphs* glyphs,
                              float& width, float& collapsedBefore);

 private:
  PublishedNeutralOptions defaultOptions_;
};

}  // namespace WebCore
