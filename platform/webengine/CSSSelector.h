// Selectors: the parsed form of a selector list, its specificity and its
// text.
//
// A complex selector is a chain of compound selectors read right to left:
// compounds[0] is the subject (the rightmost compound), and each compound
// names how it relates to the next one to its left.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/webengine/CSSTokenizer.h"

namespace WebCore {

// The scrollbar parts are those of a box that scrolls: its bars' size
// (::-webkit-scrollbar), and the track and thumb of each bar.
enum class PseudoId : unsigned char {
  None,
  Before,
  After,
  FirstLine,
  FirstLetter,
  Scrollbar,
  ScrollbarTrackVertical,
  ScrollbarTrackHorizontal,
  ScrollbarThumbVertical,
  ScrollbarThumbHorizontal,
  Marker,
};
constexpr int kPseudoIdCount = 11;

struct ComplexSelector;

struct SimpleSelector {
  enum Match : unsigned char {
    Universal,
    Tag,
    Id,
    Class,
    AttributeExists,
    AttributeExact,    // [a=v]
    AttributeList,     // [a~=v]
    AttributeHyphen,   // [a|=v]
    AttributeBegin,    // [a^=v]
    AttributeEnd,      // [a$=v]
    AttributeContain,  // [a*=v]
    PseudoClass,
    PseudoElement,
  };
  enum Pseudo : unsigned char {
    NoPseudo,
    FirstChild,
    LastChild,
    OnlyChild,
    FirstOfType,
    LastOfType,
    OnlyOfType,
    NthChild,
    NthLastChild,
    NthOfType,
    NthLastOfType,
    Not,
    Is,     // :is()
    Where,  // :where(): :is() without specificity
    Any,    // :-webkit-any(): compound selectors only, not forgiving, one pseudo-class
    Root,
    Empty,
    Link,
    AnyLink,
    Visited,
    Hover,
    Active,
    Focus,
    Lang,
    Checked,
    Disabled,
    Enabled,
    Target,
  };

  Match match = Universal;
  Pseudo pseudo = NoPseudo;
  PseudoId pseudoElement = PseudoId::None;
  // Tag: the local name (lower case for HTML matching); Id, Class: the
  // name; attributes: the value. Lang: the language range.
  String value;
  String attribute;  // attribute name, lower case
  // Namespace of a type or attribute selector: nullopt for any ("*|" or
  // no prefix on attributes), an empty string for none ("|x").
  std::optional<String> ns;
  bool caseInsensitive = false;  // [a=v i]
  int nthA = 0, nthB = 0;
  // The arguments of :not(), :is(), :where(); the S of :nth-child(An+B of S).
  std::vector<ComplexSelector> negations;
};

struct CompoundSelector {
  enum Relation : unsigned char { None, Descendant, Child, Adjacent, Sibling };
  std::vector<SimpleSelector> simples;
  // How this compound relates to the compound on its left (None for the
  // leftmost one).
  Relation relation = None;
};

struct ComplexSelector {
  std::vector<CompoundSelector> compounds;  // right to left
  PseudoId pseudoElement = PseudoId::None;
  unsigned specificity = 0;  // a << 16 | b << 8 | c
};

using SelectorList = std::vector<ComplexSelector>;

// Namespace prefixes declared by @namespace ("" for the default one).
using NamespaceMap = std::map<String, String>;

// Parses tokens as a selector list; nullopt when any selector in it is
// invalid (the whole rule is then dropped).
std::optional<SelectorList> parseSelectorList(const CSSToken* begin, const CSSToken* end,
                                              const NamespaceMap& namespaces);
std::optional<SelectorList> parseSelectorText(std::u16string_view text,
                                              const NamespaceMap& namespaces = {});

// The selector list's text as the style objects write it back.
String selectorListText(const SelectorList& list);

}  // namespace WebCore
