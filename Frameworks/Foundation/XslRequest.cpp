// Request store, loop indexes and the compiler of XSL requests.
#include "Foundation/XslRequest.h"

#include "Foundation/ParsedString.h"

// The links go back to kNone, which check_node_shape reads as "no operand". first and last keep
// their old values: they have meaning only with PRED_POSITION, PRED_FROM or PRED_RANGE, and
// read_predicate fills what those need.
void XslReqNode::reset() {
  subnode_select = SELECT_NONE;
  test = TEST_NAME;
  predicate = PRED_NONE;
  name.empty();
  left = right = next = predicate_request = loop_slot = kNone;
  braces = false;
}

namespace {
// Reaches the protected count and cursor of a node list, which has no
// public way to be emptied.
struct ListAccess : Storage_s<unsigned int> {
  static void clear(Storage_s<unsigned int>& list) {
    // A member pointer formed through the derived class has the base's type, so it reaches the
    // protected field of a plain Storage_s object without a cast.
    list.*(&ListAccess::count_) = 1;
    list.*(&ListAccess::cursor_) = 1;
  }
};
}  // namespace

void XslParser::clear_list(Storage_s<unsigned int>& list) {
  ListAccess::clear(list);
}

XslParser::XslParser() : requests_(30), loops_(31), counters_(31) {
  set_mode(PARSE_TEMPLATE);
}

void XslParser::reset() {
  requests_.reset(30);
  clear_list(loops_);
  clear_list(counters_);
  // The tree's reset returns to mode 0; a template parser stays a template.
  XmlParser::reset();
  set_mode(PARSE_TEMPLATE);
}

// Gives each stored request node a counter of 0. The number of counters is taken from the store as
// it is now, so this has to run after a compile pass; counts made before are lost.
void XslParser::reset_requests() {
  clear_list(counters_);
  const uint32_t n = requests_.nb_elem();
  for (uint32_t i = 0; i < n; ++i) counters_[i] = 0;
}

// Two passes, and their order matters: the elements with an "index" attribute get their loop slots
// first, because compiling a predicate such as [#i] looks the slot up through find_index. Compiled
// earlier, it would pick up a dtd_index not yet assigned.
void XslParser::post_parse_xsl_requests() {
  const uint32_t count = nb_nodes();
  for (uint32_t i = 0; i < count; ++i) {
    const XmlNode& node = get_node(i);
    if (!node.is_attribute() || !(node.attr_name == "index")) continue;
    const uint32_t parent = node.parent;
    if (parent == kNoNode || !valid(parent)) {
      // An index attribute without a valid parent has no element to carry the slot. It is reported
      // and passed over, and the remaining attributes are still handled.
      set_error(kErrXslIndexParent, node.line);
      continue;
    }
    const uint32_t slot = loops_.nb_elem();
    loops_[slot] = 0;
    // The slot number is kept on the element, not on the attribute, and find_index returns it from
    // there. If the list is not ok the element keeps its former dtd_index.
    if (loops_.is_ok()) get_node(parent).dtd_index = static_cast<int32_t>(slot);
  }
  compile_attributes("select", "select-log");
  reset_requests();
}

// Appends to the requests already stored and does not clear them. The counters are then rebuilt
// for the whole store, so those of earlier requests return to 0 as well.
void XslParser::post_parse_xml_links() {
  compile_attributes("link", nullptr);
  reset_requests();
}

// Compiles the text of each attribute called name or other; other may be null. A text that fails
// does not stop the attributes after it.
void XslParser::compile_attributes(const char* name, const char* other) {
  const uint32_t count = nb_nodes();
  for (uint32_t i = 0; i < count; ++i) {
    const XmlNode& node = get_node(i);
    if (!node.is_attribute()) continue;
    if (!(node.attr_name == name) && !(other && node.attr_name == other)) continue;
    ParsedString text(node.text);
    text.select_all();
    // The name id travels with the text because the compiler puts it into its error reports.
    text.set_name_id(node.text.get_name_id());
    // On an attribute, end_seen holds the index of the request's root node, or a negative value
    // when compiling failed. check_references counts it as a link.
    get_node(i).end_seen = parse_xsl_request(node.line, text, i);
  }
}

// Climbs from node to its ancestors and returns the slot of the nearest element whose index
// attribute has this text, so an inner loop hides an outer one of the same name. Started at a
// select attribute, the first step up is its own element, whose index therefore counts too.
// Returns -1 when nothing matches.
int32_t XslParser::find_index(const String& name, uint32_t node) const {
  uint32_t steps = 0;
  const uint32_t count = nb_nodes();
  // Node 0 ends the climb without being examined. The step count is bounded by the number of
  // nodes, so a circular parent chain still terminates.
  while (node != kNoNode && node != 0 && node < count && steps++ <= count) {
    const XmlNode& here = get_node(node);
    for (uint32_t k = 0; k < here.nb_children(); ++k) {
      const uint32_t c = here.child(k);
      if (c >= count) continue;
      const XmlNode& a = get_node(c);
      if (a.is_attribute() && a.attr_name == "index" && a.text == name) return here.dtd_index;
    }
    node = here.parent;
  }
  return -1;
}

// ---- Compiler ------------------------------------------------------------------------------

// Compiles one request text held as bytes (an ASCII-compatible encoding).
// Each call of compile reads [begin, end) and appends the nodes of that
// range; nested ranges (groups, predicate requests, right operands) are
// compiled by nested calls, bounded by XslParser::kMaxNesting.
class XslCompiler {
 public:
  XslCompiler(XslParser& parser, const String& text, uint32_t line, uint32_t context,
              int32_t name_id)
      : p_(parser),
        text_(text),
        s_(text.get_buffer()),
        line_(line),
        context_(context),
        name_id_(name_id) {}

  int32_t compile(uint32_t begin, uint32_t end, uint32_t depth);

 private:
  // One compile call's reading state.
  struct Range {
    uint32_t pos;
    // Exclusive. In a nested range it is the position of the closing character, or the outer end
    // for a right operand.
    uint32_t end;
    uint32_t depth;
    // Index of the node that stands for the whole range; compile returns it.
    int32_t root = XslReqNode::kNone;
    // The node whose next link receives the following emitted node, or kNone when there is none to
    // link.
    int32_t prev = XslReqNode::kNone;
    // Set by "@" and kept until the range ends, so later names and "*" in the same range are read
    // as attributes too. Nested ranges start with it off.
    bool attributes = false;
  };
  // Tells compile what may still follow the start of a step: STEP_PREDICATE allows a predicate, a
  // separator and a comparison; STEP_SEPARATOR leaves out the predicate; STEP_COMPARISON means the
  // slash has already been consumed.
  enum EStep { STEP_FAILED, STEP_PREDICATE, STEP_SEPARATOR, STEP_COMPARISON };

  // Yields 0 at the end of the range, so callers can compare with a character without testing the
  // bounds first.
  uint8_t at(const Range& r) const { return r.pos < r.end ? s_[r.pos] : 0; }
  void skip_blanks(Range& r) const {
    while (r.pos < r.end && String::is_blank_char(s_[r.pos])) ++r.pos;
  }
  // The characters of XML names ("x-metadata", "asp-as-binary", "v1.2");
  // the language has no operator that a "-" or "." inside a name could be.
  static bool is_name_char(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.' || c >= 0x80;
  }
  // End of the name at pos (pos itself when there is none); a name never
  // begins with "-" or ".", so "[-1]" stays a syntax error.
  uint32_t name_end(uint32_t pos, uint32_t end) const {
    if (pos < end && (s_[pos] == '-' || s_[pos] == '.')) return pos;
    while (pos < end && is_name_char(s_[pos])) ++pos;
    return pos;
  }
  void set_name(XslReqNode& node, uint32_t from, uint32_t to) const {
    node.name.copy(s_ + from, to - from, text_.get_encoding());
  }
  // True only if the range and the word end together: neither "las" nor "lastly" matches "last".
  bool matches(uint32_t from, uint32_t to, const char* word) const {
    uint32_t k = 0;
    for (; from + k < to && word[k]; ++k)
      if (s_[from + k] != static_cast<uint8_t>(word[k])) return false;
    return from + k == to && !word[k];
  }
  // Position of the close character matching an open one just before pos,
  // quoted strings skipped; end when there is none.
  uint32_t find_close(uint32_t pos, uint32_t end, uint8_t open, uint8_t close) const;
  uint32_t read_number(Range& r) const;

  EStep read_step_start(Range& r, XslReqNode& node);
  bool read_predicate(Range& r, XslReqNode& node);
  bool read_comparison(Range& r, XslReqNode& node, bool& failed);
  int32_t append(const XslReqNode& node);
  void emit(Range& r, const XslReqNode& node);
  // Reports a compilation error with the line and the text's name id.
  void fail(Error::EErrorCode code) { p_.set_error(code, line_, static_cast<uint32_t>(name_id_)); }

  XslParser& p_;
  const String& text_;
  // Points into the buffer of text_, so that string must outlive the compiler and stay unchanged;
  // parse_xsl_request holds it in a local copy.
  const unsigned char* s_;
  uint32_t line_;
  uint32_t context_;
  int32_t name_id_;
};

uint32_t XslCompiler::find_close(uint32_t pos, uint32_t end, uint8_t open, uint8_t close) const {
  // Starts at 1 for the opening character the caller has already passed. For "(a(b)c)" searched
  // from 1, depth rises to 2 at position 2, falls to 1 at 4 and reaches 0 at 6, which is returned.
  uint32_t depth = 1;
  while (pos < end) {
    const uint8_t c = s_[pos];
    if (c == '"' || c == '\'') {
      ++pos;
      while (pos < end && s_[pos] != c) pos += s_[pos] == '\\' ? 2 : 1;
      // Skipping an escaped character can carry pos one past end, hence the >=. An unterminated
      // string counts as "no close found".
      if (pos >= end) return end;
    } else if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return pos;
    }
    ++pos;
  }
  return end;
}

uint32_t XslCompiler::read_number(Range& r) const {
  // 64 bits hold the largest intermediate value, 4294967295 * 10 + 9, so the clamp sees an
  // overflow before anything wraps: 4294967296 is read as 4294967295.
  uint64_t value = 0;
  while (r.pos < r.end && s_[r.pos] >= '0' && s_[r.pos] <= '9') {
    value = value * 10 + (s_[r.pos++] - '0');
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;  // saturates
  }
  return static_cast<uint32_t>(value);
}

int32_t XslCompiler::append(const XslReqNode& node) {
  const uint32_t index = p_.requests_.nb_elem();
  // Links are signed 32-bit indexes in which negative values mean "none" or "failed", so an index
  // must stay in the positive range.
  if (index >= 0x7FFFFFFFu) return XslReqNode::kFailed;
  p_.requests_[index] = node;
  // Out of memory the store records code 14 and does not grow.
  if (p_.requests_.nb_elem() != index + 1) return XslReqNode::kFailed;
  return static_cast<int32_t>(index);
}

// Appends a node and chains it to the range. For "a/b" in an empty store, a becomes node 0 and the
// root; b becomes node 1 and is stored in the next link of node 0.
void XslCompiler::emit(Range& r, const XslReqNode& node) {
  const int32_t index = append(node);
  if (index < 0) return;
  if (r.root < 0) r.root = index;
  if (r.prev >= 0) p_.requests_[static_cast<uint32_t>(r.prev)].next = index;
  r.prev = index;
}

// Recognizes how a step begins, fills in the node's test and moves pos past what it read. The loop
// repeats only for "@", which sets the attribute mode and lets the name or "*" after it be read.
XslCompiler::EStep XslCompiler::read_step_start(Range& r, XslReqNode& node) {
  skip_blanks(r);
  for (;;) {
    const uint8_t c = at(r);
    // Attributes have no groups, parents or paths of their own; this failure is returned without a
    // message.
    if (r.attributes && (c == '(' || c == '.' || c == '/' || c == '@')) return STEP_FAILED;
    if (c == '(') {
      const uint32_t close = find_close(r.pos + 1, r.end, '(', ')');
      if (close >= r.end) {
        fail(p_.kErrXslBrackets);
        return STEP_FAILED;
      }
      // The content is compiled before the group node itself is appended, so the operand has a
      // lower index than the group.
      node.left = compile(r.pos + 1, close, r.depth + 1);
      node.test = XslReqNode::TEST_GROUP;
      r.pos = close + 1;
      return STEP_PREDICATE;
    }
    if (c == '*') {
      node.test = r.attributes ? XslReqNode::TEST_ANY_ATTRIBUTE : XslReqNode::TEST_ANY_ELEMENT;
      ++r.pos;
      return STEP_PREDICATE;
    }
    if (c == '.') {
      const bool parent = r.pos + 1 < r.end && s_[r.pos + 1] == '.';
      node.test = parent ? XslReqNode::TEST_PARENT : XslReqNode::TEST_SELF;
      r.pos += parent ? 2 : 1;
      return STEP_SEPARATOR;
    }
    if (c == '/') {
      node.test = XslReqNode::TEST_ROOT;
      // The slash is both the step and its separator. Returning STEP_COMPARISON keeps compile from
      // looking for another one.
      node.subnode_select = XslReqNode::SELECT_CHILDREN;
      if (++r.pos < r.end && s_[r.pos] == '/') {
        node.subnode_select = XslReqNode::SELECT_DESCENDANTS;
        ++r.pos;
      }
      return STEP_COMPARISON;
    }
    if (c == '@') {
      r.attributes = true;
      ++r.pos;
      continue;
    }
    const uint32_t stop = name_end(r.pos, r.end);
    if (stop == r.pos) {
      fail(p_.kErrXslSyntax);
      return STEP_FAILED;
    }
    node.test = r.attributes ? XslReqNode::TEST_ATTRIBUTE : XslReqNode::TEST_NAME;
    set_name(node, r.pos, stop);
    r.pos = stop;
    return STEP_PREDICATE;
  }
}

// Expects pos on "[" and leaves it behind "]". Accepted are [#name], [3], [2..], [2..5] and a
// nested request, each optionally within braces as in [{3}]. Each false return has reported its
// error.
bool XslCompiler::read_predicate(Range& r, XslReqNode& node) {
  ++r.pos;  // "["
  if (at(r) == '{') {
    node.braces = true;
    ++r.pos;
  }
  skip_blanks(r);
  if (r.pos >= r.end) return fail(p_.kErrXslEnd), false;
  const uint8_t c = s_[r.pos];
  if (c == '#') {
    ++r.pos;
    const uint32_t stop = name_end(r.pos, r.end);
    if (stop == r.pos) return fail(r.pos >= r.end ? p_.kErrXslEnd : p_.kErrXslHashName), false;
    // These three words are tested before the loop names, so a loop index called "last", "any" or
    // "random" cannot be addressed with "#".
    if (matches(r.pos, stop, "last")) {
      node.predicate = XslReqNode::PRED_LAST;
    } else if (matches(r.pos, stop, "any")) {
      node.predicate = XslReqNode::PRED_ANY;
    } else if (matches(r.pos, stop, "random")) {
      node.predicate = XslReqNode::PRED_RANDOM;
    } else {
      String name;
      name.copy(s_ + r.pos, stop - r.pos, text_.get_encoding());
      node.predicate = XslReqNode::PRED_LOOP;
      // The name is resolved now, from the attribute being compiled upwards; the node keeps the
      // slot number and not the name.
      node.loop_slot = p_.find_index(name, context_);
      if (node.loop_slot < 0) return fail(p_.kErrXslLoopIndex), false;
    }
    r.pos = stop;
  } else if (c >= '0' && c <= '9') {
    node.predicate = XslReqNode::PRED_POSITION;
    // "[3]" stores first = 3; "[2..]" turns into PRED_FROM with first = 2; "[2..5]" into
    // PRED_RANGE with first = 2 and last = 5. The two bounds are not compared here.
    node.first = read_number(r);
    if (at(r) == '.') {
      if (r.pos + 1 >= r.end || s_[r.pos + 1] != '.') return fail(p_.kErrXslSyntax), false;
      r.pos += 2;
      node.predicate = XslReqNode::PRED_FROM;
      skip_blanks(r);
      if (at(r) >= '0' && at(r) <= '9') {
        node.predicate = XslReqNode::PRED_RANGE;
        node.last = read_number(r);
      }
    }
  } else {
    const uint8_t close = node.braces ? '}' : ']';
    const uint32_t stop = find_close(r.pos, r.end, node.braces ? '{' : '[', close);
    if (stop >= r.end) return fail(p_.kErrXslEnd), false;
    node.predicate = XslReqNode::PRED_REQUEST;
    node.predicate_request = compile(r.pos, stop, r.depth + 1);
    // Stops on the closing character itself, which the common checks below consume.
    r.pos = stop;
  }
  // Blanks may stand before the closing brace or bracket, but not between "}" and "]".
  skip_blanks(r);
  if (node.braces) {
    if (r.pos >= r.end) return fail(p_.kErrXslEnd), false;
    if (s_[r.pos] != '}') return fail(p_.kErrXslBrackets), false;
    ++r.pos;
  }
  if (r.pos >= r.end) return fail(p_.kErrXslEnd), false;
  if (s_[r.pos] != ']') return fail(p_.kErrXslBrackets), false;
  ++r.pos;
  return true;
}

// True when a comparison was read into node; failed when one was begun but
// is not well formed (no message).
bool XslCompiler::read_comparison(Range& r, XslReqNode& node, bool& failed) {
  skip_blanks(r);
  // A "!" without "=" is not taken as a comparison; compile then tries it as the start of a step
  // and reports a syntax error.
  const bool differs = at(r) == '!' && r.pos + 1 < r.end && s_[r.pos + 1] == '=';
  if (at(r) != '=' && !differs) return false;
  r.pos += differs ? 2 : 1;
  skip_blanks(r);
  const uint8_t quote = at(r);
  if (quote != '"' && quote != '\'') {
    failed = true;
    return false;
  }
  uint32_t stop = r.pos + 1;
  while (stop < r.end && s_[stop] != quote) ++stop;
  if (stop >= r.end) {
    fail(p_.kErrXslEnd);
    failed = true;
    return false;
  }
  // The step is the left operand; it is neither the root nor linked onward.
  const int32_t left = append(node);
  if (r.prev >= 0) p_.requests_[static_cast<uint32_t>(r.prev)].next = left;
  r.prev = XslReqNode::kNone;
  node.reset();
  // The literal is kept in the comparison's own name, so it needs no right operand. In an empty
  // store, @a='x' gives node 0 for the attribute and node 1, TEST_EQUAL, with name "x" and left =
  // 0.
  node.test = differs ? XslReqNode::TEST_NOT_EQUAL : XslReqNode::TEST_EQUAL;
  set_name(node, r.pos + 1, stop);
  node.left = left;
  r.pos = stop + 1;
  return true;
}

int32_t XslCompiler::compile(uint32_t begin, uint32_t end, uint32_t depth) {
  // Nodes from this call and its nested calls all lie at or above this mark, so a failure can drop
  // them from the end without moving any older node.
  const uint32_t mark = p_.requests_.nb_elem();
  Range r{begin, end, depth};
  XslReqNode node;
  // The outermost call has depth 0. Groups, predicate requests and right operands each add a
  // level, so a long chain of operators uses up nesting too.
  bool failed = depth > XslParser::kMaxNesting;
  if (failed) fail(p_.kErrXslSyntax);
  skip_blanks(r);
  // An empty or blank range is valid and yields a single node with no step read into it.
  if (!failed && r.pos >= r.end) {
    emit(r, node);
    return r.root;
  }
  // One round reads one step. The inner loop runs again for the same step only when a further "["
  // follows.
  while (!failed) {
    node.reset();
    EStep step = read_step_start(r, node);
    if (step == STEP_FAILED) break;
    bool predicate = step == STEP_PREDICATE;
    bool done = false;
    while (!failed && !done) {
      if (predicate) {
        skip_blanks(r);
        if (at(r) == '[' && !read_predicate(r, node)) failed = true;
        if (failed) break;
      }
      if (step != STEP_COMPARISON) {
        skip_blanks(r);
        if (at(r) == '/') {
          ++r.pos;
          node.subnode_select = XslReqNode::SELECT_CHILDREN;
          if (at(r) == '/') {
            ++r.pos;
            node.subnode_select = XslReqNode::SELECT_DESCENDANTS;
          }
        }
      }
      // A second round of the inner loop comes after a further predicate, where a slash may follow
      // again, even if the step began as the root.
      step = STEP_SEPARATOR;
      read_comparison(r, node, failed);
      if (failed) break;
      // Operators.
      skip_blanks(r);
      if (r.pos >= r.end) {
        emit(r, node);
        return r.root;
      }
      XslReqNode::ETest op = XslReqNode::TEST_NAME;
      uint32_t after = r.pos + 1;
      if (s_[r.pos] == '|') {
        op = XslReqNode::TEST_UNION;
      } else if (s_[r.pos] == 'a' || s_[r.pos] == 'o') {
        // The whole name is taken before comparing, so "order" is read as the next step and not as
        // "or" followed by "der".
        after = name_end(r.pos, r.end);
        if (matches(r.pos, after, "and")) op = XslReqNode::TEST_AND;
        if (matches(r.pos, after, "or")) op = XslReqNode::TEST_OR;
      } else if (s_[r.pos] == '[') {
        // A further predicate applies to everything compiled for this step.
        const int32_t inner = append(node);
        node.reset();
        // "a[1][2]" makes node 0 for a with position 1, then a group with left = 0 that takes the
        // [2]: the second predicate works on the result of the first.
        node.test = XslReqNode::TEST_GROUP;
        node.left = inner;
        predicate = true;
        continue;
      }
      if (op == XslReqNode::TEST_NAME) {
        emit(r, node);
        done = true;  // the next step starts here
        continue;
      }
      emit(r, node);
      XslReqNode opnode;
      opnode.test = op;
      opnode.left = r.root;
      // The right operand is the entire rest of the range, so operators group to the right with no
      // precedence: "a|b and c" is the union of a with (b and c). In an empty store the nodes are
      // a 0, b 1, c 2, the "and" 3 and the union 4.
      opnode.right = compile(after, r.end, depth + 1);
      const int32_t index = append(opnode);
      if (index >= 0) r.root = index;
      return r.root;
    }
  }
  // Failure: forget what this call appended.
  while (p_.requests_.nb_elem() > mark) p_.requests_.delete_elem(p_.requests_.nb_elem() - 1);
  return XslReqNode::kFailed;
}

int32_t XslParser::parse_xsl_request(uint32_t line, ParsedString& text, uint32_t context) {
  if (!text.is_ok()) {
    set_error(kErrXslBadText);
    return XslReqNode::kFailed;
  }
  // The compiler reads bytes: a text in 16-bit units is read as UTF-8.
  String work(text);
  work.select_all();
  // Names in the request nodes are then UTF-8 as well, since set_name copies them with the
  // encoding of the converted text.
  if (work.get_type() == String::ST_UTF16 && !work.convert(String::ENC_UTF8)) {
    set_error(kErrXslSyntax, line, static_cast<uint32_t>(text.get_name_id()));
    return XslReqNode::kFailed;
  }
  XslCompiler compiler(*this, work, line, context, text.get_name_id());
  // A text without a buffer is compiled as an empty range, not rejected.
  return compiler.compile(0, work.get_buffer() ? work.nb_bytes() : 0, 0);
}

// ---- Self-check ----------------------------------------------------------------------------

void XslParser::check_node_shape(const XslReqNode& node) {
  using T = XslReqNode;
  const int32_t test = node.test;
  const bool has_left = node.left != T::kNone;
  const bool has_right = node.right != T::kNone;
  // The compiler gives these tests no predicate of their own: ".[1]" becomes a group with the
  // predicate, whose left is the plain TEST_SELF node.
  if ((test == T::TEST_PARENT || test == T::TEST_SELF || test == T::TEST_ROOT) &&
      node.predicate != T::PRED_NONE)
    set_error(kErrXslSelfCheck);
  bool operands_ok = false;
  switch (test) {
    case T::TEST_PARENT:
    case T::TEST_SELF:
    case T::TEST_ROOT:
    case T::TEST_ANY_ELEMENT:
    case T::TEST_NAME:
    case T::TEST_ANY_ATTRIBUTE:
    case T::TEST_ATTRIBUTE:
      operands_ok = !has_left && !has_right;
      break;
    case T::TEST_UNION:
    case T::TEST_AND:
    case T::TEST_OR:
      operands_ok = has_left && has_right;
      break;
    // One operand is enough for the comparisons too, because their literal is in name.
    case T::TEST_GROUP:
    case T::TEST_EQUAL:
    case T::TEST_NOT_EQUAL:
      operands_ok = has_left && !has_right;
      break;
    default:
      break;
  }
  if (!operands_ok) set_error(kErrXslSelfCheck);
  const int32_t pred = node.predicate;
  const bool has_request = node.predicate_request != T::kNone;
  // A predicate request must be present exactly when the predicate is PRED_REQUEST.
  if (pred == T::PRED_REQUEST ? !has_request
                              : (pred < 0 || pred > T::PRED_NONE || pred == 5 || has_request))
    set_error(kErrXslSelfCheck);
}

// The links must form trees: each node is referred to exactly once, by another node or by the
// attribute it was compiled from. A count of 0 means a node nothing reaches, 2 or more a shared
// one. For "a/b", the attribute refers to a, and a's next to b.
void XslParser::check_references() {
  const uint32_t n = requests_.nb_elem();
  Storage_s<unsigned int> refs(n);
  for (uint32_t i = 0; i < n; ++i) refs[i] = 0;
  // Without memory for the counts the check is given up, as the numbers would mean nothing.
  if (!refs.is_ok()) return;
  auto count = [&](int32_t link) {
    if (link >= 0 && static_cast<uint32_t>(link) < n)
      ++refs[static_cast<uint32_t>(link)];
    else if (link >= 0)
      set_error(kErrXslSelfCheck);  // points past the store
  };
  for (uint32_t i = 0; i < n; ++i) {
    const XslReqNode& node = requests_[i];
    count(node.left);
    count(node.right);
    count(node.next);
    count(node.predicate_request);
  }
  const uint32_t nodes = nb_nodes();
  for (uint32_t i = 0; i < nodes; ++i) {
    const XmlNode& node = get_node(i);
    if (node.is_attribute()) count(node.end_seen);
  }
  for (uint32_t i = 0; i < n; ++i)
    if (refs[i] != 1) set_error(kErrXslSelfCheck);
}

void XslParser::self_check() {
  const uint32_t n = requests_.nb_elem();
  for (uint32_t i = 0; i < n; ++i) check_node_shape(requests_[i]);
  check_references();
  XmlParser::self_check();
}
