#pragma once
// The start scene's timed rewards on the device's local clock: a daily grant at
// each local midnight that passes while the scene runs, on a ladder of
// consecutive grants, and two clocks switched on from the debug area (one coin
// a minute, one diamond every five minutes). Every grant is paid into the
// wallet, so what the log announces is what the player gets. The countdown
// label shows the time to the next grant: the active timed clock's next grant
// while one runs, else the next midnight.
//
// The counters live in the preference store as the culture's date-time text;
// they are stored with each grant (so a grant and its counter commit in the
// same frame as the balance) and again at quit. So is the day of the last
// daily grant: each midnight pays at most once, across starts and clock changes.

#include <optional>
#include <string>

#include "platform/core/date_time.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace ui {
class Label;
}

class RewardSystem : public Behaviour {
  SOLVANE_COMPONENT(RewardSystem, Behaviour)

  static constexpr int SECONDS_IN_MINUTE = 60;
  static constexpr int SECONDS_IN_FIVE_MINUTES = 300;

  std::string dailyRewardName = "Daily Reward";
  int dailyRewardCoin = 1;
  std::string threeDaysRewardName = "Three Days Reward";
  int threeDaysRewardCoin = 3;
  int threeDaysRewardDiamond = 1;
  std::string sevenDaysRewardName = "Seven Days Reward";
  int sevenDaysRewardCoin = 5;
  int sevenDaysRewardDiamond = 3;
  std::string fourteenDaysRewardName = "Fourteen Days Reward";
  int fourteenDaysRewardCoin = 10;
  int fourteenDaysRewardDiamond = 5;
  std::string monthlyRewardName = "Monthly Reward";
  int monthlyRewardCoin = 50;
  int monthlyRewardDiamond = 25;
  Ref<ui::Label> timeToNextRewardText;
  Ref<ui::Label> timeToNextRewardTextObj;
  DateTime lastLoginDate;
  int consecutiveLoginDays = 0;
  bool minuteRewardActive = false;
  bool fiveMinutesRewardActive = false;
  DateTime minuteRewardLastTime;
  DateTime fiveMinutesRewardLastTime;

  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

  void ActivateMinuteReward(bool activate);
  void ActivateFiveMinutesReward(bool activate);

  // What the label counts down to; never negative.
  TimeSpan GetTimeToNextReward() const;

 private:
  void StartDay();
  void LoadData();
  void SaveData();
  void StoreCounters();
  void GiveDailyReward();
  void GiveMinuteReward();
  void GiveFiveMinutesReward();
  void GiveReward(const std::string& rewardName, int coinReward, int diamondReward);
  void Pay(int coins, int diamonds);

  bool reportedNoLabel_ = false;
  bool reportedClock_ = false;
  bool dayPending_ = false;
  // The day of the last daily grant, once one was made; stored with the
  // counters so that its midnight never pays twice.
  std::optional<DateTime> paidDay_;
};

// "HH:MM:SS" of a span's hours (0 to 23), minutes and seconds components.
std::string FormatCountdown(TimeSpan span);

}  // namespace solvane
