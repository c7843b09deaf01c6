#include "converter/css/CssNode.h"

CssNode::CssNode(const CssNode& other) : path(other.path), classes(other.classes) {
  path.select_all();
  (void)rules.copy(other.rules);  // a copy cannot report: out of memory leaves it incomplete
}

CssNode& CssNode::operator=(const CssNode& other) {
  if (this == &other) return *this;
  path = other.path;
  path.select_all();
  (void)rules.copy(other.rules);  // a copy cannot report: out of memory leaves it incomplete
  classes = other.classes;
  return *this;
}

int CssNode::compare(const CssNode& other) const {
  // Paths compare exactly: "Style.css" and "style.css" are two sheets.
  return path.c_compare(other.path, false, true);
}
