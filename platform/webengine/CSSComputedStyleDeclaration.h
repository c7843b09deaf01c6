// An element's computed style as scripts read it (getComputedStyle): every
// value written as the reference browser writes its computed values.
// Read-only: changes fail with NO_MODIFICATION_ALLOWED_ERR. An element that
// is not in a document has no style and reads as empty.
#pragma once

#include "platform/webengine/CSSSelector.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/RefPtr.h"

namespace WebCore {

class Element;
class RenderStyle;

class CSSComputedStyleDeclaration final : public CSSStyleDeclaration {
 public:
  CSSComputedStyleDeclaration(Element* element, PseudoId pseudo);
  ~CSSComputedStyleDeclaration() override;

  String getPropertyValue(CSSPropertyID id) override;
  String getPropertyPriority(CSSPropertyID) override { return {}; }
  void setProperty(CSSPropertyID, std::u16string_view, std::u16string_view, int& ec) override {
    ec = NO_MODIFICATION_ALLOWED_ERR;
  }
  String removeProperty(CSSPropertyID, int& ec) override {
    ec = NO_MODIFICATION_ALLOWED_ERR;
    return {};
  }
  String cssText() override { return {}; }
  void setCssText(std::u16string_view, int& ec) override { ec = NO_MODIFICATION_ALLOWED_ERR; }
  unsigned length() override;
  String item(unsigned index) override;
  bool isComputed() const override { return true; }

  using CSSStyleDeclaration::getPropertyPriority;
  using CSSStyleDeclaration::getPropertyValue;
  using CSSStyleDeclaration::removeProperty;
  using CSSStyleDeclaration::setProperty;

  // A length-valued property in pixels (getFloatValue(CSS_PX)); 0 when the
  // value is not a length.
  float getPropertyPixels(CSSPropertyID id);

 private:
  Element* element_;  // kept alive by the reference below
  PseudoId pseudo_;
};

// The computed value text of one property of a style.
String computedValueText(const RenderStyle& style, CSSPropertyID id);

}  // namespace WebCore
