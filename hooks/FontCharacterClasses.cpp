// The font hook's character tables; see FontCharacterClasses.h.
#include "hooks/FontCharacterClasses.h"

#include "hooks/CodePointSet.h"

namespace WebCore {

namespace {

// Both ends of a range belong to it, as one-character entries such as {0x203B, 0x203B} in the
// tables below show. The last two ranges take whole planes, so code points not yet assigned there
// count as ideographs too.
const CodePointRange kIdeographRanges[] = {
    {0x2E80, 0x2FDF},    // radicals supplement, Kangxi radicals
    {0x31C0, 0x31EF},    // strokes
    {0x3400, 0x4DBF},    // extension A
    {0x4E00, 0x9FFF},    // unified ideographs
    {0xF900, 0xFAFF},    // compatibility ideographs
    {0x20000, 0x2FFFF},  // extensions B-F, compatibility supplement
    {0x30000, 0x3FFFF},  // extensions G and on
};
const CodePointSet kIdeographs{kIdeographRanges};

// The last range takes in the half-width forms as well, so a caller that wants full-width
// characters only must also ask isExcludedCJK.
const CodePointRange kSymbolRanges[] = {
    {0x203B, 0x203B},  // reference mark
    {0x2460, 0x24FF},  // enclosed alphanumerics
    {0x2FF0, 0x2FFF},  // ideographic description
    {0x3000, 0x303F},  // symbols and punctuation
    {0x3040, 0x30FF},  // hiragana, katakana
    {0x3100, 0x312F},  // bopomofo
    {0x3190, 0x31BF},  // kanbun, bopomofo extended
    {0x31F0, 0x31FF},  // katakana phonetic extensions
    {0x3200, 0x33FF},  // enclosed letters and months, compatibility
    {0xFE10, 0xFE1F},  // vertical forms
    {0xFE30, 0xFE4F},  // compatibility forms
    {0xFF00, 0xFFEF},  // half-width and full-width forms
};
const CodePointSet kSymbols{kSymbolRanges};

// The gaps are deliberate borders: U+FF10-U+FF19, the full-width digits, and the full-width
// letters fall between the ranges and do not count as punctuation.
const CodePointRange kPunctuationRanges[] = {
    {0x3001, 0x3003}, {0x3008, 0x3011}, {0x3014, 0x301F}, {0x30FB, 0x30FB}, {0xFE10, 0xFE19},
    {0xFE30, 0xFE4F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
};
const CodePointSet kPunctuation{kPunctuationRanges};

// Starts at U+FF61, right after the last code point of kFullWidthRanges, so no character is in
// both tables.
const CodePointRange kHalfWidthRanges[] = {{0xFF61, 0xFFDC}, {0xFFE8, 0xFFEE}};
const CodePointSet kHalfWidth{kHalfWidthRanges};

// The strokes at U+31C0-U+31EF are absent here and come in through isCJKIdeograph.
const CodePointRange kFullWidthRanges[] = {
    {0x2FF0, 0x31BF}, {0x3200, 0x33FF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}};
const CodePointSet kFullWidth{kFullWidthRanges};

// These full-width forms also lie in kFullWidthRanges. U+FF1A therefore fails CJKPreProcess but
// can still get the uniform advance from fullWidthAdvance.
const CodePointRange kExcludedRanges[] = {{0xFF0D, 0xFF0D}, {0xFF1A, 0xFF1E}};
const CodePointSet kExcluded{kExcludedRanges};

// None of these is in isFullWidthCJK: U+25B2 passes CJKPreProcess, yet its width is that of its
// own glyph.
const CodePointRange kFullwidthUprightRanges[] = {
    {0x203B, 0x203B}, {0x2116, 0x2116}, {0x2460, 0x2473}, {0x24D0, 0x24E9}, {0x24EB, 0x24FE},
    {0x25B2, 0x25B3}, {0x25B6, 0x25B7}, {0x25BC, 0x25BD}, {0x25C0, 0x25C1}, {0x2776, 0x277F},
};
const CodePointSet kFullwidthUpright{kFullwidthUprightRanges};

// U+0401 and U+0451 are listed singly because these two Cyrillic letters lie outside the run
// U+0410-U+044F. The last range also covers the triangles of kFullwidthUprightRanges, so a
// character can be in both upright classes.
const CodePointRange kProportionalUprightRanges[] = {
    {0x00A2, 0x00A3}, {0x00A7, 0x00A8}, {0x00B6, 0x00B6}, {0x00BC, 0x00BE}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x0370, 0x03FF}, {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451},
    {0x2020, 0x2021}, {0x2030, 0x2030}, {0x203C, 0x203C}, {0x2047, 0x2049}, {0x2100, 0x2117},
    {0x2119, 0x213F}, {0x2145, 0x214A}, {0x214C, 0x218F}, {0x2194, 0x2203}, {0x2207, 0x2207},
    {0x221A, 0x221A}, {0x221D, 0x221E}, {0x2220, 0x2222}, {0x222B, 0x222C}, {0x223D, 0x223D},
    {0x22A5, 0x22A5}, {0x2312, 0x2312}, {0x25A0, 0x2767},
};
const CodePointSet kProportionalUpright{kProportionalUprightRanges};

// U+301C and U+301E are left out between the listed brackets and quotation marks, so
// FontPreProcess accepts them.
const CodePointRange kFontNoPreProcessRanges[] = {
    {0x0028, 0x0029}, {0x002C, 0x002C}, {0x002E, 0x002E}, {0x005B, 0x005B}, {0x005D, 0x005D},
    {0x007B, 0x007B}, {0x007D, 0x007D}, {0x00AB, 0x00AB}, {0x00BB, 0x00BB}, {0x2018, 0x2019},
    {0x201C, 0x201D}, {0x2985, 0x2986}, {0x3001, 0x3002}, {0x3008, 0x3011}, {0x3014, 0x301B},
    {0x301D, 0x301D}, {0x301F, 0x301F}, {0xFF08, 0xFF09}, {0xFF3B, 0xFF3B}, {0xFF3D, 0xFF3D},
    {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D},
};
const CodePointSet kFontNoPreProcess{kFontNoPreProcessRanges};
}  // namespace

bool isCJKIdeograph(int c) {
  return kIdeographs.contains(c);
}
bool isCJKIdeographOrSymbol(int c) {
  return isCJKIdeograph(c) || kSymbols.contains(c);
}
bool isCJKPunctuation(int c) {
  return kPunctuation.contains(c);
}
bool isHalfWidthCJK(int c) {
  return kHalfWidth.contains(c);
}
// The table alone is not enough: U+4E00 is full-width only through the ideograph test.
bool isFullWidthCJK(int c) {
  return kFullWidth.contains(c) || isCJKIdeograph(c);
}
// Holds for U+FF1A through the table and for U+FF71 through the half-width test.
bool isExcludedCJK(int c) {
  return kExcluded.contains(c) || isHalfWidthCJK(c);
}
bool isFullwidthUprightGlyph(int c) {
  return kFullwidthUpright.contains(c);
}
bool isProportionalUprightChar(int c) {
  return kProportionalUpright.contains(c);
}

bool isBracketOrStop(int c) {
  return kFontNoPreProcess.contains(c);
}

}  // namespace WebCore
