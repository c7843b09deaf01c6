/*
 * Turns the words after "bookdump errline" into an SErrlineArgs, checked against the per-kind
 * limits the caller passes in. The parser sends each malformed word to the usage printer and
 * returns its status 2, while a well-formed code beyond the limit gives 1 and success gives 0.
 * Arguments may be partly filled when the status is not 0.
 */
#include "ErrlineArgs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The index of a name is cast to EErrlineKind and also selects the limits, so the order matters.
const char* const kKindNames[] = {"error", "warning", "info"};

}  // namespace

int f_errline_usage(const char* problem) {
  std::fprintf(stderr, "bookdump errline: %s\n", problem);
  std::fprintf(stderr,
               "usage: bookdump errline [--converter] KIND CODE [A [B [C]]]\n"
               "  KIND         error, warning or info\n"
               "  CODE         message code (decimal)\n"
               "  A B C        decimal values, or @text to pass a registered name\n"
               "  --converter  the converter's handler and catalogue (English, as with\n"
               "               -verbose); its warnings take a fourth value D\n");
  return 2;
}

bool f_errline_number(const char* text, uint32_t& value) {
  // Refuses empty text, blanks and signs, which strtoull would accept, turning "-1" into a huge
  // value.
  if (text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  // 4294967295 passes; 4294967296 is refused rather than cut to 0.
  if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

int f_parse_errline(int argc, char** argv, const SErrlineLimits& limits, SErrlineArgs& args) {
  if (argc < 2) return f_errline_usage("missing KIND or CODE");
  int kind = -1;
  for (int k = 0; k < 3; ++k)
    if (std::strcmp(argv[0], kKindNames[k]) == 0) kind = k;
  if (kind < 0) return f_errline_usage("KIND must be error, warning or info");
  args.kind = static_cast<EErrlineKind>(kind);

  const int max_values = limits.max_values[kind];
  // Runs before the loop stores anything, so values[] gets at most max_values entries.
  if (argc - 2 > max_values) {
    char problem[96];
    std::snprintf(problem, sizeof problem, "too many values (a %s%s takes at most %d)",
                  limits.handler, kKindNames[kind], max_values);
    return f_errline_usage(problem);
  }
  if (!f_errline_number(argv[1], args.code))
    return f_errline_usage("CODE must be a decimal number");
  for (int i = 2; i < argc; ++i) {
    uint32_t ignored = 0;
    // Only the form is checked here; the word itself is stored, "@" included.
    if (argv[i][0] != '@' && !f_errline_number(argv[i], ignored))
      return f_errline_usage("values must be decimal numbers or @text");
    args.values[i - 2] = argv[i];
  }
  args.value_count = argc - 2;

  if (args.code > static_cast<uint32_t>(limits.max_code[kind])) {
    std::fprintf(stderr, "bookdump errline: no %s%s message for code %u (codes 0 to %d)\n",
                 limits.handler, kKindNames[kind], args.code, limits.max_code[kind]);
    return 1;
  }
  return 0;
}
