#include "platform/webengine/SVGPageReferences.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/SVGPageStyles.h"
#include "platform/webengine/SVGPaintLimits.h"
#include "platform/webengine/SVGSheetReferences.h"

namespace WebCore {

namespace {

// Elements one picture copies in from the rest of the page at most: many
// pictures may name one large sprite.
constexpr size_t kMaxCopiedElements = 1u << 16;

struct Reference {
  String id;
  bool copies;  // a use's: it copies what it names wherever that lies
};

void referencesOf(const Element& element, const String& pageStyle, std::vector<Reference>& out) {
  const String& name = element.localName();
  std::vector<String> ids;
  if (name != u"a") hrefIds(element, ids);
  for (String& id : ids) out.push_back({std::move(id), name == u"use"});
  ids.clear();
  urlAttributeIds(element, ids);
  if (name == u"style") urlIds(std::u16string_view(element.textContent()), ids);
  if (!pageStyle.empty()) urlIds(std::u16string_view(pageStyle), ids);
  for (String& id : ids) out.push_back({std::move(id), false});
}

// Calls f on every element of the subtree that librsvg is handed, in
// document order, without recursion.
template <typename F>
void forEachPainted(const Element& root, F&& f) {
  for (const Node* node = &root; node;) {
    const Element* element = toElement(node);
    if (element && !isPaintedSVGElement(*element)) {
      node = node->traverseNextSibling(&root);
      continue;
    }
    if (element) f(*element);
    node = node->traverseNextNode(&root);
  }
}

// Whether the page lays out the svg that holds the element: content inside
// an svg without a box names nothing to paint from.
bool laidOut(const Element& element) {
  const Element* outermost = &element;
  for (const Element* up = toElement(element.parentNode());
       up && up->elementNamespace() == Namespace::SVG; up = toElement(up->parentNode()))
    outermost = up;
  const Document* document = element.document();
  FrameView* view = document && document->frame() ? document->frame()->view() : nullptr;
  return view && view->firstRendererOf(outermost);
}

class Copier {
 public:
  Copier(Document& scratch, const std::unordered_map<String, const Element*>& first,
         SVGPageStyles& styles)
      : scratch_(scratch), first_(first), styles_(styles) {}

  // The element and what under it librsvg is handed, depth levels below
  // the copy's root; content deeper than painting reaches is left out, and
  // an id stays only where it is the page's first of that id, and what
  // the page's sheets give an element goes before its own style.
  RefPtr<Element> copy(const Element& original, int depth) {
    RefPtr<Element> element =
        Element::create(&scratch_, original.localName(), original.elementNamespace());
    const String& page = styles_.any() ? styles_.declarationsFor(original) : String();
    for (const Attribute& attribute : original.attributes()) {
      if (attribute.name == u"id") {
        const auto found = first_.find(attribute.value);
        if (found == first_.end() || found->second != &original) continue;
      }
      if (attribute.name == u"style" && !page.empty()) continue;
      element->setAttribute(attribute.name, attribute.value);
    }
    if (!page.empty()) {
      const String own = original.getAttribute(u"style");
      element->setAttribute(u"style", own.empty() ? page : page + u';' + own);
    }
    copied_.insert(&original);
    ++count_;
    if (depth > kMaxSVGPaintNesting) return element;
    ExceptionCode ec = 0;
    for (const Node* child = original.firstChild(); child; child = child->nextSibling()) {
      if (child->isTextNode()) {
        RefPtr<Text> text =
            scratch_.createTextNode(static_cast<const CharacterData*>(child)->data());
        element->appendChild(text.get(), ec);
        continue;
      }
      const Element* childElement = toElement(child);
      if (!childElement || !isPaintedSVGElement(*childElement)) continue;
      if (count_ >= limit_) break;
      element->appendChild(copy(*childElement, depth + 1).get(), ec);
    }
    return element;
  }

  bool copied(const Element& original) const { return copied_.count(&original) > 0; }
  // From now on at most kMaxCopiedElements more are copied.
  void limit() { limit_ = count_ + kMaxCopiedElements; }
  bool spent() const { return count_ >= limit_; }

 private:
  Document& scratch_;
  const std::unordered_map<String, const Element*>& first_;
  SVGPageStyles& styles_;
  std::unordered_set<const Element*> copied_;
  size_t count_ = 0;
  size_t limit_ = SIZE_MAX;
};

}  // namespace

SVGPageCopy svgWithPageReferences(const Element& svg) {
  Document* page = svg.document();
  if (!page || !isPaintedSVGElement(svg) || !svg.inDocument()) return {};
  SVGPageStyles styles(svg);
  const String none;
  const auto pageStyle = [&](const Element& element) -> const String& {
    return styles.any() ? styles.declarationsFor(element) : none;
  };
  std::vector<Reference> references;
  std::unordered_set<String> local;
  bool styled = false;
  forEachPainted(svg, [&](const Element& element) {
    const String id = element.getAttribute(u"id");
    if (!id.empty()) local.insert(id);
    const String& page = pageStyle(element);
    styled = styled || !page.empty();
    referencesOf(element, page, references);
  });
  if (references.empty() && local.empty() && !styled) return {};
  std::unordered_set<String> ids = local;
  for (const Reference& reference : references) ids.insert(reference.id);

  // The page's first element of each id concerned; the walk ends once all
  // are found (at the svg's end when its references are all its own).
  std::unordered_map<String, const Element*> first;
  for (const Node* node = page->firstChild(); node && first.size() < ids.size();
       node = node->traverseNextNode(page)) {
    const Element* element = toElement(node);
    if (!element || !element->hasAttribute(u"id")) continue;
    const String id = element->getAttribute(u"id");
    if (ids.count(id)) first.try_emplace(id, element);
  }
  const auto outside = [&](const Element* element) { return !element->isDescendantOrSelf(&svg); };
  const auto named = [&](const Reference& reference) -> const Element* {
    const auto found = first.find(reference.id);
    if (found == first.end()) return nullptr;
    const Element* target = found->second;
    if (!isPaintedSVGElement(*target) || svg.isDescendantOrSelf(target)) return nullptr;
    return reference.copies || laidOut(*target) ? target : nullptr;
  };
  // Needed where the page styles an element, an earlier element takes one
  // of the svg's ids, or a reference names something to bring in.
  bool needed = styled;
  for (const String& id : local) {
    const auto found = first.find(id);
    needed = needed || (found != first.end() && outside(found->second));
  }
  for (const Reference& reference : references) {
    if (needed) break;
    const Element* target = named(reference);
    needed = target && outside(target);
  }
  if (!needed) return {};

  // Every id of the page, once content comes in from outside the svg (its
  // ids and references are not among those found so far).
  bool everyId = false;
  const auto findEveryId = [&] {
    if (everyId) return;
    everyId = true;
    for (const Node* node = page->firstChild(); node; node = node->traverseNextNode(page)) {
      const Element* element = toElement(node);
      if (element && element->hasAttribute(u"id"))
        first.try_emplace(element->getAttribute(u"id"), element);
    }
  };
  SVGPageCopy out;
  out.scratch = Document::create(nullptr);
  Copier copier(*out.scratch, first, styles);
  out.root = copier.copy(svg, 0);
  copier.limit();
  RefPtr<Element> defs = Element::create(out.scratch.get(), u"defs", Namespace::SVG);
  for (size_t i = 0; i < references.size(); ++i) {
    const Element* target = named(references[i]);
    if (!target || !outside(target) || copier.copied(*target)) continue;
    if (copier.spent()) break;
    findEveryId();
    ExceptionCode ec = 0;
    defs->appendChild(copier.copy(*target, 2).get(), ec);
    forEachPainted(*target, [&](const Element& element) {
      referencesOf(element, pageStyle(element), references);
    });
  }
  if (defs->hasChildNodes()) {
    ExceptionCode ec = 0;
    out.root->appendChild(defs.get(), ec);
  }
  return out;
}

}  // namespace WebCore
