#pragma once
// The device's local wall clock. Reward clocks and ad expiry read it; tests and
// play scripts freeze it at a chosen time and move it by hand so that midnight,
// a day passing or a clock set back can be reproduced exactly.

#include <mutex>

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
  // The system's local time, whatever any clock object is set to.
  static DateTime SystemNow();

  DateTime Now() const;
  // Freezes the clock at `time`.
  void Set(DateTime time);
  // Moves the frozen time by `span` (saturating at the ends of the range); a clock
  // that follows the system is first frozen at the current system time.
  void Advance(TimeSpan span);
  void UseSystemTime();
  bool IsManual() const;

 private:
  mutable std::mutex mutex_;
  bool manual_ = false;
  DateTime manualTime_;
};

}  // namespace solvane
