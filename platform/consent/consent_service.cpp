/*
 * Simulates consent: calls read or change state under mutex_, and answers are tasks on the
 * dispatcher, whose clock the engine's input stage moves forward. Update works out the status,
 * LoadForm makes a form once an update has succeeded in this run, ShowForm puts it in showing_,
 * and Dismiss takes it out and records consent. Handlers are called with mutex_ released, so they
 * may call the service again. Update and Dismiss save the state, which the constructor reads back.
 */
#include "platform/consent/consent_service.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/async/dispatcher.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/stored_file.h"
#include "platform/scene/engine.h"

namespace solvane::consent {

Service::Service(Engine& engine, Settings settings, std::filesystem::path stateFile)
    : engine_(engine),
      stateFile_(std::move(stateFile)),
      settings_(std::move(settings)),
      dispatcher_(std::make_unique<async::Dispatcher>("Consent service")) {
  ReadState();
  // Brings the dispatcher to the engine's present time before the service can be found and given
  // work, so that delays are counted from now.
  dispatcher_->Advance(engine_.time().unscaledTime);
  systemId_ = engine_.AddSystem(Stage::Input, "consent service",
                                [this] { dispatcher_->Advance(engine_.time().unscaledTime); });
  current_.Enter(this);
}

Service::~Service() {
  // The order matters: first the service can no longer be found, then the engine stops calling the
  // lambda that uses dispatcher_, and only then does the dispatcher go, while the mutex and state
  // its tasks use still exist.
  current_.Leave();
  engine_.RemoveSystem(systemId_);
  dispatcher_.reset();
}

Service* Service::Current() { return CurrentInstance<Service>::Get(); }

Settings Service::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void Service::SetSettings(const Settings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

void Service::SetGeography(Geography geography) {
  std::lock_guard lock(mutex_);
  settings_.geography = geography;
}

ConsentStatus Service::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool Service::underAgeOfConsent() const {
  std::lock_guard lock(mutex_);
  return underAge_;
}

bool Service::OnWorkerThread() const { return dispatcher_->OnWorkerThread(); }

void Service::Post(double delaySeconds, std::function<void()> fn) {
  dispatcher_->After(delaySeconds, std::move(fn));
}

// ---- requests ---------------------------------------------------------------------------

void Service::Update(const RequestParameters& request,
                     std::function<void(std::optional<FormError>)> handler) {
  // The latency is fixed at the call, but the error, geography and device id are read when the
  // task runs, so a setting changed in between still counts.
  Post(settings().latency, [this, request, handler = std::move(handler)] {
    std::optional<FormError> error;
    {
      std::lock_guard lock(mutex_);
      if (!settings_.updateError.empty()) {
        error = FormError{kNetworkError, settings_.updateError};
      } else {
        Geography geography = settings_.geography;
        if (request.debugSettings && request.debugSettings->debugGeography != DebugGeography::Disabled) {
          const auto& ids = request.debugSettings->testDeviceHashedIds;
          if (std::find(ids.begin(), ids.end(), settings_.deviceId) != ids.end())
            geography = request.debugSettings->debugGeography == DebugGeography::EEA ? Geography::EEA
                                                                                     : Geography::Other;
          else
            Log::Info("Consent: the debug geography is ignored: this device is not among the test devices");
        }
        underAge_ = request.tagForUnderAgeOfConsent;
        // obtained_ outlives a stay outside the EEA: with it set, Other gives NotRequired, and a
        // later update for the EEA gives Obtained without asking again.
        status_ = geography == Geography::EEA
                      ? (obtained_ ? ConsentStatus::Obtained : ConsentStatus::Required)
                      : ConsentStatus::NotRequired;
        updated_ = true;
        WriteStateLocked();
      }
    }
    if (handler) handler(error);
  });
}

bool Service::IsConsentFormAvailable() const {
  std::lock_guard lock(mutex_);
  // updated_ is not stored, so a status read from the file does not make a form available; that
  // takes an update in this run.
  return updated_ && settings_.formAvailable;
}

void Service::LoadForm(ConsentForm::LoadHandler handler) {
  Post(settings().latency, [this, handler = std::move(handler)] {
    std::optional<FormError> error;
    {
      std::lock_guard lock(mutex_);
      if (!updated_)
        error = FormError{kInvalidOperation, "Consent information has not been updated."};
      else if (!settings_.loadError.empty())
        error = FormError{kInternalError, settings_.loadError};
      else if (!settings_.formAvailable)
        error = FormError{kFormUnavailable, "No consent form is available."};
    }
    if (!handler) return;
    if (error)
      handler(nullptr, error);
    else
      handler(std::shared_ptr<ConsentForm>(new ConsentForm()), std::nullopt);
  });
}

void Service::ShowForm(const std::shared_ptr<ConsentForm>& form,
                       std::function<void(std::optional<FormError>)> handler) {
  std::optional<FormError> error;
  uint64_t id = 0;
  double autoDismiss = -1;
  {
    std::lock_guard lock(mutex_);
    // The checks and the claim of the form share one lock, so two calls at once cannot both show a
    // form. A form refused for one of the other two reasons keeps shown_ false and can be tried
    // again.
    if (form->shown_)
      error = FormError{kInvalidOperation, "The consent form has already been shown."};
    else if (showing_)
      error = FormError{kInvalidOperation, "Another consent form is being shown."};
    else if (!settings_.showError.empty())
      error = FormError{kInternalError, settings_.showError};
    if (!error) {
      form->shown_ = true;
      id = nextShowId_++;
      // The handler is moved only on this path; the error path below still needs it.
      showing_ = Showing{form, std::move(handler), ShownForm{dispatcher_->Now(), status_}, id};
      autoDismiss = settings_.autoDismissSeconds;
    }
  }
  if (error) {
    // Even an immediate error goes through the dispatcher, so the handler runs on the worker
    // thread and not inside the caller's ShowForm.
    Post(0, [handler = std::move(handler), e = *error] {
      if (handler) handler(e);
    });
    return;
  }
  // The id ties the timer to this showing: if the user closes form 1 and form 2 opens before it
  // fires, Dismiss finds id 2 instead of 1 and does nothing. The default of -1 starts no timer.
  if (autoDismiss >= 0) Post(autoDismiss, [this, id] { Dismiss(id, true); });
}

std::optional<ShownForm> Service::CurrentForm() const {
  std::lock_guard lock(mutex_);
  if (!showing_) return std::nullopt;
  return showing_->state;
}

// 0 matches whichever form is shown, since ids start at 1. The handler is posted because the
// caller may be on another thread than the worker; the timer is already there and raises at once.
bool Service::DismissForm() { return Dismiss(0, false); }

bool Service::Dismiss(uint64_t id, bool raiseNow) {
  std::function<void(std::optional<FormError>)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!showing_ || (id != 0 && showing_->id != id)) return false;
    handler = std::move(showing_->handler);
    showing_.reset();
    obtained_ = true;
    // Only Required turns into Obtained; any other status stays, but obtained_ is kept for the
    // next update.
    if (status_ == ConsentStatus::Required) status_ = ConsentStatus::Obtained;
    WriteStateLocked();
  }
  auto raise = [handler = std::move(handler)] {
    if (handler) handler(std::nullopt);
  };
  if (raiseNow)
    raise();
  else
    Post(0, std::move(raise));
  return true;
}

void Service::Reset() {
  std::lock_guard lock(mutex_);
  status_ = ConsentStatus::Unknown;
  obtained_ = false;
  underAge_ = false;
  updated_ = false;
  if (stateFile_.empty()) return;
  std::error_code ec;
  // A file that does not exist is no error for remove, so resetting twice logs nothing.
  std::filesystem::remove(stateFile_, ec);
  if (ec) Log::Error("Consent: cannot remove {}: {}", stateFile_.string(), ec.message());
}

// ---- stored state ---------------------------------------------------------------------------

std::string EncodeState(const StoredState& state) {
  const nlohmann::json j = {{"status", static_cast<int>(state.status)},
                            {"statusName", ConsentStatusName(state.status)},
                            {"obtained", state.obtained},
                            {"underAgeOfConsent", state.underAgeOfConsent}};
  return j.dump(2) + "\n";
}

std::optional<StoredState> DecodeState(std::string_view bytes, std::string& problem) {
  try {
    const nlohmann::json j = nlohmann::json::parse(bytes);
    if (!j.is_object()) {
      problem = "not a JSON object";
      return std::nullopt;
    }
    const auto status = j.find("status");
    // The range check comes before the cast below: 4 or -1 would be no ConsentStatus. 2.0 is
    // refused too, because it parses as a floating-point number.
    if (status == j.end() || !status->is_number_integer() || *status < 0 || *status > 3) {
      problem = "\"status\" is not a number from 0 to 3";
      return std::nullopt;
    }
    const auto obtained = j.find("obtained");
    if (obtained == j.end() || !obtained->is_boolean()) {
      problem = "\"obtained\" is not true or false";
      return std::nullopt;
    }
    const auto underAge = j.find("underAgeOfConsent");
    if (underAge != j.end() && !underAge->is_boolean()) {
      problem = "\"underAgeOfConsent\" is not true or false";
      return std::nullopt;
    }
    return StoredState{static_cast<ConsentStatus>(status->get<int>()), obtained->get<bool>(),
                       underAge != j.end() && underAge->get<bool>()};
  } catch (const std::exception& e) {
    // Syntax errors, and numbers too large to read ("1e999").
    problem = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
}

void Service::ReadState() {
  if (stateFile_.empty()) return;
  std::string problem;
  // A leftover temporary file is dealt with before the state file is read, so a save finished here
  // is the one loaded below.
  const auto temp = AtomicTempPath(stateFile_);
  if (const StoredFileRead left = ReadStoredFile(temp); left.state != StoredFileRead::State::Missing) {
    // Whole and of the right shape: the newest state, stopped just before its rename.
    std::string error;
    // Decoded before it is installed, so that a half-written file cannot replace a good state;
    // such a file is deleted instead.
    if (left.state == StoredFileRead::State::Read && DecodeState(left.bytes, problem)) {
      if (InstallTempFile(stateFile_, error))
        Log::Info("Consent: finished the save that was left in {}", temp.string());
      else
        Log::Error("Consent: could not finish the save left in {}: {}", temp.string(), error);
    } else {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
    }
  }

  const StoredFileRead read = ReadStoredFile(stateFile_);
  if (read.state == StoredFileRead::State::Missing) return;
  std::optional<StoredState> state;
  if (read.state == StoredFileRead::State::Read)
    state = DecodeState(read.bytes, problem);
  else
    problem = read.error;
  if (!state) {
    // Kept aside rather than overwritten, so that it can still be looked at.
    std::string error;
    const auto aside = SetFileAside(stateFile_, error);
    Log::Error("Consent: the stored consent state {} is damaged ({}); {}; consent starts unknown",
               stateFile_.string(), problem,
               aside ? "moved it to " + aside->string() : "it could not be moved aside (" + error + ")");
    return;
  }
  std::lock_guard lock(mutex_);
  status_ = state->status;
  obtained_ = state->obtained;
  underAge_ = state->underAgeOfConsent;
}

// The caller holds mutex_, which is not recursive, so it is not locked here. A failed save is only
// logged; the state in memory stays in force.
void Service::WriteStateLocked() {
  if (stateFile_.empty()) return;
  std::string error;
  if (!WriteFileAtomically(stateFile_, EncodeState({status_, obtained_, underAge_}), error))
    Log::Error("Consent: cannot save the consent state {}: {}", stateFile_.string(), error);
}

std::filesystem::path DefaultStateFile() { return DataDirectory() / "consent_state.json"; }

std::optional<ShownForm> CurrentForm() {
  Service* s = Service::Current();
  return s ? s->CurrentForm() : std::nullopt;
}

bool DismissForm() {
  Service* s = Service::Current();
  return s && s->DismissForm();
}

}  // namespace solvane::consent
