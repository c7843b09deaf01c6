// The framework's logger: one line per call, to a file or to standard
// output.
//
// A line is "[TAG-0]" followed by the message, after 4 spaces per depth
// step; tags by level: 0 "N/A", 1 "C", 2 "E", 3 "I", 4 "D", 5 "T". Levels
// above 5 are not written. The message is formatted printf-style from
// log()'s format and arguments, and the line is cut to 510 characters
// before its newline (511 bytes at most); it is then written exactly as
// built, never used as a format again. A logger whose file cannot be
// opened writes nothing.
//
// Not thread-safe: used from the one thread that calls into the library.
#pragma once

#include <fstream>

namespace ZTM {
namespace FoundationInternal {
namespace Instrumentation {

class Logging {
 public:
  // Lines go to `path` (opened for writing, truncated) or, for null, to
  // standard output.
  explicit Logging(const char* path);
  Logging(const Logging&) = delete;
  Logging& operator=(const Logging&) = delete;

  void log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Logs at level 5: "O-NAME-MILLISECONDSms", the value taken in nanoseconds.
  void logTime(const char* name, long long value);
  void getTick() {}
  void logFunctionStart(const char*) {}

 private:
  bool toFile_;
  std::ofstream file_;
  int depth_;
  int maxLevel_;
};

// The process-wide logger, writing to standard output. Framework call
// sites log failures at level 2.
extern Logging g_globalLogger;

}  // namespace Instrumentation
}  // namespace FoundationInternal
}  // namespace ZTM
