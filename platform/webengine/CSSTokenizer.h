// The tokens of a style sheet, as CSS Syntax 3 splits its text.
//
// The tokenizer never fails: text that forms no valid token becomes a
// bad-string, bad-url or delim token, and the parser recovers around it.
#pragma once

#include <vector>

#include "platform/webengine/EngineString.h"

namespace WebCore {

enum class CSSTokenType : unsigned char {
  Ident,
  Function,   // text: the name, without "("
  AtKeyword,  // text: the name, without "@"
  Hash,       // text: the name, without "#"; idHash says whether it is an identifier
  String,
  BadString,
  Url,  // text: the URL
  BadUrl,
  Delim,  // text: the one character
  Number,
  Percentage,
  Dimension,     // number and unit (text)
  UnicodeRange,  // rangeStart, rangeEnd
  Whitespace,
  CDO,
  CDC,
  Colon,
  Semicolon,
  Comma,
  LeftBracket,
  RightBracket,
  LeftParen,
  RightParen,
  LeftBrace,
  RightBrace,
  EndOfFile,
};

struct CSSToken {
  CSSTokenType type = CSSTokenType::EndOfFile;
  String text;
  String raw;  // numeric tokens: the number as written
  double number = 0;
  bool isInteger = false;
  bool idHash = false;
  unsigned rangeStart = 0, rangeEnd = 0;
  // Where the token lies in the text after its newlines were normalised
  // (the tokenizer's normalized text).
  unsigned offset = 0, length = 0;

  bool is(CSSTokenType t) const { return type == t; }
  bool isDelim(UChar c) const {
    return type == CSSTokenType::Delim && text.size() == 1 && text[0] == c;
  }
  // An identifier equal to keyword (lower-case ASCII) without regard to case.
  bool isIdent(std::u16string_view keyword) const;
};

// Splits text into tokens, ending with one EndOfFile token. Comments are
// dropped. unicodeRanges: read U+ ranges as UnicodeRange tokens (the
// descriptor of @font-face that takes them). normalized, when given, gets
// the text the token offsets count in (CR LF, CR and FF as LF).
std::vector<CSSToken> tokenizeCSS(std::u16string_view text, bool unicodeRanges = false,
                                  String* normalized = nullptr);

// An identifier or string written so that it reads back the same.
String serializeIdentifier(std::u16string_view text);
String serializeString(std::u16string_view text);
// The tokens as text that reads back as the same tokens: names and
// strings escaped where they need it, a url() quoted, the blocks and
// functions left open closed (unless closeBlocks is false: a piece of a
// longer text).
String writeCSSTokens(const CSSToken* begin, const CSSToken* end, bool closeBlocks = true);
// A dimension's unit written so that, right after its number, it reads back
// as the same unit (one that starts like an exponent, "e5", escaped there).
String serializeUnit(std::u16string_view unit);

}  // namespace WebCore
