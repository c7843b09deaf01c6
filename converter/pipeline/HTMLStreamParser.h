// The markup parser read as a stream of nodes, and the stream functions
// that drive it.
//
// An HTMLStreamParser is an XmlParser that also keeps the text being
// consumed: each f_parse_next_node empties the node store down to the root
// and parses until one top-level node is complete, so a document of any
// size is read in steps. The content pipeline, the HTML cleaner, the source
// packer, the SVG code and the navigation-document reader use it.
//
// The stream functions work on any XmlParser whose object is an
// HTMLStreamParser (the caller guarantees it).
//
// Thread safety: a parser is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class Writable;

class HTMLStreamParser : public XmlParser {
 public:
  HTMLStreamParser() = default;
  ~HTMLStreamParser() override;

  // Path of the file being read.
  String document_path;
  // Code page of the text (a String::EEncoding number).
  int32_t code_page = String::ENC_NONE;
  // The source being consumed, with its selection; its end-of-data warning
  // (1001) marks the end of the stream.
  ParsedString pending_text;
  // The pending text refers to the caller's buffer (f_share_parse_document).
  bool text_shared = false;
};

// The pending text becomes a copy of text with its selection, the code
// page the text's, and the parser is put into stream mode (which also
// empties its structured-tag names).
void f_set_parse_text(XmlParser& parser, const String& text);
// The same with a document path and an explicit code page.
void f_set_parse_document(XmlParser& parser, const String& path, const String& text,
                          int32_t code_page);
// f_set_parse_document without the copy: when the whole of text is
// selected, the pending text refers to text's own buffer, which the caller
// keeps alive and unchanged until f_release_parse_text (a large document is
// then held once, not twice); otherwise it is copied as above.
void f_share_parse_document(XmlParser& parser, const String& path, const String& text,
                            int32_t code_page);
// Lets go of a pending text that refers to the caller's buffer (the
// pending text becomes empty); a copied one stays.
void f_release_parse_text(XmlParser& parser);
// Empties the node store down to the root, then parses until the store
// holds a node besides the root (true), or the text ends or a step reports
// that it is done (false).
[[nodiscard]] bool f_parse_next_node(XmlParser& parser);
// Copies the raw source text of an element's content (the text inside a
// style element) into out; false when the element has none. On a parser
// that is not a stream parser (a document parsed whole, whose source is not
// kept) the element's text content is copied instead.
[[nodiscard]] bool f_get_element_source(XmlParser& parser, uint32_t element, String& out);
// Writes the whole node store from the root.
void f_write_document(XmlParser& parser, Writable& sink);
// Writes one node and its subtree into out in the parser's code page (write
// flags 2) and selects all of out.
void f_write_node_to_string(XmlParser& parser, String& out, uint32_t node);
