/*
 * Starts or stops just those XR displays whose running state differs from the stored mode. A
 * stored value other than 1 means flat; a missing store or key means VR.
 */
#include "vr/place_vr_mode.h"

#include "game/pref_keys.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/xr/display_subsystem.h"

namespace solvane {

SOLVANE_REGISTER(PlaceVRMode) {}

void PlaceVRMode::Start() {
  Prefs* prefs = Engine::Current().prefs();
  const bool vr = !prefs || prefs->GetInt(keys::kVRMode, 1) == 1;
  for (const auto& display : xr::GetDisplaySubsystems()) {
    if (!display || display->running() == vr) continue;
    if (vr)
      display->Start();
    else
      display->Stop();
  }
}

}  // namespace solvane
