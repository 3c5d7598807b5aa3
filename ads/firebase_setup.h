#pragma once
// Analytics events of the hub: the settings and the launch of each mini-app
// and the shop's purchases. The store-rating prompt is in rate_app_popup.h,
// the promotion button in promotion_button.h.

#include <memory>
#include <string>

#include "hub/upward_links.h"
#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;

class FirebaseSetup : public Behaviour, public AnalyticsEvents {
  SOLVANE_COMPONENT(FirebaseSetup, Behaviour)

  struct GameSettings {
    std::string Minigame;
    bool VRMode = false;
    bool Automove = false;
    bool Showpointer = false;
    bool Gamepad = false;
  };

  Ref<solvane::StartSceneManager> StartSceneManager;

  void Start() override;
  void LogSavedPrefsToAnalytics() override;
  GameSettings GetGameSettingsFromPrefs() const;
  void LogGameSettingsToAnalytics(const GameSettings& settings);
  void LogLoadMinigameEvent();
  void LogItemBoughtEvent(const std::string& itemName) override;

  // Whether the dependency check has found the service available (set from
  // the check's worker thread, so it lives apart from this behaviour).
  bool appReady() const;

 private:
  struct AppHandle;
  std::shared_ptr<AppHandle> app_;
};

}  // namespace solvane
