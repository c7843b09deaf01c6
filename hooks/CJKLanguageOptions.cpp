// The rules Japanese and Chinese books share, and the margin script part
// both start from.
#include "hooks/CJKLanguageOptions.h"

#include <glib.h>

#include "hooks/LanguageCodePoints.h"
#include "hooks/LanguageScripts.h"
#include "hooks/MarginScriptFormat.h"

using namespace LanguageCodePoints;

CJKLanguageOptions::~CJKLanguageOptions() = default;

bool CJKLanguageOptions::characterElements() const {
  return true;
}
bool CJKLanguageOptions::tavo7Compatibility() const {
  return false;
}
bool CJKLanguageOptions::hangingPunctuation() const {
  return true;
}
bool CJKLanguageOptions::canStartLine(UChar c) const {
  return !kCJKNoStart.contains(c);
}
bool CJKLanguageOptions::canEndLine(UChar c) const {
  return !kCJKNoEnd.contains(c);
}
bool CJKLanguageOptions::isHangingPunctuation(UChar c) const {
  return kCJKHanging.contains(c);
}
// The argument is ignored: the answer is 0 for every character.
int CJKLanguageOptions::characterCollapsibility(int) const {
  return 0;
}
bool CJKLanguageOptions::hasExtraJustificationCases() const {
  return true;
}
bool CJKLanguageOptions::textDecorationAtHeight() const {
  return true;
}

char* CJKLanguageOptions::baseMarginScript(float minimum, int left, int right) {
  return formatMarginScript(LanguageScripts::kCjkBase, minimum, left, right);
}

SurroundingCharacters CJKLanguageOptions::findSurroundingCharacters(const WidthRun& run, int index,
                                                                    unsigned clusterLength) {
  SurroundingCharacters around;
  // Widened before the arithmetic, because adding an unsigned length to an int would give an
  // unsigned result, and the step back must be able to go below zero.
  const long long nextIndex = static_cast<long long>(index) + clusterLength;
  const long long previousIndex = static_cast<long long>(index) - run.previousLength;
  // Index 0 with a previous length of 1 gives -1 and marks the start. With index 4, cluster length
  // 1 and end 5, the next index is 5, which marks the end.
  around.atStart = previousIndex < 0;
  around.atEnd = nextIndex >= run.end;
  // Code points are read only inside the run; at either end the field keeps its default, so
  // callers should test atStart and atEnd before using previous and next.
  if (!around.atEnd) around.next = getFullCodePoint(run, static_cast<int>(nextIndex));
  if (!around.atStart) around.previous = getFullCodePoint(run, static_cast<int>(previousIndex));
  return around;
}
