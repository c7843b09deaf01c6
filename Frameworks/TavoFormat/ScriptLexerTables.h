// Generated automata of the script readers, for the book text lexer
// (EBookLexer.h; format in Foundation/LexerTables.h).
#pragma once

#include "Foundation/LexerTables.h"

// The book script lexer: one global state, 56 actions. Actions 0-47 deliver
// the tokens 19-66 (no text kept); 48-53 identifier (74), real (75),
// decimal (76), octal (78), hexadecimal (79) and string (77) with their
// text (kind 1); 54 blanks and 55 line ends are skipped (kind 6).
extern const SLexerInit<signed char> _CJavaScriptLLexerinit;

// Index of the first skipped action of _CJavaScriptLLexerinit (blanks); the
// line-end action follows it.
inline constexpr uint32_t kJSLexBlanks = 54;
inline constexpr uint32_t kJSLexLineEnd = 55;

// The server-page template lexer: global states 0 script and 1 text
// (initial); actions 0 script block up to and including "%>" (code 80,
// then text), 1 text without "<%" to the end of the data (81), 2 text up to
// and including "<%" (82, then script).
extern const SLexerInit<signed char> _CASPLLexerinit;
