#include "platform/webengine/SVGOversizedText.h"

#include <limits>

#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

// Copies within copies followed; content deeper (a use that names its own
// ancestor, say) counts as unbounded.
constexpr int kMaxUseDepth = 32;
// Visits per element of the picture: a picture whose copies need more has
// all its text left out.
constexpr size_t kVisitsPerElement = 16;

bool isTextContent(const Element& element) {
  const String& name = element.localName();
  return name == u"text" || name == u"tspan" || name == u"textPath";
}

}  // namespace

bool isPaintedSVGElement(const Element& element) {
  return element.elementNamespace() == Namespace::SVG &&
         element.localName().find(u':') == String::npos && element.localName() != u"foreignObject";
}

SVGOversizedText::SVGOversizedText(const Element& root) {
  collect(root);
  budget_ = elements_ * kVisitsPerElement + 1024;
  visit(root, SVGFontSizeBound::kInitial, 0);
  // The copies are walked one after another, never within one another, so
  // that the walk recurses no deeper than the tree.
  while (!copies_.empty() && !exhausted_) {
    const Copy copy = copies_.back();
    copies_.pop_back();
    visit(*copy.element, copy.parent, copy.uses);
  }
}

bool SVGOversizedText::contains(const Element& element) const {
  return isTextContent(element) && (exhausted_ || oversized_.count(&element));
}

// The ids that use elements may name and the picture's style sheets.
void SVGOversizedText::collect(const Element& element) {
  if (!isPaintedSVGElement(element)) return;
  ++elements_;
  const String id = element.getAttribute(u"id");
  if (!id.empty()) ids_.emplace(id, &element);
  for (const Node* child = element.firstChild(); child; child = child->nextSibling()) {
    if (child->isTextNode() && element.localName() == u"style")
      fonts_.addStyleSheet(toUTF8(static_cast<const CharacterData*>(child)->data()));
    else if (child->nodeType() == Node::ELEMENT_NODE)
      collect(*static_cast<const Element*>(child));
  }
}

bool SVGOversizedText::spend() {
  if (budget_ == 0) exhausted_ = true;
  if (exhausted_) return false;
  --budget_;
  return true;
}

void SVGOversizedText::visit(const Element& element, double parent, int uses) {
  if (exhausted_ || !isPaintedSVGElement(element)) return;
  const auto [seen, fresh] = visited_.try_emplace(&element, parent);
  if (!fresh) {
    if (parent <= seen->second) return;
    seen->second = parent;
  }
  if (!spend()) return;
  const double size = fonts_.elementBound(parent, toUTF8(element.getAttribute(u"font-size")),
                                          toUTF8(element.getAttribute(u"style")));
  if (size > kMaxSVGFontSize && isTextContent(element)) oversized_.insert(&element);
  for (const Node* child = element.firstChild(); child; child = child->nextSibling())
    if (child->nodeType() == Node::ELEMENT_NODE)
      visit(*static_cast<const Element*>(child), size, uses);
  if (element.localName() != u"use") return;
  // The named content, copied under the use element.
  const double copied = uses < kMaxUseDepth ? size : std::numeric_limits<double>::infinity();
  for (const char16_t* name : {u"href", u"xlink:href"}) {
    const String href = element.getAttribute(name);
    if (href.size() < 2 || href[0] != u'#') continue;
    const auto [from, to] = ids_.equal_range(href.substr(1));
    for (auto it = from; it != to && !exhausted_; ++it) {
      if (spend()) copies_.push_back({it->second, copied, uses + 1});
    }
  }
}

}  // namespace WebCore
