// Generated automata of the table-driven lexer (VexelLexer) and the records
// that describe them.
//
// An automaton has one or more global states. Each global state has:
//   - a character map: 256 bytes mapping a character class to a column. A
//     class is the byte of a character whose value is at most 0x7F, 0x80 for
//     any other character, 0x81 for an ideographic one or U+200C; the bytes
//     0x82-0xFF are mapped like 0x80;
//   - a row width W (columns = character groups + 1);
//   - a transition table: one row of W signed bytes per automaton state,
//     state 0 first. Column c < W - 1 is the transition on group c; column
//     W - 1 is the state's accept code (token, or -1 when it does not
//     accept). A transition v >= 0 consumes the character and goes to state
//     v; v = -1 stops before the character (the token is the accept code of
//     the current state); v <= -2 consumes the character and stops with
//     token -v - 2.
// Token codes index the action table that comes with the automaton.
//
// The tables are constant data, shared by every lexer bound to them and
// safe to read from any thread.
#pragma once

#include <cstdint>

// One entry of an automaton's action table (read by the lexer's callers).
//   offset size type    meaning
//   0      2    uint16  flags: 0x20 = switch to the global state in byte 5
//                       after this token; the other bits are the kind:
//                       0 or 1 deliver a lexeme with `code`, 6 skip it
//   2      2    uint16  code: the caller's lexeme code (0xFFFF for kind 6)
//   4      1    uint8   0
//   5      1    uint8   global state to switch to (with flag 0x20)
//   6      2    -       0
struct SLexerAction {
  uint16_t flags;
  uint16_t code;
  uint8_t reserved;
  uint8_t next_state;
  uint8_t reserved2;
  uint8_t reserved3;

  static constexpr uint16_t kSwitchState = 0x20;
  static constexpr uint16_t kKindSkip = 6;
  uint16_t kind() const { return flags & static_cast<uint16_t>(~kSwitchState); }
  bool switches_state() const { return (flags & kSwitchState) != 0; }
};

// Describes one automaton; every array has one entry per global state.
template <typename T>
struct SLexerInit {
  const T* const* tables;
  const unsigned char* const* character_maps;
  const int32_t* row_widths;
  int32_t initial_state;
  int32_t global_state_count;
  int32_t token_count;
  const SLexerAction* actions;
};

// The XML automaton of the SAX parser. Global states: 0 cdatacontent,
// 1 tagname, 2 attrvaldouble, 3 attrvalsingle, 4 ignore, 5 comment, 6 tag,
// 7 texte (initial). Action codes: 1 tag end, 2 "<?", 3 "<!", 4 "</", 5 "<",
// 6 text, 8 "=", 9 "/>", 10 bad tag text, 11 name, 16 reference, 83 CDATA
// start, 84 CDATA end, 85 value start, 86 value end.
extern const SLexerInit<signed char> _CXMLLLexerinit;

// The plain-text automaton: one global state; tokens 0 word, 1 run of
// spaces, 2 run of spaces and tabs holding a tab, 3 line end (CR, LF, CR LF
// or LF CR), with the action codes 17, 13, 14 and 15.
extern const SLexerInit<signed char> _CTXTLLexerinit;

// The markup automaton of version-7 book text (LexerTablesMarkup.cpp):
// eight global states (0 CDATA, 1 raw content, 2 tag name, 3 skipped
// attribute value, 4 skipped tag, 5 comment, 6 inside a tag, 7 text,
// initial), 21 lexeme descriptors whose codes are the book markup parser's
// lexeme kinds (0xFFFF for lexemes it ignores).
extern const SLexerInit<signed char> _CHTMLLLexerinit;

// The search automaton of version-7 book text (LexerTablesSearch.cpp):
// three global states (0 after "<", 1 the rest of a tag, 2 text, initial),
// 14 lexeme descriptors whose codes are the book searcher's lexeme kinds.
extern const SLexerInit<signed char> _CHTMLSearchLLexerinit;
