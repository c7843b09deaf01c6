// web-boxes -lines: the records of a text box that lies in a ruby
// annotation or carries emphasis marks.
#pragma once

#include <string>

namespace WebCore {
class InlineTextBox;
class RenderText;
}  // namespace WebCore

// Appends "ruby\tINDEX\tSTART\tLEN\tX\tY\tW\tH\n" when the text lies in a
// ruby annotation, and "mark\t..." with the rectangle of the marks' row
// (absolute, beside the box on the marks' side) when it has emphasis marks.
void f_append_ruby_and_mark_lines(std::string& out, const WebCore::RenderText& text,
                                  const WebCore::InlineTextBox& box, int index, unsigned start,
                                  unsigned length);
