/*
 * Keeps an element's ordered attribute list and, beside it, a parsed copy of the style attribute
 * that is built on first need. Reads go through findAttribute; a change is stored first and then
 * reported to the document, if there is one. A style change from outside marks the parsed copy
 * stale, while an edit through the style object is written back as attribute text without doing
 * so. Markup replacement and language lookup build on the same tree and attributes.
 */
#include "platform/webengine/Element.h"

#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/HTMLTreeBuilder.h"
#include "platform/webengine/Markup.h"
#include "platform/webengine/StylePropertySet.h"

namespace WebCore {

Element::Element(Document* document, String localName, Namespace ns)
    : Node(document), localName_(std::move(localName)), namespace_(ns) {}

RefPtr<Element> Element::create(Document* document, String localName, Namespace ns) {
  return RefPtr<Element>(new Element(document, std::move(localName), ns));
}

String Element::nodeName() const {
  return namespace_ == Namespace::HTML ? asciiUpper(localName_) : localName_;
}

// The pointer leads into attributes_, so adding or erasing an attribute invalidates it.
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

// valid says that set matches the attribute's text; syncing is true only while the style object
// writes its own edit back.
struct InlineStyleData {
  StylePropertySet set;
  bool valid = false;
  bool syncing = false;
  std::unique_ptr<PropertySetCSSStyleDeclaration> declaration;
};

// Defined after InlineStyleData because the unique_ptr member needs the complete type to delete
// it.
Element::~Element() = default;

bool Element::hasToken(std::u16string_view attribute, std::u16string_view word) const {
  const String list = asciiLower(getAttribute(attribute));
  const String wanted = asciiLower(word);
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] <= u' ') ++i;
    size_t end = i;
    while (end < list.size() && list[end] > u' ') ++end;
    // Trailing blanks leave end == i, so an empty word never matches. In "alternate stylesheet"
    // the words tried are units 0 to 9 and 10 to 20, ends excluded.
    if (end > i && std::u16string_view(list).substr(i, end - i) == wanted) return true;
    i = end;
  }
  return false;
}

namespace {
bool isStyleAttribute(std::u16string_view name) {
  return equalIgnoringASCIICase(name, u"style");
}
}  // namespace

void Element::setAttribute(std::u16string_view name, String value) {
  // The same value again changes nothing: styles and layout stay valid.
  if (const Attribute* found = findAttribute(name); found && found->value == value) return;
  if (inline_ && !inline_->syncing && isStyleAttribute(name)) inline_->valid = false;
  if (const Attribute* found = findAttribute(name)) {
    const_cast<Attribute*>(found)->value = std::move(value);
    if (document()) document()->attributeChanged(*this, found->name);
    return;
  }
  attributes_.push_back({isHTMLElement() ? asciiLower(name) : String(name), std::move(value)});
  if (document()) document()->attributeChanged(*this, attributes_.back().name);
}

void Element::removeAttribute(std::u16string_view name) {
  if (inline_ && isStyleAttribute(name)) inline_->valid = false;
  if (const Attribute* found = findAttribute(name)) {
    // Copied because the erase destroys the entry that found points to, and the document still
    // needs the name.
    const String stored = found->name;
    attributes_.erase(attributes_.begin() + (found - attributes_.data()));
    if (document()) document()->attributeChanged(*this, stored);
  }
}

// Parses again only when stale, so repeated reads are cheap; without a style attribute it parses
// an empty string.
InlineStyleData& Element::inlineData() const {
  if (!inline_) inline_ = std::make_unique<InlineStyleData>();
  if (!inline_->valid) {
    CSSParserContext context;
    context.quirks = document() && document()->inQuirksMode();
    inline_->set.parseDeclarations(getAttribute(u"style"), context);
    inline_->valid = true;
  }
  return *inline_;
}

const StylePropertySet* Element::inlineStyle() const {
  if (!hasAttribute(u"style") && (!inline_ || inline_->set.isEmpty())) return nullptr;
  return &inlineData().set;
}

CSSStyleDeclaration* Element::style() {
  InlineStyleData& data = inlineData();
  if (!data.declaration) {
    // The set is fetched through inlineData() at each use, so that a setAttribute made in between
    // is parsed before the style object reads or edits it.
    data.declaration = std::make_unique<PropertySetCSSStyleDeclaration>(
        std::function<StylePropertySet*()>([this]() { return &inlineData().set; }),
        [this]() { return document() && document()->inQuirksMode(); },
        [this]() {
          InlineStyleData& d = *inline_;
          // Without this flag setAttribute would mark the set stale, and the next use would parse
          // the text just produced from it.
          d.syncing = true;
          setAttribute(u"style", d.set.asText());
          d.syncing = false;
        });
  }
  return data.declaration.get();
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
  // Checked before removeChildren, so refused markup leaves the old children in place.
  if (!fragment) {
    ec = NOT_SUPPORTED_ERR;
    return false;
  }
  removeChildren();
  if (!appendChild(fragment.get(), ec)) return false;
  if (inDocument()) document()->requestSubresources(this);
  return true;
}

// Presence decides, not the value: lang="" inside lang="en" ends the walk and gives an empty
// language. On one element xml:lang wins over lang.
String languageOf(const Element& element) {
  for (const Element* e = &element; e; e = toElement(e->parentNode())) {
    if (e->hasAttribute(u"xml:lang")) return e->getAttribute(u"xml:lang");
    if (e->hasAttribute(u"lang")) return e->getAttribute(u"lang");
  }
  return {};
}

// "en-US" gives "en-us", while "en_US" gives an empty tag, dropping the letters already gathered.
std::string languageTag(const String& value) {
  std::string tag;
  if (value.size() > 35) return tag;
  for (const char16_t c : value) {
    if (c >= 'A' && c <= 'Z') {
      tag += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      tag += static_cast<char>(c);
    } else {
      return {};
    }
  }
  return tag;
}

}  // namespace WebCore
