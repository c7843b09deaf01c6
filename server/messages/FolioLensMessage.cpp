#include "server/messages/FolioLensMessage.h"

#include <glib.h>

#include <cstdio>
#include <string>

GTimer* timer = nullptr;

namespace {

int g_threshold = MSG_INFO;
bool g_log_requested = false;

const char* const kPrefixes[] = {"\33[41m", "\33[31m", "\33[33m", "\33[32m", ""};

int clampLevel(int level) {
  return level < 0 ? 0 : level > MSG_DEBUG ? MSG_DEBUG : level;
}

std::string formatText(const char* format, va_list args) {
  if (!format) return {};
  va_list copy;
  va_copy(copy, args);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(n);
  return text;
}

}  // namespace

void foliolens_message_v(int level, const char* function, const char* format, va_list args) {
  level = clampLevel(level);
  if (level > g_threshold) return;
  const std::string text = formatText(format, args);
  const char* name = function ? function : "";
  if (timer)
    std::printf("[%f]%s: %s%s\33[0m\n", g_timer_elapsed(timer, nullptr), name, kPrefixes[level],
                text.c_str());
  else
    std::printf("%s: %s%s\33[0m\n", name, kPrefixes[level], text.c_str());
  std::fflush(stdout);
}

void foliolens_message(int level, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  foliolens_message_v(level, function, format, args);
  va_end(args);
}

void foliolens_message_set_level(int level) {
  g_threshold = clampLevel(level);
}

int foliolens_message_get_level() {
  return g_threshold;
}

void foliolens_message_2_log(bool toLog) {
  foliolens_message(MSG_INFO, "foliolens_message_2_log",
                    "NOT A DEVICE BUILD, CAN NOT REDIRECT MESSAGE TO SYSLOG");
  g_log_requested = toLog;
}

bool foliolens_message_log_requested() {
  return g_log_requested;
}

void hexDump(const uint8_t* bytes, int length) {
  if (!bytes) return;
  const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes));
  std::printf(
      "\33[30;1;47m>>>>>>>>>>>>>>>>>>>>>>>>>>>> HEX DUMP OF 0x%08x for %04d Bytes "
      ">>>>>>>>>>>>>>>>>>>>>>>>>>>>\33[0m\n",
      address, length);
  for (int i = 0; i < length; ++i) {
    std::printf("%02X ", bytes[i]);
    if ((i + 1) % 32 == 0) std::printf("\n");
  }
  std::printf(
      "\33[30;1;47m<<<<<<<<<<<<<<<<<<<<<<<<<<<< HEX DUMP OF 0x%08x for %04d Bytes "
      "<<<<<<<<<<<<<<<<<<<<<<<<<<<<\33[0m\n",
      address, length);
  std::fflush(stdout);
}
