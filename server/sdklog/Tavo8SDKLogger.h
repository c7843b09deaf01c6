// The content SDK's logger in the server: every SDK message that passes
// the logger's level goes to foliolens_message with the function name
// "logMessage" and the server level of its SDK level.
//
// The SDK builds a message only when ILogger::getLevel admits it; this
// logger keeps the base answer (error), so only error messages arrive,
// whatever level was set. One thread (the GTK main loop).
#pragma once

#include <string>

#include "tavo8sdk/Logging.h"

// SDK level 1 -> 3 (info), 2 -> 2 (warning), 3 -> 1 (error), any other -> 4
// (debug).
int tavo8SDKLevelToMessageLevel(int sdkLevel);
// Server level 4 -> 0 (debug), 3 -> 1 (info), 2 -> 2 (warning), any other
// -> 3 (error).
Tavo8SDK::LoggingLevel messageLevelToTavo8SDKLevel(int messageLevel);

class Tavo8SDKLogger : public Tavo8SDK::ILogger {
 public:
  ~Tavo8SDKLogger() override = default;
  // Stores the level below which messages are dropped; 0.
  int setLevel(Tavo8SDK::LoggingLevel level) override;
  // Drops a message below the stored level; prints the others; 0.
  int logMessage(const char* message, Tavo8SDK::LoggingLevel level) override;

  Tavo8SDK::LoggingLevel level() const { return m_level; }

 private:
  // The text with every "%" doubled, so that it can serve as a format; an
  // empty text for null.
  static std::string _escapeString(const char* message);

  Tavo8SDK::LoggingLevel m_level = Tavo8SDK::LEVEL_ERROR;
};

// Hands out its one logger for every name; installed by the reader with
// Tavo8SDK::LoggerFactory::setLoggerFactory and kept alive while the SDK
// is in use.
class Tavo8SDKLoggerFactory : public Tavo8SDK::ILoggerFactory {
 public:
  explicit Tavo8SDKLoggerFactory(Tavo8SDK::LoggingLevel level);
  ~Tavo8SDKLoggerFactory() override = default;
  Tavo8SDK::ILogger* getInstance(const char* name) override;

 private:
  Tavo8SDKLogger m_logger;
};
