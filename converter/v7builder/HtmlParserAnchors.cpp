// HtmlParser: anchors, the attribute rules, text bindings with soft-hyphen
// removal, pre-text bindings, and the two node operations.
//
// A link target of the version-7 stream is a byte offset, not an
// attribute: every "name" and "id" becomes an anchor record of the build's
// link resolver, and the attribute itself is written only where the reader
// still needs it.
#include <cstring>

#include "Foundation/XmlOutput.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/Escaping.h"
#include "Unicode/UrlString.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/Tag.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/NodeNames.h"
#include "converter/v7builder/NodeOperation.h"

namespace {

constexpr uint32_t kLangFeatureFlag = 0x80;
constexpr uint32_t kSoftHyphen = 0xAD;
// The longest character reference examined for a soft hyphen.
constexpr uint32_t kMaxReferenceBytes = 10;

bool attribute_is(const XmlNode& node, const char* name) {
  return node.type == XmlNode::NODE_ATTRIBUTE && f_node_name_is(node.attr_name.get(), name);
}

bool is_blank_text(const String& text) {
  const unsigned char* b = text.get_buffer();
  for (uint32_t i = 0; b != nullptr && i < text.nb_bytes(); ++i) {
    if (b[i] != 0 && !String::is_blank_char(b[i])) return false;
  }
  return true;
}

// The text with every run of blanks as one space, as the writer writes it.
String collapsed(const String& text) {
  String out;
  out.set_encoding(text.get_encoding());
  const unsigned char* b = text.get_buffer();
  const uint32_t n = text.nb_bytes();
  std::string bytes;
  bytes.reserve(n);
  bool blank = false;
  for (uint32_t i = 0; b != nullptr && i < n; ++i) {
    if (String::is_blank_char(b[i]) && text.get_encoding() != String::ENC_UTF16) {
      if (!blank) bytes.push_back(' ');
      blank = true;
      continue;
    }
    blank = false;
    bytes.push_back(static_cast<char>(b[i]));
  }
  out.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), text.get_encoding());
  out.select_all();
  return out;
}

// True when the code units [from, to) spell a reference that never
// decodes to a soft hyphen (the five markup references); at(i) gives the
// code unit at byte i.
template <typename At>
bool is_common_reference(const At& at, uint32_t from, uint32_t to, uint32_t unit) {
  static const char* const kCommon[] = {"amp", "lt", "gt", "quot", "apos"};
  for (const char* name : kCommon) {
    uint32_t i = from;
    const char* c = name;
    for (; *c != 0 && i < to && at(i) == static_cast<uint32_t>(*c); ++c, i += unit) {
    }
    if (*c == 0 && i == to) return true;
  }
  return false;
}

// False when collapsed(text) would give the same bytes: no blank but
// single spaces, and the whole text selected.
bool needs_collapsing(const String& text) {
  const unsigned char* b = text.get_buffer();
  const uint32_t n = text.nb_bytes();
  if (text.get_selection_start() != 0 || text.get_selection_end() != n) return true;
  if (text.get_encoding() == String::ENC_UTF16) return false;
  for (uint32_t i = 0; b != nullptr && i < n; ++i) {
    if (b[i] == ' ' ? i > 0 && b[i - 1] == ' ' : String::is_blank_char(b[i])) return true;
  }
  return false;
}

uint32_t count_line_feeds(const String& text) {
  uint32_t count = 0;
  const unsigned char* b = text.get_buffer();
  for (uint32_t i = 0; b != nullptr && i < text.nb_bytes(); ++i) count += b[i] == '\n';
  return count;
}

}  // namespace

// ---- Attributes -----------------------------------------------------------------

bool HtmlParser::dispatch_attribute(RawFile* file, uint32_t node) {
  if (!filter_anchor_attribute(file, node)) return false;
  if (!on_link_attribute(file, node)) return false;
  if (!on_image(file, node)) return false;
  if (!on_media_attribute(file, node)) return false;
  if (!on_pagebreak_attribute(node)) return false;
  const XmlNode& n = get_node(node);
  if (attribute_is(n, "class")) return false;
  if (attribute_is(n, "lang") && generator_ != nullptr) generator_->flag_word |= kLangFeatureFlag;
  check_event_attribute(node);  // written whatever the check finds
  return true;
}

bool HtmlParser::filter_anchor_attribute(RawFile*, uint32_t attribute) {
  const XmlNode& a = get_node(attribute);
  const uint32_t element = a.parent;
  if (attribute_is(a, "title")) return !named(element, "a");
  if (!attribute_is(a, "name") && !attribute_is(a, "id")) return true;
  if (named(element, "form") || named(element, "input") || named(element, "select")) return true;
  return find_attribute_node(element, String("href")) != kNoNode ||
         find_attribute_node(element, String("onclick")) != kNoNode ||
         find_attribute_node(element, String("title")) != kNoNode;
}

// ---- Anchors ------------------------------------------------------------------------

bool HtmlParser::on_anchor_tag(RawFile* file, uint32_t node) {
  const bool is_a = named(node, "a");
  bool written = !(is_a && get_node(node).self_closed);
  // A link that plays an audio or video element calls it directly.
  if (is_a) rewrite_media_onclicks(file, node);
  if (named(node, "form") || named(node, "input") || named(node, "select")) return true;
  // Most elements carry no anchor: settle those without looking anything up.
  bool has_anchor = false;
  for (uint32_t i = 0; i < get_node(node).nb_children() && !has_anchor; ++i) {
    const uint32_t child = get_node(node).child(i);
    has_anchor = child < nb_nodes() &&
                 (attribute_is(get_node(child), "name") || attribute_is(get_node(child), "id"));
  }
  if (!has_anchor) return written || get_node(node).nb_children() > 0;
  String value;
  const bool global = find_attribute(node, String("global"), value, true) && value == "yes";
  const bool external = (find_attribute(node, String("external"), value, true) && value == "yes") ||
                        named(node, "frameset", "qlv") || named(node, "section", "qlv");
  const uint32_t count = get_node(node).nb_children();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t child = get_node(node).child(i);
    if (child >= nb_nodes()) continue;
    const XmlNode& c = get_node(child);
    if (attribute_is(c, "name") || attribute_is(c, "id")) {
      Tag anchor;
      anchor.position.offset = stream_offset(file);
      anchor.absolute = in_main_stream;
      if (!global) {
        anchor.file = anchor_file();
        anchor.file.select_all();
      }
      String name(c.text);
      name.select_all();
      if (name.starts_with("#")) {
        name.select(1, name.nb_bytes());
        name.crop();
      }
      f_html_entities_code(name, name, false);
      anchor.name = name;
      anchor.name.select_all();
      if (external && generator_ != nullptr) {
        Tag copy(anchor);
        generator_->add_external_anchor(copy);
      }
      if (links_ != nullptr) links_->add_anchor(anchor);
    } else if (attribute_is(c, "global") || attribute_is(c, "external")) {
      // Markers of the anchor, never written on their own account.
    } else {
      written = true;
    }
  }
  return written;
}

const String& HtmlParser::anchor_file() {
  const unsigned char* a = source_path.get_buffer();
  const unsigned char* b = anchor_file_source_.get_buffer();
  const uint32_t n = source_path.nb_bytes();
  const bool same = a != nullptr && b != nullptr && n == anchor_file_source_.nb_bytes() &&
                    source_path.get_encoding() == anchor_file_source_.get_encoding() &&
                    source_path.get_selection_start() == 0 &&
                    source_path.get_selection_end() == n && std::memcmp(a, b, n) == 0;
  if (!same) {
    UrlString path(source_path);
    path.select_all();
    path.remove_anchor();
    anchor_file_ = path;
    anchor_file_source_ = source_path;
    anchor_file_source_.select_all();
  }
  return anchor_file_;
}

// ---- Texts ---------------------------------------------------------------------------

bool HtmlParser::dispatch_text(RawFile* file, uint32_t node) {
  const uint32_t offset = stream_offset(file);
  uint32_t steps = nb_nodes();
  for (uint32_t p = get_node(node).parent; p < nb_nodes() && steps > 0;
       p = get_node(p).parent, --steps) {
    if (named(p, "pre")) {
      bind_pre_text(p, node, offset);
      return true;
    }
    if (named(p, "noscript") || named(p, "script")) return true;
  }
  if (is_blank_text(get_node(node).text)) return true;
  XmlNode& n = get_node(node);
  if (!PositionMap::instance().is_enabled()) {
    RemoveSofthyphenOperation::remove_soft_hyphens(n.text);
    return true;
  }
  if (!needs_collapsing(n.text)) {
    bind_node(*this, node, offset);
    RemoveSofthyphenOperation::remove_soft_hyphens(n.text);
    return true;
  }
  // The binding stands for the text as it is written: blanks collapsed,
  // on the line where the text began. The node itself carries that copy
  // for the call and gets its own text and line back.
  String original;
  original.move_from(n.text);
  const uint32_t line = n.line;
  const uint32_t feeds = count_line_feeds(original);
  n.text = collapsed(original);
  n.line = line >= feeds ? line - feeds : 0;
  bind_node(*this, node, offset);
  n.text.move_from(original);
  n.line = line;
  String& text = n.text;
  RemoveSofthyphenOperation::remove_soft_hyphens(text);
  return true;
}

bool HtmlParser::bind_pre_text(uint32_t ancestor, uint32_t text_node, uint32_t offset) {
  String converted(get_node(text_node).text);
  converted.select_all();
  const String::EEncoding encoding = get_node(ancestor).text.get_encoding();
  if (encoding != String::ENC_NONE && converted.get_encoding() != encoding)
    converted.convert(encoding);
  String br("<br/>", String::ENC_ASCII7);
  const uint32_t breaks = converted.count_substrings(br, false);
  const uint32_t text_line = get_node(text_node).line;
  uint32_t line = text_line >= breaks ? text_line - breaks : 0;
  HTMLStreamParser reader;
  f_set_parse_text(reader, converted);
  while (f_parse_next_node(reader)) {
    XmlNode& piece = reader.get_node(1);
    if (piece.type == XmlNode::NODE_ELEMENT && piece.self_closed && piece.text == "br") {
      ++line;
      continue;
    }
    if (piece.type != XmlNode::NODE_TEXT) continue;
    piece.line = line;
    bind_node(reader, 1, offset + piece.start);
  }
  return true;
}

// ---- Node operations -------------------------------------------------------------------

bool FindMathmlOperation::apply(XmlParser& parser, uint32_t node) {
  const XmlNode& n = parser.get_node(node);
  if (n.type != XmlNode::NODE_ELEMENT ||
      !(f_node_name_is(n.text, "math") || f_node_name_is(n.text, "mrow")))
    return true;
  found = true;
  name = n.text;
  name.select_all();
  return false;
}

bool RemoveSofthyphenOperation::apply(XmlParser& parser, uint32_t node) {
  XmlNode& n = parser.get_node(node);
  if (n.type == XmlNode::NODE_TEXT) remove_soft_hyphens(n.text);
  return true;
}

bool RemoveSofthyphenOperation::remove_soft_hyphens(String& text) {
  const String::EEncoding encoding = text.get_encoding();
  const bool wide = encoding == String::ENC_UTF16;
  const uint32_t unit = wide ? 2 : 1;
  const unsigned char* b = text.get_buffer();
  const uint32_t n = text.nb_bytes() & ~(unit - 1);
  if (b == nullptr || n == 0) return false;
  // Code unit at byte i.
  auto at = [&](uint32_t i) -> uint32_t {
    if (!wide) return b[i];
    uint16_t u;
    std::memcpy(&u, b + i, 2);
    return u;
  };
  // Bytes of a literal soft hyphen at byte i (0 when none).
  auto soft_hyphen_at = [&](uint32_t i) -> uint32_t {
    if (wide) return at(i) == kSoftHyphen ? 2 : 0;
    if (encoding == String::ENC_UTF8) return i + 1 < n && b[i] == 0xC2 && b[i + 1] == 0xAD ? 2 : 0;
    if (encoding == String::ENC_WESTERN || encoding == 28591) return b[i] == 0xAD ? 1 : 0;
    return 0;
  };
  // Nothing is copied until the first soft hyphen: most texts have none.
  std::string kept;
  uint32_t copied = 0;  // bytes before this are in kept (once removed)
  bool removed = false;
  auto drop = [&](uint32_t from, uint32_t to) {
    if (!removed) kept.reserve(n);
    kept.append(reinterpret_cast<const char*>(b + copied), from - copied);
    copied = to;
    removed = true;
  };
  // In 8-bit text only "&" and the soft hyphen's (first) byte matter.
  int lead = 0x100;  // no byte: only "&" stops the scan
  if (wide)
    lead = -1;  // no scan
  else if (encoding == String::ENC_UTF8)
    lead = 0xC2;
  else if (encoding == String::ENC_WESTERN || encoding == 28591)
    lead = 0xAD;
  uint32_t i = 0;
  while (i < n) {
    if (lead >= 0) {
      while (i < n && b[i] != '&' && b[i] != lead) ++i;
      if (i >= n) break;
    }
    if (const uint32_t length = soft_hyphen_at(i)) {
      drop(i, i + length);
      i += length;
      continue;
    }
    if (at(i) == '&') {
      // The next marked character must be the ";" of a short reference.
      uint32_t j = i + unit;
      while (j < n && at(j) != '&' && at(j) != ';' && soft_hyphen_at(j) == 0) j += unit;
      if (j < n && at(j) == ';' && (j - i) / unit + 1 <= kMaxReferenceBytes &&
          !is_common_reference(at, i + unit, j, unit)) {
        String reference;
        reference.copy(b + i, j + unit - i, encoding);
        reference.select_all();
        String decoded;
        f_html_entities_code(reference, decoded, false);
        decoded.select_all();
        decoded.reset();
        if (!(decoded == reference) && decoded.read_next_char() == kSoftHyphen) {
          drop(i, j + unit);
          i = j + unit;
          continue;
        }
      }
    }
    i += unit;
  }
  if (!removed) return false;
  kept.append(reinterpret_cast<const char*>(b + copied), n - copied);
  String out;
  out.copy(kept.data(), static_cast<uint32_t>(kept.size()), encoding);
  out.select_all();
  out.set_name_id(text.get_name_id());
  text.move_from(out);
  return true;
}
