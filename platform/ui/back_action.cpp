/*
 * Finds the button that Back should press by gathering the marked buttons a click would reach,
 * then using the draw order to choose between them.
 */
#include "platform/ui/back_action.h"

#include <algorithm>

#include "platform/ui/draw_list.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

namespace solvane::ui {

SOLVANE_REGISTER(BackAction) {}

Button* CurrentBackButton(const Engine& engine) {
  std::vector<Button*> reachable;
  for (BackAction* back : engine.FindObjectsOfType<BackAction>()) {
    auto* button = back->node().GetComponent<Button>();
    if (button && button->IsInteractable() && CheckClickable(engine, back->node()).ok)
      reachable.push_back(button);
  }
  // With one candidate or none there is nothing to rank, so no draw list is built.
  if (reachable.size() < 2) return reachable.empty() ? nullptr : reachable.front();
  // Side by side, both uncovered: the one drawn later lies on top.
  Button* top = nullptr;
  // Items come in draw order, so the last match wins.
  for (const DrawItem& item : BuildDrawList(engine))
    for (Button* b : reachable)
      if (item.graphic && &item.graphic->node() == &b->node()) top = b;
  return top ? top : reachable.back();
}

}  // namespace solvane::ui
