// Version-7 presentational markup from a computed style: attributes on the
// element and the four markup strings written around its tags.
#include <string>
#include <utility>
#include <vector>

#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"
#include "converter/css/CSSTagStyle.h"
#include "converter/css/CssStrings.h"

using css_internal::equals_nocase;
using css_internal::from_utf8;
using css_internal::utf8;

namespace {

using Attributes = std::vector<std::pair<const char*, std::string>>;

// A value for an attribute inside markup text: "&", "<", ">" and '"'
// written as references.
std::string escaped(const std::string& value) {
  String out;
  f_xml_string_code(from_utf8(value), out, true);
  return utf8(out);
}

// Attribute values go through escaped(), while names are written as given. For example, name "div"
// with height "2em" gives <div height="2em">. An empty list gives the bare tag.
std::string open_tag(const char* name, const Attributes& attributes = {}) {
  std::string tag = std::string("<") + name;
  for (const auto& [attribute, value] : attributes)
    tag += std::string(" ") + attribute + "=\"" + escaped(value) + "\"";
  return tag + ">";
}

std::string close_tag(const char* name) {
  return std::string("</") + name + ">";
}

// An empty div with only a height, used to make vertical space where a margin does not go on the
// element itself.
std::string spacer(const std::string& height) {
  return open_tag("div", {{"height", height}}) + close_tag("div");
}

// Appends or prepends ASCII-or-UTF-8 markup to a markup string, in its
// encoding.
void append(String& markup, const std::string& text) {
  String piece;
  // Text that does not convert to the encoding of the markup is dropped whole, and the markup
  // keeps what it had.
  if (!css_internal::to_encoding(from_utf8(text), markup.get_encoding(), piece)) return;
  markup.concat(piece);
  markup.select_all();
}

// Puts text in front of what is already there. End tags are added this way so that the element
// opened last is closed first.
void prepend(String& markup, const std::string& text) {
  String piece;
  if (!css_internal::to_encoding(from_utf8(text), markup.get_encoding(), piece)) return;
  String joined(piece);
  joined.concat(markup);
  joined.select_all();
  markup = joined;
  markup.select_all();
}

// The unit is not looked at, so "3", "3px" and "3%" all pass. Empty values, zero, negative numbers
// and words such as "auto" do not.
bool positive_length(const String& value) {
  float number = 0;
  CssUnit unit;
  return !value.is_empty() && f_css_parse_length(value, number, unit) && number > 0;
}

bool name_in(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (equals_nocase(name, n)) return true;
  return false;
}

bool has_attribute(XmlParser& parser, uint32_t node, const char* name) {
  return parser.find_attribute_node(node, String(name)) != XmlParser::kNoNode;
}

void set(XmlParser& parser, uint32_t node, const char* name, const String& value) {
  parser.set_attribute(node, String(name), from_utf8(utf8(value)), true);
}

}  // namespace

void CSSTagStyle::write_html(XmlParser& parser, uint32_t node, int32_t mode) {
  for (String* markup :
       {&markup_before_start, &markup_after_start, &markup_before_end, &markup_after_end}) {
    // The encoding is saved and set again around empty(), because append and prepend convert every
    // piece to the encoding the markup string is labelled with.
    const String::EEncoding enc = markup->get_encoding();
    markup->empty();
    markup->set_encoding(enc);
  }
  const std::string tag = utf8(tag_name);
  // Taken as a copy, since setting attributes below may add nodes and move the node store.
  const std::string node_name = utf8(parser.get_node(node).text);
  const bool headed_block = name_in(tag, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6"});

  if (breaks(page_break_before)) append(markup_before_start, "<qlv:pagebreak/>");

  // On a pre node any non-empty top margin is taken, even zero; other elements need a positive
  // one.
  if (!margin_top.is_empty() && (equals_nocase(node_name, "pre") || positive_length(margin_top))) {
    if (headed_block || equals_nocase(tag, "span")) {
      // A height already on the element wins over the margin.
      if (!has_attribute(parser, node, "height")) set(parser, node, "height", margin_top);
    } else {
      append(markup_before_start, spacer(utf8(margin_top)));
    }
  }

  // The size of the left margin is not written: any positive value gives the same blockquote. Only
  // a text indent of zero or more is carried, as its width, so margin-left 3em with text-indent
  // 1em gives <blockquote width="1em">. Lists are left out.
  if (!margin_left.is_empty() && !name_in(node_name, {"ul", "ol"}) &&
      positive_length(margin_left)) {
    float indent = 0;
    CssUnit unit;
    if (!text_indent.is_empty() && f_css_parse_length(text_indent, indent, unit) && indent >= 0)
      append(markup_after_start, open_tag("blockquote", {{"width", utf8(text_indent)}}));
    else
      append(markup_after_start, open_tag("blockquote"));
    // Appended, not prepended: the font and style end tags further down are put in front of it and
    // so close inside the blockquote.
    append(markup_before_end, close_tag("blockquote"));
  }

  // Border state: none, off or on.
  enum { kNoBorder, kBorderOff, kBorderOn } border = kNoBorder;
  if (!border_style.is_empty() || !border_width.is_empty()) {
    const std::string style = std::string(css_internal::trim_blanks(utf8(border_style)));
    const std::string width_text = utf8(border_width);
    // Either sign of "no border" is enough, so style "solid" with width "0" counts as off.
    if (equals_nocase(style, "none") || (!width_text.empty() && width_text[0] == '0'))
      border = kBorderOff;
    else
      border = kBorderOn;
  }
  const int32_t s = border_sides;
  // True for all sides or for two sides that meet at a corner. Top and left (1 + 2 = 3) pass; top
  // and bottom (1 + 4 = 5) or a single side do not.
  const bool sides = (s & 0x10) != 0 || ((s & 1) && (s & 2)) || ((s & 1) && (s & 8)) ||
                     ((s & 4) && (s & 8)) || ((s & 2) && (s & 4));

  if (headed_block || equals_nocase(tag, "blockquote")) {
    if (!text_indent.is_empty()) set(parser, node, "width", text_indent);
    // Alignment and background colour give way to attributes the element already has; width and
    // border are set without that check.
    if (!text_align.is_empty() && !has_attribute(parser, node, "align"))
      set(parser, node, "align", text_align);
    if (!background_color.is_empty() && !has_attribute(parser, node, "bgcolor"))
      set(parser, node, "bgcolor", background_color);
    if (border == kBorderOn && sides) set(parser, node, "border", String("1"));
  } else if (name_in(tag, {"span", "table", "tr", "td"})) {
    // Here the style's background colour is set even when the element already has a bgcolor.
    if (!background_color.is_empty()) set(parser, node, "bgcolor", background_color);
    if (!text_align.is_empty() && name_in(tag, {"tr", "td"}) &&
        !has_attribute(parser, node, "align"))
      set(parser, node, "align", text_align);
    if (name_in(tag, {"table", "td"})) {
      if (border == kBorderOn && sides) set(parser, node, "border", String("1"));
      // Tables and cells get an explicit "0" when the border is off, whatever the sides; block
      // elements get no border attribute in that case.
      if (border == kBorderOff) set(parser, node, "border", String("0"));
    }
  } else if (equals_nocase(tag, "pre")) {
    append(markup_after_start, open_tag("div", {{"align", "left"}}) + open_tag("tt"));
    append(markup_before_end, close_tag("tt") + close_tag("div"));
  }

  const bool faces = (mode & 1) == 0;
  if (!font_size.is_empty() || !font_family.is_empty() || !color.is_empty()) {
    // A font element takes the values as its own attributes; any other element gets a font tag
    // just inside it.
    if (equals_nocase(tag, "font")) {
      if (!font_size.is_empty()) set(parser, node, "size", font_size);
      if (!font_family.is_empty() && faces) set(parser, node, "face", font_family);
      if (!color.is_empty()) set(parser, node, "color", color);
    } else {
      const bool monospace = !font_family.is_empty() && faces && f_is_monospace_font(font_family);
      if (monospace) append(markup_after_start, open_tag("tt"));
      Attributes attributes;
      if (!font_size.is_empty()) attributes.emplace_back("size", utf8(font_size));
      if (!font_family.is_empty() && faces) attributes.emplace_back("face", utf8(font_family));
      if (!color.is_empty()) attributes.emplace_back("color", utf8(color));
      append(markup_after_start, open_tag("font", attributes));
      // The tt was opened before the font, so its end tag is prepended first and ends up after the
      // font's: </font></tt>.
      if (monospace) prepend(markup_before_end, close_tag("tt"));
      prepend(markup_before_end, close_tag("font"));
    }
  }

  const std::string vertical(css_internal::trim_blanks(utf8(vertical_align)));
  const struct {
    bool on;
    const char* tag;
  } kWraps[] = {{font_weight == 1, "b"},
                {font_style == 1, "i"},
                {text_decoration == 1, "u"},
                {text_decoration == 3, "strike"},
                {equals_nocase(vertical, "sub"), "sub"},
                {equals_nocase(vertical, "super"), "sup"}};
  // Start tags are appended and end tags prepended, so bold italic text gives <b><i> at the start
  // and </i></b> at the end. An element that already is the wrapping tag is skipped.
  for (const auto& wrap : kWraps) {
    if (!wrap.on || equals_nocase(tag, wrap.tag)) continue;
    append(markup_after_start, open_tag(wrap.tag));
    prepend(markup_before_end, close_tag(wrap.tag));
  }

  // The bottom margin is a spacer after the element for every tag, and the page break follows it,
  // mirroring the break and spacer order before the element.
  if (positive_length(margin_bottom)) append(markup_after_end, spacer(utf8(margin_bottom)));
  if (breaks(page_break_after)) append(markup_after_end, "<qlv:pagebreak/>");

  parser.remove_attribute(node, String("style"));
  parser.remove_attribute(node, String("class"));
}
