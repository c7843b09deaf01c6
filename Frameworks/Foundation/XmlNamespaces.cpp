// XmlParser: the converter's namespace bookkeeping (the parse's events and
// the node hooks' prefix resolution) and the lookups by local name, prefix
// and namespace URI.
//
// Only the converter's build keeps bindings while it parses; the reader's
// build compiles the same lookups, which then see every node without a
// binding (empty prefix, no URI).
#include <algorithm>
#include <cstring>
#include <new>

#include "Foundation/Memory.h"
#include "Foundation/XmlNamespaceStack.h"
#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"

namespace {

#ifdef FRAMEWORK_CONVERTER
constexpr bool kTrackNamespaces = true;
#else
constexpr bool kTrackNamespaces = false;
#endif

constexpr uint32_t kNoNode = XmlParser::kNoNode;

// Byte offset of the first ":" in the selection of name; -1 when none. The
// colon byte is never part of a multi-byte character in the code pages the
// framework reads; UTF-16 text is searched by unit.
int64_t colon_at(const String& name) {
  const unsigned char* b = name.get_buffer();
  const uint32_t end = std::min(name.get_selection_end(), name.nb_bytes());
  const uint32_t start = name.get_selection_start();
  if (!b || start >= end) return -1;
  if (name.get_type() == String::ST_UTF16) {
    for (uint32_t i = start; i + 2 <= end; i += 2) {
      uint16_t u;
      std::memcpy(&u, b + i, 2);
      if (u == ':') return i;
    }
    return -1;
  }
  const void* hit = std::memchr(b + start, ':', end - start);
  return hit ? static_cast<const unsigned char*>(hit) - b : -1;
}

String part_of(const String& name, uint32_t from, uint32_t to) {
  String out;
  out.set_encoding(name.get_encoding());
  if (to > from) out.copy(name.get_buffer() + from, to - from, name.get_encoding());
  out.select_all();
  return out;
}

// True when the selection of text is the ASCII name given by bytes (case
// ignored). Fast path of the comparisons below for ASCII-compatible text.
bool ascii_equals(const unsigned char* a, uint32_t n, const String& name) {
  const unsigned char* b = name.get_buffer();
  const uint32_t start = name.get_selection_start();
  const uint32_t end = std::min(name.get_selection_end(), name.nb_bytes());
  const uint32_t m = end > start ? end - start : 0;
  if (m != n) return false;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char x = a[i];
    unsigned char y = b[start + i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

bool plain_bytes(const String& s) {
  const String::EStringType t = s.get_type();
  return t == String::ST_SINGLE_BYTE ||
         (t == String::ST_MULTI_BYTE && s.get_encoding() == String::ENC_UTF8);
}

bool is_ascii(const String& s) {
  const unsigned char* b = s.get_buffer();
  const uint32_t end = std::min(s.get_selection_end(), s.nb_bytes());
  for (uint32_t i = s.get_selection_start(); b && i < end; ++i)
    if (b[i] >= 0x80) return false;
  return true;
}

// The local part of written (after its first ":") equals name, ASCII case
// ignored.
bool local_part_equals(const String& written, const String& name) {
  if (plain_bytes(written) && plain_bytes(name) && is_ascii(name)) {
    const int64_t colon = colon_at(written);
    const uint32_t start =
        colon >= 0 ? static_cast<uint32_t>(colon) + 1 : written.get_selection_start();
    const uint32_t end = std::min(written.get_selection_end(), written.nb_bytes());
    if (start > end) return false;
    return ascii_equals(written.get_buffer() + start, end - start, name);
  }
  return XmlParser::local_name(written) == name;
}

// The name that a node is known by: an attribute's name, another node's text.
const String& written_name(const XmlNode& node) {
  return node.type == XmlNode::NODE_ATTRIBUTE ? node.attr_name : node.text;
}

}  // namespace

void XmlParser::NamespaceStackDeleter::operator()(XmlNamespaceStack* stack) const {
  if (!stack) return;
  stack->~XmlNamespaceStack();
  f_free(stack);
}

XmlNamespaceStack* XmlParser::get_namespace_stack() {
  if (!namespaces_) {
    void* block = f_alloc(sizeof(XmlNamespaceStack));
    if (!block) return nullptr;
    namespaces_.reset(new (block) XmlNamespaceStack());
  }
  return namespaces_.get();
}

String XmlParser::local_name(const String& name) {
  const int64_t colon = colon_at(name);
  if (colon < 0) {
    String whole(name);
    return whole;
  }
  const uint32_t unit = name.get_type() == String::ST_UTF16 ? 2 : 1;
  return part_of(name, static_cast<uint32_t>(colon) + unit,
                 std::min(name.get_selection_end(), name.nb_bytes()));
}

String XmlParser::name_prefix(const String& name) {
  const int64_t colon = colon_at(name);
  if (colon < 0) {
    String none;
    none.set_encoding(name.get_encoding());
    return none;
  }
  return part_of(name, name.get_selection_start(), static_cast<uint32_t>(colon));
}

String XmlParser::get_node_prefix(uint32_t node) const {
  if (!valid(node) || !namespaces_) return String();
  const int32_t index = node_at(node).ns_index;
  return index < 0 ? String() : namespaces_->get_prefix(static_cast<uint32_t>(index));
}

String XmlParser::get_node_namespace(uint32_t node) const {
  if (!valid(node) || !namespaces_) return String();
  const int32_t index = node_at(node).ns_index;
  return index < 0 ? String() : namespaces_->get_url(static_cast<uint32_t>(index));
}

bool XmlParser::name_answers(const String& written, const String& asked) {
  if (!kTrackNamespaces) return written == asked;
  // Fast path, taken for almost every lookup (both names in one byte
  // encoding): lengths first, then at most one comparison. The local part
  // is what follows the first ":", so a longer written name answers only
  // when its first ":" stands right before a tail equal to the asked name.
  if (plain_bytes(written) && plain_bytes(asked) &&
      written.get_encoding() == asked.get_encoding()) {
    const unsigned char* w = written.get_buffer();
    const unsigned char* a = asked.get_buffer();
    const uint32_t ws = written.get_selection_start();
    const uint32_t we = std::min(written.get_selection_end(), written.nb_bytes());
    const uint32_t as = asked.get_selection_start();
    const uint32_t ae = std::min(asked.get_selection_end(), asked.nb_bytes());
    const uint32_t m = we > ws ? we - ws : 0;
    const uint32_t n = ae > as ? ae - as : 0;
    if (m < n || (n > 0 && !a) || (m > 0 && !w)) return false;
    // Equal lengths: whole names equal exactly when local parts do (the
    // asked name has a ":" where the written one has it, or neither has).
    if (m == n) return ascii_equals(w + ws, m, asked);
    const uint32_t colon = ws + (m - n - 1);
    if (w[colon] != ':' || !ascii_equals(w + colon + 1, n, asked)) return false;
    return std::memchr(w + ws, ':', colon - ws) == nullptr &&
           (n == 0 || std::memchr(a + as, ':', n) == nullptr);
  }
  if (colon_at(asked) >= 0) return written == asked;
  return local_part_equals(written, asked);
}

bool XmlParser::has_local_name(uint32_t node, const String& name) const {
  if (!valid(node)) return false;
  return local_part_equals(written_name(node_at(node)), name);
}

bool XmlParser::has_name_in_namespace(uint32_t node, const String& name, const String* uri) const {
  if (!has_local_name(node, name)) return false;
  if (!uri) return true;
  const String url = get_node_namespace(node);
  return url.is_empty() || url == *uri;
}

bool XmlParser::is_node_named(uint32_t node, const String& name, const String& prefix) const {
  if (!has_local_name(node, name)) return false;
  return get_node_prefix(node) == prefix;
}

uint32_t XmlParser::find_attribute_node(uint32_t node, const String& name,
                                        const String& prefix) const {
  if (!valid(node) || !node_at(node).is_container()) return kNoNode;
  const XmlNode& owner = node_at(node);
  for (uint32_t i = 0; i < owner.nb_children(); ++i) {
    const uint32_t c = owner.child(i);
    if (!valid(c) || !node_at(c).is_attribute()) continue;
    if (is_node_named(c, name, prefix)) return c;
  }
  return kNoNode;
}

bool XmlParser::find_attribute(uint32_t node, const String& name, String& out, bool decode,
                               const String& prefix) const {
  const uint32_t a = find_attribute_node(node, name, prefix);
  if (a == kNoNode) return false;
  const String& value = node_at(a).text;
  if (decode)
    f_xml_string_code(value, out, false);
  else
    out = value;
  return true;
}

bool XmlParser::set_attribute(uint32_t node, const String& name, const String& value,
                              const String& prefix, bool encode) {
  if (!valid(node)) {
    set_error(kErrNoNode);
    return false;
  }
  // A value or name that could not be made, or cannot be copied whole,
  // records the memory error instead of being stored cut or empty.
  if (is_lost(name) || is_lost(value) || is_lost(prefix)) {
    set_error(kErrMemory);
    return false;
  }
  const RefusedAllocationWatch watch;
  const uint32_t a = find_attribute_node(node, name, prefix);
  if (a != kNoNode) {
    if (encode) {
      String coded;
      f_xml_string_code(value, coded, true);
      if (!watch.any_refused()) node_at(a).text = coded;
    } else {
      node_at(a).text = value;
    }
    if (!watch.any_refused()) return true;
    set_error(kErrMemory);
    return false;
  }
  String written;
  if (prefix.is_empty() || prefix.selected_empty()) {
    written = name;
  } else {
    written = prefix;
    written.concatc(String(":"));
    written.concatc(name);
    written.select_all();
  }
  if (watch.any_refused()) {
    set_error(kErrMemory);
    return false;
  }
  // The plain set_attribute appends the node last; its prefix is resolved
  // here, as the hooks do for parsed attributes.
  if (!set_attribute(node, written, value, encode)) return false;
  const XmlNode& owner = node_at(node);
  if (owner.nb_children() > 0) ns_name_node(owner.child(owner.nb_children() - 1));
  return true;
}

bool XmlParser::remove_attribute(uint32_t node, const String& name, const String& prefix) {
  const uint32_t a = find_attribute_node(node, name, prefix);
  if (a == kNoNode) return false;
  delete_node(a, false);
  return true;
}

// ---- Events of the parse and the hooks -------------------------------------------------

void XmlParser::ns_name_node(uint32_t index) {
  if (!kTrackNamespaces || !valid(index)) return;
  XmlNode& node = node_at(index);
  if (node.type != XmlNode::NODE_ELEMENT && node.type != XmlNode::NODE_ATTRIBUTE) return;
  const String& written = written_name(node);
  // The declaration of the default namespace is in no namespace itself.
  if (node.type == XmlNode::NODE_ATTRIBUTE && written == "xmlns") return;
  XmlNamespaceStack* stack = get_namespace_stack();
  if (!stack) return;
  const int32_t ns = stack->find_prefix(name_prefix(written));
  node_at(index).ns_index = ns;
}

void XmlParser::ns_declare_attribute(uint32_t attribute) {
  if (!kTrackNamespaces || !valid(attribute)) return;
  const XmlNode& attr = node_at(attribute);
  if (!attr.is_attribute()) return;
  String declared;
  if (attr.attr_name == "xmlns") {
    declared.set_encoding(attr.attr_name.get_encoding());
  } else if (name_prefix(attr.attr_name) == "xmlns") {
    declared = local_name(attr.attr_name);
  } else {
    return;
  }
  XmlNamespaceStack* stack = get_namespace_stack();
  if (!stack) return;
  String url;
  f_xml_string_code(attr.text, url, false);
  const int32_t ns = stack->declare_from_document(declared, url);
  if (ns < 0) return;
  const uint32_t element = attr.parent;
  if (!valid(element)) return;
  XmlNode& owner = node_at(element);
  if (owner.is_element() && name_prefix(owner.text) == declared) owner.ns_index = ns;
  for (uint32_t i = 0; i < node_at(element).nb_children(); ++i) {
    const uint32_t c = node_at(element).child(i);
    if (!valid(c) || !node_at(c).is_attribute()) continue;
    XmlNode& other = node_at(c);
    if (other.attr_name == "xmlns") continue;
    if (name_prefix(other.attr_name) == declared) other.ns_index = ns;
  }
}

void XmlParser::ns_open_tag(uint32_t element) {
  if (!kTrackNamespaces || !valid(element)) return;
  XmlNamespaceStack* stack = get_namespace_stack();
  if (!stack) return;
  const XmlNode& node = node_at(element);
  const String local = local_name(node.text);
  stack->open_tag(local);
  if (node.self_closed) stack->close_tag(local);
}

void XmlParser::ns_close_tag(const String& name) {
  if (!kTrackNamespaces) return;
  XmlNamespaceStack* stack = get_namespace_stack();
  if (!stack) return;
  stack->close_tag(local_name(name));
}
