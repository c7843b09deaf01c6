// A field of the package subcommands' lines: a text of the package reader
// in UTF-8, escaped as f_tool_field escapes it.
#pragma once

#include <string>

#include "../ToolField.h"
#include "converter/driver/OPFText.h"

inline std::string opf_field(const String& text) {
  return f_tool_field(opf_text::utf8(text));
}
