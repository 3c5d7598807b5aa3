#pragma once
// Plays the ad controller's rewarded side against the popup: it answers to the
// controller's registered name while a RewardedStandInScope lives, and the
// test drives the ad network's answers the way the controller's handlers pass
// them on (flags first, then the popup's call).

#include <string>

#include "economy/pop_up.h"
#include "platform/scene/engine.h"

namespace solvane::test {

class RewardedStandIn : public Behaviour {
 public:
  // Not in the registry at start-up, so it never shadows the real controller.
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  Ref<SceneNode> PopUp;
  int loadRequests = 0;
  int showRequests = 0;
  bool holdsAd = false;

  void RequestAndLoadRewardedAd();
  void ShowRewardedAd();

  void LoadSucceeds();
  void LoadFails(const std::string& error);
  void ShowFails(const std::string& error);
  void EarnReward();
  void Close();

 private:
  // The popup, or null after a failed expectation.
  solvane::PopUp* Target() const;
};

// Registers the stand-in under "GoogleAdMobController" and puts back whatever
// held the name before.
class RewardedStandInScope {
 public:
  RewardedStandInScope();
  ~RewardedStandInScope();
  RewardedStandInScope(const RewardedStandInScope&) = delete;
  RewardedStandInScope& operator=(const RewardedStandInScope&) = delete;

 private:
  const TypeInfo* saved_;
};

}  // namespace solvane::test
