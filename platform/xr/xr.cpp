/*
 * Ties the XR parts to the engine and to start-up. Device requests are applied from an input-stage
 * system, and stereo needs both the enabled flag and a running display.
 */
#include "platform/xr/xr.h"

#include "platform/scene/engine.h"

namespace solvane::xr {

bool AnyDisplayRunning() {
  for (const auto& display : GetDisplaySubsystems())
    if (display->running()) return true;
  return false;
}

bool StereoActive() { return DeviceSettings::Shared().enabled() && AnyDisplayRunning(); }

void InstallSystems(Engine& engine) {
  engine.AddSystem(Stage::Input, "xr.device",
                   [&engine] { DeviceSettings::Shared().Update(engine.time().frameCount); });
}

void InitializeOnStartup() {
  GeneralSettings& settings = GeneralSettings::Instance();
  if (!settings.initManagerOnStart) return;
  if (settings.Manager().InitializeLoaderSync()) settings.Manager().StartSubsystems();
}

void Reset() {
  GeneralSettings& settings = GeneralSettings::Instance();
  LoaderManager& manager = settings.Manager();
  // The active loader may have been removed from the configured list, so it is taken down on its
  // own first. The loop then covers listed loaders initialised without being active.
  manager.DeinitializeLoader();
  for (const auto& loader : manager.loaders())
    if (loader) loader->Deinitialize();
  manager.loaders().clear();
  manager.loaders().push_back(MakeCardboardLoader());
  settings.initManagerOnStart = true;
  DeviceSettings::Shared().Reset();
  detail::ClearDisplays();
}

}  // namespace solvane::xr
