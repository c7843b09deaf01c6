// The stream functions over an HTMLStreamParser.
//
// Stream mode reads one unit per parse call: a start tag with its
// attributes, a run of text, an end tag (an end-tag node), a comment, or a
// structured element whole. f_parse_next_node empties the store first, so
// the store never holds more than one step.
#include "converter/pipeline/HTMLStreamParser.h"

#include "Foundation/XmlOutput.h"

namespace {

HTMLStreamParser* as_stream(XmlParser& parser) {
  return dynamic_cast<HTMLStreamParser*>(&parser);
}

// Byte length of one ASCII character in the code page (two in UTF-16).
uint32_t ascii_width(int32_t code_page) {
  return code_page == String::ENC_UTF16 ? 2u : 1u;
}

void let_go(HTMLStreamParser& stream) {
  // The buffer is the caller's: forget it without freeing it.
  if (stream.text_shared) stream.pending_text.nullify();
  stream.text_shared = false;
}

void take_text(HTMLStreamParser& stream, const String& text) {
  let_go(stream);
  // String copies the selected bytes: the pending text is the selection,
  // read from its start.
  stream.pending_text.copy(text);
  stream.pending_text.select_all();
  stream.pending_text.reset();
  stream.pending_text.select_all();
}

}  // namespace

HTMLStreamParser::~HTMLStreamParser() {
  let_go(*this);
}

void f_set_parse_text(XmlParser& parser, const String& text) {
  HTMLStreamParser* stream = as_stream(parser);
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  parser.delete_all_nodes();
  if (!stream) return;
  take_text(*stream, text);
  stream->code_page = text.get_encoding();
}

void f_set_parse_document(XmlParser& parser, const String& path, const String& text,
                          int32_t code_page) {
  HTMLStreamParser* stream = as_stream(parser);
  if (stream) stream->document_path = path;
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  parser.delete_all_nodes();
  if (!stream) return;
  take_text(*stream, text);
  stream->code_page = code_page;
}

void f_share_parse_document(XmlParser& parser, const String& path, const String& text,
                            int32_t code_page) {
  HTMLStreamParser* stream = as_stream(parser);
  const bool whole = text.get_buffer() != nullptr && text.get_selection_start() == 0 &&
                     text.get_selection_end() >= text.nb_bytes() && text.nb_bytes() > 0;
  if (stream == nullptr || !whole) {
    f_set_parse_document(parser, path, text, code_page);
    return;
  }
  stream->document_path = path;
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  parser.delete_all_nodes();
  let_go(*stream);
  stream->pending_text.attach(text);
  stream->text_shared = true;
  stream->pending_text.reset();
  stream->pending_text.select_all();
  stream->code_page = code_page;
}

void f_release_parse_text(XmlParser& parser) {
  HTMLStreamParser* stream = as_stream(parser);
  if (stream != nullptr) let_go(*stream);
}

bool f_parse_next_node(XmlParser& parser) {
  HTMLStreamParser* stream = as_stream(parser);
  parser.delete_all_nodes();
  if (!stream) return false;
  ParsedString& text = stream->pending_text;
  for (;;) {
    const bool consumed_nothing = parser.parse(text);
    if (parser.nb_nodes() > 1) return true;
    // Each call that made no node consumed at least one character, so
    // this ends at the end of the text.
    if (consumed_nothing || text.get_warning() == String::kWarnEndOfText) return false;
  }
}

bool f_get_element_source(XmlParser& parser, uint32_t element, String& out) {
  if (element >= parser.nb_nodes()) return false;
  const XmlNode& node = parser.get_node(element);
  if (!node.is_element() || node.nb_children() == 0) return false;
  HTMLStreamParser* stream = as_stream(parser);
  if (!stream) return parser.get_text_content(element, out, String::ENC_NONE, true);
  uint32_t first = XmlParser::kNoNode;
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (c < parser.nb_nodes() && !parser.get_node(c).is_attribute()) {
      first = c;
      break;
    }
  }
  if (first == XmlParser::kNoNode) return false;
  const uint32_t last = node.child(node.nb_children() - 1);
  const uint32_t width = ascii_width(stream->code_page);
  int64_t start = parser.get_node(first).start;
  if (parser.get_node(first).is_comment()) start -= width;
  int64_t end = last < parser.nb_nodes() ? parser.get_node(last).end : 0;
  if (last < parser.nb_nodes() && parser.get_node(last).is_comment()) end += width;
  ParsedString& text = stream->pending_text;
  if (start < 0) start = 0;
  if (end > text.nb_bytes()) end = text.nb_bytes();
  if (end < start) return false;
  const StringSelector saved = text.get_selector();
  StringSelector range = saved;
  range.start = static_cast<uint32_t>(start);
  range.end = static_cast<uint32_t>(end);
  text.set_selector(range);
  out.copy(text);
  out.select_all();
  text.set_selector(saved);
  return true;
}

void f_write_document(XmlParser& parser, Writable& sink) {
  parser.write_node(sink, 0);
}

void f_write_node_to_string(XmlParser& parser, String& out, uint32_t node) {
  HTMLStreamParser* stream = as_stream(parser);
  const String::EEncoding code_page =
      stream ? static_cast<String::EEncoding>(stream->code_page) : String::ENC_NONE;
  Writable sink(&parser, out, code_page, XmlParser::WRITE_SKIP_ERASED);
  sink.set_last_char('A');
  parser.write_node(sink, node);
  out.select_all();
}
