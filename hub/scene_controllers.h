#pragma once
// Small controllers that leave a scene by loading another by name.

#include <string>

#include "platform/scene/engine.h"

namespace solvane {

// Bound to scene controls: loads a scene in place of all open scenes.
class MainSceneController : public Behaviour {
  SOLVANE_COMPONENT(MainSceneController, Behaviour)

  void LoadScene(const std::string& sceneName);
};

// Shows its scene for half a second, then goes back to the start scene.
class HallSceneManager : public Behaviour {
  SOLVANE_COMPONENT(HallSceneManager, Behaviour)

  void Start() override;

 private:
  void LoadStartScene();
  friend struct HallSceneManagerFields;
};

}  // namespace solvane
