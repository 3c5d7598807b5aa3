#pragma once
// Pays the daily-reward calendar's prizes. The calendar only announces a claim
// (the day claimed); this bridge looks the day's prize up, adds it to the
// stored balance of its currency ("Coins" pays coins, any other unit pays
// diamonds) and brings the start scene manager's balances and labels up to
// date. It listens only while its object is active, so the start scene decides
// when prizes can be paid by activating it.

#include <cstdint>

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;

namespace calendar {
class DailyRewardCalendar;
}

class RewardManager : public Behaviour {
  SOLVANE_COMPONENT(RewardManager, Behaviour)

  // When the scene leaves it unset, the manager on the node named "StartSceneManager".
  Ref<class StartSceneManager> StartSceneManager;
  bool isDebug = false;
  int Coins = 0;
  int Diamonds = 0;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnClaimPrizeDailyRewards(int day);

 private:
  Ref<calendar::DailyRewardCalendar> calendar_;
  uint64_t subscription_ = 0;
};

}  // namespace solvane
