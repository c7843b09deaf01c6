/*
 * Keeps an XML tree of recorded steps and an index from item id to node number. load fills both
 * from disk or falls back to an empty root; get_step and record_step go through the index, then
 * count elements below the item; save writes the tree and drops everything. The numbers belong to
 * the current tree, so wherever the tree is reset the index is cleared with it.
 */
#include "converter/driver/BuildParameters.h"

#include "SystemUnix/FileSystem.h"

namespace {

const char kRootName[] = "build-parameters";
const char kItemName[] = "item";

// Converts a copy to UTF-8, so that an id gives the same key whatever encoding it arrives in.
std::string key_of(const String& text) {
  String utf8(text);
  utf8.disable_errors();
  utf8.select_all();
  if (utf8.get_encoding() != String::ENC_UTF8) utf8.convert(String::ENC_UTF8);
  return std::string(reinterpret_cast<const char*>(utf8.get_buffer()), utf8.nb_bytes());
}

bool has_name(const XmlNode& node, const char* name) {
  if (!node.is_element()) return false;
  String text(node.text);
  text.select_all();
  return text.c_compare(name, -1, String::ENC_ASCII7, false, true) == 0;
}

XmlNode element_named(const char* name) {
  XmlNode node;
  node.type = XmlNode::NODE_ELEMENT;
  node.text = String(name, String::ENC_UTF8);
  node.closed = true;
  return node;
}

}  // namespace

bool BuildParameters::load(const String& path) {
  path_ = path;
  path_.select_all();
  items_.clear();
  document_.reset();
  uint32_t size = 0;
  if (f_get_file_size(path_, size) && size > 0) {
    document_.disable_errors();
    document_.load(path_, XmlParser::PARSE_XML, String::ENC_NONE);
    document_.enable_errors();
  }
  // A parse error, an unclosed element and a missing root all lead to a new, empty record.
  const uint32_t root = document_.is_ok() && complete() ? find_root() : XmlParser::kNoNode;
  if (root == XmlParser::kNoNode) {
    start_anew();
    return document_.is_ok();
  }
  // Only the root stays at the top: save writes the declaration again, and
  // blank text around it would grow with every save.
  for (uint32_t i = document_.get_node(0).nb_children(); i-- > 0;) {
    // Counting down keeps the indexes still to come valid, as a deletion only shifts the children
    // behind it.
    const uint32_t child = document_.get_node(0).child(i);
    if (child != root) document_.delete_node(child, false);
  }
  const XmlNode& root_node = document_.get_node(root);
  for (uint32_t i = 0; i < root_node.nb_children(); ++i) {
    const uint32_t child = root_node.child(i);
    if (!document_.get_node(child).is_element()) continue;
    String id;
    document_.find_attribute(child, String("id", String::ENC_UTF8), id, true);
    // emplace keeps the first entry, so of two items with the same id the later one is not
    // indexed.
    items_.emplace(key_of(id), child);
  }
  return document_.is_ok();
}

bool BuildParameters::complete() const {
  for (uint32_t n = 0; n < document_.nb_nodes(); ++n) {
    const XmlNode& node = document_.get_node(n);
    if (node.is_element() && !node.closed) return false;
  }
  return true;
}

void BuildParameters::start_anew() {
  document_.reset();
  items_.clear();
  (void)document_.add_child(0, element_named(kRootName), true);
}

uint32_t BuildParameters::find_root() const {
  const XmlNode& top = document_.get_node(0);
  for (uint32_t i = 0; i < top.nb_children(); ++i) {
    const uint32_t child = top.child(i);
    if (has_name(document_.get_node(child), kRootName)) return child;
  }
  return XmlParser::kNoNode;
}

uint32_t BuildParameters::step_node(uint32_t item, uint32_t k) const {
  const XmlNode& node = document_.get_node(item);
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t child = node.child(i);
    if (!document_.get_node(child).is_element()) continue;
    // Only elements count: with children text, A, text, B and k = 1, A lowers k to 0 and B is
    // returned.
    if (k-- == 0) return child;
  }
  return XmlParser::kNoNode;
}

bool BuildParameters::get_step(const String& id, uint32_t k, String& out) const {
  out = String();
  const auto found = items_.find(key_of(id));
  if (found == items_.end()) return false;
  const uint32_t step = step_node(found->second, k);
  if (step == XmlParser::kNoNode) return false;
  document_.get_full_content(step, out, true, String::ENC_UTF8);
  return true;
}

bool BuildParameters::record_step(const String& id, uint32_t k, const XmlParser& work,
                                  uint32_t step) {
  auto found = items_.find(key_of(id));
  if (found == items_.end()) {
    uint32_t root = find_root();
    // After save the tree has no root, so a new one is made before the item is added.
    if (root == XmlParser::kNoNode) {
      start_anew();
      root = find_root();
    }
    const uint32_t item = document_.add_child(root, element_named(kItemName), true);
    if (item == XmlParser::kNoNode ||
        !document_.set_attribute(item, String("id", String::ENC_UTF8), id, true))
      return false;
    found = items_.emplace(key_of(id), item).first;
  }
  // Steps have to be recorded in rising order: with two steps present, k = 5 appends the copy as
  // the third, found later under k = 2. The index holds item nodes only, so replacing a step
  // leaves it valid.
  const uint32_t recorded = step_node(found->second, k);
  const uint32_t copy =
      recorded == XmlParser::kNoNode
          ? document_.insert_external_nodes(found->second, step, work, false, XmlParser::kNoNode)
          : document_.replace_node(recorded, step, work, false);
  return copy != XmlParser::kNoNode && document_.is_ok();
}

void BuildParameters::save() {
  if (!path_.is_empty())
    document_.write_file(path_, 0, String::ENC_UTF8, String(kDeclaration, String::ENC_UTF8));
  document_.reset();
  items_.clear();
  // With the path gone, a second save writes nothing.
  path_ = String();
}
