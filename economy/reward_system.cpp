#include "economy/reward_system.h"

#include <fmt/format.h>

#include "hub/pref_keys.h"
#include "hub/start_scene_manager.h"
#include "platform/core/culture.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/label.h"

namespace solvane {

SOLVANE_REGISTER(RewardSystem) {
  using R = RewardSystem;
  t.Field("dailyRewardName", &R::dailyRewardName);
  t.Field("dailyRewardCoin", &R::dailyRewardCoin);
  t.Field("threeDaysRewardName", &R::threeDaysRewardName);
  t.Field("threeDaysRewardCoin", &R::threeDaysRewardCoin);
  t.Field("threeDaysRewardDiamond", &R::threeDaysRewardDiamond);
  t.Field("sevenDaysRewardName", &R::sevenDaysRewardName);
  t.Field("sevenDaysRewardCoin", &R::sevenDaysRewardCoin);
  t.Field("sevenDaysRewardDiamond", &R::sevenDaysRewardDiamond);
  t.Field("fourteenDaysRewardName", &R::fourteenDaysRewardName);
  t.Field("fourteenDaysRewardCoin", &R::fourteenDaysRewardCoin);
  t.Field("fourteenDaysRewardDiamond", &R::fourteenDaysRewardDiamond);
  t.Field("monthlyRewardName", &R::monthlyRewardName);
  t.Field("monthlyRewardCoin", &R::monthlyRewardCoin);
  t.Field("monthlyRewardDiamond", &R::monthlyRewardDiamond);
  t.Field("timeToNextRewardTextObj", &R::timeToNextRewardTextObj);
  t.Field("consecutiveLoginDays", &R::consecutiveLoginDays);
  t.Field("minuteRewardActive", &R::minuteRewardActive);
  t.Field("fiveMinutesRewardActive", &R::fiveMinutesRewardActive);
  t.Field("StartSceneManager", &R::StartSceneManager);
  t.Method("ActivateMinuteReward", &R::ActivateMinuteReward);
  t.Method("ActivateFiveMinutesReward", &R::ActivateFiveMinutesReward);
}

namespace {

DateTime Now() { return LocalClock::Shared().Now(); }

Prefs& Store() { return *Engine::Current().prefs(); }

// A missing key is the earliest date-time. So is a text the running culture
// cannot read (the device's culture changed since it was written): the clock
// then grants at its first due check instead of never.
DateTime LoadTime(const char* key) {
  const Prefs& prefs = Store();
  if (!prefs.HasKey(key)) return DateTime::MinValue();
  const std::string text = prefs.GetString(key, "");
  if (auto parsed = Culture::Current().ParseDateTime(text)) return *parsed;
  Log::Warning(
      "RewardSystem: \"{}\" under \"{}\" is not a date-time of culture {}; the earliest date-time is used",
      text, key, Culture::Current().Name());
  return DateTime::MinValue();
}

bool Elapsed(DateTime since, double seconds) { return (Now() - since).TotalSeconds() >= seconds; }

}  // namespace

std::string FormatCountdown(TimeSpan span) {
  const Culture& c = Culture::Current();
  return fmt::format("{}:{}:{}", c.FormatInt(span.Hours(), 2), c.FormatInt(span.Minutes(), 2),
                     c.FormatInt(span.Seconds(), 2));
}

void RewardSystem::Start() {
  lastLoginDate = Now().Date();
  if (!StartSceneManager) StartSceneManager = FindStartSceneManager();
  LoadData();
}

void RewardSystem::LoadData() {
  consecutiveLoginDays = Store().GetInt(keys::kConsecutiveLoginDays, 0);
  minuteRewardLastTime = LoadTime(keys::kMinuteRewardLastTime);
  fiveMinutesRewardLastTime = LoadTime(keys::kFiveMinutesRewardLastTime);
}

void RewardSystem::StoreCounters() {
  Prefs& prefs = Store();
  const Culture& c = Culture::Current();
  prefs.SetInt(keys::kConsecutiveLoginDays, consecutiveLoginDays);
  prefs.SetString(keys::kMinuteRewardLastTime, c.FormatDateTime(minuteRewardLastTime));
  prefs.SetString(keys::kFiveMinutesRewardLastTime, c.FormatDateTime(fiveMinutesRewardLastTime));
}

void RewardSystem::SaveData() {
  StoreCounters();
  Store().Save();
}

void RewardSystem::OnApplicationQuit() { SaveData(); }

TimeSpan RewardSystem::GetTimeToNextReward() const {
  // A running timed clock is what the player waits for; its next grant is one
  // interval after its last one, which is never further back than now once it
  // has granted. Outside them, the next midnight after the last daily grant.
  DateTime next = lastLoginDate + TimeSpan::FromDays(1);
  if (minuteRewardActive)
    next = minuteRewardLastTime + TimeSpan::FromSeconds(SECONDS_IN_MINUTE);
  else if (fiveMinutesRewardActive)
    next = fiveMinutesRewardLastTime + TimeSpan::FromSeconds(SECONDS_IN_FIVE_MINUTES);
  const TimeSpan span = next - Now();
  return span > TimeSpan::Zero() ? span : TimeSpan::Zero();
}

void RewardSystem::Update() {
  const TimeSpan shown = GetTimeToNextReward();
  timeToNextRewardText = ComponentOn<ui::Label>(timeToNextRewardTextObj);
  if (!timeToNextRewardText) {
    if (!reportedNoLabel_)
      Log::Error("RewardSystem: timeToNextRewardTextObj has no text label; no rewards are given");
    reportedNoLabel_ = true;
    return;
  }
  ui::SetText(timeToNextRewardText, FormatCountdown(shown));
  // The daily grant is due at the midnight after the last one, whatever the
  // label counts down to. A clock set back moves that moment away, so nothing
  // is granted until the clock reaches it again.
  if ((lastLoginDate + TimeSpan::FromDays(1) - Now()).TotalSeconds() <= 0) GiveDailyReward();
  if (minuteRewardActive && Elapsed(minuteRewardLastTime, 60.0)) GiveMinuteReward();
  if (fiveMinutesRewardActive && Elapsed(fiveMinutesRewardLastTime, 300.0)) GiveFiveMinutesReward();
}

void RewardSystem::ActivateMinuteReward(bool activate) {
  minuteRewardActive = activate;
  if (activate) minuteRewardLastTime = Now();
}

void RewardSystem::ActivateFiveMinutesReward(bool activate) {
  fiveMinutesRewardActive = activate;
  if (activate) fiveMinutesRewardLastTime = Now();
}

void RewardSystem::GiveDailyReward() {
  const int n = ++consecutiveLoginDays;
  if (n < 3) {
    GiveReward(dailyRewardName, dailyRewardCoin, 0);
  } else if (n < 7) {
    GiveReward(threeDaysRewardName, dailyRewardCoin + threeDaysRewardCoin, threeDaysRewardDiamond);
  } else if (n < 14) {
    GiveReward(sevenDaysRewardName, dailyRewardCoin + sevenDaysRewardCoin, sevenDaysRewardDiamond);
  } else if (n < 31) {
    GiveReward(fourteenDaysRewardName, dailyRewardCoin + fourteenDaysRewardCoin, fourteenDaysRewardDiamond);
  } else {
    GiveReward(monthlyRewardName, monthlyRewardCoin, monthlyRewardDiamond);
    consecutiveLoginDays = 0;
  }
  lastLoginDate = Now().Date();
  StoreCounters();
}

void RewardSystem::GiveReward(const std::string& rewardName, int coinReward, int diamondReward) {
  Log::Info("Gave {} reward: {} coins, {} diamonds", rewardName, coinReward, diamondReward);
  Pay(coinReward, diamondReward);
}

void RewardSystem::GiveMinuteReward() {
  Log::Info("Gave minute reward: 1 coin");
  Pay(1, 0);
  minuteRewardLastTime = Now();
  StoreCounters();
}

void RewardSystem::GiveFiveMinutesReward() {
  Log::Info("Gave five minutes reward: 1 diamond");
  Pay(0, 1);
  fiveMinutesRewardLastTime = Now();
  StoreCounters();
}

void RewardSystem::Pay(int coins, int diamonds) {
  class StartSceneManager* manager = StartSceneManager.Get();
  if (!manager) {
    Log::Error("RewardSystem: no StartSceneManager; {} coins and {} diamonds are not paid", coins, diamonds);
    return;
  }
  if (coins != 0) manager->UpdateCurrency("coins", coins);
  if (diamonds != 0) manager->UpdateCurrency("diamonds", diamonds);
}

}  // namespace solvane
