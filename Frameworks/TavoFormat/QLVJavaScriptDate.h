// The script's built-in Date object: the global Date constructor (parse,
// UTC, the call member) and Date instances, each holding one point in time
// (QLVDate: milliseconds since 1970-01-01 UTC; NaN for an invalid date).
//
// Members by word code: 186 and 199-204 the texts, 206-223 the getters
// (215-222 the UTC twins of 207-214), 226-240 the setters (234-240 the UTC
// twins of 227-233), 242 parse, 243 UTC, 244 valueOf, 319 the call member.
//
// Ownership: made by f_make (FAllocated); deleted on HEAP_RELEASE.
// Failure: 9 codes without a member (parse on an instance), 11 a date text
// that does not read, 13 argument counts; argument conversions pass their
// own codes on. Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"
#include "System/QLVDate.h"
#include "TavoFormat/ScriptableObject.h"

// Largest argument count of the setters 225-241 (0: no member).
extern const uint8_t kgMaxDateSetParamCount[17];

class QLVJavaScriptDate : public ScriptableObject, public FAllocated {
 public:
  // The global Date constructor (no date).
  QLVJavaScriptDate();
  // An instance.
  explicit QLVJavaScriptDate(const QLVDate& date);
  ~QLVJavaScriptDate() override = default;

  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                      bool create) const override;
  [[nodiscard]] int32_t execute_method(const QLVIObject& member, uint32_t count,
                                       QLVInterpretStack& stack, QLVInterpretRef& result) override;
  int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType wanted) const override;
  void heap_action(EHeapAction action, QLVInterpretHeap& heap) override;

  // Reads a UTF-8 date text: 1 when it does not convert, 11 when it is not
  // a date.
  [[nodiscard]] static int32_t from_string(const StrDescriptor& text, QLVDate& date);
  const QLVDate& get_date() const { return date_; }
  bool is_constructor() const { return constructor_; }

 private:
  // The text of code (186, 199-204) as a string value.
  [[nodiscard]] int32_t text_value(uint32_t code, QLVInterpretHeap& heap,
                                   QLVInterpretRef& out) const;

  bool constructor_ = false;
  QLVDate date_;
};
