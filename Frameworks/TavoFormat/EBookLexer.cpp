#include "TavoFormat/EBookLexer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "Foundation/TernaryTree.h"
#include "TavoFormat/EBookBase.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

// A character has at most a lead byte and three trailing bytes.
constexpr uint32_t kMaxCharacterBytes = 4;
constexpr uint32_t kUtf8CodePage = 65001;

}  // namespace

EBookLexer::EBookLexer() {
  lexer_.lead_bytes = &enumerator_.get_lead_bytes();
}

EBookLexer::~EBookLexer() {
  clear_parts();
  buffer_ = nullptr;
  enumerator_.check_free_buffers(nullptr);
}

void EBookLexer::init_lexer(const SLexerInit<signed char>& table) {
  lexer_.init_lexer(table);
  bound_ = true;
}

MbcsLeadByte& EBookLexer::attach(EBookBase* book, uint32_t flow) {
  // The enumerator gives its buffers back whether shared or not: no part
  // may still view one.
  clear_parts();
  buffer_ = nullptr;
  translated_buffer_ = nullptr;
  next_load_position_ = 0;
  enumerator_.attach(book, flow);
  lexer_.lead_bytes = &enumerator_.get_lead_bytes();
  return enumerator_.get_lead_bytes();
}

void EBookLexer::set_position(int32_t position) {
  drop_spare_part();
  buffer_ = nullptr;
  next_load_position_ = position;
}

int32_t EBookLexer::translated_position() {
  if (!buffer_) return next_load_position_;
  EBookBase* book = enumerator_.get_book();
  if (!book) return -1;
  const int64_t offset = int64_t{base_offset_} + read_offset_;
  if (offset > INT32_MAX) return -1;
  if (buffer_->linear) {
    const int64_t position = int64_t{linear_base_} + offset;
    return position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
  }
  if (buffer_ != translated_buffer_ || offset != translated_offset_ ||
      buffer_->record_start != translated_record_) {
    translated_position_ = book->translate_position_to_flowpos(
        buffer_->record_start, static_cast<int32_t>(offset), enumerator_.get_flow());
    translated_buffer_ = buffer_;
    translated_record_ = buffer_->record_start;
    translated_offset_ = static_cast<int32_t>(offset);
  }
  return translated_position_;
}

// ---- Parts ----------------------------------------------------------------

void EBookLexer::clear_parts() {
  for (uint32_t i = 0; i < part_count_; ++i) parts_[i].empty();
  part_count_ = 0;
  drop_spare_part();
}

void EBookLexer::reset_parts() {
  for (uint32_t i = 1; i < part_count_; ++i) parts_[i].empty();
  part_count_ = 0;
  if (parts_.get_count() == 0) return;
  // The first part stays only while it views the current buffer: the next
  // lexeme's first part then takes the same block without touching its
  // reference count, and no other buffer is held back from the cache.
  if (!buffer_ || first_part_buffer_ != buffer_) {
    parts_[0].empty();
    // Empty, it holds nothing back: nothing to empty again on this buffer.
    first_part_buffer_ = buffer_;
  }
}

void EBookLexer::drop_spare_part() {
  if (part_count_ == 0 && parts_.get_count() > 0) parts_[0].empty();
}

void EBookLexer::lex_parts_pop(uint32_t n) {
  n = std::min(n, part_count_);
  for (uint32_t i = part_count_ - n; i < part_count_; ++i) parts_[i].empty();
  part_count_ -= n;
  drop_spare_part();
}

bool EBookLexer::add_part(uint32_t from, uint32_t to) {
  // Elements behind part_count_ are kept empty for reuse, so the list
  // allocates only when it grows past its longest lexeme so far.
  if (part_count_ == parts_.get_count() && !parts_.new_top()) return false;
  if (part_count_ == 0) first_part_buffer_ = buffer_;
  parts_[part_count_++].mid_of(buffer_->text, from, to - from);
  return true;
}

uint32_t EBookLexer::sizeof_lex_parts() const {
  uint32_t total = 0;
  for (uint32_t i = 0; i < part_count_; ++i) total += parts_[i].get_length();
  return total;
}

bool EBookLexer::consolidate_parts() {
  const uint32_t total = sizeof_lex_parts();
  StrDescriptor joined;
  unsigned char* out = nullptr;
  if (!joined.get_range(out, 0, total)) return false;
  for (uint32_t i = 0; i < part_count_; ++i) {
    const StrDescriptor& part = parts_[i];
    if (part.get_length()) std::memcpy(out, part.get_data(), part.get_length());
    out += part.get_length();
  }
  parts_[0] = std::move(joined);
  first_part_buffer_ = nullptr;
  lex_parts_pop(part_count_ - 1);
  return true;
}

bool EBookLexer::concat_lex_parts(StrDescriptor& out, uint32_t first, uint32_t offset,
                                  uint32_t last, uint32_t end) const {
  if (part_count_ == 0) return true;
  last = std::min(last, part_count_ - 1);
  for (uint32_t i = first; i <= last; ++i) {
    const StrDescriptor& part = parts_[i];
    const uint32_t from = i == first ? std::min(offset, part.get_length()) : 0;
    const uint32_t to = i == last ? std::min(end, part.get_length()) : part.get_length();
    if (to > from && !out.concat(part, from, to - from)) return false;
  }
  return true;
}

uint16_t EBookLexer::identify_lex(const STernaryNode* root) const {
  const STernaryNode* node = root;
  uint16_t id = 0;
  if (part_count_ == 0) return 0;
  for (uint32_t i = 0; i < part_count_; ++i) {
    const StrDescriptor& part = parts_[i];
    if (part.is_empty()) continue;
    if (f_follow_up_ternary_tree(part.get_data(), part.get_length(), node, id)) return 0;
  }
  return id;
}

uint16_t EBookLexer::identify_sub_lex(const STernaryNode* root, uint32_t first, uint32_t offset,
                                      uint32_t last, uint32_t end) const {
  const STernaryNode* node = root;
  uint16_t id = 0;
  if (part_count_ == 0) return 0;
  last = std::min(last, part_count_ - 1);
  for (uint32_t i = first; i <= last; ++i) {
    const StrDescriptor& part = parts_[i];
    const uint32_t from = i == first ? std::min(offset, part.get_length()) : 0;
    const uint32_t to = i == last ? std::min(end, part.get_length()) : part.get_length();
    if (to <= from) continue;
    if (f_follow_ternary_tree(part.get_data() + from, to - from, node, id)) return 0;
  }
  return id;
}

// ---- Buffers --------------------------------------------------------------

EBookLexer::ELoad EBookLexer::fetch(int32_t position, const EBookEnumerator::SBuffer*& buffer,
                                    uint32_t& offset, const EBookEnumerator::SBuffer* keep) {
  bool found = enumerator_.get_buffer(position, buffer, offset);
  if (!found && part_count_ > 0) {
    // The cache may be full of buffers that only the parts still view.
    if (!consolidate_parts()) return LOAD_MEMORY;
    enumerator_.check_free_buffers(keep);
    found = enumerator_.get_buffer(position, buffer, offset);
  }
  if (!found) return LOAD_NONE;
  // A buffer must carry the reading past position, or reading would not
  // end.
  const int64_t after = int64_t{buffer->position} + buffer->positions;
  if (after <= position || after > INT32_MAX || offset > buffer->length) return LOAD_NONE;
  return LOAD_OK;
}

void EBookLexer::leave_buffer() {
  // A text record's buffer may end with the rest of a character that the
  // next record repeats at its start: once the read point has passed that
  // character, reading goes on behind it, not at the buffer's last
  // position, which would read the repeated bytes again.
  if (buffer_ && read_offset_ >= buffer_->length) {
    const int32_t at = get_position();
    if (at > next_load_position_) next_load_position_ = at;
  }
  buffer_ = nullptr;
}

EBookLexer::ELoad EBookLexer::load_next() {
  const EBookEnumerator::SBuffer* buffer = nullptr;
  uint32_t offset = 0;
  leave_buffer();
  const ELoad loaded = fetch(next_load_position_, buffer, offset, nullptr);
  if (loaded != LOAD_OK) return loaded;
  EBookBase* book = enumerator_.get_book();
  buffer_ = buffer;
  read_offset_ = offset;
  base_offset_ = book->translate_position_to_relbook(buffer->record_start, buffer->position,
                                                     enumerator_.get_flow());
  if (buffer->linear)
    linear_base_ =
        book->translate_position_to_flowpos(buffer->record_start, 0, enumerator_.get_flow());
  next_load_position_ = static_cast<int32_t>(int64_t{buffer->position} + buffer->positions);
  return LOAD_OK;
}

bool EBookLexer::try_buffer_load() {
  return load_next() == LOAD_OK;
}

bool EBookLexer::has_more_char() {
  return buffer_ || load_next() == LOAD_OK;
}

uint8_t EBookLexer::read_current_char() {
  while (!buffer_ || read_offset_ >= buffer_->length)
    if (load_next() != LOAD_OK) return 0;
  return buffer_->data[read_offset_];
}

// ---- Lexemes --------------------------------------------------------------

EBookLexer::ELoad EBookLexer::peek_following(unsigned char* out, uint32_t& have, uint32_t need) {
  int32_t at = next_load_position_;
  while (have < need) {
    const EBookEnumerator::SBuffer* buffer = nullptr;
    uint32_t offset = 0;
    const ELoad loaded = fetch(at, buffer, offset, buffer_);
    if (loaded != LOAD_OK) return loaded;
    const uint32_t take = std::min(buffer->length - offset, need - have);
    if (take) std::memcpy(out + have, buffer->data + offset, take);
    have += take;
    at = static_cast<int32_t>(int64_t{buffer->position} + buffer->positions);
  }
  return LOAD_OK;
}

EBookLexer::ELoad EBookLexer::step_split_character(uint32_t& budget, bool& done) {
  done = false;
  if (!lexer_.lead_bytes) return step_raw_bytes(budget, done);
  // The automaton stops short of a character whose trailing bytes lie
  // beyond the buffer, so the bytes behind the read offset are its start.
  unsigned char character[kMaxCharacterBytes];
  const uint32_t here = buffer_->length - read_offset_;
  const uint32_t need = 1 + lexer_.lead_bytes->trailing_count(buffer_->data[read_offset_]);
  assert(here < need && need <= kMaxCharacterBytes);
  uint32_t have = std::min(here, need);
  std::memcpy(character, buffer_->data + read_offset_, have);
  const ELoad peeked = peek_following(character, have, need);
  if (peeked == LOAD_MEMORY) return LOAD_MEMORY;
  if (peeked != LOAD_OK || here >= need) return step_raw_bytes(budget, done);
  uint32_t taken = 0;
  done = lexer_.follow_transitions_ex(character, taken, need, budget);
  // The automaton stopped before the character: the lexeme ends here.
  if (taken == 0) return LOAD_OK;
  if (!add_part(read_offset_, buffer_->length)) return LOAD_MEMORY;
  read_offset_ = buffer_->length;
  // The rest of the character starts the following buffers.
  uint32_t rest = need - here;
  while (rest > 0) {
    const ELoad loaded = load_next();
    if (loaded != LOAD_OK) return loaded == LOAD_MEMORY ? LOAD_MEMORY : LOAD_OK;
    const uint32_t take = std::min(rest, buffer_->length - read_offset_);
    if (take && !add_part(read_offset_, read_offset_ + take)) return LOAD_MEMORY;
    read_offset_ += take;
    rest -= take;
  }
  return LOAD_OK;
}

EBookLexer::ELoad EBookLexer::step_raw_bytes(uint32_t& budget, bool& done) {
  // The text ends inside the character: its bytes are read one by one.
  const MbcsLeadByte* lead = lexer_.lead_bytes;
  lexer_.lead_bytes = nullptr;
  uint32_t at = read_offset_;
  done = lexer_.follow_transitions_ex(buffer_->data, at, buffer_->length - read_offset_, budget);
  lexer_.lead_bytes = lead;
  if (at > read_offset_ && !add_part(read_offset_, at)) return LOAD_MEMORY;
  read_offset_ = at;
  return LOAD_OK;
}

EBookLexer::ELoad EBookLexer::run(uint32_t& budget) {
  for (;;) {
    bool done = false;
    if (read_offset_ < buffer_->length) {
      uint32_t at = read_offset_;
      done =
          lexer_.follow_transitions_ex(buffer_->data, at, buffer_->length - read_offset_, budget);
      if (at > read_offset_ && !add_part(read_offset_, at)) return LOAD_MEMORY;
      read_offset_ = at;
      if (done) return LOAD_OK;
    }
    if (read_offset_ < buffer_->length) {
      const ELoad stepped = step_split_character(budget, done);
      if (stepped != LOAD_OK) return stepped;
      if (done) return LOAD_OK;
      if (!buffer_) {
        lexer_.token = lexer_.accept_code(lexer_.state);
        return LOAD_OK;
      }
      if (read_offset_ < buffer_->length) continue;
    }
    // The buffer is used up inside the lexeme: go on in the next one.
    const ELoad loaded = load_next();
    if (loaded == LOAD_MEMORY) return LOAD_MEMORY;
    if (loaded != LOAD_OK) {
      lexer_.token = lexer_.accept_code(lexer_.state);
      return LOAD_OK;
    }
  }
}

int32_t EBookLexer::get_one_lex(uint32_t& lexeme, int32_t limit) {
  reset_parts();
  lexer_.state = 0;
  lexer_.token = -1;
  if (!buffer_) {
    const ELoad loaded = load_next();
    if (loaded == LOAD_MEMORY) return LEX_MEMORY;
    if (loaded != LOAD_OK) return LEX_END;
  }
  if (!bound_) return LEX_NONE;
  const int32_t start = get_position();
  uint32_t budget = limit < 0 ? VexelLexer::kNoBudget : static_cast<uint32_t>(limit);
  ELoad ran = LOAD_OK;
  if (budget == 0)
    lexer_.token = lexer_.accept_code(0);
  else
    ran = run(budget);
  if (ran == LOAD_MEMORY) {
    // Nothing of the lexeme is kept: the next call reads it again.
    clear_parts();
    set_position(start);
    return LEX_MEMORY;
  }
  // A position at the very end of the text is no lexeme but the end.
  if (part_count_ == 0 && !buffer_) return LEX_END;
  if (buffer_ && read_offset_ >= buffer_->length) leave_buffer();
  if (lexer_.token < 0 || lexer_.token >= lexer_.token_count()) return LEX_NONE;
  lexeme = static_cast<uint32_t>(lexer_.token);
  return LEX_OK;
}

bool EBookLexer::skip_to_any(const bool (&stop)[256]) {
  clear_parts();
  if (!buffer_ && load_next() != LOAD_OK) return false;
  const unsigned char* data = buffer_->data;
  uint32_t at = read_offset_;
  const uint32_t end = buffer_->length;
  while (at < end && !stop[data[at]]) ++at;
  read_offset_ = at;
  if (read_offset_ >= end) leave_buffer();
  return true;
}

bool EBookLexer::unread_bytes_after_reset(const unsigned char*& data, uint32_t& count) {
  // Callers read lexeme after lexeme this way between the automaton's: the
  // spare first part is kept as between two of the automaton's lexemes.
  reset_parts();
  if (!buffer_ && load_next() != LOAD_OK) return false;
  data = buffer_->data + read_offset_;
  count = buffer_->length - read_offset_;
  return true;
}

void EBookLexer::skip_bytes(uint32_t n) {
  if (!buffer_) return;
  read_offset_ = std::min(buffer_->length, read_offset_ + n);
  if (read_offset_ >= buffer_->length) leave_buffer();
}

uint32_t EBookLexer::peek_bytes(unsigned char* out, uint32_t need) {
  need = std::min(need, kMaxCharacterBytes);
  if (!buffer_ && load_next() != LOAD_OK) return 0;
  uint32_t have = std::min(need, buffer_->length - read_offset_);
  if (have) std::memcpy(out, buffer_->data + read_offset_, have);
  if (have < need) peek_following(out, have, need);
  return have;
}

// ---- Resynchronising ------------------------------------------------------

bool EBookLexer::recover_html(int32_t limit) {
  clear_parts();
  if (next_load_position_ != 0) {
    const int32_t back = get_position() - 1;
    set_position(back < 0 ? 0 : back);
  }
  if (!buffer_ && load_next() != LOAD_OK) return false;
  // The first white-space or ideographic character met: its position, and
  // the buffer and offset where it was read.
  int32_t remembered = -1;
  const EBookEnumerator::SBuffer* remembered_buffer = nullptr;
  uint32_t remembered_offset = 0;
  const bool utf8 = enumerator_.get_lead_bytes().get_code_page() == kUtf8CodePage;
  for (;;) {
    if (!buffer_ || read_offset_ >= buffer_->length) {
      if (load_next() != LOAD_OK) return true;
      continue;
    }
    if (limit >= 0 && get_position() >= limit) return false;
    const unsigned char c = buffer_->data[read_offset_];
    if (c == '>') {
      ++read_offset_;
      break;
    }
    if (c == '<') {
      if (remembered >= 0) {
        if (remembered_buffer == buffer_)
          read_offset_ = remembered_offset;
        else
          set_position(remembered);
      }
      break;
    }
    uint32_t size = 1;
    uint32_t code = c;
    if (c > 0x7F && utf8) {
      const uint32_t length = buffer_->text.read_wwchar(read_offset_, code);
      size = length ? length : 1;
    }
    const bool white = code == ' ' || code == '\t' || code == '\n' || code == '\r';
    if (remembered < 0 && (white || (code > 0x7F && QLVUnicode::is_ideographic(code)))) {
      remembered = get_position();
      remembered_buffer = buffer_;
      remembered_offset = read_offset_;
    }
    read_offset_ = std::min(buffer_->length, read_offset_ + size);
  }
  if (buffer_ && read_offset_ >= buffer_->length) leave_buffer();
  return true;
}
