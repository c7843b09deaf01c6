/*
 * Files the selectors of a rule store by class and answers which rules fit an element. update must
 * run before match whenever the store may have changed, since match reads just the filed entries.
 * Both sides compare folded keys, so the caller passes its parts through key first.
 */
#include "converter/css/CssSelectorIndex.h"

#include <algorithm>

#include "converter/css/CssStrings.h"

std::string CssSelectorIndex::key(const String& text) {
  std::string out = css_internal::utf8(text);
  for (char& c : out) c = css_internal::ascii_lower(c);
  return out;
}

void CssSelectorIndex::update(Storage_d<CSSRule>& store, uint64_t generation) {
  // Entries hold positions in the store, so they are worthless once it is replaced, shrinks or
  // starts a new generation.
  if (store_ != &store || generation_ != generation || rules_seen_ > store.nb_elem()) {
    store_ = &store;
    generation_ = generation;
    rules_seen_ = 0;
    by_class_.clear();
    without_class_.clear();
  }
  while (rules_seen_ < store.nb_elem()) add(store, rules_seen_++);
}

void CssSelectorIndex::add(Storage_d<CSSRule>& store, uint32_t rule) {
  CSSRule& r = store[rule];
  // A rule without selectors or declarations is not filed, but update still counts it as seen.
  if (r.selector_count() == 0 || r.declaration_count() == 0) return;
  Storage_d<CSSSelector>& selectors = r.selectors();
  for (uint32_t s = 0; s < selectors.nb_elem(); ++s) {
    const CSSSelector& selector = selectors[s];
    Entry entry{rule,
                s,
                CSSRule::specificity(selector),
                selector.descendant,
                key(selector.element),
                key(selector.id),
                key(selector.pseudo_class)};
    // Each selector lands in exactly one list, so one scan of both lists cannot find it twice.
    if (selector.class_name.is_empty())
      without_class_.push_back(std::move(entry));
    else
      by_class_[key(selector.class_name)].push_back(std::move(entry));
  }
}

void CssSelectorIndex::match(const std::string& element, const std::string& class_name,
                             const std::string& id, const std::string& pseudo_class,
                             std::vector<Match>& matches) const {
  matches.clear();
  // The selector position of the first match found for each rule.
  std::vector<std::pair<uint32_t, std::pair<uint32_t, const Entry*>>> found;
  auto scan = [&](const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      if (!e.element.empty() && e.element != element) continue;
      if (!e.id.empty() && e.id != id) continue;
      if (!e.pseudo_class.empty() && e.pseudo_class != pseudo_class) continue;
      found.push_back({e.rule, {e.selector, &e}});
    }
  };
  scan(without_class_);
  if (!class_name.empty()) {
    const auto bucket = by_class_.find(class_name);
    if (bucket != by_class_.end()) scan(bucket->second);
  }
  // Sorts by rule, then by selector position: (4,1), (2,0), (4,0) becomes (2,0), (4,0), (4,1), and
  // the loop below drops (4,1) because rule 4 is already matched.
  std::sort(found.begin(), found.end());
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0 && found[i].first == found[i - 1].first) continue;
    const Entry& e = *found[i].second.second;
    matches.push_back({e.rule, e.specificity, e.descendant});
  }
}
