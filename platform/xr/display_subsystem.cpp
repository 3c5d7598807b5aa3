#include "platform/xr/display_subsystem.h"

#include <algorithm>

#include "platform/core/log.h"

namespace solvane::xr {

namespace {

// Never destroyed: loaders held by other statics unregister their displays
// during static destruction, after this list would otherwise be gone.
std::vector<std::shared_ptr<DisplaySubsystem>>& Instances() {
  static auto* instances = new std::vector<std::shared_ptr<DisplaySubsystem>>();
  return *instances;
}

}  // namespace

void DisplaySubsystem::Start() {
  if (!valid_) {
    Log::Warning("XR display '{}' no longer exists; not started", id_);
    return;
  }
  running_ = true;
}

void DisplaySubsystem::Stop() { running_ = false; }

void DisplaySubsystem::Destroy() {
  running_ = false;
  valid_ = false;
}

std::vector<std::shared_ptr<DisplaySubsystem>> GetDisplaySubsystems() { return Instances(); }

namespace detail {

void RegisterDisplay(std::shared_ptr<DisplaySubsystem> display) { Instances().push_back(std::move(display)); }

void UnregisterDisplay(const DisplaySubsystem& display) {
  auto& all = Instances();
  all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& d) { return d.get() == &display; }),
            all.end());
}

void ClearDisplays() { Instances().clear(); }

}  // namespace detail

}  // namespace solvane::xr
