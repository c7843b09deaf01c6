// The script's Math object, and the global functions parseInt, parseFloat,
// isNaN and isFinite (which the reader's global objects answer by calling a
// Math object with the member index set to the function's word code).
//
// Members are named by word code in the member index of the member
// reference: 168-185 the functions, 270-277 the constants (kgMathConsts),
// 247-250 the global functions. The object is not owned by the heap.
//
// Failure: 9 a code that is no function, 13 an argument count outside the
// member's range, 22 fewer operands than required; argument conversions
// pass their own codes on. Thread safety: none (random draws from the C
// library's generator).
#pragma once

#include <cstdint>

#include "System/RandomNumberGenerator.h"
#include "TavoFormat/ScriptableObject.h"

class IMessageBox;

// e, ln 10, ln 2, log10 e, log2 e, pi, sqrt(1/2), sqrt(2).
extern const double kgMathConsts[8];

class QLVJavaScriptMath : public ScriptableObject {
 public:
  QLVJavaScriptMath() = default;

  void set_message_box(IMessageBox* sink) { sink_ = sink; }
  // Seeds the random generator (tests).
  void seed(uint32_t value) { random_.init_seed(value); }
  // A member handle of this object for a function or constant code.
  QLVIObject handle(uint32_t code) { return QLVIObject(this, code, 0, 0); }

  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                      bool create) const override;
  [[nodiscard]] int32_t execute_method(const QLVIObject& member, uint32_t count,
                                       QLVInterpretStack& stack, QLVInterpretRef& result) override;
  int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType wanted) const override;

 private:
  RandomNumberGenerator random_;
  IMessageBox* sink_ = nullptr;
};
