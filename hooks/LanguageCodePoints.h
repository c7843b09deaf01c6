// The character tables of the per-language typography rules: which code
// points may not start or end a line, hang, collapse, or count as Chinese
// punctuation. Each set is a sorted list of inclusive ranges.
#pragma once

#include "hooks/CodePointSet.h"

namespace LanguageCodePoints {

extern const CodePointSet kCJKNoStart;
extern const CodePointSet kJapaneseNoStart;
extern const CodePointSet kChineseNoStart;
extern const CodePointSet kCJKNoEnd;
extern const CodePointSet kJapaneseNoEnd;
extern const CodePointSet kCJKHanging;
extern const CodePointSet kChineseHanging;
extern const CodePointSet kJapaneseCollapseAfter;
extern const CodePointSet kJapaneseCollapseBefore;
extern const CodePointSet kChineseCollapseAfter;
extern const CodePointSet kChineseCollapseBefore;
extern const CodePointSet kChineseCollapseBoth;
extern const CodePointSet kChinesePunctuation;
extern const CodePointSet kChineseWesternClosing;

}  // namespace LanguageCodePoints
