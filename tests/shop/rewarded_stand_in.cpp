/*
 * Plays the network's side of rewarded ads. The popup's requests are counted here, and each answer
 * from the test sets the popup's flags before it calls the popup's handler, so the handler finds
 * them up to date.
 */
#include "rewarded_stand_in.h"

#include <gtest/gtest.h>

namespace solvane::test {

const TypeInfo& RewardedStandIn::StaticType() {
  // Built once, on the first call. It starts from the base type's hooks and then adds the two
  // request methods under their names.
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "RewardedStandIn";
    t.base = &Behaviour::StaticType();
    t.hooks = t.base->hooks;
    TypeBuilder<RewardedStandIn> b(t);
    b.Method("RequestAndLoadRewardedAd", &RewardedStandIn::RequestAndLoadRewardedAd);
    b.Method("ShowRewardedAd", &RewardedStandIn::ShowRewardedAd);
    return t;
  }();
  return info;
}

solvane::PopUp* RewardedStandIn::Target() const {
  solvane::PopUp* popup = PopUp.Get();
  // The expectation does not stop the test, so callers check for null themselves.
  EXPECT_NE(popup, nullptr) << "the stand-in has no popup";
  return popup;
}

void RewardedStandIn::RequestAndLoadRewardedAd() {
  ++loadRequests;
  // No answer follows by itself; the popup stays loading until the test sends one or the popup
  // gives up.
  if (solvane::PopUp* popup = Target()) popup->loading = true;
}

void RewardedStandIn::ShowRewardedAd() {
  if (holdsAd) ++showRequests;
}

void RewardedStandIn::LoadSucceeds() {
  // Set before the popup is told, because its ShowRewardedAd leads back to the one here, which
  // counts nothing without an ad.
  holdsAd = true;
  solvane::PopUp* popup = Target();
  if (!popup) return;
  popup->loading = false;
  popup->rewardedAdLoaded = true;
  popup->ShowRewardedAd();
}

void RewardedStandIn::LoadFails(const std::string& error) {
  solvane::PopUp* popup = Target();
  if (!popup) return;
  popup->loading = false;
  popup->rewardedAdLoaded = false;
  popup->rewardedAdLoadFail = true;
  popup->LoadRewardedAdFailed(error);
}

void RewardedStandIn::ShowFails(const std::string& error) {
  solvane::PopUp* popup = Target();
  if (!popup) return;
  popup->loading = false;
  popup->rewardedAdShowFail = true;
  popup->ShowRewardedAdFailed(error);
}

void RewardedStandIn::EarnReward() {
  if (solvane::PopUp* popup = Target()) popup->GiveReward();
}

void RewardedStandIn::Close() {
  if (solvane::PopUp* popup = Target()) popup->AdClosed();
}

}  // namespace solvane::test
