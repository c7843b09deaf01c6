/*
 * Adds the div under node 0 first and then hangs the attribute on the index add_child returned, so
 * a div that could not be added gets no attribute.
 */
#include "converter/pipeline/PageBreakNode.h"

#include "Foundation/XmlParser.h"

void f_insert_page_break_node(XmlParser& parser, bool at_end) {
  XmlNode div;
  div.type = XmlNode::NODE_ELEMENT;
  div.text = String("div", String::ENC_UTF8);
  div.closed = true;
  div.self_closed = true;
  const uint32_t node = parser.add_child(0, div, at_end);
  if (node == XmlParser::kNoNode) return;
  XmlNode attribute;
  attribute.type = XmlNode::NODE_ATTRIBUTE;
  attribute.attr_name = String("data-NrvnPageBreak", String::ENC_UTF8);
  attribute.text = String("always", String::ENC_UTF8);
  attribute.closed = true;
  parser.add_child(node, attribute, true);
}
