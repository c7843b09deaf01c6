/*
 * Builds tab-separated output: f_tool_field escapes one value, while f_tool_line joins its fields
 * as they stand, so values that may hold tabs or line feeds must be escaped first.
 */
#include "ToolField.h"

#include <cstdio>

std::string f_tool_field(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

void f_tool_line(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) {
    if (!out.empty()) out += '\t';
    out += f;
  }
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
}
