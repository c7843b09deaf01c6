// The XPath forms the engine takes: //*[@NAME='v'] and //TAG[@NAME='v'],
// either quote.
#pragma once

#include <optional>

#include "platform/webengine/EngineString.h"

namespace WebCore {

class Node;

struct AttributeStep {
  String tag;  // "*" for any element
  String attribute;
  String value;
};

// The step the expression names, or nothing when it is not one of the forms.
std::optional<AttributeStep> parseAttributeStep(std::u16string_view expression);

// The first element in document order under root (root included) that the
// step selects, or null.
Node* findFirst(const AttributeStep& step, Node* root);

}  // namespace WebCore
