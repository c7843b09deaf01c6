/*
 * Finds the references in style sheets and markup and reports each as its text in the file with
 * its byte offset there. Both collect_references methods begin with load, which sets text_offset,
 * the number of file bytes ahead of the text; every reported position includes it. Style sheets go
 * straight to f_scan_css_references, while markup is parsed into nodes and calls the same scan for
 * its style attributes and style elements. The offsets have to be exact, because rewrite_file
 * later replaces bytes at them.
 */
#include "converter/pipeline/SourceAdderHelper.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "Foundation/XmlParser.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssText.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/IndexListener.h"
#include "converter/pipeline/MediaText.h"

using namespace media_internal;

namespace {

constexpr int32_t kPreferredCodePage = 1252;

// The list can be generous: add_reference drops a value that does not lead to a non-empty file.
const char* const kReferenceAttributes[] = {"src",      "href",    "data",   "cite",   "codebase",
                                            "longdesc", "profile", "action", "usemap", "poster"};

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// An empty needle, or a start too near the end, finds nothing.
size_t find_nocase(const std::string& text, const std::string& needle, size_t from) {
  if (needle.empty() || text.size() < needle.size()) return std::string::npos;
  for (size_t at = from; at + needle.size() <= text.size(); ++at)
    if (equals_nocase(std::string_view(text).substr(at, needle.size()), needle)) return at;
  return std::string::npos;
}

// The Western encoding is only a carrier for the CSS functions: the bytes may be in another
// encoding, and string_bytes takes them back out.
String bytes_string(const std::string& bytes) {
  String out;
  out.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_WESTERN);
  out.select_all();
  return out;
}

// Gives the bytes of the selection, not of the whole string; its end is cut to the string's
// length, and an empty selection gives an empty result.
std::string string_bytes(const String& s) {
  if (s.get_buffer() == nullptr) return std::string();
  const uint32_t start = s.get_selection_start();
  const uint32_t end = s.get_selection_end() < s.nb_bytes() ? s.get_selection_end() : s.nb_bytes();
  if (start >= end) return std::string();
  return std::string(reinterpret_cast<const char*>(s.get_buffer()) + start, end - start);
}

}  // namespace

// Reads the file twice, as raw bytes and as a String, and accepts it only if the String's bytes
// appear to be the tail of the file. Otherwise offsets in the text would not be offsets in the
// file.
bool SourceAdderHelper::load(const String& path, String& text, std::string& file) {
  // A folder opens as a stream but throws on its first read.
  struct stat info {};
  if (::stat(utf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::ifstream in(utf8(path), std::ios::binary);
  if (!in) return false;
  file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  text.disable_errors();
  if (!text.load(path)) return false;
  if (text.nb_bytes() > file.size()) return false;
  // A file of 103 bytes whose text has 100 gives 3, the length of a UTF-8 byte order mark.
  text_offset = static_cast<int32_t>(file.size() - text.nb_bytes());
  // Up to six bytes are compared, fewer for a shorter text; an empty text passes.
  const uint32_t check = text.nb_bytes() < 6 ? text.nb_bytes() : 6;
  if (check > 0 && file.compare(static_cast<size_t>(text_offset), check,
                                reinterpret_cast<const char*>(text.get_buffer()), check) != 0)
    return false;
  text.select_all();
  return true;
}

// base is the offset of text in its file, so a style attribute inside a page reports positions in
// the page.
void f_scan_css_references(const std::string& text, int32_t base,
                           std::vector<Url_position_pair>& out) {
  // url(...) tokens.
  for (size_t at = find_nocase(text, "url(", 0); at != std::string::npos;
       at = find_nocase(text, "url(", at + 4)) {
    size_t from = at + 4;
    while (from < text.size() && blank(text[from])) ++from;
    // Inner parentheses are counted, so "url(a(1).png)" gives "a(1).png". A token that is not
    // closed before the text ends is skipped.
    int depth = 1;
    size_t end = from;
    for (; end < text.size(); ++end) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')' && --depth == 0) break;
    }
    if (end >= text.size()) continue;
    String inner = bytes_string(text.substr(from, end - from));
    f_css_strip_quotes(inner, false);
    std::string value = string_bytes(inner);
    const size_t first = value.find_first_not_of(" \t\r\n\f");
    value = first == std::string::npos
                ? std::string()
                : value.substr(first, value.find_last_not_of(" \t\r\n\f") - first + 1);
    if (value.empty()) continue;
    // Quotes and blanks were removed, so the value's own place is searched for: in "url( 'a.png')"
    // it is 6, which with base 100 gives 106. A value that no longer occurs as written is dropped,
    // since it could not be replaced.
    const size_t found = text.find(value, at + 4);
    if (found != std::string::npos) out.push_back({value, base + static_cast<int32_t>(found)});
  }
  // @import with a url() token or a quoted string.
  for (size_t at = find_nocase(text, "@import", 0); at != std::string::npos;
       at = find_nocase(text, "@import", at + 7)) {
    // Built anew for each rule, so that one read does not depend on the selector the previous one
    // left.
    String work = bytes_string(text);
    StringSelector selector = work.get_selector();
    selector.cursor = static_cast<int32_t>(at + 6);
    work.set_selector(selector);
    StringSelector range;
    bool quoted = false;
    if (!f_css_read_url(work, &range, &quoted, nullptr)) continue;
    if (range.end <= range.start || range.end > text.size()) continue;
    String inner = bytes_string(text.substr(range.start, range.end - range.start));
    if (!f_css_unquote(inner)) {
      // An unquoted url() content is accepted as it stands.
      if (quoted) continue;
      inner = bytes_string(text.substr(range.start, range.end - range.start));
      inner.select_trim_blank();
    }
    const std::string value = string_bytes(inner);
    if (value.empty()) continue;
    const size_t found = text.find(value, range.start);
    // An @import with url() is found by both loops. The second report of the same position is
    // harmless, since add_reference records a position once.
    if (found != std::string::npos) out.push_back({value, base + static_cast<int32_t>(found)});
  }
}

bool CSSSourceAdderHelper::collect_references(const String& path,
                                              std::vector<Url_position_pair>& out,
                                              int32_t& code_page) {
  String text;
  std::string file;
  if (!load(path, text, file)) return false;
  CSSParser reader(0, nullptr, nullptr);
  const int32_t declared = reader.read_charset(text);
  // Without a declared charset the sheet is taken as code page 1252, the encoding rewritten paths
  // are then converted to.
  code_page = declared != -1 ? declared : kPreferredCodePage;
  // The raw bytes are scanned rather than the String, with text_offset as base, so positions count
  // from the start of the file.
  const std::string bytes = file.substr(static_cast<size_t>(text_offset));
  f_scan_css_references(bytes, text_offset, out);
  return true;
}

bool XMLSourceAdderHelper::collect_references(const String& path,
                                              std::vector<Url_position_pair>& out,
                                              int32_t& code_page) {
  ParsedString text;
  std::string file;
  if (!load(path, text, file)) return false;
  // Plain ASCII or no encoding says little about the file, so the markup is searched for one. This
  // comes before code_page is set, which decides how new paths are encoded.
  if (text.get_encoding() == String::ENC_ASCII7 || text.get_encoding() == String::ENC_NONE)
    XmlParser::find_encoding(text, XmlParser::MEDIA_MARKUP);
  code_page = text.get_encoding();
  text.select_all();
  scan_markup(text, out);
  return true;
}

void XMLSourceAdderHelper::scan_markup(const String& text, std::vector<Url_position_pair>& out) {
  const std::string bytes(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  HTMLStreamParser parser;
  f_set_parse_text(parser, text);
  parser.declare_structured_tag(String("style"));
  // Both elements are declared because their text is examined below: one holds CSS, the other a
  // file name.
  parser.declare_structured_tag(String("EmbeddedCover"));
  auto add = [&](const std::string& value, size_t at) {
    out.push_back({value, text_offset + static_cast<int32_t>(at)});
  };
  // Scans one node and its descendants.
  std::vector<uint32_t> stack;
  // Each round handles the nodes one parse step delivers, using an explicit stack instead of
  // recursion.
  while (f_parse_next_node(parser)) {
    const XmlNode& root = parser.get_node(0);
    for (uint32_t i = 0; i < root.nb_children(); ++i) stack.push_back(root.child(i));
    while (!stack.empty()) {
      const uint32_t n = stack.back();
      stack.pop_back();
      if (n >= parser.nb_nodes()) continue;
      const XmlNode& node = parser.get_node(n);
      // Pushed last to first, so that they are popped in document order.
      for (uint32_t i = node.nb_children(); i > 0; --i) stack.push_back(node.child(i - 1));
      const XmlNode& parent = parser.get_node(node.parent < parser.nb_nodes() ? node.parent : 0);
      const std::string parent_name = utf8(parent.text);
      if (node.type == XmlNode::NODE_ATTRIBUTE) {
        const std::string name = utf8(node.attr_name);
        const std::string value = string_bytes(node.text);
        if (value.empty()) continue;
        // The value as written, found behind the attribute's start.
        const size_t from = node.start < bytes.size() ? node.start : parent.start;
        const size_t at = bytes.find(value, from < bytes.size() ? from : 0);
        if (at == std::string::npos) continue;
        bool reference = false;
        for (const char* a : kReferenceAttributes) reference = reference || equals_nocase(name, a);
        if (reference) {
          // Only the part before "#" is reported: "x.html#p" gives "x.html", and the fragment
          // stays in the file behind the replaced bytes. A bare "#p" points into the same page and
          // is skipped.
          const std::string cut = value.substr(0, value.find('#'));
          if (!cut.empty()) add(cut, at);
        } else if (equals_nocase(name, "style")) {
          f_scan_css_references(value, text_offset + static_cast<int32_t>(at), out);
        }
      } else if (node.type == XmlNode::NODE_TEXT) {
        const std::string value = string_bytes(node.text);
        if (value.empty() || node.start >= bytes.size()) continue;
        // Text counts only inside two elements: style content is scanned as CSS, and EmbeddedCover
        // content is taken whole as a path.
        const size_t at = bytes.find(value, node.start);
        if (at == std::string::npos) continue;
        if (equals_nocase(parent_name, "style"))
          f_scan_css_references(value, text_offset + static_cast<int32_t>(at), out);
        else if (equals_nocase(parent_name, "EmbeddedCover"))
          add(value, at);
      }
    }
    // Only the top nodes of this step are tested. The flag is set and not cleared here, and
    // scan_pending passes it on to the packer.
    for (uint32_t i = 0; i < root.nb_children(); ++i) {
      const uint32_t top = root.child(i);
      if (top < parser.nb_nodes() && IndexListener::is_index_node(parser, parser.get_node(top)))
        index_markup = true;
    }
  }
}
