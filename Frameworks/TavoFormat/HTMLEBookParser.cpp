#include "TavoFormat/HTMLEBookParser.h"

#include <cstring>

#include "Foundation/LexerTables.h"
#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "Foundation/TernaryTree.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "Unicode/QLVUnicode.h"

namespace {

// Global states of the markup automaton.
enum ELexState : int32_t {
  kStateCdata = 0,
  kStateRaw = 1,
  kStateTagName = 2,
  kStateSkipValue = 3,
  kStateSkipTag = 4,
  kStateTag = 6,
  kStateText = 7,
};

// Lexeme kinds (the automaton's action codes).
enum ELexKind : uint32_t {
  kLexTagEnd = 1,
  kLexDeclaration = 2,
  kLexMarkup = 3,
  kLexEndTagStart = 4,
  kLexTagStart = 5,
  kLexWord = 6,
  kLexQuoted = 7,
  kLexEquals = 8,
  kLexSelfClosed = 9,
  kLexRun = 10,
  kLexName = 11,
  kLexRawContent = 12,
  kLexEntity = 16,
  kLexSpace = 18,
  kLexCdataStart = 83,
  kLexCdata = 84,
};

constexpr uint32_t kClassBlock = 1;
constexpr uint32_t kClassPart = 3;
constexpr uint32_t kClassCell = 4;
constexpr uint32_t kClassSection = 6;
constexpr uint32_t kClassDefinitionItem = 10;
constexpr uint32_t kClassObject = 2;
constexpr uint32_t kClassRoot = 8;

void put_be32(unsigned char* out, uint32_t v) {
  out[0] = static_cast<unsigned char>(v >> 24);
  out[1] = static_cast<unsigned char>(v >> 16);
  out[2] = static_cast<unsigned char>(v >> 8);
  out[3] = static_cast<unsigned char>(v);
}

}  // namespace

// ---- Byte lists -----------------------------------------------------------

HTMLEBookParser::ByteList::~ByteList() {
  f_free(data);
}

bool HTMLEBookParser::ByteList::reserve(uint32_t n) {
  if (n <= capacity) return true;
  uint32_t size = capacity ? capacity : 16;
  while (size < n) size *= 2;
  auto* grown = static_cast<uint8_t*>(f_alloc(size));
  if (!grown) return false;
  if (count) std::memcpy(grown, data, count);
  f_free(data);
  data = grown;
  capacity = size;
  return true;
}

bool HTMLEBookParser::ByteList::push(uint8_t b) {
  if (count == capacity && !reserve(count + 1)) return false;
  data[count++] = b;
  return true;
}

// ---- Construction and positioning -----------------------------------------

HTMLEBookParser::HTMLEBookParser(bool maintain_stack, bool report_cdata)
    : maintain_stack_(maintain_stack), report_cdata_(report_cdata) {
  lexer_.init_lexer(_CHTMLLLexerinit);
}

HTMLEBookParser::~HTMLEBookParser() = default;

void HTMLEBookParser::attach(EBookBase* book, uint32_t flow) {
  lexer_.attach(book, flow);
}

bool HTMLEBookParser::get_position(int32_t& position) {
  position = queue_read_ < queue_.count ? queue_position_ : lexer_.get_position();
  return true;
}

uint32_t HTMLEBookParser::get_tag(bool& closing, bool& empty) {
  closing = last_end_;
  empty = last_empty_;
  return last_tag_;
}

uint32_t HTMLEBookParser::attributes_count() {
  // A pending end tag carries none (the attributes are the deferred tag's).
  return last_end_ ? 0 : attr_count_;
}

const STagAttribute* HTMLEBookParser::get_attribute(uint32_t index) {
  return index < attributes_count() ? &attributes_[index] : nullptr;
}

void HTMLEBookParser::empty_text_entities() {
  text_.empty();
  join_append_ = false;
  join_count_ = 0;
}

void HTMLEBookParser::empty_tag_attributes() {
  for (uint32_t i = 0; i < attr_count_; ++i) attributes_[i].value.empty();
  attr_count_ = 0;
}

void HTMLEBookParser::reject_tag() {
  tag_ = 0;
  slash_pending_ = false;
  tag_end_ = tag_empty_ = tag_declaration_ = false;
  empty_tag_attributes();
}

bool HTMLEBookParser::init(int32_t position, bool recover) {
  stack_.count = 0;
  queue_.count = 0;
  queue_read_ = 0;
  deferred_ = false;
  reject_tag();
  last_tag_ = 0;
  last_end_ = last_empty_ = false;
  empty_text_entities();
  kind_ = ENTITY_NONE;
  phase_ = PHASE_TEXT;
  raw_mode_ = RAW_NONE;
  reread_limit_ = 0;
  lexer_.lex_parts_pop(lexer_.lex_parts_count());
  lexer_.set_position(position);
  if (position != 0) {
    // Growth failure leaves a shorter stack; the parser still reads on.
    if (stack_.push(HT_HTML)) (void)stack_.push(HT_BODY);
    if (recover) return lexer_.recover_html();
  }
  return true;
}

void HTMLEBookParser::set_position(int32_t position) {
  lexer_.set_position(position);
}

void HTMLEBookParser::tweak_position(int32_t position) {
  const int32_t current = lexer_.get_position();
  reread_limit_ = current;
  if (position < current) lexer_.set_position(position);
}

void HTMLEBookParser::refresh_scope() {
  if (kind_ != ENTITY_TAG) empty_tag_attributes();
  lexer_.get_enumerator().check_free_buffers(lexer_.get_current_buffer());
}

int32_t HTMLEBookParser::get_stack_tag_group(uint32_t n) const {
  if (n >= stack_.count) return -1;
  return static_cast<int32_t>(f_get_tag_class(stack_.data[stack_.count - 1 - n]));
}

bool HTMLEBookParser::stack_holds(uint32_t code) const {
  for (uint32_t i = 0; i < stack_.count; ++i)
    if (stack_.data[i] == code) return true;
  return false;
}

bool HTMLEBookParser::has_attribute(uint32_t code) const {
  for (uint32_t i = 0; i < attr_count_; ++i)
    if (attributes_[i].code == code) return true;
  return false;
}

// ---- Reading entities -----------------------------------------------------

bool HTMLEBookParser::handle_combining_chars() {
  const uint32_t next = lexer_.read_current_wwchar();
  return next == '&' || (next > 0x7F && QLVUnicode::is_combining(next));
}

int32_t HTMLEBookParser::handle_word(bool entity) {
  const int32_t type = entity ? lexer_.unify_lex_interpret_entity(text_, join_append_)
                              : lexer_.unify_lex_interpret_text(text_, join_append_);
  if (type == HTMLEBookLexer::TEXT_NONE) return ENTITY_NONE;
  if (type == HTMLEBookLexer::TEXT_ASK_AGAIN) {
    // A soft hyphen adds nothing. When it ends a joined text (white space,
    // markup or the end follow), that text is reported now rather than
    // lost behind the next entity.
    if (!join_append_) return ENTITY_ASK_AGAIN;
    const uint32_t next = lexer_.read_current_wwchar();
    const bool ends =
        next == 0 || next == '<' || next == ' ' || next == '\t' || next == '\n' || next == '\r';
    if (!ends) return ENTITY_ASK_AGAIN;
    join_append_ = false;
    join_count_ = 0;
    return HTMLEBookLexer::get_text_type(text_);
  }
  if (type != HTMLEBookLexer::TEXT_APART && join_count_ < kMaxJoins && handle_combining_chars()) {
    join_append_ = true;
    ++join_count_;
    return ENTITY_ASK_AGAIN;
  }
  join_append_ = false;
  join_count_ = 0;
  return type;
}

void HTMLEBookParser::skip_tag(bool keep) {
  lexer_.get_lexer().set_global_lex_state(kStateSkipTag);
  phase_ = keep ? PHASE_SKIP_KEEP : PHASE_SKIP_DROP;
  if (!keep) reject_tag();
}

void HTMLEBookParser::handle_tag_name() {
  const uint32_t code = lexer_.identify_lex(f_HTMLTagPropsRootNode());
  if (raw_mode_ == RAW_AFTER_SCRIPT) {
    if (code != HT_SCRIPT) {
      // Not the script's end: back into its text ("</" and name are lost).
      raw_mode_ = RAW_SCRIPT;
      phase_ = PHASE_TEXT;
      reject_tag();
      lexer_.get_lexer().set_global_lex_state(kStateRaw);
      return;
    }
  }
  if (!f_is_html_tag(code)) {
    skip_tag(false);
    return;
  }
  tag_ = code;
  phase_ = PHASE_ATTRIBUTES;
  // An end tag's attributes are not read.
  if (tag_end_) skip_tag(true);
}

void HTMLEBookParser::handle_attribute_name() {
  const uint32_t code = lexer_.identify_lex(f_HTMLTagPropsRootNode());
  if (code == 0) {
    // The automaton skips "=" and the value; without "=" it accepts
    // nothing and the tag is dropped.
    lexer_.get_lexer().set_global_lex_state(kStateSkipValue);
    phase_ = PHASE_ATTRIBUTES;
    return;
  }
  if (attr_count_ == attributes_.get_count() && !attributes_.new_top()) {
    // No room for the attribute: it is skipped with its value.
    lexer_.get_lexer().set_global_lex_state(kStateSkipValue);
    phase_ = PHASE_ATTRIBUTES;
    return;
  }
  STagAttribute& attribute = attributes_[attr_count_++];
  attribute.code = code;
  attribute.value.empty();
  attribute.complete = false;
  phase_ = PHASE_EQUALS;
}

void HTMLEBookParser::complete_attribute_value(bool interpret, bool strip_quotes, bool run) {
  STagAttribute& attribute = attributes_[attr_count_ - 1];
  phase_ = PHASE_ATTRIBUTES;
  if (!lexer_.unify_lex_to(attribute.value, interpret, strip_quotes, false)) {
    attribute.value.empty();
    --attr_count_;
    return;
  }
  attribute.complete = true;
  // An unquoted value runs over a "/" that belongs to a closing "/>".
  const uint32_t length = attribute.value.get_length();
  if (run && length > 0 && attribute.value.get_data()[length - 1] == '/' &&
      lexer_.read_current_char() == '>') {
    attribute.value.mid_of(attribute.value, 0, length - 1);
    slash_pending_ = true;
  }
}

int32_t HTMLEBookParser::complete_tag(bool self_closed) {
  const EPhase phase = phase_;
  phase_ = PHASE_TEXT;
  slash_pending_ = false;
  if (phase == PHASE_SKIP_DROP || tag_ == 0) {
    reject_tag();
    return ENTITY_ASK_AGAIN;
  }
  tag_empty_ = self_closed;
  if (xml_declaration_ && tag_ == HT_XML && !tag_declaration_) {
    reject_tag();
    return ENTITY_ASK_AGAIN;
  }
  if (tag_ == HT_SCRIPT) {
    if (!tag_end_ && !self_closed)
      raw_mode_ = RAW_SCRIPT;
    else if (tag_end_)
      raw_mode_ = RAW_NONE;
  }
  return ENTITY_TAG;
}

int32_t HTMLEBookParser::parse_one_entity() {
  VexelLexer& automaton = lexer_.get_lexer();
  if (phase_ == PHASE_TEXT) {
    automaton.set_global_lex_state(raw_mode_ == RAW_SCRIPT         ? kStateRaw
                                   : raw_mode_ == RAW_AFTER_SCRIPT ? kStateTagName
                                                                   : kStateText);
  }
  for (;;) {
    const bool limited = phase_ == PHASE_TEXT && automaton.current_global_state == kStateText;
    uint32_t lexeme = 0;
    const int32_t read =
        lexer_.get_one_lex(lexeme, limited ? kTextLexemeLimit : EBookLexer::kNoLimit);
    if (read == EBookLexer::LEX_END || read == EBookLexer::LEX_MEMORY) {
      phase_ = PHASE_TEXT;
      reject_tag();
      return ENTITY_NONE;
    }
    if (read == EBookLexer::LEX_NONE) {
      skip_tag(false);
      if (raw_mode_ == RAW_AFTER_SCRIPT) raw_mode_ = RAW_NONE;
      continue;
    }
    const SLexerAction& action = automaton.action(static_cast<int32_t>(lexeme));
    if (action.switches_state()) automaton.set_global_lex_state(action.next_state);
    if (action.kind() & SLexerAction::kKindSkip) continue;
    switch (action.code) {
      case kLexTagStart:
      case kLexEndTagStart:
        reject_tag();
        tag_end_ = action.code == kLexEndTagStart;
        phase_ = PHASE_NAME;
        break;
      case kLexDeclaration:
        reject_tag();
        if (xml_declaration_) {
          tag_declaration_ = true;
          phase_ = PHASE_NAME;
        } else {
          skip_tag(false);
        }
        break;
      case kLexMarkup:
        skip_tag(false);
        break;
      case kLexName:
        if (phase_ == PHASE_NAME)
          handle_tag_name();
        else if (phase_ == PHASE_ATTRIBUTES || phase_ == PHASE_EQUALS)
          handle_attribute_name();
        else if (phase_ == PHASE_VALUE)
          complete_attribute_value(false, false, false);
        break;
      case kLexEquals:
        if (phase_ == PHASE_EQUALS)
          phase_ = PHASE_VALUE;
        else
          skip_tag(false);
        break;
      case kLexQuoted:
      case kLexRun:
        if (phase_ == PHASE_VALUE) {
          complete_attribute_value(true, true, action.code == kLexRun);
        } else if (phase_ == PHASE_EQUALS || tag_declaration_) {
          skip_tag(true);
        } else {
          skip_tag(false);
        }
        break;
      case kLexTagEnd:
      case kLexSelfClosed: {
        const int32_t kind = complete_tag(action.code == kLexSelfClosed || slash_pending_);
        if (kind != ENTITY_ASK_AGAIN) return kind;
        // A dropped tag: go on with what follows, in the mode it left.
        automaton.set_global_lex_state(raw_mode_ == RAW_SCRIPT ? kStateRaw : kStateText);
        break;
      }
      case kLexRawContent:
        // The script's text without "</"; its end tag's name comes next.
        empty_text_entities();
        if (!lexer_.unify_lex_to(text_, false, false, false)) return ENTITY_NONE;
        text_.mid_of(text_, 0, text_.get_length() >= 2 ? text_.get_length() - 2 : 0);
        raw_mode_ = RAW_AFTER_SCRIPT;
        reject_tag();
        tag_end_ = true;
        phase_ = PHASE_NAME;
        return ENTITY_TEXT;
      case kLexCdataStart:
        break;
      case kLexCdata:
        empty_text_entities();
        if (!lexer_.unify_lex_to(text_, false, false, false)) return ENTITY_NONE;
        text_.mid_of(text_, 0, text_.get_length() >= 3 ? text_.get_length() - 3 : 0);
        return ENTITY_CDATA;
      case kLexSpace:
        return ENTITY_SPACE;
      case kLexWord:
        return handle_word(false);
      case kLexEntity:
        return handle_word(true);
      default:
        break;
    }
  }
}

HTMLEBookParser::ECheck HTMLEBookParser::interpret_tag_stack(int32_t position) {
  const uint16_t info = f_get_tag_info(tag_);
  const uint32_t c = info & HTML_TAG_CLASS_MASK;
  const bool empty_element = (info & HTML_FLAG_EMPTY) != 0;
  if (tag_end_ && empty_element) return CHECK_REFUSE;
  if (has_attribute(HT_QLV_IGNORE)) return CHECK_REFUSE;
  const uint32_t count = stack_.count;
  auto class_at = [this](uint32_t i) { return f_get_tag_class(stack_.data[i]); };
  if (!tag_end_ && empty_element) {
    tag_empty_ = true;
    if (count > 0 ? f_dtd_may_contain(class_at(count - 1), c) : c == kClassObject)
      return CHECK_ACCEPT;
    return CHECK_REFUSE;
  }
  if (count == 0)
    return !tag_end_ && (c == kClassPart || c == kClassRoot) ? CHECK_ACCEPT : CHECK_REFUSE;
  const bool auto_close = (info & HTML_FLAG_AUTO_CLOSE) != 0;
  const bool by_class = !tag_end_ && (c == kClassBlock || c == kClassCell || c == kClassSection ||
                                      c == kClassDefinitionItem);
  const bool limited = tag_end_ || auto_close;
  bool found = false;
  uint32_t passed = 0;
  for (uint32_t i = count; i-- > 0;) {
    const uint32_t entry = stack_.data[i];
    if (by_class ? class_at(i) == c : entry == tag_) {
      found = true;
      break;
    }
    if (limited && !f_dtd_may_close(c, class_at(i))) break;
    ++passed;
  }
  if (found && (tag_end_ || auto_close)) {
    const uint32_t closing = tag_end_ ? passed : passed + 1;
    if (closing == 0) return CHECK_ACCEPT;
    queue_.count = 0;
    queue_read_ = 0;
    if (!queue_.reserve(closing)) return CHECK_MEMORY;
    // The room was reserved above: these pushes cannot fail.
    for (uint32_t k = 0; k < closing; ++k) (void)queue_.push(stack_.data[count - 1 - k]);
    queue_position_ = position;
    deferred_ = true;
    return CHECK_DEFER;
  }
  if (tag_end_) return CHECK_REFUSE;
  if (!f_dtd_may_contain(class_at(count - 1), c)) return CHECK_REFUSE;
  if (tag_ == HT_TABLE) {
    if (refuse_nested_tables_ && stack_holds(HT_TABLE)) return CHECK_REFUSE;
    if (tables_need_inline_ && !has_attribute(HT_INLINE)) return CHECK_REFUSE;
  }
  if (f_is_tag_table_component(tag_)) tag_empty_ = false;
  return CHECK_ACCEPT;
}

int32_t HTMLEBookParser::report_tag() {
  if (maintain_stack_) {
    if (tag_end_) {
      if (stack_.count > 0) --stack_.count;
    } else if (!tag_empty_ && !stack_.push(static_cast<uint8_t>(tag_))) {
      return kind_ = ENTITY_NONE;
    }
  }
  last_tag_ = tag_;
  last_end_ = tag_end_;
  last_empty_ = tag_empty_;
  tag_ = 0;
  return kind_ = ENTITY_TAG;
}

int32_t HTMLEBookParser::get_next_entity() {
  if (queue_read_ < queue_.count) {
    last_tag_ = queue_.data[queue_read_++];
    last_end_ = true;
    last_empty_ = false;
    if (maintain_stack_ && stack_.count > 0) --stack_.count;
    if (queue_read_ >= queue_.count) queue_.count = queue_read_ = 0;
    return kind_ = ENTITY_TAG;
  }
  if (deferred_) {
    deferred_ = false;
    if (f_is_tag_table_component(tag_)) tag_empty_ = false;
    return report_tag();
  }
  for (;;) {
    const int32_t before = lexer_.get_position();
    if (phase_ == PHASE_TEXT && tag_ == 0) empty_tag_attributes();
    const int32_t kind = parse_one_entity();
    if (reread_limit_ != 0 && before >= reread_limit_) reread_limit_ = 0;
    if (kind == ENTITY_ASK_AGAIN) return kind;
    if (kind == ENTITY_CDATA && !report_cdata_) continue;
    if (kind != ENTITY_TAG) {
      if (kind == ENTITY_NONE) empty_tag_attributes();
      return kind_ = kind;
    }
    if (reread_limit_ != 0 && !f_is_html_tag_empty(tag_)) {
      if (tag_ != HT_VIDEO && tag_ != HT_AUDIO) tag_empty_ = true;
      last_tag_ = tag_;
      last_end_ = tag_end_;
      last_empty_ = tag_empty_;
      tag_ = 0;
      return kind_ = ENTITY_TAG;
    }
    if (maintain_stack_) {
      switch (interpret_tag_stack(before)) {
        case CHECK_REFUSE:
          reject_tag();
          return ENTITY_ASK_AGAIN;
        case CHECK_DEFER:
          return ENTITY_ASK_AGAIN;
        case CHECK_MEMORY:
          reject_tag();
          return kind_ = ENTITY_NONE;
        case CHECK_ACCEPT:
          break;
      }
    }
    return report_tag();
  }
}

// ---- State ----------------------------------------------------------------

bool HTMLEBookParser::save_state(QLVStream& stream) {
  const uint32_t pending = queue_.count - queue_read_;
  const int32_t position = deferred_ ? queue_position_ : lexer_.get_position();
  unsigned char header[kStateHeaderBytes];
  put_be32(header, static_cast<uint32_t>(position));
  put_be32(header + 4, stack_.count);
  put_be32(header + 8, pending);
  bool ok = stream.write(header, sizeof header);
  if (stack_.count) ok = ok && stream.write(stack_.data, stack_.count);
  if (pending) ok = ok && stream.write(queue_.data + queue_read_, pending);
  const uint32_t padding = (4 - (stack_.count + pending) % 4) % 4;
  const unsigned char zeros[4] = {0, 0, 0, 0};
  if (padding) ok = ok && stream.write(zeros, padding);
  if (pending) {
    unsigned char word[4];
    put_be32(word, static_cast<uint32_t>(queue_position_));
    ok = ok && stream.write(word, 4);
  }
  return ok;
}

bool HTMLEBookParser::load_state(QLVStream& stream) {
  if (stream.get_remaining() < kStateHeaderBytes) return false;
  uint32_t header[3];
  if (!stream.readb(header, 3)) return false;
  const uint32_t n = header[1];
  const uint32_t q = header[2];
  // The counts must fit the bytes that are there before anything grows.
  if (n > stream.get_remaining() || q > stream.get_remaining() - n) return false;
  (void)init(static_cast<int32_t>(header[0]), false);  // cannot fail without recovery
  stack_.count = 0;
  if (!stack_.reserve(n) || !queue_.reserve(q)) return false;
  if (n && !stream.read(stack_.data, n)) return false;
  stack_.count = n;
  if (q && !stream.read(queue_.data, q)) return false;
  queue_.count = q;
  queue_read_ = 0;
  stream.skip_read((4 - (n + q) % 4) % 4);
  if (q > 0 && stream.get_remaining() >= 4) {
    uint32_t position = 0;
    stream.readb(&position, 1);
    queue_position_ = static_cast<int32_t>(position);
  } else {
    queue_position_ = static_cast<int32_t>(header[0]);
  }
  reread_limit_ = 0;
  if (n > 0 && stack_.data[n - 1] == HT_SCRIPT) raw_mode_ = RAW_SCRIPT;
  return true;
}
