// The style objects scripts see: an element's inline style or a rule's
// declarations (PropertySetCSSStyleDeclaration), and an element's computed
// style (CSSComputedStyleDeclaration, read-only).
//
// Names are property names (canonical, prefixed or camel-cased script
// names) or ids. Errors follow the DOM: a change to a read-only object sets
// NO_MODIFICATION_ALLOWED_ERR and changes nothing; an unknown property or an
// invalid value is ignored without error.
#pragma once

#include <functional>

#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/EngineString.h"

namespace WebCore {

class StylePropertySet;
struct CSSParserContext;

constexpr int NO_MODIFICATION_ALLOWED_ERR = 7;

class CSSStyleDeclaration {
 public:
  virtual ~CSSStyleDeclaration() = default;

  virtual String getPropertyValue(CSSPropertyID id) = 0;
  virtual String getPropertyPriority(CSSPropertyID id) = 0;
  // priority: "important" (ASCII case-insensitive) or empty; anything else
  // makes the call do nothing. An empty value removes the property.
  virtual void setProperty(CSSPropertyID id, std::u16string_view value,
                           std::u16string_view priority, int& ec) = 0;
  // Returns the value the property had.
  virtual String removeProperty(CSSPropertyID id, int& ec) = 0;
  virtual String cssText() = 0;
  virtual void setCssText(std::u16string_view text, int& ec) = 0;
  virtual unsigned length() = 0;
  virtual String item(unsigned index) = 0;
  virtual bool isComputed() const { return false; }

  // By name: an unknown name reads as empty and changes nothing.
  String getPropertyValue(std::u16string_view name);
  String getPropertyPriority(std::u16string_view name);
  void setProperty(std::u16string_view name, std::u16string_view value,
                   std::u16string_view priority, int& ec);
  String removeProperty(std::u16string_view name, int& ec);
};

// Over a property set it does not own. After each change the owner hears
// of it (an element rewrites its style attribute; a sheet restyles).
class PropertySetCSSStyleDeclaration final : public CSSStyleDeclaration {
 public:
  PropertySetCSSStyleDeclaration(StylePropertySet* set, std::function<bool()> quirks,
                                 std::function<void()> changed)
      : fixed_(set), quirks_(std::move(quirks)), changed_(std::move(changed)) {}
  // Over the set that provider answers at each call (an element's inline
  // style, re-read when its attribute changed).
  PropertySetCSSStyleDeclaration(std::function<StylePropertySet*()> provider,
                                 std::function<bool()> quirks, std::function<void()> changed)
      : provider_(std::move(provider)), quirks_(std::move(quirks)), changed_(std::move(changed)) {}

  String getPropertyValue(CSSPropertyID id) override;
  String getPropertyPriority(CSSPropertyID id) override;
  void setProperty(CSSPropertyID id, std::u16string_view value, std::u16string_view priority,
                   int& ec) override;
  String removeProperty(CSSPropertyID id, int& ec) override;
  String cssText() override;
  void setCssText(std::u16string_view text, int& ec) override;
  unsigned length() override;
  String item(unsigned index) override;

  using CSSStyleDeclaration::getPropertyPriority;
  using CSSStyleDeclaration::getPropertyValue;
  using CSSStyleDeclaration::removeProperty;
  using CSSStyleDeclaration::setProperty;

 private:
  StylePropertySet* set() const { return provider_ ? provider_() : fixed_; }
  StylePropertySet* fixed_ = nullptr;
  std::function<StylePropertySet*()> provider_;
  std::function<bool()> quirks_;
  std::function<void()> changed_;
};

}  // namespace WebCore
