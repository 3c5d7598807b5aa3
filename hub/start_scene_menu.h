#pragma once
// The start scene's panels: one child of the menu node is shown at a time; a
// state is a child's name. The panel left last is remembered one step deep.

#include <string>

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;

class StartSceneMenu : public Behaviour {
  SOLVANE_COMPONENT(StartSceneMenu, Behaviour)

  std::string defaultState;
  Ref<SceneNode> previousState;
  Ref<SceneNode> currentState;
  Ref<class StartSceneManager> StartSceneManager;

  void Start() override;
  void ChangeState(const std::string& newState);
  void LastState();
  void GDPRAccept();
};

}  // namespace solvane
