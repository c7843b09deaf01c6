// Elements: a name in a namespace and an ordered attribute list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/webengine/Node.h"

namespace WebCore {

enum class Namespace { HTML, SVG, MathML };

struct Attribute {
  // The qualified name as markup writes it ("href", "xlink:href").
  String name;
  String value;
};

class CSSStyleDeclaration;
class StylePropertySet;
struct InlineStyleData;

class Element final : public Node {
 public:
  // localName as the parser keeps it: lower case for HTML, SVG and MathML
  // names in their adjusted case ("foreignObject").
  static RefPtr<Element> create(Document* document, String localName,
                                Namespace ns = Namespace::HTML);

  NodeType nodeType() const override { return ELEMENT_NODE; }
  // Upper case for HTML elements, the local name otherwise.
  String nodeName() const override;
  String tagName() const { return nodeName(); }
  const String& localName() const { return localName_; }
  Namespace elementNamespace() const { return namespace_; }
  bool isHTMLElement() const { return namespace_ == Namespace::HTML; }
  // Whether this is the HTML element of that lower-case local name.
  bool hasTagName(std::u16string_view htmlName) const {
    return namespace_ == Namespace::HTML && localName_ == htmlName;
  }

  const std::vector<Attribute>& attributes() const { return attributes_; }
  // Attribute names of HTML elements compare without regard to ASCII case.
  bool hasAttribute(std::u16string_view name) const;
  // The value, or an empty string when there is no such attribute.
  String getAttribute(std::u16string_view name) const;
  void setAttribute(std::u16string_view name, String value);
  void removeAttribute(std::u16string_view name);
  String getIdAttribute() const { return getAttribute(u"id"); }
  // Whether the space-separated list of the attribute holds word (ASCII
  // case-insensitive), as rel="alternate stylesheet" holds "stylesheet".
  bool hasToken(std::u16string_view attribute, std::u16string_view word) const;

  // The serialisation of the children / of the element itself.
  String innerHTML() const;
  String outerHTML() const;
  // Replaces the children by the markup parsed in this element's context;
  // the new nodes carry locations from the document's parser start count.
  // Fails with NOT_SUPPORTED_ERR when the markup cannot be parsed.
  bool setInnerHTML(std::u16string_view markup, ExceptionCode& ec);

  // The declarations of the style attribute (null without one), and the
  // style object over them, which writes its changes back to the
  // attribute.
  const StylePropertySet* inlineStyle() const;
  CSSStyleDeclaration* style();

  // The scroll offset of the element's box when it is a scroll container
  // (ScrollableArea.h clamps and applies it). Kept on the element so that
  // it outlives the render tree, which is rebuilt after DOM changes.
  int scrollOffsetX() const { return scrollX_; }
  int scrollOffsetY() const { return scrollY_; }
  void setScrollOffset(int x, int y) { scrollX_ = x, scrollY_ = y; }

 private:
  Element(Document* document, String localName, Namespace ns);
  ~Element() override;
  InlineStyleData& inlineData() const;
  const Attribute* findAttribute(std::u16string_view name) const;

  String localName_;
  Namespace namespace_;
  std::vector<Attribute> attributes_;
  mutable std::unique_ptr<InlineStyleData> inline_;
  int scrollX_ = 0, scrollY_ = 0;
};

inline Element* toElement(Node* node) {
  return node && node->isElementNode() ? static_cast<Element*>(node) : nullptr;
}
inline const Element* toElement(const Node* node) {
  return node && node->isElementNode() ? static_cast<const Element*>(node) : nullptr;
}

// The language the element is in: its own or its nearest ancestor's xml:lang
// or lang attribute, empty when none gives one.
String languageOf(const Element& element);
// A lang attribute's value as a language tag: lower case; empty when it
// holds anything but letters, digits and hyphens (or is longer than a tag
// may usefully be).
std::string languageTag(const String& value);

}  // namespace WebCore
