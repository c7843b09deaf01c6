// A book's large shared stylesheet split into rules once, so that each page
// can be served only the rules it needs: every rule that does not begin
// with an id selector, and of the id rules those whose first id occurs on
// the page.
//
// The split is a tolerant scan, not a CSS parser: comments are skipped, a
// rule runs from its first character to its first "}", so an at-rule loses
// its at sign and a nested block ends at its first closing brace; selectors
// beginning with "*", ":" or a digit are dropped. A rule without a closing
// brace is logged ("close brkt missing") and the scan goes on one character
// later. Single-threaded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FixedCssRules {
  FixedCssRules() = default;
  ~FixedCssRules();
  FixedCssRules(const FixedCssRules&) = delete;
  FixedCssRules& operator=(const FixedCssRules&) = delete;

  char* copy = nullptr;                 // the split stylesheet; the rules point into it
  std::vector<const char*> idRules;     // rules beginning with "#"
  std::vector<const char*> otherRules;  // every other rule
  std::string joinedOtherRules;         // " " and each other rule with "}", built on first use
  bool joinedBuilt = false;
  std::string filteredName;  // resource name of the last filtered stylesheet
  bool switched = false;     // a second stylesheet was asked for: filtering stops

  // Drops the split (the filtered name and the switched flag stay).
  void clear();
};

// Splits length bytes of stylesheet into rules (the previous split is
// dropped first).
void splitRules(FixedCssRules& rules, const char* stylesheet, size_t length);
// Ends the rule at start: its first "}" becomes NUL; the scan position
// after it, or start + 1 when there is none.
char* replaceEnd(char* start);
// Appends rule and "}" to out when the rule's first id (after its first
// "#", up to the first space or "{") is one of ids.
void addId(std::string& out, const char* rule, const std::vector<std::string>& ids);
// " ", the joined other rules, then the id rules whose id is in ids (none
// when ids is null), as a new g_malloc'd text.
char* fixedCss_pageRules(FixedCssRules& rules, const std::vector<std::string>* ids);
