// The property rule table, as the engine applies it to the declarations of
// version-8 builds: the edited text and the warnings of each case.
#include <gtest/gtest.h>

#include "CssTestSupport.h"
#include "converter/css/UnsupportedCss.h"

namespace {

using css_test::parse_text;
using Lines = std::vector<std::string>;

// Runs small style sheets through CSSParser and compares the edited text and the logged warnings
// with a table of cases. Two parameterized tests take every case: one with a version-8 context,
// reflowable and fixed-layout, and one where nothing may change. The helper run joins them: it
// builds a log, a fake context and an engine, parses one sheet and hands back both results. The
// tests after the table call the rule set and its conditions directly, without the parser.
struct PropertyCase {
  const char* sheet;
  const char* edited;  // version 8, not fixed-layout
  Lines messages;
  const char* fixed_edited = nullptr;  // version 8, fixed-layout (null: as edited)
  Lines fixed_messages = {};           // (used when fixed_edited is given)
};

class PropertyRules : public ::testing::TestWithParam<PropertyCase> {};

// The engine and the log are new for every call, so no warning carries over from one run to the
// next. Without a context the engine gets a null pointer, and then the values set for version8 and
// fixed count for nothing.
std::string run(const char* sheet, bool version8, bool fixed, bool with_context, Lines& messages) {
  css_test::MessageLog log;
  fakes::CallLog calls;
  fakes::RecordingTavoGenProvider context(calls);
  context.version8 = version8;
  context.fixed_layout = fixed;
  CSSParser engine(0, with_context ? &context : nullptr, nullptr);
  const std::string edited = parse_text(engine, sheet, "/book/s.css");
  messages = log.lines;
  return edited;
}

TEST_P(PropertyRules, Version8EditsAndWarns) {
  const PropertyCase& c = GetParam();
  Lines messages;
  EXPECT_EQ(run(c.sheet, true, false, true, messages), c.edited);
  // The lists are compared in order, so a case has to name its warnings in the order of the
  // declarations.
  EXPECT_EQ(messages, c.messages);
  Lines fixed_messages;
  const std::string fixed = run(c.sheet, true, true, true, fixed_messages);
  if (c.fixed_edited != nullptr) {
    EXPECT_EQ(fixed, c.fixed_edited);
    EXPECT_EQ(fixed_messages, c.fixed_messages);
  } else {
    EXPECT_EQ(fixed, c.edited);
    EXPECT_EQ(fixed_messages, c.messages);
  }
}

TEST_P(PropertyRules, Version7AndNoContextLeaveTheTextAlone) {
  const PropertyCase& c = GetParam();
  Lines messages;
  EXPECT_EQ(run(c.sheet, false, false, true, messages), c.sheet);
  EXPECT_EQ(messages, Lines{});
  // version8 is true here, so it is the null context alone that keeps the sheet unchanged.
  EXPECT_EQ(run(c.sheet, true, false, false, messages), c.sheet);
  EXPECT_EQ(messages, Lines{});
}

// Both prefixes belong to declarations that are taken out; the cases spell out 28002 and 28003 in
// full, where the declaration stays and is just reported.
const char* const kRemoved = "warning 28001 ";
const char* const kAbsolute = "warning 28004 ";

// A removed declaration leaves one blank in its place. In "p { columns: 2; }" the blanks on both
// sides stay as well, which makes three; a last declaration without a semicolon runs up to the
// brace, so "p { column-count: 2 }" ends with two. Warnings give the property name as the sheet
// writes it, OVERFLOW included.
INSTANTIATE_TEST_SUITE_P(
    Declarations, PropertyRules,
    ::testing::Values(
        PropertyCase{"p { column-count: 2 }",
                     "p {  }",
                     {std::string(kRemoved) + "column-count /book/s.css"}},
        PropertyCase{
            "p { columns: 2; }", "p {   }", {std::string(kRemoved) + "columns /book/s.css"}},
        PropertyCase{"p { -webkit-column-gap: 1em; -moz-column-rule: none }",
                     "p {    }",
                     {std::string(kRemoved) + "-webkit-column-gap /book/s.css",
                      std::string(kRemoved) + "-moz-column-rule /book/s.css"}},
        PropertyCase{"p { counter-reset: chapter }",
                     "p { counter-reset: chapter }",
                     {"warning 28002 counter-reset /book/s.css"}},
        PropertyCase{"p { counter-increment: c; }",
                     "p { counter-increment: c; }",
                     {"warning 28002 counter-increment /book/s.css"}},
        PropertyCase{"p { overflow: hidden }", "p { overflow: hidden }", {}},
        PropertyCase{"p { overflow: auto; OVERFLOW: Scroll; overflow-x: hidden }",
                     "p {      }",
                     {std::string(kRemoved) + "overflow /book/s.css",
                      std::string(kRemoved) + "OVERFLOW /book/s.css",
                      std::string(kRemoved) + "overflow-x /book/s.css"}},
        PropertyCase{"p { max-height: 5em; overflow-y: auto }",
                     "p {    }",
                     {std::string(kRemoved) + "max-height /book/s.css",
                      std::string(kRemoved) + "overflow-y /book/s.css"}},
        // The value is compared as read.
        PropertyCase{"p { position: fixed; }",
                     "p { position: fixed; }",
                     {"warning 28003 position fixed /book/s.css"}},
        PropertyCase{"p { position: fixed !important; position: fixed ; }",
                     "p { position: fixed !important; position: fixed ; }",
                     {}},
        PropertyCase{"p { position: absolute; position: relative; }",
                     "p { position: absolute; position: relative; }",
                     {"warning 28003 position absolute /book/s.css",
                      "warning 28003 position relative /book/s.css"},
                     "p { position: absolute; position: relative; }",
                     {}},
        PropertyCase{
            "p { -epub-writing-mode: vertical-rl }", "p { -webkit-writing-mode: vertical-rl }", {}},
        PropertyCase{"p { -epub-text-emphasis-style: filled; -EPUB-break-before: page; "
                     "-epub-text-combine: x }",
                     "p { -webkit-text-emphasis-style: filled; -webkit-break-before: page; "
                     "-webkit-text-combine: x }",
                     {}},
        PropertyCase{"p { -epub-hyphens: auto }", "p { -epub-hyphens: auto }", {}},
        PropertyCase{"p { line-height: 12pt; x: 1 }",
                     "p {   x: 1 }",
                     {std::string(kAbsolute) + "line-height /book/s.css"},
                     "p { line-height: 12pt; x: 1 }",
                     {}},
        PropertyCase{"p { line-height: 12px }",
                     "p {  }",
                     {std::string(kAbsolute) + "line-height /book/s.css"},
                     "p { line-height: 12px }",
                     {}},
        PropertyCase{"p { line-height: 1.2; line-height: 120%; line-height: 1px 2px }",
                     "p { line-height: 1.2; line-height: 120%; line-height: 1px 2px }",
                     {}},
        PropertyCase{"p { color: red; max-width: 10em; margin: 0 }",
                     "p { color: red;   margin: 0 }",
                     {std::string(kRemoved) + "max-width /book/s.css"}}));

TEST(PropertyTable, HasNineteenRulesOrSixteenForFixedLayout) {
  // The difference of three agrees with the cases above that go quiet in fixed layout: position
  // absolute, position relative and line-height.
  EXPECT_EQ(Unsupported_CSS_set(false).rule_count(), 19u);
  EXPECT_EQ(Unsupported_CSS_set(true).rule_count(), 16u);
}

TEST(PropertyTable, CheckWorksOnAnyRangeOfAText) {
  css_test::MessageLog log;
  Unsupported_CSS_set table(false);
  String text("a { max-width: 1px; b: 2 }");
  String property("max-width");
  String value("1px");
  String file("/f.css");
  // Offset 4 is the m of max-width and 19 lies one past the semicolon, so 15 characters give way
  // to one blank and the text shrinks from 26 to 12. Offsets behind the range that were taken
  // before the call no longer fit.
  EXPECT_TRUE(table.check(text, property, value, 4, 19, file));
  EXPECT_EQ(css_test::utf8(text), "a {   b: 2 }");
  String other("color");
  // No rule covers color, so the call reports false and, as the log shows, adds no warning.
  EXPECT_FALSE(table.check(text, other, value, 0, 1, file));
  EXPECT_EQ(log.lines, (Lines{"warning 28001 max-width /f.css"}));
}

TEST(PropertyTable, ConditionsCompareIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(ExactPropCondition("max-width").matches(String("MAX-Width"), String()));
  EXPECT_FALSE(ExactPropCondition("max-width").matches(String("max-widths"), String()));
  EXPECT_TRUE(StartPropertyWithCondition("column").matches(String("Column-Span"), String()));
  EXPECT_TRUE(
      ExactPropAndValCondition("overflow", "auto").matches(String("overflow"), String("AUTO")));
  EXPECT_FALSE(
      ExactPropAndValCondition("overflow", "auto").matches(String("overflow"), String("auto ")));
  // One unit, exactly once; "1px 2pt" has each once.
  const ExactPropWithAbsoluteValue absolute("line-height");
  EXPECT_TRUE(absolute.matches(String("line-height"), String("1px 2pt")));
  // px occurs twice here, which is no match; that is also why the sheet with line-height: 1px 2px
  // above keeps its text.
  EXPECT_FALSE(absolute.matches(String("line-height"), String("1px 2px")));
  EXPECT_TRUE(absolute.matches(String("line-height"), String("2CM")));
  EXPECT_FALSE(absolute.matches(String("line-height"), String("1.5em")));
}

}  // namespace
