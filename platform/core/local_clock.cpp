/*
 * Turns the system's real-time clock into local DateTime values and lets a clock object be frozen
 * at a chosen time instead. System readings pass through LocalTimeAt, which answers empty for what
 * a DateTime cannot hold; SystemNow replaces empty with an end of the range. One mutex guards the
 * frozen state, in which manual_ decides whether the other two fields count.
 */
#include "platform/core/local_clock.h"

#include <ctime>

namespace solvane {

LocalClock& LocalClock::Shared() {
  static LocalClock clock;
  return clock;
}

std::optional<DateTime> LocalClock::LocalTimeAt(int64_t unixSeconds, int64_t nanoseconds) {
  // Far outside the range localtime would only fail or overflow its year.
  constexpr int64_t kYearsOfSeconds = int64_t(10'001) * 366 * 24 * 3600;
  if (unixSeconds > kYearsOfSeconds || unixSeconds < -kYearsOfSeconds) return std::nullopt;
  // The range check above keeps this sum from overflowing. Division truncates toward zero, so a
  // negative remainder borrows a second: 0 s and -1 ns become -1 s and 999,999,999 ns, which later
  // add 9,999,999 ticks.
  unixSeconds += nanoseconds / 1'000'000'000;
  nanoseconds %= 1'000'000'000;
  if (nanoseconds < 0) {
    nanoseconds += 1'000'000'000;
    --unixSeconds;
  }
  const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  // A leap second (tm_sec 60) is folded into the last ordinary second.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  const int64_t year = int64_t(local.tm_year) + 1900;
  if (year < 1 || year > 9999) return std::nullopt;
  auto t = DateTime::FromParts(static_cast<int>(year), local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, second);
  if (!t) return std::nullopt;
  return t->TryAdd(TimeSpan::FromTicks(nanoseconds / 100));
}

std::optional<DateTime> LocalClock::TrySystemNow() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  return LocalTimeAt(now.tv_sec, now.tv_nsec);
}

DateTime LocalClock::SystemNow() {
  if (auto t = TrySystemNow()) return *t;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Only the sign of this second reading matters: it picks the end of the range to hold to.
  return now.tv_sec < 0 ? DateTime::MinValue() : DateTime::MaxValue();
}

std::optional<DateTime> LocalClock::TryNow() const {
  {
    std::lock_guard lock(mutex_);
    if (manual_) {
      if (manualOutOfRange_) return std::nullopt;
      return manualTime_;
    }
  }
  return TrySystemNow();
}

DateTime LocalClock::Now() const {
  {
    std::lock_guard lock(mutex_);
    if (manual_) return manualOutOfRange_ ? DateTime::MaxValue() : manualTime_;
  }
  return SystemNow();
}

void LocalClock::Set(DateTime time) {
  std::lock_guard lock(mutex_);
  manual_ = true;
  manualOutOfRange_ = false;
  manualTime_ = time;
}

void LocalClock::SetOutOfRange() {
  std::lock_guard lock(mutex_);
  manual_ = true;
  manualOutOfRange_ = true;
  manualTime_ = DateTime::MaxValue();
}

void LocalClock::Advance(TimeSpan span) {
  std::lock_guard lock(mutex_);
  if (!manual_) {
    // SystemNow takes no lock, so it can run under mutex_; Now would lock it a second time.
    manualTime_ = SystemNow();
    manual_ = true;
  }
  // Moving a clock that is past the range brings it back to the end of it.
  manualOutOfRange_ = false;
  manualTime_ += span;
}

void LocalClock::UseSystemTime() {
  std::lock_guard lock(mutex_);
  // The other two fields may stay stale, since each call that freezes the clock again rewrites
  // both.
  manual_ = false;
}

bool LocalClock::IsManual() const {
  std::lock_guard lock(mutex_);
  return manual_;
}

}  // namespace solvane
