#include "tavo8sdk/Logging.h"

#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

namespace {
uint64_t g_built_messages = 0;
}  // namespace

ManagedObject::~ManagedObject() = default;

ILogger::~ILogger() = default;

LoggingLevel ILogger::getLevel() {
  return LEVEL_ERROR;
}

ILoggerFactory::~ILoggerFactory() = default;

ILoggerFactory* LoggerFactory::loggerFactory = nullptr;
ILogger* LoggerUtils::defaultLogger = nullptr;

void LoggerFactory::setLoggerFactory(ILoggerFactory* factory) {
  loggerFactory = factory;
}

ILogger* LoggerFactory::getInstance(const char* name) {
  return loggerFactory ? loggerFactory->getInstance(name) : nullptr;
}

void LoggerUtils::logMessage(LoggingLevel level, ILogger* logger, const char* text) {
  if (logger) logger->logMessage(text, level);
}

void LoggerUtils::fetchLogger(ILogger*& logger, const char* name) {
  if (!logger) logger = LoggerFactory::getInstance(name);
}

ILogger* LoggerUtils::fetchDefaultLogger() {
  fetchLogger(defaultLogger, "default_logger");
  return defaultLogger;
}

uint64_t LoggerUtils::builtMessages() {
  return g_built_messages;
}

LogLine::LogLine(ILogger* logger, LoggingLevel level)
    : logger_(logger && logger->getLevel() <= level ? logger : nullptr), level_(level) {
  if (logger_) ++g_built_messages;
}

LogLine& LogLine::operator<<(const char* text) {
  if (logger_ && text) text_ += text;
  return *this;
}

LogLine& LogLine::operator<<(const std::string& text) {
  if (logger_) text_ += text;
  return *this;
}

LogLine& LogLine::operator<<(const UTF8EncodedString& text) {
  if (logger_ && text.to_bytes())
    text_.append(reinterpret_cast<const char*>(text.to_bytes()), text.nb_bytes());
  return *this;
}

LogLine& LogLine::operator<<(uint32_t value) {
  if (logger_) text_ += std::to_string(value);
  return *this;
}

LogLine& LogLine::operator<<(int32_t value) {
  if (logger_) text_ += std::to_string(value);
  return *this;
}

LogLine& LogLine::operator<<(uint64_t value) {
  if (logger_) text_ += std::to_string(value);
  return *this;
}

LogLine& LogLine::operator<<(bool value) {
  if (logger_) text_ += value ? "1" : "0";
  return *this;
}

void LogLine::emit(const char* function) {
  if (!logger_) return;
  text_ += ", Function: ";
  text_ += function;
  LoggerUtils::logMessage(level_, logger_, text_.c_str());
}

}  // namespace Tavo8SDK
