// The typography rules of Chinese books.
#include <glib.h>

#include "hooks/CJKLanguageOptions.h"
#include "hooks/LanguageCodePoints.h"
#include "hooks/LanguageScripts.h"
#include "hooks/MarginScriptFormat.h"

using namespace LanguageCodePoints;

namespace {

// At least half an em is kept on the left and right, whatever smaller value is asked for.
constexpr float kMinimumMargin = 0.5f;

}  // namespace

bool ChineseLanguageOptions::isChinese() const {
  return true;
}
float ChineseLanguageOptions::justificationThresholdPercent() const {
  return 0.2f;
}

// The top margin is ignored for Chinese. base is owned here and is freed only after the formatting
// has read it; a null base gives a null script.
char* ChineseLanguageOptions::marginScript(int left, int right, int) const {
  char* base = baseMarginScript(kMinimumMargin, left, right);
  if (!base) return nullptr;
  char* script = formatMarginScript(LanguageScripts::kChineseMargin, base);
  g_free(base);
  return script;
}

const char* ChineseLanguageOptions::lineSpacingScript() const {
  return LanguageScripts::kChineseLineSpacing;
}

// The Chinese table only adds prohibitions: a character must pass both it and the shared rules.
bool ChineseLanguageOptions::canStartLine(UChar c) const {
  return !kChineseNoStart.contains(c) && CJKLanguageOptions::canStartLine(c);
}

bool ChineseLanguageOptions::isHangingPunctuation(UChar c) const {
  return kChineseHanging.contains(c) || CJKLanguageOptions::isHangingPunctuation(c);
}

// 1 lets the space after a character collapse, 2 the space before it, 3 both and 0 neither. The
// first table holding c decides, and the shared rules aren't consulted.
int ChineseLanguageOptions::characterCollapsibility(int c) const {
  if (kChineseCollapseAfter.contains(c)) return 1;
  if (kChineseCollapseBefore.contains(c)) return 2;
  if (kChineseCollapseBoth.contains(c)) return 3;
  return 0;
}

bool ChineseLanguageOptions::isPunctuation(int c, bool& westernClosing) {
  westernClosing = false;
  if (!kChinesePunctuation.contains(c)) return false;
  westernClosing = kChineseWesternClosing.contains(c);
  return true;
}

std::pair<float, float> ChineseLanguageOptions::adjustWidth(int c, WebCore::WidthIterator* it,
                                                            int index, unsigned clusterLength,
                                                            float width,
                                                            WebCore::SimpleFontData* font) const {
  WidthRun run;
  if (!readWidthRun(it, font, run)) return {0.0f, 0.0f};
  return adjustWidthInRun(c, run, index, clusterLength, width);
}

std::pair<float, float> ChineseLanguageOptions::adjustWidthInRun(int c, const WidthRun& run,
                                                                 int index, unsigned clusterLength,
                                                                 float width) const {
  float before = 0, after = 0;
  const int collapsibility = characterCollapsibility(c);
  bool western = false;
  // Called for western alone; the neighbours matter only to a character that can collapse or is
  // western.
  isPunctuation(c, western);
  if (collapsibility == 0 && !western) return {before, after};
  const SurroundingCharacters around = findSurroundingCharacters(run, index, clusterLength);
  bool unused = false;
  const bool previousIsPunctuation = isPunctuation(around.previous, unused);
  const bool nextIsPunctuation = isPunctuation(around.next, unused);
  if (!western) {
    // A side shrinks only where it meets punctuation. With width 18, class 2 gives before -6,
    // class 1 gives after -6, and class 3, which needs punctuation on both sides, gives -3 on
    // each.
    const float third = width / 3;
    if (collapsibility == 2 && previousIsPunctuation) {
      before = -third;
    } else if (collapsibility == 3 && previousIsPunctuation && nextIsPunctuation) {
      before = after = -third / 2;
    } else if (collapsibility == 1 && nextIsPunctuation) {
      after = -third;
    }
  } else if (previousIsPunctuation && !nextIsPunctuation) {
    // A western closing mark skips the collapsing rules, whatever its class. When it ends a row of
    // marks, its own width is given after it: 6 wide gives after 6.
    after = width;
  }
  return {before, after};
}
