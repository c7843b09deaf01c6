#include "platform/webengine/SVGPaintLimits.h"

#include <algorithm>
#include <limits>
#include <string_view>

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

// The nesting that stands for "more than the limit".
constexpr int kTooDeep = kMaxSVGPaintNesting + 1;

}  // namespace

bool isPaintedSVGElement(const Element& element) {
  return element.elementNamespace() == Namespace::SVG &&
         element.localName().find(u':') == String::npos && element.localName() != u"foreignObject";
}

SVGPaintLimits::SVGPaintLimits(const Element& root) {
  collect(root);
  measureHeights(root);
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

bool SVGPaintLimits::leavesOut(const Element& element, int depth) const {
  if (depth > kMaxSVGPaintNesting) return true;
  if (isTextContent(element) && (exhausted_ || oversized_.count(&element))) return true;
  for (const Element* target : references(element))
    if (depth + 1 + height(target) > kMaxSVGPaintNesting) return true;
  return false;
}

// The elements whose content librsvg paints under this one when it paints
// it: what href="#id" and url(#id) name (a link's href and a text path's
// path excepted).
std::vector<const Element*> SVGPaintLimits::references(const Element& element) const {
  std::vector<String> ids;
  const String& name = element.localName();
  if (name != u"a" && name != u"textPath") hrefIds(element, ids);
  urlAttributeIds(element, ids);
  std::vector<std::string> sheetIds;
  sheets_.idsFor(toUTF8(element.getAttribute(u"class")), toUTF8(element.getAttribute(u"id")),
                 sheetIds);
  for (const std::string& id : sheetIds) ids.push_back(fromUTF8(id));
  std::vector<const Element*> targets;
  for (const String& id : ids)
    for (const Element* target : named(id)) targets.push_back(target);
  return targets;
}

std::vector<const Element*> SVGPaintLimits::named(const String& id) const {
  const auto it = ids_.find(id);
  if (it == ids_.end()) return {};
  if (it->second.first == it->second.second) return {it->second.first};
  return {it->second.first, it->second.second};
}

int SVGPaintLimits::height(const Element* element) const {
  const auto it = heights_.find(element);
  return it == heights_.end() || it->second < 0 ? kTooDeep : it->second;
}

// The nesting below every element, walked without recursion (a chain of
// references may be as long as the picture); an element met again while
// its own content is being measured is a cycle, too deep.
void SVGPaintLimits::measureHeights(const Element& root) {
  if (!isPaintedSVGElement(root)) return;
  struct Frame {
    const Element* element;
    std::vector<const Element*> next;
    size_t at = 0;
    int height = 0;
  };
  auto frameFor = [&](const Element* element) {
    Frame frame{element, references(*element)};
    for (const Node* child = element->firstChild(); child; child = child->nextSibling())
      if (child->nodeType() == Node::ELEMENT_NODE &&
          isPaintedSVGElement(*static_cast<const Element*>(child)))
        frame.next.push_back(static_cast<const Element*>(child));
    heights_[element] = -1;  // open
    return frame;
  };
  std::vector<Frame> stack;
  stack.push_back(frameFor(&root));
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.at < top.next.size()) {
      const Element* next = top.next[top.at++];
      const auto known = heights_.find(next);
      if (known == heights_.end())
        stack.push_back(frameFor(next));
      else
        top.height = std::max(top.height, std::min(kTooDeep, 1 + height(next)));
      continue;
    }
    const int measured = top.height;
    heights_[top.element] = measured;
    stack.pop_back();
    if (!stack.empty())
      stack.back().height = std::max(stack.back().height, std::min(kTooDeep, 1 + measured));
  }
}

// The ids that use elements may name and the picture's style sheets.
void SVGPaintLimits::collect(const Element& element) {
  if (!isPaintedSVGElement(element)) return;
  ++elements_;
  const String id = element.getAttribute(u"id");
  if (!id.empty()) {
    const auto [named, fresh] = ids_.try_emplace(id, &element, &element);
    if (!fresh) named->second.second = &element;
  }
  for (const Node* child = element.firstChild(); child; child = child->nextSibling()) {
    if (child->isTextNode() && element.localName() == u"style") {
      const std::string sheet = toUTF8(static_cast<const CharacterData*>(child)->data());
      fonts_.addStyleSheet(sheet);
      sheets_.addStyleSheet(sheet);
    } else if (child->nodeType() == Node::ELEMENT_NODE)
      collect(*static_cast<const Element*>(child));
  }
}

bool SVGPaintLimits::spend() {
  if (budget_ == 0) exhausted_ = true;
  if (exhausted_) return false;
  --budget_;
  return true;
}

void SVGPaintLimits::visit(const Element& element, double parent, int uses) {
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
    for (const Element* target : named(href.substr(1)))
      if (spend()) copies_.push_back({target, copied, uses + 1});
  }
}

}  // namespace WebCore
