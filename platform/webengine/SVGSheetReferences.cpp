/*
 * Collects the ids that SVG content refers to as "#id", from CSS values, from href attributes and
 * from style sheets. Sheets are added first: each block naming such ids is reduced to one rule per
 * selector, keyed by a single id or class of the selector's last compound. A later lookup by an
 * element's classes and id appends the ids of the rules that match. Since the rest of the selector
 * is ignored, a rule can match more elements than CSS would. Results are appended without removing
 * duplicates.
 */
#include "platform/webengine/SVGSheetReferences.h"

#include "platform/webengine/Element.h"

namespace WebCore {

namespace {

// The nesting of brackets, parentheses and functions after a token.
int nestingAfter(const CSSToken& token, int nesting) {
  if (token.is(CSSTokenType::LeftBracket) || token.is(CSSTokenType::LeftParen) ||
      token.is(CSSTokenType::Function))
    return nesting + 1;
  if ((token.is(CSSTokenType::RightBracket) || token.is(CSSTokenType::RightParen)) && nesting > 0)
    return nesting - 1;
  return nesting;
}

bool isCombinator(const CSSToken& token) {
  return token.is(CSSTokenType::Whitespace) || token.isDelim(u'>') || token.isDelim(u'+') ||
         token.isDelim(u'~');
}

}  // namespace

void urlIds(const CSSToken* begin, const CSSToken* end, std::vector<String>& ids) {
  for (const CSSToken* token = begin; token != end; ++token) {
    const String* url = nullptr;
    if (token->is(CSSTokenType::Url)) {
      url = &token->text;
    } else if (token->is(CSSTokenType::Function) && equalIgnoringASCIICase(token->text, u"url")) {
      // A quoted url("#a") arrives as a function token followed by a string, unlike the unquoted
      // url(#a), which is one token.
      const CSSToken* next = token + 1;
      while (next != end && next->is(CSSTokenType::Whitespace)) ++next;
      if (next != end && next->is(CSSTokenType::String)) url = &next->text;
    }
    // Only references within the same document count: "other.svg#a" does not begin with '#', and a
    // bare "#" names nothing.
    if (url && url->size() >= 2 && (*url)[0] == u'#') ids.push_back(url->substr(1));
  }
}

void urlIds(std::u16string_view css, std::vector<String>& ids) {
  if (css.empty()) return;
  const std::vector<CSSToken> tokens = tokenizeCSS(css);
  urlIds(tokens.data(), tokens.data() + tokens.size(), ids);
}

void hrefIds(const Element& element, std::vector<String>& ids) {
  for (const char16_t* attribute : {u"href", u"xlink:href"}) {
    const String href = element.getAttribute(attribute);
    if (href.size() >= 2 && href[0] == u'#') ids.push_back(href.substr(1));
  }
}

// Each value is tokenized as CSS, so fill="url(#a)" and style="fill:url(#a)" both give "a".
void urlAttributeIds(const Element& element, std::vector<String>& ids) {
  for (const char16_t* attribute :
       {u"fill", u"stroke", u"clip-path", u"mask", u"filter", u"marker-start", u"marker-mid",
        u"marker-end", u"marker", u"style"})
    if (element.hasAttribute(attribute))
      urlIds(std::u16string_view(element.getAttribute(attribute)), ids);
}

// Splits the sheet at braces, with start marking where the current selector begins. In "@media
// print{.a{fill:url(#g)}}" the first brace meets another brace before any closing one, so it only
// moves start to ".a"; the inner block then yields the rule .a with g. At-rule conditions are not
// evaluated.
void SVGSheetReferences::addStyleSheet(std::string_view css) {
  const std::vector<CSSToken> tokens = tokenizeCSS(fromUTF8(css));
  const CSSToken* const all = tokens.data();
  const size_t count = tokens.size();
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    if (all[i].is(CSSTokenType::Semicolon) || all[i].is(CSSTokenType::RightBrace)) {
      start = i + 1;  // the end of a block, or of an at-rule without one
    } else if (all[i].is(CSSTokenType::LeftBrace)) {
      size_t close = i + 1;
      // An unclosed last block runs to the end of the tokens and is still read.
      while (close < count && !all[close].is(CSSTokenType::LeftBrace) &&
             !all[close].is(CSSTokenType::RightBrace))
        ++close;
      if (close < count && all[close].is(CSSTokenType::LeftBrace)) {
        start = i + 1;  // an at-rule's block: its rules follow
        continue;
      }
      std::vector<String> ids;
      urlIds(all + i + 1, all + close, ids);
      // Rules without ids are dropped, as they could add nothing to a lookup.
      if (!ids.empty()) addRule(all + start, all + i, ids);
      // Continues after the closing brace, so semicolons inside the block are not taken for rule
      // ends.
      i = close;
      start = close + 1;
    }
  }
}

void SVGSheetReferences::addRule(const CSSToken* selectors, const CSSToken* selectorsEnd,
                                 const std::vector<String>& ids) {
  std::vector<std::string> names;
  for (const String& id : ids) names.push_back(toUTF8(id));
  for (const CSSToken* from = selectors;;) {
    const CSSToken* comma = from;
    for (int nesting = 0; comma != selectorsEnd; ++comma) {
      // The comma in ":is(.a, .b)" is nested and does not split the selector.
      if (nesting == 0 && comma->is(CSSTokenType::Comma)) break;
      nesting = nestingAfter(*comma, nesting);
    }
    // The last compound: what follows the selector's last combinator
    // outside brackets and parentheses.
    const CSSToken* end = comma;
    while (end != from && (end - 1)->is(CSSTokenType::Whitespace)) --end;
    // For "g > .a" this moves past the space, the '>' and the second space, ending at ".a".
    // Trailing whitespace had to be trimmed first, or it would leave an empty compound.
    const CSSToken* compound = from;
    int nesting = 0;
    for (const CSSToken* token = from; token != end; ++token) {
      nesting = nestingAfter(*token, nesting);
      if (nesting == 0 && isCombinator(*token)) compound = token + 1;
    }
    // Any stays when the compound shows no id or class, as for "rect" or "*", and matches every
    // element.
    Rule rule{Rule::Any, {}, names};
    nesting = 0;
    for (const CSSToken* token = compound; token != end; ++token) {
      nesting = nestingAfter(*token, nesting);
      // Names inside parentheses are no key: for "rect:not(.a)", the class a would select just the
      // elements the selector excludes.
      if (nesting > 0) continue;
      if (token->is(CSSTokenType::Hash)) {
        // The first id or class in token order wins, so ".a#b" is keyed by class a. Keys are
        // lowercased here and the element's names in idsFor; both sides must stay the same.
        rule.kind = Rule::Id, rule.key = asciiLower(token->text);
        break;
      }
      if (token->isDelim(u'.') && token + 1 != end && (token + 1)->is(CSSTokenType::Ident)) {
        rule.kind = Rule::Class, rule.key = asciiLower((token + 1)->text);
        break;
      }
    }
    rules_.push_back(std::move(rule));
    if (comma == selectorsEnd) break;
    from = comma + 1;
  }
}

void SVGSheetReferences::idsFor(std::string_view classes, std::string_view id,
                                std::vector<std::string>& ids) const {
  if (rules_.empty()) return;
  const String ownId = asciiLower(fromUTF8(id));
  std::vector<String> ownClasses;
  const String all = asciiLower(fromUTF8(classes));
  for (size_t i = 0; i < all.size();) {
    auto space = [&](size_t at) {
      return all[at] == u' ' || all[at] == u'\t' || all[at] == u'\n' || all[at] == u'\r' ||
             all[at] == u'\f';
    };
    while (i < all.size() && space(i)) ++i;
    size_t end = i;
    while (end < all.size() && !space(end)) ++end;
    // Trailing whitespace leaves an empty range, which is no class.
    if (end > i) ownClasses.push_back(all.substr(i, end - i));
    i = end;
  }
  // There is no cascade: each matching rule adds its ids in sheet order, even if another rule
  // would override its declaration.
  for (const Rule& rule : rules_) {
    bool matches = rule.kind == Rule::Any;
    if (rule.kind == Rule::Id) matches = rule.key == ownId;
    if (rule.kind == Rule::Class)
      for (const String& name : ownClasses) matches = matches || name == rule.key;
    if (matches) ids.insert(ids.end(), rule.ids.begin(), rule.ids.end());
  }
}

}  // namespace WebCore
