// The rule-text parser: selectors, declarations, recovery, class order
// numbers and the declaration counter, over whole style-sheet texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "CssTestSupport.h"
#include "Foundation/Memory.h"
#include "converter/css/CSSParser.h"

namespace {

using css_test::parse_text;
using css_test::rule_lines;
using Lines = std::vector<std::string>;

struct RulesCase {
  const char* sheet;
  Lines rules;
};

class RulesTable : public ::testing::TestWithParam<RulesCase> {};

TEST_P(RulesTable, ParsesAsTheEngineDoes) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  parse_text(engine, GetParam().sheet);
  EXPECT_EQ(rule_lines(engine.rules()), GetParam().rules) << GetParam().sheet;
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, RulesTable,
    ::testing::Values(
        // Selector lists and duplicates.
        RulesCase{"h1, h2 { color: red }", {"h1, h2 { color=red#0 }"}},
        RulesCase{"h1, h1 { color: red }", {"h1 { color=red#0 }"}},
        RulesCase{"H1, h1 { color: red }", {"H1 { color=red#0 }"}},
        // The first compound of a descendant selector is kept; the "+" and
        // ">" combinators drop the selector.
        RulesCase{"div > p { a: 1 } a + b { b: 2 }", {" { a=1#0 }", " { b=2#1 }"}},
        RulesCase{"div p { a: 1 } ul .x { b: 2 }", {"div { a=1#0 }", "ul { b=2#1 }"}},
        RulesCase{"div p {c:1}", {"div { c=1#0 }"}},
        RulesCase{".epigraphCenterAlignType .authorType { margin-left:50%; text-align:left; }",
                  {".epigraphCenterAlignType { margin-left=50%#0 text-align=left#1 }"}},
        RulesCase{"body.notes h2.person:after, h3 { a: 1 }", {"body.notes, h3 { a=1#0 }"}},
        RulesCase{"div p, div { a: 1 }", {"div { a=1#0 }"}},
        RulesCase{"div  /* c */ { a: 1 } p\n{ b: 2 }", {"div { a=1#0 }", "p { b=2#1 }"}},
        RulesCase{"a.b > c { x: 1 }", {" { x=1#0 }"}},
        RulesCase{"a.b>c { x: 1 }", {"a.b>c { x=1#0 }"}},
        // Class, id and pseudo-class parts.
        RulesCase{"p.a.b { x: 1 }", {"p.a.b { x=1#0 }"}},
        RulesCase{"#x.y { x: 1 }", {"#x.y { x=1#0 }"}},
        RulesCase{"a:link, a:visited { x: 1 }", {"a:link, a:visited { x=1#0 }"}},
        RulesCase{"p.c:first-line { x: 1 }", {"p.c:first-line { x=1#0 }"}},
        RulesCase{"p.c#i { x: 1 }", {"p.c#i { x=1#0 }"}},
        // An attribute part leaves "]..." as the element (it matches nothing).
        RulesCase{"a[href] { x: 1 }", {"] { x=1#0 }"}},
        RulesCase{"input[type=text].big { x: 1 }", {"].big { x=1#0 }"}},
        // Comments inside selectors close the compound.
        RulesCase{"p/* c */.x { x: 1 }", {"p { x=1#0 }"}},
        // A blank selector is not added.
        RulesCase{"h1, { x: 1 }", {"h1 { x=1#0 }"}},
        // Values.
        RulesCase{"p { color: red !important; content: '!' }",
                  {"p { color=red#0! content='!'#1 }"}},
        RulesCase{"p { color: red!IMPORTANT }", {"p { color=red#0! }"}},
        RulesCase{"p { color: red ! important }", {"p { color=red#0! }"}},
        RulesCase{"p { a: x!y }", {"p { a=x!y#0 }"}},
        RulesCase{"p { margin: 1px /* top */ 2px }", {"p { margin=1px   2px#0 }"}},
        RulesCase{"p { color: ; width: 1px }", {"p { width=1px#1 }"}},
        RulesCase{"p { : red; width: 1px }", {"p { width=1px#1 }"}},
        RulesCase{"p { background: url(data:image/png;base64,AAAA) no-repeat }",
                  {"p { background=url(data:image/png;base64,AAAA) no-repeat#0 }"}},
        // An empty declaration is read as a property cut by a blank: the
        // rest of the block is lost.
        RulesCase{"p{color:red;; font-weight:bold}", {"p { color=red#0 }"}},
        RulesCase{"p { a: 1;; b: 2 } q { c: 3 }", {"p { a=1#0 }", "q { c=3#1 }"}},
        RulesCase{"p { ; a: 1 }", {"p { }"}},
        RulesCase{"p{a:1}q{b:2}", {"p { a=1#0 }", "q { b=2#1 }"}},
        // A property cut by a blank must be followed by ":".
        RulesCase{"p { color red; x: 1 } q { y: 2 }", {"p { }", "q { y=2#0 }"}},
        RulesCase{"p { color : red }", {"p { color=red#0 }"}},
        // Recovery: a stray "}" or "<" loses the next rule.
        RulesCase{"a { x: 1 } } b { y: 2 } c { z: 3 }", {"a { x=1#0 }", "c { z=3#1 }"}},
        RulesCase{"<style> b { y: 2 } c { z: 3 }", {"c { z=3#0 }"}},
        RulesCase{"a { x: 1 } } b { y: 2 ", {"a { x=1#0 }"}},
        // Comments and HTML markers.
        RulesCase{"p { x: 1 } /* unterminated q { y: 2 }", {"p { x=1#0 }"}},
        RulesCase{"<!-- p { x: 1 } -->", {"p { x=1#0 }"}},
        RulesCase{"<!----> p { x: 1 }", {"p { x=1#0 }"}},
        RulesCase{"/* a */ /* b */ p { x: 1 }", {"p { x=1#0 }"}},
        // An unterminated block ends the text; a selector without block adds
        // nothing.
        RulesCase{"p { x: 1", {"p { x=1#0 }"}}, RulesCase{"p { x: 1 } q", {"p { x=1#0 }"}},
        // At-rules: @page is skipped; an import after a rule leaves the rest
        // of its statement as a selector, whose first compound is kept.
        RulesCase{"@page { margin: 0 } p { x: 1 }", {"p { x=1#0 }"}},
        RulesCase{"p { x: 1 } @import url(a.css); q { y: 2 }",
                  {"p { x=1#0 }", "url(a.css); { y=2#1 }"}},
        // Without a context no non-empty media list applies.
        RulesCase{"@media screen { p { x: 1 } } q { y: 2 }", {"q { y=2#0 }"}},
        RulesCase{"@media { p { x: 1 } } q { y: 2 }", {"p { x=1#0 }", "q { y=2#1 }"}}));

TEST(RuleMatching, SelectorsMatchIgnoringCaseAndSetSpecificity) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  parse_text(engine, "P.Note { a: 1 } div p { b: 2 } div > p { c: 3 } #i { d: 4 } .x { e: 5 }");
  Storage_d<CSSRule>& rules = engine.rules();
  ASSERT_EQ(rules.nb_elem(), 5u);
  const String none;
  EXPECT_TRUE(rules[0].matches(String("p"), String("note"), none, none));
  EXPECT_EQ(rules[0].declarations()[0].specificity, 11u);
  EXPECT_FALSE(rules[0].matches(String("p"), none, none, none));
  // "div p" is kept as div.
  EXPECT_TRUE(rules[1].matches(String("div"), none, none, none));
  EXPECT_FALSE(rules[1].matches(String("p"), none, none, none));
  EXPECT_FALSE(rules[2].matches(String("div"), none, none, none));
  EXPECT_FALSE(rules[2].matches(String("p"), none, none, none));
  EXPECT_TRUE(rules[3].matches(String("span"), none, String("I"), none));
  EXPECT_EQ(rules[3].declarations()[0].specificity, 100u);
  EXPECT_TRUE(rules[4].has_element_selector(String("em")));
  EXPECT_EQ(rules[4].declarations()[0].specificity, 10u);
  EXPECT_FALSE(rules[0].has_element_selector(String("div")));
}

TEST(ClassOrder, LastAppearanceWithinATextAndFirstTextWins) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  parse_text(engine, ".a { x: 1 } .b, .c { x: 2 } .A { x: 3 }");
  std::map<std::string, int> seen;
  for (const auto& [name, number] : engine.class_order()) seen[css_test::utf8(name)] = number;
  EXPECT_EQ(seen, (std::map<std::string, int>{{"a", 3}, {"b", 1}, {"c", 2}}));
  // A second text numbers from 0 again; known names keep their numbers.
  parse_text(engine, ".d { x: 1 } .b { x: 2 }");
  seen.clear();
  for (const auto& [name, number] : engine.class_order()) seen[css_test::utf8(name)] = number;
  EXPECT_EQ(seen, (std::map<std::string, int>{{"a", 3}, {"b", 1}, {"c", 2}, {"d", 0}}));
}

TEST(DeclarationCounter, RunsOnOverTextsAndResets) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  parse_text(engine, "p { a: 1; b: 2 }");
  parse_text(engine, "q { c: 3 }");
  EXPECT_EQ(rule_lines(engine.rules()), (Lines{"p { a=1#0 b=2#1 }", "q { c=3#2 }"}));
  engine.reset_declaration_counter();
  engine.reset_rules();
  parse_text(engine, "r { d: 4 }");
  EXPECT_EQ(rule_lines(engine.rules()), (Lines{"r { d=4#0 }"}));
}

TEST(Declarations, StyleAttributeTextReadsToItsEnd) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  CSSRule rule(&engine);
  String text("color: red; margin : 0 !important");
  int32_t offset = 0;
  engine.parse_declarations(text, rule, &offset, String("/b/x.html"), nullptr);
  Storage_d<CSSRule> store;
  store[0] = rule;
  EXPECT_EQ(rule_lines(store), (Lines{" { color=red#0 margin=0#1! }"}));
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(text.get_cursor(), static_cast<int32_t>(text.nb_bytes()));
}

TEST(LineCounter, CountsLineFeeds) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  String text("p {\n a: 1;\n}\n/* \n */ q { b: 2 }\n");
  uint32_t lines = 0;
  engine.parse_rules(text, &lines, String("/b/s.css"), String::ENC_UTF8);
  EXPECT_EQ(lines, 5u);
}

// Texts in other storage kinds are read character by character: a
// Shift-JIS character whose second byte is "}" or "\" does not end a
// block, and UTF-16 text parses like UTF-8.
TEST(Encodings, DoubleByteAndUtf16TextsParse) {
  css_test::MessageLog log;
  {
    CSSParser engine(0, nullptr, nullptr);
    // 0x83 0x7D is one Shift-JIS character.
    const std::string sjis = std::string("p { content: '") + "\x83\x7D" + "'; b: 2 }";
    String text;
    text.copy(sjis.data(), static_cast<uint32_t>(sjis.size()), String::ENC_SHIFT_JIS);
    text.select_all();
    engine.parse_rules(text, nullptr, String("/b/s.css"), String::ENC_SHIFT_JIS);
    ASSERT_EQ(engine.rules().nb_elem(), 1u);
    EXPECT_EQ(engine.rules()[0].declarations().nb_elem(), 2u);
  }
  {
    CSSParser engine(0, nullptr, nullptr);
    String text(u"h1, h2 { color: red } p.x { a: b }");
    engine.parse_rules(text, nullptr, String("/b/s.css"), String::ENC_UTF16);
    EXPECT_EQ(rule_lines(engine.rules()), (Lines{"h1, h2 { color=red#0 }", "p.x { a=b#1 }"}));
    EXPECT_EQ(text.get_encoding(), String::ENC_UTF16);
  }
}

// Every allocation of a rule's selectors and declarations fails once in
// turn. The rule is then whole, or it records the memory error; it never
// holds a selector whose parts were lost (which would match every element)
// nor a declaration cut short, while its state says it is whole.
TEST(RuleMemory, SelectorsAndDeclarationsAreWholeOrTheRuleRecordsTheLoss) {
  const String selector_a = css_test::u8("p.note:first-line"), selector_b = css_test::u8("#main"),
               property = css_test::u8("color"), value = css_test::u8("red ! important"),
               margin = css_test::u8("margin"), zero = css_test::u8("0 auto");
  const auto build = [&](long fail_after) {
    auto rule = std::make_unique<CSSRule>();
    AllocationFailureScope failing(fail_after);
    rule->add_selector(selector_a);
    rule->add_selector(selector_b);
    rule->add_declaration(property, value, 0);
    rule->add_declaration(margin, zero, 1);
    return rule;
  };
  const auto lines = [](CSSRule& rule) {
    Storage_d<CSSRule> store(1);
    store[0] = rule;
    return css_test::rule_lines(store);
  };
  const Lines whole = lines(*build(-1));
  ASSERT_EQ(whole, Lines{"p.note:first-line, #main { color=red#0! margin=0 auto#1 }"});
  bool completed = false;
  for (long n = 0; n < 1000 && !completed; ++n) {
    const long before = f_injected_failures();
    std::unique_ptr<CSSRule> rule = build(n);
    completed = f_injected_failures() == before;
    if (rule->is_ok()) {
      EXPECT_EQ(lines(*rule), whole) << "failing allocation " << n;
      continue;
    }
    EXPECT_EQ(rule->get_error(), static_cast<int32_t>(CSSRule::kErrMemory)) << n;
    for (uint32_t i = 0; i < rule->selector_count(); ++i) {
      const CSSSelector& s = rule->selectors()[i];
      EXPECT_FALSE(s.element.is_empty() && s.class_name.is_empty() && s.id.is_empty() &&
                   s.pseudo_class.is_empty())
          << "a wildcard selector at failing allocation " << n;
    }
  }
  EXPECT_TRUE(completed);
}

// Every allocation of a sheet's parse fails once in turn. The engine then
// holds every rule of the sheet, or it records the memory error; the rules
// it holds are always rules of the sheet, whole (a rule that lost a
// selector part, a selector or a declaration is left out).
TEST(RuleMemory, ASheetParsedWithoutMemoryKeepsOnlyWholeRules) {
  const std::string sheet =
      "h1, p.note { color: red !important; margin: 0 /* c */ 1em }\n"
      "#x { display: none }\na:link, a:visited { text-decoration: underline }\n"
      "div { font-size: 2em; background: url(a.png) }";
  Lines whole;
  {
    CSSParser engine(0, nullptr, nullptr);
    parse_text(engine, sheet);
    ASSERT_TRUE(engine.is_ok());
    whole = rule_lines(engine.rules());
    ASSERT_EQ(whole.size(), 4u);
  }
  bool completed = false;
  long incomplete = 0;
  for (long n = 0; n < 5000 && !completed; ++n) {
    css_test::MessageLog log;
    CSSParser engine(0, nullptr, nullptr);
    String text = css_test::u8(sheet);
    const long before = f_injected_failures();
    {
      AllocationFailureScope failing(n);
      engine.parse_rules(text, nullptr, css_test::u8("/book/s.css"), String::ENC_UTF8);
    }
    completed = f_injected_failures() == before;
    const Lines kept = rule_lines(engine.rules());
    for (const std::string& line : kept)
      EXPECT_NE(std::find(whole.begin(), whole.end(), line), whole.end())
          << "failing allocation " << n << ": " << line;
    if (kept != whole) {
      ++incomplete;
      EXPECT_EQ(engine.get_error(), static_cast<int32_t>(CSSRule::kErrMemory)) << n;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(incomplete, 0);
}

}  // namespace
