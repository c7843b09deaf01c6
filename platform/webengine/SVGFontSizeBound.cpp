#include "platform/webengine/SVGFontSizeBound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace WebCore {

namespace {

// The factor of the largest absolute unit (in), taken for a unit not known.
constexpr double kLargestUnit = 96;
// The largest size keyword (xxx-large) of a 16 px medium.
constexpr double kLargestKeyword = 48;

// The number as written (a number too large for a double is infinite; the
// tokenizer keeps it finite).
double numberOf(const CSSToken& token) {
  return std::strtod(toUTF8(token.raw).c_str(), nullptr);
}

// The size (px) one token of a font-size value gives against the parent's
// size; negative when it gives none.
double sizeOf(const CSSToken& token, double parent) {
  if (token.is(CSSTokenType::Ident)) {
    if (token.isIdent(u"inherit") || token.isIdent(u"smaller")) return parent;
    if (token.isIdent(u"larger")) return parent * 1.2;
    for (const char16_t* keyword : {u"xx-small", u"x-small", u"small", u"medium", u"large",
                                    u"x-large", u"xx-large", u"xxx-large"})
      if (token.isIdent(keyword)) return kLargestKeyword;
    return -1;
  }
  if (!token.is(CSSTokenType::Number) && !token.is(CSSTokenType::Percentage) &&
      !token.is(CSSTokenType::Dimension))
    return -1;
  const double number = numberOf(token);
  if (!(number >= 0)) return -1;
  if (token.is(CSSTokenType::Number)) return number;
  if (token.is(CSSTokenType::Percentage)) return number * parent / 100;
  const std::u16string_view unit = token.text;
  auto is = [&](std::u16string_view name) { return equalIgnoringASCIICase(unit, name); };
  double factor = std::max(kLargestUnit, parent);
  if (is(u"px"))
    factor = 1;
  else if (is(u"pt"))
    factor = 96.0 / 72;
  else if (is(u"pc"))
    factor = 16;
  else if (is(u"in"))
    factor = 96;
  else if (is(u"cm"))
    factor = 96 / 2.54;
  else if (is(u"mm"))
    factor = 96 / 25.4;
  else if (is(u"q"))
    factor = 96 / 101.6;
  else if (is(u"em") || is(u"ex") || is(u"ch"))
    factor = parent;
  return number * factor;
}

// A font-size value: its first token that is not white space. A font
// shorthand: the largest size any of its tokens gives (its size, and its
// line height, which is no larger a risk; family names in quotes are
// strings, which give none).
double valueSize(const CSSToken* begin, const CSSToken* end, bool shorthand, double parent) {
  double size = -1;
  for (const CSSToken* token = begin; token != end; ++token) {
    if (token->is(CSSTokenType::Whitespace)) continue;
    size = std::max(size, sizeOf(*token, parent));
    if (!shorthand) break;
  }
  return size;
}

std::vector<CSSToken> tokens(std::string_view utf8) {
  return tokenizeCSS(fromUTF8(utf8));
}

}  // namespace

std::vector<CSSTokenRange> declarationValues(const std::vector<CSSToken>& tokens,
                                             std::u16string_view property) {
  std::vector<CSSTokenRange> out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].isIdent(property)) continue;
    // The name starts a declaration: nothing but white space before it
    // since the last semicolon or brace.
    size_t before = i;
    while (before > 0 && tokens[before - 1].is(CSSTokenType::Whitespace)) --before;
    if (before > 0 && !tokens[before - 1].is(CSSTokenType::Semicolon) &&
        !tokens[before - 1].is(CSSTokenType::LeftBrace) &&
        !tokens[before - 1].is(CSSTokenType::RightBrace))
      continue;
    size_t at = i + 1;
    while (at < tokens.size() && tokens[at].is(CSSTokenType::Whitespace)) ++at;
    if (at >= tokens.size() || !tokens[at].is(CSSTokenType::Colon)) continue;
    size_t end = ++at;
    while (end < tokens.size() && !tokens[end].is(CSSTokenType::Semicolon) &&
           !tokens[end].is(CSSTokenType::LeftBrace) && !tokens[end].is(CSSTokenType::RightBrace) &&
           !tokens[end].is(CSSTokenType::EndOfFile))
      ++end;
    out.push_back({tokens.data() + at, tokens.data() + end});
    i = end;
  }
  return out;
}

void SVGFontSizeBound::addStyleSheet(std::string_view css) {
  const std::vector<CSSToken> sheet = tokens(css);
  for (const bool shorthand : {false, true})
    for (const CSSTokenRange& value : declarationValues(sheet, shorthand ? u"font" : u"font-size"))
      sheetSizes_.push_back({shorthand, std::vector<CSSToken>(value.begin, value.end)});
}

double SVGFontSizeBound::elementBound(double parent, std::string_view attribute,
                                      std::string_view style) const {
  double own = -1;
  if (!attribute.empty()) {
    const std::vector<CSSToken> value = tokens(attribute);
    own = valueSize(value.data(), value.data() + value.size(), false, parent);
  }
  if (!style.empty()) {
    const std::vector<CSSToken> declarations = tokens(style);
    for (const bool shorthand : {false, true})
      for (const CSSTokenRange& value :
           declarationValues(declarations, shorthand ? u"font" : u"font-size"))
        own = std::max(own, valueSize(value.begin, value.end, shorthand, parent));
  }
  double bound = own >= 0 ? own : parent;
  for (const Declared& d : sheetSizes_)
    bound = std::max(
        bound, valueSize(d.value.data(), d.value.data() + d.value.size(), d.shorthand, parent));
  return bound;
}

}  // namespace WebCore
