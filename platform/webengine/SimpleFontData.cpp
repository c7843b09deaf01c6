#include "platform/webengine/SimpleFontData.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/WebKitExtension.h"

namespace WebCore {

namespace {

// Pango's HarfBuzz fonts are scaled to the pixel size times this.
constexpr float kHbUnitsPerPixel = PANGO_SCALE;

// FreeType's load flags for the hinting that the system's font
// configuration gives the face at its size (the engine draws unhinted, so
// the font's own pattern says none).
FT_Int32 configuredLoadFlags(PangoFcFont* font) {
  FcBool hinting = FcTrue, autohint = FcFalse;
  int style = FC_HINT_FULL;
  FcPattern* own = pango_fc_font_get_pattern(font);
  FcPattern* query = own ? FcPatternCreate() : nullptr;
  if (query) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(own, FC_FAMILY, 0, &family) == FcResultMatch)
      FcPatternAddString(query, FC_FAMILY, family);
    for (const char* property : {FC_WEIGHT, FC_SLANT, FC_WIDTH}) {
      int value = 0;
      if (FcPatternGetInteger(own, property, 0, &value) == FcResultMatch)
        FcPatternAddInteger(query, property, value);
    }
    double size = 0;
    if (FcPatternGetDouble(own, FC_PIXEL_SIZE, 0, &size) == FcResultMatch)
      FcPatternAddDouble(query, FC_PIXEL_SIZE, size);
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, query, &result)) {
      FcPatternGetBool(match, FC_HINTING, 0, &hinting);
      FcPatternGetInteger(match, FC_HINT_STYLE, 0, &style);
      FcPatternGetBool(match, FC_AUTOHINT, 0, &autohint);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(query);
  }
  FT_Int32 flags = FT_LOAD_NO_BITMAP;
  if (!hinting || style == FC_HINT_NONE) return flags | FT_LOAD_NO_HINTING;
  flags |= style == FC_HINT_SLIGHT ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL;
  return autohint ? flags | FT_LOAD_FORCE_AUTOHINT : flags;
}

// The x-height as browsers on this system read it: the font's own (its
// OS/2 table) when it gives one, else the top of the outline of its "x"
// hinted as the face's configuration says, which slight hinting puts on a
// whole pixel (9 px for DejaVu Sans at 16 px, where the outline's top is
// 8.75). 0 when neither can be read.
float xHeightOf(PangoFont* font, hb_font_t* hb, Glyph x) {
  hb_position_t own = 0;
  if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_X_HEIGHT, &own) && own > 0)
    return own / kHbUnitsPerPixel;
  if (!x || !PANGO_IS_FC_FONT(font)) return 0;
  auto* fc = PANGO_FC_FONT(font);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  FT_Face face = pango_fc_font_lock_face(fc);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!face) return 0;
  float top = 0;
  if (FT_Load_Glyph(face, x, configuredLoadFlags(fc)) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    top = box.yMax / 64.0f;
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  pango_fc_font_unlock_face(fc);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return top;
}

// The face's OS/2 typographic ascender's share of its ascender and
// descender; false when the table is missing or gives nothing usable.
bool typoAscentShare(hb_face_t* face, float& share) {
  hb_blob_t* blob = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
  unsigned length = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &length));
  bool found = false;
  if (data && length >= 72) {
    const int ascender = int16_t((data[68] << 8) | data[69]);
    const int descender = int16_t((data[70] << 8) | data[71]);
    const int height = ascender + std::abs(descender);
    if (ascender > 0 && height > 0) {
      share = float(ascender) / height;
      found = true;
    }
  }
  hb_blob_destroy(blob);
  return found;
}

}  // namespace

FontPlatformData::FontPlatformData(PangoFont* font, float size, bool vertical, bool custom)
    : font_(font), size_(size), vertical_(vertical), custom_(custom) {
  if (font_) {
    g_object_ref(font_);
    scaled_ = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font_));
    if (scaled_) cairo_scaled_font_reference(scaled_);
    // A face that fontconfig emboldens or slants is described with the
    // weight or style it stands in for.
    PangoFontDescription* face = pango_font_describe(font_);
    drawnWeight_ = pango_font_description_get_weight(face);
    drawsSlanted_ = pango_font_description_get_style(face) != PANGO_STYLE_NORMAL;
    pango_font_description_free(face);
  }
}

FontPlatformData::FontPlatformData(const FontPlatformData& other) {
  *this = other;
}

FontPlatformData& FontPlatformData::operator=(const FontPlatformData& other) {
  if (this == &other) return *this;
  release();
  font_ = other.font_;
  scaled_ = other.scaled_;
  size_ = other.size_;
  vertical_ = other.vertical_;
  custom_ = other.custom_;
  drawnWeight_ = other.drawnWeight_;
  drawsSlanted_ = other.drawsSlanted_;
  if (font_) g_object_ref(font_);
  if (scaled_) cairo_scaled_font_reference(scaled_);
  return *this;
}

FontPlatformData::~FontPlatformData() {
  release();
}

void FontPlatformData::release() {
  if (scaled_) cairo_scaled_font_destroy(scaled_);
  if (font_) g_object_unref(font_);
  scaled_ = nullptr;
  font_ = nullptr;
}

SimpleFontData::SimpleFontData(const FontPlatformData& data) : platform_(data) {
  initMetrics();
  FontHelper* hook = staticFontHelper();
  if (hook && platform_.scaledFont()) {
    cairo_text_extents_t text{};
    cairo_font_extents_t font{};
    cairo_scaled_font_extents(platform_.scaledFont(), &font);
    hook->SimpleFontDataPreProcess(platform_, &text, &metrics_);
    hook->SimpleFontDataProcess(this, &font);
  }
}

SimpleFontData::~SimpleFontData() {
  if (pangoFont_) g_object_unref(pangoFont_);
}

void SimpleFontData::setPangoFont(PangoFont* font) {
  if (font) g_object_ref(font);
  if (pangoFont_) g_object_unref(pangoFont_);
  pangoFont_ = font;
}

void SimpleFontData::initMetrics() {
  hb_font_t* hb = platform_.font() ? pango_font_get_hb_font(platform_.font()) : nullptr;
  if (!hb) {
    metrics_.ascent = static_cast<int>(std::lround(platform_.size() * 0.8f));
    metrics_.descent = static_cast<int>(std::lround(platform_.size() * 0.2f));
    return;
  }
  hb_font_extents_t extents{};
  hb_font_get_h_extents(hb, &extents);
  // The face is loaded at the size cut to 64ths of a pixel (which its
  // glyphs are measured at); its ascent and descent are those of the size
  // itself, from the face's own units, as browsers round them (at 26.4px
  // the ascent is 24.505: 25, where the cut size's was 24.496: 24).
  hb_font_t* design = hb_font_create(hb_font_get_face(hb));
  unsigned coordCount = 0;
  const int* coords = hb_font_get_var_coords_normalized(hb, &coordCount);
  if (coordCount) hb_font_set_var_coords_normalized(design, coords, coordCount);
  hb_font_extents_t units{};
  const unsigned upem = hb_face_get_upem(hb_font_get_face(hb));
  if (hb_font_get_h_extents(design, &units) && upem && platform_.size() > 0) {
    metrics_.floatAscent = static_cast<float>(double(units.ascender) * platform_.size() / upem);
    metrics_.floatDescent = static_cast<float>(-double(units.descender) * platform_.size() / upem);
  } else {
    metrics_.floatAscent = extents.ascender / kHbUnitsPerPixel;
    metrics_.floatDescent = -extents.descender / kHbUnitsPerPixel;
  }
  hb_position_t underlineSize = 0, underlineOffset = 0;
  if (upem && platform_.size() > 0 &&
      hb_ot_metrics_get_position(design, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &underlineSize) &&
      hb_ot_metrics_get_position(design, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &underlineOffset) &&
      underlineSize > 0) {
    metrics_.underlineThickness =
        static_cast<float>(double(underlineSize) * platform_.size() / upem);
    metrics_.underlinePosition =
        static_cast<float>(-double(underlineOffset) * platform_.size() / upem);
  }
  hb_font_destroy(design);
  metrics_.ascent = static_cast<int>(std::lround(metrics_.floatAscent));
  metrics_.descent = static_cast<int>(std::lround(metrics_.floatDescent));
  metrics_.lineGap = static_cast<int>(std::lround(extents.line_gap / kHbUnitsPerPixel));
  const float height = metrics_.floatAscent + metrics_.floatDescent;
  if (!typoAscentShare(hb_font_get_face(hb), emAscentShare_) && height > 0 &&
      metrics_.floatAscent >= 0 && metrics_.floatAscent <= height)
    emAscentShare_ = metrics_.floatAscent / height;
  const Glyph x = glyphForCharacter('x');
  metrics_.xHeight = xHeightOf(platform_.font(), hb, x);
  if (!(metrics_.xHeight > 0)) metrics_.xHeight = x ? -platformBoundsForGlyph(x).y : 0;
  if (!(metrics_.xHeight > 0)) metrics_.xHeight = metrics_.ascent * 0.56f;
  metrics_.capHeight = metrics_.ascent;
  spaceGlyph_ = glyphForCharacter(' ');
  zeroWidthSpaceGlyph_ = glyphForCharacter(0x200B);
  spaceWidth_ = spaceGlyph_ ? platformWidthForGlyph(spaceGlyph_) : platform_.size() / 4;
}

Glyph SimpleFontData::glyphForCharacter(int character) const {
  hb_font_t* hb = platform_.font() ? pango_font_get_hb_font(platform_.font()) : nullptr;
  hb_codepoint_t glyph = 0;
  if (!hb || !hb_font_get_nominal_glyph(hb, static_cast<hb_codepoint_t>(character), &glyph))
    return 0;
  return glyph > 0xFFFF ? 0 : static_cast<Glyph>(glyph);
}

float SimpleFontData::platformWidthForGlyph(Glyph glyph) const {
  hb_font_t* hb = platform_.font() ? pango_font_get_hb_font(platform_.font()) : nullptr;
  if (!hb) return 0;
  return hb_font_get_glyph_h_advance(hb, glyph) / kHbUnitsPerPixel;
}

FloatRect SimpleFontData::platformBoundsForGlyph(Glyph glyph) const {
  hb_font_t* hb = platform_.font() ? pango_font_get_hb_font(platform_.font()) : nullptr;
  hb_glyph_extents_t e{};
  if (!hb || !hb_font_get_glyph_extents(hb, glyph, &e)) return {};
  // HarfBuzz's y grows upwards; ours downwards from the baseline.
  return {e.x_bearing / kHbUnitsPerPixel, -e.y_bearing / kHbUnitsPerPixel,
          e.width / kHbUnitsPerPixel, -e.height / kHbUnitsPerPixel};
}

Glyph SimpleFontData::verticalGlyphForCharacter(int character) const {
  if (auto it = verticalForms_.find(character); it != verticalForms_.end()) return it->second;
  Glyph result = glyphForCharacter(character);
  hb_font_t* hb = platform_.font() ? pango_font_get_hb_font(platform_.font()) : nullptr;
  if (hb && result) {
    // Shaped down a line, HarfBuzz applies the font's vertical forms.
    hb_buffer_t* buffer = hb_buffer_create();
    const uint32_t c = static_cast<uint32_t>(character);
    hb_buffer_add_utf32(buffer, &c, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    if (count == 1 && info[0].codepoint && info[0].codepoint <= 0xFFFF)
      result = static_cast<Glyph>(info[0].codepoint);
    hb_buffer_destroy(buffer);
  }
  verticalForms_[character] = result;
  return result;
}

float SimpleFontData::verticalAdvanceForGlyph(Glyph glyph) const {
  hb_font_t* hb = platform_.font() ? pango_font_get_hb_font(platform_.font()) : nullptr;
  if (!hb) return static_cast<float>(metrics_.height());
  // A font without vertical metrics gets its (whole-pixel) ascent and
  // descent; HarfBuzz's advances down a line are negative (its y grows
  // upwards).
  hb_blob_t* vmtx = hb_face_reference_table(hb_font_get_face(hb), HB_TAG('v', 'm', 't', 'x'));
  const bool hasVerticalMetrics = hb_blob_get_length(vmtx) > 0;
  hb_blob_destroy(vmtx);
  if (!hasVerticalMetrics) return static_cast<float>(metrics_.height());
  const float advance = -hb_font_get_glyph_v_advance(hb, glyph) / kHbUnitsPerPixel;
  // Down a line a glyph advances by its vertical metrics at the font's size
  // cut to hundredths, not to the 64ths of a pixel that the face is loaded
  // at, as browsers measure it (an ideograph at 20.8 px advances 20.8 px,
  // not 20.797; at 14 pt 18.66 px).
  int xScale = 0, yScale = 0;
  hb_font_get_scale(hb, &xScale, &yScale);
  const float size = std::floor(platform_.size() * 100.0f) / 100.0f;
  if (yScale <= 0 || !(size > 0)) return advance;
  return static_cast<float>(double(advance) * size * kHbUnitsPerPixel / yScale);
}

float SimpleFontData::widthForGlyph(Glyph glyph) const {
  if (const float* known = widths_.find(glyph); known && *known >= 0) return *known;
  const float width = platformWidthForGlyph(glyph);
  widths_.set(glyph, width);
  return width;
}

EmBoxInsets::EmBoxInsets(const FontMetrics& primary, bool central)
    : ascent_(central ? (primary.ascent + primary.descent) / 2.0f : float(primary.ascent)),
      descent_(central ? ascent_ : float(primary.descent)),
      central_(central) {}

void EmBoxInsets::add(const SimpleFontData& face) {
  // Sizes and em boxes on the layout grid of 1/64 px.
  const float em = std::round(face.size() * 64) / 64;
  const float emAscent =
      central_ ? em - std::trunc(em * 32) / 64 : std::round(face.emAscentShare() * em * 64) / 64;
  const float over = std::floor(std::max(0.0f, ascent_ - emAscent));
  const float under = std::floor(std::max(0.0f, descent_ - (em - emAscent)));
  over_ = any_ ? std::min(over_, over) : over;
  under_ = any_ ? std::min(under_, under) : under;
  any_ = true;
}

}  // namespace WebCore
