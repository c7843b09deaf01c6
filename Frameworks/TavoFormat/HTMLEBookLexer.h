// HTMLEBookLexer: the book text lexer with the text services of the book
// markup parser: joining a lexeme's parts, stripping attribute quotes and
// decoding character references.
//
// Character references. A reference starts at "&"; "#" right after it
// makes it numeric; letters and digits continue it; ";" ends it
// (terminated); any other character ends it unterminated and belongs to
// it; one that runs to the end of the lexeme ends there. A lone "&" at the
// very end is none. Identifying a reference gives a named entity (looked up
// case-sensitively; a numeric value up to 0xFFFF that has a name becomes
// that entity), a raw code (any other numeric value; 128-159 read as code
// page 1252), or nothing (0): unknown names, malformed numbers, and the
// values 0, the surrogates and anything above U+10FFFF, so that decoding
// never produces invalid UTF-8. Numeric values saturate instead of
// overflowing.
//
// Text types: 1 ordinary text; 4 nothing to report (the parser asks
// again); 5 text that stands apart from its neighbours (ideographic or
// U+200C first character, or a white-space character reference).
//
// Failure: running out of memory makes the joining operations return false
// (the interpret operations 0); the lexer stays usable.
// Thread safety and ownership: as EBookLexer.
#pragma once

#include <cstdint>

#include "Foundation/HtmlEntities.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookLexer.h"

class HTMLEBookLexer : public EBookLexer {
 public:
  enum ETextType : int32_t {
    TEXT_NONE = 0,  // out of memory
    TEXT_ORDINARY = 1,
    TEXT_ASK_AGAIN = 4,
    TEXT_APART = 5,
  };

  // One reference found in a byte range: [start, end) including "&" and
  // the terminating ";" or the character that ended it.
  struct SEntityRef {
    uint32_t start = 0;
    uint32_t end = 0;
    bool numeric = false;
    bool terminated = false;
  };
  // What a reference stands for: a named entity, a raw code, or neither.
  struct SEntityValue {
    EHTMLEntity entity = HTML_ENTITY_NONE;
    uint32_t raw = 0;  // 0 with entity: none at all
  };

  // Puts the joined lexeme into out (after emptying it unless append) and
  // returns the text type of out; TEXT_NONE when out of memory.
  int32_t unify_lex_interpret_text(StrDescriptor& out, bool append);
  // Decodes an entity lexeme into out (see the header comment) and returns
  // its text type; TEXT_NONE when out of memory.
  int32_t unify_lex_interpret_entity(StrDescriptor& out, bool append);
  // Joins the lexeme into out: with strip_quotes a quote ending the last
  // part and one starting the first part are dropped; unless append out is
  // emptied first; with interpret (and more than 2 bytes) every reference
  // is replaced by its character, white-space codes by one space, and a
  // reference that identifies as nothing is kept as written. False only
  // when memory runs out.
  [[nodiscard]] bool unify_lex_to(StrDescriptor& out, bool interpret, bool strip_quotes,
                                  bool append);
  // 5 when the first character of text is U+200C or ideographic, else 1.
  static int32_t get_text_type(const StrDescriptor& text);
  // The character at the read point (decoded by the book's code page for
  // UTF-8 books, one byte otherwise); 0 at the end of the text.
  uint32_t read_current_wwchar();

  // The next reference in bytes[from, n); false when none.
  bool find_lex_entity(const unsigned char* bytes, uint32_t n, uint32_t from,
                       SEntityRef& ref) const;
  // What the reference stands for.
  static SEntityValue identify_entity(const unsigned char* bytes, const SEntityRef& ref);
  // Appends the UTF-8 character of a raw code (128-159 through code page
  // 1252); false when out of memory.
  [[nodiscard]] static bool concat_numeric_entity(uint32_t code, StrDescriptor& out);

 private:
  // The lexeme's bytes, contiguous: the one part itself or a join into
  // scratch_. False when out of memory.
  [[nodiscard]] bool contiguous(const unsigned char*& bytes, uint32_t& n);
  // Appends bytes[0, n) with every reference decoded; found tells whether
  // any reference was met.
  [[nodiscard]] bool decode_references(const unsigned char* bytes, uint32_t n, StrDescriptor& out,
                                       bool& found);

  StrDescriptor scratch_;
};
