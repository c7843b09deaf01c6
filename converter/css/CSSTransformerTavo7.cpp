/*
 * Works in two phases: on_node has the engine apply its styles to an element and remembers the
 * element's index when the resulting top style has display none, and flush later writes the mark
 * on the remembered elements and resets the list.
 */
#include "converter/css/CSSTransformerTavo7.h"

#include "Foundation/XmlParser.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CSSTagStyle.h"

bool CSSTransformerTavo7::on_node(XmlParser& parser, XmlNode& node, uint32_t index,
                                  bool* /*node_removed*/) {
  if (node.is_deleted() || !node.is_element() || engine_ == nullptr) return true;
  if (!engine_->apply_to_tag(parser, index, false)) return true;
  String name(node.text);
  name.select_all();
  const CSSTagStyle* style = engine_->top_tag_style_for(name);
  if (style == nullptr || style->display != CSSTagStyle::kNone) return true;
  // When the index cannot be stored, pending_ is left as it was and the node still goes on.
  if (nodes_.push(index) == CombTable::kNoIndex) return true;
  pending_ = true;
  return true;
}

void CSSTransformerTavo7::flush(XmlParser& parser) {
  for (uint32_t i = 0; i < nodes_.get_count(); ++i) {
    const uint32_t element = nodes_[i];
    // The attribute name is written in the element's code page.
    String name("data-NrvnRemoved");
    const String::EEncoding enc = parser.get_node(element).text.get_encoding();
    // An element without an encoding label gets the name just as the literal was built.
    if (enc != String::ENC_NONE && enc != name.get_encoding()) name.convert(enc);
    String value("tavo7");
    if (enc != String::ENC_NONE && enc != value.get_encoding()) value.convert(enc);
    parser.set_attribute(element, name, value, false);
  }
  reset();
}
