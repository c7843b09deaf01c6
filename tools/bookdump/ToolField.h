// One field of a tool's tab-separated line: backslash, tab and line feed
// written as \\, \t and \n, every other byte as it is. Shared by bookdump
// and bookdump-conv.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

std::string f_tool_field(std::string_view text);
// Writes the fields, tab-separated, and a line feed on standard output.
void f_tool_line(std::initializer_list<std::string> fields);
