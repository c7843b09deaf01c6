// bookdump xmltext FILE
//
// Loads and parses a markup file (encoding detected from the file, full XML
// parse) and prints its text content in UTF-8: the character data of every
// text node inside an element, in document order, followed by one line
// feed. The tree keeps text in markup form; this command turns it into the
// characters a reader of the XML document sees:
//   - line ends: CR LF and a lone CR become LF (before anything else, so a
//     carriage return written as a character reference stays);
//   - a CDATA section gives its content as it stands, without its markers;
//   - other text has its references decoded: the XML names (lt, gt, amp,
//     quot, apos), the HTML entity names, and numeric references;
//   - comments, declarations, processing instructions and attribute values
//     are not text; blanks outside the document element are not either.
// A file that cannot be read, and one that is not markup (the parser
// records an error, or finds no element at all), fail with exit code 1 and
// one line on standard error, "bookdump xmltext: FILE: WHY", the parser's
// error given with its number and its text. The parser repairs markup that
// is not well-formed (an end tag that skips open elements, say) and the
// text of the repaired tree is printed.
#include <cstdio>
#include <cstring>
#include <string>

#include "Foundation/XmlParser.h"
#include "Subcommands.h"
#include "ToolSupport.h"
#include "Unicode/ErrorMessages.h"
#include "Unicode/Escaping.h"

namespace {

constexpr const char kCDataOpen[] = "<![CDATA[";
constexpr const char kCDataClose[] = "]]>";

// CR LF and lone CR become LF, in place (UTF-8 bytes).
void normalize_line_ends(String& text) {
  unsigned char* b = text.to_bytes();
  const uint32_t n = text.nb_bytes();
  uint32_t out = 0;
  for (uint32_t i = 0; b && i < n; ++i) {
    if (b[i] == '\r') {
      b[out++] = '\n';
      if (i + 1 < n && b[i + 1] == '\n') ++i;
    } else {
      b[out++] = b[i];
    }
  }
  if (out < n) text.get_byte_range(0, out);
  text.select_all();
}

// A UTF-8 text that decoding leaves as it stands: no carriage return, no
// reference (decoding only acts at an "&") and no CDATA section.
bool is_plain_utf8(const String& text) {
  if (text.get_encoding() != String::ENC_UTF8) return false;
  const unsigned char* b = text.get_buffer();
  const uint32_t from = text.get_selection_start();
  const uint32_t n = text.get_selection_end() - from;
  if (!b || n == 0) return n == 0;
  b += from;
  if (std::memchr(b, '&', n) || std::memchr(b, '\r', n)) return false;
  const uint32_t open = sizeof kCDataOpen - 1;
  return !(n >= open && std::memcmp(b, kCDataOpen, open) == 0);
}

// Writes the character data of one text node, held in markup form.
bool print_text_node(const String& stored) {
  if (is_plain_utf8(stored)) {
    const uint32_t from = stored.get_selection_start();
    const uint32_t n = stored.get_selection_end() - from;
    if (n > 0) std::fwrite(stored.get_buffer() + from, 1, n, stdout);
    return true;
  }
  String text(stored);
  if (text.get_encoding() != String::ENC_UTF8 && !text.convert(String::ENC_UTF8)) return false;
  normalize_line_ends(text);
  const char* bytes = text.to_charnz();
  uint32_t n = text.nb_bytes();
  const uint32_t open = sizeof kCDataOpen - 1;
  const uint32_t close = sizeof kCDataClose - 1;
  if (n >= open && std::memcmp(bytes, kCDataOpen, open) == 0) {
    // An unterminated section runs to the end of the text.
    if (n >= open + close && std::memcmp(bytes + n - close, kCDataClose, close) == 0) n -= close;
    std::fwrite(bytes + open, 1, n - open, stdout);
    return true;
  }
  String decoded;
  f_html_entities_code(text, decoded, false);
  if (decoded.nb_bytes() > 0) std::fwrite(decoded.to_charnz(), 1, decoded.nb_bytes(), stdout);
  return true;
}

// The text of a parser error without its category ("Error(parsing): ").
std::string describe_error(int32_t code) {
  const char* text = code > 0 && code < kErrorTextCount ? kgErrorTexts[code] : nullptr;
  if (text == nullptr) return "the parser stopped";
  const char* colon = std::strstr(text, "): ");
  return colon != nullptr ? colon + 3 : text;
}

}  // namespace

int bookdump_xmltext(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump xmltext FILE\n");
    return 2;
  }
  if (!f_check_input_file("xmltext", argv[0])) return 1;
  // The tree is left to the operating system at exit: freeing a large tree
  // record by record costs a sixth of the run. It stays reachable from
  // here, so leak checkers do not count it.
  static XmlParser& parser = *new XmlParser;
  if (parser.load(String(argv[0]), XmlParser::PARSE_XML, String::ENC_NONE) == String::ENC_NONE)
    return f_tool_fail("xmltext", argv[0], "cannot be loaded");
  if (parser.get_error() != 0)
    return f_tool_fail("xmltext", argv[0], "not markup the parser can read: %s (parser error %d)",
                       describe_error(parser.get_error()).c_str(),
                       static_cast<int>(parser.get_error()));
  XmlParser::Iterator probe;
  if (parser.first_subnode(probe, true, 0, XmlNode::NODE_ELEMENT) == XmlParser::kNoNode)
    return f_tool_fail("xmltext", argv[0], "not markup: no element found");
  XmlParser::Iterator it;
  for (uint32_t n = parser.first_subnode(it, true, 0, XmlNode::NODE_TEXT); n != XmlParser::kNoNode;
       n = it.get_next_node(true, XmlNode::NODE_TEXT)) {
    const XmlNode& node = parser.get_node(n);
    if (node.parent == 0) continue;
    if (!print_text_node(node.text))
      return f_tool_fail("xmltext", argv[0], "text that cannot be converted to UTF-8");
  }
  std::putchar('\n');
  return std::fflush(stdout) == 0 ? 0 : 1;
}
