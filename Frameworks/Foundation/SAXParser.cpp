// States of the parser (state_): idle outside a document; content between
// tags; tag name, attribute, "=" and value while reading a start tag;
// skipping up to the next ">" (processing instructions, declarations and
// the rest of an end tag); CDATA inside a CDATA section. The lexer's global
// state follows the automaton's action table, except where the parser sends
// it to "ignore" (4) to skip.
#include "Foundation/SAXParser.h"

#include "Foundation/LexerTables.h"
#include "Unicode/QLVUnicode.h"

namespace {

// Global states of the XML automaton the parser selects itself.
constexpr int32_t kLexIgnore = 4;
constexpr int32_t kLexComment = 5;

// Action codes of the XML automaton.
enum : uint16_t {
  kActTagEnd = 1,
  kActSkipPI = 2,
  kActSkipDecl = 3,
  kActEndTag = 4,
  kActStartTag = 5,
  kActText = 6,
  kActEquals = 8,
  kActEmptyTagEnd = 9,
  kActBadTagText = 10,
  kActName = 11,
  kActReference = 16,
  kActCDataStart = 83,
  kActCDataEnd = 84,
  kActValueStart = 85,
  kActValueEnd = 86,
};

constexpr uint32_t kMaxPending = 6;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads digits in base 10 or 16; false for none, another byte or a value
// beyond the last code point.
bool read_number(const unsigned char* d, uint32_t n, int base, uint32_t& value) {
  if (n == 0) return false;
  value = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int digit = hex_digit(d[i]);
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
    if (value > kMaxCodePoint) return false;
  }
  return true;
}

bool equals_ignoring_case(const unsigned char* d, uint32_t n, const char* name) {
  uint32_t i = 0;
  for (; i < n && name[i]; ++i) {
    unsigned char c = d[i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<unsigned char>(name[i])) return false;
  }
  return i == n && name[i] == 0;
}

// The code point of a reference ("&...;"), or 0 when it is not one the
// parser knows. Surrogates cannot be written as UTF-8 and are refused.
uint32_t decode_reference(const StrDescriptor& text) {
  const unsigned char* d = text.get_data();
  const uint32_t n = text.get_length();
  if (n < 3 || d[0] != '&' || d[n - 1] != ';') return 0;
  const unsigned char* body = d + 1;
  const uint32_t length = n - 2;
  uint32_t value = 0;
  if (body[0] == '#') {
    const bool hex = length > 1 && (body[1] == 'x' || body[1] == 'X');
    const uint32_t skip = hex ? 2 : 1;
    if (!read_number(body + skip, length - skip, hex ? 16 : 10, value)) return 0;
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    return value;
  }
  static const struct {
    const char* name;
    uint32_t code;
  } kNames[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& entry : kNames)
    if (equals_ignoring_case(body, length, entry.name)) return entry.code;
  return 0;
}

}  // namespace

StrDescriptor SAXAttributes::get_value(uint32_t k) const {
  const uint32_t i = 2 + 2 * k;
  return i < count_ ? tokens_[i] : StrDescriptor();
}

SAXParser::SAXParser(ISAXContentHandler& handler) : handler_(handler), lead_bytes_(65001) {
  lexer_.init_lexer(_CXMLLLexerinit);
  lexer_.lead_bytes = &lead_bytes_;
}

void SAXParser::reset_token() {
  lexer_.state = 0;
  lexer_.token = -1;
}

bool SAXParser::fail(int32_t code) {
  parse_error_ = code;
  state_ = kSkipping;
  return false;
}

void SAXParser::release_parts() {
  drop_parts(0);
  for (uint32_t i = 0; i < parts_.get_capacity(); ++i) parts_[i].empty();
}

void SAXParser::drop_parts(uint32_t from) {
  // The slots keep their chunk buffer: the next part is most often a slice
  // of the same chunk, and taking it then costs no change of the buffer's
  // shared count.
  for (uint32_t i = from; i < count_; ++i) parts_[i].reuse();
  if (from < count_) count_ = from;
  if (mark_ > count_) mark_ = count_;
  if (tokens_ > count_) tokens_ = count_;
}

bool SAXParser::add_part(const StrDescriptor& buffer, uint32_t start, uint32_t end) {
  if (end <= start) return true;
  if (count_ >= parts_.get_capacity() && !parts_.extends_to(count_ + 1)) return fail(kErrorMemory);
  parts_[count_].mid_of(buffer, start, end - start);
  ++count_;
  return true;
}

bool SAXParser::join_parts(uint32_t from) {
  if (count_ == from) {
    // An empty value still makes a token.
    if (!parts_.extends_to(from + 1)) return fail(kErrorMemory);
    parts_[from].empty();
    count_ = from + 1;
    return true;
  }
  if (count_ - from == 1) return true;
  uint64_t total = 0;
  for (uint32_t i = from; i < count_; ++i) total += parts_[i].get_length();
  StrDescriptor joined;
  if (total > 0xFFFFFFFFu || !joined.insure_allocatable(static_cast<uint32_t>(total)))
    return fail(kErrorMemory);
  for (uint32_t i = from; i < count_; ++i)
    if (!joined.concat(parts_[i])) return fail(kErrorMemory);
  parts_[from] = std::move(joined);
  drop_parts(from + 1);
  return true;
}

bool SAXParser::Initialize(uint32_t /*expected_size*/) {
  release_parts();
  mark_ = tokens_ = 0;
  pending_count_ = 0;
  parse_error_ = kNoError;
  state_ = kContent;
  end_tag_ = false;
  lexer_.set_global_lex_state(lexer_.initial_global_state);
  reset_token();
  if (!handler_.start_document()) parse_error_ = kErrorRefused;
  return parse_error_ == kNoError;
}

// Completes the sequence left pending by the last chunk with the
// continuation bytes that start this one; head receives it once whole.
bool SAXParser::take_pending(const unsigned char*& bytes, uint32_t& length, StrDescriptor& head) {
  uint32_t k = 0;
  while (k < length && is_continuation(bytes[k])) ++k;
  if (k > 0 && (pending_count_ == 0 || pending_count_ + k > kMaxPending)) return fail(kErrorUtf8);
  for (uint32_t i = 0; i < k; ++i) pending_[pending_count_++] = bytes[i];
  bytes += k;
  length -= k;
  if (pending_count_ == 0) return true;
  const uint32_t needed = 1 + lead_bytes_.trailing_count(pending_[0]);
  if (pending_count_ < needed) {
    // More continuation bytes may come with the next chunk; any other byte
    // breaks the sequence.
    if (length == 0) return true;
    return fail(kErrorUtf8);
  }
  if (!head.concat(pending_, pending_count_)) return fail(kErrorMemory);
  pending_count_ = 0;
  return true;
}

uint32_t SAXParser::Write(const unsigned char* bytes, uint32_t length) {
  if (state_ == kIdle || parse_error_ != kNoError || length == 0 || !bytes) return 0;
  const uint32_t taken = length;
  StrDescriptor buffer;
  if (!take_pending(bytes, length, buffer)) return 0;
  // A sequence cut by the end of the chunk waits for the next one.
  uint32_t j = length;
  while (j > 0 && length - j < kMaxPending && is_continuation(bytes[j - 1])) --j;
  if (j > 0 && bytes[j - 1] >= 0xC0 && lead_bytes_.trailing_count(bytes[j - 1]) > length - j) {
    const uint32_t keep = length - (j - 1);
    for (uint32_t i = 0; i < keep; ++i) pending_[i] = bytes[j - 1 + i];
    pending_count_ = keep;
    length -= keep;
  }
  if (length > 0 && !buffer.concat(bytes, length)) {
    fail(kErrorMemory);
    return 0;
  }
  if (!buffer.is_empty() && !lex(buffer)) return 0;
  return taken;
}

bool SAXParser::lex(const StrDescriptor& buffer) {
  const unsigned char* d = buffer.get_data();
  const uint32_t n = buffer.get_length();
  uint32_t position = 0;
  while (position < n) {
    const uint32_t start = position;
    const bool fresh = lexer_.state == 0;
    uint32_t budget = VexelLexer::kNoBudget;
    if (!lexer_.follow_transitions_ex(d, position, n - position, budget)) {
      // The chunk ends inside the lexeme: keep its text unless it is skipped.
      const int32_t g = lexer_.current_global_state;
      if (g == kLexIgnore || g == kLexComment) return true;
      return add_part(buffer, start, position);
    }
    if (fresh && position == start) return fail(kErrorBadTagText);
    if (!finish_token(buffer, start, position)) return false;
  }
  return true;
}

bool SAXParser::finish_token(const StrDescriptor& buffer, uint32_t start, uint32_t end) {
  const int32_t token = lexer_.token;
  // No lexeme of the current lexer state starts with this character.
  if (token < 0 || token >= lexer_.token_count()) return fail(kErrorBadTagText);
  if (!add_part(buffer, start, end)) return false;
  const SLexerAction& action = lexer_.action(token);
  if (action.switches_state()) lexer_.set_global_lex_state(action.next_state);
  reset_token();
  if (action.kind() == SLexerAction::kKindSkip) {
    drop_parts(mark_);
    return true;
  }
  return run_action(action.code);
}

bool SAXParser::run_action(uint16_t code) {
  switch (code) {
    case kActText:
      mark_ = count_;
      return true;
    case kActReference:
      return on_reference();
    case kActStartTag:
    case kActEndTag:
      if (!deliver_characters()) return false;
      state_ = kTagName;
      end_tag_ = code == kActEndTag;
      return true;
    case kActName:
      return on_name();
    case kActEquals:
      drop_parts(mark_);
      if (state_ != kEquals) return fail(kErrorUnexpectedEquals);
      state_ = kValue;
      return true;
    case kActValueStart:
      drop_parts(mark_);
      return state_ == kValue || fail(kErrorUnexpectedQuote);
    case kActValueEnd:
      drop_parts(mark_);
      if (!join_parts(tokens_)) return false;
      tokens_ = mark_ = count_;
      state_ = kAttribute;
      return true;
    case kActTagEnd:
      return on_tag_end(false);
    case kActEmptyTagEnd:
      return on_tag_end(true);
    case kActSkipPI:
    case kActSkipDecl:
      // Character data before the construct stays; it joins what follows.
      drop_parts(mark_);
      state_ = kSkipping;
      end_tag_ = false;
      lexer_.set_global_lex_state(kLexIgnore);
      return true;
    case kActCDataStart:
      drop_parts(mark_);
      state_ = kCData;
      return true;
    case kActCDataEnd:
      return on_cdata_end();
    default:
      return fail(kErrorBadTagText);
  }
}

bool SAXParser::on_name() {
  if (state_ == kTagName) {
    if (!join_parts(tokens_)) return false;
    tokens_ = mark_ = count_;
    if (end_tag_) {
      // Anything after the name of an end tag is ignored.
      state_ = kSkipping;
      lexer_.set_global_lex_state(kLexIgnore);
    } else {
      state_ = kAttribute;
    }
    return true;
  }
  if (state_ == kAttribute) {
    if (!join_parts(tokens_)) return false;
    tokens_ = mark_ = count_;
    state_ = kEquals;
    return true;
  }
  return fail(kErrorUnexpectedName);
}

bool SAXParser::on_tag_end(bool empty) {
  drop_parts(mark_);
  bool ok = true;
  if (end_tag_) {
    if (tokens_ > 0) ok = handler_.end_element(parts_[0]);
    drop_parts(0);
  } else if (state_ != kSkipping) {
    if (tokens_ > 0) {
      const SAXAttributes attributes(parts_, tokens_);
      ok = handler_.start_element(parts_[0], attributes);
      if (ok && empty) ok = handler_.end_element(parts_[0]);
    }
    drop_parts(0);
  }
  state_ = kContent;
  end_tag_ = false;
  return ok || fail(kErrorRefused);
}

bool SAXParser::on_reference() {
  if (!join_parts(mark_)) return false;
  const uint32_t code = decode_reference(parts_[mark_]);
  if (code == 0) return fail(kErrorBadReference);
  // The UTF-8 form of the character, written directly (what concat_wwchar
  // gives, without its round trip through a UTF-16 String).
  uint8_t utf8[4];
  const uint32_t length = QLVUnicode::write_char_utf8(code, utf8);
  StrDescriptor character(utf8, length);
  if (character.get_length() != length) return fail(kErrorMemory);
  parts_[mark_] = std::move(character);
  mark_ = count_;
  return true;
}

bool SAXParser::on_cdata_end() {
  // Cut the closing "]]>", which may be spread over the last parts.
  uint32_t cut = 3;
  while (cut > 0 && count_ > mark_) {
    StrDescriptor& last = parts_[count_ - 1];
    const uint32_t n = last.get_length();
    if (n <= cut) {
      cut -= n;
      drop_parts(count_ - 1);
    } else {
      last.mid_of(last, 0, n - cut);
      cut = 0;
    }
  }
  mark_ = count_;
  state_ = kContent;
  return true;
}

bool SAXParser::deliver_characters() {
  drop_parts(mark_);
  if (count_ == 0) return true;
  if (!join_parts(0)) return false;
  const bool ok = handler_.characters(parts_[0]);
  drop_parts(0);
  return ok || fail(kErrorRefused);
}

bool SAXParser::Close() {
  if (state_ == kIdle) return false;
  if (pending_count_ > 0) {
    pending_count_ = 0;
    if (parse_error_ == kNoError) parse_error_ = kErrorUtf8;
  }
  if (parse_error_ == kNoError && lexer_.state != 0) {
    // Finish the lexeme the document ends in, as if more input had shown
    // where it stops.
    const unsigned char none = 0;
    uint32_t position = 0;
    uint32_t budget = VexelLexer::kNoBudget;
    lexer_.follow_transitions_ex(&none, position, 0, budget);
    if (lexer_.token < 0)
      fail(kErrorUnfinished);
    else
      finish_token(StrDescriptor(), 0, 0);
  }
  if (parse_error_ == kNoError &&
      (state_ != kContent || lexer_.current_global_state != lexer_.initial_global_state))
    fail(kErrorUnfinished);
  if (parse_error_ == kNoError) {
    mark_ = count_;
    deliver_characters();
  }
  const bool error = parse_error_ != kNoError;
  release_parts();
  mark_ = tokens_ = 0;
  state_ = kIdle;
  reset_token();
  if (!handler_.end_document(error) && !error) parse_error_ = kErrorRefused;
  return !error;
}

void SAXParser::Abort(int32_t /*code*/) {
  parse_error_ = kErrorRefused;
  (void)Close();  // the parse ends refused whatever closing the source gives
}
