/*
 * Shows one child of the menu node at a time by switching active flags. Start hides the children
 * and shows the default one; ChangeState and LastState then move between panels through
 * currentState and previousState, and GDPRAccept also calls on the manager found in Start.
 */
#include "hub/start_scene_menu.h"

#include "hub/start_scene_manager.h"
#include "platform/core/log.h"

namespace solvane {

SOLVANE_REGISTER(StartSceneMenu) {
  t.Field("defaultState", &StartSceneMenu::defaultState);
  t.Field("previousState", &StartSceneMenu::previousState);
  t.Field("currentState", &StartSceneMenu::currentState);
  t.Field("StartSceneManager", &StartSceneMenu::StartSceneManager);
  t.Method("ChangeState", &StartSceneMenu::ChangeState);
  t.Method("LastState", &StartSceneMenu::LastState);
  t.Method("GDPRAccept", &StartSceneMenu::GDPRAccept);
}

void StartSceneMenu::Start() {
  for (auto& child : node().children()) child->SetActive(false);
  currentState = Ref<SceneNode>(node().FindChild(defaultState));
  if (currentState) currentState->SetActive(true);
  StartSceneManager = FindStartSceneManager();
}

void StartSceneMenu::ChangeState(const std::string& newState) {
  // A name that matches no child still hides the current panel: currentState becomes null, while
  // previousState holds the hidden panel, so LastState can bring it back.
  if (SceneNode* current = currentState.Get()) {
    current->SetActive(false);
    previousState = currentState;
  }
  // Names are matched against direct children only, so "a/b" never reaches deeper.
  SceneNode* next = nullptr;
  for (auto& child : node().children())
    if (child->name() == newState) {
      next = child.get();
      break;
    }
  currentState = Ref<SceneNode>(next);
  if (next) next->SetActive(true);
}

// ChangeState records the panel being left, so repeated calls alternate: after A then B, one call
// shows A and the next B.
void StartSceneMenu::LastState() {
  SceneNode* previous = previousState.Get();
  if (!previous) return;
  Log::Info("Change state to previous which is {}", previous->name());
  ChangeState(previous->name());
}

void StartSceneMenu::GDPRAccept() {
  // The panel changes first, so it does not depend on a manager being found.
  ChangeState("MainView");
  auto* manager = StartSceneManager.Get();
  if (!manager) {
    Log::Error("StartSceneMenu: no StartSceneManager to refresh the rewards");
    return;
  }
  manager->initRewards();
}

}  // namespace solvane
