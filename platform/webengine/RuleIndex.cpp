/*
 * Sorts style rules into buckets by what their rightmost compound requires, then gathers the
 * buckets an element falls into. A rule's position in rules_ is its cascade place, and the buckets
 * store only these numbers, so sorting them restores cascade order. The caller clears the index,
 * adds the sheets in cascade order, then asks for candidates, which still have to be matched in
 * full. The rules are held by raw pointer, so the sheets must outlive their use here.
 */
#include "platform/webengine/RuleIndex.h"

#include <algorithm>

#include "platform/webengine/Element.h"

namespace WebCore {

namespace {

// The separators of a class attribute's words, as class selectors split it.
bool isClassSeparator(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void append(const std::unordered_map<String, std::vector<uint32_t>>& filed, const String& key,
            std::vector<uint32_t>& out) {
  // find, unlike operator[], adds no empty list for a name that no rule uses.
  const auto found = filed.find(key);
  if (found != filed.end()) out.insert(out.end(), found->second.begin(), found->second.end());
}

}  // namespace

void RuleIndex::clear(bool quirks) {
  // Set before any rule is filed: file() and candidates() must fold names alike, or lookups would
  // miss.
  foldNames_ = quirks;
  rules_.clear();
  for (Filed& f : filed_) f = Filed();
  attributes_.clear();
}

void RuleIndex::add(const std::vector<std::unique_ptr<StyleRuleBase>>& rules, int width,
                    int height) {
  for (const auto& rule : rules) {
    switch (rule->type()) {
      case StyleRuleBase::Style: {
        auto* style = static_cast<StyleRule*>(rule.get());
        // Taken before the push, so it is the index the rule is about to get.
        const auto place = static_cast<uint32_t>(rules_.size());
        rules_.push_back(style);
        for (const ComplexSelector& selector : style->selectors()) {
          file(selector, place);
          noteAttributes(selector);
        }
        break;
      }
      case StyleRuleBase::Media: {
        auto* media = static_cast<StyleRuleMedia*>(rule.get());
        // Media are tested once, here; a view of another size needs the index cleared and filled
        // again.
        if (media->media().matches(width, height)) add(media->childRules(), width, height);
        break;
      }
      case StyleRuleBase::Import: {
        auto* import = static_cast<StyleRuleImport*>(rule.get());
        if (import->importedSheet() && import->media().matches(width, height))
          add(import->importedSheet()->rules(), width, height);
        break;
      }
      default:
        break;
    }
  }
}

void RuleIndex::file(const ComplexSelector& selector, uint32_t place) {
  Filed& filed = filed_[static_cast<int>(selector.pseudoElement)];
  // Whatever the rightmost compound requires: an id is the rarest, then a
  // class, then a tag name (compared in lower case, as HTML tags match).
  const SimpleSelector* id = nullptr;
  const SimpleSelector* klass = nullptr;
  const SimpleSelector* tag = nullptr;
  if (!selector.compounds.empty())
    for (const SimpleSelector& s : selector.compounds.front().simples) {
      // The first id, class or tag is enough: a rule for .a.b goes under a, and an element without
      // class a could not match it anyway.
      if (s.match == SimpleSelector::Id && !id) id = &s;
      if (s.match == SimpleSelector::Class && !klass) klass = &s;
      if (s.match == SimpleSelector::Tag && !tag) tag = &s;
    }
  // A compound with only attribute tests or pseudo-classes lands in any, which is offered to every
  // element.
  std::vector<uint32_t>& list = id      ? filed.ids[folded(id->value)]
                                : klass ? filed.classes[folded(klass->value)]
                                : tag   ? filed.tags[asciiLower(tag->value)]
                                        : filed.any;
  // A rule with several selectors filed in one place is listed once.
  if (list.empty() || list.back() != place) list.push_back(place);
}

// Walks the compounds to the left too, since an attribute of an ancestor or sibling can decide a
// match.
void RuleIndex::noteAttributes(const ComplexSelector& selector) {
  for (const CompoundSelector& compound : selector.compounds)
    for (const SimpleSelector& s : compound.simples) {
      // The range test relies on the attribute kinds standing together in the enum, from
      // AttributeExists to AttributeContain.
      if (s.match >= SimpleSelector::AttributeExists && s.match <= SimpleSelector::AttributeContain)
        attributes_.insert(asciiLower(s.attribute));
      if (s.match == SimpleSelector::Id) attributes_.insert(u"id");
      if (s.match == SimpleSelector::Class) attributes_.insert(u"class");
      if (s.match == SimpleSelector::PseudoClass) {
        // The pseudo-classes that read attributes.
        switch (s.pseudo) {
          case SimpleSelector::Lang:
            attributes_.insert(u"lang");
            attributes_.insert(u"xml:lang");
            break;
          case SimpleSelector::Link:
          case SimpleSelector::AnyLink:
            attributes_.insert(u"href");
            break;
          case SimpleSelector::Checked:
            attributes_.insert(u"checked");
            attributes_.insert(u"selected");
            break;
          case SimpleSelector::Disabled:
          case SimpleSelector::Enabled:
            attributes_.insert(u"disabled");
            break;
          default:
            break;
        }
      }
      for (const ComplexSelector& inner : s.negations) noteAttributes(inner);
    }
}

void RuleIndex::candidates(const Element& element, PseudoId pseudo,
                           std::vector<uint32_t>& out) const {
  out.clear();
  const Filed& filed = filed_[static_cast<int>(pseudo)];
  out = filed.any;
  if (!filed.ids.empty() && element.hasAttribute(u"id")) {
    const String& id = element.getAttribute(u"id");
    if (foldNames_)
      append(filed.ids, asciiLower(id), out);
    else
      append(filed.ids, id, out);
  }
  if (!filed.classes.empty() && element.hasAttribute(u"class")) {
    const String& classes = element.getAttribute(u"class");
    // Leading, trailing and repeated separators give no empty name: " a  b " looks up a, then b.
    for (size_t i = 0; i < classes.size();) {
      while (i < classes.size() && isClassSeparator(classes[i])) ++i;
      size_t end = i;
      while (end < classes.size() && !isClassSeparator(classes[end])) ++end;
      if (end > i) {
        const String name = classes.substr(i, end - i);
        if (foldNames_)
          append(filed.classes, asciiLower(name), out);
        else
          append(filed.classes, name, out);
      }
      i = end;
    }
  }
  if (!filed.tags.empty()) append(filed.tags, asciiLower(element.localName()), out);
  // A rule "#x, .a" at place 1 can come from two lists: any {4}, ids {1} and classes {1, 3} give
  // 4, 1, 1, 3, which becomes 1, 3, 4 once sorted and rid of repeats.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace WebCore
