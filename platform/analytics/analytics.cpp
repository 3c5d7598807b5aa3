/*
 * Records analytics events in memory and, when a path is set, as JSON lines in a file, and answers
 * a simulated dependency check. The free functions forward to the current Service and report an
 * error or return something empty when none runs. Logging happens on the caller's thread under the
 * service's mutex; dependency results are delivered on its dispatcher's worker. AllEventNames
 * rebuilds the session's full list from memory, or from the file once old events have been pushed
 * out of memory.
 */
#include "platform/analytics/analytics.h"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/async/dispatcher.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/stored_file.h"

namespace solvane::analytics {

namespace {

// Inclusive: a name of 40 bytes passes, one of 41 is reported.
constexpr size_t kMaxNameLength = 40;

// Indexed by the enum's numeric value, and ParseDependencyStatus turns an index back into the
// enum, so the order here must match DependencyStatus.
constexpr std::array<std::string_view, 8> kStatusNames = {
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
    "UnavailableUpdating", "UnavailableOther"};

// Plain ASCII ranges, independent of the locale; the bytes of an accented letter in UTF-8 do not
// count as letters.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string TimeText(const DateTime& t) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", t.Year(), t.Month(), t.Day(), t.Hour(),
                     t.Minute(), t.Second(), t.Millisecond());
}

std::string FreshSessionId() {
  RandomEngine random(NextGlobalSeed());
  return fmt::format("{:016x}", random.NextU64());
}

}  // namespace

// A value outside the table, such as one cast from a bad integer, reads as "UnavailableOther"
// instead of indexing past the end.
std::string_view DependencyStatusName(DependencyStatus status) {
  const auto i = static_cast<size_t>(status);
  return i < kStatusNames.size() ? kStatusNames[i] : "UnavailableOther";
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
  for (size_t i = 0; i < kStatusNames.size(); ++i)
    if (kStatusNames[i] == name) return static_cast<DependencyStatus>(i);
  return std::nullopt;
}

std::filesystem::path DefaultEventsFile() { return DataDirectory() / "analytics_events.jsonl"; }

App& App::DefaultInstance() {
  static App app;
  return app;
}

// ---- dependency task -----------------------------------------------------------------------

struct DependencyTask::State {
  // Guards both fields below. The state is shared by the task handle and the worker's job, so it
  // outlives whichever lets go first.
  std::mutex mutex;
  std::optional<DependencyStatus> result;
  std::vector<std::function<void(DependencyStatus)>> continuations;
};

// Before completion the continuation is queued; afterwards it is posted to the running service, or
// called right here on the caller's thread if there is none. Testing the result and queueing
// happen under one lock, so a continuation cannot slip in between the worker's setting the result
// and its taking the list, where nobody would run it.
void DependencyTask::ContinueWith(std::function<void(DependencyStatus)> continuation) {
  if (!state_ || !continuation) return;
  std::unique_lock lock(state_->mutex);
  if (!state_->result) {
    state_->continuations.push_back(std::move(continuation));
    return;
  }
  const DependencyStatus result = *state_->result;
  // Released before the continuation runs, because it may use this same task and would then lock
  // the mutex again.
  lock.unlock();
  // A late continuation still runs on a worker, the running service's.
  if (Service* s = Service::Current())
    s->Post([continuation = std::move(continuation), result] { continuation(result); });
  else
    continuation(result);
}

bool DependencyTask::IsCompleted() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->result.has_value();
}

// Without a service the task returned has no state: IsCompleted stays false and ContinueWith
// discards what it is given.
DependencyTask CheckAndFixDependenciesAsync() {
  if (Service* s = Service::Current()) return s->CheckDependencies();
  Log::Error("Analytics: dependency check ignored: no analytics service is running");
  return DependencyTask{};
}

void LogEvent(std::string_view name) {
  if (Service* s = Service::Current())
    s->Log(name);
  else
    Log::Error("Analytics: event \"{}\" dropped: no analytics service is running", name);
}

std::vector<RecordedEvent> RecordedEvents() {
  Service* s = Service::Current();
  return s ? s->Events() : std::vector<RecordedEvent>{};
}

// An empty result means the name is acceptable. Reasons are collected, not cut off at the first:
// "2 fast!" gives both the missing leading letter and the characters " !", each bad byte listed
// once. The empty name returns early because front() needs at least one character.
std::string RejectionReason(std::string_view name) {
  if (name.empty()) return "the name is empty";
  std::vector<std::string> reasons;
  if (name.size() > kMaxNameLength)
    reasons.push_back(fmt::format("it is {} characters long, more than {}", name.size(), kMaxNameLength));
  if (!IsLetter(name.front())) reasons.push_back("it does not start with a letter");
  std::string bad;
  for (char c : name)
    if (!IsLetter(c) && !IsDigit(c) && c != '_' && bad.find(c) == std::string::npos) bad += c;
  if (!bad.empty())
    reasons.push_back(
        fmt::format("it contains characters other than letters, digits and underscores (\"{}\")", bad));
  std::string out;
  for (const auto& r : reasons) out += (out.empty() ? "" : "; ") + r;
  return out;
}

// ---- service -------------------------------------------------------------------------------

Service::Service(Options options)
    : eventsFile_(std::move(options.eventsFile)),
      sessionId_(options.sessionId.empty() ? FreshSessionId() : std::move(options.sessionId)),
      dependencyStatus_(options.dependencyStatus),
      dispatcher_(std::make_unique<async::Dispatcher>("Analytics service")) {
  // Done in the body, when the members are built, so whoever finds the service through Current()
  // can already post to its dispatcher.
  current_.Enter(this);
}

Service::~Service() {
  // Withdrawn first, so that Current() stops handing out this service; then the dispatcher goes
  // while the mutex and status its jobs use still exist.
  current_.Leave();
  dispatcher_.reset();
}

Service* Service::Current() { return CurrentInstance<Service>::Get(); }

void Service::SetDependencyStatus(DependencyStatus status) {
  std::lock_guard lock(mutex_);
  dependencyStatus_ = status;
}

bool Service::OnWorkerThread() const { return dispatcher_->OnWorkerThread(); }
void Service::WaitIdle() { dispatcher_->WaitIdle(); }
void Service::Post(std::function<void()> fn) { dispatcher_->Post(std::move(fn)); }

DependencyTask Service::CheckDependencies() {
  DependencyTask task;
  task.state_ = std::make_shared<DependencyTask::State>();
  dispatcher_->Post([this, state = task.state_] {
    DependencyStatus result;
    {
      // Read when the job runs, not when the check was asked for, so a SetDependencyStatus made in
      // between still counts.
      std::lock_guard lock(mutex_);
      result = dependencyStatus_;
    }
    std::vector<std::function<void(DependencyStatus)>> continuations;
    {
      std::lock_guard lock(state->mutex);
      state->result = result;
      // Taken out under the lock and run after it, which lets a continuation call ContinueWith or
      // IsCompleted on its own task.
      continuations.swap(state->continuations);
    }
    for (auto& c : continuations) {
      // Caught one by one, so a continuation that throws does not keep the rest from running.
      try {
        c(result);
      } catch (const std::exception& e) {
        solvane::Log::Error("Analytics: a dependency-check continuation failed: {}", e.what());
      }
    }
  });
  return task;
}

// A name that fails RejectionReason is still recorded, with the reason as its warning. The text is
// prepared before the lock is taken; the file write stays inside it, so lines land in the same
// order as events_.
void Service::Log(std::string_view name) {
  RecordedEvent event{std::string(name), TimeText(LocalClock::Shared().Now()), sessionId_,
                      RejectionReason(name)};
  if (!event.warning.empty())
    solvane::Log::Warning("Analytics: event \"{}\" is sent, but an analytics backend would drop it: {}", name,
                          event.warning);
  nlohmann::json line = {{"time", event.time}, {"session", event.sessionId}, {"name", event.name}};
  if (!event.warning.empty()) line["warning"] = event.warning;
  // Invalid UTF-8 in a name is replaced rather than allowed to throw.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
  // sentCount_ is not lowered when an event is dropped, and AllEventNames relies on the difference
  // to see that memory is incomplete.
  if (events_.size() > kKeptEvents) events_.pop_front();
  ++sentCount_;
  if (eventsFile_.empty()) return;
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, opening the file fails below
  // and is reported there.
  if (eventsFile_.has_parent_path()) std::filesystem::create_directories(eventsFile_.parent_path(), ec);
  // Never through a planted link, never waiting on a FIFO.
  const int fd = OpenForAppending(eventsFile_);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
  // A failed fdopen does not take over the descriptor, so it has to be closed here.
  if (fd >= 0 && !f) ::close(fd);
  bool ok = f && std::fputs((text + "\n").c_str(), f) >= 0;
  // fclose comes first in the condition so that it runs even after a failed write. It also flushes
  // the buffer, so a full disk may show up only here.
  if (f) ok = std::fclose(f) == 0 && ok;
  // Logged once per service, not per event. The flag also tells AllEventNames that the file has
  // gaps.
  if (!ok && !fileErrorReported_) {
    fileErrorReported_ = true;
    solvane::Log::Error("Analytics: cannot append to {}; events are kept in memory only",
                        eventsFile_.string());
  }
}

std::vector<RecordedEvent> Service::Events() const {
  std::lock_guard lock(mutex_);
  return {events_.begin(), events_.end()};
}

std::size_t Service::SentCount() const {
  std::lock_guard lock(mutex_);
  return sentCount_;
}

// Gives the complete list of names in the order sent, or nullopt when that cannot be shown. The
// lock covers only the memory part: SentCount takes it again at the end, and reading a large file
// would hold up Log.
std::optional<std::vector<std::string>> Service::AllEventNames() const {
  std::vector<std::string> names;
  {
    std::lock_guard lock(mutex_);
    // Equal counts mean nothing has been dropped from memory, so the file is not needed.
    if (sentCount_ == events_.size()) {
      for (const auto& e : events_) names.push_back(e.name);
      return names;
    }
    if (eventsFile_.empty() || fileErrorReported_) return std::nullopt;
  }
  // Appends happen under the lock and whole lines at a time, so a line read here is complete or absent.
  const StoredFileRead read = ReadStoredFile(eventsFile_, 256 << 20);
  if (read.state != StoredFileRead::State::Read) return std::nullopt;
  std::istringstream in(read.bytes);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    // A line that does not parse comes back discarded, which is not an object, and is skipped like
    // any other foreign line.
    if (!j.is_object() || !j.contains("session") || !j.contains("name") || !j["name"].is_string()) continue;
    // The file is appended to across runs, so other sessions' events are filtered out.
    if (j["session"] == sessionId_) names.push_back(j["name"].get<std::string>());
  }
  // The file must account for every event sent; otherwise it is not the whole record.
  if (names.size() < SentCount()) return std::nullopt;
  return names;
}

}  // namespace solvane::analytics
