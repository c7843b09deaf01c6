/*
 * Parses one narrow form of XPath expression into an AttributeStep and walks the tree for the
 * first element that fits it. parseAttributeStep moves an index through the text and gives up at
 * the first mismatch; findFirst then takes nodes in traversal order from root.
 */
#include "platform/webengine/XPathEvaluator.h"

#include "platform/webengine/Element.h"

namespace WebCore {

namespace {

// Units from 0x80 up are taken as name units, which lets surrogate halves through as well.
bool isNameStart(UChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

bool isNameChar(UChar c) {
  return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u':';
}

// Reads a name at i; empty when none starts there.
String readName(std::u16string_view text, size_t& i) {
  const size_t start = i;
  if (i >= text.size() || !isNameStart(text[i])) return String();
  while (i < text.size() && isNameChar(text[i])) ++i;
  return String(text.substr(start, i - start));
}

}  // namespace

std::optional<AttributeStep> parseAttributeStep(std::u16string_view text) {
  AttributeStep step;
  size_t i = 0;
  if (text.substr(0, 2) != u"//") return std::nullopt;
  i = 2;
  if (i < text.size() && text[i] == u'*') {
    step.tag = u"*";
    ++i;
  } else {
    step.tag = readName(text, i);
    if (step.tag.empty()) return std::nullopt;
  }
  if (text.substr(i, 2) != u"[@") return std::nullopt;
  i += 2;
  step.attribute = readName(text, i);
  if (step.attribute.empty() || i >= text.size() || text[i] != u'=') return std::nullopt;
  ++i;
  if (i >= text.size() || (text[i] != u'\'' && text[i] != u'"')) return std::nullopt;
  const UChar quote = text[i++];
  // The value runs to the first quote of the kind that opened it, so the other kind may stand
  // inside.
  const size_t close = text.find(quote, i);
  if (close == std::u16string_view::npos) return std::nullopt;
  step.value = String(text.substr(i, close - i));
  i = close + 1;
  if (text.substr(i) != u"]") return std::nullopt;
  return step;
}

Node* findFirst(const AttributeStep& step, Node* root) {
  for (Node* node = root; node; node = node->traverseNextNode(root)) {
    const Element* element = toElement(node);
    if (!element) continue;
    if (step.tag != u"*") {
      if (element->isHTMLElement() ? !equalIgnoringASCIICase(element->localName(), step.tag)
                                   : element->localName() != step.tag)
        continue;
    }
    // An empty value in the step matches an attribute that is present and empty, not one that is
    // missing.
    if (element->hasAttribute(step.attribute) &&
        element->getAttribute(step.attribute) == step.value)
      return node;
  }
  return nullptr;
}

}  // namespace WebCore
