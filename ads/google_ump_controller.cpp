/*
 * Sends manual requests to the consent service and puts the answers on screen. A request's
 * callback goes through OnMain to the matching handler, which queues a refresh of the buttons and
 * consent status and then reports the result. The shared state is _consentForm: the two load
 * handlers fill it, ShowConsentForm and UpdateUI read it. A form must therefore be loaded before
 * showing does anything.
 */
#include "ads/google_ump_controller.h"

#include <fmt/format.h>

#include "platform/consent/consent.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/toggle.h"

namespace solvane {

SOLVANE_REGISTER(GoogleUmpController) {
  using C = GoogleUmpController;
  t.Field("DebugLogComponent", &C::DebugLogComponent);
  t.Field("TextConsent", &C::TextConsent);
  t.Field("TextStatus", &C::TextStatus);
  t.Field("SelectChildUser", &C::SelectChildUser);
  t.Field("SelectDebugGeography", &C::SelectDebugGeography);
  t.Field("BtnLoadConsentForm", &C::BtnLoadConsentForm);
  t.Field("BtnShowConsentForm", &C::BtnShowConsentForm);
  t.Field("testDeviceId", &C::testDeviceId);
  t.Method("ResetConsentInformation", &C::ResetConsentInformation);
  t.Method("UpdateConsentInformation", &C::UpdateConsentInformation);
  t.Method("LoadConsentForm", &C::LoadConsentForm);
  t.Method("ShowConsentForm", &C::ShowConsentForm);
  t.Method("LoadAndShowConsentForm", &C::LoadAndShowConsentForm);
  t.Method("LoadMainScene", &C::LoadMainScene);
}

using consent::ConsentForm;
using consent::ConsentInformation;
using consent::FormError;

namespace {

constexpr const char* kLoaded = "Consent form is loaded and is ready to show.";
// Ends in a space because the error text is appended straight after it.
constexpr const char* kLoadFailed = "Failed to load consent form with error: ";

// The button takes clicks exactly when `on`; a button that does not is drawn
// faded, so the player sees which operations are open.
void SetInteractable(const Ref<ui::Button>& button, bool on) {
  ui::Button* b = button.Get();
  if (!b) return;
  b->interactable = on;
  if (auto* image = b->node().GetComponent<ui::Image>()) image->color.a = on ? 1.0f : 0.35f;
}

// The load handlers call this whenever no form came, even if no error came with it, hence the
// fallback text.
std::string MessageOf(const std::optional<FormError>& error) {
  return error ? error->message : "unknown error";
}

}  // namespace

void GoogleUmpController::UpdateUI() {
  // The lambda reads _consentForm and the status when the executor runs it, not at the call. The
  // load handlers rely on this: they call UpdateUI before they store the new form, and the buttons
  // still come out right.
  OnMain([](GoogleUmpController& c) {
    SetInteractable(c.BtnLoadConsentForm, !c._consentForm);
    SetInteractable(c.BtnShowConsentForm, static_cast<bool>(c._consentForm));
    ui::SetText(c.TextConsent,
                fmt::format("Consent status is {}",
                            consent::ConsentStatusName(ConsentInformation::GetConsentStatus())));
  });
}

void GoogleUmpController::UpdateStatus(const std::string& message) {
  Log::Info("{}", message);
  // The log line above is written at once, the label later. The message is captured by copy
  // because the caller's string may be gone by then.
  OnMain([message](GoogleUmpController& c) { ui::SetText(c.TextStatus, message); });
}

void GoogleUmpController::UpdateErrorStatus(const std::string& message) {
  Log::Error("{}", message);
  OnMain([message](GoogleUmpController& c) { ui::SetText(c.TextStatus, message); });
}

void GoogleUmpController::ResetConsentInformation() {
  ConsentInformation::Reset();
  UpdateUI();
  UpdateStatus("Consent information has been reset.");
}

void GoogleUmpController::UpdateConsentInformation() {
  UpdateStatus("Updating consent information.");
  consent::ConsentDebugSettings debug;
  const ui::Dropdown* geography = SelectDebugGeography.Get();
  const int index = geography ? geography->value() : 0;
  // Entry 1 picks EEA and 2 picks NotEEA; 0, any other entry or a missing dropdown leaves the
  // debug geography disabled.
  debug.debugGeography = index == 1   ? consent::DebugGeography::EEA
                         : index == 2 ? consent::DebugGeography::NotEEA
                                      : consent::DebugGeography::Disabled;
  debug.testDeviceHashedIds = TEST_DEVICE_IDS();
  consent::RequestParameters request;
  // A missing toggle counts as off, so the request then goes out without the child tag.
  request.tagForUnderAgeOfConsent = SelectChildUser && SelectChildUser->isOn();
  request.debugSettings = debug;
  ConsentInformation::Update(request,
                             [self = Ref<GoogleUmpController>(this)](std::optional<FormError> error) {
                               // Captured by value: the callback's parameter has ended by the time
                               // the queued handler runs.
                               OnMain(self, [error](GoogleUmpController& c) { c.OnUpdated(error); });
                             });
}

void GoogleUmpController::LoadConsentForm() {
  UpdateStatus("Loading consent form.");
  ConsentForm::Load([self = Ref<GoogleUmpController>(this)](std::shared_ptr<ConsentForm> form,
                                                            std::optional<FormError> error) {
    // The closure's copy of the shared pointer keeps the form alive on its way to OnLoaded.
    OnMain(self, [form, error](GoogleUmpController& c) { c.OnLoaded(form, error); });
  });
}

void GoogleUmpController::ShowConsentForm() {
  // Without a held form nothing happens, not even a status message.
  if (!_consentForm) return;
  _consentForm->Show([self = Ref<GoogleUmpController>(this)](std::optional<FormError> error) {
    OnMain(self, [error](GoogleUmpController& c) { c.OnShown(error); });
  });
}

void GoogleUmpController::LoadAndShowConsentForm() {
  UpdateStatus("Loading consent form.");
  AddOverlayLine(DebugLogComponent, "LoadAndShowConsentForm - Loading consent form.");
  Log::Info("LoadAndShowConsentForm - Loading consent form.");
  // Differs from LoadConsentForm in its handler: OnLoadedToShow shows the form as soon as it is
  // stored.
  ConsentForm::Load([self = Ref<GoogleUmpController>(this)](std::shared_ptr<ConsentForm> form,
                                                            std::optional<FormError> error) {
    OnMain(self, [form, error](GoogleUmpController& c) { c.OnLoadedToShow(form, error); });
  });
}

void GoogleUmpController::LoadMainScene() { SceneManager::Get().LoadScene(kMainScene); }

void GoogleUmpController::OnUpdated(const std::optional<FormError>& error) {
  UpdateUI();
  if (error) {
    UpdateErrorStatus("Failed to update consent information with error: " + error->message);
    return;
  }
  UpdateStatus(fmt::format("Consent information updated to {}. You may load the consent form.",
                           consent::ConsentStatusName(ConsentInformation::GetConsentStatus())));
}

// A load succeeds when a form came, whatever the error says.
void GoogleUmpController::OnLoaded(std::shared_ptr<ConsentForm> form, const std::optional<FormError>& error) {
  UpdateUI();
  if (!form) {
    UpdateErrorStatus(kLoadFailed + MessageOf(error));
    return;
  }
  // Reached only with a form, so a failed load leaves an earlier form held.
  _consentForm = std::move(form);
  UpdateStatus(kLoaded);
}

void GoogleUmpController::OnShown(const std::optional<FormError>& error) {
  UpdateUI();
  if (error) {
    UpdateErrorStatus("Failed to show consent form with error: " + error->message);
    return;
  }
  // Fetches the next form after a dismissal. The answer goes to OnLoaded, which only stores it, so
  // the player does not get a second form at once.
  LoadConsentForm();
}

void GoogleUmpController::OnLoadedToShow(std::shared_ptr<ConsentForm> form,
                                         const std::optional<FormError>& error) {
  UpdateUI();
  if (!form) {
    UpdateErrorStatus(kLoadFailed + MessageOf(error));
    AddOverlayLine(DebugLogComponent, "LoadAndShowConsentForm - Failed to load consent form with error:");
    AddOverlayLine(DebugLogComponent, MessageOf(error));
    Log::Info("{}{}", kLoadFailed, MessageOf(error));
    return;
  }
  // Must come before ShowConsentForm, which reads _consentForm and would otherwise return early or
  // show the previous form.
  _consentForm = std::move(form);
  UpdateStatus(kLoaded);
  // The std::string is needed because two character pointers cannot be added.
  AddOverlayLine(DebugLogComponent, std::string("LoadAndShowConsentForm - ") + kLoaded);
  Log::Info("LoadAndShowConsentForm - {}", kLoaded);
  ShowConsentForm();
}

}  // namespace solvane
