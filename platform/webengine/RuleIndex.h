// The style rules of a list of sheets in cascade order, filed by what the
// rightmost compound of each selector requires of the element it matches
// (an id, a class, a tag name, or nothing) and by the pseudo-element it
// names. An element is then matched only against the rules filed under
// its own id, classes and tag name and the rules that require none of
// them, instead of against every rule: the same rules match, in the same
// order.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/webengine/CSSSelector.h"
#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/EngineString.h"

namespace WebCore {

class Element;

class RuleIndex {
 public:
  // Starts again, empty; with quirks, ids and class names are filed and
  // looked up in lower case, as they match in any ASCII case there.
  void clear(bool quirks = false);
  // Files the style rules of one sheet's rules, in the order the cascade
  // meets them: inside the @media blocks and @import sheets whose media
  // match a width x height view, at the place of the block or import.
  void add(const std::vector<std::unique_ptr<StyleRuleBase>>& rules, int width, int height);

  // The rules whose selectors may match the element for pseudo (None for
  // the element itself), by their place in cascade order, ascending: every
  // rule with a selector that matches is among them.
  void candidates(const Element& element, PseudoId pseudo, std::vector<uint32_t>& out) const;
  StyleRule* rule(uint32_t place) const { return rules_[place]; }
  size_t size() const { return rules_.size(); }
  // Whether a selector of the rules tests the attribute (its name in lower
  // case), in its own compounds or inside :not(), :is() and :where().
  bool testsAttribute(const String& name) const { return attributes_.count(name) != 0; }

 private:
  struct Filed {
    std::unordered_map<String, std::vector<uint32_t>> ids, classes, tags;
    std::vector<uint32_t> any;
  };
  void file(const ComplexSelector& selector, uint32_t place);
  void noteAttributes(const ComplexSelector& selector);
  String folded(const String& name) const { return foldNames_ ? asciiLower(name) : name; }

  std::vector<StyleRule*> rules_;
  Filed filed_[kPseudoIdCount];
  std::unordered_set<String> attributes_;
  bool foldNames_ = false;
};

}  // namespace WebCore
