// Stacks of paths kept in a CombStorage<String>: the files in progress of
// the SVG conversion and of the style-sheet loading, innermost last.
//
// Thread safety: a stack is used by one thread at a time.
#pragma once

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

// A copy of the last element; an empty String when the stack is empty.
String f_string_stack_top(const CombStorage<String>& stack);
// True when some element equals name exactly (case counts, whole strings).
bool f_string_stack_contains(const CombStorage<String>& stack, const String& name);
// When the last element equals name ignoring ASCII case, removes it and
// returns true; otherwise (an empty stack included) changes nothing and
// returns false.
bool f_string_stack_pop(CombStorage<String>& stack, const String& name);
// Appends a copy of name unless an equal element (case counts) is present
// anywhere; when the stack cannot grow it stays as it was.
void f_string_stack_push(CombStorage<String>& stack, const String& name);
