#pragma once
// The simulated consent service behind ConsentInformation and ConsentForm.
// It decides the consent requirement from a simulated geography (inside the
// EEA consent is required until obtained; elsewhere it is not required), keeps
// the consent state in a JSON file of its own, and answers on its worker
// thread after a latency of game time (it runs on the engine's clock, one step
// per frame in the input stage). A shown form is state the front end draws as
// an overlay; dismissing it obtains consent.
//
// The state file is replaced atomically and synced (WriteFileAtomically); a
// complete "<file>.tmp" left by a crash is finished on start. A state file that
// cannot be read or decoded is moved aside ("<file>.damaged-...") with one error
// line, and consent starts unknown.
//
// One service runs at a time (the most recently created one that lives).

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/consent/consent_information.h"
#include "platform/core/current_instance.h"

namespace solvane {
class Engine;
namespace async {
class Dispatcher;
}
}  // namespace solvane

namespace solvane::consent {

enum class Geography { EEA, Other };

struct Settings {
  Geography geography = Geography::Other;
  bool formAvailable = true;
  // Not empty: that operation fails with this message.
  std::string updateError;
  std::string loadError;
  std::string showError;
  double latency = 0.3;                // game seconds from a request to its answer
  double autoDismissSeconds = -1;      // 0 or more: a shown form dismisses itself after that long
  std::string deviceId = "SIMULATOR";  // matched against the debug settings' test devices
};

// What the front end draws while a form is shown.
struct ShownForm {
  double shownAt = 0;  // game time
  ConsentStatus status = ConsentStatus::Unknown;
};

class Service {
 public:
  // `stateFile` empty: the consent state lives in memory only (the game passes DefaultStateFile()).
  explicit Service(Engine& engine, Settings settings = {}, std::filesystem::path stateFile = {});
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service();

  static Service* Current();

  Settings settings() const;
  void SetSettings(const Settings& settings);
  void SetGeography(Geography geography);
  ConsentStatus status() const;
  bool underAgeOfConsent() const;
  const std::filesystem::path& stateFile() const { return stateFile_; }
  bool OnWorkerThread() const;

  // ---- front end and play scripts ---------------------------------------------------
  std::optional<ShownForm> CurrentForm() const;
  // The user closes the form; false when none is shown.
  bool DismissForm();

  // ---- used by ConsentInformation and ConsentForm ---------------------------------------
  void Update(const RequestParameters& request, std::function<void(std::optional<FormError>)> handler);
  bool IsConsentFormAvailable() const;
  void LoadForm(ConsentForm::LoadHandler handler);
  void ShowForm(const std::shared_ptr<ConsentForm>& form,
                std::function<void(std::optional<FormError>)> handler);
  void Reset();

 private:
  struct Showing {
    std::shared_ptr<ConsentForm> form;
    std::function<void(std::optional<FormError>)> handler;
    ShownForm state;
    uint64_t id = 0;
  };

  void ReadState();
  void WriteStateLocked();
  bool Dismiss(uint64_t id, bool raiseNow);
  void Post(double delaySeconds, std::function<void()> fn);

  Engine& engine_;
  uint64_t systemId_ = 0;
  CurrentInstance<Service> current_;
  const std::filesystem::path stateFile_;

  mutable std::mutex mutex_;
  Settings settings_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool obtained_ = false;
  bool underAge_ = false;
  bool updated_ = false;
  std::optional<Showing> showing_;
  uint64_t nextShowId_ = 1;

  std::unique_ptr<async::Dispatcher> dispatcher_;  // last: stops first
};

// The stored consent state: {"status": 0..3, "statusName": text,
// "obtained": bool, "underAgeOfConsent": bool (may be missing)}.
struct StoredState {
  ConsentStatus status = ConsentStatus::Unknown;
  bool obtained = false;
  bool underAgeOfConsent = false;
};
std::string EncodeState(const StoredState& state);
// Never throws: nothing and a problem text for anything but a whole object of that shape.
std::optional<StoredState> DecodeState(std::string_view bytes, std::string& problem);

// Where the running game keeps the consent state: "consent_state.json" in the data directory.
std::filesystem::path DefaultStateFile();

// The current service's form for the front end and scripts.
std::optional<ShownForm> CurrentForm();
bool DismissForm();

}  // namespace solvane::consent
