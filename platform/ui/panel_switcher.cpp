#include "platform/ui/panel_switcher.h"

#include <vector>

#include "platform/core/log.h"

namespace solvane::ui {

SOLVANE_REGISTER(PanelSwitcher) { t.Method("ShowPanel", &PanelSwitcher::ShowPanel); }

void PanelSwitcher::ShowPanel(std::string panel) {
  SceneNode* shown = node().FindChild(panel);
  if (!shown || shown->parent() != &node()) {
    Log::Warning("PanelSwitcher on '{}' has no panel '{}'", node().path(), panel);
    return;
  }
  // Hide first, then show, so the shown panel's enable hook sees the others hidden.
  // Hooks of hidden panels may change the tree, so the children are held by reference.
  std::vector<Ref<SceneNode>> others;
  for (auto& child : node().children())
    if (child.get() != shown) others.emplace_back(child.get());
  Ref<SceneNode> keep(shown);
  for (auto& o : others)
    if (SceneNode* n = o.Get()) n->SetActive(false);
  if (SceneNode* n = keep.Get()) n->SetActive(true);
}

}  // namespace solvane::ui
