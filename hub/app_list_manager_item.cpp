/*
 * Keeps one on/off switch per list entry in the preference store and mirrors it in a lock image.
 * Start derives the key from the node's name, reads the saved state and finds the two display
 * parts; OnClick flips the state, saves it and redraws. Start has to run before a click, since
 * OnClick writes under the key Start built.
 */
#include "hub/app_list_manager_item.h"

#include "game/pref_keys.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"

namespace solvane {

SOLVANE_REGISTER(AppListManagerItem) {
  using M = AppListManagerItem;
  t.Field("appEnabled", &M::appEnabled);
  t.Field("appEnabledKey", &M::appEnabledKey);
  t.Field("text", &M::text);
  t.Field("lockImage", &M::lockImage);
  t.Method("OnClick", &M::OnClick);
}

namespace {

// Only a direct child counts, as the list item's layout has it.
SceneNode* DirectChild(const SceneNode& parent, std::string_view name) {
  for (auto& c : parent.children())
    if (c->name() == name) return c.get();
  return nullptr;
}

}  // namespace

void AppListManagerItem::Start() {
  appEnabledKey = node().name() + keys::kListItemSuffix;
  // Only a stored 1 counts as on; a missing key reads as 0, so a new entry starts locked.
  appEnabled = Engine::Current().prefs()->GetInt(appEnabledKey, 0) == 1;
  text = ComponentOn<ui::Label>(DirectChild(node(), "Text"));
  lockImage = ComponentOn<ui::Image>(DirectChild(node(), "Lock"));
  // The switch still works without its display; the scene is told once.
  if (!text) Log::Warning("AppListManagerItem: '{}' has no label on a child named Text", node().path());
  if (!lockImage) Log::Warning("AppListManagerItem: '{}' has no image on a child named Lock", node().path());
  UpdateDisplay();
}

void AppListManagerItem::OnClick() {
  Log::Info("Button clicked");
  appEnabled = !appEnabled;
  Engine::Current().prefs()->SetInt(appEnabledKey, appEnabled ? 1 : 0);
  UpdateDisplay();
}

void AppListManagerItem::UpdateDisplay() {
  ui::SetText(text, node().name());
  // The lock is the inverse of the state: on hides it, off shows it.
  if (ui::Image* lock = lockImage.Get()) lock->SetEnabled(!appEnabled);
}

}  // namespace solvane
