#include "economy/reward_system.h"

#include <fmt/format.h>

#include "game/wallet.h"
#include "game/pref_keys.h"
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
  t.Method("ActivateMinuteReward", &R::ActivateMinuteReward);
  t.Method("ActivateFiveMinutesReward", &R::ActivateFiveMinutesReward);
}

namespace {

DateTime Now() { return LocalClock::Shared().Now(); }

// The day a daily grant paid, as one int YYYYMMDD: only the day matters, and an
// int reads back whatever the culture.
int DayNumber(DateTime day) { return day.Year() * 10000 + day.Month() * 100 + day.Day(); }

std::optional<DateTime> DayOfNumber(int number) {
  if (number <= 0) return std::nullopt;
  return DateTime::FromParts(number / 10000, number / 100 % 100, number % 100);
}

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
  if (LocalClock::Shared().TryNow())
    StartDay();
  else
    dayPending_ = true;  // counted from the first frame whose clock can be read
  LoadData();
}

void RewardSystem::StartDay() {
  dayPending_ = false;
  lastLoginDate = Now().Date();
  // A midnight already paid is never paid again: a clock set back before it
  // and a new start of the scene wait for the midnight after it.
  if (auto paid = DayOfNumber(Store().GetInt(keys::kDailyRewardLastDay, 0)); paid && *paid > lastLoginDate) {
    Log::Info("RewardSystem: the last daily grant paid {}; the next is due the midnight after it",
              SortableDateTimeText(*paid));
    lastLoginDate = *paid;
  }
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
  if (paidDay_) prefs.SetInt(keys::kDailyRewardLastDay, DayNumber(*paidDay_));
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
  timeToNextRewardText = timeToNextRewardTextObj;
  if (!timeToNextRewardText) {
    if (!reportedNoLabel_)
      Log::Error("RewardSystem: timeToNextRewardTextObj has no text label; no rewards are given");
    reportedNoLabel_ = true;
    return;
  }
  ui::SetText(timeToNextRewardText, FormatCountdown(shown));
  // A clock outside the range a date-time holds grants nothing.
  if (!LocalClock::Shared().TryNow()) {
    if (!reportedClock_)
      Log::Warning("RewardSystem: the clock is outside the years 1 to 9999; nothing is granted");
    reportedClock_ = true;
    return;
  }
  reportedClock_ = false;
  if (dayPending_) StartDay();
  // The daily grant is due at the midnight after the last one, whatever the
  // label counts down to. A clock set back moves that moment away, so nothing
  // is granted until the clock reaches it again; after 9999-12-31 no midnight
  // comes.
  const auto due = lastLoginDate.TryAdd(TimeSpan::FromDays(1));
  if (due && (*due - Now()).TotalSeconds() <= 0) GiveDailyReward();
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
  // A stored count at the int limit stays there (and pays the monthly grant).
  consecutiveLoginDays = AddSaturating(consecutiveLoginDays, 1);
  const int n = consecutiveLoginDays;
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
  paidDay_ = lastLoginDate;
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
  // Into the wallet, whose change the hub's balance labels follow.
  Wallet wallet = Wallet::Current();
  if (coins != 0) wallet.Add(Currency::Coins, coins);
  if (diamonds != 0) wallet.Add(Currency::Diamonds, diamonds);
}

}  // namespace solvane
