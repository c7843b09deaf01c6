#include "platform/webengine/SVGPageStyles.h"

#include <string_view>
#include <vector>

#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/StyleResolver.h"

namespace WebCore {

namespace {

// The engine's own properties that pictures paint by too.
constexpr CSSPropertyID kEngineProperties[] = {
    CSSPropertyDisplay,  CSSPropertyVisibility, CSSPropertyOpacity,   CSSPropertyFontFamily,
    CSSPropertyFontSize, CSSPropertyFontStyle,  CSSPropertyFontWeight};

bool declaresSVG(const StylePropertySet& set) {
  if (!set.svgProperties().empty()) return true;
  for (CSSPropertyID id : kEngineProperties)
    if (set.find(id)) return true;
  return false;
}

bool declaresSVG(const std::vector<std::unique_ptr<StyleRuleBase>>& rules, int depth) {
  // Imports nest no deeper than the loader follows them; the bound keeps a
  // hostile chain from recursing far.
  if (depth > 64) return false;
  for (const auto& rule : rules) {
    if (rule->type() == StyleRuleBase::Style && rule->properties() &&
        declaresSVG(*rule->properties()))
      return true;
    if (rule->type() == StyleRuleBase::Media &&
        declaresSVG(static_cast<const StyleRuleMedia&>(*rule).childRules(), depth + 1))
      return true;
    if (rule->type() == StyleRuleBase::Import) {
      const StyleSheetContents* sheet = static_cast<const StyleRuleImport&>(*rule).importedSheet();
      if (sheet && declaresSVG(sheet->rules(), depth + 1)) return true;
    }
  }
  return false;
}

// The winning declarations of a cascade: later ones replace earlier ones
// of a name, important ones win over normal ones.
class Winners {
 public:
  void add(const CSSSVGProperty& property) {
    for (CSSSVGProperty& known : list_) {
      if (known.name != property.name) continue;
      if (!known.important || property.important) known = property;
      return;
    }
    list_.push_back(property);
  }
  // engine: whether to take the engine's own properties that pictures
  // paint by too (not for a picture's root: the engine paints its box by
  // them already).
  void addRules(const std::vector<StyleRule*>& rules, bool engine) {
    for (const StyleRule* rule : rules) {
      const StylePropertySet* set = rule->properties();
      if (!set) continue;
      for (CSSPropertyID id :
           {CSSPropertyDisplay, CSSPropertyVisibility, CSSPropertyOpacity, CSSPropertyFontFamily,
            CSSPropertyFontSize, CSSPropertyFontStyle, CSSPropertyFontWeight})
        if (engine && set->find(id))
          add({String(getPropertyName(id)), set->getPropertyValue(id),
               set->isPropertyImportant(id)});
      for (const CSSSVGProperty& property : set->svgProperties()) add(property);
    }
  }
  const std::vector<CSSSVGProperty>& list() const { return list_; }

 private:
  std::vector<CSSSVGProperty> list_;
};

void append(String& out, const CSSSVGProperty& property) {
  if (!out.empty()) out += u';';
  out += property.name + u':' + property.value;
  if (property.important) out += u" !important";
}

}  // namespace

SVGPageStyles::SVGPageStyles(const Element& svg) : root_(svg) {
  Document* document = svg.document();
  if (!document || !svg.inDocument()) return;
  resolver_ = &document->styleResolver();
  for (const CSSStyleSheet* sheet : resolver_->styleSheets())
    if (sheet && declaresSVG(sheet->contents().rules(), 0)) {
      sheets_ = true;
      break;
    }
  // What the root inherits: of each property, the nearest ancestor's,
  // its inline style over its rules.
  std::vector<CSSSVGProperty> from;
  for (const Element* up = toElement(svg.parentNode()); up; up = toElement(up->parentNode())) {
    Winners own;
    if (sheets_) own.addRules(resolver_->matchedRules(up), false);
    if (const StylePropertySet* style = up->inlineStyle())
      for (const CSSSVGProperty& property : style->svgProperties()) own.add(property);
    for (const CSSSVGProperty& property : own.list()) {
      if (!isInheritedSVGPaintingProperty(property.name) || svg.hasAttribute(property.name))
        continue;
      bool nearer = false;
      for (const CSSSVGProperty& known : from) nearer = nearer || known.name == property.name;
      if (!nearer) from.push_back({property.name, property.value, false});
    }
  }
  for (const CSSSVGProperty& property : from) append(inherited_, property);
}

const String& SVGPageStyles::declarationsFor(const Element& element) {
  const auto found = known_.find(&element);
  if (found != known_.end()) return found->second;
  String out = &element == &root_ ? inherited_ : String();
  if (sheets_ && resolver_) {
    Winners winners;
    winners.addRules(resolver_->matchedRules(&element), &element != &root_);
    for (const CSSSVGProperty& property : winners.list()) append(out, property);
  }
  return known_.emplace(&element, std::move(out)).first->second;
}

}  // namespace WebCore
