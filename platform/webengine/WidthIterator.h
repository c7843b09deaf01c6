// The simple text path: walks a run character by character (a base and its
// combining marks form one cluster), takes each glyph's advance through the
// font hook (SimpleFontDataWidth), lets the hook collapse space around CJK
// punctuation (ProcessCollapsing) and hands out justification space at each
// expansion opportunity (spaces and ideographs, ProcessExpansion for the
// last one). Letter and word spacing are added per cluster.
#pragma once

#include <vector>

#include "platform/webengine/Font.h"

class LanguageOptions;

namespace WebCore {

class FontHelper;
class RenderStyle;

class WidthIterator {
 public:
  // options: the document's language options for the hook (may be null).
  WidthIterator(const Font* font, const TextRun& run, const LanguageOptions* options = nullptr);

  // Measures the units up to offset (at most the run's length), appending
  // the glyphs to buffer when one is given.
  void advance(unsigned offset, GlyphBuffer* buffer);
  float runWidthSoFar() const { return runWidthSoFar_; }
  unsigned currentCharacter() const { return current_; }
  // The units of the character before the current one (1 or 2).
  unsigned lengthOfPrecedingCharacter() const { return precedingLength_; }
  const Font* font() const { return font_; }
  const TextRun& run() const { return run_; }
  // The width each unit added (a cluster's width on its first unit).
  const std::vector<float>& unitWidths() const { return unitWidths_; }

  // Counts the expansion opportunities of a run: spaces, and ideographs
  // (the font hook's CJKPreProcess).
  static unsigned expansionOpportunityCount(const UChar* characters, unsigned length);
  // A kana followed by a combining voicing mark composes to one character
  // (ICU canonical composition); otherwise the character itself.
  static int normalizeVoicingMarks(const UChar* characters, unsigned length, unsigned index);

 private:
  const Font* font_;
  TextRun run_;
  const LanguageOptions* options_;
  unsigned current_ = 0;
  unsigned precedingLength_ = 0;
  float runWidthSoFar_ = 0;
  float expansionPerOpportunity_ = 0;
  float expansionLeft_ = 0;
  bool afterExpansion_ = false;
  std::vector<float> unitWidths_;
};

// Whether justification may add room after the character: a space, or what
// the font hook counts (a CJK ideograph or symbol without one). The second
// form takes the hook looked up once (staticFontHelper) for a run of calls.
bool isExpansionOpportunity(int character);
bool isExpansionOpportunity(int character, const FontHelper* hook);
// Whether it is such an opportunity other than a space (an ideograph, which
// takes a share before it after other content too).
bool isIdeographOpportunity(int character, const FontHelper* hook);

// What text-justify lets justification widen: by default spaces and
// ideographs, only spaces (inter-word), or every character
// (inter-character).
enum class JustifyBy : uint8_t { Auto, Words, Characters };
static_assert(sizeof(JustifyBy) == 1);

// Justification's opportunities in a text, as browsers count them: after
// each space and ideograph, and before an ideograph that follows anything
// else (after each space alone by words; after each character, its marks
// with it, by characters). Whether unit i of units [0, length) takes a
// share after it: it is an opportunity, or an ideograph follows it.
bool takesShareAfter(const UChar* units, unsigned i, unsigned length, const FontHelper* hook,
                     JustifyBy by = JustifyBy::Auto);
// The opportunities of units [0, length): those after its units, and
// (before, when it is set) one before the first unit, an ideograph after
// content that does not end with an opportunity (afterOpportunity false;
// at a line's start it is true). afterOpportunity then tells whether the
// text ends with one.
unsigned justificationOpportunities(const UChar* units, unsigned length, bool& afterOpportunity,
                                    bool& before, const FontHelper* hook,
                                    JustifyBy by = JustifyBy::Auto);
// The text-justify of a style as JustifyBy (none counts as auto: it keeps
// lines from being justified at all).
JustifyBy justifyBy(const RenderStyle& style);

}  // namespace WebCore
