// The index listener: which nodes are dictionary index markup, the warning
// and the stop they cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/XmlParser.h"
#include "PipelineTestSupport.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/IndexListener.h"

namespace {

using pipeline_test::Cutter;
using pipeline_test::MessageLog;
using pipeline_test::u8;

// Feeds short pieces of markup to the parser and checks which nodes the listener takes for
// dictionary index markup and what it then does. The first tests put single nodes to
// is_index_node, the next calls on_node with and without a report target, and the last cuts whole
// documents through the pipeline. A MessageLog has to exist before the call whose messages it is
// to collect.
TEST(IndexListener, KnowsIndexMarkupByItsNamespacePrefix) {
  struct Case {
    const char* markup;
    bool index;
  };
  // The whole prefix has to match, in either case: "idxx" and "tei" alone do not count. Neither
  // does the prefix on an attribute, or in a comment's text.
  const Case cases[] = {
      {"<idx:entry name=\"x\">", true},
      {"<IDX:orth>", true},
      {"<tei-ms:form>", true},
      {"<TEI-MS:form>", true},
      {"<idxx:entry>", false},
      {"<tei:form>", false},
      {"<p idx:x=\"1\">", false},
      {"<qlv:pagebreak/>", false},
      {"<p>", false},
      {"text", false},
      {"<!-- idx:entry -->", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    HTMLStreamParser parser;
    f_set_parse_document(parser, u8("d.xhtml"), u8(c.markup), String::ENC_UTF8);
    ASSERT_TRUE(f_parse_next_node(parser));
    const uint32_t node = parser.get_node(0).child(0);
    EXPECT_EQ(IndexListener::is_index_node(parser, parser.get_node(node)), c.index);
  }
}

TEST(IndexListener, ADeletedNodeIsNoIndexNode) {
  HTMLStreamParser parser;
  f_set_parse_document(parser, u8("d.xhtml"), u8("<idx:entry>"), String::ENC_UTF8);
  ASSERT_TRUE(f_parse_next_node(parser));
  XmlNode& node = parser.get_node(parser.get_node(0).child(0));
  // The name is still idx:entry, so the answer can only change because of the node's type.
  node.type = XmlNode::NODE_DELETED;
  EXPECT_FALSE(IndexListener::is_index_node(parser, node));
}

TEST(IndexListener, StopsIndexNodesWithAWarningOnItsTarget) {
  MessageLog log;
  Error target;
  IndexListener listener(nullptr);
  listener.set_report_target(&target);
  HTMLStreamParser parser;
  f_set_parse_document(parser, u8("d.xhtml"), u8("<p><idx:entry>"), String::ENC_UTF8);
  ASSERT_TRUE(f_parse_next_node(parser));
  uint32_t node = parser.get_node(0).child(0);
  bool removed = false;
  EXPECT_TRUE(listener.on_node(parser, parser.get_node(node), node, &removed));
  EXPECT_TRUE(log.lines.empty());
  ASSERT_TRUE(f_parse_next_node(parser));
  // Looked up again because the root's first child is now the idx:entry, not the p of the step
  // before.
  node = parser.get_node(0).child(0);
  // False stops the file, while the p above gave true. Stopping is not removing: removed stays
  // false and the listener is left with nothing pending.
  EXPECT_FALSE(listener.on_node(parser, parser.get_node(node), node, &removed));
  EXPECT_EQ(target.get_warning(), IndexListener::kWarnIndexMarkup);
  EXPECT_EQ(log.lines, std::vector<std::string>{"warning 26001"});
  EXPECT_FALSE(removed);
  EXPECT_FALSE(listener.is_pending());

  // Without a target the node is stopped all the same, silently.
  MessageLog quiet;
  IndexListener silent(nullptr);
  EXPECT_FALSE(silent.on_node(parser, parser.get_node(node), node, &removed));
  EXPECT_TRUE(quiet.lines.empty());
}

TEST(IndexListener, IndexMarkupStopsTheFileInThePipeline) {
  MessageLog log;
  Cutter cutter;
  // The paragraph before the index entry leaves no file behind either. The same cutter then takes
  // a document without index markup, so the stop does not carry over to the next one.
  EXPECT_FALSE(cutter.cut("<html><body><p>a</p><idx:entry>w</idx:entry></body></html>"));
  EXPECT_EQ(cutter.pipeline().file_count(), 0u);
  EXPECT_TRUE(cutter.entries().empty());
  ASSERT_TRUE(cutter.cut("<html><body><p>a</p></body></html>"));
  EXPECT_EQ(cutter.pipeline().file_count(), 1u);
}

}  // namespace
