/*
 * Fits fonts to CJK and vertical text: it measures a font once, keeps the results on the font
 * data, and uses them for glyph widths, drawing matrices and the spacing of runs. The upper
 * functions work on plain numbers and on cairo, FreeType and Pango objects; the slots further down
 * unpack the engine's objects and call them. SimpleFontDataProcess stores the uniform CJK advance
 * that SimpleFontDataWidth reads and the vertical offsets that FontGlyphsProcess reads, so it has
 * to run on a font before those two. Expansion and collapsing change a run's width and its last
 * glyph's advance together, so that measured and drawn text agree.
 */
#include "hooks/FontHelperImpl.h"

#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>
#include <harfbuzz/hb-ft.h>
#include <harfbuzz/hb-ot.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>

#include "hooks/FontCharacterClasses.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

const char cjkChar[] = "\xE4\xBA\xBA";  // U+4EBA

namespace {

// The same character as cjkChar, as a code point for the charmap lookup. Change both together, or
// the advance and the vertical offsets come from different glyphs.
constexpr UChar32 kCJKReference = 0x4EBA;

// A face locked for the call, unlocked on the way out.
class LockedFace {
 public:
  // A null font or a failed lock leaves face_ null. Callers must test face() before use, and the
  // destructor then has nothing to unlock.
  explicit LockedFace(cairo_scaled_font_t* font)
      : font_(font), face_(font ? cairo_ft_scaled_font_lock_face(font) : nullptr) {}
  ~LockedFace() {
    if (face_) cairo_ft_scaled_font_unlock_face(font_);
  }
  // A copy would unlock the same face a second time.
  LockedFace(const LockedFace&) = delete;
  LockedFace& operator=(const LockedFace&) = delete;
  FT_Face face() const { return face_; }

 private:
  cairo_scaled_font_t* font_;
  FT_Face face_;
};

// script is an index into the font's GSUB script list, not a tag. Only the script's default
// language is searched, and the feature's index is dropped because its presence is all that
// matters.
bool hasGsubFeature(hb_face_t* face, unsigned script, hb_tag_t feature) {
  unsigned index = 0;
  return hb_ot_layout_language_find_feature(face, HB_OT_TAG_GSUB, script,
                                            HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX, feature, &index);
}

}  // namespace

// The exclusion applies to the first test only. U+FF1A is refused, while U+25B2 is accepted by the
// second test.
bool FontHelperImpl::CJKPreProcess(int c) const {
  return (Font::isCJKIdeographOrSymbol(c) && !isExcludedCJK(c)) || isFullwidthUprightGlyph(c);
}

bool FontHelperImpl::FontPreProcess(int c) const {
  return !isBracketOrStop(c);
}

// Only ever switches to upright; for other characters the caller's orientation stands.
void FontHelperImpl::TextOrientationProcess(int c, TextOrientation& orientation) const {
  if (isProportionalUprightChar(c)) orientation = TextOrientationUpright;
}

// Size 20 gives 3; size 5 would give 0.75 and is raised to 1.
float FontHelperImpl::paddingForSize(float size) {
  return std::max(0.15f * size, 1.0f);
}

// Takes the ink height of letters that stand on the baseline without descending, so the height is
// all above it. The ascent is the upper limit.
float FontHelperImpl::capHeight(cairo_scaled_font_t* font, float ascent) {
  cairo_text_extents_t extents{};
  cairo_scaled_font_text_extents(font, "Mbdfhklt", &extents);
  return std::min(static_cast<float>(extents.height), ascent);
}

// The advance shared by the full-width characters of a font. Zero means there is none, which
// fullWidthAdvance reads as a sign to leave widths alone; custom fonts and fonts without the
// reference character get it.
float FontHelperImpl::cjkWidth(cairo_scaled_font_t* font, bool vertical, bool custom,
                               const LanguageOptions& options) {
  LockedFace locked(font);
  if (!locked.face() || custom) return 0;
  // Glyph 0 means that the charmap lacks the character; measuring it would give the width of the
  // missing-glyph box.
  const FT_UInt glyph = FcFreeTypeCharIndex(locked.face(), kCJKReference);
  if (!glyph) return 0;
  cairo_glyph_t reference = {glyph, 0, 0};
  cairo_text_extents_t extents{};
  cairo_scaled_font_glyph_extents(font, &reference, 1, &extents);
  float width = static_cast<float>(extents.x_advance);
  // The stored width already contains this factor, which fullWidthAdvance divides out again for
  // some characters.
  if (vertical) width *= options.adjustCJKAdvanceWidth();
  return width;
}

// No value tells the caller to use the glyph's own width. With a reference advance of 20 and a
// factor of 0.9 the stored width is 18; a character whose adjustment is reverted in vertical text
// gets 18 / 0.9 = 20.
std::optional<float> FontHelperImpl::fullWidthAdvance(int c, float cjkWidth, bool vertical,
                                                      const LanguageOptions& options) {
  if (cjkWidth == 0 || !isFullWidthCJK(c)) return std::nullopt;
  if (vertical && options.revertCJKAdvanceWidth(c))
    return cjkWidth / options.adjustCJKAdvanceWidth();
  return cjkWidth;
}

bool FontHelperImpl::hasVerticalGlyphs(FT_Face face, const char* family) {
  if (!face) return false;
  // These families count as having no vertical glyphs whatever their tables say. A null family
  // skips the test.
  if (family && (!std::strcmp(family, "Norvan Serif LT") || !std::strcmp(family, "Palatino")))
    return false;
  // The HarfBuzz face holds its own reference to the FreeType face until the destroy below, so
  // there must be no return in between.
  hb_face_t* hbFace = hb_ft_face_create_referenced(face);
  unsigned script = 0;
  // A failed search may leave another index in script, so it is set outright before the two
  // feature queries.
  if (!hb_ot_layout_table_find_script(hbFace, HB_OT_TAG_GSUB, HB_TAG('D', 'F', 'L', 'T'), &script))
    script = 1;
  const bool found = hasGsubFeature(hbFace, script, HB_TAG('v', 'e', 'r', 't')) ||
                     hasGsubFeature(hbFace, script, HB_TAG('v', 'r', 't', '2'));
  hb_face_destroy(hbFace);
  return found;
}

// The caller owns the returned reference and must release it. The font is looked up by family and
// style name, so Pango may return its closest match instead of this very face.
PangoFont* FontHelperImpl::loadPangoFont(FT_Face face) {
  if (!face || !face->family_name) return nullptr;
  std::string name = face->family_name;
  if (face->style_name) name += std::string(" ") + face->style_name;
  // One FreeType font map for the process, never released: Pango runs
  // fontconfig work for a map on threads of its own, and a map released
  // while that work was under way had it read freed memory (a crash now
  // and then). A font map is not safe for threads: the lock guards it.
  static std::mutex lock;
  static PangoFontMap* const map = pango_ft2_font_map_new();
  if (!map) return nullptr;
  // Held until the return, so that creating the context and loading the font are both covered.
  std::lock_guard<std::mutex> guard(lock);
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* description = pango_font_description_from_string(name.c_str());
  PangoFont* font = pango_font_map_load_font(map, context, description);
  pango_font_description_free(description);
  g_object_unref(context);
  return font;
}

// The ink width cancels out of x, leaving (ascent - descent - advance) / 2. With ascent 16,
// descent 4, advance 20, ink height 18 and y_bearing -16, x is -4 and y is 1 + 16 = 17. y_bearing
// is negative for ink above the baseline, hence the subtraction.
VerticalOffsets FontHelperImpl::verticalOffsets(cairo_scaled_font_t* font, float ascent,
                                                float descent) {
  cairo_text_extents_t e{};
  cairo_scaled_font_text_extents(font, cjkChar, &e);
  const float advance = static_cast<float>(e.x_advance);
  const float inkWidth = static_cast<float>(e.width);
  const float inkHeight = static_cast<float>(e.height);
  VerticalOffsets offsets;
  offsets.x = -descent - (advance - inkWidth) / 2 + (ascent + descent - inkWidth) / 2;
  offsets.y = (advance - inkHeight) / 2 - static_cast<float>(e.y_bearing);
  return offsets;
}

// cairo applies the step added last first: a glyph is moved by tx and ty, then given a quarter
// turn, then scaled by m. The offsets must therefore be in unscaled font units, which is why
// callers divide by xx.
cairo_matrix_t FontHelperImpl::verticalFontMatrix(const cairo_matrix_t& m, double tx, double ty) {
  cairo_matrix_t turned = m;
  cairo_matrix_rotate(&turned, -M_PI / 2);
  cairo_matrix_translate(&turned, tx, ty);
  return turned;
}

// xx must not be zero. With descent 4, line height 20, padding 3, xx 20 and ink of x_bearing 1,
// y_bearing -16, width and height 18, tx is (-5 + 1) / 20 = -0.2. Without a vertical advance ty is
// (16 + 1.5) / 20 = 0.875; a y_advance of 20 makes the pad 20 - 18 = 2 and ty 0.85.
std::pair<double, double> FontHelperImpl::syntheticTranslation(const cairo_text_extents_t& ink,
                                                               float descent, float lineHeight,
                                                               float padding, double xx) {
  const double tx = (-(descent + ink.x_bearing) + (lineHeight - ink.width) / 2) / xx;
  const double pad = ink.y_advance != 0 ? ink.y_advance - ink.height : padding;
  const double ty = -(ink.y_bearing - pad / 2) / xx;
  return {tx, ty};
}

float FontHelperImpl::inkCentre(float boundsX, float boundsWidth) {
  return boundsX + boundsWidth / 2;
}

// Gives a run's last character an expansion opportunity if it is an ideograph or symbol but not
// punctuation. A run of one character gets none.
void FontHelperImpl::expandAfterLastIdeograph(const UChar* characters, unsigned index,
                                              unsigned length, float expansionPerOpportunity,
                                              float& expansionLeft, bool& afterExpansion,
                                              float& width, float* lastAdvance) {
  if (!characters || length <= 1 || index != length - 1) return;
  const int c = characters[index];
  if (!Font::isCJKIdeographOrSymbol(c) || Font::isCJKPunctuation(c)) return;
  // The tolerance absorbs rounding from earlier subtractions: 2.9996 left still pays for an
  // opportunity of 3, and expansionLeft may end slightly below zero.
  if (expansionLeft < expansionPerOpportunity &&
      std::fabs(expansionLeft - expansionPerOpportunity) >= 0.001f)
    return;
  expansionLeft -= expansionPerOpportunity;
  width += expansionPerOpportunity;
  if (lastAdvance) *lastAdvance += expansionPerOpportunity;
  afterExpansion = true;
}

// The first number changes the glyph already in the buffer, the second only the width. For {-10,
// 0} and a width of 20, the last advance shrinks by 10, collapsedBefore becomes 10 and the width
// 10. Without glyphs only the width changes, by the same sum.
void FontHelperImpl::applyCollapsing(std::pair<float, float> change, CollapsingGlyphs* glyphs,
                                     float& width, float& collapsedBefore) {
  const auto [before, after] = change;
  if (before != 0 && glyphs) {
    // At the start of a run there is no earlier glyph, so a space is added to carry the change.
    if (glyphs->isEmpty()) glyphs->addIdeographicSpace();
    glyphs->changeLastAdvance(before);
    collapsedBefore = -before;
  }
  width = width + before + after;
}

// The slots over the engine's font, glyph and width objects.

namespace {

// The engine's glyph buffer as collapsing changes it: the ideographic space
// comes from the iterator's font, so a run that starts with a collapsing
// character has a glyph to shrink.
class BufferGlyphs : public CollapsingGlyphs {
 public:
  BufferGlyphs(GlyphBuffer* buffer, const WidthIterator* it, const SimpleFontData* font)
      : buffer_(buffer), it_(it), font_(font) {}
  bool isEmpty() const override { return buffer_->isEmpty(); }
  void addIdeographicSpace() override {
    // Without an iterator or its font, the space comes from the font given to the constructor.
    const SimpleFontData* data =
        it_ && it_->font() ? it_->font()->fontDataForCharacter(0x3000) : font_;
    // The space enters with advance 0, so the change that follows is its whole advance and the
    // width total stays in step.
    buffer_->add(data ? data->glyphForCharacter(0x3000) : 0, data, 0);
  }
  void changeLastAdvance(float delta) override { buffer_->expandLastAdvance(delta); }

 private:
  // All three pointers are borrowed and must outlive this object, which ProcessCollapsing keeps
  // for one call.
  GlyphBuffer* buffer_;
  const WidthIterator* it_;
  const SimpleFontData* font_;
};

}  // namespace

void FontHelperImpl::ProcessExpansion(const UChar* characters, unsigned index, unsigned length,
                                      float expansionPerOpportunity, float& expansionLeft,
                                      bool& afterExpansion, float& width,
                                      GlyphBuffer* buffer) const {
  // Must start at 0, since expandAfterLastIdeograph adds to it; it then holds just what the last
  // glyph in the buffer has to grow by.
  float added = 0;
  expandAfterLastIdeograph(characters, index, length, expansionPerOpportunity, expansionLeft,
                           afterExpansion, width, &added);
  if (buffer && added != 0) buffer->expandLastAdvance(added);
}

// Leaves the turned matrix set on cr, so restoring the earlier one is up to the caller. Horizontal
// fonts leave cr untouched.
void FontHelperImpl::FontGlyphsProcess(cairo_t* cr, const SimpleFontData* font,
                                       cairo_glyph_t* glyphs, int glyphCount) {
  if (!cr || !font || !font->platformOrientationVertical()) return;
  cairo_matrix_t m;
  cairo_get_font_matrix(cr, &m);
  // A degenerate matrix has no scale to divide the offsets by.
  if (m.xx == 0) return;
  double tx = 0, ty = 0;
  if (font->syntheticVerticalMetrics()) {
    // Stays all zero without glyphs, and the translation then uses the padding instead of a
    // vertical advance.
    cairo_text_extents_t ink{};
    if (glyphs && glyphCount > 0) cairo_glyph_extents(cr, glyphs, glyphCount, &ink);
    const FontMetrics& metrics = font->fontMetrics();
    std::tie(tx, ty) =
        syntheticTranslation(ink, static_cast<float>(metrics.descent),
                             static_cast<float>(metrics.lineSpacing()), PaddingProcess(font), m.xx);
  } else {
    // Stored offsets are in scaled units: 10 at a scale of 20 becomes 0.5 in the glyph's own
    // space.
    tx = font->verticalOffsetX() / m.xx;
    ty = font->verticalOffsetY() / m.xx;
  }
  const cairo_matrix_t turned = verticalFontMatrix(m, tx, ty);
  cairo_set_font_matrix(cr, &turned);
}

bool FontHelperImpl::FontProcess(const SimpleFontData* font, unsigned short glyph, float& centre) {
  FloatRect bounds;
  if (font && glyph != font->zeroWidthSpaceGlyph()) {
    // A cached entry with a negative width does not count as measured; it is measured again and
    // overwritten.
    if (const FloatRect* known = font->glyphBounds().find(glyph); known && known->width >= 0) {
      bounds = *known;
    } else {
      bounds = font->platformBoundsForGlyph(glyph);
      font->glyphBounds().set(glyph, bounds);
    }
  }
  centre = inkCentre(bounds.x, bounds.width);
  return true;
}

// Reads the ascent as the limit for the cap height, so the ascent must be filled in before this
// call.
void FontHelperImpl::SimpleFontDataPreProcess(const FontPlatformData& platform,
                                              cairo_text_extents_t* extents, FontMetrics* metrics) {
  (void)extents;
  if (!metrics || !platform.scaledFont()) return;
  metrics->capHeight = capHeight(platform.scaledFont(), static_cast<float>(metrics->ascent));
}

// The uniform advance comes first, so a full-width character gets it whatever its glyph.
float FontHelperImpl::SimpleFontDataWidth(const SimpleFontData* font, int c,
                                          unsigned short glyph) const {
  if (!font) return 0;
  if (auto advance = fullWidthAdvance(c, font->getCJKWidth(), font->platformOrientationVertical(),
                                      hookLanguageOptions()))
    return *advance;
  // Glyph 0 is kept out of this test, so a missing glyph is not given zero width when the font's
  // zero-width space glyph is 0 too.
  if (glyph && glyph == font->zeroWidthSpaceGlyph()) return 0;
  return font->widthForGlyph(glyph);
}

void FontHelperImpl::SimpleFontDataProcess(SimpleFontData* font, cairo_font_extents_t* extents) {
  (void)extents;
  if (!font) return;
  cairo_scaled_font_t* scaled = font->platformData().scaledFont();
  const bool vertical = font->platformOrientationVertical();
  // Done before the vertical test because horizontal text uses the uniform advance as well.
  // cjkWidth takes and releases its own lock on the face before the one below is taken.
  font->setCJKWidth(cjkWidth(scaled, vertical, font->isCustomFont(), hookLanguageOptions()));
  if (!vertical) return;
  LockedFace locked(scaled);
  if (!locked.face()) return;
  const bool has = hasVerticalGlyphs(locked.face(), locked.face()->family_name);
  font->setHasVerticalGlyphs(has);
  if (has) {
    PangoFont* pango = loadPangoFont(locked.face());
    font->setPangoFont(pango);
    if (pango) g_object_unref(pango);  // the font data keeps its own reference
  }
  // The offsets depend on ascent and descent, so the font's metrics must be final by now.
  const FontMetrics& metrics = font->fontMetrics();
  const VerticalOffsets offsets = verticalOffsets(scaled, static_cast<float>(metrics.ascent),
                                                  static_cast<float>(metrics.descent));
  font->setVerticalOffsets(offsets.x, offsets.y);
}

// Custom fonts keep their widths. The language options decide the change, and applyCollapsing
// carries it out on the buffer and the width.
void FontHelperImpl::ProcessCollapsing(WidthIterator* it, int c, int index, unsigned clusterLength,
                                       GlyphBuffer* buffer, const SimpleFontData* font,
                                       float& width, float& collapsedBefore,
                                       const LanguageOptions* documentOptions) const {
  if (!font || font->isCustomFont()) return;
  const LanguageOptions& options = hookLanguageOptions(documentOptions);
  const auto change =
      options.adjustWidth(c, it, index, clusterLength, width, const_cast<SimpleFontData*>(font));
  // Built even when buffer is null, but passed on only when there is one, so its methods never
  // meet a null buffer.
  BufferGlyphs glyphs(buffer, it, font);
  applyCollapsing(change, buffer ? &glyphs : nullptr, width, collapsedBefore);
}

// Without a font this returns the same minimum that paddingForSize keeps to.
float FontHelperImpl::PaddingProcess(const SimpleFontData* font) const {
  return font ? paddingForSize(font->size()) : 1.0f;
}

}  // namespace WebCore
