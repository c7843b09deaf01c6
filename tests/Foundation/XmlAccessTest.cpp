/*
 * Builds small trees by hand through the helpers of XmlTestTree.h and checks how XmlParser reads
 * and edits them: attributes, text content, markup and typed values. Nodes are addressed by index,
 * or for some reads by the node itself, and the tests compare answers, output strings, error state
 * and the markup of the resulting tree. A recurring point is what happens to the output string on
 * failure, since some calls leave it alone and others empty it. The last test repeats the edits
 * while allocations fail, to show that each one is either complete or reported.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Foundation/Memory.h"
#include "Foundation/XmlParser.h"
#include "System/QLVDate.h"
#include "XmlTestTree.h"

using namespace xmltest;

namespace {

// The answer of a lookup that finds nothing. It is also passed as an index further down, where it
// stands for no node.
constexpr uint32_t kNo = XmlParser::kNoNode;

// The element holds href twice and the lookup for HREF gives the index of the first, so document
// order decides between duplicates. The last argument of find_attribute chooses between the stored
// markup text and the text with its entities decoded.
TEST(XmlAccess, FindAttributeIgnoresCaseAndDecodesOnRequest) {
  XmlParser p;
  const uint32_t a = elem(p, 0, "a");
  const uint32_t href = attr(p, a, "href", "x.html");
  attr(p, a, "title", "&quot;q&quot; &amp; &lt;b&gt;");
  attr(p, a, "href", "second.html");
  EXPECT_EQ(p.find_attribute_node(a, str("HREF")), href);
  EXPECT_EQ(p.find_attribute_node(p.get_node(a), str("none")), kNo);
  // A marker value: a failed lookup has to leave the caller's string as it was, so the call can be
  // made over a default.
  String out = str("untouched");
  EXPECT_TRUE(p.find_attribute(a, str("HREF"), out, false));
  EXPECT_EQ(bytes(out), "x.html");
  EXPECT_TRUE(p.find_attribute(p.get_node(a), str("title"), out, true));
  EXPECT_EQ(bytes(out), "\"q\" & <b>");
  EXPECT_TRUE(p.find_attribute(a, str("title"), out, false));
  EXPECT_EQ(bytes(out), "&quot;q&quot; &amp; &lt;b&gt;");
  out = str("untouched");
  EXPECT_FALSE(p.find_attribute(a, str("missing"), out, true));
  EXPECT_EQ(bytes(out), "untouched");
  // Only elements and the document have attributes; a bad index reads the root.
  EXPECT_EQ(p.find_attribute_node(href, str("href")), kNo);
  attr(p, 0, "rootattr", "r");
  EXPECT_TRUE(p.find_attribute(77u, str("rootattr"), out, false));
  EXPECT_EQ(bytes(out), "r");
  // Reading through the bad index 77 above has recorded no error, unlike the edits with bad
  // indexes in later tests.
  EXPECT_TRUE(p.is_ok());
}

// Replacing writes into the existing attribute node, so an index held by a caller stays valid and
// the attribute keeps its place among the children. The name is matched without case, and the
// stored spelling stays "id".
TEST(XmlAccess, SetAttributeReplacesInPlaceOrAppends) {
  XmlParser p;
  const uint32_t e = elem(p, 0, "e");
  const uint32_t id = attr(p, e, "id", "old");
  const uint32_t t = text(p, e, "content");
  EXPECT_TRUE(p.set_attribute(e, str("ID"), str("a\"b<c"), true));
  EXPECT_EQ(p.find_attribute_node(e, str("id")), id);
  // With the last argument true the value is encoded before it is stored: a"b<c becomes
  // a&quot;b&lt;c. With false, as for "k&" below, it is stored as given.
  EXPECT_EQ(bytes(p.get_node(id).text), "a&quot;b&lt;c");
  EXPECT_TRUE(p.set_attribute(e, str("class"), str("k&"), false));
  const uint32_t cls = p.find_attribute_node(e, str("class"));
  EXPECT_EQ(kids(p, e), (std::vector<uint32_t>{id, t, cls}));  // after the content
  EXPECT_EQ(bytes(p.get_node(cls).text), "k&");
  EXPECT_EQ(bytes(p.get_node(cls).attr_name), "class");
  EXPECT_EQ(p.get_node(cls).type, XmlNode::NODE_ATTRIBUTE);
  // The class attribute is a child after the text, yet it is written inside the start tag: child
  // order does not have to put attributes before content.
  EXPECT_EQ(markup(p), "<e id=\"a&quot;b&lt;c\" class=\"k&\">content</e>");
  // A node of another type gets an attribute appended without a search.
  EXPECT_TRUE(p.set_attribute(t, str("n"), str("1"), false));
  EXPECT_TRUE(p.set_attribute(t, str("n"), str("2"), false));
  EXPECT_EQ(p.get_node(t).nb_children(), 2u);
  // For an edit, a bad index is refused and recorded as an error, where find_attribute falls back
  // to the root.
  EXPECT_FALSE(p.set_attribute(99, str("n"), str("1"), false));
  EXPECT_EQ(p.get_error(), XmlParser::kErrNoNode);
}

// Removal marks the node as deleted and leaves it reachable by its index, so the indexes of other
// nodes do not shift. A second removal, a node that is no longer an element and a bad index all
// answer false.
TEST(XmlAccess, RemoveAttribute) {
  XmlParser p;
  const uint32_t e = elem(p, 0, "e");
  const uint32_t a = attr(p, e, "a", "1");
  attr(p, e, "b", "2");
  EXPECT_TRUE(p.remove_attribute(e, str("A")));
  EXPECT_EQ(p.get_node(a).type, XmlNode::NODE_DELETED);
  EXPECT_EQ(markup(p), "<e b=\"2\"></e>");
  EXPECT_FALSE(p.remove_attribute(e, str("a")));
  EXPECT_FALSE(p.remove_attribute(a, str("a")));
  EXPECT_FALSE(p.remove_attribute(99, str("b")));
}

// Looks at direct children and stops at the first text: the inner element before it is passed over
// and "later" is not appended. A node without a text child gives false and leaves the output
// untouched.
TEST(XmlAccess, GetContentReadsTheFirstTextChild) {
  XmlParser p;
  const uint32_t e = elem(p, 0, "e");
  elem(p, e, "inner");
  text(p, e, "1 &lt; 2");
  text(p, e, "later");
  const uint32_t c = comment(p, e, "!-- c --");
  String out = str("untouched");
  EXPECT_TRUE(p.get_content(p.get_node(e), out, false));
  EXPECT_EQ(bytes(out), "1 &lt; 2");
  EXPECT_TRUE(p.get_content(p.get_node(e), out, true));
  EXPECT_EQ(bytes(out), "1 < 2");
  out = str("untouched");
  EXPECT_FALSE(p.get_content(p.get_node(c), out, false));
  EXPECT_FALSE(p.get_content(p.get_node(elem(p, e, "empty")), out, false));
  EXPECT_EQ(bytes(out), "untouched");
}

// The number and the date are parsed from the text child. The answer tells whether there was such
// a child, not whether its text made sense, so a caller has to check the date itself with is_ok.
TEST(XmlAccess, IntegerAndDateContent) {
  XmlParser p;
  const uint32_t n = elem(p, 0, "n");
  text(p, n, "42");
  const uint32_t d = elem(p, 0, "d");
  text(p, d, "Thu, 1 Jan 1970 00:00:01 UTC");
  const uint32_t bad = elem(p, 0, "bad");
  text(p, bad, "not a date");
  int32_t value = -1;
  EXPECT_TRUE(p.get_integer_content(p.get_node(n), value));
  EXPECT_EQ(value, 42);
  value = -1;
  EXPECT_FALSE(p.get_integer_content(p.get_node(elem(p, 0, "none")), value));
  EXPECT_EQ(value, -1);
  QLVDate date;
  EXPECT_TRUE(p.get_date_content(p.get_node(d), date));
  // Date values count milliseconds from the start of 1970 UTC, so one second past it is 1000.
  EXPECT_EQ(date.get_value(), 1000.0);
  EXPECT_TRUE(p.get_date_content(p.get_node(bad), date));  // a text child was found
  EXPECT_FALSE(date.is_ok());
}

// Texts are joined in document order through nested elements: "a", then "b &amp; " from inside i,
// then "c". Comments and attributes below the element add nothing, but an attribute asked for
// directly gives its own value.
TEST(XmlAccess, GetTextContentConcatenatesTheSubtree) {
  XmlParser p;
  const uint32_t e = elem(p, 0, "e");
  text(p, e, "a");
  const uint32_t i = elem(p, e, "i");
  text(p, i, "b &amp; ");
  comment(p, e, "!-- skipped --");
  attr(p, e, "x", "not text");
  text(p, e, "c");
  String out = str("old");
  EXPECT_TRUE(p.get_text_content(e, out, String::ENC_NONE, false));
  EXPECT_EQ(bytes(out), "ab &amp; c");
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF8);
  EXPECT_TRUE(p.get_text_content(e, out, String::ENC_NONE, true));
  EXPECT_EQ(bytes(out), "ab & c");
  const uint32_t x = p.find_attribute_node(e, str("x"));
  EXPECT_TRUE(p.get_text_content(x, out, String::ENC_NONE, false));
  EXPECT_EQ(bytes(out), "not text");
  // Unlike get_content, a subtree without text empties the output as well as answering false.
  EXPECT_FALSE(p.get_text_content(elem(p, 0, "empty"), out, String::ENC_NONE, false));
  EXPECT_TRUE(out.is_empty());
}

// The two text nodes hold different encodings, so each has to be converted before joining. Without
// an asked encoding the result is UTF-8.
TEST(XmlAccess, GetTextContentConvertsToTheAskedEncoding) {
  XmlParser p;
  const uint32_t e = elem(p, 0, "e");
  text(p, e, "caf\xC3\xA9");
  XmlNode wide;
  wide.type = XmlNode::NODE_TEXT;
  wide.text = String(u"!");
  p.add_child(e, wide, true);
  String out;
  ASSERT_TRUE(p.get_text_content(e, out, String::ENC_UTF16, false));
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  // Length in UTF-16 units: c, a, f, é and ! make 5, although é takes two bytes in the UTF-8
  // source.
  EXPECT_EQ(out.get_length(), 5u);
  EXPECT_TRUE(out == String(u"caf\u00e9!"));
  ASSERT_TRUE(p.get_text_content(e, out, String::ENC_NONE, false));
  EXPECT_EQ(bytes(out), "caf\xC3\xA9!");
}

TEST(XmlAccess, GetFullContentGivesInnerOrOuterMarkup) {
  XmlParser p;
  const uint32_t para = open_elem(p, 0, "p");  // unclosed: gets an end tag here
  attr(p, para, "class", "x");
  text(p, para, "t");
  empty_elem(p, para, "br");
  comment(p, para, "!-- dropped --");
  const uint32_t i = open_elem(p, para, "i");
  text(p, i, "&amp;");
  String out;
  p.get_full_content(para, out, true, String::ENC_NONE);
  EXPECT_EQ(bytes(out), "<p class=\"x\">t<br/><i>&amp;</i></p>");
  EXPECT_EQ(out.get_selection_start(), 0u);
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF8);
  p.get_full_content(para, out, false, String::ENC_NONE);
  EXPECT_EQ(bytes(out), "t<br/><i>&amp;</i>");
  p.get_full_content(0, out, true, String::ENC_NONE);  // the document: content only
  EXPECT_EQ(bytes(out), "<p class=\"x\">t<br/><i>&amp;</i></p>");
  // Nodes get consecutive indexes as they are added, so i + 1 is the text put into i. A text node
  // gives its stored text, entities included.
  p.get_full_content(i + 1, out, true, String::ENC_NONE);
  EXPECT_EQ(bytes(out), "&amp;");
  p.get_full_content(p.find_attribute_node(para, str("class")), out, true, String::ENC_NONE);
  EXPECT_EQ(bytes(out), "x");
  p.get_full_content(kNo, out, true, String::ENC_NONE);
  EXPECT_TRUE(out.is_empty());
  p.get_full_content(para, out, true, String::ENC_UTF16);
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  EXPECT_TRUE(out == String(u"<p class=\"x\">t<br/><i>&amp;</i></p>"));
}

// An existing text child is overwritten in place, even behind another child such as b, and keeps
// its index. An element without text gets a new text child.
TEST(XmlAccess, SetTextContentReplacesOrAppends) {
  XmlParser p;
  const uint32_t e = elem(p, 0, "e");
  elem(p, e, "b");
  const uint32_t t = text(p, e, "old");
  EXPECT_TRUE(p.set_text_content(e, str("a<b"), true));
  EXPECT_EQ(bytes(p.get_node(t).text), "a&lt;b");
  const uint32_t f = elem(p, 0, "f");
  EXPECT_TRUE(p.set_text_content(f, str("new"), false));
  ASSERT_EQ(p.get_node(f).nb_children(), 1u);
  EXPECT_EQ(bytes(p.get_node(p.get_node(f).child(0)).text), "new");
  // Checked here so that the error seen below can only come from the bad index.
  EXPECT_TRUE(p.is_ok());
  // A bad index: error, and the root is worked on.
  EXPECT_TRUE(p.set_text_content(500, str("root text"), false));
  EXPECT_EQ(p.get_error(), XmlParser::kErrNoNode);
  EXPECT_EQ(markup(p), "<e><b></b>a&lt;b</e><f>new</f>root text");
}

// The name is compared without case with the node itself and with its children. A match gives its
// text when that is its single child.
TEST(XmlAccess, FindNodeText) {
  XmlParser p;
  const uint32_t title = elem(p, 0, "title");
  text(p, title, "Own &amp; text");
  const uint32_t meta = elem(p, 0, "meta");
  const uint32_t one = elem(p, meta, "Author");
  text(p, one, "Ann");
  const uint32_t two = elem(p, meta, "date");
  text(p, two, "x");
  text(p, two, "y");
  String out;
  EXPECT_TRUE(p.find_node_text(title, str("TITLE"), out, true));
  EXPECT_EQ(bytes(out), "Own & text");
  EXPECT_TRUE(p.find_node_text(meta, str("author"), out, false));
  EXPECT_EQ(bytes(out), "Ann");
  out = str("cleared");
  EXPECT_TRUE(p.find_node_text(meta, str("date"), out, false));  // two children: empty
  EXPECT_TRUE(out.is_empty());
  EXPECT_FALSE(p.find_node_text(meta, str("missing"), out, false));
  // The name matches, but an element without children has no text to give, which counts as not
  // found.
  EXPECT_FALSE(p.find_node_text(elem(p, 0, "empty"), str("empty"), out, false));
  // one + 1 is the text "Ann", not an element, so there is no name to match.
  EXPECT_FALSE(p.find_node_text(one + 1, str("Author"), out, false));
}

// Every allocation of an edit fails once in turn. The edit then either
// answers true with the tree it makes without failures, or answers false
// with the memory error in the parser's error state: an attribute or text
// is never lost, cut or left nameless in silence (callers that do not check
// the answer look at the error state afterwards).
TEST(XmlAccess, EditsWithoutMemoryAreWholeOrRecorded) {
  // The edits' arguments are made before any allocation fails.
  const String title = str("title"), long_title = str("a long title"), alt = str("alt"),
               quoted = str("x<y & \"z\""), id = str("id"), upper_id = str("ID"),
               long_id = str("a-new-and-longer-id"), tagged = str("a<b>c"), role = str("role"),
               cover = str("cover"), opf = str("opf"), fresh = str("fresh text"),
               replaced = str("replaced content");
  // An element to add, whose name also serves as the wrapper's name in the "wrapped text" case.
  XmlNode span;
  span.type = XmlNode::NODE_ELEMENT;
  span.text = str("span");
  span.closed = true;
  struct EditCase {
    const char* what;
    std::function<bool(XmlParser&, uint32_t e, uint32_t f)> edit;
  };
  // Each edit gets e, which has an id attribute and a text, and f, which is empty, so that both
  // replacing and appending are covered.
  const EditCase cases[] = {
      {"new attribute", [&](XmlParser& p, uint32_t e,
                            uint32_t) { return p.set_attribute(e, title, long_title, false); }},
      {"new attribute, encoded",
       [&](XmlParser& p, uint32_t, uint32_t f) { return p.set_attribute(f, alt, quoted, true); }},
      {"existing attribute",
       [&](XmlParser& p, uint32_t e, uint32_t) { return p.set_attribute(e, id, long_id, false); }},
      {"existing attribute, encoded",
       [&](XmlParser& p, uint32_t e, uint32_t) {
         // "ID" finds the existing id attribute, so this case replaces its value and does not
         // append.
         return p.set_attribute(e, upper_id, tagged, true);
       }},
      {"prefixed attribute",
       [&](XmlParser& p, uint32_t, uint32_t f) {
         return p.set_attribute(f, role, cover, opf, false);
       }},
      {"new text",
       [&](XmlParser& p, uint32_t, uint32_t f) { return p.set_text_content(f, fresh, true); }},
      {"existing text",
       [&](XmlParser& p, uint32_t e, uint32_t) { return p.set_text_content(e, replaced, false); }},
      // The name is made under the failures too: a name that could not be
      // made is not stored as an empty one.
      {"name made by the caller",
       [&](XmlParser& p, uint32_t e, uint32_t) {
         // The String is built inside the lambda, so it is allocated while the failure scope is
         // active.
         return p.set_attribute(e, String("lang", String::ENC_UTF8), long_title, false);
       }},
      {"text made by the caller",
       [&](XmlParser& p, uint32_t, uint32_t f) {
         return p.set_text_content(f, String("made here", String::ENC_UTF8), false);
       }},
      {"wrapped text",
       [&](XmlParser& p, uint32_t e, uint32_t) {
         // Child 0 of e is the id attribute and child 1 its text, so the text is what gets
         // wrapped. Both 0 and kNoNode count as failure.
         const uint32_t w = p.insert_node_before(p.get_node(e).child(1), span.text);
         return w != 0 && w != XmlParser::kNoNode;
       }},
      {"added element",
       [&](XmlParser& p, uint32_t e, uint32_t) {
         return p.add_child(e, span, false) != XmlParser::kNoNode;
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run starts from a new parser, so a failed edit cannot affect the next one. The result
    // is the markup after success, or the error number after failure.
    const auto run = [&](long fail_after, bool& answer) {
      XmlParser p;
      const uint32_t e = elem(p, 0, "e");
      attr(p, e, "id", "old");
      text(p, e, "content");
      const uint32_t f = elem(p, 0, "f");
      {
        // The scope covers the edit alone: building the tree before it and writing the markup
        // after it must not meet failures.
        AllocationFailureScope failing(fail_after);
        answer = c.edit(p, e, f);
      }
      // A true answer with an error recorded gives a string that differs from the expected markup,
      // so the comparison below fails.
      if (answer && !p.is_ok()) return std::string("error ") + std::to_string(p.get_error());
      return answer ? markup(p) : std::to_string(p.get_error());
    };
    bool answer = false;
    // With -1 no allocation fails, which gives the tree that every successful run must reproduce.
    const std::string whole = run(-1, answer);
    ASSERT_TRUE(answer) << whole;
    bool completed = false;
    // The failure point moves one allocation further each round, until a round passes without an
    // injected failure, meaning the edit has run past its last allocation.
    for (long n = 0; n < 100 && !completed; ++n) {
      const long before = f_injected_failures();
      const std::string result = run(n, answer);
      completed = f_injected_failures() == before;
      // Success despite a failed allocation is allowed, as long as the tree is the whole one. A
      // false answer must carry the memory error.
      if (answer)
        EXPECT_EQ(result, whole) << "failing allocation " << n;
      else
        EXPECT_EQ(result, std::to_string(XmlParser::kErrMemory)) << "failing allocation " << n;
    }
    // Fails if 100 rounds were not enough to reach a run without failures, as some allocations
    // would then be untested.
    EXPECT_TRUE(completed);
  }
}

}  // namespace
