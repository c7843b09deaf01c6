// Markup that makes the parsers collect very many pieces of one kind (a
// million attributes in one tag, references in one run, comments or CDATA
// sections in one element, elements nested a million deep) is parsed
// completely and correctly by the SAX parser and the tree parser, and the
// tree is walked to its deepest node. These inputs once took quadratic time;
// their speed is measured by benchmarks/HostileMarkupBench, here only the
// results are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Foundation/ParsedString.h"
#include "Foundation/SAXParser.h"
#include "Foundation/XmlParser.h"
#include "support/HostileMarkup.h"
#include "support/TestScale.h"

namespace {

using hostile_markup::Shape;

struct Case {
  Shape shape;
  uint32_t n;
};

// The sanitizer builds run the same shapes at a tenth of the size.
constexpr uint32_t scaled(uint32_t n) {
  return test_scale::repetitions(n, 10);
}

const Case kCases[] = {
    {Shape::kAttributes, scaled(250000)}, {Shape::kAttributes, scaled(1000000)},
    {Shape::kReferences, scaled(250000)}, {Shape::kReferences, scaled(1000000)},
    {Shape::kComments, scaled(250000)},   {Shape::kComments, scaled(1000000)},
    {Shape::kCData, scaled(250000)},      {Shape::kCData, scaled(1000000)},
    {Shape::kNesting, scaled(250000)},    {Shape::kNesting, scaled(1000000)},
};

std::string case_name(const Case& c) {
  return std::string(hostile_markup::shape_name(c.shape)) + " x" + std::to_string(c.n);
}

std::string bytes_of(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

// Summarises the events instead of keeping them.
class Summary : public ISAXContentHandler {
 public:
  uint32_t starts = 0;
  uint32_t ends = 0;
  uint32_t depth = 0;
  uint32_t max_depth = 0;
  uint32_t text_events = 0;
  std::string text;  // all character data
  uint32_t attributes = 0;
  std::string first_attribute;  // name=value
  std::string last_attribute;
  bool ended_with_error = true;

  bool start_document() override { return true; }
  bool end_document(bool error) override {
    ended_with_error = error;
    return true;
  }
  bool start_element(const StrDescriptor& name, const SAXAttributes& list) override {
    if (bytes_of(name) != "a") return false;
    ++starts;
    max_depth = std::max(max_depth, ++depth);
    attributes += list.get_attribute_count();
    const uint32_t k = list.get_attribute_count();
    if (k > 0) {
      first_attribute = bytes_of(list.get_name(0)) + "=" + bytes_of(list.get_value(0));
      last_attribute = bytes_of(list.get_name(k - 1)) + "=" + bytes_of(list.get_value(k - 1));
    }
    return true;
  }
  bool end_element(const StrDescriptor& name) override {
    if (bytes_of(name) != "a" || depth == 0) return false;
    ++ends;
    --depth;
    return true;
  }
  bool characters(const StrDescriptor& data) override {
    ++text_events;
    text += bytes_of(data);
    return true;
  }
};

TEST(HostileMarkupTest, SaxParserReadsEveryPiece) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(case_name(c));
    const std::string doc = hostile_markup::make(c.shape, c.n);
    Summary s;
    SAXParser parser(s);
    ASSERT_TRUE(parser.Initialize(0));
    constexpr size_t kChunk = 64 * 1024;
    for (size_t at = 0; at < doc.size(); at += kChunk) {
      const uint32_t length = static_cast<uint32_t>(std::min(kChunk, doc.size() - at));
      ASSERT_EQ(parser.Write(reinterpret_cast<const unsigned char*>(doc.data()) + at, length),
                length);
    }
    ASSERT_TRUE(parser.Close()) << parser.get_parse_error();
    EXPECT_FALSE(s.ended_with_error);
    const uint32_t elements = c.shape == Shape::kNesting ? c.n : 1;
    EXPECT_EQ(s.starts, elements);
    EXPECT_EQ(s.ends, elements);
    EXPECT_EQ(s.max_depth, elements);
    const std::string last = "a" + std::to_string(c.n - 1) + "=v";
    switch (c.shape) {
      case Shape::kAttributes:
        EXPECT_EQ(s.attributes, c.n);
        EXPECT_EQ(s.first_attribute, "a0=v");
        EXPECT_EQ(s.last_attribute, last);
        EXPECT_EQ(s.text_events, 0u);
        break;
      case Shape::kReferences:
        EXPECT_EQ(s.text_events, 1u);
        EXPECT_EQ(s.text, std::string(c.n, '&'));
        break;
      case Shape::kCData:
        EXPECT_EQ(s.text_events, 1u);
        EXPECT_EQ(s.text, std::string(c.n, 'x'));
        break;
      case Shape::kComments:
      case Shape::kNesting:
        EXPECT_EQ(s.text_events, 0u);
        EXPECT_EQ(s.attributes, 0u);
        break;
    }
  }
}

// Checks the children of the one element a of the flat shapes.
void check_flat_children(const XmlParser& parser, const Case& c) {
  const XmlNode& a = parser.get_node(1);
  ASSERT_EQ(a.type, XmlNode::NODE_ELEMENT);
  ASSERT_EQ(a.text, "a");
  EXPECT_TRUE(a.closed);
  const uint32_t expected_children = c.shape == Shape::kReferences ? 1 : c.n;
  ASSERT_EQ(a.nb_children(), expected_children);
  for (uint32_t i = 0; i < a.nb_children(); ++i) {
    const XmlNode& child = parser.get_node(a.child(i));
    ASSERT_EQ(child.parent, 1u);
    switch (c.shape) {
      case Shape::kAttributes:
        ASSERT_EQ(child.type, XmlNode::NODE_ATTRIBUTE);
        break;
      case Shape::kComments:
        ASSERT_EQ(child.type, XmlNode::NODE_COMMENT);
        ASSERT_EQ(child.text, "!----");
        break;
      case Shape::kCData:
        ASSERT_EQ(child.type, XmlNode::NODE_TEXT);
        ASSERT_EQ(child.text, "<![CDATA[x]]>");
        break;
      default:
        ASSERT_EQ(child.type, XmlNode::NODE_TEXT);
        EXPECT_EQ(child.text.nb_bytes(), 5u * c.n);
        break;
    }
  }
  if (c.shape == Shape::kAttributes) {
    const XmlNode& last = parser.get_node(a.child(c.n - 1));
    EXPECT_EQ(last.attr_name, ("a" + std::to_string(c.n - 1)).c_str());
    EXPECT_EQ(last.text, "v");
    EXPECT_TRUE(a.self_closed);
  }
}

TEST(HostileMarkupTest, TreeParserBuildsAndWalksEveryNode) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(case_name(c));
    const std::string doc = hostile_markup::make(c.shape, c.n);
    ParsedString text;
    ASSERT_TRUE(text.copy(doc.data(), static_cast<uint32_t>(doc.size()), String::ENC_UTF8));
    XmlParser parser;
    text.reset();
    parser.parse(text);
    EXPECT_EQ(parser.get_error(), 0);
    EXPECT_EQ(parser.get_warning(), 0);
    const uint32_t nodes = c.shape == Shape::kNesting      ? c.n + 1
                           : c.shape == Shape::kReferences ? 3
                                                           : c.n + 2;
    ASSERT_EQ(parser.nb_nodes(), nodes);

    // A deep walk visits every node below the root once, in document order.
    XmlParser::Iterator it;
    uint32_t walked = 0;
    uint32_t expected_index = 1;
    bool in_order = true;
    for (uint32_t k = parser.first_subnode(it, true, 0, XmlNode::NODE_ANY); k != XmlParser::kNoNode;
         k = it.get_next_node(true, XmlNode::NODE_ANY)) {
      in_order = in_order && k == expected_index++;
      ++walked;
    }
    EXPECT_EQ(walked, nodes - 1);
    EXPECT_TRUE(in_order);

    if (c.shape != Shape::kNesting) {
      check_flat_children(parser, c);
      continue;
    }
    // A chain: each element the only child of the one before, all closed.
    for (uint32_t k = 1; k <= c.n; ++k) {
      const XmlNode& e = parser.get_node(k);
      ASSERT_EQ(e.type, XmlNode::NODE_ELEMENT);
      ASSERT_EQ(e.parent, k - 1);
      ASSERT_TRUE(e.closed);
      ASSERT_EQ(e.nb_children(), k < c.n ? 1u : 0u);
    }
  }
}

}  // namespace
