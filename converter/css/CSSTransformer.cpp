// The version-8 CSS listener: styles elements, turns style-sheet links and
// style elements into references to style-sheet streams of the book, and
// inserts page breaks.
#include "converter/css/CSSTransformer.h"

#include <algorithm>
#include <string>

#include "Foundation/XmlParser.h"
#include "TavoFormat/BrevelUri.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "Unicode/HrefPath.h"
#include "converter/css/CSSTagStyle.h"
#include "converter/css/CssStrings.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/PageBreakNode.h"

using css_internal::equals_nocase;
using css_internal::from_utf8;
using css_internal::trim_blanks;
using css_internal::utf8;

namespace {

std::string attribute(XmlParser& parser, uint32_t node, const char* name) {
  String out;
  if (!parser.find_attribute(node, String(name), out, true)) return std::string();
  return utf8(out);
}

String in_encoding(const std::string& text, String::EEncoding enc) {
  String out;
  if (!css_internal::to_encoding(from_utf8(text), enc, out)) out = from_utf8(text);
  return out;
}

// The flow URI of a style-sheet stream with its MIME attribute.
std::string sheet_reference(int32_t stream) {
  String uri;
  // Only memory can fail here; the reference is then empty or without its type.
  if (stream < 0) {
    (void)URIGenerator::generateURITemplate(uri, BrevelURIFormat::URI_FLOW);
  } else {
    (void)URIGenerator::generateFlowURI(uri, static_cast<uint32_t>(stream));
    (void)URIGenerator::addMimeType(uri, String("text/css"));
  }
  return utf8(uri);
}

}  // namespace

CSSTransformer::CSSTransformer(TavoGenProvider* context)
    : context_(context), engine_(0, context, &cache_) {
  // The cache is this listener's member, used by its one thread.
  engine_.set_cache_private();
}

CSSTransformer::~CSSTransformer() = default;

void CSSTransformer::begin_file(const String& path) {
  current_file_ = path;
  current_file_.select_all();
  engine_.reset_rules();
  engine_.reset_declaration_counter();
  engine_.set_hidden(false);
  engine_.set_base_path(path);
  structured_.clear();
  fixed_layout_.reset();
}

void CSSTransformer::clear_stylesheet_links() {
  stylesheet_links_.empty();
}

void CSSTransformer::get_stylesheet_links(CombStorage<String>& out) const {
  (void)out.copy(stylesheet_links_);  // out of memory: out stays incomplete
}

void CSSTransformer::note_breaks(const CSSTagStyle* style, bool before, bool after) {
  if (style == nullptr) return;
  if (before && CSSTagStyle::breaks(style->page_break_before)) break_before_ = true;
  if (after && CSSTagStyle::breaks(style->page_break_after)) break_after_ = true;
}

bool CSSTransformer::is_structured(XmlParser& parser, const String& name) {
  if (&parser != structured_parser_) {
    structured_.clear();
    structured_parser_ = &parser;
  }
  const uint32_t start = name.get_selection_start();
  const uint32_t end = std::min(name.get_selection_end(), name.nb_bytes());
  if (name.get_encoding() != String::ENC_UTF8 || name.get_buffer() == nullptr || start >= end)
    return parser.is_structured_tag_name(name);
  std::string key(reinterpret_cast<const char*>(name.get_buffer()) + start, end - start);
  const auto found = structured_.find(key);
  if (found != structured_.end()) return found->second;
  const bool structured = parser.is_structured_tag_name(name);
  structured_.emplace(std::move(key), structured);
  return structured;
}

bool CSSTransformer::on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) {
  if (node.is_deleted()) return true;
  const bool start_tag = node.type == XmlNode::NODE_ELEMENT;
  const bool end_tag = node.type == XmlNode::NODE_END_TAG;
  if (start_tag && node.text == "link") {
    // A style sheet link without a type is CSS, as HTML has it (pages
    // written as HTML5 leave the type out).
    const std::string type = attribute(parser, index, "type");
    const bool stylesheet = equals_nocase(attribute(parser, index, "rel"), "stylesheet") &&
                            (type.empty() || equals_nocase(type, "text/css"));
    if (stylesheet && !attribute(parser, index, "href").empty() &&
        pending_links_.push(index) != CombTable::kNoIndex)
      pending_ = true;
    return true;
  }
  if (start_tag && node.text == "style") {
    if (pending_styles_.push(index) != CombTable::kNoIndex) pending_ = true;
    if (node_removed != nullptr) *node_removed = true;
    return true;
  }
  if (!start_tag && !end_tag) return true;
  // The element's name, read from the store each time: styling may add
  // attribute nodes, and the store may move.
  const auto name = [&parser, index]() -> const String& { return parser.get_node(index).text; };
  const bool whole = node.self_closed || is_structured(parser, name());
  if (whole) {
    if (engine_.apply_to_tag(parser, index, false)) {
      const CSSTagStyle* style = engine_.top_tag_style_for(name());
      if (style != nullptr) {
        add_background_size(parser, index, style);
        note_breaks(style, true, true);
        engine_.pop_tag_style();
      }
    }
  } else if (node_removed == nullptr || !*node_removed) {
    if (start_tag) {
      const bool pushed = engine_.apply_to_tag(parser, index, false);
      if (pushed) {
        const CSSTagStyle* style = engine_.top_tag_style_for(name());
        add_background_size(parser, index, style);
        note_breaks(style, true, false);
      }
      open_.push_back({utf8(name()), pushed});
    } else {
      close_element(name());
    }
  }
  if (break_before_ || break_after_) pending_ = true;
  return true;
}

void CSSTransformer::close_element(const String& name) {
  // The innermost open element of that name; the elements opened inside
  // it were closed without an end tag of their own: they are no longer
  // looked for, but their styles stay on the stack, so that the closed
  // element's own style is popped only when it is on top. The search
  // looks so many elements deep at most, so that stray end tags under
  // deep nesting stay cheap.
  constexpr size_t kSearchDepth = 256;
  const std::string key = utf8(name);
  const size_t floor = open_.size() > kSearchDepth ? open_.size() - kSearchDepth : 0;
  size_t k = open_.size();
  while (k > floor && !equals_nocase(open_[k - 1].name, key)) --k;
  if (k == floor) {
    // An end tag that closes no element seen here: the top style of the
    // same name, if any.
    pop_style_of(name);
    return;
  }
  const OpenElement closed = open_[k - 1];
  open_.resize(k - 1);
  if (closed.pushed) pop_style_of(name);
}

void CSSTransformer::pop_style_of(const String& name) {
  const CSSTagStyle* style = engine_.top_tag_style_for(name);
  if (style == nullptr) return;
  note_breaks(style, false, true);
  engine_.pop_tag_style();
}

void CSSTransformer::add_background_size(XmlParser& parser, uint32_t node,
                                         const CSSTagStyle* style) {
  if (style == nullptr) return;
  if (!fixed_layout_.has_value()) fixed_layout_ = context_->is_fixed_layout();
  if (!*fixed_layout_) return;
  if (!trim_blanks(utf8(style->background_size)).empty() ||
      trim_blanks(utf8(style->background_image)).empty() ||
      trim_blanks(utf8(style->background_image_path)).empty())
    return;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!f_get_image_size(style->background_image_path, width, height) || width == 0 || height == 0)
    return;
  const std::string size =
      "background-size:" + std::to_string(width) + "px " + std::to_string(height) + "px";
  String existing;
  if (!parser.find_attribute(node, String("style"), existing, true)) {
    parser.set_attribute(node, String("style"), from_utf8(size), true);
  } else {
    parser.set_attribute(node, String("style"), from_utf8(utf8(existing) + ";" + size + ";"), true);
  }
}

void CSSTransformer::flush(XmlParser& parser) {
  flush_links(parser);
  flush_styles(parser);
  flush_breaks(parser);
  reset();
}

void CSSTransformer::flush_links(XmlParser& parser) {
  for (uint32_t i = 0; i < pending_links_.get_count(); ++i) {
    const uint32_t link = pending_links_[i];
    const uint32_t href_node = parser.find_attribute_node(link, String("href"));
    if (href_node == XmlParser::kNoNode) continue;
    // The href as a path: trimmed, UTF-8, character references, then
    // percent escapes decoded (f_href_to_path).
    String value;
    parser.find_attribute(link, String("href"), value, false);
    const String::EEncoding enc = parser.get_node(href_node).text.get_encoding();
    String decoded;
    f_html_entities_code(from_utf8(std::string(trim_blanks(utf8(value)))), decoded, false);
    String path;
    if (!f_href_to_path(decoded, path) || path.is_empty()) continue;
    const String reference(path);
    FilenameString::absolutize(path, current_file_, true);
    path = from_utf8(utf8(path));
    bool loaded = false;
    if (engine_.check_book_path(path, reference, current_file_)) {
      const uint32_t media_node = parser.find_attribute_node(link, String("media"));
      String* media =
          media_node != XmlParser::kNoNode ? &parser.get_node(media_node).text : nullptr;
      loaded = engine_.parse_file(path, media, String::ENC_UTF8, enc);
    }
    const std::string href = sheet_reference(loaded ? context_->find_stream(path) : -1);
    parser.get_node(href_node).text = in_encoding(href, enc);
    parser.get_node(href_node).text.select_all();
    stylesheet_links_.push(from_utf8(href));
  }
  pending_links_.empty();
}

void CSSTransformer::flush_styles(XmlParser& parser) {
  for (uint32_t i = 0; i < pending_styles_.get_count(); ++i) {
    const uint32_t element = pending_styles_[i];
    const String::EEncoding enc = parser.get_node(element).text.get_encoding();
    String text;
    if (!f_get_element_source(parser, element, text)) text.set_encoding(enc);
    text.select_all();
    const uint32_t media_node = parser.find_attribute_node(element, String("media"));
    String* media = media_node != XmlParser::kNoNode ? &parser.get_node(media_node).text : nullptr;
    if (!engine_.parse_style_text(text, media)) {
      parser.delete_node(element, false);
      continue;
    }
    parser.delete_node_content(element);
    const int32_t stream = context_->add_stream_record(text, String(), text.get_encoding());
    if (stream < 0) {
      XmlNode content;
      content.type = XmlNode::NODE_TEXT;
      content.text = text;
      parser.add_child(element, content, true);
      continue;
    }
    XmlNode& node = parser.get_node(element);
    node.text = in_encoding("link", enc);
    node.type = XmlNode::NODE_ELEMENT;
    node.self_closed = true;
    node.closed = true;
    const std::string href = sheet_reference(stream);
    XmlNode attribute;
    attribute.type = XmlNode::NODE_ATTRIBUTE;
    attribute.attr_name = in_encoding("href", enc);
    attribute.text = in_encoding(href, enc);
    parser.add_child(element, attribute, false);
    attribute.attr_name = in_encoding("rel", enc);
    attribute.text = in_encoding("stylesheet", enc);
    parser.add_child(element, attribute, false);
    stylesheet_links_.push(from_utf8(href));
  }
  pending_styles_.empty();
}

void CSSTransformer::flush_breaks(XmlParser& parser) {
  if (break_before_ && !(parser.get_node(1).text == "body"))
    f_insert_page_break_node(parser, false);
  if (break_after_) f_insert_page_break_node(parser, true);
  break_before_ = false;
  break_after_ = false;
}
