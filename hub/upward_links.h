#pragma once
// What the hub asks of the layers above it, which it must not include: the ad
// controller's interstitial, the analytics bridge and the VR switch. Those
// components implement these interfaces; the hub reaches them through typed
// links (platform/scene/link.h) set by the scene.

#include <string>

namespace solvane {

struct InterstitialAds {
  static constexpr const char* kLinkName = "InterstitialAds";
  virtual ~InterstitialAds() = default;
  virtual void RequestAndLoadInterstitialAd() = 0;
  virtual void ShowInterstitialAd() = 0;
};

struct AnalyticsEvents {
  static constexpr const char* kLinkName = "AnalyticsEvents";
  virtual ~AnalyticsEvents() = default;
  virtual void LogSavedPrefsToAnalytics() = 0;
  virtual void LogItemBoughtEvent(const std::string& itemName) = 0;
};

// The component that switches the VR displays on and off with the settings.
struct VrSwitch {
  static constexpr const char* kLinkName = "VrSwitch";
  virtual ~VrSwitch() = default;
  virtual void SetVrSwitchEnabled(bool enabled) = 0;
};

}  // namespace solvane
