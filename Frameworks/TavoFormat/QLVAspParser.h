// Server pages: HTML templates with script between "<%" and "%>".
//
// QLVAspParser rewrites a template into plain script: the literal text
// pieces become string-table entries that the script writes out with
// Response.Write (__litteralstr k); an output block "<%= expression %>"
// becomes Response.Write ( expression); other blocks are copied. The first
// script block must be the language directive "@Language=Javascript". Line
// feeds of the literal text are kept as "\r\n" in the script, so that
// run-time line numbers point into the template.
//
// QLVAspInterpretParser::parse_asp turns an embedded object of a book into
// a compiled text: a stored image (kind 3) is loaded, a template (kind 2)
// rewritten and compiled.
//
// Ownership: the parser borrows the book for one parse. Thread safety:
// none.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookLexer.h"
#include "TavoFormat/EmbeddedObjectDesc.h"

class EBookBase;
class QLVInterpretText;
struct ParseError;

class QLVAspParser {
 public:
  QLVAspParser();

  // Rewrites flow positions [start, end) of the book. False without a book,
  // for end 0xFFFFFFFF, when out of memory, when the first script block is
  // not the language directive (or none is), or when a script block does
  // not end with "%>" before end.
  [[nodiscard]] bool parse(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end);
  // Clears the directive flag, both lists and the lexer position.
  void empty();

  // The generated script, in pieces, and the literal text chunks.
  uint32_t script_piece_count() const { return script_count_; }
  const StrDescriptor& script_piece(uint32_t i) const { return script_[i]; }
  uint32_t text_chunk_count() const { return chunk_count_; }
  const StrDescriptor& text_chunk(uint32_t i) const { return chunks_[i]; }
  // Moves the script pieces out (for an in-memory book).
  [[nodiscard]] bool take_script(CombStorage<StrDescriptor>& out);

 private:
  [[nodiscard]] bool read_tokens(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end);
  [[nodiscard]] bool add_piece(const StrDescriptor& piece);
  [[nodiscard]] bool add_piece(const char* text);
  [[nodiscard]] bool add_script_block(StrDescriptor block);
  [[nodiscard]] bool add_text_chunk(const StrDescriptor& text);

  EBookLexer lexer_;
  CombStorage<StrDescriptor> script_;
  uint32_t script_count_ = 0;
  CombStorage<StrDescriptor> chunks_;
  uint32_t chunk_count_ = 0;
  bool directive_seen_ = false;
};

class QLVAspInterpretParser {
 public:
  // Fills out (new and empty) from the object: 0 success; 1 the template
  // could not be rewritten; 11 the generated script does not compile (error
  // tells why); 15 an object of another kind; 16 a buffer of the book could
  // not be read; 17, 18 or another code of load_binary for an image (18
  // also for an image that ends early); 28 out is not empty.
  [[nodiscard]] static int32_t parse_asp(EBookBase* book, const SEmbeddedObjectDesc& object,
                                         QLVInterpretText& out, ParseError& error);
};
