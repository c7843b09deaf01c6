#include "converter/css/CssNode.h"

#include "Foundation/Memory.h"

CssNode::CssNode(const CssNode& other) {
  *this = other;
}

CssNode& CssNode::operator=(const CssNode& other) {
  if (this == &other) return *this;
  // A path, list or rule that could not be copied whole marks the copy.
  const RefusedAllocationWatch watch;
  path = other.path;
  path.select_all();
  const bool copied = rules.copy(other.rules);
  classes = other.classes;
  whole = other.whole && copied && !watch.any_refused();
  return *this;
}

int CssNode::compare(const CssNode& other) const {
  // Paths compare exactly: "Style.css" and "style.css" are two sheets.
  return path.c_compare(other.path, false, true);
}
