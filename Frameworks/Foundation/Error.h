// Error state carried by every framework object that can fail.
//
// An Error keeps the last error, warning and information code set on it.
// Setting a code also reports it, with a few values, to the current
// ErrorHandler when one is installed; with no handler the code is only
// stored. Values are unsigned 32-bit; kNoValue (0xFFFFFFFF) means "not
// given". Text parameters travel as name ids obtained from register_name.
//
// The two builds of the framework report differently. The reader's Error
// hands every code straight to its handler (Unicode/ErrorHandler.h). The
// converter's Error reports through the converter's handler: errors are
// written at once, warnings and information messages go through the
// calling thread's message pipe; its operations are defined with that
// handler (converter/startup).
//
// Thread safety: an Error belongs to one object and is used by one thread
// at a time. The current-handler pointer is process-wide. In the converter
// the handler's side of every report is serialised by its message lock.
#pragma once

#include <cstdint>

class ErrorHandler;
class String;

#ifdef FRAMEWORK_CONVERTER

class Error {
 public:
  using EErrorCode = int32_t;
  using EWarningCode = int32_t;
  using EInfoCode = int32_t;

  // Life class of a registered name (see ErrorHandler::register_name).
  enum EIdPersistance : int32_t {
    PERSIST_FREE = 0,   // slot unused
    PERSIST_LONG = 1,   // kept with an object that caches its id
    PERSIST_SHORT = 2,  // made for one message; reused first
  };

  static constexpr uint32_t kNoValue = 0xFFFFFFFFu;

  // Codes that the foundation itself sets and that callers test, in the
  // converter's code spaces.
  static constexpr EWarningCode kWarnEndOfData = 1001;
  static constexpr EErrorCode kErrNoXmlNode = 3001;
  static constexpr EErrorCode kErrContainerMemory = 2001;

  Error() = default;
  Error(const Error&) = default;
  Error& operator=(const Error&) = default;
  // Virtual so that objects deleted through an Error pointer are destroyed
  // whole; Error has no other virtual operation.
  virtual ~Error() = default;

  // While errors are disabled, these three do nothing at all: the stored
  // codes stay as they were.
  //
  // Stores the code and has the current handler write the error at once,
  // in the calling thread.
  void set_error(EErrorCode code, uint32_t p1 = kNoValue, uint32_t p2 = kNoValue,
                 uint32_t p3 = kNoValue);
  // Stores the code and hands it to the current handler's pipe_warning
  // (the calling thread's message pipe). The end-of-data warning is stored
  // only, never shown.
  void set_warning(EWarningCode code, uint32_t p1 = kNoValue, uint32_t p2 = kNoValue,
                   uint32_t p3 = kNoValue, uint32_t p4 = kNoValue);
  // Stores the code and hands it to the current handler's pipe_info.
  void set_info(EInfoCode code, uint32_t p1 = kNoValue, uint32_t p2 = kNoValue,
                uint32_t p3 = kNoValue);

  EErrorCode get_error() const { return error_; }
  EWarningCode get_warning() const { return warning_; }
  EInfoCode get_info() const { return info_; }
  bool is_ok() const { return error_ == 0; }
  bool is_warning_ok() const { return warning_ == 0; }

  // Clears the error and warning codes (not the info code).
  void reset_ok() {
    error_ = 0;
    warning_ = 0;
  }
  void reset_warning_ok() { warning_ = 0; }

  void disable_errors() { disabled_ = true; }
  void enable_errors() { disabled_ = false; }
  bool errors_disabled() const { return disabled_; }

  // Registers a text in the current handler's name table; -1 when no
  // handler is current or the text cannot be stored.
  static int register_name(const String& text, EIdPersistance persistence);
  // Flushes the current handler's log when it is active.
  static void flush();

  // Message pipes of the current handler (nothing without one): binds the
  // calling thread to pipe id and opens it; finishes pipe id; finishes the
  // calling thread's pipe and unbinds the thread.
  static void open_pipe(uint32_t id);
  static void close_pipe(uint32_t id);
  static void close_thread_pipe();

 private:
  bool disabled_ = false;
  EErrorCode error_ = 0;
  EWarningCode warning_ = 0;
  EInfoCode info_ = 0;
};

#else  // the reader's Error

class Error {
 public:
  using EErrorCode = int32_t;
  using EWarningCode = int32_t;
  using EInfoCode = int32_t;

  // Life class of a registered name (see ErrorHandler::register_name).
  enum EIdPersistance : int32_t {
    PERSIST_FREE = 0,   // slot unused
    PERSIST_LONG = 1,   // kept with an object that caches its id
    PERSIST_SHORT = 2,  // made for one message; reused first
  };

  static constexpr uint32_t kNoValue = 0xFFFFFFFFu;

  // Codes that the foundation itself sets and that callers test.
  static constexpr EWarningCode kWarnEndOfData = 2;
  static constexpr EErrorCode kErrNoXmlNode = 19;
  static constexpr EErrorCode kErrContainerMemory = 14;

  Error() = default;
  Error(const Error&) = default;
  Error& operator=(const Error&) = default;
  virtual ~Error();

  // Stores the code and reports it to the current handler; does nothing at
  // all while errors are disabled.
  void set_error(EErrorCode code, uint32_t a = kNoValue, uint32_t b = kNoValue,
                 uint32_t c = kNoValue);
  // Stores the code (also while disabled) and, unless disabled, reports
  // it; the end-of-data warning is never reported.
  void set_warning(EWarningCode code, uint32_t a = kNoValue, uint32_t b = kNoValue,
                   uint32_t c = kNoValue);
  void set_info(EInfoCode code, uint32_t a = kNoValue, uint32_t b = kNoValue);

  EErrorCode get_error() const { return error_; }
  EWarningCode get_warning() const { return warning_; }
  EInfoCode get_info() const { return info_; }
  bool is_ok() const { return error_ == 0; }
  bool is_warning_ok() const { return warning_ == 0; }

  // Clears the error and warning codes (not the info code).
  void reset_ok() {
    error_ = 0;
    warning_ = 0;
  }
  void reset_warning_ok() { warning_ = 0; }

  void disable_errors() { disabled_ = true; }
  void enable_errors() { disabled_ = false; }
  bool errors_disabled() const { return disabled_; }

  // Registers a text in the current handler's name table; -1 when no
  // handler is current or the text cannot be stored.
  static int register_name(const String& text, EIdPersistance persistence);

  // Flushes the current handler's log when it is active.
  static void flush();

 private:
  bool disabled_ = false;
  EErrorCode error_ = 0;
  EWarningCode warning_ = 0;
  EInfoCode info_ = 0;
};

#endif  // FRAMEWORK_CONVERTER

// The process-wide current handler (null at start).
ErrorHandler* f_get_error_handler();
// Makes the given handler (or null) current; the previous one is forgotten.
void f_set_error_handler(ErrorHandler* handler);
