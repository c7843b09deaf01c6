// The process-wide stack of the style sheets being parsed at the moment,
// innermost last. A sheet already on it is not read again, which breaks
// import loops. Paths compare exactly (case counts).
//
// Internal to converter/css. Thread safety: every call must be made while
// holding gCssCacheLock, which every style-sheet load and every <style>
// text parse holds for its whole run.
#pragma once

#include <cstddef>

#include "Unicode/String.h"

namespace css_sheet_stack {

// The most sheets one chain of @import may hold open at once. Each level
// takes stack for its parse: an import deeper than this gets warning 14226
// and is left out with the sheets it would import.
inline constexpr size_t kMaxImportDepth = 32;

bool contains(const String& path);
void push(const String& path);
// Removes the top entry when it equals path.
void pop(const String& path);
// The bottom entry (the sheet whose load started the others); empty when
// the stack is.
String outermost();
bool is_empty();
// The number of sheets on the stack.
size_t depth();

}  // namespace css_sheet_stack
