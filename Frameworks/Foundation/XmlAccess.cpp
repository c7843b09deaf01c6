// Attribute and content access of XmlParser: attribute lookup and setting,
// the text of elements and subtrees, numbers and dates written in them, and
// the markup of a node as a string.
#include <algorithm>

#include "Foundation/Memory.h"
#include "Foundation/XmlParser.h"
#include "System/QLVDate.h"
#include "Unicode/Escaping.h"

namespace {
constexpr uint8_t kScratchShift = 8;  // walk stacks: teeth of 256 entries

// out = text, decoded from markup form when asked. The escaping functions
// read their source whole, so they are given a String(...) copy wherever a
// caller's selection is to count.
void take_text(const String& text, String& out, bool decode) {
  if (decode)
    f_xml_string_code(text, out, false);
  else
    out = text;
}
}  // namespace

// ---- Attributes -----------------------------------------------------------------------

uint32_t XmlParser::find_attribute_node(const XmlNode& node, const String& name) const {
  if (!node.is_container()) return kNoNode;
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (!valid(c)) continue;
    const XmlNode& child = node_at(c);
    if (child.type == XmlNode::NODE_ATTRIBUTE && name_answers(child.attr_name, name)) return c;
  }
  return kNoNode;
}

uint32_t XmlParser::find_attribute_node(uint32_t node, const String& name) const {
  return find_attribute_node(get_node(node), name);
}

bool XmlParser::find_attribute(const XmlNode& node, const String& name, String& out,
                               bool decode) const {
  const uint32_t a = find_attribute_node(node, name);
  if (a == kNoNode) return false;
  take_text(node_at(a).text, out, decode);
  return true;
}

bool XmlParser::find_attribute(uint32_t node, const String& name, String& out, bool decode) const {
  return find_attribute(get_node(node), name, out, decode);
}

bool XmlParser::set_attribute(uint32_t node, const String& name, const String& value, bool encode) {
  if (!valid(node)) {
    set_error(kErrNoNode);
    return false;
  }
  // A name or value that could not be made, or cannot be copied whole,
  // would be stored cut or empty: the memory error is recorded instead.
  if (is_lost(name) || is_lost(value)) {
    set_error(kErrMemory);
    return false;
  }
  const RefusedAllocationWatch watch;
  if (node_at(node).is_container()) {
    const uint32_t a = find_attribute_node(node_at(node), name);
    if (a != kNoNode) {
      // A value is encoded aside: a copy that fails keeps the old value.
      if (encode) {
        String coded;
        f_xml_string_code(String(value), coded, true);
        if (!watch.any_refused()) node_at(a).text = coded;
      } else {
        node_at(a).text = value;
      }
      if (!watch.any_refused()) return true;
      set_error(kErrMemory);
      return false;
    }
  }
  XmlNode attribute;
  attribute.type = XmlNode::NODE_ATTRIBUTE;
  attribute.attr_name = name;
  if (encode)
    f_xml_string_code(String(value), attribute.text, true);
  else
    attribute.text = value;
  if (watch.any_refused()) {
    set_error(kErrMemory);
    return false;
  }
  return add_child(node, attribute, true) != kNoNode;
}

bool XmlParser::remove_attribute(uint32_t node, const String& name) {
  if (!valid(node)) return false;
  const uint32_t a = find_attribute_node(node_at(node), name);
  if (a == kNoNode) return false;
  delete_node(a, false);
  return true;
}

// ---- Content of one element ------------------------------------------------------------

namespace {
// Index of the first text child of a node; 0xFFFFFFFF when none.
uint32_t first_text_child(const XmlParser& parser, const XmlNode& node) {
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (c < parser.nb_nodes() && parser.get_node(c).type == XmlNode::NODE_TEXT) return c;
  }
  return XmlParser::kNoNode;
}
}  // namespace

bool XmlParser::get_content(const XmlNode& node, String& out, bool decode) const {
  if (!node.is_container()) return false;
  const uint32_t t = first_text_child(*this, node);
  if (t == kNoNode) return false;
  take_text(node_at(t).text, out, decode);
  return true;
}

bool XmlParser::get_integer_content(const XmlNode& node, int32_t& out) const {
  String text;
  if (!get_content(node, text, true)) return false;
  out = static_cast<int32_t>(text.to_integer(10));
  return true;
}

bool XmlParser::get_date_content(const XmlNode& node, QLVDate& out) const {
  String text;
  if (!get_content(node, text, true)) return false;
  (void)out.from_string(text, false, false);  // an unreadable date leaves out not ok
  return true;
}

bool XmlParser::set_text_content(uint32_t node, const String& text, bool encode) {
  const XmlNode& target = get_node(node);  // a bad index: error, the root
  const uint32_t index = valid(node) ? node : 0;
  const uint32_t t = first_text_child(*this, target);
  if (is_lost(text)) {
    set_error(kErrMemory);
    return false;
  }
  if (t == kNoNode) return hook_new_text(index, text, encode) != kNoNode;
  const RefusedAllocationWatch watch;
  // The text is encoded aside: a copy that fails keeps the old text.
  if (encode) {
    String coded;
    f_xml_string_code(String(text), coded, true);
    if (!watch.any_refused()) node_at(t).text = coded;
  } else {
    node_at(t).text = text;
  }
  if (!watch.any_refused()) return true;
  set_error(kErrMemory);
  return false;
}

bool XmlParser::find_node_text(uint32_t node, const String& name, String& out, bool decode) const {
  const XmlNode& x = get_node(node);
  if (x.type != XmlNode::NODE_ELEMENT || x.nb_children() == 0) return false;
  if (name_answers(x.text, name)) {
    const uint32_t t = first_text_child(*this, x);
    if (t != kNoNode) {
      take_text(node_at(t).text, out, decode);
      return true;
    }
  }
  const uint32_t c = find_node(x, name, 0);
  if (c == kNoNode) return false;
  out.reuse();
  const XmlNode& child = node_at(c);
  if (child.nb_children() == 1 && valid(child.child(0)) &&
      node_at(child.child(0)).type == XmlNode::NODE_TEXT)
    take_text(node_at(child.child(0)).text, out, decode);
  return true;
}

// ---- Content of a subtree ----------------------------------------------------------------

bool XmlParser::get_text_content(uint32_t node, String& out, String::EEncoding encoding,
                                 bool decode) const {
  Storage_s<unsigned int> texts;
  harvest_text_nodes(texts, node);
  out.reuse();
  const uint32_t n = texts.nb_elem();
  if (n == 0) return false;
  const String::EEncoding target =
      encoding != String::ENC_NONE ? encoding : node_at(texts[0]).text.get_encoding();
  out.set_encoding(target);
  uint64_t total = 0;
  for (uint32_t i = 0; i < n; ++i) total += node_at(texts[i]).text.nb_bytes();
  if (total <= UINT32_MAX)
    out.allocate_bytes(static_cast<uint32_t>(total));  // a failure shows in out's Error
  for (uint32_t i = 0; i < n; ++i) out.concatc(node_at(texts[i]).text);
  out.select_all();
  if (decode) f_xml_string_code(out, out, false);
  return true;
}

namespace {
// Strings grow by a few spare bytes only: markup built piece by piece
// reserves room geometrically so that a long result is not copied over and
// over.
void reserve_more(String& out, uint32_t n) {
  const uint64_t needed = uint64_t{out.nb_bytes()} + n + 2;
  if (out.get_capacity() >= needed) return;
  const uint64_t grown = std::max<uint64_t>(needed, uint64_t{out.get_capacity()} * 2);
  if (grown < UINT32_MAX / 2) out.allocate_bytes(static_cast<uint32_t>(grown));
}
void put_char(String& out, char c) {
  reserve_more(out, 4);
  out.concat(static_cast<uint32_t>(static_cast<unsigned char>(c)));
}
void put_text(String& out, const String& text) {
  reserve_more(out, text.nb_bytes() * 2);
  out.concatc(text);
}
}  // namespace

// Start tag of an element: "<", the name, each attribute as name="value",
// "/" when self-closed, ">".
static void put_start_tag(const XmlParser& parser, const XmlNode& element, String& out) {
  put_char(out, '<');
  put_text(out, element.text);
  for (uint32_t i = 0; i < element.nb_children(); ++i) {
    const uint32_t c = element.child(i);
    if (c >= parser.nb_nodes()) continue;
    const XmlNode& a = parser.get_node(c);
    if (a.type != XmlNode::NODE_ATTRIBUTE) continue;
    put_char(out, ' ');
    put_text(out, a.attr_name);
    put_char(out, '=');
    put_char(out, '"');
    put_text(out, a.text);
    put_char(out, '"');
  }
  if (element.self_closed) put_char(out, '/');
  put_char(out, '>');
}

void XmlParser::get_full_content(uint32_t node, String& out, bool with_tags,
                                 String::EEncoding encoding) const {
  out.reuse();
  if (!valid(node)) {
    out.select_all();
    return;
  }
  const XmlNode& top = node_at(node);
  switch (top.type) {
    case XmlNode::NODE_ELEMENT:
      out.set_encoding(encoding != String::ENC_NONE ? encoding : top.text.get_encoding());
      out.set_name_id(top.text.get_name_id());
      break;
    case XmlNode::NODE_DOCUMENT:
      if (encoding != String::ENC_NONE) out.set_encoding(encoding);
      out.set_name_id(top.text.get_name_id());
      with_tags = false;
      break;
    case XmlNode::NODE_END_TAG:
      out.select_all();
      return;
    default:
      out = top.text;
      out.select_all();
      return;
  }
  // Pre-order over elements on an explicit stack of (element, next child).
  const uint32_t count = nb_nodes();
  XmlComb<unsigned int> stack(kScratchShift);
  if (with_tags) put_start_tag(*this, top, out);
  if (stack.push(node) == CombTable::kNoIndex || stack.push(0) == CombTable::kNoIndex) {
    out.set_error(String::kErrMemory);
    out.select_all();
    return;
  }
  while (stack.get_count() >= 2) {
    const uint32_t depth = stack.get_count();
    const XmlNode& x = node_at(stack[depth - 2]);
    if (stack[depth - 1] < x.nb_children()) {
      const uint32_t c = x.child(stack[depth - 1]++);
      if (c >= count) continue;
      const XmlNode& child = node_at(c);
      if (child.type == XmlNode::NODE_TEXT) {
        put_text(out, child.text);
      } else if (child.type == XmlNode::NODE_ELEMENT) {
        put_start_tag(*this, child, out);
        if (depth / 2 >= count || stack.push(c) == CombTable::kNoIndex ||
            stack.push(0) == CombTable::kNoIndex) {
          out.set_error(String::kErrMemory);
          break;
        }
      }
      continue;
    }
    stack.set_count(depth - 2);
    if ((depth > 2 || with_tags) && !x.self_closed) {
      put_char(out, '<');
      put_char(out, '/');
      put_text(out, x.text);
      put_char(out, '>');
    }
  }
  out.select_all();
}
