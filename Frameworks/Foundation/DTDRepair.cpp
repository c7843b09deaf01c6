// The repair of a parser's open stack by a DTD: where a new element may go
// (find_valid_parent), the closes and implied opens that put it there, and
// the handling of end tags and of the end of the input.
//
// The open stack holds the indexes of the open element nodes, bottom first;
// a depth is a 0-based position in it. A node's end-seen word is 0 in a
// node the DTD made and 1 once its end tag was met while it could not be
// closed yet; such a node is popped without a message as soon as it can be.

#include "Foundation/DTD.h"
#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"

namespace {

constexpr uint32_t kNoNode = XmlParser::kNoNode;

int32_t add_one(int32_t cost) {
  if (cost == DTD::kImpossible || cost == DTD::kDropTag) return cost;
  return cost + 1;
}

// Of an implied cost e and a close cost f, the one to take (f on a tie).
int32_t cheaper(int32_t e, int32_t f) {
  if (e == DTD::kImpossible) return f;
  if (f == DTD::kImpossible) return e;
  return f <= e ? f : e;
}

}  // namespace

// The element and its implied parents, each once: a parent already in the
// chain (a cycle) or past kMaxImpliedChain ends it.
struct DTD::Chain {
  const DTDElement* items[kMaxImpliedChain];
  uint32_t count = 0;

  explicit Chain(const DTDElement* element) {
    for (const DTDElement* e = element; e && count < kMaxImpliedChain;
         e = e->get_implicit_parent()) {
      for (uint32_t i = 0; i < count; ++i)
        if (items[i] == e) return;
      items[count++] = e;
    }
  }
};

bool DTD::may_close(const DTDElement* open, const DTDElement* incoming) const {
  if (can_close(open, incoming, true)) return true;
  return open == incoming && get_cell(open->index_, open->index_) == kDtdExcluded;
}

DTDCardinality DTD::scan_stack(const XmlParser& parser, int32_t depth,
                               const DTDElement* element) const {
  DTDCardinality value = kDtdAny;
  // Only an exclusion could stop the scan before the innermost node.
  for (int32_t i = element->excludable_ ? 0 : depth; i <= depth; ++i) {
    const XmlNode& node = parser.get_node(parser.open_stack_[static_cast<uint32_t>(i)]);
    const DTDElement* open = element_of(node);
    value = open ? get_cell(open->index_, element->index_) : kDtdAny;
    if (value == kDtdExcluded) break;
  }
  return value;
}

// Costs are computed bottom-up, one depth at a time, for every element of
// the implied chain: the cost at (depth, X) needs the cost at (depth, the
// implicit parent of X) and at (depth - 1, X). No recursion, no repeated
// work: linear in the depth times the chain. Depths below the highest node
// that cannot be closed for any element of the chain are never needed.
int32_t DTD::find_valid_parent(const XmlParser& parser, int32_t depth,
                               const DTDElement* element) const {
  if (!element) return kImpossible;
  const int32_t stack_count = static_cast<int32_t>(parser.open_stack_.get_count());
  if (depth >= stack_count) depth = stack_count - 1;
  // The common case at once: the innermost node takes the element.
  if (depth >= 0) {
    const XmlNode& node = parser.get_node(parser.open_stack_[static_cast<uint32_t>(depth)]);
    const DTDElement* open = element_of(node);
    if (!open) return 0;
    const DTDCardinality cell = get_cell(open->index_, element->index_);
    if (cell == kDtdIgnored) return kDropTag;
    if (cell >= kDtdOne && scan_stack(parser, depth, element) >= kDtdOne) return 0;
  }
  const Chain chain(element);
  return run_costs(parser, depth, chain, nullptr);
}

// The rows of run_costs: for every depth from first - 1 up to the top, the
// cost of each chain element and which of them a node at or below that
// depth excludes.
struct DTD::CostRows {
  int32_t first = 0;  // row 0 is depth first - 1
  int32_t top = -1;
  uint32_t n = 0;
  int32_t* costs = nullptr;      // f_alloc'd, rows * n
  uint64_t* excluded = nullptr;  // f_alloc'd, one mask per row

  CostRows() = default;
  CostRows(const CostRows&) = delete;
  CostRows& operator=(const CostRows&) = delete;
  ~CostRows() {
    f_free(costs);
    f_free(excluded);
  }
  bool allocate(int32_t first_depth, int32_t top_depth, uint32_t chain_count) {
    first = first_depth;
    top = top_depth;
    n = chain_count;
    const uint64_t rows = static_cast<uint64_t>(top - first) + 2;
    if (rows * n > 0x3FFFFFFF) return false;
    costs = static_cast<int32_t*>(f_alloc(rows * n * sizeof(int32_t)));
    excluded = static_cast<uint64_t*>(f_alloc(rows * sizeof(uint64_t)));
    return costs && excluded;
  }
  void store(int32_t depth, const int32_t* row, const bool* excl) {
    const uint64_t r = static_cast<uint64_t>(depth - first + 1);
    uint64_t mask = 0;
    for (uint32_t i = 0; i < n; ++i) {
      costs[r * n + i] = row[i];
      if (excl[i]) mask |= uint64_t{1} << i;
    }
    excluded[r] = mask;
  }
  // Depths below the first row are never reached by closing nodes.
  int32_t cost(int32_t depth, uint32_t i) const {
    if (i >= n || depth < first - 1 || depth > top) return kImpossible;
    return costs[static_cast<uint64_t>(depth - first + 1) * n + i];
  }
  bool is_excluded(int32_t depth, uint32_t i) const {
    if (i >= n || depth < first - 1 || depth > top) return false;
    return (excluded[static_cast<uint64_t>(depth - first + 1)] >> i) & 1;
  }
};

int32_t DTD::run_costs(const XmlParser& parser, int32_t depth, const Chain& chain,
                       CostRows* rows) const {
  const uint32_t n = chain.count;
  bool any_excludable = false;
  for (uint32_t i = 0; i < n; ++i) any_excludable |= chain.items[i]->excludable_;

  int32_t low = depth;
  while (low >= 0) {
    const XmlNode& node = parser.get_node(parser.open_stack_[static_cast<uint32_t>(low)]);
    const DTDElement* open = element_of(node);
    if (!open || node.end_seen > 0) {
      if (!open) break;
      --low;
      continue;
    }
    bool closable = false;
    for (uint32_t i = 0; i < n && !closable; ++i) closable = may_close(open, chain.items[i]);
    if (!closable) break;
    --low;
  }

  int32_t prev[kMaxImpliedChain];
  int32_t cur[kMaxImpliedChain];
  bool excluded[kMaxImpliedChain];
  for (uint32_t i = 0; i < n; ++i) {
    excluded[i] = false;
    prev[i] = kImpossible;
  }
  // Nothing open: the element goes at the root when topmost; else its
  // implied parent must go there first.
  for (uint32_t i = n; i > 0; --i) {
    const DTDElement* x = chain.items[i - 1];
    if (x->is_topmost() || !implied_parents_)
      prev[i - 1] = 0;
    else
      prev[i - 1] = i < n ? add_one(prev[i]) : kImpossible;
  }
  const int32_t first = low < 0 ? 0 : low;
  if (rows && !rows->allocate(first, depth, n)) return kImpossible;
  if (depth < 0) {
    if (rows) rows->store(-1, prev, excluded);
    return prev[0];
  }
  // Exclusions by nodes below the first depth computed still count.
  for (int32_t d = 0; any_excludable && d < first; ++d) {
    const XmlNode& node = parser.get_node(parser.open_stack_[static_cast<uint32_t>(d)]);
    const DTDElement* open = element_of(node);
    if (!open) continue;
    for (uint32_t i = 0; i < n; ++i)
      if (get_cell(open->index_, chain.items[i]->index_) == kDtdExcluded) excluded[i] = true;
  }
  if (low >= 0)
    for (uint32_t i = 0; i < n; ++i) prev[i] = kImpossible;  // not reached from here
  if (rows) rows->store(first - 1, prev, excluded);

  for (int32_t d = first; d <= depth; ++d) {
    const XmlNode& node = parser.get_node(parser.open_stack_[static_cast<uint32_t>(d)]);
    const DTDElement* open = element_of(node);
    for (uint32_t i = n; i > 0; --i) {
      const DTDElement* x = chain.items[i - 1];
      if (!open) {
        cur[i - 1] = 0;
        continue;
      }
      const DTDCardinality cell = get_cell(open->index_, x->index_);
      if (cell == kDtdExcluded) excluded[i - 1] = true;
      if (cell == kDtdIgnored) {
        cur[i - 1] = kDropTag;
        continue;
      }
      const DTDCardinality value = excluded[i - 1] ? kDtdExcluded : cell;
      if (value >= kDtdOne) {
        cur[i - 1] = 0;
        continue;
      }
      const int32_t e =
          (value == kDtdExcluded || !implied_parents_ || i >= n) ? kImpossible : add_one(cur[i]);
      int32_t f = node.end_seen > 0 ? prev[i - 1] : kImpossible;
      if (may_close(open, x)) f = add_one(prev[i - 1]);
      cur[i - 1] = cheaper(e, f);
    }
    for (uint32_t i = 0; i < n; ++i) prev[i] = cur[i];
    if (rows) rows->store(d, prev, excluded);
  }
  return prev[0];
}

// The costs of the element's implied chain are computed once for the whole
// stack and read while nodes are closed: closing only removes depths above
// the ones read next, and nodes are pushed only on the way out. A chain cut
// by a cycle or its length limit would give a parent other costs than its
// own chain does, so such chains are costed afresh at each step.
void DTD::alter_stack_for_valid_parent(XmlParser& parser, const String& text,
                                       const DTDElement* element, uint32_t offset) const {
  if (!element) return;
  const int32_t depth = static_cast<int32_t>(parser.open_stack_.get_count()) - 1;
  if (depth >= 0) {  // the usual case: the innermost node takes it as it is
    const XmlNode& top = parser.get_node(parser.open_stack_[static_cast<uint32_t>(depth)]);
    if (!element_of(top) || scan_stack(parser, depth, element) >= kDtdOne) return;
  }
  const Chain chain(element);
  const bool whole = chain.count > 0 && !chain.items[chain.count - 1]->get_implicit_parent();
  CostRows rows;
  bool costed = false;
  if (whole) {
    run_costs(parser, depth, chain, &rows);
    costed = rows.costs && rows.excluded;
  }
  alter_stack(parser, text, element, offset, 0, costed ? &rows : nullptr, 0);
}

// nesting counts the implied parents being opened below this call; it is
// bounded by the element count, so that a cycle of implied parents cannot
// recurse for ever. With rows, element is item k of their chain.
void DTD::alter_stack(XmlParser& parser, const String& text, const DTDElement* element,
                      uint32_t offset, uint32_t nesting, const CostRows* rows, uint32_t k) const {
  if (!element) return;
  for (;;) {
    const uint32_t count = parser.open_stack_.get_count();
    if (count == 0) {
      if (element->is_topmost() || !implied_parents_) return;
      const int32_t cost = rows ? rows->cost(-1, k + 1)
                                : find_valid_parent(parser, -1, element->get_implicit_parent());
      if (cost == kImpossible) return;
      open_implied_parent(parser, text, element, offset, nesting, rows, k);
      return;
    }
    const int32_t depth = static_cast<int32_t>(count) - 1;
    XmlNode& top = parser.get_node(parser.open_stack_[count - 1]);
    const DTDElement* open = element_of(top);
    if (!open) return;
    const DTDCardinality value =
        !rows ? scan_stack(parser, depth, element)
              : (rows->is_excluded(depth, k) ? kDtdExcluded
                                             : get_cell(open->index_, element->index_));
    if (value >= kDtdOne) return;
    int32_t e = kImpossible;
    if (value != kDtdExcluded && implied_parents_)
      e = add_one(rows ? rows->cost(depth, k + 1)
                       : find_valid_parent(parser, depth, element->get_implicit_parent()));
    int32_t f = kImpossible;
    const bool closable = may_close(open, element);
    if (top.end_seen > 0 || closable) {
      f = rows ? rows->cost(depth - 1, k) : find_valid_parent(parser, depth - 1, element);
      if (closable) f = add_one(f);
    }
    if (f != kImpossible && (e == kImpossible || f <= e)) {
      if (top.end_seen <= 0) {
        if (open->is_end_optional())
          set_warning(parser, kWarnClosingOptional, open, text);
        else
          set_error(parser, kErrClosingUnmatched, open, text);
      }
      top.closed = true;
      parser.open_stack_.pop_value();
      continue;
    }
    if (e != kImpossible) open_implied_parent(parser, text, element, offset, nesting, rows, k);
    return;
  }
}

void DTD::open_implied_parent(XmlParser& parser, const String& text, const DTDElement* element,
                              uint32_t offset, uint32_t nesting, const CostRows* rows,
                              uint32_t k) const {
  const DTDElement* parent = element->get_implicit_parent();
  if (!parent || nesting >= element_count_) return;
  alter_stack(parser, text, parent, offset, nesting + 1, rows, k + 1);
  set_warning(parser, kWarnImplicitParent, parent, text);
  push_new_node(parser, parent->get_name(), parent, offset, offset);
}

bool DTD::open_node(XmlParser& parser, const ParsedString& tag, uint32_t start) const {
  const uint32_t end = tag.get_selection_end();
  if (start == kNoNode) start = tag.get_selection_start();
  const DTDElement* element = get_element(tag);
  const int32_t cost =
      find_valid_parent(parser, static_cast<int32_t>(parser.open_stack_.get_count()) - 1, element);
  if (cost == kDropTag) return false;
  if (cost == kImpossible) {
    if (element)
      set_error(parser, kErrInvalidParent, element, tag);
    else
      set_error(parser, kErrUndefinedElement, nullptr, tag);
    push_new_node(parser, tag, element, start, end);
    if (!element) return false;
  } else {
    alter_stack_for_valid_parent(parser, tag, element, start);
    push_new_node(parser, tag, element, start, end);
  }
  const Storage_s<DTDSubElement*>& content = element->get_content();
  return content.nb_elem() == 1 && content[0]->element == cdata_ &&
         content[0]->cardinality >= kDtdOne;
}

uint32_t DTD::push_new_node(XmlParser& parser, const String& name, const DTDElement* element,
                            uint32_t start, uint32_t end) const {
  const uint32_t count = parser.open_stack_.get_count();
  const uint32_t parent = count ? parser.open_stack_[count - 1] : 0;
  const uint32_t index = parser.hook_new_node(parser.valid(parent) ? parent : 0, name, start, end);
  if (index == kNoNode) return kNoNode;
  XmlNode& node = parser.node_at(index);
  node.self_closed = element && element->is_empty();
  node.end_seen = 0;
  node.dtd_index = element ? element->get_index() : -1;
  if (parser.open_stack_.push(index) == CombTable::kNoIndex) {
    // Not open: the node stays in the tree, closed where it began.
    node.closed = true;
    return kNoNode;
  }
  return index;
}

void DTD::pop_top(XmlParser& parser, uint32_t end, bool set_end) const {
  XmlNode& node = parser.get_node(parser.open_stack_.pop_value());
  if (set_end) node.end = end;
  node.closed = true;
}

void DTD::close_node(XmlParser& parser, const String& tag, uint32_t end) const {
  const DTDElement* element = get_element(tag);
  const uint32_t count = parser.open_stack_.get_count();
  if (count == 0) {
    set_error(parser, kErrNotOpened, element, tag);
    return;
  }
  if (parser.get_node(parser.open_stack_[count - 1]).text == tag) {
    pop_top(parser, end, true);
  } else {
    uint32_t match = count - 1;
    bool blocked = false;
    for (;;) {
      const XmlNode& node = parser.get_node(parser.open_stack_[match]);
      const DTDElement* open = element_of(node);
      if (open && node.end_seen <= 0 && !can_close(open, element, false)) blocked = true;
      if (match == 0) {
        set_error(parser, kErrNotOpened, element, tag);
        return;
      }
      --match;
      if (parser.get_node(parser.open_stack_[match]).text == tag) break;
    }
    if (blocked) {
      if (!element || !element->is_end_optional())
        parser.get_node(parser.open_stack_[match]).end_seen = 1;
      set_error(parser, kErrOutOfOrder, element, tag);
      return;
    }
    while (parser.open_stack_.get_count() > match + 1) {
      const XmlNode& node = parser.get_node(parser.open_stack_.top());
      if (node.end_seen <= 0) {
        const DTDElement* open = element_of(node);
        if (open && !open->is_end_optional())
          set_error(parser, kErrClosingUnmatched, open, node.text);
        else
          set_warning(parser, kWarnClosingOptional, open, node.text);
      }
      pop_top(parser, end, true);
    }
    pop_top(parser, end, true);
  }
  while (parser.open_stack_.get_count() > 0 &&
         parser.get_node(parser.open_stack_.top()).end_seen == 1)
    pop_top(parser, end, true);
}

// A node without element is named by its own tag name (naming it by the
// whole input would copy the input once per open node).
void DTD::close_remaining_nodes(XmlParser& parser, const String&, uint32_t end) const {
  while (parser.open_stack_.get_count() > 0) {
    const XmlNode& node = parser.get_node(parser.open_stack_.top());
    if (node.end_seen <= 0) {
      const DTDElement* open = element_of(node);
      if (open && !open->is_end_optional())
        set_error(parser, kErrClosingUnmatched, open, node.text);
      else
        set_warning(parser, kWarnClosingOptional, open, node.text);
    }
    pop_top(parser, end, true);
  }
}

namespace {

// The name id of a message: the element's cached one, or the text
// registered for this message.
int32_t message_name_id(const DTDElement* element, const String& text) {
  if (element) return element->get_name_id();
  String copy(text);
  (void)copy.convert_to_system();  // a message name: the text as it is when it cannot be converted
  return Error::register_name(copy, Error::PERSIST_SHORT);
}

}  // namespace

void DTD::set_warning(XmlParser& parser, Error::EWarningCode code, const DTDElement* element,
                      const String& text) const {
  const int32_t id = message_name_id(element, text);
  parser.Error::set_warning(code, parser.get_line(), static_cast<uint32_t>(text.get_name_id()),
                            static_cast<uint32_t>(id));
}

void DTD::set_error(XmlParser& parser, Error::EErrorCode code, const DTDElement* element,
                    const String& text) const {
  const int32_t id = message_name_id(element, text);
  parser.Error::set_error(code, parser.get_line(), static_cast<uint32_t>(text.get_name_id()),
                          static_cast<uint32_t>(id));
}
