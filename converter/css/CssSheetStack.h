// The process-wide stack of the style sheets being parsed at the moment,
// innermost last. A sheet already on it is not read again, which breaks
// import loops. Paths compare exactly (case counts).
//
// Internal to converter/css. Thread safety: every call must be made while
// holding gCssCacheLock, which every style-sheet load and every <style>
// text parse holds for its whole run.
#pragma once

#include "Unicode/String.h"

namespace css_sheet_stack {

bool contains(const String& path);
void push(const String& path);
// Removes the top entry when it equals path.
void pop(const String& path);
// The bottom entry (the sheet whose load started the others); empty when
// the stack is.
String outermost();
bool is_empty();

}  // namespace css_sheet_stack
