// Logging of the content SDK: the host installs an ILoggerFactory, and each
// logging class asks it once for a logger by the class's name
// ("Tavo8SDK::TavoFile", ...). Without a factory every logger stays null
// and nothing is logged, nor is any text built.
//
// A message of level L is built only when the class's logger exists and
// its getLevel() is at most L; its text is the message, ", Function: " and
// the name of the function that logs. Numbers are decimal (unsigned values
// as unsigned), truth values 1 or 0, texts verbatim.
//
//   TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to load the ebook");
//
// Ownership: the SDK neither copies nor deletes the factory or the loggers
// it hands out; the host keeps them alive while the SDK is in use. A
// logger, once fetched, stays cached for the life of the process.
//
// Thread safety: none; the static pointers are read and written by the
// one thread that uses the SDK.
#pragma once

#include <cstdint>
#include <string>

namespace Tavo8SDK {

class UTF8EncodedString;

enum LoggingLevel : int32_t {
  LEVEL_DEBUG = 0,    // traces of calls and returned values
  LEVEL_INFO = 1,     // expected absences
  LEVEL_WARNING = 2,  // failures that have a fallback
  LEVEL_ERROR = 3,    // failures that end an operation
};

// Implemented by the host.
class ILogger {
 public:
  virtual ~ILogger();
  // Sets the logger's own threshold; 0.
  virtual int setLevel(LoggingLevel level) = 0;
  // Writes one finished message (zero-terminated UTF-8); 0.
  virtual int logMessage(const char* text, LoggingLevel level) = 0;
  // The threshold the SDK tests before it builds a message.
  virtual LoggingLevel getLevel();
};

// Implemented by the host: a logger for a class name, or null.
class ILoggerFactory {
 public:
  virtual ~ILoggerFactory();
  virtual ILogger* getInstance(const char* name) = 0;
};

class LoggerFactory {
 public:
  // Stores the factory (not owned); null removes it.
  static void setLoggerFactory(ILoggerFactory* factory);
  // The installed factory's logger for name; null without a factory.
  static ILogger* getInstance(const char* name);

 private:
  static ILoggerFactory* loggerFactory;
};

class LoggerUtils {
 public:
  // The logger of the static factories and the EXTH readers, looked up
  // under "default_logger".
  static ILogger* defaultLogger;

  // Passes text and level to logger; nothing for a null logger.
  static void logMessage(LoggingLevel level, ILogger* logger, const char* text);
  // Sets logger from the factory when it is still null (a class's
  // constructor, or a static entry for the default logger).
  static void fetchLogger(ILogger*& logger, const char* name);
  static ILogger* fetchDefaultLogger();
  // Number of message texts built since the process started (each one
  // passed the level test): tests tell from it that a disabled message
  // cost no text.
  static uint64_t builtMessages();
};

// One message under construction; enabled only when logger exists and
// admits level. The text is appended only while enabled.
class LogLine {
 public:
  LogLine(ILogger* logger, LoggingLevel level);
  explicit operator bool() const { return logger_ != nullptr; }
  // Whether the logger admits the level (what a line built for it tests).
  static bool admits(ILogger* logger, LoggingLevel level) {
    return logger && logger->getLevel() <= level;
  }

  LogLine& operator<<(const char* text);
  LogLine& operator<<(const std::string& text);
  LogLine& operator<<(const UTF8EncodedString& text);
  LogLine& operator<<(uint32_t value);
  LogLine& operator<<(int32_t value);
  LogLine& operator<<(uint64_t value);
  LogLine& operator<<(bool value);
  // Appends ", Function: " and function and hands the text on.
  void emit(const char* function);

 private:
  ILogger* logger_;
  LoggingLevel level_;
  std::string text_;
};

}  // namespace Tavo8SDK

// Builds and passes one message only when the logger admits the level;
// parts is a chain of values joined by <<.
#define TAVO8_LOG(logger, level, function, parts)     \
  do {                                                \
    if (::Tavo8SDK::LogLine::admits(logger, level)) { \
      ::Tavo8SDK::LogLine tavo8_line_(logger, level); \
      if (tavo8_line_) {                              \
        tavo8_line_ << parts;                         \
        tavo8_line_.emit(function);                   \
      }                                               \
    }                                                 \
  } while (0)
