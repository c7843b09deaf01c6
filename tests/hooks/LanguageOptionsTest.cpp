// The language options: the choice by locale, the plain options of each
// kind, the scripts, and the width rules of Japanese and Chinese text.
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ExpectedScripts.h"
#include "TakenScript.h"
#include "hooks/CJKLanguageOptions.h"

namespace {

using Options = std::unique_ptr<LanguageOptions>;

// The order here fixes the numbers that the traces print through static_cast<int>: 0 is Neutral, 1
// English, 2 Japanese and 3 Chinese.
enum class Kind { Neutral, English, Japanese, Chinese };

// The kind comes from the options' own predicates, so a locale such as "fr" counts as English
// although its code is not "en". Neutral means that all three predicates answer false.
// PlainOptionsOfEachKind checks that no kind answers true to more than one of them, which is why
// the order of the tests here does not matter.
Kind kindOf(const LanguageOptions& options) {
  if (options.isJapanese()) return Kind::Japanese;
  if (options.isChinese()) return Kind::Chinese;
  if (options.isEnglish()) return Kind::English;
  return Kind::Neutral;
}

// Only ja and zh locales have a kind of their own. Another language falls to the English kind but
// keeps its code, as "de_DE" gives "de", while a null locale or one that ICU cannot take gives
// English with the code "en".
TEST(LanguageOptionsChoice, LocalesGiveTheirKindAndCode) {
  const struct {
    const char* locale;
    Kind kind;
    const char* language;
  } cases[] = {
      {nullptr, Kind::English, "en"},
      {"ja_JP", Kind::Japanese, "ja"},
      {"ja", Kind::Japanese, "ja"},
      {"zh-Hant", Kind::Chinese, "zh"},
      {"zh_CN", Kind::Chinese, "zh"},
      {"fr", Kind::English, "fr"},
      {"", Kind::English, ""},
      {"de_DE", Kind::English, "de"},
      // A subtag that does not fit the 32-byte buffer is an ICU failure.
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", Kind::English, "en"},
      // One that fills it exactly comes back unterminated: refused alike.
      {"abcdefghijklmnopqrstuvwxyzabcdef", Kind::English, "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale ? c.locale : "(null)");
    // getOptionsFor hands over a raw pointer that the caller must delete, so each case wraps its
    // result at once.
    Options options(LanguageOptions::getOptionsFor(c.locale));
    ASSERT_TRUE(options);
    EXPECT_EQ(kindOf(*options), c.kind);
    EXPECT_STREQ(options->getLanguage(), c.language);
  }
}

// The constructor cuts a long code instead of refusing it: of 40 characters the first 31 remain.
// Reading the result into a std::string also shows that the kept code is terminated. A null code
// is accepted and leaves an empty one.
TEST(LanguageOptionsChoice, CodeIsKeptToThirtyOneCharacters) {
  const std::string code(40, 'x');
  LanguageOptions options(code.c_str());
  EXPECT_EQ(std::string(options.getLanguage()), code.substr(0, 31));
  LanguageOptions none(nullptr);
  EXPECT_STREQ(none.getLanguage(), "");
}

TEST(LanguageOptionsValues, PlainOptionsOfEachKind) {
  LanguageOptions neutral("");
  EnglishLanguageOptions english("en");
  JapaneseLanguageOptions japanese("ja");
  ChineseLanguageOptions chinese("zh");
  // The rows are filled by position in the order of these fields. A new field needs a value at the
  // same place in each row, and two swapped flags would still compile.
  const struct {
    const LanguageOptions* options;
    bool english, japanese, chinese, elements, tavo7, hanging, complex;
    // The threshold is the free share of a line below which it is justified. A line filled to 70 %
    // leaves 0.30, which is under the English 0.33 but not under the 0.2 of Japanese and Chinese.
    float topMargin, threshold;
    bool extraCases, decorationAtHeight;
    // A factor on the ideograph's advance: at 0.97 a 20 pixel ideograph advances by 19.4.
    float advance;
  } cases[] = {
      {&neutral, false, false, false, false, true, false, false, 0.0f, 1.0f, false, false, 1.0f},
      {&english, true, false, false, false, true, false, false, 0.0f, 0.33f, false, false, 1.0f},
      {&japanese, false, true, false, true, false, true, false, 0.5f, 0.2f, true, true, 0.97f},
      {&chinese, false, false, true, true, false, true, false, 0.0f, 0.2f, true, true, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(kindOf(*c.options)));
    const LanguageOptions& o = *c.options;
    EXPECT_EQ(o.isEnglish(), c.english);
    EXPECT_EQ(o.isJapanese(), c.japanese);
    EXPECT_EQ(o.isChinese(), c.chinese);
    EXPECT_EQ(o.characterElements(), c.elements);
    EXPECT_EQ(o.tavo7Compatibility(), c.tavo7);
    EXPECT_EQ(o.hangingPunctuation(), c.hanging);
    EXPECT_EQ(o.complexSegmentation(), c.complex);
    EXPECT_FLOAT_EQ(o.logicalTopMinimumMargin(), c.topMargin);
    EXPECT_FLOAT_EQ(o.justificationThresholdPercent(), c.threshold);
    EXPECT_EQ(o.hasExtraJustificationCases(), c.extraCases);
    EXPECT_EQ(o.textDecorationAtHeight(), c.decorationAtHeight);
    EXPECT_FLOAT_EQ(o.adjustCJKAdvanceWidth(), c.advance);
    // The expected value is the Japanese flag, since only that kind has an advance factor other
    // than 1 to revert. U+3033 and U+3034 are upper halves of the vertical kana repeat mark; the
    // lower half, U+3035, is not reverted by any of the four kinds.
    EXPECT_EQ(o.revertCJKAdvanceWidth(0x3033), c.japanese);
    EXPECT_EQ(o.revertCJKAdvanceWidth(0x3034), c.japanese);
    EXPECT_FALSE(o.revertCJKAdvanceWidth(0x3035));
    EXPECT_FALSE(o.revertCJKAdvanceWidth(0x4EBA));
  }
}

TEST(LanguageOptionsValues, BaseOptionsChangeNothing) {
  LanguageOptions neutral("");
  // The sample includes stops and a bracket that the width rules of the derived kinds treat
  // specially, so a rule that slipped into the base class would show here.
  for (int c : {0x20, 0x3001, 0x3002, 0x300C, 0xFF0C, 0x4EBA}) {
    EXPECT_TRUE(neutral.canStartLine(static_cast<UChar>(c)));
    EXPECT_TRUE(neutral.canEndLine(static_cast<UChar>(c)));
    EXPECT_FALSE(neutral.isHangingPunctuation(static_cast<UChar>(c)));
    EXPECT_EQ(neutral.characterCollapsibility(c), 0);
    const auto [before, after] = neutral.adjustWidth(c, nullptr, 0, 1, 20.0f, nullptr);
    EXPECT_EQ(before, 0.0f);
    EXPECT_EQ(after, 0.0f);
  }
  EXPECT_STREQ(neutral.linkStyleScript(), expected_scripts::kLinkStyle);
  // These two checks read the script itself rather than the expected constant: links are selected
  // by their href, and no selector asks for a class.
  EXPECT_NE(std::string(neutral.linkStyleScript()).find("a[href] {"), std::string::npos);
  EXPECT_EQ(std::string(neutral.linkStyleScript()).find("a[class]"), std::string::npos);
  EXPECT_STREQ(neutral.lineSpacingScript(), "");
}

// English raises each side to 5 on its own, so {-3, 12} becomes 5 and 12, and a margin of exactly
// 5 stays. The third argument, 99, appears in neither kind's text.
TEST(LanguageOptionsScripts, EnglishMarginsAreAtLeastFivePixels) {
  using expected_scripts::filled;
  EnglishLanguageOptions english("en");
  LanguageOptions neutral("");
  const struct {
    int left, right;
    const char* englishLeft;
    const char* englishRight;
  } cases[] = {{0, 4, "5", "5"}, {4, 0, "5", "5"}, {6, 5, "6", "5"}, {-3, 12, "5", "12"}};
  for (const auto& c : cases) {
    EXPECT_EQ(expected_scripts::taken(english.marginScript(c.left, c.right, 99)),
              filled(expected_scripts::kBase, {c.englishLeft, c.englishRight}));
    // The neutral options have no lower limit: the same -3 is written out as "-3".
    EXPECT_EQ(expected_scripts::taken(neutral.marginScript(c.left, c.right, 99)),
              filled(expected_scripts::kBase, {std::to_string(c.left), std::to_string(c.right)}));
  }
}

// The Japanese and Chinese margin texts are built around the common CJK text, so that one is
// filled first and then inserted whole into theirs.
TEST(LanguageOptionsScripts, EachKindHandsOutItsTexts) {
  using namespace expected_scripts;
  LanguageOptions neutral("");
  EnglishLanguageOptions english("en");
  JapaneseLanguageOptions japanese("ja");
  ChineseLanguageOptions chinese("zh");
  // The top margin is written with two decimals, 0.5f as "0.50". The Chinese text carries the same
  // 0.50 inside its base, although its logicalTopMinimumMargin is 0.
  const std::string base = filled(kCjkBase, {"0.50", "10", "10"});
  EXPECT_EQ(expected_scripts::taken(CJKLanguageOptions::baseMarginScript(0.5f, 10, 10)), base);
  EXPECT_EQ(expected_scripts::taken(japanese.marginScript(10, 10, 20)),
            filled(kJapaneseMargin, {base, "0.50", "20"}));
  EXPECT_EQ(expected_scripts::taken(chinese.marginScript(10, 10, 20)),
            filled(kChineseMargin, {base}));
  EXPECT_EQ(expected_scripts::taken(english.marginScript(10, 10, 20)), filled(kBase, {"10", "10"}));
  const struct {
    const LanguageOptions* options;
    const char* link;
    const char* spacing;
  } cases[] = {
      {&neutral, kLinkStyle, ""},
      {&english, kLinkStyle, ""},
      {&japanese, kJapaneseLinkStyle, kJapaneseLineSpacing},
      {&chinese, kLinkStyle, kChineseLineSpacing},
  };
  // Only Japanese has a link style of its own, while the justification script is one text shared
  // by all four kinds.
  for (const auto& c : cases) {
    EXPECT_STREQ(c.options->linkStyleScript(), c.link);
    EXPECT_STREQ(c.options->lineSpacingScript(), c.spacing);
    EXPECT_STREQ(c.options->defaultJustificationScript(), kJustification);
  }
  EXPECT_NE(std::string(kChineseLineSpacing).find("'1.4'"), std::string::npos);
}

// A run over text for the width rules, the current character at index.
struct TextRun {
  std::u16string text;
  // The run points into text, so a TextRun has to stay where it was built: copying or moving it
  // would leave characters pointing at the old object's string.
  WidthRun run;
  TextRun(std::u16string t, bool vertical = false, float letterSpacing = 0, int previousLength = 1)
      : text(std::move(t)) {
    run.characters = text.data();
    run.length = static_cast<int>(text.size());
    run.end = run.length;
    // The number of code units in the character before the tested one: 1 for most text, 2 when a
    // surrogate pair precedes it.
    run.previousLength = previousLength;
    run.vertical = vertical;
    run.letterSpacing = letterSpacing;
  }
};

struct WidthCase {
  const char* what;
  std::u16string text;
  int index;
  // The expected change of width on each side of the character, in pixels. Negative values take
  // space away: -10 before a 20 pixel bracket removes its blank first half.
  float before, after;
  bool vertical = false;
  float letterSpacing = 0;
};

// Options that are not Japanese are cast to Chinese without a check, so only these two kinds may
// be passed. One width serves the whole table, which is why cases at another width need a table of
// their own.
void checkWidths(const CJKLanguageOptions& options, const WidthCase* cases, size_t count,
                 float width) {
  for (size_t i = 0; i < count; ++i) {
    const WidthCase& c = cases[i];
    SCOPED_TRACE(c.what);
    // previousLength stays at its default of 1, so a case must not put a surrogate pair just
    // before its index.
    TextRun run(c.text, c.vertical, c.letterSpacing);
    const int character = getFullCodePoint(run.run, c.index);
    std::pair<float, float> got;
    if (options.isJapanese())
      got = static_cast<const JapaneseLanguageOptions&>(options).adjustWidthInRun(
          character, run.run, c.index, 1, width);
    else
      got = static_cast<const ChineseLanguageOptions&>(options).adjustWidthInRun(character, run.run,
                                                                                 c.index, 1, width);
    EXPECT_FLOAT_EQ(got.first, c.before);
    EXPECT_FLOAT_EQ(got.second, c.after);
  }
}

TEST(LanguageOptionsWidths, JapaneseRule) {
  JapaneseLanguageOptions japanese("ja");
  // Brackets lose half of the 20 pixels, 10, on their blank side. A vertical dash stretches by 3
  // only at ends that do not touch another dash; between two dashes the first gives back the
  // letter spacing of 2, so that they join. Horizontal dashes give back the spacing but do not
  // stretch.
  const WidthCase cases[] = {
      {"full stop at the run's end keeps its width", u"\u3042\u3002", 1, 0, 0},
      {"comma at the run's end keeps its width", u"\u3042\u3001", 1, 0, 0},
      {"closing corner bracket at the end loses half", u"\u3042\u300D", 1, 0, -10},
      {"closing bracket before another closing one", u"\u300D\u300F", 0, 0, -10},
      {"closing bracket before an ideograph", u"\u300D\u4EBA", 0, 0, 0},
      {"opening bracket after an ideographic space", u"\u3000\u300C", 1, -10, 0},
      {"opening bracket after a space", u" \u300C", 1, -10, 0},
      {"opening bracket after a no-break space", u"\u00A0\u300C", 1, -10, 0},
      {"opening bracket after a closing one", u"\u300D\u300C", 1, -10, 0},
      {"opening bracket after a letter", u"a\u300C", 1, 0, 0},
      {"opening bracket at the run's start", u"\u300C\u4EBA", 0, -10, 0},
      {"ideograph", u"\u4EBA\u4EBA", 0, 0, 0},
      {"vertical dash before a dash", u"\u2015\u2015", 0, 3, -2, true, 2},
      {"vertical dash after a dash", u"\u2015\u2015", 1, 0, 3, true, 2},
      {"vertical lone dash stretches both ways", u"\u4EBA\u2015\u4EBA", 1, 3, 3, true, 2},
      {"horizontal dash before a dash", u"\u2015\u2015", 0, 0, -2, false, 2},
      {"horizontal dash after a dash", u"\u2015\u2015", 1, 0, 0, false, 2},
  };
  checkWidths(japanese, cases, std::size(cases), 20.0f);
  // Box-drawing dashes stretch by 8 % of their width, at least 2 pixels.
  const WidthCase wide[] = {
      {"vertical box dash of 50 pixels", u"\u4EBA\u2500", 1, 4, 4, true},
      {"vertical long dash of 50 pixels", u"\u4EBA\u2015", 1, 5, 5, true},
  };
  // At 50 pixels 8 % is 4, above the minimum of 2 that applies at 20, where 8 % is only 1.6. The
  // long dash U+2015 gets one pixel more, hence 5 here and 3 in the table before.
  checkWidths(japanese, wide, std::size(wide), 50.0f);
  EXPECT_FLOAT_EQ(JapaneseLanguageOptions::getDashExtension(0x2500, 10), 2.0f);
  EXPECT_FLOAT_EQ(JapaneseLanguageOptions::getDashExtension(0x2015, 10), 3.0f);
  EXPECT_FLOAT_EQ(JapaneseLanguageOptions::getDashExtension(0x2014, 50), 0.0f);
}

TEST(LanguageOptionsWidths, ChineseRule) {
  ChineseLanguageOptions chinese("zh");
  // The neighbours decide. A middle dot narrows only with punctuation on both sides, an opening
  // quote looks at the character before it and a closing quote at the one after, so a closing
  // quote at the run's end has nothing to narrow against.
  const WidthCase cases[] = {
      {"middle dot between two commas", u"\uFF0C\u00B7\uFF0C", 1, -1, -1},
      {"middle dot after a comma only", u"\uFF0C\u00B7\u4EBA", 1, 0, 0},
      {"middle dot between ideographs", u"\u4EBA\u00B7\u4EBA", 1, 0, 0},
      {"opening quote after punctuation", u"\uFF0C\u201C", 1, -2, 0},
      {"opening quote after an ideograph", u"\u4EBA\u201C", 1, 0, 0},
      {"closing quote before punctuation", u"\u201D\uFF0C", 0, 0, -2},
      {"closing quote at the run's end", u"\u4EBA\u201D", 1, 0, 0},
      {"western closing after punctuation", u"\uFF0C)", 1, 0, 6},
      {"western closing between punctuation", u"\uFF0C)\uFF0C", 1, 0, 0},
      {"western closing after an ideograph", u"\u4EBA)", 1, 0, 0},
      {"ideograph", u"\uFF0C\u4EBA", 1, 0, 0},
  };
  checkWidths(chinese, cases, std::size(cases), 6.0f);
  // isPunctuation writes western on each of these calls, even when it returns false. It starts as
  // true so that the ideograph is seen to clear it.
  bool western = true;
  EXPECT_FALSE(ChineseLanguageOptions::isPunctuation(0x4EBA, western));
  EXPECT_FALSE(western);
  EXPECT_TRUE(ChineseLanguageOptions::isPunctuation(0x203C, western));
  EXPECT_TRUE(western);
  EXPECT_TRUE(ChineseLanguageOptions::isPunctuation(0x3002, western));
  EXPECT_FALSE(western);
}

TEST(LanguageOptionsWidths, WithoutAnEngineRunNothingChanges) {
  JapaneseLanguageOptions japanese("ja");
  ChineseLanguageOptions chinese("zh");
  // The casts give both pointers one type, without which the braced list could not be deduced.
  for (const LanguageOptions* options :
       {static_cast<LanguageOptions*>(&japanese), static_cast<LanguageOptions*>(&chinese)}) {
    // With a run, a Japanese closing bracket at the end would lose 10 of these 20 pixels; a null
    // run gives zero on both sides.
    const auto [before, after] = options->adjustWidth(0x300D, nullptr, 0, 1, 20.0f, nullptr);
    EXPECT_EQ(before, 0.0f);
    EXPECT_EQ(after, 0.0f);
  }
}

// Indexes count UTF-16 code units, not characters, so the second kana with its combining mark
// begins at 2. An index before the run or at its length gives 0.
TEST(LanguageOptionsWidths, FullCodePointsAndNeighbours) {
  TextRun kana(u"\u304B\u3099\u30CF\u309A\u3042");
  EXPECT_EQ(getFullCodePoint(kana.run, 0), 0x304C);  // ka + voicing mark: ga
  EXPECT_EQ(getFullCodePoint(kana.run, 2), 0x30D1);  // ha + semi-voicing mark: pa
  EXPECT_EQ(getFullCodePoint(kana.run, 4), 0x3042);
  EXPECT_EQ(getFullCodePoint(kana.run, 5), 0);
  EXPECT_EQ(getFullCodePoint(kana.run, -1), 0);
  TextRun astral(std::u16string(u"\U00020B9F") + char16_t(0xD842), false, 0, 2);
  EXPECT_EQ(getFullCodePoint(astral.run, 0), 0x20B9F);
  EXPECT_EQ(getFullCodePoint(astral.run, 2), 0xD842);  // a lone lead at the run's end
  // The previousLength of 2 lets the search step back from index 2 over the whole pair to index 0.
  TextRun text(u"\U00020B9F\u300C\u4EBA", false, 0, 2);
  const SurroundingCharacters around =
      CJKLanguageOptions::findSurroundingCharacters(text.run, 2, 1);
  EXPECT_EQ(around.previous, 0x20B9F);
  EXPECT_EQ(around.next, 0x4EBA);
  EXPECT_FALSE(around.atStart);
  EXPECT_FALSE(around.atEnd);
  // The run's end counts here, not the length of the text: the ideograph at index 3 is still in
  // the string but lies past the end, so it is no longer reported as the next character.
  text.run.end = 3;
  const SurroundingCharacters edge = CJKLanguageOptions::findSurroundingCharacters(text.run, 2, 1);
  EXPECT_TRUE(edge.atEnd);
  EXPECT_EQ(edge.next, 0);
}

}  // namespace
