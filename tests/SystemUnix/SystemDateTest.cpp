#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Foundation/Memory.h"
#include "SystemUnix/SystemDate.h"
#include "Unicode/String.h"
#include "support/PinnedTimeZoneTest.h"
#include "support/RealtimeClock.h"

namespace {

// Dates here are read and written in a pinned time zone.
using SystemDateTest = PinnedTimeZoneTest;

std::string equivalent(const SystemDate& d, bool with_time) {
  FOwned<String> s = d.get_equivalent_string(with_time);
  EXPECT_TRUE(s);
  return s ? std::string(s->to_charnz(), s->nb_bytes()) : std::string();
}

TEST_F(SystemDateTest, CompareAndDifferences) {
  const struct {
    SystemDate a, b;
    int order;
    int64_t seconds;
    double exact;
  } cases[] = {
      {{10, 0}, {10, 0}, 0, 0, 0},
      {{10, 0}, {12, 0}, -1, -2, -2},
      {{12, 0}, {10, 0}, 1, 2, 2},
      {{10, 250000}, {10, 500000}, -1, 0, -0.25},
      {{11, 250000}, {10, 750000}, 1, 1, 0.5},
      {{-5, 0}, {5, 0}, -1, -10, -10},
      {{5000000000LL, 1}, {5000000000LL, 0}, 1, 0, 1e-6},  // past 2038
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.compare(c.b), c.order);
    EXPECT_EQ(c.a.difference_in_sec(c.b), c.seconds);
    EXPECT_NEAR(c.a.difference_in_sec_as_double(c.b), c.exact, 1e-9);
  }
}

TEST_F(SystemDateTest, UnixTime) {
  bool valid = false;
  EXPECT_EQ(SystemDate(1356431400, 0).get_unix_time(valid), 1356431400);
  EXPECT_TRUE(valid);
  EXPECT_EQ(SystemDate(0, 0).get_unix_time(valid), 0);
  EXPECT_TRUE(valid);
  EXPECT_EQ(SystemDate(-1, 0).get_unix_time(valid), -1);
  EXPECT_FALSE(valid);

  SystemDate d;
  d.set_unix_time(1356431400, 1250);
  EXPECT_EQ(d.get_seconds(), 1356431401);
  EXPECT_EQ(d.get_microseconds(), 250000);
}

TEST_F(SystemDateTest, EquivalentStringIsLocalWithoutLeadingZeros) {
  const SystemDate d(1356431400 - 37800 + 3723, 5999);  // 2012-12-25 01:02:03.005999 UTC
  EXPECT_EQ(equivalent(d, false), "2012/12/25 ");
  EXPECT_EQ(equivalent(d, true), "2012/12/25 1:2:3:5");
  EXPECT_EQ(equivalent(SystemDate(), true), "1970/1/1 0:0:0:0");

  set_zone("<-0130>1:30");
  EXPECT_EQ(equivalent(d, true), "2012/12/24 23:32:3:5");
}

// Running out of memory at any allocation gives no string, never a part of
// one.
TEST_F(SystemDateTest, EquivalentStringWithoutMemoryIsNull) {
  const SystemDate d(1356431400 - 37800 + 3723, 5999);
  bool completed = false;
  for (long n = 0; n < 100 && !completed; ++n) {
    const long before = f_injected_failures();
    FOwned<String> s;
    {
      AllocationFailureScope fail(n);
      s = d.get_equivalent_string(true);
    }
    completed = f_injected_failures() == before;
    if (s) {
      EXPECT_EQ(std::string(s->to_charnz(), s->nb_bytes()), "2012/12/25 1:2:3:5") << n;
    } else {
      EXPECT_FALSE(completed) << "null without a refused allocation";
    }
  }
  EXPECT_TRUE(completed);
}

// Seconds of the clock SystemDate::now reads in this variant: time() in the
// converter, the precise clock in the reader.
int64_t now_clock_seconds() {
#ifdef FRAMEWORK_CONVERTER
  return static_cast<int64_t>(std::time(nullptr));
#else
  return testsupport::realtime_milliseconds() / 1000;
#endif
}

TEST_F(SystemDateTest, NowReadsTheClock) {
  const int64_t before = now_clock_seconds();
  SystemDate d;
  d.now();
  const int64_t after = now_clock_seconds();
  EXPECT_GE(d.get_seconds(), before);
  EXPECT_LE(d.get_seconds(), after);
  EXPECT_GE(d.get_microseconds(), 0);
  EXPECT_LT(d.get_microseconds(), 1000000);
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(d.get_microseconds(), 0);  // whole seconds from time()
#endif
}

// Each function is bracketed by readings of the clock it reads: time() may
// lag the precise clock by a tick, so mixing them fails near a second's end.
TEST_F(SystemDateTest, FreeClockFunctions) {
  const int64_t before = testsupport::realtime_milliseconds() / 1000;
  uint32_t days = 0, milliseconds = 0;
  f_get_precise_unix_time(days, milliseconds);
  const int64_t after = testsupport::realtime_milliseconds() / 1000;
  EXPECT_LT(milliseconds, 86400000u);
  const int64_t seconds = static_cast<int64_t>(days) * 86400 + milliseconds / 1000;
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);

  const int64_t coarse_before = static_cast<int64_t>(std::time(nullptr));
  const uint32_t minutes = f_get_unix_time_in_minutes();
  const int64_t coarse_after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(minutes, static_cast<uint32_t>(coarse_before / 60));
  EXPECT_LE(minutes, static_cast<uint32_t>(coarse_after / 60));
}

}  // namespace
