// The style half of the script binding: style objects (inline, computed,
// of rules), computed values, style sheets and their rules, and the window's
// getComputedStyle and getMatchedCSSRules.
#include <cmath>
#include <cstdlib>

#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/ScriptBindingSupport.h"
#include "platform/webengine/ScriptBindings.h"
#include "platform/webengine/StyleResolver.h"

namespace WebCore {
namespace bindings {

namespace {

// Looked up afresh on each call, so the checks below test against the document the controller
// holds now. Null when the context has no controller or the controller has no document; callers
// have to handle both.
Document* currentDocument(duk_context* ctx) {
  ScriptController* c = controller(ctx);
  return c ? c->document() : nullptr;
}

// A key that is missing or holds something other than a pointer reads as null. The value is popped
// again, so the stack is left as it was and a relative index such as -1 still means the same
// object in the next call.
void* hiddenPointer(duk_context* ctx, duk_idx_t index, const char* key) {
  duk_get_prop_string(ctx, index, key);
  void* pointer = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  return pointer;
}

// An object without a kind reads as 0, because duk_get_int gives 0 for anything that is not a
// number.
int kindOf(duk_context* ctx, duk_idx_t index) {
  duk_get_prop_string(ctx, index, kKind);
  const int kind = duk_get_int(ctx, -1);
  duk_pop(ctx);
  return kind;
}

// Compares addresses only and never reads through the rule argument, so it may be asked about a
// rule that has already been deleted. Media rules are searched recursively: a style rule inside an
// @media block inside another is still found.
bool ruleIn(const std::vector<std::unique_ptr<StyleRuleBase>>& rules, const StyleRuleBase* rule) {
  for (const auto& r : rules) {
    if (r.get() == rule) return true;
    if (r->type() == StyleRuleBase::Media &&
        ruleIn(static_cast<const StyleRuleMedia*>(r.get())->childRules(), rule))
      return true;
  }
  return false;
}

// Resolves the style object a script called on, anew for every call, so nothing is cached between
// calls. A null result means the object has no pointer, is of another kind, or belongs to a rule
// that is gone; the callers turn that into a TypeError.
CSSStyleDeclaration* thisDeclaration(duk_context* ctx) {
  duk_push_this(ctx);
  const int kind = kindOf(ctx, -1);
  void* pointer = hiddenPointer(ctx, -1, kPointer);
  auto* sheet = static_cast<CSSStyleSheet*>(hiddenPointer(ctx, -1, kSheet));
  duk_pop(ctx);
  if (!pointer) return nullptr;
  switch (kind) {
    case KindInlineStyle:
      return static_cast<Element*>(pointer)->style();
    case KindComputedStyle:
      return static_cast<CSSComputedStyleDeclaration*>(pointer);
    case KindRuleStyle: {
      auto* rule = static_cast<StyleRuleBase*>(pointer);
      // The order matters: ruleAlive reads the sheet's contents, so the sheet has to be found in
      // the document first. Only after both tests is the rule itself read.
      if (!sheetAlive(ctx, sheet) || !ruleAlive(sheet, rule)) return nullptr;
      return rule->style(sheet);
    }
    default:
      return nullptr;
  }
}

// Releases what the wrapper owns, which depends on its kind: an inline style holds one reference
// on its element, a computed style owns its declaration, and a rule style owns nothing, since the
// rule belongs to its sheet.
duk_ret_t styleFinalizer(duk_context* ctx) {
  const int kind = kindOf(ctx, 0);
  void* pointer = hiddenPointer(ctx, 0, kPointer);
  // The stored pointer is cleared before anything is released, so a second run of the finalizer on
  // the same object finds null and cannot release twice.
  duk_push_pointer(ctx, nullptr);
  duk_put_prop_string(ctx, 0, kPointer);
  if (!pointer) return 0;
  if (kind == KindInlineStyle) static_cast<Element*>(pointer)->deref();
  if (kind == KindComputedStyle) delete static_cast<CSSComputedStyleDeclaration*>(pointer);
  return 0;
}

// One function serves every CSS property: the property's id travels as the function's magic
// number, set in installStyle. Duktape keeps magic as a signed 16-bit value, so ids have to stay
// within that range.
duk_ret_t styleGet(duk_context* ctx) {
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  pushString(ctx, style->getPropertyValue(static_cast<CSSPropertyID>(duk_get_current_magic(ctx))));
  return 1;
}

duk_ret_t styleSet(duk_context* ctx) {
  const String value = argument(ctx, 0);
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  int ec = 0;
  style->setProperty(static_cast<CSSPropertyID>(duk_get_current_magic(ctx)), value, u"", ec);
  // A negative return makes Duktape throw after this function has returned, so the local String is
  // destroyed normally. Throwing from inside the function could jump over its destructor.
  return ec ? DUK_RET_ERROR : 0;
}

// Magic numbers that tell styleMemberGet and styleMemberSet which member was accessed.
enum StyleMember { CssText, StyleLength };

duk_ret_t styleMemberGet(duk_context* ctx) {
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  if (duk_get_current_magic(ctx) == CssText)
    pushString(ctx, style->cssText());
  else
    duk_push_uint(ctx, style->length());
  return 1;
}

duk_ret_t styleMemberSet(duk_context* ctx) {
  const String value = argument(ctx, 0);
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  int ec = 0;
  // Only cssText is registered with this setter; length gets none, so other magic values change
  // nothing.
  if (duk_get_current_magic(ctx) == CssText) style->setCssText(value, ec);
  return ec ? DUK_RET_ERROR : 0;
}

duk_ret_t getPropertyValueFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  pushString(ctx, style->getPropertyValue(name));
  return 1;
}

duk_ret_t getPropertyPriorityFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  pushString(ctx, style->getPropertyPriority(name));
  return 1;
}

duk_ret_t setPropertyFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  // Null and undefined become an empty String here instead of being converted by argument(); the
  // same holds for the priority, so setProperty(name, value) works with two arguments.
  const String value = duk_is_null_or_undefined(ctx, 1) ? String() : argument(ctx, 1);
  const String priority = duk_is_null_or_undefined(ctx, 2) ? String() : argument(ctx, 2);
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  int ec = 0;
  style->setProperty(name, value, priority, ec);
  return ec ? DUK_RET_ERROR : 0;
}

duk_ret_t removePropertyFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  int ec = 0;
  // The old value is kept in a local because it is pushed only once the removal is known to have
  // succeeded.
  const String old = style->removeProperty(name, ec);
  if (ec) return DUK_RET_ERROR;
  pushString(ctx, old);
  return 1;
}

duk_ret_t itemFn(duk_context* ctx) {
  // duk_to_uint may run a script's valueOf, which can change the document. The conversion
  // therefore comes before thisDeclaration, so that the declaration is resolved after the last
  // point where script can run.
  const unsigned index = static_cast<unsigned>(duk_to_uint(ctx, 0));
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  pushString(ctx, style->item(index));
  return 1;
}

// getPropertyCSSValue(name): an object over the value's text.
duk_ret_t getPropertyCSSValueFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  CSSStyleDeclaration* style = thisDeclaration(ctx);
  if (!style) return DUK_RET_TYPE_ERROR;
  const String text = style->getPropertyValue(name);
  // A property without a value gives null rather than an object with empty text.
  if (text.empty()) {
    duk_push_null(ctx);
    return 1;
  }
  // The wrapper has no native pointer. It carries the text as a hidden property, a snapshot that
  // later changes to the style do not alter.
  pushWrapper(ctx, "Value", KindValue, nullptr);
  pushString(ctx, text);
  duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("text"));
  return 1;
}

// CSSPrimitiveValue unit types.
enum Unit {
  CSS_NUMBER = 1,
  CSS_PERCENTAGE = 2,
  CSS_EMS = 3,
  CSS_EXS = 4,
  CSS_PX = 5,
  CSS_CM = 6,
  CSS_MM = 7,
  CSS_IN = 8,
  CSS_PT = 9,
  CSS_PC = 10
};

// Parses the snapshot text on each call and converts it to the requested unit. For example "24px"
// asked for in CSS_PT gives 24 * 0.75 = 18.
duk_ret_t getFloatValueFn(duk_context* ctx) {
  const int unit = duk_to_int(ctx, 0);
  duk_push_this(ctx);
  duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("text"));
  // Copied into a std::string so that the parsing below does not depend on the Duktape value
  // popped next.
  const std::string text = duk_safe_to_string(ctx, -1);
  duk_pop_2(ctx);
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  const std::string suffix = end ? end : "";
  // strtod consumed nothing, so the text does not start with a number, as with "auto".
  if (end == text.c_str()) return DUK_RET_TYPE_ERROR;
  double px = value;
  // The whole remainder has to match: "2em" and "1px solid" both end in a TypeError, the latter
  // because its suffix is "px solid".
  if (suffix == "px" || suffix.empty() || suffix == "%") {
    px = value;
  } else {
    return DUK_RET_TYPE_ERROR;
  }
  switch (unit) {
    case CSS_PX:
    case CSS_NUMBER:
    case CSS_PERCENTAGE:
      duk_push_number(ctx, px);
      break;
    // The factors below rest on 96 pixels to the inch: 72 points make an inch, so a pixel is 72 /
    // 96 = 0.75 points, and a pica is 16 pixels. 96px thus reads as 72pt, 6pc, 1in, 2.54cm or
    // 25.4mm.
    case CSS_PT:
      duk_push_number(ctx, px * 0.75);
      break;
    case CSS_PC:
      duk_push_number(ctx, px / 16);
      break;
    case CSS_IN:
      duk_push_number(ctx, px / 96);
      break;
    case CSS_CM:
      duk_push_number(ctx, px * 2.54 / 96);
      break;
    case CSS_MM:
      duk_push_number(ctx, px * 25.4 / 96);
      break;
    // Font-relative units end here too: CSS_EMS and CSS_EXS exist as constants, but the value
    // object knows no font size to convert with.
    default:
      return DUK_RET_TYPE_ERROR;
  }
  return 1;
}

// The this object stays on the stack below the text; Duktape returns only the topmost value and
// drops the rest.
duk_ret_t valueTextGet(duk_context* ctx) {
  duk_push_this(ctx);
  duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("text"));
  return 1;
}

// Sheets.
CSSStyleSheet* thisSheet(duk_context* ctx) {
  auto* sheet = static_cast<CSSStyleSheet*>(wrappedThis(ctx, KindSheet));
  return sheetAlive(ctx, sheet) ? sheet : nullptr;
}

// Magic numbers for sheetGet and sheetSet; cssRules and rules share CssRules.
enum SheetMember { Disabled, CssRules, Href, SheetTitle, OwnerNode, SheetType };

duk_ret_t sheetGet(duk_context* ctx) {
  CSSStyleSheet* sheet = thisSheet(ctx);
  if (!sheet) return DUK_RET_TYPE_ERROR;
  switch (duk_get_current_magic(ctx)) {
    case Disabled:
      duk_push_boolean(ctx, sheet->disabled());
      return 1;
    case CssRules: {
      // A new array is built on each read. One that a script kept from before does not follow a
      // later insertRule or deleteRule.
      duk_push_array(ctx);
      for (unsigned i = 0; i < sheet->length(); ++i) {
        pushRule(ctx, sheet, sheet->item(i));
        duk_put_prop_index(ctx, -2, i);
      }
      return 1;
    }
    case Href:
      // A sheet without an address, such as one from a style element, reports null instead of an
      // empty string.
      if (sheet->href().empty())
        duk_push_null(ctx);
      else
        pushString(ctx, sheet->href());
      return 1;
    case SheetTitle:
      pushString(ctx, sheet->title());
      return 1;
    case OwnerNode:
      pushNode(ctx, sheet->ownerNode());
      return 1;
    case SheetType:
      duk_push_string(ctx, "text/css");
      return 1;
    default:
      return 0;
  }
}

duk_ret_t sheetSet(duk_context* ctx) {
  const bool value = duk_to_boolean(ctx, 0);
  CSSStyleSheet* sheet = thisSheet(ctx);
  if (!sheet) return DUK_RET_TYPE_ERROR;
  // Disabled is the only sheet member registered with a setter.
  if (duk_get_current_magic(ctx) == Disabled) sheet->setDisabled(value);
  return 0;
}

duk_ret_t insertRuleFn(duk_context* ctx) {
  const String text = argument(ctx, 0);
  // A missing index inserts at the front. The index is converted before thisSheet looks the sheet
  // up, since the conversion may run script that removes the sheet.
  const unsigned index = duk_is_undefined(ctx, 1) ? 0 : static_cast<unsigned>(duk_to_uint(ctx, 1));
  CSSStyleSheet* sheet = thisSheet(ctx);
  if (!sheet) return DUK_RET_TYPE_ERROR;
  int ec = 0;
  const unsigned at = sheet->insertRule(text, index, ec);
  // Error code 1 becomes a RangeError and every other failure a SyntaxError, so a script can tell
  // a bad index from bad rule text.
  if (ec) return ec == 1 ? DUK_RET_RANGE_ERROR : DUK_RET_SYNTAX_ERROR;
  duk_push_uint(ctx, at);
  return 1;
}

duk_ret_t deleteRuleFn(duk_context* ctx) {
  const unsigned index = static_cast<unsigned>(duk_to_uint(ctx, 0));
  CSSStyleSheet* sheet = thisSheet(ctx);
  if (!sheet) return DUK_RET_TYPE_ERROR;
  int ec = 0;
  if (!sheet->deleteRule(index, ec)) return DUK_RET_RANGE_ERROR;
  return 0;
}

// Rules.
enum RuleMember { RuleType, SelectorText, RuleStyle, RuleCssText, ParentStyleSheet };

// The rule wrapper holds the rule and the sheet it came from, both as plain pointers. They are
// checked against the document's current sheets on every read, so a rule object kept after
// deleteRule throws a TypeError.
duk_ret_t ruleGet(duk_context* ctx) {
  duk_push_this(ctx);
  auto* rule = static_cast<StyleRuleBase*>(wrapped(ctx, -1, KindRule));
  auto* sheet = static_cast<CSSStyleSheet*>(hiddenPointer(ctx, -1, kSheet));
  duk_pop(ctx);
  if (!rule || !sheetAlive(ctx, sheet) || !ruleAlive(sheet, rule)) return DUK_RET_TYPE_ERROR;
  switch (duk_get_current_magic(ctx)) {
    case RuleType:
      duk_push_int(ctx, rule->type());
      return 1;
    case SelectorText:
      // Returning 0 gives the script undefined: selectorText exists only for style rules, and the
      // type has to be tested before the cast to StyleRule.
      if (rule->type() != StyleRuleBase::Style) return 0;
      pushString(ctx, static_cast<StyleRule*>(rule)->selectorText());
      return 1;
    case RuleStyle:
      if (!rule->properties()) return 0;
      // The sheet is handed on to the style wrapper because thisDeclaration needs it to check the
      // rule again later.
      pushWrapper(ctx, "Style", KindRuleStyle, rule, sheet);
      return 1;
    case RuleCssText:
      pushString(ctx, rule->cssText());
      return 1;
    case ParentStyleSheet:
      pushWrapper(ctx, "Sheet", KindSheet, sheet);
      return 1;
    default:
      return 0;
  }
}

duk_ret_t getComputedStyleFn(duk_context* ctx) {
  Element* element = toElement(ctx, 0);
  const String pseudo = duk_is_null_or_undefined(ctx, 1) ? String() : argument(ctx, 1);
  if (!element) return DUK_RET_TYPE_ERROR;
  pushComputedStyle(ctx, element, pseudo);
  return 1;
}

// Accepts one or two colons in any letter case, so "::BEFORE" and ":before" both give Before.
// Other text, the empty String included, gives None, which stands for the element itself.
PseudoId pseudoFromText(const String& text) {
  const String name = asciiLower(text);
  if (name == u"::before" || name == u":before") return PseudoId::Before;
  if (name == u"::after" || name == u":after") return PseudoId::After;
  if (name == u"::first-line" || name == u":first-line") return PseudoId::FirstLine;
  if (name == u"::first-letter" || name == u":first-letter") return PseudoId::FirstLetter;
  return PseudoId::None;
}

// The resolver returns bare rules, but a rule wrapper needs its sheet for the later checks, so
// each rule's owner is searched for among the document's sheets.
duk_ret_t getMatchedCSSRulesFn(duk_context* ctx) {
  Element* element = toElement(ctx, 0);
  const String pseudo = duk_is_null_or_undefined(ctx, 1) ? String() : argument(ctx, 1);
  Document* doc = currentDocument(ctx);
  if (!element || !doc) return DUK_RET_TYPE_ERROR;
  const std::vector<StyleRule*> rules =
      doc->styleResolver().matchedRules(element, pseudoFromText(pseudo));
  // Each rule with the sheet that holds it.
  duk_push_array(ctx);
  duk_uarridx_t i = 0;
  for (StyleRule* rule : rules) {
    CSSStyleSheet* owner = nullptr;
    for (CSSStyleSheet* sheet : doc->styleSheets())
      if (ruleAlive(sheet, rule)) owner = sheet;
    // A rule found in none of the document's sheets is left out. The index i advances only for
    // pushed rules, so the array has no holes.
    if (!owner) continue;
    pushRule(ctx, owner, rule);
    duk_put_prop_index(ctx, -2, i++);
  }
  return 1;
}

}  // namespace

// Tests membership by address and never reads through the pointer, which makes it usable for a
// sheet that may have been destroyed. A sheet taken out of the document counts as gone, even if
// something else still holds it.
bool sheetAlive(duk_context* ctx, CSSStyleSheet* sheet) {
  Document* doc = currentDocument(ctx);
  if (!doc || !sheet) return false;
  for (CSSStyleSheet* s : doc->styleSheets())
    if (s == sheet) return true;
  return false;
}

// Reads the sheet's contents, so callers pass a sheet that sheetAlive has accepted or one taken
// straight from the document's list. The rule may be stale.
bool ruleAlive(CSSStyleSheet* sheet, StyleRuleBase* rule) {
  return sheet && rule && ruleIn(sheet->contents().rules(), rule);
}

void pushInlineStyle(duk_context* ctx, Element* element) {
  pushWrapper(ctx, "Style", KindInlineStyle, element);
  // This reference keeps the element alive as long as the script holds its style object;
  // styleFinalizer gives it back. Changing one side means changing the other.
  element->ref();
}

void pushComputedStyle(duk_context* ctx, Element* element, const String& pseudo) {
  auto* style = new CSSComputedStyleDeclaration(element, pseudoFromText(pseudo));
  // The finalizer deletes the style; a failed push leaves it to nobody, so
  // the pointer is stored first thing.
  pushWrapper(ctx, "Style", KindComputedStyle, style);
}

void pushSheetList(duk_context* ctx) {
  Document* doc = currentDocument(ctx);
  duk_push_array(ctx);
  // Without a document the script still gets an array, an empty one.
  if (!doc) return;
  duk_uarridx_t i = 0;
  for (CSSStyleSheet* sheet : doc->styleSheets()) {
    pushWrapper(ctx, "Sheet", KindSheet, sheet);
    duk_put_prop_index(ctx, -2, i++);
  }
}

// Takes no ownership: the wrapper keeps rule and sheet only as addresses, to be checked by
// ruleGet.
void pushRule(duk_context* ctx, CSSStyleSheet* sheet, StyleRuleBase* rule) {
  pushWrapper(ctx, "Rule", KindRule, rule, sheet);
}

}  // namespace bindings

// Builds one object of accessors and methods for each wrapper type and stores it in the global
// stash as "Style", "Value", "Sheet" or "Rule". These are the names the pushWrapper calls above
// pass, so both have to change together. The window's functions and constant objects follow.
void ScriptBindings::installStyle(duk_context* ctx) {
  using namespace bindings;
  duk_push_global_stash(ctx);
  // Kept as an absolute index, since -1 would point elsewhere once the next object is pushed.
  const duk_idx_t stash = duk_get_top_index(ctx);

  duk_push_object(ctx);
  const duk_idx_t style = duk_get_top_index(ctx);
  for (const auto& [name, id] : scriptPropertyNames())
    defineAccessor(ctx, style, toUTF8(name).c_str(), styleGet, styleSet, id);
  defineAccessor(ctx, style, "cssText", styleMemberGet, styleMemberSet, CssText);
  defineAccessor(ctx, style, "length", styleMemberGet, nullptr, StyleLength);
  defineMethod(ctx, style, "getPropertyValue", getPropertyValueFn, 1);
  defineMethod(ctx, style, "getPropertyPriority", getPropertyPriorityFn, 1);
  defineMethod(ctx, style, "setProperty", setPropertyFn, 3);
  defineMethod(ctx, style, "removeProperty", removePropertyFn, 1);
  defineMethod(ctx, style, "item", itemFn, 1);
  defineMethod(ctx, style, "getPropertyCSSValue", getPropertyCSSValueFn, 1);
  duk_push_c_function(ctx, styleFinalizer, 1);
  // Duktape finds finalizers through the prototype chain, so objects that inherit from this one
  // get it as well. Run on this object itself, it finds no pointer and does nothing.
  duk_set_finalizer(ctx, style);
  duk_put_prop_string(ctx, stash, "Style");

  duk_push_object(ctx);
  defineMethod(ctx, -1, "getFloatValue", getFloatValueFn, 1);
  defineAccessor(ctx, -1, "cssText", valueTextGet, nullptr, 0);
  duk_put_prop_string(ctx, stash, "Value");

  duk_push_object(ctx);
  defineAccessor(ctx, -1, "disabled", sheetGet, sheetSet, Disabled);
  defineAccessor(ctx, -1, "cssRules", sheetGet, nullptr, CssRules);
  defineAccessor(ctx, -1, "rules", sheetGet, nullptr, CssRules);
  defineAccessor(ctx, -1, "href", sheetGet, nullptr, Href);
  defineAccessor(ctx, -1, "title", sheetGet, nullptr, SheetTitle);
  defineAccessor(ctx, -1, "ownerNode", sheetGet, nullptr, OwnerNode);
  defineAccessor(ctx, -1, "type", sheetGet, nullptr, SheetType);
  defineMethod(ctx, -1, "insertRule", insertRuleFn, 2);
  defineMethod(ctx, -1, "deleteRule", deleteRuleFn, 1);
  duk_put_prop_string(ctx, stash, "Sheet");

  duk_push_object(ctx);
  defineAccessor(ctx, -1, "type", ruleGet, nullptr, RuleType);
  defineAccessor(ctx, -1, "selectorText", ruleGet, nullptr, SelectorText);
  defineAccessor(ctx, -1, "style", ruleGet, nullptr, RuleStyle);
  defineAccessor(ctx, -1, "cssText", ruleGet, nullptr, RuleCssText);
  defineAccessor(ctx, -1, "parentStyleSheet", ruleGet, nullptr, ParentStyleSheet);
  duk_put_prop_string(ctx, stash, "Rule");
  duk_pop(ctx);

  duk_push_global_object(ctx);
  defineMethod(ctx, -1, "getComputedStyle", getComputedStyleFn, 2);
  defineMethod(ctx, -1, "getMatchedCSSRules", getMatchedCSSRulesFn, 2);
  duk_push_object(ctx);
  static const struct {
    const char* name;
    int value;
  } units[] = {{"CSS_NUMBER", CSS_NUMBER}, {"CSS_PERCENTAGE", CSS_PERCENTAGE},
               {"CSS_EMS", CSS_EMS},       {"CSS_EXS", CSS_EXS},
               {"CSS_PX", CSS_PX},         {"CSS_CM", CSS_CM},
               {"CSS_MM", CSS_MM},         {"CSS_IN", CSS_IN},
               {"CSS_PT", CSS_PT},         {"CSS_PC", CSS_PC}};
  for (const auto& u : units) {
    duk_push_int(ctx, u.value);
    duk_put_prop_string(ctx, -2, u.name);
  }
  duk_put_prop_string(ctx, -2, "CSSPrimitiveValue");
  duk_push_object(ctx);
  static const struct {
    const char* name;
    // ruleGet hands out rule->type() unchanged, and scripts compare it with these constants, so
    // the numbers have to agree with those of StyleRuleBase.
    int value;
  } types[] = {{"STYLE_RULE", 1},     {"IMPORT_RULE", 3}, {"MEDIA_RULE", 4},
               {"FONT_FACE_RULE", 5}, {"PAGE_RULE", 6},   {"NAMESPACE_RULE", 10}};
  for (const auto& t : types) {
    duk_push_int(ctx, t.value);
    duk_put_prop_string(ctx, -2, t.name);
  }
  duk_put_prop_string(ctx, -2, "CSSRule");
  duk_pop(ctx);
}

}  // namespace WebCore
