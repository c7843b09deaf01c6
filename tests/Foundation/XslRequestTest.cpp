// Compiling XSL requests: the node structure of each form, loop indexes of
// a template, compilation errors and the self-check.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XslRequest.h"
#include "XmlParseTestSupport.h"

namespace {

using xmltest::utf8_of;
using T = XslReqNode;

// Compiles one request text straight into p, outside any template, and returns the index of its
// root node, or T::kFailed. With the default kNoNode context there is no ancestor to search, so a
// loop index such as [#i] can't be resolved through this helper.
int32_t compile(XslParser& p, const char* request, uint32_t context = XmlParser::kNoNode) {
  ParsedString text(request, String::ENC_UTF8);
  text.select_all();
  return p.parse_xsl_request(3, text, context);
}

// i must be a valid index: a negative result such as T::kFailed would turn into a huge unsigned
// one in the cast.
std::string name(const XslParser& p, int32_t i) {
  return utf8_of(p.get_request(static_cast<uint32_t>(i)).name);
}

// Parses a template and compiles its requests.
void parse_template(XslParser& p, const char* markup) {
  ParsedString text;
  text.copy(markup, static_cast<uint32_t>(std::char_traits<char>::length(markup)),
            String::ENC_UTF8);
  text.reset();
  p.parse(text);
  // Compilation needs the finished node tree, as it reads the attributes and looks up loop indexes
  // through their ancestors. Until this call the attributes hold no request roots for request_of
  // to return.
  p.post_parse_xsl_requests();
}

// end-seen of the first attribute whose value is value.
int32_t request_of(const XslParser& p, const char* value) {
  // For a compiled attribute end_seen holds the index of the request's root node, or T::kFailed.
  // The first match wins, so a test's markup should not repeat an attribute value it asks for.
  for (uint32_t i = 0; i < p.nb_nodes(); ++i) {
    const XmlNode& n = p.get_node(i);
    if (n.is_attribute() && utf8_of(n.text) == value) return n.end_seen;
  }
  // Differs from the -1 of an attribute that was found but not compiled yet, so a mistyped value
  // in a test is not mistaken for that state.
  return -100;
}

TEST(XslRequestTest, PathIsLinkedSteps) {
  XslParser p;
  EXPECT_EQ(p.get_mode(), XmlParser::PARSE_TEMPLATE);
  const int32_t root = compile(p, "chapter/title[0]");
  // A path puts its first step at the root and reaches the later ones through next: root 0 is
  // chapter, whose next is 1, title.
  ASSERT_EQ(root, 0);
  ASSERT_EQ(p.nb_requests(), 2u);
  const XslReqNode& chapter = p.get_request(0);
  const XslReqNode& title = p.get_request(1);
  EXPECT_EQ(chapter.test, T::TEST_NAME);
  EXPECT_EQ(name(p, 0), "chapter");
  // The slash is stored on the step before it: chapter says how to get to the candidates for
  // title, while title, with nothing after it, has SELECT_NONE.
  EXPECT_EQ(chapter.subnode_select, T::SELECT_CHILDREN);
  EXPECT_EQ(chapter.next, 1);
  EXPECT_EQ(chapter.predicate, T::PRED_NONE);
  EXPECT_EQ(name(p, 1), "title");
  EXPECT_EQ(title.predicate, T::PRED_POSITION);
  EXPECT_EQ(title.first, 0u);
  EXPECT_EQ(title.subnode_select, T::SELECT_NONE);
  EXPECT_EQ(title.next, T::kNone);
  EXPECT_TRUE(p.is_ok());
}

// Operands are appended before their operator, so the outermost operator gets the highest index. A
// caller must start from the returned root, not from node 0.
TEST(XslRequestTest, OperatorsAreRightAssociative) {
  XslParser p;
  const int32_t root = compile(p, "a | b | c");
  ASSERT_EQ(p.nb_requests(), 5u);
  // a, then the right side b | c (b, c, its union), then the outer union.
  EXPECT_EQ(root, 4);
  EXPECT_EQ(p.get_request(4).test, T::TEST_UNION);
  EXPECT_EQ(p.get_request(4).left, 0);
  EXPECT_EQ(p.get_request(4).right, 3);
  EXPECT_EQ(p.get_request(3).left, 1);
  EXPECT_EQ(p.get_request(3).right, 2);
  EXPECT_EQ(name(p, 2), "c");
  // Operands hang from the operator through left and right only. If a also had a next, it would
  // read as a path going on to another step.
  EXPECT_EQ(p.get_request(0).next, T::kNone);

  XslParser q;
  // "and" and "or" share one precedence, so this reads as x and (y or z). The nodes are x 0, y 1,
  // z 2, the or 3 and the and 4, which puts the or at nb_requests() - 2.
  EXPECT_EQ(q.get_request(static_cast<uint32_t>(compile(q, "x and y or z"))).test, T::TEST_AND);
  EXPECT_EQ(q.get_request(q.nb_requests() - 2).test, T::TEST_OR);
}

TEST(XslRequestTest, ComparisonTakesTheStepAsLeftOperand) {
  XslParser p;
  const int32_t root = compile(p, "@href != ''");
  // The step is compiled first, at 0, and the comparison wraps it at 1. The comparison keeps its
  // literal in name, the field that holds the name of a step.
  ASSERT_EQ(root, 1);
  EXPECT_EQ(p.get_request(0).test, T::TEST_ATTRIBUTE);
  EXPECT_EQ(name(p, 0), "href");
  EXPECT_EQ(p.get_request(1).test, T::TEST_NOT_EQUAL);
  EXPECT_EQ(name(p, 1), "");
  EXPECT_EQ(p.get_request(1).left, 0);

  XslParser q;
  EXPECT_EQ(compile(q, "title = \"Pre face\""), 1);
  EXPECT_EQ(q.get_request(1).test, T::TEST_EQUAL);
  // Either kind of quote delimits a literal; the quotes are dropped and the blank inside is kept.
  EXPECT_EQ(name(q, 1), "Pre face");
}

TEST(XslRequestTest, SecondPredicateMakesGroups) {
  XslParser p;
  const int32_t root = compile(p, "(a)[2][3]");
  // Each bracket after the parentheses becomes a group whose left is what it filters: node 1
  // applies [2] to a, node 2 applies [3] to what node 1 yields. The last bracket is the outermost
  // filter, hence the root.
  ASSERT_EQ(root, 2);
  ASSERT_EQ(p.nb_requests(), 3u);
  EXPECT_EQ(name(p, 0), "a");
  EXPECT_EQ(p.get_request(1).test, T::TEST_GROUP);
  EXPECT_EQ(p.get_request(1).left, 0);
  EXPECT_EQ(p.get_request(1).first, 2u);
  EXPECT_EQ(p.get_request(2).test, T::TEST_GROUP);
  EXPECT_EQ(p.get_request(2).left, 1);
  EXPECT_EQ(p.get_request(2).first, 3u);
}

// The step and predicate written in each form.
TEST(XslRequestTest, StepAndPredicateForms) {
  // first and last count only for the predicates that use them; the other rows carry 0 there and
  // the loop leaves those fields unchecked.
  struct Case {
    const char* request;
    T::ETest test;
    T::EPredicate predicate;
    uint32_t first, last;
    bool braces;
    T::ESubnodeSelect select;
  };
  // The position 99999999999 doesn't fit in 32 bits and has to stop at 0xFFFFFFFF. Wrapping would
  // give 1215752191, an ordinary position that could select a node. A blank request still yields
  // one node, a name test.
  const Case cases[] = {
      {"a[#last]", T::TEST_NAME, T::PRED_LAST, 0, 0, false, T::SELECT_NONE},
      {"a[#any]", T::TEST_NAME, T::PRED_ANY, 0, 0, false, T::SELECT_NONE},
      {"a[#random]", T::TEST_NAME, T::PRED_RANDOM, 0, 0, false, T::SELECT_NONE},
      {"a[ 3..5 ]", T::TEST_NAME, T::PRED_RANGE, 3, 5, false, T::SELECT_NONE},
      {"a[3..]", T::TEST_NAME, T::PRED_FROM, 3, 0, false, T::SELECT_NONE},
      {"a[{7}]", T::TEST_NAME, T::PRED_POSITION, 7, 0, true, T::SELECT_NONE},
      {"a[99999999999]", T::TEST_NAME, T::PRED_POSITION, 0xFFFFFFFFu, 0, false, T::SELECT_NONE},
      {"*//", T::TEST_ANY_ELEMENT, T::PRED_NONE, 0, 0, false, T::SELECT_DESCENDANTS},
      {"@*", T::TEST_ANY_ATTRIBUTE, T::PRED_NONE, 0, 0, false, T::SELECT_NONE},
      {"..", T::TEST_PARENT, T::PRED_NONE, 0, 0, false, T::SELECT_NONE},
      {"./", T::TEST_SELF, T::PRED_NONE, 0, 0, false, T::SELECT_CHILDREN},
      {"//", T::TEST_ROOT, T::PRED_NONE, 0, 0, false, T::SELECT_DESCENDANTS},
      {"/", T::TEST_ROOT, T::PRED_NONE, 0, 0, false, T::SELECT_CHILDREN},
      {"  ", T::TEST_NAME, T::PRED_NONE, 0, 0, false, T::SELECT_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    XslParser p;
    const int32_t root = compile(p, c.request);
    ASSERT_EQ(root, 0);
    const XslReqNode& n = p.get_request(0);
    EXPECT_EQ(n.test, c.test);
    EXPECT_EQ(n.predicate, c.predicate);
    if (c.predicate == T::PRED_POSITION || c.predicate == T::PRED_RANGE ||
        c.predicate == T::PRED_FROM) {
      EXPECT_EQ(n.first, c.first);
    }
    if (c.predicate == T::PRED_RANGE) {
      EXPECT_EQ(n.last, c.last);
    }
    EXPECT_EQ(n.braces, c.braces);
    EXPECT_EQ(n.subnode_select, c.select);
    EXPECT_TRUE(p.is_ok());
  }
  // A nested request in a predicate is compiled before its step.
  XslParser p;
  const int32_t root = compile(p, "a[b/c]");
  // b and c take 0 and 1 and the step a takes 2, so predicate_request points at the first step of
  // the nested path, and the root again isn't the lowest index.
  ASSERT_EQ(root, 2);
  EXPECT_EQ(p.get_request(2).predicate, T::PRED_REQUEST);
  EXPECT_EQ(p.get_request(2).predicate_request, 0);
  EXPECT_EQ(p.get_request(0).next, 1);
  // "and" and "or" are operators only as whole words.
  XslParser q;
  // The blank ends the name a, and "order" begins with "or" but is read whole, so it becomes a
  // second step linked by next instead of an operator with "der" on its right.
  EXPECT_EQ(compile(q, "a order"), 0);
  EXPECT_EQ(q.get_request(0).next, 1);
  EXPECT_EQ(name(q, 1), "order");
}

TEST(XslRequestTest, ErrorsRemoveWhatTheCallAppended) {
  struct Case {
    const char* request;
    int32_t code;  // 0: fails without a message
  };
  const Case cases[] = {
      {"a/b[", XslParser::kErrXslEnd},
      {"a/b[c", XslParser::kErrXslEnd},
      {"a/(b", XslParser::kErrXslBrackets},
      {"a[1 b]", XslParser::kErrXslBrackets},
      {"a[{1]", XslParser::kErrXslBrackets},
      {"a[# ]", XslParser::kErrXslHashName},
      {"item[#i]", XslParser::kErrXslLoopIndex},
      {"a[1.]", XslParser::kErrXslSyntax},
      {"a/%", XslParser::kErrXslSyntax},
      {"a = b", 0},
      {"@a/@b", 0},
      {"@(a)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    XslParser p;
    // Something has to be in the store beforehand, to show that a failed call goes back to the
    // count it started from, 2, and doesn't empty the store.
    compile(p, "kept/before");
    ASSERT_EQ(p.nb_requests(), 2u);
    EXPECT_EQ(compile(p, c.request), T::kFailed);
    EXPECT_EQ(p.nb_requests(), 2u);
    // The rows with code 0 return T::kFailed but leave the parser without an error, so a caller
    // has to look at the returned root as well as at get_error().
    EXPECT_EQ(p.get_error(), c.code);
  }
}

TEST(XslRequestTest, NestedFailureLeavesFailedOperand) {
  XslParser p;
  const int32_t root = compile(p, "a[-1] | (b[)");
  // A root of 0 or more doesn't mean that every part compiled. The failures inside the brackets
  // and the parentheses stay in the links as T::kFailed, so code that follows predicate_request or
  // left must test for it before using it as an index.
  ASSERT_GE(root, 0);
  const XslReqNode& u = p.get_request(static_cast<uint32_t>(root));
  EXPECT_EQ(u.test, T::TEST_UNION);
  EXPECT_EQ(p.get_request(static_cast<uint32_t>(u.left)).predicate_request, T::kFailed);
  EXPECT_EQ(p.get_request(static_cast<uint32_t>(u.right)).left, T::kFailed);
  EXPECT_EQ(p.get_error(), XslParser::kErrXslEnd);  // the last one reported
}

TEST(XslRequestTest, TextInErrorIsRefused) {
  XslParser p;
  ParsedString text("a/b", String::ENC_UTF8);
  text.select_all();
  text.set_error(4);
  EXPECT_EQ(p.parse_xsl_request(1, text, XmlParser::kNoNode), T::kFailed);
  EXPECT_EQ(p.get_error(), XslParser::kErrXslBadText);
  EXPECT_EQ(p.nb_requests(), 0u);
}

// Hostile nesting is refused instead of exhausting the stack.
TEST(XslRequestTest, DeepNestingIsASyntaxError) {
  // The "a|" request is well-formed at any length, so its error can come only from the depth: as
  // operators are right-associative, each one nests the rest of the request a level deeper.
  for (const char* unit : {"(", "a[", "a|"}) {
    SCOPED_TRACE(unit);
    std::string request;
    for (int i = 0; i < 5000; ++i) request += unit;
    request += "a";
    XslParser p;
    compile(p, request.c_str());
    EXPECT_NE(p.get_error(), 0);
  }
  std::string ok;
  // The limit must leave room for ordinary nesting; 20 levels have to compile.
  for (int i = 0; i < 20; ++i) ok += "(";
  ok += "a";
  for (int i = 0; i < 20; ++i) ok += ")";
  XslParser p;
  EXPECT_GE(compile(p, ok.c_str()), 0);
  EXPECT_TRUE(p.is_ok());
}

TEST(XslRequestTest, TemplateDeclaresLoopsBeforeCompiling) {
  XslParser p;
  parse_template(p,
                 "<xsl:for-each select=\"book/chapter\" index=\"i\">"
                 "<xsl:for-each select=\"p[#i]\" index=\"j\">"
                 "<xsl:value-of select-log=\"q[#j] | r[#i]\"/></xsl:for-each>"
                 "<xsl:if select=\"s[#j]\"/></xsl:for-each>"
                 "<xsl:a link=\"t\"/>");
  // Slots follow the order in which the index attributes appear: i gets 0 and j gets 1. The
  // loop_slot checks below rely on this.
  ASSERT_EQ(p.nb_loops(), 2u);
  EXPECT_EQ(request_of(p, "book/chapter"), 0);
  const int32_t inner = request_of(p, "p[#i]");
  ASSERT_GE(inner, 0);
  EXPECT_EQ(p.get_request(static_cast<uint32_t>(inner)).loop_slot, 0);
  const int32_t both = request_of(p, "q[#j] | r[#i]");
  ASSERT_GE(both, 0);
  const XslReqNode& u = p.get_request(static_cast<uint32_t>(both));
  EXPECT_EQ(p.get_request(static_cast<uint32_t>(u.left)).loop_slot, 1);
  EXPECT_EQ(p.get_request(static_cast<uint32_t>(u.right)).loop_slot, 0);
  // j is declared on a sibling's subtree, not on an ancestor of s[#j].
  EXPECT_EQ(request_of(p, "s[#j]"), T::kFailed);
  // One failed request doesn't stop the pass: the others still have their roots, and the parser
  // keeps the error.
  EXPECT_EQ(p.get_error(), XslParser::kErrXslLoopIndex);
  // Links wait for their own pass.
  EXPECT_EQ(request_of(p, "t"), -1);
  const uint32_t before = p.nb_requests();
  p.post_parse_xml_links();
  // t is a single step, so its root is the first node appended, at the index equal to the old
  // count.
  EXPECT_EQ(request_of(p, "t"), static_cast<int32_t>(before));
  // Compiling runs nothing, so the counters are still at zero.
  for (uint32_t i = 0; i < p.nb_requests(); ++i) EXPECT_EQ(p.get_counter(i), 0u);

  p.reset();
  EXPECT_EQ(p.nb_requests(), 0u);
  EXPECT_EQ(p.nb_loops(), 0u);
  // reset() drops requests, loops and the error, but the parser stays in template mode and can
  // take another template.
  EXPECT_EQ(p.get_mode(), XmlParser::PARSE_TEMPLATE);
  EXPECT_TRUE(p.is_ok());
}

TEST(XslRequestTest, FindIndexWalksUpToTheRoot) {
  XslParser p;
  parse_template(p, "<xsl:a index=\"i\"><xsl:b index=\"k\"><xsl:c/></xsl:b></xsl:a><xsl:d/>");
  uint32_t c = XmlParser::kNoNode, d = XmlParser::kNoNode;
  for (uint32_t i = 0; i < p.nb_nodes(); ++i) {
    // An element's text is its name as written, prefix included.
    if (utf8_of(p.get_node(i).text) == "xsl:c") c = i;
    if (utf8_of(p.get_node(i).text) == "xsl:d") d = i;
  }
  ASSERT_NE(c, XmlParser::kNoNode);
  const String i_name("i", String::ENC_UTF8);
  const String k_name("k", String::ENC_UTF8);
  EXPECT_EQ(p.find_index(i_name, c), 0);
  EXPECT_EQ(p.find_index(k_name, c), 1);
  // d follows the element that declares i instead of lying inside it, so the walk up from d never
  // meets the declaration.
  EXPECT_EQ(p.find_index(i_name, d), -1);
  EXPECT_EQ(p.find_index(i_name, XmlParser::kNoNode), -1);
}

TEST(XslRequestTest, IndexWithoutParentIsReported) {
  XslParser p;
  parse_template(p, "<xsl:a index=\"i\"/>");
  for (uint32_t i = 0; i < p.nb_nodes(); ++i)
    if (p.get_node(i).is_attribute()) p.get_node(i).parent = XmlParser::kNoNode;
  // The parent links were cut by hand after a normal parse. This second pass meets an index
  // attribute with no element to declare it on and must report that instead of following kNoNode.
  p.post_parse_xsl_requests();
  EXPECT_EQ(p.get_error(), XslParser::kErrXslIndexParent);
}

TEST(XslRequestTest, SelfCheck) {
  XslParser good;
  parse_template(good,
                 "<xsl:for-each select=\"(a/b)[1][2] | c[d = 'x'] and /e//f[{#i}]\" index=\"i\">"
                 "<xsl:v select=\"@href != '' or ..\"/></xsl:for-each>");
  // self_check() reports nodes that nothing refers to. This template mixes groups, operators, a
  // comparison, nested predicates and a braced loop index, so the check has to follow each of
  // those links to find no stray node.
  good.self_check();
  EXPECT_TRUE(good.is_ok());

  // A comparison after a path of two steps is linked nowhere.
  XslParser bad;
  parse_template(bad, "<xsl:v select=\"a/b = 'x'\"/>");
  bad.self_check();
  EXPECT_EQ(bad.get_error(), XslParser::kErrXslSelfCheck);

  // A request compiled but held by no attribute is unreferenced.
  XslParser loose;
  // Called directly, compile() hands the root back only as its return value; no attribute's
  // end_seen records it.
  compile(loose, "a");
  loose.self_check();
  EXPECT_EQ(loose.get_error(), XslParser::kErrXslSelfCheck);
}

// Failing each allocation in turn never crashes nor leaves a broken store.
TEST(XslRequestTest, AllocationFailures) {
  // Each round lets the failure strike later. The loop ends at the first round where no failure
  // was injected, which means that the whole request was compiled; 400 only bounds the search.
  for (long n = 0; n < 400; ++n) {
    XslParser p;
    const long before = f_injected_failures();
    f_fail_allocation_after(n);
    const int32_t root = compile(p, "(a/b)[1] | c[@d = 'long literal text'] or e//f[#last]");
    // Turned off before the checks, so that the injection covers the compilation alone.
    f_fail_allocation_after(-1);
    if (f_injected_failures() == before) {
      EXPECT_GE(root, 0);
      EXPECT_TRUE(p.is_ok());
      return;
    }
    // After an injected failure the outcome may be T::kFailed or a partial tree, so only the upper
    // bound of the root is checked. Destroying p at the end of the round also exercises the
    // clean-up of a half-built store.
    EXPECT_LE(root, static_cast<int32_t>(p.nb_requests()));
  }
  FAIL() << "the compilation never completed";
}

}  // namespace
