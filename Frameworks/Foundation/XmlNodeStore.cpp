// Node store of XmlParser: the node record, the child list, the parser's
// life cycle, navigation queries, the pre-order iterator and the
// consistency check.
#include <cstring>
#include <new>
#include <utility>

#include "Foundation/XmlParser.h"

// ---- XmlChildList --------------------------------------------------------------

bool XmlChildList::reallocate(uint64_t room) {
  // Room arrives as 64 bits so that a caller can pass twice the count without wrapping: 2^31
  // elements ask for 2^32, which is refused here and not cut to 0.
  if (room > UINT32_MAX - kHeader) return false;
  const size_t words = static_cast<size_t>(room) + kHeader;
  // The new block is obtained before the old one is freed, so a failure leaves the list as it was.
  auto* fresh = static_cast<unsigned int*>(f_alloc(words * sizeof(unsigned int)));
  if (!fresh) return false;
  // Copies the header and the used slots only. The room asked for must hold the current count, as
  // nothing is cut to fit.
  if (data_) {
    std::memcpy(fresh, data_,
                (kHeader + static_cast<size_t>(data_[kCount])) * sizeof(unsigned int));
    f_free(data_);
  } else {
    fresh[kCount] = 0;
    // The cursor counts slots from 1, while the positions taken by remove_at, insert_at and find
    // count from 0.
    fresh[kCursor] = 1;
  }
  data_ = fresh;
  return true;
}

bool XmlChildList::copy_from(const XmlChildList& other) {
  if (&other == this) return true;
  // The old elements go first, so a failed allocation leaves this list empty, not unchanged. The
  // header is copied with the elements, so the cursor comes along.
  f_free(data_);
  data_ = nullptr;
  if (!other.data_) return true;
  const uint32_t n = other.data_[kCount];
  const size_t words = static_cast<size_t>(capacity_for(n)) + kHeader;
  data_ = static_cast<unsigned int*>(f_alloc(words * sizeof(unsigned int)));
  if (!data_) return false;
  std::memcpy(data_, other.data_, (kHeader + static_cast<size_t>(n)) * sizeof(unsigned int));
  return true;
}

void XmlChildList::take_over(XmlChildList& other) {
  if (&other == this) return;
  f_free(data_);
  // Only the pointer changes hands. Nothing is allocated, so this cannot fail, and the source must
  // be set to null or both lists would free the same array.
  data_ = other.data_;
  other.data_ = nullptr;
}

void XmlChildList::remove_at(uint32_t i) {
  const uint32_t n = nb_elem();
  if (i >= n) return;
  unsigned int* e = data_ + kHeader;
  std::memmove(e + i, e + i + 1, static_cast<size_t>(n - i - 1) * sizeof(unsigned int));
  data_[kCount] = n - 1;
  // Keeps the cursor on the same element when one before it goes. In [7, 8, 9] with cursor 3 (on
  // 9), removing position 1 gives [7, 9] and cursor 2. A cursor on the removed slot stays and
  // names the follower.
  if (data_[kCursor] > i + 1) --data_[kCursor];
}

bool XmlChildList::ensure_array() {
  return data_ || reallocate(kFirstRoom);
}

void XmlChildList::set_cursor(uint32_t slot) {
  // A new array starts with cursor 1, so setting slot 1 on a list without an array needs no
  // allocation. If the array cannot be had, the request is dropped silently.
  if (!data_ && (slot == 1 || !ensure_array())) return;
  data_[kCursor] = slot;
}

bool XmlChildList::append_growing(uint32_t value) {
  const uint32_t n = nb_elem();
  // For an array that is full or absent. An existing array must hold at least one element, because
  // doubling a count of 0 gives no room for the store below.
  if (!reallocate(data_ ? static_cast<uint64_t>(n) * 2 : kFirstRoom)) return false;
  data_[kHeader + n] = value;
  data_[kCount] = n + 1;
  return true;
}

bool XmlChildList::insert_at(uint32_t i, uint32_t value) {
  const uint32_t n = nb_elem();
  // A position at or past the end appends, so no gap can arise. Below this line n is at least 1,
  // hence the array exists and doubling really adds room.
  if (i >= n) return append(value);
  if (is_full(n) && !reallocate(static_cast<uint64_t>(n) * 2)) return false;
  unsigned int* e = data_ + kHeader;
  std::memmove(e + i + 1, e + i, static_cast<size_t>(n - i) * sizeof(unsigned int));
  e[i] = value;
  data_[kCount] = n + 1;
  // A cursor beyond the new slot moves with its element; one on that slot now names the inserted
  // value. Inserting 8 at position 1 of [7, 9] leaves cursor 2 on 8, while cursor 3 becomes 4.
  if (data_[kCursor] > i + 1) ++data_[kCursor];
  return true;
}

uint32_t XmlChildList::find(uint32_t value) const {
  const uint32_t n = nb_elem();
  for (uint32_t k = 0; k < n; ++k)
    if (data_[kHeader + k] == value) return k;
  return kNoPosition;
}

void XmlChildList::clear_fresh() {
  // A long list gives its array back, so that a reused node record does not hold on to it; a short
  // one keeps the array for the next tree.
  if (data_ && data_[kCount] > kFirstRoom) {
    f_free(data_);
    data_ = nullptr;
  }
  clear();
}

// ---- XmlAttrName ---------------------------------------------------------------

const String& XmlAttrName::empty_name() {
  static const String kEmpty;
  return kEmpty;
}

// The String is made on first assignment, so a node without an attribute name costs one null
// pointer. It sits in an f_alloc block, which is why clear() runs the destructor by hand and calls
// f_free, not delete.
String* XmlAttrName::make() {
  if (name_) return name_;
  void* block = f_alloc(sizeof(String));
  if (!block) return nullptr;
  name_ = new (block) String();
  return name_;
}

XmlAttrName& XmlAttrName::operator=(const String& name) {
  // When memory runs out the assignment is skipped without a report, and the name stays absent.
  if (String* stored = make()) *stored = name;
  return *this;
}

XmlAttrName& XmlAttrName::operator=(String&& name) {
  if (String* stored = make()) *stored = std::move(name);
  return *this;
}

void XmlAttrName::copy_from(const XmlAttrName& other) {
  if (&other == this) return;
  // An absent name is copied as absent; going through the assignment would allocate an empty
  // String.
  if (!other.name_) {
    clear();
    return;
  }
  *this = *other.name_;
}

void XmlAttrName::move_from(XmlAttrName& other) {
  if (&other == this) return;
  clear();
  name_ = other.name_;
  other.name_ = nullptr;
}

void XmlAttrName::clear() {
  if (!name_) return;
  name_->~String();
  f_free(name_);
  name_ = nullptr;
}

// ---- XmlNode ---------------------------------------------------------------------

XmlNode::XmlNode() = default;

XmlNode::XmlNode(const XmlNode& other) {
  *this = other;
}

// The fields that own nothing, shared by copying and moving.
void XmlNode::copy_plain_fields(const XmlNode& other) {
  // A new field that owns nothing belongs here and in renew(): without the first, copies and moves
  // lose it; without the second, a reused slot shows the value of an earlier tree.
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

// The copy is shallow with regard to the tree: it lists the same child indexes, and the parent
// fields of those children still name the original.
XmlNode& XmlNode::operator=(const XmlNode& other) {
  if (&other == this) return *this;
  text = other.text;
  attr_name.copy_from(other.attr_name);
  (void)children.copy_from(other.children);  // out of memory: the copy has no children
  copy_plain_fields(other);
  return *this;
}

// Indexes held by other nodes are not adjusted; move_physical_node does that after the move. The
// source keeps its plain fields, such as type and parent.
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
  attr_name.clear();
  children.clear_fresh();
  // With this parent and type a renewed record can serve as the root as it is; self_check expects
  // both of node 0.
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
  // One record per thread, renewed at each call: what a caller writes to it is gone the next time
  // it is handed out.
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
bool XmlParser::on_after_write_tag(Writable&, uint32_t) {
  return true;
}
bool XmlParser::on_write_tag_close(RawFile*, uint32_t) {
  return true;
}
bool XmlParser::on_after_write_tag_close(Writable&, uint32_t) {
  return true;
}

uint32_t XmlParser::append_node() {
  // A slot the store has used before holds a record of an earlier tree; a
  // slot used for the first time holds a new record.
  const bool reused = nodes_.get_count() < nodes_.get_constructed();
  // new_top raises the count, so the test for reuse has to come before it. With 10 nodes in use
  // and 256 records constructed, slot 10 is reused and renewed; with 256 of 256 in use, the next
  // record is new and needs no renewal.
  XmlNode* node = nodes_.new_top();
  if (!node) return kNoNode;
  if (reused) node->renew();
  return nodes_.get_count() - 1;
}

void XmlParser::add_root() {
  // Needs an empty store, since the root is taken to be node 0. The callers set the count to 0
  // first.
  current_node_ = append_node() == kNoNode ? kNoNode : 0;
}

void XmlParser::parse_init() {
  // Restarts the scanning state only; the nodes already in the store stay.
  line_ = 1;
  current_node_ = 0;
  state_ = 0;
  raw_text_ = 0;
  in_structured_ = 0;
  (void)open_stack_.reset(5);  // a reservation only: pushes grow the stack
}

void XmlParser::set_mode(EParserMode mode) {
  // Also restarts the parse state and forgets the structured tag names, so those names have to be
  // registered after the mode is set.
  mode_ = mode;
  parse_init();
  structured_tags_.empty();
}

void XmlParser::delete_all_nodes() {
  open_stack_.set_count(0);
  // The records stay constructed and keep their old contents until append_node hands them out
  // again and renews them.
  nodes_.set_count(0);
  add_root();
}

void XmlParser::reset() {
  open_stack_.truncate_to_first_tooth();
  if (nodes_.get_count() > kResetKeptNodes) {
    // The count is lowered in two steps so that minimize still sees nodes in the first tooth and
    // keeps it. A tree of 1000 nodes spans four teeth of 256; one remains for the next parse.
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
  // A bad index yields the root with no error recorded, so a caller that must tell the two apart
  // has to check the index itself.
  if (index < nodes_.get_count()) return nodes_[index];
  if (nodes_.get_count() > 0) return nodes_[0];
  return stand_in_root();
}

XmlNode& XmlParser::get_node(uint32_t index) {
  if (index < nodes_.get_count()) return nodes_[index];
  // Unlike the const form, this one records the error. The result is still writable, and changes
  // made through it after a bad index land in the root.
  set_error(kErrNoNode);
  if (nodes_.get_count() > 0) return nodes_[0];
  if (append_node() != kNoNode) return nodes_[0];
  return stand_in_root();
}

uint32_t XmlParser::get_xml_base_node() const {
  const uint32_t count = nodes_.get_count();
  // Goes by index, not along the child lists. Nodes are appended to the store, so an element
  // inserted early in the tree but created late is found after older ones.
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
    // Steps up before comparing, so a node is not its own child. The target is compared before the
    // test for the root, which lets b be 0: with parents 5 -> 2 -> 0, child_of(5, 0) is true at
    // the second step and child_of(5, 3) ends there as false.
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
    // n counts matching direct children from 0. For children a, b, a and the name a with n = 1,
    // the first a lowers n to 0 and the second is returned.
    if (n == 0) return c;
    --n;
  }
  return kNoNode;
}

uint32_t XmlParser::find_node(uint32_t node, const String& name, uint32_t n) const {
  // An index out of range becomes the root here, so the search then runs over the root's children.
  return find_node(get_node(node), name, n);
}

uint32_t XmlParser::first_subnode(Iterator& it, bool deep, uint32_t node,
                                  XmlNode::ENodeType type) const {
  it.parser_ = this;
  it.current_ = kNoNode;
  // The walk starts inside node's child list, so node itself is not returned. Emptying the stack
  // lets an iterator be used again after an unfinished walk.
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
  // Without the saved levels the copy could not climb back, so it is marked as finished.
  if (!stack_.copy(other.stack_)) level_ = kNoNode;
  return *this;
}

uint32_t XmlParser::Iterator::get_next_node(bool deep, XmlNode::ENodeType type) {
  // level_ and position_ say where to read next; the stack holds the same pair for each level
  // above. If node 1 has children 2 and 3, and element 2 has the text 4, a deep walk returns 2
  // after pushing (1, 1), then 4, then pops the pair and returns 3.
  if (level_ == kNoNode || !parser_) return kNoNode;
  const uint32_t count = parser_->nb_nodes();
  while (level_ < count) {
    // Nothing edits the tree during a step: the level's list is read once.
    const XmlChildList& list = parser_->node_at(level_).children;
    const unsigned int* children = list.elements();
    const uint32_t nb_children = list.nb_elem();
    bool entered = false;
    while (position_ < nb_children && !entered) {
      const uint32_t c = children[position_++];
      current_ = c;
      // An index beyond the store is passed over, and the walk goes on with the next sibling.
      if (c >= count) continue;
      const XmlNode& child = parser_->node_at(c);
      const bool match = type == XmlNode::NODE_ANY || child.type == type;
      // Elements are entered whether or not they match, so a deep search for text also reaches
      // text below elements it does not return.
      if (deep && child.type == XmlNode::NODE_ELEMENT) {
        // Each level takes two stack entries; more levels than nodes means
        // the child lists form a cycle, and a stack that cannot grow cannot
        // go on: either ends the walk.
        if (stack_.get_count() / 2 >= count || stack_.push(level_) == CombTable::kNoIndex ||
            stack_.push(position_) == CombTable::kNoIndex) {
          // count serves as an end mark: it fails the outer loop's condition, and the break skips
          // the return of this child.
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
    // An empty stack means that the starting level is used up.
    if (stack_.get_count() < 2) break;
    // Popped in the reverse of the push order: position first, then level.
    position_ = stack_.pop_value();
    level_ = stack_.pop_value();
  }
  current_ = kNoNode;
  // Makes later calls return kNoNode at once, until first_subnode sets a new start.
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
  // Findings go to the error state only; nothing is repaired, and the scan continues after a
  // finding.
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
        // Continues the loop over the nodes, so the parent of a deleted node is not checked
        // either.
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
      // Catches a document node anywhere but at index 0, which includes a renewed record that was
      // appended and never given a type.
      default:
        set_error(kErrSelfCheck);
        break;
    }
    const uint32_t p = node.parent;
    // Has to come before the parent is used as an index below.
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
  // The root has to stay at index 0, so it can be neither moved nor overwritten.
  if (from == 0 || to == 0 || from >= count || to >= count) {
    set_error(kErrUnknown);
    return;
  }
  if (from == to) return;
  XmlNode& moved = nodes_[to];
  // Whatever the target slot held is replaced, and lists that name the target are not updated, so
  // the slot must no longer be in use.
  moved.move_from(nodes_[from]);
  // Links are indexes in both directions. Moving 9 to 4 sets the parent of each child of 9 to 4,
  // and a parent's list [3, 9] becomes [3, 4].
  for (uint32_t i = 0; i < moved.nb_children(); ++i) {
    const uint32_t c = moved.child(i);
    if (c < count) nodes_[c].parent = to;
  }
  const uint32_t p = moved.parent;
  const uint32_t pos = p < count ? nodes_[p].children.find(from) : XmlChildList::kNoPosition;
  // By now the record and its children have moved; the error does not undo that.
  if (pos == XmlChildList::kNoPosition) {
    set_error(kErrUnknown);
    return;
  }
  nodes_[p].children.set(pos, to);
}
