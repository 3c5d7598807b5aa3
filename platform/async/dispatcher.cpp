/*
 * Runs posted functions one at a time on a single worker thread, or on the calling thread in a
 * build without threads. Immediate work goes straight into ready_; delayed work waits in timed_
 * until Advance moves the clock to its due time and shifts it over, since the worker looks only at
 * ready_. One mutex guards both queues and the clock, and it is released while a handler runs, so
 * a handler can post more work or read the time.
 */
#include "platform/async/dispatcher.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string_view>

#include "platform/core/log.h"

namespace solvane::async {

namespace {

std::atomic<Dispatcher::Mode>& DefaultModeStore() {
  // The environment is read once, at first use; later changes to the variable have no effect.
  static std::atomic<Dispatcher::Mode> mode = [] {
    const char* v = std::getenv("SOLVANE_DISPATCH");
    return v && std::string_view(v) == "alongside" ? Dispatcher::Mode::Alongside
                                                   : Dispatcher::Mode::Deterministic;
  }();
  return mode;
}

// A handler's fault is logged with the service's name; the others still run.
void RunHandler(const std::string& name, const std::function<void()>& fn) {
  // An exception leaving the worker's thread function would end the process.
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error("{}: a handler failed: {}", name, e.what());
  } catch (...) {
    Log::Error("{}: a handler failed", name);
  }
}

}  // namespace

Dispatcher::Mode Dispatcher::DefaultMode() { return DefaultModeStore().load(); }

Dispatcher::ScopedDefaultMode::ScopedDefaultMode(Mode mode) : previous_(DefaultModeStore().exchange(mode)) {}
Dispatcher::ScopedDefaultMode::~ScopedDefaultMode() { DefaultModeStore().store(previous_); }

Dispatcher::Dispatcher(std::string name, std::optional<Mode> mode) : name_(std::move(name)), mode_(mode) {
  if constexpr (kThreaded) thread_ = std::thread([this] { Run(); });
}

Dispatcher::~Dispatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Dropped under the same lock that sets stopping_; ready_ is left alone, so the join below
    // returns only after Run has emptied it.
    timed_.clear();
  }
  wake_.notify_all();
  if constexpr (kThreaded) {
    thread_.join();
  } else {
    std::unique_lock lock(mutex_);
    RunReadyLocked(lock);
  }
}

void Dispatcher::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(fn));
  }
  wake_.notify_one();
}

void Dispatcher::After(double delaySeconds, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  // A negative delay counts as zero. With now_ at 10, a delay of 0.5 is due at 10.5: Advance(10.4)
  // leaves it, Advance(10.5) runs it.
  timed_.push_back({now_ + std::max(0.0, delaySeconds), nextOrder_++, std::move(fn)});
}

void Dispatcher::Advance(double now, const std::function<void()>& consume) {
  const Mode mode = kThreaded ? this->mode() : Mode::Deterministic;
  std::unique_lock lock(mutex_);
  if (mode == Mode::Alongside) {
    // What the last frame handed over has run; nothing new runs until it is consumed.
    WaitIdleLocked(lock);
    if (consume) {
      // The mutex is not recursive, so consume could not call Post, After or Now with it held.
      lock.unlock();
      consume();
      lock.lock();
    }
  }
  now_ = std::max(now_, now);
  // Only work posted before this call is considered (see After).
  const uint64_t boundary = nextOrder_;
  std::vector<Timed> due;
  // Work not yet due stays in front in its old order; the due tail is cut off and sorted. Due
  // times 2, 1, 2 with orders 3, 5, 7 run as 5, 3, 7.
  auto split = std::stable_partition(timed_.begin(), timed_.end(),
                                     [&](const Timed& t) { return !(t.due <= now_ && t.order < boundary); });
  std::move(split, timed_.end(), std::back_inserter(due));
  timed_.erase(split, timed_.end());
  std::sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Timed& t : due) ready_.push_back(std::move(t.fn));
  if (!due.empty()) wake_.notify_one();
  if (mode == Mode::Alongside) return;
  WaitIdleLocked(lock);
  lock.unlock();
  if (consume) consume();
}

void Dispatcher::WaitIdle() {
  std::unique_lock lock(mutex_);
  WaitIdleLocked(lock);
}

void Dispatcher::WaitIdleLocked(std::unique_lock<std::mutex>& lock) {
  // Work that waits for itself would never finish.
  if (OnWorkerThread()) return;
  if constexpr (!kThreaded) return RunReadyLocked(lock);
  // An empty queue is not enough: the worker takes an item out before running it, and busy_ covers
  // that time.
  idle_.wait(lock, [&] { return ready_.empty() && !busy_; });
}

double Dispatcher::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

size_t Dispatcher::PendingCount() const {
  std::lock_guard lock(mutex_);
  return timed_.size();
}

void Dispatcher::RunReadyLocked(std::unique_lock<std::mutex>& lock) {
  // Makes OnWorkerThread true for the handlers below, so a WaitIdle inside one returns instead of
  // running the queue again from within.
  runningInline_ = true;
  while (!ready_.empty()) {
    std::function<void()> fn = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    RunHandler(name_, fn);
    fn = nullptr;
    lock.lock();
  }
  runningInline_ = false;
}

void Dispatcher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
    if (ready_.empty()) break;  // stopping, and everything handed over has run
    std::function<void()> fn = std::move(ready_.front());
    ready_.pop_front();
    busy_ = true;
    lock.unlock();
    RunHandler(name_, fn);
    fn = nullptr;  // captured state is released off the lock, before the worker reports idle
    lock.lock();
    busy_ = false;
    if (ready_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace solvane::async
