#pragma once
// What the shop asks of the ad controller above it, which it must not include:
// the rewarded ad of the top-up. The controller implements this; the popup
// reaches it through a typed link (platform/scene/link.h).

namespace solvane {

struct RewardedAds {
  static constexpr const char* kLinkName = "RewardedAds";
  virtual ~RewardedAds() = default;
  virtual void RequestAndLoadRewardedAd() = 0;
  virtual void ShowRewardedAd() = 0;
};

}  // namespace solvane
