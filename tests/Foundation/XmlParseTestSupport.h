// Helpers of the markup parser tests: parse a text in a mode, describe a
// tree in one line, read the bytes of a String or a file.
//
// Tree description, children of the root separated by blanks:
//   element     name, then "!" when not closed or "/" when self-closed, then
//               "{children}" when it has children ("{}" for a closed
//               element without any)
//   attribute   @name='value'
//   text        'text'            (\n, \r, \t written as escapes)
//   comment     #'text'
//   end tag     /name
//   deleted     ~
// Texts are shown in UTF-8 whatever their encoding, so that trees parsed
// from different encodings compare equal.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "support/RunCommand.h"

namespace xmltest {

// The selected bytes of a String.
inline std::string text_of(const String& s) {
  const uint32_t start = s.get_selection_start();
  const uint32_t end = s.get_selection_end() < s.nb_bytes() ? s.get_selection_end() : s.nb_bytes();
  if (!s.get_buffer() || end <= start) return std::string();
  return std::string(s.to_charnz() + start, end - start);
}

// A String's whole text in UTF-8.
inline std::string utf8_of(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && !copy.is_empty()) copy.convert(String::ENC_UTF8);
  return text_of(copy);
}

inline std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

inline std::string describe_node(const XmlParser& parser, uint32_t n);

inline std::string describe_children(const XmlParser& parser, uint32_t n) {
  const XmlNode& node = parser.get_node(n);
  std::string out;
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    if (i) out += ' ';
    out += describe_node(parser, node.child(i));
  }
  return out;
}

inline std::string describe_node(const XmlParser& parser, uint32_t n) {
  const XmlNode& node = parser.get_node(n);
  switch (node.type) {
    case XmlNode::NODE_TEXT:
      return "'" + escaped(utf8_of(node.text)) + "'";
    case XmlNode::NODE_ATTRIBUTE:
      return "@" + utf8_of(node.attr_name) + "='" + escaped(utf8_of(node.text)) + "'";
    case XmlNode::NODE_COMMENT:
      return "#'" + escaped(utf8_of(node.text)) + "'";
    case XmlNode::NODE_END_TAG:
      return "/" + utf8_of(node.text);
    case XmlNode::NODE_ELEMENT: {
      std::string out = utf8_of(node.text);
      if (!node.closed)
        out += '!';
      else if (node.self_closed)
        out += '/';
      if (node.nb_children() > 0)
        out += "{" + describe_children(parser, n) + "}";
      else if (node.closed && !node.self_closed)
        out += "{}";
      return out;
    }
    case XmlNode::NODE_DELETED:
      return "~";
    default:
      return "?";
  }
}

// The whole tree below the root.
inline std::string describe(const XmlParser& parser) {
  return describe_children(parser, 0);
}

// Empties the parser's tree, sets the mode and parses markup (UTF-8) held
// in text from its start. Returns what parse returned.
inline bool parse_utf8(XmlParser& parser, ParsedString& text, const char* markup,
                       XmlParser::EParserMode mode) {
  parser.reset();
  parser.set_mode(mode);
  text.copy(markup, static_cast<uint32_t>(std::char_traits<char>::length(markup)),
            String::ENC_UTF8);
  text.reset();
  return parser.parse(text);
}

inline bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace xmltest
