#include "server/sdklog/Tavo8SDKLogger.h"

#include <cstdarg>

#include "server/messages/FolioLensMessage.h"

namespace {

// The escaped message is the format: every "%" in it is doubled.
void printFormat(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  foliolens_message_v(level, "logMessage", format, args);
  va_end(args);
}

}  // namespace

int tavo8SDKLevelToMessageLevel(int sdkLevel) {
  switch (sdkLevel) {
    case Tavo8SDK::LEVEL_INFO:
      return MSG_INFO;
    case Tavo8SDK::LEVEL_WARNING:
      return MSG_WARNING;
    case Tavo8SDK::LEVEL_ERROR:
      return MSG_ERROR;
    default:
      return MSG_DEBUG;
  }
}

Tavo8SDK::LoggingLevel messageLevelToTavo8SDKLevel(int messageLevel) {
  switch (messageLevel) {
    case MSG_DEBUG:
      return Tavo8SDK::LEVEL_DEBUG;
    case MSG_INFO:
      return Tavo8SDK::LEVEL_INFO;
    case MSG_WARNING:
      return Tavo8SDK::LEVEL_WARNING;
    default:
      return Tavo8SDK::LEVEL_ERROR;
  }
}

int Tavo8SDKLogger::setLevel(Tavo8SDK::LoggingLevel level) {
  m_level = level;
  return 0;
}

int Tavo8SDKLogger::logMessage(const char* message, Tavo8SDK::LoggingLevel level) {
  if (level < m_level) return 0;
  const std::string format = _escapeString(message);
  printFormat(tavo8SDKLevelToMessageLevel(level), format.c_str());
  return 0;
}

std::string Tavo8SDKLogger::_escapeString(const char* message) {
  std::string out;
  if (!message) return out;
  for (const char* p = message; *p; ++p) {
    out += *p;
    if (*p == '%') out += '%';
  }
  return out;
}

Tavo8SDKLoggerFactory::Tavo8SDKLoggerFactory(Tavo8SDK::LoggingLevel level) {
  m_logger.setLevel(level);
}

Tavo8SDK::ILogger* Tavo8SDKLoggerFactory::getInstance(const char* /*name*/) {
  return &m_logger;
}
