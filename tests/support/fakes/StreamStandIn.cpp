// Stand-in for two stream functions of the version-8 pipeline while its
// library does not hold them (converter/css/CMakeLists.txt links it only
// then), working on a document parsed whole: the source of an element is
// its text content, and a page break is a div element carrying
// data-NrvnPageBreak="always" added to the root.
#include "Foundation/XmlParser.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/PageBreakNode.h"

bool f_get_element_source(XmlParser& parser, uint32_t element, String& out) {
  return parser.get_text_content(element, out, String::ENC_NONE, true);
}

void f_insert_page_break_node(XmlParser& parser, bool at_end) {
  XmlNode div;
  div.type = XmlNode::NODE_ELEMENT;
  div.text = String("div");
  div.closed = true;
  div.self_closed = true;
  const uint32_t node = parser.add_child(0, div, at_end);
  if (node == XmlParser::kNoNode) return;
  parser.set_attribute(node, String("data-NrvnPageBreak"), String("always"), false);
}
