// The typography rules of Japanese and Chinese books: line-start and
// line-end prohibitions, hanging punctuation, collapsing punctuation widths
// and the margin scripts that keep room for hanging marks. See
// LanguageOptions.h for ownership and threads.
#pragma once

#include "hooks/LanguageOptions.h"

// What the rules need of the characters around the current one.
struct SurroundingCharacters {
  UChar32 next = 0;      // 0 at the end of the run
  UChar32 previous = 0;  // 0 at the start of the run
  bool atEnd = false;
  bool atStart = false;
};

// The rules Japanese and Chinese share; abstract.
class CJKLanguageOptions : public LanguageOptions {
 public:
  explicit CJKLanguageOptions(const char* language) : LanguageOptions(language) {}
  ~CJKLanguageOptions() override = 0;
  bool characterElements() const override;
  bool tavo7Compatibility() const override;
  bool hangingPunctuation() const override;
  bool canStartLine(UChar c) const override;
  bool canEndLine(UChar c) const override;
  bool isHangingPunctuation(UChar c) const override;
  int characterCollapsibility(int c) const override;
  bool hasExtraJustificationCases() const override;
  bool textDecorationAtHeight() const override;

  // The script part both margin scripts start with: the body's font size and
  // the logical left and right margins in em, at least minimum em each. A
  // new string the caller frees with g_free.
  static char* baseMarginScript(float minimum, int left, int right);
  // The characters around index of run for a cluster of clusterLength units.
  static SurroundingCharacters findSurroundingCharacters(const WidthRun& run, int index,
                                                         unsigned clusterLength);
};

class JapaneseLanguageOptions : public CJKLanguageOptions {
 public:
  explicit JapaneseLanguageOptions(const char* language) : CJKLanguageOptions(language) {}
  bool isJapanese() const override;
  float logicalTopMinimumMargin() const override;
  float justificationThresholdPercent() const override;
  char* marginScript(int left, int right, int top) const override;
  const char* linkStyleScript() const override;
  const char* lineSpacingScript() const override;
  bool canStartLine(UChar c) const override;
  bool canEndLine(UChar c) const override;
  int characterCollapsibility(int c) const override;
  std::pair<float, float> adjustWidth(int c, WebCore::WidthIterator* it, int index,
                                      unsigned clusterLength, float width,
                                      WebCore::SimpleFontData* font) const override;
  float adjustCJKAdvanceWidth() const override;
  bool revertCJKAdvanceWidth(int c) const override;

  // The Japanese width rule over a run already read from the engine.
  std::pair<float, float> adjustWidthInRun(int c, const WidthRun& run, int index,
                                           unsigned clusterLength, float width) const;
  // U+2015 and U+2500 stretch in vertical text.
  static bool isExtendableDash(int c);
  // How much a dash of this width stretches on each side (0 for a non-dash).
  static float getDashExtension(int c, float width);
};

class ChineseLanguageOptions : public CJKLanguageOptions {
 public:
  explicit ChineseLanguageOptions(const char* language) : CJKLanguageOptions(language) {}
  bool isChinese() const override;
  float justificationThresholdPercent() const override;
  char* marginScript(int left, int right, int top) const override;
  const char* lineSpacingScript() const override;
  bool canStartLine(UChar c) const override;
  bool isHangingPunctuation(UChar c) const override;
  int characterCollapsibility(int c) const override;
  std::pair<float, float> adjustWidth(int c, WebCore::WidthIterator* it, int index,
                                      unsigned clusterLength, float width,
                                      WebCore::SimpleFontData* font) const override;

  // The Chinese width rule over a run already read from the engine.
  std::pair<float, float> adjustWidthInRun(int c, const WidthRun& run, int index,
                                           unsigned clusterLength, float width) const;
  // Whether c is punctuation; westernClosing (cleared first) tells whether it
  // is one of the proportional closing marks.
  static bool isPunctuation(int c, bool& westernClosing);
};
