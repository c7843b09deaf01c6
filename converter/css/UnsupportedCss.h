// The property rule table: conditions on one declaration (property and
// value) paired with actions that remove the declaration from the style
// text, warn about it, or rename an "-epub-" property to its "-webkit-"
// form. Every CSS engine owns one table, built for the book's layout
// (fixed-layout books have 16 rules, others 19); version-8 builds check
// every declaration they read against it.
//
// Comparisons ignore the case of ASCII letters; other characters must
// match exactly.
//
// Messages (warnings 28001-28004, "Warning(htmlprocessor):") go through
// each action's own Error state. Thread safety: a table belongs to one
// engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"

class Condition {
 public:
  virtual bool matches(const String& property, const String& value) const = 0;
  virtual ~Condition() = default;
  // The same test on UTF-8 texts.
  virtual bool matches_text(std::string_view property, std::string_view value) const = 0;
};

// The property equals the name.
class ExactPropCondition : public Condition {
 public:
  explicit ExactPropCondition(const char* property) : property_(property) {}
  bool matches(const String& property, const String& value) const override;
  bool matches_text(std::string_view property, std::string_view value) const override;

 private:
  std::string property_;
};

// The property begins with the prefix.
class StartPropertyWithCondition : public Condition {
 public:
  explicit StartPropertyWithCondition(const char* prefix) : prefix_(prefix) {}
  bool matches(const String& property, const String& value) const override;
  bool matches_text(std::string_view property, std::string_view value) const override;

 private:
  std::string prefix_;
};

// The property equals the name and the value (as read) the stored value.
class ExactPropAndValCondition : public Condition {
 public:
  ExactPropAndValCondition(const char* property, const char* value)
      : property_(property), value_(value) {}
  bool matches(const String& property, const String& value) const override;
  bool matches_text(std::string_view property, std::string_view value) const override;

 private:
  std::string property_;
  std::string value_;
};

// The property equals the name and, for one of the units "px", "pt",
// "in", "cm", "mm", "pc" (tried in this order), the value holds exactly
// one non-overlapping occurrence of it.
class ExactPropWithAbsoluteValue : public Condition {
 public:
  explicit ExactPropWithAbsoluteValue(const char* property) : property_(property) {}
  bool matches(const String& property, const String& value) const override;
  bool matches_text(std::string_view property, std::string_view value) const override;

 private:
  std::string property_;
};

class Action : public Error {
 public:
  // Reports the action's warning.
  virtual void print_message(String& file, String& property, String& value) = 0;
  // Carries out the action on the declaration at bytes [start, end) of
  // text; file is used in messages only.
  virtual bool apply(String& text, String& property, String& value, int32_t start, int32_t end,
                     String& file) = 0;
  ~Action() override = default;
};

// Replaces the declaration by one blank; warning 28004 for "line-height",
// else 28001 (property, file). Gives true.
class DeleteAction : public Action {
 public:
  void print_message(String& file, String& property, String& value) override;
  bool apply(String& text, String& property, String& value, int32_t start, int32_t end,
             String& file) override;
};

// Warns only: 28002 (property, file) with the do-not-use flag, else 28003
// (property, value, file). Gives false.
class WarnAction : public Action {
 public:
  explicit WarnAction(bool do_not_use) : do_not_use_(do_not_use) {}
  void print_message(String& file, String& property, String& value) override;
  bool apply(String& text, String& property, String& value, int32_t start, int32_t end,
             String& file) override;

 private:
  bool do_not_use_;
};

// Replaces the first "-epub-" of the declaration by "-webkit-"; no
// message. Gives true.
class WebkitCSSMappingAction : public Action {
 public:
  void print_message(String& file, String& property, String& value) override;
  bool apply(String& text, String& property, String& value, int32_t start, int32_t end,
             String& file) override;
};

// One rule of the table: the action first, then the condition; both are
// owned by the table.
struct Unsupported_CSS {
  Action* action = nullptr;
  Condition* condition = nullptr;

  // Tests the condition and, when it holds, applies the action; true when
  // it held. (The table's check does the same step inline.)
  bool apply(String& text, String& property, String& value, int32_t start, int32_t end,
             String& file) const;
};

class Unsupported_CSS_set {
 public:
  // Builds the rules in table order; rules 17 to 19 only when the book is
  // not fixed-layout. A rule that cannot be stored is left out.
  explicit Unsupported_CSS_set(bool fixed_layout);
  ~Unsupported_CSS_set();
  Unsupported_CSS_set(const Unsupported_CSS_set&) = delete;
  Unsupported_CSS_set& operator=(const Unsupported_CSS_set&) = delete;

  // Checks the declaration at bytes [start, end) of text (property and
  // value as read) against every rule in order, applying each rule whose
  // condition holds; true when at least one held. Positions are those of
  // the text before the check.
  bool check(String& text, String& property, String& value, int32_t start, int32_t end,
             String& file);
  // True when some rule's condition holds for the declaration (nothing is
  // applied): whether check has anything to do.
  bool any_match(const String& property, const String& value) const;

  uint32_t rule_count() const { return rules_.get_count(); }

 private:
  std::vector<std::unique_ptr<Condition>> conditions_;
  std::vector<std::unique_ptr<Action>> actions_;
  CombStorage<Unsupported_CSS> rules_;
};
