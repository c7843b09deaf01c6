// The arguments of "bookdump errline", shared by the reader's handler
// (errline.cpp) and the converter's (converter/errline.cpp): KIND CODE and up
// to three values (four for the converter's warnings). Nothing here uses
// the framework, so both programs compile it.
#pragma once

#include <cstdint>

enum class EErrlineKind { kError, kWarning, kInfo };

// What a handler accepts of each kind, indexed by EErrlineKind.
struct SErrlineLimits {
  const char* handler;  // "" or "converter ", as messages name it
  int32_t max_code[3];  // highest code the handler writes
  int max_values[3];    // values it takes
};

struct SErrlineArgs {
  EErrlineKind kind = EErrlineKind::kError;
  uint32_t code = 0;
  int value_count = 0;
  const char* values[4] = {};  // as written: decimal, or @text
};

// Parses KIND CODE [values] (argv holds what follows "errline" and its
// options). Returns 0 with args filled; otherwise prints why on standard
// error and returns the exit code: 2 for bad usage (with the usage text),
// 1 for a code above the handler's highest.
[[nodiscard]] int f_parse_errline(int argc, char** argv, const SErrlineLimits& limits,
                                  SErrlineArgs& args);

// A decimal number of at most 32 bits, digits only; false on anything else.
[[nodiscard]] bool f_errline_number(const char* text, uint32_t& value);

// Prints "bookdump errline: PROBLEM" and the usage on standard error;
// returns 2.
int f_errline_usage(const char* problem);
