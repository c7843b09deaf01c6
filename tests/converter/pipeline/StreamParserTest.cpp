// The stream functions and the string stacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "PipelineTestSupport.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/PageBreakNode.h"
#include "converter/pipeline/StringStack.h"

namespace {

using pipeline_test::u8;
using pipeline_test::utf8;

// Node 0 holds what the last step read, so writing it out gives the markup of that step alone.
std::string step_markup(HTMLStreamParser& parser) {
  String out;
  f_write_node_to_string(parser, out, 0);
  return utf8(out);
}

TEST(StreamParser, ReadsOneNodePerStep) {
  HTMLStreamParser parser;
  // The text is set before the tag is declared, since setting a text drops the declared names.
  f_set_parse_document(parser, u8("a.xhtml"), u8("<p class=\"c\">x<br/></p><svg><g/></svg>t"),
                       String::ENC_UTF8);
  parser.declare_structured_tag(u8("svg"));
  std::vector<std::string> steps;
  // Every step leaves a single child under node 0, the previous one being gone. A start tag, a
  // text, an empty element and an end tag are a step each, while the declared svg comes whole with
  // its content, which makes six steps.
  while (f_parse_next_node(parser)) {
    EXPECT_EQ(parser.get_node(0).nb_children(), 1u);
    steps.push_back(step_markup(parser));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"<p class=\"c\">", "x", "<br/>", "</p>",
                                             "<svg><g/></svg>", "t"}));
  EXPECT_EQ(utf8(parser.document_path), "a.xhtml");
  EXPECT_EQ(parser.code_page, String::ENC_UTF8);
  // The end of the text stays the end.
  EXPECT_FALSE(f_parse_next_node(parser));
}

TEST(StreamParser, AnEmptyTextEndsAtOnce) {
  HTMLStreamParser parser;
  f_set_parse_text(parser, u8(""));
  EXPECT_FALSE(f_parse_next_node(parser));
}

TEST(StreamParser, SettingATextForgetsTheStructuredNames) {
  HTMLStreamParser parser;
  parser.declare_structured_tag(u8("svg"));
  // With svg no longer declared, the first step stops after the start tag instead of taking in the
  // text and the end tag.
  f_set_parse_text(parser, u8("<svg>x</svg>"));
  EXPECT_FALSE(parser.is_structured_tag_name(u8("svg")));
  ASSERT_TRUE(f_parse_next_node(parser));
  EXPECT_EQ(step_markup(parser), "<svg>");
}

TEST(StreamParser, ElementSourceIsTheRawContent) {
  struct Case {
    const char* markup;
    const char* source;
  };
  // Raw means that entities stay undecoded and comments keep their marks, whether the comment is
  // the whole content or follows text.
  const Case cases[] = {
      {"<style>p { color: red }</style>", "p { color: red }"},
      {"<style><!-- p {} --></style>", "<!-- p {} -->"},
      {"<style>a &amp; b<!-- c --></style>", "a &amp; b<!-- c -->"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    HTMLStreamParser parser;
    f_set_parse_text(parser, u8(c.markup));
    // Declared as structured, the style element arrives complete in one step, so its content is
    // there when the source is asked for.
    parser.declare_structured_tag(u8("style"));
    ASSERT_TRUE(f_parse_next_node(parser));
    String out;
    ASSERT_TRUE(f_get_element_source(parser, 1, out));
    EXPECT_EQ(utf8(out), c.source);
  }
  HTMLStreamParser parser;
  f_set_parse_text(parser, u8("<style></style>"));
  parser.declare_structured_tag(u8("style"));
  ASSERT_TRUE(f_parse_next_node(parser));
  String out;
  // An element without content gives false, not an empty string with success, and so does an index
  // beyond the nodes.
  EXPECT_FALSE(f_get_element_source(parser, 1, out));
  EXPECT_FALSE(f_get_element_source(parser, 99, out));
}

TEST(StreamParser, PageBreaksGoBeforeOrAfterTheStep) {
  for (const bool at_end : {false, true}) {
    HTMLStreamParser parser;
    f_set_parse_text(parser, u8("<p>"));
    ASSERT_TRUE(f_parse_next_node(parser));
    // The break is added to the step already read, so it has to come after f_parse_next_node and
    // before the document is written.
    f_insert_page_break_node(parser, at_end);
    String out;
    Writable sink(nullptr, out, String::ENC_UTF8, 0);
    f_write_document(parser, sink);
    EXPECT_EQ(utf8(out), at_end ? "<p><div data-NrvnPageBreak=\"always\"/>"
                                : "<div data-NrvnPageBreak=\"always\"/><p>");
  }
}

// Pushing and popping compare names differently: a push tells a from A, while a pop ignores case
// but looks at the top name alone.
TEST(StringStack, KeepsNamesOnceAndPopsOnlyTheTop) {
  CombStorage<String> stack(4);
  // An empty stack answers with an empty name and a refused pop, so callers need no check
  // beforehand.
  EXPECT_EQ(utf8(f_string_stack_top(stack)), "");
  EXPECT_FALSE(f_string_stack_pop(stack, u8("a")));
  f_string_stack_push(stack, u8("a"));
  // The same name again changes nothing, so one pop is enough to remove it.
  f_string_stack_push(stack, u8("a"));
  EXPECT_EQ(stack.get_count(), 1u);
  f_string_stack_push(stack, u8("A"));  // differs in case: a second name
  EXPECT_EQ(stack.get_count(), 2u);
  EXPECT_TRUE(f_string_stack_contains(stack, u8("A")));
  EXPECT_FALSE(f_string_stack_contains(stack, u8("b")));
  f_string_stack_push(stack, u8("B"));
  EXPECT_EQ(utf8(f_string_stack_top(stack)), "B");
  struct Pop {
    const char* name;
    bool popped;
    size_t left;
  };
  // Starts from a, A, B. The first pop fails because B is on top, although a lies deeper; b then
  // removes B, and the next two pops of a remove A and a. The last one meets an empty stack.
  const Pop pops[] = {
      {"a", false, 3}, {"b", true, 2}, {"a", true, 1}, {"a", true, 0}, {"a", false, 0}};
  for (const Pop& p : pops) {
    EXPECT_EQ(f_string_stack_pop(stack, u8(p.name)), p.popped) << p.name;
    EXPECT_EQ(stack.get_count(), p.left);
  }
}

}  // namespace
