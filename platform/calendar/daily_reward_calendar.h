#pragma once
// The daily-reward calendar: a row of days with a prize each. One day can be
// claimed per local calendar day; the next day of the row becomes claimable
// after local midnight. A missed day restarts the row from day 1 or not, as the
// scene sets; after the last day the row starts over. The calendar keeps its
// schedule in the preference store under its own key prefix and only announces
// a claim (onClaimPrize, with the day number counted from 1); paying the prize
// is the listener's business.
//
// Main thread only: a claim and its notification happen on the thread that
// runs the behaviours.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/scene/component.h"

namespace solvane {

// One day's prize, scene data of the calendar. (Records live at this scope.)
struct CalendarPrize {
  std::string unit;  // for example "Coins" or "Diamonds"
  int amount = 0;
};

}  // namespace solvane

SOLVANE_DECLARE_RECORD(solvane::CalendarPrize);

namespace solvane::calendar {

// Listeners of the claim-prize notification. A copy starts with no listeners.
class ClaimPrizeEvent {
 public:
  using Handler = std::function<void(int day)>;
  using Id = uint64_t;

  ClaimPrizeEvent() = default;
  ClaimPrizeEvent(const ClaimPrizeEvent&) {}
  ClaimPrizeEvent& operator=(const ClaimPrizeEvent&) = delete;

  Id Add(Handler handler);
  void Remove(Id id);
  size_t size() const { return handlers_.size(); }
  // Calls every listener in the order they were added; a listener removed by an
  // earlier one in the same round is not called.
  void Raise(int day);

 private:
  std::vector<std::pair<Id, Handler>> handlers_;
  Id next_ = 1;
};

enum class DayState { Claimed, Claimable, Locked };

class DailyRewardCalendar : public Behaviour {
  SOLVANE_COMPONENT(DailyRewardCalendar, Behaviour)

 public:
  // ---- scene data ----------------------------------------------------------------
  std::vector<CalendarPrize> prizes;  // day 1 first
  bool restartAfterMissedDay = true;
  std::string keyPrefix = "DailyRewardCalendar.";

  // The scene's calendar (the one of the most recently loaded scene that has one).
  static DailyRewardCalendar* Instance();

  ClaimPrizeEvent onClaimPrize;

  // The prize of `day` (counted from 1): entry day - 1 of `prizes`. An empty
  // prize, with an error line, for a day outside the row.
  CalendarPrize GetPrize(int day) const;
  int dayCount() const { return static_cast<int>(prizes.size()); }

  // ---- what a panel shows -----------------------------------------------------------
  DayState StateOfDay(int day) const;
  std::vector<DayState> DayStates() const;  // day 1 first
  // The day a claim now would pay, or 0 when nothing can be claimed now.
  int claimableDay() const { return Evaluate().claimable; }
  // Days of the current row already claimed.
  int claimedDays() const { return Evaluate().claimed; }
  // Zero while a day is claimable; otherwise the time until one becomes
  // claimable, never more than a day.
  TimeSpan TimeUntilNextClaim() const;

  // What a day button calls: claims the claimable day, stores the schedule and
  // raises onClaimPrize once. False (and nothing is stored or raised) when no
  // day is claimable now, when nothing listens to onClaimPrize (nothing would
  // pay the prize), or when the clock cannot be read.
  bool ClaimToday();

  // The stored keys.
  std::string claimedDaysKey() const { return keyPrefix + "ClaimedDays"; }
  std::string lastClaimDateKey() const { return keyPrefix + "LastClaimDate"; }

  void Awake() override;
  void OnDestroy() override;

 private:
  struct Status {
    int claimed = 0;    // days of the current row claimed, as shown
    int claimable = 0;  // 0: none
    DateTime today;
    std::optional<DateTime> lastClaim;
    bool clockUsable = true;
  };
  // Also stores a last claim after today as today's (the clock moved back).
  Status Evaluate() const;

  std::thread::id mainThread_;
};

}  // namespace solvane::calendar
