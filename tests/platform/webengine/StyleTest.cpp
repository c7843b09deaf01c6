// Style sheets, the cascade and the style objects: parser recovery,
// specificity order, setProperty priorities and removeProperty, selector
// matching, sheets loaded through the resource hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "WebEngineTestSupport.h"
#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/ResourceHandle.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/StylePropertySet.h"
#include "platform/webengine/StyleResolver.h"

namespace {

using namespace WebCore;
using webengine_test::byId;
using webengine_test::parse;
using webengine_test::utf8;

std::string computed(Element* element, const char* property, PseudoId pseudo = PseudoId::None) {
  CSSComputedStyleDeclaration style(element, pseudo);
  return utf8(style.getPropertyValue(fromUTF8(property)));
}

// The computed values of several properties, separated by spaces.
std::string computedValues(Element* element, std::initializer_list<const char*> properties) {
  std::string values;
  for (const char* property : properties)
    values += (values.empty() ? "" : " ") + computed(element, property);
  return values;
}

// The rules a sheet parses into, as written back, separated by " | ".
std::string rulesOf(const char* sheet) {
  StyleSheetContents contents;
  parseStyleSheet(fromUTF8(sheet), contents, false);
  std::string rules;
  for (const auto& rule : contents.rules())
    rules += (rules.empty() ? "" : " | ") + utf8(rule->cssText());
  return rules;
}

// Declarations parsed and written give text, which reads back as the same
// declarations.
void expectWrittenAndReadBack(const char* declarations, const char* text) {
  StylePropertySet set;
  (void)set.parseDeclarations(fromUTF8(declarations), CSSParserContext());
  const String written = set.asText();
  EXPECT_EQ(utf8(written), text) << declarations;
  StylePropertySet again;
  (void)again.parseDeclarations(written, CSSParserContext());
  EXPECT_EQ(utf8(again.asText()), text) << declarations;
}

// A computed font size stops at 10000px, as in Chromium, also past a
// float's range (which read as infinite and made a list marker infinitely
// wide, found by fuzzing) and where percentages grow it.
TEST(Style, AFontSizeIsClampedAt10000px) {
  auto doc = parse(
      "<p id=a style='font-size:622222222222222222222222222222222222220px'>"
      "<span id=b style='font-size:50%'></span></p><p id=c style='font-size:300000px'>"
      "<span id=d style='font-size:1000%'></span><span id=e style='font-size:20px'></span></p>");
  const std::pair<const char*, const char*> cases[] = {
      {"a", "10000px"}, {"b", "5000px"}, {"c", "10000px"}, {"d", "10000px"}, {"e", "20px"}};
  for (const auto& [id, value] : cases) EXPECT_EQ(computed(byId(*doc, id), "font-size"), value);
}

// text-indent takes hanging and each-line beside its length, in any
// order, each once, and computes them after it (inherited with it), as
// browsers write it; a keyword without a length, or twice, drops the
// declaration.
TEST(Style, TextIndentKeepsItsKeywords) {
  auto doc = parse(
      "<p id=a style='text-indent:each-line 2em hanging'><span id=b></span></p>"
      "<p id=c style='text-indent:10% hanging'></p>"
      "<p id=d style='text-indent:5px;text-indent:hanging hanging 1px'></p>"
      "<p id=e style='text-indent:5px;text-indent:hanging'></p>"
      "<div style='text-indent:3px each-line'><p id=f style='text-indent:4px'></p></div>");
  const std::pair<const char*, const char*> cases[] = {{"a", "32px hanging each-line"},
                                                       {"b", "32px hanging each-line"},
                                                       {"c", "10% hanging"},
                                                       {"d", "5px"},
                                                       {"e", "5px"},
                                                       {"f", "4px"}};
  for (const auto& [id, value] : cases) EXPECT_EQ(computed(byId(*doc, id), "text-indent"), value);
}

// One sheet, one probe element: what color the element ends with.
std::string colorWith(const std::string& sheet, const std::string& body) {
  RefPtr<Document> doc = parse("<!DOCTYPE html><html><head><style>" + sheet +
                               "</style></head><body>" + body + "</body></html>");
  return computed(byId(*doc, "t"), "color");
}

// Letter and word spacing keep a percentage (of the font size, taken at
// layout) as their computed value, as browsers give it.
TEST(Style, SpacingKeepsItsPercentage) {
  auto doc = parse(
      "<p id=a style='word-spacing:50%;letter-spacing:calc(10% - 1px)'><span id=b></span></p>"
      "<p id=c style='letter-spacing:2px;word-spacing:normal'></p>");
  EXPECT_EQ(computedValues(byId(*doc, "a"), {"word-spacing", "letter-spacing"}),
            "50% calc(10% - 1px)");
  EXPECT_EQ(computedValues(byId(*doc, "b"), {"word-spacing", "letter-spacing"}),
            "50% calc(10% - 1px)");
  EXPECT_EQ(computedValues(byId(*doc, "c"), {"word-spacing", "letter-spacing"}), "0px 2px");
}

TEST(Style, ParserRecoversPerDeclarationAndPerRule) {
  struct Case {
    const char* name;
    const char* sheet;
    const char* expected;
  } cases[] = {
      {"bad declaration", "p { colr: red; color: rgb(0, 128, 0); }", "rgb(0, 128, 0)"},
      {"bad value", "p { color: green; color: 12px; }", "rgb(0, 128, 0)"},
      {"empty value", "p { color: ; color: green }", "rgb(0, 128, 0)"},
      {"bad function value", "p { color: green; color: rgb(1, 2); }", "rgb(0, 128, 0)"},
      {"unknown at-rule with block", "@foo bar { p { color: red } } p { color: green }",
       "rgb(0, 128, 0)"},
      {"unknown at-rule with semicolon", "@foo bar; p { color: green }", "rgb(0, 128, 0)"},
      {"stray closing brace drops the next rule", "} p { color: red } p.x { color: green }",
       "rgb(0, 128, 0)"},
      {"unclosed block keeps its declarations", "p { color: green", "rgb(0, 128, 0)"},
      {"unclosed string ends at the line", "p { color: green; font-family: \"a\n; }",
       "rgb(0, 128, 0)"},
      {"invalid selector drops the whole rule", "p, p:nonsense { color: red } p { color: green }",
       "rgb(0, 128, 0)"},
      {"at-rule inside a block is skipped", "p { @x { } color: green }", "rgb(0, 128, 0)"},
      {"import after a rule is ignored", "p { color: green } @import 'x.css';", "rgb(0, 128, 0)"},
      {"media that does not hold", "p { color: green } @media print { p { color: red } }",
       "rgb(0, 128, 0)"},
      {"media that holds", "@media screen and (min-width: 10px) { p { color: green } }",
       "rgb(0, 128, 0)"},
      {"supports",
       "@supports (display: flex) { p { color: green } } "
       "@supports (display: nonsense) { p { color: red } }",
       "rgb(0, 128, 0)"},
      {"comment and CDO", "<!-- /* x */ p { color: green } -->", "rgb(0, 128, 0)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colorWith(c.sheet, "<p id=\"t\" class=\"x\">t</p>"), c.expected) << c.name;
}

// SVG painting properties the engine does not lay out with are kept as
// written, a later one of a name replacing an earlier unless that one is
// important; other unknown names and values that cannot be read are
// dropped, and parsing declarations anew forgets the old ones.
TEST(Style, SVGPaintingDeclarationsAreKeptAsWritten) {
  StylePropertySet set;
  EXPECT_EQ(set.parseDeclarations(u"FILL: #00f; stroke : url(#g) red /* x */ ; fill:#f00;"
                                  u"stop-color: red !important; stop-color: blue; colr: red;"
                                  u"stroke-width: ; mask: url(\"a.svg\n",
                                  CSSParserContext()),
            3);
  const std::vector<CSSSVGProperty>& kept = set.svgProperties();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].name, u"stroke");
  EXPECT_EQ(kept[0].value, u"url(#g) red");
  EXPECT_EQ(kept[1].name, u"fill");
  EXPECT_EQ(kept[1].value, u"#f00");
  EXPECT_EQ(kept[2].name, u"stop-color");
  EXPECT_EQ(kept[2].value, u"red");
  EXPECT_TRUE(kept[2].important);
  EXPECT_FALSE(set.isEmpty());
  (void)set.parseDeclarations(u"color: red", CSSParserContext());
  EXPECT_TRUE(set.svgProperties().empty());
}

// Media features of the view (600 x 800 at one dot per pixel): widths,
// heights, aspect ratios, resolutions and colours, as Chromium evaluates them for
// its window (the device's features are the view's: a page has no other
// screen); the media text reads back as itself.
TEST(Style, MediaFeaturesOfTheView) {
  const struct {
    const char* media;
    bool holds;
  } cases[] = {
      {"(min-width: 500px)", true},
      {"(max-width: 500px)", false},
      {"(width: 600px)", true},
      {"(height: 799px)", false},
      {"(min-aspect-ratio: 1/2)", true},
      {"(max-aspect-ratio: 1/2)", false},
      {"(aspect-ratio: 3/4)", true},
      {"(min-device-aspect-ratio: 4 / 3)", false},
      {"(min-resolution: 2dppx)", false},
      {"(max-resolution: 96dpi)", true},
      {"(resolution: 1x)", true},
      {"(-webkit-min-device-pixel-ratio: 1)", true},
      {"(-webkit-min-device-pixel-ratio: 1.5)", false},
      {"(min-device-height: 700px)", true},
      // Ranges.
      {"(width >= 400px)", true},
      {"(width > 600px)", false},
      {"(width < 601px)", true},
      {"(400px <= width <= 800px)", true},
      {"(700px < width)", false},
      {"(height = 800px)", true},
      {"(width >= 40em)", false},
      {"(400px >= width)", false},
      {"screen and (500px < width < 700px)", true},
      {"(400px <= width >= 800px)", false},  // bounds of one direction only
      // Colours: eight bits a component, no colour map, not monochrome; a
      // length is no colour depth. (Every bound on colours failed.)
      {"(color)", true},
      {"(color: 8)", true},
      {"(color: 0)", false},
      {"(min-color: 8)", true},
      {"(min-color: 9)", false},
      {"(max-color: 2)", false},
      {"(monochrome)", false},
      {"(monochrome: 0)", true},
      {"(min-monochrome: 1)", false},
      {"(max-monochrome: 0)", true},
      {"(color-index)", false},
      {"(max-color-index: 0)", true},
      {"not all and (monochrome)", true},
      {"(min-color: 1px)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.media);
    const MediaQuerySet set = MediaQuerySet::parse(fromUTF8(c.media));
    EXPECT_EQ(set.matches(600, 800), c.holds);
    EXPECT_EQ(utf8(MediaQuerySet::parse(set.text).text), utf8(set.text));
    EXPECT_EQ(MediaQuerySet::parse(set.text).matches(600, 800), c.holds);
  }
}

// A query with a string, a number or another token that is no part of a
// media query, or with its parts out of the grammar's order, matches nothing
// and reads "not all", as in browsers (their texts below); the others of its
// list still hold. Names that need escapes are written with them.
TEST(Style, MediaQueriesThatAreNotValidMatchNothing) {
  const struct {
    const char* media;
    bool holds;
    const char* text;
  } cases[] = {
      {"\"x\"", false, "not all"},
      {"1px", false, "not all"},
      {"!", false, "not all"},
      {"screen, \"x\"", true, "screen, not all"},
      {"\"x\", screen", true, "not all, screen"},
      {"(min-width: 1px) \"x\"", false, "not all"},
      {"(1px)", false, "not all"},
      {"\\\"x", false, "\\\"x"},
      // Parts out of the grammar's order.
      {"screen and", false, "not all"},
      {"and screen", false, "not all"},
      {"only", false, "not all"},
      {"all and", false, "not all"},
      {"screen and and (color)", false, "not all"},
      {"screen (color)", false, "not all"},
      {"(color) and screen", false, "not all"},
      {"(min-width: 1px) and", false, "not all"},
      {"(min-width: 1px)(max-width: 2000px)", false, "not all"},
      {"only (color)", false, "not all"},
      {"only screen and (min-width: 1px) and (max-width: 2000px)", true,
       "only screen and (min-width: 1px) and (max-width: 2000px)"},
      {"not screen and (min-width: 1px)", false, "not screen and (min-width: 1px)"},
      {"(min-width: 1px) and (max-width: 2000px), screen and", true,
       "(min-width: 1px) and (max-width: 2000px), not all"},
      {"screen and (min-width: 1px)", true, "screen and (min-width: 1px)"},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.media);
    const MediaQuerySet set = MediaQuerySet::parse(fromUTF8(c.media));
    EXPECT_EQ(set.matches(600, 800), c.holds);
    EXPECT_EQ(utf8(set.text), c.text);
    EXPECT_EQ(MediaQuerySet::parse(set.text).matches(600, 800), c.holds);
    EXPECT_EQ(
        colorWith(std::string("@media ") + c.media + " { #t { color: green } }", "<p id=t>x</p>"),
        c.holds ? "rgb(0, 128, 0)" : "rgb(0, 0, 0)");
  }
  EXPECT_EQ(rulesOf("@media \\\"{ p { color: red } }"), "@media \\\" {\n  p { color: red; }\n}");
}

TEST(Style, RepairsAreReported) {
  StyleSheetContents contents;
  parseStyleSheet(u"p { colr: red } @unknown; } q { color: red } r { color: blue", contents, false);
  // The bad declaration, the at-rule, the rule after the stray brace and
  // the unclosed block.
  EXPECT_EQ(contents.repairs().size(), 4u);
  ASSERT_EQ(contents.rules().size(), 2u);
  EXPECT_EQ(utf8(contents.rules()[0]->cssText()), "p { }");
  EXPECT_EQ(utf8(contents.rules()[1]->cssText()), "r { color: blue; }");
}

TEST(Style, SpecificityAndOriginOrder) {
  struct Case {
    const char* name;
    const char* sheet;
    const char* body;
    const char* expected;
  } cases[] = {
      {"id over classes", "#t { color: green } .a.b.c { color: red }",
       "<p id=t class='a b c'>x</p>", "rgb(0, 128, 0)"},
      {"class over types", ".a { color: green } html body p { color: red }",
       "<p id=t class=a>x</p>", "rgb(0, 128, 0)"},
      {"later of equal specificity", "p { color: red } p { color: green }", "<p id=t>x</p>",
       "rgb(0, 128, 0)"},
      {"important over id", "p { color: green !important } #t { color: red }", "<p id=t>x</p>",
       "rgb(0, 128, 0)"},
      {"inline over id", "#t { color: red }", "<p id=t style='color: green'>x</p>",
       "rgb(0, 128, 0)"},
      {"important over inline", "p { color: green !important }", "<p id=t style='color: red'>x</p>",
       "rgb(0, 128, 0)"},
      {"inline important over sheet important", "p { color: red !important }",
       "<p id=t style='color: green !important'>x</p>", "rgb(0, 128, 0)"},
      {"author over presentational", "font { color: green }", "<font id=t color=red>x</font>",
       "rgb(0, 128, 0)"},
      {"not() counts its argument", "p:not(#u) { color: green } p.a { color: red }",
       "<p id=t class=a>x</p>", "rgb(0, 128, 0)"},
      {"pseudo-element counts as a type",
       "p { color: green } p::before { content: 'x'; color: red }", "<p id=t>x</p>",
       "rgb(0, 128, 0)"},
      {"inherit from parent", "div { color: green } p { color: inherit }",
       "<div><p id=t>x</p></div>", "rgb(0, 128, 0)"},
      {"currentcolor on color inherits", "div { color: green } p { color: currentcolor }",
       "<div><p id=t>x</p></div>", "rgb(0, 128, 0)"},
      {"revert takes the user agent's value", "a { color: red } a { color: revert }",
       "<a id=t href=#>x</a>", "rgb(0, 0, 238)"},
      {"revert without a user agent value inherits",
       "div { color: green } p { color: red !important } p { color: revert !important }",
       "<div><p id=t>x</p></div>", "rgb(0, 128, 0)"},
      {"revert drops presentational hints", "div { color: green } font { color: revert }",
       "<div><font id=t color=red>x</font></div>", "rgb(0, 128, 0)"},
      {"revert in a style attribute", "div { color: green } p { color: red }",
       "<div><p id=t style='color: revert'>x</p></div>", "rgb(0, 128, 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(colorWith(c.sheet, c.body), c.expected) << c.name;
}

// Whether each selector matches the element of that id in doc.
struct SelectorCase {
  const char* selector;
  const char* id;
  bool matches;
};

template <size_t N>
void expectMatches(Document& doc, const SelectorCase (&cases)[N]) {
  for (const SelectorCase& c : cases) {
    std::optional<SelectorList> list = parseSelectorText(fromUTF8(c.selector));
    ASSERT_TRUE(list) << c.selector;
    EXPECT_EQ(StyleResolver::matches((*list)[0], *byId(doc, c.id), PseudoId::None), c.matches)
        << c.selector << " on #" << c.id;
  }
}

TEST(Style, SelectorsMatch) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><body><div id=d lang=en-US><p id=a class='x y' title='one two'>a</p>"
      "<p id=b data-k='abc'>b</p><span id=c></span><p id=e>e</p></div></body>");
  const SelectorCase cases[] = {
      {"p", "a", true},
      {"P", "a", true},
      {".x.y", "a", true},
      {".x.z", "a", false},
      {"[title~=two]", "a", true},
      {"[title|=one]", "a", false},
      {"[data-k^=ab]", "b", true},
      {"[data-k$=bc]", "b", true},
      {"[data-k*=b]", "b", true},
      {"[data-k=ABC i]", "b", true},
      {"div > p", "a", true},
      {"body > p", "a", false},
      {"p + p", "b", true},
      {"p ~ p", "e", true},
      {"p + p", "a", false},
      {"p:first-child", "a", true},
      {"p:last-child", "e", true},
      {"p:nth-child(2n+1)", "a", true},
      {"p:nth-child(2n)", "e", true},
      {"p:nth-child(2)", "b", true},
      {"p:nth-of-type(3)", "e", true},
      {"p:nth-last-child(1)", "e", true},
      {"span:empty", "c", true},
      {"span:only-of-type", "c", true},
      {"p:not(.x)", "b", true},
      {"p:not(.x)", "a", false},
      {":is(.z, .y)", "a", true},
      {"div > :is(span, p#b)", "b", true},
      {":is(span, p#b)", "a", false},
      {":where(#d) p:is(.x)", "a", true},
      {":-webkit-any(p, span):where(:empty)", "c", true},
      {":lang(en)", "a", true},
      {":root", "a", false},
      {"div p:hover", "a", false},
      {"*", "c", true},
  };
  expectMatches(*doc, cases);
  for (const char* bad : {"p:", "p..x", "::before p", "[a=", "p:nth-child(x)", "p >", ""})
    EXPECT_FALSE(parseSelectorText(fromUTF8(bad))) << bad;
}

// Forgiving lists, counting only some siblings, and the forms browsers
// refuse.
TEST(Style, SelectorListsInsidePseudoClasses) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><body><div id=d><p id=a class=x>a</p><p id=b>b</p><span id=c "
      "class=x></span><p id=e class=x>e</p></div></body>");
  const SelectorCase cases[] = {
      {":is(p!!, span)", "c", true},  // what does not parse is left out
      {":where(::before, #c)", "c", true},
      {":is(p!!)", "c", false},  // an empty list matches nothing
      {":is(p > )", "a", false},
      {":nth-child(2 of .x)", "c", true},
      {":nth-child(2 of .x)", "b", false},  // not of S
      {":nth-child(3 of p, span)", "c", true},
      {":nth-last-child(1 of p)", "e", true},
      {":nth-last-child(2 of .x)", "c", true},
      {":nth-child(odd of p)", "e", true},
      {":nth-child(2n + 1)", "c", true},
      {":nth-child( -n+ 2 )", "b", true},
      {":-webkit-any(p, span).x", "c", true},
      {"html:first-child:only-child:nth-child(1)", "d", false},
  };
  expectMatches(*doc, cases);
  for (const char* bad : {":not(p!!, span)", ":-webkit-any(p!!, span)", ":-webkit-any(div p)",
                          ":matches(p)", ":lang(\"en\")", ":nth-child(2 n)", ":nth-child(- n+1)",
                          ":nth-child(+ 2n)", ":nth-of-type(2 of p)", ":nth-child(2 of ::before)",
                          ":nth-child(2 of)", ":nth-child(of p)"})
    EXPECT_FALSE(parseSelectorText(fromUTF8(bad))) << bad;
  // An integer too large for any counting is cut, not carried over.
  const std::string huge = ":nth-child(" + std::string(300, '9') + "n+1)";
  std::optional<SelectorList> first = parseSelectorText(fromUTF8(huge));
  ASSERT_TRUE(first);
  EXPECT_TRUE(StyleResolver::matches((*first)[0], *byId(*doc, "a"), PseudoId::None));
  EXPECT_FALSE(StyleResolver::matches((*first)[0], *byId(*doc, "b"), PseudoId::None));
  // The root is the only child of its document.
  std::optional<SelectorList> root = parseSelectorText(u"html:first-child:only-child:nth-child(1)");
  ASSERT_TRUE(root);
  EXPECT_TRUE(StyleResolver::matches((*root)[0], *doc->documentElement(), PseudoId::None));
}

// A page in quirks mode matches ids and class names in any ASCII case.
TEST(Style, QuirksModeMatchesIdsAndClassesInAnyCase) {
  const std::string sheet =
      "<style>.Big { margin-left: 1px } #T { margin-top: 2px } p.big.SMALL { margin-right: 3px }"
      ":is(.BIG) { margin-bottom: 4px }</style><p id=t class='big small'>x</p>";
  struct Case {
    const char* doctype;
    const char* margins;
  } cases[] = {
      {"", "2px 3px 4px 1px"},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", "2px 3px 4px 1px"},
      {"<!DOCTYPE html>", "16px 0px 16px 0px"},
  };
  for (const Case& c : cases) {
    RefPtr<Document> doc = parse(std::string(c.doctype) + sheet);
    EXPECT_EQ(computedValues(byId(*doc, "t"),
                             {"margin-top", "margin-right", "margin-bottom", "margin-left"}),
              c.margins)
        << c.doctype;
  }
}

// Combinators in a row: a failed match stops looking at further ancestors
// or siblings only where none of them can match, and goes on where one may.
TEST(Style, CombinatorChainsMatchAsTheirElementsStand) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><body><section id=s class=k><div id=d1><p id=p1></p>"
      "<div id=d2 class=k><em id=e1></em><p id=p2></p><span id=t1></span></div>"
      "<span id=t2></span></div></section></body>");
  const SelectorCase cases[] = {
      {".k > p ~ span", "t1", true},
      {"section > div > p ~ span", "t2", true},
      {"section > div > p ~ span", "t1", false},
      {"section p + span", "t1", true},
      {"section em + span", "t1", false},
      {"div div p ~ span", "t1", true},
      {"div div p ~ span", "t2", false},
      {".k div p", "p2", true},
      {"section > div span", "t1", true},  // the nearest div fails, the next one holds
      {"section > div > span", "t1", false},
      {"em ~ p ~ span", "t1", true},
      {"p ~ em ~ span", "t1", false},
      {"div > em + p + span", "t1", true},
      {"body > section > div p", "p2", true},
      {"section > .k p", "p1", false},
      {".k .k em", "e1", true},
      {".k .k .k em", "e1", false},
  };
  expectMatches(*doc, cases);
}

// Lists nested deeper than the user agent's rules reach: the bullets go disc,
// circle, then square from the third level on.
TEST(Style, DeeplyNestedListsTakeTheBulletsOfTheirLevel) {
  std::string html = "<!DOCTYPE html><body>";
  for (int i = 0; i < 200; ++i) html += "<ul id=u" + std::to_string(i) + "><li>x";
  RefPtr<Document> doc = parse(html);
  for (const auto& [id, type] : std::vector<std::pair<const char*, const char*>>{
           {"u0", "disc"}, {"u1", "circle"}, {"u2", "square"}, {"u199", "square"}}) {
    EXPECT_EQ(computed(byId(*doc, id), "list-style-type"), type) << id;
  }
}

TEST(Style, SpecificitiesAndSelectorText) {
  struct Case {
    const char* selector;
    unsigned specificity;
    const char* text;
  } cases[] = {
      {"*", 0, "*"},
      {"li", 1, "li"},
      {"ul  li", 2, "ul li"},
      {"ul>ol+li", 3, "ul > ol + li"},
      {"h1 + *[rel=up]", 0x101, "h1 + [rel=\"up\"]"},
      {"ul ol li.red", 0x103, "ul ol li.red"},
      {"li.red.level", 0x201, "li.red.level"},
      {"#x34y", 0x10000, "#x34y"},
      {"#s12:not(FOO)", 0x10001, "#s12:not(FOO)"},
      {":is(#a, .b) li", 0x10001, ":is(#a, .b) li"},
      {":where(#a, .b) li", 1, ":where(#a, .b) li"},
      {"p:-webkit-any(.x, #s)", 0x101, "p:-webkit-any(.x, #s)"},
      {"li:nth-child(2n+1 of #a, .b)", 0x10101, "li:nth-child(2n+1 of #a, .b)"},
      {"li:nth-last-child(  2N - 1   of  .b)", 0x201, "li:nth-last-child(2n-1 of .b)"},
      {"p::first-line", 2, "p::first-line"},
      {"a:first-letter", 2, "a::first-letter"},
  };
  for (const Case& c : cases) {
    std::optional<SelectorList> list = parseSelectorText(fromUTF8(c.selector));
    ASSERT_TRUE(list) << c.selector;
    EXPECT_EQ((*list)[0].specificity, c.specificity) << c.selector;
    EXPECT_EQ(utf8(selectorListText(*list)), c.text) << c.selector;
  }
}

// Names and strings holding control characters, line breaks, tabs and form
// feeds (written in the sheet as escapes) are written back as escapes of
// their code points, and the written rule reads back as the same rule.
TEST(Style, WrittenEscapesReadBackAsTheSameRule) {
  struct Case {
    const char* sheet;
    const char* text;
  } cases[] = {
      {"p[\\ata-x^=\"ab\"] { color: red }", "p[\\a ta-x^=\"ab\"] { color: red; }"},
      {".a\\9 b { color: red }", ".a\\9 b { color: red; }"},
      {"#\\d x { color: red }", "#\\d x { color: red; }"},
      {"p[title=\"a\\c b\\9 c\\a d\"] { color: red }",
       "p[title=\"a\\c b\\9 c\\a d\"] { color: red; }"},
      {".\\31 x { color: red }", ".\\31 x { color: red; }"},
  };
  for (const Case& c : cases) {
    StyleSheetContents contents;
    parseStyleSheet(fromUTF8(c.sheet), contents, false);
    ASSERT_EQ(contents.rules().size(), 1u) << c.sheet;
    const String written = contents.rules()[0]->cssText();
    EXPECT_EQ(utf8(written), c.text) << c.sheet;
    StyleSheetContents again;
    const std::unique_ptr<StyleRuleBase> read = parseRule(written, again, false);
    ASSERT_TRUE(read) << c.sheet;
    EXPECT_EQ(utf8(read->cssText()), c.text) << c.sheet;
  }
}

// The sources of a font face: the url() items of its last src that reads,
// less those of a format the engine cannot read.
TEST(Style, FontFaceSourcesAreTheReadableURLsOfItsLastSrc) {
  const struct {
    const char* src;
    std::vector<std::string> sources;
  } cases[] = {
      {"src: url(a.ttf), url('b.woff') format('woff'), local(X)", {"a.ttf", "b.woff"}},
      {"src: url(a.eot); src: url(a.eot?#iefix) format('embedded-opentype'), url(a.woff2) "
       "format('woff2'), url(a.svg#f) format('svg'), url(a.otf) format(opentype, 'x')",
       {"a.woff2", "a.otf"}},
      {"src: url(a.ttf); src: url(b.ttf) bogus", {"a.ttf"}},
      {"src: url(a.ttf); src: ", {"a.ttf"}},
      {"src: url(a.ttf); src: url(b.ttf),", {"a.ttf"}},
      {"src: url(a.ttf); src: local(Y)", {}},
      {"src: url(a.ttf) format(x)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    StyleSheetContents contents;
    parseStyleSheet(fromUTF8("@font-face { font-family: F; " + std::string(c.src) + " }"), contents,
                    false);
    ASSERT_EQ(contents.rules().size(), 1u);
    const FontFaceDescriptors& face =
        static_cast<const StyleRuleFontFace*>(contents.rules()[0].get())->descriptors();
    std::vector<std::string> sources;
    for (const String& source : face.sources) sources.push_back(utf8(source));
    EXPECT_EQ(sources, c.sources);
  }
}

// A font-face descriptor whose value holds a string cut by a line end or a
// broken url() is dropped, as a property declaration is; what is written
// reads back as the same rule.
TEST(Style, FontFaceDescriptorsWithBadStringsOrUrlsAreDropped) {
  struct Case {
    const char* sheet;
    const char* text;
    const char* family;
    size_t sources;
  } cases[] = {
      {"@font-face { font-family: \"a\n; src: url(f.ttf) }", "@font-face { src: url(\"f.ttf\"); }",
       "", 1},
      {"@font-face { font-family: F; src: url(a b.ttf) }", "@font-face { font-family: F; }", "F",
       0},
      {"@font-face { y: '}\n", "@font-face { }", "", 0},
      {"@font-face { font-family: 'F'; src: url(f.ttf) }",
       "@font-face { font-family: \"F\"; src: url(\"f.ttf\"); }", "F", 1},
      // Written whole, escaped where needed, an open function closed.
      {"@font-face { font-family: F; src: url(a.woff) format('woff'), "
       "url(a-name-long-enough-to-pass-eighty-characters.ttf) format('truetype') }",
       "@font-face { font-family: F; src: url(\"a.woff\") format(\"woff\"), "
       "url(\"a-name-long-enough-to-pass-eighty-characters.ttf\") format(\"truetype\"); }",
       "F", 2},
      {"@font-face { font-family: \\31 F; y: 1\\65 5px +/**/1 #\\@; z: format('a'",
       "@font-face { font-family: \\31 F; y: 1\\65 5px +/**/1 #\\@; z: format(\"a\"); }", "1F", 0},
  };
  for (const Case& c : cases) {
    for (const bool inMedia : {false, true}) {
      const std::string sheet = inMedia ? "@media{" + std::string(c.sheet) : c.sheet;
      SCOPED_TRACE(sheet);
      StyleSheetContents contents;
      parseStyleSheet(fromUTF8(sheet), contents, false);
      ASSERT_EQ(contents.rules().size(), 1u);
      const StyleRuleBase* rule = contents.rules()[0].get();
      const String written = rule->cssText();
      StyleSheetContents again;
      const std::unique_ptr<StyleRuleBase> read = parseRule(written, again, false);
      ASSERT_TRUE(read) << utf8(written);
      EXPECT_EQ(utf8(read->cssText()), utf8(written));
      if (inMedia) continue;
      EXPECT_EQ(utf8(written), c.text);
      ASSERT_EQ(rule->type(), StyleRuleBase::FontFace);
      const FontFaceDescriptors& face = static_cast<const StyleRuleFontFace*>(rule)->descriptors();
      EXPECT_EQ(utf8(face.family), c.family);
      EXPECT_EQ(face.sources.size(), c.sources);
    }
  }
}

// Only the closing token of the innermost open block ends it: a stray ")"
// inside a rule's braces makes its declaration invalid and leaves the
// rules after it, and a "}" inside parentheses or brackets closes nothing
// (what Chromium keeps of the same sheets).
TEST(Style, StrayClosersAreTokensOfTheBlockTheyLieIn) {
  struct Case {
    const char* sheet;
    const char* rules;
  } cases[] = {
      {"p { background: url(a.png)); color: red } h1 { color: blue } "
       "div { width: calc(1px + [2px); color: green } span { color: teal }",
       "p { color: red; } | h1 { color: blue; } | div { }"},
      {"a { b: (} c { color: red }", "a { }"},
      {"p { color: red; x: [a}b] } q { color: blue }", "p { color: red; } | q { color: blue; }"},
      {"p { color: red ) ; margin: 1px } q { color: blue }",
       "p { margin: 1px; } | q { color: blue; }"},
      {"@media screen { p { color: red ) } } q { color: blue }",
       "@media screen {\n  p { }\n} | q { color: blue; }"},
  };
  for (const Case& c : cases) EXPECT_EQ(rulesOf(c.sheet), c.rules) << c.sheet;
}

// An @import or @namespace takes its address as a string, a url token or
// url() around a string (the usual form, url("a.css")), media after it.
TEST(Style, ImportsTakeTheirAddressInEveryForm) {
  struct Case {
    const char* sheet;
    const char* rules;
  } cases[] = {
      {"@import url(\"a.css\") screen; @import URL( 'b.css' ); @import \"c.css\";"
       " @import url(d.css) print;",
       "@import url(\"a.css\") screen; | @import url(\"b.css\"); | @import url(\"c.css\"); | "
       "@import url(\"d.css\") print;"},
      {"@import url(\"a.css\" x); @import url(a.css, b); p { color: red }", "p { color: red; }"},
      {"@namespace svg url(\"http://www.w3.org/2000/svg\"); @namespace url(\"x\") y;",
       "@namespace svg url(\"http://www.w3.org/2000/svg\");"},
  };
  for (const Case& c : cases) EXPECT_EQ(rulesOf(c.sheet), c.rules) << c.sheet;
}

// Names in values (keywords, function names, counter and attribute names)
// are written escaped where they need it, and integers with all their
// digits, so that the text reads back as the same declarations.
TEST(Style, WrittenNamesInValuesReadBackAsTheSameDeclarations) {
  struct Case {
    const char* declarations;
    const char* text;
  } cases[] = {
      {"content:attr(\\\\", "content: attr(\\\\);"},
      {"content: attr(a\\ b) counter(\\31 x)", "content: attr(a\\ b) counter(\\31 x);"},
      {"counter-reset: \\31 a 2", "counter-reset: \\31 a 2;"},
      {"counter-increment: a\\)b", "counter-increment: a\\)b;"},
      // Integers too large for six digits without an exponent keep theirs.
      {"orphans: 300777777777777777777777777777777777",
       "orphans: 300777777777777791832334180672339968;"},
      {"counter-reset: a 10000000000000000000000000",
       "counter-reset: a 10000000000000000905969664;"},
  };
  for (const Case& c : cases) expectWrittenAndReadBack(c.declarations, c.text);
}

// A value with var() is written as it was given, for the property it was
// given for (its shorthand's longhands have no value of their own); a
// custom property keeps its text; calc() is written as its reduced sum.
// Each text reads back as the same declarations.
TEST(Style, VarAndCalcValuesAreWrittenAsGivenAndReadBack) {
  struct Case {
    const char* declarations;
    const char* text;
  } cases[] = {
      {"margin: var(--x) 1px", "margin: var(--x) 1px;"},
      {"border-top: var(--a); --a: 1px  solid red", "border-top: var(--a); --a: 1px solid red;"},
      {"color: VAR(--c, blue) !important", "color: VAR(--c, blue) !important;"},
      {"--c: a!important; --d: b  !important", "--c: a !important; --d: b !important;"},
      {"font: var(--f); width: 2px", "font: var(--f); width: 2px;"},
      {"width: calc(100% - 2em)", "width: calc(100% - 2em);"},
      {"padding-left: calc((1px + 2%) * 3)", "padding-left: calc(6% + 3px);"},
      {"left: calc(1px * 2px); top: calc(2); right: calc(1px / 0)", ""},
      // A bad url is no part of a value, with var() or in a custom property.
      {"font: url(a b) var(--f); --g: url(c d)", ""},
      // A lone backslash is written with the line end that keeps it one,
      // which stands for the white space after it (found by fuzzing).
      {"content:var(\\", "content: var(\\\n);"},
      {"content: var(--a) \\ x", "content: var(--a) \\ x;"},
      // A custom property's name keeps its escapes (written as it was, a
      // backslash in it read back as one; found by fuzzing).
      {"--a\\\\b: 1", "--a\\\\b: 1;"},
      {"--\\31 x: 1", "--1x: 1;"},
      {"--a\\ b: 2", "--a\\ b: 2;"},
  };
  for (const Case& c : cases) expectWrittenAndReadBack(c.declarations, c.text);
  StylePropertySet set;
  (void)set.parseDeclarations(u"border-top: var(--a)", CSSParserContext());
  EXPECT_EQ(utf8(set.getPropertyValue(CSSPropertyBorderTop)), "var(--a)");
  EXPECT_EQ(utf8(set.getPropertyValue(CSSPropertyBorderTopWidth)), "");
}

// The flow-relative borders set the physical sides that the element's
// writing mode and direction give them, through their longhands and every
// shorthand, in the cascade's order with the physical ones; the sides and
// the texts written are Chromium's.
TEST(Style, FlowRelativeBordersSetThePhysicalSidesOfTheWritingMode) {
  struct Case {
    const char* style;
    const char* sides;  // side:width style colour, for the sides with a border
  };
  const Case cases[] = {
      {"border-block-start: 2px solid red", "top:2px solid rgb(255, 0, 0)"},
      {"direction: rtl; border-inline-start: 3px dashed blue", "right:3px dashed rgb(0, 0, 255)"},
      {"writing-mode: vertical-rl; border-block-start: 4px dotted green; "
       "border-inline-end: 5px solid",
       "right:4px dotted rgb(0, 128, 0), bottom:5px solid rgb(0, 0, 0)"},
      {"writing-mode: vertical-lr; direction: rtl; border-inline-start: 6px double; "
       "border-block-start: 1px solid",
       "bottom:6px double rgb(0, 0, 0), left:1px solid rgb(0, 0, 0)"},
      {"border-block: 1px solid red",
       "top:1px solid rgb(255, 0, 0), bottom:1px solid rgb(255, 0, 0)"},
      {"border-inline: 7px solid", "right:7px solid rgb(0, 0, 0), left:7px solid rgb(0, 0, 0)"},
      {"border-block-width: 1px 2px; border-block-style: solid",
       "top:1px solid rgb(0, 0, 0), bottom:2px solid rgb(0, 0, 0)"},
      {"border-inline-color: red blue; border-inline-style: solid; border-inline-width: 1px",
       "right:1px solid rgb(0, 0, 255), left:1px solid rgb(255, 0, 0)"},
      {"border-block-end-width: 9px; border-block-end-style: solid",
       "bottom:9px solid rgb(0, 0, 0)"},
      {"border-top: 1px solid red; border-block-start-width: 8px", "top:8px solid rgb(255, 0, 0)"},
      {"border-block-start: 8px solid; border-top-width: 1px", "top:1px solid rgb(0, 0, 0)"},
      {"--q: rgb(1, 2, 3); border-block-end: 2px solid var(--q)", "bottom:2px solid rgb(1, 2, 3)"},
      {"border-block-start: 2px 3px solid", ""},
      {"writing-mode: vertical-rl; border-block: thick solid; border-inline-style: solid; "
       "border-inline-width: thin medium",
       "top:1px solid rgb(0, 0, 0), right:5px solid rgb(0, 0, 0), bottom:3px solid rgb(0, 0, 0), "
       "left:5px solid rgb(0, 0, 0)"},
  };
  for (const Case& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><html><body><div id=t style='") +
                                 c.style + "'>t</div></body></html>");
    std::string sides;
    for (const char* side : {"top", "right", "bottom", "left"}) {
      const std::string prefix = std::string("border-") + side;
      const std::string width = computed(byId(*doc, "t"), (prefix + "-width").c_str());
      const std::string style = computed(byId(*doc, "t"), (prefix + "-style").c_str());
      if (width == "0px" && style == "none") continue;
      sides += (sides.empty() ? "" : ", ") + std::string(side) + ":" + width + " " + style + " " +
               computed(byId(*doc, "t"), (prefix + "-color").c_str());
    }
    EXPECT_EQ(sides, c.sides) << c.style;
  }
  struct Written {
    const char* declarations;
    const char* text;
  };
  const Written written[] = {
      {"border-block-start: 2px solid red", "border-block-start: 2px solid red;"},
      {"border-block: 1px solid red", "border-block: 1px solid red;"},
      {"border-inline-width: 1px 2px", "border-inline-width: 1px 2px;"},
      {"border-inline-end: thin; border-inline-end-color: blue", "border-inline-end: thin blue;"},
      {"border-block-end: 2px solid var(--q)", "border-block-end: 2px solid var(--q);"},
      {"border-block-start: 1px solid red; border-block-end: 2px dashed blue",
       "border-block-start: 1px solid red; border-block-end: 2px dashed blue;"},
      {"margin-block: 1px 2px; padding-inline: 3px", "margin-block: 1px 2px; padding-inline: 3px;"},
  };
  for (const Written& w : written) expectWrittenAndReadBack(w.declarations, w.text);
}

// The flow-relative sizes and offsets set the width, height and offset
// that the element's writing mode and direction give them, in the
// cascade's order with the physical ones; floats and clearance to the
// inline start or end take the side of the parent's direction. Values and
// texts written are Chromium's.
TEST(Style, FlowRelativeSizesAndOffsetsSetThePhysicalOnesOfTheWritingMode) {
  struct Case {
    const char* style;
    const char* values;  // property:value, for the properties not auto or none
  };
  const Case cases[] = {
      {"inline-size: 100px; block-size: 50px", "width:100px height:50px"},
      {"writing-mode: vertical-rl; inline-size: 100px; block-size: 50px",
       "width:50px height:100px"},
      {"writing-mode: vertical-lr; min-inline-size: 10px; max-block-size: 20px; "
       "min-block-size: 5%",
       "min-width:5% min-height:10px max-width:20px"},
      {"width: 5px; inline-size: 7px", "width:7px"},
      {"inline-size: 7px; width: 5px", "width:5px"},
      {"inline-size: -3px; max-inline-size: none", ""},
      // The content-sized keywords too (they were dropped).
      {"writing-mode: vertical-rl; min-inline-size: max-content; max-block-size: fit-content",
       "min-height:max-content max-width:fit-content"},
      {"max-width: 10px; max-inline-size: -webkit-min-content", "max-width:min-content"},
      {"position: relative; inset-inline-start: 1px; inset-block-end: 2px", "bottom:2px left:1px"},
      {"direction: rtl; position: relative; inset-inline: 1px 2px", "right:1px left:2px"},
      {"writing-mode: vertical-rl; direction: rtl; position: relative; "
       "inset-block-start: 3px; inset-inline-end: 4px",
       "top:4px right:3px"},
      {"position: relative; inset: 1px 2px 3px", "top:1px right:2px bottom:3px left:2px"},
      {"position: relative; inset-block: 5px; inset-inline-end: auto", "top:5px bottom:5px"},
  };
  const char* const properties[] = {"width",      "height", "min-width", "min-height", "max-width",
                                    "max-height", "top",    "right",     "bottom",     "left"};
  for (const Case& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><html><body><div id=t style='") +
                                 c.style + "'>t</div></body></html>");
    std::string values;
    for (const char* property : properties) {
      const std::string value = computed(byId(*doc, "t"), property);
      if (value == "auto" || value == "none" || value == "0px") continue;
      values += (values.empty() ? "" : " ") + std::string(property) + ":" + value;
    }
    EXPECT_EQ(values, c.values) << c.style;
  }
  struct Float {
    const char* parentDirection;
    const char* style;
    const char* floating;
    const char* clear;
  };
  const Float floats[] = {
      {"ltr", "float: inline-start; clear: inline-end", "left", "right"},
      {"ltr", "float: inline-end; clear: inline-start", "right", "left"},
      {"rtl", "float: inline-start; clear: inline-end", "right", "left"},
      {"rtl", "float: inline-end; clear: inline-start; direction: ltr", "left", "right"},
  };
  for (const Float& f : floats) {
    RefPtr<Document> doc =
        parse(std::string("<!DOCTYPE html><html><body dir=") + f.parentDirection +
              "><div id=t style='" + f.style + "'>t</div></body></html>");
    EXPECT_EQ(computed(byId(*doc, "t"), "float"), f.floating) << f.style;
    EXPECT_EQ(computed(byId(*doc, "t"), "clear"), f.clear) << f.style;
  }
  struct Written {
    const char* declarations;
    const char* text;
  };
  const Written written[] = {
      {"top: 0; right: 0; bottom: 0; left: 0", "inset: 0px;"},
      {"inset: 1px 2px", "inset: 1px 2px;"},
      {"inset-inline-start: 3px; inset-inline-end: 3px; inset-block: 2px 4px",
       "inset-inline: 3px; inset-block: 2px 4px;"},
      {"inline-size: 5px; max-block-size: none; float: inline-start; clear: inline-end",
       "inline-size: 5px; max-block-size: none; float: inline-start; clear: inline-end;"},
  };
  for (const Written& w : written) expectWrittenAndReadBack(w.declarations, w.text);
}

// The font shorthand resets the font's feature longhands, which it cannot
// give, and is written folded when its longhands are all it could give
// (Chromium's computed values and texts).
TEST(Style, TheFontShorthandResetsTheFeatureLonghandsAndIsWrittenFolded) {
  struct Reset {
    const char* style;
    const char* values;
  } resets[] = {
      {"font: 20px serif", "auto normal normal normal"},
      {"font-variant-ligatures: none; font-kerning: none; font: 20px serif",
       "auto normal normal normal"},
      {"font: 20px serif; font-kerning: none", "none normal normal normal"},
      {"font: inherit", "none none oldstyle-nums \"liga\" 0"},
      {"color: red", "none none oldstyle-nums \"liga\" 0"},
  };
  for (const Reset& r : resets) {
    RefPtr<Document> doc =
        parse(std::string("<!DOCTYPE html><html><body><div style='font-kerning: none; "
                          "font-variant-ligatures: none; font-variant-numeric: oldstyle-nums; "
                          "font-feature-settings: \"liga\" 0'><p id=t style='") +
              r.style + "'>t</p></div></body></html>");
    EXPECT_EQ(computedValues(byId(*doc, "t"), {"font-kerning", "font-variant-ligatures",
                                               "font-variant-numeric", "font-feature-settings"}),
              r.values)
        << r.style;
  }
  struct Written {
    const char* declarations;
    const char* text;
  } written[] = {
      {"font: 20px serif", "font: 20px serif;"},
      {"font: italic small-caps bold condensed 20px/1.5 \"DejaVu Serif\", serif",
       "font: italic small-caps bold condensed 20px / 1.5 \"DejaVu Serif\", serif;"},
      {"font: 12px/normal monospace; font-style: oblique", "font: oblique 12px monospace;"},
      {"font: 700 20px serif", "font: 700 20px serif;"},
      {"font: 20px serif; line-height: 2", "font: 20px / 2 serif;"},
      {"font: 20px serif !important", "font: 20px serif !important;"},
      {"font: inherit", "font: inherit;"},
      {"font-size: 20px; font-family: serif", "font-size: 20px; font-family: serif;"},
      // Parts the shorthand cannot give: every longhand on its own, the one
      // set again last.
      {"font: 20px serif; font-variant-numeric: oldstyle-nums",
       "font-style: normal; font-variant: normal; font-weight: normal; font-stretch: normal; "
       "font-size: 20px; line-height: normal; font-family: serif; font-kerning: auto; "
       "font-variant-ligatures: normal; font-feature-settings: normal; "
       "font-variant-numeric: oldstyle-nums;"},
      {"font: 20px serif; font-variant-caps: all-small-caps",
       "font-style: normal; font-weight: normal; font-stretch: normal; font-size: 20px; "
       "line-height: normal; font-family: serif; font-kerning: auto; "
       "font-variant-ligatures: normal; font-variant-numeric: normal; "
       "font-feature-settings: normal; font-variant: all-small-caps;"},
  };
  for (const Written& w : written) expectWrittenAndReadBack(w.declarations, w.text);
}

// font-synthesis names the syntheses allowed (none, or weight, style and
// small-caps in any order, each once), sets its three longhands and is
// written folded; font-stretch computes to a percentage. Chromium's
// computed values and texts.
// Parts of shorthands and values read as Chromium reads them (its computed
// values), and the ones it refuses refused here too.
TEST(Style, ObliqueAnglesDecorationThicknessAndTextClips) {
  struct Case {
    const char* declarations;
    std::initializer_list<const char*> properties;
    const char* values;
  } cases[] = {
      {"font: oblique 10deg 20px serif", {"font-style", "font-size"}, "oblique 20px"},
      {"font: oblique 20px serif", {"font-style", "font-size"}, "oblique 20px"},
      {"font-style: oblique 0deg", {"font-style"}, "normal"},
      {"font-style: oblique -90deg", {"font-style"}, "oblique"},
      {"font-style: oblique 0.2rad", {"font-style"}, "oblique"},
      {"font-style: italic; font-style: oblique 91deg", {"font-style"}, "italic"},
      {"font-style: italic; font-style: italic 10deg", {"font-style"}, "italic"},
      {"font-size: 10px; font: oblique 100deg 20px serif", {"font-size"}, "10px"},
      {"text-decoration: underline 2px red",
       {"text-decoration-line", "text-decoration-color"},
       "underline rgb(255, 0, 0)"},
      {"text-decoration: from-font overline wavy",
       {"text-decoration-line", "text-decoration-style"},
       "overline wavy"},
      {"text-decoration: underline; text-decoration: overline 2px 3px",
       {"text-decoration-line"},
       "underline"},
      // The shorthand written with its parts that are not initial.
      {"text-decoration: underline 3px",
       {"text-decoration", "text-decoration-thickness"},
       "underline 3px 3px"},
      {"text-decoration: underline dotted red 2px",
       {"text-decoration"},
       "underline 2px dotted rgb(255, 0, 0)"},
      {"text-decoration-thickness: 10%", {"text-decoration"}, "10%"},
      {"text-decoration-thickness: from-font",
       {"text-decoration", "text-decoration-thickness"},
       "from-font from-font"},
      {"color: blue", {"text-decoration"}, "none"},
      {"text-underline-offset: .5em; font-size: 20px",
       {"text-underline-offset", "text-underline-position"},
       "10px auto"},
      {"text-underline-position: under; text-underline-offset: 3",
       {"text-underline-offset", "text-underline-position"},
       "auto under"},
      {"background: text", {"background-origin", "background-clip"}, "padding-box text"},
      {"background: content-box text",
       {"background-origin", "background-clip"},
       "content-box text"},
      {"background: text border-box", {"background-origin", "background-clip"}, "border-box text"},
      {"background: red; background: text text", {"background-color"}, "rgb(255, 0, 0)"},
      {"font-size: 20px; line-height: calc(10px + 50%)", {"line-height"}, "20px"},
      // A sum below zero is none; one of numbers is a number (it was
      // dropped, and a negative sum kept).
      {"font-size: 20px; line-height: calc(10px - 50%)", {"line-height"}, "0px"},
      {"font-size: 20px; line-height: calc(1em - 30px)", {"line-height"}, "0px"},
      {"font-size: 20px; line-height: calc(1.5)", {"line-height"}, "30px"},
      {"font-size: 20px; line-height: calc(3 / 2 - 2)", {"line-height"}, "0px"},
      // Math functions among a value's components (they dropped it).
      {"text-shadow: 1px calc(1px * 2) red", {"text-shadow"}, "rgb(255, 0, 0) 1px 2px 0px"},
      {"box-shadow: 0 0 max(1px, 3px) red", {"box-shadow"}, "rgb(255, 0, 0) 0px 0px 3px 0px"},
  };
  for (const Case& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><body><p id=t style='") +
                                 c.declarations + "'>x</p></body>");
    EXPECT_EQ(computedValues(byId(*doc, "t"), c.properties), c.values) << c.declarations;
  }
}

// A value a property's grammar does not take drops its declaration, so that
// the one before it holds (Chromium's computed values); border spacing and
// outline offsets are whole pixels.
TEST(Style, ValuesOutsideAPropertysGrammarAreDropped) {
  struct Case {
    const char* property;
    const char* before;
    const char* after;  // dropped, or not
    const char* value;
  } cases[] = {
      {"box-shadow", "1px 1px red", "1px", "rgb(255, 0, 0) 1px 1px 0px 0px"},
      {"box-shadow", "1px 1px red", "1px 1px -2px", "rgb(255, 0, 0) 1px 1px 0px 0px"},
      {"box-shadow", "1px 1px red", "inset 1px 1px blue inset", "rgb(255, 0, 0) 1px 1px 0px 0px"},
      {"box-shadow", "1px 1px red", "1px red 1px", "rgb(255, 0, 0) 1px 1px 0px 0px"},
      {"box-shadow", "1px 1px red", "1px 2px 3px 4px 5px", "rgb(255, 0, 0) 1px 1px 0px 0px"},
      {"box-shadow", "1px 1px red", "inset 2px 3px, 1px 1px 2px green",
       "rgb(0, 0, 0) 2px 3px 0px 0px inset, rgb(0, 128, 0) 1px 1px 2px 0px"},
      {"text-shadow", "1px 1px red", "1px 2px 3px 4px", "rgb(255, 0, 0) 1px 1px 0px"},
      {"text-shadow", "1px 1px red", "inset 1px 1px", "rgb(255, 0, 0) 1px 1px 0px"},
      {"text-shadow", "1px 1px red", "blue 1px 2px 3px", "rgb(0, 0, 255) 1px 2px 3px"},
      {"background-repeat", "repeat-x", "repeat-x repeat", "repeat-x"},
      {"background-repeat", "repeat-x", "space round", "space round"},
      {"background-repeat", "repeat-x", "-1", "repeat-x"},
      {"quotes", "\"a\" \"b\"", "\"a\"", "\"a\" \"b\""},
      {"quotes", "\"a\" \"b\"", "2pt", "\"a\" \"b\""},
      {"quotes", "\"a\" \"b\"", "\"x\" \"y\" \"z\" \"w\"", "\"x\" \"y\" \"z\" \"w\""},
      {"counter-reset", "a 1", "10", "a 1"},
      {"counter-reset", "a 1", "b c 3 d", "b 0 c 3 d 0"},
      {"counter-reset", "a 1", "none 2", "a 1"},
      {"counter-increment", "a 1", "b 1.5", "a 1"},
      {"border-spacing", "2px", "10%", "2px"},
      {"border-spacing", "2px", "1px 2px 3px", "2px"},
      {"border-spacing", "2px", "-1px", "2px"},
      {"border-spacing", "2px", "3.7px 2em", "3px 32px"},
      {"text-emphasis-position", "under right", "over left", "over left"},
      {"transform-origin", "10px 20px", "left right", "10px 20px"},
      {"transform-origin", "10px 20px", "top 5px 2px", "10px 20px"},
      {"text-align", "right", "-internal-center", "right"},  // the user agent's only
      {"transform-origin", "10px 20px", "1px 2px 3%", "10px 20px"},
      {"border-image", "none", "1pc", "none"},
      {"outline-offset", "1px", "10%", "1px"},
      {"outline-offset", "1px", "-2.6px", "-2px"},
      {"transform-origin", "10px 20px", "top 5px 2px", "10px 20px"},
      {"text-align", "right", "-internal-center", "right"},  // the user agent's only
      {"background-size", "10px", "-1px", "10px"},
      {"background-position", "left top", "1 px", "left top"},
      {"aspect-ratio", "2", "-1", "2 / 1"},
      // (Browsers take no full-width transform: the text of a full-width
      // span in an upper-cased paragraph is upper-cased.)
      {"text-transform", "uppercase", "full-width", "uppercase"},
      {"text-justify", "none", "distribute", "inter-character"},
      {"text-justify", "none", "inter-ideograph", "none"},
      {"aspect-ratio", "2", "1 /", "2 / 1"},
      {"aspect-ratio", "2", "auto auto", "2 / 1"},
      {"aspect-ratio", "2", "1 2", "2 / 1"},
      {"aspect-ratio", "2", "16/9", "16 / 9"},
      {"aspect-ratio", "2", "1.5 auto", "auto 1.5 / 1"},
      {"aspect-ratio", "2", "auto 0 / 1", "auto 0 / 1"},
  };
  for (const Case& c : cases) {
    const std::string declarations =
        std::string(c.property) + ": " + c.before + "; " + c.property + ": " + c.after;
    RefPtr<Document> doc =
        parse("<!DOCTYPE html><body><p id=t style='" + declarations + "'>x</p></body>");
    EXPECT_EQ(computed(byId(*doc, "t"), c.property), c.value) << declarations;
  }
}

TEST(Style, FontSynthesisSetsItsLonghandsAndFontStretchComputesToAPercentage) {
  struct Case {
    const char* style;
    const char* values;  // font-synthesis, its three longhands, font-stretch
  } cases[] = {
      {"color: red", "style none auto none 100%"},
      {"font-synthesis: none", "none none none none 100%"},
      {"font-synthesis: style weight", "weight style auto auto none 100%"},
      {"font-synthesis: small-caps", "small-caps none none auto 100%"},
      {"font-synthesis-style: none", "none none none none 100%"},
      {"font-synthesis-small-caps: auto", "style small-caps none auto auto 100%"},
      {"font-synthesis: none; font: bold 20px serif", "none none none none 100%"},
      // Invalid: the inherited value stays.
      {"font-synthesis: none none", "style none auto none 100%"},
      {"font-synthesis: weight weight", "style none auto none 100%"},
      {"font-synthesis: bold", "style none auto none 100%"},
      {"font-synthesis: ", "style none auto none 100%"},
      {"font-stretch: condensed", "style none auto none 75%"},
      {"font-stretch: 112.5%", "style none auto none 112.5%"},
      {"font-stretch: -1%", "style none auto none 100%"},
      {"font: 80% serif", "weight style small-caps auto auto auto 100%"},
  };
  for (const Case& c : cases) {
    // The parent allows style alone (but for the font shorthand's case,
    // which is on a parent of its own).
    const bool shorthand = std::string(c.style).rfind("font:", 0) == 0;
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><html><body><div style='") +
                                 (shorthand ? "" : "font-synthesis: style") + "'><p id=t style='" +
                                 c.style + "'>t</p></div></body></html>");
    EXPECT_EQ(computedValues(byId(*doc, "t"),
                             {"font-synthesis", "font-synthesis-weight", "font-synthesis-style",
                              "font-synthesis-small-caps", "font-stretch"}),
              c.values)
        << c.style;
  }
  struct Written {
    const char* declarations;
    const char* text;
  } written[] = {
      {"font-synthesis: none", "font-synthesis: none;"},
      {"font-synthesis: small-caps weight", "font-synthesis: weight small-caps;"},
      {"font-synthesis: style !important", "font-synthesis: style !important;"},
      {"font-synthesis-style: none", "font-synthesis-style: none;"},
      {"font-synthesis: inherit", "font-synthesis: inherit;"},
      {"font-synthesis: none; font-synthesis-weight: auto", "font-synthesis: weight;"},
  };
  for (const Written& w : written) expectWrittenAndReadBack(w.declarations, w.text);
}

// white-space sets how spaces collapse and whether lines wrap, text-wrap
// whether they wrap and how they are shared; each is written back as the
// keyword that names its parts where one does.
TEST(Style, WhiteSpaceAndTextWrapShareTheWrapMode) {
  struct Case {
    const char* style;
    const char* values;  // white-space, its collapse, the wrap mode and style, text-wrap
  } cases[] = {
      {"color: red", "normal collapse wrap auto wrap"},
      {"white-space: pre", "pre preserve nowrap auto nowrap"},
      {"white-space: pre-line", "pre-line preserve-breaks wrap auto wrap"},
      {"white-space: break-spaces", "break-spaces break-spaces wrap auto wrap"},
      {"white-space: nowrap preserve-breaks",
       "preserve-breaks nowrap preserve-breaks nowrap auto nowrap"},
      {"text-wrap: balance", "normal collapse wrap balance balance"},
      {"text-wrap: nowrap balance", "nowrap collapse nowrap balance nowrap balance"},
      {"white-space: pre; text-wrap: pretty", "pre-wrap preserve wrap pretty pretty"},
      {"text-wrap: nowrap; white-space: normal", "normal collapse wrap auto wrap"},
      {"text-wrap-mode: nowrap", "nowrap collapse nowrap auto nowrap"},
      // Invalid: the initial values stay.
      {"white-space: pre pre", "normal collapse wrap auto wrap"},
      {"white-space: nowrap nowrap", "normal collapse wrap auto wrap"},
      {"text-wrap: balance pretty", "normal collapse wrap auto wrap"},
      {"white-space: bogus", "normal collapse wrap auto wrap"},
  };
  for (const Case& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><html><body><p id=t style='") +
                                 c.style + "'>t</p></body></html>");
    EXPECT_EQ(computedValues(byId(*doc, "t"), {"white-space", "white-space-collapse",
                                               "text-wrap-mode", "text-wrap-style", "text-wrap"}),
              c.values)
        << c.style;
  }
  struct Written {
    const char* declarations;
    const char* text;
  } written[] = {
      {"white-space: pre", "white-space: pre;"},
      {"white-space: preserve-breaks nowrap", "white-space: preserve-breaks nowrap;"},
      {"text-wrap: balance", "text-wrap: balance;"},
      {"text-wrap: nowrap", "text-wrap: nowrap;"},
      {"text-wrap-mode: nowrap", "text-wrap-mode: nowrap;"},
      {"white-space: pre; text-wrap: balance", "white-space: pre-wrap; text-wrap-style: balance;"},
      {"white-space: inherit", "white-space: inherit;"},
  };
  for (const Written& w : written) expectWrittenAndReadBack(w.declarations, w.text);
}

// break-before, break-after and break-inside, and their older names with
// values of their own: page-break-* (always is a page break) and
// -webkit-column-break-* (always is a column break), each read as the
// break-* value its keyword stands for and written as the keyword that
// stands for it (none where none does).
TEST(Style, BreaksAndTheirOlderNames) {
  struct Case {
    const char* style;
    // break-*, page-break-* and -webkit-column-break-* (before, after, inside)
    const char* values;
  } cases[] = {
      {"color: red", "auto auto auto|auto auto auto|auto auto auto"},
      {"break-before: column; break-after: page; break-inside: avoid-column",
       "column page avoid-column|- always -|always - -"},
      {"page-break-before: always; page-break-inside: avoid",
       "page auto avoid|always auto avoid|- auto avoid"},
      {"-webkit-column-break-before: always; -webkit-column-break-after: avoid;"
       " -webkit-column-break-inside: avoid",
       "column avoid avoid|- avoid avoid|always avoid avoid"},
      {"break-after: avoid-page; break-inside: avoid-page",
       "auto avoid-page avoid-page|auto - -|auto - -"},
      {"break-before: left; break-after: recto", "left recto auto|left - auto|- - auto"},
      // Not valid: always and all are not break-* values, column not a
      // page-break-* one, page not a -webkit-column-break-* one.
      {"break-before: always; break-after: all; page-break-inside: column",
       "auto auto auto|auto auto auto|auto auto auto"},
      {"page-break-before: column; -webkit-column-break-after: page",
       "auto auto auto|auto auto auto|auto auto auto"},
  };
  const char* const properties[] = {"break-before",
                                    "break-after",
                                    "break-inside",
                                    "page-break-before",
                                    "page-break-after",
                                    "page-break-inside",
                                    "-webkit-column-break-before",
                                    "-webkit-column-break-after",
                                    "-webkit-column-break-inside"};
  for (const Case& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><html><body><p id=t style='") +
                                 c.style + "'>t</p></body></html>");
    // (- where the property has no keyword for the value.)
    std::string values;
    for (size_t i = 0; i < std::size(properties); ++i) {
      const std::string value = computed(byId(*doc, "t"), properties[i]);
      values += (i == 0 ? "" : i % 3 ? " " : "|") + (value.empty() ? "-" : value);
    }
    EXPECT_EQ(values, c.values) << c.style;
  }
  struct Written {
    const char* declarations;
    const char* text;
  } written[] = {
      {"page-break-before: always; -webkit-column-break-after: always; page-break-inside: avoid",
       "break-before: page; break-after: column; break-inside: avoid;"},
      {"page-break-after: inherit", "break-after: inherit;"},
  };
  for (const Written& w : written) expectWrittenAndReadBack(w.declarations, w.text);
}

// The background shorthand takes comma-separated layers, the colour in
// the last alone; each longhand lists the layers' parts, and the text
// written folds them back per layer.
TEST(Style, BackgroundLayersAreListedPerLonghandAndWrittenBack) {
  struct Case {
    const char* declarations;
    const char* text;
    const char* image;
    const char* size;
  } cases[] = {
      {"background: linear-gradient(red, blue) no-repeat 10px 20px / 30px, url(a.png) repeat-x "
       "border-box content-box #abc",
       "background: linear-gradient(red, blue) 10px 20px / 30px no-repeat, url(\"a.png\") "
       "repeat-x border-box content-box rgb(170, 187, 204);",
       "linear-gradient(red, blue), url(\"a.png\")", "30px, auto"},
      {"background: url(a.png), none", "background: url(\"a.png\"), none;", "url(\"a.png\"), none",
       "auto, auto"},
      // A colour before the last layer, an empty layer: no declaration.
      {"background: red url(a.png), url(b.png)", "", "", ""},
      {"background: url(a.png), , url(b.png)", "", "", ""},
      {"background: url(a.png),", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    StylePropertySet set;
    (void)set.parseDeclarations(fromUTF8(c.declarations), CSSParserContext());
    const String written = set.asText();
    EXPECT_EQ(utf8(written), c.text);
    EXPECT_EQ(utf8(set.getPropertyValue(CSSPropertyBackgroundImage)), c.image);
    EXPECT_EQ(utf8(set.getPropertyValue(CSSPropertyBackgroundSize)), c.size);
    StylePropertySet again;
    (void)again.parseDeclarations(written, CSSParserContext());
    EXPECT_EQ(utf8(again.asText()), c.text);
  }
}

// A table's frame attribute draws the sides it names (solid, as wide as
// its border attribute when that comes after it, a pixel otherwise, as
// Chromium reads the two in turn) and hides the others; its
// rules attribute collapses the borders and draws the cells' (or the row
// groups') rules, hiding the table's own borders when nothing else draws
// them. The borders are Chromium's. (Both attributes were ignored.)
TEST(Style, TableFrameAndRulesDrawTheBordersTheyName) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><body>"
      "<table id=t1 frame=box><tr><td id=c1>a</td></tr></table>"
      "<table id=t2 frame=hsides border=3><tr><td id=c2>a</td></tr></table>"
      "<table id=t3 rules=all><tr><td id=c3>a</td></tr></table>"
      "<table id=t4 rules=rows border=2><tr><td id=c4>a</td></tr></table>"
      "<table id=t5 rules=cols frame=void><tr><td id=c5>a</td></tr></table>"
      "<table id=t6 rules=groups><thead id=g6><tr><td id=c6>a</td></tr></thead>"
      "<tbody id=b6><tr><td id=d6>b</td></tr></tbody></table>"
      "<table id=t7 border=0 frame=box rules=all cellspacing=2><tr><td id=c7>a</td></tr></table>"
      "<table id=t8 frame=lhs><tr><td id=c8>a</td></tr></table>"
      "<table id=t9 border=2 rules=none><tr><td id=c9>a</td></tr></table>"
      "<table id=t10 border=0 rules=all><tr><td id=c10>a</td></tr></table>"
      "<table id=t11 border=3 frame=hsides><tr><td>a</td></tr></table>"
      "<table id=t12 frame=hsides border=0><tr><td>a</td></tr></table>");
  const struct {
    const char* id;
    const char* borders;  // style/width of each side from the top, then border-collapse
  } cases[] = {
      {"t1", "solid/1px,solid/1px,solid/1px,solid/1px separate"},
      {"c1", "none/0px,none/0px,none/0px,none/0px separate"},
      {"t2", "solid/3px,hidden/0px,solid/3px,hidden/0px separate"},
      {"c2", "inset/1px,inset/1px,inset/1px,inset/1px separate"},
      {"t3", "hidden/0px,hidden/0px,hidden/0px,hidden/0px collapse"},
      {"c3", "solid/1px,solid/1px,solid/1px,solid/1px collapse"},
      {"t4", "outset/2px,outset/2px,outset/2px,outset/2px collapse"},
      {"c4", "solid/1px,none/0px,solid/1px,none/0px collapse"},
      {"t5", "hidden/0px,hidden/0px,hidden/0px,hidden/0px collapse"},
      {"c5", "none/0px,solid/1px,none/0px,solid/1px collapse"},
      {"t6", "hidden/0px,hidden/0px,hidden/0px,hidden/0px collapse"},
      {"c6", "none/0px,none/0px,none/0px,none/0px collapse"},
      {"g6", "solid/1px,none/0px,solid/1px,none/0px collapse"},
      {"b6", "solid/1px,none/0px,solid/1px,none/0px collapse"},
      {"t7", "solid/1px,solid/1px,solid/1px,solid/1px collapse"},
      {"c7", "solid/1px,solid/1px,solid/1px,solid/1px collapse"},
      {"t8", "hidden/0px,hidden/0px,hidden/0px,solid/1px separate"},
      {"c8", "none/0px,none/0px,none/0px,none/0px separate"},
      {"t9", "outset/2px,outset/2px,outset/2px,outset/2px collapse"},
      {"c9", "none/0px,none/0px,none/0px,none/0px collapse"},
      // border=0 is no border: hidden, as without one (it was none).
      {"t10", "hidden/0px,hidden/0px,hidden/0px,hidden/0px collapse"},
      {"c10", "solid/1px,solid/1px,solid/1px,solid/1px collapse"},
      // The frame after the border: thin sides (they took the border's 3 px).
      {"t11", "solid/1px,hidden/0px,solid/1px,hidden/0px separate"},
      {"t12", "solid/0px,hidden/0px,solid/0px,hidden/0px separate"},
  };
  for (const auto& c : cases) {
    Element* e = byId(*doc, c.id);
    std::string borders;
    for (const char* side : {"top", "right", "bottom", "left"})
      borders += (borders.empty() ? "" : ",") +
                 computed(e, ("border-" + std::string(side) + "-style").c_str()) + "/" +
                 computed(e, ("border-" + std::string(side) + "-width").c_str());
    EXPECT_EQ(borders + " " + computed(e, "border-collapse"), c.borders) << c.id;
  }
}

// A table's cells take their borders from their own table alone (not from
// a bordered table around it): inset with a border attribute (a value that
// is no number counts as one, 0 as none), solid with a border colour, in
// the colour the table passes down through its rows. The borders are
// Chromium's. (The cells of a table in a bordered cell were bordered, the
// rows passed no colour on, and bordercolor was ignored.)
TEST(Style, CellBordersComeFromTheirOwnTable) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><body>"
      "<table id=t border=1 style='border-color:red'><tr id=r><td id=c>a</td></tr></table>"
      "<table id=u border=1 bordercolor=green><tr><td id=d>a</td></tr></table>"
      "<table id=v bordercolor=blue rules=rows><tr><td id=e>a</td></tr></table>"
      "<table id=w border=1 bordercolor=''><tr><td id=f>a</td></tr></table>"
      "<table border=1><tr><td id=o>a<table id=in><tr><td id=i>b</td></tr></table></td></tr>"
      "</table><table border=0><tr><td id=z>a</td></tr></table>"
      "<table border=x><tr><td id=x>a</td></tr></table>");
  const struct {
    const char* id;
    const char* border;  // top style, width and colour, left style
  } cases[] = {
      {"t", "outset 1px rgb(255, 0, 0) outset"}, {"r", "none 0px rgb(255, 0, 0) none"},
      {"c", "inset 1px rgb(255, 0, 0) inset"},   {"u", "solid 1px rgb(0, 128, 0) solid"},
      {"d", "solid 1px rgb(0, 128, 0) solid"},   {"v", "hidden 0px rgb(0, 0, 255) hidden"},
      {"e", "solid 1px rgb(0, 0, 255) none"},    {"w", "outset 1px rgb(0, 0, 0) outset"},
      {"f", "inset 1px rgb(0, 0, 0) inset"},     {"o", "inset 1px rgb(0, 0, 0) inset"},
      {"in", "none 0px rgb(0, 0, 0) none"},      {"i", "none 0px rgb(0, 0, 0) none"},
      {"z", "none 0px rgb(0, 0, 0) none"},       {"x", "inset 1px rgb(0, 0, 0) inset"},
  };
  for (const auto& c : cases) {
    Element* e = byId(*doc, c.id);
    EXPECT_EQ(computedValues(e, {"border-top-style", "border-top-width", "border-top-color",
                                 "border-left-style"}),
              c.border)
        << c.id;
  }
}

// Legacy attributes as browsers read them (Chromium's values): a heading's
// or legend's align is the plain alignment, a div's or p's the -webkit-
// one, a caption's only its side; a font size may start with white space;
// the body's margin attributes set both sides of their axis, a later one
// winning. (Headings, legends and captions took -webkit- alignments, a
// size after a space was ignored, and the margin attributes did nothing.)
TEST(Style, LegacyAttributesReadAsBrowsersReadThem) {
  const struct {
    const char* markup;
    const char* property;
    const char* value;
  } cases[] = {
      {"<h2 id=t align=center>x</h2>", "text-align", "center"},
      {"<h6 id=t align=middle>x</h6>", "text-align", "center"},
      {"<h1 id=t align=right>x</h1>", "text-align", "right"},
      {"<fieldset><legend id=t align=left>x</legend></fieldset>", "text-align", "left"},
      {"<div id=t align=center>x</div>", "text-align", "-webkit-center"},
      {"<p id=t align=right>x</p>", "text-align", "-webkit-right"},
      {"<table><caption id=t align=left>x</caption></table>", "text-align", "-webkit-center"},
      {"<font id=t size=' 4'>x</font>", "font-size", "18px"},
      {"<font id=t size='\t+1'>x</font>", "font-size", "18px"},
      {"<section id=t align=justify>x</section>", "text-align", "justify"},
      {"<span id=t align=middle>x</span>", "text-align", "center"},
      {"<blockquote id=t align=left>x</blockquote>", "text-align", "left"},
      {"<input id=t align=right>", "text-align", "start"},
      {"<table><colgroup id=t align=right></colgroup></table>", "text-align", "-webkit-right"},
      {"<table id=t border=0><tr><td>x</td></tr></table>", "border-top-style", "none"},
      {"<table id=t border=0 style='border-width: 3px'></table>", "border-top-width", "0px"},
      {"<table id=t border=2></table>", "border-top-style", "outset"},
      {"<fieldset id=t>x</fieldset>", "border-top-color", "rgb(239, 239, 239)"},
      {"<fieldset id=t>x</fieldset>", "min-width", "min-content"},
      // dir=auto, and a bdi without a dir: the direction of the first strong
      // letter, past descendants that set their own; ltr without one.
      {"<div dir=rtl><bdi id=t>a</bdi></div>", "direction", "ltr"},
      {"<bdi id=t> 12 \u05e9</bdi>", "direction", "rtl"},
      {"<div dir=rtl><bdi id=t> 12 </bdi></div>", "direction", "ltr"},
      {"<bdi id=t dir=rtl>a</bdi>", "direction", "rtl"},
      {"<span id=t dir=AUTO><b dir=ltr>a</b><bdi>b</bdi>\u0645</span>", "direction", "rtl"},
      {"<p id=t dir=auto><script>a</script>\u0645</p>", "direction", "rtl"},
      {"<span id=t dir=auto>x</span>", "unicode-bidi", "isolate"},
      {"<pre id=t dir=auto>x</pre>", "unicode-bidi", "plaintext"},
  };
  for (const auto& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><body>") + c.markup);
    EXPECT_EQ(computed(byId(*doc, "t"), c.property), c.value) << c.markup;
  }
  const struct {
    const char* attributes;
    const char* margins;  // top right bottom left
  } bodies[] = {
      {"marginheight=4", "4px 8px 4px 8px"},
      {"topmargin=5", "5px 8px 5px 8px"},
      {"marginwidth=3", "8px 3px 8px 3px"},
      {"leftmargin=7", "8px 7px 8px 7px"},
      {"topmargin=5 marginheight=4", "4px 8px 4px 8px"},
      {"marginheight=4 topmargin=5", "5px 8px 5px 8px"},
      {"topmargin=x", "8px 8px 8px 8px"},
      {"topmargin=10%", "10px 8px 10px 8px"},
      {"rightmargin=2 bottommargin=3", "8px 8px 8px 8px"},
  };
  for (const auto& b : bodies) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><body id=t ") + b.attributes + ">x");
    EXPECT_EQ(computedValues(byId(*doc, "t"),
                             {"margin-top", "margin-right", "margin-bottom", "margin-left"}),
              b.margins)
        << b.attributes;
  }
}

// The body's link attribute colours the document's links, below the
// author's rules, as in browsers (Chromium's values); the viewer sets it
// for its link colour. (It did nothing: a book's links kept the engine's
// blue whatever colour the reader chose.)
TEST(Style, TheBodysLinkAttributeColoursTheLinks) {
  const struct {
    const char* body;
    const char* markup;
    const char* color;
  } cases[] = {
      {"link=red", "<a id=t href=x>x</a>", "rgb(255, 0, 0)"},
      {"link='#a06060' vlink='#000000'", "<a id=t href=x>x</a>", "rgb(160, 96, 96)"},
      {"link=a06060", "<a id=t href=x>x</a>", "rgb(160, 96, 96)"},
      {"", "<a id=t href=x>x</a>", "rgb(0, 0, 238)"},
      {"link=red", "<a id=t name=x>x</a>", "rgb(0, 0, 0)"},
      {"link=red", "<span style='color:blue'><a id=t href=x>x</a></span>", "rgb(255, 0, 0)"},
      {"link=red", "<style>a{color:green}</style><a id=t href=x>x</a>", "rgb(0, 128, 0)"},
      {"link=red", "<a id=t href=x style='color:inherit'>x</a>", "rgb(0, 0, 0)"},
  };
  for (const auto& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><body ") + c.body + "><p>" + c.markup);
    EXPECT_EQ(computed(byId(*doc, "t"), "color"), c.color) << c.body << " " << c.markup;
  }
}

// An image's align attribute, as browsers read it: left and right float it
// at the top; bottom is the baseline, absbottom the bottom, absmiddle the
// middle, middle and center the baseline middle. (bottom was the bottom,
// absmiddle the baseline middle, and absbottom and center did nothing.)
TEST(Style, AnImagesAlignAttributeSetsItsVerticalAlignment) {
  const struct {
    const char* align;
    const char* verticalAlign;
    const char* floating;
  } cases[] = {
      {"left", "top", "left"},         {"right", "top", "right"},
      {"top", "top", "none"},          {"middle", "-webkit-baseline-middle", "none"},
      {"bottom", "baseline", "none"},  {"baseline", "baseline", "none"},
      {"texttop", "text-top", "none"}, {"absmiddle", "middle", "none"},
      {"absbottom", "bottom", "none"}, {"center", "-webkit-baseline-middle", "none"},
      {"justify", "baseline", "none"}, {"MIDDLE", "-webkit-baseline-middle", "none"},
  };
  for (const auto& c : cases) {
    RefPtr<Document> doc = parse(
        std::string("<!DOCTYPE html><body><img id=t width=5 height=5 align=") + c.align + ">");
    EXPECT_EQ(computed(byId(*doc, "t"), "vertical-align"), c.verticalAlign) << c.align;
    EXPECT_EQ(computed(byId(*doc, "t"), "float"), c.floating) << c.align;
  }
}

// A header cell is centred unless an alignment is set above it, which it
// takes; a table takes no -webkit- alignment from above (center and align
// attributes align the table, not its cells' text). The values are
// Chromium's, in both modes. (A th was always centred, and a table passed
// -webkit-center on to its cells.)
TEST(Style, HeaderCellsAndTablesTakeTheAlignmentsOfBrowsers) {
  const std::string body =
      "<table><tr><th id=a>x</th></tr></table>"
      "<div style='text-align:justify'><table><tr><th id=b>x</th></tr></table></div>"
      "<table style='text-align:right'><tr><th id=c>x</th></tr></table>"
      "<table><tr style='text-align:start'><th id=d>x</th></tr></table>"
      "<table><tr><th id=e style='text-align:left'>x</th></tr></table>"
      "<div style='text-align:-webkit-center'><table id=t><tr><th id=f>x</th><td id=f2>y</td>"
      "</tr></table></div>"
      "<div style='text-align:end'><table><tr><th id=g>x</th></tr></table></div>"
      "<div style='text-align:left'><table><tr><th id=h>x<div id=h2>y</div></th></tr></table>"
      "</div>";
  const char* ids[] = {"a", "b", "c", "d", "e", "f", "f2", "t", "g", "h", "h2"};
  const struct {
    const char* doctype;
    std::vector<std::string> aligns;
  } modes[] = {
      {"<!DOCTYPE html>",
       {"center", "justify", "right", "center", "left", "center", "start", "start", "end", "left",
        "left"}},
      {"",
       {"center", "center", "right", "center", "left", "center", "start", "start", "center",
        "center", "center"}},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.doctype);
    RefPtr<Document> doc = parse(std::string(mode.doctype) + "<html><body>" + body);
    std::vector<std::string> aligns;
    for (const char* id : ids) aligns.push_back(computed(byId(*doc, id), "text-align"));
    EXPECT_EQ(aligns, mode.aligns);
  }
}

// display: contents makes the root a block and hides a break, a picture or
// a form control, whose box is not their content's; other elements keep it.
// Chromium's values. (They kept contents.)
TEST(Style, DisplayContentsOnTheRootAndOnReplacedElements) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><html id=r style='display:contents'><body>"
      "<br id=b style='display:contents'><img id=i style='display:contents'>"
      "<input id=n style='display:contents'><span id=s style='display:contents'>x</span>"
      "<p id=p style='display:contents'>y</p>");
  const struct {
    const char* id;
    const char* display;
  } cases[] = {{"r", "block"}, {"b", "none"},     {"i", "none"},
               {"n", "none"},  {"s", "contents"}, {"p", "contents"}};
  for (const auto& c : cases) EXPECT_EQ(computed(byId(*doc, c.id), "display"), c.display) << c.id;
}

// Only an annotation in a ruby is one, at half the size; one outside (alone,
// in a span, in an rtc) is an inline of the text's size, as browsers style
// it. Chromium's computed values.
TEST(Style, AnnotationsOutsideARubyAreInlinesOfTheTextsSize) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><p>a<rt id=o>orphan</rt><ruby>b<rt id=i>in</rt></ruby>"
      "<ruby>b<rtc><rt id=c>c</rt></rtc></ruby><span><rt id=s>s</rt></span></p>");
  const struct {
    const char* id;
    const char* display;
    const char* size;
  } cases[] = {{"o", "inline", "16px"},
               {"i", "ruby-text", "8px"},
               {"c", "inline", "16px"},
               {"s", "inline", "16px"}};
  for (const auto& c : cases) {
    EXPECT_EQ(computed(byId(*doc, c.id), "display"), c.display) << c.id;
    EXPECT_EQ(computed(byId(*doc, c.id), "font-size"), c.size) << c.id;
    EXPECT_EQ(computed(byId(*doc, c.id), "line-height"), "normal") << c.id;
  }
}

// Integers past what an int holds mean its end, as in Chromium (which
// keeps orphans and widows in less).
TEST(Style, IntegersPastTheRangeOfAnIntAreCutToIt) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><body><p id=a style='position:relative; z-index: 2222222222; "
      "orphans: 3000000000; widows: 2222222222; counter-reset: a 2222222222 b -3000000000'>x</p>"
      "<p id=b style='position:relative; z-index: -2222222222'>y</p></body>");
  Element* a = byId(*doc, "a");
  EXPECT_EQ(computed(a, "z-index"), "2147483647");
  EXPECT_EQ(computed(a, "orphans"), "2147483647");
  EXPECT_EQ(computed(a, "widows"), "2147483647");
  EXPECT_EQ(computed(a, "counter-reset"), "a 2147483647 b -2147483648");
  EXPECT_EQ(computed(byId(*doc, "b"), "z-index"), "-2147483648");
}

TEST(Style, SetPropertyPrioritiesAndRemoveProperty) {
  RefPtr<Document> doc = parse("<!DOCTYPE html><body><p id=t style='color: red'>x</p></body>");
  Element* p = byId(*doc, "t");
  CSSStyleDeclaration* style = p->style();
  int ec = 0;
  struct Step {
    const char* name;
    const char* value;
    const char* priority;
    const char* cssText;
  } steps[] = {
      {"color", "green", "", "color: green;"},
      {"margin-left", "5px", "important", "color: green; margin-left: 5px !important;"},
      {"margin-left", "6px", "", "color: green; margin-left: 6px;"},
      {"margin-left", "7px", "bogus", "color: green; margin-left: 6px;"},
      {"margin-left", "nonsense", "", "color: green; margin-left: 6px;"},
      {"nonsense", "1px", "", "color: green; margin-left: 6px;"},
      {"margin", "1px 2px", "", "color: green; margin: 1px 2px;"},
      {"margin-top", "", "",
       "color: green; margin-right: 2px; margin-bottom: 1px; margin-left: 2px;"},
      {"-epub-writing-mode", "vertical-rl", "",
       "color: green; margin-right: 2px; margin-bottom: 1px; margin-left: 2px; writing-mode: "
       "vertical-rl;"},
      {"-epub-text-combine", "horizontal", "",
       "color: green; margin-right: 2px; margin-bottom: 1px; margin-left: 2px; writing-mode: "
       "vertical-rl;"},
  };
  for (const Step& s : steps) {
    style->setProperty(fromUTF8(s.name), fromUTF8(s.value), fromUTF8(s.priority), ec);
    EXPECT_EQ(ec, 0);
    EXPECT_EQ(utf8(style->cssText()), s.cssText) << s.name << ": " << s.value;
  }
  EXPECT_EQ(utf8(p->getAttribute(u"style")), utf8(style->cssText()));
  EXPECT_EQ(utf8(style->getPropertyPriority(u"color")), "");
  style->setProperty(u"color", u"blue", u"IMPORTANT", ec);
  EXPECT_EQ(utf8(style->getPropertyPriority(u"color")), "important");
  EXPECT_EQ(utf8(style->getPropertyValue(u"color")), "blue");
  EXPECT_EQ(computed(p, "color"), "rgb(0, 0, 255)");
  EXPECT_EQ(utf8(style->removeProperty(u"color", ec)), "blue");
  EXPECT_EQ(utf8(style->removeProperty(u"color", ec)), "");
  EXPECT_EQ(utf8(style->removeProperty(u"margin", ec)), "");
  EXPECT_EQ(utf8(style->cssText()), "writing-mode: vertical-rl;");
  EXPECT_EQ(computed(p, "color"), "rgb(0, 0, 0)");
  // The attribute written by hand replaces the declarations.
  p->setAttribute(u"style", u"color: rgb(1, 2, 3)");
  EXPECT_EQ(utf8(style->cssText()), "color: rgb(1, 2, 3);");
  // The computed style object is read-only.
  CSSComputedStyleDeclaration read(p, PseudoId::None);
  read.setProperty(u"color", u"red", u"", ec);
  EXPECT_EQ(ec, NO_MODIFICATION_ALLOWED_ERR);
}

TEST(Style, SheetRulesInsertAndDelete) {
  RefPtr<Document> doc =
      parse("<!DOCTYPE html><head><style>p { color: red }</style></head><body><p id=t>x</p>");
  ASSERT_EQ(doc->styleSheets().size(), 1u);
  CSSStyleSheet* sheet = doc->styleSheets()[0];
  int ec = 0;
  EXPECT_EQ(sheet->insertRule(u"p { color: green }", 1, ec), 1u);
  EXPECT_EQ(computed(byId(*doc, "t"), "color"), "rgb(0, 128, 0)");
  sheet->insertRule(u"p { color: blue", 5, ec);
  EXPECT_EQ(ec, 1);
  sheet->insertRule(u"p {} q {}", 0, ec);
  EXPECT_EQ(ec, 12);
  EXPECT_TRUE(sheet->deleteRule(1, ec));
  EXPECT_FALSE(sheet->deleteRule(3, ec));
  EXPECT_EQ(computed(byId(*doc, "t"), "color"), "rgb(255, 0, 0)");
  CSSStyleDeclaration* ruleStyle = sheet->item(0)->style(sheet);
  ruleStyle->setProperty(u"color", u"olive", u"", ec);
  EXPECT_EQ(computed(byId(*doc, "t"), "color"), "rgb(128, 128, 0)");
  sheet->setDisabled(true);
  EXPECT_EQ(computed(byId(*doc, "t"), "color"), "rgb(0, 0, 0)");
  // A changed style element gets a new sheet.
  sheet->setDisabled(false);
  Element* styleElement = doc->getElementsByTagName(u"style")[0];
  static_cast<CharacterData*>(styleElement->firstChild())->setData(u"p { color: lime }");
  EXPECT_EQ(computed(byId(*doc, "t"), "color"), "rgb(0, 255, 0)");
}

TEST(Style, SheetsImportsAndFontsLoadThroughTheHook) {
  static std::vector<std::string> asked;
  asked.clear();
  ResourceHandleManager::sharedInstance()->setParseCustomUrl([](ResourceHandle* handle) {
    const std::string url = handle->firstRequest().url().string();
    asked.push_back(url);
    ResourceHandleClient* client = handle->client();
    std::string body;
    if (url == "brevel:/css/a.css")
      body = "@import 'b.css'; p { margin-left: 3px }";
    else if (url == "brevel:/css/b.css")
      body = "@import 'a.css'; p { color: green }";
    else if (url == "brevel:/css/alt.css")
      body = "p { color: red; margin-left: 9px }";
    else if (url == "brevel:/css/f.css")
      body =
          "@font-face { font-family: 'F'; src: url(../f.ttf); unicode-range: U+30-39, U+4E00-9FFF; "
          "}";
    else {
      client->didFail(handle, ResourceError("test", 1, url, "missing"));
      return false;
    }
    client->didReceiveResponse(handle, ResourceResponse());
    client->didReceiveData(handle, body.data(), static_cast<int>(body.size()), 0);
    client->didFinishLoading(handle, 0);
    return true;
  });
  RefPtr<Document> doc = Document::create(nullptr, KURL("brevel:/x/page.html"));
  (void)doc->writeUTF8(
      "<!DOCTYPE html><head><link rel=stylesheet href='../css/a.css'>"
      "<link rel='alternate stylesheet' href='../css/alt.css'>"
      "<link rel=stylesheet href='../css/f.css'><link rel=stylesheet href='../css/gone.css'>"
      "</head><body><p id=t>x</p></body>");
  doc->finishParsing();
  Element* p = byId(*doc, "t");
  EXPECT_EQ(computed(p, "color"), "rgb(0, 128, 0)");
  EXPECT_EQ(computed(p, "margin-left"), "3px");
  const std::vector<FontFaceSource>& faces = doc->styleResolver().fontFaces();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(utf8(faces[0].descriptors->family), "F");
  ASSERT_EQ(faces[0].descriptors->unicodeRanges.size(), 2u);
  EXPECT_EQ(faces[0].descriptors->unicodeRanges[0], std::make_pair(0x30u, 0x39u));
  EXPECT_EQ(faces[0].descriptors->unicodeRanges[1], std::make_pair(0x4E00u, 0x9FFFu));
  ASSERT_TRUE(faces[0].resource);
  EXPECT_EQ(faces[0].resource->url().string(), "brevel:/f.ttf");
  // The cycle a -> b -> a is followed once; the alternate sheet (loaded by
  // the document) is not applied.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "brevel:/css/a.css"), 1);
  EXPECT_EQ(doc->styleSheets().size(), 2u);  // a.css and f.css; gone.css failed
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
}

// A font size from a keyword, or relative to one, is never smaller than
// 6 px; a size in px may be; children's relative sizes build on the size
// before the raise. Sizes as Chromium computes them (they fell below:
// a 60 % code in x-small text was 4.875 px, half an em of x-small 5 px).
TEST(Style, SizesFromKeywordsAreNoSmallerThanSixPixels) {
  const struct {
    const char* parent;
    const char* child;
    const char* size;
  } cases[] = {
      {"font-size:x-small", "font-size:0.5em", "6px"},
      {"font-size:x-small", "font-size:40%", "6px"},
      {"font-size:x-small", "font-family:monospace;font-size:60%", "6px"},
      {"", "font-size:0.3em", "6px"},
      {"font-size:small", "font-size:0.3em", "6px"},
      {"font-size:10px", "font-size:0.5em", "5px"},
      {"font-size:9px", "font-size:50%", "4.5px"},
      {"font-size:4px", "", "4px"},
      {"font-size:x-small", "font-size:smaller", "8.33333px"},
      {"font-size:x-small", "font-family:monospace;font-size:2em", "16.25px"},
  };
  for (const auto& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html><p style='") + c.parent +
                                 "'><span id=t style='" + c.child + "'>x</span></p>");
    EXPECT_EQ(computed(byId(*doc, "t"), "font-size"), c.size) << c.parent << " " << c.child;
  }
  // Two em of an x-small half em: 10 px, not twice the raised 6.
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><p style='font-size:x-small'><span style='font-size:0.5em'><b id=t "
      "style='font-size:2em'>x</b></span></p>");
  EXPECT_EQ(computed(byId(*doc, "t"), "font-size"), "10px");
}

// A root's percentage or em size is relative to the initial medium, so a
// monospace family below it takes the monospace default size (it kept the
// proportional one), and a calc() sum's percentage is of the parent's size
// (it was lost). Sizes as Chromium computes them.
TEST(Style, RelativeSizesOfTheRootAndCalcPercentagesOfTheParentsSize) {
  const struct {
    const char* page;
    const char* size;
  } cases[] = {
      {"<html style='font-size:100%'><p id=t style='font-family:monospace'>x</p>", "13px"},
      {"<html style='font-size:100%'><p id=t style='font-size:calc(10% + 10px)'>x</p>", "11.6px"},
      {"<html style='font-size:100%'><p id=t style='font-family:monospace;"
       "font-size:calc(50% + 2px)'>x</p>",
       "10px"},
      {"<html id=t style='font-size:100%;font-family:monospace'><p>x</p>", "13px"},
  };
  for (const auto& c : cases) {
    RefPtr<Document> doc = parse(std::string("<!DOCTYPE html>") + c.page);
    EXPECT_EQ(computed(byId(*doc, "t"), "font-size"), c.size) << c.page;
  }
}

// min(), max() and clamp() are written with their lengths between commas
// (a sum's terms in the order of their units) and read back the same (they
// were written without commas and did not).
TEST(Style, MathFunctionsAreWrittenAndReadBack) {
  expectWrittenAndReadBack(
      "width: clamp(1em, 2vw + 3px, 300px); height: min(1em, calc(2px + "
      "3ex), 4rem); margin-left: max(1px, 2pt)",
      "width: clamp(1em, calc(3px + 2vw), 300px); height: min(1em, calc(3ex + 2px), 4rem); "
      "margin-left: max(1px, 2pt);");
}

TEST(Style, TextZoomScalesFontSizes) {
  PageClients clients;
  Page page(clients);
  RefPtr<Frame> frame = Frame::create(&page, nullptr, nullptr);
  RefPtr<Document> doc = Document::create(frame.get());
  frame->setDocument(doc);
  (void)doc->writeUTF8(
      "<!DOCTYPE html><style>p { font-size: 20px } span { font-size: 50% } b { font-size: "
      "large } i { font-size: 2em; line-height: 2 }</style><p id=p><span id=s>x</span><b "
      "id=b>y</b><i id=i>z</i></p>");
  doc->finishParsing();
  EXPECT_EQ(computed(byId(*doc, "p"), "font-size"), "20px");
  frame->setTextZoomFactor(1.5f);
  EXPECT_EQ(computed(byId(*doc, "p"), "font-size"), "30px");
  EXPECT_EQ(computed(byId(*doc, "s"), "font-size"), "15px");
  EXPECT_EQ(computed(byId(*doc, "b"), "font-size"), "27px");
  EXPECT_EQ(computed(byId(*doc, "i"), "font-size"), "60px");
  EXPECT_EQ(computed(byId(*doc, "i"), "line-height"), "120px");
  EXPECT_EQ(computed(byId(*doc, "html"), "font-size"), "");
  page.settings()->setDefaultFontSize(20);
  doc->styleChanged();
  EXPECT_EQ(computed(doc->documentElement(), "font-size"), "30px");
}

// Custom properties inherit and var() takes their values, its fallback
// when there is none; a cycle, a value that does not parse once
// substituted, or tokens that would only join as text, make the property
// unset. Values as Chromium computes them.
TEST(Style, VarTakesTheCustomPropertiesOfTheElement) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><html><head><style>"
      ":root { --main: rgb(200, 0, 0); --n: 10; --pad: 10px; --both: var(--pad) 20px;"
      " --c1: var(--c2); --c2: var(--c1); --init: initial; }"
      "body { color: rgb(0, 128, 0); }"
      "#a { color: var(--main); }"
      "#b { --main: blue; color: var(--main); }"
      "#c { color: var(--nothing, rgb(1, 2, 3)); }"
      "#d { color: var(--c1); }"
      "#e { padding: var(--both); }"
      "#f { margin-left: var(--n)px; }"
      "#g { color: var(--init, rgb(4, 5, 6)); }"
      "#h { --main: yellow !important; }"
      "#h { --main: navy; color: var(--main); }"
      "#i { margin-left: var(--main); }"
      "#j { color: VAR( --main ); }"
      "#k { margin-left: var(--pad,); }"
      "#l { --lvl1: var(--pad) var(--pad); --lvl2: var(--lvl1) var(--lvl1); padding: var(--lvl2); }"
      "</style></head><body>"
      "<p id=a>a</p><p id=b>b</p><p id=c>c</p><p id=d>d</p><p id=e>e</p><p id=f>f</p>"
      "<p id=g>g</p><p id=h>h</p><p id=i>i</p><p id=j>j</p><p id=k>k</p><p id=l>l</p>"
      "</body></html>");
  const struct {
    const char *id, *property, *value;
  } cases[] = {
      {"a", "color", "rgb(200, 0, 0)"},    // inherited from the root
      {"b", "color", "rgb(0, 0, 255)"},    // the element's own
      {"c", "color", "rgb(1, 2, 3)"},      // the fallback
      {"d", "color", "rgb(0, 128, 0)"},    // a cycle: unset, inherited
      {"e", "padding-top", "10px"},        // a shorthand, a variable in a variable
      {"e", "padding-left", "20px"},       //
      {"f", "margin-left", "0px"},         // "10" and "px" stay two tokens
      {"g", "color", "rgb(4, 5, 6)"},      // initial: none, the fallback
      {"h", "color", "rgb(255, 255, 0)"},  // the important declaration wins
      {"i", "margin-left", "0px"},         // a colour is no length: unset
      {"j", "color", "rgb(200, 0, 0)"},    // the function's name in any case
      {"k", "margin-left", "10px"},        // an empty fallback
      {"l", "padding-right", "10px"},      // four values from two levels
  };
  for (const auto& c : cases)
    EXPECT_EQ(computed(byId(*doc, c.id), c.property), c.value) << c.id << " " << c.property;
}

// A value that doubles at every level stops growing at its limit and is
// invalid (its fallback taken), quickly.
TEST(Style, VariablesThatGrowWithoutBoundAreInvalid) {
  std::string sheet = ":root { --v0: 1px;";
  for (int i = 1; i <= 24; ++i)
    sheet += " --v" + std::to_string(i) + ": var(--v" + std::to_string(i - 1) + ") var(--v" +
             std::to_string(i - 1) + ");";
  sheet += " } p { padding-left: var(--v24, 7px); margin-left: var(--v2, 5px) }";
  RefPtr<Document> doc =
      parse("<!DOCTYPE html><html><head><style>" + sheet + "</style></head><body><p id=p>x</p>");
  EXPECT_EQ(computed(byId(*doc, "p"), "padding-left"), "7px");
  // A property that is there is taken, not its fallback: four lengths are
  // no margin, which is then unset.
  EXPECT_EQ(computed(byId(*doc, "p"), "margin-left"), "0px");
}

TEST(Style, EmphasisAlignAndPublisherLineHeight) {
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><style>p { -nrvn-text-emphasis-align: full; line-height: 150%; "
      "-epub-text-emphasis-style: open sesame } span { -nrvn-text-emphasis-align: bogus }"
      "</style><p id=p><span id=s>x</span></p>");
  auto style = doc->styleResolver().styleForElement(byId(*doc, "p"));
  ASSERT_TRUE(style);
  EXPECT_EQ(style->textEmphasisAlign(), 2);
  EXPECT_EQ(style->lineHeightPercent(), 150);
  EXPECT_EQ(style->textEmphasisMark().shape, TextEmphasisMark::Sesame);
  EXPECT_EQ(style->textEmphasisMark().fill, TextEmphasisMark::Open);
  auto child = doc->styleResolver().styleForElement(byId(*doc, "s"));
  EXPECT_EQ(child->textEmphasisAlign(), 2);  // inherited; the bad value is dropped
  EXPECT_EQ(child->lineHeight().value, 24);
  EXPECT_FALSE(doc->styleResolver().styleForElement(nullptr));
}

}  // namespace
