/*
 * Passes each static entry point on to the service that is current at the moment of the call. With
 * no service running, a request is logged and dropped and its handler never runs, while the two
 * queries quietly give false and Unknown.
 */
#include "platform/consent/consent_information.h"

#include <fmt/format.h>

#include <array>

#include "platform/consent/consent_service.h"
#include "platform/core/log.h"

namespace solvane::consent {

namespace {

Service* RequireService(std::string_view what) {
  Service* s = Service::Current();
  if (!s) Log::Error("Consent: {} ignored: no consent service is running", what);
  return s;
}

}  // namespace

std::string_view ConsentStatusName(ConsentStatus status) {
  static constexpr std::array<std::string_view, 4> names = {"Unknown", "NotRequired", "Required", "Obtained"};
  // A negative value turns into a huge index here, so one check covers values on both sides of the
  // range.
  const auto i = static_cast<size_t>(status);
  return i < names.size() ? names[i] : "Unknown";
}

std::string FormError::ToString() const { return fmt::format("Form error {}: {}", code, message); }

void ConsentInformation::Update(const RequestParameters& request,
                                std::function<void(std::optional<FormError>)> handler) {
  if (Service* s = RequireService("update")) s->Update(request, std::move(handler));
}

bool ConsentInformation::IsConsentFormAvailable() {
  Service* s = Service::Current();
  return s && s->IsConsentFormAvailable();
}

ConsentStatus ConsentInformation::GetConsentStatus() {
  Service* s = Service::Current();
  return s ? s->status() : ConsentStatus::Unknown;
}

void ConsentInformation::Reset() {
  if (Service* s = RequireService("reset")) s->Reset();
}

void ConsentForm::Load(LoadHandler handler) {
  if (Service* s = RequireService("form load")) s->LoadForm(std::move(handler));
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> dismissedHandler) {
  // shared_from_this needs a form already held by a shared_ptr, which is how LoadForm hands it
  // out.
  if (Service* s = RequireService("form show")) {
    // The service keeps the form alive while it is shown; the caller's handle may go.
    s->ShowForm(shared_from_this(), std::move(dismissedHandler));
  }
}

}  // namespace solvane::consent
