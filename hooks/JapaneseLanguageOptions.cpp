// The typography rules of Japanese books.
#include <glib.h>

#include <algorithm>

#include "hooks/CJKLanguageOptions.h"
#include "hooks/LanguageCodePoints.h"
#include "hooks/LanguageScripts.h"
#include "hooks/MarginScriptFormat.h"

using namespace LanguageCodePoints;

namespace {

constexpr float kMinimumMargin = 0.5f;

}  // namespace

bool JapaneseLanguageOptions::isJapanese() const {
  return true;
}
float JapaneseLanguageOptions::logicalTopMinimumMargin() const {
  return kMinimumMargin;
}
float JapaneseLanguageOptions::justificationThresholdPercent() const {
  return 0.2f;
}

char* JapaneseLanguageOptions::marginScript(int left, int right, int top) const {
  char* base = baseMarginScript(kMinimumMargin, left, right);
  if (!base) return nullptr;
  // base goes in through the template's %s, the minimum through %.2f and top through %i, so the
  // arguments must keep the template's order. base can be freed once its text is in the result.
  char* script = formatMarginScript(LanguageScripts::kJapaneseMargin, base,
                                    static_cast<double>(logicalTopMinimumMargin()), top);
  g_free(base);
  return script;
}

const char* JapaneseLanguageOptions::linkStyleScript() const {
  return LanguageScripts::kJapaneseLinkStyle;
}
const char* JapaneseLanguageOptions::lineSpacingScript() const {
  return LanguageScripts::kJapaneseLineSpacing;
}

// The Japanese table only adds to the general CJK rule: a character barred by either cannot start
// a line.
bool JapaneseLanguageOptions::canStartLine(UChar c) const {
  return !kJapaneseNoStart.contains(c) && CJKLanguageOptions::canStartLine(c);
}

bool JapaneseLanguageOptions::canEndLine(UChar c) const {
  return !kJapaneseNoEnd.contains(c) && CJKLanguageOptions::canEndLine(c);
}

int JapaneseLanguageOptions::characterCollapsibility(int c) const {
  // This table is tested first, so a character in both would count as 1; 3 is not returned here.
  if (kJapaneseCollapseAfter.contains(c)) return 1;
  if (kJapaneseCollapseBefore.contains(c)) return 2;
  return 0;
}

float JapaneseLanguageOptions::adjustCJKAdvanceWidth() const {
  return 0.97f;
}
bool JapaneseLanguageOptions::revertCJKAdvanceWidth(int c) const {
  return c == 0x3033 || c == 0x3034;
}

bool JapaneseLanguageOptions::isExtendableDash(int c) {
  return c == 0x2015 || c == 0x2500;
}

float JapaneseLanguageOptions::getDashExtension(int c, float width) {
  // The floor holds up to a width of 25: 20 gives 2 rather than 1.6, and 50 gives 4.
  if (c == 0x2500) return std::max(0.08f * width, 2.0f);
  if (c == 0x2015) return std::max(0.1f * width, 3.0f);
  return 0.0f;
}

std::pair<float, float> JapaneseLanguageOptions::adjustWidth(int c, WebCore::WidthIterator* it,
                                                             int index, unsigned clusterLength,
                                                             float width,
                                                             WebCore::SimpleFontData* font) const {
  WidthRun run;
  if (!readWidthRun(it, font, run)) return {0.0f, 0.0f};
  return adjustWidthInRun(c, run, index, clusterLength, width);
}

std::pair<float, float> JapaneseLanguageOptions::adjustWidthInRun(int c, const WidthRun& run,
                                                                  int index, unsigned clusterLength,
                                                                  float width) const {
  float before = 0, after = 0;
  const int collapsibility = characterCollapsibility(c);
  if (collapsibility == 0 && !isExtendableDash(c)) return {before, after};
  const SurroundingCharacters around = findSurroundingCharacters(run, index, clusterLength);
  if (isExtendableDash(c)) {
    // Consecutive dashes join into one line: only the outer ends stretch.
    const float extension = run.vertical ? getDashExtension(c, width) : 0.0f;
    // Between two dashes the letter spacing is taken back so that the strokes meet, also in
    // horizontal text, where extension is 0. Two U+2015 of width 20 in a vertical run: the first
    // gets before 3 and after -letterSpacing, the second before 0 and after 3.
    if (isExtendableDash(around.next))
      after -= run.letterSpacing;
    else
      after += extension;
    if (!isExtendableDash(around.previous)) before += extension;
    return {before, after};
  }
  const float half = width / 2;
  if (collapsibility == 1) {
    if (!around.atEnd) {
      // When the next character is of kind 2, this one keeps its width, since the next gives up
      // its own half: a 1 and a 2, each 20 wide, lose 10 together, not 20. At the end of the run
      // the half goes as well, except for U+3001 and U+3002.
      if (characterCollapsibility(around.next) == 1) after = -half;
    } else if (c != 0x3001 && c != 0x3002) {
      after = -half;
    }
  } else if (collapsibility == 2) {
    if (around.atStart || normalisesToSpace(around.previous) || around.previous == 0x3000 ||
        characterCollapsibility(around.previous) != 0)
      before = -half;
  }
  return {before, after};
}
