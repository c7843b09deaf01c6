#include "platform/webengine/TextShaper.h"

#include <pango/pangocairo.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>

#include "platform/webengine/FontCache.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/WebKitExtension.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

namespace {

// UTF-8 of a UTF-16 text and, for each byte, the unit it came from.
struct Utf8Text {
  std::string bytes;
  std::vector<unsigned> unitOfByte;
  std::vector<unsigned> unitOfChar;  // per code point
};

Utf8Text toUtf8Indexed(std::u16string_view text) {
  Utf8Text out;
  out.bytes.reserve(text.size() * 2);
  for (unsigned i = 0; i < text.size();) {
    const unsigned start = i;
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    if (U_IS_SURROGATE(c) || c == 0) c = 0xFFFD;
    char buf[4];
    int n = 0;
    if (c < 0x80) {
      buf[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      buf[n++] = static_cast<char>(0xC0 | (c >> 6));
      buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      buf[n++] = static_cast<char>(0xE0 | (c >> 12));
      buf[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      buf[n++] = static_cast<char>(0xF0 | (c >> 18));
      buf[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      buf[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    out.bytes.append(buf, n);
    out.unitOfByte.insert(out.unitOfByte.end(), n, start);
    out.unitOfChar.push_back(start);
  }
  out.unitOfByte.push_back(static_cast<unsigned>(text.size()));
  out.unitOfChar.push_back(static_cast<unsigned>(text.size()));
  return out;
}

bool isSimpleScript(PangoScript script) {
  switch (script) {
    case PANGO_SCRIPT_COMMON:
    case PANGO_SCRIPT_INHERITED:
    case PANGO_SCRIPT_LATIN:
    case PANGO_SCRIPT_GREEK:
    case PANGO_SCRIPT_CYRILLIC:
    case PANGO_SCRIPT_HAN:
    case PANGO_SCRIPT_HIRAGANA:
    case PANGO_SCRIPT_KATAKANA:
    case PANGO_SCRIPT_BOPOMOFO:
    case PANGO_SCRIPT_HANGUL:
      return true;
    default:
      return false;
  }
}

// The glyphs of one item, shaped with the item's font.
PangoGlyphString* shapeItem(const Utf8Text& utf8, PangoItem* item) {
  PangoGlyphString* glyphs = pango_glyph_string_new();
  pango_shape_full(utf8.bytes.data() + item->offset, item->length, utf8.bytes.data(),
                   static_cast<int>(utf8.bytes.size()), &item->analysis, glyphs);
  return glyphs;
}

}  // namespace

float ShapedText::width(unsigned from, unsigned to) const {
  float w = 0;
  to = std::min<unsigned>(to, static_cast<unsigned>(advances.size()));
  for (unsigned i = from; i < to; ++i) w += advances[i];
  return w;
}

ShapedText shapeText(const Font& font, std::u16string_view text, bool rtl,
                     const LanguageOptions* options) {
  ShapedText out;
  const unsigned n = static_cast<unsigned>(text.size());
  out.advances.assign(n, 0.0f);
  out.fonts.assign(n, font.primaryFont());
  out.levels.assign(n, rtl ? 1 : 0);
  out.complex.assign(n, 0);
  if (!n) return out;
  FontCache& cache = FontCache::singleton();
  const Utf8Text utf8 = toUtf8Indexed(text);
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(font.pangoDescription()));
  GList* items = pango_itemize_with_base_dir(
      cache.context(), rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR, utf8.bytes.data(), 0,
      static_cast<int>(utf8.bytes.size()), attrs, nullptr);
  FontHelper* hook = staticFontHelper();
  const FontDescription& description = font.fontDescription();
  for (GList* l = items; l; l = l->next) {
    PangoItem* item = static_cast<PangoItem*>(l->data);
    const unsigned first = utf8.unitOfByte[item->offset];
    const unsigned end = utf8.unitOfByte[item->offset + item->length];
    const SimpleFontData* data =
        item->analysis.font
            ? cache.fontData(item->analysis.font, description.size, description.vertical,
                             font.primaryFont()->isCustomFont())
            : font.primaryFont();
    const bool simple = isSimpleScript(static_cast<PangoScript>(item->analysis.script)) &&
                        !(item->analysis.level & 1) &&
                        !Font::needsComplexPath(text.substr(first, end - first));
    for (unsigned u = first; u < end; ++u) {
      out.fonts[u] = data;
      out.levels[u] = item->analysis.level;
      out.complex[u] = !simple;
    }
    PangoGlyphString* glyphs = shapeItem(utf8, item);
    if (simple) {
      // Cluster by cluster through the width iterator (the font hook sees
      // each glyph); the shaper's kerning adjusts each cluster.
      TextRun run{text.data() + first, end - first};
      WidthIterator it(&font, run, options);
      it.advance(run.length, nullptr);
      std::vector<float> nominal(end - first, 0.0f);
      for (int g = 0; g < glyphs->num_glyphs; ++g) {
        const unsigned u = utf8.unitOfByte[item->offset + glyphs->log_clusters[g]] - first;
        const float shaped = glyphs->glyphs[g].geometry.width / float(PANGO_SCALE);
        const float plain = data->widthForGlyph(static_cast<Glyph>(glyphs->glyphs[g].glyph));
        nominal[u] += shaped - plain;
      }
      for (unsigned u = 0; u < run.length; ++u) {
        // A kerning pair the shaper applies shows as the difference
        // between the shaped and the plain advance.
        const float kern = std::abs(nominal[u]) < data->size() ? nominal[u] : 0;
        out.advances[first + u] = it.unitWidths()[u] + (it.unitWidths()[u] != 0 ? kern : 0);
      }
    } else {
      for (int g = 0; g < glyphs->num_glyphs; ++g) {
        const unsigned u = utf8.unitOfByte[item->offset + glyphs->log_clusters[g]];
        out.advances[u] += glyphs->glyphs[g].geometry.width / float(PANGO_SCALE);
      }
      if (description.letterSpacing != 0 || description.wordSpacing != 0)
        for (unsigned u = first; u < end; ++u) {
          if (out.advances[u] != 0) out.advances[u] += description.letterSpacing;
          if (text[u] == ' ') out.advances[u] += description.wordSpacing;
        }
    }
    (void)hook;
    pango_glyph_string_free(glyphs);
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  pango_attr_list_unref(attrs);
  return out;
}

std::vector<uint8_t> lineBreakOpportunities(std::u16string_view text) {
  const unsigned n = static_cast<unsigned>(text.size());
  std::vector<uint8_t> out(n + 1, 0);
  if (!n) return out;
  const Utf8Text utf8 = toUtf8Indexed(text);
  const int chars = static_cast<int>(utf8.unitOfChar.size());  // code points + 1
  std::vector<PangoLogAttr> attrs(chars);
  pango_get_log_attrs(utf8.bytes.data(), static_cast<int>(utf8.bytes.size()), -1,
                      pango_language_from_string("en"), attrs.data(), chars);
  for (int c = 1; c < chars - 1; ++c) {
    const unsigned u = utf8.unitOfChar[c];
    if (attrs[c].is_mandatory_break)
      out[u] = 2;
    else if (attrs[c].is_line_break)
      out[u] = 1;
  }
  return out;
}

bool hasRightToLeft(std::u16string_view text, bool rtl) {
  if (rtl) return true;
  for (UChar c : text)
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF) || c == 0x200F || c == 0x202B || c == 0x202E)
      return true;
  return false;
}

}  // namespace WebCore
