#include "platform/core/local_clock.h"

#include <chrono>
#include <ctime>

namespace solvane {

LocalClock& LocalClock::Shared() {
  static LocalClock clock;
  return clock;
}

DateTime LocalClock::SystemNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // to_time_t may round; take the sub-second part relative to the whole second it chose.
  auto fraction = duration_cast<nanoseconds>(now - system_clock::from_time_t(seconds)).count();
  if (fraction < 0) fraction = 0;
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return DateTime();
  // A leap second (tm_sec 60) is folded into the last ordinary second.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  auto t = DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, second);
  if (!t) return DateTime();
  return *t + TimeSpan::FromTicks(fraction / 100);
}

DateTime LocalClock::Now() const {
  {
    std::lock_guard lock(mutex_);
    if (manual_) return manualTime_;
  }
  return SystemNow();
}

void LocalClock::Set(DateTime time) {
  std::lock_guard lock(mutex_);
  manual_ = true;
  manualTime_ = time;
}

void LocalClock::Advance(TimeSpan span) {
  std::lock_guard lock(mutex_);
  if (!manual_) {
    manualTime_ = SystemNow();
    manual_ = true;
  }
  manualTime_ += span;
}

void LocalClock::UseSystemTime() {
  std::lock_guard lock(mutex_);
  manual_ = false;
}

bool LocalClock::IsManual() const {
  std::lock_guard lock(mutex_);
  return manual_;
}

}  // namespace solvane
