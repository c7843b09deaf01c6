// The system's precise real-time clock, for tests that bracket a clock
// reading: time() may lag this clock by a tick, so a precise reading must be
// bracketed by precise readings.
#pragma once

#include <cstdint>
#include <ctime>

namespace testsupport {

inline int64_t realtime_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace testsupport
