// The small package document that the version-8 output carries: the book's
// package metadata and spine, without what the container states elsewhere
// (Dublin Core items, the converter's x-metadata items, layout meta
// items), each spine item marked with the number of the skeleton built
// from it ("skelid"), plus meta items the build adds.
//
// Calling order: load once from the parsed package document, then
// set_skeleton_id and add_meta, then write (again when wanted). The copy
// holds copies of nodes, never references into the source tree.
// Thread safety: one thread (the version-8 parse thread, then the driver).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class HeaderCollection;

// Copies node of source under parent of target (as its last child): name,
// value and plain fields. With with_children, each direct child of node
// that is an attribute, a comment or a text that is not blank is copied
// the same way under the copy, without its own children. The new index, or
// XmlParser::kNoNode.
[[nodiscard]] uint32_t f_copy_node_tree(XmlParser& target, const XmlParser& source, uint32_t node,
                                        uint32_t parent, bool with_children);

class EmbeddedPackage {
 public:
  EmbeddedPackage() = default;
  EmbeddedPackage(const EmbeddedPackage&) = delete;
  EmbeddedPackage& operator=(const EmbeddedPackage&) = delete;

  // Builds the copy from a parsed package document (header is not used).
  // False when the source has no "package" element or no "metadata" under
  // it (the copy may then hold part of the tree).
  [[nodiscard]] bool load(HeaderCollection* header, XmlParser& package);
  // Marks the first itemref of the spine copy with that idref (ASCII case
  // ignored) and no skelid yet with skelid = the number. True.
  bool set_skeleton_id(const String& id, int32_t skeleton);
  // Appends an empty meta element (name, content) to the metadata copy.
  bool add_meta(const String& name, const String& content);
  // Serialises the copy into out; its length in bytes.
  uint32_t write(String& out);
  // Whether load keeps a node of source (the drop rules).
  static bool keep_node(const XmlParser& source, uint32_t node);

  const XmlParser& copy() const { return copy_; }

 private:
  [[nodiscard]] bool build(XmlParser& package);
  void copy_namespaces(const XmlParser& source, uint32_t metadata_copy);
  void copy_children(const XmlParser& source, uint32_t node, uint32_t copy);
  void index_itemrefs();

  // The spine copy's itemrefs by idref (ASCII lower case), in spine order,
  // with the first of each list that may still lack a skelid: built at the
  // first set_skeleton_id, so that marking every item takes linear time.
  struct Itemrefs {
    std::vector<uint32_t> nodes;
    size_t next = 0;
  };
  bool itemrefs_indexed_ = false;
  uint32_t spine_copy_ = XmlParser::kNoNode;
  std::unordered_map<std::string, Itemrefs> itemrefs_;

  String text_;
  uint32_t metadata_ = XmlParser::kNoNode;
  uint32_t x_metadata_ = XmlParser::kNoNode;
  uint32_t dc_metadata_ = XmlParser::kNoNode;
  uint32_t package_ = XmlParser::kNoNode;
  uint32_t spine_ = XmlParser::kNoNode;
  String::EEncoding encoding_ = String::ENC_UTF8;
  XmlParser copy_;
};
