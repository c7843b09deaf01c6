#include "SystemUnix/SystemDate.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

#include "Unicode/String.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

#ifdef FRAMEWORK_CONVERTER
void SystemDate::now() {
  seconds_ = static_cast<int64_t>(std::time(nullptr));
  microseconds_ = 0;
}
#else
void SystemDate::now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  seconds_ = static_cast<int64_t>(tv.tv_sec);
  microseconds_ = static_cast<int32_t>(tv.tv_usec);
}
#endif

int SystemDate::compare(const SystemDate& other) const {
  if (seconds_ != other.seconds_) return seconds_ < other.seconds_ ? -1 : 1;
  if (microseconds_ != other.microseconds_) return microseconds_ < other.microseconds_ ? -1 : 1;
  return 0;
}

int64_t SystemDate::difference_in_sec(const SystemDate& other) const {
  return seconds_ - other.seconds_;
}

double SystemDate::difference_in_sec_as_double(const SystemDate& other) const {
  return static_cast<double>(seconds_ - other.seconds_) +
         static_cast<double>(microseconds_ - other.microseconds_) * 1e-6;
}

int64_t SystemDate::get_unix_time(bool& valid) const {
  valid = seconds_ >= 0;
  return seconds_;
}

void SystemDate::set_unix_time(int64_t seconds, uint32_t milliseconds) {
  // Milliseconds beyond one second are carried into the seconds.
  seconds_ = seconds + milliseconds / 1000;
  microseconds_ = static_cast<int32_t>(milliseconds % 1000) * 1000;
}

FOwned<String> SystemDate::get_equivalent_string(bool with_time) const {
  const time_t t = static_cast<time_t>(seconds_);
  tm parts{};
  if (!localtime_r(&t, &parts)) return nullptr;
  char text[96];
  int n = std::snprintf(text, sizeof text, "%lld/%d/%d ", parts.tm_year + 1900LL, parts.tm_mon + 1,
                        parts.tm_mday);
  if (with_time && n > 0 && static_cast<size_t>(n) < sizeof text) {
    std::snprintf(text + n, sizeof text - n, "%d:%d:%d:%d", parts.tm_hour, parts.tm_min,
                  parts.tm_sec, static_cast<int>(microseconds_ / 1000));
  }
  FOwned<String> result = f_make<String>(text);
  if (!result || !result->is_ok()) return nullptr;
  return result;
}

uint32_t f_get_unix_time_in_minutes() {
  return static_cast<uint32_t>(static_cast<int64_t>(std::time(nullptr)) / 60);
}

void f_get_precise_unix_time(uint32_t& days, uint32_t& milliseconds) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const int64_t seconds = static_cast<int64_t>(tv.tv_sec);
  days = static_cast<uint32_t>(seconds / kSecondsPerDay);
  milliseconds = static_cast<uint32_t>((seconds % kSecondsPerDay) * 1000 + tv.tv_usec / 1000);
}
