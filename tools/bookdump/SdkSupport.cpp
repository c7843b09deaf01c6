/*
 * Gives the SDK subcommands their common plumbing: argument parsing, opening a book, escaped
 * output and a logger on standard error. A handler calls take_log_option first, which moves argc
 * and argv past the option, so the remaining arguments start at index 0.
 */
#include "SdkSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Foundation/Md5.h"
#include "ToolField.h"

using namespace Tavo8SDK;

namespace sdktool {

namespace {

class StderrLogger : public ILogger {
 public:
  explicit StderrLogger(LoggingLevel level) : level_(level) {}
  int setLevel(LoggingLevel level) override {
    level_ = level;
    return 0;
  }
  // level_ does not filter here: each message passed in is written. Escaping keeps a message with
  // line feeds on one line.
  int logMessage(const char* text, LoggingLevel level) override {
    std::fprintf(stderr, "%d\t%s\n", static_cast<int>(level),
                 field(text, std::strlen(text)).c_str());
    return 0;
  }
  LoggingLevel getLevel() override { return level_; }

 private:
  LoggingLevel level_;
};

class StderrLoggerFactory : public ILoggerFactory {
 public:
  explicit StderrLoggerFactory(LoggingLevel level) : logger_(level) {}
  // The name is ignored, so all callers share one logger and a setLevel by one of them affects the
  // others.
  ILogger* getInstance(const char*) override { return &logger_; }

 private:
  StderrLogger logger_;
};

}  // namespace

std::string field(const char* text, size_t n) {
  return f_tool_field(std::string_view(text, n));
}

std::string field(const UTF8EncodedString& text) {
  return field(reinterpret_cast<const char*>(text.to_bytes()), text.nb_bytes());
}

void put_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

bool take_log_option(int& argc, char**& argv) {
  // A lone "-log" without a level is not taken as the option and stays in the arguments.
  if (argc < 2 || std::strcmp(argv[0], "-log") != 0) return true;
  char* end = nullptr;
  const long level = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || level < LEVEL_DEBUG || level > LEVEL_ERROR) return false;
  // Static, because the factory's address is handed out and must stay valid after this function
  // returns. It is built once, so a later call with another level would keep the first one.
  static StderrLoggerFactory made(static_cast<LoggingLevel>(level));
  LoggerFactory::setLoggerFactory(&made);
  argc -= 2;
  argv += 2;
  return true;
}

bool open_book(const char* path, ManagedPtr<TavoFile>& book) {
  FilenameString name(path, String::ENC_UTF8);
  const int result = TavoFile::getInstance(book, name);
  if (result == 0) return true;
  // The code goes to standard output, as part of the subcommand's result, not to standard error.
  std::printf("result\t%d\n", result);
  return false;
}

std::string md5_hex(const unsigned char* bytes, uint32_t length) {
  Md5 md5;
  md5.update(bytes, length);
  uint8_t digest[Md5::kDigestSize];
  md5.finish(digest);
  char hex[Md5::kHexSize];
  Md5::to_hex(digest, false, hex);
  return std::string(hex, sizeof hex);
}

bool number(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  // Refuses an empty text, trailing characters as in "12x" and, where long has 64 bits, values
  // such as 4294967296.
  if (!*text || *end || v > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

int usage(const char* text) {
  std::fprintf(stderr, "usage: bookdump %s\n", text);
  return 2;
}

}  // namespace sdktool
