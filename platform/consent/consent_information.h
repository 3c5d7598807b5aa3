#pragma once
// The consent service's entry points: whether the user's consent is required,
// the consent form, and the stored consent state. Every handler runs on the
// consent service's worker thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::consent {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
// "Unknown", "NotRequired", "Required", "Obtained".
std::string_view ConsentStatusName(ConsentStatus status);

// Where the user appears to be, for a test device.
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;  // the debug geography applies on these devices only
};

struct RequestParameters {
  bool tagForUnderAgeOfConsent = false;
  std::optional<ConsentDebugSettings> debugSettings;
};

struct FormError {
  int code = 0;
  std::string message;
  // "Form error 1: message".
  std::string ToString() const;
};

// Error codes of the consent service's answers.
enum FormErrorCode { kInternalError = 1, kNetworkError = 2, kInvalidOperation = 3, kFormUnavailable = 4 };

class ConsentInformation {
 public:
  // Asks for the current consent requirement; the handler gets an error or none.
  static void Update(const RequestParameters& request, std::function<void(std::optional<FormError>)> handler);
  // A form can be loaded (known after a successful update).
  static bool IsConsentFormAvailable();
  static ConsentStatus GetConsentStatus();
  // Forgets the stored consent: the status is Unknown until the next update.
  static void Reset();
};

class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
 public:
  using LoadHandler = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;
  // The handler gets a form and no error, or no form and an error.
  static void Load(LoadHandler handler);
  ConsentForm(const ConsentForm&) = delete;
  ConsentForm& operator=(const ConsentForm&) = delete;

  // Shows the form over the game; the handler gets none when the user has
  // dismissed it (which gives consent where it was required), or an error if
  // it cannot be shown. A form is shown once; load a fresh one to ask again.
  void Show(std::function<void(std::optional<FormError>)> dismissedHandler);
  bool shown() const { return shown_; }

 private:
  friend class Service;
  ConsentForm() = default;
  std::atomic<bool> shown_{false};
};

}  // namespace solvane::consent
