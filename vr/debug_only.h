#pragma once
// What only a developer sees (the ad status line and the frame rate): `target`
// is shown while the start scene manager is in its debug mode, which the debug
// overlay's hidden unlock switches on, and hidden otherwise. Sits on a node
// that stays active, so it hears every frame.

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;

class DebugOnly : public Behaviour {
  SOLVANE_COMPONENT(DebugOnly, Behaviour)

  Ref<SceneNode> target;
  Ref<class StartSceneManager> StartSceneManager;

  void Awake() override { Apply(); }
  // After every each-frame hook: the controller that owns the lines shows its
  // frame-rate label again each frame.
  void LateUpdate() override { Apply(); }

 private:
  void Apply();
};

}  // namespace solvane
