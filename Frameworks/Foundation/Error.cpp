#include "Foundation/Error.h"

#include <atomic>

#ifdef FRAMEWORK_CONVERTER
const bool kgConverterBuild = true;
#else
const bool kgConverterBuild = false;
#endif

namespace {
// The current sink. Handlers stack through their own previous pointer;
// this is only the top of that stack. Atomic because worker threads read it
// while reporting.
std::atomic<ErrorSink*> error_handler{nullptr};
}  // namespace

ErrorSink* f_get_error_handler() {
  return error_handler.load(std::memory_order_acquire);
}

void f_set_error_handler(ErrorSink* handler) {
  error_handler.store(handler, std::memory_order_release);
}

Error::~Error() = default;

void Error::set_error(EErrorCode code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (disabled_) return;
  error_ = code;
  if (ErrorSink* sink = f_get_error_handler()) sink->report_error(code, p1, p2, p3);
}

#ifdef FRAMEWORK_CONVERTER
// The converter's Error keeps nothing while disabled.
void Error::set_warning(EWarningCode code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  if (disabled_) return;
  warning_ = code;
  if (code == kWarnEndOfData) return;
  if (ErrorSink* sink = f_get_error_handler()) sink->report_warning(code, p1, p2, p3, p4);
}

void Error::set_info(EInfoCode code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (disabled_) return;
  info_ = code;
  if (ErrorSink* sink = f_get_error_handler()) sink->report_info(code, p1, p2, p3);
}
#else
// The reader's Error stores warnings and infos while disabled.
void Error::set_warning(EWarningCode code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  warning_ = code;
  if (disabled_ || code == kWarnEndOfData) return;
  if (ErrorSink* sink = f_get_error_handler()) sink->report_warning(code, p1, p2, p3, p4);
}

void Error::set_info(EInfoCode code, uint32_t p1, uint32_t p2, uint32_t p3) {
  info_ = code;
  if (disabled_) return;
  if (ErrorSink* sink = f_get_error_handler()) sink->report_info(code, p1, p2, p3);
}
#endif

int Error::register_name(const String& text, EIdPersistance persistence) {
  ErrorSink* sink = f_get_error_handler();
  return sink != nullptr ? sink->register_name(text, persistence) : -1;
}

void Error::flush() {
  if (ErrorSink* sink = f_get_error_handler()) sink->flush();
}

void Error::open_pipe(uint32_t id) {
  if (ErrorSink* sink = f_get_error_handler()) sink->open_pipe(id);
}

void Error::close_pipe(uint32_t id) {
  if (ErrorSink* sink = f_get_error_handler()) sink->close_pipe(id);
}

void Error::close_thread_pipe() {
  if (ErrorSink* sink = f_get_error_handler()) sink->close_thread_pipe();
}
