// Visitors that HtmlParser::apply_operation walks over a subtree: the
// MathML finder and the soft-hyphen remover.
//
// Thread safety: an operation belongs to one walk on one thread.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class XmlParser;

class NodeOperation {
 public:
  virtual ~NodeOperation() = default;
  // Visits one node; false ends the walk.
  virtual bool apply(XmlParser& parser, uint32_t node) = 0;
};

// Stops at the first "math" or "mrow" element, keeping its name.
class FindMathmlOperation : public NodeOperation {
 public:
  bool apply(XmlParser& parser, uint32_t node) override;

  bool found = false;
  String name;
};

// Removes soft hyphens from a text node: the character U+00AD, and every
// character reference of at most 10 bytes whose decoded text begins with
// it ("&shy;", "&#173;", ...). Other nodes are left alone; the walk always
// goes on. The text is replaced only when something was removed.
class RemoveSofthyphenOperation : public NodeOperation {
 public:
  bool apply(XmlParser& parser, uint32_t node) override;
  // The same on a text alone; true when something was removed.
  static bool remove_soft_hyphens(String& text);
};
