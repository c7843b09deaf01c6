// The script's built-in String object: the global String constructor
// (fromCharCode, the call member) and String instances, which wrap one
// text (made whenever a string value is used as an object).
//
// Positions, lengths and character codes count UTF-16 code units of the
// text; the UTF-16 form is made on first need and kept.
//
// Ownership: made by f_make (FAllocated); deleted on HEAP_RELEASE.
// Failure: 1 for a wrong argument count, a text that cannot be converted,
// split, and codes no member answers; argument conversions pass their own
// codes on. Thread safety: none.
#pragma once

#include <cstdint>
#include <string>

#include "Foundation/StrDescriptor.h"
#include "TavoFormat/ScriptableObject.h"

class QLVJavaScriptString : public ScriptableObject, public FAllocated {
 public:
  // The global String constructor (empty text).
  QLVJavaScriptString();
  // An instance holding a shared copy of the text.
  explicit QLVJavaScriptString(const StrDescriptor& text);
  ~QLVJavaScriptString() override = default;

  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                      bool create) const override;
  [[nodiscard]] int32_t execute_method(const QLVIObject& member, uint32_t count,
                                       QLVInterpretStack& stack, QLVInterpretRef& result) override;
  int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType wanted) const override;
  void heap_action(EHeapAction action, QLVInterpretHeap& heap) override;

  const StrDescriptor& get_text() const { return text_; }
  bool is_constructor() const { return constructor_; }
  // Makes the UTF-16 form; false when the text does not convert.
  bool upgrade_to_unicode() const;

 private:
  int32_t run_member(uint32_t code, uint32_t count, QLVInterpretStack& stack,
                     QLVInterpretRef& result);

  StrDescriptor text_;
  mutable std::u16string units_;  // the UTF-16 form, once made
  mutable bool upgraded_ = false;
  bool constructor_ = false;
};
