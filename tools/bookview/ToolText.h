// How bookview prints a text field: "-" for none or empty, and \t, \n and
// \\ escaped so that a record stays on one tab-separated line.
#pragma once

#include <string>

namespace bookview {

inline std::string escaped(const char* text) {
  if (!text || !*text) return "-";
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\t')
      out += "\\t";
    else if (*c == '\n')
      out += "\\n";
    else if (*c == '\\')
      out += "\\\\";
    else
      out += *c;
  }
  return out;
}

}  // namespace bookview
