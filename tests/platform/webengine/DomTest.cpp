// The document tree: names, lookups, tree changes, serialisation, the
// pre-order numbering, XPath and ranges.
#include <gtest/gtest.h>

#include "WebEngineTestSupport.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Markup.h"
#include "platform/webengine/Range.h"
#include "platform/webengine/XPathResult.h"

namespace {

using namespace WebCore;
using webengine_test::byId;
using webengine_test::parse;
using webengine_test::text;
using webengine_test::utf8;

// Feeds short markup strings to the engine's parser and checks the resulting tree through its
// public calls: names, error codes, node identity, source offsets and, above all, serialised
// markup compared with literal strings. Each test parses its own documents and shares no state
// with the others, so they can run in any order. Table-driven tests loop over literal cases and
// stream the case into the failure message. Elements and nodes are mostly held as raw pointers
// into the tree, so the owning document has to stay in scope while they are used.
TEST(Dom, NamesAndLookups) {
  auto doc = parse(
      "<!DOCTYPE html><p id=a>x<svg><foreignObject id='f'/><linearGradient/></svg>"
      "<P id=b>y<p id=a>z");
  // Stops the test here if there is no body, because the last check dereferences it. The markup
  // has no html, head or body tag, so these elements come from the parser.
  ASSERT_TRUE(doc->body());
  EXPECT_EQ(utf8(doc->documentElement()->nodeName()), "HTML");
  EXPECT_EQ(utf8(doc->head()->nodeName()), "HEAD");
  EXPECT_EQ(utf8(doc->doctype()->nodeName()), "html");
  EXPECT_EQ(utf8(doc->nodeName()), "#document");
  EXPECT_EQ(text(byId(*doc, "a")), "x");  // the first of two
  EXPECT_EQ(utf8(byId(*doc, "f")->nodeName()), "foreignObject");
  EXPECT_EQ(utf8(byId(*doc, "b")->nodeName()), "P");
  EXPECT_EQ(byId(*doc, "missing"), nullptr);
  // The p elements are the two with id a and the one written as P. HTML names match whatever the
  // case, while the next two checks show that SVG names match only in their exact case:
  // lineargradient finds nothing, linearGradient finds one.
  EXPECT_EQ(doc->getElementsByTagName(u"P").size(), 3u);
  EXPECT_EQ(doc->getElementsByTagName(u"lineargradient").size(), 0u);
  EXPECT_EQ(doc->getElementsByTagName(u"linearGradient").size(), 1u);
  EXPECT_EQ(utf8(doc->body()->firstChild()->firstChild()->nodeName()), "#text");
}

// The doctype sets the page's mode as browsers have it (the parser's own
// reading took every public identifier for a standards one, so legacy and
// transitional pages were laid out as standards pages).
TEST(Dom, TheDoctypeSetsTheRenderingMode) {
  // The public identifier alone does not decide the mode. HTML 4.01 Transitional gives limited
  // quirks with a system identifier and full quirks without one, and the last row has the XHTML
  // Transitional public identifier of an earlier limited-quirks row but ends in quirks because of
  // its system identifier. Identifiers compare without regard to case, as the lower-case rows
  // show.
  const struct {
    const char* doctype;
    Document::CompatibilityMode mode;
  } cases[] = {
      {"", Document::QuirksMode},
      {"<!DOCTYPE html>", Document::NoQuirksMode},
      {"<!doctype HTML>", Document::NoQuirksMode},
      {"<!DOCTYPE svg>", Document::QuirksMode},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
       "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">",
       Document::NoQuirksMode},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
       Document::NoQuirksMode},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
       Document::LimitedQuirksMode},
      {"<!DOCTYPE html PUBLIC \"-//w3c//dtd xhtml 1.0 frameset//en\">",
       Document::LimitedQuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
       "\"http://www.w3.org/TR/html4/loose.dtd\">",
       Document::LimitedQuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", Document::QuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", Document::NoQuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", Document::QuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\" \"x\">",
       Document::QuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">", Document::QuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"HTML\">", Document::QuirksMode},
      // Editors' and browsers' legacy identifiers, and one system identifier.
      {"<!DOCTYPE HTML PUBLIC \"-//SoftQuad Software//DTD HoTMetaL PRO "
       "6.0::19990601::extensions to HTML 4.0//EN\" \"hmpro6.dtd\">",
       Document::QuirksMode},
      {"<!DOCTYPE HTML PUBLIC \"-//Netscape Comm. Corp.//DTD HTML//EN\">", Document::QuirksMode},
      {"<!DOCTYPE html PUBLIC \"-//microsoft//dtd internet explorer 3.0 html//en\">",
       Document::QuirksMode},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd\">",
       Document::QuirksMode},
  };
  for (const auto& c : cases) {
    // The first row has an empty doctype, so the page starts straight with the paragraph and must
    // come out in quirks mode.
    auto doc = parse(std::string(c.doctype) + "<p>x</p>");
    EXPECT_EQ(doc->compatibilityMode(), c.mode) << c.doctype;
  }
}

// The text that ends a form's content stays in the form (the parser put it
// after the form, with the form's end tag in the text's source, and joined
// the text after the form to it); the text after the end tag stays after
// it, each with its own source bytes.
TEST(Dom, TheTextThatEndsAFormStaysInTheForm) {
  // The rows vary what stands around the end tag: nothing after it, text after it, an upper-case
  // tag with a space before the bracket, text after a child element, and an empty form. Wherever
  // there is text on both sides of the end tag, it must remain two separate pieces.
  const struct {
    const char* body;
    const char* serialized;
  } cases[] = {
      {"<p>x</p><form>form</form>", "<p>x</p><form>form</form>"},
      {"<form id=f>in</form>after", "<form id=\"f\">in</form>after"},
      {"<form>a<b>b</b>c</FORM >d", "<form>a<b>b</b>c</form>d"},
      {"<form>a</form> b", "<form>a</form> b"},
      {"<form><p>p</p>tail</form>", "<form><p>p</p>tail</form>"},
      {"<form></form>x", "<form></form>x"},
  };
  for (const auto& c : cases) {
    auto doc = parse(std::string("<body>") + c.body);
    EXPECT_EQ(utf8(serializeChildren(*doc->body())), c.serialized) << c.body;
  }
  // Byte offsets for this string: the body tag takes 0 to 5, the form tag 6 to 11, "in" 12 to 13,
  // the end tag 14 to 20 and "out" 21 to 23.
  const std::string markup = "<body><form>in</form>out";
  auto doc = parse(markup);
  const Node* form = doc->body()->firstChild();
  ASSERT_TRUE(form && form->firstChild() && form->nextSibling());
  // A location is a pair of byte offsets into the source, x for the first byte and y for the last,
  // both inclusive. That is why the length below is y - x + 1: for "in" it is 13 - 12 + 1 = 2.
  const IntPoint in = form->firstChild()->location(), out = form->nextSibling()->location();
  EXPECT_EQ(markup.substr(in.x, in.y - in.x + 1), "in");
  EXPECT_EQ(markup.substr(out.x, out.y - out.x + 1), "out");
  // The form's own range has to reach at least to the end of the text it holds.
  EXPECT_GE(form->location().y, in.y);
}

// An html, head or body tag inside SVG or MathML content of a fragment no
// longer makes the parser abort the process (a book's fragment could stop
// the reader; found by fuzzing); a fragment has none of those elements, so
// the tags are dropped and what they hold is kept.
TEST(Dom, DocumentTagsInForeignContentOfAFragmentAreDropped) {
  // The rows place the stray tags directly in svg or math, with an attribute, self-closed, nested
  // in each other, and with everything left open at the end of input. Each row also holds a table,
  // which must survive the dropped tags.
  const char* cases[] = {
      "<svg><head><foreignObject><table></table></foreignObject></head></svg>",
      "<p>a</p><math><HEAD class=x><mi><table></table></mi></head></math>",
      "<svg><head/><foreignObject><table><tr><td>c</td></tr></table></foreignObject></svg>",
      "<svg><html><foreignObject><body><table></table></body></foreignObject></html></svg>",
      "<svg><html><foreignobject><table><table>",
  };
  // Two context elements are needed because a fragment is parsed relative to the element that
  // receives it: an HTML div and an svg root.
  auto doc = parse("<!DOCTYPE html><div id=host></div><svg id=svg></svg>");
  Element* host = byId(*doc, "host");
  Element* svg = byId(*doc, "svg");
  ASSERT_TRUE(host && svg);
  for (const char* markup : cases) {
    SCOPED_TRACE(markup);
    ExceptionCode ec = 0;
    ASSERT_TRUE(host->setInnerHTML(fromUTF8(markup), ec));
    // The names are searched without their closing bracket, so a tag that kept an attribute, such
    // as the HEAD with a class, would be found as well.
    const std::string inner = utf8(host->innerHTML());
    for (const char* name : {"<html", "<head", "<body"})
      EXPECT_EQ(inner.find(name), std::string::npos) << name;
    EXPECT_NE(inner.find("<table>"), std::string::npos);
    // Its serialisation parses again, and it parses in an SVG context too.
    ASSERT_TRUE(host->setInnerHTML(fromUTF8(inner), ec));
    ASSERT_TRUE(svg->setInnerHTML(fromUTF8(markup), ec));
  }
  // Outside foreign content a head tag stays as the parser has it.
  ExceptionCode ec = 0;
  ASSERT_TRUE(host->setInnerHTML(u"<head>x</head>", ec));
  EXPECT_EQ(utf8(host->innerHTML()), "x");
}

TEST(Dom, TreeChangesRefuseWhatTheDomForbids) {
  auto doc = parse("<div id=outer><div id=inner></div></div>");
  // A second document, so that its body can be offered to the first one; the node is refused with
  // an error rather than moved across.
  auto other = parse("<p>");
  Element* outer = byId(*doc, "outer");
  Element* inner = byId(*doc, "inner");
  ExceptionCode ec = 0;
  // An element can't go into its own descendant, nor into itself in the next check, as either
  // would make a cycle in the tree.
  EXPECT_FALSE(inner->appendChild(outer, ec));
  EXPECT_EQ(ec, HIERARCHY_REQUEST_ERR);
  EXPECT_FALSE(outer->appendChild(outer, ec));
  EXPECT_EQ(ec, HIERARCHY_REQUEST_ERR);
  EXPECT_FALSE(outer->appendChild(other->body(), ec));
  EXPECT_EQ(ec, WRONG_DOCUMENT_ERR);
  EXPECT_FALSE(inner->removeChild(outer, ec));
  EXPECT_EQ(ec, NOT_FOUND_ERR);
  RefPtr<Text> loose = doc->createTextNode(u"t");
  EXPECT_FALSE(loose->appendChild(doc->createTextNode(u"u").get(), ec));
  EXPECT_EQ(ec, HIERARCHY_REQUEST_ERR);
  // The reference node must be a child of the node that is called. Here it is the body, which is
  // the parent of outer, so nothing is inserted.
  EXPECT_FALSE(outer->insertBefore(loose.get(), doc->body(), ec));
  EXPECT_EQ(ec, NOT_FOUND_ERR);
  // A fragment's children go in its place, in order.
  RefPtr<DocumentFragment> fragment = doc->createDocumentFragment();
  // The temporary reference to the new text ends with this statement; the tree keeps the node
  // alive from then on.
  ASSERT_TRUE(fragment->appendChild(doc->createTextNode(u"1").get(), ec));
  ASSERT_TRUE(fragment->appendChild(doc->createTextNode(u"2").get(), ec));
  ASSERT_TRUE(outer->insertBefore(fragment.get(), inner, ec));
  EXPECT_FALSE(fragment->hasChildNodes());
  EXPECT_EQ(utf8(outer->innerHTML()), "12<div id=\"inner\"></div>");
  EXPECT_FALSE(doc->createElement(u"a b", ec));
  EXPECT_EQ(ec, INVALID_CHARACTER_ERR);
}

TEST(Dom, NodesKeptOutliveTheirDocument) {
  RefPtr<Node> kept;
  {
    auto doc = parse("<p id=p>text</p>");
    // The reference must be taken inside the scope, while the document still owns the paragraph;
    // byId gives only a raw pointer.
    kept = RefPtr<Node>(byId(*doc, "p"));
  }
  // The tree went with the document's last reference; the node stays usable.
  EXPECT_EQ(kept->parentNode(), nullptr);
  EXPECT_EQ(text(kept.get()), "text");
  EXPECT_NE(kept->document(), nullptr);
}

TEST(Dom, InnerHtmlRoundTrip) {
  // The expected text differs from the input where the parser or serialiser normalises: open
  // elements get end tags, attribute values get double quotes with inner ones escaped, void
  // elements get no end tag, and SVG names regain their mixed case. A slash on an HTML div is
  // ignored, so the x after it lands inside. Style content is written raw, without escaping its
  // bracket.
  struct Case {
    const char* markup;
    const char* serialised;
  } cases[] = {
      {"<p>a</p>", "<p>a</p>"},
      {"<b>open", "<b>open</b>"},
      {"a &amp; b &lt;c&gt; &nbsp;", "a &amp; b &lt;c&gt; &nbsp;"},
      {"<img src=x alt='\"q\"'><br/>", "<img src=\"x\" alt=\"&quot;q&quot;\"><br>"},
      {"<div/>x", "<div>x</div>"},
      {"<svg viewbox='0 0 1 1'><clippath/></svg>",
       "<svg viewBox=\"0 0 1 1\"><clipPath></clipPath></svg>"},
      {"<style>a > b { }</style>", "<style>a > b { }</style>"},
      {"<!-- note -->\xe2\x82\xac", "<!-- note -->\xe2\x82\xac"},
      {"<table><td>c</table>", "<table><tbody><tr><td>c</td></tr></tbody></table>"},
      {"<a xlink:href=u>x</a><svg><a xlink:href=u></a></svg>",
       "<a xlink:href=\"u\">x</a><svg><a xlink:href=\"u\"></a></svg>"},
  };
  auto doc = parse("<div id=host></div>");
  Element* host = byId(*doc, "host");
  for (const Case& c : cases) {
    ExceptionCode ec = 0;
    ASSERT_TRUE(host->setInnerHTML(fromUTF8(c.markup), ec)) << c.markup;
    // Kept as a value of its own, since it is parsed back into the same host below. The second
    // serialisation must equal the first, which shows that the output is a fixed point even where
    // the input was not.
    const String once = host->innerHTML();
    EXPECT_EQ(utf8(once), c.serialised) << c.markup;
    ASSERT_TRUE(host->setInnerHTML(once, ec));
    EXPECT_EQ(host->innerHTML(), once) << c.markup;
  }
  // The opening tag with its quoted id is exactly 15 characters long, so the host's contents play
  // no part in this check.
  EXPECT_EQ(utf8(host->outerHTML()).substr(0, 15), "<div id=\"host\">");
}

TEST(Dom, PreOrderNumbersRoundTripAndFollowChanges) {
  auto doc = parse("<!DOCTYPE html><p>a<b>b</b></p><!-- c --><ul><li>1<li>2</ul>");
  int count = 0;
  // Index 0 is the document itself, and the loop ends at the first index without a node, so count
  // becomes the number of nodes, here 15 with the doctype, the comment and the elements the parser
  // adds.
  for (int i = 0;; ++i) {
    Node* node = doc->nodeWithAbsIndex(i);
    if (!node) break;
    EXPECT_EQ(doc->nodeAbsIndex(node), i);
    ++count;
  }
  // Keeps the loop above from passing without having checked anything, as it would if the first
  // lookup returned null.
  EXPECT_GT(count, 10);
  EXPECT_EQ(doc->nodeWithAbsIndex(0), doc.get());
  EXPECT_EQ(doc->nodeWithAbsIndex(-1), nullptr);
  EXPECT_EQ(doc->nodeWithAbsIndex(count), nullptr);
  // Walks by tree links instead of by number, so a node that the numbering had missed would show
  // up here.
  for (Node* node = doc.get(); node; node = node->traverseNextNode())
    EXPECT_EQ(doc->nodeWithAbsIndex(doc->nodeAbsIndex(node)), node);
  // A change renumbers what follows it.
  Node* last = doc->nodeWithAbsIndex(count - 1);
  ExceptionCode ec;
  ASSERT_TRUE(
      doc->body()->insertBefore(doc->createTextNode(u"new").get(), doc->body()->firstChild(), ec));
  EXPECT_EQ(doc->nodeAbsIndex(last), count);
  EXPECT_EQ(doc->nodeWithAbsIndex(count), last);
  auto other = parse("<p>");
  // Nodes outside this document's tree have no number: one belongs to another document, the other
  // was created here but never inserted.
  EXPECT_EQ(doc->nodeAbsIndex(other->body()), -1);
  RefPtr<Text> loose = doc->createTextNode(u"x");
  EXPECT_EQ(doc->nodeAbsIndex(loose.get()), -1);
}

TEST(Dom, XPathFormsTakenAndRefused) {
  // Two paragraphs share the same aid, so the rows can show that the first in document order is
  // returned. The apostrophe in data-x needs a double-quoted literal in the expression.
  auto doc = parse(
      "<div aid='0'>a</div><p aid=\"1\">b</p><p aid='1'>c</p><svg><g aid='2'/></svg>"
      "<span data-x=\"it's\">d</span>");
  struct Taken {
    const char* expression;
    const char* found;  // text of the node, or "<null>"
  } taken[] = {
      {"//*[@aid='0']", "a"}, {"//*[@aid=\"1\"]", "b"},       {"//p[@aid='1']", "b"},
      {"//P[@AID='1']", "b"}, {"//div[@aid='1']", "<null>"},  {"//*[@aid='9']", "<null>"},
      {"//g[@aid='2']", ""},  {"//*[@data-x=\"it's\"]", "d"},
  };
  for (const Taken& t : taken) {
    // Starts at a value other than 0, so the check below proves that a successful evaluate clears
    // the code itself.
    ExceptionCode ec = -1;
    RefPtr<XPathResult> result =
        doc->evaluate(fromUTF8(t.expression), doc.get(), nullptr, 9, nullptr, ec);
    ASSERT_TRUE(result) << t.expression;
    EXPECT_EQ(ec, 0);
    EXPECT_EQ(text(result->singleNodeValue(ec)), t.found) << t.expression;
  }
  // Only one shape is accepted: two slashes, a name or star, and a single attribute test against a
  // quoted literal, with nothing after it. Even a trailing space, a number without quotes or
  // mismatched quotes is refused with an error, not treated as an expression that finds nothing.
  const char* refused[] = {"",
                           "/",
                           "//*",
                           "/*[@aid='0']",
                           "//*[@aid=0]",
                           "//*[@aid='0'",
                           "//*[@aid='0\"]",
                           "//*[@aid='0'] ",
                           "//*[aid='0']",
                           "//*[@aid='0'][1]",
                           "//*[@aid='0']/p",
                           "id('x')",
                           "//p[@='0']"};
  for (const char* expression : refused) {
    ExceptionCode ec = 0;
    EXPECT_FALSE(doc->evaluate(fromUTF8(expression), doc.get(), nullptr, 9, nullptr, ec))
        << expression;
    EXPECT_EQ(ec, INVALID_EXPRESSION_ERR) << expression;
  }
  ExceptionCode ec = 0;
  // The expression is one that succeeded above; only the result type differs, and this is reported
  // with its own code.
  EXPECT_FALSE(doc->evaluate(u"//*[@aid='0']", doc.get(), nullptr, 7, nullptr, ec));
  EXPECT_EQ(ec, TYPE_ERR);
}

TEST(Dom, RangeDeletion) {
  // An offset counts characters in a text node and children in an element. In "across two texts",
  // the range runs from offset 1 of "abc" to offset 2 of "def", leaving "a" and "f" in their own
  // paragraphs, which are not merged. In "text to a later sibling", "def" keeps "d", the b between
  // the boundaries goes entirely, and "ij" keeps "j".
  struct Case {
    const char* name;
    // Boundaries: the n-th node in pre-order of the body and an offset.
    int startNode;
    unsigned startOffset;
    int endNode;
    unsigned endOffset;
    const char* after;
  } cases[] = {
      // body: <p>abc</p><p>def<b>gh</b></p>ij  (pre-order from body: 0 body,
      // 1 p, 2 "abc", 3 p, 4 "def", 5 b, 6 "gh", 7 "ij")
      {"inside one text", 2, 1, 2, 2, "<p>ac</p><p>def<b>gh</b></p>ij"},
      {"across two texts", 2, 1, 4, 2, "<p>a</p><p>f<b>gh</b></p>ij"},
      {"whole elements", 0, 0, 0, 2, "ij"},
      {"select the second p", 0, 1, 0, 2, "<p>abc</p>ij"},
      {"text to a later sibling", 4, 1, 7, 1, "<p>abc</p><p>d</p>j"},
      {"collapsed", 2, 1, 2, 1, "<p>abc</p><p>def<b>gh</b></p>ij"},
      {"element contents", 3, 0, 3, 2, "<p>abc</p><p></p>ij"},
  };
  for (const Case& c : cases) {
    // Parsed anew for each case, because the deletion changes the tree.
    auto doc = parse("<body><p>abc</p><p>def<b>gh</b></p>ij");
    std::vector<Node*> nodes;
    // The nodes are listed before anything is deleted, so the indices in the table refer to the
    // untouched tree. Passing the body as the limit keeps the walk inside it.
    for (Node* n = doc->body(); n; n = n->traverseNextNode(doc->body())) nodes.push_back(n);
    RefPtr<Range> range = doc->createRange();
    ExceptionCode ec = 0;
    ASSERT_TRUE(range->setStart(nodes[c.startNode], c.startOffset, ec)) << c.name;
    ASSERT_TRUE(range->setEnd(nodes[c.endNode], c.endOffset, ec)) << c.name;
    ASSERT_TRUE(range->deleteContents(ec)) << c.name;
    EXPECT_EQ(utf8(doc->body()->innerHTML()), c.after) << c.name;
    EXPECT_TRUE(range->collapsed()) << c.name;
  }
  // Around two nodes, as a loader removes what it inserted.
  auto doc = parse("<p id=a>1</p><p id=b>2</p><p id=c>3</p>");
  RefPtr<Range> range = doc->createRange();
  ExceptionCode ec = 0;
  // The boundaries lie in the parent, not in the paragraphs: before a is offset 0 of the body and
  // after b is offset 2, so both elements go as a whole.
  ASSERT_TRUE(range->setStartBefore(byId(*doc, "a"), ec));
  ASSERT_TRUE(range->setEndAfter(byId(*doc, "b"), ec));
  ASSERT_TRUE(range->deleteContents(ec));
  EXPECT_EQ(utf8(doc->body()->innerHTML()), "<p id=\"c\">3</p>");
  // Boundary errors.
  EXPECT_FALSE(range->setStart(doc->body(), 9, ec));
  EXPECT_EQ(ec, INDEX_SIZE_ERR);
  // The document has no parent, hence there is no position before it for a boundary to take.
  EXPECT_FALSE(range->setStartBefore(doc.get(), ec));
  EXPECT_EQ(ec, INVALID_NODE_TYPE_ERR);
  auto other = parse("<p>");
  EXPECT_FALSE(range->setEnd(other->body(), 0, ec));
  EXPECT_EQ(ec, WRONG_DOCUMENT_ERR);
}

TEST(Dom, DeepNestingStaysAtTheDepthLimit) {
  // The nesting used below must stay under the scan's limit; otherwise the markup would be refused
  // and the depth limit never reached.
  static_assert(kMaxParseNesting > 2 * kMaxTreeDepth - 100);
  const int levels = 2 * kMaxTreeDepth - 100;
  std::string markup;
  for (int i = 0; i < levels; ++i) markup += "<div>";
  markup += "deep";
  auto doc = parse(markup);
  EXPECT_FALSE(doc->parseRefused());
  int deepest = 0;
  for (Node* n = doc.get(); n; n = n->traverseNextNode()) {
    int depth = 0;
    // Depth is the number of ancestors, so the document itself counts as 0.
    for (Node* p = n->parentNode(); p; p = p->parentNode()) ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_EQ(deepest, kMaxTreeDepth);
  // The limit flattens the tree but loses nothing: each div is still there, only placed no deeper
  // than the limit, and the text at the bottom survives.
  EXPECT_EQ(doc->getElementsByTagName(u"div").size(), size_t(levels));
  EXPECT_EQ(text(doc->body()), "deep");
  EXPECT_FALSE(doc->body()->innerHTML().empty());
}

// The tree builder's work grows with the square of the nesting: markup that
// nests past the scan's limit is refused at once, whatever else it holds.
TEST(Dom, MarkupNestingPastTheScanLimitIsRefused) {
  // The first row is long but has no tags, showing that size alone is no reason for refusal. The
  // others are built by lambdas called on the spot.
  struct Case {
    std::string markup;
    bool refused;
  } cases[] = {
      {std::string(200000, 'x'), false},
      {[] {
         std::string m;
         for (int i = 0; i < 100000; ++i) m += "<div>";
         return m;
       }(),
       true},
      {[] {
         std::string m;
         // Inline formatting elements count as block ones do: 5000 pairs make 10000 open elements.
         for (int i = 0; i < 5000; ++i) m += "<b><i>";
         return m;
       }(),
       true},
      // Elements that close their open namesakes, void and self-closed
      // foreign elements, closed elements and raw text do not nest.
      {[] {
         // Thousands of start tags follow, yet the open depth stays small, so the row shows that
         // the scan measures nesting and not the number of tags. The div inside the style is text
         // and opens nothing.
         std::string m = "<ul><table><svg>";
         for (int i = 0; i < 5000; ++i)
           m += "<p>a<li>b<tr><td>c<br><img src=x><path/><span>d</span><style><div></style>";
         return m;
       }(),
       false},
  };
  for (const Case& c : cases) {
    auto doc = parse(c.markup);
    // Only the first 40 characters go into the message, as the markup runs to hundreds of
    // thousands.
    EXPECT_EQ(doc->parseRefused(), c.refused) << c.markup.substr(0, 40);
    EXPECT_EQ(doc->documentElement() == nullptr, c.refused);
    auto host = parse("<div id=h></div>");
    ExceptionCode ec = 0;
    // Setting inner markup is held to the same limit as parsing a page, but reports it by
    // returning false with an error code, where a refused page is left without a document element.
    EXPECT_EQ(byId(*host, "h")->setInnerHTML(fromUTF8(c.markup), ec), !c.refused);
    EXPECT_EQ(ec, c.refused ? NOT_SUPPORTED_ERR : 0);
  }
}

}  // namespace
