// Error state carried by every framework object that can fail.
//
// An Error keeps the last error, warning and information code set on it.
// Setting a code also reports it, with a few values, to the current
// ErrorSink when one is installed; with no sink the code is only stored.
// Values are unsigned 32-bit; kNoValue (0xFFFFFFFF) means "not given". Text
// parameters travel as name ids obtained from register_name.
//
// The framework is built twice, for the reader and for the converter, and
// the two builds number their codes apart. A code the framework sets is an
// Error::Code that carries both numbers; it reads as the number of the
// build the program links. The builds also differ in what a disabled Error
// keeps: the reader's stores warnings and infos while disabled (reporting
// nothing), the converter's stores nothing at all.
//
// Thread safety: an Error belongs to one object and is used by one thread
// at a time. The current sink is process-wide; the converter's handler
// serialises its own side of every report.
#pragma once

#include <atomic>
#include <cstdint>

#include "Foundation/ErrorSink.h"

class String;

// True in the converter's build of the framework, false in the reader's;
// defined by the build's own copy of Error.cpp.
extern const bool kgConverterBuild;

class Error {
 public:
  using EErrorCode = int32_t;
  using EWarningCode = int32_t;
  using EInfoCode = int32_t;

  // Life class of a registered name (see ErrorSink::register_name).
  using EIdPersistance = ErrorSink::EIdPersistance;
  using enum ErrorSink::EIdPersistance;

  // A code numbered for both builds: the reader's number, then the
  // converter's. It converts to the number of the linked build.
  struct Code {
    int32_t reader;
    int32_t converter;
    operator int32_t() const { return kgConverterBuild ? converter : reader; }
  };

  static constexpr uint32_t kNoValue = 0xFFFFFFFFu;

  // Codes that the foundation itself sets and that callers test.
  static constexpr Code kWarnEndOfData{2, 1001};
  static constexpr Code kErrNoXmlNode{19, 3001};
  static constexpr Code kErrContainerMemory{14, 2001};

  Error() = default;
  Error(const Error&) = default;
  Error& operator=(const Error&) = default;
  // Virtual so that objects deleted through an Error pointer are destroyed
  // whole; Error has no other virtual operation.
  virtual ~Error();

  // Stores the code and has the current sink report it; does nothing at
  // all while errors are disabled.
  void set_error(EErrorCode code, uint32_t p1 = kNoValue, uint32_t p2 = kNoValue,
                 uint32_t p3 = kNoValue);
  // Stores the code and reports it unless disabled; the end-of-data
  // warning is stored only, never reported. While disabled the reader's
  // build still stores the code, the converter's does not.
  void set_warning(EWarningCode code, uint32_t p1 = kNoValue, uint32_t p2 = kNoValue,
                   uint32_t p3 = kNoValue, uint32_t p4 = kNoValue);
  // As set_warning, for information codes.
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

  // Registers a text in the current sink's name table; -1 when no sink is
  // current or the text cannot be stored.
  static int register_name(const String& text, EIdPersistance persistence);
  // Flushes the current sink.
  static void flush();

  // Message pipes of the current sink (nothing without one, or on a sink
  // without pipes): binds the calling thread to pipe id and opens it;
  // finishes pipe id; finishes the calling thread's pipe and unbinds it.
  static void open_pipe(uint32_t id);
  static void close_pipe(uint32_t id);
  static void close_thread_pipe();

 private:
  // A code one thread may store while another reads it (the two builds of
  // one conversion report through shared objects): a relaxed atomic that
  // copies by value.
  class SharedCode {
   public:
    SharedCode(int32_t value = 0) : value_(value) {}
    SharedCode(const SharedCode& other) : value_(other) {}
    SharedCode& operator=(const SharedCode& other) { return *this = static_cast<int32_t>(other); }
    SharedCode& operator=(int32_t value) {
      value_.store(value, std::memory_order_relaxed);
      return *this;
    }
    operator int32_t() const { return value_.load(std::memory_order_relaxed); }

   private:
    std::atomic<int32_t> value_;
  };

  bool disabled_ = false;
  SharedCode error_ = 0;
  SharedCode warning_ = 0;
  SharedCode info_ = 0;
};
