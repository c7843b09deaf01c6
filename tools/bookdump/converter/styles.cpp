// bookdump styles [-v7|-v8] [-fixed] [-markup] FILE: the computed style of
// every element of a document. FILE's style sheets are read as the
// image-only page test reads them: each <style> element's text
// (CSSParser::parse_style_text) and each <link rel="stylesheet"> with no
// type or "text/css" (the file read and parsed whole, no media list, no
// cache), in document order; then every start tag is styled
// (CSSParser::apply_to_tag, with write-back under -markup). Under a
// recording build of version 7 or 8 (none without a flag). Tab-separated
// lines, "\t", "\n" and "\\" escaped:
//   style N NAME ID FIELD=VALUE...   per element that got a style: N its
//                                    number among the start tags (from 0),
//                                    ID "-" when none, the fields that
//                                    differ from a new record's
//   markup N BS AS BE AE             (-markup) the four markup strings
//   attrs N NAME=VALUE...            (-markup) the element's attributes
//                                    afterwards
//   hidden 0|1                       the engine's hidden flag at the end
// The current folder is the book's folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "Foundation/XmlParser.h"
#include "Unicode/FilenameString.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CSSTagStyle.h"

using bookdump_conv::RecordingContext;
using bookdump_conv::RecordingSink;

namespace {

bool equals_nocase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    char d = b[i];
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d + 32);
    if (c != d) return false;
  }
  return true;
}

std::string attribute(XmlParser& document, uint32_t node, const char* name) {
  String out;
  if (!document.find_attribute(node, String(name), out, true)) return std::string();
  return f_utf8_text(out);
}

// The fields of a style that differ from a new record's, as FIELD=VALUE.
std::vector<std::string> fields(const CSSTagStyle& s) {
  const CSSTagStyle fresh(String::ENC_UTF8);
  std::vector<std::string> out;
  auto text = [&out](const char* name, const String& value) {
    if (!value.is_empty())
      out.push_back(std::string(name) + "=" + f_tool_field(f_utf8_text(value)));
  };
  auto number = [&out](const char* name, int32_t value, int32_t initial) {
    if (value != initial) out.push_back(std::string(name) + "=" + std::to_string(value));
  };
  text("font-family", s.font_family);
  number("font-style", s.font_style, fresh.font_style);
  number("font-variant", s.font_variant, fresh.font_variant);
  number("font-weight", s.font_weight, fresh.font_weight);
  text("font-size", s.font_size);
  text("colour", s.color);
  text("background-colour", s.background_color);
  text("background-image", s.background_image);
  number("background-repeat", s.background_repeat, fresh.background_repeat);
  number("background-attachment", s.background_attachment, fresh.background_attachment);
  text("background-position", s.background_position);
  text("background-size", s.background_size);
  text("background-image-path", s.background_image_path);
  text("word-spacing", s.word_spacing);
  text("letter-spacing", s.letter_spacing);
  number("text-decoration", s.text_decoration, fresh.text_decoration);
  text("vertical-align", s.vertical_align);
  number("text-transform", s.text_transform, fresh.text_transform);
  text("text-align", s.text_align);
  text("text-indent", s.text_indent);
  text("line-height", s.line_height);
  text("margin-top", s.margin_top);
  text("margin-right", s.margin_right);
  text("margin-bottom", s.margin_bottom);
  text("margin-left", s.margin_left);
  text("border-style", s.border_style);
  text("border-width", s.border_width);
  text("width", s.width);
  text("height", s.height);
  number("float", s.float_side, fresh.float_side);
  number("clear", s.clear, fresh.clear);
  number("border-sides", s.border_sides, fresh.border_sides);
  number("display", s.display, fresh.display);
  number("white-space", s.white_space, fresh.white_space);
  number("list-style-type", s.list_style_type, fresh.list_style_type);
  text("list-style-image", s.list_style_image);
  number("list-style-position", s.list_style_position, fresh.list_style_position);
  number("page-break-before", s.page_break_before, fresh.page_break_before);
  number("page-break-after", s.page_break_after, fresh.page_break_after);
  return out;
}

// Reads a linked style sheet into the engine: the file whole (a missing
// one gives an empty text), parsed in the code page it was read in.
void read_link(CSSParser& engine, XmlParser& document, uint32_t node, const String& path) {
  if (!equals_nocase(attribute(document, node, "rel"), "stylesheet")) return;
  const std::string type = attribute(document, node, "type");
  const std::string href = attribute(document, node, "href");
  if ((!type.empty() && !equals_nocase(type, "text/css")) || href.empty()) return;
  String sheet_path(href.c_str(), String::ENC_UTF8);
  FilenameString::absolutize(sheet_path, path, true);
  String text;
  if (!text.load(sheet_path)) text.empty();
  if (text.get_encoding() == String::ENC_ASCII7 || text.get_encoding() == String::ENC_NONE)
    text.set_encoding(String::ENC_UTF8);
  text.select_all();
  uint32_t lines = 0;
  engine.parse_rules(text, &lines, sheet_path, text.get_encoding());
}

}  // namespace

int bookdump_styles(int argc, char** argv) {
  int version = 0;
  bool fixed_layout = false;
  bool markup = false;
  const char* file = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v7") == 0) {
      version = 7;
    } else if (std::strcmp(argv[i], "-v8") == 0) {
      version = 8;
    } else if (std::strcmp(argv[i], "-fixed") == 0) {
      fixed_layout = true;
    } else if (std::strcmp(argv[i], "-markup") == 0) {
      markup = true;
    } else if (argv[i][0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (file == nullptr) {
    std::fprintf(stderr, "usage: bookdump styles [-v7|-v8] [-fixed] [-markup] FILE\n");
    return 2;
  }
  XmlParser document;
  const String path(file, String::ENC_UTF8);
  if (document.load(path, XmlParser::PARSE_XML, String::ENC_NONE) == String::ENC_NONE) {
    std::fprintf(stderr, "bookdump styles: %s: cannot read the document\n", file);
    return 1;
  }
  RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  RecordingContext context(version == 8, fixed_layout);
  CSSParser engine(0, version == 0 ? nullptr : &context, nullptr);
  engine.set_book_folder(String("./", String::ENC_UTF8));
  engine.set_base_path(path);
  XmlParser::Iterator it;
  uint32_t number = 0;
  for (uint32_t n = document.first_subnode(it, true, 0, XmlNode::NODE_ELEMENT);
       n != XmlParser::kNoNode; n = it.get_next_node(true, XmlNode::NODE_ELEMENT), ++number) {
    const std::string name = f_utf8_text(document.get_node(n).text);
    if (equals_nocase(name, "style")) {
      String text;
      if (document.get_content(document.get_node(n), text, true))
        engine.parse_style_text(text, nullptr);
    } else if (equals_nocase(name, "link")) {
      read_link(engine, document, n, path);
    }
    if (!engine.apply_to_tag(document, n, markup)) continue;
    const CSSTagStyle* style = engine.top_tag_style();
    const std::string id = attribute(document, n, "id");
    std::vector<std::string> out = {"style", std::to_string(number), f_tool_field(name),
                                    id.empty() ? "-" : f_tool_field(id)};
    for (const std::string& f : fields(*style)) out.push_back(f);
    std::string l;
    for (const std::string& f : out) l += (l.empty() ? "" : "\t") + f;
    f_tool_line({l});
    if (markup) {
      f_tool_line({"markup", std::to_string(number),
                   f_tool_field(f_utf8_text(style->markup_before_start)),
                   f_tool_field(f_utf8_text(style->markup_after_start)),
                   f_tool_field(f_utf8_text(style->markup_before_end)),
                   f_tool_field(f_utf8_text(style->markup_after_end))});
      std::string attrs = "attrs\t" + std::to_string(number);
      const XmlNode& element = document.get_node(n);
      for (uint32_t c = 0; c < element.nb_children(); ++c) {
        const XmlNode& child = document.get_node(element.child(c));
        if (!child.is_attribute()) continue;
        attrs += "\t" + f_tool_field(f_utf8_text(child.attr_name) + "=" + f_utf8_text(child.text));
      }
      f_tool_line({attrs});
    }
    engine.pop_tag_style();
  }
  f_tool_line({"hidden", engine.is_hidden() ? "1" : "0"});
  f_set_error_handler(previous);
  return 0;
}
