#include "Foundation/Error.h"

#include "Unicode/ErrorHandler.h"

namespace {
// The current handler. Handlers stack through their own previous pointer;
// this is only the top of that stack.
ErrorHandler* error_handler = nullptr;
}  // namespace

ErrorHandler* f_get_error_handler() { return error_handler; }

void f_set_error_handler(ErrorHandler* handler) { error_handler = handler; }

Error::~Error() = default;

void Error::set_error(EErrorCode code, uint32_t a, uint32_t b, uint32_t c) {
  if (disabled_) return;
  error_ = code;
  if (ErrorHandler* handler = f_get_error_handler())
    handler->write_error(code, a, b, c, nullptr, nullptr);
}

void Error::set_warning(EWarningCode code, uint32_t a, uint32_t b, uint32_t c) {
#ifdef FRAMEWORK_CONVERTER
  if (disabled_) return;
#endif
  warning_ = code;
  if (disabled_ || code == kWarnEndOfData) return;
  if (ErrorHandler* handler = f_get_error_handler())
    handler->write_warning(code, a, b, c, nullptr, nullptr);
}

void Error::set_info(EInfoCode code, uint32_t a, uint32_t b) {
#ifdef FRAMEWORK_CONVERTER
  if (disabled_) return;
#endif
  info_ = code;
  if (disabled_) return;
  if (ErrorHandler* handler = f_get_error_handler())
    handler->write_info(code, a, b, kNoValue, nullptr, nullptr);
}

// Error::register_name and Error::flush live beside the handler (Unicode).
