#include "converter/pipeline/TagTransformer.h"

#include "Foundation/XmlNamespaceStack.h"
#include "Foundation/XmlParser.h"
#include "converter/pipeline/PageBreakNode.h"

TagTransformer::TagTransformer()
    : name_("pagebreak", String::ENC_UTF8),
      prefix_("qlv", String::ENC_UTF8),
      modifier_(std::make_unique<PageBreakTransformer>()),
      recorded_(4) {}

namespace {

// Quick refusal of the many names that cannot be the rule's: a name
// written in bytes (not UTF-16) shorter than prefix:name.
bool too_short(const String& written, const String& name, const String& prefix) {
  return written.get_encoding() != String::ENC_UTF16 &&
         written.nb_bytes() < name.nb_bytes() + prefix.nb_bytes() + 1;
}

}  // namespace

bool TagTransformer::on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool*) {
  if (node.type != XmlNode::NODE_ELEMENT) return true;
  if (too_short(node.text, name_, prefix_)) return true;
  if (!parser.has_local_name(index, name_)) return true;
  // The written prefix must be the rule's: an element that only shares the
  // local name, or that carries another prefix, stays.
  if (!(XmlParser::name_prefix(node.text) == prefix_)) return true;
  XmlNamespaceStack* bindings = parser.get_namespace_stack();
  if (bindings != nullptr && node.ns_index != -1 && node.ns_index != bindings->find_prefix(prefix_))
    return true;
  NodeIds ids;
  ids.node = index;
  ids.rule = 0;
  if (recorded_.push(ids) == CombTable::kNoIndex) {
    parser.set_error(XmlParser::kErrMemory);
    return true;
  }
  pending_ = true;
  return true;
}

void TagTransformer::flush(XmlParser& parser) {
  for (uint32_t i = 0; i < recorded_.get_count(); ++i) {
    const uint32_t node = recorded_[i].node;
    if (node >= parser.nb_nodes()) continue;
    const XmlNode& n = static_cast<const XmlParser&>(parser).get_node(node);
    if (n.type != XmlNode::NODE_ELEMENT || !parser.has_local_name(node, name_)) continue;
    (void)modifier_->modify(parser, node);  // the flush reports nothing back
  }
  reset();
  recorded_.empty();
}

// The recorded element itself is replaced, never whatever node happens to
// be last in the store.
bool PageBreakTransformer::modify(XmlParser& parser, uint32_t node) {
  if (node == 0 || node >= parser.nb_nodes()) return false;
  const uint32_t parent = parser.get_node(node).parent;
  const bool top_level = parent == 0;
  parser.delete_node(node, false);
  if (top_level) {
    f_insert_page_break_node(parser, false);
    return true;
  }
  // Nested inside a structured element: the break takes the element's
  // place under its parent.
  f_insert_page_break_node(parser, true);
  const uint32_t div = parser.nb_nodes() - 2;  // the div, then its attribute
  parser.relink_node(div, parent, XmlParser::kNoNode);
  return true;
}
