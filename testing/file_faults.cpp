/*
 * Answers the stored-file code's question, at each file step, whether that step should fail, kill
 * the process or go on. Planted is the hook: it first waits at a hold if one is set, then looks
 * the step up in a shared table of faults. The table is filled from text, at start-up from the
 * environment or later by a call, or by scoped objects for their lifetime. Faults and holds live
 * in two separate process-wide states, each with its own mutex, and an atomic beside each lets the
 * hook pass quickly when nothing is planted.
 */
#include "testing/file_faults.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace solvane {

namespace {

struct Fault {
  bool planted = false;
  bool kill = false;
  int error = 0;
  long from = 1;  // the fault acts from the step's `from`-th time on (counted from 1)
  long seen = 0;
};

// `at` is indexed by FileStep, which needs SetAside to be the last step. The mutex guards `at` and
// `trace`; `planted` counts the faults, plus one while tracing, and is read without the lock.
struct Faults {
  std::mutex mutex;
  std::array<Fault, std::size_t(FileStep::SetAside) + 1> at{};
  std::atomic<int> planted{0};
  bool trace = false;
};

// Built on first use, so it is ready even when called while the program's static objects are still
// being initialised.
Faults& PlantedFaults() {
  static Faults faults;
  return faults;
}

// In the order of FileStep, since the index found for a name here is used as the step.
constexpr std::array<std::string_view, std::size_t(FileStep::SetAside) + 1> kStepNames = {
    "create-folder", "create-temp", "write-temp",  "sync-temp",
    "keep-previous", "replace",     "sync-folder", "set-aside"};

struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  FileStep step = FileStep::CreateFolder;
  bool holding = false;
  int reached = 0;
};

Hold& TheHold() {
  static Hold hold;
  return hold;
}

std::atomic<bool> g_holdPlanted{false};

// Counts the arrival before waiting, so that WaitReached can see an operation that is still held.
// The one condition variable serves both directions, hence notify_all. After Release arrivals are
// still counted but pass straight through.
void WaitAtHold(FileStep step) {
  Hold& h = TheHold();
  std::unique_lock lock(h.mutex);
  if (step != h.step) return;
  ++h.reached;
  h.changed.notify_all();
  h.changed.wait(lock, [&h] { return !h.holding; });
}

FileFault Planted(FileStep step) {
  // Before the faults and outside their mutex, so a held operation does not block other steps, and
  // a fault planted while it waits still applies to it.
  if (g_holdPlanted.load(std::memory_order_acquire)) WaitAtHold(step);
  Faults& f = PlantedFaults();
  if (f.planted.load(std::memory_order_acquire) == 0) return {};
  std::lock_guard lock(f.mutex);
  if (f.trace) std::fprintf(stderr, "file step: %s\n", kStepNames[std::size_t(step)].data());
  Fault& fault = f.at[std::size_t(step)];
  if (!fault.planted) return {};
  // With `from` at 3, the first two arrivals bring `seen` to 1 and 2 and pass; the third and later
  // ones fail.
  if (++fault.seen < fault.from) return {};
  return {true, fault.kill, fault.error};
}

std::optional<int> ErrnoNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kNames[] = {
      {"ENOSPC", ENOSPC}, {"EIO", EIO},     {"EACCES", EACCES}, {"EROFS", EROFS},
      {"EDQUOT", EDQUOT}, {"EPERM", EPERM}, {"EXDEV", EXDEV},   {"EINVAL", EINVAL}};
  for (const auto& [n, value] : kNames)
    if (n == name) return value;
  return std::nullopt;
}

// Linked in, the faults are asked at every step; SOLVANE_FILE_FAULT is read
// once as the program starts.
const bool g_faultsFromEnvironment = [] {
  // Set before the variable is looked at, so the scoped faults and holds work without it too.
  SetFileFaultHook(&Planted);
  const char* text = std::getenv("SOLVANE_FILE_FAULT");
  if (!text || !*text) return false;
  std::string error;
  if (!PlantFileFaults(text, error)) std::fprintf(stderr, "SOLVANE_FILE_FAULT: %s\n", error.c_str());
  return true;
}();

}  // namespace

// Works on a copy of the table, so an unreadable item returns with nothing changed. Steps the text
// does not name keep their faults, and of two items for one step the later wins.
bool PlantFileFaults(std::string_view text, std::string& error) {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  // Read whole before anything is planted.
  auto at = f.at;
  bool trace = f.trace;
  // Empty items are skipped, so "replace:EIO," is accepted. At the end of the text `start` becomes
  // size + 1, which ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    if (item == "trace") {
      trace = true;
      continue;
    }
    const std::size_t colon = item.find(':');
    const std::string_view name = item.substr(0, colon);
    std::size_t step = 0;
    while (step < kStepNames.size() && kStepNames[step] != name) ++step;
    // The colon is checked as well, since a bare "replace" does match a step name.
    if (colon == std::string_view::npos || step == kStepNames.size()) {
      error = "'" + std::string(item) +
              "' is not STEP:kill|ERRNO[@N] (steps: create-folder, create-temp, "
              "write-temp, sync-temp, keep-previous, replace, sync-folder, set-aside)";
      return false;
    }
    std::string_view what = item.substr(colon + 1);
    long from = 1;
    if (const std::size_t at = what.find('@'); at != std::string_view::npos) {
      const std::string count(what.substr(at + 1));
      char* stop = nullptr;
      from = std::strtol(count.c_str(), &stop, 10);
      // Refuses "EIO@" (no digits), "EIO@2x" (something after the number) and "EIO@0".
      if (count.empty() || *stop || from < 1) {
        error = "'" + std::string(item) + "': @N takes a count from 1";
        return false;
      }
      what = what.substr(0, at);
    }
    Fault fault{true, what == "kill", 0, from, 0};
    if (!fault.kill) {
      const std::optional<int> errnum = ErrnoNamed(what);
      if (!errnum) {
        error = "'" + std::string(item) + "': expected kill or an errno name such as ENOSPC";
        return false;
      }
      fault.error = *errnum;
    }
    at[step] = fault;
  }
  // Counts just what is new: "trace,replace:EIO" adds 2 the first time and 0 when planted again,
  // though the repeat starts that step's `seen` afresh.
  int added = (trace && !f.trace) ? 1 : 0;
  for (std::size_t i = 0; i < at.size(); ++i) added += at[i].planted && !f.at[i].planted ? 1 : 0;
  f.at = at;
  f.trace = trace;
  f.planted.fetch_add(added, std::memory_order_release);
  return true;
}

void ClearFileFaults() {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  f.at = {};
  f.trace = false;
  f.planted.store(0, std::memory_order_release);
}

ScopedFileFault::ScopedFileFault(FileStep step, int error) {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  f.at[std::size_t(step)] = Fault{true, false, error, 1, 0};
  f.planted.fetch_add(1, std::memory_order_release);
  step_ = step;
}

ScopedFileFault::ScopedFileFault(FileStep step, Kill) {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  f.at[std::size_t(step)] = Fault{true, true, 0, 1, 0};
  f.planted.fetch_add(1, std::memory_order_release);
  step_ = step;
}

ScopedFileFault::~ScopedFileFault() {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  f.at[std::size_t(step_)] = Fault{};
  f.planted.fetch_sub(1, std::memory_order_release);
}

ScopedFileStepHold::ScopedFileStepHold(FileStep step) {
  Hold& h = TheHold();
  {
    // The fields are set under the lock before the flag goes up, so an operation that sees the
    // flag finds the new step.
    std::lock_guard lock(h.mutex);
    h.step = step;
    h.holding = true;
    h.reached = 0;
  }
  g_holdPlanted.store(true, std::memory_order_release);
}

ScopedFileStepHold::~ScopedFileStepHold() {
  // Released first: an operation that has already seen the flag would otherwise wait with nobody
  // left to wake it.
  Release();
  g_holdPlanted.store(false, std::memory_order_release);
}

void ScopedFileStepHold::Release() {
  Hold& h = TheHold();
  std::lock_guard lock(h.mutex);
  h.holding = false;
  h.changed.notify_all();
}

void ScopedFileStepHold::WaitReached(int count) {
  Hold& h = TheHold();
  std::unique_lock lock(h.mutex);
  h.changed.wait(lock, [&] { return h.reached >= count; });
}

int ScopedFileStepHold::reached() const {
  Hold& h = TheHold();
  std::lock_guard lock(h.mutex);
  return h.reached;
}

}  // namespace solvane
