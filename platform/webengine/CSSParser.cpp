// The style sheet parser: rules and declarations from tokens, recovering
// at the declaration and at the rule as CSS Syntax 3 does. Invariants: every
// consumer starts at the first token of its unit and leaves the cursor after
// the unit's last token; the token list always ends with EndOfFile.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/CSSStyleSheet.h"

namespace WebCore {

namespace {

using T = CSSTokenType;

class RuleParser {
 public:
  RuleParser(const std::vector<CSSToken>& tokens, const String& text, StyleSheetContents& contents,
             bool quirks, bool userAgent = false)
      : p_(tokens.data()),
        end_(tokens.data() + tokens.size() - 1),
        text_(text),
        contents_(contents) {
    context_.quirks = quirks;
    context_.userAgent = userAgent;
  }

  void sheet() {
    bool importsAllowed = true;
    while (p_ != end_) {
      if (p_->is(T::Whitespace) || p_->is(T::CDO) || p_->is(T::CDC)) {
        ++p_;
        continue;
      }
      std::unique_ptr<StyleRuleBase> rule =
          p_->is(T::AtKeyword) ? atRule(importsAllowed, true) : qualifiedRule();
      if (!rule) continue;
      if (rule->type() != StyleRuleBase::Import && rule->type() != StyleRuleBase::Namespace)
        importsAllowed = false;
      contents_.rules().push_back(std::move(rule));
    }
  }

  // Exactly one rule and nothing else.
  std::unique_ptr<StyleRuleBase> single() {
    skipSpace();
    if (p_ == end_) return nullptr;
    std::unique_ptr<StyleRuleBase> rule =
        p_->is(T::AtKeyword) ? atRule(true, false) : qualifiedRule();
    skipSpace();
    if (p_ != end_) return nullptr;
    return rule;
  }

  // A declaration list up to stop (exclusive), into set.
  int declarations(const CSSToken* begin, const CSSToken* stop, StylePropertySet& set) {
    int dropped = 0;
    const CSSToken* q = begin;
    while (q != stop) {
      if (q->is(T::Whitespace) || q->is(T::Semicolon)) {
        ++q;
        continue;
      }
      // One declaration: up to a semicolon outside any block.
      const CSSToken* start = q;
      if (start->is(T::AtKeyword)) {
        // An at-rule inside a declaration list is skipped whole: to its
        // semicolon or the end of its block.
        ++q;
        while (q != stop && !q->is(T::Semicolon) && !q->is(T::LeftBrace)) {
          const T t = q->type;
          q = (t == T::Function || t == T::LeftParen || t == T::LeftBracket) ? skipBlock(q, stop)
                                                                             : q + 1;
        }
        if (q != stop && q->is(T::LeftBrace)) q = skipBlock(q, stop);
        repair(u"at-rule in a declaration list dropped");
        ++dropped;
        continue;
      }
      q = skipTo(q, stop, true);
      if (!declaration(start, q, set)) {
        repair(u"invalid declaration dropped: " + textOf(start, q));
        ++dropped;
      }
    }
    return dropped;
  }

 private:
  void skipSpace() {
    while (p_ != end_ && p_->is(T::Whitespace)) ++p_;
  }

  void repair(String message) {
    if (contents_.repairs().size() < 1000) contents_.repairs().push_back(std::move(message));
  }

  // The start of the tokens' text, for messages: the first 80 characters
  // (tokens are a character or more, so no more than 80 of them count).
  static String textOf(const CSSToken* begin, const CSSToken* end) {
    String out = writeCSSTokens(begin, end - begin > 80 ? begin + 80 : end);
    if (out.size() > 80) out.resize(80);
    return out;
  }

  // The character of a closing token, 0 for any other.
  static char closerOf(T t) {
    return t == T::RightParen ? ')' : t == T::RightBracket ? ']' : t == T::RightBrace ? '}' : 0;
  }

  // The token after the end of the block or function that opens at q;
  // matched tells whether its closing token was there.
  // Only the closing token of the innermost open block or function closes
  // it: a ")" inside braces, or a "}" inside parentheses, is a token of
  // the block like any other.
  static const CSSToken* skipBlock(const CSSToken* q, const CSSToken* stop,
                                   bool* matched = nullptr) {
    // The closers awaited, innermost last: a string, which holds the few
    // of a usual block without allocating.
    std::string closers;
    while (q != stop) {
      const T t = q->type;
      if (t == T::Function || t == T::LeftParen) {
        closers.push_back(')');
      } else if (t == T::LeftBracket) {
        closers.push_back(']');
      } else if (t == T::LeftBrace) {
        closers.push_back('}');
      } else if (!closers.empty() && closers.back() == closerOf(t)) {
        closers.pop_back();
      }
      ++q;
      if (closers.empty()) {
        if (matched) *matched = true;
        return q;
      }
    }
    if (matched) *matched = false;
    return stop;
  }

  // Moves to the next top-level semicolon (declarations) or to stop.
  static const CSSToken* skipTo(const CSSToken* q, const CSSToken* stop, bool semicolon) {
    while (q != stop) {
      if (semicolon && q->is(T::Semicolon)) return q;
      const T t = q->type;
      if (t == T::Function || t == T::LeftParen || t == T::LeftBracket || t == T::LeftBrace)
        q = skipBlock(q, stop);
      else
        ++q;
    }
    return q;
  }

  bool declaration(const CSSToken* begin, const CSSToken* end, StylePropertySet& set) {
    if (!begin->is(T::Ident)) return false;
    const String name = begin->text;
    const CSSToken* q = begin + 1;
    while (q != end && q->is(T::Whitespace)) ++q;
    if (q == end || !q->is(T::Colon)) return false;
    ++q;
    // "!important" at the end.
    const CSSToken* valueEnd = end;
    while (valueEnd != q && valueEnd[-1].is(T::Whitespace)) --valueEnd;
    bool important = false;
    if (valueEnd != q && valueEnd[-1].isIdent(u"important")) {
      const CSSToken* bang = valueEnd - 1;
      while (bang != q && bang[-1].is(T::Whitespace)) --bang;
      if (bang != q && bang[-1].isDelim('!')) {
        important = true;
        valueEnd = bang - 1;
      }
    }
    // A custom property keeps its value as written, to be substituted for
    // the var() references to it.
    if (name.size() > 2 && name[0] == '-' && name[1] == '-') {
      if (std::any_of(q, valueEnd,
                      [](const CSSToken& t) { return t.is(T::BadString) || t.is(T::BadUrl); }))
        return false;
      String value = writeCSSTokens(q, valueEnd);
      while (!value.empty() && value.front() == ' ') value.erase(value.begin());
      while (!value.empty() && value.back() == ' ') value.pop_back();
      set.setCustom({name, std::move(value), important});
      return true;
    }
    const CSSPropertyID id = cssPropertyID(name);
    const String lower = asciiLower(name);
    if (id == CSSPropertyInvalid) {
      // An SVG painting property is kept as written, for the pictures.
      if (!isSVGPaintingProperty(lower) || std::any_of(q, valueEnd, [](const CSSToken& t) {
            return t.is(T::BadString) || t.is(T::BadUrl);
          }))
        return false;
      // The value's own text (librsvg reads it), without the spaces round it.
      const CSSToken* last = valueEnd;
      while (last != q && last[-1].is(T::Whitespace)) --last;
      while (q != last && q->is(T::Whitespace)) ++q;
      if (q == last) return false;
      const size_t from = q->offset, to = last[-1].offset + last[-1].length;
      set.setSVG({lower, String(std::u16string_view(text_).substr(from, to - from)), important});
      return true;
    }
    std::vector<CSSProperty> parsed;
    const bool legacyCombine = lower == u"-webkit-text-combine" || lower == u"-epub-text-combine";
    if (legacyCombine ? !parseLegacyTextCombineValue(q, valueEnd, important, parsed)
                      : !parseCSSPropertyValue(id, q, valueEnd, important, context_, parsed))
      return false;
    for (CSSProperty& property : parsed) {
      if (property.id == CSSPropertyBackgroundImage || property.id == CSSPropertyListStyleImage ||
          property.id == CSSPropertyContent)
        resolveURLs(property.value);
      set.set(std::move(property));
    }
    return true;
  }

  // An image a sheet names is relative to the sheet, not to the document
  // that uses it: resolved here while the sheet's address is known.
  void resolveURLs(CSSValue& value) const {
    if (!contents_.baseURL().isValid()) return;
    if (value.kind == CSSValue::Url && !value.text.empty()) {
      const KURL url(contents_.baseURL(), toUTF8(value.text));
      if (url.isValid()) value.text = fromUTF8(url.string());
    }
    for (CSSValue& item : value.items) resolveURLs(item);
  }

  // The block that opens at p_ ("{"): its tokens, with p_ after its end.
  std::pair<const CSSToken*, const CSSToken*> block() {
    const CSSToken* open = p_;
    bool matched = false;
    p_ = skipBlock(p_, end_, &matched);
    if (!matched) {
      repair(u"block closed by the end of the sheet");
      return {open + 1, p_};
    }
    return {open + 1, p_ - 1};
  }

  std::unique_ptr<StyleRuleBase> qualifiedRule() {
    const CSSToken* preludeBegin = p_;
    while (p_ != end_ && !p_->is(T::LeftBrace)) {
      const T t = p_->type;
      if (t == T::Function || t == T::LeftParen || t == T::LeftBracket)
        p_ = skipBlock(p_, end_);
      else
        ++p_;
    }
    if (p_ == end_) {
      repair(u"rule without a block dropped");
      return nullptr;
    }
    const CSSToken* preludeEnd = p_;
    auto [blockBegin, blockEnd] = block();
    std::optional<SelectorList> selectors =
        parseSelectorList(preludeBegin, preludeEnd, contents_.namespaces());
    if (!selectors) {
      repair(u"rule with an invalid selector dropped: " + textOf(preludeBegin, preludeEnd));
      return nullptr;
    }
    auto properties = std::make_unique<StylePropertySet>();
    declarations(blockBegin, blockEnd, *properties);
    return std::make_unique<StyleRule>(std::move(*selectors), std::move(properties));
  }

  // An at-rule: its prelude to a semicolon or a block.
  // The address at q of an @import or @namespace: a string, a url token or
  // url() around a string. Moves q past it and the white space after it.
  static bool address(const CSSToken*& q, const CSSToken* e, String& out) {
    if (q == e) return false;
    if (q->is(T::String) || q->is(T::Url)) {
      out = q->text;
      ++q;
    } else if (q->is(T::Function) && equalIgnoringASCIICase(q->text, u"url")) {
      const CSSToken* t = q + 1;
      while (t != e && t->is(T::Whitespace)) ++t;
      if (t == e || !t->is(T::String)) return false;
      out = t->text;
      ++t;
      while (t != e && t->is(T::Whitespace)) ++t;
      if (t == e || !t->is(T::RightParen)) return false;
      q = t + 1;
    } else {
      return false;
    }
    while (q != e && q->is(T::Whitespace)) ++q;
    return true;
  }

  std::unique_ptr<StyleRuleBase> atRule(bool importsAllowed, bool topLevel) {
    const String name = asciiLower(p_->text);
    ++p_;
    const CSSToken* preludeBegin = p_;
    while (p_ != end_ && !p_->is(T::LeftBrace) && !p_->is(T::Semicolon)) {
      const T t = p_->type;
      if (t == T::Function || t == T::LeftParen || t == T::LeftBracket)
        p_ = skipBlock(p_, end_);
      else
        ++p_;
    }
    const CSSToken* preludeEnd = p_;
    const bool hasBlock = p_ != end_ && p_->is(T::LeftBrace);
    std::pair<const CSSToken*, const CSSToken*> body{p_, p_};
    if (hasBlock)
      body = block();
    else if (p_ != end_)
      ++p_;  // the semicolon
    const CSSToken* q = preludeBegin;
    while (q != preludeEnd && q->is(T::Whitespace)) ++q;
    const CSSToken* e = preludeEnd;
    while (e != q && e[-1].is(T::Whitespace)) --e;

    if (name == u"charset" && !hasBlock) return nullptr;
    if (name == u"import" && !hasBlock) {
      String href;
      if (!importsAllowed || !topLevel || !address(q, e, href)) {
        repair(u"misplaced or invalid @import dropped");
        return nullptr;
      }
      return std::make_unique<StyleRuleImport>(href, MediaQuerySet::parse(q, e));
    }
    if (name == u"namespace" && !hasBlock) {
      String prefix;
      if (q != e && q->is(T::Ident)) {
        prefix = q->text;
        ++q;
        while (q != e && q->is(T::Whitespace)) ++q;
      }
      String uri;
      if (!address(q, e, uri) || q != e || !importsAllowed) {
        repair(u"invalid @namespace dropped");
        return nullptr;
      }
      contents_.namespaces()[prefix] = uri;
      return std::make_unique<StyleRuleNamespace>(prefix, uri);
    }
    if (name == u"media" && hasBlock) {
      auto media = std::make_unique<StyleRuleMedia>(MediaQuerySet::parse(q, e));
      nested(body.first, body.second, media->childRules());
      return media;
    }
    if (name == u"supports" && hasBlock) {
      // Kept as a media rule when the condition holds, dropped otherwise.
      if (!supports(q, e)) return nullptr;
      auto media = std::make_unique<StyleRuleMedia>(MediaQuerySet::parse(u"all"));
      nested(body.first, body.second, media->childRules());
      return media;
    }
    if (name == u"font-face" && hasBlock && q == e) return fontFace(body.first, body.second);
    if (name == u"page" && hasBlock) {
      auto properties = std::make_unique<StylePropertySet>();
      declarations(body.first, body.second, *properties);
      return std::make_unique<StyleRulePage>(std::move(properties));
    }
    repair(u"unknown or invalid at-rule @" + name + u" dropped");
    return nullptr;
  }

  void nested(const CSSToken* begin, const CSSToken* stop,
              std::vector<std::unique_ptr<StyleRuleBase>>& into) {
    const CSSToken* savedP = p_;
    const CSSToken* savedEnd = end_;
    p_ = begin;
    end_ = stop;
    while (p_ != end_) {
      if (p_->is(T::Whitespace) || p_->is(T::CDO) || p_->is(T::CDC)) {
        ++p_;
        continue;
      }
      std::unique_ptr<StyleRuleBase> rule =
          p_->is(T::AtKeyword) ? atRule(false, false) : qualifiedRule();
      if (rule && rule->type() != StyleRuleBase::Namespace) into.push_back(std::move(rule));
    }
    p_ = savedP;
    end_ = savedEnd;
  }

  // @supports: "(prop: value)", "not", "and", "or" over such tests.
  bool supports(const CSSToken* q, const CSSToken* e) {
    bool result = true, first = true, negate = false;
    String op;
    while (q != e) {
      if (q->is(T::Whitespace)) {
        ++q;
        continue;
      }
      if (q->isIdent(u"not")) {
        negate = true;
        ++q;
        continue;
      }
      if (q->isIdent(u"and") || q->isIdent(u"or")) {
        op = asciiLower(q->text);
        ++q;
        continue;
      }
      if (!q->is(T::LeftParen)) return false;
      const CSSToken* close = skipBlock(q, e);
      const CSSToken* inner = q + 1;
      const CSSToken* innerEnd = close != q + 1 && close[-1].is(T::RightParen) ? close - 1 : close;
      StylePropertySet probe;
      const size_t repairsBefore = contents_.repairs().size();
      bool ok;
      const CSSToken* t = inner;
      while (t != innerEnd && t->is(T::Whitespace)) ++t;
      if (t != innerEnd && t->is(T::LeftParen))
        ok = supports(inner, innerEnd);
      else
        ok = declaration(t, innerEnd, probe);
      contents_.repairs().resize(repairsBefore);
      if (negate) ok = !ok;
      negate = false;
      result = first ? ok : op == u"or" ? (result || ok) : (result && ok);
      first = false;
      q = close;
    }
    return !first && result;
  }

  // The addresses of a src descriptor's url() items, in order, leaving out
  // those whose format() hint names a kind of font the engine cannot read
  // ("embedded-opentype", "svg"); none when an item is neither a url()
  // nor a local() name, or nothing is given.
  static std::optional<std::vector<String>> fontSources(const CSSToken* v, const CSSToken* q) {
    std::vector<String> sources;
    bool any = false;
    const CSSToken* t = v;
    auto skipSpace = [&] {
      while (t != q && t->is(T::Whitespace)) ++t;
    };
    // The string arguments of a function whose name token is at t, up to
    // its closing parenthesis; false when it holds anything else.
    auto strings = [&](std::vector<String>& out) {
      for (++t; t != q && !t->is(T::RightParen); ++t) {
        if (t->is(T::String) || t->is(T::Ident))
          out.push_back(t->text);
        else if (!t->is(T::Whitespace) && !t->is(T::Comma))
          return false;
      }
      if (t == q) return false;
      ++t;
      return true;
    };
    while (true) {
      skipSpace();
      if (t == q) {
        if (any) return std::nullopt;  // a comma with nothing after it
        break;
      }
      String url;
      bool isURL = false;
      if (t->is(T::Url)) {
        url = t->text, isURL = true, ++t;
      } else if (t->is(T::Function) && equalIgnoringASCIICase(t->text, u"url")) {
        std::vector<String> args;
        if (!strings(args) || args.size() != 1) return std::nullopt;
        url = args[0], isURL = true;
      } else if (t->is(T::Function) && equalIgnoringASCIICase(t->text, u"local")) {
        std::vector<String> args;
        if (!strings(args) || args.empty()) return std::nullopt;
      } else {
        return std::nullopt;
      }
      skipSpace();
      bool readable = true;
      if (isURL && t != q && t->is(T::Function) && equalIgnoringASCIICase(t->text, u"format")) {
        std::vector<String> formats;
        if (!strings(formats) || formats.empty()) return std::nullopt;
        readable = std::any_of(formats.begin(), formats.end(), [](const String& f) {
          for (std::u16string_view known : {u"woff", u"woff2", u"truetype", u"opentype"})
            if (equalIgnoringASCIICase(f, known)) return true;
          return false;
        });
        skipSpace();
      }
      if (isURL && readable) sources.push_back(url);
      any = true;
      if (t == q) break;
      if (!t->is(T::Comma)) return std::nullopt;
      ++t;
    }
    if (!any) return std::nullopt;
    return sources;
  }

  std::unique_ptr<StyleRuleBase> fontFace(const CSSToken* begin, const CSSToken* stop) {
    FontFaceDescriptors descriptors;
    const CSSToken* q = begin;
    // Re-tokenize unicode-range values: the default tokens split "U+30-3F".
    while (q != stop) {
      if (q->is(T::Whitespace) || q->is(T::Semicolon)) {
        ++q;
        continue;
      }
      const CSSToken* start = q;
      q = skipTo(q, stop, true);
      if (!start->is(T::Ident)) continue;
      const String name = asciiLower(start->text);
      const CSSToken* v = start + 1;
      while (v != q && v->is(T::Whitespace)) ++v;
      if (v == q || !v->is(T::Colon)) continue;
      ++v;
      // A bad string or URL makes the descriptor invalid, as it makes a
      // property declaration.
      if (std::any_of(v, q,
                      [](const CSSToken& t) { return t.is(T::BadString) || t.is(T::BadUrl); }))
        continue;
      String trimmed = writeCSSTokens(v, q);
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      if (name == u"font-family") {
        std::vector<CSSProperty> parsed;
        if (parseCSSPropertyValue(CSSPropertyFontFamily, v, q, false, context_, parsed) &&
            parsed[0].value.items.size() == 1)
          descriptors.family = parsed[0].value.items[0].text;
      } else if (name == u"src") {
        // A later src replaces an earlier one, when it reads.
        if (std::optional<std::vector<String>> sources = fontSources(v, q))
          descriptors.sources = std::move(*sources);
      } else if (name == u"unicode-range") {
        const size_t from = v->offset;
        const size_t to = q == v ? from : q[-1].offset + q[-1].length;
        std::vector<CSSToken> ranges =
            tokenizeCSS(std::u16string_view(text_).substr(from, to - from), true);
        for (const CSSToken& r : ranges)
          if (r.is(T::UnicodeRange) && r.rangeStart <= r.rangeEnd && r.rangeEnd <= 0x10FFFF)
            descriptors.unicodeRanges.push_back({r.rangeStart, r.rangeEnd});
      } else if (name == u"font-weight") {
        descriptors.weight = trimmed;
      } else if (name == u"font-style") {
        descriptors.style = trimmed;
      } else if (name == u"font-stretch") {
        descriptors.stretch = trimmed;
      }
      if (!descriptors.text.empty()) descriptors.text += u' ';
      descriptors.text += name + u": " + trimmed + u";";
    }
    return std::make_unique<StyleRuleFontFace>(std::move(descriptors));
  }

  const CSSToken* p_;
  const CSSToken* end_;
  const String& text_;
  StyleSheetContents& contents_;
  CSSParserContext context_;
};

String stripBOM(String text) {
  if (!text.empty() && text[0] == 0xFEFF) text.erase(text.begin());
  return text;
}

}  // namespace

void parseStyleSheet(std::u16string_view text, StyleSheetContents& contents, bool quirks,
                     bool userAgent) {
  String normalized;
  const std::vector<CSSToken> tokens = tokenizeCSS(text, false, &normalized);
  RuleParser(tokens, normalized, contents, quirks, userAgent).sheet();
}

std::unique_ptr<StyleRuleBase> parseRule(std::u16string_view text, StyleSheetContents& contents,
                                         bool quirks) {
  String normalized;
  const std::vector<CSSToken> tokens = tokenizeCSS(text, false, &normalized);
  return RuleParser(tokens, normalized, contents, quirks).single();
}

int StylePropertySet::parseDeclarations(std::u16string_view text, const CSSParserContext& context) {
  properties_.clear();
  svg_.clear();
  String normalized;
  const std::vector<CSSToken> tokens = tokenizeCSS(text, false, &normalized);
  StyleSheetContents scratch;
  RuleParser parser(tokens, normalized, scratch, context.quirks);
  return parser.declarations(tokens.data(), tokens.data() + tokens.size() - 1, *this);
}

bool StylePropertySet::setProperty(CSSPropertyID id, std::u16string_view value, bool important,
                                   const CSSParserContext& context) {
  const std::vector<CSSToken> tokens = tokenizeCSS(value);
  const CSSToken* begin = tokens.data();
  const CSSToken* end = tokens.data() + tokens.size() - 1;
  std::vector<CSSProperty> parsed;
  if (!parseCSSPropertyValue(id, begin, end, important, context, parsed)) return false;
  for (CSSProperty& property : parsed) set(std::move(property), true);
  return true;
}

String decodeStyleSheet(const std::string& bytes) {
  if (bytes.size() >= 2 && ((static_cast<unsigned char>(bytes[0]) == 0xFF &&
                             static_cast<unsigned char>(bytes[1]) == 0xFE) ||
                            (static_cast<unsigned char>(bytes[0]) == 0xFE &&
                             static_cast<unsigned char>(bytes[1]) == 0xFF))) {
    const bool little = static_cast<unsigned char>(bytes[0]) == 0xFF;
    String out;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const unsigned a = static_cast<unsigned char>(bytes[i]);
      const unsigned b = static_cast<unsigned char>(bytes[i + 1]);
      out.push_back(static_cast<UChar>(little ? (b << 8 | a) : (a << 8 | b)));
    }
    return out;
  }
  return stripBOM(fromUTF8(bytes));
}

MediaQuerySet MediaQuerySet::parse(std::u16string_view text) {
  const std::vector<CSSToken> tokens = tokenizeCSS(text);
  return parse(tokens.data(), tokens.data() + tokens.size() - 1);
}

namespace {

// A media length in px (em and rem of the 16 px default); false for
// another unit.
bool mediaLengthPx(const CSSToken& t, double& px) {
  if (t.is(T::Number)) return px = t.number, t.number == 0;
  if (!t.is(T::Dimension)) return false;
  const String unit = asciiLower(t.text);
  static const std::pair<std::u16string_view, double> kUnits[] = {
      {u"px", 1}, {u"em", 16}, {u"rem", 16}, {u"pt", 4.0 / 3}, {u"in", 96}, {u"cm", 96 / 2.54}};
  for (const auto& [name, factor] : kUnits)
    if (unit == name) return px = t.number * factor, true;
  return false;
}

// A range feature between the parentheses [q, end): "width >= 40em",
// "400px < height", "400px <= width <= 800px", as min-, max- and exact
// features of width and height; a strict bound moves by 1/64 px. False
// when the tokens are no such range.
bool readRangeFeature(const CSSToken* q, const CSSToken* end,
                      std::vector<MediaQuery::Feature>& out) {
  std::vector<const CSSToken*> parts;
  for (; q != end && !q->is(T::RightParen); ++q)
    if (!q->is(T::Whitespace)) parts.push_back(q);
  // The comparisons: "<", "<=", ">", ">=", "=" (two delimiters for two
  // characters).
  struct Piece {
    const CSSToken* token;
    String op;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < parts.size(); ++i) {
    const CSSToken& t = *parts[i];
    if (t.isDelim('<') || t.isDelim('>') || t.isDelim('=')) {
      String op(t.text);
      if (!t.isDelim('=') && i + 1 < parts.size() && parts[i + 1]->isDelim('=') &&
          parts[i + 1] == parts[i] + 1)
        op += u"=", ++i;
      pieces.push_back({nullptr, op});
    } else {
      pieces.push_back({&t, String()});
    }
  }
  if (pieces.size() != 3 && pieces.size() != 5) return false;
  for (size_t i = 0; i < pieces.size(); ++i)
    if ((i % 2 == 1) != !pieces[i].token) return false;
  const size_t nameAt = pieces[0].token->is(T::Ident) ? 0 : 2;
  if (!pieces[nameAt].token->is(T::Ident)) return false;
  const String name = asciiLower(pieces[nameAt].token->text);
  if (name != u"width" && name != u"height") return false;
  if (pieces.size() == 5 && nameAt != 2) return false;
  // One comparison: value op name, or name op value (turned around).
  auto add = [&](double px, String op, bool nameFirst) {
    if (nameFirst) {
      if (op.starts_with(u"<"))
        op[0] = '>';
      else if (op.starts_with(u">"))
        op[0] = '<';
    }
    // Here value OP name: "<" means name is larger.
    MediaQuery::Feature f;
    const double step = 1.0 / 64;
    if (op == u"=") {
      f.name = name, f.px = px;
    } else if (op == u"<" || op == u"<=") {
      f.name = u"min-" + name, f.px = op == u"<" ? px + step : px;
    } else if (op == u">" || op == u">=") {
      f.name = u"max-" + name, f.px = op == u">" ? px - step : px;
    } else {
      return false;
    }
    out.push_back(f);
    return true;
  };
  double px = 0;
  if (nameAt == 0) return mediaLengthPx(*pieces[2].token, px) && add(px, pieces[1].op, true);
  if (!mediaLengthPx(*pieces[0].token, px) || !add(px, pieces[1].op, false)) return false;
  if (pieces.size() == 3) return true;
  if (pieces[1].op.starts_with(u"=") || pieces[3].op.starts_with(u"=") ||
      pieces[1].op[0] != pieces[3].op[0])
    return false;
  // name op value: the second bound, turned around.
  return mediaLengthPx(*pieces[4].token, px) && add(px, pieces[3].op, true);
}

}  // namespace

namespace {

// Whether a query's parts follow the media query grammar: "not" or "only"
// before a media type, then "and" before each further feature; features
// joined by "and"; or "not" before one feature. Each part is one letter:
// n not, o only, a and, t a media type, f a parenthesised feature.
bool mediaQueryShapeValid(std::string_view parts) {
  if (parts == "nf") return true;
  size_t i = 0;
  if (i < parts.size() && (parts[i] == 'n' || parts[i] == 'o')) {
    ++i;
    if (i == parts.size() || parts[i] != 't') return false;
  }
  if (i == parts.size() || (parts[i] != 't' && parts[i] != 'f')) return false;
  for (++i; i < parts.size(); i += 2)
    if (parts.substr(i, 2) != "af") return false;
  return true;
}

// The screen's colours, as browsers answer for a screen: eight bits for each
// colour component, no colour map, not monochrome.
constexpr double kColorBits = 8;

// Features of a whole number without a unit.
bool isIntegerFeature(const String& name) {
  std::u16string_view n = name;
  if (n.starts_with(u"min-") || n.starts_with(u"max-")) n.remove_prefix(4);
  return n == u"color" || n == u"color-index" || n == u"monochrome";
}

bool integerFeatureHolds(const MediaQuery::Feature& f) {
  std::u16string_view n = f.name;
  const bool min = n.starts_with(u"min-"), max = n.starts_with(u"max-");
  if (min || max) n.remove_prefix(4);
  const double value = n == u"color" ? kColorBits : 0;
  if (min) return value >= f.px;
  if (max) return value <= f.px;
  return f.hasValue ? value == f.px : value != 0;
}

}  // namespace

MediaQuerySet MediaQuerySet::parse(const CSSToken* begin, const CSSToken* end) {
  MediaQuerySet set;
  MediaQuery query;
  bool any = false;
  std::string parts;
  // Where the query's text starts: a query that is not valid matches
  // nothing and reads "not all".
  size_t queryStart = 0;
  auto finish = [&]() {
    if (any && !mediaQueryShapeValid(parts)) query.valid = false;
    parts.clear();
    if (any && !query.valid) {
      set.text.resize(queryStart);
      set.text += u"not all";
    }
    if (any) set.queries.push_back(query);
    query = MediaQuery();
    any = false;
  };
  for (const CSSToken* t = begin; t != end; ++t) {
    switch (t->type) {
      case T::Whitespace:
        if (!set.text.empty() && set.text.back() != ' ') set.text += u' ';
        continue;
      case T::Comma:
        finish();
        while (!set.text.empty() && set.text.back() == ' ') set.text.pop_back();
        set.text += u", ";
        queryStart = set.text.size();
        continue;
      case T::Ident: {
        const String word = asciiLower(t->text);
        set.text += serializeIdentifier(word);
        any = true;
        if (word == u"not")
          query.negated = true;
        else if (word == u"only" || word == u"and") {
        } else
          query.type = word;
        parts += word == u"not" ? 'n' : word == u"only" ? 'o' : word == u"and" ? 'a' : 't';
        continue;
      }
      case T::LeftParen: {
        any = true;
        parts += 'f';
        std::vector<MediaQuery::Feature> range;
        if (readRangeFeature(t + 1, end, range)) {
          for (const MediaQuery::Feature& f : range) {
            if (&f != &range.front()) set.text += u" and ";
            set.text += u"(" + f.name + u": " + formatCSSNumber(f.px) + u"px)";
            query.features.push_back(f);
          }
          while (t != end && !t->is(T::RightParen)) ++t;
          if (t == end) --t;
          continue;
        }
        // (name: value) or (name)
        MediaQuery::Feature feature;
        const CSSToken* q = t + 1;
        while (q != end && q->is(T::Whitespace)) ++q;
        if (q == end || !q->is(T::Ident)) {
          query.valid = false;
        } else {
          feature.name = asciiLower(q->text);
          ++q;
          while (q != end && q->is(T::Whitespace)) ++q;
          if (q != end && q->is(T::Colon)) {
            ++q;
            feature.hasValue = true;
            while (q != end && q->is(T::Whitespace)) ++q;
            // A ratio ("16/9") or a resolution ("2dppx") keeps its text in
            // the keyword, its value in px (the ratio, dots per px).
            const CSSToken* slash = q + 1;
            while (slash != end && slash->is(T::Whitespace)) ++slash;
            const CSSToken* second = slash != end ? slash + 1 : end;
            while (second != end && second->is(T::Whitespace)) ++second;
            const bool ratio = q != end && q->is(T::Number) && slash != end &&
                               slash->isDelim('/') && second != end && second->is(T::Number);
            const String unit = q != end && q->is(T::Dimension) ? asciiLower(q->text) : String();
            const bool resolution =
                unit == u"dppx" || unit == u"x" || unit == u"dpi" || unit == u"dpcm";
            if (ratio) {
              feature.px = second->number > 0 ? q->number / second->number : 0;
              feature.keyword = formatCSSNumber(q->number) + u"/" + formatCSSNumber(second->number);
            } else if (resolution) {
              feature.px = unit == u"dpi"    ? q->number / 96
                           : unit == u"dpcm" ? q->number * 2.54 / 96
                                             : q->number;
              feature.keyword = formatCSSNumber(q->number) + unit;
            } else if (q != end && q->is(T::Dimension)) {
              double px = q->number;
              if (!mediaLengthPx(*q, px) || isIntegerFeature(feature.name)) query.valid = false;
              feature.px = px;
            } else if (q != end && q->is(T::Number)) {
              feature.px = q->number;
            } else if (q != end && q->is(T::Ident)) {
              feature.keyword = asciiLower(q->text);
            }
          }
        }
        set.text += u"(" + feature.name;
        if (!feature.keyword.empty())
          set.text += u": " + feature.keyword;
        else if (isIntegerFeature(feature.name))
          set.text += feature.hasValue ? u": " + formatCSSNumber(feature.px) : String();
        else if (feature.px || feature.name.rfind(u"min-", 0) == 0 ||
                 feature.name.rfind(u"max-", 0) == 0)
          set.text += u": " + formatCSSNumber(feature.px) + u"px";
        set.text += u")";
        query.features.push_back(feature);
        while (t != end && !t->is(T::RightParen)) ++t;
        if (t == end) --t;
        continue;
      }
      default:
        // A string, a number or any other token: no media query.
        query.valid = false;
        any = true;
        continue;
    }
  }
  finish();
  while (!set.text.empty() && set.text.back() == ' ') set.text.pop_back();
  return set;
}

bool MediaQuerySet::matches(int width, int height) const {
  if (queries.empty()) return true;
  for (const MediaQuery& q : queries) {
    if (!q.valid) continue;
    bool ok = q.type == u"all" || q.type == u"screen";
    for (const MediaQuery::Feature& f : q.features) {
      if (!ok) break;
      if (f.name == u"min-width")
        ok = width >= f.px;
      else if (f.name == u"max-width")
        ok = width <= f.px;
      else if (f.name == u"min-height")
        ok = height >= f.px;
      else if (f.name == u"max-height")
        ok = height <= f.px;
      else if (f.name == u"width")
        ok = width == f.px;
      else if (f.name == u"height")
        ok = height == f.px;
      else if (f.name == u"orientation")
        ok = f.keyword == (height >= width ? u"portrait" : u"landscape");
      else if (f.name.find(u"aspect-ratio") != String::npos) {
        // The view's width over its height against the ratio.
        const double view = height > 0 ? double(width) / height : 0;
        const bool min = f.name.rfind(u"min-", 0) == 0, max = f.name.rfind(u"max-", 0) == 0;
        ok = f.px > 0 && (min ? view >= f.px : max ? view <= f.px : view == f.px);
      } else if (f.name.find(u"resolution") != String::npos ||
                 f.name.find(u"device-pixel-ratio") != String::npos) {
        // One dot per pixel.
        const std::u16string_view n =
            f.name.rfind(u"-webkit-", 0) == 0 ? std::u16string_view(f.name).substr(8) : f.name;
        const bool min = n.starts_with(u"min-"), max = n.starts_with(u"max-");
        ok = min ? 1 >= f.px : max ? 1 <= f.px : f.px == 1;
      } else if (f.name == u"min-device-height")
        ok = height >= f.px;
      else if (f.name == u"max-device-height")
        ok = height <= f.px;
      else if (isIntegerFeature(f.name))
        ok = integerFeatureHolds(f);
      else if (f.name == u"min-device-width")
        ok = width >= f.px;
      else if (f.name == u"max-device-width")
        ok = width <= f.px;
      else
        ok = false;
    }
    if (q.negated) ok = !ok;
    if (ok) return true;
  }
  return false;
}

}  // namespace WebCore
