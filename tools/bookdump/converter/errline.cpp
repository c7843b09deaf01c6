// bookdump-conv errline KIND CODE [A [B [C [D]]]]
//
// The converter's side of "bookdump errline --converter", which runs this
// subcommand: prints the exact bytes of the message that the converter's
// console handler prints for one code, in English and as with -verbose
// (routine information shown). Values are as for "bookdump errline"; a
// warning takes a fourth value D. A code the handler filters prints
// nothing; a code above the highest of its kind is refused (exit 1).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "../ErrlineArgs.h"
#include "ConvSubcommands.h"
#include "Unicode/String.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

constexpr SErrlineLimits kConverterLimits = {
    "converter ",
    {ErrorHandler::kMaxErrorCode, ErrorHandler::kMaxWarningCode, ErrorHandler::kMaxInfoCode},
    {3, 4, 3}};

// A number, or @text registered as a short-lived name (its id).
bool resolve_value(ErrorHandler& handler, const char* text, uint32_t& value) {
  if (text[0] != '@') return f_errline_number(text, value);
  const int id = handler.register_name(String(text + 1, String::ENC_UTF8), Error::PERSIST_SHORT);
  if (id < 0) return false;
  value = static_cast<uint32_t>(id);
  return true;
}

}  // namespace

int bookdump_errline_converter(int argc, char** argv) {
  SErrlineArgs args;
  if (const int status = f_parse_errline(argc, argv, kConverterLimits, args)) return status;

  auto handler = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, stdout);
  handler->set_verbose(true);
  uint32_t values[4] = {Error::kNoValue, Error::kNoValue, Error::kNoValue, Error::kNoValue};
  for (int i = 0; i < args.value_count; ++i)
    if (!resolve_value(*handler, args.values[i], values[i]))
      return f_errline_usage("values must be decimal numbers or @text");

  const int32_t code = static_cast<int32_t>(args.code);
  switch (args.kind) {
    case EErrlineKind::kError:
      handler->write_error(code, values[0], values[1], values[2]);
      break;
    case EErrlineKind::kWarning:
      handler->write_warning(code, values[0], values[1], values[2], values[3]);
      break;
    case EErrlineKind::kInfo:
      handler->write_info(code, values[0], values[1], values[2]);
      break;
  }
  handler.reset();
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}
