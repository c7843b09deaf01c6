#include "hooks/FontHelperImpl.h"

#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>
#include <harfbuzz/hb-ft.h>
#include <harfbuzz/hb-ot.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "hooks/FontCharacterClasses.h"

namespace WebCore {

const char cjkChar[] = "\xE4\xBA\xBA";  // U+4EBA

namespace {

constexpr UChar32 kCJKReference = 0x4EBA;

// A face locked for the call, unlocked on the way out.
class LockedFace {
 public:
  explicit LockedFace(cairo_scaled_font_t* font)
      : font_(font), face_(font ? cairo_ft_scaled_font_lock_face(font) : nullptr) {}
  ~LockedFace() {
    if (face_) cairo_ft_scaled_font_unlock_face(font_);
  }
  LockedFace(const LockedFace&) = delete;
  LockedFace& operator=(const LockedFace&) = delete;
  FT_Face face() const { return face_; }

 private:
  cairo_scaled_font_t* font_;
  FT_Face face_;
};

bool hasGsubFeature(hb_face_t* face, unsigned script, hb_tag_t feature) {
  unsigned index = 0;
  return hb_ot_layout_language_find_feature(face, HB_OT_TAG_GSUB, script,
                                            HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX, feature, &index);
}

}  // namespace

bool FontHelperImpl::CJKPreProcess(int c) const {
  return (isCJKIdeographOrSymbol(c) && !isExcludedCJK(c)) || isFullwidthUprightGlyph(c);
}

bool FontHelperImpl::FontPreProcess(int c) const {
  return !isBracketOrStop(c);
}

void FontHelperImpl::TextOrientationProcess(int c, TextOrientation& orientation) const {
  if (isProportionalUprightChar(c)) orientation = TextOrientationUpright;
}

float FontHelperImpl::paddingForSize(float size) {
  return std::max(0.15f * size, 1.0f);
}

float FontHelperImpl::capHeight(cairo_scaled_font_t* font, float ascent) {
  cairo_text_extents_t extents{};
  cairo_scaled_font_text_extents(font, "Mbdfhklt", &extents);
  return std::min(static_cast<float>(extents.height), ascent);
}

float FontHelperImpl::cjkWidth(cairo_scaled_font_t* font, bool vertical, bool custom,
                               const LanguageOptions& options) {
  LockedFace locked(font);
  if (!locked.face() || custom) return 0;
  const FT_UInt glyph = FcFreeTypeCharIndex(locked.face(), kCJKReference);
  if (!glyph) return 0;
  cairo_glyph_t reference = {glyph, 0, 0};
  cairo_text_extents_t extents{};
  cairo_scaled_font_glyph_extents(font, &reference, 1, &extents);
  float width = static_cast<float>(extents.x_advance);
  if (vertical) width *= options.adjustCJKAdvanceWidth();
  return width;
}

std::optional<float> FontHelperImpl::fullWidthAdvance(int c, float cjkWidth, bool vertical,
                                                      const LanguageOptions& options) {
  if (cjkWidth == 0 || !isFullWidthCJK(c)) return std::nullopt;
  if (vertical && options.revertCJKAdvanceWidth(c))
    return cjkWidth / options.adjustCJKAdvanceWidth();
  return cjkWidth;
}

bool FontHelperImpl::hasVerticalGlyphs(FT_Face face, const char* family) {
  if (!face) return false;
  if (family && (!std::strcmp(family, "Norvan Serif LT") || !std::strcmp(family, "Palatino")))
    return false;
  hb_face_t* hbFace = hb_ft_face_create_referenced(face);
  unsigned script = 0;
  if (!hb_ot_layout_table_find_script(hbFace, HB_OT_TAG_GSUB, HB_TAG('D', 'F', 'L', 'T'), &script))
    script = 1;
  const bool found = hasGsubFeature(hbFace, script, HB_TAG('v', 'e', 'r', 't')) ||
                     hasGsubFeature(hbFace, script, HB_TAG('v', 'r', 't', '2'));
  hb_face_destroy(hbFace);
  return found;
}

PangoFont* FontHelperImpl::loadPangoFont(FT_Face face) {
  if (!face || !face->family_name) return nullptr;
  std::string name = face->family_name;
  if (face->style_name) name += std::string(" ") + face->style_name;
  PangoFontMap* map = pango_ft2_font_map_new();
  if (!map) return nullptr;
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* description = pango_font_description_from_string(name.c_str());
  PangoFont* font = pango_font_map_load_font(map, context, description);
  pango_font_description_free(description);
  g_object_unref(context);
  g_object_unref(map);
  return font;
}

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

cairo_matrix_t FontHelperImpl::verticalFontMatrix(const cairo_matrix_t& m, double tx, double ty) {
  cairo_matrix_t turned = m;
  cairo_matrix_rotate(&turned, -M_PI / 2);
  cairo_matrix_translate(&turned, tx, ty);
  return turned;
}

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

void FontHelperImpl::expandAfterLastIdeograph(const UChar* characters, unsigned index,
                                              unsigned length, float expansionPerOpportunity,
                                              float& expansionLeft, bool& afterExpansion,
                                              float& width, float* lastAdvance) {
  if (!characters || length <= 1 || index != length - 1) return;
  const int c = characters[index];
  if (!isCJKIdeographOrSymbol(c) || isCJKPunctuation(c)) return;
  if (expansionLeft < expansionPerOpportunity &&
      std::fabs(expansionLeft - expansionPerOpportunity) >= 0.001f)
    return;
  expansionLeft -= expansionPerOpportunity;
  width += expansionPerOpportunity;
  if (lastAdvance) *lastAdvance += expansionPerOpportunity;
  afterExpansion = true;
}

void FontHelperImpl::applyCollapsing(std::pair<float, float> change, CollapsingGlyphs* glyphs,
                                     float& width, float& collapsedBefore) {
  const auto [before, after] = change;
  if (before != 0 && glyphs) {
    if (glyphs->isEmpty()) glyphs->addIdeographicSpace();
    glyphs->changeLastAdvance(before);
    collapsedBefore = -before;
  }
  width = width + before + after;
}

}  // namespace WebCore
