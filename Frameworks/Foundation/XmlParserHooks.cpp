// XmlParser: the node hooks through which parsing builds the tree, the
// attribute filler, the closing of open elements without a DTD with the
// index of open element names, and the structured tag names of the
// incremental mode.
#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"

namespace {

constexpr uint32_t kNoNode = XmlParser::kNoNode;

// Value of an attribute as stored: the selected bytes, with every double
// quote written "&quot;" so that the value can go back between double
// quotes. The quote byte (and unit) is never part of a multi-byte
// character in the code pages the framework reads.
void store_attribute_value(const String& value, String& out) {
  out = value;
  const uint32_t n = out.nb_bytes();
  const unsigned char* b = out.get_buffer();
  const bool wide = out.get_type() == String::ST_UTF16;
  const uint32_t unit = wide ? 2 : 1;
  bool has_quote = false;
  for (uint32_t i = 0; b && i + unit <= n && !has_quote; i += unit) {
    uint16_t u = b[i];
    if (wide) std::memcpy(&u, b + i, 2);
    has_quote = u == '"';
  }
  if (!has_quote) return;
  String escaped;
  escaped.set_encoding(out.get_encoding());
  const char* entity = "&quot;";
  uint32_t run = 0;  // start of the bytes not yet copied
  for (uint32_t i = 0; i + unit <= n; i += unit) {
    uint16_t u = b[i];
    if (wide) std::memcpy(&u, b + i, 2);
    if (u != '"') continue;
    escaped.concat(b + run, i - run, out.get_encoding());
    for (const char* e = entity; *e; ++e) escaped.concat(static_cast<uint32_t>(*e));
    run = i + unit;
  }
  escaped.concat(b + run, n - run, out.get_encoding());
  escaped.select_all();
  out.move_from(escaped);
}

// Position of child in the list, searched from the end: an element still
// open is normally the last child of its parent.
uint32_t find_from_end(const XmlChildList& list, uint32_t child) {
  const unsigned int* e = list.elements();
  for (uint32_t i = list.nb_elem(); e && i > 0; --i)
    if (e[i - 1] == child) return i - 1;
  return XmlChildList::kNoPosition;
}

}  // namespace

// ---- Node hooks --------------------------------------------------------------------
// Each hook appends one record and links it as the last child of parent. When
// the record cannot be made whole (a name or text that cannot be copied) or
// linked (the parent's list cannot grow) the slot is given back, so that a
// failed hook leaves the store as it was, and the memory error is recorded.

bool XmlParser::link_new_node(uint32_t parent, uint32_t index,
                              const RefusedAllocationWatch& watch) {
  if (!watch.any_refused() && node_at(parent).children.append(index)) return true;
  nodes_.set_count(index);
  set_error(kErrMemory);
  return false;
}

uint32_t XmlParser::hook_new_node(uint32_t parent, const String& name, uint32_t start, uint32_t end,
                                  bool end_tag) {
  if (!valid(parent)) {
    set_error(kErrNewNode);
    return kNoNode;
  }
  if (is_lost(name)) {
    set_error(kErrMemory);
    return kNoNode;
  }
  const uint32_t index = append_node();
  if (index == kNoNode) {
    set_error(kErrMemory);
    return kNoNode;
  }
  const RefusedAllocationWatch watch;
  XmlNode& node = node_at(index);
  node.text = name;
  node.type = end_tag ? XmlNode::NODE_END_TAG : XmlNode::NODE_ELEMENT;
  node.parent = parent;
  node.start = start == kNoNode ? name.get_selection_start() : start;
  node.end = end == kNoNode ? name.get_selection_end() : end;
  node.line = line_;
  if (!link_new_node(parent, index, watch)) return kNoNode;
  ns_name_node(index);
  return index;
}

uint32_t XmlParser::hook_new_attr(uint32_t parent, const String& name) {
  if (!valid(parent)) {
    set_error(kErrNewNode);
    return kNoNode;
  }
  if (node_at(parent).type == XmlNode::NODE_END_TAG) return kNoNode;
  if (is_lost(name)) {
    set_error(kErrMemory);
    return kNoNode;
  }
  const uint32_t index = append_node();
  if (index == kNoNode) {
    set_error(kErrMemory);
    return kNoNode;
  }
  const RefusedAllocationWatch watch;
  XmlNode& node = node_at(index);
  node.attr_name = name;
  node.text.set_encoding(name.get_encoding());
  node.type = XmlNode::NODE_ATTRIBUTE;
  node.parent = parent;
  node.start = name.get_selection_start();
  node.end = name.get_selection_end();
  node.line = line_;
  if (!link_new_node(parent, index, watch)) return kNoNode;
  ns_name_node(index);
  return index;
}

uint32_t XmlParser::hook_new_text(uint32_t parent, const String& text, bool encode) {
  if (!valid(parent)) {
    set_error(kErrNewNode);
    return kNoNode;
  }
  if (is_lost(text)) {
    set_error(kErrMemory);
    return kNoNode;
  }
  const uint32_t index = append_node();
  if (index == kNoNode) {
    set_error(kErrMemory);
    return kNoNode;
  }
  const RefusedAllocationWatch watch;
  XmlNode& node = node_at(index);
  if (encode) {
    // The escaping reads its source whole: give it the selection alone.
    const String selected(text);
    f_xml_string_code(selected, node.text, true);
  } else {
    node.text = text;
  }
  node.type = XmlNode::NODE_TEXT;
  node.parent = parent;
  node.start = text.get_selection_start();
  node.end = text.get_selection_end();
  node.line = line_;
  if (!link_new_node(parent, index, watch)) return kNoNode;
  return index;
}

uint32_t XmlParser::hook_new_comment(uint32_t parent, const String& text) {
  const uint32_t index = hook_new_text(parent, text, false);
  if (index != kNoNode) node_at(index).type = XmlNode::NODE_COMMENT;
  return index;
}

// ---- Attribute values ------------------------------------------------------------------

bool XmlParser::fill_attr_val(uint32_t node, ParsedString& value, bool check_raw) {
  if (!valid(node)) {
    set_error(kErrNewNode);
    return false;
  }
  const XmlNode& owner = node_at(node);
  if (owner.type == XmlNode::NODE_END_TAG) return false;
  const uint32_t last = owner.nb_children() ? owner.child(owner.nb_children() - 1) : kNoNode;
  if (!valid(last) || node_at(last).type != XmlNode::NODE_ATTRIBUTE) {
    set_error(kErrNewNode);
    return false;
  }
  XmlNode& attr = node_at(last);
  const RefusedAllocationWatch watch;
  store_attribute_value(value, attr.text);
  // A value that cannot be stored whole leaves the attribute cut or empty.
  if (watch.any_refused()) set_error(kErrMemory);
  attr.start = value.get_selection_start();
  attr.end = value.get_selection_end();
  attr.line = line_;
  ns_declare_attribute(last);
  return check_raw && attr.attr_name == "content" && value == "raw-text";
}

// ---- Index of open element names ------------------------------------------------------

namespace {

constexpr uint32_t kMinNameSlots = 64;
// A cleared index bigger than this gives its table back.
constexpr uint32_t kKeptNameSlots = 1024;

// The bytes of a UTF-8 name whose selection is ASCII only (one byte per
// character there); null for any other name.
const unsigned char* ascii_utf8_selection(const String& name) {
  const unsigned char* b = name.get_buffer();
  if (!b || name.get_type() != String::ST_MULTI_BYTE || name.get_encoding() != String::ENC_UTF8)
    return nullptr;
  const uint32_t end = std::min(name.get_selection_end(), name.nb_bytes());
  for (uint32_t i = name.get_selection_start(); i < end; ++i)
    if (b[i] >= 0x80) return nullptr;
  return b;
}

// Hash of the characters that String comparison walks over a selection,
// A-Z folded to a-z: names that compare equal hash alike.
uint64_t name_hash(const String& name) {
  uint64_t h = 1469598103934665603ull;
  const int64_t start = name.get_selection_start();
  if (const unsigned char* b = ascii_utf8_selection(name)) {
    // One character per byte: the same values as the character walk below.
    const uint32_t end = std::min(name.get_selection_end(), name.nb_bytes());
    for (uint32_t i = static_cast<uint32_t>(start); i < end; ++i) {
      uint32_t value = b[i];
      if (value >= 'A' && value <= 'Z') value += 32;
      h = (h ^ value) * 1099511628211ull;
    }
    h ^= h >> 29;
    return h ? h : 1;
  }
  int64_t first;
  switch (name.get_type()) {
    case String::ST_MULTI_BYTE:
    case String::ST_SINGLE_BYTE:
      first = start - 1;
      break;
    case String::ST_UTF16:
      first = start - 2;
      break;
    default:
      return 1;  // unreadable: every such name lands in one slot
  }
  int32_t pos = static_cast<int32_t>(first < -1 ? -1 : first);
  uint8_t len = 1;
  const uint32_t end = std::min(name.get_selection_end(), name.nb_bytes());
  Error local;
  for (;;) {
    uint32_t value = name.read_next_char(nullptr, pos, len, local);
    if (pos < 0 || static_cast<uint32_t>(pos) < start || static_cast<uint32_t>(pos) >= end) break;
    if (value >= 'A' && value <= 'Z') value += 32;
    h = (h ^ value) * 1099511628211ull;
  }
  h ^= h >> 29;
  return h ? h : 1;
}

// String equality (ASCII case ignored), answered at once when both
// selections hold the same bytes of the same kind of text.
bool same_name(const String& a, const String& b) {
  if (a.get_type() != String::ST_NONE && a.get_type() == b.get_type() &&
      a.get_encoding() == b.get_encoding() && a.get_buffer() && b.get_buffer()) {
    const uint32_t a_end = std::min(a.get_selection_end(), a.nb_bytes());
    const uint32_t b_end = std::min(b.get_selection_end(), b.nb_bytes());
    const uint32_t a_start = a.get_selection_start();
    const uint32_t b_start = b.get_selection_start();
    if (a_start < a_end && b_start < b_end && a_end - a_start == b_end - b_start &&
        std::memcmp(a.get_buffer() + a_start, b.get_buffer() + b_start, a_end - a_start) == 0)
      return true;
  }
  return a == b;
}

uint32_t power_of_two_above(uint64_t n) {
  uint32_t c = kMinNameSlots;
  while (c < n && c < (1u << 31)) c <<= 1;
  return c;
}

}  // namespace

XmlParser::OpenNames::~OpenNames() {
  f_free(slots_);
}

XmlParser::OpenNames::Slot* XmlParser::OpenNames::find(uint64_t hash) const {
  if (!slots_) return nullptr;
  const uint32_t mask = capacity_ - 1;
  // At most half the slots are taken, so the probe meets a free one.
  for (uint32_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask)
    if (slots_[i].hash == 0 || slots_[i].hash == hash) return &slots_[i];
}

bool XmlParser::OpenNames::rehash(uint32_t capacity) {
  Slot* fresh = static_cast<Slot*>(f_alloc(static_cast<size_t>(capacity) * sizeof(Slot)));
  if (!fresh) {
    f_free(slots_);
    slots_ = nullptr;
    capacity_ = occupied_ = total_ = 0;
    failed_ = true;
    return false;
  }
  std::memset(fresh, 0, static_cast<size_t>(capacity) * sizeof(Slot));
  Slot* old = slots_;
  const uint32_t old_capacity = capacity_;
  slots_ = fresh;
  capacity_ = capacity;
  occupied_ = 0;
  for (uint32_t i = 0; i < old_capacity; ++i) {
    if (old[i].count == 0) continue;
    *find(old[i].hash) = old[i];
    ++occupied_;
  }
  f_free(old);
  return true;
}

void XmlParser::OpenNames::clear() {
  if (capacity_ > kKeptNameSlots) {
    f_free(slots_);
    slots_ = nullptr;
    capacity_ = 0;
  } else if (slots_) {
    std::memset(slots_, 0, static_cast<size_t>(capacity_) * sizeof(Slot));
  }
  occupied_ = total_ = 0;
  failed_ = false;
}

void XmlParser::OpenNames::sync(const XmlParser& parser) {
  const uint32_t depth = parser.open_stack_.get_count();
  if (failed_ ? depth != 0 : total_ == depth) return;
  clear();
  for (uint32_t i = 0; i < depth && !failed_; ++i) {
    const uint32_t n = parser.open_stack_[i];
    add(parser.valid(n) ? parser.node_at(n).text : String());
  }
}

void XmlParser::OpenNames::add(const String& name) {
  if (failed_) return;
  if (2 * (static_cast<uint64_t>(occupied_) + 1) > capacity_) {
    uint32_t live = 0;
    for (uint32_t i = 0; i < capacity_; ++i) live += slots_[i].count != 0;
    if (!rehash(power_of_two_above(4 * (static_cast<uint64_t>(live) + 1)))) return;
  }
  const uint64_t hash = name_hash(name);
  Slot* slot = find(hash);
  if (slot->hash == 0) {
    slot->hash = hash;
    ++occupied_;
  }
  ++slot->count;
  ++total_;
}

void XmlParser::OpenNames::remove(const String& name) {
  if (failed_) return;
  Slot* slot = find(name_hash(name));
  if (!slot || slot->count == 0) return;
  --slot->count;
  --total_;
}

bool XmlParser::OpenNames::may_hold(const String& name) const {
  if (failed_) return true;
  const Slot* slot = find(name_hash(name));
  return slot && slot->count != 0;
}

// ---- Closing without DTD ------------------------------------------------------------------

bool XmlParser::close_node(const String& name, bool& watched, uint32_t& closed, uint32_t end_offset,
                           uint32_t watched_node) {
  closed = kNoNode;
  watched = (mode_ == PARSE_HTML_HEAD_ENCODING || mode_ == PARSE_HTML_HEAD) && name == "head";
  const uint32_t depth = open_stack_.get_count();
  if (depth == 0) return true;
  open_names_.sync(*this);
  auto named = [&](uint32_t n) { return valid(n) && same_name(node_at(n).text, name); };
  uint32_t k = depth - 1;
  if (!named(open_stack_[k])) {
    set_warning(kWarnUnclosedAbove, line_, static_cast<uint32_t>(name.get_name_id()));
    if (!open_names_.may_hold(name)) return true;
    while (k > 0 && !named(open_stack_[k - 1])) --k;
    if (k == 0) return true;
    --k;
  }
  const uint32_t m = open_stack_[k];
  // The elements left open inside m become its direct children, after its
  // other children, and end where m's end tag begins.
  for (uint32_t i = k + 1; i < depth; ++i) {
    const uint32_t n = open_stack_[i];
    if (n == watched_node) watched = true;
    if (!valid(n)) continue;
    XmlNode& inner = node_at(n);
    open_names_.remove(inner.text);
    // Linked under m first, so that a list that cannot grow loses nothing.
    if (inner.parent != m && node_at(m).children.append(n)) {
      if (valid(inner.parent)) {
        XmlChildList& siblings = node_at(inner.parent).children;
        const uint32_t pos = find_from_end(siblings, n);
        if (pos != XmlChildList::kNoPosition) siblings.remove_at(pos);
      }
      inner.parent = m;
    }
    if (end_offset != kNoNode) inner.end = end_offset;
  }
  XmlNode& outer = node_at(m);
  open_names_.remove(outer.text);
  outer.closed = true;
  closed = m;
  current_node_ = outer.parent;
  open_stack_.set_count(k);
  if (m == watched_node) watched = true;
  return false;
}

// ---- Structured tags ---------------------------------------------------------------------

void XmlParser::declare_structured_tag(const String& name) {
  const String copy(name);
  structured_tags_.push(copy);
}

void XmlParser::declare_structured_tag(const String& name, const String& prefix) {
  if (prefix.selected_empty()) {
    declare_structured_tag(name);
    return;
  }
  String full(prefix);
  full.concatc(String(":"));
  full.concatc(name);
  full.select_all();
  structured_tags_.push(full);
}

namespace {

// The selected bytes of a UTF-8 string whose selection is non-empty and
// all ASCII (1 to 127); false for any other string.
bool ascii_selection(const String& s, const unsigned char*& data, uint32_t& size) {
  if (s.get_encoding() != String::ENC_UTF8 || s.get_buffer() == nullptr) return false;
  const uint32_t start = s.get_selection_start();
  const uint32_t end = std::min(s.get_selection_end(), s.nb_bytes());
  if (start >= end) return false;
  data = s.get_buffer() + start;
  size = end - start;
  for (uint32_t i = 0; i < size; ++i)
    if (data[i] == 0 || data[i] > 127) return false;
  return true;
}

unsigned char fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace

// Tag names are nearly always ASCII: those compare byte by byte (ASCII
// case ignored, as String's equality does); any other name goes through
// String's equality.
bool XmlParser::is_structured_tag_name(const String& name) const {
  const uint32_t n = structured_tags_.get_count();
  const unsigned char* bytes = nullptr;
  uint32_t size = 0;
  const bool ascii = ascii_selection(name, bytes, size);
  for (uint32_t i = 0; i < n; ++i) {
    const String& tag = structured_tags_[i];
    const unsigned char* tag_bytes = nullptr;
    uint32_t tag_size = 0;
    if (ascii && ascii_selection(tag, tag_bytes, tag_size)) {
      if (tag_size != size) continue;
      uint32_t k = 0;
      while (k < size && fold(bytes[k]) == fold(tag_bytes[k])) ++k;
      if (k == size) return true;
      continue;
    }
    if (tag == name) return true;
  }
  return false;
}
