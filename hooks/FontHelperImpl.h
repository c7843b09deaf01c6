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
// The slots over the engine's font and glyph objects are built on the static
// rules below, which take what the slots read (a cairo scaled font, a
// FreeType face, sizes and advances). Per-font results go into the engine's
// font objects (CJK width, vertical offsets and glyphs, glyph caches).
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

class FontHelperImpl : public FontHelper {
 public:
  FontHelperImpl() = default;
  ~FontHelperImpl() override = default;
  FontHelperImpl(const FontHelperImpl&) = delete;
  FontHelperImpl& operator=(const FontHelperImpl&) = delete;

  void PreProcess() override {}
  void Process() override {}
  void* self() override { return this; }

  // A CJK ideograph or symbol that is not excluded, or a full-width upright
  // glyph.
  bool CJKPreProcess(int c) const override;
  // False for the 44 brackets, quotes and stops, true for the rest.
  bool FontPreProcess(int c) const override;
  // Space after the run's last ideograph (expandAfterLastIdeograph); the
  // buffer's last advance grows with it.
  void ProcessExpansion(const UChar* characters, unsigned index, unsigned length,
                        float expansionPerOpportunity, float& expansionLeft, bool& afterExpansion,
                        float& width, GlyphBuffer* buffer) const override;
  // Turns the context's font matrix for a vertical font's glyphs.
  void FontGlyphsProcess(cairo_t* cr, const SimpleFontData* font, cairo_glyph_t* glyphs,
                         int glyphCount) override;
  // The glyph's ink centre, through the font's bounds cache.
  bool FontProcess(const SimpleFontData* font, unsigned short glyph, float& centre) override;
  // The cap height of the platform font into metrics.
  void SimpleFontDataPreProcess(const FontPlatformData& platform, cairo_text_extents_t* extents,
                                FontMetrics* metrics) override;
  // The full-width advance, else the glyph's advance through the font's
  // width cache.
  float SimpleFontDataWidth(const SimpleFontData* font, int c, unsigned short glyph) const override;
  // CJK width, vertical glyphs and offsets of a font being set up.
  void SimpleFontDataProcess(SimpleFontData* font, cairo_font_extents_t* extents) override;
  // The language options' collapsing of the space around c (not for a
  // custom font).
  void ProcessCollapsing(WidthIterator* it, int c, int index, unsigned clusterLength,
                         GlyphBuffer* buffer, const SimpleFontData* font, float& width,
                         float& collapsedBefore,
                         const LanguageOptions* documentOptions) const override;
  float PaddingProcess(const SimpleFontData* font) const override;
  // Sets orientation upright for a proportional upright character.
  void TextOrientationProcess(int c, TextOrientation& orientation) const override;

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
  // The font that draws vertical glyphs for face, loaded through the
  // process's Pango FreeType font map (made with the first call, never
  // released) by its family and style names; null when none loads. The
  // caller owns the reference. Safe to call from any thread.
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
