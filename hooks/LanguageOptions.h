// The typography rules of one book language: which characters may not begin
// or end a line, which punctuation may hang past the line end, how CJK
// punctuation collapses beside its neighbours, how dashes stretch in
// vertical text, and the scripts the reader runs in each laid-out document.
//
// One instance per open book, made by getOptionsFor and published to the
// engine in WebCore::Frame::languageOptions; the reader that made it owns
// and deletes it. An instance does not change after construction. Used on
// the engine's thread only.
//
// The engine calls the virtual operations by slot, so their order below is
// part of the engine interface: add none and move none.
#pragma once

#include <utility>

#include "hooks/WidthRun.h"

class LanguageOptions {
 public:
  // language: the code the options are for (null counts as ""); at most 31
  // characters are kept.
  explicit LanguageOptions(const char* language);
  LanguageOptions(const LanguageOptions&) = delete;
  LanguageOptions& operator=(const LanguageOptions&) = delete;

  // New options for the language subtag of locale (null: "en"): Japanese for
  // "ja", Chinese for "zh", English for anything else and when the locale
  // cannot be read. Owned by the caller.
  static LanguageOptions* getOptionsFor(const char* locale);

  virtual ~LanguageOptions();                           // slots 0-1
  virtual bool isEnglish() const;                       // 2
  virtual bool isJapanese() const;                      // 3
  virtual bool isChinese() const;                       // 4
  virtual const char* getLanguage();                    // 5: the stored code
  virtual bool characterElements() const;               // 6
  virtual bool tavo7Compatibility() const;              // 7
  virtual bool hangingPunctuation() const;              // 8
  virtual bool complexSegmentation() const;             // 9
  virtual float logicalTopMinimumMargin() const;        // 10: in em
  virtual float justificationThresholdPercent() const;  // 11
  // 12: the margin script for margins in pixels; a new string the caller
  // frees with g_free.
  virtual char* marginScript(int left, int right, int top) const;
  // 13-15: constant strings, not to be freed.
  virtual const char* linkStyleScript() const;
  virtual const char* lineSpacingScript() const;
  virtual const char* defaultJustificationScript() const;
  virtual bool canStartLine(UChar c) const;          // 16
  virtual bool canEndLine(UChar c) const;            // 17
  virtual bool isHangingPunctuation(UChar c) const;  // 18
  // 19: 0 none, 1 the space after c collapses, 2 the space before, 3 both.
  virtual int characterCollapsibility(int c) const;
  // 20: what the width of character c at index of the engine's run changes
  // by (before, after); (0, 0) when nothing changes.
  virtual std::pair<float, float> adjustWidth(int c, WebCore::WidthIterator* it, int index,
                                              unsigned clusterLength, float width,
                                              WebCore::SimpleFontData* font) const;
  virtual bool hasExtraJustificationCases() const;  // 21
  virtual bool textDecorationAtHeight() const;      // 22
  virtual float adjustCJKAdvanceWidth() const;      // 23: factor
  virtual bool revertCJKAdvanceWidth(int c) const;  // 24

 private:
  char* language_;  // owned, 32 bytes, NUL-terminated
};

// Every language other than Japanese and Chinese.
class EnglishLanguageOptions : public LanguageOptions {
 public:
  explicit EnglishLanguageOptions(const char* language) : LanguageOptions(language) {}
  bool isEnglish() const override;
  float justificationThresholdPercent() const override;
  // The base script with each margin raised to at least 5 pixels.
  char* marginScript(int left, int right, int top) const override;
};
