#pragma once
// The settings panel: four yes/no switches (VR mode, auto-move, pointer,
// gamepad) and the gamepad-test button. It follows the stored values about ten
// times a second and hides its switches for good when the chosen app is a
// mini-game.

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;
class StartSceneMenu;

class GameSettings : public Behaviour {
  SOLVANE_COMPONENT(GameSettings, Behaviour)

  Ref<class StartSceneMenu> StartSceneMenu;
  Ref<SceneNode> VRMode;
  Ref<SceneNode> Gamepad;
  Ref<SceneNode> GamepadChecking;
  Ref<SceneNode> Automove;
  Ref<SceneNode> ShowPointer;
  bool minigame = false;
  Ref<class StartSceneManager> startSceneManager;
  float timer = 0;
  float checkInterval = 0.1f;

  void Start() override;
  void OnEnable() override;
  void Update() override;

  void RefreshUI();
  void UpdateUI();
  void ShowGamepadTesting();
};

}  // namespace solvane
