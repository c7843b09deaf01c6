// The version-7 text stream builder: an XmlParser whose write hooks rewrite
// each source document into the build's version-7 text stream (style
// markup, hidden content, fonts, lists, anchors, frames, forms, scripts,
// media and link references, dictionary markup), feeding the generator as
// it writes.
//
// The content assembler owns one per build and feeds it every version-7
// content file (reset, load_source or set_source_file, parse_to_stream);
// the generator makes a short-lived one for a slave frame's file.
//
// Failure: bool results; messages are raised on the parser's own Error
// state (a file counts as done when it holds no error or a markup error
// 3000 to 3014).
// Ownership: the generator, media collection and link resolver are the
// caller's; the parser owns its style engine.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>

#include "Foundation/XmlParser.h"
#include "Unicode/String.h"
#include "converter/css/CSSParser.h"
#include "converter/pipeline/ListStateStack.h"

class LinkResolver;
class MediaCollection;
class ParsedString;
class RawFile;
class TavoGen;

class HtmlParser : public XmlParser {
 public:
  // media may be null; when given it is registered with the generator's
  // context (TavoGenProvider::set_media_collection).
  HtmlParser(TavoGen* generator, MediaCollection* media, LinkResolver* links);
  ~HtmlParser() override;

  // Stores the source path and kind (0 HTML-like, 1 other, 2 server page)
  // of a text the caller already holds.
  void set_source_file(const String& path, int32_t kind);
  // Reads the file (kind from its extension), detects its code page
  // (given through code_page_out when not null), then runs f_tidy_html on
  // the text with code_page and the three cleaner flags. The result is
  // f_tidy_html's.
  bool load_source(const String& path, String& text, int32_t* code_page_out, int32_t code_page,
                   bool clean, bool suppress, bool suppress_too);
  // Appends the document's body to the stream: write_body_start writes the
  // body start tag, keep_scripts leaves script elements to the hooks,
  // keep_special writes comments, declarations and processing
  // instructions.
  bool parse_to_stream(RawFile& stream, ParsedString& text, int32_t code_page,
                       bool write_body_start, bool keep_scripts, bool keep_special);
  // Writes every child of the node that is not an attribute through the
  // hooks; true when the parser holds no error afterwards. (Some callers
  // list the node first; the stream comes first here.)
  bool write_children(RawFile& stream, uint32_t node);
  // Marks every child of the node that is not an attribute as skipped.
  void mark_children_skipped(uint32_t node);

  // The style parser used for the current file: the parser's own unless a
  // parse thread lent it a prepared one.
  CSSParser* get_style_parser() const { return style_parser_; }
  void set_style_parser(CSSParser* parser) { style_parser_ = parser != nullptr ? parser : &css; }
  void use_own_style_parser() { style_parser_ = &css; }

  TavoGen* get_generator() const { return generator_; }
  MediaCollection* get_media_collection() const { return media_; }
  LinkResolver* get_link_resolver() const { return links_; }

  // The document being parsed and its kind.
  String source_path;
  int32_t source_kind = 0;
  // False in a slave frame's sub-parser and while a slave frame's inline
  // content is written.
  bool in_main_stream = true;
  // Set at construction; the content assembler writes a page break after
  // a file only while it is set.
  bool page_break = true;
  // Stored by the content assembler before each file.
  int32_t option_word = 0;
  // The style parser a parse thread prepared for the current file (set
  // before the file, cleared after it); null when none.
  CSSParser* prepared_style_parser = nullptr;
  // The parser's own style engine (made from the generator's CSS mode and
  // context, no shared cache).
  CSSParser css;
  // Numbering of ordered lists over this parser.
  ListStateStack list_stack{this};

 private:
  TavoGen* generator_ = nullptr;
  MediaCollection* media_ = nullptr;
  LinkResolver* links_ = nullptr;
  CSSParser* style_parser_ = &css;
};

// Reads text with a plain streaming parser up to the first "body" element
// and writes its start tag (with its attributes) to the stream in the
// text's code page; error 19001 and false when no body comes.
bool f_write_body_content(RawFile& stream, const String& text);
