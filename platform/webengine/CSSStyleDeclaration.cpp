/*
 * Resolves property names to ids and carries out reads and edits on the property set behind a
 * style object. The overloads taking a name call the virtual ones taking an id, and an unknown
 * name stops before that with an empty result. Edits go to the set that set() answers at that
 * moment; changed_ then tells the owner, so it must hold a callable.
 */
#include "platform/webengine/CSSStyleDeclaration.h"

#include "platform/webengine/StylePropertySet.h"

namespace WebCore {

String CSSStyleDeclaration::getPropertyValue(std::u16string_view name) {
  const CSSPropertyID id = cssPropertyID(name);
  return id == CSSPropertyInvalid ? String() : getPropertyValue(id);
}

String CSSStyleDeclaration::getPropertyPriority(std::u16string_view name) {
  const CSSPropertyID id = cssPropertyID(name);
  return id == CSSPropertyInvalid ? String() : getPropertyPriority(id);
}

void CSSStyleDeclaration::setProperty(std::u16string_view name, std::u16string_view value,
                                      std::u16string_view priority, int& ec) {
  ec = 0;
  const CSSPropertyID id = cssPropertyID(name);
  if (id != CSSPropertyInvalid) setProperty(id, value, priority, ec);
}

String CSSStyleDeclaration::removeProperty(std::u16string_view name, int& ec) {
  ec = 0;
  const CSSPropertyID id = cssPropertyID(name);
  return id == CSSPropertyInvalid ? String() : removeProperty(id, ec);
}

String PropertySetCSSStyleDeclaration::getPropertyValue(CSSPropertyID id) {
  return set()->getPropertyValue(id);
}

String PropertySetCSSStyleDeclaration::getPropertyPriority(CSSPropertyID id) {
  return set()->isPropertyImportant(id) ? String(u"important") : String();
}

void PropertySetCSSStyleDeclaration::setProperty(CSSPropertyID id, std::u16string_view value,
                                                 std::u16string_view priority, int& ec) {
  ec = 0;
  const bool important = equalIgnoringASCIICase(priority, u"important");
  // Tested before the blank check, so a priority such as "high" leaves the property alone even
  // when the value is empty.
  if (!important && !priority.empty()) return;
  // Starts true so that an empty value, which never enters the loop, removes the property just as
  // a lone space does.
  bool blank = true;
  for (UChar c : value) blank = blank && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
  if (blank) {
    if (set()->remove(id)) changed_();
    return;
  }
  CSSParserContext context;
  // quirks_ may be empty, as it is for a rule's style object; quirks then stays off.
  context.quirks = quirks_ && quirks_();
  if (set()->setProperty(id, value, important, context)) changed_();
}

String PropertySetCSSStyleDeclaration::removeProperty(CSSPropertyID id, int& ec) {
  ec = 0;
  // Read first, because the value is gone from the set after the removal.
  String old = set()->getPropertyValue(id);
  if (set()->remove(id)) changed_();
  return old;
}

String PropertySetCSSStyleDeclaration::cssText() {
  return set()->asText();
}

void PropertySetCSSStyleDeclaration::setCssText(std::u16string_view text, int& ec) {
  ec = 0;
  CSSParserContext context;
  context.quirks = quirks_ && quirks_();
  set()->parseDeclarations(text, context);
  // Called whatever the parse yields, unlike the single-property edits, which notify only when the
  // set reports a change.
  changed_();
}

unsigned PropertySetCSSStyleDeclaration::length() {
  return static_cast<unsigned>(set()->properties().size());
}

String PropertySetCSSStyleDeclaration::item(unsigned index) {
  if (index >= set()->properties().size()) return {};
  return String(getPropertyName(set()->properties()[index].id));
}

}  // namespace WebCore
