// The neutral and English language options and the choice of options by
// locale.
#include "hooks/LanguageOptions.h"

#include <glib.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstring>

#include "hooks/CJKLanguageOptions.h"
#include "hooks/LanguageScripts.h"
#include "hooks/MarginScriptFormat.h"

namespace {

// Counts the terminator; the constructor and the buffer in getOptionsFor share it, so a code read
// there fits an instance.
constexpr size_t kLanguageCapacity = 32;

}  // namespace

LanguageOptions::LanguageOptions(const char* language) : language_(new char[kLanguageCapacity]) {
  const char* code = language ? language : "";
  const size_t length = strnlen(code, kLanguageCapacity - 1);
  std::memcpy(language_, code, length);
  // length stops at 31, so at least one byte is left to clear and the code is always terminated;
  // "ja" leaves 30 zero bytes.
  std::memset(language_ + length, 0, kLanguageCapacity - length);
}

LanguageOptions::~LanguageOptions() {
  delete[] language_;
}

LanguageOptions* LanguageOptions::getOptionsFor(const char* locale) {
  char language[kLanguageCapacity] = {};
  UErrorCode status = U_ZERO_ERROR;
  // ICU takes a null locale as its own default locale, so null is answered here and never reaches
  // it.
  if (!locale)
    std::strcpy(language, "en");
  else
    uloc_getLanguage(locale, language, kLanguageCapacity, &status);
  // A subtag that fills the buffer comes back without its terminator (a
  // warning, not a failure): such a code is no language we know.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
    return new EnglishLanguageOptions("en");
  // Three bytes take in the terminator, so only the exact code matches: "ja_JP" yields "ja" and
  // matches, while a longer code that starts with "ja" does not.
  if (!std::memcmp(language, "ja", 3)) return new JapaneseLanguageOptions(language);
  if (!std::memcmp(language, "zh", 3)) return new ChineseLanguageOptions(language);
  return new EnglishLanguageOptions(language);
}

bool LanguageOptions::isEnglish() const {
  return false;
}
bool LanguageOptions::isJapanese() const {
  return false;
}
bool LanguageOptions::isChinese() const {
  return false;
}
// Points into the object's own buffer, so the string is valid only while the options live.
const char* LanguageOptions::getLanguage() {
  return language_;
}
bool LanguageOptions::characterElements() const {
  return false;
}
bool LanguageOptions::tavo7Compatibility() const {
  return true;
}
bool LanguageOptions::hangingPunctuation() const {
  return false;
}
bool LanguageOptions::complexSegmentation() const {
  return false;
}
float LanguageOptions::logicalTopMinimumMargin() const {
  return 0.0f;
}
float LanguageOptions::justificationThresholdPercent() const {
  return 1.0f;
}

// left and right fill the two %d of kBase in that order; top has no place in that script and is
// ignored.
char* LanguageOptions::marginScript(int left, int right, int) const {
  return formatMarginScript(LanguageScripts::kBase, left, right);
}

const char* LanguageOptions::linkStyleScript() const {
  return LanguageScripts::kLinkStyle;
}
const char* LanguageOptions::lineSpacingScript() const {
  return "";
}
const char* LanguageOptions::defaultJustificationScript() const {
  return LanguageScripts::kJustification;
}
bool LanguageOptions::canStartLine(UChar) const {
  return true;
}
bool LanguageOptions::canEndLine(UChar) const {
  return true;
}
bool LanguageOptions::isHangingPunctuation(UChar) const {
  return false;
}
int LanguageOptions::characterCollapsibility(int) const {
  return 0;
}

std::pair<float, float> LanguageOptions::adjustWidth(int, WebCore::WidthIterator*, int, unsigned,
                                                     float, WebCore::SimpleFontData*) const {
  return {0.0f, 0.0f};
}

bool LanguageOptions::hasExtraJustificationCases() const {
  return false;
}
bool LanguageOptions::textDecorationAtHeight() const {
  return false;
}
// A factor of 1 leaves the CJK width at the font's own advance; the Japanese options return 0.97,
// which turns 20 into 19.4.
float LanguageOptions::adjustCJKAdvanceWidth() const {
  return 1.0f;
}
bool LanguageOptions::revertCJKAdvanceWidth(int) const {
  return false;
}

bool EnglishLanguageOptions::isEnglish() const {
  return true;
}
float EnglishLanguageOptions::justificationThresholdPercent() const {
  return 0.33f;
}

// Raising the margins before the base call lets both classes use one template: left 0 and right 12
// come out as 5px and 12px, where the neutral options would write 0px and 12px.
char* EnglishLanguageOptions::marginScript(int left, int right, int top) const {
  return LanguageOptions::marginScript(std::max(left, 5), std::max(right, 5), top);
}
