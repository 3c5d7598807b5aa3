#pragma once
// Analytics events of the hub: the settings and the launch of each mini-app,
// the shop's purchases, the store-rating prompt and the promotion button.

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

class RateAppPopup : public Behaviour {
  SOLVANE_COMPONENT(RateAppPopup, Behaviour)

  Ref<SceneNode> popup;
  int showPopupFirstTime = 5;
  int showPopupSecondTime = 10;

  void Start() override;
  void ShowPopup();
  void RatePopClose();
  void RatePopOk();

  int appOpensCount() const { return appOpensCount_; }

 private:
  int appOpensCount_ = 0;
};

class PromotionButton : public Behaviour {
  SOLVANE_COMPONENT(PromotionButton, Behaviour)

  void ClickPromotionButton();
};

// The store's details page of a package: the build settings' scheme and host, the
// path "/store/apps/details" and the query key "id" with the identifier
// percent-encoded.
std::string StoreDetailsAddress(const std::string& packageIdentifier);
std::string PercentEncode(const std::string& text);

}  // namespace solvane
