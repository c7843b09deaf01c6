// Tokens and words of the book script language.
//
// The lexer (ScriptLexerTables.h) delivers token codes; identifiers are
// looked up in one word table of 321 codes. Its words 1-21 are the
// keywords (delivered as tokens 1000 + code); every scriptable object, built
// in or host, names its members by the codes of the same table.
//
// The word table is constant generated data (JavaScriptWordTables.cpp): the
// words' texts packed into one block sliced by 322 offsets, and a ternary
// search tree (TernaryTree.h) from spelling to code. Codes without a word
// have an empty text; two codes have two spellings each ("remove" and
// "Remove" are 74, "Clear" and "clear" 113) and their text is both joined.
//
// Every function reads constant data only and may be called from any
// thread.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"

// Token codes of the lexer and operator codes of the compiler.
enum EJSToken : int32_t {
  JST_END = -1,
  JST_RBRACE = 19,
  JST_LBRACE = 20,
  JST_SEMICOLON = 21,
  JST_COLON = 22,
  JST_COMMA = 23,
  JST_DOT = 24,
  JST_RBRACKET = 25,
  JST_LBRACKET = 26,
  JST_RPAREN = 27,
  JST_LPAREN = 28,  // also the call operator
  JST_QUESTION = 29,
  JST_ASSIGN = 30,
  JST_MINUS_ASSIGN = 31,
  JST_XOR_ASSIGN = 41,
  JST_MOD = 42,
  JST_MUL = 43,
  JST_DIV = 44,
  JST_MINUS = 45,
  JST_DECREMENT = 46,  // prefix "--"
  JST_INCREMENT = 47,  // prefix "++"
  JST_PLUS = 48,
  JST_NOT_EQUAL = 49,
  JST_XOR = 50,
  JST_TILDE = 51,
  JST_NOT = 52,
  JST_STRICT_EQUAL = 53,
  JST_EQUAL = 54,
  JST_GREATER_EQUAL = 55,
  JST_LESS_EQUAL = 56,
  JST_USHIFT_RIGHT = 57,
  JST_SHIFT_RIGHT = 58,
  JST_GREATER = 59,
  JST_SHIFT_LEFT = 60,
  JST_LESS = 61,
  JST_AND = 62,
  JST_BIT_AND = 63,
  JST_OR = 64,
  JST_BIT_OR = 65,
  JST_STRICT_NOT_EQUAL = 66,
  JST_POST_DECREMENT = 67,  // operator codes only, never lexed
  JST_POST_INCREMENT = 68,
  JST_TYPEOF = 69,
  JST_DELETE = 70,
  JST_NEW = 71,
  JST_LITTERALSTR = 72,
  JST_NEGATE = 73,
  JST_IDENTIFIER = 74,
  JST_REAL = 75,
  JST_DECIMAL = 76,
  JST_STRING = 77,
  JST_OCTAL = 78,
  JST_HEXADECIMAL = 79,
  JST_KEYWORD = 1000,  // + word code 1-21
};

// Word codes that the engine itself names.
enum EJSWord : uint32_t {
  JSW_BREAK = 1,
  JSW_ELSE = 2,
  JSW_SWITCH = 3,
  JSW_CASE = 4,
  JSW_RETURN = 5,
  JSW_CONTINUE = 6,
  JSW_FOR = 7,
  JSW_VOID = 8,
  JSW_DEFAULT = 9,
  JSW_DO = 10,
  JSW_IF = 11,
  JSW_WHILE = 12,
  JSW_THIS = 13,
  JSW_NEW = 14,
  JSW_DELETE = 15,
  JSW_TYPEOF = 16,
  JSW_FUNCTION = 17,
  JSW_VAR = 18,
  JSW_TRUE = 19,
  JSW_FALSE = 20,
  JSW_LITTERALSTR = 21,
  JSW_LAST_KEYWORD = 21,
  JSW_REMOVE = 74,
  JSW_REPLACE = 114,
  JSW_TO_STRING = 186,
  JSW_FROM_CHAR_CODE = 197,
  JSW_PARSE = 242,
  JSW_UTC = 243,
  JSW_VALUE_OF = 244,
  JSW_EVAL = 246,
  JSW_SET_TIMEOUT = 254,
  JSW_CLEAR_TIMEOUT = 255,
  JSW_SET_INTERVAL = 256,
  JSW_CLEAR_INTERVAL = 257,
  JSW_MATH = 263,
  JSW_STRING = 265,
  JSW_DATE = 267,
  JSW_OBJECT = 268,
  JSW_LENGTH = 283,
  JSW_RESPONSE = 290,
  JSW_WRITE = 299,
  JSW_CALL = 319,  // no spelling: the member that "new" asks a constructor for
  JSW_COUNT = 321,
};

// The token of keyword word (1-21).
constexpr int32_t js_keyword(uint32_t word) {
  return static_cast<int32_t>(JST_KEYWORD) + static_cast<int32_t>(word);
}

// Number of entries of kgTokenStr: token codes 19 to 79.
inline constexpr uint32_t kTokenStrCount = 61;
// Texts of tokens 19-79 for messages, indexed by token code - 19.
extern const char* const kgTokenStr[kTokenStrCount];

// A member name with its word code. Codes with bit 31 set name a numeric
// member (the number in the low bits) and come with an empty name.
struct SUnifiedIdentifier {
  StrDescriptor name;
  uint32_t code = 0;

  // Stores the name and looks its code up (0 when it is not a word).
  void set_name(const StrDescriptor& text);
  // Stores the code and takes its word text as the name (empty for codes
  // without a word or outside the table).
  void set_code(uint32_t word);
};

// Word code by exact (case-sensitive) spelling; false when no word.
bool f_find_javascript_word(const unsigned char* bytes, uint32_t length, uint32_t& code);
// The text of a code (shares the constant block; empty for codes without
// a word). False for a code outside the table, or when out of memory.
[[nodiscard]] bool f_js_word_descriptor(uint32_t code, StrDescriptor& out);
// The text of a token: identifier (74) the source bytes; a keyword token
// (from 1000, or from 1022 when keywords is false) its word text. Other
// tokens give false.
bool f_get_js_token_text(int32_t token, const unsigned char* source, uint32_t length,
                         StrDescriptor& out, bool keywords);
// Replaces out by the text of a token for messages: kgTokenStr for 19-79,
// the word text for keywords, empty for anything else. False when out of
// memory.
[[nodiscard]] bool f_js_token_message_text(int32_t token, StrDescriptor& out);
