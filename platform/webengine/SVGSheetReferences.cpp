#include "platform/webengine/SVGSheetReferences.h"

#include "platform/webengine/SVGFontSizeBound.h"

namespace WebCore {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The nesting of brackets and parentheses after c.
int nestingAfter(char c, int nesting) {
  if (c == '[' || c == '(') return nesting + 1;
  if ((c == ']' || c == ')') && nesting > 0) return nesting - 1;
  return nesting;
}

// The last compound of a selector: what follows its last combinator
// outside brackets and parentheses.
std::string_view lastCompound(std::string_view selector) {
  int nesting = 0;
  size_t from = 0;
  for (size_t i = 0; i < selector.size(); ++i) {
    const char c = selector[i];
    nesting = nestingAfter(c, nesting);
    if (nesting == 0 && (isCSSSpace(c) || c == '>' || c == '+' || c == '~')) from = i + 1;
  }
  return selector.substr(from);
}

}  // namespace

void SVGSheetReferences::addStyleSheet(std::string_view css) {
  const std::string plain = svgPlainCSS(css, false);
  const std::string_view text(plain);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '}' || text[i] == ';') {
      start = i + 1;  // the end of a block, or of an at-rule without one
    } else if (text[i] == '{') {
      const size_t close = text.find_first_of("{}", i + 1);
      if (close != std::string_view::npos && text[close] == '{') {
        start = i + 1;  // an at-rule's block: its rules follow
        continue;
      }
      const size_t end = close == std::string_view::npos ? text.size() : close;
      addRule(text.substr(start, i - start), text.substr(i + 1, end - i - 1));
      i = end;
      start = end + 1;
    }
  }
}

void SVGSheetReferences::addRule(std::string_view selectors, std::string_view declarations) {
  std::vector<std::string> ids;
  urlIds(declarations, ids);
  if (ids.empty()) return;
  size_t from = 0;
  while (from <= selectors.size()) {
    size_t comma = selectors.find(',', from);
    if (comma == std::string_view::npos) comma = selectors.size();
    std::string_view selector = selectors.substr(from, comma - from);
    while (!selector.empty() && isCSSSpace(selector.back())) selector.remove_suffix(1);
    const std::string_view compound = lastCompound(selector);
    Rule rule{Rule::Any, {}, ids};
    int nesting = 0;
    for (size_t i = 0; i < compound.size(); ++i) {
      const char c = compound[i];
      nesting = nestingAfter(c, nesting);
      if (nesting > 0 || (c != '.' && c != '#')) continue;
      size_t end = i + 1;
      while (end < compound.size() && isCSSNameChar(compound[end])) ++end;
      if (end == i + 1) continue;
      rule.kind = c == '.' ? Rule::Class : Rule::Id;
      rule.key = lowered(compound.substr(i + 1, end - i - 1));
      break;
    }
    rules_.push_back(std::move(rule));
    from = comma + 1;
  }
}

void SVGSheetReferences::idsFor(std::string_view classes, std::string_view id,
                                std::vector<std::string>& ids) const {
  if (rules_.empty()) return;
  const std::string ownId = lowered(id);
  std::vector<std::string> ownClasses;
  for (size_t i = 0; i < classes.size();) {
    while (i < classes.size() && isCSSSpace(classes[i])) ++i;
    size_t end = i;
    while (end < classes.size() && !isCSSSpace(classes[end])) ++end;
    if (end > i) ownClasses.push_back(lowered(classes.substr(i, end - i)));
    i = end;
  }
  for (const Rule& rule : rules_) {
    bool matches = rule.kind == Rule::Any;
    if (rule.kind == Rule::Id) matches = rule.key == ownId;
    if (rule.kind == Rule::Class)
      for (const std::string& name : ownClasses) matches = matches || name == rule.key;
    if (matches) ids.insert(ids.end(), rule.ids.begin(), rule.ids.end());
  }
}

}  // namespace WebCore
