#pragma once
// The XR services in one include: display subsystems, device settings and the
// loader manager, plus what the front end and the engine need from them.

#include "platform/xr/device_settings.h"
#include "platform/xr/display_subsystem.h"
#include "platform/xr/loader_manager.h"
#include "platform/xr/xr_loader.h"

namespace solvane {
class Engine;
}

namespace solvane::xr {

// Stereo drawing is on: a display subsystem is running and XR rendering is enabled.
bool StereoActive();
// Some display subsystem is running.
bool AnyDisplayRunning();

// Adds the XR system (applies pending device loads) to the engine's input stage.
void InstallSystems(Engine& engine);
// Initialises the manager and starts its subsystems when the general settings
// ask for it; the front end calls this once at start-up.
void InitializeOnStartup();
// Back to the start-up configuration: the Cardboard loader configured, nothing
// initialised, no pending load, XR rendering enabled.
void Reset();

}  // namespace solvane::xr
