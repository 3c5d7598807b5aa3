#pragma once
// The consent test screen of the scene "GoogleUmpScene": manual operations on
// the consent service (reset, update with a test geography and the child tag,
// load, show, load and show, back to the start scene) and the consent status
// and last message on screen. Nothing runs at start; controls call everything.
//
// The service answers on its worker thread; each handler is queued whole on
// the advertising service's main-thread executor, so the held form, the labels
// and the buttons are only ever touched on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/test_device.h"
#include "platform/ads/mobile_ads.h"
#include "platform/scene/engine.h"
#include "platform/scene/overlay_log.h"

namespace solvane {

namespace consent {
class ConsentForm;
struct FormError;
}  // namespace consent

namespace ui {
class Button;
class Dropdown;
class Label;
class Toggle;
}  // namespace ui

class GoogleUmpController : public Behaviour {
  SOLVANE_COMPONENT(GoogleUmpController, Behaviour)

  // Where "back" goes: the game's start scene.
  static constexpr const char* kMainScene = "Start";

  Ref<OverlayLog> DebugLogComponent;
  Ref<ui::Label> TextConsent;
  Ref<ui::Label> TextStatus;
  Ref<ui::Toggle> SelectChildUser;
  Ref<ui::Dropdown> SelectDebugGeography;
  Ref<ui::Button> BtnLoadConsentForm;
  Ref<ui::Button> BtnShowConsentForm;
  // Listed after "SIMULATOR" among the test devices of an update.
  std::string testDeviceId = kTestDeviceId;

  void ResetConsentInformation();
  void UpdateConsentInformation();
  void LoadConsentForm();
  void ShowConsentForm();
  void LoadAndShowConsentForm();
  void LoadMainScene();

  bool hasConsentForm() const { return static_cast<bool>(_consentForm); }

  // The service's answers, on the main thread: update, load, show (the form
  // was dismissed) and load-and-show.
  void OnUpdated(const std::optional<consent::FormError>& error);
  void OnLoaded(std::shared_ptr<consent::ConsentForm> form, const std::optional<consent::FormError>& error);
  void OnShown(const std::optional<consent::FormError>& error);
  void OnLoadedToShow(std::shared_ptr<consent::ConsentForm> form,
                      const std::optional<consent::FormError>& error);

 private:
  std::vector<std::string> TEST_DEVICE_IDS() const { return {"SIMULATOR", testDeviceId}; }

  void UpdateUI();
  void UpdateStatus(const std::string& message);
  void UpdateErrorStatus(const std::string& message);

  // Queues `fn` on the main thread for the controller behind `self`, if it
  // still exists then. Handlers take `self` on the main thread, when they are
  // made, so the service's worker never touches the controller.
  template <class F>
  static void OnMain(Ref<GoogleUmpController> self, F fn) {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([self, fn = std::move(fn)]() mutable {
      if (GoogleUmpController* c = self.Get()) fn(*c);
    });
  }
  void OnMain(std::function<void(GoogleUmpController&)> fn) {
    OnMain(Ref<GoogleUmpController>(this), std::move(fn));
  }

  std::shared_ptr<consent::ConsentForm> _consentForm;
};

}  // namespace solvane
