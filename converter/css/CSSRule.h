// The rule model of the CSS engine: a rule with its kept selectors and its
// declarations, owned by the engine (or the parse cache) that parsed it.
//
// Precedence of declarations, wherever they are sorted: a stable sort,
// ascending, by (1) important (declarations without !important first),
// (2) specificity, (3) order; the last declaration of a property wins.
// Specificity of a matched selector: 100 for an id part, 10 for a class
// part, 1 for an element part.
//
// Thread safety: a rule belongs to one engine and one thread.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Foundation/Storage.h"
#include "Unicode/String.h"

class CSSParser;

// One kept selector; an empty part is a wildcard when matching.
struct CSSSelector {
  String element;
  String class_name;
  String id;
  String pseudo_class;
};

struct CSSDeclaration {
  String property;
  String value;
  // Written when the rule matches an element.
  uint32_t specificity = 0;
  // The engine's declaration counter when the declaration was read.
  uint32_t order = 0;
  bool important = false;
};

class CSSRule : public Error {
 public:
  explicit CSSRule(CSSParser* owner = nullptr) : owner_(owner) {}
  CSSRule(const CSSRule& other);
  CSSRule& operator=(const CSSRule& other);
  CSSRule& operator=(CSSRule&& other) noexcept;

  // Adds the selector the text describes; the class part of the added
  // selector, or an empty String when nothing was added.
  String add_selector(const String& selector_text);
  void add_declaration(const String& property, const String& value, int32_t order);
  // True when a selector of the rule matches the element's keys.
  bool matches(const String& element, const String& class_name, const String& id,
               const String& pseudo_class) const;
  // True when a selector names this element (ASCII case ignored).
  bool has_element_selector(const String& element) const;

  Storage_d<CSSSelector>& selectors() { return selectors_; }
  Storage_d<CSSDeclaration>& declarations() { return declarations_; }
  // The engine that parsed the rule (through which its selector
  // transformer is reached).
  CSSParser* owner() const { return owner_; }

 private:
  Storage_d<CSSSelector> selectors_;
  Storage_d<CSSDeclaration> declarations_;
  CSSParser* owner_ = nullptr;
};
