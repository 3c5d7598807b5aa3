#pragma once
// What the front end draws over the game, as plain data filled in by the
// integrator from the service stand-ins. Each overlay's close control is
// reported back as a WindowEvent of type Button with the name given here.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/ad_types.h"

namespace solvane {

struct OverlayState {
  // A loaded banner on screen; a tap on it is the Button "banner-click:ID".
  struct Banner {
    uint64_t id = 0;
    ads::AdSize size;
    ads::AdPosition position = ads::AdPosition::Top;
    std::string unitId;
    bool testAd = false;
  };
  struct Ad {
    bool shown = false;
    std::string kind;  // "banner", "interstitial", "rewarded", ...
    std::string unitId;
    bool canClose = true;
  };
  std::vector<Banner> banners;    // in the order shown; the last is on top
  Ad ad;                          // close: "ad-close"
  bool consentFormShown = false;  // close: "consent-close"
  bool viewerScanShown = false;   // close: "viewer-scan-close"
  bool adInspectorShown = false;  // close: "ad-inspector-close"
};

}  // namespace solvane
