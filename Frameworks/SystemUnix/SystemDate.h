// The platform's clock value and two free clock functions.
//
// A SystemDate is a point in time as whole seconds since 1970-01-01 00:00:00
// UTC plus the microseconds within that second (0 to 999,999). It serves
// progress timing and simple date stamps; calendar work is QLVDate's.
//
// The seconds are kept in 64 bits so that the value stays right past 2038;
// get_unix_time hands them out whole.
//
// The converter variant reads the clock with time(): its now() has whole-
// second precision (microseconds 0).
//
// Failure: none of the operations fail, except get_equivalent_string, which
// returns null when memory runs out.
//
// Thread safety: a SystemDate is a value used by one thread at a time; the
// free functions and now() may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Memory.h"

class String;

class SystemDate {
 public:
  // 1970-01-01 00:00:00 UTC.
  SystemDate() = default;
  SystemDate(int64_t seconds, int32_t microseconds)
      : seconds_(seconds), microseconds_(microseconds) {}

  // Sets this date to the current time of the clock.
  void now();

  // -1 when other is later, 0 when equal, 1 when other is earlier.
  int compare(const SystemDate& other) const;
  // This minus other, in whole seconds (the sub-second parts are ignored).
  int64_t difference_in_sec(const SystemDate& other) const;
  // This minus other in seconds, with the sub-second parts.
  double difference_in_sec_as_double(const SystemDate& other) const;

  // The seconds since 1970; valid is set when they are not negative.
  int64_t get_unix_time(bool& valid) const;
  // Stores seconds since 1970 and milliseconds within the second.
  void set_unix_time(int64_t seconds, uint32_t milliseconds);

  int64_t get_seconds() const { return seconds_; }
  int32_t get_microseconds() const { return microseconds_; }

  // A new String (system encoding) with the local date as year "/" month "/"
  // day followed by a space, and, when with_time is set, the local time as
  // hours ":" minutes ":" seconds ":" milliseconds; numbers are written
  // without leading zeros. Example: "2012/12/25 10:30:0:5". Null when memory
  // runs out or the seconds lie outside what the system calendar handles.
  FOwned<String> get_equivalent_string(bool with_time) const;

 private:
  int64_t seconds_ = 0;
  int32_t microseconds_ = 0;
};

// The current time in whole minutes since 1970.
uint32_t f_get_unix_time_in_minutes();
// The current time as whole days since 1970 and milliseconds into that day.
void f_get_precise_unix_time(uint32_t& days, uint32_t& milliseconds);
