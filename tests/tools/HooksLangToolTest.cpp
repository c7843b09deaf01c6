// bookview hooks-lang: the options and scripts of each kind of language
// options, as a reader publishes them for a book's locale.
#include <gtest/gtest.h>

#include <string>

#include "hooks/ExpectedScripts.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using expected_scripts::filled;

// The status check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value; after a failure the caller still compares whatever was printed.
std::string hooksLang(const std::string& locale) {
  const testsupport::CommandRun run = testsupport::run_command(
      testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " hooks-lang " +
      testsupport::quoted(locale));
  EXPECT_EQ(run.status, 0) << locale;
  return run.out;
}

// Puts a script on one line of tab-separated output. Each input character is handled once, so the
// backslashes added here are not escaped again: a line break becomes a backslash and n, while a
// backslash already in the script is doubled.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

// Builds the expected head of the output. flags and values are matched to names and numbers by
// position, and the order is also the order of the printed lines. The array sizes in the
// parameters are not enforced by the language, so callers must pass at least 7 and 5 entries.
std::string options(const char* kind, const char* language, const char* flags[7],
                    const char* values[5]) {
  const char* names[] = {"isEnglish",          "isJapanese",         "isChinese",
                         "characterElements",  "tavo7Compatibility", "hangingPunctuation",
                         "complexSegmentation"};
  const char* numbers[] = {"logicalTopMinimumMargin", "justificationThresholdPercent",
                           "hasExtraJustificationCases", "textDecorationAtHeight",
                           "adjustCJKAdvanceWidth"};
  std::string out = std::string("kind\t") + kind + "\nlanguage\t" + language + "\n";
  for (int i = 0; i < 7; ++i) out += std::string("option\t") + names[i] + "\t" + flags[i] + "\n";
  for (int i = 0; i < 5; ++i) out += std::string("option\t") + numbers[i] + "\t" + values[i] + "\n";
  return out;
}

// Builds the four script lines that follow the options. The justification script is the same for
// each language, so it is not a parameter. An empty spacing still gives its line, with nothing
// after the last tab.
std::string scripts(const std::string& margin, const char* link, const char* spacing) {
  return "script\tmarginScript\t" + escaped(margin) + "\nscript\tlinkStyleScript\t" +
         escaped(link) + "\nscript\tlineSpacingScript\t" + escaped(spacing) +
         "\nscript\tdefaultJustificationScript\t" + escaped(expected_scripts::kJustification) +
         "\n";
}

TEST(HooksLangTool, EachKindOfOptions) {
  using namespace expected_scripts;
  // Filled once and then handed on as a value for both the Japanese and the Chinese margin script.
  const std::string base = filled(kCjkBase, {"0.50", "10", "10"});
  const char* english[] = {"true", "false", "false", "false", "true", "false", "false"};
  // Values are compared as text, so the spelling counts: the Japanese margin is "0.5" among the
  // options but "0.50" inside its script.
  const char* englishValues[] = {"0", "0.33", "false", "false", "1"};
  const char* japanese[] = {"false", "true", "false", "true", "false", "true", "false"};
  const char* japaneseValues[] = {"0.5", "0.2", "true", "true", "0.97"};
  const char* chinese[] = {"false", "false", "true", "true", "false", "true", "false"};
  const char* chineseValues[] = {"0", "0.2", "true", "true", "1"};
  // A French locale gets the English kind with isEnglish true, while the language line still says
  // fr.
  EXPECT_EQ(hooksLang("fr_FR"), options("EnglishLanguageOptions", "fr", english, englishValues) +
                                    scripts(filled(kBase, {"10", "10"}), kLinkStyle, ""));
  EXPECT_EQ(hooksLang("ja_JP"), options("JapaneseLanguageOptions", "ja", japanese, japaneseValues) +
                                    scripts(filled(kJapaneseMargin, {base, "0.50", "20"}),
                                            kJapaneseLinkStyle, kJapaneseLineSpacing));
  // This locale uses a hyphen where the others use an underscore; the language printed is zh,
  // without the script part.
  EXPECT_EQ(hooksLang("zh-Hant"),
            options("ChineseLanguageOptions", "zh", chinese, chineseValues) +
                scripts(filled(kChineseMargin, {base}), kLinkStyle, kChineseLineSpacing));
}

TEST(HooksLangTool, WithoutALocaleItShowsUsage) {
  // Runs the tool directly because hooksLang() expects status 0 and passes a locale.
  const testsupport::CommandRun run = testsupport::run_command(
      testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " hooks-lang 2>&1");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "usage: bookview hooks-lang LOCALE\n");
}

}  // namespace
