#include "platform/calendar/daily_reward_calendar.h"

#include <algorithm>

#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"

namespace solvane {

SOLVANE_RECORD(CalendarPrize) {
  r.Field("unit", &CalendarPrize::unit);
  r.Field("amount", &CalendarPrize::amount);
}

namespace calendar {

namespace {

// The last claim is stored as the local date in one int, YYYYMMDD: only the
// calendar day matters, and an int needs no text parsing.
int EncodeDate(DateTime date) { return date.Year() * 10000 + date.Month() * 100 + date.Day(); }

std::optional<DateTime> DecodeDate(int value) {
  if (value <= 0) return std::nullopt;
  return DateTime::FromParts(value / 10000, value / 100 % 100, value % 100);
}

Ref<DailyRewardCalendar>& CurrentInstance() {
  static Ref<DailyRewardCalendar> instance;
  return instance;
}

Prefs* Store() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->prefs() : nullptr;
}

}  // namespace

SOLVANE_REGISTER(DailyRewardCalendar) {
  t.Field("prizes", &DailyRewardCalendar::prizes);
  t.Field("restartAfterMissedDay", &DailyRewardCalendar::restartAfterMissedDay);
  t.Field("keyPrefix", &DailyRewardCalendar::keyPrefix);
  t.Method("ClaimToday", &DailyRewardCalendar::ClaimToday);
}

ClaimPrizeEvent::Id ClaimPrizeEvent::Add(Handler handler) {
  const Id id = next_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void ClaimPrizeEvent::Remove(Id id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void ClaimPrizeEvent::Raise(int day) {
  const auto round = handlers_;
  for (const auto& [id, handler] : round) {
    const bool present =
        std::any_of(handlers_.begin(), handlers_.end(), [id = id](const auto& h) { return h.first == id; });
    if (present && handler) handler(day);
  }
}

DailyRewardCalendar* DailyRewardCalendar::Instance() {
  if (DailyRewardCalendar* c = CurrentInstance().Get()) return c;
  Engine* engine = Engine::CurrentOrNull();
  DailyRewardCalendar* found = engine ? engine->FindObjectOfType<DailyRewardCalendar>(true) : nullptr;
  CurrentInstance() = found;
  return found;
}

void DailyRewardCalendar::Awake() {
  mainThread_ = std::this_thread::get_id();
  DailyRewardCalendar* current = CurrentInstance().Get();
  if (current && current != this && current->node().scene() == node().scene()) {
    Log::Error("DailyRewardCalendar: the scene already has a calendar on '{}'; '{}' is not used",
               current->node().name(), node().name());
    return;
  }
  CurrentInstance() = this;
}

void DailyRewardCalendar::OnDestroy() {
  if (CurrentInstance().Get() == this) CurrentInstance().Reset();
}

CalendarPrize DailyRewardCalendar::GetPrize(int day) const {
  if (day < 1 || day > dayCount()) {
    Log::Error("DailyRewardCalendar: there is no day {} (the row has {} days)", day, dayCount());
    return {};
  }
  return prizes[static_cast<size_t>(day - 1)];
}

DailyRewardCalendar::Status DailyRewardCalendar::Evaluate() const {
  Status s;
  const std::optional<DateTime> now = LocalClock::Shared().TryNow();
  if (!now) {
    // A clock past the range a date-time holds cannot say which day it is.
    s.clockUsable = false;
    s.today = DateTime::MaxValue().Date();
  } else {
    s.today = now->Date();
  }
  Prefs* store = Store();
  const int n = dayCount();
  if (!store || n == 0) return s;
  // A stored count outside the row (a shorter row in a newer scene) is clamped.
  s.claimed = std::clamp(store->GetInt(claimedDaysKey(), 0), 0, n);
  s.lastClaim = DecodeDate(store->GetInt(lastClaimDateKey(), 0));
  if (!s.clockUsable) return s;
  if (!s.lastClaim) {
    s.claimed = 0;
    s.claimable = 1;
    return s;
  }
  if (*s.lastClaim > s.today) {
    // A claim after today means the clock moved back (or was ahead when it
    // was made). It counts as today's, stored so, so the next day of the row
    // opens at the next midnight: no day pays twice, and nobody waits for a
    // date years away.
    Log::Warning("DailyRewardCalendar: the last claim ({}) is after today ({}); it counts as today's",
                 EncodeDate(*s.lastClaim), EncodeDate(s.today));
    store->SetInt(lastClaimDateKey(), EncodeDate(s.today));
    s.lastClaim = s.today;
  }
  // Claimed today already: wait for midnight.
  if (*s.lastClaim == s.today) return s;
  const int daysSince = (s.today - *s.lastClaim).Days();
  if (daysSince > 1 && restartAfterMissedDay) s.claimed = 0;
  if (s.claimed >= n) s.claimed = 0;  // the row was completed: a new one starts
  s.claimable = s.claimed + 1;
  return s;
}

DayState DailyRewardCalendar::StateOfDay(int day) const {
  const Status s = Evaluate();
  if (day >= 1 && day <= s.claimed) return DayState::Claimed;
  if (day >= 1 && day == s.claimable) return DayState::Claimable;
  return DayState::Locked;
}

std::vector<DayState> DailyRewardCalendar::DayStates() const {
  const Status s = Evaluate();
  std::vector<DayState> states;
  for (int day = 1; day <= dayCount(); ++day)
    states.push_back(day <= s.claimed     ? DayState::Claimed
                     : day == s.claimable ? DayState::Claimable
                                          : DayState::Locked);
  return states;
}

TimeSpan DailyRewardCalendar::TimeUntilNextClaim() const {
  const Status s = Evaluate();
  if (s.claimable || dayCount() == 0 || !s.clockUsable) return TimeSpan::Zero();
  // The next midnight: a later last claim has been taken as today's.
  const TimeSpan span = (s.today + TimeSpan::FromDays(1)) - LocalClock::Shared().Now();
  return std::clamp(span, TimeSpan::Zero(), TimeSpan::FromDays(1));
}

bool DailyRewardCalendar::ClaimToday() {
  if (mainThread_ != std::thread::id() && std::this_thread::get_id() != mainThread_) {
    Log::Error("DailyRewardCalendar: a claim must be made on the main thread");
    return false;
  }
  Prefs* store = Store();
  if (!store) {
    Log::Error("DailyRewardCalendar: no preference store; nothing claimed");
    return false;
  }
  const Status s = Evaluate();
  if (!s.clockUsable) {
    Log::Warning("DailyRewardCalendar: the clock is outside the years 1 to 9999; nothing claimed");
    return false;
  }
  if (s.claimable == 0) {
    Log::Info("DailyRewardCalendar: nothing to claim today");
    return false;
  }
  // A claim that nobody pays would be stored and lost: it waits until the
  // prize has a listener.
  if (onClaimPrize.size() == 0) {
    Log::Warning("DailyRewardCalendar: nothing pays the prize yet; day {} is not claimed", s.claimable);
    return false;
  }
  // Stored before the notification, so a listener that claims again is refused.
  store->SetInt(claimedDaysKey(), s.claimable);
  store->SetInt(lastClaimDateKey(), EncodeDate(s.today));
  Log::Info("DailyRewardCalendar: day {} claimed", s.claimable);
  onClaimPrize.Raise(s.claimable);
  return true;
}

}  // namespace calendar
}  // namespace solvane
