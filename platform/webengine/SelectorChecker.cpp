// Selector matching, right to left over the element's ancestors and
// preceding siblings.
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/StyleResolver.h"

namespace WebCore {

namespace {

const char16_t kXHTML[] = u"http://www.w3.org/1999/xhtml";
const char16_t kSVG[] = u"http://www.w3.org/2000/svg";
const char16_t kMathML[] = u"http://www.w3.org/1998/Math/MathML";

// Any namespace other than SVG or MathML reads as XHTML here, so a selector bound to the XHTML URI
// also accepts elements of kinds the switch doesn't name.
std::u16string_view namespaceURI(const Element& element) {
  switch (element.elementNamespace()) {
    case Namespace::SVG:
      return kSVG;
    case Namespace::MathML:
      return kMathML;
    default:
      return kXHTML;
  }
}

const Element* parentElement(const Element& element) {
  return toElement(element.parentNode());
}
// Steps over text and other non-element nodes, so "a<br>text<b>" makes br the previous element of
// b. The sibling combinators and the position counts all rely on this.
const Element* previousElement(const Element& element) {
  for (Node* n = element.previousSibling(); n; n = n->previousSibling())
    if (n->isElementNode()) return static_cast<const Element*>(n);
  return nullptr;
}
const Element* nextElement(const Element& element) {
  for (Node* n = element.nextSibling(); n; n = n->nextSibling())
    if (n->isElementNode()) return static_cast<const Element*>(n);
  return nullptr;
}

// The local name is compared exactly and the namespace must agree too, so an SVG a and an HTML a
// count as different types.
bool sameType(const Element& a, const Element& b) {
  return a.localName() == b.localName() && a.elementNamespace() == b.elementNamespace();
}

// Whether position equals a * n + b for some n of 0 or more. For 2n+1 at position 5, 5 - 1 = 4
// divides by 2 and gives 2, a match. For -n+3 at position 5, 2 / -1 = -2 is negative, so it fails,
// while position 2 gives -1 / -1 = 1 and matches.
bool nthMatches(int a, int b, int position) {
  // Handled apart because the remainder and division below are undefined for a divisor of zero.
  if (a == 0) return position == b;
  const int n = position - b;
  return n % a == 0 && n / a >= 0;
}

// The 1-based position among the siblings that count.
int position(const Element& element, bool fromEnd, bool ofType) {
  // Starts at 1 for the element itself. Each call walks the siblings on one side, so its cost
  // grows with their number.
  int count = 1;
  for (const Element* e = fromEnd ? nextElement(element) : previousElement(element); e;
       e = fromEnd ? nextElement(*e) : previousElement(*e))
    if (!ofType || sameType(*e, element)) ++count;
  return count;
}

// Looks for word as a whole item of a whitespace-separated list: "note" is in "big note" but not
// in "notebook". A word that itself holds whitespace can't match, as items are cut at whitespace.
bool containsWord(std::u16string_view list, std::u16string_view word, bool folded) {
  // A list ending in whitespace yields one empty item at its end, which would otherwise equal an
  // empty word.
  if (word.empty()) return false;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' ||
                               list[i] == '\r' || list[i] == '\f'))
      ++i;
    size_t end = i;
    while (end < list.size() && !(list[end] == ' ' || list[end] == '\t' || list[end] == '\n' ||
                                  list[end] == '\r' || list[end] == '\f'))
      ++end;
    const std::u16string_view item = list.substr(i, end - i);
    if (folded ? equalIgnoringASCIICase(item, word) : item == word) return true;
    // The next round starts on the separator or at the end of the list. An item is empty only at
    // the end, so the loop always moves forward.
    i = end;
  }
  return false;
}

// HTML attribute values whose case does not matter (for [a=v]).
bool caseInsensitiveAttribute(std::u16string_view name) {
  static const std::u16string_view names[] = {
      u"align",     u"charset",  u"checked", u"clear", u"color",    u"compact", u"dir",
      u"direction", u"disabled", u"face",    u"frame", u"hreflang", u"lang",    u"media",
      u"nowrap",    u"rel",      u"rules",   u"scope", u"shape",    u"type",    u"valign"};
  for (std::u16string_view n : names)
    if (n == name) return true;
  return false;
}

bool attributeMatches(const SimpleSelector& s, const Element& element) {
  if (s.ns && !s.ns->empty()) return false;  // no attribute of books carries a namespace
  const Attribute* found = nullptr;
  for (const Attribute& attribute : element.attributes())
    if (element.isHTMLElement() ? equalIgnoringASCIICase(attribute.name, s.attribute)
                                : attribute.name == s.attribute) {
      found = &attribute;
      break;
    }
  if (!found) return false;
  if (s.match == SimpleSelector::AttributeExists) return true;
  // Folding comes from the selector's own flag on any element, or from the attribute's name on
  // HTML elements only. It then governs every value comparison below.
  const bool folded =
      s.caseInsensitive || (element.isHTMLElement() && caseInsensitiveAttribute(s.attribute));
  const std::u16string_view value = found->value;
  const std::u16string_view want = s.value;
  auto eq = [&](std::u16string_view a, std::u16string_view b) {
    return folded ? equalIgnoringASCIICase(a, b) : a == b;
  };
  switch (s.match) {
    case SimpleSelector::AttributeExact:
      return eq(value, want);
    case SimpleSelector::AttributeList:
      return containsWord(value, want, folded);
    case SimpleSelector::AttributeHyphen:
      // With want "en", the values "en" and "en-GB" match but "english" does not, its third unit
      // being 'g'. The size test comes first to keep the index in range.
      return eq(value, want) || (value.size() > want.size() && value[want.size()] == '-' &&
                                 eq(value.substr(0, want.size()), want));
    case SimpleSelector::AttributeBegin:
      // An empty want would equal the empty prefix of any value, so it is refused first; the same
      // holds for the end and contain forms.
      return !want.empty() && value.size() >= want.size() && eq(value.substr(0, want.size()), want);
    case SimpleSelector::AttributeEnd:
      // The size test must precede the subtraction below, which is unsigned and would wrap round
      // for a value shorter than want.
      return !want.empty() && value.size() >= want.size() &&
             eq(value.substr(value.size() - want.size()), want);
    case SimpleSelector::AttributeContain: {
      if (want.empty()) return false;
      if (!folded) return value.find(want) != std::u16string_view::npos;
      return asciiLower(value).find(asciiLower(want)) != String::npos;
    }
    default:
      return false;
  }
}

// Goes back through StyleResolver::matches, so the inner selectors may have combinators and nested
// lists of their own. An empty list matches nothing, and an inner selector naming a pseudo-element
// fails.
bool matchesAny(const std::vector<ComplexSelector>& list, const Element& element) {
  for (const ComplexSelector& inner : list)
    if (StyleResolver::matches(inner, element, PseudoId::None)) return true;
  return false;
}

// Ids and class names match in any ASCII case in a quirks mode page.
bool inQuirksMode(const Element& element) {
  return element.document() && element.document()->inQuirksMode();
}

bool isLink(const Element& element) {
  return (element.hasTagName(u"a") || element.hasTagName(u"area")) && element.hasAttribute(u"href");
}

// Tests one condition on one element. The first switch settles names, ids, classes and attributes;
// only pseudo-classes go on to the second.
bool simpleMatches(const SimpleSelector& s, const Element& element) {
  switch (s.match) {
    case SimpleSelector::Universal:
      // A selector without a namespace accepts elements of any namespace.
      return !s.ns || *s.ns == namespaceURI(element);
    case SimpleSelector::Tag:
      if (s.ns && *s.ns != namespaceURI(element)) return false;
      return element.isHTMLElement() ? equalIgnoringASCIICase(element.localName(), s.value)
                                     : element.localName() == s.value;
    case SimpleSelector::Id:
      if (!element.hasAttribute(u"id")) return false;
      return inQuirksMode(element) ? equalIgnoringASCIICase(element.getAttribute(u"id"), s.value)
                                   : element.getAttribute(u"id") == s.value;
    case SimpleSelector::Class:
      return containsWord(element.getAttribute(u"class"), s.value, inQuirksMode(element));
    case SimpleSelector::PseudoElement:
      return true;  // checked by the caller
    case SimpleSelector::PseudoClass:
      break;
    default:
      return attributeMatches(s, element);
  }
  switch (s.pseudo) {
    case SimpleSelector::FirstChild:
      // The parent may be the document, so the root element is a first child; an element with no
      // parent at all is not. The two cases below apply the same rule.
      return !previousElement(element) && element.parentNode();
    case SimpleSelector::LastChild:
      return !nextElement(element) && element.parentNode();
    case SimpleSelector::OnlyChild:
      return !previousElement(element) && !nextElement(element) && element.parentNode();
    case SimpleSelector::FirstOfType:
      return position(element, false, true) == 1;
    case SimpleSelector::LastOfType:
      return position(element, true, true) == 1;
    case SimpleSelector::OnlyOfType:
      return position(element, false, true) == 1 && position(element, true, true) == 1;
    case SimpleSelector::NthChild:
    case SimpleSelector::NthLastChild: {
      const bool fromEnd = s.pseudo == SimpleSelector::NthLastChild;
      // negations holds the "of S" list here, as it holds the arguments of :not and :is below.
      // When it is empty, all sibling elements count.
      if (s.negations.empty()) return nthMatches(s.nthA, s.nthB, position(element, fromEnd, false));
      // "An+B of S": the element and the siblings counted match S.
      if (!matchesAny(s.negations, element)) return false;
      // The element has just matched S, so it counts as 1. With siblings li.x, li, li.x, the last
      // has position 2 for ":nth-child(2 of .x)" although it is the third child.
      int count = 1;
      for (const Element* e = fromEnd ? nextElement(element) : previousElement(element); e;
           e = fromEnd ? nextElement(*e) : previousElement(*e))
        if (matchesAny(s.negations, *e)) ++count;
      return nthMatches(s.nthA, s.nthB, count);
    }
    case SimpleSelector::NthOfType:
      return nthMatches(s.nthA, s.nthB, position(element, false, true));
    case SimpleSelector::NthLastOfType:
      return nthMatches(s.nthA, s.nthB, position(element, true, true));
    // One matching argument is enough to fail, and an empty list holds for every element.
    case SimpleSelector::Not:
      for (const ComplexSelector& inner : s.negations)
        if (StyleResolver::matches(inner, element, PseudoId::None)) return false;
      return true;
    case SimpleSelector::Is:
    case SimpleSelector::Where:
    case SimpleSelector::Any:
      return matchesAny(s.negations, element);
    case SimpleSelector::Root:
      return element.parentNode() && element.parentNode()->isDocumentNode();
    case SimpleSelector::Empty:
      // Comments and zero-length text leave an element empty; a single space or line break does
      // not.
      for (Node* child = element.firstChild(); child; child = child->nextSibling()) {
        if (child->isElementNode()) return false;
        if (child->isTextNode() && static_cast<CharacterData*>(child)->length()) return false;
      }
      return true;
    case SimpleSelector::Link:
    // Both names give the same answer because :visited never holds.
    case SimpleSelector::AnyLink:
      return isLink(element);
    case SimpleSelector::Lang: {
      const String lang = languageOf(element);
      const std::u16string_view want = s.value;
      // Matches the whole tag or a prefix ending at a hyphen, in any ASCII case: "en" takes
      // "en-GB" but not "eng".
      return equalIgnoringASCIICase(lang, want) ||
             (lang.size() > want.size() && lang[want.size()] == '-' &&
              equalIgnoringASCIICase(std::u16string_view(lang).substr(0, want.size()), want));
    }
    case SimpleSelector::Checked:
      return element.hasAttribute(u"checked") || element.hasAttribute(u"selected");
    case SimpleSelector::Disabled:
      return element.hasAttribute(u"disabled");
    case SimpleSelector::Enabled:
      // Limited to the tags listed, so a paragraph without the attribute is neither enabled nor
      // disabled.
      return !element.hasAttribute(u"disabled") &&
             (element.hasTagName(u"input") || element.hasTagName(u"button") ||
              element.hasTagName(u"select") || element.hasTagName(u"textarea") ||
              element.hasTagName(u"option"));
    default:
      return false;  // :visited, :hover, :active, :focus, :target never hold here
  }
}

// All conditions must hold, and the first failure ends the test. A compound with no conditions
// matches any element.
bool compoundMatches(const CompoundSelector& compound, const Element& element) {
  for (const SimpleSelector& s : compound.simples)
    if (!simpleMatches(s, element)) return false;
  return true;
}

// How a match of compounds[index..] failed, so that the combinator loops stop
// as soon as no further ancestor or sibling can help: without this a
// selector with several descendant combinators backtracks through every
// combination of ancestors, which on deeply nested elements takes time
// growing with a power of the depth.
enum class MatchResult {
  Matches,
  FailsLocally,      // another element in the same place may still match
  FailsAllSiblings,  // no preceding sibling of this element can match
  FailsCompletely,   // no ancestor of this element can match either
};

// Whether compounds[index..] match with compounds[index] on element.
MatchResult matchFrom(const ComplexSelector& selector, size_t index, const Element& element) {
  // compounds[0] is the rightmost part of the selector, and each relation leads from one compound
  // to the next on its left. For "div > p", p is tested at index 0, then div at index 1 on the
  // parent.
  if (!compoundMatches(selector.compounds[index], element)) return MatchResult::FailsLocally;
  if (index + 1 == selector.compounds.size()) return MatchResult::Matches;
  switch (selector.compounds[index].relation) {
    case CompoundSelector::Child: {
      const Element* parent = parentElement(element);
      if (!parent) return MatchResult::FailsCompletely;
      // A failure at this parent says nothing of elements higher up, which have other parents, so
      // it is not reported as complete unless the parent's own result was.
      const MatchResult r = matchFrom(selector, index + 1, *parent);
      // Every sibling of element has the same parent.
      return r == MatchResult::Matches || r == MatchResult::FailsCompletely
                 ? r
                 : MatchResult::FailsAllSiblings;
    }
    case CompoundSelector::Descendant:
      // A complete failure from one ancestor holds for every ancestor above it,
      // whose own ancestors are a part of the first one's.
      for (const Element* a = parentElement(element); a; a = parentElement(*a)) {
        // The two narrower failures only move the search up. For ".x .y p", if the nearest .y has
        // no .x above it, the result is FailsCompletely and farther .y ancestors are not tried.
        const MatchResult r = matchFrom(selector, index + 1, *a);
        if (r == MatchResult::Matches || r == MatchResult::FailsCompletely) return r;
      }
      return MatchResult::FailsCompletely;
    case CompoundSelector::Adjacent: {
      const Element* previous = previousElement(element);
      if (!previous) return MatchResult::FailsAllSiblings;
      // The result passes unchanged: a local failure of this neighbour still lets a caller's loop
      // try an earlier sibling, which has another neighbour.
      return matchFrom(selector, index + 1, *previous);
    }
    case CompoundSelector::Sibling:
      for (const Element* p = previousElement(element); p; p = previousElement(*p)) {
        const MatchResult r = matchFrom(selector, index + 1, *p);
        // Only a local failure leaves earlier siblings worth trying. The wider failures hold for
        // them as well, since they share this one's parent and their preceding siblings are among
        // its own.
        if (r != MatchResult::FailsLocally) return r;
      }
      return MatchResult::FailsAllSiblings;
    default:
      return MatchResult::FailsCompletely;
  }
}

}  // namespace

bool StyleResolver::matches(const ComplexSelector& selector, const Element& element,
                            PseudoId pseudo) {
  // The pseudo-element is compared here, which is why simpleMatches accepts it without a test. The
  // empty check keeps index 0 valid for matchFrom.
  if (selector.pseudoElement != pseudo || selector.compounds.empty()) return false;
  return matchFrom(selector, 0, element) == MatchResult::Matches;
}

}  // namespace WebCore
