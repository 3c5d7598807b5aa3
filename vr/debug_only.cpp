/*
 * Sets the target's visibility from the manager's isDebug flag each time Apply runs; without a
 * manager the target is hidden.
 */
#include "vr/debug_only.h"

#include "hub/start_scene_manager.h"

namespace solvane {

SOLVANE_REGISTER(DebugOnly) {
  t.Field("target", &DebugOnly::target);
  t.Field("StartSceneManager", &DebugOnly::StartSceneManager);
}

void DebugOnly::Apply() {
  const auto* manager = StartSceneManager.Get();
  SetActive(target, manager && manager->isDebug);
}

}  // namespace solvane
