/*
 * Brings XR up and down in steps spread over frames. RuntimeXRLoaderManager keeps one selected
 * loader, which StartXR hands to the StartLoader routine and StopXR shuts down and forgets.
 * Manager works on the shared device settings instead, loading a device and setting XR rendering
 * on the following frame.
 */
#include "vr/runtime_xr_loader_manager.h"

#include "platform/core/log.h"
#include "platform/xr/device_settings.h"
#include "platform/xr/loader_manager.h"

namespace solvane {

SOLVANE_REGISTER(RuntimeXRLoaderManager) {
  t.Method("StartXR", &RuntimeXRLoaderManager::StartXR);
  t.Method("StopXR", &RuntimeXRLoaderManager::StopXR);
}

SOLVANE_REGISTER(Manager) {}

void RuntimeXRLoaderManager::StartXR(int loaderIndex) {
  if (!m_SelectedXRLoader) {
    const auto& loaders = xr::GeneralSettings::Instance().Manager().loaders();
    if (loaderIndex < 0 || size_t(loaderIndex) >= loaders.size()) {
      Log::Error("RuntimeXRLoaderManager: no XR loader at index {} ({} configured)", loaderIndex,
                 loaders.size());
      return;
    }
    m_SelectedXRLoader = loaders[size_t(loaderIndex)];
  }
  StartRoutine(StartLoader(m_SelectedXRLoader));
}

// Takes the shared pointer by value so that the routine keeps the loader alive across its waits,
// even if StopXR clears the member meanwhile.
Routine RuntimeXRLoaderManager::StartLoader(std::shared_ptr<xr::Loader> loader) {
  Log::Info("Init XR loader");
  if (!loader->Initialize()) {
    Log::Error("Error initializing selected loader.");
    co_return;
  }
  co_await NextFrame();
  Log::Info("Start XR loader");
  if (loader->Start()) co_return;
  co_await NextFrame();
  Log::Error("Error starting selected loader.");
  // Undoes the successful Initialize when Start fails. The selection is kept, so another StartXR
  // tries the same loader again.
  loader->Deinitialize();
}

void RuntimeXRLoaderManager::StopXR() {
  Log::Info("Stopping XR Loader...");
  if (m_SelectedXRLoader) {
    // Takes the loader down in the reverse order of StartLoader: stop first, then deinitialise.
    m_SelectedXRLoader->Stop();
    m_SelectedXRLoader->Deinitialize();
  }
  m_SelectedXRLoader.reset();
  Log::Info("XR Loader stopped completely.");
}

void Manager::Start() { DisableVR(); }

void Manager::EnableVR() { StartRoutine(LoadDevice(xr::kCardboardDeviceName, true)); }

void Manager::DisableVR() { StartRoutine(LoadDevice("", false)); }

// The name is taken by value because the routine can outlive the caller's string.
Routine Manager::LoadDevice(std::string newDevice, bool enable) {
  xr::DeviceSettings::Shared().LoadDeviceByName(std::move(newDevice));
  co_await NextFrame();
  xr::DeviceSettings::Shared().SetEnabled(enable);
}

}  // namespace solvane
