// Script text cleaning, the function analyser and the called-name reading
// behind the onclick rewriting of media links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "V7MessageLog.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/ScriptChecks.h"

namespace {

using v7check::MessageLog;
using v7check::u8;
using v7check::utf8;

// One call of the cleaning. With strip_only set, comments go but blank lines and indentation stay;
// without it, the text is also trimmed at both ends.
struct CleanCase {
  const char* name;
  std::string source;
  bool strip_only;
  std::string expected;
  int32_t line_growth;                // added to the line offset of 10
  std::vector<std::string> messages;  // with the file "page.html"
};

class CleanScriptText : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanScriptText, CleansAndReports) {
  const CleanCase& c = GetParam();
  MessageLog log;
  String source = u8(c.source);
  source.set_name_id(Error::register_name(u8("page.html"), Error::PERSIST_SHORT));
  Error owner;
  // Starting at 10 tells the page's line from a line within the text. A message names the start
  // line plus the breaks before the fault: an open string on the second line gives 11.
  int32_t line = 10;
  String out;
  // The line is passed by reference and moves on by the number of leading lines dropped, so that
  // callers can still map the cleaned text to the page. Null for the flag means that no comment
  // state is carried between calls.
  const bool ok = HtmlParser::clean_script_text(source, line, out, owner, nullptr, c.strip_only);
  EXPECT_EQ(utf8(out), c.expected);
  EXPECT_EQ(line, 10 + c.line_growth);
  EXPECT_EQ(log.lines(), c.messages);
  // The result is false exactly when something was reported. The cleaned text is filled in either
  // way, as the unclosed cases show.
  EXPECT_EQ(ok, c.messages.empty());
  // The output takes over the source's name id, so later messages about the cleaned text can name
  // the same file.
  EXPECT_EQ(out.get_name_id(), source.get_name_id());
}

// A block comment leaves its line breaks behind: one over three lines leaves two, so later lines
// keep their numbers. Dropped leading lines are counted instead, as with the blank line and the
// HTML comment line that add 2. Blank lines at the end go, but the break before a last line that
// is only a comment stays. An open string keeps its text, while an open comment loses all but its
// line breaks.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanScriptText,
    ::testing::Values(
        CleanCase{
            "line_ends_unified", "a();\r\nb();\rc();\n", false, "a();\r\nb();\r\nc();", 0, {}},
        CleanCase{
            "trimmed_and_leading_lines_counted", "\n  \n\t x = 1;  \n\n", false, "x = 1;", 2, {}},
        CleanCase{
            "leading_html_comment_line", "\n<!-- hide\nf_a();\n// -->", false, "f_a();\r\n", 2, {}},
        CleanCase{"html_comment_only_first_line",
                  "x();\n<!--\ny();",
                  false,
                  "x();\r\n<!--\r\ny();",
                  0,
                  {}},
        CleanCase{"line_comment_cut", "a(); // note\nb();", false, "a(); \r\nb();", 0, {}},
        CleanCase{"block_comment_on_one_line", "a(/* x */1); b();", false, "a(1); b();", 0, {}},
        CleanCase{"block_comment_over_lines",
                  "a(); /* one\ntwo\nthree */ b();",
                  false,
                  "a(); \r\n\r\n b();",
                  0,
                  {}},
        CleanCase{"comment_marks_in_strings_kept",
                  "s = '//x'; t = \"/*y*/\";",
                  false,
                  "s = '//x'; t = \"/*y*/\";",
                  0,
                  {}},
        CleanCase{
            "escaped_quote_in_string", "s = 'it\\'s // no';", false, "s = 'it\\'s // no';", 0, {}},
        CleanCase{"unclosed_string",
                  "a();\ns = 'open;\nb();",
                  false,
                  "a();\r\ns = 'open;\r\nb();",
                  0,
                  {"error 29001 11 \"page.html\""}},
        CleanCase{"unclosed_comment_full_mode",
                  "a();\nb(); /* open\nc();",
                  false,
                  "a();\r\nb(); \r\n",
                  0,
                  {"error 29004 11 \"page.html\""}},
        CleanCase{"unclosed_comment_after_dropped_lines",
                  "\n\nb(); /* open",
                  false,
                  "b(); ",
                  2,
                  {"error 29004 12 \"page.html\""}},
        CleanCase{"strip_only_keeps_blank_lines",
                  "\n  a(); // x\n\n",
                  true,
                  "\r\n  a(); \r\n\r\n",
                  0,
                  {}}),
    [](const ::testing::TestParamInfo<CleanCase>& info) { return std::string(info.param.name); });

TEST(CleanScriptText, InCommentFlagCarriesAnOpenCommentAcrossCalls) {
  MessageLog log;
  Error owner;
  // The flag is both input and output. The first call ends inside a comment, returns true and
  // reports nothing, where the full-mode cases without a flag get 29004. The second call starts
  // inside that comment, drops the text up to its end and keeps the line break. Its output
  // replaces that of the first call.
  bool in_comment = false;
  int32_t line = 1;
  String out;
  EXPECT_TRUE(
      HtmlParser::clean_script_text(u8("a(); /* open"), line, out, owner, &in_comment, true));
  EXPECT_TRUE(in_comment);
  EXPECT_EQ(utf8(out), "a(); ");
  EXPECT_TRUE(HtmlParser::clean_script_text(u8("still\nclosed */ b();"), line, out, owner,
                                            &in_comment, true));
  EXPECT_FALSE(in_comment);
  EXPECT_EQ(utf8(out), "\r\n b();");
  EXPECT_TRUE(log.lines().empty());
}

TEST(JavascriptFunctionsAnalyser, CollectsDefinitionsWithTheirExtent) {
  MessageLog log;
  Error owner;
  JavascriptFunctionsAnalyser analyser;
  // The brace inside the string literal must not close f_one, and the var statement between the
  // functions belongs to neither.
  const std::string text =
      "function f_one(a, b) {\n  if (a) { return '}'; }\n}\nvar x = 1;\n"
      "function f_two() { x(); }";
  analyser.analyse(u8(text), 1, owner);
  EXPECT_TRUE(owner.is_ok());
  ASSERT_EQ(analyser.get_functions().size(), 2u);
  // start and end are offsets into the analyser's cleaned text, not into the source: line breaks
  // have become CR LF and the indentation is gone. end lies one past the closing brace. The text
  // is ASCII, so characters and bytes agree here.
  const std::string cleaned = utf8(analyser.get_text());
  const auto& one = analyser.get_functions()[0];
  const auto& two = analyser.get_functions()[1];
  EXPECT_EQ(utf8(one.name), "f_one");
  EXPECT_EQ(cleaned.substr(one.start, one.end - one.start),
            "function f_one(a, b) {\r\nif (a) { return '}'; }\r\n}");
  EXPECT_EQ(utf8(two.name), "f_two");
  EXPECT_EQ(cleaned.substr(two.start, two.end - two.start), "function f_two() { x(); }");
  EXPECT_TRUE(log.lines().empty());
}

struct AnalyseCase {
  const char* name;
  std::string text;
  std::string message;
};

class AnalyserErrors : public ::testing::TestWithParam<AnalyseCase> {};

TEST_P(AnalyserErrors, ReportsToTheOwner) {
  MessageLog log;
  Error owner;
  // Setting this error writes a log line of its own, which is why the analyser's message is
  // expected at index 1.
  owner.set_error(3005);  // an earlier error of the document no longer counts
  JavascriptFunctionsAnalyser analyser;
  String text = u8(GetParam().text);
  text.set_name_id(Error::register_name(u8("s.html"), Error::PERSIST_SHORT));
  analyser.analyse(text, 20, owner);
  std::vector<std::string> lines = log.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], GetParam().message);  // after the earlier error set above
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyserErrors,
    ::testing::Values(
        AnalyseCase{"prefix_missing", "\nfunction play() {}", "error 29003 21 \"s.html\""},
        AnalyseCase{"brace_missing", "function f_a() {\n if (x) {\n}", "error 29002 22 \"s.html\""},
        AnalyseCase{"arguments_not_closed", "function f_a(x {\n}", "error 29005 20 \"s.html\""},
        AnalyseCase{"string_not_closed", "function f_a() {\n s = 'x;\n}",
                    "error 29001 21 \"s.html\""}),
    [](const ::testing::TestParamInfo<AnalyseCase>& info) { return std::string(info.param.name); });

TEST(JavascriptFunctionsAnalyser, ClearsTheOwnersEarlierError) {
  MessageLog log;
  Error owner;
  owner.set_error(3005);
  owner.set_warning(14013);
  JavascriptFunctionsAnalyser analyser;
  // The text only calls a function and defines none, yet the owner's error and warning are both
  // cleared. A caller that still needs them must read them before calling analyse.
  analyser.analyse(u8("f_x();"), 1, owner);
  EXPECT_TRUE(owner.is_ok());
  EXPECT_TRUE(owner.is_warning_ok());
}

struct CallCase {
  const char* name;
  std::string onclick;
  std::string expected;
  int32_t error;  // on the analyser; 0 for none
};

class ExtractCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(ExtractCall, ReadsTheCalledName) {
  MessageLog log;
  const CallCase& c = GetParam();
  Error owner;
  JavascriptFunctionsAnalyser analyser;
  analyser.analyse(u8(c.onclick), 5, owner);
  // The provisional name is the text before the first parenthesis. Without one, find returns npos
  // and substr takes the whole text, as for "x".
  String name = u8(c.onclick.substr(0, c.onclick.find('(')));
  // The name passed in holds no parenthesis, so the checks on it rest on the text given to
  // analyse, which therefore has to run first. The name is replaced in place, and the error is
  // read from the analyser, not from the owner.
  analyser.extract_call(name, 5);
  EXPECT_EQ(utf8(name), c.expected);
  EXPECT_EQ(analyser.get_error(), c.error);
}

// Only a well-formed dotted name is shortened: player.media.start becomes start, while a..b stays
// as it is without an error. On an error the provisional name is left unchanged, including the
// blank in "go ".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCall,
    ::testing::Values(CallCase{"plain_call_loses_arguments", "f_play(1, 'a')", "f_play", 0},
                      CallCase{"dotted_method", "player.media.start(); return false;", "start", 0},
                      CallCase{"two_dots_keep_provisional", "a..b(1)", "a..b", 0},
                      CallCase{"no_closing_parenthesis", "go(1", "go", 29005},
                      CallCase{"blank_before_parenthesis", "go (1)", "go ", 29006},
                      CallCase{"no_call", "x", "x", 0}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

}  // namespace
