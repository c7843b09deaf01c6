/*
 * Splits style sheet text into tokens in one forward pass, and writes tokens back as text.
 * tokenizeCSS() builds a Tokenizer, whose constructor makes a normalised copy of the input; run()
 * then calls next() until the end, and next() picks a token reader by the character at pos_. The
 * readers share pos_, and each leaves it just past what it took. In the other direction
 * writeCSSTokens() walks a token range, escapes names and strings through the serialize functions,
 * and puts an empty comment between neighbours that wouldJoin() says would merge.
 */
#include "platform/webengine/CSSTokenizer.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace WebCore {

bool CSSToken::isIdent(std::u16string_view keyword) const {
  return type == CSSTokenType::Ident && equalIgnoringASCIICase(text, keyword);
}

namespace {

CSSToken tokenOf(CSSTokenType type) {
  CSSToken token;
  token.type = type;
  return token;
}

// Every code unit from 0x80 up counts, both halves of a surrogate pair among them, so a character
// outside the BMP passes through a name unit by unit without being split off.
bool isNameStart(UChar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool isDigit(UChar c) {
  return c >= '0' && c <= '9';
}
bool isHex(UChar c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isName(UChar c) {
  return isNameStart(c) || isDigit(c) || c == '-';
}
// CR and FF are missing here because the Tokenizer constructor has already turned them into LF.
// These tests hold for normalised text only.
bool isSpace(UChar c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool isNonPrintable(UChar c) {
  return c <= 8 || c == 0xB || (c >= 0xE && c <= 0x1F) || c == 0x7F;
}

// What a written identifier or string holds as a hexadecimal escape: the
// control characters, line breaks, tabs and form feeds included (read back
// raw, a line break ends the token and a form feed becomes a line feed).
bool writtenAsCodePoint(UChar c) {
  return c <= 0x1F || c == 0x7F;
}

// Invariants: pos_ never passes text_.size(); at() answers 0 past the end,
// which no token start takes for anything but the end.
class Tokenizer {
 public:
  // Copies the text, so the view need not outlive this call. The copy can only be as long as the
  // input or shorter.
  Tokenizer(std::u16string_view text, bool ranges) : unicodeRanges_(ranges) {
    // Preprocessing: CR LF, CR and FF become LF; NUL becomes U+FFFD.
    text_.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      UChar c = text[i];
      if (c == '\r') {
        // A CR LF pair shrinks to one unit: in "a\r\nb" the b moves from index 3 to index 2. Token
        // offsets therefore count in text_, not in the caller's text.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        c = '\n';
      } else if (c == '\f') {
        c = '\n';
      } else if (c == 0) {
        // With no NUL left in text_, a 0 from at() can only mean the end.
        c = 0xFFFD;
      }
      text_.push_back(c);
    }
  }

  const String& text() const { return text_; }

  // The loop ends because next() moves pos_ forward for each token but EndOfFile. That last token
  // is pushed too, so the result is never empty and callers may drop it with size() - 1.
  std::vector<CSSToken> run() {
    std::vector<CSSToken> tokens;
    for (;;) {
      // Comments go before start is taken; otherwise a token's offset and length would cover the
      // comment in front of it.
      skipComments();
      const size_t start = pos_;
      CSSToken token = next();
      token.offset = static_cast<unsigned>(start);
      token.length = static_cast<unsigned>(pos_ - start);
      const bool end = token.is(CSSTokenType::EndOfFile);
      tokens.push_back(std::move(token));
      if (end) return tokens;
    }
  }

 private:
  UChar at(size_t offset = 0) const {
    return pos_ + offset < text_.size() ? text_[pos_ + offset] : 0;
  }
  bool atEnd(size_t offset = 0) const { return pos_ + offset >= text_.size(); }

  // A backslash before a line break, or as the last character, starts no escape; outside strings
  // and URLs next() then returns it as a delim.
  bool validEscape(size_t offset = 0) const {
    return at(offset) == '\\' && !atEnd(offset + 1) && at(offset + 1) != '\n';
  }
  // Looks ahead without moving pos_. A leading '-' is not enough by itself: "-x", "--" and "-\41"
  // start an identifier, "-5" and a lone "-" do not. The offset lets callers test what follows an
  // '@' or '#' they have not yet consumed.
  bool startsIdentifier(size_t offset = 0) const {
    const UChar c = at(offset);
    if (c == '-')
      return (!atEnd(offset + 1) && (isNameStart(at(offset + 1)) || at(offset + 1) == '-')) ||
             validEscape(offset + 1);
    if (atEnd(offset)) return false;
    return isNameStart(c) || validEscape(offset);
  }
  // A sign or dot counts only when a digit backs it: "+.5" and "-3" start a number, "+." and "."
  // do not.
  bool startsNumber(size_t offset = 0) const {
    const UChar c = at(offset);
    if (c == '+' || c == '-')
      return isDigit(at(offset + 1)) || (at(offset + 1) == '.' && isDigit(at(offset + 2)));
    if (c == '.') return isDigit(at(offset + 1));
    return isDigit(c);
  }

  void skipComments() {
    while (at() == '/' && at(1) == '*') {
      const size_t end = text_.find(u"*/", pos_ + 2);
      pos_ = end == String::npos ? text_.size() : end + 2;
    }
  }

  // After the backslash.
  void consumeEscape(String& out) {
    if (atEnd()) {
      out.push_back(0xFFFD);
      return;
    }
    if (isHex(at())) {
      unsigned value = 0;
      // Six digits at most: "\0000412" is U+0041 followed by a plain "2". The limit also keeps
      // value at 0xFFFFFF or below, far from overflow.
      for (int n = 0; n < 6 && isHex(at()); ++n, ++pos_) {
        const UChar c = at();
        // Setting bit 0x20 lower-cases a letter, so 'F' and 'f' both give 15.
        value = value * 16 + (isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
      }
      // One white space after the digits belongs to the escape and is swallowed: "\41 b" reads as
      // "Ab". The serializers below rely on this when they write a space after the digits.
      if (isSpace(at())) ++pos_;
      // Zero, lone surrogates and values past the last code point have no character, so U+FFFD
      // takes their place.
      if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = 0xFFFD;
      // Strings hold UTF-16, so higher code points become a surrogate pair: 0x1F600 less 0x10000
      // is 0xF600, which gives 0xD83D and 0xDE00.
      if (value > 0xFFFF) {
        value -= 0x10000;
        out.push_back(static_cast<UChar>(0xD800 + (value >> 10)));
        out.push_back(static_cast<UChar>(0xDC00 + (value & 0x3FF)));
      } else {
        out.push_back(static_cast<UChar>(value));
      }
      return;
    }
    // Only one unit is taken here. If it is the first half of a surrogate pair, the caller's loop
    // picks up the second half as an ordinary character.
    out.push_back(at());
    ++pos_;
  }

  // Does not check that the first character may start an identifier; callers decide that first.
  // The '#' case makes use of it, as "#123" is a hash whose name starts with a digit.
  String consumeName() {
    String name;
    for (;;) {
      if (!atEnd() && isName(at())) {
        name.push_back(at());
        ++pos_;
      } else if (validEscape()) {
        ++pos_;
        consumeEscape(name);
      } else {
        return name;
      }
    }
  }

  // Expects startsNumber() to have held at pos_. Takes sign, digits, fraction and exponent, each
  // of the last two only when a digit follows.
  void consumeNumber(CSSToken& token) {
    const size_t start = pos_;
    bool integer = true;
    if (at() == '+' || at() == '-') ++pos_;
    while (isDigit(at())) ++pos_;
    // The digit test leaves the dot of "5." for the next token.
    if (at() == '.' && isDigit(at(1))) {
      integer = false;
      pos_ += 2;
      while (isDigit(at())) ++pos_;
    }
    // "1e3" has an exponent, but in "1em" no digit follows the e, so the e stays behind for the
    // unit. Any exponent makes the number a non-integer, even though 1e3 is whole.
    if ((at() == 'e' || at() == 'E') &&
        (isDigit(at(1)) || ((at(1) == '+' || at(1) == '-') && isDigit(at(2))))) {
      integer = false;
      pos_ += 2;
      while (isDigit(at())) ++pos_;
    }
    // The narrowing cast loses nothing, as the scan above let through only digits, signs, a dot
    // and an e.
    std::string ascii;
    for (size_t i = start; i < pos_; ++i) ascii.push_back(static_cast<char>(text_[i]));
    double value = std::strtod(ascii.c_str(), nullptr);
    // A number too large for a double comes back infinite: "1e999" is stored as 3.4e38, so number
    // stays finite for later arithmetic.
    if (!std::isfinite(value)) value = value < 0 ? -3.4e38 : 3.4e38;
    token.number = value;
    token.isInteger = integer;
    // The spelling is kept beside the value so that "+3" or "1.50" can be written back unchanged.
    token.raw.assign(text_.begin() + static_cast<std::ptrdiff_t>(start),
                     text_.begin() + static_cast<std::ptrdiff_t>(pos_));
  }

  // The unit is tried after the whole number has been read, so "1e3px" is 1000 with the unit "px".
  // A '-' that starts no name is left alone: "1-2" gives two numbers, 1 and -2.
  CSSToken numeric() {
    CSSToken token;
    consumeNumber(token);
    if (startsIdentifier()) {
      token.type = CSSTokenType::Dimension;
      token.text = consumeName();
    } else if (at() == '%') {
      ++pos_;
      token.type = CSSTokenType::Percentage;
    } else {
      token.type = CSSTokenType::Number;
    }
    return token;
  }

  // Called with the opening quote consumed. Running out of text closes the string without an
  // error, so the result is still a String token.
  CSSToken string(UChar quote) {
    CSSToken token;
    token.type = CSSTokenType::String;
    for (;;) {
      if (atEnd()) return token;
      const UChar c = at();
      if (c == quote) {
        ++pos_;
        return token;
      }
      if (c == '\n') {
        // The newline is left for the next token.
        token.type = CSSTokenType::BadString;
        return token;
      }
      ++pos_;
      if (c == '\\') {
        // A backslash as the last character adds nothing; the next turn of the loop sees the end
        // and returns.
        if (atEnd()) continue;
        // An escaped line break continues the string on the next line and leaves no trace in the
        // text.
        if (at() == '\n') {
          ++pos_;
          continue;
        }
        consumeEscape(token.text);
        continue;
      }
      token.text.push_back(c);
    }
  }

  // Skips to the closing parenthesis so that tokenizing resumes after the bad URL. Escapes are
  // read in full, since the ')' of "\)" must not end it.
  void consumeBadUrlRemnants() {
    while (!atEnd()) {
      const UChar c = at();
      if (c == ')') {
        ++pos_;
        return;
      }
      if (validEscape()) {
        ++pos_;
        String ignored;
        consumeEscape(ignored);
      } else {
        ++pos_;
      }
    }
  }

  // Reads an unquoted URL, with "url(" already consumed. The end of the text closes it like a ')'.
  CSSToken url() {
    CSSToken token;
    token.type = CSSTokenType::Url;
    while (isSpace(at())) ++pos_;
    for (;;) {
      if (atEnd()) return token;
      const UChar c = at();
      if (c == ')') {
        ++pos_;
        return token;
      }
      // White space may stand only at the edges: "url( a )" holds "a", while "url(a b)" is a bad
      // URL.
      if (isSpace(c)) {
        while (isSpace(at())) ++pos_;
        if (atEnd()) return token;
        if (at() == ')') {
          ++pos_;
          return token;
        }
        consumeBadUrlRemnants();
        // Returns a fresh token, which drops the text gathered so far.
        return tokenOf(CSSTokenType::BadUrl);
      }
      if (c == '"' || c == '\'' || c == '(' || isNonPrintable(c)) {
        consumeBadUrlRemnants();
        return tokenOf(CSSTokenType::BadUrl);
      }
      if (c == '\\') {
        if (!validEscape()) {
          consumeBadUrlRemnants();
          return tokenOf(CSSTokenType::BadUrl);
        }
        ++pos_;
        consumeEscape(token.text);
        continue;
      }
      token.text.push_back(c);
      ++pos_;
    }
  }

  CSSToken identLike() {
    CSSToken token;
    token.text = consumeName();
    if (at() == '(') {
      ++pos_;
      // The name is compared after its escapes are decoded, so "u\72l(" counts as url too.
      if (equalIgnoringASCIICase(token.text, u"url")) {
        size_t look = 0;
        while (isSpace(at(look))) ++look;
        // A quoted URL becomes a Function token, with the string as a token of its own. The
        // look-ahead does not move pos_, so white space before the quote still gets its token.
        if (at(look) != '"' && at(look) != '\'') return url();
      }
      token.type = CSSTokenType::Function;
      return token;
    }
    token.type = CSSTokenType::Ident;
    return token;
  }

  // On false pos_ is unchanged and the caller goes on as if nothing had been tried. Setting bit
  // 0x20 accepts both 'U' and 'u'.
  bool tryUnicodeRange(CSSToken& token) {
    if (!unicodeRanges_ || (at() | 0x20) != 'u' || at(1) != '+' || !(isHex(at(2)) || at(2) == '?'))
      return false;
    pos_ += 2;
    String first;
    while (first.size() < 6 && (isHex(at()) || at() == '?')) first.push_back(at()), ++pos_;
    auto value = [](const String& digits, UChar wildcard) {
      unsigned v = 0;
      for (UChar c : digits) {
        const UChar d = c == '?' ? wildcard : c;
        v = v * 16 + (isDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
      }
      return v;
    };
    token.type = CSSTokenType::UnicodeRange;
    if (first.find(u'?') != String::npos) {
      token.rangeStart = value(first, '0');
      token.rangeEnd = value(first, 'f');
      return true;
    }
    token.rangeStart = token.rangeEnd = value(first, '0');
    // Without a hex digit after it the '-' is not part of the range and stays for the next token.
    if (at() == '-' && isHex(at(1))) {
      ++pos_;
      String last;
      while (last.size() < 6 && isHex(at())) last.push_back(at()), ++pos_;
      token.rangeEnd = value(last, '0');
    }
    return true;
  }

  CSSToken simple(CSSTokenType type) {
    ++pos_;
    return tokenOf(type);
  }
  // Holds an ASCII character, since next() sends each unit from 0x80 up to identLike().
  CSSToken delim() {
    CSSToken token = tokenOf(CSSTokenType::Delim);
    token.text.push_back(at());
    ++pos_;
    return token;
  }

  CSSToken next() {
    skipComments();
    if (atEnd()) return tokenOf(CSSTokenType::EndOfFile);
    const UChar c = at();
    if (isSpace(c)) {
      while (isSpace(at())) ++pos_;
      return tokenOf(CSSTokenType::Whitespace);
    }
    CSSToken range;
    // Tried before the switch: the 'u' would otherwise be read as an identifier and the range
    // would fall into pieces.
    if (tryUnicodeRange(range)) return range;
    switch (c) {
      case '"':
      case '\'':
        ++pos_;
        return string(c);
      case '#':
        if (!atEnd(1) && (isName(at(1)) || validEscape(1))) {
          ++pos_;
          CSSToken token = tokenOf(CSSTokenType::Hash);
          // Must be read before consumeName() moves pos_. "#abc" gives true, "#123" false.
          token.idHash = startsIdentifier();
          token.text = consumeName();
          return token;
        }
        return delim();
      case '(':
        return simple(CSSTokenType::LeftParen);
      case ')':
        return simple(CSSTokenType::RightParen);
      case '[':
        return simple(CSSTokenType::LeftBracket);
      case ']':
        return simple(CSSTokenType::RightBracket);
      case '{':
        return simple(CSSTokenType::LeftBrace);
      case '}':
        return simple(CSSTokenType::RightBrace);
      case ',':
        return simple(CSSTokenType::Comma);
      case ':':
        return simple(CSSTokenType::Colon);
      case ';':
        return simple(CSSTokenType::Semicolon);
      case '+':
      case '.':
        if (startsNumber()) return numeric();
        return delim();
      case '-':
        // The order of the three tests matters. "--" also starts an identifier, so "-->" has to be
        // recognised before identLike() can take its dashes.
        if (startsNumber()) return numeric();
        if (at(1) == '-' && at(2) == '>') {
          pos_ += 3;
          return tokenOf(CSSTokenType::CDC);
        }
        if (startsIdentifier()) return identLike();
        return delim();
      case '<':
        if (at(1) == '!' && at(2) == '-' && at(3) == '-') {
          pos_ += 4;
          return tokenOf(CSSTokenType::CDO);
        }
        return delim();
      case '@':
        // Looks past the '@' without consuming it, so that "@5" falls back to a delim and a
        // number.
        if (startsIdentifier(1)) {
          ++pos_;
          CSSToken token = tokenOf(CSSTokenType::AtKeyword);
          token.text = consumeName();
          return token;
        }
        return delim();
      case '\\':
        if (validEscape()) return identLike();
        return delim();
      default:
        break;
    }
    if (isDigit(c)) return numeric();
    if (isNameStart(c)) return identLike();
    return delim();
  }

  // The normalised copy, in which pos_ and the token offsets count.
  String text_;
  size_t pos_ = 0;
  bool unicodeRanges_;
};

}  // namespace

std::vector<CSSToken> tokenizeCSS(std::u16string_view text, bool unicodeRanges,
                                  String* normalized) {
  Tokenizer tokenizer(text, unicodeRanges);
  std::vector<CSSToken> tokens = tokenizer.run();
  // Offsets are of use only together with this text, so a caller that needs them has to ask for
  // it.
  if (normalized) *normalized = tokenizer.text();
  return tokens;
}

String serializeIdentifier(std::u16string_view text) {
  String out;
  for (size_t i = 0; i < text.size(); ++i) {
    const UChar c = text[i];
    // A digit here would make the result read as a number, so it is escaped: "1a" becomes "\31 a"
    // and "-1" becomes "-\31 ".
    const bool digitStart = isDigit(c) && (i == 0 || (i == 1 && text[0] == '-'));
    if (c == 0) {
      out += u"\uFFFD";
    } else if (writtenAsCodePoint(c) || digitStart) {
      static const char hex[] = "0123456789abcdef";
      out.push_back('\\');
      if (c >= 16) out.push_back(static_cast<UChar>(hex[(c >> 4) & 15]));
      out.push_back(static_cast<UChar>(hex[c & 15]));
      // The space ends the escape. Without it "\31" followed by "a" would read as the single code
      // point 0x31A.
      out.push_back(' ');
    } else if (isName(c) || (c == '-' && i == 0 && text.size() > 1)) {
      out.push_back(c);
    } else {
      // Hex digits are name characters and never get here, so the backslash cannot be taken for
      // the start of a numeric escape: "a.b" becomes "a\.b".
      out.push_back('\\');
      out.push_back(c);
    }
  }
  return out;
}

String serializeString(std::u16string_view text) {
  String out = u"\"";
  for (UChar c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (writtenAsCodePoint(c)) {
      static const char hex[] = "0123456789abcdef";
      out.push_back('\\');
      // Below 16 one digit is enough: a line feed is written as "\a ".
      if (c >= 16) out.push_back(static_cast<UChar>(hex[(c >> 4) & 15]));
      out.push_back(static_cast<UChar>(hex[c & 15]));
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

String serializeUnit(std::u16string_view unit) {
  const String out = serializeIdentifier(unit);
  auto digit = [&](size_t i) { return i < out.size() && isDigit(out[i]); };
  // A unit "e5" after the number 1 would read back as 1e5. A '+' after the e needs no test,
  // because serializeIdentifier() has put a backslash before it.
  const bool exponent = !out.empty() && (out[0] == 'e' || out[0] == 'E') &&
                        (digit(1) || (out.size() > 1 && out[1] == '-' && digit(2)));
  if (!exponent) return out;
  // 0x65 is 'e' and 0x45 is 'E', so "e5" comes out as "\65 5". The space keeps the 5 out of the
  // escape.
  return String(out[0] == 'e' ? u"\\65 " : u"\\45 ") + out.substr(1);
}

namespace {

using T = CSSTokenType;

// The character of a closing token, 0 for any other.
char closingCharacter(T t) {
  return t == T::RightParen ? ')' : t == T::RightBracket ? ']' : t == T::RightBrace ? '}' : 0;
}

// Whether two tokens written one after the other, with nothing between,
// would read back as other tokens (CSS Syntax's serialization table).
bool wouldJoin(const CSSToken& a, const CSSToken& b) {
  const bool word = b.is(T::Ident) || b.is(T::Function) || b.is(T::Url) || b.is(T::BadUrl);
  const bool numeric = b.is(T::Number) || b.is(T::Percentage) || b.is(T::Dimension);
  const bool minus = b.isDelim(u'-');
  // Only an identifier minds a following "(", which would turn it into a function.
  if (a.is(T::Ident)) return word || minus || numeric || b.is(T::CDC) || b.is(T::LeftParen);
  if (a.is(T::AtKeyword) || a.is(T::Hash) || a.is(T::Dimension))
    return word || minus || numeric || b.is(T::CDC);
  if (a.isDelim(u'#') || a.isDelim(u'-')) return word || minus || numeric;
  // A number followed by a name reads as a dimension, and followed by '%' as a percentage.
  if (a.is(T::Number)) return word || numeric || b.isDelim(u'%');
  if (a.isDelim(u'@')) return word || minus;
  if (a.isDelim(u'.') || a.isDelim(u'+')) return numeric;
  // Together these would open a comment and swallow what follows.
  if (a.isDelim(u'/')) return b.isDelim(u'*');
  return false;
}

}  // namespace

String writeCSSTokens(const CSSToken* begin, const CSSToken* end, bool closeBlocks) {
  String out;
  // The closing characters still owed, innermost last.
  std::string closers;
  for (const CSSToken* t = begin; t != end; ++t) {
    // The tokenizer drops comments, so this separates the two tokens and adds none.
    if (t != begin && wouldJoin(t[-1], *t)) out += u"/**/";
    switch (t->type) {
      case T::Ident:
        out += serializeIdentifier(t->text);
        break;
      case T::Function:
        out += serializeIdentifier(t->text) + u"(";
        closers.push_back(')');
        break;
      case T::AtKeyword:
        out += u"@" + serializeIdentifier(t->text);
        break;
      case T::Hash:
        out += u"#" + serializeIdentifier(t->text);
        break;
      case T::String:
        out += serializeString(t->text);
        break;
      case T::Url:
        // The quoted form needs no escapes beyond those of a string, even for spaces and
        // parentheses in the URL.
        out += u"url(" + serializeString(t->text) + u")";
        break;
      case T::Number:
        // Taken from raw, not number: a numeric token built by hand must have raw filled in.
        out += t->raw;
        break;
      case T::Percentage:
        out += t->raw + u"%";
        break;
      case T::Dimension:
        out += t->raw + serializeUnit(t->text);
        break;
      case T::Delim:
        // A backslash that escapes nothing stays one when a line end
        // follows it.
        out += t->isDelim(u'\\') ? String(u"\\\n") : t->text;
        break;
      case T::Whitespace:
        // The line end written after a lone backslash is this white space.
        if (t == begin || !t[-1].isDelim(u'\\')) out += u' ';
        break;
      case T::CDO:
        out += u"<!--";
        break;
      case T::CDC:
        out += u"-->";
        break;
      case T::Colon:
        out += u':';
        break;
      case T::Semicolon:
        out += u';';
        break;
      case T::Comma:
        out += u',';
        break;
      case T::LeftBracket:
        out += u'[';
        closers.push_back(']');
        break;
      case T::LeftParen:
        out += u'(';
        closers.push_back(')');
        break;
      case T::LeftBrace:
        out += u'{';
        closers.push_back('}');
        break;
      case T::RightBracket:
      case T::RightParen:
      case T::RightBrace: {
        const char c = closingCharacter(t->type);
        // Only a match for the innermost open block pops it. A stray closer is written but changes
        // nothing: "(]" still gets its ")" at the end.
        if (!closers.empty() && closers.back() == c) closers.pop_back();
        out += static_cast<UChar>(c);
        break;
      }
      case T::BadString:
      case T::BadUrl:
      case T::UnicodeRange:
      case T::EndOfFile:
        break;
    }
  }
  // Written from the innermost outwards, so "f([" ends in "])".
  if (closeBlocks)
    for (auto c = closers.rbegin(); c != closers.rend(); ++c) out += *c;
  return out;
}

}  // namespace WebCore
