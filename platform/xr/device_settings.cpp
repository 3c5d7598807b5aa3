/*
 * Switches XR devices by name, in two steps. LoadDeviceByName only records the request and its
 * frame; Update hands it to Apply in a later frame, which takes other devices down before bringing
 * the wanted one up through the LoaderManager.
 */
#include "platform/xr/device_settings.h"

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/xr/loader_manager.h"

namespace solvane::xr {

DeviceSettings& DeviceSettings::Shared() {
  static DeviceSettings settings;
  return settings;
}

std::string DeviceSettings::loadedDeviceName() const {
  for (const auto& loader : GeneralSettings::Instance().Manager().loaders())
    if (loader && loader->initialized()) return loader->deviceName();
  return {};
}

// A newer request replaces one still waiting and restarts its wait. Without an engine the frame
// counts as 0.
void DeviceSettings::LoadDeviceByName(std::string name) {
  Engine* engine = Engine::CurrentOrNull();
  requestedFrame_ = engine ? engine->time().frameCount : 0;
  pending_ = std::move(name);
}

void DeviceSettings::Update(uint64_t frame) {
  // A request made in frame 100 is left alone by Update(100) and applied by Update(101).
  if (!pending_ || frame <= requestedFrame_) return;
  std::string name = std::move(*pending_);
  pending_.reset();
  Apply(name);
}

void DeviceSettings::Apply(const std::string& name) {
  LoaderManager& manager = GeneralSettings::Instance().Manager();
  std::shared_ptr<Loader> wanted;
  if (!name.empty()) {
    for (const auto& loader : manager.loaders())
      if (loader && loader->deviceName() == name) wanted = loader;
    // Returns before anything is taken down, so an unknown name leaves the current device running.
    if (!wanted) {
      Log::Error("XR device '{}' is not available", name);
      return;
    }
    // A loader that is initialised but stopped goes on, and is started below.
    if (wanted->initialized() && wanted->started()) return;
  }
  // One device at a time: whatever else is up goes down first.
  for (const auto& loader : manager.loaders())
    if (loader && loader != wanted && loader->initialized()) loader->Deinitialize();
  if (!wanted) {
    manager.DeinitializeLoader();
    Log::Info("XR device unloaded");
    return;
  }
  if (!manager.TryLoader(wanted)) {
    Log::Error("XR device '{}' could not be loaded", name);
    return;
  }
  if (!wanted->Start()) {
    Log::Error("XR device '{}' could not be started", name);
    return;
  }
  Log::Info("XR device '{}' loaded", name);
}

void DeviceSettings::Reset() {
  pending_.reset();
  requestedFrame_ = 0;
  enabled_ = true;
}

}  // namespace solvane::xr
