#pragma once
// The analytics service: a dependency check that completes on a worker
// thread, the default app instance, and events logged by name. Sent events go
// to a JSON-lines file (one object a line: time, session, name, and a warning
// when the name would be refused upstream), which has them all. Memory keeps
// only the last kKeptEvents of them, for tests and play scripts, so that a long
// run does not grow without bound; AllEventNames() reads older ones back from
// the file. A name that an analytics backend would drop (empty, longer
// than 40 characters, not starting with a letter, characters other than
// letters, digits and underscores) is still recorded as sent, with a warning
// line saying why it would be dropped.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/current_instance.h"

namespace solvane::async {
class Dispatcher;
}

namespace solvane::analytics {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

class App {
 public:
  // The default app instance (created on first use).
  static App& DefaultInstance();
  const std::string& name() const { return name_; }

 private:
  App() = default;
  std::string name_ = "[DEFAULT]";
};

// The pending result of a dependency check.
class DependencyTask {
 public:
  // Runs `continuation` on the worker once the check is done (at once, on the
  // worker, if it already is).
  void ContinueWith(std::function<void(DependencyStatus)> continuation);
  bool IsCompleted() const;

 private:
  friend class Service;
  struct State;
  std::shared_ptr<State> state_;
};

// Checks (and, in the real service, would repair) what analytics needs.
DependencyTask CheckAndFixDependenciesAsync();

void LogEvent(std::string_view name);

struct RecordedEvent {
  std::string name;
  std::string time;  // local date-time, "2025-06-01T12:00:00.000"
  std::string sessionId;
  std::string warning;  // why the name would be dropped upstream; empty when it would not
};

// Why a backend would drop this event name; empty when it would accept it.
std::string RejectionReason(std::string_view name);

// How many recent events a service keeps in memory.
inline constexpr std::size_t kKeptEvents = 1024;

// The current service's recent events (the last kKeptEvents since it started), oldest first.
std::vector<RecordedEvent> RecordedEvents();

// Where the running game appends its events: "analytics_events.jsonl" in the data directory.
std::filesystem::path DefaultEventsFile();

struct Options {
  std::filesystem::path eventsFile;  // empty: memory only (DefaultEventsFile() in the game)
  DependencyStatus dependencyStatus = DependencyStatus::Available;  // what the check reports
  std::string sessionId;                                            // empty: a fresh random one
};

// The running analytics service (the most recently created one that lives).
class Service {
 public:
  explicit Service(Options options = {});
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service();

  static Service* Current();

  void SetDependencyStatus(DependencyStatus status);
  const std::string& sessionId() const { return sessionId_; }
  const std::filesystem::path& eventsFile() const { return eventsFile_; }
  bool OnWorkerThread() const;
  // Waits until the worker has run every check and continuation so far.
  void WaitIdle();
  // Runs `fn` on the service's worker.
  void Post(std::function<void()> fn);

  DependencyTask CheckDependencies();
  void Log(std::string_view name);
  // The last kKeptEvents events sent, oldest first.
  std::vector<RecordedEvent> Events() const;
  // All events sent since the start, also those no longer kept.
  std::size_t SentCount() const;
  // The names of every event sent since the start, in order: from memory while
  // it holds them all, else from this session's lines in the events file;
  // nothing when the file cannot give them (memory only, unreadable).
  std::optional<std::vector<std::string>> AllEventNames() const;

 private:
  const std::filesystem::path eventsFile_;
  const std::string sessionId_;
  CurrentInstance<Service> current_;

  mutable std::mutex mutex_;
  DependencyStatus dependencyStatus_;
  std::deque<RecordedEvent> events_;  // the newest kKeptEvents
  std::size_t sentCount_ = 0;
  bool fileErrorReported_ = false;

  std::unique_ptr<async::Dispatcher> dispatcher_;  // last: stops first
};

}  // namespace solvane::analytics
