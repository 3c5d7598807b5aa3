#pragma once
// The device's local wall clock. Reward clocks and ad expiry read it; tests and
// play scripts freeze it at a chosen time and move it by hand so that midnight,
// a day passing or a clock set back can be reproduced exactly.

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/core/date_time.h"

namespace solvane {

class LocalClock {
 public:
  // Follows the system's local time until Set or Advance is called.
  LocalClock() = default;
  LocalClock(const LocalClock&) = delete;
  LocalClock& operator=(const LocalClock&) = delete;

  // The clock the game reads.
  static LocalClock& Shared();
  // The system's local time, whatever any clock object is set to; empty when
  // it lies outside the years 1 to 9999 that a DateTime holds.
  static std::optional<DateTime> TrySystemNow();
  // The same, held to the ends of the range.
  static DateTime SystemNow();
  // The local time of a moment given as seconds and nanoseconds since
  // 1970-01-01 UTC, in whole seconds and ticks all the way (no nanosecond
  // count, which would end in 2262); empty outside the DateTime range.
  static std::optional<DateTime> LocalTimeAt(int64_t unixSeconds, int64_t nanoseconds);

  // Empty while the clock reads a time outside the DateTime range: what is
  // granted by date treats that clock as unusable.
  std::optional<DateTime> TryNow() const;
  // TryNow held to the ends of the range.
  DateTime Now() const;
  // Freezes the clock at `time`.
  void Set(DateTime time);
  // Freezes the clock at a time past the end of the range (a device clock
  // after 9999), which TryNow cannot give.
  void SetOutOfRange();
  // Moves the frozen time by `span` (saturating at the ends of the range); a clock
  // that follows the system is first frozen at the current system time.
  void Advance(TimeSpan span);
  void UseSystemTime();
  bool IsManual() const;

 private:
  mutable std::mutex mutex_;
  bool manual_ = false;
  bool manualOutOfRange_ = false;
  DateTime manualTime_;
};

}  // namespace solvane
