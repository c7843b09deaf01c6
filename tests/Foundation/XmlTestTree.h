// Small helpers that build XmlParser trees node by node (no parsing), for
// the node store, editing, access and writer tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

namespace xmltest {

inline String str(const char* text) {
  return String(text, String::ENC_UTF8);
}

// Text of a String's selection as std::string (bytes as they are).
inline std::string bytes(const String& s) {
  const unsigned char* b = s.get_buffer();
  if (!b) return std::string();
  const uint32_t end = s.get_selection_end() < s.nb_bytes() ? s.get_selection_end() : s.nb_bytes();
  if (s.get_selection_start() >= end) return std::string();
  return std::string(reinterpret_cast<const char*>(b) + s.get_selection_start(),
                     end - s.get_selection_start());
}
inline std::string all_bytes(const String& s) {
  const unsigned char* b = s.get_buffer();
  return b ? std::string(reinterpret_cast<const char*>(b), s.nb_bytes()) : std::string();
}

inline uint32_t add(XmlParser& p, uint32_t parent, XmlNode::ENodeType type, const char* text,
                    const char* name = nullptr) {
  XmlNode n;
  n.type = type;
  n.text = str(text);
  if (name) n.attr_name = str(name);
  return p.add_child(parent, n, true);
}

// A closed element (written with an end tag).
inline uint32_t elem(XmlParser& p, uint32_t parent, const char* name) {
  const uint32_t e = add(p, parent, XmlNode::NODE_ELEMENT, name);
  p.get_node(e).closed = true;
  return e;
}
// An element as a start tag without end tag (unclosed).
inline uint32_t open_elem(XmlParser& p, uint32_t parent, const char* name) {
  return add(p, parent, XmlNode::NODE_ELEMENT, name);
}
// An element written "<name/>".
inline uint32_t empty_elem(XmlParser& p, uint32_t parent, const char* name) {
  const uint32_t e = elem(p, parent, name);
  p.get_node(e).self_closed = true;
  return e;
}
inline uint32_t text(XmlParser& p, uint32_t parent, const char* t) {
  return add(p, parent, XmlNode::NODE_TEXT, t);
}
inline uint32_t attr(XmlParser& p, uint32_t parent, const char* name, const char* value) {
  return add(p, parent, XmlNode::NODE_ATTRIBUTE, value, name);
}
inline uint32_t comment(XmlParser& p, uint32_t parent, const char* raw) {
  return add(p, parent, XmlNode::NODE_COMMENT, raw);
}

// Child indexes of a node, in order.
inline std::vector<uint32_t> kids(const XmlParser& p, uint32_t node) {
  std::vector<uint32_t> out;
  const XmlNode& n = p.get_node(node);
  for (uint32_t i = 0; i < n.nb_children(); ++i) out.push_back(n.child(i));
  return out;
}

// The tree written with no flags, as bytes.
inline std::string markup(XmlParser& p, uint32_t flags = 0) {
  String out;
  p.write_string(out, flags, String::ENC_UTF8, String());
  return all_bytes(out);
}

// A chain of depth elements, each the only child of the one before, under
// the root; returns the innermost.
inline uint32_t chain(XmlParser& p, uint32_t depth) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < depth; ++i) at = elem(p, at, "d");
  return at;
}

}  // namespace xmltest
