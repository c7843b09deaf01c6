// EBookLexer: a lexer over the text buffers of one book flow, for the
// plain-text book parser. It keeps the current lexeme as a list of slices,
// one per text buffer the lexeme spans, and loads further buffers while a
// lexeme goes on.
//
// The table-driven lexer that recognises lexemes is given by the owner
// (set_lexer_table); without a table no lexeme begins anywhere.
//
// Ownership: the book is not owned; the enumerator holds its buffers until
// the parts are emptied and the lexer is destroyed or re-attached.
// Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookEnumerator.h"

class EBookBase;
struct SLexerInit;

class EBookLexer {
 public:
  // Results of get_one_lex.
  enum ELexResult : int32_t {
    LEX_OK = 0,
    LEX_NONE = 1,    // no lexeme begins at the position (nothing consumed)
    LEX_END = 2,     // end of the text
    LEX_MEMORY = 3,  // out of memory
  };

  EBookLexer() = default;
  ~EBookLexer();
  EBookLexer(const EBookLexer&) = delete;
  EBookLexer& operator=(const EBookLexer&) = delete;

  void set_lexer_table(const SLexerInit* table) { table_ = table; }
  // Attaches the enumerator to the book's flow; multi-byte characters are
  // kept whole by the enumerator's lead-byte table.
  void attach(EBookBase* book, uint32_t flow);
  // The next lexeme starts at position (the current buffer is dropped).
  void set_position(int32_t position);
  // Flow position of the next lexeme.
  int32_t get_position() const { return position_; }
  // Empties the parts and reads the next lexeme of at most limit
  // characters; ELexResult.
  int32_t get_one_lex(uint32_t& lexeme_id, uint32_t limit);
  // Total byte length of the current lexeme's parts.
  uint32_t sizeof_lex_parts() const;
  const CombStorage<StrDescriptor>& get_parts() const { return parts_; }
  EBookEnumerator& get_enumerator() { return enumerator_; }

 private:
  const SLexerInit* table_ = nullptr;
  EBookEnumerator enumerator_;
  CombStorage<StrDescriptor> parts_;
  int32_t position_ = 0;
};
