#pragma once
// What the front end draws over the game, as plain data filled in by the
// integrator from the service stand-ins. Each overlay's close control is
// reported back as a WindowEvent of type Button with the name given here.

#include <string>

namespace solvane {

struct OverlayState {
  struct Ad {
    bool shown = false;
    std::string kind;  // "banner", "interstitial", "rewarded", ...
    std::string unitId;
    bool canClose = true;
  };
  Ad ad;                          // close: "ad-close"
  bool consentFormShown = false;  // close: "consent-close"
  bool viewerScanShown = false;   // close: "viewer-scan-close"
  bool adInspectorShown = false;  // close: "ad-inspector-close"
};

}  // namespace solvane
