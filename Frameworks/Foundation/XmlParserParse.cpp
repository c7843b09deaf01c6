// XmlParser::parse: the tolerant single-pass state machine that turns markup
// text into nodes.
//
// One call of parse is a ParseRun. The machine's state, the raw text and
// in structured flags, the open stack, the current node and the line
// counter live in the parser (so that the incremental mode can carry them
// from one call to the next); the tag start, the unit flag, the structured
// node and the declaration kind live in the run.
//
// Invariants between state actions:
//   - the text's cursor is on a character (never -1 after the start state)
//     or at the used length, which is the end of the text;
//   - the line counter counts the line feeds the cursor has stepped onto:
//     scans look ahead without counting, and the cursor is only moved
//     forward by step() and move_to(), which count;
//   - without a DTD the current node is the top of the open stack, or the
//     root when the stack is empty.
// Every action either consumes at least one character or moves to a state
// that does; a watchdog stops a run that would not advance.
//
// Text is never decoded here: text and attribute nodes are byte copies of
// ranges of the parsed text.
#include <cassert>
#include <cstring>

#include "Foundation/DTD.h"
#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/ProgressTask.h"
#include "Foundation/XmlParser.h"

namespace {

constexpr uint32_t kNoNode = XmlParser::kNoNode;
constexpr uint32_t kProgressStep = 32768;
// Actions in a row that may leave the cursor where it was before the run is
// taken as stuck (a handful is normal: state changes that consume nothing).
constexpr uint32_t kStuckLimit = 64;

enum EState : int32_t {
  STATE_START = 0,
  STATE_TAG_OPEN = 1,
  STATE_TEXT = 2,
  STATE_RECOVER = 3,
  STATE_SKIP_TO_CLOSE = 4,
  STATE_IN_TAG = 5,
  STATE_STOP = 7,
  STATE_ATTR_VALUE = 8,
  STATE_ATTR_EQUALS = 9,
  STATE_END_TAG = 10,
  STATE_COMMENT = 11,
  STATE_MARKUP_DECL = 12,
  STATE_DECLARATION = 13,
  STATE_CDATA = 14,
  STATE_TPL_TEXT = 15,
  STATE_TPL_TAG = 16,
  STATE_TPL_END_TAG = 17,
  STATE_TPL_TEXT_START = 18,
};

bool is_quiet_mode(XmlParser::EParserMode mode) {
  return mode == XmlParser::PARSE_HTML_HEAD_ENCODING || mode == XmlParser::PARSE_HTML_HEAD ||
         mode == XmlParser::PARSE_SINGLE_TAG || mode == XmlParser::PARSE_INCREMENTAL;
}

bool is_template_mode(XmlParser::EParserMode mode) {
  return mode == XmlParser::PARSE_TEMPLATE || mode == XmlParser::PARSE_TEMPLATE_ENCODING;
}

bool is_head_mode(XmlParser::EParserMode mode) {
  return mode == XmlParser::PARSE_HTML_HEAD_ENCODING || mode == XmlParser::PARSE_HTML_HEAD;
}

bool is_prolog_mode(XmlParser::EParserMode mode) {
  return mode == XmlParser::PARSE_XML_PROLOG_ENCODING || mode == XmlParser::PARSE_XML_PROLOG;
}

// Start tags before which the head parses stop: the body has begun.
bool is_body_name(const String& name) {
  return name == "body" || name == "i" || name == "b" || name == "p" || name == "span" ||
         name == "div";
}

}  // namespace

struct XmlParser::ParseRun {
  ParseRun(XmlParser& parser, ParsedString& text)
      : p(parser),
        t(text),
        mode(parser.mode_),
        wide(text.get_type() == String::ST_UTF16),
        unit_size(wide ? 2 : 1),
        // Byte scans find ASCII characters in place only where an ASCII
        // byte is always a character of its own.
        byte_scan(text.get_type() == String::ST_SINGLE_BYTE ||
                  text.get_encoding() == String::ENC_UTF8) {}

  bool run();

  // ---- Reading --------------------------------------------------------------------
  uint32_t used() const { return t.nb_bytes(); }
  uint32_t offset() const {
    const int32_t c = t.get_cursor();
    if (c < 0) return 0;
    return static_cast<uint32_t>(c) < used() ? static_cast<uint32_t>(c) : used();
  }
  bool at_end() const {
    const int32_t c = t.get_cursor();
    return c < 0 ? used() == 0 : static_cast<uint32_t>(c) >= used();
  }
  // The byte (UTF-16: the unit) at pos; 0xFFFFFFFF past the text.
  uint32_t unit_at(uint32_t pos) const;
  uint32_t cur() const { return unit_at(offset()); }
  void step() { t.read_next_char(&p.line_); }
  void move_to(uint32_t pos);
  bool advance_to(uint32_t c);
  bool advance_to_sequence(uint32_t c, uint32_t next, uint32_t last);
  void select_range(uint32_t start, uint32_t end);
  uint32_t name_id() const { return static_cast<uint32_t>(t.get_name_id()); }

  // ---- State actions -----------------------------------------------------------
  void act();
  void act_start();
  void act_tag_open();
  void open_element(bool end_tag);
  void act_text();
  bool raw_text_ends_here();
  void act_recover();
  void act_skip_to_close();
  void act_in_tag();
  void close_start_tag();
  void act_attr_equals();
  void act_attr_value();
  void act_end_tag();
  void finish_end_tag(uint32_t closed, int32_t next);
  void act_markup_decl();
  void act_comment();
  void act_declaration();
  void act_cdata();
  void act_tpl_text();
  void act_tpl_tag();
  void act_tpl_end_tag();
  void flush_template_run(uint32_t end);
  void finish();
  bool report_progress();

  XmlParser& p;
  ParsedString& t;
  const EParserMode mode;
  const bool wide;
  const uint32_t unit_size;
  const bool byte_scan;
  uint32_t tag_start = 0;
  bool unit = false;
  uint32_t structured = 0;
  uint32_t decl_kind = '!';
  // The current tag has no node of its own (the store could not grow):
  // its attributes are dropped and it opens nothing.
  bool tag_lost = false;
  // The last attribute name got no node: its value is dropped.
  bool attr_lost = false;
  ProgressTask* task = nullptr;
  uint64_t mark = 0;
};

// ---- Reading primitives ---------------------------------------------------------------

uint32_t XmlParser::ParseRun::unit_at(uint32_t pos) const {
  const unsigned char* b = t.get_buffer();
  if (!b || static_cast<uint64_t>(pos) + unit_size > used()) return 0xFFFFFFFFu;
  if (!wide) return b[pos];
  uint16_t u;
  std::memcpy(&u, b + pos, 2);
  return u;
}

// Line feeds and the end of a run are looked for in place over this many
// bytes before a library call: such a call costs more than a short run, and
// runs (texts, tags, their line feeds) are mostly short.
constexpr uint32_t kShortScan = 1024;

// Moves the cursor forward to pos (the used length: the end), counting the
// line feeds stepped onto.
void XmlParser::ParseRun::move_to(uint32_t pos) {
  if (pos > used()) pos = used();
  const int32_t c = t.get_cursor();
  // The characters stepped onto: from the one after the cursor through pos.
  uint32_t from = c < 0 ? 0 : static_cast<uint32_t>(c) + unit_size;
  const uint32_t last = pos < used() ? pos + unit_size : used();
  if (!wide) {
    const unsigned char* b = t.get_buffer();
    if (b && from < last && last - from <= kShortScan) {
      // Most moves: counted in place, without a library call.
      for (; from < last; ++from) p.line_ += b[from] == '\n';
    }
    while (b && from < last) {
      const void* hit = std::memchr(b + from, '\n', last - from);
      if (!hit) break;
      ++p.line_;
      from = static_cast<uint32_t>(static_cast<const unsigned char*>(hit) - b) + 1;
    }
  } else {
    for (; from + unit_size <= last; from += unit_size)
      if (unit_at(from) == 10) ++p.line_;
  }
  t.set_cursor(static_cast<int32_t>(pos), 0);
  if (pos >= used()) t.set_warning(String::kWarnEndOfText);
}

// Moves the cursor to the next character c at or after it; false (cursor at
// the end) when there is none.
bool XmlParser::ParseRun::advance_to(uint32_t c) {
  if (!byte_scan && !wide) {
    // Double-byte code pages: an ASCII byte may be a trailing byte, so the
    // text is walked character by character.
    while (!at_end() && cur() != c) step();
    return !at_end();
  }
  const unsigned char* b = t.get_buffer();
  const uint32_t start = offset();
  uint32_t pos = start;
  if (!wide) {
    const uint32_t near = used() - pos > kShortScan ? pos + kShortScan : used();
    while (b && pos < near && b[pos] != c) ++pos;
    if (b && pos == near && near < used()) {
      const void* hit = std::memchr(b + pos, static_cast<int>(c), used() - pos);
      pos = hit ? static_cast<uint32_t>(static_cast<const unsigned char*>(hit) - b) : used();
    }
    if (!b) pos = used();
  } else {
    while (unit_at(pos) != 0xFFFFFFFFu && unit_at(pos) != c) pos += 2;
    if (unit_at(pos) == 0xFFFFFFFFu) pos = used();
  }
  if (pos != start) move_to(pos);
  return !at_end();
}

// Moves the cursor onto the last character of the next run c, next, last;
// false (cursor at the end) when there is none.
bool XmlParser::ParseRun::advance_to_sequence(uint32_t c, uint32_t next, uint32_t last) {
  while (advance_to(c)) {
    const uint32_t pos = offset();
    if (unit_at(pos + unit_size) == next && unit_at(pos + 2 * unit_size) == last) {
      move_to(pos + 2 * unit_size);
      return true;
    }
    step();
  }
  return false;
}

void XmlParser::ParseRun::select_range(uint32_t start, uint32_t end) {
  StringSelector s = t.get_selector();
  s.start = start < used() ? start : used();
  s.end = end < used() ? end : used();
  if (s.start > s.end) s.start = s.end;
  t.set_selector(s);
}

// ---- The run -------------------------------------------------------------------------------

bool XmlParser::parse(ParsedString& text) {
  // The quiet modes do not record what a hook lost; and a part that could
  // not be copied or indexed is left out while the parse goes on. A parse
  // that met a refused allocation ends with the memory error, so that its
  // tree is never taken as whole.
  const RefusedAllocationWatch watch;
  ParseRun run(*this, text);
  const bool unchanged = run.run();
  if (watch.any_refused() && get_error() != kErrMemory) set_error(kErrMemory);
  return unchanged;
}

bool XmlParser::ParseRun::run() {
  task = p.progress_task_;
  if (task) {
    task->set_maximum_progress(used());
    uint32_t current = 0;
    uint32_t maximum = 0;
    task->get_current_and_maximum_progress(current, maximum);
    mark = uint64_t{current} + kProgressStep;
    if (task->get_canceled()) {
      p.set_error(kErrUserCancel);
      return true;
    }
  }
  const bool quiet = is_quiet_mode(mode);
  if (quiet) p.disable_errors();
  if (mode != PARSE_INCREMENTAL) {
    p.line_ = 1;
    p.current_node_ = 0;
    p.state_ = STATE_START;
    p.raw_text_ = 0;
    p.in_structured_ = 0;
    p.open_stack_.set_count(0);
  }
  if (!t.is_ok()) {
    p.set_error(kErrBadText);
    // An early return must not leave a quiet mode's silence behind.
    if (quiet) p.enable_errors();
    return true;
  }
  const int32_t start_cursor = t.get_cursor();
  uint32_t stuck = 0;
  for (;;) {
    if (!t.is_ok()) {
      p.set_error(kErrUnknown);
      p.state_ = STATE_STOP;
    }
    if (p.state_ == STATE_STOP || at_end()) break;
    const int32_t before_cursor = t.get_cursor();
    act();
    if (t.get_cursor() != before_cursor) {
      stuck = 0;
    } else if (++stuck > kStuckLimit) {
      assert(!"markup parser made no progress");
      p.set_error(kErrUnknown);
      p.state_ = STATE_STOP;
    }
    if (!report_progress()) {
      p.set_error(kErrUserCancel);
      p.state_ = STATE_START;
      if (quiet) p.enable_errors();
      return true;
    }
  }
  finish();
  if (quiet) p.enable_errors();
  if (task) {
    if (offset() >= mark) task->set_current_progress(offset());
    if (at_end()) task->set_complete();
  }
  return t.get_cursor() == start_cursor;
}

// Reports the offset once it has reached the mark; false when the task has
// been cancelled.
bool XmlParser::ParseRun::report_progress() {
  if (!task || offset() < mark) return true;
  task->set_current_progress(offset());
  mark += kProgressStep;
  return !task->get_canceled();
}

// The end steps of a run that was not cancelled.
void XmlParser::ParseRun::finish() {
  // A template run cut short by the end of the text inside a "<" that began
  // no tag keeps its text.
  if (is_template_mode(mode) && at_end() &&
      (p.state_ == STATE_TPL_TAG || p.state_ == STATE_TPL_END_TAG)) {
    flush_template_run(used());
  }
  if (p.dtd_) p.dtd_->close_remaining_nodes(p, t, offset());
  int32_t warning = 0;
  if (mode == PARSE_TEMPLATE_ENCODING) warning = p.xsl_get_encoding(t);
  if (mode == PARSE_XML_PROLOG_ENCODING) warning = p.xml_get_encoding(t);
  if (mode == PARSE_HTML_HEAD_ENCODING) warning = p.html_get_encoding(t);
  if (warning != 0) p.set_warning(warning, name_id());
  if (mode != PARSE_INCREMENTAL) {
    p.current_node_ = 0;
    p.open_stack_.set_count(0);
    p.open_names_.clear();
  }
  p.raw_text_ = 0;
  p.in_structured_ = 0;
  p.state_ = STATE_START;
}

void XmlParser::ParseRun::act() {
  switch (p.state_) {
    case STATE_START:
      act_start();
      break;
    case STATE_TAG_OPEN:
      act_tag_open();
      break;
    case STATE_TEXT:
      act_text();
      break;
    case STATE_RECOVER:
      act_recover();
      break;
    case STATE_SKIP_TO_CLOSE:
      act_skip_to_close();
      break;
    case STATE_IN_TAG:
      act_in_tag();
      break;
    case STATE_ATTR_VALUE:
      act_attr_value();
      break;
    case STATE_ATTR_EQUALS:
      act_attr_equals();
      break;
    case STATE_END_TAG:
      act_end_tag();
      break;
    case STATE_COMMENT:
      act_comment();
      break;
    case STATE_MARKUP_DECL:
      act_markup_decl();
      break;
    case STATE_DECLARATION:
      act_declaration();
      break;
    case STATE_CDATA:
      act_cdata();
      break;
    case STATE_TPL_TEXT:
      act_tpl_text();
      break;
    case STATE_TPL_TAG:
      act_tpl_tag();
      break;
    case STATE_TPL_END_TAG:
      act_tpl_end_tag();
      break;
    case STATE_TPL_TEXT_START:
      t.set_start();
      p.state_ = STATE_TPL_TEXT;
      break;
    default:
      p.state_ = STATE_STOP;
      break;
  }
}

// ---- Text and tags ------------------------------------------------------------------------

void XmlParser::ParseRun::act_start() {
  if (t.get_cursor() < 0) {
    step();
    if (task) task->set_current_progress(0);
    if (at_end()) return;
  }
  if (is_template_mode(mode)) {
    p.state_ = STATE_TPL_TEXT_START;
    return;
  }
  if (mode == PARSE_SINGLE_TAG) {
    if (!advance_to('<')) return;
  } else if (cur() != '<') {
    p.state_ = STATE_TEXT;
    return;
  }
  tag_start = offset();
  step();
  p.state_ = STATE_TAG_OPEN;
}

void XmlParser::ParseRun::act_tag_open() {
  if (mode == PARSE_INCREMENTAL && !p.in_structured_ && !p.raw_text_ && unit) {
    // This tag begins the next unit: leave it for the next call.
    t.set_cursor(static_cast<int32_t>(tag_start), 0);
    p.state_ = STATE_STOP;
    return;
  }
  bool end_tag = false;
  t.select_next_identifier();
  if (mode == PARSE_SINGLE_TAG && t.selected_empty()) {
    move_to(t.get_selection_end());
    if (cur() == '/') {
      step();
      t.select_next_identifier();
      end_tag = true;
    }
  }
  unit = true;
  if (!t.selected_empty()) {
    if ((is_head_mode(mode) && is_body_name(t)) || is_prolog_mode(mode)) {
      p.state_ = STATE_STOP;
      return;
    }
    open_element(end_tag);
    move_to(t.get_selection_end());
    p.state_ = STATE_IN_TAG;
    return;
  }
  move_to(t.get_selection_end());
  const uint32_t c = cur();
  if (c == '!' || c == '?') {
    t.set_start();
    decl_kind = c;
    step();
    p.state_ = STATE_MARKUP_DECL;
  } else if (is_prolog_mode(mode)) {
    p.state_ = STATE_STOP;
  } else if (mode == PARSE_SINGLE_TAG) {
    p.state_ = STATE_START;
  } else {
    t.skip_blanks(&p.line_);
    if (cur() == '/') {
      step();
      p.state_ = STATE_END_TAG;
    } else {
      p.set_error(kErrBadTagName, p.line_, name_id());
      p.state_ = STATE_RECOVER;
    }
  }
}

// Opens the element whose name is selected in the text.
void XmlParser::ParseRun::open_element(bool end_tag) {
  tag_lost = false;
  attr_lost = false;
  uint32_t index = kNoNode;
  if (p.dtd_) {
    const uint32_t before = p.nb_nodes();
    if (p.dtd_->open_node(p, t, tag_start)) p.raw_text_ = 1;
    const uint32_t count = p.open_stack_.get_count();
    p.current_node_ = count ? p.open_stack_[count - 1] : 0;
    // A tag the DTD dropped has no node: its attributes and a "/>" must not
    // land on the element that is open.
    if (p.nb_nodes() == before || p.current_node_ != p.nb_nodes() - 1) {
      tag_lost = true;
      return;
    }
    index = p.current_node_;
  } else {
    index = p.hook_new_node(p.current_node_, t, tag_start, kNoNode, end_tag);
    p.open_names_.sync(p);
    if (index == kNoNode || p.open_stack_.push(index) == CombTable::kNoIndex) {
      tag_lost = true;
      return;
    }
    p.open_names_.add(t);
    p.current_node_ = index;
  }
  if (mode == PARSE_BLOCKS && (t == "begin" || t == "end" || t == "filter")) p.raw_text_ = 1;
  const bool script_mode =
      is_head_mode(mode) || mode == PARSE_INCREMENTAL || (mode == PARSE_SINGLE_TAG && !end_tag);
  if (script_mode && t == "script") p.raw_text_ = 1;
  if (mode == PARSE_INCREMENTAL && !p.in_structured_ && p.is_structured_tag_name(t)) {
    p.in_structured_ = 1;
    structured = index;
  }
}

void XmlParser::ParseRun::act_text() {
  if (mode == PARSE_INCREMENTAL && !p.in_structured_ && !p.raw_text_ && unit) {
    p.state_ = STATE_STOP;
    return;
  }
  t.set_start();
  unit = true;
  bool at_lt = advance_to('<');
  while (at_lt && p.raw_text_) {
    if (raw_text_ends_here()) {
      p.raw_text_ = 0;
      unit = false;
      break;
    }
    step();
    at_lt = advance_to('<');
  }
  if (!at_lt) p.raw_text_ = 0;
  t.set_stop();
  t.select_set();
  if (mode == PARSE_SINGLE_TAG) {
    p.state_ = STATE_STOP;
    return;
  }
  if (!t.selected_empty()) p.hook_new_text(p.current_node_, t, false);
  if (!at_lt) {
    p.state_ = STATE_STOP;
    return;
  }
  tag_start = offset();
  step();
  p.state_ = STATE_TAG_OPEN;
}

// At a "<" inside raw text: true when an end tag of the current element
// begins here. The cursor and the line counter are left as they were.
bool XmlParser::ParseRun::raw_text_ends_here() {
  const int32_t saved_cursor = t.get_cursor();
  const uint8_t saved_length = t.get_char_length();
  const uint32_t saved_line = p.line_;
  step();
  t.skip_blanks();
  bool ends = false;
  if (!at_end() && cur() == '/') {
    step();
    t.select_next_identifier();
    ends = !t.selected_empty() && p.valid(p.current_node_) && p.node_at(p.current_node_).text == t;
  }
  t.set_cursor(saved_cursor, saved_length);
  p.line_ = saved_line;
  return ends;
}

void XmlParser::ParseRun::act_recover() {
  p.raw_text_ = 0;
  if (is_template_mode(mode))
    p.state_ = STATE_TPL_TEXT_START;
  else
    p.state_ = mode == PARSE_SINGLE_TAG ? STATE_STOP : STATE_TEXT;
}

void XmlParser::ParseRun::act_skip_to_close() {
  if (advance_to('>')) step();
  if (mode == PARSE_SINGLE_TAG)
    p.state_ = p.raw_text_ ? STATE_TEXT : STATE_STOP;
  else if (mode == PARSE_TEMPLATE_ENCODING)
    p.state_ = STATE_STOP;
  else
    p.state_ = mode == PARSE_TEMPLATE ? STATE_TPL_TEXT_START : STATE_TEXT;
}

void XmlParser::ParseRun::act_in_tag() {
  t.select_next_identifier();
  if (!t.selected_empty()) {
    attr_lost = tag_lost || p.hook_new_attr(p.current_node_, t) == kNoNode;
    move_to(t.get_selection_end());
    p.state_ = STATE_ATTR_EQUALS;
    return;
  }
  move_to(t.get_selection_end());
  uint32_t c = cur();
  if (c == '/') {
    step();
    t.skip_blanks(&p.line_);
    if (at_end()) return;
    c = cur();
    if (c == '>') {
      // The cursor stays on the ">", which the next action takes.
      if (!tag_lost) {
        p.node_at(p.current_node_).self_closed = true;
        if (mode == PARSE_INCREMENTAL && p.current_node_ == structured) p.in_structured_ = 0;
      }
      return;
    }
  }
  if (c == '>') {
    close_start_tag();
    return;
  }
  if (mode == PARSE_SINGLE_TAG) {
    p.set_warning(kWarnSingleTagPanic, p.line_, name_id());
    step();
    p.state_ = STATE_STOP;
  } else {
    p.set_warning(kWarnBadAttrName, p.line_, name_id());
    step();
  }
}

// At the ">" of a start tag.
void XmlParser::ParseRun::close_start_tag() {
  const uint32_t past = offset() + unit_size;
  if (!tag_lost && p.current_node_ != 0) {
    p.ns_open_tag(p.current_node_);
    XmlNode& node = p.node_at(p.current_node_);
    if (node.self_closed) {
      node.end = past;
      node.closed = true;
      p.current_node_ = node.parent;
      p.open_names_.sync(p);
      p.open_stack_.pop_value();
      p.open_names_.remove(node.text);
      p.raw_text_ = 0;
    }
  }
  step();
  switch (mode) {
    case PARSE_SINGLE_TAG:
      p.state_ = p.raw_text_ ? STATE_TEXT : STATE_STOP;
      if (!tag_lost && p.valid(p.current_node_)) p.node_at(p.current_node_).end = past;
      break;
    case PARSE_TEMPLATE_ENCODING:
      p.state_ = STATE_STOP;
      break;
    case PARSE_TEMPLATE:
      p.state_ = STATE_TPL_TEXT_START;
      break;
    default:
      p.state_ = STATE_TEXT;
      break;
  }
  tag_lost = false;
}

void XmlParser::ParseRun::act_attr_equals() {
  t.skip_blanks(&p.line_);
  if (at_end()) return;
  if (cur() == '=') {
    step();
    p.state_ = STATE_ATTR_VALUE;
  } else {
    p.set_warning(kWarnNoAttrValue, p.line_, name_id());
    p.state_ = STATE_IN_TAG;
  }
}

void XmlParser::ParseRun::act_attr_value() {
  t.select_next_expression();
  if (!t.selected_empty() && !attr_lost && p.fill_attr_val(p.current_node_, t, true))
    p.raw_text_ = 1;
  move_to(t.get_selection_end());
  const uint32_t c = cur();
  if (c == '"' || c == '\'') step();
  p.state_ = STATE_IN_TAG;
}

void XmlParser::ParseRun::act_end_tag() {
  t.select_next_identifier();
  move_to(t.get_selection_end());
  if (t.selected_empty()) {
    p.set_error(kErrBadTagName, p.line_, name_id());
    p.state_ = STATE_RECOVER;
    return;
  }
  p.ns_close_tag(t);
  bool watched = false;
  uint32_t closed = kNoNode;
  if (p.dtd_) {
    p.dtd_->close_node(p, t, tag_start);
    const uint32_t count = p.open_stack_.get_count();
    p.current_node_ = count ? p.open_stack_[count - 1] : 0;
  } else if (p.close_node(t, watched, closed, tag_start, structured)) {
    if (mode == PARSE_INCREMENTAL && !p.in_structured_)
      closed = p.hook_new_node(p.current_node_, t, tag_start, kNoNode, true);
    else
      p.set_warning(kWarnClosingUnknown, p.line_, name_id());
  }
  if (is_head_mode(mode) && watched) {
    p.state_ = STATE_STOP;
    return;
  }
  if (mode == PARSE_INCREMENTAL && p.in_structured_ && watched) {
    p.in_structured_ = 0;
    unit = true;
  }
  finish_end_tag(closed, STATE_TEXT);
}

// After an end tag's name: its ">" ends the closed node there and the
// parser goes on in next; without it the node ends here, a warning is
// given and the rest of the tag is skipped.
void XmlParser::ParseRun::finish_end_tag(uint32_t closed, int32_t next) {
  t.skip_blanks(&p.line_);
  if (cur() == '>') {
    const uint32_t past = offset() + unit_size;
    step();
    p.state_ = next;
    if (p.valid(closed)) p.node_at(closed).end = past;
  } else {
    p.set_warning(kWarnExpectedGt, p.line_, name_id());
    if (p.valid(closed)) p.node_at(closed).end = offset();
    p.state_ = STATE_SKIP_TO_CLOSE;
  }
}

// ---- Comments, declarations, CDATA ------------------------------------------------------

void XmlParser::ParseRun::act_markup_decl() {
  const int32_t saved_cursor = t.get_cursor();
  const uint8_t saved_length = t.get_char_length();
  t.skip_blanks();
  const uint32_t pos = offset();
  const uint32_t c1 = unit_at(pos);
  const uint32_t c2 = unit_at(pos + unit_size);
  if (c1 == '-' && c2 == '-') {
    t.set_cursor(saved_cursor, saved_length);
    move_to(pos + 2 * unit_size);
    p.state_ = STATE_COMMENT;
    return;
  }
  p.state_ = STATE_DECLARATION;
  if (c1 == '[' && (c2 == 'c' || c2 == 'C') && decl_kind == '!') {
    t.set_cursor(static_cast<int32_t>(pos + unit_size), 0);
    t.select_next_identifier();
    if (t == "CDATA" && unit_at(t.get_selection_end()) == '[') p.state_ = STATE_CDATA;
  }
  t.set_cursor(saved_cursor, saved_length);
}

void XmlParser::ParseRun::act_comment() {
  const bool found = advance_to_sequence('-', '-', '>');
  t.set_stop();
  t.select_set();
  if (!found) {
    if (mode != PARSE_SINGLE_TAG && !t.selected_empty()) p.hook_new_comment(p.current_node_, t);
    p.set_error(kErrCommentEnd, p.line_, name_id());
    p.state_ = mode == PARSE_SINGLE_TAG ? STATE_START : STATE_RECOVER;
    return;
  }
  if (mode == PARSE_SINGLE_TAG) {
    p.state_ = STATE_START;
    return;
  }
  if (!t.selected_empty()) p.hook_new_comment(p.current_node_, t);
  step();
  p.state_ = STATE_TEXT;
}

void XmlParser::ParseRun::act_declaration() {
  const bool found = advance_to('>');
  t.set_stop();
  t.select_set();
  if (mode != PARSE_SINGLE_TAG && !t.selected_empty()) p.hook_new_comment(p.current_node_, t);
  if (!found) {
    p.set_error(kErrCommentEnd, p.line_, name_id());
    p.state_ = mode == PARSE_SINGLE_TAG ? STATE_START : STATE_RECOVER;
    return;
  }
  if (mode == PARSE_SINGLE_TAG) {
    p.state_ = STATE_START;
    return;
  }
  step();
  p.state_ = is_prolog_mode(mode) ? STATE_STOP : STATE_TEXT;
}

void XmlParser::ParseRun::act_cdata() {
  const bool found = advance_to_sequence(']', ']', '>');
  // The node runs from the "<" before the saved "!" through the ">".
  const uint32_t start = t.get_saved_start() - unit_size;
  select_range(start, found ? offset() + unit_size : used());
  if (!t.selected_empty()) p.hook_new_text(p.current_node_, t, false);
  if (!found) {
    p.set_error(kErrCDataEnd, p.line_, name_id());
    p.state_ = STATE_RECOVER;
    return;
  }
  step();
  p.state_ = is_prolog_mode(mode) ? STATE_STOP : STATE_TEXT;
}

// ---- Template modes: only "xsl:" tags are markup ---------------------------------------

// The pending text run, from the saved start to end, becomes a text node.
void XmlParser::ParseRun::flush_template_run(uint32_t end) {
  const StringSelector kept = t.get_selector();
  select_range(t.get_saved_start(), end);
  if (!t.selected_empty()) p.hook_new_text(p.current_node_, t, false);
  t.set_selector(kept);
}

void XmlParser::ParseRun::act_tpl_text() {
  if (!advance_to('<')) {
    flush_template_run(used());
    p.state_ = STATE_STOP;
    return;
  }
  tag_start = offset();
  t.set_stop();
  step();
  p.state_ = STATE_TPL_TAG;
}

void XmlParser::ParseRun::act_tpl_tag() {
  t.select_next_identifier();
  if (t.selected_empty()) {
    move_to(t.get_selection_end());
    t.skip_blanks(&p.line_);
    if (cur() == '/') {
      step();
      p.state_ = STATE_TPL_END_TAG;
    } else {
      p.state_ = STATE_TPL_TEXT;
    }
    return;
  }
  if (!t.starts_with("xsl:")) {
    p.state_ = STATE_TPL_TEXT;
    return;
  }
  flush_template_run(t.get_saved_stop());
  open_element(false);
  move_to(t.get_selection_end());
  p.state_ = STATE_IN_TAG;
}

void XmlParser::ParseRun::act_tpl_end_tag() {
  t.select_next_identifier();
  move_to(t.get_selection_end());
  if (t.selected_empty() || !t.starts_with("xsl:")) {
    p.state_ = STATE_TPL_TEXT;
    return;
  }
  flush_template_run(t.get_saved_stop());
  p.ns_close_tag(t);
  bool watched = false;
  uint32_t closed = kNoNode;
  if (p.close_node(t, watched, closed, tag_start, 0)) {
    p.set_error(kErrClosingUnknown, p.line_, name_id());
    p.state_ = STATE_RECOVER;
    return;
  }
  finish_end_tag(closed, STATE_TPL_TEXT_START);
}
