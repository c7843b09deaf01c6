// Tree editing of XmlParser: adding, wrapping, copying between parsers,
// moving, deleting, pruning and naming nodes.
//
// Every walk over a subtree here runs on an explicit stack (an XmlComb),
// never on the call stack, so that a document nested arbitrarily deep is
// edited without exhausting it. A walk that would take more levels than
// the store has nodes has met a cycle in the child lists and stops.
#include "Foundation/Memory.h"
#include "Foundation/XmlParser.h"

namespace {
constexpr uint8_t kScratchShift = 8;  // scratch lists and stacks: teeth of 256 entries

bool is_blank_unit(uint32_t c) {
  return String::is_blank_char(c);
}

// True when the whole text (not only its selection) is blanks; an empty
// text counts as blank.
bool is_blank_text(const String& text) {
  const unsigned char* bytes = text.get_buffer();
  const uint32_t n = text.nb_bytes();
  if (!bytes || n == 0) return true;
  if (text.get_type() == String::ST_UTF16) {
    for (uint32_t i = 0; i + 1 < n; i += 2) {
      const uint32_t unit =
          static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8);
      if (!is_blank_unit(unit)) return false;
    }
    return true;
  }
  for (uint32_t i = 0; i < n; ++i)
    if (!is_blank_unit(bytes[i])) return false;
  return true;
}
}  // namespace

// ---- Adding and wrapping -----------------------------------------------------------

uint32_t XmlParser::add_child(uint32_t parent, const XmlNode& node, bool at_end) {
  if (!valid(parent)) {
    set_error(kErrNoNode);
    return kNoNode;
  }
  const uint32_t index = append_node();
  if (index == kNoNode) {
    set_error(kErrMemory);
    return kNoNode;
  }
  // A text, name or child list that cannot be copied keeps the record's
  // empty one: such a copy is not linked, as a list that cannot grow.
  const RefusedAllocationWatch watch;
  XmlNode& added = node_at(index);
  added = node;
  added.parent = parent;
  XmlChildList& list = node_at(parent).children;
  const bool linked =
      !watch.any_refused() && (at_end ? list.append(index) : list.insert_at(0, index));
  if (!linked) {
    // The slot is given back so that no unreachable node is left behind.
    nodes_.set_count(index);
    set_error(kErrMemory);
    return kNoNode;
  }
  return index;
}

uint32_t XmlParser::insert_node_before(uint32_t node, const String& name) {
  const XmlNode& target = get_node(node);
  if (!valid(node)) return 0;
  if (target.type != XmlNode::NODE_ELEMENT && target.type != XmlNode::NODE_TEXT) return 0;
  const uint32_t parent = target.parent;
  if (!valid(parent)) return 0;
  const uint32_t pos = node_at(parent).children.find(node);
  if (pos == XmlChildList::kNoPosition) return 0;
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
  XmlNode& wrapper = node_at(index);
  wrapper.type = XmlNode::NODE_ELEMENT;
  wrapper.text = name;
  wrapper.closed = true;
  wrapper.parent = parent;
  if (watch.any_refused() || !wrapper.children.append(node)) {
    nodes_.set_count(index);
    set_error(kErrMemory);
    return kNoNode;
  }
  node_at(parent).children.set(pos, index);
  node_at(node).parent = index;
  return index;
}

// ---- Copying -------------------------------------------------------------------------

// Pre-order copy on an explicit stack of (source node, copy, next child)
// triples. Copies are appended to this store only, and the source's child
// lists are only read, so the source may be this parser.
uint32_t XmlParser::copy_subtree(const XmlParser& source, uint32_t node, uint32_t limit,
                                 uint32_t* count) {
  const uint32_t source_count = source.nb_nodes();
  if (node == kNoNode || node >= source_count) return kNoNode;
  const bool budget = count && limit != kNoNode;
  // Copies one record (without its children); kNoNode when it is not made.
  auto copy_record = [&](uint32_t from) -> uint32_t {
    const XmlNode& src = source.node_at(from);
    uint32_t keep = 0;
    if (budget && src.type == XmlNode::NODE_TEXT) {
      if (*count >= limit) return kNoNode;
      keep = limit - *count;
    }
    const uint32_t index = append_node();
    if (index == kNoNode) {
      set_error(kErrMemory);
      return kNoNode;
    }
    XmlNode& copy = node_at(index);
    copy = src;
    copy.children.clear();
    if (budget && src.type == XmlNode::NODE_TEXT) {
      const uint32_t kept = copy.text.select(0, keep);
      copy.text.crop();
      copy.text.select_all();
      *count += kept < keep ? kept : keep;
    }
    return index;
  };

  const uint32_t top = copy_record(node);
  if (top == kNoNode) return kNoNode;
  XmlComb<unsigned int> stack(kScratchShift);
  if (stack.push(node) == CombTable::kNoIndex || stack.push(top) == CombTable::kNoIndex ||
      stack.push(0) == CombTable::kNoIndex) {
    set_error(kErrMemory);
    return top;
  }
  while (stack.get_count() >= 3) {
    if (budget && *count >= limit) break;  // no further child at any level
    const uint32_t depth = stack.get_count();
    const uint32_t from = stack[depth - 3];
    const uint32_t to = stack[depth - 2];
    uint32_t& next = stack[depth - 1];
    const XmlNode& src = source.node_at(from);
    if (next >= src.nb_children()) {
      stack.set_count(depth - 3);
      continue;
    }
    const uint32_t child = src.child(next++);
    if (child >= source_count) continue;
    const uint32_t copy = copy_record(child);
    if (copy == kNoNode) continue;
    node_at(copy).parent = to;
    if (!node_at(to).children.append(copy)) {
      nodes_.set_count(copy);  // the copy was the last node made: no unreachable node stays
      set_error(kErrMemory);
      continue;
    }
    if (source.node_at(child).nb_children() == 0) continue;
    if (depth / 3 >= source_count) break;
    if (stack.push(child) == CombTable::kNoIndex || stack.push(copy) == CombTable::kNoIndex ||
        stack.push(0) == CombTable::kNoIndex) {
      set_error(kErrMemory);
      break;
    }
  }
  return top;
}

uint32_t XmlParser::copy_node(const XmlParser& source, uint32_t node) {
  return copy_subtree(source, node, kNoNode, nullptr);
}

uint32_t XmlParser::copy_node(const XmlParser& source, uint32_t node, uint32_t limit,
                              uint32_t& count) {
  return copy_subtree(source, node, limit, &count);
}

uint32_t XmlParser::insert_external_nodes(uint32_t parent, uint32_t source_node,
                                          const XmlParser& source, bool children_only,
                                          uint32_t position) {
  if (source_node == kNoNode || source_node >= source.nb_nodes() || !valid(parent)) {
    set_error(kErrNoNode);
    return kNoNode;
  }
  const uint32_t nb = node_at(parent).nb_children();
  if (position == kNoNode) position = nb;
  if (position > nb) {
    set_error(kErrNoNode);
    return kNoNode;
  }
  // The source's child list is taken before anything changes: with this
  // parser as source, the target may lie in that list's owner.
  const XmlNode& src = source.node_at(source_node);
  XmlComb<unsigned int> sources(kScratchShift);
  for (uint32_t i = 0; i < src.nb_children(); ++i) {
    if (sources.push(src.child(i)) == CombTable::kNoIndex) {
      set_error(kErrMemory);
      return kNoNode;
    }
  }
  uint32_t target = parent;
  if (source_node != 0 && !children_only) {
    target = append_node();
    if (target == kNoNode) return kNoNode;
    XmlNode& top = node_at(target);
    top = source.node_at(source_node);
    top.children.clear();
    top.parent = parent;
    if (!node_at(parent).children.insert_at(position, target)) {
      nodes_.set_count(target);
      return kNoNode;
    }
    position = 0;
  }
  uint32_t at = position;
  for (uint32_t i = 0; i < sources.get_count(); ++i) {
    const uint32_t copy = copy_subtree(source, sources[i], kNoNode, nullptr);
    if (copy == kNoNode) continue;  // skipped: the store could not grow
    node_at(copy).parent = target;
    if (node_at(target).children.insert_at(at, copy)) ++at;
  }
  return target == parent ? kNoNode : target;
}

uint32_t XmlParser::replace_node(uint32_t node, uint32_t source_node, const XmlParser& source,
                                 bool children_only) {
  if (source_node == kNoNode || source_node >= source.nb_nodes() || !valid(node)) {
    set_error(kErrNoNode);
    return kNoNode;
  }
  const uint32_t parent = node_at(node).parent;
  if (node != 0 && !valid(parent)) {
    set_error(kErrUnknown);
    return kNoNode;
  }
  if (&source == this) {
    // Deleting first would lose a source inside the replaced subtree (or the
    // whole store, for the root): the source is copied aside beforehand.
    XmlParser aside;
    uint32_t from = 0;
    if (source_node == 0) {
      aside.insert_external_nodes(0, 0, *this, true, kNoNode);
    } else {
      from = aside.copy_node(*this, source_node);
      if (from == kNoNode) return kNoNode;
    }
    return replace_node(node, from, aside, children_only);
  }
  if (children_only || node == 0) {
    delete_node(node, children_only);
    return insert_external_nodes(node, source_node, source, children_only, kNoNode);
  }
  const uint32_t pos = node_at(parent).children.find(node);
  if (pos == XmlChildList::kNoPosition) {
    set_error(kErrUnknown);
    return kNoNode;
  }
  delete_node(node, false);
  return insert_external_nodes(parent, source_node, source, false, pos);
}

// ---- Moving and unlinking ------------------------------------------------------------------

void XmlParser::relink_node(uint32_t node, uint32_t new_parent, uint32_t position) {
  if (node == 0 || !valid(node) || !valid(new_parent)) {
    set_error(kErrNoNode);
    return;
  }
  // A new parent inside the moved subtree would make a cycle.
  if (new_parent == node || child_of(new_parent, node)) {
    set_error(kErrNoNode);
    return;
  }
  XmlChildList& target = node_at(new_parent).children;
  if (position == kNoNode) position = target.nb_elem();
  const uint32_t old_parent = node_at(node).parent;
  const uint32_t old_pos =
      valid(old_parent) ? node_at(old_parent).children.find(node) : XmlChildList::kNoPosition;
  if (old_pos == XmlChildList::kNoPosition) {
    set_error(kErrUnknown);
    return;
  }
  node_at(old_parent).children.remove_at(old_pos);
  if (old_parent == new_parent && old_pos < position) --position;
  if (!target.insert_at(position, node)) {
    // The new list could not grow: the node goes back where it was (the
    // slot just freed is still allocated, so this insertion cannot fail).
    (void)node_at(old_parent).children.insert_at(old_pos, node);
    set_error(kErrMemory);
    return;
  }
  node_at(node).parent = new_parent;
}

bool XmlParser::unlink(uint32_t parent, uint32_t child) {
  if (!valid(parent)) return true;
  XmlChildList& list = node_at(parent).children;
  const uint32_t pos = list.find(child);
  if (pos == XmlChildList::kNoPosition) return true;
  list.remove_at(pos);
  return false;
}

// ---- Deleting ------------------------------------------------------------------------------

bool XmlParser::collect_subtree(uint32_t node, bool skip_top, XmlComb<unsigned int>& out) const {
  const uint32_t count = nb_nodes();
  if (!skip_top && out.push(node) == CombTable::kNoIndex) return false;
  // The walk of Iterator (deep, every type), with failures reported.
  XmlComb<unsigned int> stack(kScratchShift);
  uint32_t level = node;
  uint32_t pos = 0;
  for (;;) {
    const XmlNode& current = node_at(level);
    if (pos < current.nb_children()) {
      const uint32_t c = current.child(pos++);
      if (c >= count) continue;
      if (out.push(c) == CombTable::kNoIndex || out.get_count() > count) return false;
      if (node_at(c).type != XmlNode::NODE_ELEMENT) continue;
      if (stack.push(level) == CombTable::kNoIndex || stack.push(pos) == CombTable::kNoIndex)
        return false;
      level = c;
      pos = 0;
      continue;
    }
    if (stack.get_count() < 2) return true;
    pos = stack.pop_value();
    level = stack.pop_value();
  }
}

void XmlParser::delete_node(uint32_t node, bool keep_node) {
  if (node == 0) {
    delete_all_nodes();
    return;
  }
  if (!valid(node)) return;
  XmlComb<unsigned int> doomed(kScratchShift);
  if (!collect_subtree(node, keep_node, doomed)) {
    set_error(kErrMemory);
    return;
  }
  for (uint32_t i = doomed.get_count(); i > 0; --i) {
    XmlNode& gone = node_at(doomed[i - 1]);
    gone.type = XmlNode::NODE_DELETED;
    gone.children.clear_fresh();
  }
  if (keep_node)
    node_at(node).children.clear_fresh();
  else
    unlink(node_at(node).parent, node);
}

void XmlParser::delete_node_content(uint32_t node) {
  if (node == 0) {
    delete_all_nodes();
    return;
  }
  if (!valid(node)) return;
  for (uint32_t i = node_at(node).nb_children(); i > 0; --i) {
    const uint32_t c = node_at(node).child(i - 1);
    if (c == 0 || !valid(c) || node_at(c).type == XmlNode::NODE_ATTRIBUTE) continue;
    if (node_at(c).parent == node) {
      delete_node(c, false);
    } else {
      // A child whose parent field disagrees: delete_node would unlink it
      // from another list, so it is unlinked from this one here.
      const uint32_t before = node_at(node).nb_children();
      delete_node(c, false);
      if (node_at(node).nb_children() == before) node_at(node).children.remove_at(i - 1);
    }
  }
}

void XmlParser::delete_last_node() {
  const uint32_t count = nb_nodes();
  if (count <= 1) return;
  const uint32_t last = count - 1;
  const XmlNode& node = node_at(last);
  if (node.nb_children() > 0 || unlink(node.parent, last)) {
    set_error(kErrUnknown);
    return;
  }
  nodes_.set_count(last);
}

void XmlParser::remove_xml_declaration() {
  Iterator it;
  const uint32_t c = first_subnode(it, false, 0, XmlNode::NODE_COMMENT);
  if (c == kNoNode) return;
  if (node_at(c).text.starts_with("?xml")) delete_node(c, false);
}

// ---- Pruning and naming ---------------------------------------------------------------------

// Post-order on an explicit stack of (node, next child, all empty so far)
// triples.
bool XmlParser::erase_empty_nodes(uint32_t node) {
  const uint32_t count = nb_nodes();
  if (node >= count) return false;
  // Empty-ness of a node that needs no walk; for containers, whether to walk.
  auto leaf_empty = [&](uint32_t n, bool& container) -> bool {
    XmlNode& x = node_at(n);
    container = false;
    switch (x.type) {
      case XmlNode::NODE_TEXT:
      case XmlNode::NODE_COMMENT:
        return is_blank_text(x.text);
      case XmlNode::NODE_ATTRIBUTE:
        if (!is_blank_text(x.attr_name)) return false;
        x.write_mark = 2;
        return true;
      case XmlNode::NODE_ELEMENT:
      case XmlNode::NODE_DOCUMENT:
        container = true;
        return true;
      default:
        return true;
    }
  };
  bool container = false;
  bool result = leaf_empty(node, container);
  if (!container) return result;
  XmlComb<unsigned int> stack(kScratchShift);
  if (stack.push(node) == CombTable::kNoIndex || stack.push(0) == CombTable::kNoIndex ||
      stack.push(1) == CombTable::kNoIndex)
    return false;
  while (stack.get_count() >= 3) {
    const uint32_t depth = stack.get_count();
    const uint32_t n = stack[depth - 3];
    XmlNode& x = node_at(n);
    if (stack[depth - 2] < x.nb_children()) {
      const uint32_t c = x.child(stack[depth - 2]++);
      if (c >= count) continue;
      const bool empty = leaf_empty(c, container);
      if (!container) {
        if (!empty) stack[depth - 1] = 0;
        continue;
      }
      if (depth / 3 >= count || stack.push(c) == CombTable::kNoIndex ||
          stack.push(0) == CombTable::kNoIndex || stack.push(1) == CombTable::kNoIndex) {
        // Cannot go deeper: this child counts as not empty.
        stack.set_count(depth);
        stack[depth - 1] = 0;
      }
      continue;
    }
    const bool empty = stack[depth - 1] != 0;
    if (empty) x.write_mark = 2;
    stack.set_count(depth - 3);
    if (stack.get_count() >= 3) {
      if (!empty) stack[stack.get_count() - 1] = 0;
    } else {
      result = empty;
    }
  }
  return result;
}

void XmlParser::unique_nodname(String& out, uint32_t node) const {
  if (!valid(node) || node_at(node).type != XmlNode::NODE_ELEMENT) return;
  const uint32_t count = nb_nodes();
  out = node_at(node).text;
  uint32_t n = node;
  for (uint32_t steps = 0; steps <= count; ++steps) {
    out.concat(uint32_t{'_'});
    out.cat_num(n, 16);
    out.concat(uint32_t{'_'});
    n = node_at(n).parent;
    if (!valid(n) || node_at(n).type == XmlNode::NODE_DOCUMENT) break;
    out.concatc(node_at(n).text);
  }
  out.select_all();
}

void XmlParser::harvest_text_nodes(Storage_s<unsigned int>& list, uint32_t node) const {
  const uint32_t count = nb_nodes();
  if (node >= count) return;
  const XmlNode& top = node_at(node);
  if (top.type == XmlNode::NODE_TEXT || top.type == XmlNode::NODE_ATTRIBUTE)
    list[list.nb_elem()] = node;
  XmlComb<unsigned int> stack(kScratchShift);
  uint32_t level = node;
  uint32_t pos = 0;
  for (;;) {
    const XmlNode& current = node_at(level);
    if (pos < current.nb_children()) {
      const uint32_t c = current.child(pos++);
      if (c >= count) continue;
      const XmlNode::ENodeType type = node_at(c).type;
      if (type == XmlNode::NODE_TEXT) {
        list[list.nb_elem()] = c;
      } else if (type == XmlNode::NODE_ELEMENT) {
        if (stack.get_count() / 2 >= count || stack.push(level) == CombTable::kNoIndex ||
            stack.push(pos) == CombTable::kNoIndex)
          return;
        level = c;
        pos = 0;
      }
      continue;
    }
    if (stack.get_count() < 2) return;
    pos = stack.pop_value();
    level = stack.pop_value();
  }
}
