/*
 * Rewrites a range of a book's text into script pieces and literal text chunks, then has the
 * result compiled. The lexer splits the range; read_tokens cuts the delimiters off each token and
 * passes it on as script or text, and both routes write through add_piece, so the pieces keep the
 * order of the template. The script names a literal by its index in the chunk list, so parse_asp
 * must store the chunks in that order before compiling. A failed parse leaves partial lists
 * behind, which the next parse clears.
 */
#include "TavoFormat/QLVAspParser.h"

#include <algorithm>
#include <cstring>

#include "TavoFormat/EBookBase.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptLexerTables.h"

namespace {

constexpr uint16_t kScriptBlock = 80;
constexpr uint16_t kTextToEnd = 81;
constexpr uint16_t kTextToScript = 82;

const char kgResponseWriteLit[] = "Response.Write (__litteralstr ";  // 30 bytes
// The first 16 of the 30 bytes end at the open bracket, so output blocks and literals share one
// string; a change to the text must keep this length in step.
constexpr uint32_t kOutputPrefixLength = 16;                         // "Response.Write ("
const char kgReturns[] = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
constexpr uint32_t kReturnsPerPiece = 14;
const char kDirective[] = "@Language=Javascript";

StrDescriptor literal(const char* text, uint32_t length) {
  StrDescriptor out;
  out.attach(reinterpret_cast<const unsigned char*>(text), length);
  return out;
}

}  // namespace

QLVAspParser::QLVAspParser() {
  lexer_.init_lexer(_CASPLLexerinit);
}

void QLVAspParser::empty() {
  directive_seen_ = false;
  for (uint32_t i = 0; i < script_count_; ++i) script_[i].empty();
  for (uint32_t i = 0; i < chunk_count_; ++i) chunks_[i].empty();
  script_count_ = chunk_count_ = 0;
  lexer_.attach(nullptr, 0);
}

// The count goes up only after the slot has been separated from the memory the piece came from, so
// a piece that fails here never becomes part of the script.
bool QLVAspParser::add_piece(const StrDescriptor& piece) {
  if (!script_.extends_to(script_count_ + 1)) return false;
  StrDescriptor& slot = script_[script_count_];
  slot = piece;
  if (!piece.is_empty() && !slot.make_alone_or_empty()) return false;
  ++script_count_;
  return true;
}

bool QLVAspParser::add_piece(const char* text) {
  return add_piece(literal(text, static_cast<uint32_t>(std::strlen(text))));
}

bool QLVAspParser::add_script_block(StrDescriptor block) {
  if (!directive_seen_) {
    block.trim(true, true);
    if (block.compare(reinterpret_cast<const unsigned char*>(kDirective), sizeof kDirective - 1,
                      false) != 0)
      return false;
    directive_seen_ = true;
    return true;
  }
  // Only a copy is trimmed: the block keeps its leading blanks and line feeds, on which the line
  // numbers of the script depend.
  StrDescriptor start = block;
  start.trim(true, false);
  if (start.is_empty() || start.get_data()[0] != '=') return add_piece(block);
  // An output block: its first "=" becomes a space, and ");" closes it.
  StrDescriptor output;
  uint32_t equals = 0;
  // The test above showed that only blanks come before the first "=", so this finds the output
  // mark and not one inside the expression. The block "= a + b " gives the pieces "Response.Write
  // (" and "  a + b );".
  block.locate('=', equals, 0, StrDescriptor::kToEnd);
  if (!output.concat(block) || !output.concat(reinterpret_cast<const unsigned char*>(");"), 2))
    return false;
  unsigned char* at = nullptr;
  if (!output.get_range(at, equals, 1)) return false;
  *at = ' ';
  return add_piece(literal(kgResponseWriteLit, kOutputPrefixLength)) && add_piece(output);
}

bool QLVAspParser::add_text_chunk(const StrDescriptor& text) {
  if (!chunks_.extends_to(chunk_count_ + 1)) return false;
  StrDescriptor& slot = chunks_[chunk_count_];
  slot = text;
  if (!text.is_empty() && !slot.make_alone_or_empty()) return false;
  StrDescriptor call;
  // The number is written before the count goes up, so it is the index of the chunk just stored:
  // the first chunk gives "Response.Write (__litteralstr 0);".
  if (!call.cat_num(chunk_count_, 10) ||
      !call.concat(reinterpret_cast<const unsigned char*>(");"), 2))
    return false;
  ++chunk_count_;
  if (!add_piece(literal(kgResponseWriteLit, sizeof kgResponseWriteLit - 1)) || !add_piece(call))
    return false;
  // The call takes one line however many the text spans, so the text's line feeds follow it: 30
  // feeds give pieces of 14, 14 and 2 line ends.
  uint32_t feeds = text.count_character('\n', 0, StrDescriptor::kToEnd);
  while (feeds > 0) {
    const uint32_t n = std::min(feeds, kReturnsPerPiece);
    if (!add_piece(literal(kgReturns, 2 * n))) return false;
    feeds -= n;
  }
  return true;
}

bool QLVAspParser::parse(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end) {
  if (!book || end == 0xFFFFFFFFu) return false;
  empty();
  const bool parsed = read_tokens(book, flow, start, end);
  // The book's buffers go back now: the book may go before the parser.
  lexer_.attach(nullptr, 0);
  return parsed;
}

bool QLVAspParser::read_tokens(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end) {
  lexer_.attach(book, flow);
  lexer_.set_position(static_cast<int32_t>(start));
  // An earlier parse may have stopped inside a script block, so a reused parser has to go back to
  // the initial state.
  lexer_.get_lexer().set_global_lex_state(_CASPLLexerinit.initial_state);
  for (;;) {
    const int32_t before = lexer_.get_position();
    if (before < 0 || static_cast<uint32_t>(before) >= end) break;
    uint32_t lexeme = 0;
    const int32_t result = lexer_.get_one_lex(lexeme, EBookLexer::kNoLimit);
    if (result == EBookLexer::LEX_END) break;
    if (result != EBookLexer::LEX_OK) return false;
    const SLexerAction& action = lexer_.get_lexer().action(static_cast<int32_t>(lexeme));
    if (action.switches_state()) lexer_.get_lexer().set_global_lex_state(action.next_state);
    StrDescriptor token;
    if (!lexer_.concat_lex_parts(token, 0, 0, lexer_.lex_parts_count(), 0xFFFFFFFFu)) return false;
    // A token running past the object's end is cut there.
    const int32_t after = lexer_.get_position();
    uint32_t excess =
        after > 0 && static_cast<uint32_t>(after) > end ? static_cast<uint32_t>(after) - end : 0;
    if (excess > 0 && action.code == kScriptBlock) return false;  // its "%>" lies outside
    // With end at 100 and the lexer now at 103, the last 3 units of the token are cut; the bound
    // keeps the length below from wrapping under zero.
    excess = std::min(excess, token.get_length());
    token.mid_of(token, 0, token.get_length() - excess);
    bool ok = true;
    if (action.code == kScriptBlock) {
      token.mid_of(token, 0, token.get_length() - 2);
      ok = add_script_block(token);
    } else if (action.code == kTextToScript) {
      if (excess == 0) token.mid_of(token, 0, token.get_length() - 2);
      ok = add_text_chunk(token);
    } else if (action.code == kTextToEnd) {
      ok = add_text_chunk(token);
    }
    if (!ok) return false;
    if (excess > 0) break;
  }
  return directive_seen_;
}

bool QLVAspParser::take_script(CombStorage<StrDescriptor>& out) {
  out.empty();
  if (!out.extends_to(script_count_)) return false;
  for (uint32_t i = 0; i < script_count_; ++i) out.push(script_[i]);
  return true;
}

int32_t QLVAspInterpretParser::parse_asp(EBookBase* book, const SEmbeddedObjectDesc& object,
                                         QLVInterpretText& out, ParseError& error) {
  error = ParseError();
  // Chunk numbers in the script count from 0, so strings already in out would shift them.
  if (!out.is_empty() || out.has_failed()) return 28;
  if (object.type == SEmbeddedObjectDesc::KIND_IMAGE) {
    if (!book || object.end < object.start) return 16;
    SLoadState state;
    // The loader checks the image's counts against its known length.
    state.image_length = object.end - object.start;
    uint32_t at = object.start;
    while (at < object.end) {
      EBookBase::SBuffer buffer;
      if (!book->get_buffer(static_cast<int32_t>(at), buffer, object.flow, false)) return 16;
      // With at = 1000, a buffer of 200 positions from 900 and object.end = 1050, skip is 100,
      // next is 1100 and take becomes 50. The 64-bit sums cannot wrap.
      const int64_t skip = int64_t{at} - buffer.position;
      const int64_t next = int64_t{buffer.position} + buffer.positions;
      // A buffer that does not cover at would be read outside its data or stall the loop, and skip
      // can index bytes only if each position is one byte.
      if (skip < 0 || next <= at || !buffer.data || buffer.length != buffer.positions) {
        book->free_buffer(buffer.id);
        return 16;
      }
      const uint32_t take = static_cast<uint32_t>(std::min<int64_t>(next, object.end) - at);
      // The state carries the loader's progress across buffers; the result is examined after the
      // buffer is given back, so a failure does not keep it.
      const int32_t r = out.load_binary(buffer.data + skip, take, 65001, state);
      book->free_buffer(buffer.id);
      if (r != 0) return r;
      at += take;
    }
    return state.is_complete() ? 0 : 18;
  }
  if (object.type != SEmbeddedObjectDesc::KIND_TEMPLATE) return 15;
  QLVAspParser parser;
  if (!parser.parse(book, object.flow, object.start, object.end)) return 1;
  for (uint32_t i = 0; i < parser.text_chunk_count(); ++i)
    out.store_string(parser.text_chunk(i), true, true);
  if (out.has_failed()) return 1;
  CombStorage<StrDescriptor> pieces;
  if (!parser.take_script(pieces)) return 1;
  EBookInMemory script;
  // A template with nothing but the directive yields no pieces, and the compiler then gets a book
  // that was not opened.
  if (pieces.get_count() > 0 && !script.open(pieces)) return 1;
  QLVJavaScript engine;
  if (!engine.parse_text(&script, 0, 0, 0xFFFFFFFFu, out, error, nullptr)) return 11;
  return 0;
}
