// bookdump errline KIND CODE [A [B [C]]]
//
// Prints the exact bytes of the message line that the error handler
// composes for one code: KIND is error, warning or info; CODE and the
// values are decimal numbers; a value written @text registers text as a
// short-lived name and passes its id; values left out are 0xFFFFFFFF (not
// given). A code that the handler filters prints nothing.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Subcommands.h"
#include "Unicode/ErrorHandler.h"

namespace {

// A handler that writes its lines to standard output instead of a log.
class StdoutErrorHandler : public ErrorHandler {
public:
  StdoutErrorHandler() : ErrorHandler(true, 0xFFFFFFFFu) {}

  void write_stuff(const char* const* fragments, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i)
      if (fragments[i] != nullptr) std::fputs(fragments[i], stdout);
  }
};

enum class Kind { kError, kWarning, kInfo };

struct KindInfo {
  const char* name;
  Kind kind;
  int32_t max_code;  // highest code the handler composes
};

const KindInfo kKinds[] = {
    {"error", Kind::kError, 304},
    {"warning", Kind::kWarning, 159},
    {"info", Kind::kInfo, 116},
};

int usage(const char* problem) {
  std::fprintf(stderr, "bookdump errline: %s\n", problem);
  std::fprintf(stderr,
               "usage: bookdump errline KIND CODE [A [B [C]]]\n"
               "  KIND   error, warning or info\n"
               "  CODE   message code (decimal)\n"
               "  A B C  decimal values, or @text to pass a registered name\n");
  return 2;
}

// Parses a decimal number of at most 32 bits; false on anything else.
bool parse_number(const char* text, uint32_t& value) {
  if (text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

// A number, or @text registered as a short-lived name (its id).
bool parse_value(ErrorHandler& handler, const char* text, uint32_t& value) {
  if (text[0] != '@') return parse_number(text, value);
  const int id = handler.register_name_internal(text + 1, Error::PERSIST_SHORT,
                                                Error::PERSIST_FREE, 0);
  if (id < 0) return false;
  value = static_cast<uint32_t>(id);
  return true;
}

}  // namespace

int bookdump_errline(int argc, char** argv) {
  if (argc < 2) return usage("missing KIND or CODE");
  if (argc > 5) return usage("too many values (at most A, B and C)");

  const KindInfo* kind = nullptr;
  for (const KindInfo& k : kKinds)
    if (std::strcmp(argv[0], k.name) == 0) kind = &k;
  if (kind == nullptr) return usage("KIND must be error, warning or info");

  uint32_t code = 0;
  if (!parse_number(argv[1], code)) return usage("CODE must be a decimal number");
  if (code > static_cast<uint32_t>(kind->max_code)) {
    std::fprintf(stderr, "bookdump errline: no %s message for code %u (codes 0 to %d)\n",
                 kind->name, code, kind->max_code);
    return 1;
  }

  // The handler holds a 120 KB name table: keep it off the stack.
  auto handler = std::make_unique<StdoutErrorHandler>();
  uint32_t values[3] = {Error::kNoValue, Error::kNoValue, Error::kNoValue};
  for (int i = 2; i < argc; ++i)
    if (!parse_value(*handler, argv[i], values[i - 2]))
      return usage("values must be decimal numbers or @text");

  const int32_t c = static_cast<int32_t>(code);
  const auto [a, b, v] = values;
  switch (kind->kind) {
    case Kind::kError: handler->write_error(c, a, b, v, nullptr, nullptr); break;
    case Kind::kWarning: handler->write_warning(c, a, b, v, nullptr, nullptr); break;
    case Kind::kInfo: handler->write_info(c, a, b, v, nullptr, nullptr); break;
  }
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}
