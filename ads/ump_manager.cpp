/*
 * Runs the consent flow as a chain of callbacks: update, load, show if required, then load again
 * after a dismissal. An error at any step is logged and ends the chain there;
 * ShowConsentFormOnDemand can start it again from the held form or a new load.
 */
#include "ads/ump_manager.h"

#include <mutex>

#include "platform/consent/consent.h"
#include "platform/core/log.h"

namespace solvane {

SOLVANE_REGISTER(UmpManager) { t.Method("ShowConsentFormOnDemand", &UmpManager::ShowConsentFormOnDemand); }

using consent::ConsentForm;
using consent::FormError;

struct UmpManager::Chain : std::enable_shared_from_this<Chain> {
  mutable std::mutex mutex;
  std::shared_ptr<ConsentForm> _consentForm;

  // Returns a copy of the pointer, so the form stays alive for the caller even if a new load
  // replaces it.
  std::shared_ptr<ConsentForm> form() const {
    std::lock_guard lock(mutex);
    return _consentForm;
  }

  // Handlers keep the chain only weakly: once the manager is gone they stop.
  template <class... A, class F>
  std::function<void(A...)> Handler(F fn) {
    return [weak = weak_from_this(), fn](A... args) {
      if (auto self = weak.lock()) (self.get()->*fn)(std::move(args)...);
    };
  }

  void OnConsentInfoUpdated(std::optional<FormError> error) {
    if (error) {
      Log::Error("{}", error->ToString());
      return;
    }
    if (consent::ConsentInformation::IsConsentFormAvailable()) LoadConsentForm();
  }

  void LoadConsentForm() {
    ConsentForm::Load(
        Handler<std::shared_ptr<ConsentForm>, std::optional<FormError>>(&Chain::OnLoadConsentForm));
  }

  void OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, std::optional<FormError> error) {
    if (error) {
      Log::Error("{}", error->ToString());
      return;
    }
    {
      // The lock covers only the store; Show runs after its release, so the service is not called
      // with the mutex held.
      std::lock_guard lock(mutex);
      _consentForm = consentForm;
    }
    if (consent::ConsentInformation::GetConsentStatus() == consent::ConsentStatus::Required)
      Show(consentForm);
  }

  void Show(const std::shared_ptr<ConsentForm>& shown) {
    if (shown) shown->Show(Handler<std::optional<FormError>>(&Chain::OnShowForm));
  }

  void OnShowForm(std::optional<FormError> error) {
    if (error) {
      Log::Error("{}", error->ToString());
      return;
    }
    // If consent is still required after this load, OnLoadConsentForm shows the new form as well.
    LoadConsentForm();
  }
};

// Handler calls weak_from_this, which needs a chain owned by a shared pointer, hence make_shared.
UmpManager::UmpManager() : chain_(std::make_shared<Chain>()) {}
UmpManager::~UmpManager() = default;

void UmpManager::Start() { RequestConsent(); }

void UmpManager::RequestConsent() {
  consent::RequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  consent::ConsentInformation::Update(
      request, chain_->Handler<std::optional<FormError>>(&Chain::OnConsentInfoUpdated));
}

void UmpManager::ShowConsentFormOnDemand() {
  if (auto held = chain_->form())
    chain_->Show(held);
  else
    chain_->LoadConsentForm();
}

std::shared_ptr<ConsentForm> UmpManager::consentForm() const { return chain_->form(); }

}  // namespace solvane
