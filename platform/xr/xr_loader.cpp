/*
 * Brings one device through initialise, start, stop and deinitialise. Its displays are shared with
 * the global display list, so both places must let go of them when the device goes down.
 */
#include "platform/xr/xr_loader.h"

#include "platform/core/log.h"

namespace solvane::xr {

Loader::Loader(std::string name, std::string deviceName, std::vector<std::string> displayIds)
    : name_(std::move(name)), deviceName_(std::move(deviceName)), displayIds_(std::move(displayIds)) {}

// Without this the global list would go on holding displays of a loader that is gone.
Loader::~Loader() { Deinitialize(); }

bool Loader::Initialize() {
  // Comes before the failure flag, so setting failInitialize has no effect on a loader already up.
  if (initialized_) return true;
  if (failInitialize) {
    Log::Warning("XR loader '{}' could not initialise its device", name_);
    return false;
  }
  for (const std::string& id : displayIds_) {
    auto display = std::make_shared<DisplaySubsystem>(id);
    detail::RegisterDisplay(display);
    displays_.push_back(std::move(display));
  }
  initialized_ = true;
  return true;
}

bool Loader::Start() {
  if (!initialized_) {
    Log::Warning("XR loader '{}' cannot start before it is initialised", name_);
    return false;
  }
  if (failStart) {
    Log::Warning("XR loader '{}' could not start its subsystems", name_);
    return false;
  }
  for (auto& d : displays_) d->Start();
  started_ = true;
  return true;
}

void Loader::Stop() {
  for (auto& d : displays_) d->Stop();
  started_ = false;
}

void Loader::Deinitialize() {
  if (!initialized_) return;
  Stop();
  for (auto& d : displays_) {
    detail::UnregisterDisplay(*d);
    // Handles held elsewhere keep the object alive, so it is marked invalid and can't be started
    // again.
    d->Destroy();
  }
  displays_.clear();
  initialized_ = false;
}

}  // namespace solvane::xr
