#pragma once
// Brings an XR loader up and down at run time: StartXR initialises, then
// starts, one of the configured loaders; StopXR stops and deinitialises it.
// And `Manager`, which unloads the XR device and turns XR rendering off on start.

#include <memory>
#include <string>

#include "platform/scene/engine.h"
#include "platform/xr/xr_loader.h"

namespace solvane {

class RuntimeXRLoaderManager : public Behaviour {
  SOLVANE_COMPONENT(RuntimeXRLoaderManager, Behaviour)

  // Bound to scene controls. The first call chooses the loader; later calls
  // keep it, whatever the index, until StopXR.
  void StartXR(int loaderIndex);
  void StopXR();

  const std::shared_ptr<xr::Loader>& selectedLoader() const { return m_SelectedXRLoader; }

 private:
  Routine StartLoader(std::shared_ptr<xr::Loader> loader);
  std::shared_ptr<xr::Loader> m_SelectedXRLoader;
};

class Manager : public Behaviour {
  SOLVANE_COMPONENT(Manager, Behaviour)

  void Start() override;

 private:
  // Loads the device (an empty name unloads it), then sets XR rendering a frame later.
  Routine LoadDevice(std::string newDevice, bool enable);
  void EnableVR();
  void DisableVR();
};

}  // namespace solvane
