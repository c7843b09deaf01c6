#include "TavoFormat/EBookLexer.h"

#include "TavoFormat/EBookBase.h"

EBookLexer::~EBookLexer() {
  parts_.empty();
  enumerator_.check_free_buffers(nullptr);
}

void EBookLexer::attach(EBookBase* book, uint32_t flow) {
  parts_.empty();
  enumerator_.attach(book, flow);
  position_ = 0;
}

void EBookLexer::set_position(int32_t position) {
  parts_.empty();
  position_ = position;
}

int32_t EBookLexer::get_one_lex(uint32_t& lexeme_id, uint32_t /*limit*/) {
  parts_.empty();
  lexeme_id = 0;
  const EBookEnumerator::SBuffer* buffer = nullptr;
  uint32_t offset = 0;
  if (!enumerator_.get_buffer(position_, buffer, offset) || offset >= buffer->length)
    return LEX_END;
  // Lexemes are recognised by the owner's table; without one none begins.
  return LEX_NONE;
}

uint32_t EBookLexer::sizeof_lex_parts() const {
  uint32_t total = 0;
  for (uint32_t i = 0; i < parts_.get_count(); ++i) total += parts_[i].get_length();
  return total;
}
