// The version-7 CSS listener: elements a display:none style hides are
// marked for removal when the step is flushed.
#include <gtest/gtest.h>

#include "CssTestSupport.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "converter/css/CSSTransformerTavo7.h"

namespace {

using css_test::u8;
using css_test::utf8;

// Parses markup, hands its nodes in index order to a version-7 listener and returns the markup as
// it stands after the flush. The listener looks up styles in the engine it is given, which must
// already hold the parsed sheet; on_node() only notes what is hidden, and flush() writes the
// removal attribute into the document. A null engine is allowed and leaves the markup as it was.
std::string run(CSSParser* engine, const std::string& markup) {
  XmlParser document;
  ParsedString text(u8(markup));
  text.set_cursor(-1);
  document.parse(text);
  CSSTransformerTavo7 listener;
  listener.set_engine(engine);
  for (uint32_t i = 1; i < document.nb_nodes(); ++i) {
    bool removed = false;
    EXPECT_TRUE(listener.on_node(document, document.get_node(i), i, &removed));
  }
  if (listener.is_pending()) listener.flush(document);
  // Holds on both paths: nothing was noted, or the flush cleared what was.
  EXPECT_FALSE(listener.is_pending());
  String out;
  document.get_full_content(0, out, false, String::ENC_UTF8);
  return utf8(out);
}

TEST(CSSTransformerTavo7, MarksHiddenElements) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  css_test::parse_text(engine, "p.note { display: none } span { color: red }");
  EXPECT_EQ(run(&engine, "<div><p class=\"note\">a</p><p>b</p><span>c</span></div>"),
            "<div><p class=\"note\" data-NrvnRemoved=\"tavo7\">a</p><p>b</p><span>c</span></div>");
}

TEST(CSSTransformerTavo7, WithoutAnEngineNothingHappens) {
  EXPECT_EQ(run(nullptr, "<p class=\"note\">a</p>"), "<p class=\"note\">a</p>");
}

// Deleted nodes, end tags and elements the sheets do not hide are left
// alone; the listener pops no style (the stack is its owner's).
TEST(CSSTransformerTavo7, MarksOnlyLiveStartTagsAndPopsNothing) {
  css_test::MessageLog log;
  CSSParser engine(0, nullptr, nullptr);
  css_test::parse_text(engine, ".x { display: none } p { color: red }");
  XmlParser document;
  ParsedString text(u8("<p class=\"x\">a</p><p class=\"x\">b</p><p>c</p>"));
  text.set_cursor(-1);
  document.parse(text);
  std::vector<uint32_t> elements;
  for (uint32_t i = 1; i < document.nb_nodes(); ++i)
    if (document.get_node(i).is_element()) elements.push_back(i);
  ASSERT_EQ(elements.size(), 3u);
  // Changed before the listener sees the node; its class still matches the hiding rule, so only
  // the type can keep it from being styled.
  document.get_node(elements[1]).type = XmlNode::NODE_DELETED;
  XmlNode end;
  end.type = XmlNode::NODE_END_TAG;
  end.text = u8("p");
  const uint32_t end_index = document.add_child(0, end, true);
  CSSTransformerTavo7 listener;
  listener.set_engine(&engine);
  for (const uint32_t i : {elements[0], elements[1], elements[2], end_index}) {
    bool taken = false;
    EXPECT_TRUE(listener.on_node(document, document.get_node(i), i, &taken));
  }
  // The first and third p each pushed a style. The deleted one pushed none, and the end tag popped
  // none, or the count would be 1.
  EXPECT_EQ(engine.tag_style_count(), 2u);
  ASSERT_TRUE(listener.is_pending());
  listener.flush(document);
  String attr;
  EXPECT_TRUE(document.find_attribute(elements[0], String("data-NrvnRemoved"), attr, true));
  EXPECT_EQ(utf8(attr), "tavo7");
  // This p has a style too, but only a colour, so being styled is not enough to be marked.
  EXPECT_FALSE(document.find_attribute(elements[2], String("data-NrvnRemoved"), attr, true));
}

}  // namespace
