/*
 * Builds a reduced copy of a parsed package document, edits it and serialises it. build places the
 * heads of the metadata and spine copies under node 0 of the copy, and copy_children then fills
 * each one from the source, asking keep_node about each candidate. From then on the source is no
 * longer needed: set_skeleton_id and add_meta find their places in the copy itself, and write
 * turns its current state into text. Nodes are passed around as indexes, and an index is valid in
 * one of the two trees only, so source and copy indexes must not be mixed.
 */
#include "converter/pipeline/EmbeddedPackage.h"

#include <string>
#include <utility>
#include <vector>

#include "Foundation/XmlNamespaceStack.h"
#include "converter/pipeline/MediaText.h"

using namespace media_internal;

namespace {

// Matched against the local name of elements with the prefix dc, ignoring case: dc:title is
// dropped, while a title without the prefix passes this rule.
const char* const kDublinCoreNames[] = {
    "Title",   "Language",  "Identifier",  "scheme", "ISBN",        "Creator", "Date",  "Publisher",
    "Subject", "BASICCode", "Contributor", "Rights", "Description", "Type",    "Source"};
// Matched against the local name of the direct children of x-metadata, whatever their prefix.
const char* const kXMetadataNames[] = {"DatabaseName",
                                       "DictionaryInLanguage",
                                       "DictionaryOutLanguage",
                                       "DefaultLookupIndex",
                                       "DefaultLookupKey",
                                       "DictionaryVeryShortName",
                                       "Imprint",
                                       "Review",
                                       "EmbeddedCover",
                                       "Adult",
                                       "SRP",
                                       "Currency",
                                       "HasReplicaView"};
// Matched against the value of a meta element's name attribute, wherever that element stands.
const char* const kMetaNames[] = {"fixed-layout",
                                  "book-type",
                                  "orientation-lock",
                                  "original-resolution",
                                  "zero-gutter",
                                  "zero-margin",
                                  "RegionMagnification",
                                  "region-mag",
                                  "page-progression-direction",
                                  "primary-writing-mode",
                                  "override-brevel-fonts"};

template <size_t N>
bool listed(const std::string& name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (equals_nocase(name, n)) return true;
  return false;
}

// Empty text is blank too. Other white space, such as a no-break space, counts as content.
bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The written name of a node: an attribute's name, an element's text.
std::string name_of(const XmlNode& node) {
  return utf8(node.type == XmlNode::NODE_ATTRIBUTE ? node.attr_name.get() : node.text);
}

// Splits at the first colon, so dc:Title gives Title, and a name without a colon is returned
// whole.
std::string local_of(const XmlNode& node) {
  const std::string name = name_of(node);
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string prefix_of(const XmlNode& node) {
  const std::string name = name_of(node);
  const size_t colon = name.find(':');
  return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

// An index past the end answers false, which lets keep_node pass a node's parent without checking
// it first.
bool element_named(const XmlParser& parser, uint32_t node, const char* name) {
  if (node >= parser.nb_nodes()) return false;
  const XmlNode& n = parser.get_node(node);
  return n.type == XmlNode::NODE_ELEMENT && equals_nocase(local_of(n), name);
}

// A namespace declaration: an attribute named "xmlns" or "xmlns:...".
bool declares_namespace(const XmlNode& node) {
  if (node.type != XmlNode::NODE_ATTRIBUTE) return false;
  const std::string name = name_of(node);
  return equals_nocase(name, "xmlns") || starts_with_nocase(name, "xmlns:");
}

// Copies a single node without its children. Trimming applies to the text field, which is the
// content of a text node and the value of an attribute; attribute names are copied unchanged.
uint32_t copy_one(XmlParser& target, const XmlParser& source, uint32_t node, uint32_t parent,
                  bool trim) {
  const XmlNode& from = source.get_node(node);
  XmlNode record;
  record.copy_plain_fields(from);
  if (trim) {
    const std::string text = trimmed(utf8(from.text));
    record.text = from_utf8(text);
  } else {
    record.text = from.text;
  }
  record.text.select_all();
  record.attr_name.copy_from(from.attr_name);
  return target.add_child(parent, record, true);
}

}  // namespace

uint32_t f_copy_node_tree(XmlParser& target, const XmlParser& source, uint32_t node,
                          uint32_t parent, bool with_children) {
  if (node >= source.nb_nodes()) return XmlParser::kNoNode;
  const uint32_t copy = copy_one(target, source, node, parent, false);
  if (copy == XmlParser::kNoNode || !with_children) return copy;
  const XmlNode& from = source.get_node(node);
  for (uint32_t i = 0; i < from.nb_children(); ++i) {
    const uint32_t child = from.child(i);
    if (child >= source.nb_nodes()) continue;
    const XmlNode& c = source.get_node(child);
    // Child elements are left out here, because copy_children has to put them through the drop
    // rules.
    const bool wanted = c.type == XmlNode::NODE_ATTRIBUTE || c.type == XmlNode::NODE_COMMENT ||
                        (c.type == XmlNode::NODE_TEXT && !blank(utf8(c.text)));
    if (wanted) copy_one(target, source, child, copy, false);
  }
  return copy;
}

bool EmbeddedPackage::load(HeaderCollection*, XmlParser& package) {
  metadata_ = XmlParser::kNoNode;
  x_metadata_ = XmlParser::kNoNode;
  dc_metadata_ = XmlParser::kNoNode;
  text_.empty();
  // The itemref index holds node indexes of the copy, so it is discarded here and built again on
  // demand.
  itemrefs_indexed_ = false;
  itemrefs_.clear();
  return build(package);
}

bool EmbeddedPackage::build(XmlParser& source) {
  // The bindings are copied by value, before any node is added to the copy.
  const XmlNamespaceStack* bindings = source.find_namespace_stack();
  XmlNamespaceStack* own = copy_.get_namespace_stack();
  if (bindings != nullptr && own != nullptr) *own = *bindings;

  // A node that cannot be made is the copy's own error, reported as raised.
  if (source.nb_nodes() > 1) (void)f_copy_node_tree(copy_, source, 1, 0, true);
  package_ = source.find_node(0, String("package"), 0);
  if (package_ == XmlParser::kNoNode) return false;
  // The encoding found here is the one write serialises with; an element without a definite
  // encoding falls back to UTF-8.
  encoding_ = source.get_node(package_).text.get_encoding();
  if (encoding_ == String::ENC_NONE || encoding_ == String::ENC_SYSTEM)
    encoding_ = String::ENC_UTF8;
  metadata_ = source.find_node(package_, String("metadata"), 0);
  if (metadata_ == XmlParser::kNoNode) return false;
  x_metadata_ = source.find_node(metadata_, String("x-metadata"), 0);
  dc_metadata_ = source.find_node(metadata_, String("dc-metadata"), 0);

  bool declares = false;
  const XmlNode& metadata = source.get_node(metadata_);
  for (uint32_t i = 0; i < metadata.nb_children() && !declares; ++i)
    declares = metadata.child(i) < source.nb_nodes() &&
               declares_namespace(source.get_node(metadata.child(i)));
  uint32_t metadata_copy = XmlParser::kNoNode;
  // With a declaration of its own, metadata heads the copy itself and takes over what it lacks
  // from package. Without one, the package element is copied with its attributes and renamed: a
  // package with xmlns and version around a plain metadata gives a metadata element with that
  // xmlns and version.
  if (declares) {
    metadata_copy = f_copy_node_tree(copy_, source, metadata_, 0, true);
    if (metadata_copy != XmlParser::kNoNode) copy_namespaces(source, metadata_copy);
  } else {
    // The package element's own declarations travel with it.
    metadata_copy = f_copy_node_tree(copy_, source, package_, 0, true);
    if (metadata_copy != XmlParser::kNoNode) {
      copy_.get_node(metadata_copy).text = String("metadata", String::ENC_UTF8);
      copy_.get_node(metadata_copy).text.select_all();
    }
  }
  if (metadata_copy != XmlParser::kNoNode) copy_children(source, metadata_, metadata_copy);

  // The spine is optional: without it load still succeeds, and set_skeleton_id later finds nothing
  // to mark.
  spine_ = source.find_node(package_, String("spine"), 0);
  if (spine_ != XmlParser::kNoNode) {
    const uint32_t spine_copy = f_copy_node_tree(copy_, source, spine_, 0, true);
    if (spine_copy != XmlParser::kNoNode) copy_children(source, spine_, spine_copy);
  }
  return true;
}

void EmbeddedPackage::copy_namespaces(const XmlParser& source, uint32_t metadata_copy) {
  std::vector<std::string> declared;
  const XmlNode& metadata = source.get_node(metadata_);
  for (uint32_t i = 0; i < metadata.nb_children(); ++i) {
    const uint32_t child = metadata.child(i);
    if (child < source.nb_nodes() && declares_namespace(source.get_node(child)))
      declared.push_back(fold(name_of(source.get_node(child))));
  }
  const XmlNode& package = source.get_node(package_);
  for (uint32_t i = 0; i < package.nb_children(); ++i) {
    const uint32_t child = package.child(i);
    if (child >= source.nb_nodes()) continue;
    const XmlNode& node = source.get_node(child);
    if (!declares_namespace(node)) continue;
    // A declaration on metadata wins over the one of the same name on package, as the inner scope
    // does in XML. If both declare xmlns:dc and package also declares xmlns:opf, only xmlns:opf is
    // added; adding both would repeat an attribute.
    bool known = false;
    for (const std::string& name : declared) known = known || name == fold(name_of(node));
    if (!known) copy_one(copy_, source, child, metadata_copy, false);
  }
}

// Judges a node by itself and its parent. Descendants need no test of their own when a node is
// dropped, since copy_children never goes below it.
bool EmbeddedPackage::keep_node(const XmlParser& source, uint32_t node) {
  if (node >= source.nb_nodes()) return false;
  const XmlNode& n = source.get_node(node);
  const uint32_t parent = n.parent;
  const bool element = n.type == XmlNode::NODE_ELEMENT;
  if (element &&
      (element_named(source, parent, "dc-metadata") || element_named(source, parent, "metadata")) &&
      equals_nocase(prefix_of(n), "dc") && listed(local_of(n), kDublinCoreNames))
    return false;
  if (element && element_named(source, parent, "x-metadata") &&
      listed(local_of(n), kXMetadataNames))
    return false;
  if (element && equals_nocase(local_of(n), "meta")) {
    String name;
    // A meta element without a name attribute is kept.
    if (source.find_attribute(node, String("name"), name, true) && listed(utf8(name), kMetaNames))
      return false;
  }
  // A skelid from the source must go, because set_skeleton_id passes over itemrefs that have one
  // and the old number would stay.
  if (n.type == XmlNode::NODE_ATTRIBUTE && equals_nocase(local_of(n), "skelid") &&
      element_named(source, parent, "itemref"))
    return false;
  // Drops attributes and text alike, so a language element that passes the rules above is copied
  // empty.
  if (element_named(source, parent, "language")) return false;
  return true;
}

// Walks with an explicit stack of source and copy index pairs, so deep nesting does not use up the
// call stack. The children of a node are all appended before any of them is visited, so their
// order is kept although the last one pushed is visited first.
void EmbeddedPackage::copy_children(const XmlParser& source, uint32_t node, uint32_t copy) {
  std::vector<std::pair<uint32_t, uint32_t>> stack{{node, copy}};
  while (!stack.empty()) {
    const auto [from, to] = stack.back();
    stack.pop_back();
    const XmlNode& parent = source.get_node(from);
    // build has already given the heads of these two copies their attributes; copying them here
    // would add more.
    const bool own_attributes_copied =
        element_named(source, from, "metadata") || element_named(source, from, "spine");
    for (uint32_t i = 0; i < parent.nb_children(); ++i) {
      const uint32_t child = parent.child(i);
      if (child >= source.nb_nodes()) continue;
      const XmlNode& c = source.get_node(child);
      if (c.type == XmlNode::NODE_DELETED || c.type == XmlNode::NODE_END_TAG) continue;
      if (c.type == XmlNode::NODE_TEXT && blank(utf8(c.text))) continue;
      if (c.type == XmlNode::NODE_ATTRIBUTE && own_attributes_copied) continue;
      if (!keep_node(source, child)) continue;
      // Text and attribute values lose their outer white space here, unlike in the heads made by
      // f_copy_node_tree.
      const uint32_t made = copy_one(copy_, source, child, to, true);
      if (made != XmlParser::kNoNode) stack.emplace_back(child, made);
    }
  }
}

void EmbeddedPackage::index_itemrefs() {
  // Set before the search, so that a copy without a spine is not searched again at each call.
  itemrefs_indexed_ = true;
  itemrefs_.clear();
  spine_copy_ = copy_.find_node(0, String("spine"), 0);
  if (spine_copy_ == XmlParser::kNoNode) return;
  const XmlNode& node = copy_.get_node(spine_copy_);
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t child = node.child(i);
    if (!element_named(copy_, child, "itemref")) continue;
    String idref;
    if (!copy_.find_attribute(child, String("idref"), idref, true)) continue;
    // Ids that differ in case share a list: Ch1 and ch1 are both filed under ch1, in spine order.
    itemrefs_[fold(utf8(idref))].nodes.push_back(child);
  }
}

// Repeated ids are served in turn. With itemrefs ch1, ch2, ch1, a first call for ch1 marks the
// first itemref, a second call the third, and a further call changes nothing. An unknown id is no
// error.
bool EmbeddedPackage::set_skeleton_id(const String& id, int32_t skeleton) {
  if (!itemrefs_indexed_) index_itemrefs();
  if (spine_copy_ == XmlParser::kNoNode) return true;
  const auto found = itemrefs_.find(fold(utf8(id)));
  if (found == itemrefs_.end()) return true;
  Itemrefs& list = found->second;
  // Itemrefs that have a skelid keep it: the cursor never goes back.
  for (; list.next < list.nodes.size(); ++list.next) {
    const uint32_t child = list.nodes[list.next];
    if (copy_.find_attribute_node(child, String("skelid")) != XmlParser::kNoNode) continue;
    copy_.set_attribute(child, String("skelid"), from_utf8(std::to_string(skeleton)), false);
    // The return skips the loop's own increment, so the cursor is moved past the marked itemref
    // here.
    ++list.next;
    return true;
  }
  return true;
}

// A copy without metadata, or a node that cannot be added, leaves the document as it is and still
// answers true.
bool EmbeddedPackage::add_meta(const String& name, const String& content) {
  const uint32_t metadata = copy_.find_node(0, String("metadata"), 0);
  if (metadata == XmlParser::kNoNode) return true;
  XmlNode meta;
  meta.type = XmlNode::NODE_ELEMENT;
  meta.text = String("meta", String::ENC_UTF8);
  meta.text.select_all();
  // The element gets no content, so it is marked as closed within its own tag.
  meta.closed = true;
  meta.self_closed = true;
  const uint32_t made = copy_.add_child(metadata, meta, true);
  if (made == XmlParser::kNoNode) return true;
  copy_.set_attribute(made, String("name"), name, true);
  copy_.set_attribute(made, String("content"), content, true);
  return true;
}

uint32_t EmbeddedPackage::write(String& out) {
  // Emptied first, so that a repeated call returns the current document alone and not appended to
  // the previous text.
  text_.empty();
  copy_.write_string(text_, 0, encoding_, String());
  text_.select_all();
  out = text_;
  out.select_all();
  return text_.nb_bytes();
}
