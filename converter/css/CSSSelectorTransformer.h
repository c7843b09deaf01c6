// Rewriting of the element part of CSS selectors by a rule list: a source
// format's element names become an HTML element and class (the FB2 import
// fills the rules).
//
// Thread safety: one thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

// One rule: a selector text to match (ASCII case ignored) and its
// replacement.
struct CSSSelTransformRule {
  String source;
  String target;
};

class CSSSelectorTransformer {
 public:
  CSSSelectorTransformer() = default;
  CSSSelectorTransformer(const CSSSelectorTransformer&) = delete;
  CSSSelectorTransformer& operator=(const CSSSelectorTransformer&) = delete;

  // Slot 0: fills the rule list, in order.
  virtual void fill_rules() = 0;
  virtual ~CSSSelectorTransformer() = default;
  // Replaces selector by the target of the first rule that matches it.
  virtual void transform_selector(String& selector, int32_t code_page);
  // Writes the CSS text to a temporary ".css" file in directory, parses it
  // with an engine bound to this transformer and gives the rewritten text
  // in result; true when the text's error state is clear.
  [[nodiscard]] virtual bool transform_text(const String& directory, String& text, String& result);
  // The same for a style-sheet file.
  [[nodiscard]] virtual bool transform_file(const String& path, String& result);

  CombStorage<CSSSelTransformRule>& rules() { return rules_; }

 private:
  CombStorage<CSSSelTransformRule> rules_;
};
