// A logger and a logger factory that record what the SDK logs, for the
// tests of its messages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tavo8sdk/Logging.h"

namespace sdktest {

using Tavo8SDK::ILogger;
using Tavo8SDK::ILoggerFactory;
using Tavo8SDK::LoggingLevel;

// Records every message with its level; hands out one logger per name.
class RecordingLogger : public ILogger {
 public:
  explicit RecordingLogger(LoggingLevel level) : level_(level) {}
  int setLevel(LoggingLevel level) override {
    level_ = level;
    return 0;
  }
  int logMessage(const char* text, LoggingLevel level) override {
    messages.emplace_back(level, text);
    return 0;
  }
  LoggingLevel getLevel() override { return level_; }
  // Whether text was logged at level.
  bool logged(const std::string& text, LoggingLevel level) const {
    for (const auto& m : messages)
      if (m.first == level && m.second == text) return true;
    return false;
  }
  std::vector<std::pair<LoggingLevel, std::string>> messages;

 private:
  LoggingLevel level_;
};

class RecordingFactory : public ILoggerFactory {
 public:
  explicit RecordingFactory(ILogger* logger) : logger_(logger) {}
  ILogger* getInstance(const char* name) override {
    names.push_back(name);
    return logger_;
  }
  std::vector<std::string> names;

 private:
  ILogger* logger_;
};

}  // namespace sdktest
