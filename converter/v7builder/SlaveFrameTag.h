// A slave frame of the version-7 text stream, as the builder hands it to
// TavoGen::add_slave_frame.
//
// The Tag part: position.offset is the stream offset at the frame's tag,
// name_encoding the code page of the element's text, file the source
// document's path without its "#" part, absolute true; name is the frame's
// "name" attribute.
#pragma once

#include <cstdint>

#include "Foundation/XmlParser.h"
#include "Unicode/String.h"
#include "converter/pipeline/Tag.h"

class HtmlParser;

class SlaveFrameTag : public Tag {
 public:
  // The flag word: the device code in the low bits, OR 8 for auto breadth,
  // 0x100 scrolling, 0x200 user selection.
  uint16_t get_flags() const;
  // Left or right frames (display 1 or 2).
  bool is_side_frame() const;
  // The start tag that opens an inline frame's content, and "</body>", in
  // the frame's code page.
  void make_body_open(String& out) const;
  void make_body_close(String& out) const;
  // Attribute readers; false after a warning (14201-14204, 14209) naming
  // the source line.
  [[nodiscard]] bool parse_display(const String& value, uint32_t line);
  [[nodiscard]] bool parse_device(const String& value, uint32_t line);
  [[nodiscard]] bool parse_scrolling(const String& value, uint32_t line);
  [[nodiscard]] bool parse_breadth(const String& value, uint32_t line);
  [[nodiscard]] bool parse_user_selection(const String& value, uint32_t line);

  // top 0, left 1, right 2, bottom 3.
  int32_t display = 0;
  int32_t breadth = 0;
  // % 0, px or pt 1, em 2, * 3.
  int32_t breadth_unit = 0;
  // "auto", or a zero breadth on a top or bottom frame.
  bool breadth_auto = false;
  // pc or empty 0, pda 2, all 6, ua 20.
  uint16_t device = 0;
  String top_margin;
  String left_margin;
  String right_margin;
  String bottom_margin;
  bool scrolling = false;
  bool user_selection = false;
  // The "src" attribute; has_file is false when it is empty, and then the
  // content is the children of content_node in content_parser.
  String source;
  bool has_file = true;
  HtmlParser* content_parser = nullptr;
  uint32_t content_node = XmlParser::kNoNode;
};
