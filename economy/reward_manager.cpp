/*
 * Turns a claimed calendar day into wallet currency and a refreshed display. Enabling subscribes
 * to the calendar and disabling removes that subscription; in between, a claim looks up the prize,
 * pays the wallet first and then copies the new balance here and to the manager.
 */
#include "economy/reward_manager.h"

#include "game/wallet.h"
#include "hub/start_scene_manager.h"
#include "platform/calendar/daily_reward_calendar.h"
#include "platform/core/log.h"

namespace solvane {

SOLVANE_REGISTER(RewardManager) {
  using R = RewardManager;
  t.Field("StartSceneManager", &R::StartSceneManager);
  t.Field("isDebug", &R::isDebug);
  t.Field("Coins", &R::Coins);
  t.Field("Diamonds", &R::Diamonds);
  t.Method("OnClaimPrizeDailyRewards", &R::OnClaimPrizeDailyRewards);
}

void RewardManager::Start() {
  if (StartSceneManager) return;
  StartSceneManager = FindStartSceneManager();
}

void RewardManager::OnEnable() {
  // The calendar must exist by now: without one, nothing is subscribed until the next enable.
  calendar::DailyRewardCalendar* cal = calendar::DailyRewardCalendar::Instance();
  if (!cal) {
    Log::Error("RewardManager: the scene has no daily-reward calendar; no prize will be paid");
    return;
  }
  calendar_ = cal;
  // Capturing a Ref instead of `this` lets a callback that outlives the component do nothing.
  Ref<RewardManager> self(this);
  subscription_ = cal->onClaimPrize.Add([self](int day) {
    if (RewardManager* m = self.Get()) m->OnClaimPrizeDailyRewards(day);
  });
}

void RewardManager::OnDisable() {
  if (calendar::DailyRewardCalendar* cal = calendar_.Get()) cal->onClaimPrize.Remove(subscription_);
  calendar_.Reset();
  subscription_ = 0;
}

void RewardManager::OnClaimPrizeDailyRewards(int day) {
  calendar::DailyRewardCalendar* cal = calendar_.Get();
  // Lets a direct call work while no calendar is subscribed.
  if (!cal) cal = calendar::DailyRewardCalendar::Instance();
  if (!cal) {
    Log::Error("RewardManager: the scene has no daily-reward calendar; day {} is not paid", day);
    return;
  }
  // The calendar has written the error line for a day outside its row.
  if (day < 1 || day > cal->dayCount()) {
    cal->GetPrize(day);
    return;
  }
  const CalendarPrize prize = cal->GetPrize(day);
  Log::Info("{}", prize.unit);
  Log::Info("{}", prize.amount);
  const bool coins = prize.unit == "Coins";
  // Add returns the new balance, so value is the total and not the prize: 100 held plus 20 gives
  // 120.
  const int value = Wallet::Current().Add(coins ? Currency::Coins : Currency::Diamonds, prize.amount);
  (coins ? Coins : Diamonds) = value;
  if (isDebug) {
    Log::Info("Adding {} {}", prize.amount, prize.unit);
    Log::Info("New value is {}", value);
  }
  class StartSceneManager* manager = StartSceneManager.Get();
  // The wallet is already paid at this point, so a missing manager costs only the display.
  if (!manager) {
    Log::Error("RewardManager: no StartSceneManager; the balances shown are not brought up to date");
    return;
  }
  (coins ? manager->Coins : manager->Diamonds) = value;
  manager->updateSceneUI();
}

}  // namespace solvane
