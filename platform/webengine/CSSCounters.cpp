/*
 * Keeps, for each counter name, a stack of live instances while nodes are visited in document
 * order. apply makes a node's changes, text reads the stacks for its content and so has to come
 * after apply to show them, and leave is called when the node ends. Each push onto a stack is also
 * recorded in created_ with the node that ends it, and leave works back through those records.
 */
#include "platform/webengine/CSSCounters.h"

#include <limits>

#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/RenderListItem.h"
#include "platform/webengine/RenderStyle.h"

namespace WebCore {

namespace {

int saturatedSum(int a, int b) {
  // Added in a wider type because int overflow is undefined; a counter at the largest int stays
  // there when stepped up.
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// The (name, number) pairs of a counter property's value: each name with
// the integer after it, or the default; none for "none".
std::vector<std::pair<String, int>> counterPairs(const CSSValue* value, int defaultNumber) {
  std::vector<std::pair<String, int>> pairs;
  if (!value || value->isIdent(u"none")) return pairs;
  std::vector<const CSSValue*> parts;
  if (value->kind == CSSValue::List)
    for (const CSSValue& p : value->items) parts.push_back(&p);
  else
    parts.push_back(value);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i]->kind != CSSValue::Ident) continue;
    const String& name = parts[i]->text;
    int number = defaultNumber;
    if (i + 1 < parts.size() && parts[i + 1]->kind == CSSValue::Number)
      number = clampedInt(parts[++i]->number);
    pairs.emplace_back(name, number);
  }
  return pairs;
}

constexpr std::u16string_view kListItem = u"list-item";

}  // namespace

std::optional<int> counterValueFor(const RenderStyle& style, CSSPropertyID property,
                                   std::u16string_view name) {
  const bool increments = property == CSSPropertyCounterIncrement;
  std::optional<int> found;
  for (const auto& [counter, value] : counterPairs(style.component(property), increments ? 1 : 0))
    if (counter == name) found = increments && found ? saturatedSum(*found, value) : value;
  return found;
}

CounterScopes::Instance& CounterScopes::instantiate(const String& name, int value,
                                                    const void* owner, const void* scope,
                                                    bool replaceSibling) {
  auto found = counters_.try_emplace(name).first;
  std::vector<Instance>& stack = found->second;
  // An instance that ends with this same parent came from a sibling, or from this node itself, so
  // it is overwritten in place. No record is added, because the one from its creation still covers
  // it.
  if (replaceSibling && !stack.empty() && stack.back().endsWith == scope) {
    stack.back().value = value;
    return stack.back();
  }
  // The first of its name lasts until the parent ends, so following siblings see it; a nested one
  // ends with the owner.
  const void* endsWith = stack.empty() ? scope : owner;
  stack.push_back({value, endsWith});
  // The pointer to the key stays valid as other names come and go, since a std::map does not move
  // its nodes.
  created_.emplace_back(&found->first, endsWith);
  return stack.back();
}

CounterScopes::Instance& CounterScopes::innermost(const String& name, const void* owner,
                                                  const void* scope) {
  auto found = counters_.find(name);
  if (found != counters_.end() && !found->second.empty()) return found->second.back();
  // The stack is empty here, so the new counter belongs to the parent's scope.
  return instantiate(name, 0, owner, scope, false);
}

void CounterScopes::apply(const RenderStyle& style, const void* owner, const void* scope,
                          const ImplicitListItem& implicit) {
  const bool resetsListItem =
      counterValueFor(style, CSSPropertyCounterReset, kListItem).has_value();
  // Naming list-item in any of the three properties stops the implicit step, but only
  // counter-reset stops the implicit reset.
  const bool namesListItem = resetsListItem ||
                             counterValueFor(style, CSSPropertyCounterIncrement, kListItem) ||
                             counterValueFor(style, CSSPropertyCounterSet, kListItem);
  if (implicit.reset && !resetsListItem)
    instantiate(String(kListItem), *implicit.reset, owner, scope, true);
  // Resets come before increments, and sets last: reset c 5 with increment c 2 gives 7, and a set
  // c 9 on the same node then makes it 9.
  for (const auto& [name, value] : counterPairs(style.component(CSSPropertyCounterReset), 0))
    instantiate(name, value, owner, scope, true);
  auto step = [&](const String& name, int value) {
    Instance& counter = innermost(name, owner, scope);
    counter.value = saturatedSum(counter.value, value);
  };
  if (implicit.step && !namesListItem) step(String(kListItem), *implicit.step);
  for (const auto& [name, value] : counterPairs(style.component(CSSPropertyCounterIncrement), 1))
    step(name, value);
  for (const auto& [name, value] : counterPairs(style.component(CSSPropertyCounterSet), 0))
    innermost(name, owner, scope).value = value;
}

void CounterScopes::leave(const void* owner) {
  while (!created_.empty() && created_.back().second == owner) {
    auto found = counters_.find(*created_.back().first);
    created_.pop_back();
    if (found == counters_.end()) continue;
    found->second.pop_back();
    // By now no record in created_ points at this key, as each record went with one instance.
    if (found->second.empty()) counters_.erase(found);
  }
}

String CounterScopes::text(const CSSValue& item, const void* owner, const void* scope) {
  if (item.kind != CSSValue::Function || (item.text != u"counter" && item.text != u"counters"))
    return {};
  const bool all = item.text == u"counters";
  // The parser let through only a name, for counters() a separator
  // string, then perhaps a style, separated by commas. A style of no
  // known name counts in decimal.
  std::vector<const CSSValue*> args;
  for (const CSSValue& arg : item.items)
    if (arg.kind != CSSValue::Comma) args.push_back(&arg);
  // The count of required arguments, which is also the index of the optional style.
  const size_t base = all ? 2 : 1;
  if (args.size() < base || args.size() > base + 1 || args[0]->kind != CSSValue::Ident) return {};
  if (all && args[1]->kind != CSSValue::String) return {};
  int type = -1;
  if (args.size() == base + 1 && args[base]->kind == CSSValue::Ident)
    type = keywordIndex(CSSPropertyListStyleType, args[base]->text);
  // Reached with no style given or with one the keyword table does not know.
  if (type < 0) type = keywordIndex(CSSPropertyListStyleType, u"decimal");
  const String& name = args[0]->text;
  // Called for its effect: it creates a missing counter, so the lookup below succeeds and the
  // stack is not empty.
  innermost(name, owner, scope);
  const std::vector<Instance>& stack = counters_.find(name)->second;
  if (!all) return counterRepresentation(stack.back().value, type);
  String out;
  // From the outermost instance inwards: values 1, 2 and 3 with the separator "." read "1.2.3" in
  // decimal.
  for (size_t i = 0; i < stack.size(); ++i) {
    if (i) out += args[1]->text;
    out += counterRepresentation(stack[i].value, type);
  }
  return out;
}

}  // namespace WebCore
