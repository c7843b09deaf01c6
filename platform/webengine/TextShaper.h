// Text as the line layout measures it: Pango itemises a text by script,
// font (per-character fallback) and bidi level; items in simple scripts are
// measured cluster by cluster through WidthIterator (the font hook sees
// every glyph), the others are shaped whole (contextual forms, marks,
// reordering). Break opportunities come from Pango's line-break analysis.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/Font.h"

typedef struct _PangoGlyphString PangoGlyphString;

class LanguageOptions;

namespace WebCore {

struct ShapedText {
  // Per UTF-16 unit: the width it adds (a cluster's on its first unit),
  // the font that draws it, its bidi level and whether it went through the
  // complex path.
  std::vector<float> advances;
  std::vector<const SimpleFontData*> fonts;
  std::vector<uint8_t> levels;
  std::vector<uint8_t> complex;
  // The characters of the paragraph just before and after the text (0 at
  // its edges): letters at the text's ends join with them when drawn.
  UChar before = 0, after = 0;
  // Combining marks that begin the texts after it and stand over its last
  // letter (an inline's edge parted them: "e<span>&#x301;</span>"): drawn
  // with that letter, as one cluster; and how many marks at its own start
  // the text before draws so.
  String marksAfter;
  unsigned marksDrawnBefore = 0;
  float width(unsigned from, unsigned to) const;
};

// Shapes text in font; rtl is the paragraph's base direction.
ShapedText shapeText(const Font& font, std::u16string_view text, bool rtl,
                     const LanguageOptions* options);
// What the bidi controls of a paragraph change in shaping a range of it:
// overrides (one per unit of the range: 0 none, 1 left to right, 2 right
// to left) shape the units a bidi override holds in its direction; the
// text is shaped apart on each side of a cut (paragraph units, in order),
// and the shaper sees no text across the isolations among them.
struct BidiShaping {
  const uint8_t* overrides = nullptr;
  std::span<const unsigned> cuts, isolations;
};
// The units [from, to) of a paragraph, shaped with the paragraph around
// them as context.
ShapedText shapeText(const Font& font, std::u16string_view paragraph, unsigned from, unsigned to,
                     bool rtl, const LanguageOptions* options, const BidiShaping* bidi = nullptr);

// A text that a negative spacing takes below nothing (a space alone under
// a negative word-spacing wider than it) takes no room, as browsers clamp
// it: its last unit gives the room back. units: the text shaped (its soft
// hyphens take no room).
void clampBelowNothing(ShapedText& shaped, std::u16string_view units);

// Small capitals: the text as it is measured and drawn in small capitals,
// its lower-case letters as capitals (of a smaller face); lower[i] is not 0
// for the units drawn small: 1 for those that were lower case; with all,
// 2 for every other unit (capitals, digits, signs), which are shaped apart
// from the changed ones. With unicase nothing changes its case and lower[i]
// is 1 for all but the lower-case letters.
String smallCapitals(std::u16string_view text, std::vector<uint8_t>* lower = nullptr,
                     bool all = false, bool unicase = false);

// Where text-transform: capitalize puts a title-case letter: result[i] is
// 1 when a word starts at unit i, by ICU's word boundaries over the text
// after the character before it (0 when it starts its paragraph), and
// after a full stop or an at sign (so "e.g." and "a@b" are two words each,
// as browsers capitalize them).
std::vector<uint8_t> capitalizedStarts(std::u16string_view text, UChar before);

// The rules of line-break a text breaks by: auto (and anywhere, which adds
// breaks of its own), normal, strict or loose, each with forms of its own in
// Chinese, Japanese and Korean text.
enum class LineBreakRules : uint8_t { Auto, Normal, Strict, Loose };
enum class LineBreakLanguage : uint8_t { Other, Chinese, Japanese, Korean };
struct LineBreakMode {
  LineBreakRules rules = LineBreakRules::Auto;
  LineBreakLanguage language = LineBreakLanguage::Other;
  bool operator==(const LineBreakMode&) const = default;
};

// Where the text's characters start, as browsers cut text into them: 1 at
// the first unit of each extended grapheme cluster (a base with its marks,
// an Indic conjunct whose consonants a virama links), 0 inside one, 2 at a
// consonant that a virama links to the one before it (inside a conjunct, yet
// where word-break: break-all breaks, as it breaks by characters and their
// marks); size entries.
std::vector<uint8_t> graphemeStarts(std::u16string_view text);

// Whether c is an opening or closing quotation mark of the quotation line
// breaking class (“ ” ‘ ’ « » and the like, not " or ').
bool isPairedQuotation(UChar c);

// The mode of a line-break keyword (as the property stores it) for text in
// language (a language tag).
LineBreakMode lineBreakMode(int keyword, std::u16string_view language);

// Line-break opportunities of a paragraph: result[i] is 1 when a line may
// break before unit i, 2 when it must (after a forced break); size + 1
// entries.
std::vector<uint8_t> lineBreakOpportunities(std::u16string_view text, LineBreakMode mode = {});

// Whether any unit of the text has an odd (right-to-left) bidi level for
// the base direction.
bool hasRightToLeft(std::u16string_view text, bool rtl);

// Whether the text holds a strong character of that direction (right to
// left: R or AL; else L).
bool holdsStrong(std::u16string_view text, bool rtl);

// The bidi embedding level of every unit of a paragraph of that base
// direction, resolved over the whole paragraph (the neutrals between two
// elements take the direction around them); all at the base level when
// the algorithm cannot run. Each control (position, characters) inserts
// bidi control characters before the unit at that position (an element's
// embedding, override or isolation), in the order given. Given
// controlLevels, it is set to the text's size plus one: for each position the
// lowest level among the isolation controls before it (which stand between
// what they part when the line is reordered), 255 where there are none; it
// is left empty when the controls hold no isolation. Given directions, the
// base direction is each bidi paragraph's own (those a newline parts), from
// its first strong character outside isolates (left to right without one),
// and directions lists each paragraph's first unit and whether its lines
// run right to left: the first as its level, each later one as its first
// strong character, inside isolates too.
using BidiControls = std::vector<std::pair<unsigned, std::u16string>>;
using ParagraphDirections = std::vector<std::pair<unsigned, bool>>;
std::vector<uint8_t> paragraphLevels(std::u16string_view text, bool rtl,
                                     const BidiControls& controls = {},
                                     std::vector<uint8_t>* controlLevels = nullptr,
                                     ParagraphDirections* directions = nullptr);

// The OpenType features text of the font is shaped and drawn with (empty
// for the font's defaults): those of the font variants and kerning, then,
// for spaced-out letters, no common ligatures whatever the variants say, as
// in the reference browser (whose spacing follows every character, the
// last included), then those of font-feature-settings, which override all.
std::string textFontFeatures(const FontDescription& description);

// Whether the primary face draws text decomposed: it lacks a character of
// it but has the canonical decomposition of each it lacks (α and the
// combining acute for ά), which the shaper then draws, as browsers draw
// such text in that face instead of a fallback face.
bool drawsDecomposedInPrimary(const Font& font, std::u16string_view text);

// Gives each glyph of a character that no font has the missing-glyph shape
// of the font that shaped it (its glyph 0), with that glyph's advance, as
// browsers draw such characters, instead of Pango's box with the code.
void useMissingGlyphShape(PangoGlyphString* glyphs, PangoFont* font);

}  // namespace WebCore
