/*
 * Keeps a CombStorage of paths as a stack without duplicates. Push looks through the whole stack
 * and compares with case, while pop looks at the last element alone and ignores case.
 */
#include "converter/pipeline/StringStack.h"

String f_string_stack_top(const CombStorage<String>& stack) {
  const uint32_t count = stack.get_count();
  if (count == 0) return String();
  return stack[count - 1];
}

bool f_string_stack_contains(const CombStorage<String>& stack, const String& name) {
  for (uint32_t i = 0; i < stack.get_count(); ++i) {
    if (stack[i].compare(name, false, true)) return true;
  }
  return false;
}

bool f_string_stack_pop(CombStorage<String>& stack, const String& name) {
  const uint32_t count = stack.get_count();
  if (count == 0 || !stack[count - 1].compare(name, false, false)) return false;
  // The slot keeps its tooth: empty it so the name's bytes are freed now.
  stack[count - 1].empty();
  stack.truncate(count - 1);
  return true;
}

void f_string_stack_push(CombStorage<String>& stack, const String& name) {
  // A refused push gives no sign, so a caller that will pop must compare the counts.
  if (f_string_stack_contains(stack, name)) return;
  stack.push(name);
}
