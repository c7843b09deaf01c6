// Where Error sends its reports: the narrow face of a message handler.
//
// The framework reports every error, warning and information code through
// the current sink (f_get_error_handler); what a sink does with it is the
// handler's business. The reader's handler writes each report at once
// (Unicode/ErrorHandler.h); the converter's handler writes errors at once
// and holds warnings and infos in the calling thread's message pipe.
//
// Values are unsigned 32-bit; Error::kNoValue means "not given". Text values
// travel as name ids obtained from register_name.
//
// Thread safety: a sink that worker threads report to serialises its own
// side of every call.
#pragma once

#include <cstdint>

class String;

class ErrorSink {
 public:
  // Life class of a registered name.
  enum EIdPersistance : int32_t {
    PERSIST_FREE = 0,   // slot unused
    PERSIST_LONG = 1,   // kept with an object that caches its id
    PERSIST_SHORT = 2,  // made for one message; reused first
  };

  virtual ~ErrorSink() = default;

  virtual void report_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) = 0;
  virtual void report_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) = 0;
  virtual void report_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) = 0;

  // Stores a text in the sink's name table; its name id, or -1 when it
  // cannot be stored.
  virtual int register_name(const String& text, EIdPersistance persistence) = 0;
  // Writes out whatever the sink holds in buffers.
  virtual void flush() = 0;

  // Message pipes, for sinks that keep them (nothing otherwise): binds the
  // calling thread to pipe id and opens it; finishes pipe id; finishes the
  // calling thread's pipe and unbinds the thread.
  virtual void open_pipe(uint32_t /*id*/) {}
  virtual void close_pipe(uint32_t /*id*/) {}
  virtual void close_thread_pipe() {}
};

// The process-wide current sink (null at start).
ErrorSink* f_get_error_handler();
// Makes the given sink (or null) current; the previous one is forgotten.
void f_set_error_handler(ErrorSink* handler);
