// Where a line may break inside a run of text: the opportunities between
// printable ASCII characters, which browsers place otherwise than the
// Unicode line-breaking rules do (Chromium's breaks for each text, each
// character in a box 1 px wide).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webengine/TextShaper.h"

namespace {

using namespace WebCore;

// The offsets where a line may break, between the text's first and last
// characters.
std::vector<unsigned> breaks(const std::string& text) {
  const std::u16string units(text.begin(), text.end());
  const std::vector<uint8_t> opportunities = lineBreakOpportunities(units);
  std::vector<unsigned> out;
  for (unsigned i = 1; i < units.size(); ++i)
    if (opportunities[i]) out.push_back(i);
  return out;
}

// The offsets where a line may break in a text of that mode, between its
// first and last units.
std::vector<unsigned> breaksIn(const std::u16string& text, LineBreakMode mode = {}) {
  const std::vector<uint8_t> opportunities = lineBreakOpportunities(text, mode);
  std::vector<unsigned> out;
  for (unsigned i = 1; i < text.size(); ++i)
    if (opportunities[i]) out.push_back(i);
  return out;
}

TEST(LineBreak, BetweenPrintableAsciiCharactersAsBrowsersBreak) {
  struct Case {
    const char* text;
    std::vector<unsigned> breaks;
  };
  const Case cases[] = {
      // After a hyphen: before a letter; before a digit after a letter or
      // digit, not after a minus sign; never before a currency sign.
      {"well-known", {5}},
      {"1805-1875", {5}},
      {"(-1)", {}},
      {"x -1", {2}},
      {"a-$5", {}},
      {"x|-y", {3}},
      {"a--b", {2, 3}},
      {"a-\"b\"", {2}},
      {"x-(y)", {2}},
      // After a question mark, before letters, digits and most symbols.
      {"is it?yes", {3, 6}},
      {"a?-b", {2, 3}},
      // Before an opening bracket after closing punctuation or a symbol,
      // not after a letter.
      {"T>()", {2}},
      {"f(a)(b)", {4}},
      {"a[0][1]", {4}},
      {"why?(no)", {4}},
      {"x=>{y}", {3}},
      {"a,(b)", {2}},
      {"a::<T>", {3}},
      {"a.b(c)", {}},
      {"a<b", {}},
      // After a space or a tab, before anything but another (a closing
      // quotation mark too).
      {"a \"b", {2}},
      {"a\t\"b", {2}},
      {"a\t\t!", {3}},
      // Nowhere else.
      {"and/or", {}},
      {"C++", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(breaks(c.text), c.breaks) << c.text;
}

// line-break in the language of the text: strict keeps small kana and the
// prolonged sound mark off a line's start; normal breaks before the wave dash
// in Japanese and Chinese text, auto only in Chinese; loose in Japanese and
// Chinese text before iteration marks, the middle dot, exclamation marks and
// the percent sign; quotation marks between East Asian characters part from
// the text before an opening and after a closing one (“ and ” as brackets
// in Chinese and Japanese text but for strict, and in Korean text, whose
// normal and loose break as in Chinese text and strict as normal). The
// breaks are Chromium's. (Every text broke by normal's common rules.)
TEST(LineBreak, EachModeInTheLanguageOfTheText) {
  const struct {
    const char* language;
    int keyword;  // auto, loose, normal, strict
    std::u16string text;
    std::vector<unsigned> breaks;
  } cases[] = {
      {"ja", 3, u"きゃっとーと言った", {3, 5, 6, 8}},
      {"ja", 0, u"きゃっとーと言った", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"ja", 2, u"あ〜い゠う", {1, 2, 3, 4}},
      {"ja", 0, u"あ〜い゠う", {2, 4}},
      {"ja-JP", 1, u"あ々い・う！え％お", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"en", 1, u"あ々い・う！え％お", {1, 2, 4, 6, 8}},
      {"zh", 0, u"你好〜吧", {1, 2, 3}},
      {"zh", 2, u"他说“你好”吧", {1, 2, 4, 6}},
      {"zh", 3, u"他说“你好”吧", {1, 2, 4, 6}},
      {"zh", 3, u"你‘吧’”注问", {1, 6}},
      {"zh", 0, u"是“3”a", {1, 4}},
      {"ja", 2, u"猫’と‘犬’が", {2, 3, 6}},
      {"", 0, u"猫’と‘犬’が", {2, 3, 6}},
      {"ja", 2, u"】’％", {2}},
      {"zh-Hant", 1, u"〜–“ゝ", {2}},
      {"ja", 3, u"“中”“a”", {}},
      // Korean: normal and loose in their Chinese forms, strict as normal.
      {"ko", 2, u"아“a다”3", {1, 3, 5}},
      {"ko", 0, u"아“a다”3", {3}},
      {"ko", 3, u"한あっ〜다", {1, 2, 4}},
      {"ko-KR", 1, u"다！가々나", {1, 2, 3, 4}},
      {"ko", 2, u"다！가々나", {2, 4}},
  };
  for (const auto& c : cases) {
    const std::u16string language(c.language, c.language + std::string(c.language).size());
    EXPECT_EQ(breaksIn(c.text, lineBreakMode(c.keyword, language)), c.breaks)
        << c.language << " " << c.keyword << " case " << (&c - cases);
  }
}

// A figure dash, en dash or double oblique hyphen that starts a word (after
// a space, a no-break space or the text's start), a hyphen too before a
// letter beyond ASCII, keeps the letter after it, as Chromium breaks; inside
// a word it lets the line break after it. (The line broke after "–" in
// "–word".)
TEST(LineBreak, AWordInitialDashKeepsItsWord) {
  const struct {
    std::u16string text;
    std::vector<unsigned> breaks;
  } cases[] = {
      {u"x –b", {2}}, {u"–b", {}},       {u"x\u00A0–y", {}}, {u"x ‒b", {2}},   {u"x ⸗b", {2}},
      {u"a–b", {2}},  {u"x —b", {2, 3}}, {u"y9‑‑‐aè", {}},   {u"5‐e‑-ü", {2}}, {u"x –“b", {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(breaksIn(c.text), c.breaks) << "case " << (&c - cases);
}

// After a maqaf between Hebrew words the line may break, as Chromium breaks
// it. (Compounds joined by maqafs never broke.)
TEST(LineBreak, AMaqafBetweenHebrewWordsLetsTheLineBreak) {
  const struct {
    std::u16string text;
    std::vector<unsigned> breaks;
  } cases[] = {
      {u"ספר־תורה", {4}},
      {u"שמית־צפון־מערבית,", {5, 10}},
      {u"כ״ב ספר", {4}},
  };
  for (const auto& c : cases) EXPECT_EQ(breaksIn(c.text), c.breaks) << "case " << (&c - cases);
}

// Characters are the extended grapheme clusters browsers cut text into
// where a line may break anywhere: a Thai or Devanagari base with its vowel
// signs, a conjunct whose consonants a virama (or a Khmer coeng) links, a
// letter and its accent, emoji sequences; a joiner goes with the character
// before it. The starts are Chromium's, each character on a line of its own
// under overflow-wrap: anywhere. (Lines broke between a base and its signs.)
TEST(LineBreak, CharactersAreExtendedGraphemeClusters) {
  const struct {
    std::u16string text;
    std::vector<unsigned> starts;
  } cases[] = {
      {u"ดีมาก", {0, 2, 3, 4}},
      {u"कीभाषा", {0, 2, 4}},
      {u"हिन्दी", {0, 2}},  // (2 at the linked द, where break-all breaks)
      {u"ភាសាខ្មែរ", {0, 2, 4, 8}},
      {u"e\u0301te\u0301", {0, 2, 3}},
      {u"👨\u200D👩\u200D👧👍🏽🇫🇷", {0, 8, 12}},
      {u"a\u200Db", {0, 2}},
      {u"क्\u200Dष", {0}},
      {u"plain\r\ntext", {0, 1, 2, 3, 4, 5, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> starts = graphemeStarts(c.text);
    std::vector<unsigned> found;
    for (unsigned i = 0; i < c.text.size(); ++i)
      if (starts[i] == 1) found.push_back(i);
    EXPECT_EQ(found, c.starts) << "case " << (&c - cases);
  }
}

}  // namespace
