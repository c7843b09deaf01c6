// The reader of an EPUB's container document.
#include "converter/importers/EpubContainerParser.h"

namespace {

// The first element child of node whose name (without prefix) is name,
// ASCII case ignored; kNoNode when none.
uint32_t first_child_element(const XmlParser& parser, uint32_t node, const String& name) {
  const XmlNode& parent = parser.get_node(node);
  for (uint32_t i = 0; i < parent.nb_children(); ++i) {
    const uint32_t c = parent.child(i);
    if (c >= parser.nb_nodes() || !parser.get_node(c).is_element()) continue;
    if (parser.has_local_name(c, name)) return c;
  }
  return XmlParser::kNoNode;
}

}  // namespace

EpubContainerParser::EpubContainerParser(const String& path) {
  load(path, PARSE_XML, String::ENC_NONE);
}

bool EpubContainerParser::find_root_file(String& out) {
  // An empty tree has no node 0, and the search below starts from that node.
  if (nb_nodes() == 0) return false;
  static const String container_name("container");
  static const String rootfiles_name("rootfiles");
  static const String rootfile_name("rootfile");
  static const String media_type_name("media-type");
  static const String full_path_name("full-path");
  static const String package_type("application/oebps-package+xml");
  // Node 0 is only the starting parent: container is looked for among its children, rootfiles
  // among the children of container, and the rootfile elements one level below that. An element at
  // another depth is not found.
  const uint32_t container = first_child_element(*this, 0, container_name);
  if (container == kNoNode) return false;
  const uint32_t rootfiles = first_child_element(*this, container, rootfiles_name);
  if (rootfiles == kNoNode) return false;
  const XmlNode& list = get_node(rootfiles);
  for (uint32_t i = 0; i < list.nb_children(); ++i) {
    const uint32_t c = list.child(i);
    // Text between the elements, and children with another name, are passed over here, so the
    // index i counts children and not rootfiles.
    if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, rootfile_name)) continue;
    String type;
    // A rootfile with no media type or another one does not end the search: with a PDF rendition
    // listed first and the package document second, the second one supplies the path.
    if (!find_attribute(c, media_type_name, type, true) || !(type == package_type)) continue;
    return find_attribute(c, full_path_name, out, true);
  }
  return false;
}
