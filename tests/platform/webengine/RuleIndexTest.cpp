// The rule index: every rule with a selector that matches an element is
// among the rules it offers for the element, in cascade order, and styles
// computed through it keep the cascade's order between rules filed apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/RuleIndex.h"
#include "platform/webengine/StyleResolver.h"

namespace {

using namespace WebCore;
using webengine_test::byId;
using webengine_test::parse;
using webengine_test::utf8;

// The index is checked against brute force: for each element and four pseudo ids, the selectors
// are also tried directly with StyleResolver::matches, and a rule that matches must be among the
// offered places. The check runs one way only. A rule may be offered without matching, which is
// why the end of the test separately asks that some elements get fewer than all the rules.
TEST(RuleIndex, EveryRuleThatMatchesIsOfferedInCascadeOrder) {
  // The class list of #a has a tab, newline, form feed and carriage return written between its
  // names, and that of #b has leading and repeated spaces, so splitting on single spaces alone
  // would file both wrongly. #b also has X where #a has x; with the doctype present, class names
  // differ by case, so .x and .X must select different elements.
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><html><body><div id=d class='box'>"
      "<p id=a class='x\ty\nz\fw\rv'>a</p><p id=b class=' X  y '>b</p><span id=s></span>"
      "<svg><foreignObject id=f class=x></foreignObject><circle id=c class=y/></svg>"
      "<ul><li id=l1>1</li><li id=l2 title='t'>2</li></ul></div></body></html>");
  StyleSheetContents sheet;
  parseStyleSheet(fromUTF8("p {} P {} #a {} #A {} .x {} .y {} .z {} .w {} .v {} .X {} "
                           "div > .y {} p.x#a {} * {} [id] {} :is(.x, #s) {} :not(p) {} "
                           "p::before {} .x::after {} #a::first-line {} "
                           "span, #a::before, .nothing {} circle {} foreignObject {} "
                           "foreignobject {} svg > * {} li:first-child {} li[title] {} "
                           "@media (min-width: 1px) { .y {} #b {} } "
                           "@media (max-width: 1px) { .x {} } div.box p {}"),
                  sheet, false);
  // The sheet is indexed for a view 600 wide and 800 high, so the block with min-width: 1px
  // applies and its two rules are added, while the one with max-width: 1px is left out.
  RuleIndex index;
  index.add(sheet.rules(), 600, 800);

  // Every rule but the one inside the media block that does not apply, in
  // the order of the sheet.
  std::vector<std::string> order;
  for (size_t i = 0; i < index.size(); ++i) order.push_back(utf8(index.rule(i)->selectorText()));
  // A selector list is one rule with one place, and the text keeps its case, so p and P stay
  // apart. The second .y and #b come from the media block and sit where the block stood, just
  // before div.box p.
  const std::vector<std::string> expected = {"p",
                                             "P",
                                             "#a",
                                             "#A",
                                             ".x",
                                             ".y",
                                             ".z",
                                             ".w",
                                             ".v",
                                             ".X",
                                             "div > .y",
                                             "p.x#a",
                                             "*",
                                             "[id]",
                                             ":is(.x, #s)",
                                             ":not(p)",
                                             "p::before",
                                             ".x::after",
                                             "#a::first-line",
                                             "span, #a::before, .nothing",
                                             "circle",
                                             "foreignObject",
                                             "foreignobject",
                                             "svg > *",
                                             "li:first-child",
                                             "li[title]",
                                             ".y",
                                             "#b",
                                             "div.box p"};
  // The assertion ends the test on a mismatch, since the loop after it reads order[i] for each
  // expected index and would run past a shorter vector.
  ASSERT_EQ(order.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(order[i], expected[i]) << "place " << i;

  // One vector serves all the calls, so the order check below also relies on candidates()
  // replacing what the previous call left in it.
  std::vector<uint32_t> offered;
  int matches = 0;
  for (Node* node = doc.get(); node; node = node->traverseNextNode()) {
    const Element* element = toElement(node);
    // Text nodes and the document itself are part of the walk but give no element.
    if (!element) continue;
    for (PseudoId pseudo :
         {PseudoId::None, PseudoId::Before, PseudoId::After, PseudoId::FirstLine}) {
      index.candidates(*element, pseudo, offered);
      // Strictly ascending places mean cascade order and no repeats: a rule whose list has several
      // selectors may be offered once at most. Starting at 1 lets empty and single-entry lists
      // pass.
      for (size_t i = 1; i < offered.size(); ++i)
        EXPECT_LT(offered[i - 1], offered[i]) << utf8(element->localName());
      for (uint32_t place = 0; place < index.size(); ++place) {
        bool matched = false;
        // A rule matches when at least one selector of its list does, so "span, #a::before,
        // .nothing" counts for #s with no pseudo-element and for #a with Before.
        for (const ComplexSelector& selector : index.rule(place)->selectors())
          matched = matched || StyleResolver::matches(selector, *element, pseudo);
        if (!matched) continue;
        ++matches;
        EXPECT_NE(std::find(offered.begin(), offered.end(), place), offered.end())
            << order[place] << " matches " << utf8(element->localName()) << " #"
            << utf8(element->getAttribute(u"id")) << " (pseudo " << static_cast<int>(pseudo)
            << ") but is not offered";
      }
    }
  }
  // The classes after each kind of separator, the pseudo-elements and the
  // media block's rules all matched somewhere.
  EXPECT_GT(matches, 40);
  // An index that offered everything would pass all the checks above, so these elements must each
  // be spared at least one rule.
  for (const char* id : {"a", "b", "s", "c", "l2"}) {
    index.candidates(*byId(*doc, id), PseudoId::None, offered);
    EXPECT_LT(offered.size(), index.size()) << id << ": every rule offered";
  }
}

// The body must hold an element with id t, whose computed color is returned, or that of its
// pseudo-element when one is named.
std::string colorOf(const std::string& sheet, const char* body, PseudoId pseudo) {
  RefPtr<Document> doc = parse("<!DOCTYPE html><html><head><style>" + sheet +
                               "</style></head><body>" + body + "</body></html>");
  CSSComputedStyleDeclaration style(byId(*doc, "t"), pseudo);
  return utf8(style.getPropertyValue(u"color"));
}

TEST(RuleIndex, TheLaterOfEqualRulesFiledApartWins) {
  struct Case {
    const char* name;
    const char* sheet;
    PseudoId pseudo;
  } cases[] = {
      {"class, then attribute", ".a { color: red } [title] { color: green }", PseudoId::None},
      {"attribute, then class", "[title] { color: red } .a { color: green }", PseudoId::None},
      {"tag, then a type in a negation", "p { color: red } :not(div) { color: green }",
       PseudoId::None},
      {"id, then an id in a list", "#t { color: red } #zz, #t { color: green }", PseudoId::None},
      {"media block, then a class",
       "@media (min-width: 1px) { .a { color: red } } "
       ".b { color: green }",
       PseudoId::None},
      {"class, then a media block",
       ".b { color: red } "
       "@media (min-width: 1px) { .a { color: green } }",
       PseudoId::None},
      {"second class, then first", ".b { color: red } .a { color: green }", PseudoId::None},
      {"pseudo-element by attribute, then by class",
       "[title]::before { content: 'x'; color: red } .a::before { color: green }",
       PseudoId::Before},
  };
  // The paragraph carries both classes and a title, so one element serves all the cases.
  for (const Case& c : cases)
    EXPECT_EQ(colorOf(c.sheet, "<p id=t class='a b' title=x>x</p>", c.pseudo), "rgb(0, 128, 0)")
        << c.name;
}

}  // namespace
