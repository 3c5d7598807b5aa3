#pragma once
// A group of UI nodes faded, locked or made click-through together: the
// CanvasGroup on a node applies to the node and everything below it.
//
// - alpha multiplies the drawn alpha of every graphic in the group; nested
//   groups multiply, up to a group that ignores its parents.
// - interactable false makes every control in the group non-interactable
//   (drawn in its disabled colour, clicks and key presses do nothing); a
//   group can lock controls but never unlock ones an outer group locks.
// - blocksRaycasts false lets pointers pass through every graphic in the
//   group to whatever lies below, as if they were not raycast targets.
// A disabled group component has no effect. FadeTo animates the alpha in
// game time; fadeInOnShow fades a panel in each time it is shown.

#include "platform/scene/engine.h"

namespace solvane::ui {

class CanvasGroup : public Behaviour {
  SOLVANE_COMPONENT(CanvasGroup, Behaviour)

  float alpha = 1;  // 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  float fadeInOnShow = 0;  // seconds; 0: shown at once

  // Moves alpha linearly to `target` over `seconds` (0: at once).
  void FadeTo(float target, float seconds);
  bool isFading() const { return fadeSeconds_ > 0; }

  void OnEnable() override;
  void Update() override;

 private:
  float fadeFrom_ = 1, fadeTo_ = 1, fadeSeconds_ = 0, fadeElapsed_ = 0;
};

// The product of the alphas of the groups over the node (the node's own included).
float GroupAlphaOf(const SceneNode& node);
// False when any group over the node is not interactable.
bool GroupsAllowInteraction(const SceneNode& node);
// False when any group over the node lets raycasts through.
bool GroupsBlockRaycasts(const SceneNode& node);

}  // namespace solvane::ui
