#include "converter/css/CssNode.h"

CssNode::CssNode(const CssNode& other) : path(other.path), classes(other.classes) {
  path.select_all();
  rules.copy(other.rules);
}

CssNode& CssNode::operator=(const CssNode& other) {
  if (this == &other) return *this;
  path = other.path;
  path.select_all();
  rules.copy(other.rules);
  classes = other.classes;
  return *this;
}

int CssNode::compare(const CssNode& other) const {
  // Paths compare exactly: "Style.css" and "style.css" are two sheets.
  return path.c_compare(other.path, false, true);
}
