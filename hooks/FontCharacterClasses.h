// Character classes of the font hook: which characters take the uniform CJK
// advance and which stand upright in vertical text.
#pragma once

namespace WebCore {

// The CJK ideograph, symbol and punctuation classes are the engine's own
// (Font::isCJKIdeograph, isCJKIdeographOrSymbol, isCJKPunctuation).

// U+FF61-U+FFDC and U+FFE8-U+FFEE.
bool isHalfWidthCJK(int c);
// U+2FF0-U+31BF, U+3200-U+33FF, U+FE30-U+FE4F, U+FF00-U+FF60 and the
// ideographs.
bool isFullWidthCJK(int c);
// U+FF0D, U+FF1A-U+FF1E and the half-width characters.
bool isExcludedCJK(int c);
// Symbols drawn full-width and upright (circled numbers, triangles, ...).
bool isFullwidthUprightGlyph(int c);
// Characters set upright in vertical text although proportional (Greek,
// Cyrillic, letterlike symbols, arrows, mathematical operators, shapes).
bool isProportionalUprightChar(int c);
// The 44 brackets, quotation marks, commas and stops the font hook's
// pre-processing refuses.
bool isBracketOrStop(int c);

}  // namespace WebCore
