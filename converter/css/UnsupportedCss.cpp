/*
 * Tests one declaration against a table of condition and action pairs, then edits the style text
 * or sends a warning where a condition holds. The constructor fills the table once; any_match only
 * asks, while check also acts. Both turn property and value into UTF-8 once and hand the texts to
 * matches_text, where the String overloads end up too.
 */
#include "converter/css/UnsupportedCss.h"

#include <string>

#include "converter/css/CssStrings.h"

using css_internal::count_nocase;
using css_internal::equals_nocase;
using css_internal::find_nocase;
using css_internal::starts_with_nocase;
using css_internal::utf8;

namespace {

constexpr Error::EWarningCode kWarnRemoved = 28001;
constexpr Error::EWarningCode kWarnDoNotUse = 28002;
constexpr Error::EWarningCode kWarnValue = 28003;
constexpr Error::EWarningCode kWarnAbsoluteValue = 28004;

// Messages carry registered ids in place of texts, so names pass through here before set_warning.
uint32_t name_id(const String& text) {
  return static_cast<uint32_t>(Error::register_name(text, Error::PERSIST_SHORT));
}

}  // namespace

bool ExactPropCondition::matches(const String& property, const String& value) const {
  return matches_text(utf8(property), utf8(value));
}

// The value plays no part, so the rule holds whatever the property is set to.
bool ExactPropCondition::matches_text(std::string_view property, std::string_view) const {
  return equals_nocase(property, property_);
}

bool StartPropertyWithCondition::matches(const String& property, const String& value) const {
  return matches_text(utf8(property), utf8(value));
}

bool StartPropertyWithCondition::matches_text(std::string_view property, std::string_view) const {
  // The prefix "column" takes "column-count" but not "-moz-column-count", hence the separate rules
  // for the prefixed forms.
  return starts_with_nocase(property, prefix_);
}

bool ExactPropAndValCondition::matches(const String& property, const String& value) const {
  return matches_text(utf8(property), utf8(value));
}

bool ExactPropAndValCondition::matches_text(std::string_view property,
                                            std::string_view value) const {
  return equals_nocase(property, property_) && equals_nocase(value, value_);
}

bool ExactPropWithAbsoluteValue::matches(const String& property, const String& value) const {
  return matches_text(utf8(property), utf8(value));
}

bool ExactPropWithAbsoluteValue::matches_text(std::string_view property,
                                              std::string_view value) const {
  if (!equals_nocase(property, property_)) return false;
  // "12pt" passes at "pt" with a count of one, while "1.5em" holds none of the units and fails. A
  // unit found twice does not pass, but the units after it are still tried.
  for (const char* unit : {"px", "pt", "in", "cm", "mm", "pc"})
    if (count_nocase(value, unit) == 1) return true;
  return false;
}

void DeleteAction::print_message(String& file, String& property, String& /*value*/) {
  const Error::EWarningCode code =
      equals_nocase(utf8(property), "line-height") ? kWarnAbsoluteValue : kWarnRemoved;
  set_warning(code, name_id(property), name_id(file));
}

bool DeleteAction::apply(String& text, String& property, String& value, int32_t start, int32_t end,
                         String& file) {
  // A negative or reversed range skips the edit, yet the warning still goes out and the result
  // stays true.
  if (start >= 0 && end >= start)
    css_internal::replace_range(text, static_cast<uint32_t>(start), static_cast<uint32_t>(end),
                                String(" "));
  print_message(file, property, value);
  return true;
}

void WarnAction::print_message(String& file, String& property, String& value) {
  if (do_not_use_)
    set_warning(kWarnDoNotUse, name_id(property), name_id(file));
  else
    set_warning(kWarnValue, name_id(property), name_id(value), name_id(file));
}

bool WarnAction::apply(String& /*text*/, String& property, String& value, int32_t /*start*/,
                       int32_t /*end*/, String& file) {
  print_message(file, property, value);
  return false;
}

void WebkitCSSMappingAction::print_message(String&, String&, String&) {}

bool WebkitCSSMappingAction::apply(String& text, String& /*property*/, String& /*value*/,
                                   int32_t start, int32_t end, String& /*file*/) {
  // The search below reads the raw buffer, so the range has to lie inside the text's bytes;
  // otherwise nothing is changed.
  if (start < 0 || end < start || static_cast<uint32_t>(end) > text.nb_bytes()) return true;
  // Searched as bytes of the text's own encoding ("-epub-" is ASCII).
  String pattern("-epub-");
  String encoded;
  if (!css_internal::to_encoding(pattern, text.get_encoding(), encoded)) return true;
  const std::string_view haystack(reinterpret_cast<const char*>(text.get_buffer()) + start,
                                  static_cast<size_t>(end - start));
  const std::string_view needle(reinterpret_cast<const char*>(encoded.get_buffer()),
                                encoded.nb_bytes());
  const size_t at = find_nocase(haystack, needle);
  if (at == std::string_view::npos) return true;
  // The match is counted from the start of the declaration and has to become a position in the
  // whole text. In UTF-8, start 40 and a match at 0 replace bytes 40 to 45, and the text grows by
  // two bytes.
  const uint32_t from = static_cast<uint32_t>(start) + static_cast<uint32_t>(at);
  css_internal::replace_range(text, from, from + encoded.nb_bytes(), String("-webkit-"));
  return true;
}

bool Unsupported_CSS::apply(String& text, String& property, String& value, int32_t start,
                            int32_t end, String& file) const {
  // A rule that lacks its action or condition, as a default-made one does, never matches.
  if (action == nullptr || condition == nullptr || !condition->matches(property, value))
    return false;
  action->apply(text, property, value, start, end, file);
  return true;
}

Unsupported_CSS_set::Unsupported_CSS_set(bool fixed_layout) {
  // One object of each action serves all its rules, so they share its Error state. The lists
  // actions_ and conditions_ own the objects; the rules hold plain pointers.
  auto* remove = new DeleteAction();
  auto* do_not_use = new WarnAction(true);
  auto* warn_value = new WarnAction(false);
  auto* webkit = new WebkitCSSMappingAction();
  actions_.emplace_back(remove);
  actions_.emplace_back(do_not_use);
  actions_.emplace_back(warn_value);
  actions_.emplace_back(webkit);
  auto add = [this](Condition* condition, Action* action) {
    conditions_.emplace_back(condition);
    Unsupported_CSS rule;
    rule.action = action;
    rule.condition = condition;
    rules_.push(rule);
  };
  // No declaration meets two of these conditions: names and prefixes do not overlap, and rules for
  // the same property differ in value. New rules need to keep to this, since an edit by one action
  // puts start and end out of date for the next.
  add(new StartPropertyWithCondition("-webkit-column"), remove);
  add(new StartPropertyWithCondition("-moz-column"), remove);
  add(new StartPropertyWithCondition("column"), remove);
  add(new ExactPropCondition("counter-reset"), do_not_use);
  add(new ExactPropCondition("counter-increment"), do_not_use);
  add(new ExactPropCondition("overflow-x"), remove);
  add(new ExactPropCondition("overflow-y"), remove);
  add(new ExactPropCondition("max-width"), remove);
  add(new ExactPropCondition("max-height"), remove);
  add(new ExactPropAndValCondition("overflow", "auto"), remove);
  add(new ExactPropAndValCondition("overflow", "scroll"), remove);
  add(new ExactPropAndValCondition("position", "fixed"), warn_value);
  add(new ExactPropCondition("-epub-writing-mode"), webkit);
  add(new ExactPropCondition("-epub-break-before"), webkit);
  add(new ExactPropCondition("-epub-text-combine"), webkit);
  add(new StartPropertyWithCondition("-epub-text-emphasis"), webkit);
  if (!fixed_layout) {
    add(new ExactPropAndValCondition("position", "absolute"), warn_value);
    add(new ExactPropAndValCondition("position", "relative"), warn_value);
    add(new ExactPropWithAbsoluteValue("line-height"), remove);
  }
}

Unsupported_CSS_set::~Unsupported_CSS_set() = default;

bool Unsupported_CSS_set::any_match(const String& property, const String& value) const {
  const std::string p = utf8(property);
  const std::string v = utf8(value);
  for (uint32_t i = 0; i < rules_.get_count(); ++i)
    if (rules_[i].condition->matches_text(p, v)) return true;
  return false;
}

bool Unsupported_CSS_set::check(String& text, String& property, String& value, int32_t start,
                                int32_t end, String& file) {
  // Taken before the loop, so each condition sees the declaration as read even if an action alters
  // its String arguments.
  const std::string p = utf8(property);
  const std::string v = utf8(value);
  bool matched = false;
  for (uint32_t i = 0; i < rules_.get_count(); ++i) {
    const Unsupported_CSS& rule = rules_[i];
    String file_copy(file);
    if (!rule.condition->matches_text(p, v)) continue;
    // The action's own result is not used: a rule that only warns gives false here and still
    // counts as matched.
    rule.action->apply(text, property, value, start, end, file_copy);
    matched = true;
  }
  return matched;
}
