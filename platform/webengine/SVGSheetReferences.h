// The url(#id) references that an SVG picture's style sheets declare, each
// with the elements its rule may match: any element, or only those of one
// class or id (the key of the last compound of its selector). Class and
// id keys are matched without case, which matches more rather than fewer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace WebCore {

// The ids that the url(#id) references of a CSS value or sheet name.
template <typename Char>
void urlIds(std::basic_string_view<Char> value, std::vector<std::basic_string<Char>>& ids) {
  auto lower = [](Char c) { return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c; };
  for (size_t at = 0; at + 4 <= value.size(); ++at) {
    if (lower(value[at]) != 'u' || lower(value[at + 1]) != 'r' || lower(value[at + 2]) != 'l' ||
        value[at + 3] != '(')
      continue;
    size_t i = at + 4;
    while (i < value.size() && (value[i] == ' ' || value[i] == '"' || value[i] == '\'')) ++i;
    if (i >= value.size() || value[i] != '#') continue;
    const size_t from = ++i;
    while (i < value.size() && value[i] != ')' && value[i] != '"' && value[i] != '\'' &&
           value[i] != ' ')
      ++i;
    if (i > from) ids.emplace_back(value.substr(from, i - from));
  }
}

class SVGSheetReferences {
 public:
  // Takes the rules of a style sheet (UTF-8).
  void addStyleSheet(std::string_view css);

  // Adds the ids that rules may give an element with this class attribute
  // and id (UTF-8).
  void idsFor(std::string_view classes, std::string_view id, std::vector<std::string>& ids) const;

 private:
  void addRule(std::string_view selectors, std::string_view declarations);

  struct Rule {
    enum Kind { Any, Class, Id } kind;
    std::string key;  // lower case
    std::vector<std::string> ids;
  };
  std::vector<Rule> rules_;
};

}  // namespace WebCore
