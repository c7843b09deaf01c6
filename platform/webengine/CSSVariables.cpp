/*
 * Replaces var() references by the values of custom properties. computeCustomProperties() works
 * out an element's own map from the cascade and its parent, and PendingValueResolver later uses
 * such a map to turn values kept as text into parsed ones. Both go through substitute(), which
 * asks a Lookup for each name: the first passes a resolver that computes values on demand, the
 * second a plain search of the finished map.
 */
#include "platform/webengine/CSSVariables.h"

#include <functional>

#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

using T = CSSTokenType;
using Lookup = std::function<bool(const String& name, String& value)>;

bool isVar(const CSSToken& t) {
  return t.is(T::Function) && equalIgnoringASCIICase(t.text, u"var");
}

// The token that closes the function or block opening at open, or end.
const CSSToken* closeOf(const CSSToken* open, const CSSToken* end) {
  // open must itself be an opening token: depth is then 1 after the first step, and nested blocks
  // raise and lower it before the partner is reached.
  int depth = 0;
  for (const CSSToken* t = open; t != end; ++t) {
    if (t->is(T::Function) || t->is(T::LeftParen) || t->is(T::LeftBracket) || t->is(T::LeftBrace))
      ++depth;
    else if ((t->is(T::RightParen) || t->is(T::RightBracket) || t->is(T::RightBrace)) &&
             --depth == 0)
      return t;
  }
  return end;
}

// Works on the flat token sequence, so a var() inside calc() or a block is found without
// descending into it. On false the whole value is invalid and out may hold a partial result, which
// the caller has to discard.
bool substitute(const CSSToken* begin, const CSSToken* end, const Lookup& lookup, int nesting,
                String& out) {
  // nesting counts fallbacks inside fallbacks, as in var(--a, var(--b, var(--c))). A reference
  // followed through the lookup starts again from 0.
  if (nesting > kMaxVariableNesting) return false;
  // Start of the tokens not yet copied to out; they are written in one piece when the next var()
  // or the end is met.
  const CSSToken* run = begin;
  for (const CSSToken* t = begin; t != end;) {
    if (!isVar(*t)) {
      ++t;
      continue;
    }
    // A comment between the pieces keeps their tokens apart, as
    // substitution does ("1" and "px" stay a number and a name).
    out += writeCSSTokens(run, t, false);
    out += u"/**/";
    const CSSToken* close = closeOf(t, end);
    const CSSToken* arg = t + 1;
    while (arg != close && arg->is(T::Whitespace)) ++arg;
    // The name needs two dashes and at least one more character, so "var(--)" and "var(x)" are
    // refused. The test against close comes first because close may be end, which must not be
    // read.
    if (arg == close || !arg->is(T::Ident) || arg->text.size() < 3 || arg->text[0] != '-' ||
        arg->text[1] != '-')
      return false;
    const String name = arg->text;
    const CSSToken* next = arg + 1;
    while (next != close && next->is(T::Whitespace)) ++next;
    String value;
    // A value that is found wins, and the fallback is then not even looked at.
    if (lookup(name, value)) {
      out += value;
    } else if (next != close && next->is(T::Comma)) {
      // The fallback is everything between the comma and the close, further commas included. It
      // may be empty: "var(--a,)" adds nothing and still succeeds.
      if (!substitute(next + 1, close, lookup, nesting + 1, out)) return false;
    } else {
      return false;
    }
    out += u"/**/";
    // Checked after each reference, because values that refer several times to one another can
    // grow with every level, long before the end of this loop.
    if (out.size() > kMaxCustomPropertyTextUnits) return false;
    // An unclosed var() runs to the end of the tokens, and stepping past end must be avoided.
    t = close == end ? end : close + 1;
    run = t;
  }
  // Blocks stay open in the pieces: for "calc(var(--a))" one piece holds "calc(" and a later one
  // its ")".
  out += writeCSSTokens(run, end, false);
  return out.size() <= kMaxCustomPropertyTextUnits;
}

bool substituteText(std::u16string_view text, const Lookup& lookup, String& out) {
  const std::vector<CSSToken> tokens = tokenizeCSS(text);
  out.clear();
  // The - 1 leaves out the EndOfFile token, which tokenizeCSS() adds even to empty text.
  return substitute(tokens.data(), tokens.data() + tokens.size() - 1, lookup, 0, out);
}

// A quick text search that may say yes too often, for instance for "var(" inside a string. That
// costs only a pass through substituteText(), which finds no reference there.
bool hasVar(std::u16string_view text) {
  for (size_t i = 0; i + 4 <= text.size(); ++i)
    if ((text[i] == 'v' || text[i] == 'V') && equalIgnoringASCIICase(text.substr(i, 4), u"var("))
      return true;
  return false;
}

String trimmed(const String& text) {
  size_t from = 0, to = text.size();
  while (from < to && (text[from] == ' ' || text[from] == '\t' || text[from] == '\n')) ++from;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\n')) --to;
  return text.substr(from, to - from);
}

}  // namespace

bool substituteVariables(std::u16string_view text, const RenderStyle::CustomProperties* properties,
                         String& out) {
  return substituteText(
      text,
      [properties](const String& name, String& value) {
        // Without a map no name is known, so each reference takes its fallback or fails.
        if (!properties) return false;
        auto it = properties->find(name);
        if (it == properties->end()) return false;
        value = it->second;
        return true;
      },
      out);
}

std::shared_ptr<const RenderStyle::CustomProperties> computeCustomProperties(
    const CascadeInput& input, const RenderStyle* parent) {
  std::shared_ptr<const RenderStyle::CustomProperties> inherited =
      parent ? parent->customProperties() : nullptr;
  // The declarations that win, in the cascade's order of origins and
  // priorities.
  std::map<String, const String*> declared;
  // Later calls overwrite earlier ones, so the last declaration in cascade order stays. Comparing
  // p.important with the pass counts each declaration only in the pass of its own priority.
  forEachInCascadeOrder(input, [&](const StylePropertySet* set, bool important, bool) {
    if (!set) return;
    for (const CSSCustomProperty& p : set->customProperties())
      if (p.important == important) declared[p.name] = &p.value;
  });
  // With nothing declared the parent's map is shared instead of copied; it may be null.
  if (declared.empty()) return inherited;

  auto computed = std::make_shared<RenderStyle::CustomProperties>();
  // Starting from the parent's values is what lets inherit and unset do nothing below.
  if (inherited) *computed = *inherited;
  // Each declared value is substituted once, the ones it refers to first;
  // one met again while it is being substituted is in a cycle.
  enum State { Pending, Working, Done };
  std::map<String, State> state;
  for (const auto& entry : declared) state[entry.first] = Pending;
  // Calls itself through substituteText() for the names a value refers to. A name not declared
  // here has no state and goes straight to the inherited values.
  std::function<bool(const String&, String&)> resolve = [&](const String& name, String& value) {
    auto s = state.find(name);
    // For --a: var(--b) and --b: var(--a), resolving --a starts --b, which meets --a still Working
    // and fails; --b is erased, then --a as well. Without this test the two would call each other
    // without end.
    if (s != state.end() && s->second == Working) return false;
    if (s != state.end() && s->second == Pending) {
      s->second = Working;
      const String text = trimmed(*declared[name]);
      // Lower-cased for the keyword test only; text keeps its case, which matters in the stored
      // value.
      String keyword = text;
      for (UChar& c : keyword)
        if (c >= 'A' && c <= 'Z') c = static_cast<UChar>(c + 32);
      if (keyword == u"initial") {
        // A missing entry stands for the initial value, so an inherited one has to be removed.
        computed->erase(name);
      } else if (keyword == u"inherit" || keyword == u"unset") {
        // The parent's value, already in the map.
      } else if (!hasVar(text)) {
        (*computed)[name] = text;
      } else {
        String out;
        if (substituteText(text, resolve, out))
          (*computed)[name] = trimmed(out);
        else
          computed->erase(name);
      }
      // Set only after the substitution, since Working is what reveals a cycle.
      state[name] = Done;
    }
    auto it = computed->find(name);
    if (it == computed->end()) return false;
    value = it->second;
    return true;
  };
  // Many names are already Done when their turn comes, having been resolved through a reference;
  // the call then just reads the map.
  for (const auto& entry : declared) {
    String ignored;
    resolve(entry.first, ignored);
  }
  return computed;
}

// Swaps the pointers in place and leaves null entries null. The new ones point into this
// resolver's parsed_ or kept_, so it must live as long as winners is used.
void PendingValueResolver::resolve(std::vector<const CSSValue*>& winners) {
  for (const CSSValue*& v : winners)
    if (v && v->kind == CSSValue::Pending) v = &valueOf(*v);
}

const CSSValue& PendingValueResolver::valueOf(const CSSValue& pending) {
  const int writtenFor = static_cast<int>(pending.number);
  // The longhands of one shorthand carry the same text and the same property number, so they share
  // a single substitution and parse.
  auto key = std::make_pair(writtenFor, pending.text);
  auto it = parsed_.find(key);
  if (it == parsed_.end()) {
    std::vector<CSSProperty> parsed;
    String text;
    // The range is checked before the number is cast to a property id. A failure leaves parsed
    // empty, and that is stored too, so the same text is not tried again.
    if (writtenFor > CSSPropertyInvalid && writtenFor < CSSPropertyCount &&
        substituteVariables(pending.text, properties_, text)) {
      const std::vector<CSSToken> tokens = tokenizeCSS(text);
      const CSSToken* begin = tokens.data();
      // Stops before the EndOfFile token; the loops below then trim white space from both sides.
      const CSSToken* end = tokens.data() + tokens.size() - 1;
      while (begin != end && begin->is(T::Whitespace)) ++begin;
      while (end != begin && end[-1].is(T::Whitespace)) --end;
      // What still holds var() (a reference the substitution left) is
      // invalid.
      if (!parseCSSPropertyValue(static_cast<CSSPropertyID>(writtenFor), begin, end, false,
                                 context_, parsed) ||
          (!parsed.empty() && parsed[0].value.kind == CSSValue::Pending))
        parsed.clear();
    }
    it = parsed_.emplace(std::move(key), std::move(parsed)).first;
  }
  // (A revert there is taken as unset: the cascade it would roll back is
  // behind.)
  for (const CSSProperty& p : it->second)
    if (p.id == pending.longhand && p.value.kind != CSSValue::Revert) return p.value;
  // Reached when substitution or parsing failed, or when the result holds no usable value for this
  // longhand.
  CSSValue unset;
  unset.kind = CSSValue::Unset;
  // Held by pointer, so the returned reference stays valid when kept_ grows.
  kept_.push_back(std::make_unique<CSSValue>(std::move(unset)));
  return *kept_.back();
}

}  // namespace WebCore
