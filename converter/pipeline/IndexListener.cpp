/*
 * Stops nodes whose namespace prefix marks dictionary index markup, setting a warning on the
 * report target, and lets other nodes pass.
 */
#include "converter/pipeline/IndexListener.h"

#include "Foundation/XmlNamespaceStack.h"
#include "Foundation/XmlParser.h"
#include "converter/generator/TavoGen.h"

IndexListener::IndexListener(TavoGen* generator) : generator_(generator), target_(generator) {}

bool IndexListener::is_index_node(XmlParser& parser, XmlNode& node) {
  // A negative ns_index must leave here, as the prefix lookup below casts it to unsigned.
  if (node.type == XmlNode::NODE_DELETED || node.ns_index < 0) return false;
  const XmlNamespaceStack* bindings = parser.find_namespace_stack();
  if (bindings == nullptr) return false;
  const String prefix = bindings->get_prefix(static_cast<uint32_t>(node.ns_index));
  return prefix == "idx" || prefix == "tei-ms";
}

bool IndexListener::on_node(XmlParser& parser, XmlNode& node, uint32_t, bool*) {
  if (!is_index_node(parser, node)) return true;
  if (target_ != nullptr) target_->set_warning(kWarnIndexMarkup);
  return false;
}
