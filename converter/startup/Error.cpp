// The converter's Error (declared in Foundation/Error.h): every report goes
// to the current ErrorHandler under the message lock.
#include "Foundation/Error.h"

#include <mutex>

#include "converter/startup/ErrorHandler.h"

void Error::set_error(EErrorCode code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (disabled_) return;
  error_ = code;
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (ErrorHandler* handler = f_get_error_handler()) handler->write_error(code, p1, p2, p3);
}

void Error::set_warning(EWarningCode code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  if (disabled_) return;
  warning_ = code;
  if (code == kWarnEndOfData) return;
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (ErrorHandler* handler = f_get_error_handler()) handler->pipe_warning(code, p1, p2, p3, p4);
}

void Error::set_info(EInfoCode code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (disabled_) return;
  info_ = code;
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (ErrorHandler* handler = f_get_error_handler()) handler->pipe_info(code, p1, p2, p3);
}

int Error::register_name(const String& text, EIdPersistance persistence) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  ErrorHandler* handler = f_get_error_handler();
  return handler != nullptr ? handler->register_name(text, persistence) : -1;
}

void Error::flush() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (ErrorHandler* handler = f_get_error_handler()) handler->flush();
}

void Error::open_pipe(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (ErrorHandler* handler = f_get_error_handler()) handler->open_pipe(id);
}

void Error::close_pipe(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (ErrorHandler* handler = f_get_error_handler()) handler->close_pipe(id);
}

void Error::close_thread_pipe() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (ErrorHandler* handler = f_get_error_handler()) handler->close_thread_pipe();
}
