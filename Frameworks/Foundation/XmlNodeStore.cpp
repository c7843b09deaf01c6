// Node store of XmlParser: the node record, the child list, the parser's
// life cycle, navigation queries, the pre-order iterator and the
// consistency check.
#include <cstring>

#include "Foundation/XmlParser.h"

// ---- XmlChildList --------------------------------------------------------------

void XmlChildList::copy_from(const XmlChildList& other) {
  if (&other == this) return;
  release();
  count_ = 1;
  cursor_ = 1;
  if (other.capacity_ == 0 || !other.data_) return;
  data_ = f_new_array<unsigned int>(other.capacity_);
  if (!data_) {
    set_memory_error();
    return;
  }
  capacity_ = other.capacity_;
  std::memcpy(data_, other.data_, static_cast<size_t>(other.count_) * sizeof(unsigned int));
  count_ = other.count_;
  cursor_ = other.cursor_;
}

void XmlChildList::take_over(XmlChildList& other) {
  if (&other == this) return;
  release();
  data_ = other.data_;
  capacity_ = other.capacity_;
  count_ = other.count_;
  cursor_ = other.cursor_;
  other.forget();
}

void XmlChildList::forget() {
  data_ = nullptr;
  capacity_ = 0;
  count_ = 1;
  cursor_ = 1;
}

void XmlChildList::remove_at(uint32_t i) {
  if (static_cast<uint64_t>(i) + 1 >= count_) return;
  std::memmove(data_ + i + 1, data_ + i + 2,
               static_cast<size_t>(count_ - i - 2) * sizeof(unsigned int));
  --count_;
  if (cursor_ > i + 1) --cursor_;
}

bool XmlChildList::ensure_array() {
  if (data_) return true;
  // Without an array the list is empty; its cursor is the caller's.
  const uint32_t cursor = cursor_;
  allocate(kDefaultSlots);
  cursor_ = cursor;
  return data_ != nullptr;
}

bool XmlChildList::insert_at(uint32_t i, uint32_t value) {
  if (i >= nb_elem()) return append(value);
  if (count_ >= capacity_ && !grow(count_ - 1)) return false;
  std::memmove(data_ + i + 2, data_ + i + 1,
               static_cast<size_t>(count_ - i - 1) * sizeof(unsigned int));
  data_[i + 1] = value;
  ++count_;
  if (cursor_ > i + 1) ++cursor_;
  return true;
}

bool XmlChildList::append(uint32_t value) {
  if (!ensure_array()) return false;
  if (count_ >= capacity_ && !grow(count_ - 1)) return false;
  data_[count_++] = value;
  return true;
}

uint32_t XmlChildList::find(uint32_t value) const {
  for (uint32_t k = 1; k < count_; ++k)
    if (data_[k] == value) return k - 1;
  return kNoPosition;
}

void XmlChildList::clear_fresh() {
  if (data_ && capacity_ == kDefaultSlots) {
    clear();
    return;
  }
  release();
  clear();
}

// ---- XmlNode ---------------------------------------------------------------------

XmlNode::XmlNode() = default;

XmlNode::XmlNode(const XmlNode& other) {
  *this = other;
}

// The fields that own nothing, shared by copying and moving.
void XmlNode::copy_plain_fields(const XmlNode& other) {
  parent = other.parent;
  type = other.type;
  closed = other.closed;
  self_closed = other.self_closed;
  write_mark = other.write_mark;
  end_seen = other.end_seen;
  dtd_index = other.dtd_index;
  start = other.start;
  end = other.end;
  line = other.line;
  ns_index = other.ns_index;
  ns_aux = other.ns_aux;
}

XmlNode& XmlNode::operator=(const XmlNode& other) {
  if (&other == this) return *this;
  text = other.text;
  attr_name = other.attr_name;
  children.copy_from(other.children);
  copy_plain_fields(other);
  return *this;
}

void XmlNode::move_from(XmlNode& other) {
  if (&other == this) return;
  text.move_from(other.text);
  attr_name.move_from(other.attr_name);
  children.take_over(other.children);
  copy_plain_fields(other);
}

void XmlNode::nullify() {
  text.nullify();
  attr_name.nullify();
  children.forget();
}

void XmlNode::renew() {
  text = String();
  attr_name = String();
  children.clear_fresh();
  children.reset_ok();
  parent = 0xFFFFFFFFu;
  type = NODE_DOCUMENT;
  closed = false;
  self_closed = false;
  write_mark = 0;
  end_seen = -1;
  dtd_index = -1;
  start = 0;
  end = 0;
  line = 0xFFFFFFFFu;
  ns_index = -1;
  ns_aux = -1;
}

// ---- Life cycle --------------------------------------------------------------------

namespace {
constexpr uint8_t kNodeShift = 8;         // teeth of 256 records
constexpr uint8_t kTagShift = 4;          // teeth of 16 names
constexpr uint8_t kOpenStackShift = 5;    // teeth of 32 indexes
constexpr uint32_t kResetKeptNodes = 50;  // reset keeps the tooth holding node 50

// Stand-in returned when the store holds no node at all (it could not grow):
// callers always get a record to read.
XmlNode& stand_in_root() {
  thread_local XmlNode root;
  root.renew();
  return root;
}
}  // namespace

XmlParser::XmlParser()
    : nodes_(kNodeShift), structured_tags_(kTagShift), open_stack_(kOpenStackShift) {
  add_root();
}

XmlParser::~XmlParser() = default;

bool XmlParser::on_write_tag(RawFile*, uint32_t) {
  return true;
}
void XmlParser::on_after_write_tag(Writable&, uint32_t) {}
void XmlParser::on_write_tag_close(RawFile*, uint32_t) {}
void XmlParser::on_after_write_tag_close(Writable&, uint32_t) {}

uint32_t XmlParser::append_node() {
  // A slot the store has used before holds a record of an earlier tree; a
  // slot used for the first time holds a new record.
  const bool reused = nodes_.get_count() < nodes_.get_constructed();
  XmlNode* node = nodes_.new_top();
  if (!node) return kNoNode;
  if (reused) node->renew();
  return nodes_.get_count() - 1;
}

void XmlParser::add_root() {
  current_node_ = append_node() == kNoNode ? kNoNode : 0;
}

void XmlParser::parse_init() {
  line_ = 1;
  current_node_ = 0;
  state_ = 0;
  raw_text_ = 0;
  in_structured_ = 0;
  open_stack_.reset(5);
}

void XmlParser::set_mode(EParserMode mode) {
  mode_ = mode;
  parse_init();
  structured_tags_.empty();
}

void XmlParser::delete_all_nodes() {
  open_stack_.set_count(0);
  nodes_.set_count(0);
  add_root();
}

void XmlParser::reset() {
  open_stack_.truncate_to_first_tooth();
  if (nodes_.get_count() > kResetKeptNodes) {
    nodes_.set_count(kResetKeptNodes);
    nodes_.minimize();
  }
  nodes_.set_count(0);
  state_ = 0;
  mode_ = PARSE_XML;
  raw_text_ = 0;
  add_root();
  current_node_ = 0;
  reset_ok();
}

// ---- Queries ---------------------------------------------------------------------------

const XmlNode& XmlParser::get_node(uint32_t index) const {
  if (index < nodes_.get_count()) return nodes_[index];
  if (nodes_.get_count() > 0) return nodes_[0];
  return stand_in_root();
}

XmlNode& XmlParser::get_node(uint32_t index) {
  if (index < nodes_.get_count()) return nodes_[index];
  set_error(kErrNoNode);
  if (nodes_.get_count() > 0) return nodes_[0];
  if (append_node() != kNoNode) return nodes_[0];
  return stand_in_root();
}

uint32_t XmlParser::get_xml_base_node() const {
  const uint32_t count = nodes_.get_count();
  for (uint32_t i = 0; i < count; ++i)
    if (nodes_[i].type == XmlNode::NODE_ELEMENT) return i;
  return kNoNode;
}

bool XmlParser::child_of(uint32_t a, uint32_t b) const {
  const uint32_t count = nodes_.get_count();
  if (a == kNoNode || a == 0 || b == kNoNode || a >= count || b >= count) return false;
  uint32_t node = a;
  // A well-formed chain is shorter than the store; the bound stops a cycle.
  for (uint32_t steps = 0; steps < count; ++steps) {
    node = nodes_[node].parent;
    if (node == b) return true;
    if (node == 0 || node >= count) return false;
  }
  return false;
}

uint32_t XmlParser::find_node(const XmlNode& node, const String& name, uint32_t n) const {
  if (!node.is_container()) return kNoNode;
  const uint32_t count = nodes_.get_count();
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (c >= count) continue;
    const XmlNode& child = nodes_[c];
    if (child.type != XmlNode::NODE_ELEMENT || !name_answers(child.text, name)) continue;
    if (n == 0) return c;
    --n;
  }
  return kNoNode;
}

uint32_t XmlParser::find_node(uint32_t node, const String& name, uint32_t n) const {
  return find_node(get_node(node), name, n);
}

uint32_t XmlParser::first_subnode(Iterator& it, bool deep, uint32_t node,
                                  XmlNode::ENodeType type) const {
  it.parser_ = this;
  it.current_ = kNoNode;
  it.level_ = node;
  it.position_ = 0;
  it.stack_.empty();
  return it.get_next_node(deep, type);
}

// ---- Iterator ---------------------------------------------------------------------------

XmlParser::Iterator::Iterator(const Iterator& other) : stack_(4) {
  *this = other;
}

XmlParser::Iterator& XmlParser::Iterator::operator=(const Iterator& other) {
  if (&other == this) return *this;
  parser_ = other.parser_;
  current_ = other.current_;
  level_ = other.level_;
  position_ = other.position_;
  if (!stack_.copy(other.stack_)) level_ = kNoNode;
  return *this;
}

uint32_t XmlParser::Iterator::get_next_node(bool deep, XmlNode::ENodeType type) {
  if (level_ == kNoNode || !parser_) return kNoNode;
  const uint32_t count = parser_->nb_nodes();
  while (level_ < count) {
    const XmlNode& level = parser_->node_at(level_);
    bool entered = false;
    while (position_ < level.nb_children() && !entered) {
      const uint32_t c = level.child(position_++);
      current_ = c;
      if (c >= count) continue;
      const XmlNode& child = parser_->node_at(c);
      const bool match = type == XmlNode::NODE_ANY || child.type == type;
      if (deep && child.type == XmlNode::NODE_ELEMENT) {
        // Each level takes two stack entries; more levels than nodes means
        // the child lists form a cycle, and a stack that cannot grow cannot
        // go on: either ends the walk.
        if (stack_.get_count() / 2 >= count || stack_.push(level_) == CombTable::kNoIndex ||
            stack_.push(position_) == CombTable::kNoIndex) {
          level_ = count;
          break;
        }
        level_ = c;
        position_ = 0;
        entered = true;
      }
      if (match) return c;
    }
    if (entered || level_ >= count) continue;
    if (stack_.get_count() < 2) break;
    position_ = stack_.pop_value();
    level_ = stack_.pop_value();
  }
  current_ = kNoNode;
  level_ = kNoNode;
  return kNoNode;
}

// ---- Maintenance ------------------------------------------------------------------------

namespace {
bool has_children(const XmlNode& node) {
  return node.children.get_cursor() > 1 || node.nb_children() > 0;
}
}  // namespace

void XmlParser::self_check() {
  const uint32_t count = nodes_.get_count();
  if (count == 0) {
    set_error(kErrSelfCheck);
    return;
  }
  const XmlNode& root = nodes_[0];
  if (root.type != XmlNode::NODE_DOCUMENT || root.parent != kNoNode) set_error(kErrSelfCheck);
  for (uint32_t i = 1; i < count; ++i) {
    const XmlNode& node = nodes_[i];
    switch (node.type) {
      case XmlNode::NODE_DELETED:
        continue;
      // Leaves have no children: neither a cursor past the first slot nor
      // an element (the cursor alone does not move when a child is added).
      case XmlNode::NODE_TEXT:
      case XmlNode::NODE_COMMENT:
        if (has_children(node) || !node.attr_name.is_empty()) set_error(kErrSelfCheck);
        break;
      case XmlNode::NODE_ATTRIBUTE:
        if (has_children(node)) set_error(kErrSelfCheck);
        break;
      case XmlNode::NODE_ELEMENT:
      case XmlNode::NODE_END_TAG:
        if (!node.attr_name.is_empty()) set_error(kErrSelfCheck);
        break;
      default:
        set_error(kErrSelfCheck);
        break;
    }
    const uint32_t p = node.parent;
    if (p == kNoNode || p >= count) {
      set_error(kErrSelfCheck);
      continue;
    }
    const XmlNode::ENodeType pt = nodes_[p].type;
    if (pt != XmlNode::NODE_ELEMENT && pt != XmlNode::NODE_DOCUMENT && pt != XmlNode::NODE_DELETED)
      set_error(kErrSelfCheck);
  }
}

void XmlParser::move_physical_node(uint32_t from, uint32_t to) {
  const uint32_t count = nodes_.get_count();
  if (from == 0 || to == 0 || from >= count || to >= count) {
    set_error(kErrUnknown);
    return;
  }
  if (from == to) return;
  XmlNode& moved = nodes_[to];
  moved.move_from(nodes_[from]);
  for (uint32_t i = 0; i < moved.nb_children(); ++i) {
    const uint32_t c = moved.child(i);
    if (c < count) nodes_[c].parent = to;
  }
  const uint32_t p = moved.parent;
  const uint32_t pos = p < count ? nodes_[p].children.find(from) : XmlChildList::kNoPosition;
  if (pos == XmlChildList::kNoPosition) {
    set_error(kErrUnknown);
    return;
  }
  nodes_[p].children[pos] = to;
}
