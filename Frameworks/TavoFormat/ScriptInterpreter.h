// ScriptInterpreter: the loop of QLVJavaScript's interpreter over one
// execution context (QLVJavaScriptExecute.cpp; operators in
// QLVJavaScriptOperators.cpp).
//
// An execution is a loop over the instruction stream of the current level
// (SQLVInterpretES). A script call saves the caller's state as a frame on
// the operand stack and the same loop continues in the callee, so calls
// never recurse on the machine stack and a run can pause between any two
// instructions. The completion slot, shared by all levels, holds the value
// of the last expression statement since the last return.
//
// Invariants: the operands of a level lie above its stack depth (the
// callee and its arguments below it); the first error stops the loop and
// leaves the state at the failing instruction (its function name and line
// name the error).
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVJavaScript.h"

class QLVJavaScriptFunction;

// The context of one execute (freed by the epilogue).
struct SInterpretationContext : public FAllocated {
  QLVInterpretHeap* heap = nullptr;
  bool named = false;  // a named function is called
  SQLVInterpretES state;
  QLVInterpretRef completion;
  QLVInterpretStack stack;
  int32_t error = 0;
  StrDescriptor member_name;  // the missing name of errors 3 and 4
  uint64_t executed = 0;      // instructions run so far
};

class ScriptInterpreter {
 public:
  ScriptInterpreter(QLVJavaScript& engine, SInterpretationContext& context)
      : engine_(engine), c_(context), heap_(*context.heap) {}

  // Runs until the top level ends, an error, or pause returns true.
  void run(bool& finished, bool (*pause)(void*), void* pause_data);
  // Calls the value argument_count below the top with the arguments above
  // it (construct: the new operator).
  [[nodiscard]] int32_t call(uint32_t argument_count, bool construct);

 private:
  [[nodiscard]] int32_t execute_instruction(uint32_t opcode, uint32_t operands, uint32_t first,
                                            uint32_t second);
  [[nodiscard]] int32_t resolve();
  [[nodiscard]] int32_t push_new(int32_t created, QLVInterpretRef& value);
  [[nodiscard]] int32_t jump(uint32_t target);
  // Returns from the current level into its caller.
  [[nodiscard]] int32_t level_return();
  [[nodiscard]] int32_t enter_function(QLVJavaScriptFunction* function, uint32_t argument_count,
                                       QLVInterpretRef& this_ref, bool construct);
  [[nodiscard]] int32_t do_eval(uint32_t argument_count);
  [[nodiscard]] int32_t push_state(SQLVInterpretES& next);

  // ---- Operators (QLVJavaScriptOperators.cpp) ----
  [[nodiscard]] int32_t realize_operator(int32_t op);
  [[nodiscard]] int32_t member_access(QLVInterpretRef* operands, bool by_value,
                                      QLVInterpretRef& result);
  [[nodiscard]] int32_t assign(QLVInterpretRef* operands, QLVInterpretRef& result);
  [[nodiscard]] int32_t step(QLVInterpretRef& target, int32_t op, QLVInterpretRef& result);
  [[nodiscard]] int32_t compare(int32_t op, const QLVInterpretRef& left,
                                const QLVInterpretRef& right, bool& out);
  [[nodiscard]] int32_t add(const QLVInterpretRef& left, const QLVInterpretRef& right,
                            QLVInterpretRef& result);
  [[nodiscard]] int32_t type_of(const QLVInterpretRef& value, QLVInterpretRef& result);

  QLVJavaScript& engine_;
  SInterpretationContext& c_;
  QLVInterpretHeap& heap_;
};
