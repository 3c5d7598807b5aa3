#pragma once
// The settings panel: four yes/no switches (VR mode, auto-move, pointer,
// gamepad) and the gamepad-test button. It follows the stored values about ten
// times a second. On the screen before a launch it hides its switches for good
// when the app being launched is a mini-game; the main view's panel always
// shows them.

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;
class StartSceneMenu;

// True when `node` is the settings panel of the screen before a launch, or
// lies under it, and the chosen app is a mini-game.
bool OnMiniGameLaunchScreen(const SceneNode& node, const StartSceneManager* manager);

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
