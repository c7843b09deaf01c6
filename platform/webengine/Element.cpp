#include "platform/webengine/Element.h"

#include "platform/webengine/Document.h"
#include "platform/webengine/HTMLTreeBuilder.h"
#include "platform/webengine/Markup.h"

namespace WebCore {

Element::Element(Document* document, String localName, Namespace ns)
    : Node(document), localName_(std::move(localName)), namespace_(ns) {}

RefPtr<Element> Element::create(Document* document, String localName, Namespace ns) {
  return RefPtr<Element>(new Element(document, std::move(localName), ns));
}

String Element::nodeName() const {
  return namespace_ == Namespace::HTML ? asciiUpper(localName_) : localName_;
}

const Attribute* Element::findAttribute(std::u16string_view name) const {
  for (const Attribute& attribute : attributes_) {
    if (namespace_ == Namespace::HTML ? equalIgnoringASCIICase(attribute.name, name)
                                      : attribute.name == name)
      return &attribute;
  }
  return nullptr;
}

bool Element::hasAttribute(std::u16string_view name) const {
  return findAttribute(name);
}

String Element::getAttribute(std::u16string_view name) const {
  const Attribute* attribute = findAttribute(name);
  return attribute ? attribute->value : String();
}

void Element::setAttribute(std::u16string_view name, String value) {
  if (const Attribute* found = findAttribute(name)) {
    const_cast<Attribute*>(found)->value = std::move(value);
    return;
  }
  attributes_.push_back({isHTMLElement() ? asciiLower(name) : String(name), std::move(value)});
}

void Element::removeAttribute(std::u16string_view name) {
  if (const Attribute* found = findAttribute(name))
    attributes_.erase(attributes_.begin() + (found - attributes_.data()));
}

String Element::innerHTML() const {
  return serializeChildren(*this);
}

String Element::outerHTML() const {
  return serializeNode(*this);
}

bool Element::setInnerHTML(std::u16string_view markup, ExceptionCode& ec) {
  ec = 0;
  const std::string bytes = toUTF8(markup);
  RefPtr<DocumentFragment> fragment =
      parseHTMLFragment(*document(), this, bytes, document()->startCount());
  if (!fragment) {
    ec = NOT_SUPPORTED_ERR;
    return false;
  }
  removeChildren();
  if (!appendChild(fragment.get(), ec)) return false;
  if (inDocument()) document()->requestSubresources(this);
  return true;
}

}  // namespace WebCore
