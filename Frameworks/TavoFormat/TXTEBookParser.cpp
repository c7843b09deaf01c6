#include "TavoFormat/TXTEBookParser.h"

#include <cstdint>

#include "Foundation/LexerTables.h"
#include "Foundation/QLVStream.h"
#include "TavoFormat/EBookBase.h"

namespace {

enum EState : int32_t {
  kStart = 0,
  kHtmlStart = 1,
  kBodyStart = 2,
  kBodyEnd = 3,
  kHtmlEnd = 4,
  kLexeme = 5,
  kLineBreak = 6,
  kVisibleSpaces = 7,
  kBreakableSpace = 8,
  kAfterEnd = 9,
};

// Action codes of the plain-text automaton.
enum EAction : int32_t {
  kActSpaces = 13,
  kActSpacesWithTabs = 14,
  kActLineBreak = 15,
  kActWord = 17,
};

constexpr uint32_t kTabWidth = 8;

}  // namespace

TXTEBookParser::TXTEBookParser() {
  lexer_.init_lexer(_CTXTLLexerinit);
}

// The text is the parser's own copy, so the lexer may give its buffers
// back in any order.
TXTEBookParser::~TXTEBookParser() = default;

bool TXTEBookParser::get_position(int32_t& position) {
  position = lexer_.get_position();
  return true;
}

uint32_t TXTEBookParser::get_tag(bool& closing, bool& empty) {
  closing = state_ == kBodyEnd || state_ == kHtmlEnd;
  empty = state_ == kLineBreak;
  switch (state_) {
    case kHtmlStart:
    case kHtmlEnd:
      return TAG_HTML;
    case kBodyStart:
    case kBodyEnd:
      return TAG_BODY;
    case kLineBreak:
      return TAG_BR;
    default:
      return 0;
  }
}

bool TXTEBookParser::init(int32_t position, bool read_first) {
  state_ = position != 0 ? kLexeme : kStart;
  if (position == 0) column_ = 0;
  last_result_ = EBookLexer::LEX_NONE;
  lexer_.set_position(position);
  if (read_first && position != 0) get_next_entity();
  return true;
}

void TXTEBookParser::set_position(int32_t position) {
  lexer_.set_position(position);
}

void TXTEBookParser::attach(EBookBase* book, uint32_t flow) {
  lexer_.attach(book, flow);
}

void TXTEBookParser::refresh_scope() {
  lexer_.get_enumerator().check_free_buffers(lexer_.get_current_buffer());
}

EBookBase* TXTEBookParser::get_book() {
  return lexer_.get_enumerator().get_book();
}

uint32_t TXTEBookParser::get_flow() {
  return lexer_.get_enumerator().get_flow();
}

int32_t TXTEBookParser::get_cur_entity() {
  switch (state_) {
    case kHtmlStart:
    case kBodyStart:
    case kBodyEnd:
    case kHtmlEnd:
    case kLineBreak:
      return ENTITY_TAG;
    case kVisibleSpaces:
      return ENTITY_TEXT;
    case kBreakableSpace:
      return ENTITY_SPACE;
    case kLexeme:
      if (last_result_ != EBookLexer::LEX_OK) return ENTITY_NONE;
      switch (last_action_) {
        case kActWord:
          return ENTITY_TEXT;
        case kActSpaces:
        case kActSpacesWithTabs:
          return ENTITY_SPACE;
        case kActLineBreak:
          return ENTITY_TAG;
        default:
          return ENTITY_NONE;
      }
    default:
      return ENTITY_NONE;
  }
}

int32_t TXTEBookParser::get_next_entity() {
  switch (state_) {
    case kStart:
      state_ = kHtmlStart;
      break;
    case kHtmlStart:
      state_ = kBodyStart;
      break;
    case kBodyEnd:
      state_ = kHtmlEnd;
      break;
    case kHtmlEnd:
    case kAfterEnd:
      state_ = kAfterEnd;
      break;
    case kVisibleSpaces:
      state_ = kBreakableSpace;
      ++column_;
      break;
    case kBodyStart:
    case kLexeme:
    case kLineBreak:
    case kBreakableSpace:
      state_ = kLexeme;
      return read_lexeme_entity();
    default:
      return ENTITY_NONE;
  }
  return get_cur_entity();
}

int32_t TXTEBookParser::read_lexeme_entity() {
  for (;;) {
    uint32_t lexeme = 0;
    last_result_ = lexer_.get_one_lex(lexeme, kLexemeLimit);
    if (last_result_ == EBookLexer::LEX_NONE) {
      // A control character: step over it. A position the book cannot
      // tell ends the text rather than starting it again.
      const int32_t position = lexer_.get_position();
      if (position < 0 || position == INT32_MAX) {
        state_ = kBodyEnd;
        break;
      }
      lexer_.set_position(position + 1);
      continue;
    }
    if (last_result_ != EBookLexer::LEX_OK) {
      state_ = kBodyEnd;
      break;
    }
    last_action_ = lexer_.get_lexer().action(static_cast<int32_t>(lexeme)).code;
    switch (last_action_) {
      case kActWord: {
        const uint32_t length = lexer_.sizeof_lex_parts();
        text_.reuse();
        if (!text_.insure_allocatable(length) ||
            !lexer_.concat_lex_parts(text_, 0, 0, lexer_.lex_parts_count() - 1,
                                     StrDescriptor::kToEnd)) {
          state_ = kBodyEnd;
          break;
        }
        column_ += length;
        return ENTITY_TEXT;
      }
      case kActSpaces:
      case kActSpacesWithTabs:
        return space_entity(last_action_);
      case kActLineBreak:
        state_ = kLineBreak;
        column_ = 0;
        break;
      default:
        continue;
    }
    break;
  }
  return get_cur_entity();
}

int32_t TXTEBookParser::space_entity(int32_t action) {
  if (action == kActSpaces) {
    const uint32_t count = lexer_.sizeof_lex_parts();
    if (count <= 1) {
      ++column_;
      return ENTITY_SPACE;
    }
    text_.reuse();
    if (!text_.concat(static_cast<unsigned char>(' '), count - 1)) {
      state_ = kBodyEnd;
      return get_cur_entity();
    }
    column_ += count - 1;
    state_ = kVisibleSpaces;
    return ENTITY_TEXT;
  }
  // All of the run but its last column is text; the last column is the
  // breakable space.
  const uint32_t width = handle_tabs(column_);
  const uint32_t visible = width > 0 ? width - 1 : 0;
  if (visible == 0) {
    state_ = kBreakableSpace;
    ++column_;
    return ENTITY_SPACE;
  }
  text_.reuse();
  if (!text_.concat(static_cast<unsigned char>(' '), visible)) {
    state_ = kBodyEnd;
    return get_cur_entity();
  }
  column_ += visible;
  state_ = kVisibleSpaces;
  return ENTITY_TEXT;
}

uint32_t TXTEBookParser::handle_tabs(uint32_t column) const {
  uint32_t expanded = 0;
  for (uint32_t i = 0; i < lexer_.lex_parts_count(); ++i) {
    const StrDescriptor& part = lexer_.lex_part(i);
    for (uint32_t j = 0; j < part.get_length(); ++j)
      expanded += part.get_data()[j] == '\t' ? kTabWidth - (column + expanded) % kTabWidth : 1;
  }
  return expanded;
}

bool TXTEBookParser::save_state(QLVStream& stream) {
  const uint32_t words[3] = {static_cast<uint32_t>(lexer_.get_position()),
                             static_cast<uint32_t>(state_), column_};
  return stream.writeb(words, 3);
}

bool TXTEBookParser::load_state(QLVStream& stream) {
  uint32_t words[3] = {0, 0, 0};
  if (stream.get_remaining() < sizeof words || !stream.readb(words, 3)) return false;
  state_ = static_cast<int32_t>(words[1]);
  column_ = words[2];
  lexer_.set_position(static_cast<int32_t>(words[0]));
  return true;
}

std::unique_ptr<TXTEBookParser> TXTEBookParser::clone(bool copy_state) {
  std::unique_ptr<TXTEBookParser> copy = f_make_unique<TXTEBookParser>();
  if (!copy) return nullptr;
  copy->attach(get_book(), get_flow());
  if (!copy_state) return copy;
  // The clone goes on from this parser's read point: the state alone would
  // describe text that the clone's lexer has not reached.
  copy->lexer_.set_position(lexer_.get_position());
  copy->state_ = state_;
  copy->column_ = column_;
  copy->last_result_ = last_result_;
  copy->last_action_ = last_action_;
  copy->text_ = text_;
  return copy;
}
