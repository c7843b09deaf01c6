// TXTEBookParser: the book parser of plain-text books. It presents a flow
// of plain text as a small HTML document: an HTML start tag, a BODY start
// tag, the words and spaces of the text with a BR tag for every line break,
// a BODY end tag and an HTML end tag.
//
// The text is read through an EBookLexer driven by the plain-text automaton
// (_CTXTLLexerinit), in lexemes of at most 30 characters, so longer words
// and runs of white space arrive in pieces. A run of white space keeps its
// width: all of it but its last character is a text entity of spaces (tabs
// expanded to the next multiple of 8 columns), and its last character is a
// breakable space entity, the one place where a line may break there.
//
// States (get_cur_entity gives the entity kind, get_tag the tag):
//   0 before the start of the flow          kind 0
//   1 the HTML start tag                    kind 2, tag 1
//   2 the BODY start tag                    kind 2, tag 2
//   3 the BODY end tag                      kind 2, tag 2 closing
//   4 the HTML end tag                      kind 2, tag 1 closing
//   5 a lexeme: word 1, spaces 3, line break 2 (from its action); 0 when
//     the last lexer result was not a lexeme
//   6 the BR tag of a line break            kind 2, tag 32 empty
//   7 the visible part of a run of spaces   kind 1
//   8 the breakable space ending the run    kind 3
//   9 after the end                         kind 0
//
// Saved state (save_state / load_state), three big-endian 32-bit words:
//   offset size type    meaning
//   0      4    uint32  flow position of the lexer (next lexeme)
//   4      4    uint32  state (0-9)
//   8      4    uint32  column
//
// Failure: the end of the text and an out-of-memory lexer both end the
// body; stream operations return false when the stream is too short or
// cannot grow.
//
// Ownership: the book is not owned and must outlive the parser (or be
// detached by attaching another). Texts from get_text are the parser's own
// copies and stay valid after the parser moves on or is deleted.
// Thread safety: none; one parser per thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookLexer.h"
#include "TavoFormat/EBookParser.h"

class EBookBase;
class QLVStream;

class TXTEBookParser : public EBookParser {
 public:
  // Longest lexeme asked of the lexer, in characters.
  static constexpr int32_t kLexemeLimit = 30;

  // Unattached; state 0, column 0, last lexer result 1, empty text.
  TXTEBookParser();
  ~TXTEBookParser() override;

  // The flow position of the lexer (the next lexeme); always true.
  bool get_position(int32_t& position) override;
  uint32_t get_tag(bool& closing, bool& empty) override;
  uint32_t attributes_count() override { return 0; }
  const STagAttribute* get_attribute(uint32_t) override { return nullptr; }

  // State 5 when position is not 0 (the text goes on), else state 0 (the
  // flow starts with the HTML and BODY tags, column 0); the lexer moves to
  // position. With read_first and a position other than 0 the first entity
  // is read at once. Always true.
  [[nodiscard]] bool init(int32_t position, bool read_first) override;
  void set_position(int32_t position) override;
  void attach(EBookBase* book, uint32_t flow) override;
  // Lets the buffer cache give back the text buffers no longer needed.
  void refresh_scope() override;
  // Advances to the next entity and gives its kind (0 after the HTML end
  // tag, and for ever after).
  int32_t get_next_entity() override;
  int32_t get_cur_entity() override;
  // The text of the last text entity (a space entity leaves it unchanged).
  const StrDescriptor& get_text() override { return text_; }
  EBookBase* get_book() override;
  uint32_t get_flow() override;
  // Appends the saved state (layout above); false when the stream cannot
  // grow by 12 bytes.
  [[nodiscard]] bool save_state(QLVStream& stream) override;
  // Reads a saved state: false, nothing read, when fewer than 12 bytes
  // remain; else sets the state and the column and moves the lexer.
  [[nodiscard]] bool load_state(QLVStream& stream) override;

  // A new parser attached to the same book and flow (null when out of
  // memory). With copy_state it also takes this parser's position, state,
  // column, last lexer result, last action and text, and goes on from
  // there independently.
  std::unique_ptr<TXTEBookParser> clone(bool copy_state);

  int32_t get_state() const { return state_; }
  uint32_t get_column() const { return column_; }

 private:
  // Reads lexemes until one gives an entity (state 5 on entry).
  int32_t read_lexeme_entity();
  // Entity of a run of spaces (action 13) or of spaces and tabs (14).
  int32_t space_entity(int32_t action);
  // Width of the run of spaces and tabs of the current lexeme starting at
  // column: each tab reaches the next multiple of 8 columns (columns count
  // bytes), each space takes one.
  uint32_t handle_tabs(uint32_t column) const;

  EBookLexer lexer_;
  int32_t state_ = 0;
  uint32_t column_ = 0;
  int32_t last_result_ = EBookLexer::LEX_NONE;
  int32_t last_action_ = 0;
  StrDescriptor text_;
};
