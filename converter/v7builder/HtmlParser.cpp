// HtmlParser: construction, loading a source, and the two passes that write
// a document's body into the version-7 text stream.
//
// The first pass reads the whole document only for its styles (linked
// sheets and style elements, wherever they stand) and for the position of
// the body start tag; the second pass rereads the text from the body on
// and writes it one streamed step at a time through the write hooks
// (HtmlParserHooks.cpp and the files of the later hook families).
#include "converter/v7builder/HtmlParser.h"

#include <memory>

#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlNamespaceStack.h"
#include "Foundation/XmlOutput.h"
#include "SystemUnix/FileSystem.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/importers/FileResolver.h"
#include "converter/importers/PositionMap.h"
#include "converter/importers/SourceCleaning.h"
#include "converter/startup/Platform.h"
#include "converter/v7builder/NodeNames.h"
#include "converter/v7builder/NodeOperation.h"

namespace {

constexpr int32_t kErrNoBody = 19001;
constexpr int32_t kErrMathml = 32001;
constexpr int32_t kErrHiddenLimit = 3013;
constexpr int32_t kErrCancelled = 100;
constexpr int32_t kInfoStyleNotClosed = 1051;
// Nodes skipped with their subtree by the stream writer.
constexpr uint8_t kSkipped = 2;
// Skip erased nodes, lower-case names, collapse blanks.
constexpr uint32_t kStreamWriteFlags =
    XmlParser::WRITE_SKIP_ERASED | XmlParser::WRITE_LOWER_CASE | XmlParser::WRITE_COLLAPSE_SPACE;

// Structured tags of the second pass, in declaration order: read whole,
// with their subtree, in one step ("style" joins after the first pass).
struct StructuredTag {
  const char* name;
  const char* prefix;
};
constexpr StructuredTag kStructuredTags[] = {{"entry", "tei-ms"},
                                             {"entry", "idx"},
                                             {"entry", ""},
                                             {"select", ""},
                                             {"textarea", ""},
                                             {"button", "qlv"},
                                             {"slave-frame", "qlv"},
                                             {"script", ""},
                                             {"noscript", ""},
                                             {"canvas", ""},
                                             {"command", ""},
                                             {"datalist", ""},
                                             {"iframe", ""},
                                             {"ext-subentry", "idx"},
                                             {"pre", ""},
                                             {"video", ""},
                                             {"audio", ""}};

bool at_end(const ParsedString& text) {
  return text.get_warning() == String::kWarnEndOfText;
}

// One streamed step into a cleared store: false at the end of the text
// (nothing was read).
bool parse_step(XmlParser& parser, ParsedString& text) {
  parser.delete_all_nodes();
  for (;;) {
    const bool consumed_nothing = parser.parse(text);
    if (parser.nb_nodes() > 1) return true;
    if (consumed_nothing || at_end(text) || parser.get_error() == kErrCancelled) return false;
  }
}

bool is_element_named(const XmlParser& parser, uint32_t node, const char* name) {
  const XmlNode& n = parser.get_node(node);
  return n.type == XmlNode::NODE_ELEMENT && f_node_name_is(n.text, name);
}

bool is_end_tag_named(const XmlParser& parser, uint32_t node, const char* name) {
  const XmlNode& n = parser.get_node(node);
  return n.type == XmlNode::NODE_END_TAG && f_node_name_is(n.text, name);
}

// Watches a parse: the strings and lists of the parse that cannot grow
// report their own code and go on, leaving a part of the document (a
// dictionary name, an attribute, a headword) unread. When the parse ends
// after an allocation was refused, the parser's error state holds the
// out-of-memory error too, so that the document is never taken as whole.
class RefusedAllocations {
 public:
  explicit RefusedAllocations(Error& owner) : owner_(owner), before_(f_refused_allocations()) {}
  ~RefusedAllocations() {
    if (f_refused_allocations() != before_) owner_.set_error(Error::kErrContainerMemory);
  }
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;

 private:
  Error& owner_;
  const long before_;
};

// Bytes [start, end) of text, labelled with its encoding.
String slice(const String& text, uint32_t start, uint32_t end) {
  String out;
  out.set_encoding(text.get_encoding());
  if (end > text.nb_bytes()) end = text.nb_bytes();
  if (start < end) out.copy(text.get_buffer() + start, end - start, text.get_encoding());
  out.select_all();
  return out;
}

}  // namespace

HtmlParser::HtmlParser(TavoGen* generator, MediaCollection* media, LinkResolver* links)
    : css(generator != nullptr ? generator->css_mode : 0,
          generator != nullptr ? generator->get_info_provider() : nullptr, nullptr),
      generator_(generator),
      media_(media),
      links_(links) {
  // Through the context's interface: the build's class stays the
  // generator's business.
  TavoGenProvider* provider = generator != nullptr ? generator->get_info_provider() : nullptr;
  if (provider == nullptr) return;
  // A parser made without a collection (a slave frame's) uses the build's,
  // and never clears it.
  if (media != nullptr)
    provider->set_media_collection(media);
  else
    media_ = provider->get_media_collection();
}

HtmlParser::~HtmlParser() = default;

void HtmlParser::set_source_file(const String& path, int32_t kind) {
  source_path = path;
  source_path.select_all();
  source_kind = kind;
}

bool HtmlParser::load_source(const String& path, String& text, int32_t* code_page_out,
                             int32_t code_page, bool clean, bool suppress, bool suppress_too) {
  FilenameString suffix(path);
  suffix.select_all();
  suffix.select_suffix(false);
  suffix.crop();
  if (suffix == "HTML" || suffix == "HTM" || suffix == "XML" || suffix == "XHTML")
    source_kind = 0;
  else if (suffix == "ASP")
    source_kind = 2;
  else
    source_kind = 1;
  source_path = path;
  source_path.select_all();

  DefaultFileResolver resolver;
  FilenameString file(path);
  if (resolver.load(file, text) != 0) {
    set_error(XmlParser::kErrLoad, source_parameter());
    return false;
  }
  text.set_name_id(Error::register_name(path, PERSIST_LONG));
  ParsedString detected(text);
  detected.select_all();
  if (source_kind != 1) XmlParser::find_encoding(detected, static_cast<EMediaType>(source_kind));
  String::EEncoding found = detected.get_encoding();
  if (source_kind == 1 || found == String::ENC_NONE || found == String::ENC_ASCII ||
      found == String::ENC_ASCII7)
    found = String::ENC_WESTERN;
  text.set_encoding(found);
  text.select_all();
  if (code_page_out != nullptr) *code_page_out = found;
  CleanerContext context;
  return f_tidy_html(context, text, code_page, clean, suppress, suppress_too);
}

bool HtmlParser::parse_to_stream(RawFile& stream, ParsedString& text, int32_t code_page,
                                 bool write_body_start, bool keep_scripts, bool keep_special) {
  if (!text.is_ok()) return false;
  const RefusedAllocations watch(*this);
  set_mode(PARSE_INCREMENTAL);
  for (const StructuredTag& tag : kStructuredTags)
    declare_structured_tag(String(tag.name), String(tag.prefix));
  CSSParser& styles = *style_parser_;
  styles.set_base_path(source_path);
  styles.add_pre_margin_rule(code_page);

  // ---- First pass: styles, and where the body starts ----
  bool have_body = false;
  StringSelector body_position;
  uint32_t body_line = 1;
  // The bindings at the body's start, taken back for the second pass.
  XmlNamespaceStack::Mark body_namespaces;
  for (;;) {
    const StringSelector before = text.get_selector();
    if (!parse_step(*this, text)) break;
    const XmlNode& node = get_node(1);
    if (!have_body && is_element_named(*this, 1, "body")) {
      have_body = true;
      body_position = before;
      body_line = get_line();
      if (XmlNamespaceStack* current = get_namespace_stack()) body_namespaces = current->mark();
    } else if (is_element_named(*this, 1, "link")) {
      String rel, type, href, media;
      find_attribute(1u, String("rel"), rel, true);
      find_attribute(1u, String("type"), type, true);
      const uint32_t href_node = find_attribute_node(1u, String("href"));
      if (rel == "stylesheet" && (type.is_empty() || type == "text/css") && href_node != kNoNode &&
          !get_node(href_node).text.is_empty()) {
        String path;
        const bool has_media = find_attribute(1u, String("media"), media, true);
        if (resolve_css_path(href_node, path))
          styles.parse_file(path, has_media ? &media : nullptr, code_page, text.get_encoding());
      }
    } else if (is_element_named(*this, 1, "style") && !node.self_closed) {
      String media;
      const bool has_media = find_attribute(1u, String("media"), media, true);
      // The node's end is the offset of its closing ">".
      const uint32_t unit = text.get_encoding() == String::ENC_UTF16 ? 2 : 1;
      uint32_t style_start = node.end;
      if (style_start < text.nb_bytes() && text.get_buffer()[style_start] == '>')
        style_start += unit;
      String style_text;
      bool closed = false;
      for (;;) {
        const StringSelector step_start = text.get_selector();
        if (!parse_step(*this, text)) break;
        const XmlNode& step = get_node(1);
        if (is_end_tag_named(*this, 1, "style")) {
          style_text = slice(text, style_start, step.start);
          closed = true;
          break;
        }
        const bool body_start = is_element_named(*this, 1, "body");
        if (is_end_tag_named(*this, 1, "head") || is_end_tag_named(*this, 1, "body") ||
            is_end_tag_named(*this, 1, "html") || body_start) {
          set_info(kInfoStyleNotClosed, source_parameter());
          style_text = slice(text, style_start, step.start);
          closed = true;
          // The first pass still has to see the body start tag.
          if (body_start) text.set_selector(step_start);
          break;
        }
      }
      if (closed && !style_text.is_empty())
        styles.parse_style_text(style_text, has_media ? &media : nullptr);
    }
    if (get_error() == kErrCancelled) break;
  }
  delete_all_nodes();
  declare_structured_tag(String("style"));
  // The file's style sheets are loaded: a version-8 parse of the same file
  // may now use this engine.
  styles.set_ready(true);
  if (get_error() == kErrCancelled) return false;
  if (!have_body) {
    set_error(kErrNoBody);
    return false;
  }

  // ---- Second pass: the body, one streamed step at a time ----
  text.reset_warning_ok();
  text.set_selector(body_position);
  stream_encoding_ = text.get_encoding();
  Writable sink(this, stream, String(), stream_encoding_, kStreamWriteFlags);
  sink.init_clean_write(false);
  if (parse_step(*this, text)) {
    if (write_body_start)
      write_node(sink, 0);
    else
      on_anchor_tag(&stream, 1);  // a body's id still names the file's start
  }
  delete_all_nodes();
  sink.init_clean_write(true);
  if (XmlNamespaceStack* current = get_namespace_stack()) (void)current->rewind(body_namespaces);
  set_line(body_line);

  bool body_closed = false;
  for (;;) {
    if (body_closed || get_error() == kErrCancelled || !parse_step(*this, text)) {
      text.reset_warning_ok();
      sink.write_character(' ', String::ENC_ASCII7);
      PositionMap::instance().set_version7_length(stream_offset(&stream));
      return true;
    }
    if (is_end_tag_named(*this, 1, "body")) {
      body_closed = true;
      continue;
    }
    FindMathmlOperation mathml;
    apply_operation(mathml, 1);
    if (mathml.found) {
      set_error(kErrMathml, static_cast<uint32_t>(register_name(String(""), PERSIST_SHORT)),
                static_cast<uint32_t>(register_name(mathml.name, PERSIST_SHORT)));
      return false;
    }
    const uint32_t count = nb_nodes();
    for (uint32_t i = 1; i < count; ++i) {
      XmlNode& n = get_node(i);
      if ((!keep_special && n.type == XmlNode::NODE_COMMENT) ||
          (!keep_scripts && n.type == XmlNode::NODE_ELEMENT && f_node_name_is(n.text, "script")))
        n.write_mark = kSkipped;
    }
    write_node(sink, 0);
    delete_all_nodes();
    if (get_error() == kErrHiddenLimit) return false;
  }
}

bool HtmlParser::write_children(RawFile& stream, uint32_t node) {
  if (node >= nb_nodes()) return false;
  Writable sink(this, stream, String(), String::ENC_NONE, kStreamWriteFlags);
  sink.init_clean_write(false);
  const uint32_t count = get_node(node).nb_children();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t child = get_node(node).child(i);
    if (child < nb_nodes() && !get_node(child).is_attribute()) write_node(sink, child);
  }
  return is_ok();
}

void HtmlParser::mark_children_skipped(uint32_t node) {
  if (node >= nb_nodes()) return;
  const XmlNode& n = get_node(node);
  for (uint32_t i = 0; i < n.nb_children(); ++i) {
    const uint32_t child = n.child(i);
    if (child < nb_nodes() && !get_node(child).is_attribute())
      get_node(child).write_mark = kSkipped;
  }
}

bool HtmlParser::apply_operation(NodeOperation& operation, uint32_t node) {
  if (node >= nb_nodes()) return true;
  // Depth first on an explicit stack: a deep subtree never reaches the
  // call stack.
  XmlComb<unsigned int> pending(8);
  pending.push(node);
  uint32_t budget = nb_nodes() + 1;  // a cycle in broken child lists ends here
  while (pending.get_count() > 0 && budget-- > 0) {
    const uint32_t n = pending.pop_value();
    if (n >= nb_nodes()) continue;
    if (!operation.apply(*this, n)) return false;
    const XmlNode& current = get_node(n);
    for (uint32_t i = current.nb_children(); i > 0; --i) pending.push(current.child(i - 1));
  }
  return true;
}

bool HtmlParser::resolve_css_path(uint32_t href, String& path) {
  if (href >= nb_nodes()) return false;
  String value(get_node(href).text);
  value.select_all();
  value.convert_to_system();
  f_html_entities_code(value, value, false);
  f_url_string_code(value, value, false);
  FilenameString resolved(value);
  resolved.select_all();
  FilenameString::absolutize(resolved, source_path, true);
  resolved.select_all();
  CSSParser& styles = *style_parser_;

  FilenameString suffix(resolved);
  suffix.select_all();
  suffix.select_suffix(false);
  suffix.crop();
  uint32_t size = 0;
  if (suffix == "css" && f_get_file_size(resolved, size) && size > 0) {
    if (!styles.check_book_path(resolved, value, source_path)) return false;
    path = resolved;
    path.select_all();
    return true;
  }
  // Fallback: the one style sheet below the source's folder.
  FilenameString pattern(source_path);
  pattern.select_all();
  pattern.select_path(true);
  pattern.crop();
  pattern.concat(String("*.css"));
  pattern.select_all();
  Storage_d<String> found;
  if (!f_list_directory(pattern, found)) return false;
  String only;
  uint32_t count = 0;
  for (uint32_t i = 0; i < found.nb_elem(); ++i) {
    if (found[i].is_empty()) continue;
    ++count;
    only = found[i];
  }
  if (count != 1) return false;
  only.select_all();
  if (!styles.check_book_path(only, value, source_path)) return false;
  path = only;
  path.select_all();
  return true;
}

bool f_write_body_content(RawFile& stream, const String& text) {
  XmlParser parser;
  ParsedString source(text);
  source.select_all();
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  while (parse_step(parser, source)) {
    if (!is_element_named(parser, 1, "body")) continue;
    Writable sink(&parser, stream, String(), text.get_encoding(), kStreamWriteFlags);
    sink.init_clean_write(false);
    parser.write_node(sink, 0);
    return true;
  }
  parser.set_error(kErrNoBody);
  return false;
}

// ---- Small helpers shared by the hook files ----

uint32_t HtmlParser::stream_offset(RawFile* file) {
  if (file == nullptr) return 0;
  // Told, not sought: a seek would flush the stream at every node.
  const int32_t offset = file->Tell();
  return offset > 0 ? static_cast<uint32_t>(offset) : 0;
}

void HtmlParser::write_markup(RawFile* file, const String& markup) {
  if (file == nullptr || markup.nb_bytes() == 0) return;
  if (stream_encoding_ == String::ENC_NONE || markup.get_encoding() == stream_encoding_ ||
      markup.get_encoding() == String::ENC_NONE) {
    file->Write(markup.get_buffer(), markup.nb_bytes());
    return;
  }
  String converted;
  if (!converted.copy(markup.get_buffer(), markup.nb_bytes(), markup.get_encoding()) ||
      !converted.convert(stream_encoding_))
    return;
  file->Write(converted.get_buffer(), converted.nb_bytes());
}

void HtmlParser::write_markup(RawFile* file, const char* markup) {
  write_markup(file, String(markup, String::ENC_ASCII7));
}

void HtmlParser::bind_node(XmlParser& parser, uint32_t node, uint32_t offset) {
  Position position;
  position.offset = offset;
  position.flag = 0;
  PositionMap::instance().add_version7_node(parser, node, position, source_path);
}

uint32_t HtmlParser::source_parameter() const {
  return static_cast<uint32_t>(register_name(source_path, PERSIST_SHORT));
}

bool HtmlParser::named(uint32_t node, const char* name) const {
  if (node >= nb_nodes()) return false;
  const XmlNode& n = get_node(node);
  return (n.type == XmlNode::NODE_ELEMENT || n.type == XmlNode::NODE_END_TAG) &&
         f_node_name_is(n.text, name);
}

bool HtmlParser::named(uint32_t node, const char* name, const char* prefix) const {
  if (node >= nb_nodes()) return false;
  const XmlNode& n = get_node(node);
  if (n.type != XmlNode::NODE_ELEMENT && n.type != XmlNode::NODE_END_TAG) return false;
  // Most names are settled by their written local part, without the
  // namespace lookup.
  if (!f_node_name_may_be(n.text, name)) return false;
  return is_node_named(node, String(name), String(prefix));
}
