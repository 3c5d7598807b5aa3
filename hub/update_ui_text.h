#pragma once
// Keeps three labels equal to the start scene manager's balances and reward
// text, every frame, so that any writer of the balances is shown within one
// frame even when it does not refresh the manager's own labels.

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;
namespace ui {
class Label;
}

class UpdateUIText : public Behaviour {
  SOLVANE_COMPONENT(UpdateUIText, Behaviour)

  Ref<SceneNode> startSceneManagerObject;
  Ref<ui::Label> coinText;
  Ref<ui::Label> diamondText;
  Ref<ui::Label> rewardText;
  Ref<solvane::StartSceneManager> startSceneManager;

  void Start() override;
  void Update() override;
  void UpdateUI();
};

}  // namespace solvane
