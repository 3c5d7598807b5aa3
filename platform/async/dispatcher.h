#pragma once
// A worker thread with a clock of its own. The service stand-ins (advertising,
// consent, analytics) answer on it, as their real counterparts answer on threads
// of their own. Answers that take time are due at a time of the dispatcher's
// clock, which the main thread moves once per frame from the engine's clock; so
// a latency is game time, and a headless run is repeatable frame for frame.
//
// Two ways to hand the work over:
// - Deterministic (the default): Advance waits until the worker has run what
//   it handed over, so answers are in the executors before the frame goes on.
// - Alongside: Advance first waits for what the previous Advance handed over,
//   then hands over the new work and returns; the worker runs it while the
//   main thread runs the rest of the frame, and its answers reach the
//   executors one frame later. Still repeatable, but a handler that touches
//   main-thread state directly is now a real race that ThreadSanitizer sees.
//   The sanitizer run selects it with SOLVANE_DISPATCH=alongside.
//
// A build without threads (the web page, which is not cross-origin isolated)
// has no worker: the main thread runs the handed-over work itself, in the same
// order and at the same point of Advance as Deterministic, whatever the mode.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/compat.h"

namespace solvane::async {

class Dispatcher {
 public:
  enum class Mode { Deterministic, Alongside };
  // The mode of dispatchers made without one, read at each Advance: Alongside
  // when the environment has SOLVANE_DISPATCH=alongside, else Deterministic.
  static Mode DefaultMode();
  // Main thread. For a test that pins the frame in which answers arrive: the
  // default is `mode` while this lives, for dispatchers that exist already too.
  class ScopedDefaultMode {
   public:
    explicit ScopedDefaultMode(Mode mode);
    ScopedDefaultMode(const ScopedDefaultMode&) = delete;
    ScopedDefaultMode& operator=(const ScopedDefaultMode&) = delete;
    ~ScopedDefaultMode();

   private:
    Mode previous_;
  };

  // Without a mode, the dispatcher follows DefaultMode().
  explicit Dispatcher(std::string name, std::optional<Mode> mode = std::nullopt);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;
  // Work already handed to the worker still runs; timed work not yet due is dropped.
  ~Dispatcher();

  // Any thread. Runs `fn` on the worker as soon as it is free.
  void Post(std::function<void()> fn);
  // Any thread. Runs `fn` on the worker at the first Advance that reaches
  // Now() + delaySeconds. Work posted during an Advance waits for the next one,
  // so an answer with no latency arrives in the next frame and chains of
  // answers move one step per frame.
  void After(double delaySeconds, std::function<void()> fn);

  // Main thread, once per frame: moves the clock to `now` (it never goes back),
  // hands the work that is due to the worker, earliest first (ties in posting
  // order), and waits until the worker has run it (Alongside: waits for the
  // work of the previous call instead). `consume` (an executor's update) runs
  // where the answers of one whole hand-over are complete: after this call's
  // work, or (Alongside) after the previous call's and before the new work
  // starts, so that it never sees half a hand-over.
  void Advance(double now, const std::function<void()>& consume = {});
  // Waits until the worker has nothing to do.
  void WaitIdle();

  double Now() const;
  size_t PendingCount() const;  // timed work not yet due
  bool OnWorkerThread() const {
    if constexpr (!kThreaded) return runningInline_;
    return std::this_thread::get_id() == thread_.get_id();
  }
  static constexpr bool kThreaded = compat::kHasThreads;
  const std::string& name() const { return name_; }
  Mode mode() const { return mode_.value_or(DefaultMode()); }

 private:
  struct Timed {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };

  void Run();
  void WaitIdleLocked(std::unique_lock<std::mutex>& lock);
  // Builds without threads: runs the ready work here, as the worker would.
  void RunReadyLocked(std::unique_lock<std::mutex>& lock);

  std::string name_;
  std::optional<Mode> mode_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> ready_;
  std::vector<Timed> timed_;
  uint64_t nextOrder_ = 0;
  double now_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
  bool runningInline_ = false;
  std::thread thread_;
};

}  // namespace solvane::async
