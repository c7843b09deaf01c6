// The url(#id) references that an SVG picture's style sheets declare, each
// with the elements its rule may match: any element, or only those of one
// class or id (the key of the last compound of its selector). Class and
// id keys are matched without case, which matches more rather than fewer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/CSSTokenizer.h"

namespace WebCore {

class Element;

// Adds the ids that the url(#id) references among CSS tokens name.
void urlIds(const CSSToken* begin, const CSSToken* end, std::vector<String>& ids);
// The same of a CSS text (a property's value, or declarations).
void urlIds(std::u16string_view css, std::vector<String>& ids);

// Adds the ids that an SVG element's href and xlink:href name ("#id").
void hrefIds(const Element& element, std::vector<String>& ids);
// Adds the ids that the url(#id) references of an SVG element's attributes
// name (its paint, clip path, mask, filter and markers, and its style).
void urlAttributeIds(const Element& element, std::vector<String>& ids);

class SVGSheetReferences {
 public:
  // Takes the rules of a style sheet (UTF-8).
  void addStyleSheet(std::string_view css);

  // Adds the ids that rules may give an element with this class attribute
  // and id (UTF-8).
  void idsFor(std::string_view classes, std::string_view id, std::vector<std::string>& ids) const;

 private:
  void addRule(const CSSToken* selectors, const CSSToken* selectorsEnd,
               const std::vector<String>& ids);

  struct Rule {
    enum Kind { Any, Class, Id } kind;
    String key;  // in lower case
    std::vector<std::string> ids;
  };
  std::vector<Rule> rules_;
};

}  // namespace WebCore
