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
    int closeInSeconds = 0;  // while it cannot be closed yet: whole seconds left, at least 1
  };
  std::vector<Banner> banners;    // in the order shown; the last is on top
  Ad ad;                          // close: "ad-close"
  bool consentFormShown = false;  // close: "consent-close"
  bool viewerScanShown = false;   // close (Skip, the saved profile stays): "viewer-scan-close"
  // The viewer set-up's choices, the scan's stand-in on a desktop: the built-in
  // profiles by name; choosing the one at index N is "viewer-pick:N".
  std::vector<std::string> viewerProfiles;
  int viewerProfileInUse = -1;    // index into viewerProfiles, -1: none of them
  bool adInspectorShown = false;  // close: "ad-inspector-close"
};

// Something covers the game: a full-screen ad or a panel with its dimmed
// backdrop. It takes every tap and click; nothing beneath sees them.
inline bool OverlayCoversGame(const OverlayState& o) {
  return o.ad.shown || o.consentFormShown || o.viewerScanShown || o.adInspectorShown;
}

// The close control that Back (Escape, the gamepad's B) presses: the topmost
// overlay's, when it has one now; empty when none (an ad that cannot be closed yet).
inline std::string OverlayBackControl(const OverlayState& o) {
  if (o.adInspectorShown) return "ad-inspector-close";
  if (o.viewerScanShown) return "viewer-scan-close";
  if (o.consentFormShown) return "consent-close";
  if (o.ad.shown && o.ad.canClose) return "ad-close";
  return {};
}

// The texts drawn for each overlay, in one place so that what play scripts
// look for (OverlayLines) is what the window shows.
struct OverlayPanelText {
  const char* title;
  const char* body;
  const char* button;
};
inline constexpr OverlayPanelText kConsentPanel{
    "Your privacy", "This app uses data to show personalised ads.\nChoose to continue.", "Continue"};
inline constexpr OverlayPanelText kViewerScanPanel{
    "Set up your viewer", "Scan the QR code printed on your viewer,\nor choose it here:", "Skip"};
inline constexpr const char* kViewerPickPrefix = "viewer-pick:";
inline constexpr OverlayPanelText kAdInspectorPanel{"Ad Inspector", "Ad units and their last results.",
                                                    "Close"};
inline std::string BannerText(const OverlayState::Banner& b) { return "Ad banner  " + b.unitId; }
inline std::string FullScreenAdTitle(const OverlayState::Ad& ad) { return "Advertisement: " + ad.kind; }
// Where the close button will be, until it is there; empty once the ad can be closed.
inline std::string AdCloseCountdown(const OverlayState::Ad& ad) {
  if (ad.canClose || ad.closeInSeconds <= 0) return {};
  return "Close in " + std::to_string(ad.closeInSeconds);
}

// Every line of text the overlays show, top to bottom.
inline std::vector<std::string> OverlayLines(const OverlayState& o) {
  std::vector<std::string> out;
  auto panel = [&](const OverlayPanelText& p, const std::vector<std::string>& choices = {}) {
    out.push_back(p.title);
    for (std::string body = p.body;;) {
      const size_t end = body.find('\n');
      out.push_back(body.substr(0, end));
      if (end == std::string::npos) break;
      body.erase(0, end + 1);
    }
    out.insert(out.end(), choices.begin(), choices.end());
    out.push_back(p.button);
  };
  if (o.ad.shown) {
    out.push_back(FullScreenAdTitle(o.ad));
    out.push_back(o.ad.unitId);
    if (std::string countdown = AdCloseCountdown(o.ad); !countdown.empty()) out.push_back(countdown);
  } else {
    for (const OverlayState::Banner& b : o.banners) out.push_back(BannerText(b));
  }
  if (o.consentFormShown) panel(kConsentPanel);
  if (o.viewerScanShown) panel(kViewerScanPanel, o.viewerProfiles);
  if (o.adInspectorShown) panel(kAdInspectorPanel);
  return out;
}

}  // namespace solvane
