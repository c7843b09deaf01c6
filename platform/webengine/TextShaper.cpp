#include "platform/webengine/TextShaper.h"

#include <hb.h>
#include <pango/pangocairo.h>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/ShapeCache.h"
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

// The script codes of an analysed item are GLib's Unicode scripts, which
// run past the values the older PangoScript enumeration names, so the code
// is compared as a number.
bool isSimpleScript(int script) {
  switch (script) {
    case G_UNICODE_SCRIPT_COMMON:
    case G_UNICODE_SCRIPT_INHERITED:
    case G_UNICODE_SCRIPT_LATIN:
    case G_UNICODE_SCRIPT_GREEK:
    case G_UNICODE_SCRIPT_CYRILLIC:
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_BOPOMOFO:
    case G_UNICODE_SCRIPT_HANGUL:
      return true;
    default:
      return false;
  }
}

// The cursive scripts, whose letters join: letter spacing would part
// them, so it spaces only their spaces (as browsers space them).
bool isCursiveScript(int script) {
  switch (script) {
    case G_UNICODE_SCRIPT_ARABIC:
    case G_UNICODE_SCRIPT_SYRIAC:
    case G_UNICODE_SCRIPT_MONGOLIAN:
    case G_UNICODE_SCRIPT_NKO:
    case G_UNICODE_SCRIPT_PHAGS_PA:
    case G_UNICODE_SCRIPT_MANDAIC:
    case G_UNICODE_SCRIPT_HANIFI_ROHINGYA:
      return true;
    default:
      return false;
  }
}

// Punctuation and signs of the cursive scripts are theirs wherever they
// stand (an Arabic comma between Latin letters).
bool ofCursiveScript(UChar32 c) {
  for (UScriptCode code : {USCRIPT_ARABIC, USCRIPT_SYRIAC, USCRIPT_MONGOLIAN, USCRIPT_NKO,
                           USCRIPT_PHAGS_PA, USCRIPT_MANDAIC, USCRIPT_HANIFI_ROHINGYA})
    if (uscript_hasScript(c, code)) return true;
  return false;
}

bool ofCommonScript(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return U_SUCCESS(status) && (script == USCRIPT_COMMON || script == USCRIPT_INHERITED);
}

// The common characters (spaces, dashes, quotation marks, brackets) that
// start the shaped range [from, to) of a paragraph go with the letters
// before the range, as browsers run them, where the shaper gave them the
// script of those after it: lead is how many units they take, afterCursive
// whether the letters before are of a cursive script, and closers the
// units of the brackets in the range that close those opened among them
// (a closing bracket runs with its opening one).
struct LeadingCommons {
  unsigned lead = 0;
  bool afterCursive = false;
  std::vector<unsigned> closers;
};

LeadingCommons leadingCommons(std::u16string_view paragraph, unsigned from, unsigned to) {
  constexpr unsigned kLookBack = 32;
  LeadingCommons out;
  UChar32 before = 0;
  for (unsigned k = from; k > 0 && from - k < kLookBack;) {
    UChar32 c = 0;
    U16_PREV(paragraph.data(), 0, k, c);
    if (!ofCommonScript(c)) {
      before = c;
      break;
    }
  }
  if (!before) return out;
  out.afterCursive = ofCursiveScript(before);
  std::vector<UChar32> open;  // the brackets the leading commons open
  unsigned u = from;
  while (u < to) {
    unsigned next = u;
    UChar32 c = 0;
    U16_NEXT(paragraph.data(), next, to, c);
    if (!ofCommonScript(c)) break;
    if (u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) == U_BPT_OPEN && open.size() < 8)
      open.push_back(u_getBidiPairedBracket(c));
    u = next;
  }
  out.lead = u - from;
  // Their closing brackets, nested brackets of the text after counted.
  std::vector<UChar32> inner;
  while (u < to && !open.empty()) {
    UChar32 c = 0;
    const unsigned at = u;
    U16_NEXT(paragraph.data(), u, to, c);
    const int type = u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE);
    if (type == U_BPT_OPEN) {
      inner.push_back(u_getBidiPairedBracket(c));
    } else if (type == U_BPT_CLOSE) {
      if (!inner.empty() && inner.back() == c) {
        inner.pop_back();
      } else if (open.back() == c) {
        open.pop_back();
        out.closers.push_back(at - from);
      }
    }
  }
  return out;
}

// Letter and word spacing of a complex item's units [first, end): letter
// spacing after each typographic character (a grapheme cluster, a base and
// the signs that join it), on its first unit that has an advance; the
// item's first lead units are spaced as text of another script.
void addComplexSpacing(const FontDescription& description, std::u16string_view text, unsigned first,
                       unsigned end, int script, unsigned lead, ShapedText& out) {
  // A no-break space is a space to both spacings, as in simple text.
  for (unsigned u = first; u < end; ++u)
    if (text[u] == ' ' || text[u] == 0xA0) out.advances[u] += description.wordSpacing;
  if (description.letterSpacing == 0) return;
  const bool cursive = isCursiveScript(script);
  thread_local std::unique_ptr<icu::BreakIterator> clusters;
  if (!clusters) {
    UErrorCode status = U_ZERO_ERROR;
    clusters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) clusters.reset();
  }
  // Signs that other scripts use and the cursive ones do not (an
  // ideographic full stop, a prolonged sound mark) make a run of their own
  // beside cursive letters, which is spaced.
  auto ofScriptsOfItsOwn = [](UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode scripts[8];
    const int n = uscript_getScriptExtensions(c, scripts, 8, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) return true;
    return U_SUCCESS(status) && n >= 1 &&
           (n > 1 || (scripts[0] != USCRIPT_COMMON && scripts[0] != USCRIPT_INHERITED));
  };
  auto space = [&](unsigned from, unsigned to) {
    for (unsigned u = from; u < to; ++u)
      if (out.advances[u] != 0) {
        UChar32 c = 0;
        unsigned at = u;
        U16_NEXT(text.data(), at, end, c);
        if (c == ' ' || c == 0xA0 ||
            (!ofCursiveScript(c) && (!cursive || u < first + lead || ofScriptsOfItsOwn(c))))
          out.advances[u] += description.letterSpacing;
        return;
      }
  };
  if (!clusters) {
    for (unsigned u = first; u < end; ++u) space(u, u + 1);
    return;
  }
  const std::u16string_view piece = text.substr(first, end - first);
  icu::UnicodeString string(false, piece.data(), static_cast<int32_t>(piece.size()));
  clusters->setText(string);
  int32_t from = clusters->first();
  for (int32_t to = clusters->next(); to != icu::BreakIterator::DONE;
       from = to, to = clusters->next())
    space(first + static_cast<unsigned>(from), first + static_cast<unsigned>(to));
  // The string is a view of the caller's text: forget it.
  clusters->setText(icu::UnicodeString());
}

bool sameFace(PangoFont* a, PangoFont* b) {
  PangoFontDescription* da = pango_font_describe(a);
  PangoFontDescription* db = pango_font_describe(b);
  const bool same = pango_font_description_equal(da, db);
  pango_font_description_free(da);
  pango_font_description_free(db);
  return same;
}

// A glyph's advance in pixels, finer than Pango keeps it: Pango rounds each
// advance to 1/1024 px, which over a line's glyphs adds up to more than the
// layout unit (1/64 px) lines are fitted by. The glyph's nominal advance is
// taken again from the font at 64 times its scale, and what the shaper
// added to it (kerning) kept. Sideways glyphs keep Pango's.
class FineAdvances {
 public:
  explicit FineAdvances(const PangoItem* item) {
    PangoFont* font = item->analysis.font;
    hb_ = font && !PANGO_GRAVITY_IS_VERTICAL(item->analysis.gravity) ? pango_font_get_hb_font(font)
                                                                     : nullptr;
    if (hb_) fine_ = fineFont(hb_);
  }
  float operator()(const PangoGlyphInfo& glyph) const {
    const float coarse = glyph.geometry.width / float(PANGO_SCALE);
    if (!fine_ || glyph.glyph == PANGO_GLYPH_EMPTY || (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
      return coarse;
    const hb_position_t nominal = hb_font_get_glyph_h_advance(hb_, glyph.glyph);
    const hb_position_t exact = hb_font_get_glyph_h_advance(fine_, glyph.glyph);
    return coarse + (exact / 64.0f - nominal) / float(PANGO_SCALE);
  }

 private:
  // One finer font per Pango font and thread, kept while the thread lasts.
  static hb_font_t* fineFont(hb_font_t* hb) {
    struct Cache {
      std::map<hb_font_t*, hb_font_t*> fonts;
      ~Cache() {
        for (auto& [coarse, fine] : fonts) hb_font_destroy(fine), hb_font_destroy(coarse);
      }
    };
    thread_local Cache cache;
    if (auto it = cache.fonts.find(hb); it != cache.fonts.end()) return it->second;
    int x = 0, y = 0;
    hb_font_get_scale(hb, &x, &y);
    hb_font_t* fine = nullptr;
    constexpr int kLimit = std::numeric_limits<int>::max() / 64;
    if (x > 0 && x <= kLimit && std::abs(y) <= kLimit && cache.fonts.size() < 4096) {
      fine = hb_font_create(hb_font_get_face(hb));
      hb_font_set_scale(fine, x * 64, y * 64);
      unsigned count = 0;
      const int* coords = hb_font_get_var_coords_normalized(hb, &count);
      if (count) hb_font_set_var_coords_normalized(fine, coords, count);
    }
    cache.fonts.emplace(hb_font_reference(hb), fine);
    return fine;
  }
  hb_font_t* hb_ = nullptr;
  hb_font_t* fine_ = nullptr;
};

// The glyphs of one item, shaped with the item's font.
// (context: the bytes of the text the shaper sees around the item)
PangoGlyphString* shapeItem(const Utf8Text& utf8, PangoItem* item,
                            std::pair<unsigned, unsigned> context) {
  PangoGlyphString* glyphs = pango_glyph_string_new();
  pango_shape_full(utf8.bytes.data() + item->offset, item->length,
                   utf8.bytes.data() + context.first,
                   static_cast<int>(context.second - context.first), &item->analysis, glyphs);
  useMissingGlyphShape(glyphs, item->analysis.font);
  return glyphs;
}

}  // namespace

String smallCapitals(std::u16string_view text, std::vector<uint8_t>* lower, bool all,
                     bool unicase) {
  String upper(text);
  if (lower) lower->assign(text.size(), 0);
  if (unicase) {
    // All but the lower-case letters are drawn small (capitals, digits and
    // signs, as browsers draw them); nothing changes its case.
    if (lower)
      for (size_t i = 0; i < text.size(); ++i)
        if (!U16_IS_SURROGATE(text[i]) && !u_islower(text[i])) (*lower)[i] = 1;
    return upper;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const UChar u = static_cast<UChar>(u_toupper(text[i]));
    if (U16_IS_SURROGATE(text[i])) continue;
    // A combining mark goes with the letter it stands on, in its size (the
    // dot of a Turkish capital I was shaped alone, on a dotted circle).
    if (i > 0 && lower && u == text[i] &&
        u_getIntPropertyValue(text[i], UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_EXTEND) {
      (*lower)[i] = (*lower)[i - 1];
      continue;
    }
    if (u == text[i]) {
      // all-small-caps draws every character small, digits and signs too,
      // those it does not change in runs of their own (2).
      if (all && lower) (*lower)[i] = 2;
      continue;
    }
    upper[i] = u;
    if (lower) (*lower)[i] = 1;
  }
  return upper;
}

namespace {

// Small capitals: lower-case letters (all letters with all-small-caps) as
// capitals of 70 % of the size.
void shapeSmallCaps(const Font& font, std::u16string_view text, bool rtl,
                    const LanguageOptions* options, ShapedText& out) {
  const unsigned n = static_cast<unsigned>(text.size());
  std::vector<uint8_t> lower;
  const String upper = smallCapitals(text, &lower, font.fontDescription().allSmallCaps,
                                     font.fontDescription().unicase);
  FontDescription big = font.fontDescription();
  big.smallCaps = big.allSmallCaps = big.unicase = false;
  FontDescription small = big;
  // Capitals of 70 % of the size, in whole pixels.
  small.size = std::max(1.0f, std::round(small.size * 0.7f));
  // Each run of one case is shaped on its own, in its own size.
  const Font bigFont(big), smallFont(small);
  for (unsigned i = 0; i < n;) {
    unsigned j = i + 1;
    while (j < n && lower[j] == lower[i]) ++j;
    const ShapedText run = shapeText(lower[i] ? smallFont : bigFont,
                                     std::u16string_view(upper).substr(i, j - i), rtl, options);
    for (unsigned k = i; k < j; ++k) {
      out.advances[k] = run.advances[k - i];
      out.fonts[k] = run.fonts[k - i];
      out.levels[k] = run.levels[k - i];
      out.complex[k] = run.complex[k - i];
    }
    i = j;
  }
}

// A fallback item of characters the primary face draws decomposed goes to
// the primary face; true when it went.
bool keepDecomposedInPrimary(PangoItem* item, const Font& font, std::u16string_view units) {
  PangoFont* own = font.primaryFont()->platformData().font();
  if (!item->analysis.font || !own || item->analysis.font == own ||
      !drawsDecomposedInPrimary(font, units))
    return false;
  g_object_unref(item->analysis.font);
  item->analysis.font = PANGO_FONT(g_object_ref(own));
  return true;
}

// A fallback font is taken in its regular face (drawn emboldened or
// slanted as the style asks, with the regular advances), as fallback fonts
// are chosen by character, not by weight: also another face of the primary
// font's family (the bold face drawing Arabic its bold oblique lacks).
void useRegularFallback(PangoItem* item, const Font& font) {
  const FontDescription& description = font.fontDescription();
  FontCache& cache = FontCache::singleton();
  if (item->analysis.font && (description.weight >= 600 || description.italic) &&
      !sameFace(item->analysis.font, font.primaryFont()->platformData().font())) {
    PangoFontDescription* regular = pango_font_describe(item->analysis.font);
    pango_font_description_set_weight(regular, PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(regular, PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(regular, platformFontSize(description.size));
    PangoFont* plain = pango_font_map_load_font(cache.fontMap(), cache.context(), regular);
    pango_font_description_free(regular);
    if (plain && !sameFace(plain, item->analysis.font)) {
      g_object_unref(item->analysis.font);
      item->analysis.font = plain;
    } else if (plain) {
      g_object_unref(plain);
    }
  }
}

// The simple path of one item: cluster by cluster through the width
// iterator (the font hook sees each glyph); the shaper's kerning and
// ligatures then adjust each cluster: a unit keeps what the iterator added
// beyond the plain advance of its character, and a cluster's first unit
// takes the shaped width of the cluster.
void measureSimpleItem(const Font& font, std::u16string_view text, unsigned first, unsigned end,
                       const Utf8Text& utf8, const PangoItem* item, const PangoGlyphString* glyphs,
                       unsigned from, const LanguageOptions* options, ShapedText& out) {
  TextRun run{text.data() + first, end - first};
  WidthIterator it(&font, run, options);
  it.advance(run.length, nullptr);
  std::vector<float> shaped(run.length, 0.0f);
  const FineAdvances advance(item);
  for (int g = 0; g < glyphs->num_glyphs; ++g) {
    const unsigned u = utf8.unitOfByte[item->offset + glyphs->log_clusters[g]] - from - first;
    shaped[u] += advance(glyphs->glyphs[g]);
  }
  for (unsigned u = 0; u < run.length; ++u) {
    const UChar c = run.characters[u];
    float plain = 0;
    if (!U16_IS_TRAIL(c)) {
      UChar32 cp = c;
      if (U16_IS_LEAD(c) && u + 1 < run.length)
        cp = U16_GET_SUPPLEMENTARY(c, run.characters[u + 1]);
      const SimpleFontData* own = font.fontDataForCharacter(cp);
      Glyph g = own->glyphForCharacter(cp);
      if (c == '\t') g = own->spaceGlyph();
      plain = own->widthForGlyph(g);
    }
    const float added = it.unitWidths()[u] - plain;
    out.advances[first + u] = shaped[u] + (it.unitWidths()[u] != 0 || plain != 0 ? added : 0);
  }
}

}  // namespace

float ShapedText::width(unsigned from, unsigned to) const {
  float w = 0;
  to = std::min<unsigned>(to, static_cast<unsigned>(advances.size()));
  for (unsigned i = from; i < to; ++i) w += advances[i];
  return w;
}

void useMissingGlyphShape(PangoGlyphString* glyphs, PangoFont* font) {
  hb_font_t* hb = font ? pango_font_get_hb_font(font) : nullptr;
  if (!glyphs || !hb) return;
  for (int g = 0; g < glyphs->num_glyphs; ++g) {
    PangoGlyphInfo& glyph = glyphs->glyphs[g];
    if (glyph.glyph == PANGO_GLYPH_EMPTY || !(glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) continue;
    const gunichar c = glyph.glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
    // Controls and other invisible characters Pango marks the same way
    // draw nothing and keep their width.
    if (g_unichar_iszerowidth(c) || g_unichar_type(c) == G_UNICODE_CONTROL ||
        g_unichar_type(c) == G_UNICODE_FORMAT)
      continue;
    // The font's advances are in Pango units (its scale is the pixel size
    // times PANGO_SCALE).
    glyph.glyph = 0;
    glyph.geometry.width = static_cast<int>(hb_font_get_glyph_h_advance(hb, 0));
  }
}

namespace {

// Shapes [from, to) of paragraph, which holds the context around it.
ShapedText shapeInContext(const Font& font, std::u16string_view paragraph, unsigned from,
                          unsigned to, bool rtl, const LanguageOptions* options,
                          const BidiShaping* bidi = nullptr);

}  // namespace

void clampBelowNothing(ShapedText& shaped, std::u16string_view units) {
  float total = 0;
  for (size_t i = 0; i < shaped.advances.size() && i < units.size(); ++i)
    if (units[i] != 0xAD) total += shaped.advances[i];
  if (total < 0 && !shaped.advances.empty()) shaped.advances.back() -= total;
}

ShapedText shapeText(const Font& font, std::u16string_view text, bool rtl,
                     const LanguageOptions* options) {
  return shapeText(font, text, 0, static_cast<unsigned>(text.size()), rtl, options);
}

ShapedText shapeText(const Font& font, std::u16string_view paragraph, unsigned from, unsigned to,
                     bool rtl, const LanguageOptions* options, const BidiShaping* bidi) {
  to = std::min<unsigned>(to, static_cast<unsigned>(paragraph.size()));
  from = std::min(from, to);
  // A few units of context on each side are enough for joining and
  // kerning, and keep a long paragraph's cost linear.
  constexpr unsigned kContext = 32;
  unsigned offset = 0;  // where the trimmed paragraph starts
  std::vector<unsigned> trimmedCuts, trimmedIsolations;
  if (from > kContext || paragraph.size() - to > kContext) {
    const unsigned begin = from > kContext ? from - kContext : 0;
    offset = begin;
    const unsigned stop =
        std::min<unsigned>(static_cast<unsigned>(paragraph.size()), to + kContext);
    paragraph = paragraph.substr(begin, stop - begin);
    from -= begin;
    to -= begin;
  }
  // What the bidi controls change, in the trimmed paragraph's units, spelt
  // out for the cache too.
  BidiShaping local;
  std::u16string bidiKey;
  if (bidi) {
    local = *bidi;
    if (local.overrides &&
        std::all_of(local.overrides, local.overrides + (to - from), [](uint8_t o) { return !o; }))
      local.overrides = nullptr;
    auto trim = [&](std::span<const unsigned> at, std::vector<unsigned>& kept) {
      const auto first = std::lower_bound(at.begin(), at.end(), offset);
      const auto last = std::upper_bound(first, at.end(), offset + paragraph.size());
      for (auto c = first; c != last; ++c) kept.push_back(*c - offset);
      return std::span<const unsigned>(kept);
    };
    local.cuts = trim(bidi->cuts, trimmedCuts);
    local.isolations = trim(bidi->isolations, trimmedIsolations);
    bidi = local.overrides || !local.cuts.empty() ? &local : nullptr;
    for (unsigned c : local.cuts)
      bidiKey +=
          {static_cast<char16_t>(c >> 16), static_cast<char16_t>(c & 0xFFFF),
           std::binary_search(local.isolations.begin(), local.isolations.end(), c) ? u'i' : u'c'};
    if (local.overrides) {
      bidiKey += u'o';
      for (unsigned u = 0; u < to - from; ++u) bidiKey += static_cast<char16_t>(local.overrides[u]);
    }
  }
  ShapeCache* cache = ShapeCache::active();
  if (!cache) return shapeInContext(font, paragraph, from, to, rtl, options, bidi);
  if (const ShapedText* known = cache->find(font, paragraph, from, to, rtl, options, bidiKey))
    return *known;
  ShapedText shaped = shapeInContext(font, paragraph, from, to, rtl, options, bidi);
  cache->add(font, paragraph, from, to, rtl, options, shaped, bidiKey);
  return shaped;
}

namespace {

// Splits the items before each unit of [from, ...) where splitsBefore(unit)
// holds (units counted from from).
template <typename SplitsBefore>
GList* splitItems(GList* items, const Utf8Text& utf8, unsigned from, SplitsBefore splitsBefore) {
  for (GList* l = items; l; l = l->next) {
    PangoItem* item = static_cast<PangoItem*>(l->data);
    const unsigned first = utf8.unitOfByte[item->offset] - from;
    const unsigned end = utf8.unitOfByte[item->offset + item->length] - from;
    unsigned cut = first + 1;
    while (cut < end && !splitsBefore(cut)) ++cut;
    if (cut >= end) continue;
    // (The item's first part goes before it; the rest is looked at next.)
    const auto byte = std::lower_bound(utf8.unitOfByte.begin(), utf8.unitOfByte.end(), cut + from);
    const int splitIndex = static_cast<int>(byte - utf8.unitOfByte.begin()) - item->offset;
    if (splitIndex <= 0 || splitIndex >= item->length) continue;
    const int chars = static_cast<int>(
        g_utf8_strlen(utf8.bytes.data() + item->offset, static_cast<gssize>(splitIndex)));
    items = g_list_insert_before(items, l, pango_item_split(item, splitIndex, chars));
    l = l->prev;
  }
  return items;
}

// Parts the items at the bidi cuts and where the override over their units
// changes, and gives each overridden item a level of the override's
// direction.
GList* applyBidi(GList* items, const Utf8Text& utf8, unsigned from, const BidiShaping& bidi) {
  const uint8_t* overrides = bidi.overrides;
  items = splitItems(items, utf8, from, [&](unsigned u) {
    return (overrides && overrides[u] != overrides[u - 1]) ||
           std::binary_search(bidi.cuts.begin(), bidi.cuts.end(), u + from);
  });
  for (GList* l = items; l && overrides; l = l->next) {
    PangoItem* item = static_cast<PangoItem*>(l->data);
    const uint8_t o = overrides[utf8.unitOfByte[item->offset] - from];
    if ((o == 1 && (item->analysis.level & 1)) || (o == 2 && !(item->analysis.level & 1)))
      ++item->analysis.level;
  }
  return items;
}

ShapedText shapeInContext(const Font& font, std::u16string_view paragraph, unsigned from,
                          unsigned to, bool rtl, const LanguageOptions* options,
                          const BidiShaping* bidi) {
  ShapedText out;
  const std::u16string_view text = paragraph.substr(from, to - from);
  const unsigned n = static_cast<unsigned>(text.size());
  out.advances.assign(n, 0.0f);
  out.fonts.assign(n, font.primaryFont());
  out.levels.assign(n, rtl ? 1 : 0);
  out.complex.assign(n, 0);
  if (!n) return out;
  if (font.fontDescription().smallCaps) {
    shapeSmallCaps(font, text, rtl, options, out);
    return out;
  }
  FontCache& cache = FontCache::singleton();
  // The whole paragraph gives the shaper its context (joining forms across
  // element boundaries); only [from, to) is itemised and measured.
  const Utf8Text utf8 = toUtf8Indexed(paragraph);
  const unsigned startByte =
      static_cast<unsigned>(std::lower_bound(utf8.unitOfByte.begin(), utf8.unitOfByte.end(), from) -
                            utf8.unitOfByte.begin());
  const unsigned endByte =
      static_cast<unsigned>(std::lower_bound(utf8.unitOfByte.begin(), utf8.unitOfByte.end(), to) -
                            utf8.unitOfByte.begin());
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(font.pangoDescription()));
  // The language picks the font's forms for it (a Turkish fi is no ligature).
  if (!font.fontDescription().language.empty())
    pango_attr_list_insert(attrs, pango_attr_language_new(pango_language_from_string(
                                      font.fontDescription().language.c_str())));
  const std::string features = textFontFeatures(font.fontDescription());
  if (!features.empty())
    pango_attr_list_insert(attrs, pango_attr_font_features_new(features.c_str()));
  GList* items = pango_itemize_with_base_dir(
      cache.context(), rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR, utf8.bytes.data(),
      static_cast<int>(startByte), static_cast<int>(endByte - startByte), attrs, nullptr);
  if (bidi) items = applyBidi(items, utf8, from, *bidi);
  // The text the shaper sees around an item: up to the isolations about it.
  auto contextOf = [&](const PangoItem* item) {
    std::pair<unsigned, unsigned> context{0, static_cast<unsigned>(utf8.bytes.size())};
    if (!bidi || bidi->isolations.empty()) return context;
    const unsigned first = utf8.unitOfByte[item->offset];
    const unsigned end = utf8.unitOfByte[item->offset + item->length];
    const auto after = std::upper_bound(bidi->isolations.begin(), bidi->isolations.end(), first);
    const auto atOrAfter = std::lower_bound(bidi->isolations.begin(), bidi->isolations.end(), end);
    auto byteOf = [&](unsigned unit) {
      return static_cast<unsigned>(
          std::lower_bound(utf8.unitOfByte.begin(), utf8.unitOfByte.end(), unit) -
          utf8.unitOfByte.begin());
    };
    if (after != bidi->isolations.begin()) context.first = byteOf(*std::prev(after));
    if (atOrAfter != bidi->isolations.end()) context.second = byteOf(*atOrAfter);
    return context;
  };
  const FontDescription& description = font.fontDescription();
  LeadingCommons commons;
  // (Only letter spacing asks which units cursive items took.)
  std::vector<uint8_t> spacedAsCursive(description.letterSpacing != 0 ? n : 0, 0);
  const SimpleFontData* spaceFont = nullptr;  // found when first needed
  for (GList* l = items; l; l = l->next) {
    PangoItem* item = static_cast<PangoItem*>(l->data);
    const unsigned first = utf8.unitOfByte[item->offset] - from;
    const unsigned end = utf8.unitOfByte[item->offset + item->length] - from;
    // Decomposed characters take more glyphs than characters: shaped whole.
    const bool decomposed = keepDecomposedInPrimary(item, font, text.substr(first, end - first));
    useRegularFallback(item, font);
    const SimpleFontData* data =
        item->analysis.font
            ? cache.fontData(item->analysis.font, description.size, description.vertical,
                             font.primaryFont()->isCustomFont())
            : font.primaryFont();
    const bool simple = !decomposed && isSimpleScript(item->analysis.script) &&
                        !(item->analysis.level & 1) &&
                        !Font::needsComplexPath(text.substr(first, end - first));
    for (unsigned u = first; u < end; ++u) {
      out.fonts[u] = data;
      out.levels[u] = item->analysis.level;
      out.complex[u] = !simple;
    }
    PangoGlyphString* glyphs = shapeItem(utf8, item, contextOf(item));
    if (simple) {
      measureSimpleItem(font, text, first, end, utf8, item, glyphs, from, options, out);
    } else {
      const FineAdvances advance(item);
      for (int g = 0; g < glyphs->num_glyphs; ++g) {
        const unsigned u = utf8.unitOfByte[item->offset + glyphs->log_clusters[g]] - from;
        out.advances[u] += advance(glyphs->glyphs[g]);
      }
    }
    // A space among characters of a fallback font (Pango keeps a run's font
    // across its spaces) is the primary font's, when it has one, as browsers
    // take it: the spaces between Arabic words of a Latin font are that
    // font's.
    // (Where the primary font has no space, the first font of the list
    // that has one, as browsers choose a font for each character.)
    if (!spaceFont) {
      spaceFont = font.primaryFont();
      if (!spaceFont->spaceGlyph()) spaceFont = font.fontDataForCharacter(' ');
    }
    // A font without a space of its own drew it as a missing glyph: the
    // space is the other font's whole (with the spacing simple text took).
    const bool ownSpace = data->spaceGlyph() != 0;
    const float spacing = simple ? description.wordSpacing + description.letterSpacing : 0;
    if (data != spaceFont && spaceFont && spaceFont->spaceGlyph())
      for (unsigned u = first; u < end; ++u)
        if ((text[u] == ' ' || text[u] == 0xA0) && (out.advances[u] != 0 || !ownSpace)) {
          out.advances[u] = ownSpace
                                ? out.advances[u] + spaceFont->spaceWidth() - data->spaceWidth()
                                : spaceFont->spaceWidth() + spacing;
          out.fonts[u] = spaceFont;
        }
    const bool cursive = !simple && isCursiveScript(item->analysis.script);
    if (!spacedAsCursive.empty())
      for (unsigned u = first; u < end; ++u) spacedAsCursive[u] = cursive;
    if (first == 0 && description.letterSpacing != 0) commons = leadingCommons(paragraph, from, to);
    if (!simple && (description.letterSpacing != 0 || description.wordSpacing != 0))
      addComplexSpacing(description, text, first, end, item->analysis.script,
                        first == 0 && !commons.afterCursive ? commons.lead : 0, out);
    pango_glyph_string_free(glyphs);
  }
  // Common characters that go with cursive letters before the range take
  // no letter spacing (those of cursive items were given none), and the
  // brackets closing those that go with other letters take it.
  auto respace = [&](unsigned u, bool spaced) {
    if (u < spacedAsCursive.size() && spacedAsCursive[u] == spaced && text[u] != ' ' &&
        text[u] != 0xA0 && out.advances[u] != 0)
      out.advances[u] += spaced ? description.letterSpacing : -description.letterSpacing;
  };
  if (commons.afterCursive)
    for (unsigned u = 0; u < commons.lead; ++u)
      if (!U16_IS_TRAIL(text[u])) respace(u, false);
  for (unsigned u : commons.closers) respace(u, !commons.afterCursive);
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  pango_attr_list_unref(attrs);
  return out;
}

}  // namespace

namespace {

// What a printable ASCII character is to the breaks between two of them.
enum : uint8_t {
  kLetter = 1,
  kDigit = 2,
  kAfterHyphen = 4,     // a break may come before it after a hyphen
  kAfterQuestion = 8,   // ... after a question mark
  kOpening = 16,        // an opening bracket
  kBeforeOpening = 32,  // a break may come after it before an opening bracket
};

constexpr std::array<uint8_t, 0x80> asciiBreakClasses() {
  std::array<uint8_t, 0x80> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = kLetter;
  for (int c = '0'; c <= '9'; ++c) table[c] = kDigit;
  auto mark = [&table](const char* set, uint8_t bit) {
    for (; *set; ++set) table[static_cast<unsigned char>(*set)] |= bit;
  };
  mark("\"#%&'*+-=>@\\^_`|~(<[{", kAfterHyphen);
  mark("#$%&*+-=>@\\^_`|~(<[{", kAfterQuestion);
  mark("(<[{", kOpening);
  mark("!\"#%&)*+,-.:;=>?\\]|}~", kBeforeOpening);
  return table;
}
constexpr std::array<uint8_t, 0x80> kAsciiBreakClasses = asciiBreakClasses();

}  // namespace

namespace {

// ICU's word iterator, or its line break iterator of a mode, of the thread,
// made on first use (null where ICU cannot make it).
icu::BreakIterator* threadBreakIterator(bool words, LineBreakMode mode = {}) {
  // The rules browsers break each mode by, in each language (Other,
  // Chinese, Japanese, Korean): the common ones, or the Chinese and Japanese
  // forms, which ICU keeps for those languages; auto breaks as normal does.
  static constexpr const char* kLocales[4][4] = {
      // auto, normal, strict, loose
      {"en@lb=normal", "en@lb=normal", "en@lb=strict", "en@lb=loose"},
      {"zh@lb=normal", "zh@lb=normal", "zh@lb=strict", "zh@lb=loose"},
      {"en@lb=normal", "ja@lb=normal", "ja@lb=strict", "ja@lb=loose"},
      {"en@lb=normal", "zh@lb=normal", "en@lb=normal", "zh@lb=loose"},
  };
  const unsigned language = static_cast<unsigned>(mode.language) % 4;
  const unsigned rules = static_cast<unsigned>(mode.rules) % 4;
  thread_local std::unique_ptr<icu::BreakIterator> wordIterator, lineIterators[4][4];
  std::unique_ptr<icu::BreakIterator>& iterator =
      words ? wordIterator : lineIterators[language][rules];
  if (!iterator) {
    UErrorCode status = U_ZERO_ERROR;
    if (words)
      iterator.reset(icu::BreakIterator::createWordInstance(icu::Locale("en"), status));
    else
      iterator.reset(
          icu::BreakIterator::createLineInstance(icu::Locale(kLocales[language][rules]), status));
    if (U_FAILURE(status)) iterator.reset();
  }
  return iterator.get();
}

}  // namespace

bool drawsDecomposedInPrimary(const Font& font, std::u16string_view text) {
  const SimpleFontData* primary = font.primaryFont();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (!primary || U_FAILURE(status)) return false;
  bool lacks = false;
  for (size_t i = 0; i < text.size();) {
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    if (primary->glyphForCharacter(c)) continue;
    icu::UnicodeString parts;
    if (!nfd->getDecomposition(c, parts)) return false;
    for (int32_t k = 0; k < parts.length();) {
      const UChar32 part = parts.char32At(k);
      if (!primary->glyphForCharacter(part)) return false;
      k += U16_LENGTH(part);
    }
    lacks = true;
  }
  return lacks;
}

std::vector<uint8_t> capitalizedStarts(std::u16string_view text, UChar before) {
  const unsigned n = static_cast<unsigned>(text.size());
  std::vector<uint8_t> out(n, 0);
  if (!n) return out;
  icu::BreakIterator* iterator = threadBreakIterator(true);
  const int32_t offset = before ? 1 : 0;
  icu::UnicodeString string;
  if (before) string.append(before);
  string.append(text.data(), static_cast<int32_t>(n));
  if (iterator) {
    iterator->setText(string);
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next())
      if (at >= offset && at - offset < static_cast<int32_t>(n)) out[at - offset] = 1;
    iterator->setText(icu::UnicodeString());  // the string goes: forget it
  } else {
    out[0] = !before;
  }
  for (unsigned i = 0; i < n; ++i) {
    const UChar previous = i ? text[i - 1] : before;
    if (previous == '.' || previous == '@') out[i] = 1;
  }
  return out;
}

bool isPairedQuotation(UChar c) {
  if (c < 0xAB || u_getIntPropertyValue(c, UCHAR_LINE_BREAK) != U_LB_QUOTATION) return false;
  const int8_t type = u_charType(c);
  return type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION;
}

namespace {

bool isEastAsian(UChar32 c) {
  const int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  return width == U_EA_FULLWIDTH || width == U_EA_WIDE || width == U_EA_HALFWIDTH;
}

// Quotation marks between East Asian characters, as browsers break them
// (the rules of Unicode 15.1, which this system's ICU predates): a line may
// break before an opening mark and after a closing one wherever it could
// between an ideograph and the character on the mark's other side
// (“ in 说“你好” and ’ in 猫’と). The iterator breaks by the text's mode.
void addQuotationBreaks(icu::BreakIterator& iterator, std::u16string_view text,
                        std::vector<uint8_t>& out) {
  const int32_t n = static_cast<int32_t>(text.size());
  std::u16string standIn;
  std::vector<std::pair<int32_t, bool>> marks;  // index, opening
  for (int32_t i = 1; i + 1 < n; ++i) {
    const UChar c = text[i];
    if (!isPairedQuotation(c)) continue;
    UChar32 before = 0, after = 0;
    int32_t at = i;
    U16_PREV(text.data(), 0, at, before);
    at = i + 1;
    U16_NEXT(text.data(), at, n, after);
    if (!isEastAsian(before) || !isEastAsian(after)) continue;
    if (standIn.empty()) standIn.assign(text);
    standIn[i] = 0x4E00;
    marks.push_back({i, u_charType(c) == U_INITIAL_PUNCTUATION});
  }
  if (marks.empty()) return;
  icu::UnicodeString string(false, standIn.data(), n);
  iterator.setText(string);
  for (const auto& [i, opening] : marks) {
    // (The stand-in keeps a prefix before it and a postfix after it, as
    // an ideograph does; a quotation mark lets them part.)
    const int32_t at = opening ? i : i + 1;
    const int lb = u_getIntPropertyValue(opening ? text[i - 1] : text[i + 1], UCHAR_LINE_BREAK);
    if (!out[at] &&
        (iterator.isBoundary(at) || lb == (opening ? U_LB_PREFIX_NUMERIC : U_LB_POSTFIX_NUMERIC)))
      out[at] = 1;
  }
  iterator.setText(icu::UnicodeString());
}

}  // namespace

namespace {

// The viramas that link consonants into one cluster, and the consonants
// they link (the scripts whose conjuncts newer Unicode rules keep whole, and
// the Khmer and Myanmar stackers, as browsers keep them).
bool isConjunctLinker(UChar c) {
  return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D ||
         c == 0x17D2 || c == 0x1039;
}
bool isConjunctConsonant(UChar c) {
  const bool script = (c >= 0x0900 && c <= 0x09FF) || (c >= 0x0A80 && c <= 0x0B7F) ||
                      (c >= 0x0C00 && c <= 0x0C7F) || (c >= 0x0D00 && c <= 0x0D7F) ||
                      (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF);
  return script && u_charType(c) == U_OTHER_LETTER;
}

}  // namespace

std::vector<uint8_t> graphemeStarts(std::u16string_view text) {
  const unsigned n = static_cast<unsigned>(text.size());
  std::vector<uint8_t> out(n, 1);
  // Below the combining marks, and general punctuation and currency signs
  // (curly quotes, dashes): a character a unit.
  bool simple = true;
  for (UChar c : text)
    if (c >= 0x0300 && (c < 0x2010 || c > 0x20CF)) {
      simple = false;
      break;
    }
  for (unsigned i = 1; i < n; ++i)
    if (text[i - 1] == '\r' && text[i] == '\n') out[i] = 0;
  if (simple || !n) return out;
  thread_local std::unique_ptr<icu::BreakIterator> clusters;
  if (!clusters) {
    UErrorCode status = U_ZERO_ERROR;
    clusters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) clusters.reset();
  }
  if (!clusters) return out;
  std::fill(out.begin(), out.end(), 0);
  icu::UnicodeString string(false, text.data(), static_cast<int32_t>(n));
  clusters->setText(string);
  for (int32_t at = clusters->first(); at != icu::BreakIterator::DONE; at = clusters->next())
    if (at < static_cast<int32_t>(n)) out[at] = 1;
  clusters->setText(icu::UnicodeString());
  // A consonant after a virama (past marks and joiners) after a consonant
  // goes on the conjunct's cluster (where ICU starts a cluster there too).
  for (unsigned i = 1; i < n; ++i) {
    if (!isConjunctConsonant(text[i])) continue;
    unsigned j = i;
    bool linked = false;
    while (j > 0 && ((U_GET_GC_MASK(text[j - 1]) & U_GC_M_MASK) || text[j - 1] == 0x200D)) {
      linked = linked || isConjunctLinker(text[j - 1]);
      --j;
    }
    if (linked && j > 0 && isConjunctConsonant(text[j - 1])) out[i] = 2;
  }
  return out;
}

LineBreakMode lineBreakMode(int keyword, std::u16string_view language) {
  // The keywords in the order the property lists them: auto loose normal
  // strict anywhere.
  LineBreakMode mode;
  mode.rules = keyword == 1   ? LineBreakRules::Loose
               : keyword == 2 ? LineBreakRules::Normal
               : keyword == 3 ? LineBreakRules::Strict
                              : LineBreakRules::Auto;
  mode.language = isLanguage(language, "ja")   ? LineBreakLanguage::Japanese
                  : isLanguage(language, "zh") ? LineBreakLanguage::Chinese
                  : isLanguage(language, "ko") ? LineBreakLanguage::Korean
                                               : LineBreakLanguage::Other;
  return mode;
}

std::vector<uint8_t> lineBreakOpportunities(std::u16string_view text, LineBreakMode mode) {
  // ICU's line breaking (UAX #14 as the oracle browsers apply it); one
  // iterator of each mode serves every paragraph of the thread.
  const unsigned n = static_cast<unsigned>(text.size());
  std::vector<uint8_t> out(n + 1, 0);
  if (!n) return out;
  icu::BreakIterator* iterator = threadBreakIterator(false, mode);
  if (!iterator) return out;
  icu::UnicodeString string(false, text.data(), static_cast<int32_t>(n));
  iterator->setText(string);
  for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
    if (at <= 0 || at >= static_cast<int32_t>(n)) continue;
    out[at] = iterator->getRuleStatus() >= UBRK_LINE_HARD ? 2 : 1;
  }
  addQuotationBreaks(*iterator, text, out);
  // After a maqaf between Hebrew words a line may break, as browsers break
  // (newer Unicode rules keep only hyphens with the Hebrew letter before
  // them): ספר־|תורה.
  for (unsigned i = 2; i < n; ++i) {
    if (out[i] || text[i - 1] != 0x05BE ||
        u_getIntPropertyValue(text[i - 2], UCHAR_LINE_BREAK) != U_LB_HEBREW_LETTER)
      continue;
    switch (u_getIntPropertyValue(text[i], UCHAR_LINE_BREAK)) {
      case U_LB_HEBREW_LETTER:
      case U_LB_ALPHABETIC:
      case U_LB_NUMERIC:
      case U_LB_OPEN_PUNCTUATION:
        out[i] = 1;
        break;
      default:
        break;
    }
  }
  // After a hyphen or dash that starts a word (the figure and en dashes and
  // the double oblique hyphen count, as newer Unicode rules count them) no
  // line breaks before a letter, as browsers break: "–word" stays whole.
  // (Before an ASCII letter a hyphen breaks by the ASCII rules below.)
  for (unsigned i = 1; i < n; ++i) {
    const UChar dash = text[i - 1];
    const bool hyphen = dash == '-' && text[i] >= 0x80;
    if (!out[i] ||
        (!hyphen && dash != 0x2010 && dash != 0x2012 && dash != 0x2013 && dash != 0x2E17))
      continue;
    if (i >= 2) {
      const int before = u_getIntPropertyValue(text[i - 2], UCHAR_LINE_BREAK);
      if (before != U_LB_SPACE && before != U_LB_ZWSPACE && before != U_LB_GLUE &&
          before != U_LB_MANDATORY_BREAK && before != U_LB_CARRIAGE_RETURN &&
          before != U_LB_LINE_FEED && before != U_LB_NEXT_LINE)
        continue;
    }
    UChar32 after = 0;
    unsigned at = i;
    U16_NEXT(text.data(), at, n, after);
    const int lb = u_getIntPropertyValue(after, UCHAR_LINE_BREAK);
    if (lb == U_LB_ALPHABETIC || lb == U_LB_AMBIGUOUS || lb == U_LB_HEBREW_LETTER) out[i] = 0;
  }
  // The Chinese and Japanese forms of ICU take “ and ” for an opening and a
  // closing bracket; strict browsers break around them as around the other
  // quotation marks (after ” only between East Asian characters).
  if ((mode.language == LineBreakLanguage::Chinese ||
       mode.language == LineBreakLanguage::Japanese) &&
      mode.rules == LineBreakRules::Strict &&
      text.find_first_of(u"\u201C\u201D") != std::u16string_view::npos) {
    const std::vector<uint8_t> common =
        lineBreakOpportunities(text, {mode.rules, LineBreakLanguage::Other});
    for (unsigned i = 1; i < n; ++i)
      if (text[i - 1] == 0x201C || text[i - 1] == 0x201D || text[i] == 0x201C || text[i] == 0x201D)
        out[i] = common[i];
  }
  // Between two printable ASCII characters the layout breaks as browsers
  // do: after a hyphen before a letter, a digit after a letter or digit
  // ("well-known", "1805-1875", not the minus of "(-1") or most symbols;
  // after a question mark before a letter, digit or most symbols; before
  // an opening bracket after closing punctuation or most symbols
  // ("T>()", "f(a)(b)"); nowhere else (never after a slash or before a
  // hyphen's currency sign).
  auto printable = [](UChar c) { return c > 0x20 && c < 0x7F; };
  auto alnum = [](UChar c) { return c < 0x80 && u_isalnum(c); };
  auto asciiBreak = [&](unsigned i) {
    const UChar before = text[i - 1], after = text[i];
    const uint8_t classes = kAsciiBreakClasses[after];
    if (before == '-') {
      if (classes & kLetter) return true;
      if (classes & kDigit) return i >= 2 && alnum(text[i - 2]);
      return (classes & kAfterHyphen) != 0;
    }
    if (before == '?') return (classes & (kLetter | kDigit | kAfterQuestion)) != 0;
    return (classes & kOpening) && (kAsciiBreakClasses[before] & kBeforeOpening);
  };
  for (unsigned i = 1; i < n; ++i)
    if (printable(text[i - 1]) && printable(text[i]) && out[i] != 2) out[i] = asciiBreak(i) ? 1 : 0;
  // After a space or a tab a line may always break (before "!", "?" or a
  // closing quotation mark too).
  auto isSpace = [](UChar c) { return c == ' ' || c == '\t'; };
  for (unsigned i = 1; i < n; ++i)
    if (isSpace(text[i - 1]) && !isSpace(text[i]) && !out[i]) out[i] = 1;
  // The string is a view of the caller's text: forget it.
  iterator->setText(icu::UnicodeString());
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

bool holdsStrong(std::u16string_view text, bool rtl) {
  for (size_t i = 0; i < text.size();) {
    UChar32 c = 0;
    U16_NEXT(text.data(), i, text.size(), c);
    const UCharDirection d = u_charDirection(c);
    if (rtl ? d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC : d == U_LEFT_TO_RIGHT)
      return true;
  }
  return false;
}

std::vector<uint8_t> paragraphLevels(std::u16string_view text, bool rtl,
                                     const BidiControls& controls,
                                     std::vector<uint8_t>* controlLevels,
                                     ParagraphDirections* directions) {
  const UBiDiLevel base = rtl ? 1 : 0;
  std::vector<uint8_t> levels(text.size(), base);
  if (controlLevels) controlLevels->clear();
  if (directions) directions->assign(1, {0u, rtl});
  if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX / 2)) return levels;
  // The text with its controls, and where each unit of the text went (and
  // each isolation control, before which unit).
  std::u16string withControls;
  std::vector<int32_t> at(text.size());
  std::vector<std::pair<size_t, int32_t>> isolations;
  withControls.reserve(text.size() + controls.size() * 2);
  size_t next = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    for (; next < controls.size() && controls[next].first <= i; ++next)
      for (UChar c : controls[next].second) {
        if (c >= 0x2066 && c <= 0x2069) isolations.emplace_back(i, withControls.size());
        withControls += c;
      }
    if (i < text.size()) {
      at[i] = static_cast<int32_t>(withControls.size());
      withControls += text[i];
    }
  }
  if (withControls.size() > static_cast<size_t>(INT32_MAX)) return levels;
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(withControls.size()), 0, &status);
  if (U_SUCCESS(status))
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(withControls.data()),
                  static_cast<int32_t>(withControls.size()), directions ? UBIDI_DEFAULT_LTR : base,
                  nullptr, &status);
  const UBiDiLevel* resolved = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
  if (U_SUCCESS(status) && resolved) {
    for (size_t i = 0; i < text.size(); ++i) levels[i] = resolved[at[i]];
    if (controlLevels && !isolations.empty()) controlLevels->assign(text.size() + 1, 255);
    if (controlLevels)
      for (const auto& [i, k] : isolations)
        (*controlLevels)[i] = std::min((*controlLevels)[i], resolved[k]);
    if (directions) {
      directions->clear();
      const int32_t count = ubidi_countParagraphs(bidi);
      size_t unit = 0;  // the first unit of the text at or after each paragraph's start
      for (int32_t p = 0; p < count && U_SUCCESS(status); ++p) {
        int32_t from = 0;
        UBiDiLevel level = 0;
        ubidi_getParagraphByIndex(bidi, p, &from, nullptr, &level, &status);
        while (unit < text.size() && at[unit] < from) ++unit;
        directions->emplace_back(static_cast<unsigned>(unit), (level & 1) != 0);
      }
      // The lines after a forced break run in the direction of the first
      // strong character up to the next one, isolated or not (as Chromium
      // takes them); the levels within stay the paragraph's own.
      for (size_t p = 1; p < directions->size(); ++p) {
        const unsigned from = (*directions)[p].first;
        const unsigned to = p + 1 < directions->size() ? (*directions)[p + 1].first
                                                       : static_cast<unsigned>(text.size());
        if (from >= to) continue;
        const UBiDiDirection d = ubidi_getBaseDirection(
            reinterpret_cast<const UChar*>(text.data() + from), static_cast<int32_t>(to - from));
        (*directions)[p].second = d == UBIDI_RTL;
      }
      if (directions->empty() || U_FAILURE(status)) directions->assign(1, {0u, rtl});
    }
  }
  if (bidi) ubidi_close(bidi);
  return levels;
}

std::string textFontFeatures(const FontDescription& description) {
  std::string features = description.features;
  auto add = [&](const std::string& more) {
    if (more.empty()) return;
    if (!features.empty()) features += ", ";
    features += more;
  };
  if (description.letterSpacing != 0) add("liga 0, clig 0");
  add(description.featureSettings);
  return features;
}

}  // namespace WebCore
