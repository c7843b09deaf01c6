/*
 * Measures text runs glyph by glyph and counts where justification may add room. The constructor
 * divides a run's expansion by its opportunities; advance then walks the run in clusters, adding
 * spacing and those shares to the running width and the per-unit widths. Apart from that walk,
 * justificationOpportunities asks takesShareAfter about one character after another and carries
 * its state between texts through afterOpportunity. In Auto mode both sides rest on
 * isExpansionOpportunity.
 */
#include "platform/webengine/WidthIterator.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/WebKitExtension.h"

namespace WebCore {

bool isExpansionOpportunity(int c, const FontHelper* hook) {
  if (c == ' ' || c == '\t' || c == 0xA0) return true;
  return hook ? hook->CJKPreProcess(c) : Font::isCJKIdeographOrSymbol(c);
}

bool isExpansionOpportunity(int c) {
  return isExpansionOpportunity(c, staticFontHelper());
}

namespace {

bool isSpaceOpportunity(int c) {
  return c == ' ' || c == '\t' || c == 0xA0;
}

// The character at i (a surrogate pair whole) and the index after it.
UChar32 characterAt(const UChar* units, unsigned i, unsigned length, unsigned& next) {
  UChar32 c;
  next = i;
  U16_NEXT(units, next, length, c);
  return c;
}

}  // namespace

bool isIdeographOpportunity(int c, const FontHelper* hook) {
  return !isSpaceOpportunity(c) && isExpansionOpportunity(c, hook);
}

bool takesShareAfter(const UChar* units, unsigned i, unsigned length, const FontHelper* hook,
                     JustifyBy by) {
  // A surrogate pair is answered for on its lead unit; its trail unit says no, so a pair cannot
  // count twice.
  if (i >= length || U16_IS_TRAIL(units[i])) return false;
  unsigned next;
  const UChar32 c = characterAt(units, i, length, next);
  if (by == JustifyBy::Words) return isSpaceOpportunity(c);
  if (by == JustifyBy::Characters) {
    // Not after a character that takes no room (a soft hyphen, a
    // zero-width space or joiner, a bidi control): browsers give those no
    // share. A zero-width joiner or a variation selector ends the character
    // before it, which takes its share after them.
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && c != 0x200D &&
        !(c >= 0xFE00 && c <= 0xFE0F) && !(c >= 0xE0100 && c <= 0xE01EF))
      return false;
    // After the last of a character's marks.
    if (next >= length) return true;
    // For e followed by U+0301, whose combining class is 230, the e gives false and the mark, last
    // in the text, gives true: one share for two units.
    const UChar32 after = characterAt(units, next, length, next);
    return u_getCombiningClass(after) == 0 && after != 0x200D &&
           !(after >= 0xFE00 && after <= 0xFE0F);
  }
  if (isExpansionOpportunity(c, hook)) return true;
  if (next >= length) return false;
  // In "a, ideograph" the a takes a share because an ideograph follows; in "a, space, ideograph"
  // it does not, since the space already takes one.
  return isIdeographOpportunity(characterAt(units, next, length, next), hook);
}

// afterOpportunity is read before it is written: on entry it describes the text before this one,
// on return this one. An empty text leaves it as it was, so the state passes through to the next
// text.
unsigned justificationOpportunities(const UChar* units, unsigned length, bool& afterOpportunity,
                                    bool& before, const FontHelper* hook, JustifyBy by) {
  before = false;
  if (!length) return 0;
  unsigned next;
  const UChar32 first = characterAt(units, 0, length, next);
  before = by == JustifyBy::Auto && !afterOpportunity && isIdeographOpportunity(first, hook);
  unsigned count = before ? 1 : 0;
  bool lastTakes = false;
  for (unsigned i = 0; i < length; ++i) {
    // takesShareAfter gives false for a trail unit, so without this skip a text ending in an
    // ideograph made of a surrogate pair would finish with lastTakes false.
    if (U16_IS_TRAIL(units[i]) && i > 0 && U16_IS_LEAD(units[i - 1])) continue;
    lastTakes = takesShareAfter(units, i, length, hook, by);
    count += lastTakes;
  }
  afterOpportunity = lastTakes;
  return count;
}

JustifyBy justifyBy(const RenderStyle& style) {
  switch (style.keyword(CSSPropertyTextJustify)) {
    case 2:
      return JustifyBy::Words;
    case 3:
      return JustifyBy::Characters;
    default:
      return JustifyBy::Auto;
  }
}

unsigned WidthIterator::expansionOpportunityCount(const UChar* characters, unsigned length) {
  const FontHelper* hook = staticFontHelper();
  unsigned count = 0;
  for (unsigned i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(characters, i, length, c);
    if (isExpansionOpportunity(c, hook)) ++count;
  }
  return count;
}

// U+304B followed by U+3099 gives U+304C. When the two have no composed form, composePair returns
// a negative value and the unit at index comes back unchanged.
int WidthIterator::normalizeVoicingMarks(const UChar* characters, unsigned length, unsigned index) {
  if (index + 1 < length) {
    const UChar mark = characters[index + 1];
    if (mark == 0x3099 || mark == 0x309A) {
      UErrorCode status = U_ZERO_ERROR;
      const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
      if (U_SUCCESS(status)) {
        const UChar32 composed = nfc->composePair(characters[index], mark);
        if (composed >= 0) return composed;
      }
    }
  }
  return characters[index];
}

WidthIterator::WidthIterator(const Font* font, const TextRun& run, const LanguageOptions* options)
    : font_(font), run_(run), options_(options), unitWidths_(run.length, 0.0f) {
  if (run.expansion > 0) {
    const unsigned opportunities = expansionOpportunityCount(run.characters, run.length);
    if (opportunities) expansionPerOpportunity_ = run.expansion / opportunities;
    expansionLeft_ = run.expansion;
  }
}

// Whole clusters are consumed, so an offset inside one moves current_ past it. A further call
// continues from there, and an offset already reached adds nothing.
void WidthIterator::advance(unsigned offset, GlyphBuffer* buffer) {
  if (offset > run_.length) offset = run_.length;
  FontHelper* hook = staticFontHelper();
  while (current_ < offset) {
    // A cluster: one character (a composed kana with its voicing mark)
    // and the combining marks after it.
    unsigned next = current_;
    UChar32 c;
    U16_NEXT(run_.characters, next, run_.length, c);
    const int normalized = normalizeVoicingMarks(run_.characters, run_.length, current_);
    if (normalized != c) c = normalized, ++next;
    while (next < run_.length) {
      unsigned probe = next;
      UChar32 mark;
      U16_NEXT(run_.characters, probe, run_.length, mark);
      if (!u_getCombiningClass(mark)) break;
      next = probe;
    }
    const unsigned clusterLength = next - current_;
    const SimpleFontData* data = font_->fontDataForCharacter(c);
    Glyph glyph = data->glyphForCharacter(c);
    if (c == '\t' && !run_.allowTabs) glyph = data->spaceGlyph();
    float width = hook ? hook->SimpleFontDataWidth(data, c, glyph) : data->widthForGlyph(glyph);
    if (c == '\t' && run_.allowTabs) width = data->spaceWidth() * 8;
    // A space of width 5 with letter spacing 1 and word spacing 2 comes to 8. The sums are made
    // before the collapsing hook runs, so the width it gets includes them.
    if (width > 0 || c == ' ') width += font_->letterSpacing();
    if (c == ' ' || c == 0xA0) width += font_->wordSpacing();
    float collapsedBefore = 0;
    if (hook)
      hook->ProcessCollapsing(this, c, static_cast<int>(current_), clusterLength, buffer, data,
                              width, collapsedBefore, options_);
    (void)collapsedBefore;  // the hook has put it into width already
    if (expansionPerOpportunity_ > 0 && isExpansionOpportunity(c, hook)) {
      const bool last = next >= run_.length;
      if (last && hook) {
        float w = width;
        hook->ProcessExpansion(run_.characters, current_, run_.length, expansionPerOpportunity_,
                               expansionLeft_, afterExpansion_, w, buffer);
        width = w;
      } else if (expansionLeft_ > 0) {
        // An expansion of 10 over 4 opportunities is 2.5 each; the minimum keeps rounding from
        // handing out more than is left.
        const float share = std::min(expansionPerOpportunity_, expansionLeft_);
        width += share;
        expansionLeft_ -= share;
      }
    }
    if (buffer) buffer->add(glyph, data, width);
    unitWidths_[current_] += width;
    runWidthSoFar_ += width;
    // This must come before current_ moves, because it looks at the first unit of the cluster just
    // measured.
    precedingLength_ = U16_IS_LEAD(run_.characters[current_]) ? 2 : 1;
    current_ = next;
  }
}

}  // namespace WebCore
