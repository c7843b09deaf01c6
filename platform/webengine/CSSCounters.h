// CSS counters while the render tree is built in document order: the
// counter-reset, counter-set and counter-increment of each element and
// pseudo-element, and the values that counter() and counters() show.
//
// Scope: an element sees the counters its parent sees; those a previous
// sibling created it sees only when its parent sees none of that name. So
// a counter an element creates where none of its name is in scope lives
// among its parent's children (the element, its following siblings and
// their descendants) and ends with the parent; one that nests inside
// another of its name lives for the element and its descendants, and
// counters() lists it. A reset where a previous sibling's counter of that
// name is innermost takes its place.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/CSSValue.h"
#include "platform/webengine/EngineString.h"

namespace WebCore {

class RenderStyle;

// The list-item counter's implicit changes: a list resets it, a list
// item steps it, unless their own counter properties name it.
struct ImplicitListItem {
  std::optional<int> reset;  // a list's, where its counter-reset does not name it
  std::optional<int> step;   // an item's, where none of its counter properties name it
};

// The value a counter property (counter-reset, counter-increment or
// counter-set) gives the counter of that name: increments add up, resets
// and sets take the last; nothing when the property does not name it.
std::optional<int> counterValueFor(const RenderStyle& style, CSSPropertyID property,
                                   std::u16string_view name);

class CounterScopes {
 public:
  // Applies a style's counter-reset, then counter-increment, then
  // counter-set, for the node owner whose parent is scope (an element and
  // its parent node, or a ::before or ::after and its element), with the
  // list-item counter's implicit reset and step among them. An increment
  // or a set of a counter not in scope creates it at 0.
  void apply(const RenderStyle& style, const void* owner, const void* scope,
             const ImplicitListItem& implicit = {});
  // Ends the counters that live among owner's children, and those that
  // nest for owner alone.
  void leave(const void* owner);
  // The text of a content item counter(name[, style]) or counters(name,
  // separator[, style]) on owner; empty for another item or a malformed
  // one. A counter not in scope is created at 0 first.
  String text(const CSSValue& item, const void* owner, const void* scope);

 private:
  struct Instance {
    int value;
    const void* endsWith;  // the node whose end ends it
  };
  Instance& instantiate(const String& name, int value, const void* owner, const void* scope,
                        bool replaceSibling);
  Instance& innermost(const String& name, const void* owner, const void* scope);

  std::map<String, std::vector<Instance>> counters_;
  // The name of every counter created, in order, so that a scope's end
  // removes its own from the back.
  std::vector<std::pair<const String*, const void*>> created_;
};

}  // namespace WebCore
