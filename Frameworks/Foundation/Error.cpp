#include "Foundation/Error.h"

#include <atomic>

#include "Unicode/ErrorHandler.h"

namespace {
// The current handler. Handlers stack through their own previous pointer;
// this is only the top of that stack. Atomic because worker threads read it
// while reporting.
std::atomic<ErrorHandler*> error_handler{nullptr};
}  // namespace

ErrorHandler* f_get_error_handler() {
  return error_handler.load(std::memory_order_acquire);
}

void f_set_error_handler(ErrorHandler* handler) {
  error_handler.store(handler, std::memory_order_release);
}

#ifndef FRAMEWORK_CONVERTER
// The reader's Error. The converter's is defined beside its handler.

Error::~Error() = default;

void Error::set_error(EErrorCode code, uint32_t a, uint32_t b, uint32_t c) {
  if (disabled_) return;
  error_ = code;
  if (ErrorHandler* handler = f_get_error_handler())
    handler->write_error(code, a, b, c, nullptr, nullptr);
}

void Error::set_warning(EWarningCode code, uint32_t a, uint32_t b, uint32_t c) {
  warning_ = code;
  if (disabled_ || code == kWarnEndOfData) return;
  if (ErrorHandler* handler = f_get_error_handler())
    handler->write_warning(code, a, b, c, nullptr, nullptr);
}

void Error::set_info(EInfoCode code, uint32_t a, uint32_t b) {
  info_ = code;
  if (disabled_) return;
  if (ErrorHandler* handler = f_get_error_handler())
    handler->write_info(code, a, b, kNoValue, nullptr, nullptr);
}

// Error::register_name and Error::flush live beside the handler (Unicode).
#endif  // FRAMEWORK_CONVERTER
