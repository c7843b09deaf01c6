// bookdump errline [--converter] KIND CODE [A [B [C]]]
//
// Prints the exact bytes of the message line that an error handler
// composes for one code: KIND is error, warning or info; CODE and the
// values are decimal numbers; a value written @text registers text as a
// short-lived name and passes its id; values left out are 0xFFFFFFFF (not
// given). A code that the handler filters prints nothing.
//
// Without --converter the reader's handler answers. With it, the
// converter's console handler does; the converter's build of the framework
// cannot share a program with the reader's, so that form runs the companion
// program bookdump-conv (its errline subcommand) built beside this one.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ErrlineArgs.h"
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

constexpr SErrlineLimits kReaderLimits = {"", {304, 159, 116}, {3, 3, 3}};

// The program beside this one's own file.
std::string sibling_program(const char* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

// Replaces this process by "bookdump-conv errline ARGS...".
int run_converter_errline(int argc, char** argv) {
  const std::string program = sibling_program("bookdump-conv");
  std::vector<char*> args;
  args.push_back(const_cast<char*>(program.c_str()));
  args.push_back(const_cast<char*>("errline"));
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  std::fflush(stdout);
  execv(program.c_str(), args.data());
  std::fprintf(stderr, "bookdump errline: %s: cannot run the converter's handler (%s)\n",
               program.c_str(), std::strerror(errno));
  return 1;
}

// A number, or @text registered as a short-lived name (its id).
bool resolve_value(ErrorHandler& handler, const char* text, uint32_t& value) {
  if (text[0] != '@') return f_errline_number(text, value);
  const int id =
      handler.register_name_internal(text + 1, Error::PERSIST_SHORT, Error::PERSIST_FREE, 0);
  if (id < 0) return false;
  value = static_cast<uint32_t>(id);
  return true;
}

}  // namespace

int bookdump_errline(int argc, char** argv) {
  if (argc > 0 && std::strcmp(argv[0], "--converter") == 0)
    return run_converter_errline(argc - 1, argv + 1);

  SErrlineArgs args;
  if (const int status = f_parse_errline(argc, argv, kReaderLimits, args)) return status;

  // The handler holds a 120 KB name table: keep it off the stack.
  auto handler = std::make_unique<StdoutErrorHandler>();
  uint32_t values[3] = {Error::kNoValue, Error::kNoValue, Error::kNoValue};
  for (int i = 0; i < args.value_count; ++i)
    if (!resolve_value(*handler, args.values[i], values[i]))
      return f_errline_usage("values must be decimal numbers or @text");

  const int32_t c = static_cast<int32_t>(args.code);
  const auto [a, b, v] = values;
  switch (args.kind) {
    case EErrlineKind::kError:
      handler->write_error(c, a, b, v, nullptr, nullptr);
      break;
    case EErrlineKind::kWarning:
      handler->write_warning(c, a, b, v, nullptr, nullptr);
      break;
    case EErrlineKind::kInfo:
      handler->write_info(c, a, b, v, nullptr, nullptr);
      break;
  }
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}
