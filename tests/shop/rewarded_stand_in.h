#pragma once
// Plays the ad controller's rewarded side against the popup: the popup's link
// to the rewarded ads points at it, and the test drives the ad network's
// answers the way the controller's handlers pass them on (flags first, then
// the popup's call).

#include <string>

#include "economy/pop_up.h"
#include "platform/scene/engine.h"

namespace solvane::test {

class RewardedStandIn : public Behaviour, public RewardedAds {
 public:
  // Never in the registry, so it never shadows the real controller.
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  Ref<solvane::PopUp> PopUp;
  int loadRequests = 0;
  int showRequests = 0;
  bool holdsAd = false;

  void RequestAndLoadRewardedAd() override;
  void ShowRewardedAd() override;

  void LoadSucceeds();
  void LoadFails(const std::string& error);
  void ShowFails(const std::string& error);
  void EarnReward();
  void Close();

 private:
  // The popup, or null after a failed expectation.
  solvane::PopUp* Target() const;
};

}  // namespace solvane::test
