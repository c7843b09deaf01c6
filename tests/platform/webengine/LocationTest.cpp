// Byte locations and byte maps of parsed nodes.
#include <gtest/gtest.h>

#include "WebEngineTestSupport.h"
#include "platform/webengine/Range.h"

namespace {

using namespace WebCore;
using webengine_test::parse;
using webengine_test::utf8;

std::string mapText(const Node& node) {
  std::string out;
  for (const ByteMapEntry& e : node.getByteMap()) {
    if (!out.empty()) out += ',';
    out += std::to_string(e.location) + ":" + std::to_string(e.length);
  }
  return out.empty() ? "-" : out;
}

// The first node named what ("P", "#comment"), else the first text node
// whose data is what without its leading "#", in document order.
Node* find(Node* root, const std::string& what) {
  for (Node* n = root; n; n = n->traverseNextNode(root)) {
    if (utf8(n->nodeName()) == what) return n;
    if (what[0] == '#' && n->isTextNode() &&
        utf8(static_cast<CharacterData*>(n)->data()) == what.substr(1))
      return n;
  }
  return nullptr;
}

TEST(Location, ParsedNodesCarryTheirSourceBytes) {
  struct Case {
    const char* markup;
    int start;
    const char* node;
    int x, y;
    const char* map;
  } cases[] = {
      {"<p id=a>ab</p>", 0, "P", 0, 13, "-"},
      {"<p id=a>ab</p>", 0, "#ab", 8, 9, "-"},
      {"<p id=a>ab</p>", 100, "P", 100, 113, "-"},
      {"<p id=a>ab</p>", 100, "#ab", 108, 109, "-"},
      {"<p>a&amp;b</p>", 0, "#a&b", 3, 9, "4:5"},
      {"<p>&lt;&#169;&#x1F600;</p>", 0, "#<\xc2\xa9\xf0\x9f\x98\x80", 3, 21, "3:4,7:6,13:7,20:2"},
      {"<p>&copy x</p>", 0, "#\xc2\xa9 x", 3, 9, "3:5"},
      {"<p>a\r\nb\rc</p>", 0, "#a\nb\nc", 3, 8, "4:2"},
      {"<p>\xc3\xa9\xf0\x9f\x98\x80</p>", 10, "#\xc3\xa9\xf0\x9f\x98\x80", 13, 18,
       "13:2,15:2,17:2"},
      // Implied elements start with their first descendant and end with the
      // last; an empty one stands where it was implied.
      {"<p>x", 0, "HTML", 0, 3, "-"},
      {"<p>x", 0, "BODY", 0, 3, "-"},
      {"<p>x", 0, "HEAD", 0, 0, "-"},
      {"<p>a<p>b", 0, "P", 0, 3, "-"},
      {"<br>x", 0, "BR", 0, 3, "-"},
      {"<div>x</div >", 0, "DIV", 0, 12, "-"},
      // White space after a body end tag still goes into the body; an end
      // tag that closed an element without naming it is not its end tag.
      {"<p>a</p></body>\n", 0, "BODY", 0, 15, "-"},
      {"<title>t</title></body>x", 0, "HEAD", 0, 15, "-"},
      // Markup the tree builder dropped belongs to the character before it.
      {"<p>a</span>b</p>", 0, "#ab", 3, 11, "3:8"},
      {"<p>a\xc2\xa0</p>\n", 0, "#a\xc2\xa0", 3, 5, "4:2"},
      {"<!--c--><p>", 0, "#comment", 0, 7, "-"},
      {"<script>a&amp;b</script>", 0, "#a&amp;b", 8, 14, "-"},
      {"<textarea>\r\nx&lt;</textarea>", 0, "#x<", 12, 16, "13:4"},
      {"<table>ab<tr><td>c</table>", 0, "#ab", 7, 8, "-"},
  };
  for (const Case& c : cases) {
    auto doc = parse(c.markup, c.start);
    Node* node = find(doc.get(), c.node);
    ASSERT_TRUE(node) << c.markup << " " << c.node;
    EXPECT_EQ(node->location().x, c.x) << c.markup << " " << c.node;
    EXPECT_EQ(node->location().y, c.y) << c.markup << " " << c.node;
    EXPECT_EQ(mapText(*node), c.map) << c.markup << " " << c.node;
  }
}

TEST(Location, LocationsAscendInDocumentOrder) {
  auto doc = parse(
      "<!DOCTYPE html><html><head><title>t</title></head><body><h1>H &amp; h</h1><p>one "
      "<em>two</em> three</p><ul><li>1</li><li>2</li></ul></body></html>",
      4000);
  int last = 0;
  for (Node* n = doc->firstChild(); n; n = n->traverseNextNode()) {
    EXPECT_GE(n->location().x, last) << utf8(n->nodeName());
    EXPECT_GE(n->location().y, n->location().x) << utf8(n->nodeName());
    last = n->location().x;
  }
}

TEST(Location, DomMadeNodesHaveNone) {
  auto doc = parse("<p>x</p>");
  ExceptionCode ec;
  RefPtr<Element> element = doc->createElement(u"div", ec);
  RefPtr<Text> text = doc->createTextNode(u"\u00e9t\u00e9");
  EXPECT_EQ(element->location(), (IntPoint{0, 0}));
  EXPECT_EQ(text->location(), (IntPoint{0, 0}));
  EXPECT_TRUE(text->getByteMap().empty());
}

TEST(Location, FragmentsCountFromTheStartCount) {
  auto doc = parse("<div id=t><p id=first>f</p></div>");
  doc->setStartCount(500);
  RefPtr<Range> range = doc->createRange();
  ExceptionCode ec = 0;
  ASSERT_TRUE(range->selectNode(doc->getElementById(u"first"), ec));
  RefPtr<DocumentFragment> fragment =
      range->createContextualFragmentUTF8("<b>x</b>y\xc3\xa9<td>cell", ec);
  ASSERT_TRUE(fragment);
  Node* b = fragment->firstChild();
  ASSERT_TRUE(b);
  EXPECT_EQ(utf8(b->nodeName()), "B");
  EXPECT_EQ(b->location(), (IntPoint{500, 507}));
  Node* tail = b->nextSibling();
  ASSERT_TRUE(tail && tail->isTextNode());
  // In a div's context a stray cell tag is dropped: it belongs to the text.
  EXPECT_EQ(utf8(static_cast<Text*>(tail)->data()),
            "y\xc3\xa9"
            "cell");
  EXPECT_EQ(tail->location(), (IntPoint{508, 518}));
  EXPECT_EQ(mapText(*tail), "509:6");
  // In a table row's context the same markup keeps its cell.
  auto table = parse("<table><tr id=row><td>1</td></tr></table>");
  RefPtr<Range> inRow = table->createRange();
  ASSERT_TRUE(inRow->selectNodeContents(table->getElementById(u"row"), ec));
  RefPtr<DocumentFragment> cells = inRow->createContextualFragmentUTF8("<td>2<td>3", ec);
  ASSERT_TRUE(cells);
  EXPECT_EQ(utf8(cells->firstChild()->nodeName()), "TD");
  EXPECT_EQ(cells->childNodeCount(), 2u);
  // setInnerHTML counts from the start count too.
  doc->setStartCount(77);
  ASSERT_TRUE(doc->getElementById(u"t")->setInnerHTML(u"<i>z</i>", ec));
  EXPECT_EQ(doc->getElementById(u"t")->firstChild()->location(), (IntPoint{77, 84}));
}

}  // namespace
