#pragma once
// The XR loader manager and the general settings that own it. The manager holds
// the configured loaders in priority order; initialising picks the first loader
// that initialises and makes it the active one.

#include <memory>
#include <vector>

#include "platform/scene/routine.h"
#include "platform/xr/xr_loader.h"

namespace solvane::xr {

class LoaderManager {
 public:
  // The configured loaders, first choice first. Editable: tests and the
  // front end add, remove or configure loaders here.
  std::vector<std::shared_ptr<Loader>>& loaders() { return loaders_; }
  const std::vector<std::shared_ptr<Loader>>& loaders() const { return loaders_; }

  // The loader the manager initialised, while it stays initialised (a loader
  // deinitialised directly or by unloading the device is no longer active).
  Loader* activeLoader() const { return active_ && active_->initialized() ? active_.get() : nullptr; }
  bool isInitializationComplete() const { return activeLoader() != nullptr; }

  // Tries the loaders in order, one per frame, until one initialises. Run it
  // with a behaviour's StartRoutine.
  Routine InitializeLoader();
  // The same within this call; false when no loader initialised.
  bool InitializeLoaderSync();
  // Start or stop the active loader's subsystems; nothing without one.
  void StartSubsystems();
  void StopSubsystems();
  // Stops and deinitialises the active loader and forgets it.
  void DeinitializeLoader();

 private:
  friend class DeviceSettings;  // loading a device by name makes its loader the active one
  bool TryLoader(const std::shared_ptr<Loader>& loader);

  std::vector<std::shared_ptr<Loader>> loaders_;
  std::shared_ptr<Loader> active_;
  bool initializing_ = false;
};

// The name and device of the loader configured by default.
inline constexpr const char* kCardboardLoaderName = "Phone Viewer XR Loader";
inline constexpr const char* kCardboardDeviceName = "cardboard";
std::shared_ptr<Loader> MakeCardboardLoader();

class GeneralSettings {
 public:
  static GeneralSettings& Instance();
  // Configured with the Cardboard loader.
  GeneralSettings();

  LoaderManager& Manager() { return manager_; }
  // The front end initialises the manager and starts its subsystems at start-up
  // when this is set (see xr::InitializeOnStartup).
  bool initManagerOnStart = true;

 private:
  LoaderManager manager_;
};

}  // namespace solvane::xr
