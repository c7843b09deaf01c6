// Custom properties and var(): the custom properties an element computes
// and the values with var() references made whole for their property.
#pragma once

#include <memory>
#include <optional>

#include "platform/webengine/CSSPropertyParser.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/StyleBuilder.h"

namespace WebCore {

// The element's computed custom properties: its parent's, overridden by
// the declarations of the cascade, their var() references substituted. A
// property in a reference cycle, or one whose reference finds nothing and
// has no fallback, is left out, as if never declared ("initial" does the
// same; "inherit" and "unset" keep the parent's). The parent's own map when
// nothing is declared.
std::shared_ptr<const RenderStyle::CustomProperties> computeCustomProperties(
    const CascadeInput& input, const RenderStyle* parent);

// text with each var() replaced by the custom property's value, or by its
// fallback when the property has none; false when neither is there (the
// value is then invalid) or the text grows past its limit.
bool substituteVariables(std::u16string_view text, const RenderStyle::CustomProperties* properties,
                         String& out);

// Makes whole the Pending values of an element's cascade: each value is
// substituted and parsed as the property it was written for, and its
// longhand's part kept. One that does not parse is invalid at
// computed-value time and stands as unset.
class PendingValueResolver {
 public:
  PendingValueResolver(const RenderStyle::CustomProperties* properties,
                       const CSSParserContext& context)
      : properties_(properties), context_(context) {}
  // Replaces each Pending winner by its value (kept by the resolver).
  void resolve(std::vector<const CSSValue*>& winners);

 private:
  const CSSValue& valueOf(const CSSValue& pending);

  const RenderStyle::CustomProperties* properties_;
  CSSParserContext context_;
  // Each text parsed once for the property it was written for.
  std::map<std::pair<int, String>, std::vector<CSSProperty>> parsed_;
  std::vector<std::unique_ptr<CSSValue>> kept_;
};

}  // namespace WebCore
